/*
 * Lays out what the player sees inside a world: world name, notice line, claim bar, chat, zoom
 * buttons, the in-game menu with its controls page, and three world-space canvases.
 * BuildInGameScreen creates the objects, wires the buttons and stores references in UIController.
 * Several panels are only reserved here, empty and hidden, so that their place in the drawing
 * order is settled before later builders fill them. Among siblings the one created later is drawn
 * on top, so the order of the statements is part of the layout.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"
#include "ui/KeyBindings.h"
#include "world/CameraManager.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

// An empty, hidden panel that a later screen fills (item, player and trade menus).
engine::GameObject* Reserved(const char* name, engine::Transform* parent, Vector2 size) {
    engine::RectTransform* rt = Place(name, parent, {0, 0}, size);
    AddPanel(rt->gameObject());
    rt->gameObject()->SetActive(false);
    return rt->gameObject();
}

// A canvas placed in the world instead of on the screen. The scale of 0.02 turns 50 canvas units
// into one world unit, so a label 100 units wide covers 2 world units.
engine::GameObject* WorldLayer(const char* name, int order) {
    engine::GameObject* go = engine::GameObject::Create(name);
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->SetRenderMode(engine::RenderMode::WorldSpace);
    canvas->sortingOrder = order;
    go->transform()->SetLocalScale({0.02f, 0.02f, 1.0f});
    return go;
}

// The two zoom buttons at the right edge; the wheel zooms too.
void BuildZoomButtons(engine::Transform* hud) {
    // Two 80-unit buttons centred 52 above and below the middle span 184 of the bar's 200 and
    // leave a gap of 24.
    engine::RectTransform* bar = Place("Zoom Buttons", hud, {-60, 0}, {88, 200}, {1.0f, 0.5f});
    MakeButton("Zoom In Button", bar->transform(), {0, 52}, {80, 80}, "+", 2, Style::kTitleSize)
        ->onClick.AddListener([] {
            // Looked up at press time, so the buttons can be built before a camera manager exists
            // and do nothing while there is none.
            if (CameraManager::instance) CameraManager::instance->ZoomIn();
        });
    MakeButton("Zoom Out Button", bar->transform(), {0, -52}, {80, 80}, "\u2212", 2, Style::kTitleSize)
        ->onClick.AddListener([] {
            if (CameraManager::instance) CameraManager::instance->ZoomOut();
        });
}

// The page's starting text, and what OnEnable writes while the bindings are at their defaults.
// OnEnable repeats most of these lines with the bound keys filled in, so a change of wording
// belongs in both places.
constexpr const char* kDefaultKeysText =
    "<b>Move</b>  A / D or the arrow keys\n"
    "<b>Jump</b>  W or Space (hold to swim up)\n"
    "<b>Punch or place</b>  click or hold on a tile\n"
    "<b>Use a block</b>  pick the wrench, then click the block\n"
    "<b>Chat</b>  Enter, type, Enter again\n"
    "<b>Inventory</b>  the Items button\n"
    "<b>Zoom</b>  mouse wheel or the + and \u2212 buttons\n"
    "<b>Menu</b>  Escape or the Menu button\n"
    "<b>Close a window</b>  Escape\n"
    "<b>F3</b>  frame times    <b>F4</b>  colliders";

// Writes the keys in force into the controls page each time it opens.
class ControlsKeysText final : public engine::Component {
public:
    engine::Ref<engine::Text> label;

    // Activating the page triggers this, so a key rebound while the page was closed appears the
    // next time it opens, without a listener for binding changes.
    void OnEnable() override {
        engine::Text* text = label.Get();
        if (text == nullptr) return;
        if (KeyBindings::AllDefault()) {
            text->SetText(kDefaultKeysText);
            return;
        }
        auto keys = [](GameAction a) { return KeyBindings::Describe(a); };
        const bool inventoryKey = KeyBindings::Describe(GameAction::Inventory) != "no key";
        const std::string inventory = inventoryKey ? keys(GameAction::Inventory) + " or the Items button"
                                                   : std::string("the Items button");
        text->SetText("<b>Move left</b>  " + keys(GameAction::MoveLeft) + "\n<b>Move right</b>  " +
                      keys(GameAction::MoveRight) + "\n<b>Jump</b>  " + keys(GameAction::Jump) +
                      " (hold to swim up)\n"
                      "<b>Punch or place</b>  click or hold on a tile\n"
                      "<b>Use a block</b>  pick the wrench, then click the block\n"
                      "<b>Chat</b>  " +
                      keys(GameAction::Chat) + ", type, Enter\n<b>Inventory</b>  " + inventory +
                      "\n"
                      "<b>Zoom</b>  mouse wheel or the + and \u2212 buttons\n"
                      "<b>Menu</b>  " +
                      keys(GameAction::Menu) + " or the Menu button\n<b>Close a window</b>  " +
                      keys(GameAction::Menu) + "\n<b>F3</b>  frame times    <b>F4</b>  colliders");
    }
};

// Every key and button in one short page, reached from the in-game menu;
// Back returns to the menu.
engine::GameObject* BuildControlsPage(UIController& ui, engine::Transform* hud,
                                      engine::Ref<engine::GameObject> menu) {
    engine::RectTransform* page = TitledPanel("Controls Page", hud, {0, 0}, {820, 640}, "Controls");
    engine::RectTransform* body = Place("Keys", page->transform(), {0, -110}, {720, 400}, kTop);
    body->SetPivot(kTop);
    engine::Text* keysText = AddLabel(body->gameObject(), kDefaultKeysText, Style::kSmallSize + 2,
                                      Style::kText, engine::TextAnchor::UpperLeft);
    // The component sits on the page itself, so its OnEnable follows the page's visibility.
    page->gameObject()->AddComponent<ControlsKeysText>()->label = keysText;
    UIController* controller = &ui;
    const engine::Ref<engine::GameObject> pageRef = page->gameObject();
    MakeButton("Back", page->transform(), {0, 48}, {300, 72}, "Back", 2, Style::kBodySize, {0.5f, 0.0f})
        ->onClick.AddListener([controller, pageRef, menu] {
            controller->SetActive(pageRef.Get(), false);
            controller->SetActive(menu.Get(), true);
        });
    page->gameObject()->AddComponent<EscapeClosable>();
    page->gameObject()->SetActive(false);
    return page->gameObject();
}

}  // namespace

void BuildInGameScreen(UIController& ui, engine::Transform* root) {
    UIController* controller = &ui;
    // Wide enough for the chat beside the quickbar, tall enough for the inventory above it.
    engine::Transform* hud = FitScreen("Game Screen", root, {1880, 920})->transform();

    engine::RectTransform* title = Place("World Name", hud, {0, -40}, {800, 60}, kTop);
    ui.worldName =
        AddLabel(title->gameObject(), "", 38, engine::Color::white(), engine::TextAnchor::MiddleCenter, true);
    ui.worldName->outlineWidth = 0.12f;

    engine::RectTransform* notice = Place("Notice", hud, {0, -100}, {1400, 50}, kTop);
    ui.notificationText = AddLabel(notice->gameObject(), "", Style::kSmallSize + 2, Style::kAccent);
    ui.notificationText->outlineWidth = 0.12f;
    notice->gameObject()->SetActive(false);

    // The claim button; its parent also holds the world's player count.
    engine::RectTransform* claimBar = Place("Claim Bar", hud, {-24, -40}, {560, 60}, {1.0f, 1.0f});
    // With the pivot on the right edge, the offset of -24 keeps that edge 24 units inside the
    // screen whatever the bar's width.
    claimBar->SetPivot({1.0f, 0.5f});
    engine::RectTransform* count =
        Place("Player Count", claimBar->transform(), {-420, 0}, {220, 60}, {1.0f, 0.5f});
    AddLabel(count->gameObject(), "", Style::kSmallSize, engine::Color::white(),
             engine::TextAnchor::MiddleRight)
        ->outlineWidth = 0.12f;
    // Wide enough for the price on one line ("Claim for 12345" and the coin).
    engine::Button* claim = MakeButton("Claim Button", claimBar->transform(), {-140, 0}, {280, 56}, "Claim",
                                       0, Style::kSmallSize, {1.0f, 0.5f});
    claim->onClick.AddListener([controller] { controller->ClaimWorld(); });
    ui.claimButton = claim->gameObject();
    claim->gameObject()->SetActive(false);

    // Its listener is added further down, once the menu it opens has been created.
    engine::Button* menuButton =
        MakeButton("Menu Button", hud, {90, -40}, {150, 56}, "Menu", 2, Style::kSmallSize, {0.0f, 1.0f});
    BuildChatHud(ui, hud);
    BuildZoomButtons(hud);

    // Drawn under the inventory, the dark screen and the dialogs: while
    // trading, the inventory's cells and the amount dialog a pick opens must
    // show over the window and take the presses.
    ui.tradeScreen = Reserved("Trade Screen", hud, {1100, 700});
    // Covers the game screen with black at 55 percent. Its parent also serves the later panel
    // builders, and its sibling index tells BuildInventoryHud where to slot in.
    ui.darkScreen = Fill("Dark Screen", hud)->gameObject();
    ui.darkScreen->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.55f);
    ui.darkScreen->SetActive(false);
    ui.itemInfoMenu = Reserved("Item Info Menu", hud, {700, 500});
    ui.itemActionMenu = Reserved("Item Action Menu", hud, {600, 400});
    ui.playerMenu = Reserved("Player Menu", hud, {640, 520});

    // The buttons stack from the top, so Claim World, hidden while the world
    // cannot be claimed, leaves no gap.
    engine::RectTransform* menu = TitledPanel("In Game Menu", hud, {0, 0}, {560, 520}, "Menu");
    // The column's height of 360 is exactly its content: three buttons of 80, one of 72 and three
    // gaps of 16. Another button needs a taller column and menu panel.
    engine::RectTransform* column = Place("Buttons", menu->transform(), {0, -120}, {440, 360}, kTop);
    column->SetPivot(kTop);
    auto* stack = column->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    stack->spacing = 16;
    stack->childAlignment = engine::TextAnchor::UpperCenter;
    // The group positions the buttons but leaves their sizes alone, so the {0, 0} offsets passed
    // below have no effect while the sizes do.
    stack->childControlWidth = stack->childControlHeight = false;
    stack->childForceExpandWidth = stack->childForceExpandHeight = false;
    engine::Transform* buttons = column->transform();
    MakeButton("Leave World", buttons, {0, 0}, {440, 80}, "Leave World", 1, Style::kBodySize)
        ->onClick.AddListener([controller] { controller->LeaveFromWorld(); });
    MakeButton("Claim World", buttons, {0, 0}, {440, 80}, "Claim World", 0, Style::kBodySize)
        ->onClick.AddListener([controller] { controller->ClaimWorld(); });
    engine::Button* controls =
        MakeButton("Controls", buttons, {0, 0}, {440, 80}, "Controls", 2, Style::kBodySize);
    // The handlers keep a Ref and call Get when pressed, rather than holding a bare pointer to the
    // menu object.
    const engine::Ref<engine::GameObject> menuRef = menu->gameObject();
    MakeButton("Close", buttons, {0, 0}, {440, 72}, "Close", 2, Style::kBodySize)
        ->onClick.AddListener([controller, menuRef] { controller->SetActive(menuRef.Get(), false); });
    menuButton->onClick.AddListener([controller, menuRef] { controller->SetActive(menuRef.Get()); });
    menu->gameObject()->AddComponent<EscapeClosable>();
    ui.inGameMenu = menu->gameObject();

    // The page needs the menu's Ref for Back, and the Controls button needs the page's Ref, so the
    // button gets its listener only after both exist.
    const engine::Ref<engine::GameObject> pageRef = BuildControlsPage(*controller, hud, menuRef);
    controls->onClick.AddListener([controller, menuRef, pageRef] {
        controller->SetActive(menuRef.Get(), false);
        controller->SetActive(pageRef.Get(), true);
    });
    menu->gameObject()->SetActive(false);

    // Orders 900, 940 and 950 draw nicknames over the world canvas and chat bubbles over
    // nicknames.
    ui.worldCanvas = WorldLayer("World Canvas", 900);
    ui.chatBubbleCanvas = WorldLayer("Chat Bubble Canvas", 950);
    ui.nicknameCanvas = WorldLayer("Nickname Canvas", 940);
}

}  // namespace tessera::scene
