#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "fishing/FishingLineRenderer.h"
#include "fishing/FishingManager.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"

namespace tessera::scene {

void BuildFishingObjects(engine::Transform* hud) {
    engine::GameObject* lines = engine::GameObject::Create("FishingLineRenderer");
    auto* renderer = lines->AddComponent<FishingLineRenderer>();
    // Where the line leaves the drawn tip of the rod in the player's hand,
    // from the player's centre; every rod is drawn the same size.
    for (int rod : FishingManager::kRodIDs)
        renderer->rodOffsets.push_back({rod, 0.37f, 0.1f});

    engine::GameObject* root = engine::GameObject::Create("Fishing");
    root->SetActive(false);
    auto* manager = root->AddComponent<FishingManager>();

    // A small panel above the quickbar: what the cast is doing and what it caught.
    engine::RectTransform* panel = TitledPanel("Fishing Panel", hud, {0, -260}, {520, 240}, "Fishing");
    engine::Transform* t = panel->transform();
    engine::RectTransform* icon = Place("Result Icon", t, {-180, -10}, {96, 96});
    auto* image = icon->gameObject()->AddComponent<engine::Image>();
    image->preserveAspect = true;
    image->raycastTarget = false;
    manager->resultItemIcon = image;
    engine::RectTransform* status = Place("Status", t, {50, -10}, {320, 96});
    manager->statusText =
        AddLabel(status->gameObject(), "", Style::kSmallSize, Style::kText, engine::TextAnchor::MiddleLeft);
    manager->closeButton =
        MakeButton("Close", t, {0, 34}, {180, 56}, "Close", 1, Style::kSmallSize, {0.5f, 0.0f});
    manager->fishingPanel = panel->gameObject();
    panel->gameObject()->SetActive(false);
    root->SetActive(true);
}

}  // namespace tessera::scene
