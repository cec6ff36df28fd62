/*
 * Builds the block collector's panel with two views, one for picking an item and one for the
 * amount collected, and hands their buttons, icons and texts to a BlockCollectorUI. That
 * controller sits on a separate object, which is activated last so that it wakes with its
 * references filled in. The panel itself starts hidden.
 */
#include "engine/core/GameObject.h"
#include "panels/BlockCollectorUI.h"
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

// Anchored to the bottom centre of the view, so both views show their buttons at the same height.
engine::Transform* ButtonRow(engine::Transform* view) {
    return Place("Buttons", view, {0, 56}, {600, 72}, {0.5f, 0.0f})->transform();
}

void BuildAddView(BlockCollectorUI& ui, engine::Transform* panel) {
    engine::GameObject* view = MakePanelView("Add View", panel);
    engine::Transform* t = view->transform();
    // MakeItemBox returns the button and sets the icon reference passed to it, so one call fills
    // both fields.
    ui.selectItemBoxButton = MakeItemBox("Item Box", t, {-150, 50}, kBoxSize, ui.selectItemIcon);
    engine::Text* hint =
        MakePanelLine("Hint", t, {110, 50}, {300, 110}, Style::kSmallSize - 2, Style::kMuted);
    hint->SetText("Tap the box, then pick\na block or seed to collect");
    engine::Transform* row = ButtonRow(t);
    ui.operateButton = MakeButton("Start", row, {-100, 0}, kButtonSize, "Start", 0, Style::kSmallSize);
    ui.addCancelButton = MakeButton("Close", row, {100, 0}, kButtonSize, "Close", 1, Style::kSmallSize);
    ui.addView = view;
}

void BuildInfoView(BlockCollectorUI& ui, engine::Transform* panel) {
    engine::GameObject* view = MakePanelView("Info View", panel);
    engine::Transform* t = view->transform();
    engine::Ref<engine::Image> icon;
    // This box only displays the item, so its button is switched off and just the icon is kept.
    MakeItemBox("Item", t, {-150, 50}, kBoxSize, icon)->interactable = false;
    ui.infoIcon = icon;
    MakePanelLine("Caption", t, {110, 90}, {300, 36}, Style::kSmallSize, Style::kMuted)->SetText("Collected");
    ui.infoQuantityText =
        MakePanelLine("Quantity", t, {125, 40}, {330, 60}, Style::kTitleSize, Style::kAccent, true);
    engine::Transform* row = ButtonRow(t);
    // Three buttons 180 wide with centres 195 apart leave gaps of 15 and span 570 of the row's
    // 600.
    ui.collectButton = MakeButton("Collect", row, {-195, 0}, kButtonSize, "Collect", 0, Style::kSmallSize);
    ui.clearButton = MakeButton("Clear", row, {0, 0}, kButtonSize, "Clear", 2, Style::kSmallSize);
    ui.infoCancelButton = MakeButton("Close", row, {195, 0}, kButtonSize, "Close", 1, Style::kSmallSize);
    ui.infoView = view;
}

}  // namespace

void BuildBlockCollectorPanel(engine::Transform* hud) {
    // On an object of its own that stays active, so the controller wakes with
    // the scene and not only once the panel is first shown.
    engine::GameObject* root = engine::GameObject::Create("Block Collector");
    root->SetActive(false);
    auto* ui = root->AddComponent<BlockCollectorUI>();
    engine::RectTransform* panel =
        TitledPanel("Collector Panel", hud, kBlockPanelPos, kPanelSize, "Block Collector");
    BuildAddView(*ui, panel->transform());
    BuildInfoView(*ui, panel->transform());
    ui->collectorPanel = panel->gameObject();
    panel->gameObject()->AddComponent<EscapeClosable>();
    // The panel hangs under hud, not under root, so activating root below leaves it hidden.
    panel->gameObject()->SetActive(false);
    root->SetActive(true);
}

}  // namespace tessera::scene
