/*
 * Turns fixed tables of shop packs, quests, news and themes, together with the catalog and the
 * atlas layout, into the JSON the server reads. The tables refer to items by name, and IdOf
 * resolves those names to catalog ids while the JSON is being built. GameDataJson joins the tables
 * with data derived from catalog flags into one object, while ItemsJson writes the item records
 * separately. Both rely on an item's id being its position in catalog.items.
 */
#include "GameData.h"

#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "protocol/TradeRecipes.h"

namespace tessera::assetgen {

namespace {

// Throws instead of returning a marker: -1 already has a meaning in the catch tables, and a
// renamed or misspelt item should stop the run rather than reach the server as a wrong id.
int IdOf(const Catalog& c, const std::string& name) {
    const CatalogEntry* e = c.Find(name);
    if (!e) throw std::runtime_error("the catalog has no item named " + name);
    return e->id;
}

// What each lure may bring up, by weight; item -1 is a bite that got away.
// Better lures reach the rarer fish, and only the plainer lures pull up junk.
nlohmann::ordered_json CatchTables(const Catalog& c) {
    using Row = std::pair<const char*, int>;
    // The weights of each lure add up to 100, so a weight can be read as a percentage when picks
    // are proportional. For the golden lure that is four rows of 16 and three of 12. Keep the sum
    // when changing a row, or the other rows' shares shift too.
    const std::pair<const char*, std::vector<Row>> tables[] = {
        {"Lure",
         {{"Bass", 30},
          {"Trout", 25},
          {"Salmon", 12},
          {"Catfish", 8},
          {"Old Boot", 8},
          {"Tin Can", 7},
          {"", 10}}},
        {"Worm Lure",
         {{"Bass", 20},
          {"Trout", 22},
          {"Salmon", 18},
          {"Catfish", 14},
          {"Pufferfish", 8},
          {"Clownfish", 6},
          {"Old Boot", 4},
          {"", 8}}},
        {"Spinner Lure",
         {{"Salmon", 15},
          {"Catfish", 15},
          {"Pufferfish", 14},
          {"Clownfish", 14},
          {"Tuna", 12},
          {"Swordfish", 8},
          {"Goldfish", 6},
          {"", 16}}},
        {"Golden Lure",
         {{"Tuna", 16},
          {"Swordfish", 16},
          {"Goldfish", 16},
          {"Angelfish", 16},
          {"Shark", 12},
          {"Piranha", 12},
          {"", 12}}},
    };
    // The nested tables become one flat list, with the lure's id repeated in every row. A row with
    // an empty name gets -1 without going through IdOf, which is meant for real items.
    nlohmann::ordered_json catches = nlohmann::ordered_json::array();
    for (const auto& [lure, rows] : tables)
        for (const auto& [name, weight] : rows)
            catches.push_back({{"lure", IdOf(c, lure)},
                               {"item", *name == '\0' ? -1 : IdOf(c, name)},
                               {"weight", weight},
                               {"amount", 1}});
    return catches;
}

}  // namespace

// A pack's position in this list matters as well as its id: GameDataJson picks the logo cell by
// position, and Generate passes the list's size to PlanAtlas. Within a pack, itemIDs and
// itemCounts run in parallel, so both need the same length.
std::vector<ShopPack> ShopPacks(const Catalog& c) {
    std::vector<ShopPack> packs;
    // The outfit follows the catalog: flagging another item as premium adds it here, and the
    // vector of ones grows with it to keep one count per id.
    const auto premium = c.IdsWithFlag("premium");
    packs.push_back({0, 0, "Premium Outfit", "A full outfit of the finest premium gear.", 1200, premium,
                     std::vector<int>(premium.size(), 1)});
    packs.push_back({1,
                     0,
                     "Royal Set",
                     "Crown and cape for royalty.",
                     600,
                     {IdOf(c, "Premium Crown"), IdOf(c, "Royal Cape")},
                     {1, 1}});
    packs.push_back({2,
                     1,
                     "Wings Pack",
                     "A pair of wings to fly higher.",
                     450,
                     {IdOf(c, "Angel Wings"), IdOf(c, "Fairy Wings")},
                     {1, 1}});
    packs.push_back(
        {3, 1, "Dragon Wings", "The wings of a red dragon.", 800, {IdOf(c, "Dragon Wings")}, {1}});
    // Counts pair with ids by position: 50 bricks, 50 planks and 20 glass.
    packs.push_back({4,
                     2,
                     "Builder Pack",
                     "Bricks, planks and glass to start building.",
                     100,
                     {IdOf(c, "Red Brick"), IdOf(c, "Oak Planks"), IdOf(c, "Cyan Glass")},
                     {50, 50, 20}});
    packs.push_back(
        {5, 2, "World Lock Bundle", "Ten World Keys for trading.", 250, {IdOf(c, "World Key")}, {10}});
    packs.push_back({6,
                     2,
                     "Fishing Kit",
                     "A steel rod and a box of lures.",
                     150,
                     {IdOf(c, "Steel Fishing Rod"), IdOf(c, "Lure"), IdOf(c, "Worm Lure")},
                     {1, 20, 10}});
    return packs;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. GameDataJson exports only the names, in this order, and its default theme has to be
// one of them.
const std::vector<Theme>& Themes() {
    static const std::vector<Theme> themes = {
        {"forest", true, false}, {"desert", true, false}, {"night", true, false},
        {"snow", true, false},   {"cave", false, false},  {"ocean", false, true},
    };
    return themes;
}

// Item and reward are catalog names, not ids; they are checked only when GameDataJson resolves
// them, so a wrong name shows up there as an exception.
const std::vector<QuestEntry>& Quests() {
    // Handed out in this order, one at a time; delivery quests take their
    // items at the quest block, the others count the player's own work.
    static const std::vector<QuestEntry> quests = {
        {0, "deliver", "Dirt", 20, "Harvest Coin", 25},    {1, "break", "Stone", 30, "Shadow Shard", 40},
        {2, "deliver", "Oak Log", 10, "Seed Essence", 15}, {3, "place", "Oak Planks", 15, "Harvest Coin", 20},
        {4, "break", "Sand", 20, "Growth Crystal", 1},     {5, "deliver", "Coal", 5, "Shadow Shard", 60},
    };
    return quests;
}

// The picture is a bare stem: GameDataJson adds the folder and extension, so "wings" becomes
// "news/wings.png".
const std::vector<NewsEntry>& News() {
    static const std::vector<NewsEntry> news = {
        {1, "Welcome to Tessera!", "Build, break and share worlds with everyone online.", "welcome"},
        {2, "Fishing season", "Grab a rod and a lure and try the water in any world.", "fishing"},
        {3, "New wings in the shop", "", "wings"},
    };
    return news;
}

// The outer array is put together by hand so that each record sits on a line of its own, which
// keeps the file easy to compare between runs. An empty catalog still gives a valid empty array.
std::string ItemsJson(const Catalog& catalog, const AtlasLayout& layout) {
    std::string out = "[\n";
    for (const auto& e : catalog.items) {
        nlohmann::ordered_json j = {{"name", e.name},
                                    {"description", e.description},
                                    {"textureID", layout.textureIDs.at(e.id)},
                                    {"rarity", e.rarity},
                                    {"collisionType", e.CollisionType()},
                                    {"typeID", e.typeID},
                                    {"isDropable", e.IsDropable()},
                                    {"isTrashable", e.IsTrashable()},
                                    {"isConvertable", e.Has("convert")},
                                    {"isSolid", e.IsSolid()},
                                    {"isSign", e.Has("sign")},
                                    {"waterPhysics", e.Has("water")},
                                    {"health", e.health}};
        out += j.dump();
        // The last record is recognised by its id, which works because ids run from 0 without gaps
        // in list order. With three items, ids 0 and 1 are followed by a comma and id 2 is not.
        out += e.id + 1 < static_cast<int>(catalog.items.size()) ? ",\n" : "\n";
    }
    out += "]\n";
    return out;
}

// Builds each section as its own array first and joins them at the end. A failed name lookup
// throws, so no partial object is returned.
nlohmann::ordered_json GameDataJson(const Catalog& c, const AtlasLayout& layout) {
    using J = nlohmann::ordered_json;
    // Air, fist and wrench are given as fixed numbers while the other roles are looked up by name.
    // Moving those three items in the catalog therefore means changing the numbers here as well.
    J roles = {{"air", 0},
               {"mainDoor", IdOf(c, "Main Door")},
               {"bedrock", IdOf(c, "Bedrock")},
               {"dirt", IdOf(c, "Dirt")},
               {"stone", IdOf(c, "Stone")},
               {"grass", IdOf(c, "Grass")},
               {"sand", IdOf(c, "Sand")},
               {"water", IdOf(c, "Water")},
               {"lava", IdOf(c, "Lava")},
               {"caveBackground", IdOf(c, "Cave Background")},
               {"gem", IdOf(c, "Gem")},
               {"worldKey", IdOf(c, "World Key")},
               {"fist", 7},
               {"wrench", 8},
               {"sign", IdOf(c, "Wooden Sign")}};
    // A negative growsInto marks an item that grows into nothing. Growing time depends on the
    // rarity of the result, not of the seed: a result of rarity 4 takes 30 + 15 * 4 = 90 seconds.
    J seeds = J::array();
    for (const auto& e : c.items)
        if (e.growsInto >= 0)
            seeds.push_back(
                {{"seed", e.id}, {"grows", e.growsInto}, {"seconds", 30 + 15 * c.items[e.growsInto].rarity}});
    J smoked = J::array();
    for (int fish : c.IdsWithFlag("fish")) {
        // The link is by name alone: "Bass" pairs with "Smoked Bass". Find is used instead of IdOf
        // because a fish without a smoked form is allowed and simply gets no smokehouse entry.
        const CatalogEntry* s = c.Find("Smoked " + c.items[fish].name);
        if (s) smoked.push_back({{"fish", fish}, {"smoked", s->id}, {"seconds", 600}});
    }
    J packs = J::array();
    const auto shop = ShopPacks(c);
    // Packs beyond the logo cells planned in the layout fall back to the generic cell rather than
    // reading past the end.
    for (size_t i = 0; i < shop.size(); ++i) {
        const auto& p = shop[i];
        packs.push_back(
            {{"id", p.id},
             {"categoryID", p.categoryID},
             {"title", p.title},
             {"description", p.description},
             {"cost", p.cost},
             {"itemIDs", p.itemIDs},
             {"itemCounts", p.itemCounts},
             {"logoTextureID", i < layout.packLogoCells.size() ? layout.packLogoCells[i] : kGenericCell}});
    }
    // The exchanges come from the table the client is built with, so the
    // recipe a client shows at an index is the one the server checks there.
    const auto recipes = [](std::span<const TradeRecipe> list) {
        // Price is a list of two [id, amount] pairs and gives is a single such pair. List order is
        // kept, since a recipe is identified by its index.
        J out = J::array();
        for (const TradeRecipe& r : list)
            out.push_back({{"name", r.name},
                           {"price", {{r.input1ID, r.input1Amount}, {r.input2ID, r.input2Amount}}},
                           {"gives", {r.outputID, r.outputAmount}}});
        return out;
    };
    // Recipe ids are copied as they stand, without a lookup by name, so the catalog's ids have to
    // agree with the numbers in the trade table.
    J npc = recipes(TradeRecipes::NpcTrades());
    J station = recipes(TradeRecipes::SeedStationTrades());
    J quests = J::array();
    for (const QuestEntry& q : Quests())
        quests.push_back({{"id", q.id},
                          {"kind", q.kind},
                          {"item", IdOf(c, q.item)},
                          {"amount", q.amount},
                          {"reward", IdOf(c, q.reward)},
                          {"rewardAmount", q.rewardAmount}});
    J themes = J::array();
    for (const auto& t : Themes())
        themes.push_back(t.name);
    J news = J::array();
    for (const auto& n : News())
        news.push_back({{"id", n.id},
                        {"title", n.title},
                        {"details", n.details},
                        {"image", "news/" + n.picture + ".png"}});
    // An ordered object keeps the keys in the order written here, so the same input gives the same
    // text each time.
    return J{{"roles", roles},
             {"ores", c.IdsWithFlag("ore")},
             {"seeds", seeds},
             {"fish", c.IdsWithFlag("fish")},
             {"smokehouse", smoked},
             {"junk", c.IdsWithFlag("junk")},
             {"rods", c.IdsWithFlag("rod")},
             {"lures", c.IdsWithFlag("lure")},
             {"catches", CatchTables(c)},
             {"lureBox",
              {{"block", IdOf(c, "Lure Box")}, {"gives", IdOf(c, "Lure")}, {"amount", 3}, {"seconds", 60}}},
             {"premium", c.IdsWithFlag("premium")},
             {"packs", packs},
             {"npcTrades", npc},
             {"seedStationTrades", station},
             {"quests", quests},
             {"themes", themes},
             {"defaultTheme", "forest"},
             {"news", news}};
}

}  // namespace tessera::assetgen
