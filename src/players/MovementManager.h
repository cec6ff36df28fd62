#pragma once

#include <map>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/core/Vector2.h"
#include "engine/physics/ContactListener2D.h"
#include "ui/UIHooks.h"

namespace engine {
class BoxCollider2D;
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace tessera {

class AnimationSystem;

// The local player's controller: keyboard (and, through the on-screen
// buttons, touch) to velocity, the animation it asks the server for, facing,
// water and gliding, sign bars, what it reports to the server, and per
// physics step the jump arc and the one-way platforms under the feet.
class MovementManager : public engine::Component, public engine::ContactListener2D, public LocalMovement {
public:
    static inline MovementManager* instance = nullptr;

    float movementSpeed_ = 4.5f;
    float jumpPower = 200.0f;
    engine::Ref<engine::Rigidbody2D> playerRB;
    bool isNoclip = false;
    engine::Ref<AnimationSystem> animationSystem;
    float checkIsGroundedLength = 0.1f;
    bool isGrounded = false;
    bool waterPhysics = false;
    bool isReadingSign = false;
    engine::Vector2 previousSize;
    engine::Ref<engine::GameObject> currentSignBar;
    int maxJumps = 2;
    int jumpCount = 2;
    bool isBreaking = false;
    engine::Vector2 lastPosition;
    float fallMultiplier = 2.5f;
    float lowJumpMultiplier = 2.0f;
    float trailDelay = 0.02f;
    double nextTrailTime = 0;
    float deepseaIdleDelay = 0.1f, flameIdleDelay = 0.08f, celestialIdleDelay = 0.15f,
          lightningIdleDelay = 0.08f, legendaryIdleDelay = 0.15f;
    double nextDeepseaIdleTime = 0, nextFlameIdleTime = 0, nextCelestialIdleTime = 0,
           nextLightningIdleTime = 0, nextLegendaryIdleTime = 0;
    engine::Ref<engine::BoxCollider2D> playerCol;
    // Wings item id to the jumps they allow before landing.
    static inline const std::map<int, int> specialWings{{524, 4}, {313, 3},  {379, 5},
                                                        {398, 5}, {399, 10}, {401, 5}};
    static constexpr float kFallLimit = -15.0f;
    static constexpr float kPlatformTolerance = 0.05f;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

    void Jump() override;
    void Move(engine::Vector2 _velocity);
    void StopBreaking() { isBreaking = false; }
    // Sets isBreaking and (re)schedules StopBreaking 0.3 s from now.
    void KeepBreaking();
    void UpdatePlatforms();

    // LocalMovement (the on-screen controls).
    bool HasBody() const override;
    bool noClip() const override { return isNoclip; }
    bool inWater() const override { return waterPhysics; }
    float movementSpeed() const override { return movementSpeed_; }
    float verticalSpeed() const override;
    void Move(float horizontal, float vertical) override { Move(engine::Vector2{horizontal, vertical}); }

private:
    bool ProbeGround();
    void UpdateMedium();
    void UpdateSignBar();
    void ChooseAnimation(float h);
    void ApplyMotion(float h);
    void ReportScale();
    bool ReportPosition();
    void ItemTrails(bool moving);
    void ShowSignBar(engine::Vector2 tile, float lift, const std::string& text);
    void HideSignBar();

    // The on-screen controls reach this controller while it lives.
    engine::Connection movementLink_;
};

}  // namespace tessera
