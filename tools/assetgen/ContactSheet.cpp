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
