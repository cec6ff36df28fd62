/*
 * Feeds hand-built packets straight to the client's effect handlers and checks which objects
 * appear, how many and where. A table row pairs a function that writes the fields with the handler
 * that reads them. The parameterised test builds the packet, calls the handler, requires that
 * nothing is left unread, then finds the new objects by name and measures their distance from the
 * expected points. No frame is run in between, so the positions are those at creation. The
 * remaining tests cover a player who is missing or faces left, and unusable coordinates.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "EffectsFixture.h"
#include "effects/EffectHandlers.h"
#include "effects/Projectiles.h"
#include "protocol/Packet.h"

// Each relayed effect message: its fields are read in order and all of them,
// and the effect appears where the fields say.

namespace tessera::test {
namespace {

using V = engine::Vector2;

// The count limits are inclusive and differ where the number of particles may vary. A row with one
// point leaves second empty, and then every object must lie within radius of at.
struct HandlerCase {
    const char* name;
    std::function<void(Packet&)> fill;
    void (*handler)(Packet&);
    // The objects the handler makes, where they are at once, and how many.
    const char* object;
    V at;
    float radius;
    int minCount, maxCount;
    // Wings play at two points: every object lies near one, and each has some.
    std::optional<V> second = std::nullopt;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const HandlerCase& c, std::ostream* os) {
    *os << c.name;
}

Packet Fields(const std::function<void(Packet&)>& fill) {
    Packet p;
    fill(p);
    p.ToArray();
    return p;
}

const V kOrigin{2.0f, 2.0f}, kTarget{8.0f, 2.0f}, kClick{4.0f, 4.0f};

// The points are captured by value because the returned writer is kept in kCases long after these
// arguments are gone.
auto TwoPoints(V a, V b) {
    return [a, b](Packet& p) {
        p.Write(a);
        p.Write(b);
    };
}
auto PointAnd(V a, bool flag) {
    return [a, flag](Packet& p) {
        p.Write(a);
        p.Write(flag);
    };
}
auto Point(V a) {
    return [a](Packet& p) { p.Write(a); };
}
auto Wings(V left, V right, bool trail) {
    return [left, right, trail](Packet& p) {
        p.Write(left);
        p.Write(right);
        p.Write(trail);
    };
}
auto ThrowWithOwner(V a, V b, int owner) {
    return [a, b, owner](Packet& p) {
        p.Write(a);
        p.Write(b);
        p.Write(static_cast<int32_t>(owner));
    };
}

namespace H = ClientHandle;

// Expected points include each effect's own offset: for the click at (4, 4) the colossal sword
// starts 6 higher at (4, 10), the void scythe 7 higher and the hammer's bolt 5 higher. The flame
// sword heads right from (2, 2), so its right-hand side is down, at (2, 0.5).
const HandlerCase kCases[] = {
    // The player 2 of the fixture stands at (10, 5) facing right: the spray
    // starts at its hand, not at the click.
    {"goldParticleEffect",
     [](Packet& p) {
         p.Write(V{20.0f, 5.0f});
         p.Write(static_cast<int32_t>(2));
     },
     &H::GoldParticleEffect,
     "P",
     {10.6f, 4.9f},
     0.2f,
     32,
     41},
    {"goldTrailEffect", Point({3, 4}), &H::GoldTrailEffect, "GoldTrail", {3, 4}, 0.35f, 8, 13},
    {"deepseaEffectTrail", PointAnd({3, 4}, true), &H::DeepseaEffect, "P", {3, 4}, 0.3f, 9, 14},
    {"deepseaEffectIdle", PointAnd({3, 4}, false), &H::DeepseaEffect, "P", {3, 4}, 0.3f, 5, 9},
    {"flameEffectTrail", PointAnd({3, 4}, true), &H::FlameEffect, "P", {3, 4.075f}, 0.22f, 5, 8},
    {"flameEffectIdle", PointAnd({3, 4}, false), &H::FlameEffect, "P", {3, 4.075f}, 0.22f, 5, 8},
    {"tridentThrow", TwoPoints(kOrigin, kTarget), &H::TridentThrow, "Trident", kOrigin, 0.001f, 1, 1},
    {"colossalSlam", Point(kClick), &H::ColossalSlam, "ColossalSword", {4, 10}, 0.001f, 1, 1},
    {"goldenBolt", ThrowWithOwner(kOrigin, kTarget, 2), &H::GoldenBolt, "GoldenBolt", kOrigin, 0.001f, 1, 1},
    {"phoenixSickle", ThrowWithOwner(kOrigin, kTarget, 2), &H::PhoenixSickle, "PhoenixSickle", kOrigin,
     0.001f, 1, 1},
    {"voidScythe", Point(kClick), &H::VoidScythe, "VoidScythe", {4, 11}, 0.001f, 1, 1},
    // The first slash point lies 1.5 to the right of the way to the target.
    {"flameSword", TwoPoints(kOrigin, kTarget), &H::FlameSword, "SlashCore", {2, 0.5f}, 0.001f, 1, 1},
    {"celestialWingIdle", Wings({2, 5}, {6, 5}, false), &H::CelestialWing, "P", {2, 5}, 0.51f, 2, 2, V{6, 5}},
    {"celestialWingTrail", Wings({2, 5}, {6, 5}, true), &H::CelestialWing, "P", {2, 5}, 0.51f, 4, 6, V{6, 5}},
    {"lightningBullet", TwoPoints(kOrigin, kTarget), &H::LightningBullet, "LightningBullet", kOrigin, 0.001f,
     1, 1},
    // Always the moving form, whichever the wearer saw.
    {"lightningTrail", Point({3, 3}), &H::LightningTrail, "LightningTrailMove", {3, 3}, 0.33f, 8, 13},
    {"cyberSword", TwoPoints(kOrigin, kTarget), &H::CyberSword, "CyberSword", kOrigin, 0.001f, 1, 1},
    {"cometScythe", Point(kClick), &H::CometScythe, "CometScythe", kClick, 0.001f, 1, 1},
    {"legendaryWingTrail", Wings({1, 5}, {7, 5}, true), &H::LegendaryWing, "P", {1, 5}, 0.51f, 4, 6, V{7, 5}},
    {"legendaryWingIdle", Wings({1, 5}, {7, 5}, false), &H::LegendaryWing, "P", {1, 5}, 0.51f, 2, 2, V{7, 5}},
    {"thorHammer", Point(kClick), &H::ThorHammer, "Bolt", {4, 9}, 0.001f, 1, 1},
};

class EffectMessage : public EffectsFixture, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(EffectMessage, ReadsEveryFieldInOrderAndPlaysWhereTheFieldsSay) {
    const HandlerCase& c = GetParam();
    // The gold spray needs player 2 to find the hand it starts from; the bolt and sickle rows name
    // the same id as owner.
    AddPlayer(2, {10.0f, 5.0f});
    Packet p = Fields(c.fill);
    c.handler(p);
    EXPECT_EQ(p.UnreadLength(), 0);
    const auto made = Named(c.object);
    EXPECT_GE(static_cast<int>(made.size()), c.minCount);
    EXPECT_LE(static_cast<int>(made.size()), c.maxCount);
    int nearFirst = 0, nearSecond = 0;
    for (engine::GameObject* go : made) {
        // Rows with two points keep them at least 4 apart with a radius of 0.51, so an object can
        // count for only one.
        const bool first = (At(go) - c.at).magnitude() <= c.radius;
        const bool second = c.second && (At(go) - *c.second).magnitude() <= c.radius;
        EXPECT_TRUE(first || second) << At(go).x << ", " << At(go).y;
        nearFirst += first;
        nearSecond += second;
    }
    // The loop alone would pass if all objects sat at one wing; an idle pair of 2 has to split
    // into 1 and 1.
    EXPECT_GT(nearFirst, 0);
    if (c.second) {
        EXPECT_GT(nearSecond, 0);
    }
}

// The names become part of the test names and must be unique, so a handler with two rows has a
// Trail and an Idle name.
INSTANTIATE_TEST_SUITE_P(All, EffectMessage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class EffectMessages : public EffectsFixture {};

TEST_F(EffectMessages, AGoldSprayForAPlayerNotInTheWorldIsIgnored) {
    AddPlayer(2, {10.0f, 5.0f});
    Packet p = Fields([](Packet& f) {
        f.Write(V{20.0f, 5.0f});
        f.Write(static_cast<int32_t>(9));
    });
    ClientHandle::GoldParticleEffect(p);
    // The message is still read to its end although nothing plays.
    EXPECT_EQ(p.UnreadLength(), 0);
    EXPECT_EQ(CountNamed("P"), 0u);

    // Facing left, the spray starts on the left hand.
    AddPlayer(3, {10.0f, 5.0f}, -1.0f);
    // The hand lies 0.6 to the facing side and 0.1 down: from (10, 5) that is (9.4, 4.9) here,
    // against (10.6, 4.9) when facing right.
    Packet q = Fields([](Packet& f) {
        f.Write(V{0.0f, 5.0f});
        f.Write(static_cast<int32_t>(3));
    });
    ClientHandle::GoldParticleEffect(q);
    EXPECT_GT(CountNamed("P"), 0u);
    EXPECT_TRUE(AllNear("P", {9.4f, 4.9f}, 0.2f));
}

TEST_F(EffectMessages, PointsThatAreNoPlaceInAnyWorldAreIgnored) {
    const float nan = std::nanf("");
    Packet a = Fields(TwoPoints({nan, 1.0f}, kTarget));
    ClientHandle::LightningBullet(a);
    // 1e9 is finite, so a check for NaN and infinity alone would let it through; it also sits in
    // the second point, behind a valid first one.
    Packet b = Fields(ThrowWithOwner(kOrigin, {1e9f, 0.0f}, 2));
    ClientHandle::GoldenBolt(b);
    EXPECT_EQ(CountNamed("GoldenBolt"), 0u);
    EXPECT_EQ(CountNamed("LightningBullet"), 0u);
    Packet c = Fields(Point({std::numeric_limits<float>::infinity(), 0.0f}));
    ClientHandle::ThorHammer(c);
    EXPECT_EQ(CountNamed("ThorHammer"), 0u);
}

}  // namespace
}  // namespace tessera::test
