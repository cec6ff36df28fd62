/*
 * Checks the table that maps client message ids to handlers and to the state a client must be in.
 * The first two tests read the table through static functions of the server. The others send real
 * packets and look at the log and at what clients receive: ids without a handler are logged once,
 * up to a cap, and go nowhere, and a message sent in too early a state is dropped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "GameHarness.h"
#include "engine/core/Log.h"

namespace tessera::server {
namespace {

using test::GameHarness;

TEST(GameServerMessageTable, EveryClientIdIsHandledOrListedAsUnhandledButNotBoth) {
    const std::vector<int> handled = GameServer::HandledIds();
    // The order matters to this test as well: adjacent_find sees duplicates only when they are
    // neighbours, and the binary search below needs a sorted list.
    EXPECT_TRUE(std::is_sorted(handled.begin(), handled.end()));
    EXPECT_EQ(std::adjacent_find(handled.begin(), handled.end()), handled.end()) << "an id handled twice";
    std::set<int> unhandled;
    for (ClientPackets id : GameServer::UnhandledIds())
        EXPECT_TRUE(unhandled.insert(static_cast<int>(id)).second) << static_cast<int>(id) << " listed twice";
    for (ClientPackets id : kClientPacketIds) {
        const int value = static_cast<int>(id);
        const bool isHandled = std::binary_search(handled.begin(), handled.end(), value);
        // The two flags must differ, so an id in both lists fails just as an id in neither does. A
        // new client id therefore has to be put in one of them.
        EXPECT_NE(isHandled, unhandled.contains(value)) << "id " << value;
    }
    // The reverse check: a handler registered for a number that is no client id would pass the
    // loop above unseen.
    for (int value : handled) {
        EXPECT_TRUE(std::any_of(std::begin(kClientPacketIds), std::end(kClientPacketIds),
                                [value](ClientPackets id) { return static_cast<int>(id) == value; }))
            << "handled id " << value << " is not a client identifier";
    }
}

TEST(GameServerMessageTable, StatesOfRepresentativeRows) {
    const std::pair<ClientPackets, GameServer::Needs> rows[] = {
        {ClientPackets::authUser, GameServer::Needs::Any},
        {ClientPackets::welcomeReceived, GameServer::Needs::LoggedIn},
        {ClientPackets::changeBio, GameServer::Needs::LoggedIn},
        {ClientPackets::goldParticleEffect, GameServer::Needs::InWorld},
        {ClientPackets::thorHammer, GameServer::Needs::InWorld},
        {ClientPackets::npcTrade, GameServer::Needs::LoggedIn},
    };
    for (const auto& [id, needs] : rows)
        EXPECT_EQ(GameServer::NeedsOf(static_cast<int>(id)), needs) << static_cast<int>(id);
    // An id without a handler has no required state, whether it is a known client id, as here, or
    // a number like 1000.
    EXPECT_EQ(GameServer::NeedsOf(static_cast<int>(ClientPackets::weatherMachine)), std::nullopt);
    EXPECT_EQ(GameServer::NeedsOf(1000), std::nullopt);
}

// An identifier no handler takes (some lie inside the old effect range) is
// dropped and reported once, not relayed to the world.
TEST(GameServerMessageTable, UnhandledIdsAreReportedOnceAndNeverRelayed) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.Enter(2, "bob", "START");
    // Empties both queues of the messages from entering, so anything found later was caused by the
    // unhandled ids.
    h.transport.Take(1);
    h.transport.Take(2);
    engine::LogCapture log;
    // 4000 stands for numbers outside the client ids; the listed unhandled ones are added to it.
    std::vector<int> ids = {4000};
    for (ClientPackets id : GameServer::UnhandledIds())
        ids.push_back(static_cast<int>(id));
    // The second round sends the same ids again, which must add no further log lines.
    for (int round = 0; round < 2; ++round) {
        for (int id : ids) {
            Packet p(id);
            p.Write(engine::Vector2(10.0f, 30.0f));
            h.Message(1, p);
        }
    }
    // bob shares the world with the sender, so an empty queue shows nothing was relayed. alice's
    // empty queue shows the sender got no answer either.
    EXPECT_TRUE(h.transport.Take(2).empty());
    EXPECT_TRUE(h.transport.Take(1).empty());
    // The closing semicolon ends the number, so a search for id 40 would not also count the line
    // for 4000.
    for (int id : ids)
        EXPECT_EQ(log.Count("No handler for message id " + std::to_string(id) + ";"), 1u) << id;
}

TEST(GameServerMessageTable, ReportsStopAtTheCapSoRandomIdsCannotFloodTheLog) {
    GameHarness h;
    h.game->OnConnect(1, "127.0.0.1");
    engine::LogCapture log;
    // 400 different ids, so reporting each id once would not be enough to keep the log short.
    for (int id = 5000; id < 5400; ++id) {
        Packet p(id);
        h.Message(1, p);
    }
    const size_t reported = log.Count("No handler for message id");
    EXPECT_GT(reported, 0u);
    // The exact cap is left open: some ids must be reported, but fewer than the 400 sent.
    EXPECT_LT(reported, 400u);
}

TEST(GameServerMessageTable, RowsAreGatedByTheirState) {
    GameHarness h;
    h.game->OnConnect(1, "127.0.0.1");
    h.game->OnConnect(2, "127.0.0.1");
    h.transport.Take(1);
    // Not logged in: a join is dropped without an answer.
    h.Join(1, "START");
    EXPECT_TRUE(h.transport.Take(1).empty());
    // Logged in but in no world: an effect, even a wrongly sized one, is
    // dropped without ending the connection.
    ASSERT_EQ(h.Auth(1, "alice", "secret-alice", false), 0);
    h.transport.Take(1);
    Packet effect(ClientPackets::goldTrailEffect);
    // A single integer is the wrong size for this effect. The state is checked before the
    // contents, so the fault goes unnoticed until the player is in a world.
    effect.Write(static_cast<int32_t>(1));
    h.Message(1, effect);
    EXPECT_TRUE(h.transport.Take(1).empty());
    // In a world the same message is malformed.
    h.Join(1, "START");
    // False from OnTcpMessage marks the message as malformed. The bytes are the ones dropped
    // quietly above; only the player's state has changed.
    EXPECT_FALSE(h.game->OnTcpMessage(1, std::span<const uint8_t>(effect.ToArray())));
}

}  // namespace
}  // namespace tessera::server
