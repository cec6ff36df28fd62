#include "ItemPainter.h"
#include "PaintKit.h"

namespace tessera::assetgen {

bool PaintMachine(Image& img, const Art& art, int frame, int frameCount) {
    return false;
}

}  // namespace tessera::assetgen
