#pragma once

#include <string>

#include "engine/core/Vector2.h"
#include "protocol/Packet.h"
#include "ui/UIController.h"

namespace tessera::test {

// Drives the built menu scene without a network: server messages are fed
// straight to their handlers, presses go to buttons.
struct SceneDriver {
    // A login reply with code 0 and these account values.
    static Packet LoginReply(const std::string& user, const std::string& password, const std::string& bio,
                             int level, int role, int64_t orbels, const std::string& friends,
                             const std::string& owned);
    static Packet ActiveWorlds(const std::string& popular, const std::string& active);
    // The label text of a button-like object.
    static std::string Label(const engine::GameObject* go);
    // Clicks the button on `go` as the pointer would.
    static void Press(engine::GameObject* go);
};

}  // namespace tessera::test
