#pragma once

#include <functional>

#include "engine/core/Signal.h"
#include "protocol/Packet.h"

namespace tessera {

// Entering and leaving worlds, and the one tear-down of a shown world.
class WorldFlow {
public:
    // The parts of leaving that other subsystems own; each registers its part.
    enum class LeaveStep { Players, DroppedItems, ChatBubbles, SignBar, Pets, Count };
    // The block panels, closed in this order when a world is left.
    enum class Panel {
        VendingMachine,
        StorageBox,
        Smokehouse,
        DisplayBlock,
        DonationBox,
        BlockCollector,
        Quest,
        NPCTrade,
        SeedStation,
        EventWorld,
        Crafting,
        Trade,
        Count
    };

    // A subsystem joins a step of leaving, or the panel closers, with the
    // Connection it keeps: its part ends when the connection does.
    [[nodiscard]] static engine::Connection OnLeave(LeaveStep step, std::function<void()> fn);
    [[nodiscard]] static engine::Connection AddPanelCloser(Panel panel, std::function<void()> close);

    // Emitted once a world has finished loading (the pets refresh every known
    // player's pet here).
    static engine::Signal<>& WorldLoaded();

    // Leaving a world (reply 1): panels, menus, players, shadows, tiles,
    // pickups, cracks, bubbles, placement markers, sign bar, lists, reach
    // markers and pets, then back to the world menu.
    static void TearDown();
    // The world's own objects and lists; also run by the lost-connection
    // clean-up, so a reconnect never shows markers or shadows of the old world.
    static void ClearWorldObjects();
    static void CloseAllStructureUIs();

    // Joins the world subsystem's share of the lost-connection clean-up, for
    // the rest of the process. Idempotent.
    static void Install();
};

namespace ClientSend {
// welcomeReceived: int client id, string user name, string world name, string culture.
void SendIntoGame();
}  // namespace ClientSend

namespace ClientHandle {
void JoinWorld(Packet& _packet);
void Reply(Packet& _packet);
void SetPosition(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
