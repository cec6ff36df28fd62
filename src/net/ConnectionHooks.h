#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Signal.h"

namespace tessera {

// What the connection asks of the interface above it. The interface installs
// its implementation; until then a notification is a log line.
class ConnectionNotices {
public:
    virtual ~ConnectionNotices() = default;
    virtual void ShowNotification(const std::string& title, const std::string& text, float seconds);

    static ConnectionNotices& Current();
    // Null restores the default.
    static void Install(std::unique_ptr<ConnectionNotices> notices);
};

// The seams through which subsystems built on top of the connection take part
// in it without the network layer knowing them: the welcome's item atlas
// address, and their share of the clean-up after a lost connection. Each is a
// signal; a listener keeps the Connection it got, so its part ends with it.
// Main thread only.
class ConnectionHooks {
public:
    // The clean-up runs these steps in this order; within a step, listeners
    // run in the order they connected.
    enum class CleanupStep {
        ClosePanels,        // hide the open block panels
        HideInGameMenu,     // after the "disconnected" notice
        DestroyPlayers,     // player objects, name labels, then the table
        ClearWorld,         // every tile object and cell
        ClearDroppedItems,  // drop shadows and pickups
        DestroyTransient,   // breaking animations, chat bubbles, inventory slots
        ResetSignBar,       // the movement controller's sign bar
        ClearLists,         // slot and bubble lists, world select, breaking list, signs
        ShowMenu,           // menu screen, enter-world button, world menu, chat text
        Count
    };

    // Emitted with the item atlas address of every welcome.
    static engine::Signal<const std::string&>& TextureAddress();
    // One step of the lost-connection clean-up.
    static engine::Signal<>& Cleanup(CleanupStep step);
    static void RunCleanup(CleanupStep step) { Cleanup(step).Emit(); }
    static void ShowNotification(const std::string& title, const std::string& text, float seconds) {
        ConnectionNotices::Current().ShowNotification(title, text, seconds);
    }
};

}  // namespace tessera
