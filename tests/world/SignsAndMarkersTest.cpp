/*
 * Checks signs, tile icons, reach markers, name tags and the placement grid by sending
 * ClientHandle messages or calling the managers, then reading the resulting maps and scene
 * objects. Sign texts and usable blocks feed SignToolTip, which turns those near the local player
 * into overlays when a frame runs, so the marker tests step the scene between a change and its
 * check. The usable-block positions are kept up to date from edits and compared here with a scan
 * of the whole grid. The placement grid follows the player in the same frame-driven way.
 */
#include <iterator>
#include <limits>
#include <random>
#include <set>

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "world/PutGridManager.h"
#include "world/RainbowStripper.h"
#include "world/SignToolTip.h"
#include "world/WorldFixture.h"

namespace tessera::test {
namespace {

using engine::Vector2;

class SignsTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        BuildWorld(20, 20);
        // Set before the step, so that the first frame already sees a filled world.
        wm->worldDataFilled = true;
        scene.Step();
    }
    // Mode 0 adds, 1 removes and 2 replaces; other values are ignored. The text is written even
    // for a removal, so the layout stays the same for each mode.
    static Packet Sign(Vector2 p, const std::string& text, int mode) {
        Packet packet;
        packet.Write(p);
        packet.Write(text);
        packet.Write(static_cast<int32_t>(mode));
        packet.ToArray();
        return packet;
    }
    void Send(Vector2 p, const std::string& text, int mode) {
        auto packet = Sign(p, text, mode);
        ClientHandle::SignData(packet);
    }
};

TEST_F(SignsTest, SignMessagesAddRemoveAndReplace) {
    Send({3, 4}, "hello", 0);
    EXPECT_EQ(wm->signs.at(Vector2(3, 4)), "hello");
    Send({3, 4}, "again", 0);  // adding over a text sets it
    EXPECT_EQ(wm->signs.at(Vector2(3, 4)), "again");
    Send({5, 5}, "fresh", 2);  // replace without a sign adds it
    EXPECT_EQ(wm->signs.at(Vector2(5, 5)), "fresh");
    Send({3, 4}, "", 1);
    EXPECT_EQ(wm->signs.count(Vector2(3, 4)), 0u);
    // NaN is not equal even to itself, so it cannot serve as a position key. The final size of 1
    // shows that this message was dropped.
    Send({std::numeric_limits<float>::quiet_NaN(), 5}, "nan", 0);
    Send({5, 5}, "ignored", 7);
    EXPECT_EQ(wm->signs.at(Vector2(5, 5)), "fresh");
    EXPECT_EQ(wm->signs.size(), 1u);
}

TEST_F(SignsTest, IconsAppearOnTheirTileAndHideForItemZero) {
    // The world is 20 wide, so x = 25 and x = -1 lie off either side and must create nothing.
    wm->SetVendingIcon({25, 3}, 5);
    wm->SetVendingIcon({-1, 3}, 5);
    EXPECT_EQ(CountNamed("VendingIcon"), 0);

    wm->SetVendingIcon({4.7f, 3.2f}, 5);  // truncated to (4, 3)
    engine::Transform* icon = Fg(4, 3).tileObject->transform()->Find("VendingIcon");
    ASSERT_NE(icon, nullptr);
    // The icon is a child of the tile object, so its offset and scale are relative to the tile.
    EXPECT_EQ(icon->localPosition(), engine::Vector3(0, 0.1f, 0));
    EXPECT_EQ(icon->localScale(), engine::Vector3(0.5f, 0.5f, 1));
    auto* sr = icon->gameObject()->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(sr->sortingOrder, 10);
    EXPECT_EQ(sr->sprite(), gm->blockSprites[5]);
    // Item 0 only deactivates the icon. The object survives, which is why the pointers taken above
    // stay usable and the next call can show it again with a new sprite.
    wm->SetVendingIcon({4, 3}, 0);
    EXPECT_FALSE(icon->gameObject()->activeSelf());
    wm->SetVendingIcon({4, 3}, 9);
    EXPECT_TRUE(icon->gameObject()->activeSelf());
    EXPECT_EQ(sr->sprite(), gm->blockSprites[9]);
    EXPECT_EQ(CountNamed("VendingIcon"), 1);  // reused

    wm->SetDisplayIcon({1, 1}, 6);
    wm->SetBlockCollectorIcon({2, 1}, 6);
    EXPECT_EQ(Fg(1, 1).tileObject->transform()->Find("DisplayIcon")->localScale(),
              engine::Vector3(0.75f, 0.75f, 1));
    EXPECT_EQ(Fg(2, 1).tileObject->transform()->Find("BlockCollectorIcon")->localScale(),
              engine::Vector3(0.35f, 0.35f, 1));

    // The same icon through the network path: the message carries the position, then the item id.
    Packet p;
    p.Write(Vector2(6, 6));
    p.Write(int32_t{7});
    p.ToArray();
    ClientHandle::VendingMachineIcon(p);
    EXPECT_NE(Fg(6, 6).tileObject->transform()->Find("VendingIcon"), nullptr);
}

