/*
 * Builds the seed station's panel and its SeedStationUI controller, leaving the recipe list empty
 * for rows to be added under the controller's content transform. The list is a masked scroll view
 * whose content grows with its rows. The controller's object stays inactive until its fields are
 * set, and the panel itself starts hidden.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "panels/SeedStationUI.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"

namespace tessera::scene {

void BuildSeedStationPanel(engine::Transform* hud) {
    engine::GameObject* root = engine::GameObject::Create("Seed Station");
    root->SetActive(false);
    auto* station = root->AddComponent<SeedStationUI>();

    engine::RectTransform* panel =
        TitledPanel("Seed Station Panel", hud, {-330, 60}, {700, 780}, "Seed Station");
    engine::Transform* t = panel->transform();
    // The rows scroll inside a clipped view port: nine rows of 110 are
    // taller than the window at 1280 x 720.
    engine::GameObject* view = engine::CreateUIObject("Rows", t);
    // Insets of 180 below and 100 above leave 500 of the panel's 780 units for the rows, clear of
    // the status line and the Close button.
    engine::RectTransform::Of(view)->Stretch(20, 180, 20, 100);
    view->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0);
    view->AddComponent<engine::RectMask2D>();
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    engine::RectTransform* content = engine::CreateUIRect("Content", view->transform());
    // Anchored and pivoted at the top edge, so the content keeps the view's width and grows
    // downward as rows are added.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    content->SetAnchoredPosition({0, 0});
    auto* column = content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->childControlWidth = true;
    column->childControlHeight = true;
    column->childForceExpandWidth = true;
    // Rows keep their own preferred height; otherwise a short list would be spread out over the
    // column.
    column->childForceExpandHeight = false;
    auto* fitter = content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    // Takes the content's height from its rows, which tells the scroll view how far it can move.
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    scroll->content = content;
    station->content = content->transform();

    engine::RectTransform* status = Place("Status", t, {0, 128}, {640, 44}, {0.5f, 0.0f});
    station->statusText =
        AddLabel(status->gameObject(), "", Style::kSmallSize, Style::kText, engine::TextAnchor::MiddleCenter);
    station->closeButton =
        MakeButton("Close", t, {0, 56}, {220, 64}, "Close", 1, Style::kSmallSize, {0.5f, 0.0f});
    station->panel = panel->gameObject();
    panel->gameObject()->AddComponent<EscapeClosable>();
    panel->gameObject()->SetActive(false);
    root->SetActive(true);
}

}  // namespace tessera::scene
