#pragma once

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

// A view port onto a larger content rectangle, moved by dragging and by the
// wheel and kept inside the view port's bounds. Add a RectMask2D to the view
// port to clip the content.
class ScrollRect final : public Component, public IDragHandler, public IScrollHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // this object's rectangle when unset
    bool horizontal = true;
    bool vertical = true;
    // Canvas units moved per wheel notch.
    float scrollSensitivity = 40.0f;

    UIEvent<Vector2> onValueChanged;

    // 0 = left / bottom, 1 = right / top; 0 when the content fits.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v);

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;

private:
    RectTransform* View() const;
    // Content and view bounds in the view's local space.
    bool Bounds(Rect& view, Rect& contentBounds) const;
    void MoveContent(Vector2 deltaInView);
    void Clamp();
    float UnitsPerPixel() const;
};

}  // namespace engine