TEST_F(SignsTest, IconsAndTilesAreReskinnedWhenTheAtlasArrivesLate) {
    // A second game manager state: the catalog is there, the atlas is not.
    gm->blockSprites.clear();
    // Item textures are cleared along with the sprite table, because InitializeTextures has to
    // fill both.
    for (auto& item : gm->items)
        item.texture = nullptr;
    Reply(1);
    scene.Step();
    // The entries run along row 0, so id 5 lands on (0, 0) and the second entry on (1, 0), the
    // water tile checked below.
    BuildWorld(4, 4, "|5:100|23:100|428:100");
    wm->SetVendingIcon({0, 0}, 6);
    EXPECT_EQ(SpriteOf(Fg(0, 0)), nullptr);
    // This call itself must reskin existing tiles and icons: no frame runs before the checks on
    // the tiles and the vending icon.
    gm->InitializeTextures(engine::Texture::Create(32 * 32, 32 * 26));
    EXPECT_EQ(SpriteOf(Fg(0, 0)), gm->blockSprites[5]);
    EXPECT_EQ(SpriteOf(Fg(3, 3)), gm->blockSprites[0]);
    EXPECT_EQ(gm->items[5].texture, gm->blockSprites[5]);
    auto* icon = Fg(0, 0).tileObject->transform()->Find("VendingIcon")->gameObject();
    EXPECT_EQ(icon->GetComponent<engine::SpriteRenderer>()->sprite(), gm->blockSprites[6]);
    scene.Step();
    EXPECT_NE(SpriteOf(Fg(1, 0)), nullptr);  // the water animation picks its sprite up
    EXPECT_EQ(Fg(1, 0)
                  .tileObject->transform()
                  ->Find("WaterOverlay")
                  ->gameObject()
                  ->GetComponent<engine::SpriteRenderer>()
                  ->sprite(),
              gm->blockSprites[ids::water]);
}

// A marker needs a local player, the wrench as the selected item and a target within reach. SetUp
// provides the first two, and each test places the player with At, which also runs the frame that
// updates the overlays.
class ReachMarkerTest : public SignsTest {
protected:
    void SetUp() override {
        SignsTest::SetUp();
        tips = engine::GameObject::Create("SignToolTip")->AddComponent<SignToolTip>();
        player = engine::GameObject::Create("Player");
        LocalPlayer::Set(player);
        wm->currentBlockToPlaceID = ids::wrench;
    }
    void At(float x, float y) {
        player->transform()->SetPosition({x, y, 0});
        scene.Step();
    }
    // An entry alone is not enough: the object it refers to must still exist.
    bool Marked(Vector2 p) {
        auto it = tips->overlays.find(p);
        return it != tips->overlays.end() && it->second;
    }
    SignToolTip* tips = nullptr;
    engine::GameObject* player = nullptr;
};

TEST_F(ReachMarkerTest, SignWithinReachGetsAMarker) {
    wm->signs[Vector2(10, 10)] = "hi";
    // The reach is 4 tiles inclusive: 14.0 - 10 = 4.0 is marked, while 14.01 below is just too
    // far.
    At(14.0f, 10.0f);
    ASSERT_TRUE(Marked({10, 10}));
    engine::GameObject* marker = tips->overlays.at(Vector2(10, 10)).Get();
    // Searching backwards from index 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(marker->name.rfind("SignOverlay_", 0), 0u);
    auto* sr = marker->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(sr->sprite(), gm->blockSprites[ids::wrench]);
    EXPECT_FLOAT_EQ(sr->color.a, 0.6f);
    EXPECT_EQ(sr->sortingOrder, 8);
    At(14.01f, 10.0f);
    EXPECT_FALSE(Marked({10, 10}));
    EXPECT_TRUE(tips->overlays.empty());
    // The overlay entry is gone in the frame of the move; the object is counted one frame later,
    // once its destruction has gone through.
    scene.Step();
    EXPECT_EQ(CountNamed(marker ? "SignOverlay_(10.00, 10.00)" : ""), 0);
}

