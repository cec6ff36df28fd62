#pragma once

#include "AtlasLayout.h"
#include "Catalog.h"
#include "Image.h"
#include "PaintKit.h"

namespace tessera::assetgen {

// Each family painter draws one 32 x 32 cell and returns false for a style it does not know.
bool PaintBlock(Image& img, const Art& art, int frame, int frameCount);
bool PaintProp(Image& img, const Art& art, int frame, int frameCount);
bool PaintMachine(Image& img, const Art& art, int frame, int frameCount);
bool PaintIcon(Image& img, const CatalogEntry& item, int frame);
// Grown plants of the special seeds and flowers, by kind (0 to 19).
void PaintPlant(Image& img, const Tones& t, int kind);
// The sprout a seed shows once planted.
void PaintPlanted(Image& img, const CatalogEntry& seed);
// The inventory's fallback picture.
void PaintGeneric(Image& img);
void PaintPackLogo(Image& img, int pack);

// The picture of one atlas cell.
Image PaintCell(const Catalog& catalog, const CellJob& job);

}  // namespace tessera::assetgen
