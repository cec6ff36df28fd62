/*
 * Moves the client into and out of worlds and clears away what a shown world left behind. Other
 * subsystems register callbacks for the leave steps and for closing panels, and TearDown runs them
 * between the world's own clean-up steps. ClearWorldObjects does just the world's own part, for a
 * lost connection. The packet handlers here start a join, act on server replies and place the
 * local player. Install must run once for the lost-connection clean-up to reach this code.
 */
#include "world/WorldFlow.h"

#include <array>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceInfo.h"
#include "game/GameManager.h"
#include "game/LocalPlayer.h"
#include "net/Client.h"
#include "net/ClientHandle.h"
#include "net/ClientSend.h"
#include "net/ConnectionHooks.h"
#include "protocol/ClientPackets.h"
#include "world/DropShadow.h"
#include "world/PutGridManager.h"
#include "world/SignToolTip.h"
#include "world/WorldHandlers.h"
#include "world/WorldManager.h"
#include "world/WorldScreens.h"

namespace tessera {
namespace {

// One signal for each LeaveStep, indexed by the enum value, with Count giving the array size. The
// cleanup list owns the connections made by Install and also shows that it has run.
struct Hooks {
    std::array<engine::Signal<>, static_cast<size_t>(WorldFlow::LeaveStep::Count)> leave;
    // Ordered by panel.
    engine::Signal<> panels;
    std::vector<engine::Connection> cleanup;
};

Hooks& TheHooks() {
    // Built on first use, so a subsystem may register before anything else here has run.
    static Hooks hooks;
    return hooks;
}

void RunLeave(WorldFlow::LeaveStep step) {
    TheHooks().leave[static_cast<size_t>(step)].Emit();
}

void DestroyDropShadows() {
    GameManager* gm = GameManager::instance;
    if (gm == nullptr) return;
    // The list is emptied first so the shadows' own clean-up finds nothing to unlist.
    engine::DenseSet<DropShadow> shadows;
    // Works on a local copy of the set, so nothing that happens to gm->dropShadows during the loop
    // can disturb the iteration.
    shadows.swap(gm->dropShadows);
    for (const engine::Ref<DropShadow>& ref : shadows) {
        DropShadow* shadow = ref.Get();
        if (shadow == nullptr) continue;
        shadow->ForgetList();
        if (engine::GameObject* go = shadow->shadowObject.Get()) engine::Destroy(go);
    }
}

}  // namespace

engine::Connection WorldFlow::OnLeave(LeaveStep step, std::function<void()> fn) {
    return TheHooks().leave[static_cast<size_t>(step)].Connect(std::move(fn));
}

engine::Connection WorldFlow::AddPanelCloser(Panel panel, std::function<void()> close) {
    // The enum value is passed as the sort position, so the closing order follows Panel and not
    // the order of registration. Reordering the enum changes it.
    return TheHooks().panels.Connect(std::move(close), static_cast<int>(panel));
}

engine::Signal<>& WorldFlow::WorldLoaded() {
    static engine::Signal<> loaded;
    return loaded;
}

void WorldFlow::CloseAllStructureUIs() {
    TheHooks().panels.Emit();
}

// Runs the same world steps as TearDown, in the same relative order, but without the leave
// callbacks or screen changes. A new kind of world object has to be cleared in both.
void WorldFlow::ClearWorldObjects() {
    DestroyDropShadows();
    WorldManager* wm = WorldManager::instance;
    if (wm != nullptr) {
        wm->DestroyTiles();
        wm->DestroyBreakingAnimations();
    }
    if (PutGridManager* grid = PutGridManager::instance) grid->DestroyGrid();
    if (wm != nullptr) wm->ResetWorldState();
    if (SignToolTip* tips = SignToolTip::instance) tips->ClearAll();
}

// A missing manager skips just its own steps; the callbacks and the return to the menus still
// happen. GetWorldData also calls this when a world is already shown.
void WorldFlow::TearDown() {
    WorldScreens& screens = WorldScreens::Current();
    CloseAllStructureUIs();
    screens.ShowInGameMenu(false);
    RunLeave(LeaveStep::Players);
    DestroyDropShadows();
    WorldManager* wm = WorldManager::instance;
    if (wm != nullptr) wm->DestroyTiles();
    RunLeave(LeaveStep::DroppedItems);
    if (wm != nullptr) wm->DestroyBreakingAnimations();
    RunLeave(LeaveStep::ChatBubbles);
    if (PutGridManager* grid = PutGridManager::instance) grid->DestroyGrid();
    RunLeave(LeaveStep::SignBar);
    if (wm != nullptr) wm->ResetWorldState();
    if (SignToolTip* tips = SignToolTip::instance) tips->ClearAll();
    RunLeave(LeaveStep::Pets);
    screens.SetEnterWorldInteractable(true);
    screens.ShowMainMenu(true);
    screens.ShowWorldMenu(true);
    screens.ClearChatText();
}

void ClientSend::SendIntoGame() {
    // The order of the writes is the message layout. A missing manager sends an empty string, so
    // the fields after it keep their places.
    Packet packet(ClientPackets::welcomeReceived);
    packet.Write(static_cast<int32_t>(Client::myId.load()));
    packet.Write(GameManager::instance ? GameManager::instance->username : std::string());
    packet.Write(WorldManager::instance ? WorldManager::instance->worldName : std::string());
    packet.Write(engine::DeviceInfo::cultureName());
    WorldScreens& screens = WorldScreens::Current();
    screens.ShowLoadingScreen(true);
    const auto tips = screens.Tips();
    // The range is built from the number of tips, so an empty list is skipped rather than indexed.
    if (!tips.empty())
        screens.SetLoadingTip(
            tips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(tips.size())))]);
    screens.SetLoadingStatus("Loading... (Waiting For Response 0/6)");
    screens.ShowWorldMenu(false);
    SendTCPData(packet);
}

