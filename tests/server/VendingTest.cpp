// Vending machines on the reference server: listing, stocking, buying and
// collecting move items and World Keys between inventories and the machine
// without losing or making any; refusals answer with the unchanged state;
// the state survives a restart and breaking a stocked machine is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PanelBlockFixture.h"

namespace tessera::server {
namespace {

using test::GameHarness;

// Runs a server over a stored world, sends it client requests about one vending machine, and
// checks the outcome in the replies, in the item counts each client has been told, and in the
// store. Replies are read with Answer, which drains a client's queue; Count calls Answer itself,
// so a state reply has to be read before a count is taken for the same client. Tests that need a
// state no quick play would reach write it into the stored world, call Start again and log the
// players back in. The PanelBlocksTest cases at the end need no server and check the block records
// directly.
constexpr int kWorldKey = 41;
constexpr int kVending = PanelBlockIDs::kVendingMachine;

// The fixture catalog with the World Key and the vending machine at their
// catalog ids.
ItemCatalog VendingCatalog() {
    // Adds its two items to the shared fixture data and passes the whole through JSON text, so
    // they are parsed by the same FromJson as the other items. The machine has health 3, and the
    // breaking test punches it six times.
    auto items = test::PanelBlockItems();
    items[kWorldKey] = {{"name", "World Key"}, {"typeID", 2}, {"isDropable", true}, {"isTrashable", true}};
    items[kVending] = {{"name", "Vending Machine"}, {"typeID", 1}, {"isDropable", true},
                       {"isSolid", true},           {"health", 3}, {"collisionType", 1}};
    return ItemCatalog::FromJson(items.dump());
}

// What one vendingMachineData says.
struct Machine {
    float x = 0, y = 0;
    std::string owner;
    // An item of 0 means that nothing is listed, which is the state the tests expect after a
    // collect, a sell-out or a request at a tile with no machine. Earnings are counted in World
    // Keys.
    int item = 0, quantity = 0, units = 0, price = 0, earnings = 0;
    bool viewerIsOwner = false;
};

class VendingTest : public test::PanelBlockFixture {
protected:
    void SetUp() override { Start(); }

    // A server over the harness's store; called again, it is a restart.
    void Start() { StartServer(VendingCatalog()); }

    // The owner stands in START beside a vending machine it placed; the tile
    // is an empty foreground tile two to the right of the spawn.
    void PlaceMachine(const std::map<int, int>& ownerHolds) { PlaceBlock(kVending, ownerHolds); }
    void EnterBuyer(int client, const std::string& name, const std::map<int, int>& holds) {
        h.EnterHolding(client, name, "START", holds);
    }

    // The last machine state `client` was sent since the previous call.
    std::optional<Machine> Answer(int client) {
        // Stays empty when no state arrived, so ASSERT_TRUE on the result proves that a request
        // was answered at all. With several states queued the newest one wins.
        std::optional<Machine> last;
        for (const auto& s : h.transport.Take(client)) {
            // Runs on each message before the filter below, because Take has already removed them
            // from the queue: a count update skipped here would never reach Known.
            NoteCount(client, s);
            if (s.id != static_cast<int>(ServerPackets::vendingMachineData)) continue;
            Packet p = s.Open();
            Machine m;
            // The reads follow the order of the fields in the packet, so they can't be rearranged.
            // The check for zero unread bytes makes a field added at the end fail here instead of
            // passing unnoticed.
            const engine::Vector2 at = p.ReadVector2();
            m.x = at.x;
            m.y = at.y;
            m.owner = p.ReadString();
            m.item = p.ReadInt();
            m.quantity = p.ReadInt();
            m.units = p.ReadInt();
            m.price = p.ReadInt();
            m.earnings = p.ReadInt();
            m.viewerIsOwner = p.ReadBool();
            EXPECT_EQ(p.UnreadLength(), 0);
            last = m;
        }
        return last;
    }
    // Drains the queue first so that Known reflects messages still waiting. Any machine state
    // among them is thrown away, which is why the tests call Answer before Count.
    int Count(int client, int item) override {
        Answer(client);
        return Known(client, item);
    }

