#include <gtest/gtest.h>

#include <map>

#include "GameHarness.h"
#include "server/game/EffectItems.h"

// The server passes each effect message on to the other players of the
// world: never back to the sender, with the sender's own id, only for items
// the sender wears, and within the sender's budget.

namespace tessera::server {
namespace {

using test::GameHarness;

// Every relayed effect: its item, the bytes the client sends and whether the
// server adds the sender's id (or puts it in place of the one the client wrote).
struct RelayCase {
    ClientPackets id;
    int payload;  // bytes the client sends
    bool addsId;
};

const RelayCase kCases[] = {
    {ClientPackets::goldParticleEffect, 12, true}, {ClientPackets::goldTrailEffect, 8, false},
    {ClientPackets::deepseaEffect, 9, false},      {ClientPackets::flameEffect, 9, false},
    {ClientPackets::tridentThrow, 16, false},      {ClientPackets::colossalSlam, 8, false},
    {ClientPackets::goldenBolt, 16, true},         {ClientPackets::phoenixSickle, 16, true},
    {ClientPackets::voidScythe, 8, false},         {ClientPackets::flameSword, 16, false},
    {ClientPackets::celestialWing, 17, false},     {ClientPackets::lightningBullet, 16, false},
    {ClientPackets::lightningTrail, 8, false},     {ClientPackets::cyberSword, 16, false},
    {ClientPackets::cometScythe, 8, false},        {ClientPackets::legendaryWing, 17, false},
    {ClientPackets::thorHammer, 8, false},
};

class EffectRelay : public ::testing::Test {
protected:
    void SetUp() override {
        h.catalog = ItemCatalog::FromFile(std::string(TESSERA_GENERATED_ASSETS) + "/items.json");
        GameConfig config;
        config.atlasUrl = "http://127.0.0.1:1/atlas.png";
        config.httpBaseUrl = "http://127.0.0.1:1/";
        config.hashCost = PasswordHash::Cost::Minimum;
        config.clock = [this] { return h.now; };
        h.game = std::make_unique<GameServer>(config, h.catalog, *h.store, h.transport);
        std::map<int, int> held;
        for (const RelayCase& c : kCases)
            held[EffectItem(static_cast<int>(c.id))] = 1;
        h.EnterHolding(1, "wearer", "START", held);
        h.Enter(2, "watcher", "START");
        h.Enter(3, "other", "ELSEWHERE");
        Clear();
    }
    void Clear() {
        for (int c : {1, 2, 3})
            h.transport.Take(c);
        h.now += 10.0;
    }
    void Wear(int item) {
        Packet p(ClientPackets::wearCostume);
        p.Write(static_cast<int32_t>(item));
        h.Message(1, p);
        h.now += 0.2;
    }
    // A message of `c` whose bytes count up from `seed`; an id the client
    // writes (gold sparks) is the forged 99.
    Packet Effect(const RelayCase& c, uint8_t seed) {
        Packet p(c.id);
        const int own = c.id == ClientPackets::goldParticleEffect ? 4 : 0;
        for (int i = 0; i < c.payload - own; ++i)
            p.Write(static_cast<uint8_t>(seed + i));
        if (own) p.Write(static_cast<int32_t>(99));
        return p;
    }
    GameHarness h;
};

TEST_F(EffectRelay, EachEffectOfAWornItemReachesTheOthersInTheWorldWithTheSendersRealId) {
    for (const RelayCase& c : kCases) {
        const int item = EffectItem(static_cast<int>(c.id));
        ASSERT_NE(item, 0) << static_cast<int>(c.id);
        Wear(item);
        Clear();
        Packet p = Effect(c, 7);
        h.Message(1, p);
        auto got = h.transport.Of(2, static_cast<ServerPackets>(c.id));
        ASSERT_EQ(got.size(), 1u) << static_cast<int>(c.id);
        Packet r = got[0].Open();
        const int plain = c.id == ClientPackets::goldParticleEffect ? 8 : c.payload;
        for (int i = 0; i < plain; ++i)
            EXPECT_EQ(r.ReadByte(), static_cast<uint8_t>(7 + i)) << static_cast<int>(c.id) << " byte " << i;
        if (c.addsId) {
            EXPECT_EQ(r.ReadInt(), 1) << static_cast<int>(c.id);
        }
        EXPECT_EQ(r.UnreadLength(), 0) << static_cast<int>(c.id);
        // Never back to the sender, never to another world.
        EXPECT_TRUE(h.transport.Of(1, static_cast<ServerPackets>(c.id)).empty());
        EXPECT_TRUE(h.transport.Of(3, static_cast<ServerPackets>(c.id)).empty());
        // Taken off (the same wear request again), it goes nowhere.
        Wear(item);
        Clear();
        Packet again = Effect(c, 7);
        h.Message(1, again);
        EXPECT_TRUE(h.transport.Of(2, static_cast<ServerPackets>(c.id)).empty()) << static_cast<int>(c.id);
    }
}

TEST_F(EffectRelay, AnAuraFloodIsCutAtTheBudgetWhileMovementStillGoesThrough) {
    Wear(604);
    Clear();
    const RelayCase trail{ClientPackets::lightningTrail, 8, false};
    for (int i = 0; i < 500; ++i) {
        Packet p = Effect(trail, 1);
        h.Message(1, p);
    }
    const size_t relayed = h.transport.Of(2, ServerPackets::lightningTrail).size();
    EXPECT_GT(relayed, 0u);
    EXPECT_LE(relayed, 60u);
    h.Move(1, h.at[1].x + 0.5f, h.at[1].y);
    EXPECT_EQ(h.transport.Of(2, ServerPackets::playerPosition).size(), 1u);
    // The budget refills with time.
    Clear();
    h.now += 1.0;
    Packet later = Effect(trail, 1);
    h.Message(1, later);
    EXPECT_EQ(h.transport.Of(2, ServerPackets::lightningTrail).size(), 1u);
}

TEST_F(EffectRelay, EffectsCarryTheSendersRealId) {
    Wear(423);
    Clear();
    Packet gold(45);
    gold.Write(engine::Vector2(3.0f, 4.0f));
    gold.Write(static_cast<int32_t>(2));  // claims to be the watcher
    h.Message(1, gold);
    auto golds = h.transport.Take(2);
    ASSERT_EQ(golds.size(), 1u);
    Packet g = golds[0].Open();
    EXPECT_EQ(g.ReadVector2().x, 3.0f);
    EXPECT_EQ(g.ReadInt(), 1);
    EXPECT_EQ(g.UnreadLength(), 0);
    Wear(536);
    Clear();
    Packet bolt(51);
    bolt.Write(engine::Vector2(1.0f, 1.0f));
    bolt.Write(engine::Vector2(2.0f, 2.0f));
    h.Message(1, bolt);
    auto bolts = h.transport.Take(2);
    ASSERT_EQ(bolts.size(), 1u);
    Packet b = bolts[0].Open();
    b.ReadVector2();
    b.ReadVector2();
    EXPECT_EQ(b.ReadInt(), 1);
    EXPECT_TRUE(h.transport.Take(1).empty());
    // A wrongly sized effect is malformed, and goes nowhere.
    Packet bad(46);
    bad.Write(static_cast<int32_t>(1));
    bad.ToArray();
    EXPECT_FALSE(h.game->OnTcpMessage(1, std::span<const uint8_t>(bad.ToArray())));
    Packet shortBullet(ClientPackets::lightningBullet);
    shortBullet.Write(1.0f);
    shortBullet.ToArray();
    EXPECT_FALSE(h.game->OnTcpMessage(1, std::span<const uint8_t>(shortBullet.ToArray())));
    EXPECT_TRUE(h.transport.Take(2).empty());
}

TEST_F(EffectRelay, AurasDoNotCrowdOutFacingAndAnimation) {
    Wear(447);
    Clear();
    // A worn aura sends a trail effect every 0.02 s while its player walks.
    for (int i = 0; i < 100; ++i) {
        Packet trail(46);
        trail.Write(engine::Vector2(10.0f + 0.01f * static_cast<float>(i), 30.0f));
        h.Message(1, trail);
        h.now += 0.02;
    }
    EXPECT_FALSE(h.transport.Of(2, static_cast<ServerPackets>(46)).empty());
    h.transport.Take(2);
    Packet turn(ClientPackets::playerSize);
    turn.Write(engine::Vector3(-1.0f, 1.0f, 1.0f));
    h.Message(1, turn);
    Packet anim(ClientPackets::changeAnimation);
    anim.Write(static_cast<int32_t>(0));
    h.Message(1, anim);
    EXPECT_EQ(h.transport.Of(2, ServerPackets::playerSize).size(), 1u);
    EXPECT_EQ(h.transport.Of(2, ServerPackets::changeAnimation).size(), 1u);
}

}  // namespace
}  // namespace tessera::server
