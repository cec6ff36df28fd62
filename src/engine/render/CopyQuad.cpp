#include "engine/render/CopyQuad.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Texture coordinates are products of texel counts and reciprocals; a texel edge comes back within a
// few thousandths of a texel.
constexpr float kTexelSlack = 1e-3f;
constexpr float kMaxCopyCoordinate = 1 << 24;

bool WholeTexel(float texels, int& out) {
    const float rounded = std::round(texels);
    if (std::fabs(texels - rounded) > kTexelSlack) return false;
    out = static_cast<int>(rounded);
    return true;
}
}  // namespace

bool MatchCopyQuad(std::span<const Vertex> vertices, std::span<const uint32_t> indices, size_t at,
                   int textureWidth, int textureHeight, CopyQuad& out) {
    if (at + 6 > indices.size() || textureWidth <= 0 || textureHeight <= 0) return false;
    const uint32_t a = indices[at];
    if (indices[at + 1] != a + 1 || indices[at + 2] != a + 2 || indices[at + 3] != a ||
        indices[at + 4] != a + 2 || indices[at + 5] != a + 3 || static_cast<size_t>(a) + 4 > vertices.size())
        return false;
    const Vertex& tl = vertices[a];
    const Vertex& tr = vertices[a + 1];
    const Vertex& br = vertices[a + 2];
    const Vertex& bl = vertices[a + 3];
    // Edges top-left to top-right and bottom-left to bottom-right run along x, the others along y,
    // both on the output and on the texture.
    if (tl.position.y != tr.position.y || bl.position.y != br.position.y || tl.position.x != bl.position.x ||
        tr.position.x != br.position.x)
        return false;
    if (tl.uv.y != tr.uv.y || bl.uv.y != br.uv.y || tl.uv.x != bl.uv.x || tr.uv.x != br.uv.x) return false;
    if (!(tl.color == tr.color) || !(tl.color == br.color) || !(tl.color == bl.color)) return false;
    // Copies are placed in whole pixels of int range; anything beyond it (or not a number) is left
    // to the triangle path.
    const auto placeable = [](float v) { return std::fabs(v) < kMaxCopyCoordinate; };
    if (!placeable(tl.position.x) || !placeable(tl.position.y) || !placeable(br.position.x) ||
        !placeable(br.position.y))
        return false;
    if (tl.position.x == tr.position.x || tl.position.y == bl.position.y) return false;

    // The corner drawn leftmost shows the texture column it carries; a quad mirrored by a negative
    // scale arrives with its "left" corners on the right.
    const bool leftIsFirst = tl.position.x < tr.position.x;
    const bool topIsFirst = tl.position.y < bl.position.y;
    out.left = leftIsFirst ? tl.position.x : tr.position.x;
    out.right = leftIsFirst ? tr.position.x : tl.position.x;
    out.top = topIsFirst ? tl.position.y : bl.position.y;
    out.bottom = topIsFirst ? bl.position.y : tl.position.y;
    const float uLeft = leftIsFirst ? tl.uv.x : tr.uv.x;
    const float uRight = leftIsFirst ? tr.uv.x : tl.uv.x;
    const float vTop = topIsFirst ? tl.uv.y : bl.uv.y;
    const float vBottom = topIsFirst ? bl.uv.y : tl.uv.y;
    if (uLeft == uRight || vTop == vBottom) return false;
    out.flipX = uLeft > uRight;
    out.flipY = vTop > vBottom;

    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!WholeTexel(std::min(uLeft, uRight) * static_cast<float>(textureWidth), x0) ||
        !WholeTexel(std::max(uLeft, uRight) * static_cast<float>(textureWidth), x1) ||
        !WholeTexel(std::min(vTop, vBottom) * static_cast<float>(textureHeight), y0) ||
        !WholeTexel(std::max(vTop, vBottom) * static_cast<float>(textureHeight), y1))
        return false;
    if (x0 < 0 || y0 < 0 || x1 > textureWidth || y1 > textureHeight || x1 <= x0 || y1 <= y0) return false;
    out.srcX = x0;
    out.srcY = y0;
    out.srcW = x1 - x0;
    out.srcH = y1 - y0;
    out.color = tl.color;
    return true;
}

void NearestTexels(int src, int dst, std::span<int> out) {
    if (src <= 0 || dst <= 0) return;
    // 16.16 fixed point from the centre of the first pixel: the stepping of the software
    // renderer's own stretched copies, so a stretched texel covers the same pixels either way.
    const int64_t step = (static_cast<int64_t>(src) << 16) / dst;
    int64_t position = step / 2;
    const size_t n = std::min(out.size(), static_cast<size_t>(dst));
    for (size_t i = 0; i < n; ++i) {
        out[i] = std::min(static_cast<int>(position >> 16), src - 1);
        position += step;
    }
}

}  // namespace engine
