/*
 * Parses a JSON description of roles, seeds, packs and news, applies it to the fixture catalog and
 * watches a running game server act on it. The same text, kData, feeds every test: the first
 * inspects the parsed result directly, and the others hand it to a GameHarness and read back the
 * packets its fake transport recorded. Packets pile up per client until Take removes them, so the
 * tests empty the outbox before the step they want to observe. Time stands still unless a test
 * moves it, which lets seed growth be tried on both sides of its 30 seconds.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GameHarness.h"
#include "server/game/GameData.h"

namespace tessera::server {
namespace {

using test::GameHarness;
using test::Sent;

// Game data over the fixture catalog: Stone (3) grows from Dirt Seed (5) in
// 30 seconds, and one pack sells two Red Hats (12) for 100 orbels.
const char* kData = R"({
  "roles": {"mainDoor": 9, "bedrock": 1, "gem": 6, "sign": 10, "nonsense": "x"},
  "seeds": [{"seed": 5, "grows": 3, "seconds": 30}, {"seed": "bad"}],
  "ores": [13],
  "packs": [{"id": 4, "categoryID": 0, "title": "Hat Pack", "description": "d", "cost": 100,
             "itemIDs": [12], "itemCounts": [2], "logoTextureID": 1},
            {"id": 5, "title": "Too Dear", "cost": 100000, "itemIDs": [12], "itemCounts": [1]}],
  "news": [{"id": 1, "title": "Hello", "details": "", "image": "news/welcome.png"}]
})";

// Bad entries are dropped one by one instead of failing the whole parse. The role whose value is a
// string falls back to the caller's default of -1, and the seed entry without a numeric id leaves
// just one pair in the map.
TEST(GameData, ReadsRolesSeedsPacksAndNewsAndSkipsBadEntries) {
    GameData data = GameData::FromJson(kData);
    EXPECT_EQ(data.Role("mainDoor", -1), 9);
    EXPECT_EQ(data.Role("nonsense", -1), -1);
    EXPECT_EQ(data.grows.size(), 1u);
    EXPECT_EQ(data.grows.at(5), 3);
    EXPECT_DOUBLE_EQ(data.growSeconds.at(5), 30.0);
    // The second pack has no category, description or logo and is still kept, so those fields are
    // optional.
    ASSERT_EQ(data.packs.size(), 2u);
    // The two parallel arrays are joined by position: itemIDs [12] and itemCounts [2] become the
    // single pair (12, 2).
    EXPECT_EQ(data.packs[0].items, (std::vector<std::pair<int, int>>{{12, 2}}));
    EXPECT_EQ(data.packs[0].title, "Hat Pack");
    ASSERT_EQ(data.news.size(), 1u);
    EXPECT_EQ(data.news[0].image, "news/welcome.png");
    // Valid JSON that is not an object throws, while a file that does not exist yields empty data
    // without throwing.
    EXPECT_THROW(GameData::FromJson("[]"), std::exception);
    EXPECT_TRUE(GameData::FromFile("/nonexistent/gamedata.json").packs.empty());

    ItemCatalog catalog = test::FixtureCatalog();
    catalog.ApplyGameData(data);
    // The catalog holds the seed link the other way round: the data maps seed 5 to block 3, and
    // block 3 then names 5 as its seed.
    EXPECT_EQ(catalog.Get(3).seedID, 5);
    EXPECT_EQ(catalog.mainDoorID, 9);
}

TEST(GameData, LoginSendsPacksAndNewsWithFullPictureAddresses) {
    GameHarness h("", GameData::FromJson(kData));
    h.game->OnConnect(1, "127.0.0.1");
    ASSERT_EQ(h.Auth(1, "alice", "alice-password", false), 0);
    auto packs = h.transport.Of(1, ServerPackets::sendPackData);
    ASSERT_EQ(packs.size(), 1u);
    std::string list = packs[0].Open().ReadString();
    // The packs travel as one string of JSON objects joined by a bar. Splitting at the first bar
    // is enough here because there are two packs and none of their texts contains one.
    size_t bar = list.find('|');
    ASSERT_NE(bar, std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(list.substr(0, bar))["title"], "Hat Pack");
    EXPECT_EQ(nlohmann::json::parse(list.substr(bar + 1))["id"], 5);
    auto news = h.transport.Of(1, ServerPackets::sendNews);
    ASSERT_EQ(news.size(), 1u);
    auto entry = nlohmann::json::parse(news[0].Open().ReadString());
    // The data holds a relative path; the server puts the harness's base URL, which ends in a
    // slash, in front of it.
    EXPECT_EQ(entry["imageURL"], "http://127.0.0.1:1/news/welcome.png");
    EXPECT_EQ(entry["title"], "Hello");
}

TEST(GameData, BuyingAPackChargesAndDeliversAndARefusedOneChangesNothing) {
    GameHarness h("", GameData::FromJson(kData));
    h.game->OnConnect(1, "127.0.0.1");
    ASSERT_EQ(h.Auth(1, "alice", "alice-password", false), 0);
    h.transport.Take(1);
    const AccountRecord before = *h.store->FindAccount("alice");
    auto buy = [&](int id) {
        Packet p(ClientPackets::buyPack);
        p.Write(static_cast<int32_t>(id));
        h.Message(1, p);
        h.now += 1.0;
    };
    auto notification = [](const Sent& s) {
        Packet n = s.Open();
        std::string title = n.ReadString();
        return title + ": " + n.ReadString();
    };
    // Pack 5 exists but costs 100000, more than a new account holds, while 99 matches no pack.
    // Each must produce one notification and leave the stored account as it was.
    const struct {
        int pack;
        const char* says;
    } refused[] = {{5, "<color=red>Warning: You don't have enough orbels!"},
                   {99, "<color=red>Warning: This pack is not in the shop."}};
    for (const auto& r : refused) {
        buy(r.pack);
        std::vector<Sent> sent = h.transport.Take(1);
        ASSERT_EQ(sent.size(), 1u) << r.pack;
        EXPECT_EQ(sent[0].id, static_cast<int>(ServerPackets::sendNotification));
        EXPECT_EQ(notification(sent[0]), r.says);
        const AccountRecord after = *h.store->FindAccount("alice");
        EXPECT_EQ(after.orbels, before.orbels) << r.pack;
        EXPECT_EQ(after.inventory, before.inventory) << r.pack;
    }

    buy(4);
    // The new balance, the count, then the notification.
    std::vector<Sent> sent = h.transport.Take(1);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].id, static_cast<int>(ServerPackets::sendOrbelCount));
    EXPECT_EQ(sent[0].Open().ReadLong(), before.orbels - 100);
    EXPECT_EQ(sent[1].id, static_cast<int>(ServerPackets::editInventoryData));
    Packet c = sent[1].Open();
    EXPECT_EQ(c.ReadInt(), 12);
    EXPECT_EQ(c.ReadInt(), 2);
    EXPECT_EQ(notification(sent[2]), "Shop: You bought Hat Pack!");
    // Reading the account back from the store shows that the charge and the hats were recorded
    // there, not just announced in packets.
    const AccountRecord after = *h.store->FindAccount("alice");
    EXPECT_EQ(after.orbels, before.orbels - 100);
    EXPECT_EQ(Inventory::FromStorageJson(after.inventory).Count(12), 2);
}

TEST(GameData, PlantedSeedsGrowIntoTheirBlock) {
    GameHarness h("", GameData::FromJson(kData));
    h.Enter(1, "alice", "FARM");
    GameHarness::ClientWorld world;
    for (const auto& s : h.transport.Of(1, ServerPackets::tempWorldData))
        world = GameHarness::DecodeWorld(s);
    int doorX = -1, doorY = -1;
    for (size_t i = 0; i < world.fg.size(); ++i) {
        if (world.fg[i].first == 9) {
            // Tiles are listed row by row, so with a width of 100, index 205 would be x 5, y 2.
            doorX = static_cast<int>(i) % world.width;
            doorY = static_cast<int>(i) / world.width;
        }
    }
    ASSERT_GE(doorX, 0);
    h.transport.Take(1);
    h.Edit(1, 5, static_cast<float>(doorX + 2) + 0.5f, static_cast<float>(doorY) + 0.5f);
    ASSERT_EQ(h.transport.Of(1, ServerPackets::editWorldData).size(), 1u);
    h.transport.Take(1);
    // 29 seconds after planting is one short of the 30 the seed needs; the next step brings the
    // total to 31. Growth shows up only in a Tick, so each move of the clock is followed by one.
    h.now += 29.0;
    h.game->Tick();
    EXPECT_TRUE(h.transport.Of(1, ServerPackets::editWorldData).empty());
    h.now += 2.0;
    h.game->Tick();
    auto grown = h.transport.Of(1, ServerPackets::editWorldData);
    ASSERT_EQ(grown.size(), 1u);
    Packet g = grown[0].Open();
    EXPECT_EQ(g.ReadInt(), 3);
    EXPECT_EQ(g.ReadInt(), h.catalog.HealthOf(3));
    EXPECT_FLOAT_EQ(g.ReadVector2().x, static_cast<float>(doorX + 2));
}

}  // namespace
}  // namespace tessera::server