    // Looked up while the fixture is being constructed, before SetUp starts the server, so
    // h.catalog must already contain Stone by then.
    const int stone = *h.catalog.FindByName("Stone");
};

// Follows one listing through its whole life: listed, sold twice, refused once for lack of keys,
// then collected. The numbers are chosen so that each step leaves a different balance on both
// sides.
TEST_F(VendingTest, OwnerListsAndTwoPurchasesMoveKeysAndItemsBothWays) {
    PlaceMachine({{stone, 20}});
    EnterBuyer(kBob, "bob", {{kWorldKey, 5}});
    Send(kOwner, ClientPackets::vendingMachineSetItem, {stone, 10, 2});
    // The three integers sent are item, count and price. The reply also carries units, which the
    // request doesn't set and which comes back as 1. Listing takes the 10 stones out of the
    // inventory at once, so 10 of the owner's 20 remain.
    auto listed = Answer(kOwner);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->x, tile.x);
    EXPECT_EQ(listed->y, tile.y);
    EXPECT_EQ(listed->owner, "olga");
    EXPECT_EQ(listed->item, stone);
    EXPECT_EQ(listed->quantity, 10);
    EXPECT_EQ(listed->units, 1);
    EXPECT_EQ(listed->price, 2);
    EXPECT_TRUE(listed->viewerIsOwner);
    EXPECT_EQ(Count(kOwner, stone), 10);

    // Bob starts with 5 keys and pays 2 for one stone. After the first sale the stock is 9, Bob
    // has 3 keys and 1 stone, and the earnings are 2; after the second these are 8, 1, 2 and 4.
    for (int sale = 1; sale <= 2; ++sale) {
        SCOPED_TRACE(sale);
        Send(kBob, ClientPackets::vendingMachineBuy);
        auto seen = Answer(kBob);
        ASSERT_TRUE(seen);
        EXPECT_FALSE(seen->viewerIsOwner);
        EXPECT_EQ(seen->quantity, 10 - sale);
        EXPECT_EQ(Count(kBob, kWorldKey), 5 - 2 * sale);
        EXPECT_EQ(Count(kBob, stone), sale);
        // The owner's open panel follows each sale.
        auto owner = Answer(kOwner);
        ASSERT_TRUE(owner);
        EXPECT_EQ(owner->quantity, 10 - sale);
        EXPECT_EQ(owner->earnings, 2 * sale);
        EXPECT_TRUE(owner->viewerIsOwner);
    }
    // Each sale is stored as it happens.
    EXPECT_EQ(Stored("bob", kWorldKey), 1);
    EXPECT_EQ(Stored("bob", stone), 2);
    // The test hasn't called SaveAll at this point, so these values depend on the sales themselves
    // having written both the buyer's inventory and the machine.
    ASSERT_NE(StoredBlock(), nullptr);
    EXPECT_EQ(StoredBlock()->quantity, 8);
    EXPECT_EQ(StoredBlock()->earnings, 4);

    // One key is not enough for the next sale: nothing moves.
    Send(kBob, ClientPackets::vendingMachineBuy);
    // A refusal still sends the current state, so the buyer's panel shows the true stock of 8
    // after a failed press.
    auto refused = Answer(kBob);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->quantity, 8);
    EXPECT_EQ(Count(kBob, kWorldKey), 1);
    EXPECT_EQ(Count(kBob, stone), 2);

    // The owner takes back the unsold stock and the earnings at once.
    Send(kOwner, ClientPackets::vendingMachineCollect);
    auto emptied = Answer(kOwner);
    ASSERT_TRUE(emptied);
    EXPECT_EQ(emptied->item, 0);
    EXPECT_EQ(emptied->quantity, 0);
    EXPECT_EQ(emptied->earnings, 0);
    // The 10 stones never listed and the 8 unsold make 18, and two sales at 2 keys make 4. With
    // Bob's 2 stones and 1 key this adds up to the 20 stones and 5 keys the test began with.
    EXPECT_EQ(Count(kOwner, stone), 18);
    EXPECT_EQ(Count(kOwner, kWorldKey), 4);
    // A second collect in the same moment finds nothing more.
    Send(kOwner, ClientPackets::vendingMachineCollect);
    EXPECT_TRUE(Answer(kOwner));
    EXPECT_EQ(Count(kOwner, stone), 18);
    EXPECT_EQ(Count(kOwner, kWorldKey), 4);
}

