#pragma once

#include <memory>

#include "net/NetSettings.h"

namespace tessera {

class HandlerTable;
class UIController;

struct SceneOptions {
    NetSettings net;
    // Adds the network objects, which connect to the server once the scene runs.
    bool connect = true;
    // Shows the on-screen movement buttons (touch screens); hidden otherwise.
    bool touchControls = false;
    // The message table the client dispatches through; empty for the game's.
    std::shared_ptr<const HandlerTable> handlers;
};

// Builds the game's menu scene in the current scene: the screen canvas with
// UIController and every screen and template, the world-space label layers,
// the item catalog owner, the login and account handlers and, when asked, the
// network objects. Needs the interface event routing installed on the current
// engine (it installs it when missing). Returns the controller.
UIController* BuildGameScene(const SceneOptions& options);

}  // namespace tessera
