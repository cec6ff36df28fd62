/*
 * Builds the crafting panel: two ingredient slots with a plus between them, a result line and
 * three buttons. The references all go into a CraftingManager on an object of its own, which stays
 * inactive until they are set. The panel is a child of the hud and starts hidden, independent of
 * the manager's object.
 */
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "inventory/CraftingManager.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

constexpr float kSlotSize = 150.0f;

// An ingredient slot in the inventory's slot look: a rounded frame, the
// icon inside it (disabled while the slot is free) and the name below.
void MakeIngredientSlot(const std::string& name, engine::Transform* parent, float x,
                        engine::Ref<engine::Image>& icon, engine::Ref<engine::Text>& caption) {
    // Frame and caption are both placed on the parent and share x, so a slot moves as a whole only
    // when both follow the same value.
    engine::RectTransform* rt = Place(name, parent, {x, 20}, {kSlotSize, kSlotSize});
    engine::Image* frame = AddPanel(rt->gameObject(), Style::kPanelInner);
    frame->sprite = RoundedSprite();
    frame->type = engine::Image::Type::Sliced;
    // The inset is 14 percent of the slot, 21 units at size 150, which leaves the icon 108 units
    // across.
    engine::RectTransform* iconRect = Fill("Icon", rt->transform(), kSlotSize * 0.14f);
    auto* image = iconRect->gameObject()->AddComponent<engine::Image>();
    image->preserveAspect = true;
    // The icon and the caption take no pointer hits, so they don't cover what lies beneath them.
    image->raycastTarget = false;
    image->SetEnabled(false);
    icon = image;
    // The caption's centre is 20 - 75 - 26 = -81; at 40 high its top is at -61, six units under
    // the frame's lower edge at -55.
    engine::RectTransform* label = Place("Name", parent, {x, 20 - kSlotSize / 2 - 26}, {260, 40});
    engine::Text* text =
        AddLabel(label->gameObject(), "", Style::kSmallSize, Style::kMuted, engine::TextAnchor::MiddleCenter);
    text->raycastTarget = false;
    caption = text;
}

}  // namespace

void BuildCraftingPanel(engine::Transform* hud) {
    engine::GameObject* root = engine::GameObject::Create("Crafting");
    root->SetActive(false);
    auto* manager = root->AddComponent<CraftingManager>();

    // Left of the inventory panel, so both are usable at once.
    engine::RectTransform* panel = TitledPanel("Crafting Panel", hud, {-330, 90}, {640, 520}, "Crafting");
    engine::Transform* t = panel->transform();
    MakeIngredientSlot("Slot 1", t, -150, manager->slot1Image, manager->slot1Label);
    MakeIngredientSlot("Slot 2", t, 150, manager->slot2Image, manager->slot2Label);
    engine::RectTransform* plus = Place("Plus", t, {0, 20}, {80, 80});
    AddLabel(plus->gameObject(), "+", Style::kTitleSize, Style::kAccent, engine::TextAnchor::MiddleCenter,
             true)
        ->raycastTarget = false;
    // Measured from the panel's bottom edge: the line covers 106 to 150 and the button row 20 to
    // 92, so a taller row would run into it.
    engine::RectTransform* result = Place("Result", t, {0, 128}, {580, 44}, {0.5f, 0.0f});
    manager->resultText =
        AddLabel(result->gameObject(), "", Style::kSmallSize, Style::kText, engine::TextAnchor::MiddleCenter);
    engine::RectTransform* row = Place("Buttons", t, {0, 56}, {600, 72}, {0.5f, 0.0f});
    manager->craftButton =
        MakeButton("Craft", row->transform(), {-195, 0}, {180, 64}, "Craft", 0, Style::kSmallSize);
    manager->clearButton =
        MakeButton("Clear", row->transform(), {0, 0}, {180, 64}, "Clear", 2, Style::kSmallSize);
    manager->closeButton =
        MakeButton("Close", row->transform(), {195, 0}, {180, 64}, "Close", 1, Style::kSmallSize);
    manager->craftingUI = panel->gameObject();
    panel->gameObject()->AddComponent<EscapeClosable>();
    panel->gameObject()->SetActive(false);
    // Last step, since the manager should wake only after its slots, texts and buttons are
    // assigned.
    root->SetActive(true);
}

}  // namespace tessera::scene
