/*
 * Builds the start menu: a world list on the left, the account panel on the right and a beta
 * notice along the bottom. The widgets are stored in UIController fields and begin with empty or
 * placeholder text, which the account handlers replace once the server's data arrives. Those
 * handlers also give the world and account buttons their click actions; only Enter, the name field
 * and the notice's Ok are wired here. The listeners capture the controller as a plain pointer, so
 * it must outlive these widgets.
 */
#include <string>

#include "engine/core/GameObject.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "world/RainbowStripper.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

// Also the longest list that can be shown, since ShowActiveWorlds throws when it runs out of
// buttons. Four rows of two end at -726 in the 800-unit panel; a fifth row would end at -814,
// outside it.
constexpr int kActiveWorldButtons = 8;

// y counts from the panel's top edge, so it is negative. The box is 1.6 times the text size: size
// 30 gives 48 units, which fits the 50-unit spacing of the account lines.
engine::Text* Line(const char* name, engine::Transform* parent, float y, const std::string& text, float size,
                   engine::Color color, bool bold = false) {
    engine::RectTransform* rt = Place(name, parent, {0, y}, {560, size * 1.6f}, kTop);
    return AddLabel(rt->gameObject(), text, size, color, engine::TextAnchor::MiddleCenter, bold);
}

engine::Text* Caption(const char* name, engine::Transform* parent, Vector2 pos, float width,
                      const std::string& text) {
    engine::RectTransform* rt = Place(name, parent, pos, {width, 40}, kTop);
    return AddLabel(rt->gameObject(), text, Style::kSmallSize, Style::kMuted, engine::TextAnchor::MiddleLeft,
                    true);
}

void BuildWorldList(UIController& ui, engine::Transform* menu) {
    // Spans x -840 to 200. The account panel spans 240 to 880, leaving 40 units between them.
    engine::RectTransform* panel = TitledPanel("Worlds", menu, {-320, -50}, {1040, 800}, "Worlds");
    engine::Transform* p = panel->transform();
    UIController* controller = &ui;

    engine::InputField* name = MakeField("World Name", p, {-130, -150}, {700, 80}, "World name", false, kTop);
    name->characterLimit = 24;
    // Submitting the field does the same as pressing Enter. The submitted text is ignored because
    // GoToGame takes no argument.
    name->onSubmit.AddListener([controller](const std::string&) { controller->GoToGame(); });
    ui.worldNameInputField = name;
    engine::Button* enter = MakeButton("Enter Button", p, {380, -150}, {220, 80}, "Enter", 0, 34, kTop);
    enter->onClick.AddListener([controller] { controller->GoToGame(); });
    ui.enterWorldButton = enter;
    ui.enterButton = enter;

    Caption("Popular Caption", p, {0, -230}, 960, "POPULAR WORLD");
    // Has no click action until ShowActiveWorlds binds one.
    engine::Button* popular =
        MakeButton("Popular World", p, {0, -286}, {960, 76}, "-", 2, Style::kBodySize, kTop);
    ui.popularWorld = popular->gameObject();

    Caption("Active Caption", p, {0, -366}, 960, "ACTIVE WORLDS");
    for (int i = 0; i < kActiveWorldButtons; ++i) {
        // Even indices go left and odd ones right, with a new row after every two. Index 5 lands
        // at x 242 and y -424 - 2 * 88 = -600.
        const float x = i % 2 == 0 ? -242.0f : 242.0f;
        const float y = -424.0f - 88.0f * static_cast<float>(i / 2);
        // "null" is a marker, not just filler: ShowActiveWorlds hides each button whose label
        // still reads exactly that.
        engine::Button* b = MakeButton("Active World " + std::to_string(i + 1), p, {x, y}, {470, 76}, "null",
                                       2, Style::kBodySize - 2, kTop);
        // The order here is the order in which the server's list fills the buttons.
        ui.activeWorlds.push_back(b->gameObject());
    }
}