// One stone is for sale at 3 keys, and each buyer holds exactly that much. The winner must end
// with no keys and the loser with 3, so a double sale or a charge without goods shows up in the
// sums.
TEST_F(VendingTest, TwoBuyersRacingForTheLastUnitOneGetsIt) {
    PlaceMachine({{stone, 5}});
    EnterBuyer(kBob, "bob", {{kWorldKey, 3}});
    EnterBuyer(kCara, "cara", {{kWorldKey, 3}});
    Send(kOwner, ClientPackets::vendingMachineSetItem, {stone, 1, 3});
    // Both presses arrive before either answer is read.
    Send(kBob, ClientPackets::vendingMachineBuy);
    Send(kCara, ClientPackets::vendingMachineBuy);
    const int bobStone = Count(kBob, stone), caraStone = Count(kCara, stone);
    EXPECT_EQ(bobStone + caraStone, 1);
    EXPECT_EQ(Count(kBob, kWorldKey) + Count(kCara, kWorldKey), 3);
    // The test doesn't fix who wins. It ties payment to delivery instead: whoever has the stone is
    // the one who paid.
    EXPECT_EQ(Count(kBob, kWorldKey), bobStone == 1 ? 0 : 3);
    // The sold-out machine lists nothing and holds the one price.
    ASSERT_NE(StoredBlock(), nullptr);
    EXPECT_EQ(StoredBlock()->itemID, 0);
    EXPECT_EQ(StoredBlock()->quantity, 0);
    EXPECT_EQ(StoredBlock()->earnings, 3);
    // Asks for the state over the network as well, so that what the owner sees is checked against
    // what was stored.
    Send(kOwner, ClientPackets::vendingMachineRequest);
    auto owner = Answer(kOwner);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->item, 0);
    EXPECT_EQ(owner->earnings, 3);
}

// Ten stones are listed at 4 keys and one is sold, so 9 stones and 4 keys must come back from the
// store. Bob's 4 keys pay for exactly that sale.
TEST_F(VendingTest, AStockedMachineSurvivesARestartWithStockEarningsAndIcon) {
    PlaceMachine({{stone, 10}});
    EnterBuyer(kBob, "bob", {{kWorldKey, 4}});
    Send(kOwner, ClientPackets::vendingMachineSetItem, {stone, 10, 4});
    Send(kBob, ClientPackets::vendingMachineBuy);
    ASSERT_EQ(Count(kBob, stone), 1);

    h.game->SaveAll();
    Start();
    // Drops messages sent before the restart, so the world data found below can come only from the
    // new login.
    h.transport.outbox.clear();
    ASSERT_NO_FATAL_FAILURE(LogBackIn(kOwner));
    // The join lists the machine's icon.
    auto joins = h.transport.Of(kOwner, ServerPackets::tempWorldData);
    ASSERT_FALSE(joins.empty());
    const GameHarness::ClientWorld world = GameHarness::DecodeWorld(joins.back());
    // The first icon list must pair the machine's tile with the listed item, and the other two
    // must stay empty, so an icon filed under the wrong list fails as well.
    ASSERT_EQ(world.icons[0].size(), 1u);
    EXPECT_EQ(world.icons[0][0].first, tile);
    EXPECT_EQ(world.icons[0][0].second, stone);
    EXPECT_TRUE(world.icons[1].empty());
    EXPECT_TRUE(world.icons[2].empty());

    Send(kOwner, ClientPackets::vendingMachineRequest);
    auto m = Answer(kOwner);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->item, stone);
    EXPECT_EQ(m->quantity, 9);
    EXPECT_EQ(m->price, 4);
    EXPECT_EQ(m->earnings, 4);
    EXPECT_TRUE(m->viewerIsOwner);
}

