/*
 * Spawns the particles of worn and wielded items: bubbles, flames, gold sparks, shed wing pictures
 * and a cyan trail. Five of the effects are AuraKind systems whose static spawn functions fetch
 * their system with Get(), roll random positions, speeds and sizes, and hand each particle to
 * AuraSystem::Emit. The gold trail instead builds one object per particle, which GoldTrailParticle
 * moves, fades, shrinks and destroys. Those particles share goldTrailLive, which Awake raises,
 * OnDestroy lowers and Spawn reads to hold the cap.
 */
#include "effects/AuraSystems.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace tessera {

using effects::Count;
using effects::U;

namespace {

constexpr AuraRule kDeepseaRule{0.97f, -0.02f, 0.9f, false};
constexpr AuraRule kFlameRule{0.97f, -0.02f, 1.1f, false};
constexpr AuraRule kGoldRule{0.999f, 0.0f, 0.9f, false};
constexpr AuraRule kWingRule{0.97f, -0.3f, 1.3f, true};
// Not handed to an AuraKind like the rules above: GoldTrailParticle::Update reads its damping,
// drift and fade directly.
constexpr AuraRule kGoldTrailRule{0.93f, -0.05f, 0.9f, false};

// The deep sea's cyan, which the gold trail also uses.
constexpr std::array<engine::Color, 6> kDeepsea{
    {{0, 1, 1}, {0.2f, 1, 1}, {0, 0.9f, 1}, {0.4f, 1, 1}, {1, 1, 1}, {0, 1, 0.8f}}};
constexpr std::array<engine::Color, 6> kFlame{
    {{1, 0.1f, 0}, {1, 0.3f, 0}, {1, 0.5f, 0}, {1, 0.7f, 0}, {1, 0.9f, 0.1f}, {1, 1, 1}}};
constexpr std::array<engine::Color, 6> kGold{
    {{1, 1, 0.3f}, {1, 0.9f, 0}, {1, 0.75f, 0}, {1, 1, 0.8f}, {1, 0.85f, 0.1f}, {1, 1, 1}}};

// Works on a copy, so the palette entry passed in keeps its own alpha.
engine::Color WithAlpha(engine::Color c, float a) {
    c.a = a;
    return c;
}

// Number of GoldTrailParticle components between Awake and OnDestroy. It is a plain int without a
// lock, so everything that touches it must stay on one thread.
int goldTrailLive = 0;

// One feather or bloom at `position`.
template <typename System>
void Shed(System& system, engine::Vector2 position, float minSpeed, float maxSpeed, float minSize,
          float maxSize) {
    const engine::Vector2 at{position.x + U(-0.4f, 0.4f), position.y + U(-0.3f, 0.3f)};
    // The heading comes from the full circle, so a piece may also start sideways or downwards.
    const engine::Vector2 v = effects::AtAngle(U(0.0f, 360.0f), U(minSpeed, maxSpeed));
    AuraParticle& p =
        system.AuraSystem::Emit(at, v, U(minSize, maxSize), U(1.2f, 2.2f), engine::Color::white(),
                                effects::Order::kFeathers, U(0.0f, 360.0f));
    p.rotationSpeed = U(-120.0f, 120.0f);
}

}  // namespace

// --- deep sea ---

DeepseaParticleSystem::DeepseaParticleSystem() : AuraKind(kDeepseaRule, true) {}

// Sideways speed stays within 0.3 either way and the upward speed comes from the caller. Both
// callers pass positive ranges, so every bubble starts out rising.
void DeepseaParticleSystem::Puff(engine::Vector2 position, int count, float minSpeed, float maxSpeed,
                                 float minSize, float maxSize) {
    for (int i = 0; i < count; ++i) {
        const engine::Vector2 at{position.x + U(-0.25f, 0.25f), position.y + U(-0.15f, 0.15f)};
        AuraSystem::Emit(at, {U(-0.3f, 0.3f), U(minSpeed, maxSpeed)}, U(minSize, maxSize), U(0.5f, 1.0f),
                         WithAlpha(effects::Pick(kDeepsea), U(0.8f, 1.0f)), effects::Order::kAura);
    }
}

