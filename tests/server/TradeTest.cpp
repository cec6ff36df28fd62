/*
 * Plays trades between two clients through the game's own packets and chat commands, and checks
 * both the messages sent back and the accounts in the store. A trade goes through fixed stages:
 * both players ask, windows open, offers fill rows, both accept, and then the items move and the
 * windows close. The helpers send one step each and move the game clock on. Messages pile up in
 * the outbox until a test clears it, so counts refer to the time since the last clearing.
 */
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "server/game/Inventory.h"

namespace tessera::server {
namespace {

using test::GameHarness;
using test::TempDir;

constexpr int kAccept = 0, kCancel = 1;
// Client ids. The server also uses them in trade messages to say whose window or offer is meant.
constexpr int kAnn = 1, kBob = 2, kCarl = 3;

// One addItemToTrade message as the server sends it. The side is the client id of the player whose
// offer changed, and quantity 0 means the row was emptied. The defaulted comparison lets whole
// lists be checked at once.
struct Change {
    int item, quantity, row, side;
    bool operator==(const Change&) const = default;
};

// Two players, ann and bob, in one world with the starter inventory
// (20 Dirt, 20 Stone, 20 Grass, 20 Wood Block, 20 Sign, ...).
struct TradeWorld {
    // A test that restarts the server passes a directory it owns itself, so the data outlives this
    // object.
    explicit TradeWorld(std::string dataDir = "") : h(std::move(dataDir)) {}

    void EnterBoth() {
        h.Enter(kAnn, "ann", "MARKET");
        h.Enter(kBob, "bob", "MARKET");
        // Entering a world sends messages of its own; without this they would mix with those the
        // tests look for.
        h.transport.outbox.clear();
    }
    void Chat(int client, const std::string& text) {
        h.Chat(client, text);
        h.now += 1.0;
    }
    // Needs both players in one world, neither of them trading, and no earlier createTrade message
    // in the outbox, since exactly one each is expected. Leaves the outbox empty for the test that
    // follows.
    void Open() {
        Chat(kAnn, "/trade bob");
        Chat(kBob, "/trade ann");
        ASSERT_EQ(h.transport.Of(kAnn, ServerPackets::createTrade).size(), 1u);
        ASSERT_EQ(h.transport.Of(kBob, ServerPackets::createTrade).size(), 1u);
        h.transport.outbox.clear();
    }
    // The quantity is the new total for the item, not an addition: offering 5 and then 7 leaves 7
    // on offer.
    void Offer(int client, int item, int quantity) {
        Packet p(ClientPackets::addItemToTrade);
        p.Write(static_cast<int32_t>(item));
        p.Write(static_cast<int32_t>(quantity));
        h.Message(client, p);
        h.now += 1.0;
    }
    void Act(int client, int action) {
        Packet p(ClientPackets::tradeAction);
        p.Write(static_cast<int32_t>(action));
        h.Message(client, p);
        h.now += 1.0;
    }
    // Decodes the offer changes one client has been sent, oldest first. The reads must keep the
    // order of the fields in the message. Nothing is taken out of the outbox, so a second call
    // sees the same messages again.
    std::vector<Change> Changes(int client) {
        std::vector<Change> out;
        for (const auto& s : h.transport.Of(client, ServerPackets::addItemToTrade)) {
            Packet p = s.Open();
            Change c{};
            c.item = p.ReadInt();
            c.quantity = p.ReadInt();
            c.row = p.ReadInt();
            c.side = p.ReadInt();
            out.push_back(c);
        }
        return out;
    }
    size_t Closes(int client) { return h.transport.Of(client, ServerPackets::removeTrade).size(); }
    // Reads the stored account, not the inventory held in the running game. A test that wants to
    // prove nothing moved therefore calls SaveAll first, or a change in memory could go unseen.
    // The account must exist, as the lookup result is dereferenced unchecked.
    Inventory Stored(const std::string& name) {
        return Inventory::FromStorageJson(h.store->FindAccount(name)->inventory);
    }

