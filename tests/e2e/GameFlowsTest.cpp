// The game's item flows in one session of the real client against the real
// server, with a protocol bot as the other player in the same world: the
// client trades with the bot, crafts at a crafting table, buys from the bot's
// vending machine, fishes in a pond and, back in the menu, buys a shop pack.
// The stored state is prepared beforehand (the client's account holds what
// each step uses; the world holds the table, the stocked machine and the
// pond), so the script only plays the flows. Each step is checked through
// what the server sent or stored once it has stopped; a failing check names
// its step and that step's screenshot, kept in the build tree.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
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
#include "server/game/GameServer.h"
#include "server/game/Inventory.h"
#include "server/game/ItemCatalog.h"
#include "server/game/PanelBlocks.h"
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

constexpr const char* kName = "VISITOR";
constexpr int kTradedStones = 3;
constexpr int kVendStock = 10, kVendPrice = 2, kKeys = 5, kLures = 5;

// The inventory panel's cells in the order the client shows them: what the
// login brought in id order; an item that comes in later goes in as the third
// cell, after the fist and the wrench; an item used up leaves its cell.
class ShownCells {
public:
    explicit ShownCells(const Inventory& held) {
        for (const auto& [id, count] : held.Counts())
            if (count > 0) ids.push_back(id);
    }
    void Add(int id) { ids.insert(ids.begin() + std::min<size_t>(2, ids.size()), id); }
    void Remove(int id) { std::erase(ids, id); }
    // Where `id`'s cell is at 1280 x 720, as "x y": four to a row, in cells of
    // 135 reference units from the panel's first cell.
    std::string Point(int id) const {
        const float scale = 1280.0f / 1920.0f;
        const auto index = static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
        return std::to_string(static_cast<int>((1170 + 8 + 60 + (index % 4) * 135) * scale)) + " " +
               std::to_string(static_cast<int>((290 + 8 + 60 + (index / 4) * 135) * scale));
    }

private:
    std::vector<int> ids;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// SIGTERM: the server saves everything and exits.
int Stop(Process& server) {
    if (server.pid > 0) kill(server.pid, SIGTERM);
    return server.Wait(20.0);
}

TEST(GameFlows, TradeCraftVendFishAndShopInOneSessionWithAnotherPlayer) {
    const std::string assets = TESSERA_ASSETS_DIR;
    const fs::path out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "game-flows";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    // The message a failing check of `step` carries: the step and its picture.
    auto step = [&](const char* name, const char* shot) {
        return std::string("step \"") + name + "\" failed; see " + (out / shot).string();
    };

    ItemCatalog catalog = ItemCatalog::FromFile(assets + "/items.json");
    const GameData data = GameData::FromFile(assets + "/gamedata.json");
    catalog.ApplyGameData(data);
    const std::optional<int> stone = catalog.FindByName("Stone"),
                             table = catalog.FindByName("Crafting Table"),
                             ore = catalog.FindByName("Iron Ore"), coal = catalog.FindByName("Coal"),
                             bar = catalog.FindByName("Iron Bar"),
                             machine = catalog.FindByName("Vending Machine"),
                             diamond = catalog.FindByName("Diamond"),
                             worldKey = catalog.FindByName("World Key"), lure = catalog.FindByName("Lure"),
                             rod = catalog.FindByName("Steel Fishing Rod");
    ASSERT_TRUE(stone && table && ore && coal && bar && machine && diamond && worldKey && lure && rod);
    ASSERT_EQ(*machine, PanelBlockIDs::kVendingMachine);
    const GameData::Pack* pack = nullptr;
    for (const auto& p : data.packs)
        if (p.title == "Builder Pack") pack = &p;
    ASSERT_NE(pack, nullptr);

    Inventory held;
    held.Set(ItemCatalog::kFist, 1);
    held.Set(ItemCatalog::kWrench, 1);
    held.Set(*ore, 1);
    held.Set(*coal, 1);
    held.Set(*worldKey, kKeys);
    held.Set(*lure, kLures);
    held.Set(*rod, 1);

    // START with the crafting table left of the door, the bot's stocked
    // vending machine right of it and a pond of three tiles dug into the
    // ground beyond, level with the door's floor.
    World world = WorldGenerator(catalog, data).Generate("START");
    const int doorX = world.doorX, doorY = world.doorY;
    world.At(World::kForeground, doorX - 1, doorY) = Tile{*table, catalog.HealthOf(*table)};
    world.At(World::kForeground, doorX + 1, doorY) = Tile{*machine, catalog.HealthOf(*machine)};
    PanelBlock& vending = world.Panels().Ensure(doorX + 1, doorY, *machine);
    vending.owner = "watcher";
    vending.itemID = *diamond;
    vending.quantity = kVendStock;
    vending.units = 1;
    vending.price = kVendPrice;
    for (int x = doorX + 2; x <= doorX + 4; ++x) {
        world.At(World::kForeground, x, doorY - 1) =
            Tile{ItemCatalog::kWater, catalog.HealthOf(ItemCatalog::kWater)};
        for (int y = doorY; y < world.Height(); ++y)
            world.At(World::kForeground, x, y) = Tile{0, catalog.HealthOf(0)};
    }
    {
        Store store((out / "data").string());
        store.SaveWorld(world);
        AccountRecord account;
        account.name = kName;
        account.email = "visitor@example.com";
        account.passwordHash = PasswordHash::Hash("secret123", PasswordHash::Cost::Minimum);
        account.inventory = held.StorageJson();
        account.costumes = ":" + std::to_string(*rod);
        account.orbels = GameConfig{}.starterOrbels;
        ASSERT_TRUE(store.CreateAccount(account));
    }

    const uint16_t port = FreePort(), http = FreePort();
    auto server =
        std::make_unique<Process>(ServerCommand(port, http, out / "data"), (out / "server.log").string());

    // The other player: a new account (with the starter stones) standing
    // three tiles left of the door, where the client's view shows it.
    ClientThread io;
    auto watcher = std::make_unique<BotClient>(io.io);
    ASSERT_NO_FATAL_FAILURE(EnterStart(*watcher, port, "watcher", "password-watcher", false));
    const int watcherStones = Inventory::Starter(catalog).Count(*stone);
    ASSERT_GE(watcherStones, kTradedStones);
    MoveTo(*watcher, {static_cast<float>(doorX) - 3.0f, static_cast<float>(doorY)});

    // The bot greets the client when it enters, answers its trade request, offers its stones and
    // accepts; it keeps everything it is sent for the checks below.
    std::mutex mutex;
    std::vector<BotMessage> seen;
    bool greeted = false, askedBack = false;
    BotClient* bot = watcher.get();
    watcher->SetHandler([&, bot](const BotMessage& m) {
        std::lock_guard lock(mutex);
        seen.push_back(m);
        if (m.id == static_cast<int>(ServerPackets::spawnPlayer)) {
            Packet p = m.Open();
            p.ReadInt();
            if (greeted || p.ReadString() != kName) return;
            greeted = true;
            Packet hello(ClientPackets::sendChatMessage);
            hello.Write(std::string("hi VISITOR, want some stones?"));
            bot->Send(hello);
        } else if (m.id == static_cast<int>(ServerPackets::sendChatMessage)) {
            Packet p = m.Open();
            if (askedBack || p.ReadString().find(std::string(kName) + " wants to trade") == std::string::npos)
                return;
            askedBack = true;
            Packet ask(ClientPackets::sendChatMessage);
            ask.Write(std::string("/trade ") + kName);
            bot->Send(ask);
            Packet hello(ClientPackets::sendChatMessage);
            hello.Write(std::string("three stones for you, have fun!"));
            bot->Send(hello);
        } else if (m.id == static_cast<int>(ServerPackets::createTrade)) {
            Packet offer(ClientPackets::addItemToTrade);
            offer.Write(static_cast<int32_t>(*stone));
            offer.Write(static_cast<int32_t>(kTradedStones));
            bot->Send(offer);
            Packet accept(ClientPackets::tradeAction);
            accept.Write(static_cast<int32_t>(0));
            bot->Send(accept);
        }
    });

    // The cells the script picks, as each step leaves them.
    ShownCells cells(held);
    cells.Add(*stone);
    const std::string orePoint = cells.Point(*ore), coalPoint = cells.Point(*coal);
    cells.Remove(*ore);
    cells.Remove(*coal);
    cells.Add(*bar);
    cells.Add(*diamond);
    const std::string lurePoint = cells.Point(*lure);

    // Times are the client's own clock; the layout is the 1280 x 720 one,
    // where a tile is 120 pixels and the camera keeps the player, standing
    // at the door, in the middle. Buttons are clicked by their labels.
    const std::string script =
        // Log in and enter START.
        "at 1.0 click 640 337\n"
        "at 1.1 type VISITOR\n"
        "at 1.3 click 640 401\n"
        "at 1.4 type secret123\n"
        "at 1.6 click 640 477\n"
        "at 4.0 click 426 317\n"
        "at 7.0 screenshot {dir}/0-world.png\n"
        // Trade: ask the bot through the chat, then accept its offer.
        "at 7.2 key press Return\n"
        "at 7.5 type /trade watcher\n"
        "at 7.7 screenshot {dir}/1-chat.png\n"
        "at 7.9 key press Return\n"
        "at 9.2 screenshot {dir}/1-trade-open.png\n"
        "at 9.4 click-name \"Accept\"\n"
        "at 10.2 screenshot {dir}/1-trade.png\n"
        // Craft: the wrench from the quickbar on the table, the inventory
        // beside the crafting panel, the ore and the coal, Craft; then the
        // inventory and the crafting panel closed.
        "at 10.4 click 601 667\n"
        "at 10.8 click 520 363\n"
        "at 11.3 click 852 663\n"
        "at 11.8 click " +
        orePoint +
        "\n"
        "at 12.1 click " +
        coalPoint +
        "\n"
        "at 12.4 screenshot {dir}/2-craft-filled.png\n"
        "at 12.6 click-name \"Craft\"\n"
        "at 13.3 screenshot {dir}/2-craft.png\n"
        "at 13.5 click 852 663\n"
        "at 13.8 click-name \"Close\"\n"
        // Vend: the wrench again (the used-up ingredients left the fist
        // selected) on the bot's machine, Buy.
        "at 14.0 click 601 667\n"
        "at 14.3 click 760 370\n"
        "at 14.9 screenshot {dir}/3-vending-open.png\n"
        "at 15.1 click-name \"Buy\"\n"
        "at 15.8 screenshot {dir}/3-vending.png\n"
        "at 16.0 key press Escape\n"
        // Fish: pick the lure in the inventory, close it, tap the pond; the
        // bite comes two to five seconds later.
        "at 16.4 click 852 663\n"
        "at 17.0 click " +
        lurePoint +
        "\n"
        "at 17.3 screenshot {dir}/4-inventory.png\n"
        "at 17.5 click 852 663\n"
        "at 17.9 click 940 420\n"
        "at 18.7 screenshot {dir}/4-line.png\n"
        "at 23.0 click 852 663\n"
        "at 23.6 screenshot {dir}/4-fishing.png\n"
        "at 23.8 click 852 663\n"
        // Shop: leave the world, open the Shop tab, the third category, Buy
        // on its first card and confirm.
        "at 24.2 click-name \"Menu Button\"\n"
        "at 24.6 click-name \"Leave World\"\n"
        "at 26.0 click-name \"Shop\"\n"
        "at 26.8 click 886 386\n"
        "at 27.6 click 546 528\n"
        "at 28.3 click 540 488\n"
        "at 29.0 screenshot {dir}/5-shop.png\n";
    std::string text = script;
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, out.string());
    std::ofstream(out / "client.script") << text;
    {
        Process client({TESSERA_CLIENT_BINARY, "--server", "127.0.0.1", "--port", std::to_string(port),
                        "--config-dir", (out / "config").string(), "--assets", assets, "--window", "1280x720",
                        "--headless", "--seconds", "29.5", "--input-script", (out / "client.script").string(),
                        "--log-file", (out / "client.log").string()},
                       (out / "client.out").string());
        EXPECT_EQ(client.Wait(120.0), 0) << "see " << (out / "client.log");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    watcher->SetHandler(nullptr);

    // What the bot saw: the trade's end, the sale and the line.
    int visitor = 0;
    bool tradeEnded = false, lineSeen = false, lineEnded = false;
    std::vector<int> stock;
    {
        std::lock_guard lock(mutex);
        for (const BotMessage& m : seen) {
            Packet p = m.Open();
            if (m.id == static_cast<int>(ServerPackets::spawnPlayer)) {
                const int id = p.ReadInt();
                if (p.ReadString() == kName) visitor = id;
            } else if (m.id == static_cast<int>(ServerPackets::removeTrade)) {
                tradeEnded = true;
            } else if (m.id == static_cast<int>(ServerPackets::fishingLineStart) && p.ReadInt() == visitor) {
                lineSeen = true;
            } else if (m.id == static_cast<int>(ServerPackets::fishingLineStop) && lineSeen &&
                       p.ReadInt() == visitor) {
                lineEnded = true;
            }
        }
    }
    ASSERT_NE(visitor, 0) << step("enter", "0-world.png");
    EXPECT_TRUE(askedBack) << step("trade", "1-trade-open.png");
    EXPECT_TRUE(tradeEnded) << step("trade", "1-trade.png");
    EXPECT_TRUE(lineSeen) << step("fish", "4-line.png");
    EXPECT_TRUE(lineEnded) << step("fish", "4-fishing.png");
    std::smatch caught;
    const std::string log = ReadText(out / "client.log");
    ASSERT_TRUE(std::regex_search(log, caught,
                                  std::regex(R"(Received fishing result: itemID=(-?\d+), amount=(\d+))")))
        << step("fish", "4-fishing.png");
    const int catchItem = std::stoi(caught[1]), catchAmount = std::stoi(caught[2]);
    EXPECT_EQ(log.find("No handler for message id"), std::string::npos);

    // What the server stored once stopped.
    watcher.reset();
    ASSERT_EQ(Stop(*server), 0) << "the server did not stop cleanly; see " << (out / "server.log");
    server.reset();
    Store store((out / "data").string());
    const std::optional<AccountRecord> account = store.FindAccount(kName);
    const std::optional<AccountRecord> other = store.FindAccount("watcher");
    ASSERT_TRUE(account && other);
    const Inventory after = Inventory::FromStorageJson(account->inventory);
    const auto packCount = [&](int item) {
        int n = 0;
        for (const auto& [id, count] : pack->items)
            if (id == item) n += count;
        return n;
    };
    EXPECT_EQ(after.Count(*stone), kTradedStones + packCount(*stone)) << step("trade", "1-trade.png");
    EXPECT_EQ(Inventory::FromStorageJson(other->inventory).Count(*stone), watcherStones - kTradedStones)
        << step("trade", "1-trade.png");
    EXPECT_EQ(after.Count(*bar), 1) << step("craft", "2-craft.png");
    EXPECT_EQ(after.Count(*ore), 0) << step("craft", "2-craft.png");
    EXPECT_EQ(after.Count(*coal), 0) << step("craft", "2-craft.png");
    EXPECT_EQ(after.Count(*diamond), 1 + packCount(*diamond)) << step("vend", "3-vending.png");
    EXPECT_EQ(after.Count(*worldKey), kKeys - kVendPrice) << step("vend", "3-vending.png");
    const std::optional<World> stored = store.LoadWorld("START");
    ASSERT_TRUE(stored.has_value());
    const PanelBlock* sold = stored->Panels().Find(doorX + 1, doorY);
    ASSERT_NE(sold, nullptr) << step("vend", "3-vending.png");
    EXPECT_EQ(sold->quantity, kVendStock - 1) << step("vend", "3-vending.png");
    EXPECT_EQ(sold->earnings, kVendPrice) << step("vend", "3-vending.png");
    EXPECT_EQ(after.Count(*lure), kLures - 1) << step("fish", "4-fishing.png");
    EXPECT_GT(catchAmount, 0) << step("fish", "4-fishing.png");
    if (catchItem >= 0 && catchItem != *stone && catchItem != *diamond) {
        EXPECT_EQ(after.Count(catchItem), catchAmount + packCount(catchItem))
            << step("fish", "4-fishing.png");
    }
    EXPECT_EQ(account->orbels, GameConfig{}.starterOrbels - pack->cost) << step("shop", "5-shop.png");
    for (const auto& [item, count] : pack->items)
        EXPECT_EQ(after.Count(item), count + (item == *stone ? kTradedStones : 0))
            << catalog.Get(item).name << ": " << step("shop", "5-shop.png");
    for (const char* shot : {"0-world.png", "1-trade-open.png", "1-trade.png", "2-craft-filled.png",
                             "2-craft.png", "3-vending-open.png", "3-vending.png", "4-inventory.png",
                             "4-line.png", "4-fishing.png", "5-shop.png"})
        EXPECT_GT(fs::exists(out / shot) ? fs::file_size(out / shot) : 0u, 10000u) << shot;
}

}  // namespace
}  // namespace tessera::server::test
