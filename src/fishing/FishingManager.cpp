/*
 * Runs the local player's fishing and handles the fishing packets. While idle, Update tracks the
 * selected lure and waits for a press on a water tile; TryStartFishing then records the start,
 * draws the line and sends the request. The wait ends with the result packet, by walking away, on
 * a timeout, when the panel is closed or when the world or connection goes. A result shows the
 * bite, adds the catch and schedules the reel-in. Packets about lines go straight to the line
 * renderer and leave this state alone.
 */
#include "fishing/FishingManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "fishing/FishingLineRenderer.h"
#include "inventory/InventoryManager.h"
#include "net/ClientSend.h"
#include "net/ConnectionHooks.h"
#include "players/GameInput.h"
#include "players/PlayerManager.h"
#include "players/Players.h"
#include "world/WorldFlow.h"
#include "world/WorldManager.h"

namespace tessera {

namespace {

// The key under which the delayed reel-in is scheduled and cancelled; both sides must use the same
// one.
constexpr const char* kReelIn = "StopFishingVisual";

engine::Vector2 PositionOf(const PlayerManager& player) {
    const engine::Vector3 p = player.transform()->position();
    return {p.x, p.y};
}

}  // namespace

void FishingManager::Awake() {
    if (instance == nullptr) instance = this;
    leave_ = WorldFlow::OnLeave(WorldFlow::LeaveStep::Players, [this] { Reset(); });
    cleanup_ =
        ConnectionHooks::Cleanup(ConnectionHooks::CleanupStep::DestroyPlayers).Connect([this] { Reset(); });
}

void FishingManager::Start() {
    if (engine::GameObject* panel = fishingPanel.Get()) panel->SetActive(false);
    if (engine::Button* b = closeButton.Get()) b->onClick.AddListener([this] { CloseFishingPanel(); });
}

void FishingManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// True when any clothing slot holds one of kRodIDs, and false while there is no local player.
bool FishingManager::WearsRod() {
    const PlayerManager* local = Players::Local();
    if (local == nullptr) return false;
    return std::any_of(local->clothes.begin(), local->clothes.end(), [](int worn) {
        return std::find(kRodIDs.begin(), kRodIDs.end(), worn) != kRodIDs.end();
    });
}

void FishingManager::Update() {
    // Everything below this block is for the idle state. A change of item made while fishing is
    // noticed afterwards, since lastSelectedItemID is not updated in the meantime.
    if (isFishing) {
        const PlayerManager* local = Players::Local();
        if (local != nullptr) {
            const engine::Vector2 at = PositionOf(*local);
            // Straight-line distance from where the player stood at the cast, not the path walked
            // since.
            if (std::hypot(at.x - fishingStartPosition.x, at.y - fishingStartPosition.y) >
                kWalkAwayDistance) {
                if (FishingLineRenderer* lines = FishingLineRenderer::instance) lines->StopFishing();
                ClientSend::FishingLineStop();
                isFishing = false;
                fishingTimeout = -1.0;
                return;
            }
        }
        // A negative fishingTimeout means no deadline is set.
        if (fishingTimeout > 0.0 && engine::Time::time > fishingTimeout) {
            engine::Log::Warning("[Fishing] Fishing timed out. Resetting.");
            isFishing = false;
            fishingTimeout = -1.0;
        }
        return;
    }

    const WorldManager* wm = WorldManager::instance;
    if (wm == nullptr) return;
    // Acts only when the selection changes. Picking anything that is not a lure clears
    // selectedLureID, so the lure must be selected again before the next cast.
    if (wm->currentBlockToPlaceID != lastSelectedItemID) {
        lastSelectedItemID = wm->currentBlockToPlaceID;
        if (lureIDs.contains(lastSelectedItemID)) {
            selectedLureID = lastSelectedItemID;
            engine::Log::Info("[Fishing] Lure selected: " + std::to_string(selectedLureID));
        } else {
            selectedLureID = -1;
        }
    }

    if (!engine::Input::GetPointerDown() || engine::EventSystem::Current().IsPointerOverUIElement()) return;
    const engine::Vector2 point = GameInput::PointerWorld(engine::Input::pointerPosition());
    // The floor of the point, unlike the input loop's nearest tile.
    const float fx = std::floor(point.x), fy = std::floor(point.y);
    // Converting a NaN, an infinity or an out-of-range float to int is undefined, so both checks
    // are made on the floats before the casts below.
    if (!std::isfinite(fx) || !std::isfinite(fy)) return;
    // The floor matters at the low edge: -0.2 becomes -1 and is rejected, where a plain cast would
    // give tile 0. A world 100 wide accepts 0 to 99.
    if (fx < 0.0f || fy < 0.0f || fx >= static_cast<float>(wm->worldWidth) ||
        fy >= static_cast<float>(wm->worldHeight))
        return;
    const int tileX = static_cast<int>(fx), tileY = static_cast<int>(fy);
    const WorldManager::Block* block = wm->GetBlock(0, tileX, tileY);
    if (block == nullptr || block->id != kWaterBlockID) return;
    if (!WearsRod()) return;
    TryStartFishing(kWaterBlockID, tileX, tileY);
}

void FishingManager::TryStartFishing(int clickedBlockID, int tileX, int tileY) {
    // All conditions are checked before any state changes, so a refused cast leaves nothing to
    // undo.
    if (isFishing || selectedLureID == -1) return;
    const InventoryManager* inventory = InventoryManager::instance;
    if (inventory == nullptr || !inventory->HasItem(selectedLureID)) return;
    const PlayerManager* local = Players::Local();
    if (local == nullptr) return;
    isFishing = true;
    // Lets Update end the wait if no answer arrives.
    fishingTimeout = engine::Time::time + kTimeoutSeconds;
    fishingStartPosition = PositionOf(*local);
    // A reel-in still due from the last answer would take this new line.
    engine::CancelInvoke(this, kReelIn);
    // The middle of the clicked tile: tile (12, 7) gives (12.5, 7.5).
    const engine::Vector2 water{static_cast<float>(tileX) + 0.5f, static_cast<float>(tileY) + 0.5f};
    if (FishingLineRenderer* lines = FishingLineRenderer::instance)
        lines->StartFishing(water, local->gameObject());
    // Two separate messages: the first carries the water point for the line, the second asks for
    // the catch with the tile and the lure.
    ClientSend::FishingLineStart(water);
    ClientSend::SendFishingRequest(clickedBlockID, tileX, tileY, selectedLureID);
}

// Fishing ends here at once, but the line stays out for kReelInSeconds so the bite can be seen.
// The player may cast again in that time, which is why TryStartFishing cancels the pending
// reel-in.
void FishingManager::ReceiveFishingResult(int itemID, int amount) {
    isFishing = false;
    fishingTimeout = -1.0;
    if (FishingLineRenderer* lines = FishingLineRenderer::instance) lines->TriggerBite();
    engine::Invoke(this, kReelIn, kReelInSeconds, [this] { StopFishingVisual(); });
    // An item id of -1 or an amount of zero or less means no catch; the bite and the reel-in still
    // play.
    if (itemID != -1 && amount > 0) AddItemToInventory(itemID, amount);
}

void FishingManager::StopFishingVisual() {
    if (FishingLineRenderer* lines = FishingLineRenderer::instance) lines->StopFishing();
    ClientSend::FishingLineStop();
}

void FishingManager::AddItemToInventory(int itemID, int amount) {
    InventoryManager* inventory = InventoryManager::instance;
    if (inventory == nullptr) return;
    auto& items = inventory->uiInventory.items;
    // An existing stack is preferred to a new slot, whatever its quantity: 3 in the stack and 2
    // caught make 5. `items` is a reference, so the change is made in the inventory itself, and
    // the slot is refreshed after it.
    auto stack = std::find_if(items.begin(), items.end(), [&](const GameItem& g) { return g.id == itemID; });
    if (stack != items.end()) {
        stack->quantity += amount;
        inventory->UpdateInventorySlot(itemID);
        return;
    }
    // A slot is free when its id is 0 or its quantity has run out. If there is none, the catch is
    // logged and not added.
    auto place = std::find_if(items.begin(), items.end(),
                              [](const GameItem& g) { return g.id == 0 || g.quantity <= 0; });
    if (place == items.end()) {
        engine::Log::Warning("[FishingManager] Inventory full. Could not add caught fish.");
        return;
    }
    *place = GameItem{itemID, amount};
    inventory->UpdateInventorySlot(itemID);
}

void FishingManager::CloseFishingPanel() {
    if (engine::GameObject* panel = fishingPanel.Get()) panel->SetActive(false);
    isFishing = false;
    fishingTimeout = -1.0;
    if (FishingLineRenderer* lines = FishingLineRenderer::instance) lines->StopFishing();
}

// Returns to idle when the world or the connection goes. The pending reel-in is cancelled so that
// it cannot fire afterwards. The lines need no call here, as the line renderer clears them from
// the same two hooks.
void FishingManager::Reset() {
    isFishing = false;
    fishingTimeout = -1.0;
    engine::CancelInvoke(this, kReelIn);
    if (engine::GameObject* panel = fishingPanel.Get()) panel->SetActive(false);
}

namespace ClientHandle {

void FishingResult(Packet& _packet) {
    // Fields must be read in the order they were written: item id, then amount.
    const int itemID = _packet.ReadInt();
    const int amount = _packet.ReadInt();
    engine::Log::Infof("[Client] Received fishing result: itemID={0}, amount={1}", itemID, amount);
    if (FishingManager* fishing = FishingManager::instance) fishing->ReceiveFishingResult(itemID, amount);
}

void FishingLineStart(Packet& _packet) {
    const int playerID = _packet.ReadInt();
    const engine::Vector2 water = _packet.ReadVector2();
    PlayerManager* player = Players::Find(playerID);
    // A line needs a known player to hang from, and a NaN or infinite point would spread into the
    // bobber's position and every point of the curve.
    if (player == nullptr || !std::isfinite(water.x) || !std::isfinite(water.y)) return;
    if (FishingLineRenderer* lines = FishingLineRenderer::instance)
        lines->StartFishingForPlayer(playerID, water, player->gameObject());
}

void FishingLineStop(Packet& _packet) {
    const int playerID = _packet.ReadInt();
    // No player lookup is needed, since stopping an id without a line does nothing.
    if (FishingLineRenderer* lines = FishingLineRenderer::instance) lines->StopFishingForPlayer(playerID);
}

}  // namespace ClientHandle

}  // namespace tessera
