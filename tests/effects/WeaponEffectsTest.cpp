#include <cmath>
#include <set>
#include <vector>

#include "EffectsFixture.h"
#include "effects/AuraSystems.h"
#include "effects/Projectiles.h"
#include "effects/Strikes.h"
#include "players/Players.h"
#include "world/BlockBurstEffect.h"

// The weapon effects other than the lightning bullet, each through its
// flight and its end.

namespace tessera::test {
namespace {

class WeaponEffects : public EffectsFixture {};

TEST_F(WeaponEffects, AGoldenBoltBurstsAtTheTargetAndFliesBackToItsThrowersCurrentPlace) {
    PlayerManager* owner = AddPlayer(2, {0.0f, 0.0f});
    GoldenBoltProjectile::Spawn({0.0f, 0.0f}, {7.0f, 0.0f}, 2);
    ASSERT_EQ(CountNamed("GoldenBolt"), 1u);
    auto* bolt = Named("GoldenBolt")[0]->GetComponent<GoldenBoltProjectile>();
    // 14 units a second: 0.28 a frame, within 0.15 of 7 after 25 frames.
    Frames(24);
    EXPECT_EQ(CountNamed("GoldBurst"), 0u);
    Frames(1);
    EXPECT_EQ(CountNamed("GoldBurst"), 20u);
    EXPECT_TRUE(bolt->_returning);
    // The thrower walked away meanwhile; the bolt follows it there.
    owner->transform()->SetPosition({3.0f, 4.0f, 0.0f});
    Frames(60);
    EXPECT_EQ(CountNamed("GoldenBolt"), 0u);
}

TEST_F(WeaponEffects, AReturningBoltWhoseThrowerLeftVanishesWithoutTouchingIt) {
    PlayerManager* owner = AddPlayer(2, {0.0f, 0.0f});
    const engine::Ref<engine::GameObject> ownerObject = owner->gameObject();
    PhoenixSickleProjectile::Spawn({0.0f, 0.0f}, {2.8f, 0.0f}, 2);
    GoldenBoltProjectile::Spawn({0.0f, 0.0f}, {20.0f, 0.0f}, 2);
    Frames(10);  // the sickle has burst and is on its way back
    ASSERT_EQ(CountNamed("PhoenixSickle"), 1u);
    ASSERT_TRUE(Named("PhoenixSickle")[0]->GetComponent<PhoenixSickleProjectile>()->_returning);
    const size_t flamesBeforeEcho = CountNamed("FlameBurst");
    EXPECT_EQ(CountNamed("FlameFlash"), 1u);

    // The thrower leaves: its object goes and the table forgets it.
    GameManager::players.erase(2);
    engine::Destroy(owner->gameObject());
    Frames(1);
    ASSERT_FALSE(ownerObject);
    EXPECT_EQ(CountNamed("PhoenixSickle"), 0u);
    // Gone before its echo, so the echo never plays.
    Frames(10);
    EXPECT_EQ(CountNamed("FlameFlash"), 0u);
    EXPECT_LE(CountNamed("FlameBurst"), flamesBeforeEcho);

    // The bolt still out finishes its way, bursts, and vanishes at once.
    Frames(60);
    EXPECT_EQ(CountNamed("GoldenBolt"), 0u);
}

TEST_F(WeaponEffects, ThePhoenixEchoFollowsItsBurstAfterEightHundredths) {
    AddPlayer(2, {-30.0f, 0.0f});
    PhoenixSickleProjectile::Spawn({0.0f, 0.0f}, {0.0f, 0.0f}, 2);
    Frames(1);
    EXPECT_EQ(CountNamed("FlameFlash"), 1u);
    EXPECT_EQ(CountNamed("Shockwave"), 1u);
    EXPECT_EQ(CountNamed("FlameBurst"), 60u);
    EXPECT_EQ(CountNamed("SmokePuff"), 10u);
    Frames(4);  // 0.08 s
    EXPECT_EQ(CountNamed("FlameBurst"), 60u + 25u);
    // The echo's flash beside the first, which lasts 0.12 s.
    EXPECT_EQ(CountNamed("FlameFlash"), 2u);
    Frames(3);
    EXPECT_EQ(CountNamed("FlameFlash"), 1u);
}

// Steps frames of 0.009 s until the flame sword's impact, collecting each slash
// core where it was made (cores fall afterwards, like every burst particle).
std::vector<engine::Vector2> SweepCores(TestScene& scene) {
    std::set<uint64_t> seen;
    std::vector<engine::Vector2> cores;
    auto collect = [&] {
        for (engine::GameObject* go : EffectsFixture::Named("SlashCore")) {
            if (seen.insert(go->GetInstanceID()).second) cores.push_back(EffectsFixture::At(go));
        }
    };
    collect();
    for (int frames = 0; EffectsFixture::CountNamed("FlameBurst") == 0 && frames < 100; ++frames) {
        scene.Step(1, 0.009);
        collect();
    }
    return cores;
}

TEST_F(WeaponEffects, TheFlameSwordSweepsEighteenPointsThenBurstsAtTheTarget) {
    FlameSwordProjectile::Spawn({0.0f, 0.0f}, {10.0f, 0.0f});
    // The first point comes at once, with 3 slash particles.
    EXPECT_EQ(CountNamed("SlashCore"), 1u);
    EXPECT_EQ(CountNamed("SlashParticle"), 3u);
    const std::vector<engine::Vector2> cores = SweepCores(scene);
    ASSERT_EQ(cores.size(), 18u);
    for (size_t i = 0; i < cores.size(); ++i) {
        const engine::Vector2 want = FlameSwordProjectile::ArcPoint({0, 0}, {10, 0}, static_cast<int>(i));
        EXPECT_NEAR(cores[i].x, want.x, 1e-4f) << i;
        EXPECT_NEAR(cores[i].y, want.y, 1e-4f) << i;
    }
    EXPECT_EQ(CountNamed("FlameBurst"), 30u);
    EXPECT_EQ(CountNamed("FlameRing"), 12u + 16u + 20u);
    EXPECT_EQ(CountNamed("FlameCore"), 4u);
    EXPECT_TRUE(AllNear("FlameCore", {10.0f, 0.0f}, 1e-4f));
    scene.Step(1, 0.009);
    EXPECT_EQ(CountNamed("FlameSwordSlash"), 0u);
    // The arc's ends carry 3 particles each, its middle up to 8.
    EXPECT_EQ(FlameSwordProjectile::SlashPoint({0, 0}, 0.0f), 3);
    EXPECT_EQ(FlameSwordProjectile::SlashPoint({0, 0}, 1.0f), 3);
    EXPECT_EQ(FlameSwordProjectile::SlashPoint({0, 0}, 0.5f), 8);
    // The arc starts 1.5 to the right of the way, bulges 1.5 to its left at
    // the middle and ends 5.5 along it.
    EXPECT_NEAR(FlameSwordProjectile::ArcPoint({0, 0}, {10, 0}, 0).y, -1.5f, 1e-4f);
    EXPECT_NEAR(FlameSwordProjectile::ArcPoint({0, 0}, {10, 0}, 8).y,
                3.0f * std::sin(3.14159265f * 8 / 17) - 1.5f, 1e-4f);
    EXPECT_NEAR(FlameSwordProjectile::ArcPoint({0, 0}, {10, 0}, 17).x, 5.5f, 1e-4f);
}

TEST_F(WeaponEffects, AFlameSwordAtItsOwnOriginPutsEveryPointThereAndStillBursts) {
    FlameSwordProjectile::Spawn({3.0f, 3.0f}, {3.0f, 3.0f});
    const std::vector<engine::Vector2> cores = SweepCores(scene);
    ASSERT_EQ(cores.size(), 18u);
    for (const engine::Vector2& c : cores) {
        EXPECT_NEAR(c.x, 3.0f, 1e-4f);
        EXPECT_NEAR(c.y, 3.0f, 1e-4f);
    }
    EXPECT_EQ(CountNamed("FlameBurst"), 30u);
}

TEST_F(WeaponEffects, TheThorHammerFlickersExactlyThreeTimesThenStrikesTheGround) {
    ThorHammerEffect::Spawn({5.0f, 2.0f});
    ASSERT_EQ(CountNamed("ThorHammer"), 1u);
    auto* hammer = Named("ThorHammer")[0]->GetComponent<ThorHammerEffect>();
    auto* bolt = Named("Bolt")[0]->GetComponent<engine::SpriteRenderer>();
    auto* glow = Named("Glow")[0]->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(bolt->sortingOrder, 2005);
    EXPECT_EQ(glow->sortingOrder, 2004);
    EXPECT_FLOAT_EQ(bolt->color.a, 0.0f);
    int mostFlickers = 0;
    for (int i = 0; i < 200 && CountNamed("ThunderImpact") == 0; ++i) {
        mostFlickers = std::max(mostFlickers, hammer->flickers);
        EXPECT_NEAR(glow->color.a, bolt->color.a * 0.5f, 1e-5f);
        scene.Step(1, 0.005);
    }
    EXPECT_EQ(mostFlickers, 3);
    EXPECT_EQ(CountNamed("ThunderImpact"), 20u);
    EXPECT_EQ(CountNamed("GroundFlash"), 3u);
    EXPECT_TRUE(AllNear("GroundFlash", {5.0f, 2.0f}, 1e-3f));
    for (engine::GameObject* p : Named("ThunderImpact")) {
        // An upward fan: never below 30 degrees under the horizon.
        auto* b = p->GetComponent<BurstParticle>();
        EXPECT_GE(b->velocity.y, -std::sin(30.0f * 3.14159265f / 180.0f) * b->velocity.magnitude() - 1e-3f);
    }
    Frames(1);
    EXPECT_EQ(CountNamed("ThorHammer"), 0u);
}

TEST_F(WeaponEffects, FallingBladesLandOnTheClickAndEndInTheirImpacts) {
    TridentProjectile::Spawn({0.0f, 0.0f}, {3.0f, 0.0f});
    ColossalSwordProjectile::Spawn({10.0f, 0.0f});
    VoidScytheProjectile::Spawn({20.0f, 0.0f});
    CometScytheEffect::Spawn({30.0f, 0.0f});
    Frames(30);  // 0.6 s: every flight is over
    EXPECT_EQ(CountNamed("Trident") + CountNamed("ColossalSword") + CountNamed("VoidScythe") +
                  CountNamed("CometScythe"),
              0u);
    // Trident: three deep-sea bursts; colossal sword: flames; both pooled.
    ASSERT_NE(DeepseaParticleSystem::instance, nullptr);
    EXPECT_GE(DeepseaParticleSystem::instance->particles.size(), 15u);
    ASSERT_NE(FlameParticleSystem::instance, nullptr);
    EXPECT_GE(FlameParticleSystem::instance->particles.size(), 17u * 5u);
    // The void scythe's 50 and the comet's 45 bursts, with their rings and cores.
    EXPECT_GT(CountNamed("VoidBurst"), 0u);
    EXPECT_GT(CountNamed("VoidRing"), 0u);

    // The cyber sword arrives after 0.2 s and then fades over 0.35 s.
    CyberSwordEffect::Spawn({40.0f, 0.0f}, {44.0f, 0.0f});
    Frames(10);
    ASSERT_EQ(CountNamed("CyberSword"), 1u);
    auto* sword = Named("CyberSword")[0]->GetComponent<CyberSwordEffect>();
    EXPECT_TRUE(sword->_arrived);
    EXPECT_NEAR(At(sword->gameObject()).x, 44.0f, 1e-4f);
    Frames(9);  // 0.18 s of fading: k is about a half
    EXPECT_LT(sword->transform()->localScale().x, 2.5f * std::sqrt(0.55f));
    EXPECT_GT(sword->transform()->localScale().x, 2.5f * std::sqrt(0.40f));
    Frames(10);
    EXPECT_EQ(CountNamed("CyberSword"), 0u);
}

}  // namespace
}  // namespace tessera::test
