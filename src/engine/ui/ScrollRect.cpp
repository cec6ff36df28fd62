/*
 * Moves a content rectangle behind a view in response to drags, the wheel or a requested
 * normalized position, keeping it against the view's edges. Bounds is the shared basis: it
 * expresses both rectangles in the view's local space, and clamping, reading and setting the
 * position all start from it. The scroll position is not stored but derived from where the content
 * currently lies. User input goes through MoveContent, which shifts, clamps and then reports a
 * change.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return RectTransform::Of(gameObject());
}

namespace {

// Scale first, then rotation about Z, then translation, in the parent's space. The trigonometry is
// skipped at zero angle, which keeps unrotated elements exact.
Transform::Affine LocalMatrix(const Transform* t) {
    const float rad = t->localEulerZ() * Mathf::Deg2Rad;
    const float cs = t->localEulerZ() != 0.0f ? std::cos(rad) : 1.0f;
    const float sn = t->localEulerZ() != 0.0f ? std::sin(rad) : 0.0f;
    const Vector3 p = t->localPosition(), s = t->localScale();
    Transform::Affine m;
    m.a = cs * s.x;
    m.b = sn * s.x;
    m.c = -sn * s.y;
    m.d = cs * s.y;
    m.tx = p.x;
    m.ty = p.y;
    return m;
}

// From `t`'s space to `ancestor`'s through the local transforms between them
// only, so it stays exact while the ancestor or anything above it is scaled
// to nothing (a panel popping in or out): inverting that world matrix would
// turn the content's place into garbage. False when `ancestor` is not above `t`.
bool ToAncestor(const Transform* t, const Transform* ancestor, Transform::Affine& m) {
    // Starts as the identity and gains each parent's step on the left, so the innermost transform
    // applies first. The ancestor's own transform is left out, as the result is in its space.
    m = Transform::Affine{};
    for (; t != nullptr; t = t->parent()) {
        if (t == ancestor) return true;
        m = LocalMatrix(t) * m;
    }
    return false;
}

}  // namespace

// Gives the content's axis-aligned box in the view's space, so rotated content is measured by its
// extent. On false the outputs must not be used.
bool ScrollRect::Bounds(Rect& view, Rect& bounds) const {
    RectTransform* v = View();
    RectTransform* c = content.Get();
    if (!v || !c) return false;
    view = v->rect();
    const Rect r = c->rect();
    Vector2 corners[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    Transform::Affine toView;
    if (ToAncestor(c->transform(), v->transform(), toView)) {
        for (Vector2& p : corners)
            p = toView.Apply(p);
    } else {
        // Reached when the content is not below the view, so world space is the only common
        // ground. A view collapsed to zero scale has no inverse and is refused.
        const Transform::Affine& world = v->transform()->worldMatrix();
        if (std::abs(world.Determinant()) <= 1e-12f) return false;
        c->GetWorldCorners(corners);
        const Transform::Affine fromWorld = world.Inverse();
        for (Vector2& p : corners)
            p = fromWorld.Apply(p);
    }
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vector2 p : corners) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    bounds = Rect(x0, y0, x1 - x0, y1 - y0);
    // Also catches NaN corners: std::min and std::max keep the seed values when compared with NaN,
    // leaving x1 below x0.
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) && x1 >= x0 &&
           y1 >= y0;
}

// Converts screen pixels to the view's local units. With a canvas factor of 2 and a world scale of
// 0.5, one pixel is 1 / (2 * 0.5) = 1 unit. A collapsed view gives 0, so a drag then moves
// nothing.
float ScrollRect::UnitsPerPixel() const {
    Canvas* canvas = Canvas::Find(transform());
    if (!canvas) return 1.0f;
    const Transform::Affine& m = View()->transform()->worldMatrix();
    float worldPerLocal = std::sqrt(std::abs(m.Determinant()));
    if (worldPerLocal <= 1e-6f) return 0.0f;
    return 1.0f / (canvas->scaleFactor() * worldPerLocal);
}

void ScrollRect::MoveContent(Vector2 delta) {
    RectTransform* c = content.Get();
    if (!c) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    if (delta.x == 0 && delta.y == 0) return;
    // Taken before the shift so that listeners hear only of real changes: pushing against an edge
    // is undone by Clamp and raises no event.
    Vector2 before = normalizedPosition();
    c->SetAnchoredPosition(c->anchoredPosition() + delta);
    Clamp();
    Vector2 after = normalizedPosition();
    if (after != before) onValueChanged.Invoke(after);
}

// Works on both axes whatever the scroll flags say, and raises no event. For a view spanning 0 to
// 100 and content spanning 20 to 220, the gap at the left gives a shift of -20.
void ScrollRect::Clamp() {
    RectTransform* c = content.Get();
    Rect view, bounds;
    if (!c || !Bounds(view, bounds)) return;
    Vector2 fix;
    // Content smaller than the view sticks to the view's top-left; larger
    // content may not leave a gap at either edge.
    if (bounds.width <= view.width)
        fix.x = view.xMin() - bounds.xMin();
    else if (bounds.xMin() > view.xMin())
        fix.x = view.xMin() - bounds.xMin();
    else if (bounds.xMax() < view.xMax())
        fix.x = view.xMax() - bounds.xMax();
    if (bounds.height <= view.height)
        fix.y = view.yMax() - bounds.yMax();
    else if (bounds.yMax() < view.yMax())
        fix.y = view.yMax() - bounds.yMax();
    else if (bounds.yMin() > view.yMin())
        fix.y = view.yMin() - bounds.yMin();
    // The tolerance keeps rounding noise from rewriting the position every frame.
    if (std::abs(fix.x) > 1e-4f || std::abs(fix.y) > 1e-4f)
        c->SetAnchoredPosition(c->anchoredPosition() + fix);
}

// 0 is the left or bottom end and 1 the right or top. With a view 100 high, content 300 high and
// its bottom 50 below the view's, y is 50 / 200 = 0.25. An axis whose content fits reports 0.
Vector2 ScrollRect::normalizedPosition() const {
    Rect view, bounds;
    if (!Bounds(view, bounds)) return {};
    Vector2 p;
    if (bounds.width > view.width)
        p.x = Mathf::Clamp01((view.xMin() - bounds.xMin()) / (bounds.width - view.width));
    if (bounds.height > view.height)
        p.y = Mathf::Clamp01((view.yMin() - bounds.yMin()) / (bounds.height - view.height));
    return p;
}

// The inverse of normalizedPosition: 0.25 over 200 spare units puts the content's bottom 50 below
// the view's. Unlike MoveContent it ignores the scroll flags and raises the event even if nothing
// moved.
void ScrollRect::SetNormalizedPosition(Vector2 p) {
    RectTransform* c = content.Get();
    Rect view, bounds;
    if (!c || !Bounds(view, bounds)) return;
    Vector2 delta;
    if (bounds.width > view.width)
        delta.x = (view.xMin() - Mathf::Clamp01(p.x) * (bounds.width - view.width)) - bounds.xMin();
    if (bounds.height > view.height)
        delta.y = (view.yMin() - Mathf::Clamp01(p.y) * (bounds.height - view.height)) - bounds.yMin();
    if (delta.x != 0 || delta.y != 0) c->SetAnchoredPosition(c->anchoredPosition() + delta);
    Clamp();
    onValueChanged.Invoke(normalizedPosition());
}

// Passes the current x back in, so the other axis keeps its place.
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetNormalizedPosition({normalizedPosition().x, v});
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    SetNormalizedPosition({v, normalizedPosition().y});
}

// Nothing to record here, since OnDrag works from each event's own delta rather than a starting
// point.
void ScrollRect::OnBeginDrag(PointerEventData&) {}

void ScrollRect::OnDrag(PointerEventData& e) {
    MoveContent(e.delta * UnitsPerPixel());
}

// Wheel steps are multiplied by scrollSensitivity directly, without the pixel conversion used for
// drags. A horizontal-only list adds both wheel axes, so an ordinary vertical wheel scrolls it
// too.
void ScrollRect::OnScroll(PointerEventData& e) {
    Vector2 d = e.scrollDelta;
    // Wheel away from the user shows what is above: the content moves down.
    if (vertical && !horizontal)
        MoveContent({0, -d.y * scrollSensitivity});
    else if (horizontal && !vertical)
        MoveContent({-(d.y + d.x) * scrollSensitivity, 0});
    else
        MoveContent({-d.x * scrollSensitivity, -d.y * scrollSensitivity});
}

// Clamps every frame because the content or view can change size without any scrolling.
void ScrollRect::LateUpdate() {
    Clamp();
}

}  // namespace engine
