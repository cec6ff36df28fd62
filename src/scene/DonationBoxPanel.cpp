#include <string>

#include "engine/core/GameObject.h"
#include "panels/DonationBoxUI.h"
#include "scene/PanelParts.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

// Wider than the other block panels, so a donor name of the longest allowed
// length fits on its gift row; it grows to the left, away from the inventory.
constexpr Vector2 kPanelSize{700, 600};
constexpr Vector2 kPanelPos{kBlockPanelPos.x - 30, kBlockPanelPos.y};
constexpr float kBoxSize = 150.0f;
constexpr Vector2 kButtonSize{180, 64};
constexpr float kRowHeight = 62.0f;

engine::Transform* ButtonRow(engine::Transform* view) {
    return Place("Buttons", view, {0, 56}, {600, 72}, {0.5f, 0.0f})->transform();
}

void BuildDonorView(DonationBoxUI& ui, engine::Transform* panel) {
    engine::GameObject* view = MakePanelView("Donor View", panel);
    engine::Transform* t = view->transform();
    ui.selectItemBoxButton = MakeItemBox("Item Box", t, {-170, 70}, kBoxSize, ui.selectItemIcon);
    engine::Text* hint =
        MakePanelLine("Hint", t, {-170, -32}, {250, 36}, Style::kSmallSize - 4, Style::kMuted);
    hint->alignment = engine::TextAnchor::MiddleCenter;
    hint->SetText("Tap, then pick an item");
    MakePanelLine("Caption", t, {110, 120}, {300, 36}, Style::kSmallSize, Style::kMuted)->SetText("Quantity");
    ui.quantityInput = MakeField("Quantity", t, {110, 80}, {300, 60}, "How many");
    engine::Transform* row = ButtonRow(t);
    ui.donateButton = MakeButton("Donate", row, {-100, 0}, kButtonSize, "Donate", 0, Style::kSmallSize);
    ui.donatorCancelButton = MakeButton("Close", row, {100, 0}, kButtonSize, "Close", 1, Style::kSmallSize);
    ui.donatorView = view;
}

// Five gift rows, one per slot, each kept in its place while hidden.
void BuildOwnerView(DonationBoxUI& ui, engine::Transform* panel) {
    engine::GameObject* view = MakePanelView("Owner View", panel);
    engine::Transform* t = view->transform();
    for (int i = 0; i < DonationBoxUI::kSlots; ++i) {
        const size_t s = static_cast<size_t>(i);
        const float y = 180.0f - static_cast<float>(i) * kRowHeight;
        engine::RectTransform* slot = Place("Gift " + std::to_string(i), t, {0, y}, {620, kRowHeight - 6});
        AddPanel(slot->gameObject(), Style::kPanelInner);
        engine::Ref<engine::Image> icon;
        MakeItemBox("Icon", slot->transform(), {-275, 0}, kRowHeight - 10, icon)->interactable = false;
        ui.ownerSlotIcons[s] = icon;
        // The count over the donor's name, both beside the icon.
        ui.ownerSlotQuantities[s] = MakePanelLine("Quantity", slot->transform(), {30, 12}, {540, 28},
                                                  Style::kSmallSize, Style::kAccent, true);
        ui.ownerSlotDonors[s] = MakePanelLine("Donor", slot->transform(), {30, -13}, {540, 26},
                                              Style::kSmallSize - 4, Style::kText);
        ui.ownerSlots[s] = slot->gameObject();
        slot->gameObject()->SetActive(false);
    }
    engine::Transform* row = ButtonRow(t);
    ui.claimButton = MakeButton("Claim", row, {-100, 0}, kButtonSize, "Claim All", 0, Style::kSmallSize);
    ui.ownerCancelButton = MakeButton("Close", row, {100, 0}, kButtonSize, "Close", 1, Style::kSmallSize);
    ui.ownerView = view;
}

}  // namespace

void BuildDonationBoxPanel(engine::Transform* hud) {
    // On an object of its own that stays active, so the controller wakes with
    // the scene and not only once the panel is first shown.
    engine::GameObject* root = engine::GameObject::Create("Donation Box");
    root->SetActive(false);
    auto* ui = root->AddComponent<DonationBoxUI>();
    engine::RectTransform* panel = TitledPanel("Donation Panel", hud, kPanelPos, kPanelSize, "Donation Box");
    BuildDonorView(*ui, panel->transform());
    BuildOwnerView(*ui, panel->transform());
    ui->donationPanel = panel->gameObject();
    panel->gameObject()->AddComponent<EscapeClosable>();
    panel->gameObject()->SetActive(false);
    root->SetActive(true);
}

}  // namespace tessera::scene
