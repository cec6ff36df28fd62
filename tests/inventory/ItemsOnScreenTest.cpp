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
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "OnScreenSession.h"
#include "ServerHarness.h"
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

// What the watcher sends in a trade: a chat line (a command such as "/trade
// NAME" asks for one), `quantity` of `item` offered, and the offer accepted.
void Say(BotClient& bot, const std::string& text) {
    Packet p(ClientPackets::sendChatMessage);
    p.Write(text);
    bot.Send(p);
}
void Offer(BotClient& bot, int item, int quantity) {
    Packet p(ClientPackets::addItemToTrade);
    p.Write(static_cast<int32_t>(item));
    p.Write(static_cast<int32_t>(quantity));
    bot.Send(p);
}
void Accept(BotClient& bot) {
    Packet p(ClientPackets::tradeAction);
    p.Write(static_cast<int32_t>(0));
    bot.Send(p);
}

// At 1280 x 720, after HOLDER registers and enters the popular world: place
// the selected block (the first held, dirt) on the empty tile left of the
// door, open the inventory, its info panel and the drop dialog, type 5 after
// the 0, confirm, then walk right over the pickup.
constexpr const char* kScript = R"(at 8.0 screenshot {dir}/entered.png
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

// The server program in a fresh data folder and a bot standing in START
// beside the door; `seed` may write to the data folder before the server opens it.
class ItemsOnScreen : public ::testing::Test {
protected:
    void Start(const std::string& name, const std::function<void(const fs::path& data)>& seed = nullptr) {
        out = fs::path(TESSERA_E2E_OUTPUT_DIR) / name;
        fs::remove_all(out);
        fs::create_directories(out / "data");
        if (seed) seed(out / "data");
        LaunchServer("server.log");
        watcher = std::make_unique<BotClient>(io.io);
        ASSERT_NO_FATAL_FAILURE(EnterStart(*watcher, port, "watcher", "password-watcher", false, &door));
        // The watcher steps away from the door, out of the client's way.
        MoveTo(*watcher, {door.x - 3.0f, door.y});
    }

    // Starts the server program on the fixture's data folder at a fresh port.
    void LaunchServer(const std::string& log) {
        port = FreePort();
        const uint16_t http = FreePort();
        server = std::make_unique<Process>(ServerCommand(port, http, out / "data"), (out / log).string());
    }

    // Connects once the server accepts, for up to ten seconds.
    bool ConnectWhenListening(BotClient& bot) const { return server::test::ConnectWhenListening(bot, port); }

    // Runs the client on the script ({dir} is the output folder) and returns
    // everything the watcher saw meanwhile.
    std::vector<BotMessage> RunClient(std::string script, int seconds) {
        script = WithDir(std::move(script), out.string());
        std::ofstream(out / "client.script") << script;
        Process client(ClientCommand(port, out, out / "client.script", std::to_string(seconds)),
                       (out / "client.out").string());
        std::vector<BotMessage> seen;
        EXPECT_EQ(WatchUntilExit(client, *watcher, seen, std::chrono::seconds(40)), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (auto& m : watcher->Drain())
            seen.push_back(std::move(m));
        return seen;
    }

    void ExpectShots(std::initializer_list<const char*> shots) const {
        server::test::ExpectShots(out, shots);
    }

    fs::path out;
    uint16_t port = 0;
    std::unique_ptr<Process> server;
    ClientThread io;
    std::unique_ptr<BotClient> watcher;
    engine::Vector2 door;
};

TEST_F(ItemsOnScreen, PlaceDropAndCollectAgainstTheRealServer) {
    Start("items");
    const std::vector<BotMessage> seen = RunClient(RegisterAndEnter("HOLDER") + kScript, 14);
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
    ExpectShots({"entered.png", "inventory.png", "info.png", "amount.png", "dropped.png", "collected.png"});
}

// An account that holds a hair item logs in, picks it in its inventory and
// presses Wear; the watcher sees the costume change.
TEST_F(ItemsOnScreen, WearingACostumeIsSeenByAnotherPlayer) {
    const ItemCatalog catalog = ItemCatalog::FromFile(std::string(TESSERA_ASSETS_DIR) + "/items.json");
    const std::optional<int> hair = catalog.FindByName("Short Hair");
    ASSERT_TRUE(hair.has_value());
    Inventory held = Inventory::Starter(catalog);
    held.Set(*hair, 1);
    Start("wear", [&](const fs::path& data) {
        Store store(data.string());
        CreatePlayer(store, "WEARER", "wearer@example.com", held);
    });
    const std::string script = LogInAndEnter("WEARER") +
                               "at 7.5 click 852 663\n"
                               "at 8.3 click " +
                               SlotPoint(held, *hair) +
                               "\n"
                               "at 8.6 screenshot {dir}/picked.png\n"
                               "at 8.8 click 1080 543\n"
                               "at 9.6 screenshot {dir}/worn.png\n";
    const std::vector<BotMessage> seen = RunClient(script, 10);
    int wearer = 0;
    std::vector<std::pair<int, int>> changes;  // item, slot
    for (const BotMessage& m : seen) {
        Packet p = m.Open();
        if (m.id == static_cast<int>(ServerPackets::spawnPlayer)) {
            const int id = p.ReadInt();
            if (p.ReadString() == "WEARER") wearer = id;
        } else if (m.id == static_cast<int>(ServerPackets::editCostumeData) && wearer != 0 &&
                   p.ReadInt() == wearer) {
            const int item = p.ReadInt();
            changes.emplace_back(item, p.ReadInt());
        }
    }
    ASSERT_NE(wearer, 0) << "the wearer never entered";
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{*hair, 0}}));
    ExpectShots({"picked.png", "worn.png"});
}

