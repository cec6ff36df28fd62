/*
 * Builds the smokehouse panel under the HUD and ties it to a SmokehouseUI controller. The panel
 * holds two views, one for picking a fish and a quantity and one with a message and an Okay
 * button, and each view's builder stores its widgets in the controller's fields. No click is wired
 * here. The order matters: the controller is added to an inactive object, its fields are filled,
 * the panel is hidden, and then the object is switched on.
 */
#include "engine/core/GameObject.h"
#include "panels/SmokehouseUI.h"
#include "scene/PanelParts.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

constexpr Vector2 kPanelSize{640, 520};
constexpr float kBoxSize = 150.0f;
constexpr Vector2 kButtonSize{180, 64};

// Shared by both views, so their buttons sit at the same height above the bottom edge.
engine::Transform* ButtonRow(engine::Transform* view) {
    return Place("Buttons", view, {0, 56}, {600, 72}, {0.5f, 0.0f})->transform();
}

void BuildAddFishView(SmokehouseUI& ui, engine::Transform* panel) {
    engine::GameObject* view = MakePanelView("Add Fish View", panel);
    engine::Transform* t = view->transform();
    ui.selectFishBoxButton = MakeItemBox("Fish Box", t, {-170, 60}, kBoxSize, ui.selectFishBoxIcon);
    engine::Text* hint =
        MakePanelLine("Hint", t, {-170, -42}, {250, 36}, Style::kSmallSize - 4, Style::kMuted);
    hint->alignment = engine::TextAnchor::MiddleCenter;
    hint->SetText("Tap, then pick a fish");
    MakePanelLine("Caption", t, {110, 110}, {300, 36}, Style::kSmallSize, Style::kMuted)->SetText("Quantity");
    ui.quantityInput = MakeField("Quantity", t, {110, 70}, {300, 60}, "How many");
    engine::Transform* row = ButtonRow(t);
    // Centres 200 apart with buttons 180 wide leave a gap of 20 between the two.
    ui.addItemButton = MakeButton("Smoke", row, {-100, 0}, kButtonSize, "Smoke", 0, Style::kSmallSize);
    ui.addFishCancelButton = MakeButton("Close", row, {100, 0}, kButtonSize, "Close", 1, Style::kSmallSize);
    ui.addFishView = view;
}

void BuildCookingView(SmokehouseUI& ui, engine::Transform* panel) {
    engine::GameObject* view = MakePanelView("Cooking View", panel);
    engine::Transform* t = view->transform();
    engine::RectTransform* message = Place("Message", t, {0, 50}, {580, 150});
    // Two lines that fit the longest count of hours a batch can take.
    ui.cookingText = AddLabel(message->gameObject(), "", Style::kBodySize - 2, Style::kText,
                              engine::TextAnchor::MiddleCenter);
    ui.cookingOkayButton =
        MakeButton("Okay", ButtonRow(t), {0, 0}, kButtonSize, "Okay", 0, Style::kSmallSize);
    ui.cookingView = view;
}

}  // namespace

void BuildSmokehousePanel(engine::Transform* hud) {
    // On an object of its own that stays active, so the controller wakes with
    // the scene and not only once the panel is first shown.
    engine::GameObject* root = engine::GameObject::Create("Smokehouse");
    // Must come before AddComponent: on an active object the controller would wake at once, with
    // its widget pointers still unset.
    root->SetActive(false);
    auto* ui = root->AddComponent<SmokehouseUI>();
    engine::RectTransform* panel =
        TitledPanel("Smokehouse Panel", hud, kBlockPanelPos, kPanelSize, "Smokehouse");
    BuildAddFishView(*ui, panel->transform());
    BuildCookingView(*ui, panel->transform());
    ui->smokehousePanel = panel->gameObject();
    panel->gameObject()->AddComponent<EscapeClosable>();
    panel->gameObject()->SetActive(false);
    // Wakes the controller, so any new field has to be assigned above this line.
    root->SetActive(true);
}

}  // namespace tessera::scene