TEST_F(ReachMarkerTest, UsableBlocksGetMarkersOthersDoNot) {
    for (auto [id, x] : {std::pair{ids::crafting, 5}, {ids::npc, 6}, {ids::lureBox, 7}, {ids::vending, 8}}) {
        auto p = Edit(id, 100, Vector2(static_cast<float>(x), 5), 0);
        ClientHandle::EditWorldData(p);
    }
    // The four blocks are 1.5, 0.5, 0.5 and 1.5 tiles away, all within reach, so only the block id
    // can decide which are marked.
    At(6.5f, 5.0f);
    EXPECT_TRUE(Marked({5, 5}));
    EXPECT_FALSE(Marked({6, 5}));
    EXPECT_FALSE(Marked({7, 5}));
    EXPECT_TRUE(Marked({8, 5}));
    // The block goes: its marker goes with the next frame.
    auto p = Edit(ids::air, 0, Vector2(5, 5), 0);
    ClientHandle::EditWorldData(p);
    scene.Step();
    EXPECT_FALSE(Marked({5, 5}));
    // Selecting another item clears every marker at once.
    wm->currentBlockToPlaceID = ids::fist;
    scene.Step();
    EXPECT_TRUE(tips->overlays.empty());
}

// The usable-block positions a whole-grid scan finds, row by row.
std::set<Vector2, PositionLess> ScanForUsableBlocks(const WorldManager& wm) {
    std::set<Vector2, PositionLess> out;
    for (int y = 0; y < wm.worldHeight; ++y) {
        for (int x = 0; x < wm.worldWidth; ++x) {
            // Only layer 0 counts, so a usable block placed on layer 1 must not appear in the set.
            if (SignToolTip::interactableBlockIDs.count(wm.GetBlock(0, x, y)->id) != 0)
                out.insert({static_cast<float>(x), static_cast<float>(y)});
        }
    }
    return out;
}

TEST_F(ReachMarkerTest, UsableBlockPositionsFollowEveryEditAsAWholeScanWould) {
    // Long enough to outrun the edit log more than once.
    std::mt19937 random(7);
    const int kinds[] = {ids::air, ids::dirt, ids::crafting, ids::vending, 554, ids::npc, ids::door};
    // The generator has a fixed seed and each draw is its own statement, so the order of draws is
    // fixed and a failure names an edit that can be reproduced.
    for (int i = 0; i < 9000; ++i) {
        const int id = kinds[random() % std::size(kinds)];
        const auto x = static_cast<float>(random() % 20);
        const auto y = static_cast<float>(random() % 20);
        // About one edit in four goes to layer 1, which must leave the positions alone.
        const int layer = random() % 4 == 0 ? 1 : 0;
        auto p = Edit(id, 100, Vector2(x, y), layer);
        ClientHandle::EditWorldData(p);
        // A scan reads all 400 tiles, so it runs only on every 97th edit and on each of the last
        // 99.
        if (i % 97 == 0 || i > 8900) {
            ASSERT_EQ(tips->interactableBlockPositions, ScanForUsableBlocks(*wm)) << "after edit " << i;
        }
    }
    // Guards against the comparisons having passed merely because both sets were empty.
    ASSERT_FALSE(tips->interactableBlockPositions.empty());

    // A changed id set is read in full.
    const std::set<int> kept = SignToolTip::interactableBlockIDs;
    // The id set is static and outlives this test, so the copy is put back below. The check in
    // between is an EXPECT, which lets the restore run even when it fails.
    SignToolTip::interactableBlockIDs.insert(ids::npc);
    // No block has been edited since the last refresh, so the refresh has to notice the changed id
    // set itself.
    tips->RefreshBlockCollectors();
    EXPECT_EQ(tips->interactableBlockPositions, ScanForUsableBlocks(*wm));
    SignToolTip::interactableBlockIDs = kept;
    tips->RefreshBlockCollectors();
    EXPECT_EQ(tips->interactableBlockPositions, ScanForUsableBlocks(*wm));

    // Edits made without a refresh are caught up by the next one.
    for (int x = 0; x < 20; ++x)
        wm->EditBlockData(ids::crafting, 100, 0, Vector2(static_cast<float>(x), 19), false, -1);
    // The twenty blocks on row 19 were written directly to the world data. This single message at
    // (0, 0) triggers the refresh that must pick them up as well.
    auto p = Edit(ids::dirt, 100, Vector2(0, 0), 0);
    ClientHandle::EditWorldData(p);
    EXPECT_EQ(tips->interactableBlockPositions, ScanForUsableBlocks(*wm));

    // A new world starts over, even one of the same size.
    BuildWorld(20, 20);
    tips->RefreshBlockCollectors();
    // The crafting blocks on row 19 would still be listed here if anything carried over from the
    // old world.
    EXPECT_TRUE(tips->interactableBlockPositions.empty());
    auto q = Edit(ids::crafting, 100, Vector2(3, 4), 0);
    ClientHandle::EditWorldData(q);
    EXPECT_EQ(tips->interactableBlockPositions, (std::set<Vector2, PositionLess>{{3, 4}}));
    wm->DestroyTiles();
    wm->ResetWorldState();
    // With the tiles destroyed and the state reset, the refresh must still work and drop (3, 4).
    tips->RefreshBlockCollectors();
    EXPECT_TRUE(tips->interactableBlockPositions.empty());
}

