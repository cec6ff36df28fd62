/*
 * Runs the whole asset build in one pass: load and check the catalog, plan the atlas, paint it,
 * then write the data files, the pack and the optional review sheets. The layout is planned once
 * and shared by painting and JSON, so texture ids and painted cells agree.
 */
#include "Generator.h"

#include <filesystem>
#include <stdexcept>

#include "AtlasLayout.h"
#include "Catalog.h"
#include "ContactSheet.h"
#include "GameData.h"
#include "ItemPainter.h"
#include "PackContent.h"
#include "Png.h"
#include "ResourcePack.h"
#include "Synth.h"

namespace tessera::assetgen {

// Cells fill the atlas row by row: index i lands in column i % kAtlasColumns and row i /
// kAtlasColumns.
Image PaintAtlas(const Catalog& catalog, const AtlasLayout& layout) {
    Image atlas(kAtlasColumns * kCellSize, kAtlasRows * kCellSize);
    for (size_t i = 0; i < layout.cells.size(); ++i) {
        const int col = static_cast<int>(i) % kAtlasColumns, row = static_cast<int>(i) / kAtlasColumns;
        atlas.Paste(PaintCell(catalog, layout.cells[i]), col * kCellSize, row * kCellSize);
    }
    return atlas;
}

void Generate(const GeneratorOptions& options) {
    const Catalog catalog = LoadCatalog(options.catalogPath);
    // Checking comes before any output is created, so a bad catalog leaves the output folder
    // untouched; only the first problem is reported.
    const auto problems = ValidateCatalog(catalog);
    if (!problems.empty()) throw std::runtime_error("catalog: " + problems.front());
    const AtlasLayout layout = PlanAtlas(catalog, static_cast<int>(ShopPacks(catalog).size()));
    const std::string root = options.outDir;
    std::filesystem::create_directories(root);

    const Image atlas = PaintAtlas(catalog, layout);
    WritePng(root + "/atlas.png", atlas);
    WriteFile(root + "/items.json", ItemsJson(catalog, layout));
    WriteFile(root + "/gamedata.json", GameDataJson(catalog, layout).dump(1) + "\n");

    ResourcePack pack;
    AddPackContent(pack, catalog, layout, atlas);
    AddPackData(pack, root);
    WriteSounds(pack, root);
    pack.Write(root);
    WriteNewsPictures(root);

    if (!options.contactSheetPath.empty()) {
        WritePng(options.contactSheetPath, ContactSheet(catalog, layout, atlas));
        // The suffix goes before the extension: "sheet.png" gives "sheet-outfits.png", and a path
        // without ".png" gets it at the end.
        std::string outfits = options.contactSheetPath;
        const size_t dot = outfits.rfind(".png");
        outfits.insert(dot == std::string::npos ? outfits.size() : dot, "-outfits");
        WritePng(outfits, OutfitSheet(catalog, layout, atlas));
    }
    if (!options.sampleSheetPath.empty())
        WritePng(options.sampleSheetPath, SampleSheet(catalog, layout, atlas));
}

}  // namespace tessera::assetgen
