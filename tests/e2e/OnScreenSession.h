// What the tests that run the real client and server programs together share:
// the server's command line, the client's first script lines, a protocol bot
// standing in START and the inventory panel's cells.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "ServerHarness.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "server/game/Inventory.h"
#include "server/store/PasswordHash.h"
#include "server/store/Store.h"
#include "support/ChildProcess.h"

namespace tessera::server::test {

// The server program's command line: both ports on loopback, its data in
// `data`, the built assets and the fast password hash.
inline std::vector<std::string> ServerCommand(uint16_t port, uint16_t http,
                                              const std::filesystem::path& data) {
    return {TESSERA_SERVER_BINARY, "--port",     std::to_string(port), "--http-port",
            std::to_string(http),  "--bind",     "127.0.0.1",          "--public-host",
            "127.0.0.1",           "--data-dir", data.string(),        "--assets",
            TESSERA_ASSETS_DIR,    "--fast-hash"};
}

// The first lines of an input script at 1280 x 720: the login screen
// registers `name` with the password "secret123" and the e-mail address
// "<name in lower case>@example.com" by 2.4 s, and the world menu enters
// the popular world at 4.5 s.
inline std::string RegisterAndEnter(const std::string& name) {
    std::string script = R"(at 1.0 click 640 626
at 1.5 click 640 307
at 1.6 type {name}
at 1.8 click 640 371
at 1.9 type secret123
at 2.1 click 640 435
at 2.2 type {email}@example.com
at 2.4 click 640 512
at 4.5 click 426 317
)";
    std::string email;
    for (char c : name)
        email += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    script.replace(script.find("{name}"), 6, name);
    script.replace(script.find("{email}"), 7, email);
    return script;
}

// The first lines of an input script at 1280 x 720: the login screen logs
// in as `name`, whose password is "secret123", by 1.6 s, and the world menu
// enters the popular world at 4.0 s.
inline std::string LogInAndEnter(const std::string& name) {
    return "at 1.0 click 640 337\n"
           "at 1.1 type " +
           name +
           "\n"
           "at 1.3 click 640 401\n"
           "at 1.4 type secret123\n"
           "at 1.6 click 640 477\n"
           "at 4.0 click 426 317\n";
}

// Writes an account `name` holding `held`, with the password "secret123",
// into `store`, as though it had registered and played before.
inline void CreatePlayer(Store& store, const std::string& name, const std::string& email,
                         const Inventory& held) {
    AccountRecord account;
    account.name = name;
    account.email = email;
    account.passwordHash = PasswordHash::Hash("secret123", PasswordHash::Cost::Minimum);
    account.inventory = held.StorageJson();
    ASSERT_TRUE(store.CreateAccount(account)) << name;
}

// Connects `bot` to the server program at `port`, which may still be
// starting, logs in as `name` (registers it unless `registered`) and enters
// START; with `door`, waits for its own player's spawn and sets it there.
inline void EnterStart(bot::BotClient& bot, uint16_t port, const std::string& name,
                       const std::string& password, bool registered, engine::Vector2* door = nullptr) {
    ASSERT_TRUE(ConnectWhenListening(bot, port));
    bot.OpenUdp();
    ASSERT_EQ(bot.Auth(name, password, registered), 0);
    bot.RequestWorld("START");
    ASSERT_TRUE(bot.WaitFor(static_cast<int>(ServerPackets::tempWorldData), 10.0).has_value());
    if (door == nullptr) return;
    while (auto spawn = bot.WaitFor(static_cast<int>(ServerPackets::spawnPlayer))) {
        Packet p = spawn->Open();
        if (p.ReadInt() != bot.myId) continue;
        p.ReadString();
        p.ReadInt();
        p.ReadString();
        *door = p.ReadVector2();
        break;
    }
}

// The client program's command line: headless against the server at `port`
// on loopback, its settings in `out`/config and its log in `out`/client.log,
// playing `script` for `seconds`.
inline std::vector<std::string> ClientCommand(uint16_t port, const std::filesystem::path& out,
                                              const std::filesystem::path& script,
                                              const std::string& seconds) {
    return {TESSERA_CLIENT_BINARY,
            "--server",
            "127.0.0.1",
            "--port",
            std::to_string(port),
            "--config-dir",
            (out / "config").string(),
            "--assets",
            TESSERA_ASSETS_DIR,
            "--headless",
            "--seconds",
            seconds,
            "--input-script",
            script.string(),
            "--log-file",
            (out / "client.log").string()};
}

// Waits for `client` to end, for `limit` at the most, keeping what `watcher`
// receives meanwhile in `seen`; the exit code, or -1 when it did not end.
inline int WatchUntilExit(tessera::test::Process& client, bot::BotClient& watcher,
                          std::vector<bot::BotMessage>& seen, std::chrono::seconds limit) {
    int exitCode = -1;
    const auto start = std::chrono::steady_clock::now();
    while (exitCode < 0 && std::chrono::steady_clock::now() - start < limit) {
        for (auto& m : watcher.Drain())
            seen.push_back(std::move(m));
        exitCode = client.Wait(0.05);
    }
    return exitCode;
}

// Each of `shots`, a screenshot the client was told to take in `out`, was
// written and holds a drawn picture rather than an empty frame.
inline void ExpectShots(const std::filesystem::path& out, std::initializer_list<const char*> shots) {
    namespace fs = std::filesystem;
    for (const char* shot : shots)
        EXPECT_GT(fs::exists(out / shot) ? fs::file_size(out / shot) : 0u, 10000u) << shot;
}

// One movement datagram that puts `bot`'s player at `at`.
inline void MoveTo(bot::BotClient& bot, engine::Vector2 at) {
    Packet move(ClientPackets::playerMovement);
    move.Write(engine::Vector3(at.x, at.y, 0.0f));
    bot.SendUdp(move);
}

// Where `item`'s cell of the open inventory panel is at 1280 x 720, as
// "x y": held items are shown in id order, four to a row, in cells of 135
// reference units from the panel's first cell.
inline std::string SlotPoint(const Inventory& held, int item) {
    const float scale = 1280.0f / 1920.0f;
    int index = 0;
    for (const auto& [id, count] : held.Counts())
        if (id < item && count > 0) ++index;
    return std::to_string(static_cast<int>((1170 + 8 + 60 + (index % 4) * 135) * scale)) + " " +
           std::to_string(static_cast<int>((290 + 8 + 60 + (index / 4) * 135) * scale));
}

}  // namespace tessera::server::test
