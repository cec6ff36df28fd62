// The quest block, the NPC trader and the seed station, and "/event": every
// request is answered, a refused one with the state as it stands, and the
// counts an exchange moves are stored together.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "protocol/TradeRecipes.h"
#include "server/game/GameData.h"
#include "server/game/Inventory.h"
#include "server/game/Quests.h"

namespace tessera::server {
namespace {

using test::GameHarness;
using test::TempDir;

// Fixture catalog ids.
constexpr int kDirt = 2, kStone = 3, kHat = 12, kWood = 15, kCoinA = 17, kCoinB = 18, kCoinC = 19,
              kPrize = 20;

// Requests name trades by their place in a list, and quests are handed out in table order, so the
// order of entries matters to the tests. Quest 12, for example, is reached only after 10 and 11
// have been started and skipped.
GameData TestData() {
    GameData d;
    // The fields are id, kind, item, amount, reward item and reward amount. This row therefore
    // reads as "bring 5 Dirt, get 3 of item 17", which is the text the first test expects.
    d.quests = {{10, "deliver", kDirt, 5, kCoinA, 3},
                {11, "break", kStone, 2, kCoinB, 1},
                {12, "place", kWood, 2, kCoinA, 2}};
    // Entry 1 has no price and gives nothing, so a trade at that index must be refused. Entry 2
    // gives two at a time, which lets a stack one below the cap overflow.
    d.npcTrades = {{"Hat", {{kCoinA, 10}, {kCoinB, 5}}, kHat, 1},
                   {"Unreadable", {}, 0, 0},
                   {"Prize", {{kCoinC, 1}, {kCoinB, 1}}, kPrize, 2}};
    d.seedStationTrades = {{"Wood", {{kCoinC, 2}, {kCoinA, 1}}, kWood, 1}};
    return d;
}

// One decoded questData answer. The default id of 0 is neither -1 (no quest) nor an id in the
// table, so a missing answer also fails the id checks that follow.
struct QuestView {
    int id = 0;
    std::string description;
    int progress = 0, required = 0;
    bool delivery = false;
};

class PanelExchangeTest : public ::testing::Test {
protected:
    explicit PanelExchangeTest() : h(dir.Str(), TestData()) {}

    // The position is copied once on entry, and the block edits are measured from that copy.
    void EnterHolding(const std::map<int, int>& counts) {
        h.EnterHolding(1, "quinn", "START", counts);
        door = h.at[1];
    }

