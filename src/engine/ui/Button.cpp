/*
 * Keeps the hover and press state of pointer-driven elements and turns it into a graphic's tint
 * and a button's events. The pointer handlers only record flags, and Selectable::Update picks the
 * colour from them. Button wraps the base handlers and reads pointerDown_ around them to decide
 * which event to raise.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (Transform* t = transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c.get());
            // A disabled group does not count; one enabled group anywhere above, or on the object
            // itself, is enough to block.
            if (group && group->enabled() && !group->interactable) return false;
        }
    }
    return true;
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return gameObject()->GetComponent<Graphic>();
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without asking IsInteractable, so an element blocked in the middle of a press does
    // not stay pressed.
    pointerDown_ = false;
}

void Selectable::OnDisable() {
    pointerDown_ = false;
    pointerInside_ = false;
    if (Graphic* g = TargetGraphic()) g->tint = colors.normalColor;
}

void Selectable::Update() {
    Graphic* g = TargetGraphic();
    if (!g) return;
    if (!IsInteractable())
        g->tint = colors.disabledColor;
    else if (pointerDown_ && pointerInside_)
        g->tint = colors.pressedColor;
    else if (pointerInside_)
        g->tint = colors.highlightedColor;
    else
        g->tint = colors.normalColor;
}

void Button::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // The base call sets the flag only when interactable, so a refused press raises nothing.
    if (pointerDown_) onPress.Invoke();
}

void Button::OnPointerUp(PointerEventData& e) {
    // Read before the base call clears it; onRelease thus follows only an accepted press.
    bool wasDown = pointerDown_;
    Selectable::OnPointerUp(e);
    if (wasDown) onRelease.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable() && isActiveAndEnabled()) onClick.Invoke();
}

void Button::Press() {
    // Raises onClick alone; onPress, onRelease and the press state are not involved.
    if (IsInteractable() && isActiveAndEnabled()) onClick.Invoke();
}

}  // namespace engine
