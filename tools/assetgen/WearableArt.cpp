#include "PaintKit.h"

namespace tessera::assetgen {}
