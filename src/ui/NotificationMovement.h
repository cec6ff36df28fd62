#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"

namespace tessera {

// Fades a notification in (state true) or out (state false) and darkens the
// screen behind it with one overlay that every notification shares. The
// overlay goes with the first notification destroyed; the next notification
// made creates a new one.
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
    void Update() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::CanvasGroup> group_;
};

}  // namespace tessera
