#pragma once

#include <string>

#include "engine/core/Vector2.h"
#include "engine/input/KeyCode.h"

namespace engine {

// One raw input happening. Positions are output pixels with the origin at the top-left corner
// (as in a screenshot); Input turns them into its bottom-left pointer space.
struct InputEvent {
    enum class Type {
        KeyDown,
        KeyUp,
        PointerMove,
        MouseDown,
        MouseUp,
        Wheel,
        Text,
        TouchDown,
        TouchMove,
        TouchUp,
    };
    Type type = Type::PointerMove;
    KeyCode key = KeyCode::None;
    int button = 0;  // 0 left, 1 right, 2 middle
    int fingerId = 0;
    Vector2 position;
    float wheel = 0;      // notches, positive away from the user
    bool repeat = false;  // a KeyDown sent again while the key stays down
    std::string text;
};

}  // namespace engine
