/*
 * Keeps a list of live cameras and converts between world units and pixels. Constructor and
 * destructor maintain the list that main() searches. The conversions rest on pixelsPerUnit(),
 * taken from the render device's height or, without a device, the fallback's. The two point
 * conversions count y upward, while view() places its origin with y counted down.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderQueue.h"

namespace engine {

namespace {
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
int fallbackWidth = 1280;
int fallbackHeight = 720;
}  // namespace

Camera::Camera() {
    Cameras().push_back(this);
}

Camera::~Camera() {
    auto& cameras = Cameras();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

// Includes disabled cameras; creating or destroying one changes the list under a caller's loop.
const std::vector<Camera*>& Camera::allCameras() {
    return Cameras();
}

// Without a usable camera tagged "MainCamera", the one constructed earliest wins; null if none is
// usable.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* camera : Cameras()) {
        if (!camera->isActiveAndEnabled() || camera->IsPendingDestroy()) continue;
        if (camera->gameObject()->CompareTag("MainCamera")) return camera;
        if (!first) first = camera;
    }
    return first;
}

void Camera::SetFallbackScreenSize(int width, int height) {
    fallbackWidth = std::max(1, width);
    fallbackHeight = std::max(1, height);
}

int Camera::pixelWidth() const {
    RenderDevice* device = RenderQueue::Instance().device();
    return device ? device->width() : fallbackWidth;
}

int Camera::pixelHeight() const {
    RenderDevice* device = RenderQueue::Instance().device();
    return device ? device->height() : fallbackHeight;
}

// A height of 720 and a size of 5 give 720 / 10 = 72. The floor keeps a zero size from dividing by
// zero.
float Camera::pixelsPerUnit() const {
    float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    return static_cast<float>(pixelHeight()) / (2.0f * size);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 p = transform()->position();
    float ppu = pixelsPerUnit();
    return {p.x + (screen.x - pixelWidth() * 0.5f) / ppu, p.y + (screen.y - pixelHeight() * 0.5f) / ppu,
            p.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 p = transform()->position();
    float ppu = pixelsPerUnit();
    return {(world.x - p.x) * ppu + pixelWidth() * 0.5f, (world.y - p.y) * ppu + pixelHeight() * 0.5f,
            world.z - p.z};
}

Vector2 Camera::WorldToPixel(Vector2 world) const {
    return view().ToPixel(world);
}

Rect Camera::viewRect() const {
    Vector3 p = transform()->position();
    float h = 2.0f * orthographicSize;
    float w = h * aspect();
    return {p.x - w * 0.5f, p.y - h * 0.5f, w, h};
}

RenderView Camera::view() const {
    RenderView v;
    v.camera = this;
    v.worldRect = viewRect();
    v.pixelsPerUnit = pixelsPerUnit();
    Vector3 p = transform()->position();
    v.originX = pixelWidth() * 0.5f - p.x * v.pixelsPerUnit;
    // Raising the camera moves the world's origin down the screen: at y = 1 and 72 pixels per
    // unit, 360 + 72 = 432.
    v.originY = pixelHeight() * 0.5f + p.y * v.pixelsPerUnit;
    return v;
}

}  // namespace engine
