/*
 * Checks World and WorldGenerator as plain objects, with no server running. The World tests fix
 * the text forms of tiles and signs, the round trip of layers and drops through their stored
 * forms, and the timing of healing. Where whole layers are compared, their tile-list text stands
 * in for them, so the later tests lean on the format that the first one pins down.
 */
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "server/game/World.h"
#include "server/game/WorldGenerator.h"

namespace tessera::server {
namespace {

using test::FixtureCatalog;

TEST(World, TileListRunsRowByRowFromTheBottomLeft) {
    // The arguments of At are layer, x and y. In a world 3 wide, the tile at x 0, y 1 has index 1
    // * 3 + 0 = 3, so it is the fourth entry, each written as id:health.
    World w("T", 3, 2);
    w.At(0, 0, 0) = {5, 100};
    w.At(0, 0, 1) = {6, 50};
    EXPECT_EQ(w.TileListText(0), "|5:100|0:0|0:0|6:50|0:0|0:0");
}

TEST(World, SignListNamesEachSignOnceWithIntegerCoordinates) {
    World w("T", 10, 10);
    // The signs are added in the opposite order to the expected text, which shows that the list is
    // sorted by coordinates. A sign with no text is still listed.
    w.Signs()[{4, 7}] = "Hello";
    w.Signs()[{1, 2}] = "";
    EXPECT_EQ(w.SignListText(), "|1:2:^|4:7:^Hello");
}

TEST(World, PackedLayersAndDropsRoundTrip) {
    World w("T", 4, 3);
    // Uses the last tile of one layer and the first of the other, with a negative id and a health
    // too big for 16 bits, so a lost sign, a cut-off number or an index off by one would show.
    w.At(1, 3, 2) = {11, 2};
    w.At(0, 0, 0) = {-7, 123456};
    World copy("T", 4, 3);
    ASSERT_TRUE(copy.UnpackLayer(0, w.PackLayer(0)));
    ASSERT_TRUE(copy.UnpackLayer(1, w.PackLayer(1)));
    EXPECT_EQ(copy.TileListText(0), w.TileListText(0));
    EXPECT_EQ(copy.TileListText(1), w.TileListText(1));
    EXPECT_FALSE(copy.UnpackLayer(0, "short"));

    w.AddDrop(2, 3, engine::Vector2(1.5f, 2.0f));
    w.AddDrop(6, 1, engine::Vector2(0.0f, 0.0f));
    copy.LoadDropsJson(w.DropsJson());
    // Drops are numbered from 1, so the two take ids 1 and 2 and the next one gets 3.
    ASSERT_EQ(copy.Drops().size(), 2u);
    EXPECT_EQ(copy.Drops().at(1).itemID, 2);
    EXPECT_EQ(copy.Drops().at(1).quantity, 3);
    EXPECT_FLOAT_EQ(copy.Drops().at(1).position.x, 1.5f);
    // New drops after a reload never reuse an id.
    EXPECT_EQ(copy.AddDrop(2, 1, {}).id, 3);
    copy.LoadDropsJson("not json");
    EXPECT_TRUE(copy.Drops().empty());
}

TEST(World, ReloadedPickupsAreNumberedAfreshInTheirOrderSoIdsNeverOverflow) {
    // A long-lived world whose counter has climbed to the top of the range.
    const std::string stored = R"({"next":2147483647,"drops":[)"
                               R"({"id":2147483646,"item":6,"quantity":1,"x":1.0,"y":1.0},)"
                               R"({"id":2000000000,"item":2,"quantity":4,"x":2.0,"y":1.0},)"
                               R"({"id":0,"item":2,"quantity":1,"x":0.0,"y":0.0}]})";
    World w("T", 4, 3);
    // The record with id 0 is left out. The other two are ordered by stored id, not by position in
    // the text: 2000000000 becomes 1 and 2147483646 becomes 2. The stored counter is ignored, so
    // numbering goes on from 3.
    w.LoadDropsJson(stored);
    ASSERT_EQ(w.Drops().size(), 2u);
    // The older pickup keeps the lower id, so it is still trimmed first.
    EXPECT_EQ(w.Drops().at(1).itemID, 2);
    EXPECT_EQ(w.Drops().at(1).quantity, 4);
    EXPECT_EQ(w.Drops().at(2).itemID, 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.AddDrop(2, 1, {}).id, 3 + i);
}

TEST(World, DamagedTilesHealOnlyAfterBeingLeftAlone) {
    ItemCatalog catalog = FixtureCatalog();
    World w("T", 5, 5);
    w.At(0, 2, 2) = {2, 1};  // dirt, full health 3
    w.NoteDamage(0, 2, 2, 10.0);
    EXPECT_TRUE(w.HealTiles(catalog, 14.0, 5.0).empty());
    // New damage restarts the wait. At 18 the first hit is 8 seconds old but the latest only 4, so
    // nothing heals; at 19 exactly 5 have passed, which is enough.
    w.NoteDamage(0, 2, 2, 14.0);
    EXPECT_TRUE(w.HealTiles(catalog, 18.0, 5.0).empty());
    auto healed = w.HealTiles(catalog, 19.0, 5.0);
    ASSERT_EQ(healed.size(), 1u);
    EXPECT_EQ(w.At(0, 2, 2).health, 3);
    EXPECT_TRUE(w.HealTiles(catalog, 30.0, 5.0).empty());
}

TEST(WorldGenerator, SameNameGivesTheSameWorldAndNamesDiffer) {
    ItemCatalog catalog = FixtureCatalog();
    WorldGenerator gen(catalog);
    World a = gen.Generate("ALPHA");
    // Uses the same generator a second time, so state carried over from the first world would make
    // the two differ.
    World b = gen.Generate("ALPHA");
    World c = gen.Generate("BETA");
    EXPECT_EQ(a.TileListText(0), b.TileListText(0));
    EXPECT_EQ(a.TileListText(1), b.TileListText(1));
    EXPECT_EQ(a.doorX, b.doorX);
    EXPECT_NE(a.TileListText(0), c.TileListText(0));
}

TEST(WorldGenerator, LayersBedrockStoneDirtGrassDoorAndWater) {
    ItemCatalog catalog = FixtureCatalog();
    WorldGenerator gen(catalog);
    World w = gen.Generate("LAYERS");
    const int bedrock = *catalog.FindByName("Bedrock"), stone = *catalog.FindByName("Stone"),
              dirt = *catalog.FindByName("Dirt"), grass = *catalog.FindByName("Grass"),
              door = *catalog.FindByName("Main Door"), ore = *catalog.FindByName("Copper Ore");
    int water = 0, ores = 0;
    for (int x = 0; x < w.Width(); ++x) {
        EXPECT_EQ(w.At(0, x, 0).id, bedrock);
        EXPECT_EQ(w.At(0, x, 1).id, bedrock);
        // The column's topmost block is grass, or water in the pond.
        int top = w.Height() - 1;
        // Steps down past empty tiles and the door to the ground. In the door's column that ground
        // is bedrock, hence the exception below.
        while (top > 0 && (w.At(0, x, top).id == 0 || w.At(0, x, top).id == door))
            --top;
        int topID = w.At(0, x, top).id;
        EXPECT_TRUE(topID == grass || topID == ItemCatalog::kWater || (x == w.doorX && topID == bedrock))
            << x;
        if (topID == ItemCatalog::kWater) ++water;
        // Starts above the two bedrock rows and stops short of 8 below the top: with the top at
        // 30, rows 2 to 21 are checked. The rows between are left free to vary.
        for (int y = 2; y < top - 8; ++y) {
            int id = w.At(0, x, y).id;
            EXPECT_TRUE(id == stone || id == ore) << x << "," << y;
            if (id == ore) ++ores;
        }
        EXPECT_EQ(w.At(0, x, top - 1).id == dirt || w.At(0, x, top - 1).id == ItemCatalog::kWater, true) << x;
    }
    // Without these two counts, a world with no pond or no ore would still pass the loop.
    EXPECT_GT(water, 0);
    EXPECT_GT(ores, 0);
    EXPECT_EQ(w.At(0, w.doorX, w.doorY).id, door);
    EXPECT_EQ(w.At(0, w.doorX, w.doorY - 1).id, bedrock);
    EXPECT_EQ(w.At(0, w.doorX, w.doorY + 1).id, 0);
    // Every tile starts intact.
    for (int layer = 0; layer < 2; ++layer) {
        // Covers empty tiles too, whose health must match what the catalog gives for id 0.
        for (const Tile& t : w.Layer(layer))
            EXPECT_EQ(t.health, catalog.HealthOf(t.id));
    }
}

}  // namespace
}  // namespace tessera::server
