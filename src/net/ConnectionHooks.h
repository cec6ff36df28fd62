#pragma once

#include <functional>
#include <string>

namespace tessera {

// The seam through which subsystems built on top of the connection take part
// in it without the network layer knowing them: the player-facing
// notification, the welcome's item atlas address, and their share of the
// clean-up after a lost connection. Main thread only.
class ConnectionHooks {
public:
    // The clean-up runs these steps in this order; within a step, functions run
    // in the order they were added.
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

    using Notify = std::function<void(const std::string& title, const std::string& text, float seconds)>;

    // Shows a notification; until a UI installs one, notifications are log lines.
    static void SetNotify(Notify notify);
    static void ShowNotification(const std::string& title, const std::string& text, float seconds);

    // Receives the item atlas address of every welcome.
    static void SetTextureAddressHandler(std::function<void(const std::string&)> handler);
    static void OnTextureAddress(const std::string& address);

    // Returns an id for RemoveCleanup.
    static int AddCleanup(CleanupStep step, std::function<void()> fn);
    static void RemoveCleanup(int id);
    // Runs every function of `step`.
    static void RunCleanup(CleanupStep step);
};

}  // namespace tessera
