#include "engine/render/AdditiveCopy.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace engine {

namespace {
// v * m / 255 for every byte v: the division the renderer does per texel, done once per tint.
using Scale = std::array<uint8_t, 256>;
void Fill(Scale& out, uint32_t m) {
    for (uint32_t v = 0; v < 256; ++v)
        out[v] = static_cast<uint8_t>(v * m / 255);
}
}  // namespace

void AddTinted(const uint32_t* source, int sourcePitch, int w, int h, uint32_t* target, int targetPitch,
               uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (w <= 0 || h <= 0 || a == 0) return;
    Scale sr, sg, sb, sa;
    Fill(sr, r);
    Fill(sg, g);
    Fill(sb, b);
    Fill(sa, a);
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = source + static_cast<std::ptrdiff_t>(y) * sourcePitch;
        uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * targetPitch;
        for (int x = 0; x < w; ++x) {
            const uint32_t texel = in[x];
            const uint32_t alpha = sa[texel >> 24];
            // A texel of no alpha adds nothing: every channel ends multiplied by zero.
            if (alpha == 0) continue;
            uint32_t cr = sr[(texel >> 16) & 0xFF];
            uint32_t cg = sg[(texel >> 8) & 0xFF];
            uint32_t cb = sb[texel & 0xFF];
            if (alpha < 255) {
                cr = cr * alpha / 255;
                cg = cg * alpha / 255;
                cb = cb * alpha / 255;
            }
            const uint32_t d = out[x];
            const uint32_t dr = std::min<uint32_t>(((d >> 16) & 0xFF) + cr, 255);
            const uint32_t dg = std::min<uint32_t>(((d >> 8) & 0xFF) + cg, 255);
            const uint32_t db = std::min<uint32_t>((d & 0xFF) + cb, 255);
            out[x] = (d & 0xFF000000u) | (dr << 16) | (dg << 8) | db;
        }
    }
}

}  // namespace engine
