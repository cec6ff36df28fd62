#pragma once

#include <string>

namespace tessera::assetgen {

struct GeneratorOptions {
    std::string catalogPath;
    std::string outDir;
    std::string contactSheetPath;  // empty: none
    std::string sampleSheetPath;   // empty: none
};

// Writes the whole assets root: items.json, atlas.png, gamedata.json, the resource pack, sounds and news.
void Generate(const GeneratorOptions& options);

}  // namespace tessera::assetgen
