/*
 * Builds the storage box panel: a count line, a row of item slots, a hint and three buttons. The
 * widgets go into the fields of a StorageBoxUI controller, with a slot's button, icon and quantity
 * stored under the same index. The controller sits on its own object, which stays inactive until
 * the fields are set and the panel is hidden, and is then switched on to wake it.
 */
#include <string>

#include "engine/core/GameObject.h"
#include "panels/StorageBoxUI.h"
#include "scene/PanelParts.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

constexpr Vector2 kPanelSize{640, 480};
constexpr float kSlotSize = 104.0f;
constexpr float kSlotStep = 116.0f;

}  // namespace

void BuildStorageBoxPanel(engine::Transform* hud) {
    // On an object of its own that stays active, so the controller wakes with
    // the scene and not only once the panel is first shown.
    engine::GameObject* root = engine::GameObject::Create("Storage Box");
    // Keeps the controller from waking inside AddComponent, before it has any widgets.
    root->SetActive(false);
    auto* ui = root->AddComponent<StorageBoxUI>();
    engine::RectTransform* panel =
        TitledPanel("Storage Panel", hud, kBlockPanelPos, kPanelSize, "Storage Box");
    engine::GameObject* body = MakePanelView("Body", panel->transform());
    engine::Transform* t = body->transform();

    engine::Text* count = MakePanelLine("Count", t, {0, 140}, {580, 44}, Style::kBodySize, Style::kText);
    count->alignment = engine::TextAnchor::MiddleCenter;
    // The starting text comes from the controller's own formatter, so the wording lives in one
    // place.
    count->SetText(StorageBoxUI::CountText(0));
    ui->countText = count;
    for (int i = 0; i < StorageBoxUI::kSlots; ++i) {
        const size_t s = static_cast<size_t>(i);
        // The 2 centres a row of five: x runs -232, -116, 0, 116, 232. A different kSlots needs a
        // different offset, and more room than the 568 units five slots take.
        const float x = (static_cast<float>(i) - 2.0f) * kSlotStep;
        engine::Button* slot =
            MakeItemBox("Slot " + std::to_string(i), t, {x, 40}, kSlotSize, ui->slotIcons[s]);
        ui->slotButtons[s] = slot;
        // The count in the slot's lower right corner, as in the inventory.
        engine::RectTransform* countRect = Fill("Count", slot->transform(), 6);
        // Labels ignore the pointer, so a tap on the number still reaches the slot button beneath.
        engine::Text* quantity = AddLabel(countRect->gameObject(), "", Style::kSmallSize - 2,
                                          engine::Color::white(), engine::TextAnchor::LowerRight, true);
        quantity->outlineWidth = 0.15f;
        ui->slotQuantities[s] = quantity;
    }
    engine::Text* hint = MakePanelLine("Hint", t, {0, -50}, {580, 36}, Style::kSmallSize - 4, Style::kMuted);
    hint->alignment = engine::TextAnchor::MiddleCenter;
    hint->SetText("Pick an item after Add Item; tap a slot after Retrieve.");

    engine::RectTransform* row = Place("Buttons", t, {0, 56}, {600, 72}, {0.5f, 0.0f});
    const Vector2 button{180, 64};
    ui->addItemButton =
        MakeButton("Add Item", row->transform(), {-195, 0}, button, "Add Item", 0, Style::kSmallSize);
    ui->retrieveButton =
        MakeButton("Retrieve", row->transform(), {0, 0}, button, "Retrieve", 2, Style::kSmallSize);
    ui->closeButton = MakeButton("Close", row->transform(), {195, 0}, button, "Close", 1, Style::kSmallSize);
    ui->storagePanel = panel->gameObject();
    panel->gameObject()->AddComponent<EscapeClosable>();
    panel->gameObject()->SetActive(false);
    root->SetActive(true);
}

}  // namespace tessera::scene
