/*
 * Builds the touch buttons for moving, jumping and punching, and makes room for them in the chat.
 * Movement and jumping go to the controller, punching goes to GameInput, and each button reports
 * press and release separately so that an action can be held. The chat objects must exist before
 * this runs, or they are not moved.
 */
#include "engine/platform/Resources.h"
#include "players/GameInput.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

engine::Button* Control(const char* name, const char* sprite, const char* glyph, engine::Transform* parent,
                        Vector2 pos, Vector2 anchor) {
    engine::RectTransform* rt = Place(name, parent, pos, {170, 170}, anchor);
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    // With an image, such as Images/UI/control_left, the picture is the whole button; otherwise a
    // dark rounded plate with the glyph stands in for it.
    if (auto s = engine::Resources::LoadSprite(std::string("Images/UI/control_") + sprite)) {
        image->sprite = s;
        image->color = engine::Color(1, 1, 1, 0.8f);
    } else {
        image->sprite = RoundedSprite();
        image->type = engine::Image::Type::Sliced;
        image->color = engine::Color(0.1f, 0.12f, 0.2f, 0.55f);
        AddLabel(Fill("Glyph", rt->transform())->gameObject(), glyph, 64, engine::Color(1, 1, 1, 0.9f),
                 engine::TextAnchor::MiddleCenter, true);
    }
    return rt->gameObject()->AddComponent<engine::Button>();
}

}  // namespace

void BuildOnScreenControls(UIController& ui, engine::Transform* root) {
    UIController* c = &ui;
    // Buttons are 170 wide and centred 130 and 330 from their side of the screen, which leaves 30
    // between the two of a pair.
    engine::Button* left = Control("Left Button", "left", "<", root, {130, 130}, {0.0f, 0.0f});
    left->onPress.AddListener([c] { c->LeftMovementButtonDown(); });
    left->onRelease.AddListener([c] { c->LeftMovementButtonUp(); });
    engine::Button* right = Control("Right Button", "right", ">", root, {330, 130}, {0.0f, 0.0f});
    right->onPress.AddListener([c] { c->RightMovementButtonDown(); });
    right->onRelease.AddListener([c] { c->RightMovementButtonUp(); });
    engine::Button* jump = Control("Jump Button", "jump", "^", root, {-130, 130}, {1.0f, 0.0f});
    jump->onPress.AddListener([c] { c->JumpButtonDown(); });
    jump->onRelease.AddListener([c] { c->JumpButtonUp(); });
    engine::Button* punch = Control("Punch Button", "punch", "*", root, {-330, 130}, {1.0f, 0.0f});
    // GameInput is looked up at the moment of the press, so it may be created after the buttons;
    // with none, the press does nothing.
    punch->onPress.AddListener([] {
        if (GameInput* input = GameInput::instance) input->StartHoldingPunch();
    });
    punch->onRelease.AddListener([] {
        if (GameInput* input = GameInput::instance) input->StopHoldingPunch();
    });
    for (engine::Button* b : {left, right, jump, punch})
        ui.movementButtons.push_back(b->gameObject());

    // With the controls up, the chat and its input row sit above the arrows
    // instead of under them.
    if (ui.touchControls) {
        for (engine::GameObject* go : {ui.scrollerImage.Get(), ui.ifOnPosition.Get(), ui.input.Get()}) {
            engine::RectTransform* rt = go ? engine::RectTransform::Of(go) : nullptr;
            // The shift is added to the current position, so a second call would raise the chat by
            // another 200.
            if (rt) rt->SetAnchoredPosition(rt->anchoredPosition() + Vector2{0, 200});
        }
    }
}

}  // namespace tessera::scene
