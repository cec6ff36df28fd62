// The real client program against the real server program, with a protocol
// bot in the same world watching: an account wearing a steel rod logs in,
// picks its lure in the inventory and taps the pond beside the door. The bot
// must see the line start and end, the client must get its catch, the store
// must hold one lure less and the catch, and the pond stays water. The
// client's screenshots are kept in the build tree for review.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OnScreenSession.h"
#include "ServerHarness.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "server/game/GameData.h"
#include "server/game/Inventory.h"
#include "server/game/ItemCatalog.h"
#include "server/game/WorldGenerator.h"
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

constexpr int kRod = 212, kLure = 211;

// Held items are shown in id order, four to a row, in cells of 135 reference
// units from the panel's first cell; this is `item`'s cell at 1280 x 720.
std::string SlotPoint(const Inventory& held, int item) {
    const float scale = 1280.0f / 1920.0f;
    int index = 0;
    for (const auto& [id, count] : held.Counts())
        if (id < item && count > 0) ++index;
    return std::to_string(static_cast<int>((1170 + 8 + 60 + (index % 4) * 135) * scale)) + " " +
           std::to_string(static_cast<int>((290 + 8 + 60 + (index / 4) * 135) * scale));
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FishingOnScreen, ACastFromTheRealClientCatchesAndAnotherPlayerSeesTheLine) {
    const std::string assets = TESSERA_ASSETS_DIR;
    const fs::path out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "fishing";
    fs::remove_all(out);
    fs::create_directories(out / "data");

    ItemCatalog catalog = ItemCatalog::FromFile(assets + "/items.json");
    const GameData data = GameData::FromFile(assets + "/gamedata.json");
    catalog.ApplyGameData(data);
    Inventory held;
    held.Set(ItemCatalog::kFist, 1);
    held.Set(ItemCatalog::kWrench, 1);
    held.Set(kRod, 1);
    held.Set(kLure, 5);

    // The world everyone enters, with a pond of three tiles dug into the
    // ground just right of the door, level with the door's floor.
    World world = WorldGenerator(catalog, data).Generate("START");
    const int doorX = world.doorX, doorY = world.doorY;
    for (int x = doorX + 2; x <= doorX + 4; ++x) {
        world.At(World::kForeground, x, doorY - 1) =
            Tile{ItemCatalog::kWater, catalog.HealthOf(ItemCatalog::kWater)};
        for (int y = doorY; y < world.Height(); ++y)
            world.At(World::kForeground, x, y) = Tile{0, catalog.HealthOf(0)};
    }
    ASSERT_EQ(world.At(World::kForeground, doorX + 2, doorY - 1).id, ItemCatalog::kWater);
    {
        Store store((out / "data").string());
        store.SaveWorld(world);
        AccountRecord account;
        account.name = "FISHER";
        account.email = "fisher@example.com";
        account.passwordHash = PasswordHash::Hash("secret123", PasswordHash::Cost::Minimum);
        account.inventory = held.StorageJson();
        account.costumes = ":" + std::to_string(kRod);
        ASSERT_TRUE(store.CreateAccount(account));
    }

    const uint16_t port = FreePort(), http = FreePort();
    auto server =
        std::make_unique<Process>(ServerCommand(port, http, out / "data"), (out / "server.log").string());
    ClientThread io;
    auto watcher = std::make_unique<BotClient>(io.io);
    ASSERT_NO_FATAL_FAILURE(EnterStart(*watcher, port, "watcher", "pw-watcher", false));
    // The watcher steps left of the door, out of the line's way.
    MoveTo(*watcher, {static_cast<float>(doorX) - 3.0f, static_cast<float>(doorY)});

    // At 1280 x 720 a tile is 120 pixels and the camera centres the player
    // at the door: log in, enter, open the inventory, pick the lure, close
    // the inventory and tap the pond's first tile (floor doorX + 2,
    // doorY - 1); the bite comes two to five seconds later.
    const std::string script =
        "at 1.0 click 640 337\n"
        "at 1.1 type FISHER\n"
        "at 1.3 click 640 401\n"
        "at 1.4 type secret123\n"
        "at 1.6 click 640 477\n"
        "at 4.0 click 426 317\n"
        "at 7.5 click 852 663\n"
        "at 8.2 click " +
        SlotPoint(held, kLure) +
        "\n"
        "at 8.6 click 852 663\n"
        "at 9.2 screenshot {dir}/lure_selected.png\n"
        "at 9.4 click 940 420\n"
        "at 10.2 screenshot {dir}/line_out.png\n"
        "at 15.0 click 852 663\n"
        "at 15.8 screenshot {dir}/caught.png\n";
    std::string text = script;
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, out.string());
    std::ofstream(out / "client.script") << text;
    std::vector<BotMessage> seen;
    {
        Process client({TESSERA_CLIENT_BINARY, "--server", "127.0.0.1", "--port", std::to_string(port),
                        "--config-dir", (out / "config").string(), "--assets", assets, "--window", "1280x720",
                        "--headless", "--seconds", "16.5", "--input-script", (out / "client.script").string(),
                        "--log-file", (out / "client.log").string()},
                       (out / "client.out").string());
        int exitCode = -1;
        const auto start = std::chrono::steady_clock::now();
        while (exitCode < 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(45)) {
            for (auto& m : watcher->Drain())
                seen.push_back(std::move(m));
            exitCode = client.Wait(0.05);
        }
        EXPECT_EQ(exitCode, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (auto& m : watcher->Drain())
        seen.push_back(std::move(m));

    int fisher = 0;
    bool lineSeen = false, lineEnded = false, pondPunched = false;
    for (const BotMessage& m : seen) {
        Packet p = m.Open();
        if (m.id == static_cast<int>(ServerPackets::spawnPlayer)) {
            const int id = p.ReadInt();
            if (p.ReadString() == "FISHER") fisher = id;
        } else if (m.id == static_cast<int>(ServerPackets::fishingLineStart) && p.ReadInt() == fisher) {
            const engine::Vector2 water = p.ReadVector2();
            EXPECT_FLOAT_EQ(water.x, static_cast<float>(doorX) + 2.5f);
            EXPECT_FLOAT_EQ(water.y, static_cast<float>(doorY) - 0.5f);
            lineSeen = true;
        } else if (m.id == static_cast<int>(ServerPackets::fishingLineStop) && lineSeen &&
                   p.ReadInt() == fisher) {
            lineEnded = true;
        } else if (m.id == static_cast<int>(ServerPackets::editWorldData)) {
            p.ReadInt();
            p.ReadInt();
            const engine::Vector2 at = p.ReadVector2();
            pondPunched = pondPunched ||
                          (at.x >= static_cast<float>(doorX + 2) && at.x <= static_cast<float>(doorX + 4));
        }
    }
    ASSERT_NE(fisher, 0) << "the fisher never entered";
    EXPECT_TRUE(lineSeen) << "the watcher never saw the line";
    EXPECT_TRUE(lineEnded) << "the watcher never saw the line reeled in";
    EXPECT_FALSE(pondPunched) << "the cast changed the pond";

    // The client logged the server's answer; the store agrees with it.
    std::smatch result;
    const std::string log = ReadText(out / "client.log");
    ASSERT_TRUE(std::regex_search(log, result,
                                  std::regex(R"(Received fishing result: itemID=(-?\d+), amount=(\d+))")))
        << "no fishing result reached the client";
    const int item = std::stoi(result[1]), amount = std::stoi(result[2]);
    watcher.reset();
    server.reset();
    Store store((out / "data").string());
    const std::optional<AccountRecord> account = store.FindAccount("FISHER");
    ASSERT_TRUE(account.has_value());
    const Inventory after = Inventory::FromStorageJson(account->inventory);
    EXPECT_EQ(after.Count(kLure), 4);
    if (item >= 0) {
        EXPECT_EQ(after.Count(item), amount);
    }
    EXPECT_GT(amount, 0) << "the first cast of this world's fixed sequence is expected to catch";
    for (const char* shot : {"lure_selected.png", "line_out.png", "caught.png"})
        EXPECT_GT(fs::exists(out / shot) ? fs::file_size(out / shot) : 0u, 10000u) << shot;
}

}  // namespace
}  // namespace tessera::server::test
