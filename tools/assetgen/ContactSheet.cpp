/*
 * Builds preview images from a finished catalog and its texture atlas. The range overload of
 * ContactSheet and SampleSheet each reduce their input to a list of ids, and the list overload
 * draws these as a labelled grid. OutfitSheet instead dresses the painted body in sets of items
 * and shows each set in every animation frame. The catalog, layout and atlas must belong together,
 * since item ids index the layout and its cell numbers locate pictures in the atlas.
 */
#include "ContactSheet.h"

#include <algorithm>

#include "PixelFont.h"

namespace tessera::assetgen {

Image ContactSheet(const Catalog& catalog, const AtlasLayout& layout, const Image& atlas, int firstId,
                   int count) {
    const int total = static_cast<int>(catalog.items.size());
    const int first = std::clamp(firstId, 0, total);
    // A negative count means everything from first onwards. Other counts are cut at the end of the
    // catalog: with 100 items, first 90 and count 20 give 10 ids.
    const int n = count < 0 ? total - first : std::min(count, total - first);
    std::vector<int> ids;
    for (int k = 0; k < n; ++k)
        ids.push_back(first + k);
    return ContactSheet(catalog, layout, atlas, ids);
}

Image ContactSheet(const Catalog& catalog, const AtlasLayout& layout, const Image& atlas,
                   const std::vector<int>& ids) {
    constexpr int perRow = 12, cellW = 84, cellH = 54;
    const int n = static_cast<int>(ids.size());
    // Rounds up, so 13 ids need (13 + 11) / 12 = 2 rows.
    const int rows = (n + perRow - 1) / perRow;
    // At least one row is kept, so an empty list still gives an image of 1008 by 54 pixels rather
    // than one without height.
    Image sheet(perRow * cellW, std::max(rows, 1) * cellH, Rgba{46, 44, 58, 255});
    for (int k = 0; k < n; ++k) {
        // An id outside the catalog is passed over, but its slot stays empty because positions
        // come from k and not from the number of items drawn.
        if (ids[k] < 0 || ids[k] >= static_cast<int>(catalog.items.size())) continue;
        const CatalogEntry& item = catalog.items[ids[k]];
        // For k = 14 this is column 2 of row 1, so x = 168 and y = 54. The picture offset of 26
        // used below centres 32 pixels in the 84 pixel cell.
        const int x = (k % perRow) * cellW, y = (k / perRow) * cellH;
        // The panel is inset by 1 pixel on each side, which leaves a 2 pixel line of background
        // between neighbours.
        sheet.FillRect(x + 1, y + 1, cellW - 2, cellH - 2, Rgba{62, 60, 76, 255});
        // Chequer behind the picture so transparency and dark pictures both read.
        for (int yy = 0; yy < 32; ++yy)
            for (int xx = 0; xx < 32; ++xx)
                sheet.Set(x + 26 + xx, y + 3 + yy,
                          ((xx / 4 + yy / 4) % 2) ? Rgba{92, 90, 108, 255} : Rgba{78, 76, 92, 255});
        // A negative cell marks an item without a picture; its chequer then stays bare while the
        // id and name are still drawn. Otherwise the remainder by kAtlasColumns gives the atlas
        // column and the quotient gives the row.
        const int cell = layout.textureIDs[item.id];
        if (cell >= 0)
            sheet.Draw(atlas.Crop((cell % kAtlasColumns) * kCellSize, (cell / kAtlasColumns) * kCellSize,
                                  kCellSize, kCellSize),
                       x + 26, y + 3);
        DrawText(sheet, x + 3, y + 3, std::to_string(item.id), Rgba{255, 220, 120, 255});
        const std::string& name = item.name;
        // The name is split at a fixed 20 characters, not at a space. A name of 25 shows 20 and
        // then 5 on the second line, and anything beyond 40 is dropped.
        DrawText(sheet, x + 2, y + 38, name.substr(0, 20), Rgba{235, 235, 245, 255});
        if (name.size() > 20) DrawText(sheet, x + 2, y + 45, name.substr(20, 20), Rgba{235, 235, 245, 255});
    }
    return sheet;
}

Image SampleSheet(const Catalog& catalog, const AtlasLayout& layout, const Image& atlas) {
    // The order here is the order on the sheet. Each entry must match a catalog name exactly,
    // including case.
    static const char* names[] = {"Dirt",
                                  "Grass",
                                  "Stone",
                                  "Cobblestone",
                                  "Bedrock",
                                  "Sand",
                                  "Snow",
                                  "Ice",
                                  "Coal Ore",
                                  "Gold Ore",
                                  "Ruby Ore",
                                  "Diamond Ore",
                                  "Oak Log",
                                  "Oak Planks",
                                  "Wooden Crate",
                                  "Oak Leaves",
                                  "Red Brick",
                                  "Stone Brick",
                                  "Blue Glass",
                                  "Red Wool",
                                  "Steel Block",
                                  "Hazard Block",
                                  "Checkered Floor",
                                  "Cave Background",
                                  "Water",
                                  "Lava",
                                  "Torch",
                                  "Campfire",
                                  "Neon Sign",
                                  "Disco Block",
                                  "Portal",
                                  "Red Flag",
                                  "Main Door",
                                  "Door",
                                  "Wooden Sign",
                                  "Wooden Platform",
                                  "Vending Machine",
                                  "Storage Box",
                                  "Seed Station",
                                  "Quest Block",
                                  "Block Collector",
                                  "Crafting Table",
                                  "NPC Trader",
                                  "Treasure Chest",
                                  "Sunflower Seed",
                                  "Dirt Seed",
                                  "Apple Tree",
                                  "Cactus Plant",
                                  "Daisy",
                                  "Gem",
                                  "World Key",
                                  "Diamond",
                                  "Gold Bar",
                                  "Clownfish",
                                  "Smoked Salmon",
                                  "Fishing Rod",
                                  "Lure",
                                  "Golden Dragon Pet",
                                  "Top Hat",
                                  "Frog Hood",
                                  "Red T-Shirt",
                                  "Blue Jeans",
                                  "Sneakers",
                                  "Angel Wings",
                                  "Dragon Wings",
                                  "Sunglasses",
                                  "Beard",
                                  "Wooden Sword",
                                  "Magic Wand",
                                  "Thor Hammer",
                                  "Deep Sea Trident",
                                  "Little Ghost Pet"};
    std::vector<int> ids;
    // A name that the catalog lacks is left out before the grid is laid out, so later items move
    // up and no gap remains.
    for (const char* n : names)
        if (const CatalogEntry* e = catalog.Find(n)) ids.push_back(e->id);
    return ContactSheet(catalog, layout, atlas, ids);
}

}  // namespace tessera::assetgen