TEST_F(ReachMarkerTest, MarkersPulseAroundTheirScale) {
    wm->signs[Vector2(3, 3)] = "x";
    At(3, 3);
    // The player stands on the sign and does not move, so the marker outlives the loop and a raw
    // pointer is enough.
    engine::GameObject* marker = tips->overlays.at(Vector2(3, 3)).Get();
    // Both start outside the possible range, so the first sample replaces them.
    float lo = 10, hi = 0;
    for (int i = 0; i < 240; ++i) {  // four seconds: more than one period of sin(2t)
        scene.Step();
        lo = std::min(lo, marker->transform()->localScale().x);
        hi = std::max(hi, marker->transform()->localScale().x);
    }
    // The scale swings between 0.475 and 0.525. The tolerance allows for frames that miss the
    // exact peak, yet is well below the swing of 0.025.
    EXPECT_NEAR(lo, 0.5f * 0.95f, 0.005f);
    EXPECT_NEAR(hi, 0.5f * 1.05f, 0.005f);
}

TEST(RainbowTest, TagsAreRemovedFromTheShownName) {
    // Tags are removed one by one rather than in pairs, so the unclosed one at the end goes too.
    // Other markup is kept, as the next check shows.
    EXPECT_EQ(RainbowStripper::CleanRainbowTags("<rainbow>Al</rainbow>ice<rainbow>"), "Alice");
    EXPECT_EQ(StripRainbowDisplay::StripRainbowTags("<b>Bob</b>"), "<b>Bob</b>");

    TestScene scene;
    auto* label = engine::GameObject::Create("Label");
    auto* text = label->AddComponent<engine::Text>();
    text->SetText("before");
    auto* stripper = label->AddComponent<RainbowStripper>();
    // The name is set after the component is added but before the first frame, and that frame
    // replaces the text "before".
    stripper->username = "<rainbow>Zed</rainbow>";
    auto* other = engine::GameObject::Create("Other");
    auto* otherText = other->AddComponent<engine::Text>();
    otherText->SetText("kept");
    other->AddComponent<RainbowStripper>();  // no user name: the text stays
    auto* display = engine::GameObject::Create("Display");
    auto* displayText = display->AddComponent<engine::Text>();
    display->AddComponent<StripRainbowDisplay>()->username = "<rainbow>Amy</rainbow>";
    scene.Step();
    EXPECT_EQ(text->text(), "Zed");
    EXPECT_EQ(otherText->text(), "kept");
    EXPECT_EQ(displayText->text(), "Amy");
}

// The player stands off the tile centres, at (10.2, 10.4), so that rounding to the anchor tile is
// exercised. No markers exist until a test calls CreateGrid.
class PutGridTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        BuildWorld(20, 20);
        grid = gm->gameObject()->AddComponent<PutGridManager>();
        player = engine::GameObject::Create("Player");
        player->transform()->SetPosition({10.2f, 10.4f, 0});
        LocalPlayer::Set(player);
    }
    PutGridManager* grid = nullptr;
    engine::GameObject* player = nullptr;
};

