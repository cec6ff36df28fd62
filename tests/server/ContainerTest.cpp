// The container blocks on the reference server: storage boxes, donation
// boxes, display blocks, block collectors and smokehouses. Items move between
// inventories and blocks without being lost or made; refused and hostile
// requests answer with the unchanged state; contents survive a restart.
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
using test::Sent;
using P = ClientPackets;

// Stone, dirt, quiet and hat are ids the fixture catalog already has; the tests use the hat as the
// item that is not a block. The fish ids are filled in by ContainerCatalog.
constexpr int kStone = 3, kDirt = 2, kQuiet = 4, kHat = 12;
constexpr int kBass = 255, kSmokedBass = 267, kTrout = 256;
// Decode reads this many slots, while the tests spell out vectors of five, so a change to kSlots
// means changing those too.
constexpr int kFiveSlots = PanelBlock::kSlots;

// The fixture catalog with the container blocks and two fish at their
// catalog ids. Without a gem kind, a block without a seed always drops itself
// when it breaks.
ItemCatalog ContainerCatalog() {
    auto items = test::PanelBlockItems();
    // Renaming this entry is what leaves the catalog without a gem kind, so the collector tests
    // can expect exactly one block from each break.
    items[6]["name"] = "Shiny Pebble";
    // The catalog is a JSON array, so writing at an index past its end pads any gap below with
    // nulls, which FromJson has to accept.
    items[kBass] = {{"name", "Bass"}, {"typeID", 2}, {"isDropable", true}};
    items[kTrout] = {{"name", "Trout"}, {"typeID", 2}, {"isDropable", true}};
    items[kSmokedBass] = {{"name", "Smoked Bass"}, {"typeID", 2}, {"isDropable", true}};
    return ItemCatalog::FromJson(items.dump());
}

// One state message as the client reads it.
struct State {
    // Items and quantities run in parallel by slot: five entries for storage and donation boxes,
    // one for the other kinds. Donors and viewerIsOwner are filled for donation boxes only, and
    // remaining, in seconds, for smokehouses only.
    int id = 0;
    engine::Vector2 at;
    std::string owner;
    std::vector<int> items, quantities;
    std::vector<std::string> donors;
    bool viewerIsOwner = false;
    int64_t remaining = 0;
};

// Reads the fields in the order they are on the wire, starting with the tile that every kind
// shares. The check at the end that nothing is left unread makes a field added by the server fail
// here instead of going unnoticed.
State Decode(const Sent& s) {
    Packet p = s.Open();
    State st;
    st.id = s.id;
    st.at = p.ReadVector2();
    switch (static_cast<ServerPackets>(s.id)) {
        case ServerPackets::storageBoxData:
        case ServerPackets::donationBoxData: {
            // Both boxes share one layout, except that a donation box adds a donor name after each
            // slot and an owner flag at the end.
            const bool donation = s.id == static_cast<int>(ServerPackets::donationBoxData);
            st.owner = p.ReadString();
            for (int i = 0; i < kFiveSlots; ++i) {
                st.items.push_back(p.ReadInt());
                st.quantities.push_back(p.ReadInt());
                if (donation) st.donors.push_back(p.ReadString());
            }
            if (donation) st.viewerIsOwner = p.ReadBool();
            break;
        }
        case ServerPackets::smokehouseData:
            st.items.push_back(p.ReadInt());
            st.quantities.push_back(p.ReadInt());
            st.remaining = p.ReadLong();
            break;
        // Also takes any id without a case of its own, so callers have to filter with IsState
        // first.
        default:  // display block, block collector
            st.items.push_back(p.ReadInt());
            st.quantities.push_back(p.ReadInt());
            break;
    }
    EXPECT_EQ(p.UnreadLength(), 0) << s.id;
    return st;
}

// Has to stay in step with Decode: a kind listed here but given no case there would be read as one
// item and one quantity.
bool IsState(int id) {
    switch (static_cast<ServerPackets>(id)) {
        case ServerPackets::storageBoxData:
        case ServerPackets::donationBoxData:
        case ServerPackets::displayBlockData:
        case ServerPackets::blockCollectorData:
        case ServerPackets::smokehouseData:
            return true;
        default:
            return false;
    }
}