// An account holding a crafting table, iron ore and coal places the table,
// uses the wrench on it, picks the two in its inventory and presses Craft;
// after the server is stopped the stored inventory holds the iron bar and
// neither ingredient.
TEST_F(ItemsOnScreen, CraftingAtAPlacedTableAgainstTheRealServer) {
    const ItemCatalog catalog = ItemCatalog::FromFile(std::string(TESSERA_ASSETS_DIR) + "/items.json");
    const std::optional<int> table = catalog.FindByName("Crafting Table");
    const std::optional<int> ore = catalog.FindByName("Iron Ore");
    const std::optional<int> coal = catalog.FindByName("Coal");
    const std::optional<int> bar = catalog.FindByName("Iron Bar");
    ASSERT_TRUE(table && ore && coal && bar);
    Inventory held;
    held.Set(ItemCatalog::kFist, 1);
    held.Set(ItemCatalog::kWrench, 1);
    for (int id : {*table, *ore, *coal})
        held.Set(id, 1);
    Start("craft", [&](const fs::path& data) {
        Store store(data.string());
        CreatePlayer(store, "CRAFTER", "crafter@example.com", held);
    });
    auto slot = [&](int item) { return SlotPoint(held, item); };
    // Enter, open the inventory, select the table and place it left of the
    // door, take the wrench from the quickbar and use it on the table, then
    // pick the ore and the coal and press Craft.
    const std::string script = LogInAndEnter("CRAFTER") +
                               "at 7.5 click 852 663\n"
                               "at 8.3 click " +
                               slot(*table) +
                               "\n"
                               "at 8.8 click 520 363\n"
                               "at 9.6 click 601 667\n"
                               "at 10.0 click 520 363\n"
                               "at 10.6 screenshot {dir}/crafting_open.png\n"
                               "at 10.8 click " +
                               slot(*ore) +
                               "\n"
                               "at 11.1 click " +
                               slot(*coal) +
                               "\n"
                               "at 11.4 screenshot {dir}/crafting_filled.png\n"
                               "at 11.6 click 290 436\n"
                               "at 12.4 screenshot {dir}/crafting_done.png\n";
    const std::vector<BotMessage> seen = RunClient(script, 13);
    bool placed = false;
    for (const BotMessage& m : seen) {
        if (m.id != static_cast<int>(ServerPackets::editWorldData)) continue;
        Packet p = m.Open();
        if (p.ReadInt() == *table) placed = true;
    }
    EXPECT_TRUE(placed) << "the table was never placed";
    watcher.reset();
    server.reset();
    Store store((out / "data").string());
    const std::optional<AccountRecord> account = store.FindAccount("CRAFTER");
    ASSERT_TRUE(account.has_value());
    const Inventory after = Inventory::FromStorageJson(account->inventory);
    EXPECT_EQ(after.Count(*bar), 1);
    EXPECT_EQ(after.Count(*ore), 0);
    EXPECT_EQ(after.Count(*coal), 0);
    EXPECT_EQ(after.Count(*table), 0);
    ExpectShots({"crafting_open.png", "crafting_filled.png", "crafting_done.png"});
}