void DeepseaParticleSystem::SpawnIdle(engine::Vector2 position) {
    Get().Puff(position, Count(5, 9), 0.4f, 0.8f, 0.5f, 0.9f);
}

// Differs from the idle look only in numbers: 9 to 14 bubbles instead of 5 to 9, with faster and
// larger ranges.
void DeepseaParticleSystem::SpawnTrail(engine::Vector2 position) {
    Get().Puff(position, Count(9, 14), 0.7f, 1.6f, 0.55f, 1.0f);
}

// --- flames ---

FlameParticleSystem::FlameParticleSystem() : AuraKind(kFlameRule, true) {}

// Both looks share the count of 5 to 8 and differ only in speed and size. The vertical offset is
// never negative, so no flame starts below the given point.
void FlameParticleSystem::Lick(engine::Vector2 position, float minSpeed, float maxSpeed, float minSize,
                               float maxSize) {
    const int count = Count(5, 8);
    for (int i = 0; i < count; ++i) {
        const engine::Vector2 at{position.x + U(-0.2f, 0.2f), position.y + U(0.0f, 0.15f)};
        AuraSystem::Emit(at, {U(-0.7f, 0.7f), U(minSpeed, maxSpeed)}, U(minSize, maxSize), U(0.6f, 1.2f),
                         WithAlpha(effects::Pick(kFlame), U(0.85f, 1.0f)), effects::Order::kFlames);
    }
}

void FlameParticleSystem::SpawnIdle(engine::Vector2 position) {
    Get().Lick(position, 0.4f, 0.8f, 0.3f, 0.55f);
}

void FlameParticleSystem::SpawnTrail(engine::Vector2 position) {
    Get().Lick(position, 0.5f, 1.2f, 0.35f, 0.65f);
}

// --- gold sparks ---

GoldParticleSystem::GoldParticleSystem() : AuraKind(kGoldRule, true) {}

// Sprays a narrow cone from `origin` toward the click. The click gives only the direction; its
// distance does not change the speed.
void GoldParticleSystem::Spawn(engine::Vector2 origin, engine::Vector2 clickPosition) {
    GoldParticleSystem& system = Get();
    const engine::Vector2 d = (clickPosition - origin).normalized();
    // The aim turned a quarter counter-clockwise: (1, 0) gives (0, 1).
    const engine::Vector2 across{-d.y, d.x};
    auto emit = [&](float minSize, float maxSize, float alpha, int order, bool glow) {
        // With the aim at (1, 0), the widest result is (0.95, 0.06), about 3.6 degrees off.
        // Normalizing afterwards keeps the jitter from altering the speed, which stays within 1.5
        // to 3.0.
        engine::Vector2 dir = d * U(0.95f, 1.0f) + across * U(-0.06f, 0.06f);
        dir = dir.normalized();
        const engine::Vector2 at{origin.x + U(-0.08f, 0.08f), origin.y + U(-0.05f, 0.08f)};
        AuraParticle& p = system.AuraSystem::Emit(at, dir * U(1.5f, 3.0f), U(minSize, maxSize), U(1.5f, 2.5f),
                                                  WithAlpha(effects::Pick(kGold), alpha), order);
        p.isGlow = glow;
    };
    const int sparks = Count(20, 29);
    for (int i = 0; i < sparks; ++i)
        emit(0.35f, 0.6f, 1.0f, effects::Order::kGoldSparks, false);
    // The twelve glows are larger and fainter than the sparks, and their lower drawing order puts
    // them behind.
    for (int i = 0; i < 12; ++i)
        emit(0.7f, 1.2f, 0.7f, effects::Order::kAura, true);
}

// --- wings ---

CelestialWingSystem::CelestialWingSystem() : AuraKind(kWingRule, false) {}

std::shared_ptr<engine::Sprite> CelestialWingSystem::ParticleSprite() const {
    return effects::Picture("Images/Textures/feather");
}

void CelestialWingSystem::SpawnIdle(engine::Vector2 position) {
    Shed(Get(), position, 0.8f, 1.6f, 0.8f, 1.4f);
}

