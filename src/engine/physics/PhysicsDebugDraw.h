#pragma once

#include "engine/core/Color.h"

namespace engine {

class Engine;

// Draws the outlines of the simulated colliders over the world, seen through
// the main camera: static colliders green, dynamic bodies orange, kinematic and
// static bodies blue, triggers yellow, sleeping bodies grey.
class PhysicsDebugDraw {
public:
    // Adds the drawing hook to the engine's Render phase; drawing starts hidden.
    static void Install(Engine& engine);
    static void SetVisible(bool visible);
    static bool visible();
    static void Toggle() { SetVisible(!visible()); }

    // Line width in output pixels.
    static inline float lineWidth = 2.0f;
    static inline Color staticColor{0.35f, 1.0f, 0.35f, 1.0f};
    static inline Color dynamicColor{1.0f, 0.6f, 0.15f, 1.0f};
    static inline Color otherBodyColor{0.35f, 0.6f, 1.0f, 1.0f};
    static inline Color triggerColor{1.0f, 0.95f, 0.2f, 1.0f};
    static inline Color sleepingColor{0.6f, 0.6f, 0.6f, 1.0f};

    // Submits this frame's outlines now (the hook calls this).
    static void Draw();
};

}  // namespace engine