    // Must stay above the item ids: members are initialised in the order they are declared, and
    // the ids are looked up in this harness's catalog.
    GameHarness h;
    const int dirt = *h.catalog.FindByName("Dirt");
    const int stone = *h.catalog.FindByName("Stone");
    const int grass = *h.catalog.FindByName("Grass");
    const int wood = *h.catalog.FindByName("Wood Block");
    const int sign = *h.catalog.FindByName("Sign");
};

TEST(TradeStart, BothMustAskBeforeEitherWindowOpens) {
    TradeWorld t;
    t.EnterBoth();
    t.Chat(kAnn, "/trade bob");
    EXPECT_TRUE(t.h.transport.Of(kAnn, ServerPackets::createTrade).empty());
    EXPECT_TRUE(t.h.transport.Of(kBob, ServerPackets::createTrade).empty());
    EXPECT_FALSE(t.h.transport.Of(kBob, ServerPackets::sendChatMessage).empty());
    // Asking again from the same side starts nothing either.
    t.Chat(kAnn, "/trade bob");
    EXPECT_TRUE(t.h.transport.Of(kAnn, ServerPackets::createTrade).empty());
    // The capitals show that the name is matched without regard to case.
    t.Chat(kBob, "/trade ANN");
    EXPECT_EQ(t.h.transport.Of(kAnn, ServerPackets::createTrade).size(), 1u);
    EXPECT_EQ(t.h.transport.Of(kBob, ServerPackets::createTrade).size(), 1u);
    // Each window is told who is on the other side.
    EXPECT_EQ(t.h.transport.Of(kAnn, ServerPackets::createTrade)[0].Open().ReadInt(), kBob);
    EXPECT_EQ(t.h.transport.Of(kBob, ServerPackets::createTrade)[0].Open().ReadInt(), kAnn);
}

TEST(TradeStart, RefusedWithoutAWillingPlayerInTheSameWorld) {
    TradeWorld t;
    t.EnterBoth();
    t.h.Enter(kCarl, "carl", "ELSEWHERE");
    t.h.transport.outbox.clear();
    struct Case {
        int asker;
        std::string text;
        int other;  // who would have to ask back
    };
    for (const Case& c :
         {Case{kAnn, "/trade ann", kAnn}, Case{kAnn, "/trade carl", kCarl}, Case{kCarl, "/trade ann", kAnn},
          Case{kAnn, "/trade nobody", 0}, Case{kAnn, "/trade", 0}}) {
        t.Chat(c.asker, c.text);
        // The other player asks back, to show that the refused request was not kept: if it had
        // been, this second one would complete the pair and open the windows. Only ann and carl
        // ask in the table, so two names are enough.
        if (c.other != 0 && c.other != c.asker)
            t.Chat(c.other, "/trade " + std::string(c.asker == kAnn ? "ann" : "carl"));
        for (int id : {kAnn, kBob, kCarl})
            EXPECT_TRUE(t.h.transport.Of(id, ServerPackets::createTrade).empty()) << c.text;
        EXPECT_FALSE(t.h.transport.Of(c.asker, ServerPackets::sendChatMessage).empty()) << c.text;
    }
    // Someone already trading cannot be asked into a second trade.
    t.Open();
    // With carl in the same world, being apart can no longer be the reason for the refusal; only
    // the open trade can.
    t.h.Join(kCarl, "MARKET");
    t.h.transport.outbox.clear();
    t.Chat(kCarl, "/trade ann");
    t.Chat(kAnn, "/trade carl");
    for (int id : {kAnn, kBob, kCarl})
        EXPECT_TRUE(t.h.transport.Of(id, ServerPackets::createTrade).empty());
}

TEST(TradeOffer, EveryChangeReachesBothSidesAndAnItemKeepsOneRow) {
    TradeWorld t;
    t.EnterBoth();
    t.Open();
    t.Offer(kAnn, t.stone, 5);
    t.Offer(kBob, t.dirt, 3);
    t.Offer(kAnn, t.grass, 2);
    t.Offer(kAnn, t.stone, 7);  // the same item again sets its row
    t.Offer(kAnn, t.grass, 0);  // 0 empties its row
    // Rows are counted separately for each side, so ann's stone and bob's dirt both get row 0, and
    // ann's grass gets her row 1. Setting stone to 7 stays in row 0, and emptying grass still
    // names row 1.
    const std::vector<Change> expected = {{t.stone, 5, 0, kAnn},
                                          {t.dirt, 3, 0, kBob},
                                          {t.grass, 2, 1, kAnn},
                                          {t.stone, 7, 0, kAnn},
                                          {t.grass, 0, 1, kAnn}};
    // The lists are identical: a player is also sent their own changes, and the side is not turned
    // round for the viewer.
    EXPECT_EQ(t.Changes(kAnn), expected);
    EXPECT_EQ(t.Changes(kBob), expected);
    // The emptied row is the first free one again.
    t.h.transport.outbox.clear();
    t.Offer(kAnn, t.wood, 1);
    EXPECT_EQ(t.Changes(kBob), (std::vector<Change>{{t.wood, 1, 1, kAnn}}));
}

TEST(TradeOffer, RefusesWhatCannotBeOffered) {
    TradeWorld t;
    t.EnterBoth();
    t.Open();
    struct Case {
        int item, quantity;
        const char* why;
    };
    const int fist = ItemCatalog::kFist;
    // The starter stack is 20, so 21 is the smallest amount that is too many. A refused offer must
    // send nothing to either side.
    for (const Case& c :
         {Case{t.stone, 21, "more than held"}, Case{t.stone, -1, "negative"},
          Case{fist, 1, "cannot be traded"}, Case{ItemCatalog::kAir, 1, "air"}, Case{9999, 1, "unknown item"},
          Case{-5, 1, "negative id"}, Case{t.stone, 0, "emptying a row it does not hold"}}) {
        t.Offer(kAnn, c.item, c.quantity);
        EXPECT_TRUE(t.Changes(kAnn).empty()) << c.why;
        EXPECT_TRUE(t.Changes(kBob).empty()) << c.why;
    }
    // Four rows a side, no fifth.
    for (int item : {t.dirt, t.stone, t.grass, t.wood})
        t.Offer(kAnn, item, 1);
    t.h.transport.outbox.clear();
    // Ann holds 20 signs, so only the limit on rows can refuse this.
    t.Offer(kAnn, t.sign, 1);
    EXPECT_TRUE(t.Changes(kBob).empty());
}

TEST(TradeSwap, BothAcceptMovesBothOffersAndStoresBothAccounts) {
    // Declared outside the inner scope so that the files are still there for the second server.
    TempDir dir;
    {
        TradeWorld t(dir.Str());
        t.EnterBoth();
        t.Open();
        t.Offer(kAnn, t.stone, 5);
        // Offers the whole stack, so the swap also has to bring a count down to 0.
        t.Offer(kAnn, t.grass, 20);
        t.Offer(kBob, t.dirt, 3);
        t.Act(kAnn, kAccept);
        // One acceptance alone must move nothing and leave the window open.
        EXPECT_EQ(t.Stored("ann").Count(t.stone), 20);
        EXPECT_EQ(t.Closes(kAnn), 0u);
        t.Act(kBob, kAccept);
        EXPECT_EQ(t.Closes(kAnn), 1u);
        EXPECT_EQ(t.Closes(kBob), 1u);
        // Both players are told their new counts.
        std::map<int, int> annCounts;
        for (const auto& s : t.h.transport.Of(kAnn, ServerPackets::editInventoryData)) {
            Packet p = s.Open();
            int item = p.ReadInt();
            // These are totals, not differences, and the map keeps the last one sent for an item.
            // Ann ends with 20 - 5 = 15 stone, 20 - 20 = 0 grass and 20 + 3 = 23 dirt.
            annCounts[item] = p.ReadInt();
        }
        EXPECT_EQ(annCounts, (std::map<int, int>{{t.stone, 15}, {t.grass, 0}, {t.dirt, 23}}));
        // A later accept or offer, now without a trade, changes nothing.
        t.h.transport.outbox.clear();
        t.Act(kAnn, kAccept);
        t.Offer(kAnn, t.stone, 1);
        EXPECT_TRUE(t.Changes(kBob).empty());
        // The server stops at once, with no save of its own.
    }
    // A second server on the same directory sees only what the swap itself stored. Bob should have
    // 20 + 5 = 25 stone, 20 + 20 = 40 grass and 20 - 3 = 17 dirt, so that nothing is lost or
    // doubled between the two accounts.
    TradeWorld after(dir.Str());
    const Inventory ann = after.Stored("ann"), bob = after.Stored("bob");
    EXPECT_EQ(ann.Count(after.stone), 15);
    EXPECT_EQ(ann.Count(after.grass), 0);
    EXPECT_EQ(ann.Count(after.dirt), 23);
    EXPECT_EQ(bob.Count(after.stone), 25);
    EXPECT_EQ(bob.Count(after.grass), 40);
    EXPECT_EQ(bob.Count(after.dirt), 17);
}

TEST(TradeSwap, ChangingAnOfferClearsBothAcceptances) {
    TradeWorld t;
    t.EnterBoth();
    t.Open();
    t.Offer(kAnn, t.stone, 5);
    t.Offer(kBob, t.dirt, 3);
    t.Act(kAnn, kAccept);
    t.Offer(kBob, t.dirt, 1);  // bob lowers his offer after ann accepted it
    // Bob's change has wiped ann's acceptance, so his is now the only one. Were hers still
    // standing, she would get 1 dirt where she had agreed to 3.
    t.Act(kBob, kAccept);
    EXPECT_EQ(t.Closes(kAnn), 0u);
    t.Offer(kAnn, t.stone, 6);  // and ann changes hers after bob accepted
    t.Act(kAnn, kAccept);
    EXPECT_EQ(t.Closes(kAnn), 0u);
    EXPECT_TRUE(t.h.transport.Of(kAnn, ServerPackets::editInventoryData).empty());
    // Both accept the offers as they now stand: 6 stone for 1 dirt.
    t.Act(kBob, kAccept);
    EXPECT_EQ(t.Closes(kAnn), 1u);
    // No SaveAll is needed because a completed swap stores the accounts: 20 - 6 = 14 stone and 20
    // + 1 = 21 dirt.
    EXPECT_EQ(t.Stored("ann").Count(t.stone), 14);
    EXPECT_EQ(t.Stored("ann").Count(t.dirt), 21);
}

TEST(TradeSwap, AcceptingTwiceFromOneSideMovesNothing) {
    TradeWorld t;
    t.EnterBoth();
    t.Open();
    t.Offer(kAnn, t.stone, 5);
    t.Act(kAnn, kAccept);
    // Acceptance belongs to a side; two from the same player must not count as two players
    // agreeing.
    t.Act(kAnn, kAccept);
    EXPECT_EQ(t.Closes(kAnn), 0u);
    EXPECT_TRUE(t.h.transport.Of(kAnn, ServerPackets::editInventoryData).empty());
    EXPECT_TRUE(t.h.transport.Of(kBob, ServerPackets::editInventoryData).empty());
}

TEST(TradeSwap, AnOfferNoLongerHeldStopsTheSwap) {
    TradeWorld t;
    t.EnterBoth();
    t.Open();
    t.Offer(kAnn, t.stone, 20);
    t.Offer(kBob, t.dirt, 3);
    t.Act(kAnn, kAccept);
    // ann drops half her stones after offering all of them
    Packet drop(ClientPackets::itemAction);
    drop.Write(static_cast<int32_t>(0));
    drop.Write(static_cast<int32_t>(t.stone));
    drop.Write(static_cast<int32_t>(10));
    t.h.Message(kAnn, drop);
    t.h.now += 1.0;
    t.h.transport.outbox.clear();
    // Both sides have now accepted, so the swap is attempted, and it has to compare the offers
    // with what is held at this moment, not when they were made.
    t.Act(kBob, kAccept);
    EXPECT_EQ(t.Closes(kAnn), 0u);
    EXPECT_TRUE(t.h.transport.Of(kBob, ServerPackets::editInventoryData).empty());
    // The acceptances are gone: bob alone accepting again moves nothing.
    t.Act(kBob, kAccept);
    EXPECT_EQ(t.Closes(kBob), 0u);
    // Mended, the trade goes through.
    t.Offer(kAnn, t.stone, 10);
    t.Act(kAnn, kAccept);
    t.Act(kBob, kAccept);
    EXPECT_EQ(t.Closes(kBob), 1u);
    t.h.game->SaveAll();
    // Ann dropped 10 and traded 10, leaving 0; bob has 20 + 10 = 30.
    EXPECT_EQ(t.Stored("ann").Count(t.stone), 0);
    EXPECT_EQ(t.Stored("bob").Count(t.stone), 30);
    EXPECT_EQ(t.Stored("bob").Count(t.dirt), 17);
}

TEST(TradeSwap, AReceiverWhoseStackWouldOverflowStopsTheSwap) {
    TradeWorld t;
    t.EnterBoth();
    // bob holds a full stack of stone before he logs in again.
    t.h.game->OnDisconnect(kBob);
    AccountRecord record = *t.h.store->FindAccount("bob");
    Inventory full = Inventory::FromStorageJson(record.inventory);
    full.Set(t.stone, Inventory::kMaxStack);
    record.inventory = full.StorageJson();
    t.h.store->SaveAccount(record);
    t.h.now += 1.0;
    t.h.game->OnConnect(kBob, "127.0.0.1");
    ASSERT_EQ(t.h.Auth(kBob, "bob", "secret-bob", true), 0);
    // Logging in does not put him back in a world, and a trade needs both players in the same one.
    t.h.Join(kBob, "MARKET");
    t.h.transport.outbox.clear();
    t.Open();
    t.Offer(kAnn, t.stone, 5);
    t.Act(kAnn, kAccept);
    t.Act(kBob, kAccept);
    // The swap is refused as a whole and the window stays open, since five more stones do not fit
    // on a full stack.
    EXPECT_EQ(t.Closes(kAnn), 0u);
    // Writes out the inventories in memory, so a half-done swap there would show in the stored
    // counts.
    t.h.game->SaveAll();
    // Nothing is clamped away: ann keeps her stones.
    EXPECT_EQ(t.Stored("ann").Count(t.stone), 20);
    EXPECT_EQ(t.Stored("bob").Count(t.stone), Inventory::kMaxStack);
}

TEST(TradeEnd, EveryWayOutMovesNothingAndClosesBothWindows) {
    enum class Way { Cancel, LeaveWorld, Disconnect, OtherWorld };
    for (Way way : {Way::Cancel, Way::LeaveWorld, Way::Disconnect, Way::OtherWorld}) {
        TradeWorld t;
        t.EnterBoth();
        t.Open();
        t.Offer(kAnn, t.stone, 5);
        t.Offer(kBob, t.dirt, 3);
        // With bob's acceptance already in place, only ann's is missing, so her leaving must not
        // be taken for it.
        t.Act(kBob, kAccept);
        switch (way) {
            case Way::Cancel:
                t.Act(kAnn, kCancel);
                break;
            case Way::LeaveWorld: {
                Packet p(ClientPackets::leaveWorld);
                p.Write(static_cast<int32_t>(1));
                t.h.Message(kAnn, p);
                break;
            }
            case Way::Disconnect:
                t.h.game->OnDisconnect(kAnn);
                break;
            case Way::OtherWorld:
                // She joins the other world directly, without a leaveWorld message first, and that
                // has to end the trade as well.
                t.h.Join(kAnn, "ELSEWHERE");
                break;
        }
        EXPECT_EQ(t.Closes(kBob), 1u) << static_cast<int>(way);
        // A client that has disconnected is not expected to be told; the three other ways leave
        // ann connected, so her window must close too.
        if (way != Way::Disconnect) {
            EXPECT_EQ(t.Closes(kAnn), 1u) << static_cast<int>(way);
        }
        // bob's later accept finds no trade.
        t.Act(kBob, kAccept);
        EXPECT_TRUE(t.h.transport.Of(kBob, ServerPackets::editInventoryData).empty());
        // Saving first makes the checks below cover the inventories in memory; all three counts
        // must still be the starting 20.
        t.h.game->SaveAll();
        EXPECT_EQ(t.Stored("ann").Count(t.stone), 20) << static_cast<int>(way);
        EXPECT_EQ(t.Stored("bob").Count(t.dirt), 20) << static_cast<int>(way);
        EXPECT_EQ(t.Stored("bob").Count(t.stone), 20) << static_cast<int>(way);
    }
}

}  // namespace
}  // namespace tessera::server
