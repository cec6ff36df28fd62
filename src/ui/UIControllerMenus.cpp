// The menu flows of UIController: login and registration, the world menu and
// its tabs, entering and claiming a world, trade and server buttons, the
// on-screen movement buttons, the per-frame duties and the logo animation.
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "net/ClientSend.h"
#include "net/ConnectionHooks.h"
#include "ui/Account.h"
#include "ui/CredentialStore.h"
#include "ui/KeyBindings.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"

namespace tessera {

namespace {

// A form is the object directly above its input field, so moving a field to another parent changes
// what gets shown and hidden. Null when the field or its parent is missing.
engine::GameObject* FormOf(const engine::Ref<engine::InputField>& field) {
    engine::InputField* f = field.Get();
    if (f == nullptr) return nullptr;
    engine::Transform* parent = f->transform()->parent();
    return parent ? parent->gameObject() : nullptr;
}

// A missing field reads as empty text.
std::string TextOf(const engine::Ref<engine::InputField>& field) {
    const engine::InputField* f = field.Get();
    return f ? f->text() : std::string();
}

// Does not clamp t: callers must pass 0 to 1 or the result runs past b.
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// An angle in degrees mapped into (-180, 180].
float SignedAngle(float degrees) {
    // fmod keeps the sign of its input, so the two steps below are both needed: -10 becomes 350
    // and then -10 again, 356 becomes -4.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    if (a > 180.0f) a -= 360.0f;
    return a;
}

}  // namespace

// The position of a button in menuButtons is the index of its page in scenes, so both lists must
// keep the same order. Listeners are added without removing earlier ones, so call this once per
// set of buttons.
void UIController::BindMenuTabs() {
    for (size_t i = 0; i < menuButtons.size(); ++i) {
        engine::GameObject* tab = menuButtons[i].Get();
        if (tab == nullptr) continue;
        if (auto* b = tab->GetComponent<engine::Button>()) {
            const int index = static_cast<int>(i);
            b->onClick.AddListener([this, index] { OpenTab(index); });
        }
    }
}

// Hides all pages before showing one, so at most one is open. An index out of range, such as -1,
// just leaves them hidden.
void UIController::OpenTab(int index) {
    for (const Object& page : scenes)
        if (page) page->SetActive(false);
    if (index >= 0 && static_cast<size_t>(index) < scenes.size()) {
        SetActive(scenes[static_cast<size_t>(index)].Get(), true);
    }
}

namespace {

// The connection's notifications, shown by the controller that installed it.
class ControllerNotices final : public ConnectionNotices {
public:
    void ShowNotification(const std::string& title, const std::string& text, float seconds) override {
        // The controller is looked up at the time of the notice, so one that arrives when there is
        // none is dropped.
        if (UIController* ui = UIController::instance) ui->CreateNotificationFunction(title, text, seconds);
    }
};

}  // namespace

// The handlers capture this, so their connections, kept in cleanupSteps_, must not outlive the
// controller. Each call adds a further set of handlers.
void UIController::InstallConnectionHooks() {
    ConnectionNotices::Install(std::make_unique<ControllerNotices>());
    using Step = ConnectionHooks::CleanupStep;
    cleanupSteps_.push_back(ConnectionHooks::Cleanup(Step::HideInGameMenu).Connect([this] {
        if (inGameMenu && inGameMenu->activeSelf()) SetActive(inGameMenu.Get(), false);
    }));
    cleanupSteps_.push_back(
        ConnectionHooks::Cleanup(Step::DestroyTransient).Connect([this] { DestroyChatBubbles(); }));
    cleanupSteps_.push_back(ConnectionHooks::Cleanup(Step::ShowMenu).Connect([this] {
        if (MenuScreen) MenuScreen->SetActive(true);
        // Both buttons are made clickable again here; if a broken-off world entry had left them
        // disabled, the player could not try again.
        if (enterWorldButton) enterWorldButton->interactable = true;
        if (enterButton) enterButton->interactable = true;
        ShowLoadingScreen(false);
        ClearChat();
        // The new connection needs a new login: back to the form, not the
        // world menu of the old session.
        ShowLoginForm();
    }));
}

// Each field is filled on its own, and a value that is not stored leaves its field as it was.
void UIController::PrefillLogin() {
    if (auto name = CredentialStore::Get("username"); name && loginUserNameInputField) {
        loginUserNameInputField->SetText(*name);
    }
    if (auto password = CredentialStore::Get("password"); password && loginPasswordInputField) {
        loginPasswordInputField->SetText(*password);
    }
}

// Brings the screens to the login state from whatever was open, so it doesn't rely on what was
// shown before.
void UIController::ShowLoginForm() {
    for (Object* o : {&worldMenu, &beta4Dialog, &menuTabs, &loadingScreen, &inGameMenu})
        if (*o) (*o)->SetActive(false);
    for (const Object& page : scenes)
        if (page) page->SetActive(false);
    // Must agree with the form made visible below, because OnClickRLButton picks the next form by
    // flipping this flag.
    isLogin = true;
    if (loginScreen) loginScreen->SetActive(true);
    if (engine::GameObject* reg = FormOf(registerUserNameInputField)) reg->SetActive(false);
    if (engine::GameObject* login = FormOf(loginUserNameInputField)) {
        login->SetActive(true);
        // Puts the form back to full size, whatever scale an earlier show or hide left on it.
        login->transform()->SetLocalScale({1, 1, 1});
    }
    if (rlButton) {
        if (auto* label = rlButton->GetComponentInChildren<engine::Text>())
            label->SetText("I don't have account");
    }
    PrefillLogin();
}

void UIController::OnClickRLButton() {
    const bool wasLogin = isLogin;
    isLogin = !isLogin;
    if (rlButton) {
        if (auto* label = rlButton->GetComponentInChildren<engine::Text>()) {
            label->SetText(wasLogin ? "I have an account" : "I don't have account");
        }
    }
    engine::GameObject* login = FormOf(loginUserNameInputField);
    engine::GameObject* reg = FormOf(registerUserNameInputField);
    engine::GameObject* shown = isLogin ? login : reg;
    engine::GameObject* hidden = isLogin ? reg : login;
    if (hidden) hidden->SetActive(false);
    if (shown) SetActive(shown, true);
}

void UIController::Login() {
    ClientSend::AuthUser();
}

void UIController::Register() {
    ClientSend::AuthUser();
}

// 0 changes the password and 1 the e-mail address; the same number goes along as the last
// argument. Other values send nothing.
void UIController::ChangeAuthData(int dataToChange) {
    if (dataToChange == 0) {
        ClientSend::ChangeAuthData(TextOf(changePasswordPassword), TextOf(changePasswordNewPassword), 0);
    } else if (dataToChange == 1) {
        ClientSend::ChangeAuthData(TextOf(changeEmailPassword), TextOf(changeEmailNewEmail), 1);
    }
}

void UIController::OpenMenuScreen() {
    if (engine::GameObject* login = FormOf(loginUserNameInputField)) login->SetActive(false);
    if (engine::GameObject* reg = FormOf(registerUserNameInputField)) reg->SetActive(false);
    if (loginScreen) loginScreen->SetActive(false);
    // Has to come before the tab bar is set, since the bar copies the active state the world menu
    // has after this call.
    SetActive(worldMenu.Get());
    SetActive(beta4Dialog.Get());
    // The tab bar goes with the world menu, so the menu stays reachable
    // after it was closed (a refused world entry leaves it hidden).
    if (menuTabs) menuTabs->SetActive(worldMenu && worldMenu->activeSelf());
    if (engine::InputField* field = worldNameInputField.Get()) {
        // Assigned rather than added, so opening the menu repeatedly does not stack filters.
        field->onValidateInput = engine::InputField::UpperCaseFilter();
    }
}

void UIController::GoToGame() {
    // The name is stored first because SendIntoGameRequest is given no argument.
    UIHooks::Current().SetWorldName(TextOf(worldNameInputField));
    SendIntoGameRequest();
}

void UIController::LeaveFromWorld() {
    ClientSend::LeaveFromWorld();
}

void UIController::ClaimWorld() {
    const std::string text = "Do you want to claim <color=green>" + UIHooks::Current().WorldName() +
                             "</color> for <color=yellow>" + std::to_string(UIHooks::Current().WorldValue()) +
                             "</color><sprite=0> ?";
    // The claim itself goes out as the chat command "/claim" and does not touch the chat field.
    // The second callback is empty, so Cancel has no action of its own.
    CreateDialog("Claim", text, {"Claim", "Cancel"}, {0, 1},
                 {[this] {
                      ClientSend::SendChatMessage("/claim");
                      SetActive(inGameMenu.Get(), false);
                  },
                  {}});
}

void UIController::AcceptTrade() {
    // 0 accepts the trade and 1, in CancelTrade, cancels it.
    ClientSend::TradeAction(0);
}

void UIController::CancelTrade() {
    ClientSend::TradeAction(1);
}

void UIController::ButtonClick(int id) {
    ClientSend::ButtonClick(id);
}

// In water the press is remembered in isJumpButtonDown, and Update jumps in each frame until the
// release. On land the press gives one jump at once and the flag stays off, so holding the button
// doesn't repeat it.
void UIController::JumpButtonDown() {
    isHoldingJumpButton = true;
    LocalMovement* movement = LocalMovement::Current();
    if (movement != nullptr && movement->inWater()) {
        isJumpButtonDown = true;
    } else {
        if (movement != nullptr && movement->HasBody()) movement->Jump();
        isJumpButtonDown = false;
    }
}

void UIController::JumpButtonUp() {
    isJumpButtonDown = false;
    isHoldingJumpButton = false;
}

void UIController::ShowLoadingScreen(bool shown) {
    if (loadingScreen) loadingScreen->SetActive(shown);
}

void UIController::SetLoadingStatus(const std::string& text) {
    // A new status starts a new step, so the bar goes back to empty.
    if (loadingBar) loadingBar->fillAmount = 0.0f;
    if (loadingStatus) loadingStatus->SetText(text);
}

void UIController::SetLoadingTip(const std::string& tip) {
    if (loadingTip) loadingTip->SetText(tip);
}

std::string UIController::RandomTip() const {
    if (tips.empty()) return {};
    // Needs Range to leave out its upper bound: with three tips the index must be 0, 1 or 2.
    return tips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(tips.size())))];
}