// At 1280 x 720: register TRADER, enter the popular world, ask the watcher to
// trade through the chat; the watcher asks back, offers three stones and
// accepts; the client presses Accept in the trade window.
TEST_F(ItemsOnScreen, ATradeWithABotSwapsTheOfferAndIsStored) {
    Start("trade");
    const int stone =
        *ItemCatalog::FromFile(std::string(TESSERA_ASSETS_DIR) + "/items.json").FindByName("Stone");
    std::mutex mutex;
    std::vector<BotMessage> seen;
    BotClient* bot = watcher.get();
    watcher->SetHandler([&, bot, stone](const BotMessage& m) {
        {
            std::lock_guard lock(mutex);
            seen.push_back(m);
        }
        if (m.id == static_cast<int>(ServerPackets::sendChatMessage)) {
            Packet p = m.Open();
            if (p.ReadString().find("TRADER wants to trade") == std::string::npos) return;
            Say(*bot, "/trade TRADER");
        } else if (m.id == static_cast<int>(ServerPackets::createTrade)) {
            Offer(*bot, stone, 3);
            Accept(*bot);
        }
    });
    const std::string script = RegisterAndEnter("TRADER") +
                               "at 8.0 key press Return\n"
                               "at 8.3 type /trade watcher\n"
                               "at 8.6 key press Return\n"
                               "at 10.0 screenshot {dir}/trade_open.png\n"
                               "at 10.3 click 532 553\n"
                               "at 11.5 screenshot {dir}/trade_done.png\n";
    RunClient(script, 13);
    watcher->SetHandler(nullptr);
    bool closed = false;
    {
        std::lock_guard lock(mutex);
        for (const BotMessage& m : seen)
            closed = closed || m.id == static_cast<int>(ServerPackets::removeTrade);
    }
    EXPECT_TRUE(closed) << "the trade never ended";
    watcher.reset();
    server.reset();
    Store store((out / "data").string());
    const std::optional<AccountRecord> trader = store.FindAccount("TRADER");
    const std::optional<AccountRecord> bobot = store.FindAccount("watcher");
    ASSERT_TRUE(trader.has_value());
    ASSERT_TRUE(bobot.has_value());
    const int traderStones = Inventory::FromStorageJson(trader->inventory).Count(stone);
    const int watcherStones = Inventory::FromStorageJson(bobot->inventory).Count(stone);
    // Both started with the same stones; three moved from the watcher.
    EXPECT_EQ(watcherStones + 3, traderStones - 3);
    EXPECT_GT(watcherStones, 0);
    ExpectShots({"trade_open.png", "trade_done.png"});
}

