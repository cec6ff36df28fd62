/*
 * Flies a bullet sprite in a straight line at constant speed, shedding particles each frame, and
 * bursts at the target. `Spawn` creates the object and fills in its target, and `Update` then
 * drives it until arrival, when it calls `SpawnImpact` and destroys the object. The `_arrived`
 * flag makes that ending happen once. The impact, idle and moving effects are static and only emit
 * loose particles, so they need no bullet and do not add to the live count that limits `Spawn`.
 */
#include "effects/LightningBulletProjectile.h"

#include "effects/EffectKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace tessera {

using effects::U;

const std::array<engine::Color, 5> LightningBulletProjectile::lightningColors{
    {{0.5f, 0.8f, 1, 1}, {0.7f, 0.9f, 1, 1}, {1, 1, 1, 1}, {0.3f, 0.7f, 1, 1}, {0.8f, 1, 1, 1}}};

void LightningBulletProjectile::Spawn(engine::Vector2 origin, engine::Vector2 target) {
    // The cap is tested before the sprite is made. Testing later would leave a sprite in the scene
    // with no component to move or remove it.
    if (Full()) return;
    engine::SpriteRenderer* sr =
        effects::MakeSprite("LightningBullet", nullptr, origin, effects::SoftCircle(),
                            effects::Order::kLargeProjectile, engine::Color::white(), true);
    auto* bullet = sr->gameObject()->AddComponent<LightningBulletProjectile>();
    bullet->_target = target;
    bullet->_speed = kSpeed;
    bullet->_sr = sr;
}

void LightningBulletProjectile::Update() {
    if (_arrived) return;
    const engine::Vector3 p = transform()->position();
    const engine::Vector2 here{p.x, p.y};
    // Particles are shed at the position before the move, so the trail begins at the origin
    // itself. There is one trail particle per frame and a zap in about 40 percent of frames.
    SpawnTrailParticle(here);
    if (engine::Random::value() > 0.6f) SpawnZap(here);
    // At speed 35 and 60 frames per second a step is about 0.58, well over the arrival distance of
    // 0.15. The bullet therefore relies on `MoveToward` stopping at the target; a plain addition
    // of the step could jump over it again and again.
    const engine::Vector2 next = effects::MoveToward(here, _target, _speed * engine::Time::deltaTime);
    transform()->SetPosition({next.x, next.y, p.z});
    if ((_target - next).magnitude() < kArriveDistance) {
        _arrived = true;
        // Bursts at the exact target rather than at the bullet, which may still be up to 0.15
        // away.
        SpawnImpact(_target);
        engine::Destroy(gameObject());
    }
}

void LightningBulletProjectile::SpawnTrailParticle(engine::Vector2 at) {
    const engine::Vector2 pos{at.x + U(-0.08f, 0.08f), at.y + U(-0.08f, 0.08f)};
    effects::Burst("LightningTrail", pos, U(0.5f, 1.0f), effects::Order::kItemProjectile,
                   effects::Pick(lightningColors), {U(-0.3f, 0.3f), U(-0.3f, 0.3f)}, U(0.25f, 0.5f));
}

void LightningBulletProjectile::SpawnZap(engine::Vector2 at) {
    const float s = U(0.08f, 0.18f);
    effects::Burst("LightningZap", at, s, effects::Order::kFlames, {0.6f, 0.9f, 1, 1},
                   effects::AtAngle(U(0.0f, 360.0f), U(1.0f, 4.0f)), U(0.05f, 0.12f));
}

// Layers three parts: 35 scattered sparks, two rings, and four larger cores drawn at the core
// order. The cores get no velocity, so they stay as a glow in the middle.
void LightningBulletProjectile::SpawnImpact(engine::Vector2 target) {
    for (int i = 0; i < 35; ++i) {
        const engine::Vector2 pos{target.x + U(-0.2f, 0.2f), target.y + U(-0.2f, 0.2f)};
        const float s = U(0.6f, 1.4f);
        effects::Burst("LightningBurst", pos, s, effects::Order::kLargeProjectile,
                       effects::Pick(lightningColors), effects::AtAngle(U(0.0f, 360.0f), U(6.0f, 16.0f)),
                       U(0.3f, 0.6f));
    }
    effects::Ring("LightningRing", target, 14, 16.0f, 0.25f, 0.05f, 0.28f, effects::Order::kItemProjectile,
                  {1, 1, 1, 1});
    effects::Ring("LightningRing", target, 20, 10.0f, 0.4f, 0.05f, 0.42f, effects::Order::kItemProjectile,
                  {0.4f, 0.8f, 1, 1});
    const engine::Color cores[4] = {{1, 1, 1, 1}, {0.7f, 0.9f, 1, 1}, {0.4f, 0.8f, 1, 1}, {1, 1, 1, 1}};
    for (const engine::Color& c : cores) {
        const engine::Vector2 pos{target.x + U(-0.1f, 0.1f), target.y + U(-0.1f, 0.1f)};
        effects::Burst("LightningCore", pos, U(1.0f, 2.0f), effects::Order::kCore, c, {}, U(0.1f, 0.2f));
    }
}

void LightningBulletProjectile::SpawnIdleEffect(engine::Vector2 position) {
    const int count = engine::Random::Range(3, 6);
    for (int i = 0; i < count; ++i) {
        const engine::Vector2 pos{position.x + U(-0.3f, 0.3f), position.y + U(-0.2f, 0.2f)};
        effects::Burst("LightningIdle", pos, U(0.6f, 1.2f), effects::Order::kAura,
                       effects::Pick(lightningColors), effects::AtAngle(U(0.0f, 360.0f), U(1.0f, 3.0f)),
                       U(0.3f, 0.6f));
    }
}

// The moving counterpart of `SpawnIdleEffect`: more particles per call, and larger, faster and
// longer-lived ones.
void LightningBulletProjectile::SpawnTrailEffect(engine::Vector2 position) {
    const int count = engine::Random::Range(8, 14);
    for (int i = 0; i < count; ++i) {
        const engine::Vector2 pos{position.x + U(-0.25f, 0.25f), position.y + U(-0.2f, 0.2f)};
        effects::Burst("LightningTrailMove", pos, U(0.8f, 1.6f), effects::Order::kAura,
                       effects::Pick(lightningColors), effects::AtAngle(U(0.0f, 360.0f), U(1.5f, 4.0f)),
                       U(0.35f, 0.65f));
    }
}

}  // namespace tessera
