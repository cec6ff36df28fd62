// The server program with a simulated bad network: what it receives waits the
// simulated latency, and datagrams are lost either way in about the share given.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ServerHarness.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "support/ChildProcess.h"

namespace tessera::server::test {
namespace {

using bot::BotClient;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TEST(ServerNetSim, ChatWaitsTheLatencyAndDatagramsAreLostInBothDirections) {
    TempDir dir;
    const uint16_t port = ::tessera::test::FreePort(), http = ::tessera::test::FreePort();
    ::tessera::test::Process server(
        {TESSERA_SERVER_BINARY, "--port", std::to_string(port), "--http-port", std::to_string(http), "--bind",
         "127.0.0.1", "--data-dir", (fs::path(dir.path) / "data").string(), "--assets", TESSERA_ASSETS_DIR,
         "--fast-hash", "--net-sim", "latency=150,loss=50"},
        (fs::path(dir.path) / "server.log").string());

    ClientThread io;
    BotClient a(io.io), b(io.io);
    for (BotClient* c : {&a, &b}) {
        ASSERT_TRUE(ConnectWhenListening(*c, port));
        c->OpenUdp();
    }
    ASSERT_EQ(a.Auth("simmera", "pw-simmer-a", false), 0);
    ASSERT_EQ(b.Auth("simmerb", "pw-simmer-b", false), 0);
    a.RequestWorld("SIMWORLD");
    ASSERT_TRUE(a.WaitFor(static_cast<int>(ServerPackets::tempWorldData), 10.0).has_value());
    // Where the mover stands: its moves must stay near it to pass the server's speed check.
    engine::Vector2 at;
    while (auto spawn = a.WaitFor(static_cast<int>(ServerPackets::spawnPlayer), 5.0)) {
        Packet p = spawn->Open();
        if (p.ReadInt() != a.myId) continue;
        p.ReadString();
        p.ReadInt();
        p.ReadString();
        at = p.ReadVector2();
        break;
    }
    b.RequestWorld("SIMWORLD");
    ASSERT_TRUE(b.WaitFor(static_cast<int>(ServerPackets::tempWorldData), 10.0).has_value());
    a.Drain();
    b.Drain();

    // The stream: a chat line cannot come back sooner than the simulated latency.
    const auto sent = Clock::now();
    Packet chat(ClientPackets::sendChatMessage);
    chat.Write(std::string("hello over a slow line"));
    a.Send(chat);
    ASSERT_TRUE(b.WaitFor(static_cast<int>(ServerPackets::sendChatMessage), 10.0).has_value());
    EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(150));

    // Datagrams: half lost coming in, half of the rest going out, so about a
    // quarter of the positions reach the other player.
    constexpr int kMoves = 400;
    for (int i = 0; i < kMoves; ++i) {
        Packet move(ClientPackets::playerMovement);
        move.Write(engine::Vector3(at.x + static_cast<float>(i % 50) * 0.01f, at.y, 0.0f));
        a.SendUdp(move);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    int seen = 0;
    for (const auto& m : b.Drain())
        seen += m.id == static_cast<int>(ServerPackets::playerPosition) ? 1 : 0;
    EXPECT_GT(seen, kMoves / 10) << "far more lost than half of half";
    EXPECT_LT(seen, kMoves / 2) << "the loss was not applied";
}

}  // namespace
}  // namespace tessera::server::test
