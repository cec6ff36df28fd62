#pragma once

#include "engine/core/Component.h"

namespace engine {

// Opacity and pointer behaviour of a whole subtree. Nested groups multiply.
class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Clips the drawing and the pointer hits of its subtree to its own rectangle
// (axis-aligned on screen); used for scroll view ports.
class RectMask2D final : public Component {};

}  // namespace engine
