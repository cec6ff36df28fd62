#include <gtest/gtest.h>

#include <optional>

#include "GameHarness.h"

// Reported positions are only believed as far as walking, jumping and
// falling could have carried the player; reach is judged from the last
// believed one.

namespace tessera::server {
namespace {

using test::GameHarness;

// The last position of `mover` relayed to `viewer`, if any.
std::optional<engine::Vector2> RelayedTo(GameHarness& h, int viewer, int mover) {
    std::optional<engine::Vector2> last;
    for (const auto& s : h.transport.Of(viewer, ServerPackets::playerPosition)) {
        Packet p = s.Open();
        if (p.ReadInt() == mover) last = p.ReadVector2();
    }
    return last;
}

void Clear(GameHarness& h) {
    for (int c : {1, 2, 3})
        h.transport.Take(c);
}

TEST(TrustedMoves, AMoveIsTakenOnlyIfTheMovementRulesAllowIt) {
    struct Case {
        const char* what;
        double seconds;  // since the spawn
        float dx, dy;
        bool taken;
    };
    const Case cases[] = {
        {"a second of walking", 1.0, 4.5f, 0.0f, true},
        {"walking left", 1.0, -4.5f, 0.0f, true},
        {"half a second, eight tiles across", 0.5, 8.0f, 0.0f, false},
        {"moves bunched by the network", 0.0, 3.0f, 0.0f, true},
        {"a jump's rise", 0.3, 0.0f, 2.5f, true},
        {"twelve tiles up at once", 0.1, 0.0f, 12.0f, false},
        {"a second of falling", 1.0, 0.0f, -15.0f, true},
        {"eighteen tiles down at once", 0.5, 0.0f, -18.0f, false},
        {"across the world after a long wait", 30.0, 40.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h;
        h.Enter(1, "alice", "START");
        h.Enter(2, "bob", "START");
        const engine::Vector2 door = h.at[1];
        ASSERT_GT(door.y, 19.0f);
        Clear(h);
        h.now += c.seconds;
        h.Move(1, door.x + c.dx, door.y + c.dy);
        auto seen = RelayedTo(h, 2, 1);
        if (c.taken) {
            ASSERT_TRUE(seen.has_value());
            EXPECT_FLOAT_EQ(seen->x, door.x + c.dx);
            EXPECT_FLOAT_EQ(seen->y, door.y + c.dy);
            continue;
        }
        EXPECT_FALSE(seen.has_value());
        h.game->Tick();
        EXPECT_FALSE(RelayedTo(h, 2, 1).has_value()) << "a refused move is not relayed later either";
        // The player still stands where it was last believed: a short step
        // from there is taken.
        h.Move(1, door.x + 0.5f, door.y);
        seen = RelayedTo(h, 2, 1);
        ASSERT_TRUE(seen.has_value());
        EXPECT_FLOAT_EQ(seen->x, door.x + 0.5f);
    }
}

TEST(TrustedMoves, ManyQuickSmallStepsGetNoFartherThanAWalk) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.Enter(2, "bob", "START");
    const engine::Vector2 door = h.at[1];
    Clear(h);
    // Quarter-tile steps a hundred times a second: 25 tiles a second.
    for (int i = 1; i <= 200; ++i) {
        h.now += 0.01;
        h.Move(1, door.x + 0.25f * static_cast<float>(i), door.y);
    }
    h.game->Tick();
    auto seen = RelayedTo(h, 2, 1);
    ASSERT_TRUE(seen.has_value());
    // Two seconds of walking plus the allowance for late delivery.
    const float most =
        MoveBudget::kWalk * static_cast<float>(2.0 + MoveBudget::kJitterSeconds) + MoveBudget::kSlack;
    EXPECT_GT(seen->x, door.x);
    EXPECT_LE(seen->x, door.x + most);
}

TEST(TrustedMoves, AnHonestWalkPassesEvenWhenItsDatagramsArriveInClumps) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.Enter(2, "bob", "START");
    const engine::Vector2 door = h.at[1];
    Clear(h);
    // Three seconds of walking left and right at 60 frames a second; every
    // half second the network holds the datagrams back and delivers them
    // together.
    const float step = MoveBudget::kWalk / 60.0f;
    float x = door.x;
    for (int frame = 1; frame <= 180; ++frame) {
        x += frame <= 120 ? step : -step;
        if (frame % 30 == 0) h.now += 0.5;
        h.Move(1, x, door.y);
        ASSERT_FLOAT_EQ(RelayedTo(h, 2, 1).value_or(engine::Vector2(-99, -99)).x, x) << "frame " << frame;
        h.game->Tick();
    }
}

TEST(TrustedMoves, ReachIsJudgedFromTheLastTakenPosition) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    auto sent = h.transport.Of(1, ServerPackets::tempWorldData);
    ASSERT_FALSE(sent.empty());
    const auto world = GameHarness::DecodeWorld(sent.back());
    h.Enter(2, "bob", "START");
    const engine::Vector2 door = h.at[1];
    const int doorX = static_cast<int>(door.x);
    Clear(h);
    auto fgAt = [&](int x, int y) { return world.fg[static_cast<size_t>(y * world.width + x)].first; };
    auto punch = [&](int client, int x, int y) {
        h.Edit(client, ItemCatalog::kFist, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        h.now += 0.3;
    };

    // A solid tile fifteen tiles away, and the air above it.
    const int tx = doorX < world.width / 2 ? doorX + 15 : doorX - 15;
    int top = world.height - 1;
    while (top > 0 && fgAt(tx, top) == 0)
        --top;
    ASSERT_NE(fgAt(tx, top), 0);
    const auto above = engine::Vector2(static_cast<float>(tx), static_cast<float>(top + 1));

    // Claiming to stand there does not bring the tile within reach.
    h.Move(1, above.x, above.y);
    punch(1, tx, top);
    EXPECT_TRUE(h.transport.Of(2, ServerPackets::editWorldData).empty());
    // Walking there does.
    h.at[1] = door;
    h.Walk(1, above.x, above.y);
    punch(1, tx, top);
    EXPECT_EQ(h.transport.Of(2, ServerPackets::editWorldData).size(), 1u);
    Clear(h);

    // Alice breaks a block there; bob is far off and claims to be beside
    // its pickup.
    h.Walk(2, above.x + (tx > doorX ? -10.0f : 10.0f), above.y);
    const engine::Vector2 far = h.at[2];
    for (int i = 0; i < 20 && h.transport.Of(1, ServerPackets::createDroppedItem).empty(); ++i)
        punch(1, tx, top);
    auto drops = h.transport.Of(1, ServerPackets::createDroppedItem);
    ASSERT_FALSE(drops.empty());
    Packet d = drops.back().Open();
    const int dropID = d.ReadInt();
    d.ReadInt();
    d.ReadInt();
    const engine::Vector2 dropAt = d.ReadVector2();
    Clear(h);
    Packet take(ClientPackets::takeDroppedItem);
    take.Write(static_cast<int32_t>(dropID));
    take.Write(static_cast<int32_t>(0));
    take.Write(static_cast<int32_t>(0));
    take.Write(engine::Vector2(0, 0));
    h.Move(2, dropAt.x, dropAt.y);
    h.Message(2, take);
    EXPECT_TRUE(h.transport.Of(2, ServerPackets::removeDroppedItem).empty());
    // Walking over picks it up.
    h.at[2] = far;
    h.Walk(2, dropAt.x, dropAt.y);
    h.Message(2, take);
    EXPECT_EQ(h.transport.Of(2, ServerPackets::removeDroppedItem).size(), 1u);
}

TEST(TrustedMoves, NoclipMovesFreelyUntilItIsTurnedOff) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.Enter(3, "opuser", "START");
    const engine::Vector2 door = h.at[3];
    h.Chat(3, "/noclip");
    Clear(h);
    h.Move(3, door.x + 20.0f, door.y + 10.0f);
    auto seen = RelayedTo(h, 1, 3);
    ASSERT_TRUE(seen.has_value());
    EXPECT_FLOAT_EQ(seen->x, door.x + 20.0f);

    h.now += 1.0;
    h.Chat(3, "/noclip");
    Clear(h);
    h.now += 5.0;
    h.Move(3, door.x, door.y);
    EXPECT_FALSE(RelayedTo(h, 1, 3).has_value());
}

}  // namespace
}  // namespace tessera::server