// The owner keeps 6 stones and 10 keys after listing 4, and Bob holds 10 of each. Bob could
// therefore pay for a sale or supply the stock he offers, so his refusals come from the rule named
// in each case and not from a shortage.
TEST_F(VendingTest, RefusedRequestsAnswerTheStateAndChangeNothing) {
    PlaceMachine({{stone, 10}, {kWorldKey, 10}});
    EnterBuyer(kBob, "bob", {{kWorldKey, 10}, {stone, 10}});
    Send(kOwner, ClientPackets::vendingMachineSetItem, {stone, 4, 2});
    Answer(kOwner);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The tile next to the machine is inside the world but has no machine, which separates that
    // case from the coordinates outside the world.
    const engine::Vector2 beside{tile.x + 1, tile.y};
    struct Case {
        const char* what;
        int client;
        ClientPackets id;
        engine::Vector2 at;
        std::vector<int32_t> ints;
    };
    using P = ClientPackets;
    // The amounts and positions sit at the edges: 7 is one more than the 6 stones still held, the
    // huge stock added to the 4 listed would overflow 32 bits, and 3e9 is beyond the range of an
    // int, so converting it to a tile index before checking the range would be undefined, as it
    // would be for NaN.
    const Case cases[] = {
        {"a buyer lists", kBob, P::vendingMachineSetItem, tile, {stone, 1, 1}},
        {"a buyer stocks", kBob, P::vendingMachineAddStock, tile, {3}},
        {"a buyer collects", kBob, P::vendingMachineCollect, tile, {}},
        {"the owner buys", kOwner, P::vendingMachineBuy, tile, {}},
        {"listing over a listing", kOwner, P::vendingMachineSetItem, tile, {stone, 1, 1}},
        {"negative stock", kOwner, P::vendingMachineAddStock, tile, {-5}},
        {"zero stock", kOwner, P::vendingMachineAddStock, tile, {0}},
        {"more stock than held", kOwner, P::vendingMachineAddStock, tile, {7}},
        {"huge stock", kOwner, P::vendingMachineAddStock, tile, {std::numeric_limits<int32_t>::max()}},
        {"NaN tile", kBob, P::vendingMachineBuy, {nan, nan}, {}},
        {"outside the world", kBob, P::vendingMachineBuy, {-40, 3}, {}},
        {"far outside", kBob, P::vendingMachineBuy, {3e9f, -3e9f}, {}},
        {"no machine there", kBob, P::vendingMachineBuy, beside, {}},
        {"no machine to collect", kOwner, P::vendingMachineCollect, beside, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Send(c.client, c.id, c.at, c.ints);
        auto answer = Answer(c.client);
        ASSERT_TRUE(answer) << "every request is answered";
        // NaN compares unequal to everything, so the NaN case takes the other branch, where the
        // reply must be a blank machine that the viewer doesn't own.
        if (c.at.x == tile.x && c.at.y == tile.y) {
            EXPECT_EQ(answer->item, stone);
            EXPECT_EQ(answer->quantity, 4);
        } else {
            EXPECT_EQ(answer->item, 0);
            EXPECT_FALSE(answer->viewerIsOwner);
        }
        // Both inventories are checked after each case, so a leak is reported under the case that
        // caused it.
        EXPECT_EQ(Count(kOwner, stone), 6);
        EXPECT_EQ(Count(kOwner, kWorldKey), 10);
        EXPECT_EQ(Count(kBob, stone), 10);
        EXPECT_EQ(Count(kBob, kWorldKey), 10);
    }
    ASSERT_NE(StoredBlock(), nullptr);
    EXPECT_EQ(StoredBlock()->quantity, 4);
    EXPECT_EQ(StoredBlock()->earnings, 0);
}

// Each case must leave the machine empty, or the next one would be refused for listing over a
// listing and would prove nothing about its own rule.
TEST_F(VendingTest, ListingChecksTheItemCountAndPrice) {
    PlaceMachine({{stone, 10}, {kWorldKey, 3}});
    struct Case {
        const char* what;
        int32_t item, quantity, price;
    };
    // The owner holds 10 stones and 3 keys, so 11 is the first count too many, while the World Key
    // case offers a key the owner does have and must be refused for the kind of item.
    const Case cases[] = {
        {"zero count", stone, 0, 1},
        {"negative count", stone, -1, 1},
        {"more than held", stone, 11, 1},
        {"zero price", stone, 1, 0},
        {"negative price", stone, 1, -7},
        {"no such item", 100000, 1, 1},
        {"negative item", -1, 1, 1},
        {"the fist", ItemCatalog::kFist, 1, 1},
        {"World Keys for World Keys", kWorldKey, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Send(kOwner, ClientPackets::vendingMachineSetItem, {c.item, c.quantity, c.price});
        auto answer = Answer(kOwner);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->item, 0);
        EXPECT_EQ(Count(kOwner, stone), 10);
        EXPECT_EQ(Count(kOwner, kWorldKey), 3);
    }
    // The whole stack and the highest price are fine.
    Send(kOwner, ClientPackets::vendingMachineSetItem, {stone, 10, std::numeric_limits<int32_t>::max()});
    // Succeeding here also shows that the refusals above left the machine usable. Listing the
    // whole stack brings the owner's count down to 0.
    auto listed = Answer(kOwner);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->quantity, 10);
    EXPECT_EQ(listed->price, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Count(kOwner, stone), 0);
}

