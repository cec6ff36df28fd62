/*
 * Creates the player's inventory interface: the quickbar, the scrolling inventory panel, the
 * selection frame, and the contents of the item info and amount panels reserved earlier. The
 * visible parts go under the game screen, while InventoryManager, ItemActions and the key listener
 * live on a separate "Inventory" object. That object stays inactive while the components' fields
 * are filled in and is switched on at the very end, so they wake with their references set.
 * BuildInGameScreen has to run first, since the dark screen and the two reserved panels come from
 * it.
 */
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIFactory.h"
#include "inventory/InventoryManager.h"
#include "inventory/ItemActions.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"
#include "ui/KeyBindings.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

constexpr float kSlotSize = 120.0f;
constexpr float kSlotSpacing = 15.0f;  // a cell of 135, as the content height assumes
constexpr float kQuickbarSlot = 104.0f;

// The inventory key (unbound until the player picks one) opens and closes the
// inventory panel in a world, as its button does; never over the menu or an
// open chat.
class InventoryKey final : public engine::Component {
public:
    engine::Ref<UIController> ui;
    engine::Ref<engine::GameObject> panel;

    // With chat open the same key may be a letter of the message, so the press is ignored. A
    // controller or panel that no longer resolves also ends the call without effect.
    void Update() override {
        if (!KeyBindings::Pressed(GameAction::Inventory)) return;
        UIController* c = ui.Get();
        engine::GameObject* p = panel.Get();
        if (c == nullptr || p == nullptr || c->isChatOn) return;
        if (c->MenuScreen && c->MenuScreen->activeInHierarchy()) return;
        c->SetActive(p);
    }
};

// A slot: the button's own frame, child 0 holds the icon as its child,
// child 1 the count, and (quickbar slots only) child 2 the highlight.
engine::GameObject* MakeSlot(const std::string& name, engine::Transform* parent, float size, bool highlight) {
    // Creation order sets the child indices, so a new child must not be created ahead of the icon
    // frame, the count or the highlight.
    engine::RectTransform* rt = Place(name, parent, {0, 0}, {size, size});
    AddPanel(rt->gameObject(), Style::kPanelInner)->type = engine::Image::Type::Sliced;
    rt->gameObject()->GetComponent<engine::Image>()->sprite = RoundedSprite();
    rt->gameObject()->AddComponent<engine::Button>();
    engine::RectTransform* frame = Fill("Icon Frame", rt->transform(), size * 0.14f);
    engine::RectTransform* icon = Fill("Icon", frame->transform());
    auto* image = icon->gameObject()->AddComponent<engine::Image>();
    image->preserveAspect = true;
    // The icon and the count take no raycasts, so a press on them lands on the slot's own frame,
    // where the button is.
    image->raycastTarget = false;
    engine::RectTransform* count = Fill("Count", rt->transform(), 6);
    engine::Text* text = AddLabel(count->gameObject(), "", Style::kSmallSize - 2, engine::Color::white(),
                                  engine::TextAnchor::LowerRight, true);
    text->outlineWidth = 0.15f;
    text->raycastTarget = false;
    if (highlight) {
        // A bar along the slot's lower edge; the manager fades it in and out.
        engine::RectTransform* bar =
            Place("Highlight", rt->transform(), {0, -4}, {size * 0.8f, 8}, {0.5f, 0.0f});
        auto* barImage = bar->gameObject()->AddComponent<engine::Image>();
        barImage->sprite = RoundedSprite(Style::kAccent);
        barImage->type = engine::Image::Type::Sliced;
        // Alpha 0 keeps the bar invisible until it is faded in, with the object itself left
        // active.
        barImage->color = engine::Color(1, 1, 1, 0);
        barImage->raycastTarget = false;
    }
    return rt->gameObject();
}

// The item info panel's parts inside the reserved panel.
void BuildInfoPanel(UIController& ui, ItemActions& actions) {
    // With no reserved panel the info fields stay unset. Otherwise each part is built under the
    // panel and recorded in actions.info, through which ItemActions reaches it.
    engine::GameObject* panel = ui.itemInfoMenu.Get();
    if (panel == nullptr) return;
    engine::Transform* t = panel->transform();
    engine::RectTransform* icon = Place("Icon", t, {-250, -110}, {120, 120}, kTop);
    actions.info.icon = icon->gameObject()->AddComponent<engine::Image>();
    actions.info.icon->preserveAspect = true;
    auto label = [&](const char* name, Vector2 pos, Vector2 size, float fontSize, engine::TextAnchor anchor) {
        engine::RectTransform* rt = Place(name, t, pos, size, kTop);
        return AddLabel(rt->gameObject(), "", fontSize, Style::kText, anchor);
    };
    actions.info.name =
        label("Name", {60, -80}, {480, 60}, Style::kTitleSize, engine::TextAnchor::MiddleLeft);
    actions.info.rarity =
        label("Rarity", {60, -140}, {480, 40}, Style::kSmallSize, engine::TextAnchor::MiddleLeft);
    actions.info.type =
        label("Type", {60, -185}, {480, 40}, Style::kSmallSize, engine::TextAnchor::MiddleLeft);
    actions.info.description =
        label("Description", {0, -280}, {620, 110}, Style::kSmallSize, engine::TextAnchor::UpperCenter);
    actions.info.description->color = Style::kMuted;
    actions.info.drop =
        label("Drop Line", {-160, -360}, {300, 40}, Style::kSmallSize, engine::TextAnchor::MiddleCenter);
    actions.info.trash =
        label("Trash Line", {160, -360}, {300, 40}, Style::kSmallSize, engine::TextAnchor::MiddleCenter);
    engine::RectTransform* row = Place("Buttons", t, {0, 60}, {640, 72}, {0.5f, 0.0f});
    actions.info.dropButton =
        MakeButton("Drop", row->transform(), {-240, 0}, {148, 64}, "Drop", 2, Style::kSmallSize);
    actions.info.trashButton =
        MakeButton("Trash", row->transform(), {-80, 0}, {148, 64}, "Trash", 1, Style::kSmallSize);
    actions.info.recycleButton =
        MakeButton("Recycle", row->transform(), {80, 0}, {148, 64}, "Recycle", 0, Style::kSmallSize);
    actions.info.closeButton =
        MakeButton("Close", row->transform(), {240, 0}, {148, 64}, "Close", 2, Style::kSmallSize);
}

