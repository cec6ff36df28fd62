#pragma once

#include <string>

#include "Image.h"

namespace tessera::assetgen {

// Four tones and an outline derived from one base colour: every picture is shaded the same way
// (light from the top left, a dark outline), which is what keeps the families looking like one set.
struct Tones {
    Rgba outline, dark, mid, light, shine;
};

Tones TonesOf(Rgba base);
Tones TonesOf(const std::string& hex);

// A full tile: base fill, lit top-left edge, shaded bottom-right edge, dark outline.
void BevelTile(Image& img, const Tones& t);
// Speckles n pixels of colour c over the rectangle, placed by seed.
void Speckle(Image& img, int x, int y, int w, int h, int n, Rgba c, uint32_t seed);
// Shades an already drawn opaque shape: pixels near its top-left get lighter, bottom-right darker.
void ShadeShape(Image& img, float amount);
// Outline for icons (not tiles): a dark ring around every shape.
void IconOutline(Image& img, const Tones& t);

}  // namespace tessera::assetgen
