/*
 * Maps canvas units to output pixels and keeps overlay canvases fitted to the screen. Each canvas
 * registers itself on construction, and passes over the interface find it through all(). Scale,
 * pixel mapping and sort key are answered by the outermost canvas, so nested ones defer to
 * rootCanvas(). FitToScreen overwrites the root's transform and remembers the earlier one, which
 * SetRenderMode can put back.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingLayer.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

std::vector<Canvas*>& Registry() {
    // Built on first use, so a canvas constructed during static initialisation already finds it.
    static std::vector<Canvas*> canvases;
    return canvases;
}

Vector2 g_fallbackScreen{1920.0f, 1080.0f};
float g_interfaceScale = 1.0f;

}  // namespace

Canvas::Canvas(RenderMode mode) : renderMode_(mode) {
    receivesPointer = mode == RenderMode::ScreenSpaceOverlay;
    Registry().push_back(this);
}

Canvas::~Canvas() {
    Unregister();
}

void Canvas::Unregister() {
    auto& r = Registry();
    // The pointer must leave the list before the object is gone, since all() hands the list out.
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Canvas*>& Canvas::all() {
    return Registry();
}

void Canvas::SetFallbackScreenSize(int width, int height) {
    // At least 1 in each direction, because scaleFactor takes the logarithm of the size.
    g_fallbackScreen = {static_cast<float>(std::max(1, width)), static_cast<float>(std::max(1, height))};
}

void Canvas::SetInterfaceScale(float scale) {
    // std::clamp would let NaN through, and every later size would become NaN.
    if (!std::isfinite(scale)) scale = 1.0f;
    // Screen canvases refit to the new size in the next frame's layout pass.
    g_interfaceScale = std::clamp(scale, kMinInterfaceScale, kMaxInterfaceScale);
}

float Canvas::interfaceScale() {
    return g_interfaceScale;
}

Vector2 Canvas::ScreenSize() {
    int w = Graphics::screenWidth();
    int h = Graphics::screenHeight();
    if (w > 0 && h > 0) return {static_cast<float>(w), static_cast<float>(h)};
    return g_fallbackScreen;
}

void Canvas::Awake() {
    // Fitting needs a rectangle, so one is added before the first fit.
    if (!RectTransform::Of(gameObject())) gameObject()->AddComponent<RectTransform>();
    FitToScreen();
}

void Canvas::SetRenderMode(RenderMode mode) {
    if (mode == renderMode_) return;
    renderMode_ = mode;
    receivesPointer = mode == RenderMode::ScreenSpaceOverlay;
    if (mode == RenderMode::WorldSpace && fitted_) {
        fitted_ = false;
        Transform* t = transform();
        RectTransform* rt = RectTransform::Of(gameObject());
        // Position and scale still being what the fit wrote means nobody has moved the object
        // since; otherwise its current placement is kept.
        if (t && t->position() == fitPosition_ && t->localScale() == Vector3{1, 1, 1}) {
            t->SetLocalScale(preFitScale_);
            t->SetLocalEulerZ(preFitRotation_);
            if (rt) rt->SetSizeDelta(preFitSize_);
            t->SetLocalPosition(preFitPosition_);
            if (rt) rt->Sync();
        }
    }
    FitToScreen();
}

const Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (const Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent()) {
        // The walk does not stop at the first match: the last canvas found on the way up is the
        // outermost.
        if (const Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    }
    return root;
}

float Canvas::scaleFactor() const {
    if (const Canvas* root = rootCanvas(); root != this) return root->scaleFactor();
    if (renderMode_ == RenderMode::WorldSpace) return 1.0f;
    Vector2 screen = ScreenSize();
    float rw = std::log2(screen.x / std::max(1.0f, referenceResolution.x));
    float rh = std::log2(screen.y / std::max(1.0f, referenceResolution.y));
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending the logarithms gives a weighted geometric mean. A 3840 x 1080 screen against 1920 x
    // 1080 has rw = 1 and rh = 0; matched at 0.5 that is 2^0.5, about 1.41, before the interface
    // scale.
    return std::exp2(rw + (rh - rw) * m) * g_interfaceScale;
}

Vector2 Canvas::canvasSize() const {
    Vector2 screen = ScreenSize();
    float s = scaleFactor();
    return {screen.x / s, screen.y / s};
}

void Canvas::FitToScreen() {
    if (renderMode_ != RenderMode::ScreenSpaceOverlay || !isRootCanvas()) return;
    RectTransform* rt = RectTransform::Of(gameObject());
    if (!rt) return;
    Vector2 size = canvasSize();
    Transform* t = transform();
    // Recorded on the first fit only; later calls would save the fitted values and lose the
    // original ones.
    if (!fitted_) {
        fitted_ = true;
        preFitPosition_ = t->localPosition();
        preFitScale_ = t->localScale();
        preFitRotation_ = t->localEulerZ();
        preFitSize_ = rt->sizeDelta();
    }
    if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
    if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
    // With a centred pivot, half the size puts the bottom-left corner at the origin. The setters
    // are called only on a difference, so a canvas that already fits is not written to.
    Vector3 want{size.x * 0.5f, size.y * 0.5f, 0.0f};
    if (t->position() != want) t->SetPosition(want);
    if (t->localScale() != Vector3{1, 1, 1}) t->SetLocalScale({1, 1, 1});
    if (t->localEulerZ() != 0.0f) t->SetLocalEulerZ(0.0f);
    // Read back rather than copied from want, so that SetRenderMode compares against the position
    // as the transform reports it.
    fitPosition_ = t->position();
}

Vector2 Canvas::ScreenToCanvasPoint(Vector2 screen) const {
    float s = scaleFactor();
    return {screen.x / s, screen.y / s};
}

Vector2 Canvas::CanvasToScreenPoint(Vector2 p) const {
    float s = scaleFactor();
    return {p.x * s, p.y * s};
}

bool Canvas::WorldToPixel(Transform::Affine& out) const {
    if (const Canvas* root = rootCanvas(); root != this) return root->WorldToPixel(out);
    if (renderMode_ == RenderMode::ScreenSpaceOverlay) {
        float s = scaleFactor();
        // Flips y: on a screen 1080 pixels high, canvas y 0 lands on pixel row 1080 and the top
        // edge on row 0.
        out = Transform::Affine{s, 0, 0, -s, 0, ScreenSize().y};
        return true;
    }
    Camera* cam = Camera::main();
    if (!cam) return false;
    RenderView v = cam->view();
    out = Transform::Affine{v.pixelsPerUnit, 0, 0, -v.pixelsPerUnit, v.originX, v.originY};
    return true;
}

SortKey Canvas::sortKey() const {
    if (const Canvas* root = rootCanvas(); root != this) {
        SortKey key = root->sortKey();
        // An overlay root carries its sortingOrder in the key's layer and a world root in its
        // order, so the override replaces whichever field applies.
        if (overrideSorting) (key.pass == RenderPass::Overlay ? key.layer : key.order) = sortingOrder;
        return key;
    }
    if (renderMode_ == RenderMode::ScreenSpaceOverlay) return SortKey{RenderPass::Overlay, sortingOrder, 0};
    return SortKey{RenderPass::World, SortingLayer::GetLayerValueFromName(sortingLayerName), sortingOrder};
}

Canvas* Canvas::Find(const Transform* t) {
    for (; t; t = t->parent()) {
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) return c;
    }
    return nullptr;
}

}  // namespace engine