// Bob can pay the price exactly and the machine has stock, so the limit on earnings is the one
// reason left to refuse him.
TEST_F(VendingTest, EarningsNeverPassTheLargestCount) {
    PlaceMachine({{stone, 10}});
    EnterBuyer(kBob, "bob", {{kWorldKey, 999999}});
    Send(kOwner, ClientPackets::vendingMachineSetItem, {stone, 10, 999999});
    // Puts the listed machine into the store first, so that the copy loaded below contains it.
    h.game->SaveAll();
    // The machine already holds nearly the most a count can hold.
    std::optional<World> w = h.store->LoadWorld("START");
    ASSERT_TRUE(w);
    PanelBlock* b = w->Panels().Find(static_cast<int>(tile.x), static_cast<int>(tile.y));
    ASSERT_NE(b, nullptr);
    // This leaves room for 5 more keys. A sale would add 999999 to 2147483642 and pass 2147483647,
    // so it has to be refused before either side changes.
    b->earnings = std::numeric_limits<int32_t>::max() - 5;
    h.store->SaveWorld(*w);
    // The edit was made to a stored copy, and the restart is what makes the server load it.
    Start();
    for (int client : {kOwner, kBob}) {
        ASSERT_NO_FATAL_FAILURE(LogBackIn(client));
    }
    // Clears what the logins produced, so the answer read next belongs to the purchase.
    h.transport.outbox.clear();
    Send(kBob, ClientPackets::vendingMachineBuy);
    auto answer = Answer(kBob);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->quantity, 10);
    EXPECT_EQ(answer->earnings, std::numeric_limits<int32_t>::max() - 5);
    EXPECT_EQ(Stored("bob", kWorldKey), 999999);
    EXPECT_EQ(Stored("bob", stone), 0);
}

// The single stone is sold first, so the 2 keys of earnings alone must be enough to keep the
// machine standing.
TEST_F(VendingTest, AMachineHoldingAnythingRefusesToBreak) {
    PlaceMachine({{stone, 10}});
    EnterBuyer(kBob, "bob", {{kWorldKey, 2}});
    Send(kOwner, ClientPackets::vendingMachineSetItem, {stone, 1, 2});
    Send(kBob, ClientPackets::vendingMachineBuy);  // sold out; the machine holds 2 keys
    // Throws six punches half a second apart on the harness clock, aimed half a tile in from the
    // tile's corner coordinates.
    auto punch = [&] {
        for (int i = 0; i < 6; ++i) {
            h.Edit(kOwner, ItemCatalog::kFist, tile.x + 0.5f, tile.y + 0.5f);
            h.now += 0.5;
        }
    };
    punch();
    ASSERT_NE(StoredBlock(), nullptr);
    h.game->SaveAll();
    ASSERT_TRUE(h.store->LoadWorld("START"));
    EXPECT_EQ(h.store->LoadWorld("START")
                  ->At(World::kForeground, static_cast<int>(tile.x), static_cast<int>(tile.y))
                  .id,
              kVending);
    // Once the earnings are taken the machine breaks, and its state goes with it.
    Send(kOwner, ClientPackets::vendingMachineCollect);
    EXPECT_EQ(Count(kOwner, kWorldKey), 2);
    // The same six punches now succeed, which shows that the earlier round failed because of the
    // contents and not because it was too weak.
    punch();
    h.game->SaveAll();
    std::optional<World> after = h.store->LoadWorld("START");
    ASSERT_TRUE(after);
    EXPECT_NE(after->At(World::kForeground, static_cast<int>(tile.x), static_cast<int>(tile.y)).id, kVending);
    EXPECT_EQ(after->Panels().Find(static_cast<int>(tile.x), static_cast<int>(tile.y)), nullptr);
}

