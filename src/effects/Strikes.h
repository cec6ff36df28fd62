#pragma once

#include "effects/Projectile.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"
#include "engine/render/SpriteRenderer.h"

namespace tessera {

// The flame sword: an arc of fiery slash points swept from the player toward
// the target, one every kPointInterval, then a fire burst at the target.
class FlameSwordProjectile : public LiveCounted<FlameSwordProjectile> {
public:
    static constexpr int kPoints = 18;
    static constexpr double kPointInterval = 0.018;
    static void Spawn(engine::Vector2 origin, engine::Vector2 target);
    // Slash point i of the arc from `origin` toward `target`.
    static engine::Vector2 ArcPoint(engine::Vector2 origin, engine::Vector2 target, int i);
    // The slash particles of one point at arc parameter t; returns how many.
    static int SlashPoint(engine::Vector2 at, float t);

private:
    engine::Routine Sweep(engine::Vector2 origin, engine::Vector2 target);
};

// The cyber sword: a blade of light that flies to the target and fades there.
class CyberSwordEffect : public LiveCounted<CyberSwordEffect> {
public:
    float startScale = 2.5f;
    float lifetime = 0.35f;
    float elapsed = 0.0f;
    engine::Vector2 _target;
    float _speed = 20.0f;
    bool _arrived = false;
    engine::Ref<engine::SpriteRenderer> _sr;

    static void Spawn(engine::Vector2 origin, engine::Vector2 target);
    void Update() override;
};

// The comet scythe: a spinning void that shrinks into the click, then explodes.
class CometScytheEffect : public LiveCounted<CometScytheEffect> {
public:
    static constexpr float kDuration = 0.45f;
    static void Spawn(engine::Vector2 position);

private:
    engine::Routine Fall(engine::Vector2 at);
};

// The thor hammer: a flickering bolt from the sky onto the click.
class ThorHammerEffect : public LiveCounted<ThorHammerEffect> {
public:
    static constexpr int kFlickers = 3;
    static void Spawn(engine::Vector2 position);
    // How many flickers the running strike has shown.
    int flickers = 0;

private:
    engine::Routine Strike(engine::Vector2 at, engine::Ref<engine::SpriteRenderer> bolt,
                           engine::Ref<engine::SpriteRenderer> glow);
};

}  // namespace tessera
