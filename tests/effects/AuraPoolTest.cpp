#include <set>

#include "EffectsFixture.h"
#include "effects/AuraSystems.h"

// The pooled aura particles: reuse, the cap, and the per-frame rule.

namespace tessera::test {
namespace {

class AuraPool : public EffectsFixture {};

TEST_F(AuraPool, RetiredParticlesAreReusedFirstInPoolOrder) {
    DeepseaParticleSystem::SpawnIdle({1.0f, 1.0f});
    DeepseaParticleSystem& pool = *DeepseaParticleSystem::instance;
    EXPECT_EQ(pool.transform()->parent(), container->transform());
    const size_t made = pool.particles.size();
    ASSERT_EQ(pool.liveCount(), made);
    // Lifetimes are at most a second: all retire, hidden, none destroyed.
    Frames(51);
    EXPECT_EQ(pool.liveCount(), 0u);
    EXPECT_EQ(pool.particles.size(), made);
    EXPECT_EQ(CountNamed("P"), 0u);
    for (const AuraParticle& p : pool.particles)
        EXPECT_TRUE(p.go);

    // The next request takes the hidden ones, from the front, before growing.
    pool.Emit({0, 0}, {}, 1.0f, 1.0f, engine::Color::white(), 1999);
    EXPECT_TRUE(pool.particles[0].active);
    EXPECT_EQ(pool.particles.size(), made);
    EXPECT_EQ(CountNamed("P"), 1u);
}

TEST_F(AuraPool, AFullPoolGrowsByOneUntilItsCapThenRestartsItsOldestParticle) {
    FlameParticleSystem::SpawnIdle({0.0f, 0.0f});
    FlameParticleSystem& pool = *FlameParticleSystem::instance;
    Frames(70);
    ASSERT_EQ(pool.liveCount(), 0u);
    pool.capacity = 10;
    for (int i = 0; i < 10; ++i)
        pool.Emit({static_cast<float>(i), 0}, {}, 1.0f, 5.0f, engine::Color::white(), 2001);
    ASSERT_EQ(pool.particles.size(), 10u);
    ASSERT_EQ(pool.liveCount(), 10u);
    // Under the cap a full pool grows.
    pool.capacity = 11;
    pool.Emit({20, 0}, {}, 1.0f, 5.0f, engine::Color::white(), 2001);
    EXPECT_EQ(pool.particles.size(), 11u);
    // At the cap the oldest live particle (the first started, at x = 0) starts again.
    const engine::GameObject* oldest = nullptr;
    for (const AuraParticle& p : pool.particles) {
        if (At(p.go.Get()).x == 0.0f) oldest = p.go.Get();
    }
    ASSERT_NE(oldest, nullptr);
    AuraParticle& again = pool.Emit({50, 50}, {}, 1.0f, 5.0f, engine::Color::white(), 2001);
    EXPECT_EQ(again.go.Get(), oldest);
    EXPECT_EQ(pool.particles.size(), 11u);
    EXPECT_EQ(pool.liveCount(), 11u);
    // Then the next oldest, and so on: a flood never adds objects.
    for (int i = 0; i < 1000; ++i)
        pool.Emit({60, 60}, {}, 1.0f, 5.0f, engine::Color::white(), 2001);
    EXPECT_EQ(pool.particles.size(), 11u);
    EXPECT_EQ(pool.liveCount(), 11u);
    EXPECT_EQ(CountNamed("P"), 11u);
}

TEST_F(AuraPool, TheDefaultCapHoldsAgainstAStreamOfRequests) {
    for (int frame = 0; frame < 300; ++frame) {
        for (int i = 0; i < 10; ++i)
            CelestialWingSystem::SpawnTrail({0.0f, 0.0f});
        Frames(1);
    }
    EXPECT_EQ(CelestialWingSystem::instance->particles.size(), AuraSystem::kDefaultCapacity);
    EXPECT_LE(CelestialWingSystem::instance->liveCount(), AuraSystem::kDefaultCapacity);
}

TEST_F(AuraPool, ALiveParticleMovesDampsDriftsFadesAndShrinksByItsKindsRule) {
    DeepseaParticleSystem::SpawnIdle({0.0f, 0.0f});
    DeepseaParticleSystem& pool = *DeepseaParticleSystem::instance;
    Frames(60);
    AuraParticle& p = pool.Emit({1.0f, 1.0f}, {1.0f, 2.0f}, 0.8f, 1.0f, engine::Color::white(), 1999);
    engine::GameObject* go = p.go.Get();
    Frames(1);
    // r = 1 before the step: moved by the old velocity; then damped by 0.97
    // and drifted by -0.02 per second; alpha 0.9 and the full size.
    EXPECT_NEAR(At(go).x, 1.0f + 0.02f, 1e-5f);
    EXPECT_NEAR(At(go).y, 1.0f + 0.04f, 1e-5f);
    EXPECT_NEAR(p.velocity.x, 0.97f, 1e-5f);
    EXPECT_NEAR(p.velocity.y, 2.0f * 0.97f - 0.02f * 0.02f, 1e-5f);
    EXPECT_NEAR(p.sr->color.a, 0.9f, 1e-5f);
    EXPECT_NEAR(go->transform()->localScale().x, 0.8f, 1e-5f);
    EXPECT_NEAR(p.lifetime, 0.98f, 1e-5f);
    Frames(1);
    // r = 0.98: the scale follows its square root.
    EXPECT_NEAR(go->transform()->localScale().x, std::sqrt(0.98f) * 0.8f, 1e-4f);
    EXPECT_NEAR(p.sr->color.a, 0.98f * 0.9f, 1e-4f);
}

TEST_F(AuraPool, TheGoldSprayGoesTowardTheClickWithItsGlowBehind) {
    GoldParticleSystem::Spawn({0.0f, 0.0f}, {10.0f, 0.0f});
    GoldParticleSystem& pool = *GoldParticleSystem::instance;
    int glow = 0;
    for (const AuraParticle& p : pool.particles) {
        EXPECT_GT(p.velocity.x, 1.5f * 0.95f);
        EXPECT_LE(std::fabs(p.velocity.y / p.velocity.x), 0.07f);
        glow += p.isGlow;
        EXPECT_EQ(p.sr->sortingOrder, p.isGlow ? 1999 : 2000);
    }
    EXPECT_EQ(glow, 12);
    EXPECT_GE(pool.particles.size(), 32u);
    EXPECT_LE(pool.particles.size(), 41u);
}

TEST_F(AuraPool, AnInstanceWhoseObjectWentIsMadeAgainOnNextUse) {
    LegendaryWingSystem::SpawnIdle({0.0f, 0.0f});
    ASSERT_NE(LegendaryWingSystem::instance, nullptr);
    engine::Destroy(LegendaryWingSystem::instance->gameObject());
    Frames(1);
    EXPECT_EQ(LegendaryWingSystem::instance, nullptr);
    LegendaryWingSystem::SpawnTrail({0.0f, 0.0f});
    ASSERT_NE(LegendaryWingSystem::instance, nullptr);
    EXPECT_GE(LegendaryWingSystem::instance->liveCount(), 2u);
}

}  // namespace
}  // namespace tessera::test
