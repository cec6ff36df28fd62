// The real client program against the real server program, with a protocol
// bot in the same world watching: the client registers, enters, places a
// block from its inventory, drops five of it through the inventory panel,
// the info panel and the amount dialog, and walks over the pickup. The bot
// must see the placed tile, the pickup appear and the client take it; the
// client's screenshots are kept in the build tree for review.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ServerHarness.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"

namespace tessera::server::test {
namespace {

using bot::BotClient;
using bot::BotMessage;
namespace fs = std::filesystem;

uint16_t FreePort() {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

// A child program, killed at the end of the test if still running.
class Process {
public:
    Process(std::vector<std::string> args, const std::string& log) {
        pid = fork();
        if (pid == 0) {
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Process() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The exit code, or -1 when it did not end within `seconds`.
    int Wait(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    pid_t pid = -1;
};

// At 1280 x 720: register, enter the popular world, place the selected block
// (the first held, dirt) on the empty tile left of the door, open the
// inventory, its info panel and the drop dialog, type 5 after the 0, confirm,
// then walk right over the pickup.
constexpr const char* kScript = R"(at 1.0 click 640 626
at 1.5 click 640 307
at 1.6 type HOLDER
at 1.8 click 640 371
at 1.9 type secret123
at 2.1 click 640 435
at 2.2 type holder@example.com
at 2.4 click 640 512
at 4.5 click 426 317
at 8.0 screenshot {dir}/entered.png
at 8.3 click 520 363
at 8.8 click 852 663
at 9.6 screenshot {dir}/inventory.png
at 9.7 click 880 543
at 10.5 screenshot {dir}/info.png
at 10.6 click 480 487
at 11.2 click 700 380
at 11.3 type 5
at 11.5 screenshot {dir}/amount.png
at 11.6 click 553 453
at 12.3 screenshot {dir}/dropped.png
at 12.4 key down D
at 12.8 key up D
at 13.1 screenshot {dir}/collected.png
)";

TEST(ItemsOnScreen, PlaceDropAndCollectAgainstTheRealServer) {
    const fs::path out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "items";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    const uint16_t port = FreePort(), http = FreePort();
    Process server({TESSERA_SERVER_BINARY, "--port", std::to_string(port), "--http-port",
                    std::to_string(http), "--bind", "127.0.0.1", "--public-host", "127.0.0.1", "--data-dir",
                    (out / "data").string(), "--assets", TESSERA_ASSETS_DIR, "--fast-hash"},
                   (out / "server.log").string());

    ClientThread io;
    BotClient watcher(io.io);
    bool connected = false;
    for (int i = 0; i < 100 && !connected; ++i) {
        try {
            watcher.Connect("127.0.0.1", port, 1.0);
            connected = true;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_TRUE(connected);
    watcher.OpenUdp();
    ASSERT_EQ(watcher.Auth("watcher", "pw-watcher", false), 0);
    watcher.RequestWorld("START");
    ASSERT_TRUE(watcher.WaitFor(static_cast<int>(ServerPackets::tempWorldData), 10.0).has_value());
    engine::Vector2 door;
    while (auto spawn = watcher.WaitFor(static_cast<int>(ServerPackets::spawnPlayer))) {
        Packet p = spawn->Open();
        if (p.ReadInt() != watcher.myId) continue;
        p.ReadString();
        p.ReadInt();
        p.ReadString();
        door = p.ReadVector2();
        break;
    }
    // The watcher steps away from the door, out of the client's way.
    Packet away(ClientPackets::playerMovement);
    away.Write(engine::Vector3(door.x - 3.0f, door.y, 0.0f));
    watcher.SendUdp(away);

    std::string script = kScript;
    for (size_t at; (at = script.find("{dir}")) != std::string::npos;)
        script.replace(at, 5, out.string());
    std::ofstream(out / "items.script") << script;
    Process client(
        {TESSERA_CLIENT_BINARY, "--server", "127.0.0.1", "--port", std::to_string(port), "--config-dir",
         (out / "config").string(), "--assets", TESSERA_ASSETS_DIR, "--headless", "--seconds", "14",
         "--input-script", (out / "items.script").string(), "--log-file", (out / "client.log").string()},
        (out / "client.out").string());

    std::vector<BotMessage> seen;
    const auto start = std::chrono::steady_clock::now();
    int exitCode = -1;
    while (exitCode < 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(40)) {
        for (auto& m : watcher.Drain())
            seen.push_back(std::move(m));
        exitCode = client.Wait(0.05);
    }
    ASSERT_EQ(exitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (auto& m : watcher.Drain())
        seen.push_back(std::move(m));

    int placed = -1;
    int dropID = -1, dropItem = -1, dropCount = 0;
    bool collected = false;
    for (const BotMessage& m : seen) {
        Packet p = m.Open();
        if (m.id == static_cast<int>(ServerPackets::editWorldData)) {
            const int id = p.ReadInt();
            p.ReadInt();
            const engine::Vector2 at = p.ReadVector2();
            if (id != 0 && at.x == door.x - 1.0f && at.y == door.y) placed = id;
        } else if (m.id == static_cast<int>(ServerPackets::createDroppedItem)) {
            dropID = p.ReadInt();
            dropItem = p.ReadInt();
            dropCount = p.ReadInt();
        } else if (m.id == static_cast<int>(ServerPackets::removeDroppedItem)) {
            if (p.ReadInt() == dropID && !p.ReadBool()) collected = true;
        }
    }
    ASSERT_GT(placed, 0) << "no block was placed left of the door";
    EXPECT_EQ(dropItem, placed);
    EXPECT_EQ(dropCount, 5);
    EXPECT_TRUE(collected) << "the client never took its pickup";
    for (const char* shot :
         {"entered.png", "inventory.png", "info.png", "amount.png", "dropped.png", "collected.png"})
        EXPECT_GT(fs::exists(out / shot) ? fs::file_size(out / shot) : 0u, 10000u) << shot;
}

}  // namespace
}  // namespace tessera::server::test
