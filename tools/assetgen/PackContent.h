#pragma once

#include <string>

#include "AtlasLayout.h"
#include "Catalog.h"
#include "Image.h"
#include "ResourcePack.h"

namespace tessera::assetgen {

// Adds every picture and data file of the resource pack that the client loads by name.
void AddPackContent(ResourcePack& pack, const Catalog& catalog, const AtlasLayout& layout,
                    const Image& atlas);
// Writes news/<name>.png for every news entry.
void WriteNewsPictures(const std::string& root, const Catalog& catalog, const Image& atlas,
                       const AtlasLayout& layout);

}  // namespace tessera::assetgen
