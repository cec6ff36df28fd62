/*
 * Maps a pointer position or an assigned number to a value in the slider's range and mirrors it in
 * the anchors of the fill and handle. Presses and drags go through SetFromPointer into SetValue,
 * which alone raises onValueChanged. The visuals are also reapplied on each Update, so edits to
 * the public range fields show without a setter call.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// minValue may exceed maxValue, since the bounds are sorted first. NaN and infinities become the
// lower bound, because std::clamp would let NaN through.
float Slider::Clamped(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    return Mathf::InverseLerp(minValue, maxValue, value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamped(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float next = Clamped(v);
    // Dragging within one whole-number step ends here, so listeners hear only real changes.
    if (next == value_) return;
    value_ = next;
    UpdateVisuals();
    onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        if (fill->anchorMax().x != n || fill->anchorMin().x != 0) fill->SetAnchors({0, 0}, {n, 1});
    }
    if (RectTransform* handle = handleRect.Get()) {
        if (handle->anchorMin().x != n) handle->SetAnchors({n, 0}, {n, 1});
    }
}

void Slider::SetFromPointer(Vector2 screen) {
    RectTransform* area = RectTransform::Of(gameObject());
    // The fill's anchors are fractions of its parent, so the pointer is measured against that
    // parent to make the fill end under it.
    if (RectTransform* fill = fillRect.Get()) {
        if (RectTransform* p = fill->parentRect()) area = p;
    }
    Canvas* canvas = Canvas::Find(transform());
    if (!area || !canvas) return;
    Transform::Affine toPixel;
    if (!canvas->WorldToPixel(toPixel)) return;
    Vector2 pixel{screen.x, Canvas::ScreenSize().y - screen.y};
    Transform::Affine m = toPixel * area->transform()->worldMatrix();
    if (std::abs(m.Determinant()) < 1e-12f) return;
    Vector2 local = m.Inverse().Apply(pixel);
    Rect r = area->rect();
    if (r.width <= 0) return;
    float t = Mathf::Clamp01((local.x - r.xMin()) / r.width);
    // A range of 10 to 30 with t = 0.25 gives 15.
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::Update() {
    Selectable::Update();
    UpdateVisuals();
}

}  // namespace engine
