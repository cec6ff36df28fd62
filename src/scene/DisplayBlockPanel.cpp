/*
 * Builds the display block's panel, with an item box, a quantity line, a hint and three buttons,
 * and stores the references in a DisplayBlockUI. The controller is on a separate object that is
 * switched on at the end, while the panel under the hud stays hidden.
 */
#include "engine/core/GameObject.h"
#include "panels/DisplayBlockUI.h"
#include "scene/PanelParts.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

constexpr Vector2 kPanelSize{640, 480};
constexpr float kBoxSize = 150.0f;
constexpr Vector2 kButtonSize{180, 64};

}  // namespace

void BuildDisplayBlockPanel(engine::Transform* hud) {
    // On an object of its own that stays active, so the controller wakes with
    // the scene and not only once the panel is first shown.
    engine::GameObject* root = engine::GameObject::Create("Display Block");
    // Adding the component to an inactive object delays its waking until the references below are
    // set.
    root->SetActive(false);
    auto* ui = root->AddComponent<DisplayBlockUI>();
    engine::RectTransform* panel =
        TitledPanel("Display Panel", hud, kBlockPanelPos, kPanelSize, "Display Block");
    engine::GameObject* body = MakePanelView("Body", panel->transform());
    engine::Transform* t = body->transform();
    // The call returns the box's button and also sets the icon reference passed as its last
    // argument.
    ui->selectItemBoxButton = MakeItemBox("Item Box", t, {-150, 50}, kBoxSize, ui->selectItemBoxIcon);
    ui->quantityText =
        MakePanelLine("Quantity", t, {125, 80}, {330, 60}, Style::kTitleSize, Style::kAccent, true);
    engine::Text* hint = MakePanelLine("Hint", t, {125, 20}, {330, 70}, Style::kSmallSize - 4, Style::kMuted);
    hint->SetText("Tap the box, then pick an item\nto show on the block");
    // The row is anchored to the body's bottom edge, while the box and texts above are placed from
    // its centre.
    engine::RectTransform* row = Place("Buttons", t, {0, 56}, {600, 72}, {0.5f, 0.0f});
    ui->displayButton =
        MakeButton("Display", row->transform(), {-195, 0}, kButtonSize, "Display", 0, Style::kSmallSize);
    ui->takeBackButton =
        MakeButton("Take Back", row->transform(), {0, 0}, kButtonSize, "Take Back", 2, Style::kSmallSize);
    ui->closeButton =
        MakeButton("Close", row->transform(), {195, 0}, kButtonSize, "Close", 1, Style::kSmallSize);
    ui->displayPanel = panel->gameObject();
    panel->gameObject()->AddComponent<EscapeClosable>();
    panel->gameObject()->SetActive(false);
    root->SetActive(true);
}

}  // namespace tessera::scene
