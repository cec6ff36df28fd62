/*
 * Feeds whole world messages to the client handler and checks what the load builds, in which
 * order, and where it stops. A size that cannot be built is refused with a log line, and an
 * unreadable colour is replaced. Bad signs, tiles or compressed data throw out of the handler and
 * leave the loading screen up, with the parts already built still in place. Signs are handled
 * before the background and the background before the foreground, which decides what a failed load
 * has left behind. The last test calls the list parser alone, without a scene.
 */
#include <climits>
#include <vector>

#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/CameraConfiner.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/SpriteRenderer.h"
#include "world/CameraManager.h"
#include "world/DropShadow.h"
#include "world/PutGridManager.h"
#include "world/WorldData.h"
#include "world/WorldFixture.h"

namespace tessera::test {
namespace {

using engine::Vector2;

// Needs no set-up of its own; tests that want a confiner, a camera manager or a marker grid add
// one themselves.
class WorldLoadingTest : public WorldFixture {};

TEST_F(WorldLoadingTest, ListenersHearEachLoadOnceTheWorldIsBuiltUntilTheyLeave) {
    std::vector<int> tilesSeen;
    // The callback counts tiles at the moment it is called, so the expected 6 (3 by 2) proves that
    // the world was complete by then, not just that the signal came.
    engine::Connection heard =
        WorldFlow::WorldLoaded().Connect([&] { tilesSeen.push_back(CountNamed("Block")); });
    WorldMessage m;
    m.foreground = "|5:100|0:0|0:0|6:50|0:0|0:0";
    m.background = "|0:0|0:0|0:0|0:0|0:0|9:100";
    auto first = Encode(m);
    ClientHandle::GetWorldData(first);
    EXPECT_EQ(tilesSeen, std::vector<int>{6}) << "heard after the tiles exist";
    // The second load succeeds as well, but the list keeps its single entry because the listener
    // has left.
    heard.Disconnect();
    auto second = Encode(m);
    ClientHandle::GetWorldData(second);
    EXPECT_EQ(tilesSeen.size(), 1u);
}

// A door's shadow keeps the door's outline but is faint beside a block's; a tile that turns into a
// door, or from one into a block, casts the shadow of what it now is.
TEST_F(WorldLoadingTest, DoorsCastAFaintShadowAndBlocksAFullOne) {
    BuildWorld(10, 10);
    scene.Step();
    // Full is 80 of 255, about 0.314; the faint value is derived from the constant, so the test
    // follows a change of the share.
    const float full = 80.0f / 255.0f, faint = full * WorldManager::kDoorShadowShare;
    // The order matters, as each edit starts from the tile the one before it left: air to block,
    // block to door, door to another door, door to block, and both changes once more.
    const struct {
        int id;
        float alpha;
    } edits[] = {{ids::dirt, full},  {ids::door, faint},   {ids::silent, faint},
                 {ids::stone, full}, {ids::silent, faint}, {ids::dirt, full}};
    for (const auto& e : edits) {
        auto packet = Edit(e.id, 100, {3, 4}, 0);
        ClientHandle::EditWorldData(packet);
        ASSERT_EQ(Fg(3, 4).id, e.id);
        std::vector<DropShadow*> live;
        // The shadow that was replaced may still hang on the tile until the next step, so only
        // components not waiting for destruction count. Exactly one must remain.
        for (DropShadow* s : Fg(3, 4).tileObject->GetComponents<DropShadow>())
            if (!s->IsPendingDestroy()) live.push_back(s);
        ASSERT_EQ(live.size(), 1u) << e.id;
        EXPECT_NEAR(live[0]->shadowSpriteRenderer->color.a, e.alpha, 1e-5f) << e.id;
        scene.Step();
    }
}

TEST_F(WorldLoadingTest, ThreeByTwoWorldPlacesTilesRowByRowFromTheBottom) {
    WorldMessage m;
    // Entry i lands at x = i % 3, y = i / 3. The stone is entry 3 and so sits at (0, 1); in the
    // background, item 9 is entry 5 and sits at (2, 1).
    m.foreground = "|5:100|0:0|0:0|6:50|0:0|0:0";
    m.background = "|0:0|0:0|0:0|0:0|0:0|9:100";
    auto p = Encode(m);
    ClientHandle::GetWorldData(p);

    EXPECT_EQ(wm->worldName, "TESTWORLD");
    EXPECT_EQ(screens.worldLabel, "TESTWORLD");
    EXPECT_EQ(wm->worldWidth, 3);
    EXPECT_EQ(wm->worldHeight, 2);
    EXPECT_TRUE(wm->worldDataFilled);
    EXPECT_EQ(Fg(0, 0).id, ids::dirt);
    EXPECT_EQ(Fg(0, 0).health, 100.0f);
    EXPECT_EQ(Fg(0, 1).id, ids::stone);
    EXPECT_EQ(Fg(0, 1).health, 50.0f);
    for (auto [x, y] : {std::pair{1, 0}, {2, 0}, {1, 1}, {2, 1}})
        EXPECT_EQ(Fg(x, y).id, 0) << x << "," << y;
    EXPECT_EQ(Bg(2, 1).id, 9);
    EXPECT_EQ(Bg(0, 0).id, 0);

    // Tile objects: one per cell and layer, tagged, placed, drawn with their item's cell.
    EXPECT_EQ(CountNamed("Block"), 6);
    EXPECT_EQ(CountNamed("Background"), 6);
    engine::GameObject* tile = Fg(0, 1).tileObject.Get();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->tag, "Block");
    EXPECT_EQ(tile->transform()->position(), engine::Vector3(0, 1, 0));
    // Tiles hang under the game manager's transform, not under the world manager's.
    EXPECT_EQ(tile->transform()->parent(), gm->transform());
    EXPECT_EQ(SpriteOf(Fg(0, 1)), gm->blockSprites[ids::stone]);
    EXPECT_EQ(SpriteOf(Fg(1, 1)), gm->blockSprites[0]);
    EXPECT_EQ(Bg(0, 0).renderer->sortingOrder, -2);
    // Background tiles have no collider at all, while foreground air has one that is switched off.
    EXPECT_EQ(Bg(0, 0).tileObject->GetComponent<engine::EdgeCollider2D>(), nullptr);
    auto* edge = Fg(0, 0).collider.Get();
    ASSERT_NE(edge, nullptr);
    // An edge collider is an open chain, so closing a four-cornered outline takes a fifth point.
    EXPECT_EQ(edge->pointCount(), 5);
    EXPECT_TRUE(edge->enabled());                // dirt is solid
    EXPECT_FALSE(Fg(1, 0).collider->enabled());  // air is not
    EXPECT_NE(tile->GetComponent<DropShadow>(), nullptr);
    EXPECT_EQ(Fg(1, 0).tileObject->GetComponent<DropShadow>(), nullptr);

