#pragma once

#include <cstdint>

namespace engine {

// One textured triangle of one colour filled onto an ARGB8888 target exactly as the software
// renderer fills it: corners on whole pixels (in its half-pixel fixed point), pixel centres tested
// against the edges with the top-left rule, the texel found from the pixel's barycentric weights
// (nearest, rounded down), tinted, and blended (alpha or additive) with its per-channel arithmetic.
// Each row's run of inside pixels is found from the edge functions, and the texel coordinates are
// stepped along it, instead of testing and dividing per pixel.
struct FillTriangle {
    // Output pixels (already truncated to whole pixels) and texel coordinates of the corners.
    int x[3], y[3];
    int u[3], v[3];
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool additive = false;
};

struct FillTarget {
    uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels
    int width = 0, height = 0;
    // The part that may be drawn (already within the target).
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

struct FillSource {
    const uint32_t* texels = nullptr;  // ARGB8888
    int pitch = 0;                     // in texels
    int width = 0, height = 0;
};

// Corners this far from the origin keep every product of the renderer's integer arithmetic in range.
constexpr int kMaxFillCoordinate = 1 << 13;

void Fill(const FillTriangle& t, const FillSource& source, const FillTarget& target);

}  // namespace engine