class ContainerTest : public test::PanelBlockFixture {
protected:
    void SetUp() override { Start(); }

    // A server over the harness's store; called again, it is a restart.
    void Start() {
        StartServer(ContainerCatalog(), [this](GameConfig& config) {
            // Reads the member on every call, so adding to wall in a test moves the running
            // server's clock. This clock times the smoking, while h.now is the separate one that
            // paces edits.
            config.wallClock = [this] { return wall; };
            // Bass turns into smoked bass in 600 seconds. Trout is left out so that the tests have
            // a fish the smokehouse refuses.
            config.data.smokehouse[kBass] = {kSmokedBass, 600.0};
        });
    }

    // The owner stands in START beside a block of `blockID` it placed two
    // tiles right of its spawn; bob stands there too.
    void Place(int blockID, const std::map<int, int>& ownerHolds, const std::map<int, int>& bobHolds = {}) {
        PlaceBlock(blockID, ownerHolds);
        // A failed ASSERT inside PlaceBlock only returns from PlaceBlock, so the failure has to be
        // checked for here to stop as well.
        if (HasFatalFailure()) return;
        h.EnterHolding(kBob, "bob", "START", bobHolds);
        // Empties the owner's queue, so that the first Answer sees just the reply to the test's
        // own request.
        Take(kOwner);
    }

    // The state messages `client` was sent since the last call, noting the
    // count changes on the way.
    std::vector<State> Take(int client) {
        // Every message goes through NoteCount, not just the states, because draining the queue
        // would otherwise lose count changes and leave Known out of date.
        std::vector<State> out;
        for (const auto& s : h.transport.Take(client)) {
            NoteCount(client, s);
            if (IsState(s.id)) out.push_back(Decode(s));
        }
        return out;
    }
    // The one state `client` was sent since the last call.
    State Answer(int client) {
        // Fails on silence as well as on a second state, so a test that causes several states for
        // one client has to drain them with Take instead.
        std::vector<State> states = Take(client);
        EXPECT_EQ(states.size(), 1u) << "every request gets one answer";
        return states.empty() ? State{} : states.back();
    }
    // Draining first brings the known count up to date but also discards waiting states. A test
    // that wants to look at a reply must call Answer before Count for the same client.
    int Count(int client, int item) override {
        Take(client);
        return Known(client, item);
    }
    // Counts in the stored copy of the world, not in the running server, so the tests call SaveAll
    // and StoredBlock before it. Quantities are summed, so one drop of three counts as 3.
    int Drops(int itemID) {
        int n = 0;
        for (const auto& [id, drop] : storedWorld.Drops())
            if (drop.itemID == itemID) n += drop.quantity;
        return n;
    }
    void Punch(engine::Vector2 at, int times) {
        for (int i = 0; i < times; ++i) {
            // Adding 0.5 aims at the middle of the tile. The clock moves half a second after each
            // hit, so that successive hits do not share one moment.
            h.Edit(kOwner, ItemCatalog::kFist, at.x + 0.5f, at.y + 0.5f);
            h.now += 0.5;
        }
    }

    // Wall time in seconds; it stands still unless a test adds to it, and it keeps its value
    // across a restart.
    int64_t wall = 1'700'000'000;
};