TEST_F(PutGridTest, SevenBySevenGridCoversOffsetsMinusThreeToThree) {
    grid->CreateGrid(7);
    ASSERT_EQ(grid->grids.size(), 49u);
    // The set drops repeated offsets and sorts by x, then y, so its first and last elements are
    // opposite corners of the grid.
    std::set<std::pair<int, int>> offsets;
    for (const auto& g : grid->grids)
        offsets.insert({g.offsetX, g.offsetY});
    EXPECT_EQ(offsets.size(), 49u);
    EXPECT_EQ(*offsets.begin(), std::make_pair(-3, -3));
    EXPECT_EQ(*offsets.rbegin(), std::make_pair(3, 3));
    // Anchor (floor(10.2 + 0.5), floor(10.4 + 0.5)) = (10, 10).
    EXPECT_EQ(grid->grids.front().grid->transform()->position(), engine::Vector3(7, 7, 0));
    EXPECT_EQ(grid->grids.front().grid->GetComponent<engine::SpriteRenderer>()->sortingOrder, 10);
}

TEST_F(PutGridTest, MarkersHideOverBlocksAndFollowThePlayer) {
    grid->CreateGrid(7);
    grid->SetGridOn();
    auto p = Edit(ids::dirt, 100, Vector2(11, 10), 0);
    ClientHandle::EditWorldData(p);
    scene.Step();
    // Returns null for an offset outside the grid; the calls here stay within -3 to 3.
    auto markerAt = [&](int ox, int oy) -> engine::GameObject* {
        for (const auto& g : grid->grids)
            if (g.offsetX == ox && g.offsetY == oy) return g.grid.Get();
        return nullptr;
    };
    // The anchor is (10, 10), so offset (1, 0) is tile (11, 10), where the dirt was placed.
    EXPECT_FALSE(markerAt(1, 0)->activeSelf());
    EXPECT_TRUE(markerAt(0, 0)->activeSelf());
    auto clear = Edit(ids::air, 0, Vector2(11, 10), 0);
    ClientHandle::EditWorldData(clear);
    scene.Step();
    EXPECT_TRUE(markerAt(1, 0)->activeSelf());

    grid->SetGridOff();
    scene.Step();
    EXPECT_FALSE(markerAt(0, 0)->activeSelf());

    // Near the world's edge: markers outside keep their last visibility.
    grid->SetGridOn();
    // The anchor becomes x = floor(0.1 + 0.5) = 0, which puts the marker with offset -3 at x = -3,
    // outside the world. It still moves with the player.
    player->transform()->SetPosition({0.1f, 10.0f, 0});
    scene.Step();
    EXPECT_TRUE(markerAt(-3, 0)->activeSelf());  // shown by SetGridOn, outside the world since
    EXPECT_EQ(markerAt(-3, 0)->transform()->position().x, -3.0f);
    grid->SetGridOff();
    scene.Step();
    EXPECT_FALSE(markerAt(-3, 0)->activeSelf());  // hidden by SetGridOff itself
    // Switched on by hand to tell the two cases apart: a frame that also handled markers outside
    // the world would hide this one again.
    markerAt(-3, 0)->SetActive(true);
    scene.Step();
    EXPECT_TRUE(markerAt(-3, 0)->activeSelf());  // the frame leaves it alone
    EXPECT_FALSE(markerAt(0, 0)->activeSelf());
}

TEST_F(PutGridTest, NewMarkersStayHiddenUntilTheGridIsOn) {
    // Near the left edge some markers lie outside the world, where the frame
    // never touches their visibility: they must not start out shown.
    player->transform()->SetPosition({0.1f, 10.0f, 0});
    grid->CreateGrid(7);
    scene.Step();
    for (const auto& g : grid->grids)
        EXPECT_FALSE(g.grid->activeSelf()) << g.offsetX << "," << g.offsetY;
    grid->DestroyGrid();
    // Called while no markers exist, so the manager has to remember the state and CreateGrid has
    // to apply it. The checks below run without a frame, so the markers must be shown from the
    // moment they are made.
    grid->SetGridOn();
    grid->CreateGrid(7);
    for (const auto& g : grid->grids)
        EXPECT_TRUE(g.grid->activeSelf()) << g.offsetX << "," << g.offsetY;
}

}  // namespace
}  // namespace tessera::test