#include "PlayerArt.h"
#include "WearableArt.h"

namespace tessera::assetgen {

// Each outfit takes one row, and each frame of each animation takes one column. The first outfit
// is empty on purpose of comparison: its row shows the bare body.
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
    // The frames of all animations are added up first because the sheet's width has to be known
    // before anything is drawn.
    int frames = 0;
    for (int k = 0; k < kAnimationCount; ++k)
        frames += BodyFrameCount(k);
    Image sheet(frames * kFrameWidth * scale, static_cast<int>(outfits.size()) * kFrameHeight * scale,
                Rgba{120, 170, 220, 255});
    for (size_t row = 0; row < outfits.size(); ++row) {
        // Counts on across the animations and starts again only with a new row, so frame n of a
        // later animation lands to the right of all earlier ones.
        int col = 0;
        for (int k = 0; k < kAnimationCount; ++k)
            for (int n = 0; n < BodyFrameCount(k); ++n, ++col) {
                Image frame = PaintBody(k, n);
                // Holds pointers into the catalog, which outlives this list. A name that isn't
                // found is simply not worn.
                std::vector<const CatalogEntry*> worn;
                for (const auto& name : outfits[row])
                    if (const CatalogEntry* e = catalog.Find(name)) worn.push_back(e);
                // Wings behind the body, everything else in slot order on top.
                Image composed(kFrameWidth, kFrameHeight);
                // Type 7 has to be composed before the body so that the body hides the wing roots.
                // It is handed a blank 32 by 32 icon, while the other types get their atlas
                // picture.
                for (const auto* e : worn)
                    if (e->typeID == 7) composed.Draw(PaintCostume(*e, Image(32, 32), k, n), 0, 0);
                composed.Draw(frame, 0, 0);
                // Pieces go on in the order in which the outfit names them, so a later one covers
                // an earlier one: in the second row Sneakers are laid over Blue Jeans. Reordering
                // a list can therefore change the picture.
                for (const auto* e : worn) {
                    if (e->typeID == 7) continue;
                    const int cell = layout.textureIDs[e->id];
                    const Image icon = atlas.Crop((cell % kAtlasColumns) * kCellSize,
                                                  (cell / kAtlasColumns) * kCellSize, kCellSize, kCellSize);
                    composed.Draw(PaintCostume(*e, icon, k, n), 0, 0);
                }
                // Layers are combined at their native size and enlarged once at the end, which is
                // why the target position is multiplied by the same scale.
                sheet.Draw(composed.Scaled(scale), col * kFrameWidth * scale,
                           static_cast<int>(row) * kFrameHeight * scale);
            }
    }
    return sheet;
}

}  // namespace tessera::assetgen
