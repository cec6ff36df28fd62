// The real client program against the real server program: the client logs
// in as an owner holding a storage box and twenty stones, places the box left
// of the door, uses the wrench on it and puts the stones in through the panel.
// The server is killed and started again on the same data; the client comes
// back, opens the box, sees the stones and takes them out. The stored world
// and account show each step. Screenshots stay in the build tree.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "ServerHarness.h"
#include "server/game/Inventory.h"
#include "server/game/ItemCatalog.h"
#include "server/game/PanelBlocks.h"
#include "server/store/PasswordHash.h"
#include "server/store/Store.h"
#include "support/ChildProcess.h"

namespace tessera::server::test {
namespace {

using bot::BotClient;
namespace fs = std::filesystem;

using ::tessera::test::FreePort;
using ::tessera::test::Process;
using ::tessera::test::WithDir;

class StorageOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "storage";
        fs::remove_all(out);
        fs::create_directories(out / "data");
        catalog = ItemCatalog::FromFile(std::string(TESSERA_ASSETS_DIR) + "/items.json");
        box = *catalog.FindByName("Storage Box");
        stone = *catalog.FindByName("Stone");
        held.Set(ItemCatalog::kFist, 1);
        held.Set(ItemCatalog::kWrench, 1);
        held.Set(box, 1);
        held.Set(stone, 20);
        Store store((out / "data").string());
        AccountRecord account;
        account.name = "KEEPER";
        account.email = "keeper@example.com";
        account.passwordHash = PasswordHash::Hash("secret123", PasswordHash::Cost::Minimum);
        account.inventory = held.StorageJson();
        ASSERT_TRUE(store.CreateAccount(account));
        port = FreePort();
        http = FreePort();
    }

    // Starts the server and waits until it takes connections.
    void StartServer(const std::string& log) {
        server = std::make_unique<Process>(
            std::vector<std::string>{TESSERA_SERVER_BINARY, "--port", std::to_string(port), "--http-port",
                                     std::to_string(http), "--bind", "127.0.0.1", "--public-host",
                                     "127.0.0.1", "--data-dir", (out / "data").string(), "--assets",
                                     TESSERA_ASSETS_DIR, "--fast-hash"},
            (out / log).string());
        ClientThread io;
        BotClient probe(io.io);
        for (int i = 0; i < 100; ++i) {
            try {
                probe.Connect("127.0.0.1", port, 1.0);
                return;
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        FAIL() << "the server never took a connection";
    }

    // The inventory cell of `item` in the open panel at 1280 x 720: held
    // items in id order, four to a row, in cells of 135 reference units.
    std::string SlotPoint(int item) const {
        const float scale = 1280.0f / 1920.0f;
        int index = 0;
        for (const auto& [id, count] : held.Counts())
            if (id < item && count > 0) ++index;
        return std::to_string(static_cast<int>((1170 + 8 + 60 + (index % 4) * 135) * scale)) + " " +
               std::to_string(static_cast<int>((290 + 8 + 60 + (index / 4) * 135) * scale));
    }

    // Each run has its own settings, so no remembered user name is typed onto.
    void RunClient(const std::string& name, std::string script, int seconds) {
        script = WithDir(std::move(script), out.string());
        std::ofstream(out / (name + ".script")) << script;
        Process client(
            {TESSERA_CLIENT_BINARY, "--server", "127.0.0.1", "--port", std::to_string(port), "--config-dir",
             (out / ("config-" + name)).string(), "--assets", TESSERA_ASSETS_DIR, "--headless", "--window",
             "1280x720", "--seconds", std::to_string(seconds), "--input-script",
             (out / (name + ".script")).string(), "--log-file", (out / (name + ".log")).string()},
            (out / (name + ".out")).string());
        EXPECT_EQ(client.Wait(seconds + 30.0), 0);
    }

    // The one storage box of START as stored, and the account's stones.
    std::optional<PanelBlock> StoredBox() {
        Store store((out / "data").string());
        std::optional<World> w = store.LoadWorld("START");
        if (!w) return std::nullopt;
        for (const auto& [tile, state] : w->Panels().All())
            if (state.blockID == box) return state;
        return std::nullopt;
    }
    int StoredStones() {
        Store store((out / "data").string());
        return Inventory::FromStorageJson(store.FindAccount("KEEPER")->inventory).Count(stone);
    }

    fs::path out;
    ItemCatalog catalog;
    int box = 0, stone = 0;
    Inventory held;
    uint16_t port = 0, http = 0;
    std::unique_ptr<Process> server;
};

// Logs in as KEEPER and enters START.
constexpr const char* kEnter =
    "at 1.0 click 640 337\n"
    "at 1.1 type KEEPER\n"
    "at 1.3 click 640 401\n"
    "at 1.4 type secret123\n"
    "at 1.6 click 640 477\n"
    "at 4.0 click 426 317\n";

TEST_F(StorageOnScreen, AStorageBoxKeepsItsStonesAcrossAServerRestart) {
    ASSERT_NO_FATAL_FAILURE(StartServer("server1.log"));
    // Open the inventory, select the box and place it left of the door, take
    // the wrench and use it on the box; press Add Item and pick the stones.
    RunClient("first",
              std::string(kEnter) + "at 7.5 click 852 663\n" + "at 8.3 click " + SlotPoint(box) + "\n" +
                  "at 8.8 click 520 363\n"
                  "at 9.6 click 601 667\n"
                  "at 10.0 click 520 363\n"
                  "at 10.7 screenshot {dir}/storage_opened.png\n"
                  "at 10.9 click 290 402\n"
                  "at 11.3 click " +
                  SlotPoint(stone) +
                  "\n"
                  "at 12.0 screenshot {dir}/storage_stored.png\n",
              13);
    server.reset();  // killed, not stopped: only what each exchange stored is there
    std::optional<PanelBlock> stored = StoredBox();
    ASSERT_TRUE(stored) << "the box was not placed";
    ASSERT_EQ(stored->slots.size(), 5u) << "nothing went into the box";
    EXPECT_EQ(stored->slots[0].itemID, stone);
    EXPECT_EQ(stored->slots[0].quantity, 20);
    EXPECT_EQ(stored->owner, "KEEPER");
    EXPECT_EQ(StoredStones(), 0);

    ASSERT_NO_FATAL_FAILURE(StartServer("server2.log"));
    // Take the wrench, open the box, press Retrieve and the first slot.
    RunClient("second",
              std::string(kEnter) +
                  "at 7.0 click 601 667\n"
                  "at 7.5 click 520 363\n"
                  "at 8.3 screenshot {dir}/storage_after_restart.png\n"
                  "at 8.6 click 420 402\n"
                  "at 8.9 click 265 285\n"
                  "at 9.6 screenshot {dir}/storage_retrieved.png\n",
              10);
    server.reset();
    stored = StoredBox();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->HoldsItems()) << "the stones were not taken out";
    EXPECT_EQ(StoredStones(), 20) << "the stones came back";
    for (const char* shot :
         {"storage_opened.png", "storage_stored.png", "storage_after_restart.png", "storage_retrieved.png"})
        EXPECT_GT(fs::exists(out / shot) ? fs::file_size(out / shot) : 0u, 10000u) << shot;
}

}  // namespace
}  // namespace tessera::server::test
