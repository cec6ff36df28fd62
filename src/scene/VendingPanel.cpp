/*
 * Builds the vending machine panel as five views inside one titled frame, each a set of texts,
 * boxes or fields above a shared kind of button row. Each Build…View function creates its widgets
 * and stores the ones the controller needs in the fields of VendingMachineUI, so those fields are
 * the only link between layout and behaviour. BuildVendingPanel ties it together: it creates the
 * controller on an inactive object, builds the views, and activates that object last. No click
 * listener is added here.
 */
#include <string>

#include "engine/core/GameObject.h"
#include "panels/VendingMachineUI.h"
#include "scene/PanelParts.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

// Half the width is 350 units. The rightmost texts, 440 wide at x 110, end 330 from the centre of
// their view, so there is little room to move them further right.
constexpr Vector2 kPanelSize{700, 500};
constexpr float kBoxSize = 150.0f;
constexpr Vector2 kButtonSize{180, 64};

// The button row along the view's lower edge.
engine::Transform* ButtonRow(engine::Transform* view) {
    // Anchored to the view's lower edge: 72 tall and centred 56 above it, the row covers 20 to 92
    // units from the bottom.
    return Place("Buttons", view, {0, 56}, {600, 72}, {0.5f, 0.0f})->transform();
}

// The name is also the visible label, so rewording a button renames its object. x counts from the
// row's centre: two buttons at -100 and 100, each 180 wide, leave a gap of 20, and three at -195,
// 0 and 195 leave gaps of 15 and still fit the 600-unit row.
engine::Button* RowButton(engine::Transform* row, const std::string& name, float x, int look) {
    return MakeButton(name, row, {x, 0}, kButtonSize, name, look, Style::kSmallSize);
}

// The caption serves both as object name and as text.
void Caption(engine::Transform* view, Vector2 pos, const std::string& caption) {
    MakePanelLine(caption, view, pos, {320, 36}, Style::kSmallSize, Style::kMuted)->SetText(caption);
}

void BuildEmptyView(VendingMachineUI& ui, engine::Transform* panel) {
    engine::GameObject* view = MakePanelView("Empty View", panel);
    engine::Transform* t = view->transform();
    engine::RectTransform* message = Place("Message", t, {0, 60}, {620, 120});
    // Kept in emptyText so the controller can replace the starting text.
    ui.emptyText = AddLabel(message->gameObject(), "Loading...", Style::kBodySize, Style::kText,
                            engine::TextAnchor::MiddleCenter);
    engine::Transform* row = ButtonRow(t);
    ui.addItemButton = RowButton(row, "Add Item", -100, 0);
    ui.emptyCancelButton = RowButton(row, "Close", 100, 1);
    ui.emptyView = view;
}

void BuildAddItemView(VendingMachineUI& ui, engine::Transform* panel) {
    engine::GameObject* view = MakePanelView("Add Item View", panel);
    engine::Transform* t = view->transform();
    // The call returns the box's button and hands its icon back through the last argument.
    ui.selectItemBoxButton = MakeItemBox("Item Box", t, {-200, 60}, kBoxSize, ui.selectItemBoxIcon);
    // Sits just below the box: the box ends at 60 - 75 = -15, and the hint spans -24 to -60 around
    // the same x.
    engine::Text* hint =
        MakePanelLine("Hint", t, {-200, -42}, {250, 36}, Style::kSmallSize - 4, Style::kMuted);
    hint->alignment = engine::TextAnchor::MiddleCenter;
    hint->SetText("Tap, then pick an item");
    Caption(t, {120, 150}, "Count");
    ui.countInput = MakeField("Count", t, {120, 110}, {320, 60}, "How many");
    Caption(t, {120, 54}, "Price in World Keys");
    ui.priceInput = MakeField("Price", t, {120, 14}, {320, 60}, "Keys per item");
    engine::Transform* row = ButtonRow(t);
    ui.acceptButton = RowButton(row, "List Item", -100, 0);
    ui.addItemCancelButton = RowButton(row, "Cancel", 100, 1);
    ui.addItemView = view;
}

