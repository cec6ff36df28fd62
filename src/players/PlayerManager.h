#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace engine {
class Collider2D;
class GameObject;
class SpriteRenderer;
class Text;
}  // namespace engine

namespace tessera {

class AnimationSystem;

// One player of the current world, the local one included. The server owns
// every field; this record shows what it relayed. Main thread, except
// currentFrame and currentAnimation, which the frame clock thread also writes.
class PlayerManager : public engine::Component {
public:
    static constexpr int kCostumeSlots = 8;
    static constexpr int kCostumeLayers = 9;
    // The body's band: a remote player's body order is entries × 20 + 20,
    // the local player's is above every band.
    static constexpr int kLocalSortingOrder = 1000;
    static constexpr double kFrameSeconds = 0.2;

    int id = 0;
    std::string username;
    std::string bio;
    int level = 0;
    int health = 0;
    int accountLevel = 0;
    engine::Ref<engine::GameObject> nicknameObject;
    // How far this frame the player's chat bubble rises to clear the name
    // tags stacked over its own (NameTagLayout); 0 when none are.
    float bubbleLift = 0.0f;
    std::string rawUsername;
    std::string nationality;
    engine::Ref<AnimationSystem> animationSystem;
    engine::Vector2 destination;
    float positionSmoothness = 2.0f;
    bool isArrived = true;
    bool isMine = false;
    engine::Vector2 position;
    std::atomic<int> currentFrame{0};
    std::atomic<int> currentAnimation{0};
    // The player's frame clock on the shared clock thread; 0 while stopped.
    uint64_t currentThread = 0;
    engine::Vector2 lastPosition;
    float checkIsGroundedLength = 0.1f;
    bool lastIsGrounded = false;
    bool isGrounded = false;
    engine::Ref<engine::Collider2D> collided;
    std::array<int, kCostumeSlots> clothes{};
    std::map<int, engine::Ref<engine::GameObject>> activeEffects;

    ~PlayerManager() override;

    // Runs when the spawned object first becomes active, after its id is set.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void CheckIsGrounded();
    // Switches the shown animation and restarts the frame clock.
    void ChangeAnimation(int _animationID);
    // Stops the frame clock; a frame it already posted finds nothing to do.
    void StopFrameClock();
    void HandleItemEffects();
    // Shows item `itemID` (0 takes the slot's item off) on costume slot `slot`.
    void ApplyCostume(int itemID, int slot);

    // Layer s draws slot s for s < 5 and layer s + 1 after (layer 5 is no slot's).
    static int LayerOfSlot(int slot) { return slot < 5 ? slot : slot + 1; }
    // Body order plus these per layer.
    static constexpr std::array<int, kCostumeLayers> kLayerOrderOffsets{4, 1, 1, 6, -1, -1, 5, 7, 3};
    // Sets the body's order and every layer's from it.
    void SetSortingOrder(int bodyOrder);
    int sortingOrder() const;

    engine::SpriteRenderer* bodyRenderer() const;
    // Costume layer `layer` (0-8) of the template, or null.
    engine::GameObject* Layer(int layer) const;
    AnimationSystem* LayerAnimation(int layer) const;

    // Shows frame currentFrame of animation currentAnimation on the body and
    // the eight slot layers (the frame clock posts this).
    void ApplyFrame();

private:
    void PlaceNickname();
    void TakeOffAndLanding();
};

}  // namespace tessera
