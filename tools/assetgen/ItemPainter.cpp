/*
 * Turns a cell job into one finished picture. PaintCell settles blank, fallback, pack and planted
 * cells by their kind and returns early; what remains is a catalogue item, offered to the family
 * painters in turn until one reports that it knew the style. PaintGeneric is the last resort when
 * they all decline.
 */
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

void PaintPackLogo(Image& img, int pack) {
    // A gift box with a ribbon in the pack's colour: one look for every shop card.
    const char* colors[] = {"#f0c030", "#b02030", "#c0d8ff", "#c83c3c", "#a87040", "#e8c83a", "#3c7ce0"};
    // The remainder wraps pack numbers over the seven colours and serves as an index, so the
    // number must not be negative. Pack 9 gets colour 2 and, being odd, the white ribbon.
    const Tones t = TonesOf(colors[pack % 7]);
    const Tones ribbon = TonesOf(pack % 2 ? "#f4f4f4" : "#7c48c0");
    img.FillRect(5, 12, 22, 17, t.mid);
    img.FillRect(3, 8, 26, 6, t.light);
    img.FillRect(14, 8, 4, 21, ribbon.mid);
    img.FillEllipse(11, 6, 5, 3, ribbon.mid), img.FillEllipse(21, 6, 5, 3, ribbon.mid);
    img.FillRect(5, 26, 22, 3, t.dark);
    img.FillRect(3, 8, 26, 1, t.shine);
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
            // Here itemID carries the pack number, not a catalogue index, so the range check above
            // plays no part.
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
    // An open door is frame 1 of 2 whatever the job's own frame fields hold.
    const int frame = job.kind == CellKind::DoorOpen ? 1 : job.frame;
    const int frameCount = job.kind == CellKind::DoorOpen ? 2 : job.frameCount;
    // The chain stops at the first painter returning true, so this order decides who gets a style
    // that two would accept.
    const bool drawn = PaintBlock(img, item.art, frame, frameCount) ||
                       PaintMachine(img, item.art, frame, frameCount) ||
                       PaintProp(img, item.art, frame, frameCount) || PaintIcon(img, item, frame);
    if (!drawn) PaintGeneric(img);
    return img;
}

}  // namespace tessera::assetgen
