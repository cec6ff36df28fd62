#pragma once

#include "effects/AuraSystem.h"

namespace tessera {

// Rising bubbles of the deep-sea trident's wearer.
class DeepseaParticleSystem : public AuraKind<DeepseaParticleSystem> {
public:
    static constexpr const char* kName = "DeepseaParticleSystem";
    DeepseaParticleSystem();
    static void SpawnIdle(engine::Vector2 position);
    static void SpawnTrail(engine::Vector2 position);

private:
    void Puff(engine::Vector2 position, int count, float minSpeed, float maxSpeed, float minSize,
              float maxSize);
};

// Flames licking up from the blazing hair.
class FlameParticleSystem : public AuraKind<FlameParticleSystem> {
public:
    static constexpr const char* kName = "FlameParticleSystem";
    FlameParticleSystem();
    static void SpawnIdle(engine::Vector2 position);
    static void SpawnTrail(engine::Vector2 position);

private:
    void Lick(engine::Vector2 position, float minSpeed, float maxSpeed, float minSize, float maxSize);
};

// The gauntlet's spray of gold sparks, with a wider glow behind them.
class GoldParticleSystem : public AuraKind<GoldParticleSystem> {
public:
    static constexpr const char* kName = "GoldParticleSystem";
    GoldParticleSystem();
    static void Spawn(engine::Vector2 origin, engine::Vector2 clickPosition);
};

// Feathers shed by the celestial wings.
class CelestialWingSystem : public AuraKind<CelestialWingSystem> {
public:
    static constexpr const char* kName = "CelestialWingSystem";
    CelestialWingSystem();
    static void SpawnIdle(engine::Vector2 position);
    static void SpawnTrail(engine::Vector2 position);

protected:
    std::shared_ptr<engine::Sprite> ParticleSprite() const override;
};

// Blooms shed by the legendary wings: the celestial feathers' motion.
class LegendaryWingSystem : public AuraKind<LegendaryWingSystem> {
public:
    static constexpr const char* kName = "LegendaryWingSystem";
    LegendaryWingSystem();
    static void SpawnIdle(engine::Vector2 position);
    static void SpawnTrail(engine::Vector2 position);

protected:
    std::shared_ptr<engine::Sprite> ParticleSprite() const override;
};

// The golden sneakers' trail: unpooled, each particle its own object that
// destroys itself. At most kMaxLive live at once; requests beyond are dropped.
class GoldTrailSystem {
public:
    static constexpr int kMaxLive = 2048;
    static void Spawn(engine::Vector2 position);
    static int liveCount();
};

// One gold-trail particle: the aura rule on its own object.
class GoldTrailParticle : public engine::Component {
public:
    engine::Vector2 velocity;
    float lifetime = 0.0f;
    float maxLifetime = 0.0f;
    float size = 0.0f;
    engine::Ref<engine::SpriteRenderer> sr;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace tessera