// The owner has one hat, wears it and then lists it. The count falls to 0, so the costume must be
// cleared too, or the player would go on wearing an item that is in the machine.
TEST_F(VendingTest, ListingTheLastOfAWornItemTakesItOff) {
    const int hat = *h.catalog.FindByName("Red Hat");
    PlaceMachine({{hat, 1}});
    Packet wear(ClientPackets::wearCostume);
    wear.Write(static_cast<int32_t>(hat));
    h.Message(kOwner, wear);
    // Throws away the replies to putting the hat on, so the costume messages collected below come
    // from the listing.
    h.transport.Take(kOwner);
    Send(kOwner, ClientPackets::vendingMachineSetItem, {hat, 1, 5});
    std::vector<std::pair<int, int>> costumes;  // item, slot
    // Has to come before Answer, which would drain these messages from the queue.
    for (const auto& sent : h.transport.Of(kOwner, ServerPackets::editCostumeData)) {
        Packet p = sent.Open();
        EXPECT_EQ(p.ReadInt(), kOwner);
        // Read into a variable first because the order in which function arguments are evaluated
        // isn't fixed; two reads inside one call could swap item and slot.
        const int item = p.ReadInt();
        costumes.emplace_back(item, p.ReadInt());
    }
    // Exactly one message is expected, carrying item 0 for slot 0, which means the hat was taken
    // off once and no other slot was touched.
    EXPECT_EQ(costumes, (std::vector<std::pair<int, int>>{{0, 0}}));
    auto listed = Answer(kOwner);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->item, hat);
    EXPECT_EQ(Count(kOwner, hat), 0);
}

// Every kind of panel block that holds something stays when punched; the
// states are written into the store as the other kinds' handlers keep them.
TEST_F(VendingTest, EveryPanelBlockHoldingItemsRefusesToBreak) {
    using namespace PanelBlockIDs;
    // The position in this list is also the index into tiles and the argument of at, so the three
    // must be kept in step when a kind is added.
    const std::vector<int> kinds = {kStorageBox, kSmokehouse, kDisplayBlock, kDonationBox, kBlockCollector};
    std::map<int, int> holds;
    for (int kind : kinds)
        holds[kind] = 1;
    PlaceMachine(holds);
    const engine::Vector2 spawn = h.at[kOwner];
    // Rounds the spawn to whole tiles so the offsets below name exact tiles. They avoid the tile
    // two to the right on the spawn's own row, where PlaceMachine puts the vending machine.
    const float sx = std::round(spawn.x), sy = std::round(spawn.y);
    const std::vector<engine::Vector2> tiles = {
        {sx - 2, sy}, {sx + 2, sy + 1}, {sx - 2, sy + 1}, {sx + 1, sy + 2}, {sx - 1, sy + 2}};
    for (size_t i = 0; i < kinds.size(); ++i) {
        h.Edit(kOwner, kinds[i], tiles[i].x + 0.5f, tiles[i].y + 0.5f);
        h.now += 0.5;
        // The owner held one of each, so a count of 0 proves the block was placed. Stopping here
        // avoids a confusing failure later.
        ASSERT_EQ(Count(kOwner, kinds[i]), 0) << kinds[i] << " was not placed";
    }
    h.game->SaveAll();
    std::optional<World> w = h.store->LoadWorld("START");
    ASSERT_TRUE(w);
    // Returns a pointer into the world passed in, so the assignments below change w itself before
    // it is saved.
    auto at = [&](World& world, size_t i) {
        return world.Panels().Find(static_cast<int>(tiles[i].x), static_cast<int>(tiles[i].y));
    };
    for (size_t i = 0; i < kinds.size(); ++i)
        ASSERT_NE(at(*w, i), nullptr) << kinds[i];
    // Storage and donation boxes keep their contents in slots, the other three in itemID and
    // quantity. The donation goes into slot 2 with the earlier ones left empty, so looking at the
    // first slot alone wouldn't find it.
    at(*w, 0)->Slots()[0] = {stone, 3, ""};
    at(*w, 1)->itemID = stone, at(*w, 1)->quantity = 2, at(*w, 1)->until = 1;
    at(*w, 2)->itemID = stone, at(*w, 2)->quantity = 1;
    at(*w, 3)->Slots()[2] = {stone, 1, "bob"};
    at(*w, 4)->itemID = stone, at(*w, 4)->quantity = 5;
    h.store->SaveWorld(*w);
    Start();
    ASSERT_NO_FATAL_FAILURE(LogBackIn(kOwner));
    // Each round visits five tiles at 0.2 seconds apiece, so a given tile is punched once a
    // second, six times in all.
    for (int punch = 0; punch < 6; ++punch) {
        for (const engine::Vector2& t : tiles) {
            h.Edit(kOwner, ItemCatalog::kFist, t.x + 0.5f, t.y + 0.5f);
            h.now += 0.2;
        }
    }
    h.game->SaveAll();
    std::optional<World> after = h.store->LoadWorld("START");
    ASSERT_TRUE(after);
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i]);
        EXPECT_EQ(
            after->At(World::kForeground, static_cast<int>(tiles[i].x), static_cast<int>(tiles[i].y)).id,
            kinds[i]);
        ASSERT_NE(at(*after, i), nullptr);
        // A surviving tile isn't enough: its contents must have come through the punches and the
        // second save as well.
        EXPECT_TRUE(at(*after, i)->HoldsItems());
    }
    EXPECT_EQ(at(*after, 3)->slots[2].donor, "bob");
}

