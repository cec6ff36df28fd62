#include "ItemPainter.h"

#include "PaintKit.h"

namespace tessera::assetgen {

void PaintGeneric(Image& img) {
    const Tones t = TonesOf("#8c7ab0");
    img.FillRect(6, 8, 20, 18, t.mid);
    img.FillRect(6, 8, 20, 2, t.light);
    img.FillRect(8, 5, 16, 4, t.dark);
    img.FillRect(14, 12, 4, 7, t.shine);
    img.FillRect(14, 21, 4, 3, t.shine);
    IconOutline(img, t);
}

Image PaintCell(const Catalog& catalog, const CellJob& job) {
    Image img(kCellSize, kCellSize);
    const bool known = job.itemID >= 0 && job.itemID < static_cast<int>(catalog.items.size());
    switch (job.kind) {
        case CellKind::Free:
        case CellKind::Empty:
            return img;
        case CellKind::Generic:
            PaintGeneric(img);
            return img;
        case CellKind::PackLogo:
            PaintPackLogo(img, job.itemID);
            return img;
        case CellKind::Planted:
            if (known) PaintPlanted(img, catalog.items[job.itemID]);
            return img;
        default:
            break;
    }
    if (!known) return img;
    const CatalogEntry& item = catalog.items[job.itemID];
    if (item.id == 0) return img;
    const int frame = job.kind == CellKind::DoorOpen ? 1 : job.frame;
    const int frameCount = job.kind == CellKind::DoorOpen ? 2 : job.frameCount;
    const bool drawn = PaintBlock(img, item.art, frame, frameCount) ||
                       PaintMachine(img, item.art, frame, frameCount) ||
                       PaintProp(img, item.art, frame, frameCount) || PaintIcon(img, item, frame);
    if (!drawn) PaintGeneric(img);
    return img;
}

}  // namespace tessera::assetgen
