#include <gtest/gtest.h>

#include <random>

#include "GameHarness.h"

namespace tessera::server {
namespace {

using test::GameHarness;

// Seeded random messages of every client identifier, well-formed and not,
// from players in and out of worlds: the server must neither crash nor let
// the noise stop a normal chat afterwards.
TEST(GameServerRandomInput, NoiseNeverBreaksTheServer) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.Enter(2, "bob", "START");
    h.game->OnConnect(3, "127.0.0.1");  // never logs in
    std::mt19937 rng(1234);
    const int ids[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  12,  13,  14, 15,
                       16, 18, 19, 20, 21, 38, 44, 45, 46, 47,  48,  49,  50,  51, 53,
                       55, 60, 77, 78, 88, 90, 91, 95, 96, 100, 101, 102, 999, -1};
    int closed = 0;
    for (int i = 0; i < 20000; ++i) {
        int client = 1 + static_cast<int>(rng() % 3);
        Packet p(ids[rng() % std::size(ids)]);
        int fields = static_cast<int>(rng() % 6);
        for (int f = 0; f < fields; ++f) {
            switch (rng() % 5) {
                case 0:
                    p.Write(static_cast<int32_t>(rng() % 64) - 8);
                    break;
                case 1:
                    p.Write(engine::Vector2(static_cast<float>(rng() % 120) - 10.0f,
                                            static_cast<float>(rng() % 80) - 10.0f));
                    break;
                case 2:
                    p.Write(std::string(rng() % 40, static_cast<char>('a' + rng() % 26)));
                    break;
                case 3:
                    p.Write(static_cast<bool>(rng() % 2));
                    break;
                default:
                    p.Write(static_cast<int32_t>(rng()));
                    break;
            }
        }
        h.now += 0.05;
        auto& bytes = p.ToArray();
        bool ok = false;
        if (rng() % 4 == 0) {
            ok = h.game->OnUdpMessage(client, std::span<const uint8_t>(bytes));
        } else {
            ok = h.game->OnTcpMessage(client, std::span<const uint8_t>(bytes));
        }
        if (!ok) ++closed;
        if (i % 1000 == 0) h.game->Tick();
        for (int c = 1; c <= 3; ++c)
            h.transport.Take(c);
    }
    EXPECT_GT(closed, 0);  // the noise did include malformed messages
    h.now += 60.0;
    h.game->Tick();
    for (int c = 1; c <= 3; ++c)
        h.transport.Take(c);
    // Whatever happened, the two players can still talk if they are in a world.
    h.Join(1, "CALM");
    h.Join(2, "CALM");
    h.transport.Take(1);
    h.transport.Take(2);
    h.Chat(1, "still fine");
    auto lines = h.transport.Of(2, ServerPackets::sendChatMessage);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].Open().ReadString().find("still fine"), std::string::npos);
}

}  // namespace
}  // namespace tessera::server
