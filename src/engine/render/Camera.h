#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

// An orthographic view of the world, centred on its object's position. Screen points are in
// output pixels with the origin at the bottom-left corner (the same space as Input's pointer).
class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    // Half the view height in world units.
    float orthographicSize = 5.0f;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

    // The camera tagged "MainCamera" that is active and enabled, else the first such camera; null
    // when there is none.
    static Camera* main();
    static const std::vector<Camera*>& allCameras();

    // Output size in pixels; without an open output, the size set by SetFallbackScreenSize.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }
    static void SetFallbackScreenSize(int width, int height);

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // World point to output pixel with the origin at the top-left corner (the space of Vertex).
    Vector2 WorldToPixel(Vector2 world) const;
    // Output pixels per world unit.
    float pixelsPerUnit() const;
    // The visible world rectangle.
    Rect viewRect() const;
    RenderView view() const;
};

}  // namespace engine
