// The real client playing on the real server when the server stops: the
// client must tell the player, fall back to the login form, connect again
// once the server is back, and log in and enter the world again, with what it
// did before the stop still stored. Screenshots are kept in the build tree.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/game/Inventory.h"
#include "server/game/World.h"
#include "server/store/Store.h"
#include "support/ChildProcess.h"

namespace tessera::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "RETURNER";
constexpr int kDirt = 1;

// Register, enter the popular world, place a dirt block right of the door;
// after the server has gone and come back, log in again from the login form
// (the name is remembered) and enter the same world. The times are the
// client's own clock: the server stops once the client has placed the block
// (about 8.5 s), the client tries again 10 s later and shows "Cannot connect"
// for 5 s, so the login form is free from about 25 s.
constexpr const char* kScript = R"(at 1.0 click 640 626
at 1.5 click 640 307
at 1.6 type RETURNER
at 1.8 click 640 371
at 1.9 type secret123
at 2.1 click 640 435
at 2.2 type returner@example.com
at 2.4 click 640 512
at 4.5 click 426 317
at 7.0 click 680 668
at 7.5 click 760 370
at 8.5 screenshot {dir}/placed.png
at 11.5 screenshot {dir}/disconnected.png
at 26.5 screenshot {dir}/login.png
at 27.0 click 640 400
at 27.1 type secret123
at 27.3 click 640 477
at 30.5 click 426 317
at 34.0 screenshot {dir}/back.png
)";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::vector<std::string> ServerArgs(uint16_t port, uint16_t http, const fs::path& data) {
    return {TESSERA_SERVER_BINARY, "--port",     std::to_string(port), "--http-port",
            std::to_string(http),  "--bind",     "127.0.0.1",          "--public-host",
            "127.0.0.1",           "--data-dir", data.string(),        "--assets",
            TESSERA_ASSETS_DIR,    "--fast-hash"};
}

// SIGTERM: the server saves and exits.
int Stop(Process& server) {
    if (server.pid > 0) kill(server.pid, SIGTERM);
    return server.Wait(20.0);
}

TEST(ServerStop, TheClientFallsBackToLoginReconnectsAndNothingStoredIsLost) {
    const fs::path out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "server-stop";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    const uint16_t port = FreePort(), http = FreePort();
    auto first =
        std::make_unique<Process>(ServerArgs(port, http, out / "data"), (out / "server1.log").string());

    std::string script = WithDir(kScript, out.string());
    std::ofstream(out / "stop.script") << script;
    const auto start = std::chrono::steady_clock::now();
    Process client(
        {TESSERA_CLIENT_BINARY, "--server", "127.0.0.1", "--port", std::to_string(port), "--config-dir",
         (out / "config").string(), "--assets", TESSERA_ASSETS_DIR, "--headless", "--seconds", "35",
         "--input-script", (out / "stop.script").string(), "--log-file", (out / "client.log").string()},
        (out / "client.out").string());
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    // The server stops once the client has placed its block: on a slow
    // machine the client's clock runs behind the wall clock.
    const std::string joined = std::string(kName) + " joined world START";
    const std::string placed = (out / "placed.png").string();
    while (ReadFile(out / "client.log").find(placed) == std::string::npos && elapsed() < 120.0 &&
           client.Wait(0.05) < 0) {
    }
    ASSERT_EQ(Count(ReadFile(out / "server1.log"), joined), 1u) << "the client never entered the world";
    ASSERT_EQ(Stop(*first), 0);
    first.reset();
    Process second(ServerArgs(port, http, out / "data"), (out / "server2.log").string());

    const int exitCode = client.Wait(120.0);
    EXPECT_EQ(exitCode, 0) << "see " << (out / "client.log");
    EXPECT_EQ(Count(ReadFile(out / "server2.log"), joined), 1u)
        << "after the restart the client did not log in and enter again";
    ASSERT_EQ(Stop(second), 0);

    // What the player did before the stop is what a restarted server finds.
    server::Store store((out / "data").string());
    std::optional<server::AccountRecord> account = store.FindAccount(kName);
    ASSERT_TRUE(account.has_value());
    const int dirt = server::Inventory::FromStorageJson(account->inventory).Count(kDirt);
    std::optional<server::World> world = store.LoadWorld("START");
    ASSERT_TRUE(world.has_value()) << "the placed block never reached the world's storage";
    int dirtTiles = 0;
    for (int y = 0; y < world->Height(); ++y)
        for (int x = 0; x < world->Width(); ++x)
            dirtTiles += world->At(0, x, y).id == kDirt ? 1 : 0;
    EXPECT_EQ(dirt, 19) << "the account should hold the starting 20 dirt less the one placed";
    EXPECT_GE(dirtTiles, 1);
    for (const char* shot : {"placed.png", "disconnected.png", "login.png", "back.png"})
        EXPECT_GT(fs::exists(out / shot) ? fs::file_size(out / shot) : 0u, 10000u) << shot;
}

}  // namespace
}  // namespace tessera::test
