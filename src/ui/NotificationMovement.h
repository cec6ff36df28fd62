#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"

namespace tessera {

// Fades a notification in (state true) or out (state false) and darkens the
// screen behind it with one overlay that every notification shares. The
// overlay goes with the first notification destroyed; the next notification
// made creates a new one. Neither takes the pointer from what lies under
// them: the overlay never does, and the notification's own rectangle only
// while it is shown and carries a button of its own.
class NotificationMovement final : public engine::Component {
public:
    float speed = 6.0f;
    bool state = false;
    static inline engine::Ref<engine::GameObject> darkOverlay;

    void TrueState() { state = true; }
    void FalseState() { state = false; }
    void ToggleState() { state = !state; }

    float opacity() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::CanvasGroup> group_;
    bool clickable_ = false;  // a button was placed on it
};

}  // namespace tessera
