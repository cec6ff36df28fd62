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
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/ChatLog.h"
#include "ui/Shop.h"

namespace tessera {

// Builds a fresh object tree under `parent` each call (the scene's templates).
using UITemplate = std::function<engine::GameObject*(engine::Transform* parent)>;

// One chat bubble on screen. At most one exists per player id; a newer bubble
// for the same player replaces the older one.
struct ChatBubble {
    engine::Ref<engine::GameObject> bubbleObject;    // a copy of bubbleTemplate under chatBubbleCanvas
    int playerID = 0;                                // the speaker's client id
    std::string text;                                // what it says
    engine::Ref<engine::GameObject> playerToFollow;  // the speaker's anchor object
};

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

    Object inGameMenu;  // the in-world screen: chat, buttons, world name, claim
    // The login form's fields.
    engine::Ref<engine::InputField> loginUserNameInputField, loginPasswordInputField;
    // The register form's fields.
    engine::Ref<engine::InputField> registerUserNameInputField, registerPasswordInputField,
        registerEmailInputField;
    engine::Ref<engine::InputField> worldNameInputField;  // the world menu's name to enter
    engine::Ref<engine::Button> connectButton;            // sends the login or register form
    // The world menu's enter buttons; off while a join is pending.
    engine::Ref<engine::Button> enterWorldButton, enterButton;
    Object MenuScreen;               // everything shown before a world is entered
    engine::Ref<engine::Text> chat;  // the chat log's text
    Object scrollerImage;            // the chat log panel
    Object ifOnPosition;             // where the chat log sits while the input is open
    Object input;                    // the chat input row
    bool isChatOn = false;           // the chat input is open (movement keys go to it)
    // An on-screen left or right arrow is held.
    bool isHoldingLeftButton = false, isHoldingRightButton = false;
    Object worldCanvas;                      // world-space canvas for in-world labels
    UITemplate bubbleTemplate;               // one chat bubble (its text is its ChatBubbleView's)
    std::vector<ChatBubble> chatBubbles;     // the shown chat bubbles
    Object rlButton;                         // switches between the login and register forms
    Object darkScreen;                       // dims the world behind a modal menu
    Object itemInfoMenu;                     // an item's description
    Object itemActionMenu;                   // an item's drop, trash, recycle and wear actions
    UITemplate pack;                         // one shop pack entry
    Object packsContainer;                   // the shop's pack list
    Object shopCategoriesContainer;          // the shop's category buttons
    Object verification;                     // the shop's confirmation panel
    Object shop;                             // the shop page
    Object tradeScreen;                      // the player-to-player trade window
    std::shared_ptr<engine::Sprite> UIMask;  // the mask sprite of clipped panels
    bool isLogin = true;                     // the login form (not the register form) is shown
    UITemplate notification;                 // one notification
    Object NotificationDestination;          // where a notification slides to
    Object NotificationStatic;               // where a notification rests and is parented
    Object playerMenu;                       // another player's profile and actions
    UITemplate signBar;                      // the sign text editor
    int lineCount = 0;                       // lines of the last wrapString result
    // The on-screen jump button went down this frame, or is held.
    bool isJumpButtonDown = false, isHoldingJumpButton = false;
    std::vector<Object> logos;  // the title logos that pulse and sway
    // Which half of its pulse and sway each logo is in.
    bool logoSizeRound = false, logoRotationRound = false;
    std::vector<Object> movementButtons;    // the on-screen arrows and jump button
    Object loadingScreen;                   // covers the screen while a world loads
    bool logoSetActiveAnimation = false;    // a logo's pop animation runs; the pulse waits
    Object worldMenu;                       // the world list and account panel after login
    Object select;                          // the world menu as the world-select screen
    engine::Ref<engine::Text> orbelsCount;  // the balance on the menu tab bar
    Object beta4Dialog;                     // the beta notice over the world menu
    Object dialogs;                         // the parent of every dialog
    UITemplate dialog, button;              // one dialog, and one of its buttons
    Object dialogDarkscreen;                // dims the screen behind a dialog
    Object popularWorld;                    // the world list's most popular world
    std::vector<Object> activeWorlds;       // the world list's buttons
    Object backButton;                      // the shop page's way back to the world menu tab
    // The menu tab bar's buttons and the pages they open, by index.
    std::vector<Object> menuButtons, scenes;
    Object newsContainer;  // the news list
    UITemplate news;       // one news entry
    // The account settings' password and e-mail change fields.
    engine::Ref<engine::InputField> changePasswordPassword, changePasswordNewPassword, changeEmailPassword,
        changeEmailNewEmail;
    std::vector<std::shared_ptr<engine::Sprite>> buttonTypes;  // dialog button looks by button type
    Object claimButton;                                        // buys the current world
    engine::Ref<engine::Text> worldName;                       // the in-world screen's world name
    // World-space layers of the chat bubbles and the name tags.
    Object chatBubbleCanvas, nicknameCanvas;
    engine::Ref<engine::Text> notificationText;  // the in-world notice line
    // The loading screen's tips, one shown per load.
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
    engine::Ref<engine::Slider> musicVolumeSlider;  // the settings page's music volume
    // The shop's horizontally scrolling view; its content is the categories
    // or the pack pages, one at a time.
    engine::Ref<engine::ScrollRect> shopScroll;
    // The confirmation box's text and its confirm button.
    engine::Ref<engine::Text> verificationText;
    engine::Ref<engine::Button> verificationConfirm;
    // The packs of the last pack list, each with its card.
    std::vector<Pack> packs;
    // The cards of the last news list, oldest first.
    std::vector<Object> newsCards;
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

