#pragma once

#include <string_view>

#include "engine/core/Color.h"

namespace engine {

class Engine;

// The F3 overlay: frames per second and the time of each phase of the last frame, drawn over
// everything with a small built-in pixel font.
class DebugOverlay {
public:
    static void Install(Engine& engine);
    static void Toggle();
    static void SetVisible(bool visible);
    static bool visible();

    // Draws text at output pixel (x, y) (top-left), each font pixel `scale` output pixels wide.
    // Knows digits, letters (upper case), space, '.', ':', '-' and '%'.
    static void DrawText(std::string_view text, float x, float y, float scale, const Color& color);
};

}  // namespace engine
