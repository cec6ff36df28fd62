#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tessera::assetgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    bool operator==(const Rgba&) const = default;
};

// "#rrggbb" or "#rrggbbaa"; anything unreadable yields opaque magenta so a typo stands out in review.
Rgba ParseColor(std::string_view text);
// Multiplies the colour channels (not alpha) by factor, clamped.
Rgba Shade(Rgba c, float factor);
Rgba Mix(Rgba a, Rgba b, float t);
Rgba WithAlpha(Rgba c, uint8_t alpha);
// Rotates the hue of c by turns (0..1).
Rgba HueShift(Rgba c, float turns);

// An 8-bit RGBA picture, row 0 at the top.
class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba fill = {});

    int Width() const { return width; }
    int Height() const { return height; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Drawing coordinates are shifted by the origin: (x, y) lands on pixel (x + ox, y + oy). Whole-image
    // operations (Outline, Crop of the full picture, Scaled, IsBlank) work on pixels and ignore it.
    void SetOrigin(int ox, int oy) { originX = ox, originY = oy; }
    Rgba Get(int x, int y) const { return GetPixel(x + originX, y + originY); }
    Rgba GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Rgba c);
    // Writes without blending; outside points are ignored.
    void Set(int x, int y, Rgba c) { SetPixel(x + originX, y + originY, c); }
    // Source-over blend.
    void Blend(int x, int y, Rgba c);
    void FillRect(int x, int y, int w, int h, Rgba c);
    void BlendRect(int x, int y, int w, int h, Rgba c);
    void FillEllipse(float cx, float cy, float rx, float ry, Rgba c);
    void FillCircle(float cx, float cy, float r, Rgba c) { FillEllipse(cx, cy, r, r, c); }
    void Line(int x0, int y0, int x1, int y1, Rgba c);
    void ThickLine(float x0, float y0, float x1, float y1, float width, Rgba c);
    void FillPolygon(const std::vector<std::pair<float, float>>& points, Rgba c);
    // Draws src with its top-left corner at (x, y), blending.
    void Draw(const Image& src, int x, int y);
    // Copies without blending.
    void Paste(const Image& src, int x, int y);
    Image Crop(int x, int y, int w, int h) const;
    Image FlippedX() const;
    Image Scaled(int factor) const;
    // Adds a one-pixel border of colour around every opaque shape (only onto transparent pixels).
    void Outline(Rgba c);
    bool IsBlank() const;
    const std::vector<Rgba>& Pixels() const { return pixels; }

private:
    int width = 0;
    int height = 0;
    int originX = 0, originY = 0;
    std::vector<Rgba> pixels;
};

// A small deterministic generator (xorshift) so that art never depends on the platform's rand().
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 0x9e3779b9u) { Next(); }
    uint32_t Next();
    int Range(int lo, int hi);  // inclusive
    float Unit();               // [0, 1)

private:
    uint32_t state;
};

// Stable hash of a position and seed, for per-pixel texture.
float Hash01(int x, int y, uint32_t seed);

}  // namespace tessera::assetgen