    // Sends one quest request and decodes the state that comes back. What was already waiting for
    // the client is taken first, so the count of one covers this request alone. The clock then
    // moves on so that a series of requests is not made in a single instant.
    QuestView Quest(ClientPackets id, int32_t value = 0) {
        h.transport.Take(1);
        Packet p(id);
        p.Write(value);
        h.Message(1, p);
        h.now += 0.5;
        auto answers = h.transport.Of(1, ServerPackets::questData);
        // A fatal ASSERT only compiles in functions returning void, so this check lets the
        // function go on and the empty list is handled separately below.
        EXPECT_EQ(answers.size(), 1u) << "every quest request gets one answer";
        QuestView v;
        if (answers.empty()) return v;
        Packet a = answers.back().Open();
        // The reads must keep this order, since each one starts where the previous one ended.
        v.id = a.ReadInt();
        v.description = a.ReadString();
        v.progress = a.ReadInt();
        v.required = a.ReadInt();
        v.delivery = a.ReadBool();
        return v;
    }
    // The result's success flag; the counts the exchange changed go to `counts`.
    bool Trade(ClientPackets id, int32_t index, std::map<int, int>* counts = nullptr) {
        h.transport.Take(1);
        Packet p(id);
        p.Write(index);
        h.Message(1, p);
        h.now += 0.5;
        // The two kinds of trade are answered under different packet ids. Anything other than
        // npcTrade is taken to be a seed station request.
        const ServerPackets answerID = id == ClientPackets::npcTrade ? ServerPackets::npcTradeResult
                                                                     : ServerPackets::seedStationTradeResult;
        auto answers = h.transport.Of(1, answerID);
        EXPECT_EQ(answers.size(), 1u) << "every trade request gets one answer";
        if (counts != nullptr) {
            // Each packet carries an item and its new total, not the difference: paying 10 of 12
            // coins is reported as 2.
            for (const auto& s : h.transport.Of(1, ServerPackets::editInventoryData)) {
                Packet c = s.Open();
                // The item is read into a variable first because an assignment evaluates its right
                // side before its left. Reading both in one statement would swap item and count.
                const int item = c.ReadInt();
                (*counts)[item] = c.ReadInt();
            }
        }
        // The emptiness test comes first because calling back() on an empty vector is undefined.
        return !answers.empty() && answers.back().Open().ReadBool();
    }
    // Reads the account from the store and not from the running game, so a change shows up here
    // only once it has been saved. An item used up completely is absent from the map, while the
    // packets report it as 0.
    std::map<int, int> Stored() {
        return Inventory::FromStorageJson(h.store->FindAccount("quinn")->inventory).Counts();
    }
    // One player edit at (x, y), paced under the edit budget.
    void EditAt(int item, int x, int y) {
        // The half puts the point midway between two whole coordinates, so x = 3 becomes 3.5 and
        // rounding cannot push it into a neighbouring cell.
        h.Edit(1, item, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        h.now += 0.2;
    }
    // Places a stone beside the door and punches it until it breaks.
    void PlaceAndBreakStone() {
        const int x = static_cast<int>(door.x) + 1, y = static_cast<int>(door.y);
        EditAt(kStone, x, y);
        // One fist edit is made per point of health. The number comes from the catalog, so the
        // helper still breaks the stone if its health changes.
        for (int i = 0; i < h.catalog.HealthOf(kStone); ++i)
            EditAt(ItemCatalog::kFist, x, y);
    }

    // Must stay declared before the harness: members are built in declaration order and the
    // harness needs the path. They are destroyed in reverse, so the directory also outlives the
    // harness.
    TempDir dir;
    GameHarness h;
    engine::Vector2 door;
};

TEST_F(PanelExchangeTest, QuestsStartInTableOrderAndADeliveryIsSubmittedForItsReward) {
    // Two more than the quest asks for, which shows both that progress stops at 5 and that the
    // submit takes 5 and leaves 2.
    EnterHolding({{kDirt, 7}});
    QuestView none = Quest(ClientPackets::questRequest);
    EXPECT_EQ(none.id, -1);
    EXPECT_EQ(none.description, "");

    QuestView started = Quest(ClientPackets::questStart);
    EXPECT_EQ(started.id, 10);
    EXPECT_TRUE(started.delivery);
    EXPECT_EQ(started.progress, 5);  // the held dirt, up to what is asked
    EXPECT_EQ(started.required, 5);
    EXPECT_EQ(started.description, "Bring 5 Dirt to the quest block.\nProgress: 5/5\nReward: 3 Filler 17");
    // A second start while one is held changes nothing.
    EXPECT_EQ(Quest(ClientPackets::questStart).id, 10);

    QuestView submitted = Quest(ClientPackets::questSubmit);
    // The answer shows the state after the submit. No quest is held then, because the next one is
    // handed out only on a new start.
    EXPECT_EQ(submitted.id, -1);
    // Stored with the submit, before any periodic save.
    EXPECT_EQ(Stored(), (std::map<int, int>{{kDirt, 2}, {kCoinA, 3}}));
    // The next start hands out the next quest of the table, a break quest.
    QuestView next = Quest(ClientPackets::questStart);
    EXPECT_EQ(next.id, 11);
    EXPECT_FALSE(next.delivery);
}

TEST_F(PanelExchangeTest, RefusedQuestRequestsAnswerTheStateAndChangeNothing) {
    // Fewer than the five that quest 10 asks for, so a submit is refused even while that quest is
    // held.
    EnterHolding({{kDirt, 3}});
    struct Case {
        const char* what;
        ClientPackets id;
        int32_t value;
        int questAfter;
    };
    // Walks through one player's session: each request and the quest it must leave held.
    const std::vector<Case> cases = {
        {"submit without a quest", ClientPackets::questSubmit, 0, -1},
        {"skip without a quest", ClientPackets::questSkip, 0, -1},
        {"start with a value other than 0", ClientPackets::questStart, 1, -1},
        {"start with a negative value", ClientPackets::questStart, INT_MIN, -1},
        {"start", ClientPackets::questStart, 0, 10},
        {"submit with too few items", ClientPackets::questSubmit, 0, 10},
        {"skip with a value other than 0", ClientPackets::questSkip, 7, 10},
    };
    // The cases share one session and depend on their order: the last two need the quest that
    // "start" handed out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Quest(c.id, c.value).id, c.questAfter);
    }
    // Forces a save, so that a change made only in memory would show in the stored counts too.
    h.game->SaveAll();
    EXPECT_EQ(Stored(), (std::map<int, int>{{kDirt, 3}}));
}

TEST_F(PanelExchangeTest, ABreakQuestCountsOwnBreaksFinishesByItselfAndCannotBeSubmitted) {
    EnterHolding({{kStone, 5}});
    Quest(ClientPackets::questStart);
    Quest(ClientPackets::questSkip);
    // Quest 10 was skipped to get here. The check is fatal because everything below relies on the
    // break quest being held.
    ASSERT_EQ(Quest(ClientPackets::questStart).id, 11);
    PlaceAndBreakStone();
    // The refused submit doubles as a way to read the progress, since it answers with the
    // unchanged state.
    QuestView half = Quest(ClientPackets::questSubmit);
    EXPECT_EQ(half.id, 11) << "a quest without delivery is never submitted";
    EXPECT_EQ(half.progress, 1);
    EXPECT_EQ(half.description, "Break 2 Stone.\nProgress: 1/2\nReward: 1 Filler 18");
    // Clears the earlier answers, so the -1 below can only come from the second break.
    h.transport.Take(1);
    PlaceAndBreakStone();
    auto answers = h.transport.Of(1, ServerPackets::questData);
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.back().Open().ReadInt(), -1) << "the second break finished the quest";
    const auto stored = Stored();
    // No SaveAll comes before this, so finishing the quest must itself store the reward. The count
    // test keeps at() from throwing when the item is missing, and the comparison then fails with
    // 0.
    EXPECT_EQ(stored.count(kCoinB) ? stored.at(kCoinB) : 0, 1);
}

TEST_F(PanelExchangeTest, TheQuestSurvivesARestartAndSkippingLeavesNone) {
    EnterHolding({{kWood, 4}});
    // Two rounds of start and skip pass over quests 10 and 11.
    for (int i = 0; i < 2; ++i) {
        Quest(ClientPackets::questStart);
        Quest(ClientPackets::questSkip);
    }
    ASSERT_EQ(Quest(ClientPackets::questStart).id, 12);
    EditAt(kWood, static_cast<int>(door.x) + 1, static_cast<int>(door.y));
    // The player leaves and the first game is destroyed before a second harness opens the same
    // directory, so the quest has to come back from what was stored there.
    h.game->OnDisconnect(1);
    h.game.reset();

    GameHarness again(dir.Str(), TestData());
    again.game->OnConnect(1, "127.0.0.1");
    ASSERT_EQ(again.Auth(1, "quinn", "secret-quinn", true), 0);
    again.transport.Take(1);
    Packet ask(ClientPackets::questRequest);
    ask.Write(int32_t{0});
    again.Message(1, ask);
    auto answer = again.transport.Of(1, ServerPackets::questData);
    ASSERT_EQ(answer.size(), 1u);
    Packet a = answer[0].Open();
    EXPECT_EQ(a.ReadInt(), 12);
    // The description is read and discarded to reach the progress behind it.
    a.ReadString();
    EXPECT_EQ(a.ReadInt(), 1) << "the placement counted before the restart";
    again.now += 1.0;
    again.transport.Take(1);
    Packet skip(ClientPackets::questSkip);
    skip.Write(int32_t{0});
    again.Message(1, skip);
    EXPECT_EQ(again.transport.Of(1, ServerPackets::questData).back().Open().ReadInt(), -1);
    again.game->SaveAll();
    // Checks the saved text as well as the answer, so a skip that changed only the session would
    // fail.
    EXPECT_EQ(QuestState::FromJson(again.store->FindAccount("quinn")->quest, TestData().quests).questID, -1);
}

TEST(QuestState, StoredTextThatNamesNoQuestReadsAsNone) {
    const auto table = TestData().quests;
    struct Case {
        std::string text;
        int quest, progress, next;
    };
    // Numbers out of range are brought back into it: progress -4 becomes 0 and 1000 becomes the 2
    // that quest 11 requires. A next of 50 lies past the three entries and becomes 0. An unknown
    // quest clears the progress but keeps a valid next.
    const std::vector<Case> cases = {
        {"", -1, 0, 0},
        {"not json", -1, 0, 0},
        {R"({"quest": 11, "progress": 1, "next": 2})", 11, 1, 2},
        {R"({"quest": 99, "progress": 1, "next": 1})", -1, 0, 1},  // a quest the table lost
        {R"({"quest": 10, "progress": -4, "next": 50})", 10, 0, 0},
        {R"({"quest": 11, "progress": 1000, "next": "x"})", 11, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QuestState s = QuestState::FromJson(c.text, table);
        EXPECT_EQ(s.questID, c.quest);
        EXPECT_EQ(s.progress, c.progress);
        EXPECT_EQ(s.next, c.next);
    }
}

TEST(QuestStore, AStoreFromBeforeQuestsGainsTheColumnAndKeepsItsAccounts) {
    TempDir dir;
    {
        // The accounts table as stores made before quests have it.
        SQLite::Database db((dir.path / "tessera.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL "
            "UNIQUE,"
            " hash TEXT NOT NULL, email TEXT NOT NULL DEFAULT '', bio TEXT NOT NULL DEFAULT '',"
            " level INTEGER NOT NULL DEFAULT 1, role INTEGER NOT NULL DEFAULT 0, orbels INTEGER NOT NULL "
            "DEFAULT 0,"
            " friends TEXT NOT NULL DEFAULT '', inventory TEXT NOT NULL DEFAULT '{}',"
            " costumes TEXT NOT NULL DEFAULT '')");
        // Columns left out take their defaults. Since 42 is not the default, finding it later
        // shows that the row itself was kept.
        db.exec("INSERT INTO accounts (name, name_key, hash, orbels) VALUES ('Old', 'old', 'h', 42)");
    }
    // The first pass must add the quest column. The second must accept a store that already has it
    // and read back what the first pass saved.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open == 0 ? "first open" : "opened again");
        Store store(dir.Str());
        std::optional<AccountRecord> old = store.FindAccount("old");
        ASSERT_TRUE(old.has_value());
        EXPECT_EQ(old->orbels, 42);
        if (open == 0) {
            EXPECT_EQ(old->quest, "");
            old->quest = R"({"quest":11,"progress":1,"next":2})";
            store.SaveAccount(*old);
        } else {
            EXPECT_EQ(old->quest, R"({"quest":11,"progress":1,"next":2})");
        }
    }
}

TEST_F(PanelExchangeTest, AnExchangeTakesThePriceAndGivesTheResultInOneSave) {
    // The hat costs 10 and 5, leaving 2 of the first coin and none of the second. The wood then
    // takes 2 of the third coin and 1 of the first, leaving 1.
    EnterHolding({{kCoinA, 12}, {kCoinB, 5}, {kCoinC, 2}});
    std::map<int, int> counts;
    ASSERT_TRUE(Trade(ClientPackets::npcTrade, 0, &counts));
    EXPECT_EQ(counts, (std::map<int, int>{{kCoinA, 2}, {kCoinB, 0}, {kHat, 1}}));
    // Read straight after the trade without a SaveAll, so the exchange must have saved both the
    // price and the result itself.
    EXPECT_EQ(Stored(), (std::map<int, int>{{kCoinA, 2}, {kCoinC, 2}, {kHat, 1}}));
    // Trade only adds to or overwrites entries, so the counts of the first exchange would
    // otherwise remain.
    counts.clear();
    ASSERT_TRUE(Trade(ClientPackets::seedStationTrade, 0, &counts));
    EXPECT_EQ(counts, (std::map<int, int>{{kCoinA, 1}, {kCoinC, 0}, {kWood, 1}}));
    EXPECT_EQ(Stored(), (std::map<int, int>{{kCoinA, 1}, {kHat, 1}, {kWood, 1}}));
}

TEST_F(PanelExchangeTest, RefusedExchangesAnswerFailureAndChangeNothing) {
    // Nine coins are one short of the hat's ten. The prize is affordable, so only the cap can
    // refuse it: kMaxStack - 1 plus 2 is one too many.
    EnterHolding({{kCoinA, 9}, {kCoinB, 5}, {kCoinC, 1}, {kPrize, Inventory::kMaxStack - 1}});
    struct Case {
        const char* what;
        ClientPackets id;
        int32_t index;
    };
    const std::vector<Case> cases = {
        {"one price item short", ClientPackets::npcTrade, 0},
        {"an entry the game data could not read", ClientPackets::npcTrade, 1},
        {"a result past the stack cap", ClientPackets::npcTrade, 2},
        {"an index past the list", ClientPackets::npcTrade, 3},
        {"a negative index", ClientPackets::npcTrade, -1},
        {"the lowest index", ClientPackets::npcTrade, INT_MIN},
        {"the highest index", ClientPackets::seedStationTrade, INT_MAX},
        {"missing the second price item", ClientPackets::seedStationTrade, 0},
    };
    const auto before = Stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<int, int> counts;
        EXPECT_FALSE(Trade(c.id, c.index, &counts));
        // A refusal must not send any inventory counts either.
        EXPECT_TRUE(counts.empty());
    }
    h.game->SaveAll();
    EXPECT_EQ(Stored(), before);
}

TEST_F(PanelExchangeTest, ExchangesPastTheBudgetAreAnsweredAndRefused) {
    // Fifty of each covers all twenty trades, so a refusal cannot come from running out of coins.
    EnterHolding({{kCoinC, 50}, {kCoinB, 50}});
    int done = 0;
    // All in one instant: the budget allows a burst, then refuses.
    for (int i = 0; i < 20; ++i) {
        // Built by hand because Trade moves the clock on after each request, which would spread
        // the burst out.
        Packet p(ClientPackets::npcTrade);
        p.Write(int32_t{2});
        h.Message(1, p);
    }
    auto answers = h.transport.Of(1, ServerPackets::npcTradeResult);
    ASSERT_EQ(answers.size(), 20u);
    for (const auto& a : answers)
        done += a.Open().ReadBool() ? 1 : 0;
    // Only the bounds are checked, so the size of the allowed burst can change without breaking
    // the test.
    EXPECT_GT(done, 0);
    EXPECT_LT(done, 20);
    h.game->SaveAll();
    // Each success takes one of both coins and gives two prizes: 8 successes would leave 42, 42
    // and 16. A refused request that still moved items would break these sums.
    EXPECT_EQ(Stored(), (std::map<int, int>{{kCoinB, 50 - done}, {kCoinC, 50 - done}, {kPrize, 2 * done}}));
}

TEST(GameDataExchanges, TheGeneratedListsAreTheClientsTable) {
    const GameData data = GameData::FromFile(std::string(TESSERA_GENERATED_ASSETS) + "/gamedata.json");
    for (const auto& [list, table] :
         {std::pair{&data.npcTrades, TradeRecipes::NpcTrades()},
          std::pair{&data.seedStationTrades, TradeRecipes::SeedStationTrades()}}) {
        // Fatal because the loop below uses one index for both lists.
        ASSERT_EQ(list->size(), table.size());
        for (size_t i = 0; i < table.size(); ++i) {
            SCOPED_TRACE(table[i].name);
            const GameData::Exchange& e = (*list)[i];
            EXPECT_EQ(e.name, table[i].name);
            // The order of the price items is compared too, not just their amounts.
            EXPECT_EQ(e.price,
                      (std::vector<std::pair<int, int>>{{table[i].input1ID, table[i].input1Amount},
                                                        {table[i].input2ID, table[i].input2Amount}}));
            EXPECT_EQ(e.givesID, table[i].outputID);
            EXPECT_EQ(e.gives, table[i].outputAmount);
        }
    }
    // Both kinds of quest are handed out.
    bool delivery = false, work = false;
    // The conditional yields the variable itself, so the assignment sets whichever flag fits the
    // quest's kind.
    for (const auto& q : data.quests)
        (Quests::IsDelivery(q) ? delivery : work) = true;
    EXPECT_TRUE(delivery);
    EXPECT_TRUE(work);
}

TEST_F(PanelExchangeTest, EventSendsTheNamedWorldAsAJoinAndRefusesBadNames) {
    EnterHolding({});
    struct Case {
        std::string command;
        std::string join;  // empty: refused
        std::string line;
    };
    // Twelve characters are accepted and thirteen refused. Names are put in upper case before use,
    // so "party12" opens PARTY12 and "start" is recognised as the world the player is already in.
    const std::vector<Case> cases = {
        {"/event party12", "PARTY12", "Opening the event world PARTY12..."},
        {"/event ABCDEFGHIJKL", "ABCDEFGHIJKL", "Opening the event world ABCDEFGHIJKL..."},
        {"/event ABCDEFGHIJKLM", "", "Event world names are 1 to 12 letters or digits."},
        {"/event bad name", "", "Event world names are 1 to 12 letters or digits."},
        {"/event <b>X</b>", "", "Event world names are 1 to 12 letters or digits."},
        {"/event", "", "Usage: /event NAME"},
        {"/event start", "", "You are already in START."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        h.transport.Take(1);
        h.Chat(1, c.command);
        h.now += 1.0;
        auto joins = h.transport.Of(1, ServerPackets::joinWorld);
        if (c.join.empty()) {
            EXPECT_TRUE(joins.empty());
        } else {
            ASSERT_EQ(joins.size(), 1u);
            EXPECT_EQ(joins[0].Open().ReadString(), c.join);
        }
        auto lines = h.transport.Of(1, ServerPackets::sendChatMessage);
        // Accepted or refused, each command produces exactly one chat line.
        ASSERT_EQ(lines.size(), 1u);
        // Searches within the message, so any text around the expected line does not matter.
        EXPECT_NE(lines[0].Open().ReadString().find(c.line), std::string::npos);
    }
    // The join the client sends back enters the event world.
    h.Join(1, "PARTY12");
    auto worlds = h.transport.Of(1, ServerPackets::tempWorldData);
    ASSERT_FALSE(worlds.empty());
    EXPECT_EQ(GameHarness::DecodeWorld(worlds.back()).name, "PARTY12");
}

}  // namespace
}  // namespace tessera::server
