#include <gtest/gtest.h>

#include <map>

#include "ServerHarness.h"

namespace tessera::server::test {
namespace {

using bot::BotClient;

// Real bots in one world against the real server, with relays sent on the
// game thread (0) and from relay threads.
class Relay : public ::testing::TestWithParam<int> {
protected:
    std::unique_ptr<BotClient> Enter(const std::string& name) {
        auto client = std::make_unique<BotClient>(clientThread.io);
        client->Connect("127.0.0.1", server->Port());
        client->OpenUdp();
        EXPECT_EQ(client->Auth(name, "password-" + name, false), 0);
        client->RequestWorld("RELAY");
        EXPECT_TRUE(client->WaitFor(static_cast<int>(ServerPackets::tempWorldData)).has_value());
        while (auto spawn = client->WaitFor(static_cast<int>(ServerPackets::spawnPlayer))) {
            Packet p = spawn->Open();
            if (p.ReadInt() != client->myId) continue;
            p.ReadString();
            p.ReadInt();
            p.ReadString();
            spawnAt[client->myId] = p.ReadVector2();
            break;
        }
        return client;
    }
    std::map<int, engine::Vector2> spawnAt;  // by player id

    TempDir dir;
    std::unique_ptr<ServerHarness> server = std::make_unique<ServerHarness>(dir.Str(), GetParam());
    ClientThread clientThread;
};

// Three movers and a watcher: everyone hears every move of the others, each
// mover's positions in the order sent, as datagrams, and never its own.
TEST_P(Relay, EveryoneElseGetsEveryMoveInOrder) {
    constexpr int kMoves = 30;
    std::vector<std::unique_ptr<BotClient>> bots;
    for (const char* name : {"mover_a", "mover_b", "mover_c", "watcher"})
        bots.push_back(Enter(name));
    // Wait until the last join has reached everyone, then start from empty inboxes.
    for (size_t i = 0; i + 1 < bots.size(); ++i) {
        while (auto spawn = bots[i]->WaitFor(static_cast<int>(ServerPackets::spawnPlayer))) {
            if (spawn->Open().ReadInt() == bots.back()->myId) break;
        }
        bots[i]->Drain();
    }
    // Small steps from each mover's spawn, as a walk would make them.
    auto xAt = [&](size_t m, int n) { return spawnAt[bots[m]->myId].x + static_cast<float>(n) / 64.0f; };
    for (int n = 0; n < kMoves; ++n) {
        for (size_t m = 0; m < 3; ++m) {
            Packet p(ClientPackets::playerMovement);
            p.Write(engine::Vector3(xAt(m, n), spawnAt[bots[m]->myId].y, 0.0f));
            bots[m]->SendUdp(p);
        }
    }
    for (size_t r = 0; r < bots.size(); ++r) {
        SCOPED_TRACE(r);
        std::map<int, std::vector<float>> seen;
        size_t expected = r < 3 ? 2 * kMoves : 3 * kMoves;
        size_t total = 0;
        while (total < expected) {
            auto m = bots[r]->WaitFor(static_cast<int>(ServerPackets::playerPosition));
            ASSERT_TRUE(m.has_value()) << "after " << total << " positions";
            EXPECT_TRUE(m->udp);
            Packet p = m->Open();
            int sender = p.ReadInt();
            seen[sender].push_back(p.ReadVector2().x);
            ++total;
        }
        EXPECT_EQ(seen.count(bots[r]->myId), 0u);
        for (size_t m = 0; m < 3; ++m) {
            if (m == r) continue;
            const auto& xs = seen[bots[m]->myId];
            ASSERT_EQ(xs.size(), static_cast<size_t>(kMoves)) << "from mover " << m;
            for (int n = 0; n < kMoves; ++n)
                EXPECT_FLOAT_EQ(xs[static_cast<size_t>(n)], xAt(m, n));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RelayThreads, Relay, ::testing::Values(0, 1, 3));

}  // namespace
}  // namespace tessera::server::test