TEST_F(ContainerTest, StorageBoxTakesWholeStacksAndGivesEachSlotBackOnce) {
    Place(PanelBlockIDs::kStorageBox, {{kStone, 20}, {kDirt, 7}});
    // The request names an item but no quantity: all 20 stones go in, and the inventory must drop
    // to 0.
    Send(kOwner, P::storageBoxAddItem, {kStone});
    State s = Answer(kOwner);
    EXPECT_EQ(s.at, tile);
    EXPECT_EQ(s.owner, "olga");
    EXPECT_EQ(s.items, (std::vector<int>{kStone, 0, 0, 0, 0}));
    EXPECT_EQ(s.quantities, (std::vector<int>{20, 0, 0, 0, 0}));
    EXPECT_EQ(Count(kOwner, kStone), 0);
    Send(kOwner, P::storageBoxAddItem, {kDirt});
    EXPECT_EQ(Answer(kOwner).items, (std::vector<int>{kStone, kDirt, 0, 0, 0}));
    // Each exchange is stored as it happens.
    ASSERT_NE(StoredBlock(), nullptr);
    ASSERT_EQ(StoredBlock()->slots.size(), 5u);
    EXPECT_EQ(StoredBlock()->slots[1].quantity, 7);
    // Looks at the stored inventory next to the stored box, since an exchange saved on one side
    // only would lose or double the stack after a restart.
    EXPECT_EQ(Stored("olga", kDirt), 0);

    // Nobody else sees the contents or moves them.
    Send(kBob, P::storageBoxRequest);
    State seen = Answer(kBob);
    // Bob is answered with five empty slots rather than an error, though he does learn whose box
    // it is.
    EXPECT_EQ(seen.items, (std::vector<int>(5, 0)));
    EXPECT_EQ(seen.owner, "olga");
    Send(kBob, P::storageBoxRetrieveItem, {0});
    Answer(kBob);
    EXPECT_EQ(Count(kBob, kStone), 0);

    Send(kOwner, P::storageBoxRetrieveItem, {0});
    // Slots are not closed up: with slot 0 emptied, the dirt stays in slot 1, so slot numbers the
    // client already has remain valid.
    EXPECT_EQ(Answer(kOwner).items, (std::vector<int>{0, kDirt, 0, 0, 0}));
    EXPECT_EQ(Count(kOwner, kStone), 20);
    // The same slot again in the same moment finds it empty.
    Send(kOwner, P::storageBoxRetrieveItem, {0});
    Answer(kOwner);
    EXPECT_EQ(Count(kOwner, kStone), 20);
    EXPECT_EQ(Stored("olga", kStone), 20);
    EXPECT_EQ(StoredBlock()->slots[0].itemID, 0);
}

TEST_F(ContainerTest, AFullStorageBoxRefusesANewKindAndKeepsTheItem) {
    Place(PanelBlockIDs::kStorageBox,
          {{kStone, 1}, {kDirt, 1}, {kQuiet, 1}, {kHat, 1}, {kBass, 1}, {kTrout, 4}});
    // Five different kinds take up the five slots, which leaves none for the trout.
    for (int item : {kStone, kDirt, kQuiet, kHat, kBass}) {
        Send(kOwner, P::storageBoxAddItem, {item});
        Answer(kOwner);
    }
    Send(kOwner, P::storageBoxAddItem, {kTrout});
    EXPECT_EQ(Answer(kOwner).items, (std::vector<int>{kStone, kDirt, kQuiet, kHat, kBass}));
    EXPECT_EQ(Count(kOwner, kTrout), 4);
    // More of a kind it holds still goes in.
    Send(kOwner, P::storageBoxRetrieveItem, {2});
    Answer(kOwner);
    // Slot 2, just emptied of its one kQuiet, is the only free slot, so the four trout must land
    // there and not push the other kinds along.
    Send(kOwner, P::storageBoxAddItem, {kTrout});
    State s = Answer(kOwner);
    EXPECT_EQ(s.items[2], kTrout);
    EXPECT_EQ(s.quantities[2], 4);
}

