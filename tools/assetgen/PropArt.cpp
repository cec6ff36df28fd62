#include "ItemPainter.h"
#include "PaintKit.h"

namespace tessera::assetgen {

bool PaintProp(Image& img, const Art& art, int frame, int frameCount) {
    return false;
}

void PaintPlanted(Image& img, const CatalogEntry& seed) {
    const Tones dirt = TonesOf("#6a4428");
    img.FillEllipse(16, 29, 11, 3, dirt.mid);
    const Tones stem = TonesOf("#4caa3c");
    img.FillRect(15, 14, 2, 15, stem.mid);
    img.FillEllipse(11, 15, 5, 3, stem.light);
    img.FillEllipse(21, 13, 5, 3, stem.light);
    img.FillCircle(16, 10, 4, TonesOf(seed.art.color).mid);
    IconOutline(img, stem);
}

void PaintPackLogo(Image& img, int pack) {
    const char* colors[] = {"#f0c030", "#b02030", "#c0d8ff", "#c83c3c", "#a87040", "#f0c030", "#3c7ce0"};
    const Tones t = TonesOf(colors[pack % 7]);
    img.FillCircle(16, 16, 14, t.dark);
    img.FillCircle(16, 16, 12, t.mid);
    img.FillCircle(13, 12, 4, t.shine);
}

}  // namespace tessera::assetgen
