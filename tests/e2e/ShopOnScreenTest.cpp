// The real client program against the real server program and its generated
// game data: the client registers, looks at the news strip, opens the shop,
// picks a category, buys its first pack and sees the server's notification,
// then enters a world and opens the inventory. The stored account must show
// the price taken and the items given; the screenshots stay in the build tree.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "ServerHarness.h"
#include "server/game/GameData.h"
#include "server/game/GameServer.h"
#include "server/game/Inventory.h"
#include "server/game/ItemCatalog.h"
#include "server/store/Store.h"
#include "support/ChildProcess.h"

namespace tessera::server::test {
namespace {

namespace fs = std::filesystem;

using ::tessera::test::FreePort;
using ::tessera::test::Process;
using ::tessera::test::WithDir;

// At 1280 x 720: register, look at the News tab, bind K to the inventory on
// the Settings tab, open the Shop tab, the third category, press Buy on its
// first card and confirm; once the server's notification has gone (it holds
// the pointer while shown), the Worlds tab, the popular world, and K opens the
// inventory; the interface tree is dumped last. The client's network adds a
// simulated latency and loss throughout.
constexpr const char* kScript = R"(at 1.0 click 640 626
at 1.5 click 640 307
at 1.6 type SHOPPER
at 1.8 click 640 371
at 1.9 type secret123
at 2.1 click 640 435
at 2.2 type shopper@example.com
at 2.4 click 640 512
at 3.4 click 953 37
at 4.4 screenshot {dir}/news.png
at 4.6 click-name "Settings"
at 5.0 click-name "Inventory Key"
at 5.2 key press K
at 5.6 screenshot {dir}/settings.png
at 5.8 click 653 37
at 6.6 screenshot {dir}/shop_categories.png
at 6.8 click 886 386
at 7.6 screenshot {dir}/shop_page.png
at 7.8 click 546 528
at 8.5 screenshot {dir}/shop_verification.png
at 8.7 click 540 488
at 9.4 screenshot {dir}/shop_bought.png
at 12.8 click 353 37
at 13.4 click 426 317
at 16.4 key press K
at 17.2 screenshot {dir}/inventory.png
at 17.3 ui-tree {dir}/ui.json
)";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether an element of that name is shown anywhere in a dumped interface tree.
bool Shown(const nlohmann::json& node, const std::string& name) {
    if (!node.is_object() && !node.is_array()) return false;
    if (node.is_object() && node.value("name", std::string()) == name && node.value("shown", false))
        return true;
    for (const auto& child : node.is_array() ? node : node.value("children", nlohmann::json::array()))
        if (Shown(child, name)) return true;
    if (node.is_object() && node.contains("canvases")) return Shown(node["canvases"], name);
    return false;
}

TEST(ShopOnScreen, APackIsBoughtThroughTheShopAndTheNewsShowsAgainstTheRealServer) {
    const fs::path out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "shop";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    const uint16_t port = FreePort();
    const uint16_t http = FreePort();
    auto server = std::make_unique<Process>(
        std::vector<std::string>{TESSERA_SERVER_BINARY, "--port", std::to_string(port), "--http-port",
                                 std::to_string(http), "--bind", "127.0.0.1", "--public-host", "127.0.0.1",
                                 "--data-dir", (out / "data").string(), "--assets", TESSERA_ASSETS_DIR,
                                 "--fast-hash"},
        (out / "server.log").string());

    std::string script = WithDir(kScript, out.string());
    std::ofstream(out / "client.script") << script;
    // The server needs a moment to listen; the client retries its connection.
    Process client({TESSERA_CLIENT_BINARY, "--server", "127.0.0.1", "--port", std::to_string(port),
                    "--config-dir", (out / "config").string(), "--assets", TESSERA_ASSETS_DIR, "--headless",
                    "--seconds", "17.7", "--net-sim", "latency=40,jitter=10,loss=2", "--input-script",
                    (out / "client.script").string(), "--log-file", (out / "client.log").string()},
                   (out / "client.out").string());
    EXPECT_EQ(client.Wait(120), 0);
    server.reset();

    const ItemCatalog catalog = ItemCatalog::FromFile(std::string(TESSERA_ASSETS_DIR) + "/items.json");
    const GameData data = GameData::FromFile(std::string(TESSERA_ASSETS_DIR) + "/gamedata.json");
    const GameData::Pack* bought = nullptr;
    for (const auto& pack : data.packs) {
        if (pack.title == "Builder Pack") bought = &pack;
    }
    ASSERT_NE(bought, nullptr);
    Store store((out / "data").string());
    const std::optional<AccountRecord> account = store.FindAccount("SHOPPER");
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->orbels, GameConfig{}.starterOrbels - bought->cost);
    const Inventory starter = Inventory::Starter(catalog);
    const Inventory held = Inventory::FromStorageJson(account->inventory);
    for (const auto& [item, count] : bought->items)
        EXPECT_EQ(held.Count(item), starter.Count(item) + count) << catalog.Get(item).name;

    const std::string log = ReadFile(out / "client.log");
    EXPECT_NE(log.find("[Audio] Music \"Music\" started"), std::string::npos) << log;
    // The whole flow runs over a simulated slow line.
    EXPECT_NE(log.find("Network simulation: "), std::string::npos);
    EXPECT_NE(log.find("The game runs silent"), std::string::npos);
    size_t pictures = 0;
    for (size_t at = 0;
         (at = log.find("[News] Picture 320x180 from http://127.0.0.1:", at)) != std::string::npos; ++at)
        ++pictures;
    EXPECT_EQ(pictures, data.news.size());
    for (const char* absent :
         {"No handler for message id 17", "No handler for message id 33", "404", "Could not connect"})
        EXPECT_EQ(log.find(absent), std::string::npos) << absent;
    // The key chosen on the Settings page is kept and works in the world.
    const nlohmann::json prefs =
        nlohmann::json::parse(ReadFile(out / "config" / "prefs.json"), nullptr, false);
    EXPECT_EQ(prefs.value("Key.Inventory", std::string()), "K,") << prefs.dump();
    const nlohmann::json tree = nlohmann::json::parse(ReadFile(out / "ui.json"), nullptr, false);
    EXPECT_TRUE(Shown(tree, "Inventory Panel")) << "the bound key did not open the inventory";
    for (const char* shot : {"settings.png", "shop_categories.png", "shop_page.png", "shop_verification.png",
                             "shop_bought.png", "news.png", "inventory.png"})
        EXPECT_GT(fs::exists(out / shot) ? fs::file_size(out / shot) : 0u, 10000u) << shot;
}

}  // namespace
}  // namespace tessera::server::test
