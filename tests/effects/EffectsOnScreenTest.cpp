// Two real clients and a protocol bot on the real server. The wearer's
// account has celestial wings (590) and the lightning gun (604) on; it walks
// and punches the air beside it. The bot must hear the relayed feathers,
// sparks and bullets, and the watching client's screenshots (kept in the
// build tree) must show the feathers and the lightning.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ServerHarness.h"
#include "engine/render/Texture.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "server/game/Inventory.h"
#include "server/game/ItemCatalog.h"
#include "server/store/PasswordHash.h"
#include "server/store/Store.h"
#include "support/ChildProcess.h"

namespace tessera::server::test {
namespace {

using bot::BotClient;
using bot::BotMessage;
namespace fs = std::filesystem;

using ::tessera::test::FreePort;
using ::tessera::test::Process;
using ::tessera::test::WithDir;

// Logs in (the login form at 1280 x 720) and enters the popular world,
// walks right half a second, then punches the air two tiles to its right.
std::string WearerScript() {
    std::string s = R"(at 1.0 click 640 337
at 1.1 type WEARER
at 1.3 click 640 401
at 1.4 type secret123
at 1.6 click 640 477
at 4.0 click 426 317
at 6.5 key down D
at 7.0 key up D
)";
    for (int i = 0; i < 14; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "at %.1f click 820 363\n", 7.5 + 0.3 * i);
        s += line;
    }
    return s;
}

// Registers and enters; a frame before the wearer is started, then one every
// quarter second for as long as the wearer may take on a slow machine.
constexpr int kShots = 44;
std::string WatcherScript() {
    std::string s = R"(at 1.0 click 640 626
at 1.5 click 640 307
at 1.6 type WATCHER
at 1.8 click 640 371
at 1.9 type secret123
at 2.1 click 640 435
at 2.2 type watcher@example.com
at 2.4 click 640 512
at 4.5 click 426 317
at 6.0 screenshot {dir}/alone.png
)";
    for (int i = 0; i < kShots; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "at %.2f screenshot {dir}/shot_%02d.png\n", 9.0 + 0.25 * i, i);
        s += line;
    }
    return s;
}

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Shot Load(const fs::path& path) {
    Shot s;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!engine::Texture::DecodeImage(bytes, s.width, s.height, s.rgba)) s.width = s.height = 0;
    return s;
}

// Pixels of the world area (between the top and bottom bars of the interface)
// that `pred` accepts.
template <typename Pred>
int CountWorld(const Shot& s, Pred pred) {
    int n = 0;
    for (int y = s.height / 8; y < s.height * 7 / 8; ++y)
        for (int x = 0; x < s.width; ++x) {
            const uint8_t* p = &s.rgba[(static_cast<size_t>(y) * s.width + x) * 4];
            n += pred(p[0], p[1], p[2]) ? 1 : 0;
        }
    return n;
}

bool NearWhite(int r, int g, int b) {
    return r >= 225 && g >= 225 && b >= 225;
}

// Pixels within `half` of (cx, cy) that are much brighter in `s` than in
// `before`, and bright blue: the lightning's additive glow over the scene.
int Brightened(const Shot& s, const Shot& before, int cx, int cy, int half) {
    int n = 0;
    for (int y = std::max(0, cy - half); y < std::min(s.height, cy + half); ++y)
        for (int x = std::max(0, cx - half); x < std::min(s.width, cx + half); ++x) {
            const size_t i = (static_cast<size_t>(y) * s.width + x) * 4;
            const int gain = (s.rgba[i] - before.rgba[i]) + (s.rgba[i + 1] - before.rgba[i + 1]) +
                             (s.rgba[i + 2] - before.rgba[i + 2]);
            n += gain > 150 && s.rgba[i + 2] >= 200 ? 1 : 0;
        }
    return n;
}

Process Client(const fs::path& out, const std::string& name, uint16_t port, std::string script, int seconds) {
    script = WithDir(std::move(script), out.string());
    std::ofstream(out / (name + ".script")) << script;
    return Process(
        {TESSERA_CLIENT_BINARY, "--server", "127.0.0.1", "--port", std::to_string(port), "--config-dir",
         (out / (name + "-config")).string(), "--assets", TESSERA_ASSETS_DIR, "--headless", "--seconds",
         std::to_string(seconds), "--window", "1280x720", "--input-script",
         (out / (name + ".script")).string(), "--log-file", (out / (name + ".log")).string()},
        (out / (name + ".out")).string());
}

