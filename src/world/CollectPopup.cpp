/*
 * Builds a world-space text label entirely in code and animates it with a routine. Spawn creates
 * the canvas object and its child label, stores the label in the popup, then starts Animate, which
 * moves the root and fades the text until the time is up.
 */
#include "world/CollectPopup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace tessera {

CollectPopup* CollectPopup::Spawn(engine::Vector2 position, const std::string& itemName, int quantity) {
    engine::GameObject* go = engine::GameObject::Create("CollectPopup");
    go->transform()->SetPosition({position.x, position.y + 0.5f, 0.0f});
    auto* popup = go->AddComponent<CollectPopup>();
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->SetRenderMode(engine::RenderMode::WorldSpace);
    canvas->sortingOrder = 999;
    auto* rect = engine::RectTransform::Of(go);
    // A rect transform the object already has is reused; one is added only when there is none.
    if (rect == nullptr) rect = go->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta({3.0f, 0.6f});
    go->transform()->SetLocalScale({0.02f, 0.02f, 1.0f});

    engine::GameObject* label = engine::GameObject::Create("Text", go->transform());
    auto* labelRect = label->AddComponent<engine::RectTransform>();
    // Sized in the root's scaled units: at 0.02 the box covers 3.0 by 0.6 in the world.
    labelRect->SetSizeDelta({150.0f, 30.0f});
    label->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    label->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    auto* text = label->AddComponent<engine::Text>();
    text->SetText("+" + std::to_string(quantity) + " " + itemName);
    text->fontSize = 18.0f;
    text->bold = true;
    text->color = engine::Color::white();
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->outlineColor = engine::Color::black();
    text->outlineWidth = 0.2f;
    popup->text = text;
    // The start height repeats the 0.5 offset used for the position above; the two must match or
    // the popup jumps on its first step.
    popup->StartRoutine(popup->Animate(position.y + 0.5f));
    return popup;
}

engine::Routine CollectPopup::Animate(float startY) {
    float elapsed = 0.0f;
    while (true) {
        if (elapsed >= kDuration) {
            engine::Destroy(gameObject());
            co_return;
        }
        elapsed += static_cast<float>(engine::Time::deltaTime);
        // Held at the end: float steps can pass the duration by a fraction
        // of a frame before the check above sees it.
        const float t = std::min(elapsed / kDuration, 1.0f);
        engine::Transform* self = transform();
        const engine::Vector3 p = self->position();
        // Height is computed from startY rather than accumulated, so the total rise does not
        // depend on frame rate; t = 0.5 gives startY + 0.4.
        self->SetPosition({p.x, startY + kRise * t, p.z});
        if (engine::Text* label = text.Get()) {
            // Opaque until 0.9 s, then linear to zero: at 1.2 s t is 0.8 and alpha is 0.5.
            label->color.a = t < kOpaqueShare ? 1.0f : 1.0f - (t - kOpaqueShare) / (1.0f - kOpaqueShare);
        }
        co_await engine::NextFrame();
    }
}

}  // namespace tessera
