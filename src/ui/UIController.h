#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace tessera {

// Builds a fresh object tree under `parent` each call (the scene's templates).
using UITemplate = std::function<engine::GameObject*(engine::Transform* parent)>;

// The account panel of the world menu and the labels that show the balance.
struct AccountPanel {
    engine::Ref<engine::InputField> bioInput;
    engine::Ref<engine::Text> userNameLabel;
    engine::Ref<engine::Text> roleLabel;
    engine::Ref<engine::Text> levelLabel;
    engine::Ref<engine::Text> coinLabel;
    engine::Ref<engine::Button> ownedWorldsButton;
    engine::Ref<engine::Button> friendsButton;
    engine::Ref<engine::Button> saveBioButton;
};

// The single owner of the on-screen interface: the references to every screen,
// template and text the scene builds, and the shared interface operations
// (pop-in and pop-out, dialogs, notifications, the notice line, word wrap) and
// the menu flows. Lives on the screen canvas's root object. Main thread only.
class UIController : public engine::Component {
public:
    using Object = engine::Ref<engine::GameObject>;

    static inline UIController* instance = nullptr;

    Object inGameMenu;
    engine::Ref<engine::InputField> loginUserNameInputField, loginPasswordInputField;
    engine::Ref<engine::InputField> registerUserNameInputField, registerPasswordInputField,
        registerEmailInputField;
    engine::Ref<engine::InputField> worldNameInputField;
    engine::Ref<engine::Button> connectButton;
    engine::Ref<engine::Button> enterWorldButton, enterButton;
    Object MenuScreen;
    engine::Ref<engine::Text> chat;
    Object scrollerImage, ifOnPosition, input;
    bool isChatOn = false;
    bool isHoldingLeftButton = false, isHoldingRightButton = false;
    Object worldCanvas;
    UITemplate bubbleTemplate;
    std::vector<Object> chatBubbles;
    Object rlButton;
    Object darkScreen;
    Object itemInfoMenu, itemActionMenu;
    UITemplate pack;
    Object packsContainer, shopCategoriesContainer, verification, shop;
    Object tradeScreen;
    std::shared_ptr<engine::Sprite> UIMask;
    bool isLogin = true;
    UITemplate notification;
    Object NotificationDestination, NotificationStatic;
    Object playerMenu;
    UITemplate signBar;
    int lineCount = 0;
    bool isJumpButtonDown = false, isHoldingJumpButton = false;
    std::vector<Object> logos;
    bool logoSizeRound = false, logoRotationRound = false;
    std::vector<Object> movementButtons;
    Object loadingScreen;
    bool logoSetActiveAnimation = false;
    Object worldMenu;
    Object select;
    engine::Ref<engine::Text> orbelsCount;
    Object beta4Dialog;
    Object dialogs;
    UITemplate dialog, button;
    Object dialogDarkscreen;
    Object popularWorld;
    std::vector<Object> activeWorlds;
    Object backButton;
    std::vector<Object> menuButtons, scenes;
    Object newsContainer;
    UITemplate news;
    engine::Ref<engine::InputField> changePasswordPassword, changePasswordNewPassword, changeEmailPassword,
        changeEmailNewEmail;
    std::vector<std::shared_ptr<engine::Sprite>> buttonTypes;
    Object claimButton;
    engine::Ref<engine::Text> worldName;
    Object chatBubbleCanvas, nicknameCanvas;
    engine::Ref<engine::Text> notificationText;
    std::vector<std::string> tips = {"TEST TIP STRING TEXT 1", "TEST TIP STRING TEXT 2",
                                     "TEST TIP STRING TEXT 3"};

