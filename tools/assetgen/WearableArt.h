#pragma once

#include "Catalog.h"
#include "Image.h"

namespace tessera::assetgen {

// One costume frame of a wearable item, drawn to sit exactly on the body frame of the same
// animation and frame. handIcon is the item's atlas picture (used for hand-held items).
Image PaintCostume(const CatalogEntry& item, const Image& handIcon, int animation, int frame);
// The atlas picture of a worn item other than hand-held ones: its idle costume, cropped and enlarged.
Image WearableIcon(const CatalogEntry& item);
// The atlas picture of a shirt, a shoe, a pair of wings or a face thing, drawn for the icon rather
// cut from the worn frame; false for other styles.
bool PaintWornIcon(Image& img, const CatalogEntry& item);
// Halves a picture, keeping the most opaque pixel of every 2 x 2 block so outlines survive.
Image HalfSize(const Image& img);

}  // namespace tessera::assetgen
