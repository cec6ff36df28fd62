// The real client program and the real server program with a protocol bot in
// one world: the client registers, enters, walks, jumps and turns with the
// keyboard while the bot walks beside it. The bot must see the client's
// player spawn, move, animate and leave; the client's screenshots are kept in
// the build tree for review.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "OnScreenSession.h"
#include "ServerHarness.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "support/ChildProcess.h"

namespace tessera::server::test {
namespace {

using bot::BotClient;
using bot::BotMessage;
namespace fs = std::filesystem;

using ::tessera::test::FreePort;
using ::tessera::test::Process;
using ::tessera::test::WithDir;

// After WALKER registers and enters the popular world: walk right, jump,
// and walk back left.
constexpr const char* kScript = R"(at 8.0 screenshot {dir}/entered.png
at 8.2 key down D
at 9.5 screenshot {dir}/walking.png
at 10.5 key up D
at 10.6 key down Space
at 10.7 key up Space
at 10.9 screenshot {dir}/jumping.png
at 12.0 key down A
at 13.0 key up A
at 13.6 screenshot {dir}/turned.png
)";

TEST(PlayersOnScreen, ABotAndTheRealClientSeeEachOtherWalkJumpAndAnimate) {
    const fs::path out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "players";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    const uint16_t port = FreePort(), http = FreePort();
    Process server(ServerCommand(port, http, out / "data"), (out / "server.log").string());

    ClientThread io;
    BotClient watcher(io.io);
    engine::Vector2 door;
    ASSERT_NO_FATAL_FAILURE(EnterStart(watcher, port, "watcher", "password-watcher", false, &door));

    std::string script = WithDir(RegisterAndEnter("WALKER") + kScript, out.string());
    std::ofstream(out / "walk.script") << script;
    Process client(ClientCommand(port, out, out / "walk.script", "15"), (out / "client.out").string());

    // The bot paces beside the door meanwhile, walking, so the client has a
    // moving, animated remote player to draw.
    std::vector<BotMessage> seen;
    const auto start = std::chrono::steady_clock::now();
    int exitCode = -1;
    for (int tick = 0; exitCode < 0; ++tick) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(40)) break;
        MoveTo(watcher, {door.x - 2.0f + 1.5f * std::sin(tick * 0.05f), door.y});
        if (tick % 40 == 0) {
            Packet anim(ClientPackets::changeAnimation);
            anim.Write(static_cast<int32_t>(tick % 80 == 0 ? 1 : 0));
            watcher.Send(anim);
        }
        for (auto& m : watcher.Drain())
            seen.push_back(std::move(m));
        exitCode = client.Wait(0.05);
    }
    ASSERT_EQ(exitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (auto& m : watcher.Drain())
        seen.push_back(std::move(m));

    int walker = 0;
    for (const BotMessage& m : seen) {
        if (m.id != static_cast<int>(ServerPackets::spawnPlayer)) continue;
        Packet p = m.Open();
        const int id = p.ReadInt();
        if (p.ReadString() == "WALKER") walker = id;
    }
    ASSERT_NE(walker, 0) << "the client's player never spawned";
    float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
    std::set<int> animations;
    std::vector<float> facings;
    bool left = false;
    for (const BotMessage& m : seen) {
        Packet p = m.Open();
        if (m.id == static_cast<int>(ServerPackets::playerPosition) && p.ReadInt() == walker) {
            const engine::Vector2 at = p.ReadVector2();
            minX = std::min(minX, at.x);
            maxX = std::max(maxX, at.x);
            maxY = std::max(maxY, at.y);
        } else if (m.id == static_cast<int>(ServerPackets::changeAnimation) && p.ReadInt() == walker) {
            animations.insert(p.ReadInt());
        } else if (m.id == static_cast<int>(ServerPackets::playerSize) && p.ReadInt() == walker) {
            facings.push_back(p.ReadVector2().x);
        } else if (m.id == static_cast<int>(ServerPackets::disconnectUser) && p.ReadInt() == walker) {
            left = true;
        }
    }
    // 2.3 s of walking at 4.5 units a second, less the walls in the way.
    EXPECT_GT(maxX - minX, 2.0f);
    EXPECT_GT(maxY, door.y + 0.5f) << "the jump never rose";
    for (int id : {0, 1, 2, 3})
        EXPECT_TRUE(animations.contains(id)) << "animation " << id;
    ASSERT_FALSE(facings.empty());
    EXPECT_FLOAT_EQ(facings.back(), -1.0f);
    EXPECT_TRUE(left);
    for (const char* shot : {"entered.png", "walking.png", "jumping.png", "turned.png"})
        EXPECT_GT(fs::exists(out / shot) ? fs::file_size(out / shot) : 0u, 10000u) << shot;
}

}  // namespace
}  // namespace tessera::server::test
