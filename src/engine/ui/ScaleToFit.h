#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

class Canvas;

// Keeps a subtree laid out in at least `referenceSize` units while it covers its parent's whole
// rectangle. When the parent is smaller (a large interface scale on a small window), the element
// shrinks by its Transform scale and widens its own rectangle by the same factor: the children
// anchored inside it keep the room they were laid out for, and the subtree stays inside the window
// instead of running off it. When the parent is large enough it simply fills it at scale 1. It never
// shrinks by more than the interface scale enlarged: at scale 1 and below it always fills at scale 1.
//
// The element's anchors, pivot, position, size and scale belong to this component.
class ScaleToFit final : public Component {
public:
    Vector2 referenceSize{1920.0f, 1080.0f};

    // The scale the last fit applied (1 when the parent holds the reference size).
    float appliedScale() const { return applied_; }
    // Fits the element to its parent's current rectangle.
    void Fit();

    // Fits every instance in the tree of `canvas`, in creation order (so an outer one before one
    // inside it). The interface's layout pass calls it after the canvas fits the screen.
    static void FitAll(const Canvas* canvas);

    void Awake() override;
    void OnDestroy() override;
    ~ScaleToFit() override;

private:
    void Unregister();

    float applied_ = 1.0f;
    bool registered_ = false;
};

}  // namespace engine
