/*
 * The tests drive a particle system by hand and check it through its live count, its world bounds,
 * its settings or the pixels it draws. Make hands each test a stopped system that emits nothing by
 * itself, so the particles come from what the test then asks for with Emit, a rate or bursts. Time
 * moves in fixed steps through Simulate, which keeps the expected counts and distances computable
 * by hand. The drawing tests go on to Frame and At from the fixture, where one world unit is 10
 * pixels.
 */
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
        // The seed is set on each call, so random choices start from the same state whichever
        // tests ran before.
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
    // The bursts are listed out of time order; the count of 3 after one step shows that the one at
    // 0 does not wait for the one listed before it.
    ps->bursts = {{0.3f, 5}, {0.0f, 3}};
    ps->duration = 10;
    ps->Play();
    ps->Simulate(0.05f);
    EXPECT_EQ(ps->particleCount(), 3) << "the burst at 0 fires on the first step";
    for (int i = 0; i < 5; ++i)
        ps->Simulate(0.05f);  // t = 0.3
    // Burst at 0, then 10 per second over 0.3 s, then the burst at 0.3.
    EXPECT_EQ(ps->particleCount(), 3 + 3 + 5);
    for (int i = 0; i < 6; ++i)
        ps->Simulate(0.05f);  // t = 0.6: the first burst is gone
    // The rate has given 10 * 0.6 = 6 by now, and the oldest of those is still younger than 0.55.
    EXPECT_EQ(ps->particleCount(), 6 + 5);
    ps->Stop();
    // Twelve steps make 0.6 s, longer than the lifetime of 0.55, so even a particle born just
    // before Stop has died.
    for (int i = 0; i < 12; ++i)
        ps->Simulate(0.05f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, ClearRemovesEverythingAndAFullPoolDropsNewParticles) {
    auto* ps = Make();
    ps->maxParticles = 4;
    // Four of the ten fit the pool and six are dropped. Emit takes effect at once, with no Play or
    // Simulate.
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
        // With no speed and a long life, only the choice of space can tell the two particles
        // apart.
        ps->startSpeedMin = ps->startSpeedMax = 0;
        ps->startLifetimeMin = ps->startLifetimeMax = 10;
        ps->Emit(1);
    }
    // The emitters move after Emit, so both particles were born at x = 0.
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
    // Velocity changes before position, so step n falls 9.81 * 0.1 * n * 0.1. The exact 9.81 / 2 =
    // 4.905 would miss the tolerance of 0.01.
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
    // Two units are 20 pixels, so the particle spans about rows 40 to 60 and the probe at row 20
    // lies well above it.
    ps->startSizeMin = ps->startSizeMax = 2;
    ps->startColor = engine::Color(0, 1, 0, 1);
    ps->colorOverLifetime = {engine::Color(1, 1, 1, 1), engine::Color(1, 1, 1, 0)};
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
    // Row 40 is y = 1, clear of the particle itself at y = 3 (row 20). The trail is one unit wide,
    // about columns 95 to 105, so column 120 misses it.
    EXPECT_GT(At(100, 40).r, 0) << "trail between the start and the particle";
    EXPECT_EQ(At(120, 40).r, 0);
}

TEST_F(ParticleSystemTest, ColourGradientInterpolatesBetweenEvenlySpacedKeys) {
    auto* ps = Make();
    ps->colorOverLifetime = {engine::Color(1, 0, 0, 1), engine::Color(0, 1, 0, 1), engine::Color(0, 0, 1, 0)};
    EXPECT_EQ(ps->ColorAt(0), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(ps->ColorAt(0.5f), engine::Color(0, 1, 0, 1));
    // Three keys sit at 0, 0.5 and 1, so 0.75 is halfway between the last two. Times past 1 hold
    // the last key.
    EXPECT_EQ(ps->ColorAt(0.75f), engine::Color(0, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(ps->ColorAt(2), engine::Color(0, 0, 1, 0));
}

TEST_F(ParticleSystemTest, ConfiguresFromADataDescription) {
    auto* ps = Make();
    std::string asked;
    auto marker = Square(engine::Color::red());
    // The description mixes single numbers with [min, max] pairs and plants one malformed colour
    // key (7) and one malformed burst (["x", 1]) among good ones.
    ps->Configure(
        R"({"sprite": "Images/Textures/sparkle", "material": "Particles/Additive", "emissionRate": 14,
                      "maxParticles": 60, "lifetime": [0.6, 1.2], "startSpeed": 0.5, "startSize": [0.12, 0.28],
                      "gravityModifier": -0.05, "simulationSpace": "world",
                      "shape": {"type": "box", "size": [1.2, 0.6]},
                      "colorOverLifetime": ["#FFF6C8FF", "#FFB04000", 7], "sizeOverLifetime": [1.0, 0.3],
                      "bursts": [[0, 5], ["x", 1]], "sortingOrder": 1998, "trails": true})",
        [&](const std::string& path) {
            asked = path;
            return marker;
        });
    EXPECT_EQ(asked, "Images/Textures/sparkle");
    EXPECT_EQ(ps->sprite, marker);
    EXPECT_EQ(ps->blendMode(), engine::BlendMode::Additive);
    EXPECT_EQ(ps->rateOverTime, 14);
    EXPECT_EQ(ps->maxParticles, 60);
    EXPECT_FLOAT_EQ(ps->startLifetimeMin, 0.6f);
    EXPECT_FLOAT_EQ(ps->startLifetimeMax, 1.2f);
    // A single number sets both ends of the range.
    EXPECT_FLOAT_EQ(ps->startSpeedMin, 0.5f);
    EXPECT_FLOAT_EQ(ps->startSpeedMax, 0.5f);
    EXPECT_FLOAT_EQ(ps->gravityModifier, -0.05f);
    EXPECT_EQ(ps->simulationSpace, ParticleSystem::SimulationSpace::World);
    EXPECT_EQ(ps->shapeBox, engine::Vector2(1.2f, 0.6f));
    EXPECT_EQ(ps->colorOverLifetime.size(), 2u) << "the malformed key is skipped";
    EXPECT_FLOAT_EQ(ps->sizeOverLifetimeEnd, 0.3f);
    // ASSERT stops the test here if the list is empty, before bursts[0] is read.
    ASSERT_EQ(ps->bursts.size(), 1u);
    EXPECT_EQ(ps->bursts[0].count, 5);
    EXPECT_EQ(ps->sortingOrder, 1998);
    EXPECT_TRUE(ps->trailsEnabled);

    ps->Configure("not json at all");
    EXPECT_EQ(ps->maxParticles, 60) << "bad input changes nothing";
}

}  // namespace
}  // namespace tessera::test
