/*
 * Follows the inventory from server message to screen: which slots get built, what the quickbar
 * shows, which item is selected and where the selection frame sits. A full message rebuilds the
 * slots, a count message changes one item, and a click selects an item unless a waiting panel
 * takes it. These paths meet in a few shared values, namely the slot list, the four quickbar ids,
 * currentBlockToPlaceID and slotToFollow, so most tests check several of them after one action.
 * Destroyed slot objects linger until the next step, which is why some checks come before a step
 * and others after it.
 */
#include <array>
#include <cmath>

#include "InventoryFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "net/ConnectionHooks.h"

namespace tessera::test {
namespace {

using InventoryTest = InventoryFixture;

TEST_F(InventoryTest, ABuildShowsHeldItemsInOrderWithCountsAndSelectsTheFirst) {
    // Set after the atlas was sliced, so the item already has a texture of its own. The icon goes
    // by textureID all the same, and 0 counts as having no cell.
    gm->items[item::prop].textureID = 0;
    SendInventory({{item::fist, 1}, {item::wrench, 1}, {item::dirt, 0}, {item::stone, 12}, {item::prop, 1}});
    EXPECT_EQ(SlotIds(), (std::vector<int>{item::fist, item::wrench, item::stone, item::prop}));
    EXPECT_EQ(CountOf(SlotObject(item::stone)), "12");
    EXPECT_EQ(IconOf(SlotObject(item::stone))->sprite, gm->items[item::stone].texture);
    // An item without an atlas cell shows the block sprite fallback.
    ASSERT_GT(gm->blockSprites.size(), 1u);
    EXPECT_EQ(IconOf(SlotObject(item::prop))->sprite, gm->blockSprites[1]);
    EXPECT_EQ(wm->currentBlockToPlaceID, item::fist);
    EXPECT_EQ(inv->slotToFollow.Get(), SlotObject(item::fist));
    EXPECT_TRUE(inv->indicator->activeSelf());
    EXPECT_TRUE(inv->HasItem(item::stone));
    // Dirt is listed with quantity 0: being listed does not count as being held, and it got no
    // slot above either.
    EXPECT_FALSE(inv->HasItem(item::dirt));
    EXPECT_FALSE(inv->HasItem(999));
}

TEST_F(InventoryTest, AnInventoryOfZerosBuildsNothingButTheQuickbarStillShowsFistAndWrench) {
    // Chosen beforehand so that a build without slots can be seen to leave the selection alone.
    wm->currentBlockToPlaceID = item::wrench;
    SendInventory({{item::dirt, 0}, {item::stone, 0}});
    EXPECT_TRUE(inv->slots.empty());
    EXPECT_EQ(wm->currentBlockToPlaceID, item::wrench);
    for (int q = 0; q < 2; ++q) {
        engine::GameObject* slot = inv->quickbarSlotObjects[q].Get();
        // Fist and wrench are not in the message at all; quickbar slots 0 and 1 show them
        // regardless, without a count.
        EXPECT_EQ(IconOf(slot)->sprite, gm->items[q == 0 ? item::fist : item::wrench].texture);
        EXPECT_EQ(IconOf(slot)->color.a, 1.0f);
        EXPECT_EQ(CountOf(slot), "");
    }
    EXPECT_EQ(IconOf(inv->quickbarSlotObjects[2].Get())->sprite, nullptr);
    EXPECT_TRUE(scene.log.Contains("[Quickbar] Slot 0 | slotObj=Quickbar Slot 0 | itemID=7"));
    EXPECT_TRUE(scene.log.Contains("[Quickbar] Slot 3 | slotObj=Quickbar Slot 3 | itemID=-1"));
}

TEST_F(InventoryTest, ChoosingBlocksFillsTheQuickbarMostRecentFirst) {
    SendInventory({{item::fist, 1}, {item::dirt, 4}, {item::stone, 9}, {item::glass, 2}});
    struct Step {
        int click;
        std::array<int, 4> quickbar;
        int highlight;
    };
    // Slots 0 and 1 are fixed, so blocks share slots 2 and 3. A new block enters at 2 and pushes
    // the older one to 3; choosing the block in 3 swaps the two, and choosing the one in 2 changes
    // nothing. Glass enters while dirt is in 2 and stone in 3, so dirt moves to 3 and stone drops
    // out.
    const Step steps[] = {
        {item::dirt, {7, 8, item::dirt, -1}, 2},
        {item::stone, {7, 8, item::stone, item::dirt}, 2},
        {item::dirt, {7, 8, item::dirt, item::stone}, 2},
        {item::dirt, {7, 8, item::dirt, item::stone}, 2},
        {item::glass, {7, 8, item::glass, item::dirt}, 2},
        // A non-block already in slot 0: only the highlight moves.
        {item::fist, {7, 8, item::glass, item::dirt}, 0},
    };
    // The steps build on one another, so each expected row depends on the clicks before it.
    for (const Step& step : steps) {
        SCOPED_TRACE("click " + std::to_string(step.click));
        Click(SlotObject(step.click));
        EXPECT_EQ(Quickbar(), step.quickbar);
        EXPECT_EQ(Highlighted(), step.highlight);
        EXPECT_EQ(wm->currentBlockToPlaceID, step.click);
        EXPECT_EQ(inv->slotToFollow.Get(), SlotObject(step.click));
    }
    // Quickbar counts come from the inventory; the fixed slots show none.
    EXPECT_EQ(CountOf(inv->quickbarSlotObjects[2].Get()), "2");
    EXPECT_EQ(CountOf(inv->quickbarSlotObjects[3].Get()), "4");
    EXPECT_EQ(CountOf(inv->quickbarSlotObjects[0].Get()), "");
}

// Dirt is clicked in quickbar slot 3 and stays there, whereas a click on its inventory slot would
// have moved it to 2. The frame goes to the item's inventory slot when it has one.
TEST_F(InventoryTest, AQuickbarClickSelectsWithoutReorderingAndFollowsTheInventorySlot) {
    SendInventory({{item::dirt, 4}, {item::stone, 9}});
    Click(SlotObject(item::dirt));
    Click(SlotObject(item::stone));
    Click(inv->quickbarSlotObjects[3].Get());
    EXPECT_EQ(wm->currentBlockToPlaceID, item::dirt);
    EXPECT_EQ(Quickbar(), (std::array<int, 4>{7, 8, item::stone, item::dirt}));
    EXPECT_EQ(Highlighted(), 3);
    EXPECT_EQ(inv->slotToFollow.Get(), SlotObject(item::dirt));
    // The wrench is not in this inventory, so the frame has to follow the quickbar slot itself.
    Click(inv->quickbarSlotObjects[1].Get());
    EXPECT_EQ(wm->currentBlockToPlaceID, item::wrench);
    EXPECT_EQ(inv->slotToFollow.Get(), inv->quickbarSlotObjects[1].Get());
    // The selection frame sits on the slot it follows.
    scene.Step();
    const engine::Vector3 frame = inv->indicator->transform()->position();
    const engine::Vector3 slot = inv->quickbarSlotObjects[1]->transform()->position();
    EXPECT_FLOAT_EQ(frame.x, slot.x);
    EXPECT_FLOAT_EQ(frame.y, slot.y);
}

TEST_F(InventoryTest, ACountChangeToZeroEmptiesTheQuickbarSlotAndRemovesTheInventorySlot) {
    SendInventory({{item::fist, 1}, {item::dirt, 4}, {item::stone, 9}});
    Click(SlotObject(item::stone));
    Click(SlotObject(item::dirt));
    ASSERT_EQ(Quickbar(), (std::array<int, 4>{7, 8, item::dirt, item::stone}));
    // Fetched while the slot can still be found by id. The object is only marked for destruction
    // until the next step, so the pointer stays usable for the check below.
    engine::GameObject* dirtSlot = SlotObject(item::dirt);
    SendCount(item::dirt, 0);
    // The emptied place becomes -1 and stone keeps slot 3; the blocks do not close up.
    EXPECT_EQ(Quickbar(), (std::array<int, 4>{7, 8, -1, item::stone}));
    EXPECT_EQ(SlotIds(), (std::vector<int>{item::fist, item::stone}));
    EXPECT_TRUE(dirtSlot->IsPendingDestroy());
    EXPECT_EQ(IconOf(inv->quickbarSlotObjects[2].Get())->sprite, nullptr);
    // Dirt was the selected item, so the selection moves to the first slot still held.
    EXPECT_EQ(wm->currentBlockToPlaceID, item::fist);
    // A plain change rewrites the count in place.
    SendCount(item::stone, 3);
    EXPECT_EQ(CountOf(SlotObject(item::stone)), "3");
    EXPECT_EQ(CountOf(inv->quickbarSlotObjects[3].Get()), "3");
}

TEST_F(InventoryTest, EmptyingTheFirstSlotSelectsWhatIsStillHeld) {
    struct Case {
        std::vector<std::pair<int, int>> inventory;
        int emptied;
        int selected;
    };
    // The first case moves the selection to the next item held. In the second, dirt remains
    // selected as another item goes. In the third nothing is left, so the fist takes over.
    const Case cases[] = {
        {{{item::dirt, 4}, {item::stone, 9}}, item::dirt, item::stone},
        {{{item::dirt, 4}, {item::stone, 9}}, item::stone, item::dirt},
        {{{item::dirt, 4}}, item::dirt, item::fist},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("emptied " + std::to_string(c.emptied));
        // The cases share one scene, so the inventory and its slots are emptied before each new
        // build.
        SendInventory({});
        inv->ClearSlots();
        SendInventory(c.inventory);
        SendCount(c.emptied, 0);
        EXPECT_EQ(wm->currentBlockToPlaceID, c.selected);
        EXPECT_FALSE(inv->FindSlot(c.emptied));
        // The fist has no inventory slot in the last case, so the frame falls back to quickbar
        // slot 0.
        if (InventoryManager::Slot* s = inv->FindSlot(c.selected)) {
            EXPECT_EQ(inv->slotToFollow.Get(), s->slotObject.Get());
        } else {
            EXPECT_EQ(inv->slotToFollow.Get(), inv->quickbarSlotObjects[0].Get());
        }
    }
}

TEST_F(InventoryTest, AnItemThatAppearsGetsItsSlotAtTheThirdPositionAndTheContentStillHoldsEveryRow) {
    std::vector<std::pair<int, int>> entries;
    // Thirty items with a slot each, ids 50 to 79; glass is listed too but with quantity 0, so it
    // starts without one.
    for (int id = 50; id < 80; ++id)
        entries.push_back({id, 1});
    entries.push_back({item::glass, 0});
    SendInventory(entries);
    engine::RectTransform* content = engine::RectTransform::Of(inv->slotsBase.Get());
    const float width = content->rect().width;
    // Slots take 135 units in width. A narrower content would make perRow zero below, and the row
    // count would divide by it.
    ASSERT_GT(width, 135.0f);
    SendCount(item::glass, 5);
    engine::GameObject* glass = SlotObject(item::glass);
    ASSERT_NE(glass, nullptr);
    // The place on screen and the place in the list differ: the new slot is third among its
    // siblings but last in inv->slots.
    EXPECT_EQ(glass->transform()->GetSiblingIndex(), 2);
    EXPECT_EQ(CountOf(glass), "5");
    EXPECT_EQ(inv->slots.back().slotObject.Get(), glass);
    // Every slot, the last row's included, lies inside the scrollable content.
    scene.Step();
    engine::Vector2 box[4];
    // Corner 0 is the lower left one, so comparing its y shows whether a slot hangs out below the
    // content; 0.01 allows for rounding.
    content->GetWorldCorners(box);
    for (const auto& s : inv->slots) {
        engine::Vector2 corners[4];
        engine::RectTransform::Of(s.slotObject.Get())->GetWorldCorners(corners);
        EXPECT_GE(corners[0].y, box[0].y - 0.01f);
    }
    const int perRow = static_cast<int>(width / 135.0f);
    // Part rows count as whole ones, hence the float division. With a width of 1000, 7 slots fit
    // in a row, 31 slots need 5 rows, and the height is 5 * 135 + 120 = 795.
    EXPECT_FLOAT_EQ(content->rect().height, std::ceil(31.0f / static_cast<float>(perRow)) * 135.0f + 120.0f);
    // An id the inventory does not list changes nothing.
    SendCount(999, 5);
    EXPECT_EQ(inv->slots.size(), 31u);
}

TEST_F(InventoryTest, ASecondInventoryMessageReplacesTheSlotsAndKeepsTheSelection) {
    SendInventory({{item::dirt, 4}, {item::stone, 9}});
    Click(SlotObject(item::stone));
    // Kept from before the second message, since SlotObject will then return the replacement.
    engine::GameObject* oldStone = SlotObject(item::stone);
    // Listed in another order, so the old slots' places mean nothing now.
    SendInventory({{item::glass, 1}, {item::dirt, 2}, {item::stone, 8}});
    EXPECT_EQ(SlotIds(), (std::vector<int>{item::glass, item::dirt, item::stone}));
    EXPECT_TRUE(oldStone->IsPendingDestroy());
    scene.Step();
    // Old slots remain children until they are really destroyed, so the count of 3 holds only
    // after the step.
    EXPECT_EQ(inv->slotsBase->transform()->childCount(), 3);
    EXPECT_EQ(CountOf(SlotObject(item::stone)), "8");
    // The selection is kept by item, not by place: stone moves from second to third and stays
    // selected.
    EXPECT_EQ(wm->currentBlockToPlaceID, item::stone);
    EXPECT_EQ(inv->slotToFollow.Get(), SlotObject(item::stone));

    // A selection on the quickbar stays there; one whose item went moves to
    // the first slot, or to the fist when nothing is held.
    Click(inv->quickbarSlotObjects[1].Get());
    // The wrench is not in this message either, but its quickbar slot is fixed, so the selection
    // has no reason to move.
    SendInventory({{item::dirt, 2}});
    EXPECT_EQ(wm->currentBlockToPlaceID, item::wrench);
    Click(SlotObject(item::dirt));
    // Dirt is still listed but no longer held, which counts as gone, so glass in the first slot is
    // selected.
    SendInventory({{item::glass, 3}, {item::dirt, 0}});
    EXPECT_EQ(wm->currentBlockToPlaceID, item::glass);
    SendInventory({{item::glass, 0}});
    EXPECT_EQ(wm->currentBlockToPlaceID, item::fist);
    EXPECT_EQ(inv->slotToFollow.Get(), inv->quickbarSlotObjects[0].Get());
}

TEST_F(InventoryTest, AWaitingPanelTakesTheClickAndTheSelectionStays) {
    SendInventory({{item::dirt, 4}, {item::stone, 9}});
    Click(SlotObject(item::dirt));
    // The panels read these flags through references, so the test can make one start or stop
    // waiting without joining it again.
    bool craftingShown = true, storageAdding = false;
    std::vector<std::pair<std::string, int>> taken;
    engine::Connection crafting =
        ItemPickers::Join(ItemPickers::Panel::Crafting, {[&] { return craftingShown; },
                                                         [&](int id) {
                                                             taken.push_back({"crafting", id});
                                                         }});
    engine::Connection storage =
        ItemPickers::Join(ItemPickers::Panel::StorageBox, {[&] { return storageAdding; },
                                                           [&](int id) {
                                                               taken.push_back({"storage", id});
                                                           }});
    Click(SlotObject(item::stone));
    // The storage box is joined but not waiting, so it is passed over. The panel that takes the
    // click keeps it from both the selection and the quickbar.
    EXPECT_EQ(taken, (std::vector<std::pair<std::string, int>>{{"crafting", item::stone}}));
    EXPECT_EQ(wm->currentBlockToPlaceID, item::dirt);
    EXPECT_EQ(Quickbar()[2], item::dirt);
    // The storage box comes before crafting for a slot of the full build.
    storageAdding = true;
    // Both panels are waiting now, so this click shows which of them is asked first.
    Click(SlotObject(item::stone));
    EXPECT_EQ(taken.back(), (std::pair<std::string, int>{"storage", item::stone}));
    // A slot added by a count change asks crafting first.
    SendInventory({{item::dirt, 4}, {item::stone, 9}, {item::glass, 0}});
    SendCount(item::glass, 2);
    // Both are still waiting, yet crafting wins here. The order depends on how the slot was made,
    // so a change to one path does not carry over to the other.
    Click(SlotObject(item::glass));
    EXPECT_EQ(taken.back(), (std::pair<std::string, int>{"crafting", item::glass}));
    // Once the panels leave, the click selects again.
    crafting.Disconnect();
    storage.Disconnect();
    // craftingShown is still true; the click gets through because the panels have left, not
    // because they stopped waiting.
    Click(SlotObject(item::stone));
    EXPECT_EQ(wm->currentBlockToPlaceID, item::stone);
}

// A trade that is always open and notes each item it is asked about. Install takes over the
// object, so the notes go to a list the test owns, which must outlive the last click.
class RecordingTrade final : public InventoryTrade {
public:
    explicit RecordingTrade(std::vector<int>& opened) : opened_(opened) {}
    bool IsTrading() const override { return true; }
    void OpenAmountDialog(int itemID) override { opened_.push_back(itemID); }

private:
    std::vector<int>& opened_;
};

TEST_F(InventoryTest, WhileATradeIsOpenAClickSelectsAndAsksHowMany) {
    SendInventory({{item::dirt, 4}, {item::stone, 9}});
    std::vector<int> opened;
    InventoryTrade::Install(std::make_unique<RecordingTrade>(opened));
    Click(SlotObject(item::stone));
    // Unlike a waiting panel, an open trade does not swallow the click: the item is selected and
    // the dialog is asked for as well.
    EXPECT_EQ(wm->currentBlockToPlaceID, item::stone);
    EXPECT_EQ(opened, std::vector<int>{item::stone});
    // The quickbar does not open the dialog.
    Click(inv->quickbarSlotObjects[0].Get());
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(InventoryTest, TheSelectedLureIsReportedAndTheGridFollowsBlocks) {
    SendInventory({{item::dirt, 4}, {item::lure, 3}});
    Click(SlotObject(item::lure));
    EXPECT_EQ(inv->GetSelectedLure(), item::lure);
    Click(SlotObject(item::dirt));
    // With a block selected there is no lure to report, even though three are still held, and the
    // answer is -1.
    EXPECT_EQ(inv->GetSelectedLure(), -1);
}

TEST_F(InventoryTest, ALostConnectionDestroysTheSlotsAndTheNextBuildSelectsAgain) {
    SendInventory({{item::dirt, 4}, {item::stone, 9}});
    engine::GameObject* dirt = SlotObject(item::dirt);
    ConnectionHooks::RunCleanup(ConnectionHooks::CleanupStep::DestroyTransient);
    // The list is emptied at once, while the slot objects wait for the next step to disappear.
    EXPECT_TRUE(inv->slots.empty());
    EXPECT_TRUE(dirt->IsPendingDestroy());
    // Dirt was selected before the loss and is missing now, so the new build selects its first
    // slot.
    SendInventory({{item::stone, 9}});
    EXPECT_EQ(SlotIds(), std::vector<int>{item::stone});
    EXPECT_EQ(wm->currentBlockToPlaceID, item::stone);
}

TEST(InventoryJson, DecodesByFieldNameAndToleratesOddEntries) {
    // Four entries give three items. The bare 7 is not an object and is dropped without leaving a
    // gap; an id of the wrong kind and a missing quantity each become 0, and their entries stay.
    const Inventory inv = Inventory::FromJson(
        R"({"items": [{"quantity": 3, "id": 5}, 7, {"id": "x", "quantity": 2}, {"id": 9}], "maxSlots": 40})");
    EXPECT_EQ(inv.maxSlots, 40);
    ASSERT_EQ(inv.items.size(), 3u);
    EXPECT_EQ(inv.items[0].id, 5);
    EXPECT_EQ(inv.items[0].quantity, 3);
    EXPECT_EQ(inv.items[1].id, 0);
    EXPECT_EQ(inv.items[2].quantity, 0);
    // An array is valid JSON, but the top level has to be an object; this failure and unparsable
    // text raise the same exception type.
    EXPECT_THROW(Inventory::FromJson("[1, 2]"), std::runtime_error);
    EXPECT_THROW(Inventory::FromJson("not json"), std::runtime_error);
}

}  // namespace
}  // namespace tessera::test

namespace tessera::test {
namespace {

TEST_F(InventoryFixture, TheSelectionFrameShowsOnlyWhileTheSlotItFollowsIsShown) {
    SendInventory({{item::dirt, 4}});
    // The three parents above a slot are the scrolled content, the view around it and the panel.
    // Another layer in that tree would make this pick the wrong object.
    engine::GameObject* panel =
        SlotObject(item::dirt)->transform()->parent()->parent()->parent()->gameObject();
    auto* frame = inv->indicator->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(frame, nullptr);
    panel->SetActive(false);
    scene.Step();
    // The frame is hidden through its alpha, which is updated during a step, so each change to the
    // panel needs one before the check.
    EXPECT_EQ(frame->alpha, 0.0f);
    panel->SetActive(true);
    scene.Step();
    EXPECT_EQ(frame->alpha, 1.0f);
    // A quickbar slot is always shown.
    Click(inv->quickbarSlotObjects[1].Get());
    // The panel is hidden again, but the frame now follows a quickbar slot, which does not depend
    // on it.
    panel->SetActive(false);
    scene.Step();
    EXPECT_EQ(frame->alpha, 1.0f);
}

TEST_F(InventoryFixture, TheSelectionFrameHidesWhileItsSlotIsScrolledOutOfTheView) {
    std::vector<std::pair<int, int>> many;
    // Forty items, ids 10 to 49, so that the content has rows to scroll and item 10 is in the
    // first of them.
    for (int id = 10; id < 50; ++id)
        many.emplace_back(id, 2);
    SendInventory(many);
    engine::GameObject* first = SlotObject(10);
    ASSERT_NE(first, nullptr);
    Click(first);
    engine::Transform* content = first->transform()->parent();
    engine::GameObject* panel = content->parent()->parent()->gameObject();
    panel->SetActive(true);
    scene.Step(30);
    auto* frame = inv->indicator->GetComponent<engine::CanvasGroup>();
    auto* rt = engine::RectTransform::Of(content->gameObject());
    // Starts unscrolled with the frame visible, moves the content by 600 so that the first row
    // leaves the view, then moves it back. The last pair shows that a hidden frame returns by
    // itself, without another click.
    for (const auto& [offset, alpha] : {std::pair{0.0f, 1.0f}, {600.0f, 0.0f}, {0.0f, 1.0f}}) {
        rt->SetAnchoredPosition({0.0f, offset});
        scene.Step();
        EXPECT_EQ(frame->alpha, alpha) << "scrolled " << offset;
    }
}

}  // namespace
}  // namespace tessera::test