TEST_F(ContainerTest, AStorageBoxKeepsItsItemsAcrossARestartAndRefusesToBreak) {
    Place(PanelBlockIDs::kStorageBox, {{kStone, 9}});
    Send(kOwner, P::storageBoxAddItem, {kStone});
    Answer(kOwner);
    // Five hits are more than the three that break an idle collector in a later test; the box has
    // to withstand them because it holds items.
    Punch(tile, 5);
    h.game->SaveAll();
    Start();
    // Drops what the server sent before the restart, so that the states read below come from the
    // new one.
    h.transport.outbox.clear();
    ASSERT_NO_FATAL_FAILURE(LogBackIn(kOwner));
    Take(kOwner);
    Send(kOwner, P::storageBoxRequest);
    State s = Answer(kOwner);
    EXPECT_EQ(s.items[0], kStone);
    EXPECT_EQ(s.quantities[0], 9);
    // Nine in the box and none in the inventory: the stack came back in one place only.
    EXPECT_EQ(Stored("olga", kStone), 0);
    Send(kOwner, P::storageBoxRetrieveItem, {0});
    Answer(kOwner);
    EXPECT_EQ(Count(kOwner, kStone), 9);
}

TEST_F(ContainerTest, DonationsGoToTheOwnerOnlyAndEachOnce) {
    Place(PanelBlockIDs::kDonationBox, {}, {{kStone, 10}, {kDirt, 2}});
    Send(kBob, P::donationBoxDonate, {kStone, 4});
    // The gift was accepted, as the count falling from 10 to 6 shows, yet bob's reply lists five
    // empty slots.
    State thanked = Answer(kBob);
    EXPECT_FALSE(thanked.viewerIsOwner);
    EXPECT_EQ(thanked.items, (std::vector<int>(5, 0))) << "a donor never sees the gifts";
    EXPECT_EQ(Count(kBob, kStone), 6);
    // The owner in the world sees the gift arrive.
    State arrived = Answer(kOwner);
    EXPECT_TRUE(arrived.viewerIsOwner);
    EXPECT_EQ(arrived.items[0], kStone);
    EXPECT_EQ(arrived.quantities[0], 4);
    EXPECT_EQ(arrived.donors[0], "bob");

    Send(kBob, P::donationBoxDonate, {kStone, 2});  // joins bob's stone slot
    Send(kBob, P::donationBoxDonate, {kDirt, 2});
    // Two donations mean two states for each player, which Answer would report as a failure, so
    // both queues are drained and the box is asked afresh.
    Take(kBob);
    Take(kOwner);
    Send(kOwner, P::donationBoxRequest);
    State gifts = Answer(kOwner);
    EXPECT_EQ(gifts.items, (std::vector<int>{kStone, kDirt, 0, 0, 0}));
    // The second gift of stone joined the first, 4 + 2 = 6, and did not use up another slot.
    EXPECT_EQ(gifts.quantities, (std::vector<int>{6, 2, 0, 0, 0}));

    Send(kBob, P::donationBoxClaim);
    Answer(kBob);
    // Bob began with 10 and gave 4 and 2, so 4 remain; a claim that worked for him would have
    // brought back the 6.
    EXPECT_EQ(Count(kBob, kStone), 4);
    Send(kOwner, P::donationBoxClaim);
    EXPECT_EQ(Answer(kOwner).items, (std::vector<int>(5, 0)));
    Send(kOwner, P::donationBoxClaim);  // a second claim in the same moment
    Answer(kOwner);
    // Still 6 after two claims, not 12. With bob's 4 this makes up the 10 stones the test started
    // with.
    EXPECT_EQ(Count(kOwner, kStone), 6);
    EXPECT_EQ(Count(kOwner, kDirt), 2);
    EXPECT_EQ(Stored("olga", kStone), 6);
    EXPECT_EQ(Stored("bob", kStone), 4);
}

