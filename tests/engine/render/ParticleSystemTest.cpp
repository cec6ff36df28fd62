#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

namespace tessera::test {
namespace {

using engine::ParticleSystem;

class ParticleSystemTest : public RenderFixture {
protected:
    ParticleSystem* Make(engine::Vector3 at = {0, 0, 0}) {
        engine::Random::InitState(7);
        auto* go = engine::GameObject::Create("particles");
        go->transform()->SetPosition(at);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->Stop(true);
        ps->rateOverTime = 0;
        return ps;
    }
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndInBurstsAndParticlesDieAtTheirLifetime) {
    auto* ps = Make();
    ps->rateOverTime = 10;
    ps->startLifetimeMin = ps->startLifetimeMax = 0.55f;
    ps->bursts = {{0.3f, 5}, {0.0f, 3}};
    ps->duration = 10;
    ps->Play();
    ps->Simulate(0.05f);
    EXPECT_EQ(ps->particleCount(), 3) << "the burst at 0 fires on the first step";
    for (int i = 0; i < 5; ++i)
        ps->Simulate(0.05f);  // t = 0.3
    EXPECT_EQ(ps->particleCount(), 3 + 3 + 5);
    for (int i = 0; i < 6; ++i)
        ps->Simulate(0.05f);  // t = 0.6: the first burst is gone
    EXPECT_EQ(ps->particleCount(), 6 + 5);
    ps->Stop();
    for (int i = 0; i < 12; ++i)
        ps->Simulate(0.05f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, ClearRemovesEverythingAndAFullPoolDropsNewParticles) {
    auto* ps = Make();
    ps->maxParticles = 4;
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 4);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, LocalParticlesMoveWithTheEmitterWorldParticlesStay) {
    auto* local = Make();
    auto* world = Make();
    world->simulationSpace = ParticleSystem::SimulationSpace::World;
    for (auto* ps : {local, world}) {
        ps->startSpeedMin = ps->startSpeedMax = 0;
        ps->startLifetimeMin = ps->startLifetimeMax = 10;
        ps->Emit(1);
    }
    local->transform()->SetPosition({5, 0, 0});
    world->transform()->SetPosition({5, 0, 0});
    local->Simulate(0.1f);
    world->Simulate(0.1f);
    EXPECT_NEAR(local->worldBounds().center().x, 5, 1e-3f);
    EXPECT_NEAR(world->worldBounds().center().x, 0, 1e-3f);
}

TEST_F(ParticleSystemTest, GravityModifierPullsParticlesDown) {
    auto* ps = Make();
    ps->startSpeedMin = ps->startSpeedMax = 0;
    ps->startLifetimeMin = ps->startLifetimeMax = 10;
    ps->gravityModifier = 1;
    ps->Emit(1);
    for (int i = 0; i < 10; ++i)
        ps->Simulate(0.1f);
    // Semi-implicit Euler over 1 s at g = 9.81: 9.81 * 0.1^2 * (1 + ... + 10) = 5.4 units.
    EXPECT_NEAR(ps->worldBounds().center().y, -9.81f * 0.01f * 55.0f, 1e-2f);
}

TEST_F(ParticleSystemTest, DrawsAdditiveParticlesWithColourOverLife) {
    auto* ps = Make();
    ps->startSpeedMin = ps->startSpeedMax = 0;
    ps->startLifetimeMin = ps->startLifetimeMax = 1;
    ps->startSizeMin = ps->startSizeMax = 2;
    ps->startColor = engine::Color(0, 1, 0, 1);
    ps->colorOverLifetimeStart = engine::Color(1, 1, 1, 1);
    ps->colorOverLifetimeEnd = engine::Color(1, 1, 1, 0);
    ps->SetMaterial(engine::Material::Find("Particles/Additive"));
    ps->Emit(1);
    ps->Simulate(0.5f);
    Frame();
    // The disc centre is fully opaque in the texture; at half life the colour alpha is 0.5.
    Rgb centre = At(100, 50);
    EXPECT_EQ(centre.r, 0);
    EXPECT_GT(centre.g, 90);
    EXPECT_LT(centre.g, 140);
    EXPECT_EQ(At(100, 20).g, 0) << "nothing beyond the particle's size";
}

TEST_F(ParticleSystemTest, TrailsDrawBehindMovingParticles) {
    auto* ps = Make();
    ps->trailsEnabled = true;
    ps->trailWidth = 1;
    ps->shapeAngle = 0;
    ps->startSpeedMin = ps->startSpeedMax = 20;  // straight up, 20 units per second
    ps->startLifetimeMin = ps->startLifetimeMax = 10;
    ps->startSizeMin = ps->startSizeMax = 0.5f;
    ps->Emit(1);
    for (int i = 0; i < 3; ++i)
        ps->Simulate(0.05f);  // now at y = 3, trail back to y = 0
    Frame();
    EXPECT_GT(At(100, 40).r, 0) << "trail between the start and the particle";
    EXPECT_EQ(At(120, 40).r, 0);
}

}  // namespace
}  // namespace tessera::test
