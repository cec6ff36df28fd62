#include <gtest/gtest.h>

#include <set>

#include "GameHarness.h"

// The relays between the players of one world: spawns, facing and
// animation, and leaving.

namespace tessera::server {
namespace {

using test::GameHarness;

class PlayerRelay : public ::testing::Test {
protected:
    void SetUp() override {
        h.Enter(1, "alice", "START");
        h.Enter(2, "bob", "START");
        Clear();
    }
    void Clear() {
        for (int c : {1, 2, 3})
            h.transport.Take(c);
        h.now += 1.0;
    }
    void Size(int client, float x) {
        Packet p(ClientPackets::playerSize);
        p.Write(engine::Vector3(x, 1.0f, 0.0f));
        h.Message(client, p);
    }
    void Animation(int client, int id) {
        Packet p(ClientPackets::changeAnimation);
        p.Write(static_cast<int32_t>(id));
        h.Message(client, p);
    }
    GameHarness h;
};

TEST_F(PlayerRelay, ANewcomerGetsEveryoneAlreadyThereAndEveryoneGetsTheNewcomer) {
    h.Enter(3, "carol", "START");
    std::set<int> seenByCarol;
    for (const auto& s : h.transport.Of(3, ServerPackets::spawnPlayer))
        seenByCarol.insert(s.Open().ReadInt());
    EXPECT_EQ(seenByCarol, (std::set<int>{1, 2, 3}));
    for (int other : {1, 2}) {
        auto spawns = h.transport.Of(other, ServerPackets::spawnPlayer);
        ASSERT_EQ(spawns.size(), 1u) << other;
        Packet p = spawns[0].Open();
        EXPECT_EQ(p.ReadInt(), 3);
        EXPECT_EQ(p.ReadString(), "carol");
    }
}

TEST_F(PlayerRelay, FacingAndAnimationOverTheBudgetArriveOnTheNextTick) {
    // Far more turns and animation changes in one moment than the budget allows.
    for (int i = 0; i < 60; ++i) {
        Size(2, i % 2 == 0 ? -1.0f : 1.0f);
        Animation(2, i % 5);
    }
    auto sizes = h.transport.Of(1, ServerPackets::playerSize);
    auto animations = h.transport.Of(1, ServerPackets::changeAnimation);
    ASSERT_LT(sizes.size() + animations.size(), 120u);
    Clear();

    h.game->Tick();
    // The last of each reaches the others; the animation also reaches bob,
    // whose own shown animation changes only on the echo.
    auto lastSize = h.transport.Of(1, ServerPackets::playerSize);
    ASSERT_EQ(lastSize.size(), 1u);
    Packet s = lastSize[0].Open();
    EXPECT_EQ(s.ReadInt(), 2);
    EXPECT_FLOAT_EQ(s.ReadVector2().x, 1.0f);
    EXPECT_TRUE(h.transport.Of(2, ServerPackets::playerSize).empty());
    for (int client : {1, 2}) {
        auto last = h.transport.Of(client, ServerPackets::changeAnimation);
        ASSERT_EQ(last.size(), 1u) << client;
        Packet a = last[0].Open();
        EXPECT_EQ(a.ReadInt(), 2);
        EXPECT_EQ(a.ReadInt(), 59 % 5);
    }
    // Sent once: the next tick has nothing left to flush.
    Clear();
    h.game->Tick();
    EXPECT_TRUE(h.transport.Of(1, ServerPackets::playerSize).empty());
    EXPECT_TRUE(h.transport.Of(1, ServerPackets::changeAnimation).empty());
}

TEST_F(PlayerRelay, APlayerWhoLeavesIsRemovedForEveryoneAndNothingHeldBackFollows) {
    for (int i = 0; i < 60; ++i)
        Animation(2, 1);
    Clear();
    h.game->OnDisconnect(2);
    auto gone = h.transport.Of(1, ServerPackets::disconnectUser);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].Open().ReadInt(), 2);
    Clear();
    h.game->Tick();
    EXPECT_TRUE(h.transport.Of(1, ServerPackets::changeAnimation).empty());
}

}  // namespace
}  // namespace tessera::server
