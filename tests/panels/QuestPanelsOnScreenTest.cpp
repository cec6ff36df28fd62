// The real client program against the real server program, driven by an
// input script at 1280 x 720: an account holding an NPC trader, a quest
// block and the Horse Head's price places both blocks beside the door, uses
// the wrench on the trader and trades, on the quest block starts a quest and
// skips it, then opens the event world panel with "/event" and enters the
// event world it names. After the server stops, the store holds the traded
// counts and no quest; the screenshots stay in the build tree for review.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <asio.hpp>

#include "protocol/TradeRecipes.h"
#include "server/game/Inventory.h"
#include "server/game/ItemCatalog.h"
#include "server/game/Quests.h"
#include "server/store/PasswordHash.h"
#include "server/store/Store.h"
#include "support/ChildProcess.h"

namespace tessera::server::test {
namespace {

namespace fs = std::filesystem;
using ::tessera::test::FreePort;
using ::tessera::test::Process;

// The cell of `item` in the open inventory panel at 1280 x 720, as "x y":
// held items are shown in id order, four to a row, in cells of 135
// reference units from the panel's first cell.
std::string SlotPoint(const Inventory& held, int item) {
    const float scale = 1280.0f / 1920.0f;
    int index = 0;
    for (const auto& [id, count] : held.Counts())
        if (id < item && count > 0) ++index;
    return std::to_string(static_cast<int>((1170 + 8 + 60 + (index % 4) * 135) * scale)) + " " +
           std::to_string(static_cast<int>((290 + 8 + 60 + (index / 4) * 135) * scale));
}

bool Listening(uint16_t port) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    asio::error_code error;
    socket.connect({asio::ip::make_address("127.0.0.1"), port}, error);
    return !error;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(QuestPanelsOnScreen, TradeAQuestStartedAndSkippedAndAnEventWorldAgainstTheRealServer) {
    const ItemCatalog catalog = ItemCatalog::FromFile(std::string(TESSERA_ASSETS_DIR) + "/items.json");
    const TradeRecipe& horse = TradeRecipes::NpcTrades()[2];
    constexpr int kTrader = 541, kQuestBlock = 558;
    ASSERT_EQ(catalog.Get(kTrader).name, "NPC Trader");
    ASSERT_EQ(catalog.Get(kQuestBlock).name, "Quest Block");
    Inventory held;
    held.Set(ItemCatalog::kFist, 1);
    held.Set(ItemCatalog::kWrench, 1);
    held.Set(kTrader, 1);
    held.Set(kQuestBlock, 1);
    held.Set(horse.input1ID, horse.input1Amount + 10);
    held.Set(horse.input2ID, horse.input2Amount);

    const fs::path out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "quest_panels";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    {
        Store store((out / "data").string());
        AccountRecord account;
        account.name = "QUESTER";
        account.email = "quester@example.com";
        account.passwordHash = PasswordHash::Hash("secret123", PasswordHash::Cost::Minimum);
        account.inventory = held.StorageJson();
        ASSERT_TRUE(store.CreateAccount(account));
    }
    const uint16_t port = FreePort(), http = FreePort();
    auto server = std::make_unique<Process>(
        std::vector<std::string>{TESSERA_SERVER_BINARY, "--port", std::to_string(port), "--http-port",
                                 std::to_string(http), "--bind", "127.0.0.1", "--public-host", "127.0.0.1",
                                 "--data-dir", (out / "data").string(), "--assets", TESSERA_ASSETS_DIR,
                                 "--fast-hash"},
        (out / "server.log").string());
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = Listening(port);
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(up) << "the server never listened";

    // Log in and enter; place the quest block two tiles left of the door and
    // the trader beside it (the quest block first, so the trader's slot stays
    // where it was); take the wrench and use it on the trader, press Trade on
    // the Horse Head card and close; the trade used up a held kind, which
    // selects the first held item, so take the wrench again and use it on the
    // quest block, press Start Quest, then Skip, and close; type "/event" in the chat, a name in the
    // panel's field, and press Create.
    const std::string script =
        "at 1.0 click 640 337\n"
        "at 1.1 type QUESTER\n"
        "at 1.3 click 640 401\n"
        "at 1.4 type secret123\n"
        "at 1.6 click 640 477\n"
        "at 4.0 click 426 317\n"
        "at 7.5 click 852 663\n"
        "at 8.3 click " +
        SlotPoint(held, kQuestBlock) +
        "\n"
        "at 8.7 click 400 363\n"
        "at 9.2 click " +
        SlotPoint(held, kTrader) +
        "\n"
        "at 9.6 click 520 363\n"
        "at 10.0 click 852 663\n"
        "at 10.4 click 601 667\n"
        "at 10.8 click 520 363\n"
        "at 11.4 screenshot {dir}/npc_open.png\n"
        "at 11.6 click 560 409\n"
        "at 12.6 screenshot {dir}/npc_traded.png\n"
        "at 12.8 click 420 529\n"
        "at 13.0 click 601 667\n"
        "at 13.3 click 400 363\n"
        "at 13.9 screenshot {dir}/quest_open.png\n"
        "at 14.1 click 355 436\n"
        "at 14.8 screenshot {dir}/quest_started.png\n"
        "at 15.0 click 420 436\n"
        "at 15.6 screenshot {dir}/quest_skipped.png\n"
        "at 15.8 click 550 436\n"
        "at 16.3 key press Return\n"
        "at 16.5 type /event\n"
        "at 16.7 key press Return\n"
        "at 17.3 screenshot {dir}/event_panel.png\n"
        "at 17.5 type party\n"
        "at 17.8 screenshot {dir}/event_named.png\n"
        "at 18.0 click 560 416\n"
        "at 20.5 screenshot {dir}/event_world.png\n";
    std::string text = script;
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, out.string());
    std::ofstream(out / "client.script") << text;
    {
        Process client({TESSERA_CLIENT_BINARY, "--server", "127.0.0.1", "--port", std::to_string(port),
                        "--config-dir", (out / "config").string(), "--assets", TESSERA_ASSETS_DIR,
                        "--headless", "--window", "1280x720", "--seconds", "21", "--input-script",
                        (out / "client.script").string(), "--log-file", (out / "client.log").string()},
                       (out / "client.out").string());
        EXPECT_EQ(client.Wait(60), 0);
    }
    server.reset();

