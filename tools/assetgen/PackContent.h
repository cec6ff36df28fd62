#pragma once

#include <string>

#include "AtlasLayout.h"
#include "Catalog.h"
#include "Image.h"
#include "ResourcePack.h"

namespace tessera::assetgen {

// Adds every picture of the resource pack that the client loads by name.
void AddPackContent(ResourcePack& pack, const Catalog& catalog, const AtlasLayout& layout,
                    const Image& atlas);
// Writes the pack's data files (wings particles, animation and effect tables) under root/data.
void AddPackData(ResourcePack& pack, const std::string& root);
// Writes news/<name>.png for every news entry.
void WriteNewsPictures(const std::string& root);

}  // namespace tessera::assetgen
