/*
 * Builds the logo, the gradient backdrop of the menu, and the login screen with its login and
 * registration forms. BuildMenuScreen returns the transform that the other menu parts can be
 * placed under. The builders store the input fields and buttons in the controller, and the
 * listeners call back into it on a click or a submit.
 */
#include "engine/platform/Resources.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"

namespace tessera::scene {

using engine::Vector2;

engine::GameObject* MakeLogo(const char* name, engine::Transform* parent, Vector2 pos, float height) {
    // The width follows from the height by a fixed ratio: a height of 150 gives a box of 855 by
    // 150, and the tab bar's 64 gives about 365 by 64.
    engine::RectTransform* rt = Place(name, parent, pos, {height * 5.7f, height});
    if (auto sprite = engine::Resources::LoadSprite("Images/UI/logo")) {
        auto* image = rt->gameObject()->AddComponent<engine::Image>();
        image->sprite = sprite;
        image->preserveAspect = true;
        image->raycastTarget = false;
    } else {
        // Without the image the name is written in the same box, with a font size of 0.8 of its
        // height: 120 for the 150-unit logo.
        engine::Text* text = AddLabel(rt->gameObject(), "TESSERA", height * 0.8f, Style::kAccent,
                                      engine::TextAnchor::MiddleCenter, true);
        text->outlineWidth = 0.12f;
        text->outlineColor = engine::Color::FromBytes(0x5A, 0x2E, 0x0A);
    }
    return rt->gameObject();
}

engine::Transform* BuildMenuScreen(UIController& ui, engine::Transform* root) {
    engine::RectTransform* menu = Fill("Menu Screen", root);
    auto* backdrop = menu->gameObject()->AddComponent<engine::Image>();
    backdrop->sprite = GradientSprite(Style::kBackdropTop, Style::kBackdropBottom);
    ui.MenuScreen = menu->gameObject();
    return menu->transform();
}

void BuildLoginScreen(UIController& ui, engine::Transform* menuScreen) {
    // From the logo's top to the switch button's bottom.
    engine::RectTransform* group = FitScreen("Login Screen", menuScreen, {1000, 900});
    ui.loginScreen = group->gameObject();
    engine::Transform* menu = group->transform();
    // Appended rather than assigned, because the tab bar adds its own logo to the same list.
    ui.logos.push_back(MakeLogo("Logo", menu, {0, 330}, 150));

    engine::RectTransform* login = TitledPanel("Login Form", menu, {0, -50}, {680, 470}, "Log In");
    ui.loginUserNameInputField =
        MakeField("User Name", login->transform(), {0, -150}, {560, 76}, "User name", false, kTop);
    ui.loginPasswordInputField =
        MakeField("Password", login->transform(), {0, -246}, {560, 76}, "Password", true, kTop);
    engine::Button* loginButton =
        MakeButton("Login Button", login->transform(), {0, -360}, {560, 84}, "Log In", 0, 34, kTop);
    // The listeners copy this pointer, so the controller has to live for as long as the buttons
    // and fields can fire.
    UIController* controller = &ui;
    loginButton->onClick.AddListener([controller] { controller->Login(); });
    // Submitting the password field takes the same path as the button; the submitted text is
    // ignored, since Login takes no arguments.
    ui.loginPasswordInputField->onSubmit.AddListener(
        [controller](const std::string&) { controller->Login(); });
    ui.connectButton = loginButton;

    engine::RectTransform* reg = TitledPanel("Register Form", menu, {0, -50}, {680, 560}, "Create Account");
    ui.registerUserNameInputField =
        MakeField("User Name", reg->transform(), {0, -150}, {560, 76}, "User name", false, kTop);
    ui.registerPasswordInputField =
        MakeField("Password", reg->transform(), {0, -246}, {560, 76}, "Password", true, kTop);
    ui.registerEmailInputField =
        MakeField("E-mail", reg->transform(), {0, -342}, {560, 76}, "E-mail address", false, kTop);
    ui.registerEmailInputField->contentType = engine::InputField::ContentType::EmailAddress;
    engine::Button* registerButton =
        MakeButton("Register Button", reg->transform(), {0, -456}, {560, 84}, "Register", 0, 34, kTop);
    registerButton->onClick.AddListener([controller] { controller->Register(); });
    // Both forms are centred on the same spot, so one has to be hidden; the login form is the one
    // shown first.
    reg->gameObject()->SetActive(false);

    engine::Button* switchButton = MakeButton("Switch Button", menu, {0, -400}, {460, 64},
                                              "I don't have account", 2, Style::kSmallSize + 2);
    switchButton->onClick.AddListener([controller] { controller->OnClickRLButton(); });
    ui.rlButton = switchButton->gameObject();

    engine::RectTransform* version = Place("Version", menu, {-24, 20}, {400, 40}, {1.0f, 0.0f});
    // With the pivot in the same corner as the anchor, the offset is the gap to the group's lower
    // right corner: 24 to the left and 20 up.
    version->SetPivot({1.0f, 0.0f});
    AddLabel(version->gameObject(), "KRV16", Style::kSmallSize, Style::kMuted,
             engine::TextAnchor::LowerRight);
}

}  // namespace tessera::scene