// The shared amount dialog inside the reserved panel.
void BuildAmountMenu(UIController& ui, ItemActions& actions) {
    // Title, preview and the confirm label start empty because their wording depends on the
    // action; they are exposed through actions.menu, while Cancel keeps its fixed text.
    engine::GameObject* panel = ui.itemActionMenu.Get();
    if (panel == nullptr) return;
    engine::Transform* t = panel->transform();
    engine::RectTransform* title = Place("Title", t, {0, -50}, {520, 60}, kTop);
    actions.menu.title = AddLabel(title->gameObject(), "", Style::kTitleSize, Style::kText,
                                  engine::TextAnchor::MiddleCenter, true);
    engine::RectTransform* row = Place("Amount Row", t, {0, 10}, {540, 170});
    engine::RectTransform* preview = Place("Preview", row->transform(), {0, 45}, {540, 70});
    actions.menu.preview = AddLabel(preview->gameObject(), "", Style::kSmallSize, Style::kMuted,
                                    engine::TextAnchor::MiddleCenter);
    engine::InputField* amount = MakeField("Amount", row->transform(), {0, -40}, {300, 70}, "0");
    amount->contentType = engine::InputField::ContentType::IntegerNumber;
    // Nine digits end at 999999999, which still fits a signed 32-bit integer, whose limit is
    // 2147483647.
    amount->characterLimit = 9;
    actions.menu.amount = amount;
    engine::RectTransform* buttons = Place("Buttons", t, {0, 60}, {540, 72}, {0.5f, 0.0f});
    engine::Button* confirm =
        MakeButton("Confirm", buttons->transform(), {-130, 0}, {230, 68}, "", 0, Style::kSmallSize);
    actions.menu.confirmButton = confirm;
    // The reserved panel is inactive here, so the search is told to include inactive objects.
    actions.menu.confirmLabel = confirm->gameObject()->GetComponentInChildren<engine::Text>(true);
    actions.menu.cancelButton =
        MakeButton("Cancel", buttons->transform(), {130, 0}, {230, 68}, "Cancel", 1, Style::kSmallSize);
}

}  // namespace

