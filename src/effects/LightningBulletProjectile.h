#pragma once

#include <array>

#include "effects/Projectile.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/render/SpriteRenderer.h"

namespace tessera {

// The lightning gun: a glowing bullet that sheds a crackling trail on its way
// to the punched tile and bursts there; also the gun's standing and moving
// sparks aura.
class LightningBulletProjectile : public LiveCounted<LightningBulletProjectile> {
public:
    static constexpr float kSpeed = 35.0f;
    static constexpr float kArriveDistance = 0.15f;
    static const std::array<engine::Color, 5> lightningColors;

    engine::Vector2 _target;
    float _speed = kSpeed;
    bool _arrived = false;
    engine::Ref<engine::SpriteRenderer> _sr;

    static void Spawn(engine::Vector2 origin, engine::Vector2 target);
    static void SpawnIdleEffect(engine::Vector2 position);
    static void SpawnTrailEffect(engine::Vector2 position);
    // The burst at the end of a flight.
    static void SpawnImpact(engine::Vector2 target);

    void Update() override;

private:
    static void SpawnTrailParticle(engine::Vector2 at);
    static void SpawnZap(engine::Vector2 at);
};

}  // namespace tessera
