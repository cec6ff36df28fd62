/*
 * Runs the game server in a harness and inspects the messages queued for each client to see who
 * hears chat and who is told of a departure. The fixture puts two players in one world and a third
 * in another, then empties the queues so that a test sees only what it caused itself. Chat has to
 * produce both a line and a bubble for the speaker's world, and neither when there is no visible
 * text or no world. The departure test builds a new harness for each way of leaving, because each
 * one changes who is where.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameHarness.h"

namespace tessera::server {
namespace {

using test::GameHarness;

// Alice and Bob share a world; Carol is elsewhere.
class ChatRelay : public ::testing::Test {
protected:
    // Entering a world queues messages of its own, so they are dropped before the test starts
    // counting.
    void SetUp() override {
        h.Enter(1, "alice", "ONE");
        h.Enter(2, "bob", "ONE");
        h.Enter(3, "carol", "TWO");
        Clear();
    }
    // Take empties a client's queue, whereas Of, used by the counters below, leaves it in place so
    // that it can be queried repeatedly.
    void Clear() {
        for (int c : {1, 2, 3})
            h.transport.Take(c);
    }
    size_t LinesOf(int client) { return h.transport.Of(client, ServerPackets::sendChatMessage).size(); }
    size_t BubblesOf(int client) { return h.transport.Of(client, ServerPackets::sendChatBubble).size(); }

    GameHarness h;
};

TEST_F(ChatRelay, ALineAndABubbleReachTheSpeakersWorldOnly) {
    h.Chat(2, "  hello  ");
    for (int c : {1, 2}) {
        auto lines = h.transport.Of(c, ServerPackets::sendChatMessage);
        ASSERT_EQ(lines.size(), 1u) << c;
        // Only the name and the ending are pinned down, which leaves the decoration around the
        // name free to change. The ending also proves that the spaces around "hello" were trimmed.
        const std::string line = lines[0].Open().ReadString();
        EXPECT_NE(line.find("bob"), std::string::npos);
        EXPECT_TRUE(line.ends_with(": hello")) << line;
        auto bubbles = h.transport.Of(c, ServerPackets::sendChatBubble);
        ASSERT_EQ(bubbles.size(), 1u) << c;
        Packet b = bubbles[0].Open();
        EXPECT_EQ(b.ReadInt(), 2) << "the bubble names its speaker";
        EXPECT_EQ(b.ReadString(), "hello");
    }
    EXPECT_EQ(LinesOf(3), 0u);
    EXPECT_EQ(BubblesOf(3), 0u);
}

TEST_F(ChatRelay, TextWithNothingToShowSendsNothing) {
    // Covers an empty text, plain whitespace, and markup that leaves nothing or a lone space once
    // its tags are taken away.
    const char* cases[] = {"", "   ", "\t\n", "<b></b>", "<color=red> </color>"};
    for (const char* text : cases) {
        h.now += 5.0;  // clear of the flood limit
        h.Chat(1, text);
        EXPECT_EQ(LinesOf(1) + LinesOf(2) + BubblesOf(1) + BubblesOf(2), 0u) << '"' << text << '"';
        Clear();
    }
}

TEST_F(ChatRelay, AChatLineFromOutsideAWorldGoesNowhere) {
    // Dave is connected and logged in but has joined no world, so not even he gets his own line
    // back.
    h.game->OnConnect(4, "127.0.0.1");
    ASSERT_EQ(h.Auth(4, "dave", "secret-dave", false), 0);
    Clear();
    h.Chat(4, "anyone?");
    for (int c : {1, 2, 3, 4}) {
        EXPECT_EQ(LinesOf(c), 0u) << c;
        EXPECT_EQ(BubblesOf(c), 0u) << c;
    }
}

TEST(ChatRelayLeave, ThoseWhoStayAreToldOfALeaverAloud) {
    struct Case {
        const char* how;
        std::function<void(GameHarness&)> leave;
    };
    const Case cases[] = {
        {"leaves",
         [](GameHarness& g) {
             Packet p(ClientPackets::leaveWorld);
             p.Write(static_cast<int32_t>(2));
             g.Message(2, p);
         }},
        {"drops", [](GameHarness& g) { g.game->OnDisconnect(2); }},
        {"joins another world", [](GameHarness& g) { g.Join(2, "TWO"); }},
    };
    for (const Case& c : cases) {
        GameHarness g;
        g.Enter(1, "alice", "ONE");
        g.Enter(2, "bob", "ONE");
        g.Enter(3, "carol", "TWO");
        for (int k : {1, 2, 3})
            g.transport.Take(k);
        g.now += 10.0;
        c.leave(g);
        auto gone = g.transport.Of(1, ServerPackets::disconnectUser);
        ASSERT_EQ(gone.size(), 1u) << c.how;
        Packet p = gone[0].Open();
        EXPECT_EQ(p.ReadInt(), 2) << c.how;
        EXPECT_FALSE(p.ReadBool()) << "not silent: the client writes the leaving line; " << c.how;
        // Carol is in TWO, the world bob moves to in the last case; even then the departure is
        // news for ONE alone.
        EXPECT_TRUE(g.transport.Of(3, ServerPackets::disconnectUser).empty()) << c.how;
    }
}

}  // namespace
}  // namespace tessera::server
