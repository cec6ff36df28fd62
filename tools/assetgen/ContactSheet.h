#pragma once

#include <vector>

#include "AtlasLayout.h"
#include "Catalog.h"
#include "Image.h"

namespace tessera::assetgen {

// Every item's picture with its id and name, 12 to a row, for reviewing the art.
Image ContactSheet(const Catalog& catalog, const AtlasLayout& layout, const Image& atlas, int firstId = 0,
                   int count = -1);
// The same for a chosen list of items, in order.
Image ContactSheet(const Catalog& catalog, const AtlasLayout& layout, const Image& atlas,
                   const std::vector<int>& ids);
// A small sheet with a few items of every family, for the README.
Image SampleSheet(const Catalog& catalog, const AtlasLayout& layout, const Image& atlas);

}  // namespace tessera::assetgen

namespace tessera::assetgen {

// Sample outfits worn over every body frame (rows: outfits, columns: animation frames), enlarged.
Image OutfitSheet(const Catalog& catalog, const AtlasLayout& layout, const Image& atlas);

}  // namespace tessera::assetgen
