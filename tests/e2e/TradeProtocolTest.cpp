// Two protocol clients trade over the network server and the trade survives
// a restart of the server.
#include <gtest/gtest.h>

#include <tuple>

#include <nlohmann/json.hpp>

#include "ServerHarness.h"

namespace tessera::server::test {
namespace {

using bot::BotClient;

constexpr int kId(ServerPackets id) {
    return static_cast<int>(id);
}

// Owns the data directory, the server on it and the thread behind the bot clients. A test plays a
// restart by replacing the server while the directory stays.
class TradeProtocol : public ::testing::Test {
protected:
    std::unique_ptr<BotClient> Connect() {
        auto client = std::make_unique<BotClient>(clientThread.io);
        client->Connect("127.0.0.1", server->Port());
        return client;
    }
    // The password is derived from the name so that LoginCounts can log into the same account
    // later. Spawn messages with another player's id are skipped; a wait that yields nothing also
    // ends the loop.
    std::unique_ptr<BotClient> Enter(const std::string& name, const std::string& world) {
        auto client = Connect();
        EXPECT_EQ(client->Auth(name, "password-" + name, false), 0);
        client->RequestWorld(world);
        while (auto spawn = client->WaitFor(kId(ServerPackets::spawnPlayer))) {
            if (spawn->Open().ReadInt() == client->myId) break;
        }
        return client;
    }
    static void Chat(BotClient& c, const std::string& text) {
        Packet p(ClientPackets::sendChatMessage);
        p.Write(text);
        c.Send(p);
    }
    static void Offer(BotClient& c, int item, int quantity) {
        Packet p(ClientPackets::addItemToTrade);
        p.Write(static_cast<int32_t>(item));
        p.Write(static_cast<int32_t>(quantity));
        c.Send(p);
    }
    static void Accept(BotClient& c) {
        Packet p(ClientPackets::tradeAction);
        p.Write(static_cast<int32_t>(0));
        c.Send(p);
    }
    // The stored counts a fresh login reports.
    nlohmann::json LoginCounts(const std::string& name) {
        auto client = Connect();
        EXPECT_EQ(client->Auth(name, "password-" + name, true), 0);
        auto inventory = client->WaitFor(kId(ServerPackets::sendInventoryData));
        EXPECT_TRUE(inventory.has_value());
        // Without the message the result is a null JSON value, which the test's empty() check
        // turns into a failure.
        if (!inventory) return {};
        // The inventory travels as a compressed JSON string; the test indexes its items by item
        // id.
        return nlohmann::json::parse(Compress::DecompressString(inventory->Open().ReadString()))["items"];
    }

    // Must be declared before the server, which is built from its path; members are destroyed in
    // reverse, so the directory outlives the server.
    TempDir dir;
    std::unique_ptr<ServerHarness> server = std::make_unique<ServerHarness>(dir.Str());
    ClientThread clientThread;
};

TEST_F(TradeProtocol, BothAcceptSwapsTheOffersAndARestartKeepsTheSwap) {
    const int dirt = *server->catalog.FindByName("Dirt");
    const int stone = *server->catalog.FindByName("Stone");
    {
        auto alice = Enter("alice", "BAZAAR");
        auto bob = Enter("bob", "BAZAAR");
        Chat(*alice, "/trade bob");
        Chat(*bob, "/trade alice");
        ASSERT_TRUE(alice->WaitFor(kId(ServerPackets::createTrade)).has_value());
        ASSERT_TRUE(bob->WaitFor(kId(ServerPackets::createTrade)).has_value());
        Offer(*alice, stone, 6);
        Offer(*bob, dirt, 4);
        // Each side sees both changes, in order.
        for (BotClient* c : {alice.get(), bob.get()}) {
            // Both clients are told of both offers, their own included: for the first, each reads
            // stone, 6, 0 and alice's id.
            for (auto [item, quantity, side] :
                 {std::tuple{stone, 6, alice->myId}, std::tuple{dirt, 4, bob->myId}}) {
                auto change = c->WaitFor(kId(ServerPackets::addItemToTrade));
                ASSERT_TRUE(change.has_value());
                Packet p = change->Open();
                EXPECT_EQ(p.ReadInt(), item);
                EXPECT_EQ(p.ReadInt(), quantity);
                EXPECT_EQ(p.ReadInt(), 0);
                EXPECT_EQ(p.ReadInt(), side);
            }
        }
        Accept(*alice);
        Accept(*bob);
        // Waiting for removeTrade on both sides makes sure the trade has ended before the clients
        // are dropped and the server stops.
        ASSERT_TRUE(alice->WaitFor(kId(ServerPackets::removeTrade)).has_value());
        ASSERT_TRUE(bob->WaitFor(kId(ServerPackets::removeTrade)).has_value());
        alice.reset();
        bob.reset();
        server->Stop();
    }
    // make_unique builds the new harness before the assignment destroys the old one, so without
    // the Stop above two servers would share the directory.
    server = std::make_unique<ServerHarness>(dir.Str());
    const nlohmann::json alice = LoginCounts("alice");
    const nlohmann::json bob = LoginCounts("bob");
    ASSERT_FALSE(alice.empty());
    ASSERT_FALSE(bob.empty());
    // Both start with 20 of each: alice ends with 20 - 6 = 14 stone and 20 + 4 = 24 dirt, bob with
    // 26 and 16.
    EXPECT_EQ(alice[stone]["quantity"], 14);
    EXPECT_EQ(alice[dirt]["quantity"], 24);
    EXPECT_EQ(bob[stone]["quantity"], 26);
    EXPECT_EQ(bob[dirt]["quantity"], 16);
}

}  // namespace
}  // namespace tessera::server::test
