#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/ui/Canvas.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/TemplateViews.h"
#include "world/WorldFlow.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

// Reference-canvas sizes of the chat at the lower left. The log rests on the
// input row's place while the row is closed and moves up over it while open,
// so a closed chat covers only the log's lines.
constexpr Vector2 kChatCorner{24, 24};
constexpr float kChatWidth = 660.0f;
constexpr float kInputHeight = 60.0f;
constexpr float kInputGap = 8.0f;
// Seven lines of the small size: the newest ones, bottom-aligned and clipped.
constexpr float kLogHeight = 214.0f;

// Bubble sizes in units of the world-space bubble layer (50 to a tile). The
// bubble object sits on its speaker's anchor; its body stands above the head
// and the name tag.
// The body fits its text up to kBubbleMaxWidth, then wraps.
constexpr float kBubbleMaxWidth = 160.0f;
constexpr float kBubblePadding = 6.0f;
constexpr float kBubbleMinHeight = 24.0f;
constexpr float kBubbleLift = 64.0f;

// Sizes a bubble's body to its text whenever the text changes: short lines
// get a small bubble, long ones wrap at the widest.
class BubbleFit final : public engine::Component {
public:
    engine::Ref<engine::Text> text;
    engine::Ref<engine::RectTransform> body;

    void LateUpdate() override {
        engine::Text* t = text.Get();
        engine::RectTransform* b = body.Get();
        if (t == nullptr || b == nullptr) return;
        // Text is measured at the scale it was last drawn at, which is tiny
        // while the bubble pops in, so the fit is redone until the scale settles.
        const float scale = transform()->localScale().x;
        if (t->text() == fitted_ && std::abs(scale - fittedScale_) < 0.01f) return;
        fitted_ = t->text();
        fittedScale_ = scale;
        const float width = std::min(t->preferredWidth() + 2 * kBubblePadding, kBubbleMaxWidth);
        b->SetSizeDelta({width, b->sizeDelta().y});
        const float height = std::max(t->preferredHeight() + 2 * kBubblePadding, kBubbleMinHeight);
        b->SetSizeDelta({width, height});
        b->SetAnchoredPosition({0, kBubbleLift + height / 2});
    }

private:
    std::string fitted_;
    float fittedScale_ = -1.0f;
};

// Leaving a world takes the bubbles with it; the connection ends with the
// interface object.
class ChatLeave final : public engine::Component {
public:
    void Awake() override {
        leave_ = WorldFlow::OnLeave(WorldFlow::LeaveStep::ChatBubbles, [] {
            if (UIController* ui = UIController::instance) ui->DestroyChatBubbles();
        });
    }

private:
    engine::Connection leave_;
};

engine::GameObject* MakeBubble(engine::Transform* parent) {
    engine::RectTransform* root = Place("Chat Bubble", parent, {0, 0}, {0, 0});
    engine::RectTransform* body = Place("Body", root->transform(), {0, kBubbleLift + kBubbleMinHeight / 2},
                                        {kBubbleMaxWidth, kBubbleMinHeight});
    AddPanel(body->gameObject(), engine::Color(1.0f, 1.0f, 1.0f, 0.92f))->sprite = RoundedSprite();
    engine::RectTransform* tail = Place("Tail", root->transform(), {0, kBubbleLift - 3}, {10, 10});
    AddPanel(tail->gameObject(), engine::Color(1.0f, 1.0f, 1.0f, 0.92f));
    tail->transform()->SetLocalEulerZ(45.0f);
    engine::RectTransform* label = Fill("Text", body->transform(), kBubblePadding);
    engine::Text* text = AddLabel(label->gameObject(), "", 10, Style::kFieldText);
    root->gameObject()->AddComponent<ChatBubbleView>()->text = text;
    auto* fit = root->gameObject()->AddComponent<BubbleFit>();
    fit->text = text;
    fit->body = body;
    return root->gameObject();
}

}  // namespace

void BuildChatHud(UIController& ui, engine::Transform* hud) {
    const Vector2 open{kChatCorner.x, kChatCorner.y + kInputHeight + kInputGap};

    engine::RectTransform* panel = Place("Chat", hud, kChatCorner, {kChatWidth, kLogHeight}, {0.0f, 0.0f});
    panel->SetPivot({0.0f, 0.0f});
    AddPanel(panel->gameObject(), engine::Color(0.05f, 0.07f, 0.12f, 0.35f))->sprite = RoundedSprite();
    engine::RectTransform* log = Fill("Log", panel->transform(), 12);
    ui.chat = AddLabel(log->gameObject(), "", Style::kSmallSize, Style::kText, engine::TextAnchor::LowerLeft);
    ui.chat->outlineWidth = 0.12f;
    ui.chat->clipToRect = true;
    ui.scrollerImage = panel->gameObject();

    engine::RectTransform* on = Place("Chat Open Position", hud, open, {10, 10}, {0.0f, 0.0f});
    on->SetPivot({0.0f, 0.0f});
    ui.ifOnPosition = on->gameObject();

    engine::RectTransform* row =
        Place("Chat Input", hud, kChatCorner, {kChatWidth, kInputHeight}, {0.0f, 0.0f});
    row->SetPivot({0.0f, 0.0f});
    const float sendWidth = 120.0f;
    const float fieldWidth = kChatWidth - sendWidth - kInputGap;
    engine::InputField* field = MakeField("Message", row->transform(), {fieldWidth / 2 - kChatWidth / 2, 0},
                                          {fieldWidth, kInputHeight}, "Say something...");
    field->characterLimit = 120;
    UIController* controller = &ui;
    MakeButton("Send", row->transform(), {kChatWidth / 2 - sendWidth / 2, 0}, {sendWidth, kInputHeight},
               "Send", 2, Style::kSmallSize)
        ->onClick.AddListener([controller] {
            if (controller->isChatOn) controller->ToggleChat();
        });
    ui.input = row->gameObject();
    row->gameObject()->SetActive(false);

    ui.bubbleTemplate = [](engine::Transform* parent) { return MakeBubble(parent); };
    hud->gameObject()->AddComponent<ChatLeave>();
}

}  // namespace tessera::scene
