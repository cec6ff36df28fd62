#pragma once

#include <array>
#include <set>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/core/Vector2.h"
#include "protocol/Packet.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace tessera {

// The local player's fishing: tracks the lure in hand, turns a tap on water
// (wearing a rod) into a cast, gives a cast up after 10 seconds or when the
// player walks away, and applies the server's answer: the bite, the reel-in
// half a second later and the catch in the inventory view. The server decides
// the catch; the local add only shows it before its count change arrives.
// Main thread.
class FishingManager : public engine::Component {
public:
    static inline FishingManager* instance = nullptr;

    static constexpr int kWaterBlockID = 23;
    static constexpr std::array<int, 4> kRodIDs{210, 212, 213, 365};
    static constexpr double kTimeoutSeconds = 10.0;
    static constexpr float kWalkAwayDistance = 0.5f;
    static constexpr double kReelInSeconds = 0.5;
    static inline const std::set<int> lureIDs{211, 684, 685, 686};

    int selectedLureID = -1;
    int lastSelectedItemID = -1;
    bool isFishing = false;
    double fishingTimeout = -1.0;
    engine::Vector2 fishingStartPosition;

    // The status panel (scene data, hidden at creation); its close button
    // ends the cast locally.
    engine::Ref<engine::GameObject> fishingPanel;
    engine::Ref<engine::Text> statusText;
    engine::Ref<engine::Image> resultItemIcon;
    engine::Ref<engine::Button> closeButton;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void TryStartFishing(int clickedBlockID, int tileX, int tileY);
    void ReceiveFishingResult(int itemID, int amount);
    void AddItemToInventory(int itemID, int amount);
    void StopFishingVisual();
    void CloseFishingPanel();

    // Whether the local player wears one of the rods.
    static bool WearsRod();

private:
    // Forgets the cast, its pending reel-in and the panel (a world left, a
    // lost connection); sends nothing, since the server ends the line itself.
    void Reset();

    engine::Connection leave_, cleanup_;
};

namespace ClientHandle {
// FishingResult: int item id (-1 nothing), int amount.
void FishingResult(Packet& _packet);
// fishingLineStart: int player id, Vector2 water point.
void FishingLineStart(Packet& _packet);
// fishingLineStop: int player id.
void FishingLineStop(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
