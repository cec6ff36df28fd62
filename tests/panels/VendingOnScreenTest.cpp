// The real client program against the real server program with a protocol
// bot as the buyer: the client logs in as an owner holding a vending machine,
// places it left of the door, uses the wrench on it, lists ten stones at two
// World Keys each through the panel; the bot buys twice and sees the stock and
// its World Keys fall; the owner's open panel follows the sales, and its
// "Take items" brings back the unsold stones and the earnings, as the stored
// accounts show once the server has stopped. Screenshots stay in the build tree.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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

constexpr int kWorldKey = 41;
constexpr int kPrice = 2;

// What the buyer saw of the machine: each answer's stock and each change of
// its World Keys, in order.
struct BuyerView {
    std::vector<int> stock;
    std::vector<int> keys;
    int sales = 0;
};

class VendingOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "vending";
        fs::remove_all(out);
        fs::create_directories(out / "data");
        catalog = ItemCatalog::FromFile(std::string(TESSERA_ASSETS_DIR) + "/items.json");
        machine = *catalog.FindByName("Vending Machine");
        stone = *catalog.FindByName("Stone");
        ASSERT_EQ(catalog.Get(kWorldKey).name, "World Key");
        owner.Set(ItemCatalog::kFist, 1);
        owner.Set(ItemCatalog::kWrench, 1);
        owner.Set(machine, 1);
        owner.Set(stone, 20);
        Inventory buyer;
        buyer.Set(ItemCatalog::kFist, 1);
        buyer.Set(kWorldKey, 5);
        {
            Store store((out / "data").string());
            for (auto [name, held] : {std::pair{"SELLER", &owner}, std::pair{"BUYER", &buyer}}) {
                ASSERT_NO_FATAL_FAILURE(CreatePlayer(store, name, std::string(name) + "@example.com", *held));
            }
        }
        port = FreePort();
        const uint16_t http = FreePort();
        server =
            std::make_unique<Process>(ServerCommand(port, http, out / "data"), (out / "server.log").string());
        bot = std::make_unique<BotClient>(io.io);
        ASSERT_NO_FATAL_FAILURE(EnterStart(*bot, port, "BUYER", "secret123", true, &door));
        // Out of the client's way, within reach of the tile left of the door.
        MoveTo(*bot, {door.x - 3.0f, door.y});
    }

    void RunClient(std::string script, int seconds) {
        script = WithDir(std::move(script), out.string());
        std::ofstream(out / "client.script") << script;
        std::vector<std::string> command =
            ClientCommand(port, out, out / "client.script", std::to_string(seconds));
        command.insert(command.end(), {"--window", "1280x720"});
        Process client(command, (out / "client.out").string());
        EXPECT_EQ(client.Wait(seconds + 30.0), 0);
    }

    fs::path out;
    ItemCatalog catalog;
    int machine = 0, stone = 0;
    Inventory owner;
    uint16_t port = 0;
    std::unique_ptr<Process> server;
    ClientThread io;
    std::unique_ptr<BotClient> bot;
    engine::Vector2 door;
};

TEST_F(VendingOnScreen, AnOwnerListsTenStonesAndABotBuysTwice) {
    const engine::Vector2 tile{door.x - 1.0f, door.y};
    std::mutex mutex;
    BuyerView seen;
    BotClient* buyer = bot.get();
    auto buy = [buyer, tile] {
        Packet p(ClientPackets::vendingMachineBuy);
        p.Write(tile);
        buyer->Send(p);
    };
    // Once the listing shows on the machine the bot buys; the second purchase
    // follows the first answer, so both are separate presses.
    bot->SetHandler([&](const BotMessage& m) {
        std::lock_guard lock(mutex);
        Packet p = m.Open();
        if (m.id == static_cast<int>(ServerPackets::vendingMachineIcon)) {
            if (p.ReadVector2() == tile && p.ReadInt() == stone && seen.sales == 0) {
                seen.sales = 1;
                buy();
            }
        } else if (m.id == static_cast<int>(ServerPackets::vendingMachineData)) {
            if (p.ReadVector2() != tile) return;
            p.ReadString();
            if (p.ReadInt() != stone) return;
            seen.stock.push_back(p.ReadInt());
            if (seen.sales == 1 && seen.stock.back() == 9) {
                seen.sales = 2;
                buy();
            }
        } else if (m.id == static_cast<int>(ServerPackets::editInventoryData)) {
            if (p.ReadInt() == kWorldKey) seen.keys.push_back(p.ReadInt());
        }
    });
    // Log in, enter, open the inventory, select the machine and place it left
    // of the door, take the wrench and use it on the machine; in the panel
    // press Add Item, tap the item box, pick the stones, type 10 and 2 and
    // press List Item. After the bot's purchases press Take items.
    const std::string script = LogInAndEnter("SELLER") +
                               "at 7.5 click 852 663\n"
                               "at 8.3 click " +
                               SlotPoint(owner, machine) +
                               "\n"
                               "at 8.8 click 520 363\n"
                               "at 9.6 click 601 667\n"
                               "at 10.0 click 520 363\n"
                               "at 10.7 screenshot {dir}/vending_empty.png\n"
                               "at 10.9 click 353 429\n"
                               "at 11.3 click 287 292\n"
                               "at 11.6 click " +
                               SlotPoint(owner, stone) +
                               "\n"
                               "at 11.9 click 500 259\n"
                               "at 12.0 type 10\n"
                               "at 12.2 click 500 323\n"
                               "at 12.3 type 2\n"
                               "at 12.6 screenshot {dir}/vending_add_item.png\n"
                               "at 12.8 click 353 429\n"
                               "at 14.8 screenshot {dir}/vending_sold.png\n"
                               "at 15.0 click 290 429\n"
                               "at 15.8 screenshot {dir}/vending_collected.png\n";
    RunClient(script, 16);
    bot->SetHandler(nullptr);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen.sales, 2) << "the bot never saw the listing";
        // The listing as everyone in the world is told of it, then the
        // answer to each purchase; nothing else lists stones.
        EXPECT_EQ(seen.stock, (std::vector<int>{10, 9, 8}));
        EXPECT_EQ(seen.keys, (std::vector<int>{5 - kPrice, 5 - 2 * kPrice}));
    }
    bot.reset();
    server.reset();
    Store store((out / "data").string());
    const Inventory seller = Inventory::FromStorageJson(store.FindAccount("SELLER")->inventory);
    const Inventory buyerAfter = Inventory::FromStorageJson(store.FindAccount("BUYER")->inventory);
    EXPECT_EQ(seller.Count(machine), 0);
    EXPECT_EQ(seller.Count(stone), 18) << "the unsold stones came back";
    EXPECT_EQ(seller.Count(kWorldKey), 2 * kPrice) << "the earnings came back";
    EXPECT_EQ(buyerAfter.Count(stone), 2);
    EXPECT_EQ(buyerAfter.Count(kWorldKey), 5 - 2 * kPrice);
    ExpectShots(out,
                {"vending_empty.png", "vending_add_item.png", "vending_sold.png", "vending_collected.png"});
}

}  // namespace
}  // namespace tessera::server::test
