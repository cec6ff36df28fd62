#include "ContactSheet.h"

#include <algorithm>

#include "PixelFont.h"

namespace tessera::assetgen {

Image ContactSheet(const Catalog& catalog, const AtlasLayout& layout, const Image& atlas, int firstId,
                   int count) {
    const int total = static_cast<int>(catalog.items.size());
    const int first = std::clamp(firstId, 0, total);
    const int n = count < 0 ? total - first : std::min(count, total - first);
    constexpr int perRow = 12, cellW = 84, cellH = 54;
    const int rows = (n + perRow - 1) / perRow;
    Image sheet(perRow * cellW, std::max(rows, 1) * cellH, Rgba{46, 44, 58, 255});
    for (int k = 0; k < n; ++k) {
        const CatalogEntry& item = catalog.items[first + k];
        const int x = (k % perRow) * cellW, y = (k / perRow) * cellH;
        sheet.FillRect(x + 1, y + 1, cellW - 2, cellH - 2, Rgba{62, 60, 76, 255});
        // Chequer behind the picture so transparency and dark pictures both read.
        for (int yy = 0; yy < 32; ++yy)
            for (int xx = 0; xx < 32; ++xx)
                sheet.Set(x + 26 + xx, y + 3 + yy,
                          ((xx / 4 + yy / 4) % 2) ? Rgba{92, 90, 108, 255} : Rgba{78, 76, 92, 255});
        const int cell = layout.textureIDs[item.id];
        if (cell >= 0)
            sheet.Draw(atlas.Crop((cell % kAtlasColumns) * kCellSize, (cell / kAtlasColumns) * kCellSize,
                                  kCellSize, kCellSize),
                       x + 26, y + 3);
        DrawText(sheet, x + 3, y + 3, std::to_string(item.id), Rgba{255, 220, 120, 255});
        std::string name = item.name;
        std::string line1 = name.substr(0, 20), line2 = name.size() > 20 ? name.substr(20, 20) : "";
        DrawText(sheet, x + 2, y + 38, line1, Rgba{235, 235, 245, 255});
        DrawText(sheet, x + 2, y + 45, line2, Rgba{235, 235, 245, 255});
    }
    return sheet;
}

}  // namespace tessera::assetgen

#include "PlayerArt.h"
#include "WearableArt.h"

namespace tessera::assetgen {

Image OutfitSheet(const Catalog& catalog, const AtlasLayout& layout, const Image& atlas) {
    // Outfits by item name, so the sheet survives id changes in the catalog.
    const std::vector<std::vector<std::string>> outfits = {
        {},
        {"Short Hair", "Red T-Shirt", "Blue Jeans", "Sneakers"},
        {"Top Hat", "Tuxedo", "Suit Pants", "Dress Shoes", "Monocle", "Magic Wand"},
        {"Knight Helmet", "Knight Armor", "Armor Greaves", "Iron Boots", "Iron Sword", "Angel Wings"},
        {"Blazing Hair", "Midnight Cape", "Black Jeans", "Boots", "Sunglasses", "Flame Sword",
         "Dragon Wings"},
        {"Frog Hood", "Hoodie", "Shorts", "Flippers", "Fishing Rod", "Butterfly Wings"},
        {"Royale Crown", "Royal Cape", "Skirt", "Golden Sneakers", "Beard", "Thor Hammer", "Celestial Wings"},
        {"Apple Head", "Overalls", "Rain Boots", "Scarf", "Wrench", "Bat Wings"},
    };
    constexpr int scale = 3;
    int frames = 0;
    for (int k = 0; k < kAnimationCount; ++k)
        frames += BodyFrameCount(k);
    Image sheet(frames * kFrameWidth * scale, static_cast<int>(outfits.size()) * kFrameHeight * scale,
                Rgba{120, 170, 220, 255});
    for (size_t row = 0; row < outfits.size(); ++row) {
        int col = 0;
        for (int k = 0; k < kAnimationCount; ++k)
            for (int n = 0; n < BodyFrameCount(k); ++n, ++col) {
                Image frame = PaintBody(k, n);
                std::vector<const CatalogEntry*> worn;
                for (const auto& name : outfits[row])
                    if (const CatalogEntry* e = catalog.Find(name)) worn.push_back(e);
                // Wings behind the body, everything else in slot order on top.
                Image composed(kFrameWidth, kFrameHeight);
                for (const auto* e : worn)
                    if (e->typeID == 7) composed.Draw(PaintCostume(*e, Image(32, 32), k, n), 0, 0);
                composed.Draw(frame, 0, 0);
                for (const auto* e : worn) {
                    if (e->typeID == 7) continue;
                    const int cell = layout.textureIDs[e->id];
                    const Image icon = atlas.Crop((cell % kAtlasColumns) * kCellSize,
                                                  (cell / kAtlasColumns) * kCellSize, kCellSize, kCellSize);
                    composed.Draw(PaintCostume(*e, icon, k, n), 0, 0);
                }
                sheet.Draw(composed.Scaled(scale), col * kFrameWidth * scale,
                           static_cast<int>(row) * kFrameHeight * scale);
            }
    }
    return sheet;
}

}  // namespace tessera::assetgen