void UIController::MoveWithOnScreenButtons() {
    LocalMovement* movement = LocalMovement::Current();
    if (movement == nullptr || !movement->HasBody() || movement->noClip()) return;
    // Holding both buttons cancels out to 0. The vertical speed is passed back as it was, so
    // walking doesn't disturb a jump or a fall.
    float horizontal = 0.0f;
    if (isHoldingLeftButton) horizontal -= movement->movementSpeed();
    if (isHoldingRightButton) horizontal += movement->movementSpeed();
    movement->Move(horizontal, movement->verticalSpeed());
}

void UIController::Update() {
    if (worldName) worldName->SetText(UIHooks::Current().WorldName());
    LogoAnimation();
    MoveWithOnScreenButtons();
    // Return on the menu's forms is theirs: the chat opens only in a world,
    // though an open chat always closes. Return always closes it too, since a
    // chat key that types text is not seen while the chat field has the focus.
    const bool inMenu = MenuScreen && MenuScreen->activeInHierarchy();
    // Joined with "or" so that a Chat key bound to Return, which makes both tests true in one
    // frame, still toggles once.
    const bool chatKey = KeyBindings::Pressed(GameAction::Chat) ||
                         (isChatOn && engine::Input::GetKeyDown(engine::KeyCode::Return));
    if (chatKey && (isChatOn || !inMenu)) ToggleChat();
    MoveChatBubbles();
    if (isJumpButtonDown) {
        LocalMovement* movement = LocalMovement::Current();
        // Water is tested again in each frame, because the player can leave it while the button is
        // still held.
        if (movement != nullptr && movement->inWater()) movement->Jump();
    }
}