    // Shop and news. A new pack list replaces every pack card, a new news list
    // every news card.
    void CreatePack(Pack& pack);
    void CreateNews(const std::string& title, const std::string& url, const std::string& details);
    engine::Routine PlaceImageFromWeb(engine::Ref<engine::Image> image, std::string mediaUrl);
    void ShopCancelButton();
    void OpenShopCategory(int index);
    void BackToShopCategories();
    void SetPacks(std::vector<Pack> list);
    void SetNews(const std::vector<News>& list);
    // Cards on category page `index` (not counting cards being destroyed).
    int PackCardCount(int index) const;

    // Chat. ToggleChat opens the input row, or closes it and sends what was
    // typed; every status change of the on-screen keyboard toggles too, so
    // its cancel key still sends.
    void ToggleChat();
    void OnTouchScreenKeyboardStatusChanged(int status);
    // Appends one line to the chat log (only the newest ChatLog::kMaxLines stay).
    void AppendChatLine(const std::string& line);
    // Empties the log and closes the input row without sending.
    void ClearChat();
    // Closes the input row and drops what was typed, sending nothing (the
    // Escape key); nothing when it is closed.
    void CloseChat();
    // Starts the bubble routine and returns at once.
    void CreateBubbleVoid(int clientID, const std::string& text, float seconds);
    engine::Routine CreateBubble(int clientID, std::string text, float seconds);
    // Destroys the first bubble of this player and drops its record.
    void RemoveChatBubble(int playerID);
    // Destroys every bubble and empties the list.
    void DestroyChatBubbles();
    // Puts every bubble whose speaker still exists at its speaker's anchor.
    void MoveChatBubbles();
    const ChatLog& chatLog() const { return chatLog_; }

    // What entering, loading and leaving a world show.
    void ShowLoadingScreen(bool shown);
    void SetLoadingStatus(const std::string& text);
    void SetLoadingTip(const std::string& tip);
    std::string RandomTip() const;
    // The entry screen again after a lost connection: the login form,
    // pre-filled from the remembered credentials.
    void ShowLoginForm();
    // Whether `obj` is still active but on its way out: a hide animation
    // started on it and has not ended.
    bool IsHiding(const engine::GameObject* obj) const;
    // Fills the login form from the remembered credentials.
    void PrefillLogin();

private:
    void BindMenuTabs();
    void BindShopCategories();
    void ConfirmPack(int packID);
    // Both shop containers back at the scroll view's start.
    void ResetShopScroll();
    void FillPackPictures();
    void InstallConnectionHooks();
    void MoveWithOnScreenButtons();
    // Forgets notifications destroyed elsewhere, then destroys the oldest ones
    // (and ends their waits) until one more fits under kMaxNotifications.
    void RetireOldNotifications();

    engine::InputField* ChatInputField() const;
    // The chat panel's backdrop shows only while the input is open; a closed
    // chat is its outlined lines over the world and covers nothing else.
    void ShowChatBackdrop();

    ChatLog chatLog_;
    // Its share of the lost-connection clean-up; ends with the controller.
    std::vector<engine::Connection> cleanupSteps_;
    struct ShownNotification {
        engine::Ref<engine::GameObject> object;
        engine::RoutineHandle routine;  // empty while its routine is being started
    };
    std::deque<ShownNotification> shownNotifications_;  // oldest first
    uint64_t notificationsMade_ = 0;
    engine::Connection atlasSliced_;

    // Starts a show or hide animation on `obj`. A show replaces a hide still
    // running there: the two would fight over the scale, and a hide that
    // ends after a quick show would leave the object hidden.
    void StartPopAnimation(engine::GameObject* obj, bool showing, engine::Routine routine);
    struct PopAnimation {
        engine::Ref<engine::GameObject> object;
        engine::RoutineHandle routine;
        bool showing = false;
    };
    std::vector<PopAnimation> popAnimations_;  // at most one per live object
};

}  // namespace tessera