    const std::string log = ReadAll(out / "server.log");
    EXPECT_NE(log.find("QUESTER joined world PARTY"), std::string::npos)
        << "the event world was never entered";
    Store store((out / "data").string());
    const std::optional<AccountRecord> account = store.FindAccount("QUESTER");
    ASSERT_TRUE(account.has_value());
    const Inventory after = Inventory::FromStorageJson(account->inventory);
    EXPECT_EQ(after.Count(horse.outputID), horse.outputAmount) << "the trade never happened";
    EXPECT_EQ(after.Count(horse.input1ID), 10);
    EXPECT_EQ(after.Count(horse.input2ID), 0);
    EXPECT_EQ(after.Count(kTrader), 0);
    EXPECT_EQ(after.Count(kQuestBlock), 0);
    // Started (the table's first quest is handed out) and skipped.
    const std::string quest = account->quest;
    EXPECT_NE(quest.find("\"quest\":-1"), std::string::npos) << quest;
    EXPECT_NE(quest.find("\"next\":1"), std::string::npos) << quest;
    for (const char* shot : {"npc_open.png", "npc_traded.png", "quest_open.png", "quest_started.png",
                             "quest_skipped.png", "event_panel.png", "event_named.png", "event_world.png"})
        EXPECT_GT(fs::exists(out / shot) ? fs::file_size(out / shot) : 0u, 10000u) << shot;
}

}  // namespace
}  // namespace tessera::server::test
