/*
 * Checks the item counts a player holds and the catalog that gives items their ids. The inventory
 * tests cover limits on adding and removing, the JSON for the client, the storage JSON and the
 * starter set. The catalog test parses a small literal array, where an item's id is its position,
 * and reads back given and derived fields. No server runs here; the tests call the two classes
 * directly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GameHarness.h"
#include "server/game/Inventory.h"

namespace tessera::server {
namespace {

using test::FixtureCatalog;

TEST(Inventory, CountsNeverGoNegativeOrOverflow) {
    Inventory inv;
    EXPECT_EQ(inv.Add(2, 5), 5);
    // Removing more than is held fails as a whole: 6 asked of 5 leaves 5, not 0.
    EXPECT_FALSE(inv.Remove(2, 6));
    EXPECT_EQ(inv.Count(2), 5);
    // A negative removal is refused, since it would otherwise act as an addition.
    EXPECT_FALSE(inv.Remove(2, -1));
    EXPECT_TRUE(inv.Remove(2, 5));
    EXPECT_EQ(inv.Count(2), 0);
    // An item that reaches zero leaves the map altogether, so Counts holds no zero entries.
    EXPECT_TRUE(inv.Counts().empty());
    inv.Set(3, Inventory::kMaxStack);
    // Add returns the resulting count, not the amount added, so a full stack still reports
    // kMaxStack.
    EXPECT_EQ(inv.Add(3, 2000000000), Inventory::kMaxStack);
}

TEST(Inventory, ClientJsonListsEveryCatalogItemInOrder) {
    ItemCatalog catalog = FixtureCatalog();
    Inventory inv;
    inv.Set(2, 7);
    auto json = nlohmann::json::parse(inv.ClientJson(catalog));
    ASSERT_TRUE(json["items"].is_array());
    ASSERT_EQ(json["items"].size(), static_cast<size_t>(catalog.Count()));
    for (int id = 0; id < catalog.Count(); ++id) {
        EXPECT_EQ(json["items"][id]["id"], id);
        EXPECT_EQ(json["items"][id]["quantity"], id == 2 ? 7 : 0);
    }
    EXPECT_TRUE(json["maxSlots"].is_number());
}

TEST(Inventory, StorageFormRoundTripsAndToleratesGarbage) {
    Inventory inv;
    inv.Set(2, 7);
    inv.Set(13, 1);
    Inventory back = Inventory::FromStorageJson(inv.StorageJson());
    EXPECT_EQ(back.Counts(), inv.Counts());
    // Text that does not parse gives an empty inventory instead of throwing.
    EXPECT_TRUE(Inventory::FromStorageJson("[1,2").Counts().empty());
    // Bad entries are skipped one by one: "x" is no item id and "a" is no count, so just 5 with 2
    // survives.
    EXPECT_EQ(Inventory::FromStorageJson(R"({"x":3,"4":"a","5":2})").Counts(), (std::map<int, int>{{5, 2}}));
}

TEST(Inventory, StarterHoldsFistWrenchBlocksAndSeeds) {
    ItemCatalog catalog = FixtureCatalog();
    Inventory inv = Inventory::Starter(catalog);
    EXPECT_EQ(inv.Count(ItemCatalog::kFist), 1);
    EXPECT_EQ(inv.Count(ItemCatalog::kWrench), 1);
    EXPECT_GT(inv.Count(*catalog.FindByName("Dirt")), 0);
    EXPECT_GT(inv.Count(*catalog.FindByName("Dirt Seed")), 0);
}

TEST(ItemCatalog, ReadsFieldsMarksAndSeeds) {
    ItemCatalog catalog = ItemCatalog::FromJson(R"([
        {"name":"Air"},
        {"name":"Dirt","health":3,"typeID":1,"isSolid":true,"rarity":2,"extra":[1,2]},
        {"name":"Dirt Seed","typeID":1},
        {"name":"Wall","collisionType":2,"health":2},
        {"name":"Gem","isBackground":false},
        {"name":"Rock","seedID":999}
    ])");
    ASSERT_EQ(catalog.Count(), 6);
    EXPECT_EQ(catalog.Get(1).health, 3);
    EXPECT_TRUE(catalog.Get(1).isSolid);
    // Dirt names no seed itself; it is linked to "Dirt Seed" at index 2. The seed has no seed of
    // its own and keeps -1.
    EXPECT_EQ(catalog.Get(1).seedID, 2);
    EXPECT_EQ(catalog.Get(2).seedID, -1);
    // Wall counts as background through its collisionType of 2, while Dirt, which gives none, does
    // not.
    EXPECT_TRUE(catalog.Get(3).background);
    EXPECT_FALSE(catalog.Get(1).background);
    EXPECT_EQ(catalog.gemID, 4);
    EXPECT_EQ(catalog.Get(5).seedID, -1);  // an id outside the catalog is dropped
    // The record sent to clients is the shipped one, extra keys included.
    EXPECT_NE(catalog.Get(1).json.find("\"extra\""), std::string::npos);
    // The top level must be an array and its entries objects; anything else throws, unlike damaged
    // inventory text.
    EXPECT_THROW(ItemCatalog::FromJson(R"({"name":"x"})"), std::exception);
    EXPECT_THROW(ItemCatalog::FromJson("[1]"), std::exception);
}

}  // namespace
}  // namespace tessera::server
