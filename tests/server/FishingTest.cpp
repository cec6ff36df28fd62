/*
 * Drives fishing through the server's own packets and reads back what the fisher and a watching
 * player receive. SetUp generates the world once itself to find the pond, then logs both players
 * in and empties their queues. A test casts with Tap or Cast, moves the clock and ticks with Wait,
 * and sorts the received packets with Results and Counts. A cast is answered on a tick after its
 * wait, so the clock has to move before Tick. The last test needs no server and compares the
 * shipped game data with its own lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameHarness.h"
#include "server/game/GameData.h"
#include "server/game/WorldGenerator.h"

namespace tessera::server {
namespace {

using test::GameHarness;
using test::Sent;

// Ids from the shipped catalog and game data, so they have to follow those files. The last test
// compares the lure box and its lure with the data.
constexpr int kRod = 212, kLure = 211, kWorm = 684, kSpinner = 685, kLureBox = 220, kWater = 23;

std::string Assets() {
    return TESSERA_GENERATED_ASSETS;
}

// A fisher and a watcher in one generated world over the shipped catalog and
// game data; the fisher wears a steel rod, holds lures and stands by the
// world's pond.
class Fishing : public ::testing::Test {
protected:
    void SetUp() override {
        // The data is loaded first because the catalog, the server's config and the generator
        // below all take it; the generated copy matches the server's world only if they agree.
        data = GameData::FromFile(Assets() + "/gamedata.json");
        h.catalog = ItemCatalog::FromFile(Assets() + "/items.json");
        h.catalog.ApplyGameData(data);
        GameConfig config;
        config.atlasUrl = "http://127.0.0.1:1/atlas.png";
        config.httpBaseUrl = "http://127.0.0.1:1/";
        config.hashCost = PasswordHash::Cost::Minimum;
        config.clock = [this] { return h.now; };
        config.data = data;
        h.game = std::make_unique<GameServer>(config, h.catalog, *h.store, h.transport);

        // The same name always generates the same world, so the pond is known.
        const World world = WorldGenerator(h.catalog, data).Generate(kWorld);
        // Columns are searched from the left and each one from the top down, so this finds the
        // surface tile of the leftmost column that has water.
        for (int x = 0; x < world.Width() && pondX < 0; ++x)
            for (int y = world.Height() - 1; y >= 0; --y)
                if (world.At(World::kForeground, x, y).id == kWater) {
                    pondX = x;
                    pondY = y;
                    break;
                }
        ASSERT_GE(pondX, 0) << "the generated world has no pond";
        // Takes the topmost filled foreground tile two columns left of the pond. The pond column
        // is the first with water, so this tile cannot be water.
        for (int y = world.Height() - 1; y >= 0 && dryX < 0; --y)
            if (world.At(World::kForeground, pondX - 2, y).id != 0) {
                dryX = pondX - 2;
                dryY = y;
            }

        // The rod has to be in the inventory before it can be worn, and the fisher stands one tile
        // above the water's surface. Clear comes last so that the tests start without the packets
        // of logging in.
        h.EnterHolding(1, "fisher", kWorld, {{kRod, 1}, {kLure, 5}, {kWorm, 2}, {kLureBox, 1}});
        Wear(kRod);
        h.Walk(1, static_cast<float>(pondX), static_cast<float>(pondY) + 1.0f);
        h.Enter(2, "watcher", kWorld);
        Clear();
    }

    void Clear() {
        h.transport.Take(1);
        h.transport.Take(2);
    }
    // The same packet puts an item on and takes it off again, so a second call with the rod
    // removes it.
    void Wear(int item) {
        Packet p(ClientPackets::wearCostume);
        p.Write(static_cast<int32_t>(item));
        h.Message(1, p);
        h.now += 0.1;
    }
    // Sends the water id as the first field whatever tile is aimed at, so the server has to look
    // at the tile itself. The clock does not move here, so repeated calls arrive at the same
    // moment.
    void Cast(int x, int y, int lure) {
        Packet p(ClientPackets::FishingRequest);
        p.Write(static_cast<int32_t>(kWater));
        p.Write(static_cast<int32_t>(x));
        p.Write(static_cast<int32_t>(y));
        p.Write(static_cast<int32_t>(lure));
        h.Message(1, p);
    }
    // One tap as the client sends it: the line, then the request from the
    // fishing manager and the same request again from the input loop.
    void Tap(int lure = kLure) {
        Packet line(ClientPackets::fishingLineStart);
        line.Write(engine::Vector2(static_cast<float>(pondX) + 0.5f, static_cast<float>(pondY) + 0.5f));
        h.Message(1, line);
        Cast(pondX, pondY, lure);
        Cast(pondX, pondY, lure);
    }
    // Moves the clock past any bite's wait and lets the server tick.
    void Wait(double seconds = 6.0) {
        h.now += seconds;
        h.game->Tick();
    }
    // A miss has item -1 and amount 0.
    struct Result {
        int item, amount;
    };
    std::vector<Result> Results(const std::vector<Sent>& sent) const {
        std::vector<Result> out;
        for (const Sent& s : sent) {
            if (s.id != static_cast<int>(ServerPackets::FishingResult)) continue;
            Packet p = s.Open();
            const int item = p.ReadInt();
            out.push_back({item, p.ReadInt()});
        }
        return out;
    }
    // Maps each item to the last total sent for it. An item missing from the map had no count
    // change, which differs from a count of 0.
    static std::map<int, int> Counts(const std::vector<Sent>& sent) {
        std::map<int, int> out;
        for (const Sent& s : sent) {
            if (s.id != static_cast<int>(ServerPackets::editInventoryData)) continue;
            Packet p = s.Open();
            const int item = p.ReadInt();
            out[item] = p.ReadInt();
        }
        return out;
    }
    // Rows with a negative id are kept, so a miss can be looked up in the set just like a catch.
    std::set<int> Catchable(int lure) const {
        std::set<int> out;
        for (const auto& row : data.catches.at(lure))
            out.insert(row.itemID);
        return out;
    }

    static constexpr const char* kWorld = "POND";
    GameHarness h;
    GameData data;
    int pondX = -1, pondY = -1, dryX = -1, dryY = -1;
};

TEST_F(Fishing, EachTapIsAnsweredOnceAfterItsWaitAndEveryAnswerCostsOneLure) {
    int caught = 0, lures = 5;
    std::map<int, int> held;
    for (int tap = 0; tap < 5; ++tap) {
        Tap();
        // Just 1.9 seconds pass before this tick, too few for a bite. The Wait that follows brings
        // the total to 7.9 seconds, by which time the answer must be there.
        h.now += 1.9;
        h.game->Tick();
        EXPECT_TRUE(Results(h.transport.Of(1, ServerPackets::FishingResult)).empty()) << "no bite this soon";
        Wait();
        const std::vector<Sent> sent = h.transport.Take(1);
        const std::vector<Result> results = Results(sent);
        ASSERT_EQ(results.size(), 1u) << "tap " << tap;
        // The answer comes before every count change, so the client's own add
        // is what the counts then confirm.
        ASSERT_EQ(sent.front().id, static_cast<int>(ServerPackets::FishingResult));
        const std::map<int, int> counts = Counts(sent);
        // The totals run 4, 3, 2, 1, 0 over the five taps, whether the tap caught something or
        // not.
        EXPECT_EQ(counts.at(kLure), --lures);
        const Result r = results.front();
        EXPECT_TRUE(Catchable(kLure).contains(r.item)) << r.item;
        if (r.item >= 0) {
            EXPECT_EQ(r.amount, 1);
            // held adds up the catches of earlier taps, so a second catch of the same item must
            // report 2 and not 1.
            EXPECT_EQ(counts.at(r.item), held[r.item] += r.amount);
            ++caught;
        } else {
            EXPECT_EQ(r.amount, 0);
            // On a miss the lure is the only item whose count changes.
            EXPECT_EQ(counts.size(), 1u);
        }
        h.transport.Take(2);
    }
    EXPECT_GT(caught, 0);
    // With the last lure gone a tap is a miss at once and costs nothing.
    Tap();
    // Read before any Wait, since this answer does not depend on the clock. Tap sent its request
    // twice, yet one answer is expected, and the later Wait shows that no second one was pending.
    const std::vector<Sent> sent = h.transport.Take(1);
    ASSERT_EQ(Results(sent).size(), 1u);
    EXPECT_EQ(Results(sent).front().item, -1);
    EXPECT_TRUE(Counts(sent).empty());
    Wait();
    EXPECT_TRUE(h.transport.Take(1).empty());
}

TEST_F(Fishing, RefusedCastsGiveNothing) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        int x, y, lure;
    };
    const int far = pondX + 40;
    // Moves 15 columns towards the side with room: a pond at column 10 gives 25, one at column 50
    // gives 35, so the position cannot fall below column 0.
    const float away = static_cast<float>(pondX + (pondX < 50 ? 15 : -15));
    // Each case breaks one condition of a valid cast. The first removes the rod by sending the
    // wear packet once more.
    const std::vector<Case> cases = {
        {"no rod worn", [this] { Wear(kRod); }, pondX, pondY, kLure},
        {"a lure the player lacks", [] {}, pondX, pondY, kSpinner},
        {"something that is not a lure", [] {}, pondX, pondY, kLureBox},
        {"a tile that is not water", [] {}, dryX, dryY, kLure},
        {"water out of reach", [this, away] { h.Walk(1, away, static_cast<float>(pondY) + 3.0f); }, pondX,
         pondY, kLure},
        {"a point outside the world", [] {}, far * 1000, -5, kLure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        // Drops the packets caused by the case's own set-up, such as the costume change, so that
        // only the cast's effects are checked.
        Clear();
        h.now += 2.0;
        Cast(c.x, c.y, c.lure);
        Wait();
        const std::vector<Sent> sent = h.transport.Take(1);
        // Accepts either no answer or a miss; what matters is that nothing is caught and no count
        // changes.
        for (const Result& r : Results(sent))
            EXPECT_EQ(r.item, -1);
        EXPECT_TRUE(Counts(sent).empty());
        // Back to a valid set-up for the next case.
        if (std::string(c.what) == "no rod worn") Wear(kRod);
        h.Walk(1, static_cast<float>(pondX), static_cast<float>(pondY) + 1.0f);
    }
}

TEST_F(Fishing, AFloodOfCastsIsOneCast) {
    for (int i = 0; i < 100; ++i)
        Cast(pondX, pondY, kWorm);
    // The first wait answers the pending cast and the second would bring out another one, had it
    // been queued. One worm of the two is spent, which leaves 1.
    Wait();
    Wait();
    const std::vector<Sent> sent = h.transport.Take(1);
    EXPECT_EQ(Results(sent).size(), 1u);
    EXPECT_EQ(Counts(sent).at(kWorm), 1);
}

TEST_F(Fishing, TheOthersSeeTheLineAndItsEndWhenTheFisherLeaves) {
    // Disconnecting has to stay last, because the loop ends there instead of bringing the fisher
    // back.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"leaves the world",
         [this] {
             Packet p(ClientPackets::leaveWorld);
             p.Write(int32_t{1});
             h.Message(1, p);
         }},
        {"disconnects", [this] { h.game->OnDisconnect(1); }},
    };
    for (const auto& [how, leave] : ways) {
        SCOPED_TRACE(how);
        Tap();
        const std::vector<Sent> seen = h.transport.Take(2);
        // Tap sends three messages, but the watcher gets one packet: the line with the fisher's id
        // and its end point. The cast requests are not passed on.
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_EQ(seen[0].id, static_cast<int>(ServerPackets::fishingLineStart));
        Packet start = seen[0].Open();
        EXPECT_EQ(start.ReadInt(), 1);
        EXPECT_FLOAT_EQ(start.ReadVector2().x, static_cast<float>(pondX) + 0.5f);

        leave();
        const std::vector<Sent> after = h.transport.Take(2);
        ASSERT_FALSE(after.empty());
        // The line's end has to be the first packet the watcher gets, ahead of anything else the
        // departure sends.
        EXPECT_EQ(after[0].id, static_cast<int>(ServerPackets::fishingLineStop));
        EXPECT_EQ(after[0].Open().ReadInt(), 1);
        // The cast went with the fisher: no answer and no lure spent.
        Wait();
        EXPECT_TRUE(Results(h.transport.Take(1)).empty());

        if (std::string(how) == "disconnects") break;
        // Puts the fisher back by the pond and empties both queues, so the next way of leaving
        // starts from the same state.
        h.Join(1, kWorld);
        h.Walk(1, static_cast<float>(pondX), static_cast<float>(pondY) + 1.0f);
        Clear();
    }
}

TEST_F(Fishing, ALureBoxHandsOutLuresOnACooldown) {
    // Above the fisher's head, on the pond's own column, so the tile is air.
    const int boxX = pondX, boxY = pondY + 2;
    h.Edit(1, kLureBox, static_cast<float>(boxX) + 0.5f, static_cast<float>(boxY) + 0.5f);
    // Placing the box sends packets too; they are dropped so that the counts below come from
    // clicks alone.
    Clear();
    auto click = [this, boxX, boxY] {
        Packet p(ClientPackets::LureBoxClick);
        p.Write(static_cast<int32_t>(boxX));
        p.Write(static_cast<int32_t>(boxY));
        h.Message(1, p);
    };
    // One press can send two clicks; it takes one handful.
    click();
    click();
    // The fisher starts with 5 lures and one handful is 3, so two clicks at the same moment give 8
    // and not 11.
    EXPECT_EQ(Counts(h.transport.Take(1)), (std::map<int, int>{{kLure, 8}}));
    h.now += 30.0;
    click();
    EXPECT_TRUE(Counts(h.transport.Take(1)).empty());
    // The refused click came 30 seconds after the handful and this one comes at 61, so the
    // cooldown ends between the two. The refused click did not restart it, and 8 + 3 = 11.
    h.now += 31.0;
    click();
    EXPECT_EQ(Counts(h.transport.Take(1)), (std::map<int, int>{{kLure, 11}}));
}

TEST_F(Fishing, EditsWithItemsThatAreNotBlocksChangeNoTile) {
    // Held items that are neither blocks, seeds nor the fist: a lure, the rod and a costume.
    int hat = -1;
    for (const CatalogItem& item : h.catalog.Items())
        if (hat < 0 && item.typeID == 3) hat = item.id;
    ASSERT_GE(hat, 0);
    for (int item : {kLure, kRod, hat}) {
        SCOPED_TRACE(item);
        h.Edit(1, item, static_cast<float>(pondX) + 0.5f, static_cast<float>(pondY) + 0.5f);
        h.now += 1.0;
        // The watcher would be sent editWorldData if a tile changed, so its absence shows that the
        // edit did nothing.
        EXPECT_TRUE(h.transport.Of(2, ServerPackets::editWorldData).empty());
    }
    // Uses the same tile from the same place, which shows that the edits above were refused
    // because of the item and not because of reach.
    h.Edit(1, ItemCatalog::kFist, static_cast<float>(pondX) + 0.5f, static_cast<float>(pondY) + 0.5f);
    EXPECT_FALSE(h.transport.Of(2, ServerPackets::editWorldData).empty()) << "the fist still punches";
}

TEST(FishingData, EveryLureCatchesOnlyFishOrJunkAndEveryFishGoesToTheSmokehouse) {
    std::ifstream in(Assets() + "/gamedata.json");
    const nlohmann::json raw = nlohmann::json::parse(in);
    // Parses the same document that raw holds, so the loaded data can be compared with the lists
    // in the JSON.
    const GameData data = GameData::FromJson(raw.dump());
    const std::set<int> fish = raw["fish"].get<std::set<int>>();
    const std::set<int> junk = raw["junk"].get<std::set<int>>();
    std::set<int> smoked;
    for (const auto& s : raw["smokehouse"])
        smoked.insert(s["fish"].get<int>());
    // Without this an empty list would skip the loop and the test would pass with nothing checked.
    ASSERT_FALSE(raw["lures"].empty());
    for (int lure : raw["lures"].get<std::vector<int>>()) {
        SCOPED_TRACE(lure);
        ASSERT_TRUE(data.catches.contains(lure));
        bool catchesFish = false;
        for (const auto& row : data.catches.at(lure)) {
            EXPECT_GT(row.weight, 0);
            // A negative id stands for a miss, which is neither fish nor junk. Its weight is still
            // checked above.
            if (row.itemID < 0) continue;
            EXPECT_TRUE(fish.contains(row.itemID) || junk.contains(row.itemID)) << row.itemID;
            if (fish.contains(row.itemID)) {
                EXPECT_TRUE(smoked.contains(row.itemID)) << row.itemID;
            }
            catchesFish = catchesFish || fish.contains(row.itemID);
        }
        EXPECT_TRUE(catchesFish);
    }
    // Vectors compare element by element, so the rods must also keep the order they have in the
    // JSON.
    EXPECT_EQ(data.rods, raw["rods"].get<std::vector<int>>());
    EXPECT_EQ(data.lureBox.blockID, kLureBox);
    EXPECT_EQ(data.lureBox.gives, kLure);
}

}  // namespace
}  // namespace tessera::server
