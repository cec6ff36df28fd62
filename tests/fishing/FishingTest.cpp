/*
 * Drives the client's fishing from the outside: pointer events go into the input queue, server
 * packets go straight to the ClientHandle handlers, and the scene is stepped so the managers
 * react. The results are read from the frames that reached the scripted peer, from the log, the
 * inventory and the line visuals. The fixture leaves a player with a rod worn and a lure selected,
 * so a single Tap on the pond casts. To look at new traffic alone, a test flushes, notes how many
 * frames the peer holds, acts, and then reads from that index on. The FishingLineShape tests need
 * neither server nor world and call the renderer's geometry directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "InventoryFixture.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "fishing/FishingLineRenderer.h"
#include "fishing/FishingManager.h"
#include "net/ClientSend.h"
#include "net/ConnectionHooks.h"
#include "players/PlayerHandlers.h"
#include "players/PlayerManager.h"
#include "players/Players.h"
#include "protocol/ClientPackets.h"
#include "world/WorldFlow.h"

namespace tessera::test {
namespace {

// The world strings in this file spell water as 23 and dirt as 5 by hand, so kWater and kDirt
// cannot change without changing those strings too.
constexpr int kLocal = 1, kOther = 2;
constexpr int kWater = 23, kDirt = 5, kRod = 212, kFish = 255, kOtherFish = 256, kWorm = 684;
// Water fills tiles 2..4 of row 3; tile 5 of that row is dirt; the ground
// row 2 under the player is dirt too.
constexpr int kWidth = 12, kHeight = 8, kPondRow = 3;

// The game's scene against a scripted server, in a small world with a pond,
// and the local player standing beside it wearing a rod.
class FishingTest : public InventoryFixture {
protected:
    // The tests judge casts by the frames that arrive at `peer`, which takes a connection.
    bool Connects() const override { return true; }

    void SetUp() override {
        InventoryFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the lines below would go on to use `ui` and `wm` that may never have been set.
        if (HasFatalFailure()) return;
        // Set before the first Spawn, which uses the same id, so that player is the local one.
        Client::myId = kLocal;
        ui->MenuScreen->SetActive(false);
        engine::Input::Reset();
        engine::Input::Install(scene.engine());
        auto* camGo = engine::GameObject::Create("Main Camera");
        camGo->tag = "MainCamera";
        camera = camGo->AddComponent<engine::Camera>();
        // The middle of the 12 by 8 world, which keeps the pond and the player near the centre of
        // the view.
        camera->transform()->SetPosition({6.0f, 4.0f, -10.0f});

        // Cells are written row by row from y = 0, with x running fastest. Tile (3, 3) is
        // therefore entry 3 * 12 + 3 = 39 and becomes "|23:1", while (5, 3) becomes "|5:3".
        std::string fg;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool pond = y == kPondRow && x >= 2 && x <= 4;
                const bool ground = y < kPondRow || (y == kPondRow && x == 5);
                fg += pond ? "|23:1" : ground ? "|5:3" : "|0:0";
            }
        wm->SetWorldData(fg, "", kWidth, kHeight);
        wm->worldDataFilled = true;
        me = Spawn(kLocal, "me", {7.0f, 4.0f});
        ASSERT_NE(me, nullptr);
        // Index 6 is the place where a cast looks for the rod; the "no rod worn" case below
        // empties it.
        me->clothes[6] = kRod;
        // Pairs of item and amount. The 2 fish held here are the base for the later sum of 5 after
        // a catch of 3.
        SendInventory(
            {{7, 1}, {8, 1}, {InventoryManager::kLure, 4}, {kDirt, 10}, {kFish, 2}, {kOtherFish, 0}});
        fishing = FishingManager::instance;
        lines = FishingLineRenderer::instance;
        ASSERT_NE(fishing, nullptr);
        ASSERT_NE(lines, nullptr);
        Select(InventoryManager::kLure);
    }

    void TearDown() override {
        // The players go first and one more frame runs while the scene is still there. Input and
        // Client::myId are static state, so they are reset before the next test can inherit them.
        Players::DestroyAll();
        scene.Step();
        engine::Input::Reset();
        Client::myId = 0;
        InventoryFixture::TearDown();
    }

    // A player at `at`, held still (noclip makes its body static).
    PlayerManager* Spawn(int id, const std::string& name, engine::Vector2 at) {
        // The fields carry no names in the packet, so their order and their widths must match what
        // SpawnPlayer reads; the int32_t casts pin the width to four bytes.
        Packet p;
        p.Write(static_cast<int32_t>(id));
        p.Write(name);
        p.Write(int32_t{1});
        p.Write(std::string("NL"));
        p.Write(at);
        p.Write(engine::Vector2(1.0f, 1.0f));
        p.Write(engine::Vector2(0.6f, 0.95f));
        p.Write(std::string(":"));
        p.Write(std::string("bio"));
        p.Write(int32_t{1});
        p.ToArray();
        ClientHandle::SpawnPlayer(p);
        scene.Step();
        // This packet names the player by id, so it has to follow the spawn. A body that could
        // still drift or fall might end a cast by itself, because moving the local player away
        // ends it.
        Packet noclip;
        noclip.Write(static_cast<int32_t>(id));
        noclip.Write(int32_t{0});
        noclip.Write(true);
        noclip.ToArray();
        ClientHandle::SetStatus(noclip);
        scene.Step();
        // Null if the spawn did not register the player, which is why the callers assert on the
        // result before using it.
        return Players::Find(id);
    }

    // Writes the selection directly instead of clicking a slot, then runs a frame so that the
    // fishing manager notices the change. The item need not be held.
    void Select(int item) {
        wm->currentBlockToPlaceID = item;
        scene.Step();
    }

    // One press of the pointer at a world point, for one frame.
    void Tap(engine::Vector2 world) {
        // WorldToScreenPoint measures y from the bottom, but events carry it from the top, so it
        // is flipped: in a view 600 pixels high, a point 200 above the bottom is queued at 400.
        // The screen height is set first so that Input converts with the same number.
        const engine::Vector3 screen = camera->WorldToScreenPoint({world.x, world.y, 0.0f});
        engine::Input::SetScreenHeight(camera->pixelHeight());
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::MouseDown;
        e.position = {screen.x, static_cast<float>(camera->pixelHeight()) - screen.y};
        engine::Input::QueueEvent(e);
        scene.Step();
        // The release gets a frame of its own. The press is thus seen for one frame, and the
        // button is up again before the next Tap.
        e.type = engine::InputEvent::Type::MouseUp;
        engine::Input::QueueEvent(e);
        scene.Step();
    }

    // Reads four bytes at a byte offset; memcpy is used because the offset need not be aligned for
    // an int. A frame that is too short gives 0 instead of a read past its end.
    static int32_t IdAt(const Bytes& f, size_t at) {
        int32_t v = 0;
        if (f.size() >= at + 4) std::memcpy(&v, f.data() + at, 4);
        return v;
    }
    static float FloatAt(const Bytes& f, size_t at) {
        float v = 0;
        if (f.size() >= at + 4) std::memcpy(&v, f.data() + at, 4);
        return v;
    }
    // The fishing frames sent since frame `from`, as their identifiers.
    std::vector<int> FishingSends(size_t from) {
        // Flushed first, as a frame still on its way would be missing from the peer's list. `from`
        // is an index into that list, taken before the action under test.
        Flush();
        std::vector<int> out;
        const auto all = peer.Frames();
        for (size_t i = from; i < all.size(); ++i) {
            const int id = IdAt(all[i], 0);
            // 20 is the line's start (and also the crafting request, never sent here).
            if (id == 20 || id == 21 || id == static_cast<int>(ClientPackets::FishingRequest))
                out.push_back(id);
        }
        return out;
    }
    // Returns whole frames, so the caller can read the fields that follow the four-byte
    // identifier.
    std::vector<Bytes> FramesOf(ClientPackets id, size_t from) {
        Flush();
        std::vector<Bytes> out;
        const auto all = peer.Frames();
        for (size_t i = from; i < all.size(); ++i)
            if (IdAt(all[i], 0) == static_cast<int32_t>(id)) out.push_back(all[i]);
        return out;
    }

    // Calls the handler directly instead of sending through the peer, so the inventory can be
    // checked right after the call with no flush or frame between.
    static void Result(int item, int amount) {
        Packet p;
        p.Write(static_cast<int32_t>(item));
        p.Write(static_cast<int32_t>(amount));
        p.ToArray();
        ClientHandle::FishingResult(p);
    }
    static void LineStart(int player, engine::Vector2 water) {
        Packet p;
        p.Write(static_cast<int32_t>(player));
        p.Write(water);
        p.ToArray();
        ClientHandle::FishingLineStart(p);
    }
    static void LineStop(int player) {
        Packet p;
        p.Write(static_cast<int32_t>(player));
        p.ToArray();
        ClientHandle::FishingLineStop(p);
    }
    // Gives -1 for an item that is not listed, which keeps it apart from one listed with an amount
    // of 0.
    int Quantity(int id) const {
        const GameItem* g = inv->uiInventory.Find(id);
        return g ? g->quantity : -1;
    }

    // FishingSends compares with the literals 20 and 21 and with ClientPackets::FishingRequest, so
    // these three values must stay in step with it.
    static constexpr int kStart = 20, kStop = 21, kRequest = 38;
    engine::Camera* camera = nullptr;
    // Not owned. The player behind `me` can be destroyed when a world ends, so a test that ends
    // one has to look it up again.
    PlayerManager* me = nullptr;
    FishingManager* fishing = nullptr;
    FishingLineRenderer* lines = nullptr;
};

// The first Select and the three further steps make four frames with the worm in hand, yet one log
// line. Dirt puts the lure back to -1, so choosing the worm again counts as a change, and the
// count reaches 2 because the log is not cleared in between.
TEST_F(FishingTest, TheLureInHandIsLoggedOncePerChange) {
    scene.log.Clear();
    Select(kWorm);
    scene.Step(3);
    EXPECT_EQ(scene.log.Count("[Fishing] Lure selected: 684"), 1u);
    EXPECT_EQ(fishing->selectedLureID, kWorm);
    Select(kDirt);
    EXPECT_EQ(fishing->selectedLureID, -1);
    Select(kWorm);
    EXPECT_EQ(scene.log.Count("[Fishing] Lure selected: 684"), 2u);
}

TEST_F(FishingTest, ATapCastsOnTheFloorOfThePointerOnlyWithRodLureAndWater) {
    struct Case {
        const char* what;
        engine::Vector2 tap;
        std::function<void()> setUp;
        bool casts;
    };
    // Row 3.3 gives 3 whether it is floored or rounded, so x alone decides the first two cases:
    // 4.7 floors to 4 but would round to 5.
    const float row = static_cast<float>(kPondRow) + 0.3f;
    const std::vector<Case> cases = {
        // x 4.7 lies in the drawn tile 5 (dirt) but its floor is water tile 4.
        {"the floor of x 4.7 is water tile 4", {4.7f, row}, [] {}, true},
        {"x 5.2 floors to dirt tile 5", {5.2f, row}, [] {}, false},
        {"no rod worn", {3.5f, row}, [this] { me->clothes[6] = 0; }, false},
        {"no lure in hand", {3.5f, row}, [this] { Select(kDirt); }, false},
        {"the lure is not held", {3.5f, row}, [this] { SendCount(InventoryManager::kLure, 0); }, false},
        {"outside the world", {-0.5f, row}, [] {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, and a cast left over from an earlier case would silence the
        // later taps. Each case therefore starts from a state that casts, and c.setUp then takes
        // away one condition; it must run after these resets or they would undo it.
        fishing->isFishing = false;
        me->clothes[6] = kRod;
        SendCount(InventoryManager::kLure, 4);
        Select(InventoryManager::kLure);
        c.setUp();
        scene.Step();
        Flush();
        // Taken after the flush, so that nothing sent while preparing the case is counted as an
        // answer to the tap.
        const size_t from = peer.Frames().size();
        Tap(c.tap);
        const std::vector<int> sent = FishingSends(from);
        if (!c.casts) {
            EXPECT_TRUE(sent.empty());
            EXPECT_FALSE(fishing->isFishing);
            continue;
        }
        // One line, followed at once by its request; the input loop's own
        // press rule may add a twin request, which the server ignores.
        ASSERT_EQ(std::count(sent.begin(), sent.end(), kStart), 1);
        const auto line = std::find(sent.begin(), sent.end(), kStart);
        ASSERT_NE(line + 1, sent.end());
        EXPECT_EQ(*(line + 1), kRequest);
        // The identifier fills bytes 0 to 3, x starts at 4 and y at 8. The line aims at the centre
        // of the tile, not at the tapped point: 4.7 floors to 4 and becomes 4.5, and row 3 becomes
        // 3.5.
        const Bytes start = FramesOf(ClientPackets::fishingLineStart, from).at(0);
        EXPECT_FLOAT_EQ(FloatAt(start, 4), 4.5f);
        EXPECT_FLOAT_EQ(FloatAt(start, 8), static_cast<float>(kPondRow) + 0.5f);
        // Checks a twin request as well, if there is one. After the identifier come four integers:
        // the tile's item, its x, its y and the lure.
        for (const Bytes& request : FramesOf(ClientPackets::FishingRequest, from)) {
            EXPECT_EQ(IdAt(request, 4), kWater);
            EXPECT_EQ(IdAt(request, 8), 4);
            EXPECT_EQ(IdAt(request, 12), kPondRow);
            EXPECT_EQ(IdAt(request, 16), InventoryManager::kLure);
        }
        EXPECT_TRUE(fishing->isFishing);
        // No LineStart was fed in, so the client shows its own line without waiting for the
        // server.
        EXPECT_TRUE(lines->activeFishingVisuals.contains(kLocal));
    }
}

// The second tap also hits water, with the rod worn and the lure still held, so the cast already
// out is what has to hold back a new line. It must not reel in the first one either, hence the
// check for stops.
TEST_F(FishingTest, ASecondTapWhileACastIsOutSendsNothing) {
    Tap({3.5f, static_cast<float>(kPondRow) + 0.5f});
    ASSERT_TRUE(fishing->isFishing);
    Flush();
    const size_t from = peer.Frames().size();
    // With the worm lure in hand the input loop's own rule stays silent, so
    // only the fishing manager could send.
    SendInventory({{7, 1}, {InventoryManager::kLure, 4}, {kWorm, 0}});
    Tap({2.5f, static_cast<float>(kPondRow) + 0.5f});
    EXPECT_TRUE(FramesOf(ClientPackets::fishingLineStart, from).empty());
    EXPECT_TRUE(FramesOf(ClientPackets::fishingLineStop, from).empty());
}

TEST_F(FishingTest, WalkingAwayEndsTheCastWithTwoStopsAndALateResultStillLands) {
    Tap({3.5f, static_cast<float>(kPondRow) + 0.5f});
    ASSERT_TRUE(fishing->isFishing);
    Flush();
    size_t from = peer.Frames().size();
    // A move of 0.6 units, from x 7.0 to 7.6, is enough to end the cast in the next frame.
    me->transform()->SetPosition({7.6f, 4.0f, 0.0f});
    scene.Step();
    EXPECT_FALSE(fishing->isFishing);
    // -1 means that no timeout is running.
    EXPECT_EQ(fishing->fishingTimeout, -1.0);
    EXPECT_EQ(FishingSends(from), (std::vector<int>{kStop, kStop}));
    EXPECT_FALSE(lines->activeFishingVisuals.contains(kLocal));

    // FishingSends has just flushed, so the new index leaves out the two stops caused by walking.
    from = peer.Frames().size();
    scene.log.Clear();
    // The cast is already over, but the catch still counts: 2 fish held plus 3 make 5.
    Result(kFish, 3);
    EXPECT_TRUE(scene.log.Contains("[Client] Received fishing result: itemID=255, amount=3"));
    EXPECT_EQ(Quantity(kFish), 5);
    scene.RunFor(0.3);
    EXPECT_TRUE(FishingSends(from).empty()) << "the reel-in waits half a second";
    // The two runs bracket the delay: nothing at 0.3 seconds, both stops by 0.6. They are sent
    // although the cast had ended before the result came.
    scene.RunFor(0.3);
    EXPECT_EQ(FishingSends(from), (std::vector<int>{kStop, kStop}));
}

TEST_F(FishingTest, TheStatusPanelsCloseButtonEndsTheCastWithOneStop) {
    engine::GameObject* panel = fishing->fishingPanel.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf()) << "hidden at creation";
    Tap({3.5f, static_cast<float>(kPondRow) + 0.5f});
    ASSERT_TRUE(fishing->isFishing);
    // Shown by hand, so that finding it hidden after the click proves the button closed it.
    panel->SetActive(true);
    Flush();
    const size_t from = peer.Frames().size();
    ASSERT_NE(fishing->closeButton.Get(), nullptr);
    fishing->closeButton->onClick.Invoke();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(fishing->isFishing);
    EXPECT_EQ(fishing->fishingTimeout, -1.0);
    EXPECT_FALSE(lines->activeFishingVisuals.contains(kLocal));
    EXPECT_EQ(FishingSends(from), (std::vector<int>{kStop}));
}

TEST_F(FishingTest, ACastWithoutAnAnswerGivesUpAfterTenSeconds) {
    Tap({3.5f, static_cast<float>(kPondRow) + 0.5f});
    ASSERT_TRUE(fishing->isFishing);
    // Still waiting after 9.5 seconds and given up by 10.2. The margin on both sides absorbs the
    // frames that Tap itself has run since the press.
    scene.RunFor(9.5, 0.1);
    EXPECT_TRUE(fishing->isFishing);
    scene.RunFor(0.7, 0.1);
    EXPECT_FALSE(fishing->isFishing);
    EXPECT_EQ(scene.log.Count("[Fishing] Fishing timed out. Resetting."), 1u);
}

// The lists hold item and amount in display order, and the whole list is compared, so a catch put
// in the wrong place fails too. In the first case the fish joins its own stack although an entry
// with amount 0 stands before it. In the second, the {0, 0} entry is replaced and the {kFish, 0}
// entry behind it stays.
TEST_F(FishingTest, ACatchStacksOrTakesTheFirstEmptyPlaceAndAMissAddsNothing) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> inventory;
        int item, amount;
        std::vector<std::pair<int, int>> after;
    };
    const std::vector<Case> cases = {
        {"onto its own stack", {{7, 1}, {kDirt, 0}, {kFish, 2}}, kFish, 3, {{7, 1}, {kDirt, 0}, {kFish, 5}}},
        {"into the first empty place",
         {{7, 1}, {kDirt, 4}, {0, 0}, {kFish, 0}},
         kOtherFish,
         1,
         {{7, 1}, {kDirt, 4}, {kOtherFish, 1}, {kFish, 0}}},
        {"a full inventory keeps nothing", {{7, 1}, {kDirt, 4}}, kOtherFish, 1, {{7, 1}, {kDirt, 4}}},
        {"a miss", {{7, 1}, {kFish, 2}}, -1, 1, {{7, 1}, {kFish, 2}}},
        {"an amount of 0", {{7, 1}, {kFish, 2}}, kFish, 0, {{7, 1}, {kFish, 2}}},
        {"a negative amount", {{7, 1}, {kFish, 2}}, kFish, -3, {{7, 1}, {kFish, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendInventory(c.inventory);
        scene.log.Clear();
        Result(c.item, c.amount);
        std::vector<std::pair<int, int>> now;
        for (const GameItem& g : inv->uiInventory.items)
            now.emplace_back(g.id, g.quantity);
        EXPECT_EQ(now, c.after);
        // True for the full inventory alone: the other fish was caught but is not listed, so
        // Quantity gives -1.
        if (c.after.size() == c.inventory.size() && c.item == kOtherFish && Quantity(kOtherFish) < 0) {
            EXPECT_TRUE(scene.log.Contains("[FishingManager] Inventory full. Could not add caught fish."));
        }
        // A new kind of item must also get a slot in the inventory view, not just an entry in the
        // list.
        if (c.item == kOtherFish && Quantity(kOtherFish) > 0) {
            EXPECT_NE(inv->FindSlot(kOtherFish), nullptr);
        }
    }
}

TEST_F(FishingTest, OtherPlayersLinesFollowThemAndGoWithThem) {
    PlayerManager* other = Spawn(kOther, "other", {3.0f, 5.0f});
    ASSERT_NE(other, nullptr);
    LineStart(99, {3.5f, 3.5f});
    EXPECT_TRUE(lines->activeFishingVisuals.empty()) << "a player not in the world has no line";

    LineStart(kOther, {3.5f, 3.5f});
    scene.Step();
    ASSERT_TRUE(lines->activeFishingVisuals.contains(kOther));
    // The objects carry the player's id in their names, which lets the test find one player's line
    // among several.
    engine::GameObject* line = engine::GameObject::Find("FishingLine_2");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(engine::GameObject::Find("Bobber_2"), nullptr);
    // The line starts at the rod tip, beside and above the player, and ends at the bobber.
    const auto* lr = line->GetComponent<engine::LineRenderer>();
    const engine::Vector2 tip = lines->RodTip(kOther, *other->gameObject());
    EXPECT_FLOAT_EQ(lr->GetPosition(0).x, tip.x);
    EXPECT_FLOAT_EQ(lr->GetPosition(0).y, tip.y);
    // Just x is compared, since the bobber's height moves with Bob.
    EXPECT_NEAR(lr->GetPosition(lr->positionCount() - 1).x, 3.5f, 1e-4);

    other->transform()->SetPosition({4.0f, 5.0f, 0.0f});
    // The line is redrawn once per frame, so the new position shows after a step.
    scene.Step();
    EXPECT_FLOAT_EQ(lr->GetPosition(0).x, lines->RodTip(kOther, *other->gameObject()).x)
        << "the line follows";

    // A worn rod with its own tip offset moves where the line starts.
    const auto rod =
        std::find_if(lines->rodOffsets.begin(), lines->rodOffsets.end(),
                     [](const FishingLineRenderer::RodTipOffset& r) { return r.rodItemID == kRod; });
    ASSERT_NE(rod, lines->rodOffsets.end());
    other->clothes[6] = kRod;
    scene.Step();
    // The player now stands at (4, 5), and the rod's own offset is added to that point.
    EXPECT_FLOAT_EQ(lr->GetPosition(0).x, 4.0f + rod->offsetX);
    EXPECT_FLOAT_EQ(lr->GetPosition(0).y, 5.0f + rod->offsetY);

    LineStop(kOther);
    scene.Step();
    EXPECT_FALSE(lines->activeFishingVisuals.contains(kOther));
    EXPECT_EQ(engine::GameObject::Find("FishingLine_2"), nullptr);

    // A player who leaves takes the line along.
    LineStart(kOther, {3.5f, 3.5f});
    // No frame runs between the new line and the departure, so the line has to go even if it was
    // never updated.
    Packet gone;
    gone.Write(static_cast<int32_t>(kOther));
    gone.Write(true);
    gone.ToArray();
    ClientHandle::DisconnectUser(gone);
    scene.Step(2);
    EXPECT_FALSE(lines->activeFishingVisuals.contains(kOther));
    EXPECT_EQ(engine::GameObject::Find("Bobber_2"), nullptr);
}

TEST_F(FishingTest, LeavingTheWorldOrLosingTheConnectionRemovesEveryLine) {
    const std::vector<std::pair<const char*, std::function<void()>>> ends = {
        {"world left", [] { WorldFlow::TearDown(); }},
        {"connection lost",
         [] {
             // Runs the steps in the order of the enum. Count is the end marker and is not a step
             // itself.
             for (int step = 0; step < static_cast<int>(ConnectionHooks::CleanupStep::Count); ++step)
                 ConnectionHooks::RunCleanup(static_cast<ConnectionHooks::CleanupStep>(step));
         }},
    };
    for (const auto& [what, end] : ends) {
        SCOPED_TRACE(what);
        // Hidden again as in SetUp, because the second round starts from whatever the first ending
        // left behind.
        ui->MenuScreen->SetActive(false);
        PlayerManager* other = Spawn(kOther, "other", {3.0f, 5.0f});
        ASSERT_NE(other, nullptr);
        // The old pointer may belong to a player that the previous ending destroyed, so the
        // current one is looked up and spawned anew if there is none.
        me = Players::Local();
        if (me == nullptr) me = Spawn(kLocal, "me", {7.0f, 4.0f});
        me->clothes[6] = kRod;
        SendInventory({{7, 1}, {InventoryManager::kLure, 4}});
        Select(InventoryManager::kLure);
        Tap({3.5f, static_cast<float>(kPondRow) + 0.5f});
        LineStart(kOther, {2.5f, 3.5f});
        // One line from the local cast and one from the other player. Without this check, the
        // empty map below would prove nothing.
        ASSERT_EQ(lines->activeFishingVisuals.size(), 2u);
        end();
        scene.Step(2);
        EXPECT_TRUE(lines->activeFishingVisuals.empty());
        EXPECT_FALSE(fishing->isFishing);
        EXPECT_EQ(engine::GameObject::Find("FishingLine_1"), nullptr);
        EXPECT_EQ(engine::GameObject::Find("Bobber_2"), nullptr);
        // Lays the pond out again for the next round. Tile 5 of the pond row is empty here instead
        // of dirt, which does not matter to a tap at x 3.5.
        wm->SetWorldData("", "", kWidth, kHeight);
        std::string fg;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                fg += y == kPondRow && x >= 2 && x <= 4 ? "|23:1" : y < kPondRow ? "|5:3" : "|0:0";
        wm->SetWorldData(fg, "", kWidth, kHeight);
        wm->worldDataFilled = true;
    }
}

// Id 99 belongs to no spawned player, so no worn rod changes the offset. The sign of the x scale
// gives the facing: 10 + 0.3 to the right, 10 - 0.3 to the left.
TEST(FishingLineShape, TheRodTipSitsBesideThePlayerByFacingAndHalfAUnitAbove) {
    TestScene scene;
    auto* renderer = engine::GameObject::Create("Lines")->AddComponent<FishingLineRenderer>();
    engine::GameObject* player = engine::GameObject::Create("Player");
    player->transform()->SetPosition({10.0f, 5.0f, 0.0f});
    for (float facing : {1.0f, -1.0f}) {
        player->transform()->SetLocalScale({facing, 1.0f, 1.0f});
        const engine::Vector2 tip = renderer->RodTip(99, *player);
        // The rod is held out in front, on the side the player faces.
        EXPECT_FLOAT_EQ(tip.x, facing < 0 ? 9.7f : 10.3f);
        EXPECT_FLOAT_EQ(tip.y, 5.5f);
    }
}

TEST(FishingLineShape, TheSagIsThreeTenthsOfTheSpanWithinATenthAndEightTenths) {
    const struct { float span, sag; } cases[] = {{1.0f, 0.3f}, {10.0f, 0.8f}, {0.2f, 0.1f}, {2.0f, 0.6f}};
    for (const auto& c : cases) {
        const engine::Vector2 control =
            FishingLineRenderer::ControlPoint({1.0f, 2.0f}, {1.0f + c.span, 2.0f});
        EXPECT_FLOAT_EQ(control.x, 1.0f + c.span / 2.0f) << c.span;
        EXPECT_NEAR(control.y, 2.0f - c.sag, 1e-5) << c.span;
    }
    // At t = 0.5 the weights are 1/4, 1/2 and 1/4, so y is half of -1. The drawn line therefore
    // hangs half as deep as its control point.
    const engine::Vector2 mid = FishingLineRenderer::QuadraticBezier({0, 0}, {1, -1}, {2, 0}, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 1.0f);
    EXPECT_FLOAT_EQ(mid.y, -0.5f);
}

// Samples about 5.2 seconds in steps of 0.013, fine enough to come within 0.001 of the waiting
// bobber's peak, which is bobAmount. While biting, the offset may reach 0 but not rise above it.
TEST(FishingLineShape, ABiteDipsTheBobberAndNeverLiftsIt) {
    TestScene scene;
    auto* renderer = engine::GameObject::Create("Lines")->AddComponent<FishingLineRenderer>();
    float lowest = 0.0f, highestWaiting = -1.0f;
    for (int i = 0; i < 400; ++i) {
        const double t = i * 0.013;
        const float biting = renderer->Bob(true, t);
        EXPECT_LE(biting, 0.0f);
        lowest = std::min(lowest, biting);
        highestWaiting = std::max(highestWaiting, renderer->Bob(false, t));
    }
    EXPECT_LT(lowest, -0.14f);
    EXPECT_NEAR(highestWaiting, renderer->bobAmount, 1e-3);
}

// With 8 pixels a side the disc has a radius of 4, and the corner pixels lie farther than that
// from the middle. Alpha is compared exactly because the checked pixels are either fully opaque or
// fully clear.
TEST(FishingLineShape, TheSplashDiscIsOpaqueInsideAndClearOutside) {
    TestScene scene;
    const auto sprite = FishingLineRenderer::CreateCircleSprite(8);
    const auto& tex = *sprite->texture();
    EXPECT_EQ(tex.width(), 8);
    EXPECT_EQ(tex.filterMode(), engine::FilterMode::Point);
    EXPECT_EQ(tex.GetPixel(4, 4).a, 1.0f);
    EXPECT_EQ(tex.GetPixel(0, 0).a, 0.0f);
    EXPECT_EQ(tex.GetPixel(7, 7).a, 0.0f);
    EXPECT_FLOAT_EQ(sprite->pivot().x, 0.5f);
}

}  // namespace
}  // namespace tessera::test
