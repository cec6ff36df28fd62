#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Graphics.h"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

// The root of a tree of interface elements.
//
// A screen canvas covers the output. Its units are those of a 1920 x 1080
// reference screen, scaled to the output by the geometric mean of the width and
// height ratios (width and height matched equally), so a layout keeps its
// proportions at every window size. World positions of its elements are in
// these units, origin at the bottom-left corner of the screen.
//
// A world canvas is an object in the world: its rectangle is in the canvas
// object's local units and its Transform scale maps them to world units. It
// draws among sprites by sorting layer and order, and texts on it are
// rasterised at the size they have on screen.
class Canvas final : public Component {
public:
    explicit Canvas(RenderMode mode = RenderMode::ScreenSpaceOverlay);
    ~Canvas() override;

    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    Vector2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.5f;
    // Whether pointer hit tests see this canvas. World canvases hold labels
    // that must not swallow presses meant for the world, so they start off.
    bool receivesPointer = true;
    // A canvas inside another one draws as part of it, in hierarchy order,
    // unless it overrides the sorting: then its subtree draws with its own
    // sortingOrder (its placement, scale and pointer setting still come from
    // the root canvas).
    bool overrideSorting = false;

    RenderMode renderMode() const { return renderMode_; }
    // Turning a screen canvas into a world canvas gives the object back the
    // position and scale it had before it covered the screen, unless they were
    // changed since.
    void SetRenderMode(RenderMode mode);

    // Output pixels per canvas unit (screen canvases); 1 for world canvases.
    float scaleFactor() const;
    // Canvas-unit size of the screen (screen canvases).
    Vector2 canvasSize() const;
    // Bottom-left-origin output pixels to this canvas's world units.
    Vector2 ScreenToCanvasPoint(Vector2 screen) const;
    Vector2 CanvasToScreenPoint(Vector2 canvasPoint) const;
    // World coordinates of the tree to output pixels (top-left origin, y down);
    // false when there is nothing to draw through (no camera for a world canvas).
    bool WorldToPixel(Transform::Affine& out) const;
    SortKey sortKey() const;

    // Resizes a screen canvas's rectangle to the current output.
    void FitToScreen();

    // The canvas whose tree holds `t` (the nearest one above, itself included).
    static Canvas* Find(const Transform* t);
    // The outermost canvas above this one (itself when it is not nested).
    const Canvas* rootCanvas() const;
    bool isRootCanvas() const { return rootCanvas() == this; }
    static const std::vector<Canvas*>& all();

    // The player's interface scale, a multiplier on every screen canvas's
    // scale factor (1: the plain fit to the reference screen), clamped to
    // [kMinInterfaceScale, kMaxInterfaceScale]. Texts rasterise at their size
    // on screen, so they stay sharp at any value.
    static constexpr float kMinInterfaceScale = 0.75f, kMaxInterfaceScale = 2.0f;
    static void SetInterfaceScale(float scale);
    static float interfaceScale();

    // Output size used when no output is open (tests, tools).
    static void SetFallbackScreenSize(int width, int height);
    static Vector2 ScreenSize();

    void Awake() override;

    // The layout pass's record of this root canvas: what its layout read after
    // the last rebuild, and whether that rebuild changed nothing it reads (so
    // that, while those inputs stay the same, another rebuild would change nothing).
    struct LayoutRecord {
        uint64_t inputs = 0;
        bool settled = false;
    };
    LayoutRecord layoutRecord;

private:
    void Unregister();

    RenderMode renderMode_;
    // The transform before the first fit to the screen, and what the fit wrote.
    bool fitted_ = false;
    Vector3 preFitPosition_, preFitScale_{1, 1, 1};
    float preFitRotation_ = 0;
    Vector2 preFitSize_{100, 100};
    Vector3 fitPosition_;
};

}  // namespace engine