// At 1280 x 720: register SWAPPER, enter the popular world, double-press the
// watcher standing left of the door and press Trade in its player menu; the
// watcher asks back and offers three stones. The client offers five dirt
// through its inventory and the amount dialog; the watcher accepts once it
// sees that offer, and the client presses Accept. The server is then stopped
// and started again on the same data, and both accounts' logins report the
// swapped counts.
TEST_F(ItemsOnScreen, ADoublePressTradeSwapsBothOffersAndSurvivesARestart) {
    Start("trade_swap");
    const ItemCatalog catalog = ItemCatalog::FromFile(std::string(TESSERA_ASSETS_DIR) + "/items.json");
    const int stone = *catalog.FindByName("Stone");
    const Inventory starter = Inventory::Starter(catalog);
    // The stack in the panel's first cell, under where the trade window lies.
    const int offered = *catalog.FindByName("Dirt");
    ASSERT_GE(starter.Count(offered), 5);
    ASSERT_GE(starter.Count(stone), 3);
    // The watcher stands on the empty tile left of the door, where the
    // client's view shows it at a fixed point.
    MoveTo(*watcher, {door.x - 1.0f, door.y});

    std::mutex mutex;
    bool askedBack = false, accepted = false;
    std::vector<std::pair<int, int>> clientOffers;  // item, quantity as the watcher saw them
    BotClient* bot = watcher.get();
    watcher->SetHandler([&, bot, stone](const BotMessage& m) {
        std::lock_guard lock(mutex);
        if (m.id == static_cast<int>(ServerPackets::sendChatMessage)) {
            Packet p = m.Open();
            if (askedBack || p.ReadString().find("SWAPPER wants to trade") == std::string::npos) return;
            askedBack = true;
            Say(*bot, "/trade SWAPPER");
        } else if (m.id == static_cast<int>(ServerPackets::createTrade)) {
            Offer(*bot, stone, 3);
        } else if (m.id == static_cast<int>(ServerPackets::addItemToTrade)) {
            Packet p = m.Open();
            const int item = p.ReadInt();
            const int quantity = p.ReadInt();
            p.ReadInt();
            if (p.ReadInt() == bot->myId) return;
            clientOffers.emplace_back(item, quantity);
            // Any change clears both acceptances, so the watcher accepts
            // only once the client's offer stands.
            if (quantity <= 0 || accepted) return;
            accepted = true;
            Accept(*bot);
        }
    });
    const std::string script = RegisterAndEnter("SWAPPER") +
                               "at 7.6 click 520 363\n"
                               "at 7.7 click 520 363\n"
                               "at 8.2 screenshot {dir}/player_menu.png\n"
                               "at 8.4 click 640 493\n"
                               "at 9.3 screenshot {dir}/trade_open.png\n"
                               "at 9.5 click 852 663\n"
                               "at 10.1 screenshot {dir}/trade_inventory.png\n"
                               "at 10.3 click " +
                               SlotPoint(starter, offered) +
                               "\n"
                               "at 10.8 click 700 380\n"
                               "at 10.9 type 5\n"
                               "at 11.1 screenshot {dir}/trade_amount.png\n"
                               "at 11.2 click 553 453\n"
                               "at 11.8 click 852 663\n"
                               "at 12.3 screenshot {dir}/trade_offers.png\n"
                               "at 12.5 click 532 553\n"
                               "at 13.3 screenshot {dir}/trade_done.png\n";
    const std::vector<BotMessage> seen = RunClient(script, 14);
    watcher->SetHandler(nullptr);
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(askedBack) << "the watcher was never asked to trade";
        EXPECT_EQ(clientOffers, (std::vector<std::pair<int, int>>{{offered, 5}}));
    }
    watcher.reset();
    server.reset();

    LaunchServer("server_restarted.log");
    auto loginCounts = [&](const std::string& name, const std::string& password) {
        BotClient login(io.io);
        std::map<int, int> counts;
        EXPECT_TRUE(ConnectWhenListening(login)) << name;
        if (login.IsClosed()) return counts;
        EXPECT_EQ(login.Auth(name, password, true), 0) << name;
        const std::optional<BotMessage> inventory =
            login.WaitFor(static_cast<int>(ServerPackets::sendInventoryData), 10.0);
        EXPECT_TRUE(inventory.has_value()) << name;
        if (!inventory) return counts;
        const nlohmann::json items =
            nlohmann::json::parse(Compress::DecompressString(inventory->Open().ReadString()))["items"];
        for (const auto& item : items)
            counts[item["id"].get<int>()] = item["quantity"].get<int>();
        return counts;
    };
    std::map<int, int> swapper = loginCounts("SWAPPER", "secret123");
    std::map<int, int> watcherCounts = loginCounts("watcher", "password-watcher");
    EXPECT_EQ(swapper[offered], starter.Count(offered) - 5);
    EXPECT_EQ(swapper[stone], starter.Count(stone) + 3);
    EXPECT_EQ(watcherCounts[offered], starter.Count(offered) + 5);
    EXPECT_EQ(watcherCounts[stone], starter.Count(stone) - 3);
    ExpectShots(
        {"player_menu.png", "trade_open.png", "trade_amount.png", "trade_offers.png", "trade_done.png"});
}

}  // namespace
}  // namespace tessera::server::test
