/*
 * Fades a notification in or out together with a dark overlay drawn behind it. Awake prepares the
 * CanvasGroup and the overlay, Start notes whether the notification holds a button, and Update
 * then moves both towards the look that the state flag asks for. The overlay is a sibling, not a
 * child, so OnDestroy has to remove it separately.
 */
#include "ui/NotificationMovement.h"

#include <algorithm>

#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace tessera {

namespace {

const engine::Color kOverlayShown(0.0f, 0.0f, 0.0f, 0.7f);
const engine::Color kOverlayHidden(0.0f, 0.0f, 0.0f, 0.0f);

engine::Color Towards(const engine::Color& a, const engine::Color& b, float t) {
    return engine::Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                         a.a + (b.a - a.a) * t);
}

}  // namespace

float NotificationMovement::opacity() const {
    const engine::CanvasGroup* group = group_.Get();
    return group ? group->alpha : 0.0f;
}

void NotificationMovement::Awake() {
    engine::CanvasGroup* group = GetComponent<engine::CanvasGroup>();
    if (group == nullptr) group = gameObject()->AddComponent<engine::CanvasGroup>();
    group->alpha = 0.0f;
    group->blocksRaycasts = false;
    group_ = group;
    if (auto* rt = engine::RectTransform::Of(gameObject())) {
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt->SetAnchoredPosition({0.0f, 0.0f});
    }
    engine::Transform* parent = transform()->parent();
    // An overlay assigned beforehand is kept; one is created only when there is none and a parent
    // exists to hold it.
    if (!darkOverlay && parent != nullptr) {
        engine::RectTransform* overlay = engine::CreateUIRect("NotifOverlay", parent);
        overlay->Stretch();
        auto* image = overlay->gameObject()->AddComponent<engine::Image>();
        image->color = kOverlayHidden;
        // It only darkens: a click goes on to whatever it covers.
        image->raycastTarget = false;
        darkOverlay = overlay->gameObject();
    }
    if (engine::GameObject* overlay = darkOverlay.Get()) {
        // The overlay takes the notification's place among the siblings, then the notification
        // moves to the end, so it is drawn over the overlay and not darkened by it.
        overlay->transform()->SetSiblingIndex(transform()->GetSiblingIndex());
        transform()->SetAsLastSibling();
    }
}

void NotificationMovement::Start() {
    // The template is complete by now, buttons the scene put on it included.
    clickable_ = gameObject()->GetComponentInChildren<engine::Button>(true) != nullptr;
}

void NotificationMovement::Update() {
    // Clicks are caught only while a notification with a button is shown; otherwise they pass
    // through to what lies beneath.
    if (engine::CanvasGroup* group = group_.Get()) group->blocksRaycasts = clickable_ && state;
    engine::GameObject* overlay = darkOverlay.Get();
    if (overlay == nullptr) return;
    // The share of the remaining distance covered this frame: speed 5 and a frame of 0.1 s give
    // 0.5, taking the opacity from 0 to 0.5 and then 0.75. The clamp keeps a long frame from
    // overshooting the target.
    const float t = std::clamp(speed * engine::Time::deltaTime, 0.0f, 1.0f);
    if (engine::CanvasGroup* group = group_.Get()) {
        const float target = state ? 1.0f : 0.0f;
        group->alpha += (target - group->alpha) * t;
    }
    if (auto* image = overlay->GetComponent<engine::Image>()) {
        image->color = Towards(image->color, state ? kOverlayShown : kOverlayHidden, t);
    }
}

void NotificationMovement::OnDestroy() {
    if (engine::GameObject* overlay = darkOverlay.Get()) engine::Destroy(overlay);
    darkOverlay.Reset();
}

}  // namespace tessera
