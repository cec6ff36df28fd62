/*
 * Runs the chat field, the chat log and the bubbles above players, and reads the packets that feed
 * them and the notifications. isChatOn is the state behind the field: its visibility, the panel's
 * place and the backdrop follow it. A line from the server goes into chatLog_ and from there to
 * the label. A bubble is made by the CreateBubble routine, which records it in chatBubbles, waits
 * and removes it; MoveChatBubbles, called from Update, uses the same list to keep bubbles over
 * their players.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/GameManager.h"
#include "net/ClientSend.h"
#include "ui/Chat.h"
#include "ui/TemplateViews.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"

namespace tessera {

namespace {

std::unique_ptr<EventWorldUI>& EventWorldSlot() {
    static std::unique_ptr<EventWorldUI> slot;
    return slot;
}

// Takes an unsigned char because std::isspace is undefined for the negative values a plain char
// can hold.
bool IsBlank(unsigned char c) {
    return std::isspace(c) != 0;
}

// A time from a peer: what is not a number or below zero counts as zero.
float Seconds(float seconds) {
    // A comparison with NaN is false, so this one test sends both NaN and negatives to zero.
    return seconds >= 0.0f ? seconds : 0.0f;
}

engine::Vector2 Scale2(const engine::GameObject* go) {
    const engine::Vector3 s = go->transform()->localScale();
    return {s.x, s.y};
}

}  // namespace

EventWorldUI& EventWorldUI::Current() {
    static EventWorldUI fallback;
    // With no panel installed the shared fallback answers, so callers need no null check. Don't
    // keep the reference: the next Install destroys the panel behind it.
    return EventWorldSlot() ? *EventWorldSlot() : fallback;
}

void EventWorldUI::Install(std::unique_ptr<EventWorldUI> panel) {
    EventWorldSlot() = std::move(panel);
}

// Ignores case and blanks at both ends, but the rest must match in full: "  /Event " trims to a =
// 2, b = 8 and matches, "/events" does not.
bool IsEventWorldCommand(const std::string& typed) {
    size_t a = 0, b = typed.size();
    while (a < b && IsBlank(static_cast<unsigned char>(typed[a])))
        ++a;
    while (b > a && IsBlank(static_cast<unsigned char>(typed[b - 1])))
        --b;
    static constexpr std::string_view kCommand = "/event";
    // Checked before the loop so that typed[a + i] stays inside the trimmed range; an all-blank
    // text has length 0 and ends here.
    if (b - a != kCommand.size()) return false;
    for (size_t i = 0; i < kCommand.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(typed[a + i])) != kCommand[i]) return false;
    }
    return true;
}

// ToggleChat asks for the field before it activates the row, so the search has to reach into a
// hidden row.
engine::InputField* UIController::ChatInputField() const {
    engine::GameObject* row = input.Get();
    return row != nullptr ? row->GetComponentInChildren<engine::InputField>(true) : nullptr;
}

void UIController::ShowChatBackdrop() {
    engine::GameObject* panel = scrollerImage.Get();
    auto* backdrop = panel != nullptr ? panel->GetComponent<engine::Image>() : nullptr;
    if (backdrop != nullptr) backdrop->SetEnabled(isChatOn);
}

// Closing by this way sends what was typed; CloseChat is the way to close and discard it.
void UIController::ToggleChat() {
    isChatOn = !isChatOn;
    ShowChatBackdrop();
    engine::InputField* field = ChatInputField();
    if (isChatOn) {
        if (scrollerImage && ifOnPosition)
            scrollerImage->transform()->SetPosition(ifOnPosition->transform()->position());
        if (input) input->SetActive(true);
        if (field != nullptr) {
            field->Select();
            field->ActivateInputField();
        }
        return;
    }
    if (scrollerImage && input) scrollerImage->transform()->SetPosition(input->transform()->position());
    if (input) input->SetActive(false);
    if (field == nullptr) return;
    // Read before the field is cleared: the text goes out exactly as typed.
    const std::string typed = field->text();
    if (typed.empty()) return;
    if (IsEventWorldCommand(typed)) {
        // The command is handled here and is not sent as a chat message.
        field->SetText("");
        EventWorldUI::Current().OpenPanel();
        return;
    }
    ClientSend::SendChatMessage(typed);
    field->SetText("");
}

void UIController::OnTouchScreenKeyboardStatusChanged(int /*status*/) {
    ToggleChat();
}

void UIController::AppendChatLine(const std::string& line) {
    engine::Text* label = chat.Get();
    // Someone else set the label (a scene or a test): carry on from its text.
    if (label != nullptr && label->text() != chatLog_.text()) chatLog_.Adopt(label->text());
    chatLog_.Append(line);
    if (label != nullptr) label->SetText(chatLog_.text());
    ShowChatBackdrop();
}

// Log and label are emptied together: if the label kept its text, the next AppendChatLine would
// see a difference and adopt the old lines again.
void UIController::ClearChat() {
    chatLog_.Clear();
    if (chat) chat->SetText("");
    // A log emptied by leaving or a lost connection also ends what was being
    // typed: it was meant for that world, and movement keys must work again.
    CloseChat();
    // CloseChat returns early when the chat is already closed, so the backdrop is set here for
    // that case too.
    ShowChatBackdrop();
}