// Two swings run side by side, a pulse in size and a tilt, each with its own direction flag. The
// first logo is the one measured, and the others are set to its values so they stay in step.
void UIController::LogoAnimation() {
    if (logos.empty() || !logos[0]) return;
    engine::Transform* first = logos[0]->transform();
    const float dt = engine::Time::deltaTime;
    // Clamped so that a frame longer than a second lands on the target instead of beyond it.
    const float t = std::clamp(dt, 0.0f, 1.0f);
    // While this flag is set the scale is left alone; the tilt goes on.
    if (!logoSetActiveAnimation) {
        const engine::Vector3 s = first->localScale();
        engine::Vector3 target;
        if (logoSizeRound) {
            target = {Lerp(s.x, 1.0f, t), Lerp(s.y, 1.0f, t), s.z};
        } else {
            target = {Lerp(s.x, 1.1f, t), Lerp(s.y, 1.2f, std::clamp(dt * 1.1f, 0.0f, 1.0f)), s.z};
        }
        for (const Object& logo : logos)
            if (logo) logo->transform()->SetLocalScale(target);
    }
    const float width = first->localScale().x;
    // The turning points lie inside the targets 1.1 and 1.0 because each step covers just a
    // fraction of the remaining way and would hardly arrive. From 1.0 with frames of 0.02 s, the
    // gap of 0.1 shrinks by 2% a frame and the width passes 1.08 after about 80 frames.
    if (width > 1.08f && !logoSizeRound) {
        logoSizeRound = true;
    } else if (width < 1.02f && logoSizeRound) {
        logoSizeRound = false;
    }

    // Needs the signed form: a tilt of -4 read as 356 would fail the comparisons below and pull
    // the logo round the long way.
    const float a = SignedAngle(first->localEulerZ());
    const float angle = Lerp(a, logoRotationRound ? -4.0f : 4.0f, t);
    for (const Object& logo : logos)
        if (logo) logo->transform()->SetLocalEulerZ(angle);
    // Tests the angle from before this frame's step, so the turn shows one frame later. As with
    // the size, 3 and -2 lie short of the targets 4 and -4.
    if (a > 3.0f && !logoRotationRound) {
        logoRotationRound = true;
    } else if (a < -2.0f && logoRotationRound) {
        logoRotationRound = false;
    }
}

}  // namespace tessera
