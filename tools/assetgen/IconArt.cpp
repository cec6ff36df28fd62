#include "ItemPainter.h"
#include "PaintKit.h"

namespace tessera::assetgen {

bool PaintIcon(Image& img, const CatalogEntry& item, int frame) {
    return false;
}

}  // namespace tessera::assetgen