void UIController::CloseChat() {
    if (!isChatOn) return;
    isChatOn = false;
    if (engine::InputField* field = ChatInputField()) {
        field->DeactivateInputField();
        field->SetText("");
    }
    if (input) input->SetActive(false);
    if (scrollerImage && input) scrollerImage->transform()->SetPosition(input->transform()->position());
    ShowChatBackdrop();
}

void UIController::CreateBubbleVoid(int clientID, const std::string& text, float seconds) {
    StartRoutine(CreateBubble(clientID, text, seconds));
}

namespace {

// Over the player's anchor, raised above the name tags stacked there.
engine::Vector3 BubbleAt(const engine::GameObject& anchor, int playerID) {
    engine::Vector3 at = anchor.transform()->position();
    at.y += UIHooks::Current().BubbleLift(playerID);
    return at;
}

}  // namespace

// The text is taken by value because the routine outlives its caller's string; a reference would
// dangle after the first wait.
engine::Routine UIController::CreateBubble(int clientID, std::string text, float seconds) {
    if (!GameManager::players.contains(clientID)) co_return;
    engine::GameObject* anchor = UIHooks::Current().PlayerAnchor(clientID);
    engine::GameObject* canvas = chatBubbleCanvas.Get();
    if (anchor == nullptr || canvas == nullptr || !bubbleTemplate) co_return;
    engine::GameObject* bubble = bubbleTemplate(canvas->transform());
    if (bubble == nullptr) co_return;
    const engine::Vector2 size = Scale2(bubble);
    bubble->SetActive(false);
    SetActive(bubble, true, size);
    if (bubble->transform()->parent() != canvas->transform())
        bubble->transform()->SetParent(canvas->transform());
    if (auto* view = bubble->GetComponent<ChatBubbleView>(); view != nullptr && view->text)
        view->text->SetText(text);
    bubble->transform()->SetPosition(BubbleAt(*anchor, clientID));
    // Done after the checks above, so a bubble that can't be made leaves the old one standing, and
    // before the push, so a player has at most one entry.
    RemoveChatBubble(clientID);
    chatBubbles.push_back({bubble, clientID, text, anchor});

    // The object may be destroyed during the waits, so it is looked up again through the Ref
    // rather than kept as a raw pointer.
    const engine::Ref<engine::GameObject> ref = bubble;
    co_await engine::Wait(Seconds(seconds));
    engine::GameObject* shown = ref.Get();
    // A newer bubble for the same player destroyed this one.
    if (shown == nullptr || shown->IsPendingDestroy()) co_return;
    SetActive(shown, false, Scale2(shown));
    // The entry stays listed for this 0.1 s, so the bubble still follows the player while it is
    // being hidden.
    co_await engine::Wait(0.1);
    // Matched by object, not by player: a newer bubble of the same player may have been added
    // during the wait and must stay.
    std::erase_if(chatBubbles, [&](const ChatBubble& b) { return b.bubbleObject.id() == ref.id(); });
    if (engine::GameObject* go = ref.Get()) engine::Destroy(go);
}

void UIController::RemoveChatBubble(int playerID) {
    auto it = std::find_if(chatBubbles.begin(), chatBubbles.end(),
                           [playerID](const ChatBubble& b) { return b.playerID == playerID; });
    if (it == chatBubbles.end()) return;
    if (engine::GameObject* go = it->bubbleObject.Get()) engine::Destroy(go);
    chatBubbles.erase(it);
}

// Routines in their display wait are not stopped here; they wake, find their bubble gone or
// pending, and end.
void UIController::DestroyChatBubbles() {
    for (const ChatBubble& b : chatBubbles)
        if (engine::GameObject* go = b.bubbleObject.Get()) engine::Destroy(go);
    chatBubbles.clear();
}

void UIController::MoveChatBubbles() {
    for (const ChatBubble& b : chatBubbles) {
        engine::GameObject* bubble = b.bubbleObject.Get();
        const engine::GameObject* player = b.playerToFollow.Get();
        // If the player's anchor is gone, the bubble stays where it was until its routine removes
        // it.
        if (bubble == nullptr || player == nullptr) continue;
        bubble->transform()->SetPosition(BubbleAt(*player, b.playerID));
    }
}

namespace ClientHandle {

void GetChatMessage(Packet& _packet) {
    const std::string line = _packet.ReadString();
    if (UIController* ui = UIController::instance) ui->AppendChatLine(line);
}

void GetChatBubble(Packet& _packet) {
    // The reads must keep the order in which the sender wrote the fields.
    const int id = _packet.ReadInt();
    const std::string text = _packet.ReadString();
    const float seconds = _packet.ReadFloat();
    if (UIController* ui = UIController::instance) ui->CreateBubbleVoid(id, text, seconds);
}

void GetNotification(Packet& _packet) {
    const std::string title = _packet.ReadString();
    const std::string text = _packet.ReadString();
    const float seconds = _packet.ReadFloat();
    if (UIController* ui = UIController::instance)
        ui->CreateNotificationFunction(title, text, Seconds(seconds));
}

}  // namespace ClientHandle

}  // namespace tessera
