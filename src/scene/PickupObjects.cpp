#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "world/WorldManager.h"

namespace tessera::scene {

namespace {

// Pickups are drawn in canvas units of 1/50 of a tile; the layer itself is
// not scaled, so a pickup's local position is its world position.
constexpr float kPickupScale = 0.02f;

engine::GameObject* MakePickup(engine::Transform* layer) {
    engine::RectTransform* root = engine::CreateUIRect("Dropped", layer);
    root->SetSizeDelta({40, 40});
    root->transform()->SetLocalScale({kPickupScale, kPickupScale, 1.0f});
    root->gameObject()->tag = "Dropped";
    engine::RectTransform* icon = Fill("Icon", root->transform());
    auto* image = icon->gameObject()->AddComponent<engine::Image>();
    image->preserveAspect = true;
    image->raycastTarget = false;
    engine::RectTransform* count = Place("Count", root->transform(), {14, -14}, {40, 20});
    engine::Text* text =
        AddLabel(count->gameObject(), "", 14, engine::Color::white(), engine::TextAnchor::MiddleRight, true);
    text->outlineWidth = 0.2f;
    text->raycastTarget = false;
    // The trigger the local player's body touches; a little smaller than the icon.
    engine::GameObject* trigger = engine::GameObject::Create("Trigger", root->transform());
    trigger->tag = "Dropped";
    auto* box = trigger->AddComponent<engine::BoxCollider2D>();
    box->SetSize({32, 32});
    box->SetIsTrigger(true);
    return root->gameObject();
}

}  // namespace

void BuildPickupObjects() {
    WorldManager* wm = WorldManager::instance;
    if (wm == nullptr) return;
    if (!wm->worldSpaceCanvas) {
        engine::GameObject* go = engine::GameObject::Create("Dropped Item Canvas");
        auto* canvas = go->AddComponent<engine::Canvas>();
        canvas->SetRenderMode(engine::RenderMode::WorldSpace);
        canvas->sortingOrder = 880;
        wm->worldSpaceCanvas = go;
    }
    wm->droppedItemTemplate = MakePickup;
}

}  // namespace tessera::scene
