#pragma once

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// Tints for the states of a selectable.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor = Color::FromBytes(245, 245, 245);
    Color pressedColor = Color::FromBytes(200, 200, 200);
    Color disabledColor = Color::FromBytes(200, 200, 200, 128);
};

// Base of the elements the pointer works: hover and press state, the tint of
// a target graphic, and whether it is interactable (itself and every canvas
// group above it).
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler {
public:
    bool interactable = true;
    ColorBlock colors;
    // The graphic the tint goes to; the object's own graphic when unset.
    Ref<Graphic> targetGraphic;

    bool IsInteractable() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override { pointerInside_ = true; }
    void OnPointerExit(PointerEventData& e) override { pointerInside_ = false; }

    void Update() override;
    void OnDisable() override;

protected:
    Graphic* TargetGraphic() const;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

// A clickable element. onPress and onRelease bracket a hold (for buttons that
// act while held); onClick fires on release over the same button.
class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;
    UIEvent<> onPress;
    UIEvent<> onRelease;

    void OnPointerClick(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    // Clicks the button from code, as a press and release would.
    void Press();
};

}  // namespace engine