void ClientHandle::JoinWorld(Packet& _packet) {
    std::string name = _packet.ReadString();
    // Stored before SendIntoGame, which reads the world name back from the manager. The name is
    // taken off the packet even without a manager.
    if (WorldManager* wm = WorldManager::instance) wm->worldName = std::move(name);
    ClientSend::SendIntoGame();
}

void ClientHandle::Reply(Packet& _packet) {
    // 1 leaves the world, 2 hides the claim button, 3 returns to the world menu; other codes are
    // ignored.
    switch (_packet.ReadInt()) {
        case 1:
            WorldFlow::TearDown();
            break;
        case 2:
            WorldScreens::Current().SetClaimButton(false, "");
            break;
        case 3:
            // The world was refused: back to the world menu, whose name field
            // still holds what was asked for, so the player can correct it.
            WorldScreens::Current().ShowLoadingScreen(false);
            WorldScreens::Current().ShowWorldMenu(true);
            break;
        default:
            break;
    }
}

void ClientHandle::SetPosition(Packet& _packet) {
    const engine::Vector2 position = _packet.ReadVector2();
    // Without a local player the position is dropped, not kept for later.
    if (engine::Transform* player = LocalPlayer::GetTransform())
        player->SetPosition({position.x, position.y, 0.0f});
}

void WorldFlow::Install() {
    Hooks& hooks = TheHooks();
    // A second set of connections would run both clean-up steps twice, so a filled list ends the
    // call.
    if (!hooks.cleanup.empty()) return;
    using Step = ConnectionHooks::CleanupStep;
    // Kept in the static Hooks because the subscription would end with its connection when this
    // function returned.
    hooks.cleanup.push_back(
        ConnectionHooks::Cleanup(Step::ClosePanels).Connect([] { WorldFlow::CloseAllStructureUIs(); }));
    hooks.cleanup.push_back(
        ConnectionHooks::Cleanup(Step::ClearWorld).Connect([] { WorldFlow::ClearWorldObjects(); }));
}

}  // namespace tessera
