#pragma once

#include "effects/Flight.h"
#include "engine/core/Routine.h"

namespace tessera {

// The deep-sea trident: thrown spinning, it bursts into bubbles.
class TridentProjectile : public Flight<TridentProjectile> {
public:
    static void Spawn(engine::Vector2 origin, engine::Vector2 target);
    void Arrive();
};

// The colossal sword falls from above the click and lands in flames.
class ColossalSwordProjectile : public Flight<ColossalSwordProjectile> {
public:
    static void Spawn(engine::Vector2 clickPos);
    void Arrive();
};

// The void scythe falls turning from high above and tears open a void.
class VoidScytheProjectile : public Flight<VoidScytheProjectile> {
public:
    static void Spawn(engine::Vector2 clickPos);
    void Arrive();
};

// Out to the target, a burst, then back to the thrower's current position;
// gone on reaching the thrower, or at once when the thrower is not (or no
// longer) in the world. The thrower is looked up by id each frame, so a
// thrower that left is never touched.
template <typename Self>
class Boomerang : public Flight<Self> {
public:
    static constexpr float kOutSpeed = 14.0f;
    static constexpr float kBackSpeed = 10.0f;
    static constexpr float kBackGrowth = 15.0f;
    static constexpr float kCatchDistance = 0.3f;

    bool _returning = false;
    bool _done = false;
    int _ownerID = 0;

    void Update() override;
};

class GoldenBoltProjectile : public Boomerang<GoldenBoltProjectile> {
public:
    static void Spawn(engine::Vector2 origin, engine::Vector2 target, int ownerID);
    void Arrive();
};

class PhoenixSickleProjectile : public Boomerang<PhoenixSickleProjectile> {
public:
    static constexpr double kEchoDelay = 0.08;
    static void Spawn(engine::Vector2 origin, engine::Vector2 target, int ownerID);
    void Arrive();

private:
    engine::Routine Echo(engine::Vector2 at);
};

}  // namespace tessera
