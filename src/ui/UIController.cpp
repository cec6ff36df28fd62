/*
 * Sets up and tears down the interface controller, and carries out its animated show and hide,
 * dialogs, timed notifications, notice line and word wrapping. Showing or hiding starts a routine
 * that rescales the object a step per frame, and a hidden object is deactivated only at the end.
 * Dialogs are built on that animation, while notifications fade through their own movement
 * component. Routines and button listeners outlive the call that made them, so they hold
 * references and look the object up again after each wait. The lists of running animations and
 * shown notifications let a later call stop or replace earlier work.
 */
#include "ui/UIController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "net/ConnectionHooks.h"
#include "ui/NotificationMovement.h"
#include "ui/TemplateViews.h"

namespace tessera {

namespace {

// The pop animations' wait between steps, in milliseconds. It is divided
// down to whole seconds, so the steps run frame by frame.
constexpr int kPopWaitMS = 500;

void SetScale(engine::GameObject* obj, engine::Vector2 s) {
    obj->transform()->SetLocalScale({s.x, s.y, 1.0f});
}

engine::Vector2 Scale(const engine::GameObject* obj) {
    const engine::Vector3 s = obj->transform()->localScale();
    return {s.x, s.y};
}

// Moves the share t of the remaining distance. The animations clamp t to 0 to 1, so a slow frame
// lands on the target instead of overshooting it.
engine::Vector2 Towards(engine::Vector2 from, engine::Vector2 to, float t) {
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

// Used to trim word ends in wrapString, which splits only at plain spaces. A tab, line break or
// no-break space (0xA0) inside a word therefore stays there and counts as a character.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0xA0;
}

// Decodes UTF-8 so that wrapString can count and cut whole code points. The lead byte gives the
// length and the mask strips its marker bits: 0xC3 0xA9 has length 2, 0xC3 & 0x1F is 3, and 3 << 6
// | 0x29 gives 0xE9.
std::u32string ToU32(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the string is taken byte by byte, which keeps the read
        // below inside the string.
        if (i + len > s.size()) len = 1;
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += len;
    }
    return out;
}

// The reverse of ToU32: 0xE9 is below 0x800, so it becomes 0xC0 | 3 and 0x80 | 0x29, the bytes
// 0xC3 0xA9.
std::string ToUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

void UIController::Awake() {
    // A controller that fails to claim the instance binds nothing; Start and OnDestroy test the
    // instance for the same reason.
    if (!engine::ClaimInstance(instance, this)) return;
    if (!touchControls) {
        for (const Object& b : movementButtons)
            if (b) b->SetActive(false);
    }
    BindShopCategories();
    BindMenuTabs();
    InstallConnectionHooks();
    // Every status change of the on-screen keyboard toggles the chat, the
    // cancel key's included, so what was typed is still sent.
    engine::Input::SetTouchKeyboardStatusListener([this](engine::TouchKeyboardStatus status) {
        OnTouchScreenKeyboardStatusChanged(static_cast<int>(status));
    });
}

void UIController::Start() {
    if (instance != this) return;
    PrefillLogin();
    ShowChatBackdrop();
}

// Only the claimed instance undoes the shared hooks, so destroying a duplicate leaves the live
// controller's hooks in place. The keyboard listener captures this and must not outlast it.
void UIController::OnDestroy() {
    if (instance != this) return;
    cleanupSteps_.clear();
    engine::Input::SetTouchKeyboardStatusListener(nullptr);
    ConnectionNotices::Install(nullptr);
    engine::ReleaseInstance(instance, this);
}

// A show activates the object first and grows it from zero. A hide snaps it to full size and
// leaves it active while it shrinks, so activeSelf() stays true until the animation ends.
void UIController::SetActive(engine::GameObject* obj, bool status) {
    if (obj == nullptr) return;
    if (obj->name == "Logo") logoSetActiveAnimation = true;
    if (status) {
        obj->SetActive(true);
        SetScale(obj, {0.0f, 0.0f});
    } else {
        SetScale(obj, {1.0f, 1.0f});
    }
    StartPopAnimation(obj, status, SetActiveAnimation(obj, kPopWaitMS, status));
}

void UIController::SetActive(engine::GameObject* obj) {
    if (obj == nullptr) return;
    SetActive(obj, !obj->activeSelf());
}

void UIController::SetActive(engine::GameObject* obj, bool status, engine::Vector2 size) {
    if (obj == nullptr) return;
    if (obj->name == "Logo") logoSetActiveAnimation = true;
    if (status) {
        obj->SetActive(true);
        SetScale(obj, {0.0f, 0.0f});
    } else {
        SetScale(obj, size);
    }
    StartPopAnimation(obj, status, SetActiveAnimation(obj, kPopWaitMS, status, size));
}

void UIController::StartPopAnimation(engine::GameObject* obj, bool showing, engine::Routine routine) {
    // Records outlive their animations and go only when their object does, so the list is swept on
    // each start.
    std::erase_if(popAnimations_, [](const PopAnimation& a) { return !a.object; });
    auto running = std::find_if(popAnimations_.begin(), popAnimations_.end(),
                                [obj](const PopAnimation& a) { return a.object.Get() == obj; });
    // A new record has an empty handle, which the test below keeps away from StopRoutine.
    if (running == popAnimations_.end()) running = popAnimations_.insert(popAnimations_.end(), {obj, {}});
    // Only a show ends a hide still under way. A hide started during a show
    // runs beside it, so a bubble shown for no time pops in and shrinks at once.
    if (showing && !running->showing && running->routine) StopRoutine(running->routine);
    running->showing = showing;
    running->routine = StartRoutine(std::move(routine));
}

// The record of a finished hide still says it is hiding, so the active flag has to be checked
// first: once the hide has ended, the object is inactive.
bool UIController::IsHiding(const engine::GameObject* obj) const {
    if (obj == nullptr || !obj->activeSelf()) return false;
    for (const PopAnimation& a : popAnimations_)
        if (a.object.Get() == obj) return !a.showing;
    return false;
}

void UIController::SetActive(engine::GameObject* obj, engine::Vector2 size) {
    if (obj == nullptr) return;
    SetActive(obj, !obj->activeSelf(), size);
}

// Each step covers a share of what is left. With a frame of 0.02 s, t is 0.2: a show goes 0,
// 0.202, 0.364 and so on, and a hide goes 1, 0.8, 0.64 until it is at 0.1 or below.
engine::Routine UIController::SetActiveAnimation(Object obj, int waitMS, bool status) {
    for (;;) {
        if (!obj) co_return;
        co_await engine::Wait(waitMS / 1000);
        engine::GameObject* go = obj.Get();
        if (go == nullptr) co_return;
        const float t = std::clamp(engine::Time::deltaTime * 10.0f, 0.0f, 1.0f);
        const engine::Vector2 s = Scale(go);
        if (status && s.x < 1.0f) {
            // Aims slightly past 1, because easing towards 1 itself would only creep up on it and
            // the test above might never end the show.
            SetScale(go, Towards(s, {1.01f, 1.01f}, t));
            continue;
        }
        if (!status && s.x > 0.1f) {
            SetScale(go, Towards(s, {0.0f, 0.0f}, t));
            continue;
        }
        if (!status) go->SetActive(false);
        if (go->name == "Logoo") logoSetActiveAnimation = false;
        co_return;
    }
}

// Same stepping at twice the rate and relative to size. For a width of 2, a show aims at 2.02 and
// ends at 2 or more, and a hide ends at 0.2 or less. Only x decides the end; y moves by the same
// share.
engine::Routine UIController::SetActiveAnimation(Object obj, int waitMS, bool status, engine::Vector2 size) {
    for (;;) {
        if (!obj) co_return;
        co_await engine::Wait(waitMS / 1000);
        engine::GameObject* go = obj.Get();
        if (go == nullptr) co_return;
        const float t = std::clamp(engine::Time::deltaTime * 20.0f, 0.0f, 1.0f);
        const engine::Vector2 s = Scale(go);
        if (status && s.x < size.x) {
            SetScale(go, Towards(s, {size.x * 1.01f, size.y * 1.01f}, t));
            continue;
        }
        if (!status && s.x > size.x / 10.0f) {
            SetScale(go, Towards(s, {0.0f, 0.0f}, t));
            continue;
        }
        if (!status) go->SetActive(false);
        if (go->name == "Logoo") logoSetActiveAnimation = false;
        co_return;
    }
}

void UIController::CreateDialog(const std::string& title, const std::string& text,
                                const std::vector<std::string>& buttons, const std::vector<int>& buttonType,
                                const std::vector<std::function<void()>>& actions) {
    engine::GameObject* container = dialogs.Get();
    if (container == nullptr || !dialog) return;
    // The children are gathered before any is closed, so the walk by index does not depend on what
    // closing does to the container.
    std::vector<engine::GameObject*> open;
    for (int i = 0; i < container->transform()->childCount(); ++i) {
        engine::GameObject* child = container->transform()->GetChild(i)->gameObject();
        if (child->name != "Darkscreen" && !child->IsPendingDestroy()) open.push_back(child);
    }
    for (engine::GameObject* child : open) {
        if (auto* view = child->GetComponent<DialogView>()) {
            // A dialog already closing has its hide and its destruction under way; hiding it again
            // would snap it back to full size.
            if (view->closing) continue;
            view->closing = true;
        }
        SetActive(child, false);
        // The delay leaves the shrink time to play before the object goes.
        engine::Destroy(child, 1.0f);
    }

    engine::GameObject* copy = dialog(container->transform());
    if (copy == nullptr) return;
    SetActive(copy, true);
    SetActive(dialogDarkscreen.Get(), true);

    auto* view = copy->GetComponent<DialogView>();
    if (view == nullptr) return;
    if (view->title) view->title->SetText(title);
    if (view->body) view->body->SetText(text);
    if (!button || !view->buttonRow) return;

    const Object dialogRef = copy;
    const engine::Ref<DialogView> viewRef = view;
    // The shortest list sets the number of buttons: two captions and two types with one action
    // make one button.
    const size_t count = std::min({buttons.size(), buttonType.size(), actions.size()});
    for (size_t i = 0; i < count; ++i) {
        engine::GameObject* b = button(view->buttonRow.Get());
        if (b == nullptr) continue;
        auto* parts = b->GetComponent<DialogButtonView>();
        if (parts == nullptr) continue;
        const int type = buttonType[i];
        // A type outside the list leaves the picture that the template gave the button.
        if (parts->picture && type >= 0 && static_cast<size_t>(type) < buttonTypes.size()) {
            parts->picture->sprite = buttonTypes[static_cast<size_t>(type)];
        }
        if (parts->label) parts->label->SetText(buttons[i]);
        if (!parts->button) continue;
        std::function<void()> action = actions[i];
        // The action is copied because the caller's list may be gone by the time of the click. The
        // dialog is held by reference for the same reason.
        parts->button->onClick.AddListener([this, dialogRef, viewRef, action] {
            DialogView* v = viewRef.Get();
            if (v == nullptr || v->closing) return;
            // Set before the action runs, so a further click, or one made while the dialog
            // shrinks, does nothing.
            v->closing = true;
            if (action) action();
            SetActive(dialogRef.Get(), false);
            SetActive(dialogDarkscreen.Get(), false);
            // Looked up again, since the action may have destroyed the dialog.
            if (engine::GameObject* d = dialogRef.Get()) engine::Destroy(d, 1.0f);
        });
    }
}

void UIController::RetireOldNotifications() {
    std::erase_if(shownNotifications_, [](const ShownNotification& n) {
        const engine::GameObject* go = n.object.Get();
        return go == nullptr || go->IsPendingDestroy();
    });
    // Stops one below the limit to leave room for the copy about to be made: with three shown, one
    // is destroyed and the new one makes three again.
    while (shownNotifications_.size() >= kMaxNotifications) {
        // Copied out, because pop_front would leave a reference to the front entry dangling.
        ShownNotification oldest = shownNotifications_.front();
        shownNotifications_.pop_front();
        // Its routine would otherwise wait out its time (which the server
        // chooses) holding nothing.
        if (oldest.routine) StopRoutine(oldest.routine);
        if (engine::GameObject* go = oldest.object.Get()) engine::Destroy(go);
    }
}

// The strings are taken by value because the routine keeps running after the caller's own strings
// may be gone.
engine::Routine UIController::CreateNotification(std::string title, std::string text, float time) {
    if (!notification) co_return;
    RetireOldNotifications();
    engine::GameObject* copy = notification(transform());
    if (copy == nullptr) co_return;
    // Listed before the first wait with an empty handle, which CreateNotificationFunction fills in
    // once StartRoutine returns.
    shownNotifications_.push_back({copy, {}});
    ++notificationsMade_;
    if (auto* rt = engine::RectTransform::Of(copy)) {
        if (engine::GameObject* place = NotificationStatic.Get()) {
            copy->transform()->SetPosition(place->transform()->position());
        }
        rt->SetAnchoredPosition({0.0f, 0.0f});
    }
    if (auto* view = copy->GetComponent<NotificationView>()) {
        if (view->title) view->title->SetText(title);
        if (view->body) view->body->SetText(text);
    }
    // The copy may be destroyed while this waits; only the handles are read after.
    const engine::Ref<engine::GameObject> ref = copy;
    const engine::Ref<NotificationMovement> movement = copy->GetComponent<NotificationMovement>();
    if (movement) movement->state = true;
    co_await engine::Wait(time);
    if (movement) movement->state = false;
    // Leaves half a second for the fade-out before the copy is destroyed.
    co_await engine::Wait(0.5);
    if (engine::GameObject* go = ref.Get()) engine::Destroy(go);
}

void UIController::CreateNotificationFunction(const std::string& title, const std::string& text, float time) {
    // The routine runs up to its first wait inside StartRoutine, so a
    // notification it made is the newest entry by the time the handle returns.
    const uint64_t made = notificationsMade_;
    const engine::RoutineHandle routine = StartRoutine(CreateNotification(title, text, time));
    // The counter shows whether a copy was really made. The list's size cannot, as one retired and
    // one added leave it unchanged, and without a new copy the last entry belongs to an older
    // notification.
    if (notificationsMade_ != made && !shownNotifications_.empty())
        shownNotifications_.back().routine = routine;
}

void UIController::ShowNotification(const std::string& message) {
    engine::Log::Info("[Notification] " + message);
    engine::Text* label = notificationText.Get();
    if (label == nullptr) return;
    label->SetText(message);
    label->gameObject()->SetActive(true);
    // Drops the timer of the previous message. With messages at 0 s and 2 s, the second stays
    // until 5 s instead of vanishing at 3 s.
    engine::CancelInvoke(this, "HideNotification");
    engine::Invoke(this, "HideNotification", 3.0, [this] { HideNotification(); });
}

void UIController::HideNotification() {
    if (engine::Text* label = notificationText.Get()) label->gameObject()->SetActive(false);
}

void UIController::OutOfService() {
    CreateNotificationFunction("<color=red>Error", "This button is out of service right now.", 2.0f);
}

// Fills lines greedily, word by word, with line holding the text of the current last line. At
// width 10, "one two three" keeps "one two" together (3 + 3 fits) and breaks before "three" (7 + 5
// does not).
std::string UIController::wrapString(const std::string& msg, int width) {
    lineCount = 0;
    // A width below one would never finish cutting a long word.
    const size_t w = static_cast<size_t>(std::max(width, 1));
    const std::u32string text = ToU32(msg);
    // Starts with one empty word so that back() is valid at once. Spaces in a row make empty
    // words, which carry the extra spacing into the result.
    std::vector<std::u32string> words(1);
    for (char32_t c : text) {
        if (c == U' ') {
            words.emplace_back();
        } else {
            words.back().push_back(c);
        }
    }
    std::u32string result, line;
    for (size_t i = 0; i < words.size(); ++i) {
        std::u32string word = words[i];
        size_t a = 0, b = word.size();
        while (a < b && IsSpace(word[a]))
            ++a;
        while (b > a && IsSpace(word[b - 1]))
            --b;
        word = word.substr(a, b - a);
        // A long word starts on a new line and is cut into pieces of w. At width 4, "abcdefghij"
        // gives "abcd", "efgh" and "ij", and "ij" becomes the current line, so a short next word
        // can join it.
        if (word.size() >= w + 2) {
            // Cut by position: copying the rest after each piece would make a
            // long word from the server cost its length squared.
            result += U'\n';
            ++lineCount;
            size_t at = 0;
            for (; word.size() - at > w; at += w) {
                result.append(word, at, w);
                result += U'\n';
                ++lineCount;
            }
            line = word.substr(at);
            result += line;
        } else if (i == 0) {
            result = word;
            line = word;
        } else if (line.size() + word.size() <= w) {
            result += U' ';
            result += word;
            line += U' ';
            line += word;
        } else {
            result += U'\n';
            result += word;
            ++lineCount;
            line = word;
        }
    }
    // A break can come first when no text stood before it, as when the first word is itself cut,
    // and would show as an empty line.
    if (!result.empty() && result.front() == U'\n') result.erase(0, 1);
    return ToUtf8(result);
}

}  // namespace tessera