TEST_F(ContainerTest, DonationChecksTheGiftAgainstWhatTheDonorHolds) {
    Place(PanelBlockIDs::kDonationBox, {}, {{kStone, 5}});
    struct Case {
        const char* what;
        int32_t item, quantity;
    };
    // The negative amounts matter because plain subtraction would turn a gift into a gain: 5 -
    // (-3) = 8. The least int has no positive counterpart of the same type, so flipping its sign
    // is no way to check it.
    const Case cases[] = {
        {"zero", kStone, 0},
        {"negative", kStone, -3},
        {"more than held", kStone, 6},
        {"the most an int holds", kStone, std::numeric_limits<int32_t>::max()},
        {"the least an int holds", kStone, std::numeric_limits<int32_t>::min()},
        {"not held", kDirt, 1},
        {"the wrench", ItemCatalog::kWrench, 1},
        {"no such item", 100000, 1},
        {"a negative item", -2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Send(kBob, P::donationBoxDonate, {c.item, c.quantity});
        Answer(kBob);
        // Checked after every case, so the trace names the request that moved something.
        EXPECT_EQ(Count(kBob, kStone), 5);
    }
    ASSERT_NE(StoredBlock(), nullptr);
    EXPECT_FALSE(StoredBlock()->HoldsItems());
}

TEST_F(ContainerTest, ADisplayBlockShowsOneItemToTheWholeWorldUntilTheOwnerTakesItBack) {
    Place(PanelBlockIDs::kDisplayBlock, {{kHat, 2}});
    Send(kOwner, P::displayBlockSetItem, {kHat, 2});  // always one
    // The quantity of 2 is refused outright and not cut down to one, although olga does hold two
    // hats.
    EXPECT_EQ(Answer(kOwner).items[0], 0);
    Send(kOwner, P::displayBlockSetItem, {kHat, 1});
    // Both the owner and bob hear of it: bob's world shows the icon.
    for (int client : {kOwner, kBob}) {
        // Bob's queue has not been read since the refused request above, so finding exactly one
        // state also shows that the refusal went to olga alone.
        State s = Answer(client);
        EXPECT_EQ(s.id, static_cast<int>(ServerPackets::displayBlockData));
        EXPECT_EQ(s.at, tile);
        EXPECT_EQ(s.items[0], kHat);
        EXPECT_EQ(s.quantities[0], 1);
    }
    EXPECT_EQ(Count(kOwner, kHat), 1);
    Send(kOwner, P::displayBlockSetItem, {kHat, 1});  // over the shown item
    Answer(kOwner);
    // The second hat stays with olga: it neither replaces the shown one nor vanishes into the
    // block.
    EXPECT_EQ(Count(kOwner, kHat), 1);
    Send(kBob, P::displayBlockTakeBack);
    // Bob's attempt is answered with the hat still on show, and his count stays at 0.
    EXPECT_EQ(Answer(kBob).items[0], kHat);
    EXPECT_EQ(Count(kBob, kHat), 0);

    Send(kOwner, P::displayBlockTakeBack);
    EXPECT_EQ(Answer(kOwner).items[0], 0);
    EXPECT_EQ(Answer(kBob).items[0], 0);
    Send(kOwner, P::displayBlockTakeBack);
    Answer(kOwner);
    // One hat kept and one returned make 2; the repeated request must not turn that into 3.
    EXPECT_EQ(Count(kOwner, kHat), 2);
    EXPECT_EQ(Stored("olga", kHat), 2);
}

TEST_F(ContainerTest, ABlockCollectorGathersItsKindFromBreaksUpToItsCapacity) {
    Place(PanelBlockIDs::kBlockCollector, {{kQuiet, 6}, {kHat, 1}});
    Send(kOwner, P::blockCollectorSetItem, {kHat});  // not a block
    EXPECT_EQ(Answer(kOwner).items[0], 0);
    Send(kOwner, P::blockCollectorSetItem, {kQuiet});
    EXPECT_EQ(Answer(kBob).items[0], kQuiet) << "the icon goes to the whole world";
    EXPECT_EQ(Answer(kOwner).items[0], kQuiet);

    // A neighbouring tile where kQuiet blocks are placed and broken within the collector's reach.
    const engine::Vector2 beside{tile.x, tile.y + 1};
    for (int i = 0; i < 3; ++i) {
        h.Edit(kOwner, kQuiet, beside.x + 0.5f, beside.y + 0.5f);
        // Makes sure the block really left the inventory, 6 to 5, then 4, then 3; without it a
        // refused placement would surface later as a puzzling collector total.
        ASSERT_EQ(Count(kOwner, kQuiet), 5 - i) << "the block was not placed";
        h.now += 0.5;
        // Two hits break a kQuiet block, and the drop goes to the collector.
        Punch(beside, 2);
    }
    h.game->SaveAll();
    ASSERT_NE(StoredBlock(), nullptr);
    EXPECT_EQ(StoredBlock()->quantity, 3);
    EXPECT_EQ(Drops(kQuiet), 0) << "what the collector took never lands";
    Send(kOwner, P::blockCollectorRequest);
    EXPECT_EQ(Answer(kOwner).quantities[0], 3);
    // Changing the kind while it holds some is refused.
    Send(kOwner, P::blockCollectorSetItem, {kStone});
    EXPECT_EQ(Answer(kOwner).items[0], kQuiet);

    Send(kBob, P::blockCollectorCollect);
    Answer(kBob);
    EXPECT_EQ(Count(kBob, kQuiet), 0);
    Send(kOwner, P::blockCollectorCollect);
    State collected = Answer(kOwner);
    EXPECT_EQ(collected.items[0], kQuiet);
    // Collecting empties the block but keeps its kind, so it goes on gathering;
    // blockCollectorClear is the request that forgets the kind.
    EXPECT_EQ(collected.quantities[0], 0);
    Send(kOwner, P::blockCollectorCollect);
    Answer(kOwner);
    // Three blocks were never placed and three came back from the collector. The second collect,
    // on an empty block, added nothing.
    EXPECT_EQ(Count(kOwner, kQuiet), 3 + 3);

    // At capacity the rest falls as usual.
    h.game->SaveAll();
    std::optional<World> w = h.store->LoadWorld("START");
    ASSERT_TRUE(w);
    // Written straight into the stored world, one short of capacity, because getting there by play
    // would take 9999 breaks. The restart that follows makes the server load it.
    w->Panels().Find(static_cast<int>(tile.x), static_cast<int>(tile.y))->quantity = 9999;
    h.store->SaveWorld(*w);
    Start();
    ASSERT_NO_FATAL_FAILURE(LogBackIn(kOwner));
    for (int i = 0; i < 2; ++i) {
        h.Edit(kOwner, kQuiet, beside.x + 0.5f, beside.y + 0.5f);
        h.now += 0.5;
        Punch(beside, 2);
    }
    h.game->SaveAll();
    ASSERT_NE(StoredBlock(), nullptr);
    // There was room for one more: the first break brings 9999 to 10000, and the second falls to
    // the ground as a single drop.
    EXPECT_EQ(StoredBlock()->quantity, 10000);
    EXPECT_EQ(Drops(kQuiet), 1);
}

TEST_F(ContainerTest, ClearingACollectorHandsOverWhatItHoldsAndForgetsTheKind) {
    Place(PanelBlockIDs::kBlockCollector, {{kQuiet, 2}});
    Send(kOwner, P::blockCollectorSetItem, {kQuiet});
    Take(kOwner);
    const engine::Vector2 beside{tile.x, tile.y + 1};
    h.Edit(kOwner, kQuiet, beside.x + 0.5f, beside.y + 0.5f);
    h.now += 0.5;
    Punch(beside, 2);
    // Placing and breaking may have queued messages for both players, so the queues are emptied
    // before the single answers to the clear are checked.
    Take(kOwner);
    Take(kBob);
    Send(kOwner, P::blockCollectorClear);
    EXPECT_EQ(Answer(kOwner).items[0], 0);
    EXPECT_EQ(Answer(kBob).items[0], 0);
    // One block was never placed and the other came out of the collector, so clearing returns the
    // contents and does not discard them.
    EXPECT_EQ(Count(kOwner, kQuiet), 2);
    ASSERT_NE(StoredBlock(), nullptr);
    EXPECT_EQ(StoredBlock()->itemID, 0);
    // An idle collector can be broken and picked up again.
    Punch(tile, 3);
    h.game->SaveAll();
    EXPECT_EQ(StoredBlock(), nullptr);
}

TEST_F(ContainerTest, ASmokehouseTurnsABatchOfFishIntoSmokedFishOnceItsTimeIsUp) {
    Place(PanelBlockIDs::kSmokehouse, {{kBass, 5}, {kTrout, 2}});
    Send(kOwner, P::smokehouseAddItem, {kTrout, 1});  // not in the table
    EXPECT_EQ(Answer(kOwner).items[0], 0);
    Send(kOwner, P::smokehouseAddItem, {kBass, 6});  // more than held
    EXPECT_EQ(Answer(kOwner).items[0], 0);
    Send(kOwner, P::smokehouseAddItem, {kBass, 3});
    State cooking = Answer(kOwner);
    EXPECT_EQ(cooking.items[0], kBass);
    EXPECT_EQ(cooking.quantities[0], 3);
    // The time is for the batch as a whole: three fish take 600 seconds, not 1800.
    EXPECT_EQ(cooking.remaining, 600);
    EXPECT_EQ(Count(kOwner, kBass), 2);
    Send(kOwner, P::smokehouseAddItem, {kBass, 1});  // busy
    Answer(kOwner);
    // A batch in progress cannot be topped up, and the refused fish stays in the inventory.
    EXPECT_EQ(Count(kOwner, kBass), 2);

    wall += 275;
    Send(kOwner, P::smokehouseRequest);
    // 600 - 275 = 325 seconds are left.
    EXPECT_EQ(Answer(kOwner).remaining, 325);
    // The batch keeps smoking while the server is down.
    h.game->SaveAll();
    Start();
    ASSERT_NO_FATAL_FAILURE(LogBackIn(kOwner));
    ASSERT_NO_FATAL_FAILURE(LogBackIn(kBob));
    Take(kOwner);
    Take(kBob);
    // Together with the earlier 275 seconds this makes 675, which is past the 600 the batch needs.
    // It works across the restart only if the batch's time was stored with the block.
    wall += 400;
    Send(kBob, P::smokehouseRequest);  // ready, but not bob's
    State seen = Answer(kBob);
    EXPECT_EQ(seen.items[0], kBass);
    // 75 seconds overdue is reported as 0 and not as a negative time. Bob's request must not
    // finish the batch either, so the raw fish is still listed.
    EXPECT_EQ(seen.remaining, 0);
    EXPECT_EQ(Count(kBob, kSmokedBass), 0);
    Send(kOwner, P::smokehouseRequest);
    // The owner's request itself hands over the finished fish: the reply already shows an empty
    // smokehouse, and three smoked bass are in the inventory.
    EXPECT_EQ(Answer(kOwner).items[0], 0);
    EXPECT_EQ(Count(kOwner, kSmokedBass), 3);
    Send(kOwner, P::smokehouseRequest);
    Answer(kOwner);
    // Asking again must not pay out a second time, so the count stays at 3 and not 6.
    EXPECT_EQ(Count(kOwner, kSmokedBass), 3);
    EXPECT_EQ(Stored("olga", kSmokedBass), 3);
    EXPECT_EQ(Stored("olga", kBass), 2);
}

// Every kind's requests with tiles and values no player could send: each is
// answered with a state for the tile it named (or the block's own, unchanged)
// and moves nothing.
TEST_F(ContainerTest, HostileRequestsAreAnsweredAndMoveNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    Place(PanelBlockIDs::kStorageBox, {{kStone, 5}, {kBass, 5}, {kHat, 1}}, {{kStone, 5}});
    const engine::Vector2 box = tile;
    struct Case {
        const char* what;
        int client;
        P id;
        engine::Vector2 at;
        std::vector<int32_t> ints;
    };
    // Not-a-number, infinity, a negative tile, values beyond the int range (3e9 is more than
    // 2,147,483,647) and a normal tile right beside the box. Converting the first, second and
    // fourth to int is undefined in C++, so the server has to check them before using them as tile
    // numbers.
    const std::vector<engine::Vector2> badTiles = {
        {nan, nan}, {inf, 2}, {-40, 3}, {3e9f, -3e9f}, {box.x + 1, box.y}};
    // Slots -1 and 5 lie just outside the valid 0 to 4, and slot 3 is valid but empty. The last
    // four entries name the right tile but are meant for another kind of block.
    std::vector<Case> cases = {
        {"slot -1", kOwner, P::storageBoxRetrieveItem, box, {-1}},
        {"slot 5", kOwner, P::storageBoxRetrieveItem, box, {5}},
        {"slot max", kOwner, P::storageBoxRetrieveItem, box, {kMax}},
        {"slot min", kOwner, P::storageBoxRetrieveItem, box, {kMin}},
        {"an empty slot", kOwner, P::storageBoxRetrieveItem, box, {3}},
        {"an item not held", kOwner, P::storageBoxAddItem, box, {kDirt}},
        {"no such item", kOwner, P::storageBoxAddItem, box, {kMax}},
        {"the fist", kOwner, P::storageBoxAddItem, box, {ItemCatalog::kFist}},
        {"bob adds", kBob, P::storageBoxAddItem, box, {kStone}},
        {"a smokehouse request at a box", kOwner, P::smokehouseAddItem, box, {kBass, 1}},
        {"a display request at a box", kOwner, P::displayBlockSetItem, box, {kHat, 1}},
        {"a collector request at a box", kOwner, P::blockCollectorSetItem, box, {kStone}},
        {"a donation at a box", kBob, P::donationBoxDonate, box, {kStone, 1}},
    };
    // Nearly all of these would be reasonable at a fitting block, so the tile is what has to get
    // them refused. The last also carries an impossible quantity.
    const std::vector<std::pair<P, std::vector<int32_t>>> messages = {
        {P::storageBoxRequest, {}},           {P::storageBoxAddItem, {kStone}},
        {P::storageBoxRetrieveItem, {0}},     {P::donationBoxRequest, {}},
        {P::donationBoxDonate, {kStone, 1}},  {P::donationBoxClaim, {}},
        {P::displayBlockRequest, {}},         {P::displayBlockSetItem, {kHat, 1}},
        {P::displayBlockTakeBack, {}},        {P::blockCollectorRequest, {}},
        {P::blockCollectorSetItem, {kStone}}, {P::blockCollectorCollect, {}},
        {P::blockCollectorClear, {}},         {P::smokehouseRequest, {}},
        {P::smokehouseAddItem, {kBass, 1}},   {P::smokehouseAddItem, {kBass, kMin}},
    };
    // Five tiles times 16 messages add 80 cases to the 13 above.
    for (const engine::Vector2& at : badTiles)
        for (const auto& [id, ints] : messages)
            cases.push_back({"a tile without such a block", kOwner, id, at, ints});
    // Puts olga's five stones in the box before the loop, so slot 0 has something to lose and a
    // retrieval that wrongly succeeds would raise her count from 0.
    Send(kOwner, P::storageBoxAddItem, box, {kStone});
    Take(kOwner);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(static_cast<int>(c.id)) + " at " +
                     std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        Send(c.client, c.id, c.at, c.ints);
        const State s = Answer(c.client);
        // A reply about the box shows olga her stone and bob nothing. Every other reply has to be
        // empty, including one that echoes a not-a-number tile, which never compares equal to the
        // box.
        if (s.at == box && s.id == static_cast<int>(ServerPackets::storageBoxData)) {
            EXPECT_EQ(s.items[0], c.client == kOwner ? kStone : 0);
        } else {
            for (int item : s.items)
                EXPECT_EQ(item, 0);
        }
        EXPECT_EQ(Count(kOwner, kStone), 0);
        EXPECT_EQ(Count(kOwner, kBass), 5);
        EXPECT_EQ(Count(kOwner, kHat), 1);
        EXPECT_EQ(Count(kBob, kStone), 5);
    }
    ASSERT_NE(StoredBlock(), nullptr);
    EXPECT_EQ(StoredBlock()->slots[0].quantity, 5);
    // Of all the tiles named, the box's own is the one with an entry; answering a request must not
    // create one.
    EXPECT_EQ(storedWorld.Panels().All().size(), 1u) << "no state kept for tiles without a block";
}

}  // namespace
}  // namespace tessera::server
