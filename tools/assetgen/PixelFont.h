#pragma once

#include <string>

#include "Image.h"

namespace tessera::assetgen {

// A 3 x 5 pixel capital font (letters, digits, a little punctuation) for labels on review sheets
// and generated pictures. Lower case is drawn as upper case; unknown characters as a box.
constexpr int kGlyphWidth = 4;  // advance, including one pixel of spacing
constexpr int kGlyphHeight = 6;

void DrawText(Image& img, int x, int y, const std::string& text, Rgba color, int scale = 1);
int TextWidth(const std::string& text, int scale = 1);

}  // namespace tessera::assetgen
