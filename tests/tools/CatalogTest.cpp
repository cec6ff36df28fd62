/*
 * Tests the item catalogue at three levels: parsing table text, validating the parsed rows, and
 * the contents of the real table. The parser and validator tests build tiny tables with Row and
 * break one thing at a time. The remaining tests read the real table, loaded once on first use,
 * and pin the ids, names, types and flags that particular items must have. Item looks entries up
 * by position, which works because an id equals its row's place in the table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "AtlasLayout.h"
#include "Catalog.h"

namespace tessera::assetgen {
namespace {

const Catalog& Real() {
    static const Catalog catalog = LoadCatalog(TESSERA_CATALOG_TABLE);
    return catalog;
}

// Position and id agree because the parser refuses rows that are out of order. An id past the end
// throws, which fails the test.
const CatalogEntry& Item(int id) {
    return Real().items.at(static_cast<size_t>(id));
}

// Builds one table line with eight columns, varying only what the tests need. Row(1, "Dirt", 1,
// "solid") gives "1 | Dirt | 1 | rock #808080 0 | 1 | 3 | solid | A thing." The newline at the end
// lets rows be joined with +.
std::string Row(int id, const std::string& name, int type, const std::string& flags, int health = 3) {
    return std::to_string(id) + " | " + name + " | " + std::to_string(type) + " | rock #808080 0 | 1 | " +
           std::to_string(health) + " | " + flags + " | A thing.\n";
}

TEST(CatalogTable, MalformedRowsAreRejectedWithTheirLine) {
    const std::string good = Row(0, "Air", 1, "");
    // In order: a row with seven columns instead of eight, an id that skips 1, a type that is not
    // a number, an empty art column, and a seed flag whose value is not a number.
    const std::pair<std::string, std::string> cases[] = {
        {good + "1 | Dirt | 1 | soil #8a5a34 0 | 1 | 3 | solid\n", "line 2"},
        {good + Row(2, "Dirt", 1, "solid"), "out of order"},
        {good + "1 | Dirt | x | soil #8a5a34 0 | 1 | 3 | solid | d\n", "not a number"},
        {good + "1 | Dirt | 1 |  | 1 | 3 | solid | d\n", "no art"},
        {good + Row(1, "Seed", 1, "seed=abc"), "not a number"},
    };
    for (const auto& [text, expected] : cases) {
        try {
            ParseCatalog(text);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the other cases still run.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

TEST(CatalogTable, ParsesColumnsFlagsAndComments) {
    // The comment and the blank line must not count as rows, or Air would no longer be item 0.
    const Catalog c =
        ParseCatalog("# comment\n\n" + Row(0, "Air", 1, "nodrop notrash") + Row(1, "Bush Seed", 1, "seed=0"));
    ASSERT_EQ(c.items.size(), 2u);
    EXPECT_FALSE(c.items[0].IsDropable());
    EXPECT_FALSE(c.items[0].IsTrashable());
    EXPECT_TRUE(c.items[1].IsDropable());
    // The flag seed=0 is read in two ways: its number becomes growsInto, and Has finds it by the
    // bare name.
    EXPECT_EQ(c.items[1].growsInto, 0);
    EXPECT_TRUE(c.items[1].Has("seed"));
    EXPECT_EQ(c.items[1].art.style, "rock");
    EXPECT_EQ(c.items[1].art.color, "#808080");
    EXPECT_EQ(c.items[1].art.IntArg(0), 0);
}

TEST(CatalogValidation, FindsEachKindOfBrokenRule) {
    const std::string air = Row(0, "Air", 1, "");
    // Each table breaks one rule on top of a valid Air row. In the last one, item 1 grows into
    // item 2, which is itself a seed.
    const std::pair<std::string, std::string> cases[] = {
        {air + Row(1, "Air", 1, ""), "duplicate name"},
        {air + Row(1, "Red+Blue", 1, ""), "reserved character"},
        {air + Row(1, "A:B", 1, ""), "reserved character"},
        {air + Row(1, "<b>Bold", 1, ""), "reserved character"},
        {air + Row(1, "Pipe^Hat", 1, ""), "reserved character"},
        {air + Row(1, "Hollow", 1, "", 0), "block without health"},
        {air + Row(1, "Wet Wall", 1, "solid water"), "solid together"},
        {air + Row(1, "Solid Sign", 1, "solid sign"), "solid together"},
        {air + Row(1, "Odd", 11, ""), "unknown type"},
        {air + Row(1, "Lost Seed", 1, "seed=9"), "unknown item"},
        {air + Row(1, "A Seed", 1, "seed=2") + Row(2, "B Seed", 1, "seed=0"), "another seed"},
    };
    for (const auto& [text, expected] : cases) {
        const auto problems = ValidateCatalog(ParseCatalog(text));
        ASSERT_FALSE(problems.empty()) << text;
        // Only the first problem is compared, so a new case must not trip another rule that is
        // reported earlier.
        EXPECT_NE(problems.front().find(expected), std::string::npos) << problems.front();
    }
    // The counter-check: a sound table gives no problems, so a validator that objects to
    // everything would fail here.
    EXPECT_TRUE(ValidateCatalog(ParseCatalog(air + Row(1, "Dirt", 1, "solid"))).empty());
}

TEST(ItemCatalog, RealTableIsCompleteAndSound) {
    EXPECT_GE(Real().items.size(), 724u);
    const auto problems = ValidateCatalog(Real());
    // The message is evaluated only when the check fails, so front is not called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// What one fixed id must be. A typeID of 0 skips the type check, while solidity is compared for
// every row.
struct Role {
    int id;
    int typeID;  // 0: any
    bool solid;
};

TEST(ItemCatalog, FixedIdsHaveTheKindsAndSolidityTheirRolesNeed) {
    // Ids 211, 684, 685 and 686 leave the type open; the lure flag checked further down is what
    // identifies them.
    const Role roles[] = {
        {0, 1, false},   {4, 1, false},   {7, 9, false},   {8, 9, false},   {23, 1, false},
        {211, 0, false}, {220, 1, true},  {357, 1, true},  {428, 1, false}, {541, 1, true},
        {554, 1, true},  {555, 1, true},  {556, 1, true},  {557, 1, true},  {558, 1, true},
        {562, 1, true},  {567, 1, true},  {589, 1, true},  {210, 9, false}, {212, 9, false},
        {213, 9, false}, {365, 9, false}, {684, 0, false}, {685, 0, false}, {686, 0, false},
    };
    for (const Role& r : roles) {
        const CatalogEntry& e = Item(r.id);
        if (r.typeID) {
            EXPECT_EQ(e.typeID, r.typeID) << r.id << " " << e.name;
        }
        EXPECT_EQ(e.IsSolid(), r.solid) << r.id << " " << e.name;
    }
    EXPECT_EQ(Item(0).name, "Air");
    EXPECT_TRUE(Item(23).Has("water"));
    for (int lure : {211, 684, 685, 686})
        EXPECT_TRUE(Item(lure).Has("lure")) << lure;
    for (int rod : {210, 212, 213, 365})
        EXPECT_TRUE(Item(rod).Has("rod")) << rod;
}

TEST(ItemCatalog, WeaponsAurasWingsAndPetsAreWornInTheRightSlots) {
    // The lists overlap on purpose of their checks: 499 and 604 must have type 9 and be wearable,
    // 450 and 590 must have type 7 and be wearable.
    for (int id : {423, 499, 531, 536, 550, 568, 575, 604, 627, 630, 683})
        EXPECT_EQ(Item(id).typeID, 9) << id;
    for (int id : {447, 450, 499, 510, 590, 604})
        EXPECT_TRUE(Item(id).IsWearable()) << id;
    for (int id : {313, 379, 398, 399, 401, 524, 450, 590, 644})
        EXPECT_EQ(Item(id).typeID, 7) << id;
    // These two must be wearable in some slot other than type 7.
    for (int id : {535, 540}) {
        EXPECT_TRUE(Item(id).IsWearable()) << id;
        EXPECT_NE(Item(id).typeID, 7) << id;
    }
    std::set<int> slots;
    for (const auto& e : Real().items)
        if (e.IsWearable()) slots.insert(e.typeID);
    // Comparing whole sets works both ways: each type from 3 to 10 needs at least one wearable
    // item, and no wearable item may have a type outside that range.
    EXPECT_EQ(slots, (std::set<int>{3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(ItemCatalog, PassableBlocksAreNotSolid) {
    for (int id : {202, 241, 318, 319, 320, 323}) {
        EXPECT_TRUE(Item(id).Has("platform")) << id;
        EXPECT_FALSE(Item(id).IsSolid()) << id;
        // A platform has a collision type of its own, so being non-solid is not enough.
        EXPECT_EQ(Item(id).CollisionType(), 3) << id;
    }
    // The counts keep the loop from passing on a table that has no such items at all.
    int signs = 0, background = 0, solid = 0, open = 0;
    for (const auto& e : Real().items) {
        if (e.Has("sign")) {
            ++signs;
            EXPECT_FALSE(e.IsSolid()) << e.name;
        }
        if (e.Has("water")) {
            EXPECT_FALSE(e.IsSolid()) << e.name;
        }
        if (e.CollisionType() == 2) ++background;
        // Only type 1 items are split into solid and open; other types count towards neither.
        if (e.typeID == 1) e.IsSolid() ? ++solid : ++open;
    }
    EXPECT_GT(signs, 0);
    EXPECT_GT(background, 0);
    EXPECT_GT(solid, 0);
    EXPECT_GT(open, 0);
}

TEST(ItemCatalog, SeedsWithPlantedSpritesAndAnimatedBlocksExistAsBlocks) {
    // The ids come from the atlas tables, so an entry there that names an item the catalogue lacks
    // makes Item throw.
    for (const auto& o : PlantedSeedOverrides()) {
        EXPECT_EQ(Item(o.seedID).typeID, 1) << o.seedID;
        EXPECT_TRUE(Item(o.seedID).Has("seed")) << o.seedID;
    }
    for (const auto& a : AnimatedBlocks())
        EXPECT_EQ(Item(a.itemID).typeID, 1) << a.itemID;
}

TEST(ItemCatalog, RecipeItemsCarryTheTradeNames) {
    // Ties each id to its exact name, so renaming or moving one of these rows in the table fails
    // here.
    const std::pair<int, const char*> outputs[] = {
        {659, "Harvester"},      {653, "Astral Dragon"},   {670, "Horse Head"},     {591, "Voidstrike Hair"},
        {592, "PunkPulse Hair"}, {572, "Frog Hood"},       {585, "Midnight Cape"},  {549, "Apple Head"},
        {144, "Golden Pickaxe"}, {643, "Hammer Of Midas"}, {644, "Sentinel Wings"}, {645, "Royale Crown"},
    };
    for (const auto& [id, name] : outputs)
        EXPECT_EQ(Item(id).name, name);
    // These items must stay dropable, so a nodrop flag on any of them fails the test.
    for (int price : {671, 668, 560, 167})
        EXPECT_TRUE(Item(price).IsDropable()) << price;
}

TEST(ItemCatalog, WorldAndEconomyItemsAreThere) {
    for (const char* name :
         {"Main Door", "Bedrock", "Dirt", "Stone", "Grass", "Sand", "Gem", "World Key", "Wooden Sign"})
        EXPECT_NE(Real().Find(name), nullptr) << name;
    const CatalogEntry& door = *Real().Find("Main Door");
    EXPECT_FALSE(door.IsSolid());
    EXPECT_TRUE(door.Has("unbreakable"));
    EXPECT_TRUE(Real().Find("Bedrock")->Has("unbreakable"));
    EXPECT_FALSE(Real().IdsWithFlag("ore").empty());
    EXPECT_GE(Real().IdsWithFlag("fish").size(), 5u);
    EXPECT_GE(Real().IdsWithFlag("premium").size(), 5u);
    // Every fish needs a partner whose name is "Smoked " plus its own: a fish named Trout would
    // need an item named Smoked Trout.
    for (int fish : Real().IdsWithFlag("fish"))
        EXPECT_NE(Real().Find("Smoked " + Item(fish).name), nullptr) << fish;
}

TEST(ItemCatalog, FlagsMatchWhatTheItemIs) {
    // The fist and wrench are tools everyone always has; giving them away or binning them would strand a
    // player.
    for (int id : {7, 8}) {
        EXPECT_FALSE(Item(id).IsDropable()) << id;
        EXPECT_FALSE(Item(id).IsTrashable()) << id;
    }
    for (const auto& e : Real().items) {
        // One of the two flags is enough to require a rarity of 50 or more.
        if (e.Has("premium") || e.Has("weapon")) {
            EXPECT_GE(e.rarity, 50) << e.name;
        }
        if (e.Has("unbreakable")) {
            EXPECT_FALSE(e.IsDropable()) << e.name;
        }
        // Ids 0 to 8 and unbreakable items may have a rarity of 0; all others need at least 1.
        if (e.id > 8 && !e.Has("unbreakable")) {
            EXPECT_GT(e.rarity, 0) << e.name;
        }
    }
}

}  // namespace
}  // namespace tessera::assetgen