// Sheds two or three feathers per call, where the idle form sheds one.
void CelestialWingSystem::SpawnTrail(engine::Vector2 position) {
    CelestialWingSystem& system = Get();
    const int count = Count(2, 3);
    for (int i = 0; i < count; ++i)
        Shed(system, position, 1.0f, 2.2f, 0.9f, 1.6f);
}

LegendaryWingSystem::LegendaryWingSystem() : AuraKind(kWingRule, false) {}

std::shared_ptr<engine::Sprite> LegendaryWingSystem::ParticleSprite() const {
    return effects::Picture("Images/Textures/bloom");
}

// Uses the same ranges as CelestialWingSystem::SpawnIdle, as the trail forms do with each other;
// change both classes together to keep their motion alike.
void LegendaryWingSystem::SpawnIdle(engine::Vector2 position) {
    Shed(Get(), position, 0.8f, 1.6f, 0.8f, 1.4f);
}

void LegendaryWingSystem::SpawnTrail(engine::Vector2 position) {
    LegendaryWingSystem& system = Get();
    const int count = Count(2, 3);
    for (int i = 0; i < count; ++i)
        Shed(system, position, 1.0f, 2.2f, 0.9f, 1.6f);
}

// --- gold trail ---

void GoldTrailSystem::Spawn(engine::Vector2 position) {
    const int count = Count(8, 13);
    // The cap is tested again before each particle, so a puff that reaches it midway is cut short.
    for (int i = 0; i < count && goldTrailLive < kMaxLive; ++i) {
        const engine::Vector2 at{position.x + U(-0.3f, 0.3f), position.y + U(-0.15f, 0.15f)};
        const float size = U(0.35f, 0.6f);
        engine::SpriteRenderer* sr = effects::MakeSprite(
            "GoldTrail", effects::Container(), at, effects::SoftCircle24(), effects::Order::kAura,
            WithAlpha(effects::Pick(kDeepsea), U(0.6f, 1.0f)), true);
        sr->transform()->SetLocalScale({size, size, 1.0f});
        // Added after MakeSprite has attached the renderer, because Awake looks that renderer up
        // on the same object.
        auto* p = sr->gameObject()->AddComponent<GoldTrailParticle>();
        p->velocity = {U(-0.25f, 0.25f), U(0.4f, 1.0f)};
        // Both fields start equal so that the remaining share in Update begins at 1.
        p->lifetime = p->maxLifetime = U(0.5f, 1.0f);
        p->size = size;
    }
}

int GoldTrailSystem::liveCount() {
    return goldTrailLive;
}

void GoldTrailParticle::Awake() {
    sr = GetComponent<engine::SpriteRenderer>();
    ++goldTrailLive;
}

void GoldTrailParticle::OnDestroy() {
    --goldTrailLive;
}

// Runs one step of motion, then derives alpha and scale from the remaining share of life, and only
// then ages the particle.
void GoldTrailParticle::Update() {
    const float dt = engine::Time::deltaTime;
    // Falls from 1 to 0 over the particle's life. The test avoids dividing by zero when no
    // lifetime was set.
    const float r = maxLifetime > 0.0f ? lifetime / maxLifetime : 0.0f;
    engine::Transform* t = transform();
    const engine::Vector3 p = t->position();
    t->SetPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
    velocity = velocity * kGoldTrailRule.damping;
    velocity.y += kGoldTrailRule.drift * dt;
    if (engine::SpriteRenderer* renderer = sr.Get())
        renderer->color.a = std::clamp(r * kGoldTrailRule.fade, 0.0f, 1.0f);
    // The square root holds the size up early and shrinks it quickly at the end: with a quarter of
    // the life left, a particle of size 0.6 is still 0.3 wide in scale. The max keeps a negative
    // share out of the root.
    const float s = std::sqrt(std::max(r, 0.0f)) * size;
    t->SetLocalScale({s, s, 1.0f});
    lifetime -= dt;
    if (lifetime <= 0.0f) {
        // SetEnabled is called on this component after Destroy, so Destroy must not free it on the
        // spot.
        engine::Destroy(gameObject());
        SetEnabled(false);
    }
}

}  // namespace tessera