    // The account panel and the shop's balance label.
    AccountPanel account;
    engine::Ref<engine::Text> shopCoinLabel;
    // The loading screen's parts.
    engine::Ref<engine::Text> loadingTip, loadingStatus;
    engine::Ref<engine::Image> loadingBar;
    // The menu tab bar, shown with the world menu after login.
    Object menuTabs;
    // The login screen around the two forms (title logo, form switch); it
    // goes and comes back with them.
    Object loginScreen;
    engine::Ref<engine::Slider> musicVolumeSlider;
    // On-screen movement buttons stay up only when asked for (touch screens);
    // a desktop build hides them at creation.
    bool touchControls = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Show (true) or hide (false) with the pop animation; without a status the
    // object's own active flag is toggled; with a size the sized form is used.
    void SetActive(engine::GameObject* obj, bool status);
    void SetActive(engine::GameObject* obj);
    void SetActive(engine::GameObject* obj, bool status, engine::Vector2 size);
    void SetActive(engine::GameObject* obj, engine::Vector2 size);
    engine::Routine SetActiveAnimation(Object obj, int waitMS, bool status);
    engine::Routine SetActiveAnimation(Object obj, int waitMS, bool status, engine::Vector2 size);

    // One open dialog at a time: a new one closes the previous. The three lists
    // run in parallel; an empty action just closes the dialog.
    void CreateDialog(const std::string& title, const std::string& text,
                      const std::vector<std::string>& buttons, const std::vector<int>& buttonType,
                      const std::vector<std::function<void()>>& actions);

    // At most this many notifications exist at once. They are drawn at one
    // place, each over the older ones, so the oldest one beyond this is hidden
    // anyway; making a new one destroys it at once, which keeps the cost of a
    // frame the same however fast a server raises them.
    static constexpr size_t kMaxNotifications = 3;

    engine::Routine CreateNotification(std::string title, std::string text, float time);
    void CreateNotificationFunction(const std::string& title, const std::string& text, float time);

    void ShowNotification(const std::string& message);
    void HideNotification();
    void OutOfService();

    // Inserts line breaks so lines hold at most `width` characters; lineCount
    // counts the breaks added.
    std::string wrapString(const std::string& msg, int width);

    // Menu flows.
    void OnClickRLButton();
    void ChangeLoginState(bool _isLogin) { isLogin = _isLogin; }
    void Login();
    void Register();
    void ChangeAuthData(int dataToChange);
    void OpenMenuScreen();
    void GoToGame();
    void LeaveFromWorld();
    void ClaimWorld();
    void AcceptTrade();
    void CancelTrade();
    void ButtonClick(int id);
    void LeftMovementButtonDown() { isHoldingLeftButton = true; }
    void LeftMovementButtonUp() { isHoldingLeftButton = false; }
    void RightMovementButtonDown() { isHoldingRightButton = true; }
    void RightMovementButtonUp() { isHoldingRightButton = false; }
    void JumpButtonDown();
    void JumpButtonUp();
    void LogoAnimation();
    // Shows page `index` of `scenes` and hides the others.
    void OpenTab(int index);

    // What entering, loading and leaving a world show.
    void ShowLoadingScreen(bool shown);
    void SetLoadingStatus(const std::string& text);
    void SetLoadingTip(const std::string& tip);
    std::string RandomTip() const;
    // The entry screen again after a lost connection: the login form,
    // pre-filled from the remembered credentials.
    void ShowLoginForm();
    // Fills the login form from the remembered credentials.
    void PrefillLogin();

private:
    void BindMenuTabs();
    void InstallConnectionHooks();
    void MoveWithOnScreenButtons();
    // Forgets notifications destroyed elsewhere, then destroys the oldest ones
    // (and ends their waits) until one more fits under kMaxNotifications.
    void RetireOldNotifications();

    // Its share of the lost-connection clean-up; ends with the controller.
    std::vector<engine::Connection> cleanupSteps_;
    struct ShownNotification {
        engine::Ref<engine::GameObject> object;
        engine::RoutineHandle routine;  // empty while its routine is being started
    };
    std::deque<ShownNotification> shownNotifications_;  // oldest first
    uint64_t notificationsMade_ = 0;
};

}  // namespace tessera
