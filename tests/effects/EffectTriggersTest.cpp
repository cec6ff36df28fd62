#include <cstring>

#include "WireFixture.h"
#include "effects/EffectTriggers.h"

// The local player's own effects: each plays at once and goes to the server
// with its fields in order.

namespace tessera::test {
namespace {

class EffectTriggers : public WireFixture {
protected:
    static size_t Live(std::string_view name) {
        size_t n = 0;
        for (const auto& go : engine::Scene::Current()->objects())
            n += go && !go->IsPendingDestroy() && go->activeSelf() && go->name == name;
        return n;
    }
    static int32_t IntAt(const Bytes& body, size_t at) {
        int32_t v = 0;
        if (body.size() >= at + 4) std::memcpy(&v, body.data() + at, 4);
        return v;
    }
};

TEST_F(EffectTriggers, EachWornItemPlaysAtOnceAndSendsItsMessage) {
    const size_t from = peer.Frames().size();
    effects::PlayWeapon(604, {1.0f, 2.0f}, {5.0f, 2.0f});
    effects::PlayWeapon(423, {1.5f, 2.0f}, {6.0f, 3.0f});
    effects::PlayAura(590, true, {0.5f, 4.0f}, {2.5f, 4.0f});
    effects::PlayAura(604, false, {3.0f, 3.5f}, {});
    effects::PlayAura(447, false, {3.0f, 3.5f}, {});  // the gold trail has no standing form
    EXPECT_EQ(Live("LightningBullet"), 1u);
    EXPECT_GE(Live("LightningIdle"), 3u);
    EXPECT_EQ(Live("GoldTrail"), 0u);
    Flush();

    const auto bullets = FramesOf(ClientPackets::lightningBullet, from);
    ASSERT_EQ(bullets.size(), 1u);
    ASSERT_EQ(bullets[0].size(), 20u);
    EXPECT_EQ(FloatAt(bullets[0], 4), 1.0f);
    EXPECT_EQ(FloatAt(bullets[0], 8), 2.0f);
    EXPECT_EQ(FloatAt(bullets[0], 12), 5.0f);
    EXPECT_EQ(FloatAt(bullets[0], 16), 2.0f);

    // The gold spray names only the click, and the sender's own id.
    const auto sparks = FramesOf(ClientPackets::goldParticleEffect, from);
    ASSERT_EQ(sparks.size(), 1u);
    ASSERT_EQ(sparks[0].size(), 16u);
    EXPECT_EQ(FloatAt(sparks[0], 4), 6.0f);
    EXPECT_EQ(FloatAt(sparks[0], 8), 3.0f);
    EXPECT_EQ(IntAt(sparks[0], 12), kLocal);

    const auto wings = FramesOf(ClientPackets::celestialWing, from);
    ASSERT_EQ(wings.size(), 1u);
    ASSERT_EQ(wings[0].size(), 21u);
    EXPECT_EQ(FloatAt(wings[0], 4), 0.5f);
    EXPECT_EQ(FloatAt(wings[0], 12), 2.5f);
    EXPECT_EQ(wings[0][20], 1);

    // The standing lightning goes out as the moving form's message.
    const auto sparksAura = FramesOf(ClientPackets::lightningTrail, from);
    ASSERT_EQ(sparksAura.size(), 1u);
    EXPECT_EQ(FloatAt(sparksAura[0], 4), 3.0f);
    EXPECT_TRUE(FramesOf(ClientPackets::goldTrailEffect, from).empty());
}

}  // namespace
}  // namespace tessera::test
