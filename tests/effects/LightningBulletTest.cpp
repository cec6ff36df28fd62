/*
 * Flies lightning bullets on a hand-stepped clock and counts the named objects they leave, first
 * on a whole flight, then on the edge cases. Spawn starts a bullet that lays a trail on its way
 * and ends in a burst, while SpawnImpact and the two aura calls make their particles directly,
 * with no bullet. Objects are found by name, so the expected counts depend on the exact strings
 * given to Named and CountNamed. Motion shows only after Frames, so whatever is read before it is
 * the state at spawning.
 */
#include <cmath>

#include "EffectsFixture.h"
#include "effects/LightningBulletProjectile.h"
#include "world/BlockBurstEffect.h"

// The lightning bullet on the manual clock: its path, its trail, and the
// burst where it lands.

namespace tessera::test {
namespace {

class LightningBullet : public EffectsFixture {};

TEST_F(LightningBullet, FliesAtItsSpeedLeavingOneTrailParticlePerFrameAndBurstsOnArrival) {
    // 7 units at 35 per second: 0.7 a frame, there in the tenth frame.
    LightningBulletProjectile::Spawn({1.0f, 3.0f}, {8.0f, 3.0f});
    ASSERT_EQ(CountNamed("LightningBullet"), 1u);
    // The raw pointer is good only while the bullet flies, so it is last read after the fourth
    // frame, once the count has been checked again.
    engine::GameObject* bullet = Named("LightningBullet")[0];
    EXPECT_EQ(bullet->transform()->parent(), nullptr);
    auto* sr = bullet->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(sr->sortingOrder, 2003);
    EXPECT_EQ(sr->material(), effects::Additive());

    Frames(4);
    ASSERT_EQ(CountNamed("LightningBullet"), 1u);
    // Four frames of 0.7 put the bullet at 1 + 2.8 = 3.8.
    EXPECT_NEAR(At(bullet).x, 1.0f + 4 * 0.7f, 1e-4f);
    EXPECT_NEAR(At(bullet).y, 3.0f, 1e-6f);
    // Each frame's trail particle is left where the bullet was before it moved.
    const auto trail = Named("LightningTrail");
    EXPECT_EQ(trail.size(), 4u);
    for (engine::GameObject* t : trail) {
        EXPECT_EQ(t->transform()->parent(), container->transform());
        // The fourth particle is dropped after three moves, at 1 + 2.1 = 3.1. With 0.08 of offset
        // and a drift of 0.3 a second over four frames of 0.02 s the bound is 3.204, still well
        // behind the bullet at 3.8.
        EXPECT_LE(At(t).x, 1.0f + 3 * 0.7f + 0.08f + 0.3f * 0.02f * 4);
    }
    // Zaps have only an upper bound, one per frame, because their number is not fixed.
    EXPECT_LE(CountNamed("LightningZap"), 4u);
    EXPECT_EQ(CountNamed("LightningBurst"), 0u);

    // Nine frames cover 6.3 of the 7 units, so the bullet must still be out and nothing may have
    // burst yet.
    Frames(5);
    EXPECT_EQ(CountNamed("LightningBullet"), 1u);
    EXPECT_EQ(CountNamed("LightningBurst"), 0u);
    Frames(1);
    EXPECT_EQ(CountNamed("LightningBullet"), 0u);
    EXPECT_EQ(CountNamed("LightningBurst"), 35u);
    EXPECT_EQ(CountNamed("LightningRing"), 34u);
    EXPECT_EQ(CountNamed("LightningCore"), 4u);
    // Where they are after at most one frame of their own flight.
    EXPECT_TRUE(AllNear("LightningBurst", {8.0f, 3.0f}, 0.29f + 16.0f * 0.02f));
    EXPECT_TRUE(AllNear("LightningRing", {8.0f, 3.0f}, 17.0f * 0.02f));
    EXPECT_TRUE(AllNear("LightningCore", {8.0f, 3.0f}, 0.15f));

    // The burst is short-lived: nothing of it is left after its longest lifetime.
    Frames(31);
    // The counts are unsigned, so their sum is zero only when each of them is.
    EXPECT_EQ(CountNamed("LightningBurst") + CountNamed("LightningRing") + CountNamed("LightningCore") +
                  CountNamed("LightningTrail") + CountNamed("LightningZap"),
              0u);
}

// Start and target coincide, so the path has no length and gives no direction. The bullet must
// still leave its one trail particle and burst, not hang or fly off.
TEST_F(LightningBullet, ABulletFiredAtItsOwnOriginBurstsInItsFirstFrame) {
    LightningBulletProjectile::Spawn({4.0f, 4.0f}, {4.0f, 4.0f});
    Frames(1);
    EXPECT_EQ(CountNamed("LightningBullet"), 0u);
    EXPECT_EQ(CountNamed("LightningTrail"), 1u);
    EXPECT_LE(CountNamed("LightningZap"), 1u);
    EXPECT_EQ(CountNamed("LightningBurst"), 35u);
}

TEST_F(LightningBullet, RingParticlesGoOutEvenlyAtTheirRingsSpeed) {
    // No frame runs after this call, so the velocities and sizes read below are those the
    // particles were made with.
    LightningBulletProjectile::SpawnImpact({0.0f, 0.0f});
    // The indices below rely on Named returning the particles in the order they were made, ring
    // after ring.
    const auto ring = Named("LightningRing");
    ASSERT_EQ(ring.size(), 34u);
    // The first ring: 14 white particles of lifetime 0.28; particle j at j/14 of a turn.
    for (int j = 0; j < 14; ++j) {
        auto* p = ring[static_cast<size_t>(j)]->GetComponent<BurstParticle>();
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->lifetime, 0.28f);
        const float angle = std::atan2(p->velocity.y, p->velocity.x) * 180.0f / 3.14159265f;
        const float want = static_cast<float>(j) / 14.0f * 360.0f;
        // atan2 answers between -180 and 180 while want runs from 0 up to 360, so the difference
        // is folded by whole turns. For j = 10, want is 257.14 and the angle -102.86: they differ
        // by -360, which folds to 0.
        EXPECT_NEAR(std::remainder(angle - want, 360.0f), 0.0f, 1e-3f) << j;
        EXPECT_NEAR(p->velocity.magnitude(), 16.0f, 1.0f + 1e-4f);
        EXPECT_NEAR(p->initialSize, 0.25f, 0.05f + 1e-6f);
    }
    // Index 14 is the first particle after the 14 of the first ring; the second ring is slower, 9
    // to 11 units a second, and lives longer.
    auto* second = ring[14]->GetComponent<BurstParticle>();
    EXPECT_FLOAT_EQ(second->lifetime, 0.42f);
    EXPECT_NEAR(second->velocity.magnitude(), 10.0f, 1.0f + 1e-4f);
}

TEST_F(LightningBullet, TheAuraMakesThreeToFiveStandingAndEightToThirteenMovingSparks) {
    // The lows start above and the highs below any expected count, so the first round replaces all
    // four.
    size_t idleLow = 99, idleHigh = 0, moveLow = 99, moveHigh = 0;
    for (int i = 0; i < 200; ++i) {
        // Counting the difference keeps sparks left over from an earlier round out of this one's
        // result.
        const size_t idle0 = CountNamed("LightningIdle"), move0 = CountNamed("LightningTrailMove");
        LightningBulletProjectile::SpawnIdleEffect({2.0f, 2.0f});
        LightningBulletProjectile::SpawnTrailEffect({2.0f, 2.0f});
        const size_t idle = CountNamed("LightningIdle") - idle0,
                     move = CountNamed("LightningTrailMove") - move0;
        idleLow = std::min(idleLow, idle);
        idleHigh = std::max(idleHigh, idle);
        moveLow = std::min(moveLow, move);
        moveHigh = std::max(moveHigh, move);
        Frames(40);
    }
    // Equality asks for more than staying in range: over the 200 rounds both ends of each range
    // must really have come up.
    EXPECT_EQ(idleLow, 3u);
    EXPECT_EQ(idleHigh, 5u);
    EXPECT_EQ(moveLow, 8u);
    EXPECT_EQ(moveHigh, 13u);
}

TEST_F(LightningBullet, AFloodOfBulletsStopsAtTheCap) {
    // No frame runs in this loop, so no bullet can land and make room; the last 40 calls must add
    // nothing.
    for (int i = 0; i < LightningBulletProjectile::kMaxLive + 40; ++i)
        LightningBulletProjectile::Spawn({0.0f, 0.0f}, {300.0f, 0.0f});
    EXPECT_EQ(LightningBulletProjectile::liveCount(), LightningBulletProjectile::kMaxLive);
    EXPECT_EQ(CountNamed("LightningBullet"), static_cast<size_t>(LightningBulletProjectile::kMaxLive));
    // These bullets are destroyed from outside and never arrive, so the live count has to fall on
    // this way out too. If it did not, the cap would stay reached and the Spawn below would be
    // refused.
    for (engine::GameObject* go : Named("LightningBullet"))
        engine::Destroy(go);
    // Destroy only takes effect at the end of a frame, so the count is read after one.
    Frames(1);
    EXPECT_EQ(LightningBulletProjectile::liveCount(), 0);
    LightningBulletProjectile::Spawn({0.0f, 0.0f}, {1.0f, 0.0f});
    EXPECT_EQ(LightningBulletProjectile::liveCount(), 1);
}

}  // namespace
}  // namespace tessera::test