TEST(PanelBlocksTest, StoredFormKeepsEveryFieldAndSkipsBadRecords) {
    PanelBlocks blocks;
    PanelBlock& v = blocks.Ensure(3, 4, PanelBlockIDs::kVendingMachine);
    v.owner = "olga";
    v.itemID = 6;
    v.quantity = 9;
    v.units = 1;
    v.price = 2147483647;
    v.earnings = 12;
    PanelBlock& s = blocks.Ensure(5, 6, PanelBlockIDs::kStorageBox);
    // Slots 1 and 4 are filled and the ones between are left empty, so the five slots expected
    // below show that positions are kept and not closed up.
    s.Slots()[1] = {2, 30, ""};
    s.Slots()[4] = {6, 1, "bob"};
    s.until = 1767000000;
    s.extra["note"] = "kept";

    PanelBlocks back;
    // The two numbers are the width and height that coordinates are checked against.
    back.LoadJson(blocks.ToJson(), 10, 10);
    ASSERT_EQ(back.All().size(), 2u);
    const PanelBlock* v2 = back.Find(3, 4);
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->owner, "olga");
    EXPECT_EQ(v2->itemID, 6);
    EXPECT_EQ(v2->quantity, 9);
    EXPECT_EQ(v2->price, 2147483647);
    EXPECT_EQ(v2->earnings, 12);
    const PanelBlock* s2 = back.Find(5, 6);
    ASSERT_NE(s2, nullptr);
    ASSERT_EQ(s2->slots.size(), 5u);
    EXPECT_EQ(s2->slots[1].quantity, 30);
    EXPECT_EQ(s2->slots[4].donor, "bob");
    EXPECT_EQ(s2->until, 1767000000);
    EXPECT_EQ(s2->extra.value("note", ""), "kept");
    EXPECT_TRUE(s2->HoldsItems());

    // Records outside the world, with counts that do not fit, or of the wrong
    // shape are left out; the good one stays.
    back.LoadJson(R"([{"x":1,"y":1,"block":555,"quantity":3},
                      {"x":10,"y":1,"block":555,"quantity":3},
                      {"x":-1,"y":1,"block":555},
                      {"x":2,"y":2,"block":555,"quantity":-4},
                      {"x":2,"y":3,"block":555,"earnings":2147483648},
                      {"x":2,"y":4,"block":556,"slots":[[1,2]]},
                      {"x":"2","y":5,"block":555},
                      7])",
                  10, 10);
    // Only the block at 1,1 fits. The others fail on x of 10 in a world 10 wide, a negative x, a
    // negative quantity, earnings one above the 32-bit limit, a slot with too few values, x given
    // as text, and a bare number. The two blocks loaded earlier are gone too, since loading
    // replaces the contents.
    ASSERT_EQ(back.All().size(), 1u);
    EXPECT_EQ(back.Find(1, 1)->quantity, 3);
    // Text that can't be parsed leaves the set empty instead of keeping the previous blocks.
    back.LoadJson("not json", 10, 10);
    EXPECT_TRUE(back.All().empty());
}

TEST(PanelBlocksTest, OwnershipFallsBackToTheWorldOwner) {
    PanelBlock placed;
    // The capital letter is deliberate in these checks: names are compared without regard to case,
    // both for a block's own owner and for the world's owner.
    placed.owner = "Olga";
    EXPECT_TRUE(placed.OwnedBy("olga", "someone"));
    // Once a block names an owner, the world's owner has no claim to it; the fallback applies when
    // the block's owner is empty, and with no world owner either, nobody owns it.
    EXPECT_FALSE(placed.OwnedBy("someone", "someone"));
    PanelBlock old;  // placed before the block kept state
    EXPECT_TRUE(old.OwnedBy("Rex", "rex"));
    EXPECT_FALSE(old.OwnedBy("rex", ""));
}

}  // namespace
}  // namespace tessera::server