void BuildAccountPanel(UIController& ui, engine::Transform* menu) {
    engine::RectTransform* panel = TitledPanel("Account", menu, {560, -50}, {640, 800}, "Account");
    engine::Transform* p = panel->transform();
    AccountPanel& a = ui.account;
    a.userNameLabel = Line("User Name", p, -136, "", 42, Style::kAccent, true);
    a.userNameLabel->outlineWidth = 0.08f;
    // Must sit on the label's own object, because ShowUserName looks for it there.
    a.userNameLabel->gameObject()->AddComponent<RainbowStripper>()->textField = a.userNameLabel;
    a.roleLabel = Line("Role", p, -196, "", Style::kBodySize, Style::kText);
    // RoleText ends with a sprite tag numbered by the role, so this label uses its own sprite set,
    // unlike the coin and level labels.
    a.roleLabel->spriteSet = "roles";
    a.levelLabel = Line("Level", p, -246, "", Style::kBodySize, Style::kText);
    a.coinLabel = Line("Coins", p, -296, "", Style::kBodySize, Style::kText);

    Caption("Bio Caption", p, {0, -356}, 560, "BIO");
    a.bioInput = MakeField("Bio", p, {0, -414}, {560, 80}, "Say something about you", false, kTop);
    a.bioInput->characterLimit = 120;
    // This button and the two below do nothing until a successful login reply binds them.
    a.saveBioButton = MakeButton("Save Bio", p, {0, -508}, {560, 72}, "Save Bio", 0, Style::kBodySize, kTop);
    a.ownedWorldsButton =
        MakeButton("Owned Worlds", p, {0, -604}, {560, 72}, "Owned Worlds", 2, Style::kBodySize, kTop);
    a.friendsButton = MakeButton("Friends", p, {0, -690}, {560, 72}, "Friends", 2, Style::kBodySize, kTop);
}

void BuildBetaNotice(UIController& ui, engine::Transform* menu) {
    // Near the bottom edge: it shrinks with the screen when the scale cannot hold it.
    engine::Transform* area = FitScreen("Beta Notice Area", menu, {1280, 1080})->transform();
    // The notice is 1240 wide in an area of at least 1280, and its lower edge at -532 stays just
    // inside the area's -540.
    engine::RectTransform* notice = Place("Beta Notice", area, {0, -500}, {1240, 64});
    AddPanel(notice->gameObject(), Style::kPanelInner);
    // Runs from -590 to 450, which leaves the right end free for the button starting at 475.
    engine::RectTransform* text = Place("Text", notice->transform(), {-70, 0}, {1040, 56});
    AddLabel(
        text->gameObject(),
        "<color=#FFC83C><b>beta</b></color>  Worlds and accounts may be reset while the game is in beta.",
        Style::kSmallSize, Style::kText, engine::TextAnchor::MiddleLeft);
    engine::Button* ok =
        MakeButton("Ok", notice->transform(), {540, 0}, {130, 48}, "Ok", 0, Style::kSmallSize);
    UIController* controller = &ui;
    // The listener keeps a Ref and resolves it when clicked, rather than holding a plain pointer
    // to the notice.
    const engine::Ref<engine::GameObject> ref = notice->gameObject();
    ok->onClick.AddListener([controller, ref] { controller->SetActive(ref.Get(), false); });
    ui.beta4Dialog = notice->gameObject();
    notice->gameObject()->SetActive(false);
}

}  // namespace

void BuildWorldMenu(UIController& ui, engine::Transform* menu) {
    engine::RectTransform* root = Fill("World Menu", menu);
    // The menu pops in and out by its own scale; its content shrinks inside it when the interface
    // scale cannot hold the reference screen.
    engine::Transform* content =
        FitScreen("World Menu Content", root->transform(), {1920, 1080})->transform();
    BuildWorldList(ui, content);
    BuildAccountPanel(ui, content);
    ui.worldMenu = root->gameObject();
    ui.select = root->gameObject();
    root->gameObject()->SetActive(false);
    // Placed under the menu and not under the root, so hiding the world menu does not hide the
    // notice.
    BuildBetaNotice(ui, menu);
}

}  // namespace tessera::scene