void BuildInventoryHud(UIController& ui, engine::Transform* hud) {
    engine::GameObject* root = engine::GameObject::Create("Inventory");
    root->SetActive(false);
    auto* manager = root->AddComponent<InventoryManager>();
    auto* actions = root->AddComponent<ItemActions>();

    // Taking over the dark screen's sibling index pushes that screen and what follows it up by
    // one: were it at 7, the HUD gets 7 and the dark screen 8. The trade screen, made just before
    // the dark screen, stays below the HUD.
    engine::RectTransform* area = Fill("Inventory HUD", hud);
    // Under the dark screen and the item menus, over the world.
    if (ui.darkScreen) area->transform()->SetSiblingIndex(ui.darkScreen->transform()->GetSiblingIndex());
    engine::Transform* t = area->transform();

    // The quickbar: bottom centre, clear of the chat at the lower left.
    engine::RectTransform* bar =
        Place("Quickbar", t, {0, 78}, {4 * kQuickbarSlot + 5 * 14, kQuickbarSlot + 28}, {0.5f, 0.0f});
    AddPanel(bar->gameObject(), engine::Color(0.05f, 0.07f, 0.12f, 0.55f))->sprite = RoundedSprite();
    for (int q = 0; q < InventoryManager::kQuickbarSlots; ++q) {
        engine::GameObject* s =
            MakeSlot("Quickbar Slot " + std::to_string(q), bar->transform(), kQuickbarSlot, true);
        // Slots are 118 apart and centred: x is -177, -59, 59 and 177. The outer edges lie at 229
        // and the bar's half width is 243, which leaves 14 on each side. The 1.5 here and the 4 in
        // the bar's width hold for four slots.
        engine::RectTransform::Of(s)->SetAnchoredPosition(
            {(static_cast<float>(q) - 1.5f) * (kQuickbarSlot + 14.0f), 0});
        manager->quickbarSlotObjects[static_cast<size_t>(q)] = s;
    }

    // The inventory panel, shown by its toggle at the right of the quickbar.
    engine::RectTransform* panel = TitledPanel("Inventory Panel", t, {-24, 96}, {640, 660}, "Inventory");
    // From here the panel hangs from the lower right corner, and the offset given to TitledPanel
    // is replaced below. With its bottom at 210 and a height of 660 it reaches 870 of the 920 the
    // game screen is laid out for.
    panel->SetAnchors({1.0f, 0.0f}, {1.0f, 0.0f});
    panel->SetPivot({1.0f, 0.0f});
    // Above the quickbar row and left of the zoom buttons.
    panel->SetAnchoredPosition({-130, 210});
    engine::GameObject* view = engine::CreateUIObject("Slots", panel->transform());
    engine::RectTransform* viewRect = engine::RectTransform::Of(view);
    viewRect->Stretch(20, 110, 20, 80);
    // Fully transparent, yet still a raycast target, so a drag that starts between the slots can
    // scroll the view.
    view->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0);
    view->AddComponent<engine::RectMask2D>();
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    engine::RectTransform* content = engine::CreateUIRect("Content", view->transform());
    // Pinned to the top edge and as wide as the view, the content grows downward from there. Its
    // height starts at 0 and has to be set once the number of slots is known.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    content->SetAnchoredPosition({0, 0});
    // The view is 600 wide after its side margins: 8 + 4 * 120 + 3 * 15 = 533 fits, while a fifth
    // column would need 668.
    auto* grid = content->gameObject()->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {kSlotSize, kSlotSize};
    grid->spacing = {kSlotSpacing, kSlotSpacing};
    grid->padding.top = 8;
    grid->padding.left = 8;
    scroll->content = content;
    manager->slotsBase = content->gameObject();
    // A factory rather than finished slots, so the manager can make as many cells as it needs;
    // these have no highlight child.
    manager->slot = [](engine::Transform* parent) { return MakeSlot("Slot", parent, kSlotSize, false); };

    engine::RectTransform* buttons =
        Place("Item Buttons", panel->transform(), {0, 56}, {600, 72}, {0.5f, 0.0f});
    engine::Button* info =
        MakeButton("Info Button", buttons->transform(), {-150, 0}, {270, 64}, "Info", 2, Style::kSmallSize);
    engine::Button* wear =
        MakeButton("Wear Button", buttons->transform(), {150, 0}, {270, 64}, "Wear", 0, Style::kSmallSize);
    wear->gameObject()->SetActive(false);
    manager->infoButton = info;
    manager->wearButton = wear;
    actions->infoButton = info;
    actions->wearButton = wear;
    const engine::Ref<engine::GameObject> panelRef = panel->gameObject();
    panel->gameObject()->AddComponent<EscapeClosable>();
    panel->gameObject()->SetActive(false);

    engine::RectTransform* indicator = Place("Selection Frame", t, {0, 0}, {kSlotSize + 12, kSlotSize + 12});
    // Four edges, so the frame never covers the icon it surrounds.
    const Vector2 edges[4][2] = {{{0.5f, 1.0f}, {kSlotSize + 12, 5}},
                                 {{0.5f, 0.0f}, {kSlotSize + 12, 5}},
                                 {{0.0f, 0.5f}, {5, kSlotSize + 12}},
                                 {{1.0f, 0.5f}, {5, kSlotSize + 12}}};
    for (const auto& edge : edges) {
        engine::RectTransform* line = Place("Edge", indicator->transform(), {0, 0}, edge[1], edge[0]);
        auto* image = line->gameObject()->AddComponent<engine::Image>();
        image->color = Style::kAccent;
        image->raycastTarget = false;
    }
    auto* group = indicator->gameObject()->AddComponent<engine::CanvasGroup>();
    // Keeps the frame from swallowing presses meant for the slot beneath it.
    group->blocksRaycasts = false;
    manager->indicator = indicator->gameObject();
    indicator->gameObject()->SetActive(false);

    UIController* controller = &ui;
    // The button's centre is at 208 + 110 = 318; half its width of 150 puts the left edge at 243,
    // flush with the quickbar's right edge.
    MakeButton("Inventory Button", t, {4 * kQuickbarSlot / 2 + 110, 78 + 8}, {150, 88}, "Items", 0,
               Style::kSmallSize, {0.5f, 0.0f})
        ->onClick.AddListener([controller, panelRef] { controller->SetActive(panelRef.Get()); });
    // Lives on the root rather than the panel, because Update has to run while the panel is hidden
    // for the key to open it.
    auto* key = root->AddComponent<InventoryKey>();
    key->ui = controller;
    key->panel = panelRef;

    BuildInfoPanel(ui, *actions);
    BuildAmountMenu(ui, *actions);
    root->SetActive(true);
}

}  // namespace tessera::scene