TEST(EffectsOnScreen, TheWatcherSeesTheWearersFeathersLightningTrailAndImpact) {
    const fs::path out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "effects";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    {
        const ItemCatalog catalog = ItemCatalog::FromFile(std::string(TESSERA_ASSETS_DIR) + "/items.json");
        Inventory held = Inventory::Starter(catalog);
        held.Set(590, 1);
        held.Set(604, 1);
        Store store((out / "data").string());
        AccountRecord account;
        account.name = "WEARER";
        account.email = "wearer@example.com";
        account.passwordHash = PasswordHash::Hash("secret123", PasswordHash::Cost::Minimum);
        account.inventory = held.StorageJson();
        account.costumes = ":590:604";
        ASSERT_TRUE(store.CreateAccount(account));
    }
    const uint16_t port = FreePort(), http = FreePort();
    Process server({TESSERA_SERVER_BINARY, "--port", std::to_string(port), "--http-port",
                    std::to_string(http), "--bind", "127.0.0.1", "--public-host", "127.0.0.1", "--data-dir",
                    (out / "data").string(), "--assets", TESSERA_ASSETS_DIR, "--fast-hash"},
                   (out / "server.log").string());

    ClientThread io;
    BotClient bot(io.io);
    ASSERT_TRUE(ConnectWhenListening(bot, port));
    ASSERT_EQ(bot.Auth("listener", "password-listener", false), 0);
    bot.RequestWorld("START");
    ASSERT_TRUE(bot.WaitFor(static_cast<int>(ServerPackets::tempWorldData), 10.0).has_value());
    // Everyone enters at the door; the watcher's camera stays on it.
    engine::Vector2 door;
    while (auto spawn = bot.WaitFor(static_cast<int>(ServerPackets::spawnPlayer))) {
        Packet p = spawn->Open();
        if (p.ReadInt() != bot.myId) continue;
        p.ReadString();
        p.ReadInt();
        p.ReadString();
        door = p.ReadVector2();
        break;
    }

    // The watcher first; the wearer once the watcher stands in the world, so
    // the watcher's first frame shows the world without the wearer.
    Process watcher = Client(out, "watcher", port, WatcherScript(), 21);
    std::vector<BotMessage> seen;
    const auto start = std::chrono::steady_clock::now();
    auto collect = [&] {
        for (auto& m : bot.Drain())
            seen.push_back(std::move(m));
    };
    bool watcherIn = false;
    while (!watcherIn && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        collect();
        for (const BotMessage& m : seen) {
            if (m.id != static_cast<int>(ServerPackets::spawnPlayer)) continue;
            Packet p = m.Open();
            p.ReadInt();
            watcherIn = watcherIn || p.ReadString() == "WATCHER";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(watcherIn) << "the watcher never entered";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Process wearer = Client(out, "wearer", port, WearerScript(), 13);
    int wearerExit = -1, watcherExit = -1;
    // The clients' clocks run slower than real time on a loaded machine.
    while ((wearerExit < 0 || watcherExit < 0) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(150)) {
        collect();
        if (wearerExit < 0) wearerExit = wearer.Wait(0.02);
        if (watcherExit < 0) watcherExit = watcher.Wait(0.02);
    }
    EXPECT_EQ(wearerExit, 0);
    EXPECT_EQ(watcherExit, 0);
    for (auto& m : bot.Drain())
        seen.push_back(std::move(m));

    int wings = 0, trails = 0, bullets = 0;
    bool onTileCentre = true;
    engine::Vector2 target;
    for (const BotMessage& m : seen) {
        Packet p = m.Open();
        if (m.id == static_cast<int>(ServerPackets::celestialWing)) ++wings;
        if (m.id == static_cast<int>(ServerPackets::lightningTrail)) ++trails;
        if (m.id == static_cast<int>(ServerPackets::lightningBullet)) {
            ++bullets;
            p.ReadVector2();
            target = p.ReadVector2();
            onTileCentre =
                onTileCentre && target.x == std::floor(target.x) && target.y == std::floor(target.y);
        }
    }
    EXPECT_GT(wings, 10) << "feathers relayed";
    EXPECT_GT(trails, 10) << "lightning sparks relayed";
    EXPECT_GE(bullets, 3) << "bullets relayed";
    EXPECT_TRUE(onTileCentre) << "a bullet aimed off a tile centre";

    // Feathers: many more white pixels in the world than before the wearer
    // came. Lightning: the watcher draws a tile as 120 pixels with the door at
    // (640, 360), and the burst lights up the punched tile, where the bullets went.
    const Shot alone = Load(out / "alone.png");
    ASSERT_EQ(alone.width, 1280);
    const int whiteAlone = CountWorld(alone, NearWhite);
    const int cx = 640 + static_cast<int>((target.x - door.x) * 120.0f);
    const int cy = 360 - static_cast<int>((target.y - door.y) * 120.0f);
    int mostWhite = 0, mostLightning = 0;
    for (int i = 0; i < kShots; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "shot_%02d.png", i);
        const Shot s = Load(out / name);
        if (s.width != alone.width || s.height != alone.height) continue;
        mostWhite = std::max(mostWhite, CountWorld(s, NearWhite));
        mostLightning = std::max(mostLightning, Brightened(s, alone, cx, cy, 120));
    }
    EXPECT_GT(mostWhite, whiteAlone + 1000) << "no feathers around the wearer on the watcher's screen";
    EXPECT_GT(mostLightning, 2000) << "no lightning burst at the punched tile on the watcher's screen";
    std::printf("relayed: %d wings, %d sparks, %d bullets; white %d -> %d; lit at the tile %d\n", wings,
                trails, bullets, whiteAlone, mostWhite, mostLightning);
}

}  // namespace
}  // namespace tessera::server::test