void BuildListedView(VendingMachineUI& ui, engine::Transform* panel) {
    engine::GameObject* view = MakePanelView("Listed View", panel);
    engine::Transform* t = view->transform();
    engine::Ref<engine::Image> icon;
    // The box only displays the listed item here, so its button is switched off.
    MakeItemBox("Item", t, {-215, 60}, kBoxSize, icon)->interactable = false;
    ui.listedItemIcon = icon;
    ui.listedItemNameText =
        MakePanelLine("Name", t, {110, 130}, {440, 44}, Style::kBodySize, Style::kText, true);
    ui.listedCountText = MakePanelLine("Count", t, {110, 84}, {440, 36}, Style::kSmallSize, Style::kText);
    ui.listedPriceText = MakePanelLine("Price", t, {110, 44}, {440, 36}, Style::kSmallSize, Style::kText);
    ui.listedProceedsText =
        MakePanelLine("Earnings", t, {110, 4}, {440, 36}, Style::kSmallSize, Style::kAccent);
    engine::Transform* row = ButtonRow(t);
    engine::Button* action = RowButton(row, "Buy", -195, 0);
    ui.actionButton = action;
    // MakeButton makes the label the button's first Text, which is what this lookup relies on.
    // Keeping it lets the controller reword the action without searching for it again.
    ui.actionButtonText = action->gameObject()->GetComponentInChildren<engine::Text>(true);
    ui.openAddStockButton = RowButton(row, "Add Stock", 0, 2);
    ui.listedCancelButton = RowButton(row, "Close", 195, 1);
    ui.listedView = view;
}

void BuildEarningsView(VendingMachineUI& ui, engine::Transform* panel) {
    engine::GameObject* view = MakePanelView("Earnings View", panel);
    engine::Transform* t = view->transform();
    engine::RectTransform* message = Place("Earnings", t, {0, 60}, {620, 120});
    // Starts empty; the amount has to be written in before the view says anything.
    ui.earningsText = AddLabel(message->gameObject(), "", Style::kBodySize, Style::kAccent,
                               engine::TextAnchor::MiddleCenter, true);
    engine::Transform* row = ButtonRow(t);
    ui.claimButton = RowButton(row, "Claim", -100, 0);
    ui.earningsCancelButton = RowButton(row, "Close", 100, 1);
    ui.earningsView = view;
}

void BuildAddStockView(VendingMachineUI& ui, engine::Transform* panel) {
    engine::GameObject* view = MakePanelView("Add Stock View", panel);
    engine::Transform* t = view->transform();
    engine::Ref<engine::Image> icon;
    // Display only, as in the listed view: the item is fixed and only the amount can be entered.
    MakeItemBox("Item", t, {-215, 60}, kBoxSize, icon)->interactable = false;
    ui.addStockItemIcon = icon;
    ui.addStockItemNameText =
        MakePanelLine("Name", t, {110, 130}, {440, 44}, Style::kBodySize, Style::kText, true);
    Caption(t, {110, 80}, "Amount to add");
    ui.addStockAmountInput = MakeField("Amount", t, {110, 38}, {340, 60}, "How many");
    engine::Transform* row = ButtonRow(t);
    ui.addStockConfirmButton = RowButton(row, "Add", -100, 0);
    ui.addStockCancelButton = RowButton(row, "Cancel", 100, 1);
    ui.addStockView = view;
}

}  // namespace

void BuildVendingPanel(engine::Transform* hud) {
    // On an object of its own that stays active, so the controller wakes with
    // the scene and not only once the panel is first shown.
    engine::GameObject* root = engine::GameObject::Create("Vending Machine");
    // Held inactive until the last line, so the controller does not wake before the views and the
    // panel are in its fields.
    root->SetActive(false);
    auto* ui = root->AddComponent<VendingMachineUI>();
    engine::RectTransform* panel =
        TitledPanel("Vending Panel", hud, kBlockPanelPos, kPanelSize, "Vending Machine");
    engine::Transform* t = panel->transform();
    BuildEmptyView(*ui, t);
    BuildAddItemView(*ui, t);
    BuildListedView(*ui, t);
    BuildEarningsView(*ui, t);
    BuildAddStockView(*ui, t);
    ui->vendingPanel = panel->gameObject();
    panel->gameObject()->AddComponent<EscapeClosable>();
    // Only the panel starts hidden. The controller's object is separate from it and goes active
    // next.
    panel->gameObject()->SetActive(false);
    root->SetActive(true);
}

}  // namespace tessera::scene