    // The damaged stone gets its crack during loading, but generating makes no break feedback.
    ASSERT_EQ(wm->breakingAnimations.size(), 1u);
    EXPECT_EQ(wm->breakingAnimations[0].blockPosition, Vector2(0, 1));
    EXPECT_EQ(CountNamed("BlockBurstFragment"), 4);
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(effects.empty());

    // The texts are compared letter for letter and in order, so this also pins the order of the
    // load steps.
    const std::vector<std::string> expected{"Loading... (Got World Data 1/6)",
                                            "Loading... (Loaded Background & UI OBjects' Data 2/6)",
                                            "Loading... (Loaded Signs Data 3/6)",
                                            "Loading... (Loaded World Data 4/6)",
                                            "Loading... (Loaded World Background Data 5/6)",
                                            "Loading... (Loaded World Foreground Data 6/6)"};
    EXPECT_EQ(screens.statuses, expected);
    EXPECT_FALSE(screens.loadingShown);
    EXPECT_FALSE(screens.mainMenuShown);
    EXPECT_FALSE(screens.enterInteractable);
    EXPECT_EQ(camera->backgroundColor, engine::Color::FromBytes(0x80, 0xC0, 0xFF));
}

TEST_F(WorldLoadingTest, SignEntriesKeepOnlyTheTextAfterTheLastCaret) {
    WorldMessage m;
    m.width = 10;
    m.height = 10;
    // The position comes from the first two numbers. In "5:7:a^b^c" the last caret leaves "c";
    // without a caret the whole entry, coordinates included, becomes the text.
    m.signs = "|4:7:^Hello|5:7:a^b^c|1:2:NoCaret";
    auto p = Encode(m);
    ClientHandle::GetWorldData(p);
    ASSERT_EQ(wm->signs.size(), 3u);
    EXPECT_EQ(wm->signs.at(Vector2(4, 7)), "Hello");
    EXPECT_EQ(wm->signs.at(Vector2(5, 7)), "c");
    EXPECT_EQ(wm->signs.at(Vector2(1, 2)), "1:2:NoCaret");
}

TEST_F(WorldLoadingTest, ClaimButtonFollowsTheWorldValue) {
    const struct {
        int value;
        bool shown;
        std::string label;
    } cases[] = {{0, false, ""}, {250, true, "Claim for 250 <sprite=0>"}};
    for (const auto& c : cases) {
        // False on the first round, so only later rounds leave a world. This keeps each case a
        // fresh load.
        if (wm->worldDataFilled) Reply(1);
        WorldMessage m;
        m.value = c.value;
        m.owner = "someone";
        auto p = Encode(m);
        ClientHandle::GetWorldData(p);
        EXPECT_EQ(screens.claimShown, c.shown) << c.value;
        EXPECT_EQ(screens.claimLabel, c.label) << c.value;
        EXPECT_EQ(wm->worldValue, c.value);
        EXPECT_EQ(wm->ownerName, "someone");
    }
}

TEST_F(WorldLoadingTest, BorderOfAHundredBySixtyWorld) {
    // Added before the load, because it is the load that gives the confiner its area.
    auto* confiner = camera->gameObject()->AddComponent<engine::CameraConfiner>();
    WorldMessage m;
    m.width = 100;
    m.height = 60;
    auto p = Encode(m);
    ClientHandle::GetWorldData(p);
    // Tiles are centred on whole numbers, so the border runs half a unit outside the first and
    // last centre: from -0.5 to 100 - 0.5 = 99.5 across and to 60 - 0.5 = 59.5 up.
    const std::vector<Vector2> corners{{-0.5f, -0.5f}, {99.5f, -0.5f}, {99.5f, 59.5f}, {-0.5f, 59.5f}};
    EXPECT_EQ(wm->worldBorder->GetPath(0), corners);
    // The polygon path closes itself, but the edge needs its first corner repeated at the end.
    auto loop = corners;
    loop.push_back(corners.front());
    EXPECT_EQ(wm->worldEdge->points(), loop);
    ASSERT_TRUE(confiner->hasArea());
    EXPECT_EQ(confiner->area().xMin(), -0.5f);
    EXPECT_EQ(confiner->area().yMax(), 59.5f);
}

TEST_F(WorldLoadingTest, SizesThatCannotBeBuiltAreRefusedWithALogLine) {
    // Besides zero and negative sides, these catch products that do not fit: 65536 * 65536 is
    // 2^32, which would wrap to 0 in 32 bits. 2000 * 1000 fits in an int but is above the cell
    // limit.
    const std::pair<int, int> sizes[] = {{0, 5},       {5, 0},         {-3, 5},     {5, -1},
                                         {INT_MAX, 2}, {65536, 65536}, {2000, 1000}};
    for (auto [w, h] : sizes) {
        // Cleared each round, so that the line found belongs to this size and not to an earlier
        // one.
        scene.log.Clear();
        WorldMessage m;
        m.width = w;
        m.height = h;
        auto p = Encode(m);
        ClientHandle::GetWorldData(p);
        EXPECT_TRUE(scene.log.Contains("refused")) << w << "x" << h;
        EXPECT_EQ(wm->worldLayers[0], nullptr);
        EXPECT_TRUE(screens.loadingShown);  // the loading screen stays up
        EXPECT_EQ(CountNamed("Block"), 0);
    }
    // A value means refusal. 1024 * 1024 = 1048576 cells still pass, and one more row is too many.
    EXPECT_FALSE(WorldData::CheckSize(1024, 1024).has_value());
    EXPECT_TRUE(WorldData::CheckSize(1024, 1025).has_value());
}

TEST_F(WorldLoadingTest, ShortTileListLeavesTheRestEmpty) {
    WorldMessage m;
    // Two entries for six cells: the load ends normally, and the four cells without an entry stay
    // air.
    m.foreground = "|5:100|6:100";
    auto p = Encode(m);
    ClientHandle::GetWorldData(p);
    EXPECT_EQ(Fg(0, 0).id, ids::dirt);
    EXPECT_EQ(Fg(1, 0).id, ids::stone);
    EXPECT_EQ(Fg(2, 1).id, 0);
    EXPECT_FALSE(screens.loadingShown);
}

TEST_F(WorldLoadingTest, FailuresEndTheLoadKeepingWhatWasBuilt) {
    // A negative builtDirt marks cases that fail on the signs, before any tile layer exists. The
    // tile cases keep what came before the bad entry: 9999 is outside the 800 items, so two dirt
    // tiles stand and the fourth entry is not reached. Seven entries for six cells fill all six
    // and then fail.
    const struct {
        const char* what;
        std::string foreground;
        std::string signs;
        int builtDirt;     // foreground tiles set before the failure
        size_t signsKept;  // signs stored before the failure
    } cases[] = {
        {"item outside the catalog", "|5:100|5:100|9999:1|5:100", "|1:1:^a", 2, 1},
        {"entry that does not parse", "|5:100|x:1", "", 1, 0},
        {"more entries than tiles", "|5:100|5:100|5:100|5:100|5:100|5:100|5:100", "", 6, 0},
        {"sign listed twice", "|5:100", "|1:1:^a|1:1:^b", -1, 1},
        {"sign coordinate that does not parse", "|5:100", "|2:0:^ok|one:1:^a|2:1:^late", -1, 1},
    };
    for (const auto& c : cases) {
        if (wm->worldDataFilled) Reply(1);
        scene.Step();
        WorldMessage m;
        m.foreground = c.foreground;
        m.signs = c.signs;
        auto p = Encode(m);
        EXPECT_ANY_THROW(ClientHandle::GetWorldData(p)) << c.what;
        EXPECT_TRUE(screens.loadingShown) << c.what;
        // The flag is set even though the load failed, so the next round leaves this half-built
        // world through Reply(1) before it loads again.
        EXPECT_TRUE(wm->worldDataFilled) << c.what;
        EXPECT_EQ(wm->signs.size(), c.signsKept) << c.what;
        if (c.builtDirt < 0) {
            EXPECT_EQ(wm->worldLayers[0], nullptr) << c.what;  // failed before the tiles
            continue;
        }
        int dirt = 0;
        // Each comparison adds 1 for a dirt cell and 0 for another.
        for (const auto& cell : wm->worldLayers[0]->cells)
            dirt += cell.id == ids::dirt;
        EXPECT_EQ(dirt, c.builtDirt) << c.what;
    }
}

TEST_F(WorldLoadingTest, DataThatDoesNotDecompressEndsTheLoad) {
    // Written by hand because Encode compresses both layers itself and so cannot carry text that
    // is not compressed data.
    Packet p;
    p.Write(std::string("W"));
    p.Write(int32_t{3});
    p.Write(int32_t{2});
    p.Write(int32_t{4});
    p.Write(int32_t{4});
    p.Write(std::string_view("!!!!"));
    p.ToArray();
    EXPECT_ANY_THROW(ClientHandle::GetWorldData(p));
    EXPECT_TRUE(screens.loadingShown);
    EXPECT_EQ(wm->worldLayers[0], nullptr);
}

TEST_F(WorldLoadingTest, ColourThatDoesNotParseGivesTransparentBlack) {
    WorldMessage m;
    // Unlike a bad tile or sign, a bad colour does not throw; the camera gets a colour with all
    // four parts 0.
    m.colour = "skyblue";
    auto p = Encode(m);
    ClientHandle::GetWorldData(p);
    EXPECT_EQ(camera->backgroundColor, engine::Color(0, 0, 0, 0));
    EXPECT_FALSE(screens.loadingShown);  // loading goes on
}

TEST_F(WorldLoadingTest, IconListsInTheMessageReachTheirTiles) {
    WorldMessage m;
    // The three tiles stand side by side at x = 0, 1 and 2, and each list names one of them.
    m.foreground = "|556:100|562:100|589:100";
    m.vending = {{Vector2(0, 0), 5}};
    m.display = {{Vector2(1, 0), 6}};
    m.collector = {{Vector2(2, 0), 9}};
    auto p = Encode(m);
    ClientHandle::GetWorldData(p);
    const struct {
        int x;
        const char* child;
        int item;
    } expected[] = {{0, "VendingIcon", 5}, {1, "DisplayIcon", 6}, {2, "BlockCollectorIcon", 9}};
    for (const auto& e : expected) {
        // An icon is a child of its tile, found by name, so the tile has to exist before the icon
        // lists are applied.
        engine::Transform* icon = Fg(e.x, 0).tileObject->transform()->Find(e.child);
        ASSERT_NE(icon, nullptr) << e.child;
        EXPECT_EQ(icon->gameObject()->GetComponent<engine::SpriteRenderer>()->sprite(),
                  gm->blockSprites[e.item]);
    }
}

TEST_F(WorldLoadingTest, NegativeIconCountListsNothingAndTheLoadGoesOn) {
    // Made once, outside the loop, so both managers have to go on working after each leave and
    // reload.
    auto* grid = engine::GameObject::Create("PutGrid")->AddComponent<PutGridManager>();
    auto* cameras = engine::GameObject::Create("CameraManager")->AddComponent<CameraManager>();
    const char* children[] = {"VendingIcon", "DisplayIcon", "BlockCollectorIcon"};
    for (size_t negative = 0; negative < 3; ++negative) {
        if (wm->worldDataFilled) Reply(1);
        scene.Step();
        int loaded = 0;
        const engine::Connection heard = WorldFlow::WorldLoaded().Connect([&] { ++loaded; });
        WorldMessage m;
        // The fifth entry, item 4, lands at (1, 1) and is the tile the camera has to follow.
        m.foreground = "|556:100|562:100|589:100|0:0|4:100";
        m.vending = {{Vector2(0, 0), 5}};
        m.display = {{Vector2(1, 0), 6}};
        m.collector = {{Vector2(2, 0), 9}};
        // The list with the negative count still carries no entries on the wire.
        (negative == 0 ? m.vending : negative == 1 ? m.display : m.collector).clear();
        // With -7 the reader must take no entries and go on with the next field. If it lost its
        // place, the other lists would be wrong, which the icon check below would show.
        m.iconCounts[negative] = -7;
        auto p = Encode(m);
        ASSERT_NO_THROW(ClientHandle::GetWorldData(p)) << children[negative];
        // Here k is the list's index and also the x of its tile, so only the tile of the negative
        // list may lack an icon.
        for (size_t k = 0; k < 3; ++k) {
            engine::Transform* icon = Fg(static_cast<int>(k), 0).tileObject->transform()->Find(children[k]);
            EXPECT_EQ(icon != nullptr, k != negative)
                << children[k] << " with list " << negative << " negative";
        }
        // The counter is new each round, so 1 means that this load was announced once.
        EXPECT_EQ(loaded, 1) << negative;
        EXPECT_FALSE(grid->grids.empty()) << negative;
        ASSERT_NE(cameras->follow.Get(), nullptr);
        EXPECT_EQ(cameras->follow->follow(), Fg(1, 1).tileObject->transform()) << "the spawn door";
        EXPECT_FALSE(screens.loadingShown);
    }
}

TEST_F(WorldLoadingTest, WorldDataWhileAWorldIsShownReplacesTheOldWorld) {
    WorldMessage first;
    first.signs = "|1:1:^old";
    // The second dirt, at 90 of 100, leaves a crack, and both dirt tiles cast shadows. The next
    // load, with no leave in between, has to remove all of these.
    first.foreground = "|5:100|5:90";
    auto p1 = Encode(first);
    ClientHandle::GetWorldData(p1);
    scene.Step();
    WorldMessage second;
    second.name = "SECOND";
    second.signs = "|1:1:^new";
    second.foreground = "|6:100";
    auto p2 = Encode(second);
    ClientHandle::GetWorldData(p2);  // the old sign at (1, 1) must not make this fail
    scene.Step();
    EXPECT_EQ(wm->worldName, "SECOND");
    EXPECT_EQ(wm->signs.size(), 1u);
    EXPECT_EQ(wm->signs.at(Vector2(1, 1)), "new");
    // Six and not twelve, since the old tiles are gone. The single stone explains the one shadow.
    EXPECT_EQ(CountNamed("Block"), 6);
    EXPECT_EQ(CountNamed("Shadow"), 1);
    EXPECT_EQ(gm->dropShadows.size(), 1u);
    EXPECT_TRUE(wm->breakingAnimations.empty());
    EXPECT_EQ(CountNamed("Animation"), 0);
}

TEST(WorldDataTest, TileListParsing) {
    EXPECT_TRUE(WorldData::ParseTileList("", 10).empty());
    // Text before the first bar is dropped, so a string without a bar gives no entries. The same
    // rule skips "junk" below.
    EXPECT_TRUE(WorldData::ParseTileList("ignored", 10).empty());
    const auto entries = WorldData::ParseTileList("junk|5:100|0:-3", 10);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 5);
    EXPECT_EQ(entries[0].health, 100);
    // A negative health is accepted as it stands; the parser checks the form of the number, not
    // its range in the game.
    EXPECT_EQ(entries[1].health, -3);
    // In turn: no colon, no health, no id, characters after the number, an empty entry after the
    // last bar, and an id too large for 32 bits.
    for (const char* bad : {"|5", "|5:", "|:5", "|5:1x", "|5:1|", "|99999999999:1"})
        EXPECT_ANY_THROW(WorldData::ParseTileList(bad, 10)) << bad;
    // The second argument is the most entries allowed, so two entries with a limit of 1 throw
    // instead of being cut short.
    EXPECT_ANY_THROW(WorldData::ParseTileList("|1:1|1:1", 1));
}

}  // namespace
}  // namespace tessera::test
