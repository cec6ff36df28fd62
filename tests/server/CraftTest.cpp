/*
 * Checks crafting from the text of a recipe table through to the packets a player receives. The
 * plain tests parse tables directly, one written inline and one shipped. The fixture's tests run a
 * GameServer over a table of two recipes: EnterHolding has to come first, because it stocks the
 * account and logs the player in, then a chat command goes in and the answer is read from the
 * transport. Outcomes are compared both with the count packets and with the inventory saved in the
 * store.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "server/game/Inventory.h"
#include "server/game/Recipes.h"

namespace tessera::server {
namespace {

using test::GameHarness;

TEST(Recipes, ReadsNamesInEitherOrderAndSkipsBadLines) {
    const ItemCatalog catalog = test::FixtureCatalog();
    // Only the second and third lines make recipes. The seven lines after them add one error each,
    // while comments and blank lines add none.
    const std::string text =
        "# comment line\n"
        "Dirt | Stone | Grass | 3   # trailing comment\n"
        "copper ore|wood block|Red Hat\n"
        "Stone | Dirt | Water\n"        // the same pair reversed
        "Dirt | Dirt | Water\n"         // one item twice
        "Dirt | Nothing | Water\n"      // unknown name
        "Dirt | Grass | Water | 0\n"    // count below one
        "Dirt | Grass | Water | 101\n"  // count above the cap
        "Dirt | Grass | Water | 2x\n"   // not a number
        "Dirt | Grass\n"                // too few fields
        "\n   \n";
    std::vector<std::string> errors;
    const Recipes recipes = Recipes::FromText(text, catalog, &errors);
    ASSERT_EQ(recipes.All().size(), 2u);
    EXPECT_EQ(errors.size(), 7u);
    const int dirt = *catalog.FindByName("Dirt"), stone = *catalog.FindByName("Stone");
    for (auto [a, b] : {std::pair{dirt, stone}, std::pair{stone, dirt}}) {
        auto r = recipes.Find(a, b);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->result, *catalog.FindByName("Grass"));
        EXPECT_EQ(r->count, 3);
    }
    // The table lists this pair in the other order and in lower case, and has no count field, so
    // the count falls back to 1.
    auto hat = recipes.Find(*catalog.FindByName("Wood Block"), *catalog.FindByName("Copper Ore"));
    ASSERT_TRUE(hat);
    EXPECT_EQ(hat->count, 1);
    // Every line pairing Dirt with Grass was rejected, and a rejected line must leave no recipe
    // behind.
    EXPECT_FALSE(recipes.Find(dirt, *catalog.FindByName("Grass")));
    EXPECT_FALSE(recipes.Find(dirt, dirt));
    EXPECT_NE(errors[0].find("line 4"), std::string::npos) << errors[0];
}

TEST(Recipes, TheShippedTableNamesOnlyCatalogItems) {
    const ItemCatalog catalog = ItemCatalog::FromFile(std::string(TESSERA_GENERATED_ASSETS) + "/items.json");
    std::vector<std::string> errors;
    const Recipes recipes =
        Recipes::FromFile(std::string(TESSERA_SOURCE_ASSETS) + "/recipes.txt", catalog, &errors);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_GE(recipes.All().size(), 20u);
    for (const auto& r : recipes.All()) {
        // Never something out of nothing: no air, fist or wrench on either side.
        for (int id : {r.first, r.second, r.result}) {
            EXPECT_NE(id, 0);
            EXPECT_NE(id, ItemCatalog::kFist);
            EXPECT_NE(id, ItemCatalog::kWrench);
        }
    }
    std::vector<std::string> missing;
    // A file that cannot be opened comes back as one entry in the error list, not as an exception.
    Recipes::FromFile("no-such-folder/recipes.txt", catalog, &missing);
    EXPECT_EQ(missing.size(), 1u);
}

// One player in a world over a server that knows two recipes; the stored
// inventory is set before logging in.
class CraftTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameConfig config;
        config.atlasUrl = "http://127.0.0.1:1/atlas.png";
        config.httpBaseUrl = "http://127.0.0.1:1/";
        config.hashCost = PasswordHash::Cost::Minimum;
        // The server reads its time from h.now, so a test moves time by changing that field.
        config.clock = [this] { return h.now; };
        config.recipes =
            Recipes::FromText("Dirt | Stone | Grass | 3\nCopper Ore | Red Hat | Wood Block\n", h.catalog);
        // No error list is passed above, so this count is what shows that both lines parsed.
        ASSERT_EQ(config.recipes.All().size(), 2u);
        h.game = std::make_unique<GameServer>(config, h.catalog, *h.store, h.transport);
    }

    void EnterHolding(const std::map<int, int>& counts) { h.EnterHolding(1, "erin", "START", counts); }
    // The chat lines and count changes one command brought.
    struct Answer {
        std::vector<std::string> lines;
        std::map<int, int> counts;
    };
    Answer Say(const std::string& text) {
        h.Chat(1, text);
        h.now += 1.0;
        Answer a;
        // Take also empties the player's queue, so an Answer holds what arrived since the previous
        // Take.
        for (const auto& s : h.transport.Take(1)) {
            Packet p = s.Open();
            if (s.id == static_cast<int>(ServerPackets::sendChatMessage)) a.lines.push_back(p.ReadString());
            if (s.id == static_cast<int>(ServerPackets::editInventoryData)) {
                // The item id comes before the count in the packet. The count is the new total,
                // not a difference, so a later packet for the same item replaces the earlier one.
                int item = p.ReadInt();
                a.counts[item] = p.ReadInt();
            }
        }
        return a;
    }
    // Reads the account in the store, not the server's live state, so it shows a change only once
    // it has been saved.
    std::map<int, int> Stored() {
        return Inventory::FromStorageJson(h.store->FindAccount("erin")->inventory).Counts();
    }

    // Must stay above the item ids: members are initialised in declaration order, and the ids are
    // looked up in h.catalog.
    GameHarness h;
    const int dirt = *h.catalog.FindByName("Dirt");
    const int stone = *h.catalog.FindByName("Stone");
    const int grass = *h.catalog.FindByName("Grass");
    const int ore = *h.catalog.FindByName("Copper Ore");
    const int hat = *h.catalog.FindByName("Red Hat");
    const int wood = *h.catalog.FindByName("Wood Block");
};

TEST_F(CraftTest, RefusalsAnswerWhyAndChangeNothing) {
    struct Case {
        std::string command, line;
    };
    // Each line is matched as a part of the reply. For the name with a non-ASCII letter only the
    // fixed beginning is compared.
    const std::vector<Case> cases = {
        {"/craft Dirt", "Usage: /craft ITEM+ITEM"},
        {"/craft +Stone", "Usage: /craft ITEM+ITEM"},
        {"/craft Dirt+", "Usage: /craft ITEM+ITEM"},
        {"/craft Dirt+Nothing", "Unknown item: Nothing"},
        {"/craft D\xC3\xAFrt+Stone", "Unknown item: "},
        {"/craft Dirt+Dirt", "Choose two different items."},
        {"/craft dirt+DIRT", "Choose two different items."},
        {"/craft Dirt+Grass", "Nothing can be crafted from Dirt and Grass."},
        {"/craft Copper Ore+Red Hat", "You need one Copper Ore and one Red Hat to craft."},
    };
    // Dirt, Stone and Grass are in stock, so those cases are refused for the reason named and not
    // for a shortage. Only Copper Ore is absent, which the last case relies on.
    EnterHolding({{dirt, 5}, {stone, 1}, {grass, 2}, {hat, 1}});
    const auto before = Stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Answer a = Say(c.command);
        ASSERT_EQ(a.lines.size(), 1u);
        EXPECT_NE(a.lines[0].find(c.line), std::string::npos) << a.lines[0];
        EXPECT_TRUE(a.counts.empty());
    }
    h.game->Tick();
    EXPECT_EQ(Stored(), before);
}

TEST_F(CraftTest, ACraftTakesOneOfEachAndGivesTheResultInOneSave) {
    EnterHolding({{dirt, 2}, {stone, 1}, {grass, 1}});
    // Lower case, spaces around the plus and the reversed order are accepted; the reply uses the
    // catalog's names in the order typed.
    Answer a = Say("/craft stone + dirt");
    ASSERT_EQ(a.lines.size(), 1u);
    EXPECT_NE(a.lines[0].find("Crafted 3 Grass from Stone and Dirt."), std::string::npos) << a.lines[0];
    // Dirt goes 2 - 1 = 1, Stone 1 - 1 = 0 and Grass 1 + 3 = 4. The used-up Stone is sent as 0 but
    // has no entry in the saved inventory.
    EXPECT_EQ(a.counts, (std::map<int, int>{{dirt, 1}, {stone, 0}, {grass, 4}}));
    // Saved with the command, before any periodic save could run.
    EXPECT_EQ(Stored(), (std::map<int, int>{{dirt, 1}, {grass, 4}}));
    // The stone is used up, so the same craft is now refused.
    Answer again = Say("/craft Dirt+Stone");
    EXPECT_TRUE(again.counts.empty());
    EXPECT_NE(again.lines.at(0).find("You need one Dirt and one Stone"), std::string::npos);
}

TEST_F(CraftTest, AWornIngredientThatIsUsedUpComesOff) {
    EnterHolding({{ore, 1}, {hat, 1}});
    Packet wear(ClientPackets::wearCostume);
    wear.Write(static_cast<int32_t>(hat));
    h.Message(1, wear);
    h.now += 1.0;
    // Drops the packets caused by putting the hat on, so the single costume change found below
    // comes from the craft. Say is not used because it would discard costume packets.
    h.transport.Take(1);
    h.Chat(1, "/craft Red Hat+Copper Ore");
    const auto changes = h.transport.Of(1, ServerPackets::editCostumeData);
    ASSERT_EQ(changes.size(), 1u);
    Packet change = changes[0].Open();
    EXPECT_EQ(change.ReadInt(), 1);  // the player
    EXPECT_EQ(change.ReadInt(), 0);  // nothing worn
    EXPECT_EQ(change.ReadInt(), 0);  // in the hair slot
    EXPECT_EQ(Stored(), (std::map<int, int>{{wood, 1}}));
}

TEST_F(CraftTest, AResultThatWouldPassTheStackCapIsRefused) {
    // The recipe gives 3 Grass, so the stack would reach kMaxStack - 2 + 3, one above the cap. The
    // ingredients must stay untouched as well.
    EnterHolding({{dirt, 1}, {stone, 1}, {grass, Inventory::kMaxStack - 2}});
    Answer a = Say("/craft Dirt+Stone");
    EXPECT_TRUE(a.counts.empty());
    ASSERT_EQ(a.lines.size(), 1u);
    EXPECT_NE(a.lines[0].find("You cannot hold more Grass."), std::string::npos) << a.lines[0];
    EXPECT_EQ(Stored(), (std::map<int, int>{{dirt, 1}, {stone, 1}, {grass, Inventory::kMaxStack - 2}}));
}

}  // namespace
}  // namespace tessera::server
