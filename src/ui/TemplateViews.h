#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tessera {

// The parts of a dialog copy that CreateDialog fills in.
class DialogView final : public engine::Component {
public:
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> body;
    // Button copies go under this row.
    engine::Ref<engine::Transform> buttonRow;
    // Set once a button closed it or a newer dialog replaced it; its buttons
    // then do nothing while it shrinks away.
    bool closing = false;
};

// The parts of a dialog button copy.
class DialogButtonView final : public engine::Component {
public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> picture;
    engine::Ref<engine::Text> label;
};

// The texts of a notification copy.
class NotificationView final : public engine::Component {
public:
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> body;
};

// The text of a chat bubble copy.
class ChatBubbleView final : public engine::Component {
public:
    engine::Ref<engine::Text> text;
};

}  // namespace tessera
