#pragma once

#include <cstdint>

namespace engine {

// Adds a w x h block of ARGB8888 texels onto an ARGB8888 target, tinted by (r, g, b, a), with the
// software renderer's own arithmetic for an additive copy: each channel times the tint's over 255,
// rounded down (skipped where the tint's channel is 255), then times the texel's alpha over 255
// where that alpha is below 255, added to the target and held at 255. The target's alpha stays.
// Both pointers address the block's top-left texel; pitches count texels. Nothing is clipped here.
void AddTinted(const uint32_t* source, int sourcePitch, int w, int h, uint32_t* target, int targetPitch,
               uint8_t r, uint8_t g, uint8_t b, uint8_t a);

}  // namespace engine
