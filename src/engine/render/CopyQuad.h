#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/Color.h"
#include "engine/render/Graphics.h"

namespace engine {

// A textured quad that a renderer can draw as a rectangle copy: its corners are an axis-aligned
// rectangle in output pixels, its texture coordinates an axis-aligned rectangle of the texture,
// and all four corners share one colour. Mirroring (by flips or a negative scale) shows as flipX
// or flipY; rotated or sheared quads are not copies.
struct CopyQuad {
    // Output pixels, left < right and top < bottom.
    float left = 0, top = 0, right = 0, bottom = 0;
    // Source rectangle in texels, origin at the image's top-left corner.
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    bool flipX = false;
    bool flipY = false;
    Color color = Color::white();
};

// Whether indices[at, at + 6) are the two triangles (a, a+1, a+2) (a, a+2, a+3) of a quad given as
// top-left, top-right, bottom-right, bottom-left (the shape Graphics::DrawQuad and sprite
// renderers submit) that is a copy of whole texels of a texture of textureWidth x textureHeight.
// Quads whose texture coordinates do not land on texel edges, or reach outside the texture, are
// left to the triangle path, which samples them as given.
bool MatchCopyQuad(std::span<const Vertex> vertices, std::span<const uint32_t> indices, size_t at,
                   int textureWidth, int textureHeight, CopyQuad& out);

// The source column (or row) each of `dst` output pixels shows when `src` texels are stretched over
// them, nearest texel to each pixel's centre, in the renderer's fixed-point stepping. Writes dst
// values to `out`.
void NearestTexels(int src, int dst, std::span<int> out);

}  // namespace engine
