// The five container panels in the game's real scene, against a scripted
// server that records what the client asks: each panel's views and texts from
// the state messages, the checks before a request, the requests themselves,
// the inventory's picked-item routing and the closing paths.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "PanelFixture.h"
#include "engine/ui/InputField.h"
#include "net/ClientSend.h"
#include "net/ConnectionHooks.h"
#include "panels/BlockCollectorUI.h"
#include "panels/DisplayBlockUI.h"
#include "panels/DonationBoxUI.h"
#include "panels/SmokehouseUI.h"
#include "panels/StorageBoxUI.h"
#include "players/InputPanels.h"
#include "protocol/ClientPackets.h"
#include "ui/TemplateViews.h"
#include "world/WorldFlow.h"

namespace tessera::test {
namespace {

using Request = PanelRequest;

// The panels are opened on kTile. Messages for kOtherTile check that an open panel ignores its
// neighbour's state. Both lie inside the 20 x 10 world of FillWorld.
constexpr engine::Vector2 kTile{12, 7};
constexpr engine::Vector2 kOtherTile{13, 7};

class ContainerPanelsTest : public PanelFixture {
protected:
    // The panel requests the client sent since connecting, in order.
    std::vector<Request> Requests() const {
        // Both ends of each id range count. Other traffic is left out, so it cannot upset the
        // counts the tests expect. A new panel message with an id outside these ranges would go
        // unseen here until a range is widened.
        return RequestsWhere([](int32_t id) {
            return (id >= 60 && id <= 64) || (id >= 70 && id <= 75) || (id >= 82 && id <= 85);
        });
    }
    // Keeps the sending order and any duplicates, so a size of 1 proves that a request went out
    // exactly once. The tests call Flush first, so that what the client has sent is there to be
    // read.
    std::vector<Request> RequestsOf(ClientPackets id) const {
        std::vector<Request> out;
        for (const Request& r : Requests())
            if (r.id == static_cast<int32_t>(id)) out.push_back(r);
        return out;
    }
    // An icon counts as pictured only with a sprite and full opacity. The reference is tested
    // first because the other two checks go through it.
    static bool Pictured(const engine::Ref<engine::Image>& icon) {
        return icon.Get() && icon->sprite != nullptr && icon->color.a == 1.0f;
    }
    // Goes through the lookup by block id instead of calling a panel directly, so the link from
    // block to panel is tested as well.
    void Open(int blockID) {
        ASSERT_TRUE(InputPanels::Open(blockID, static_cast<int>(kTile.x), static_cast<int>(kTile.y)));
    }

    // A 20 x 10 world of stone, so every tile has an object to carry an icon.
    void FillWorld() {
        std::string fg;
        // Adds one entry for each of the 200 tiles, each starting with its own separator.
        for (int i = 0; i < 20 * 10; ++i)
            fg += "|2:100";
        wm->SetWorldData(fg, "", 20, 10);
        // Set by hand, because the data was handed straight to the world manager.
        wm->worldDataFilled = true;
    }
    // Call FillWorld first: the icons hang below a tile's object, and that object has to exist. A
    // missing cell or object is reported as a failure and gives a null result.
    engine::Transform* TileObject(engine::Vector2 tile) {
        WorldManager::Block* cell = wm->GetBlock(0, static_cast<int>(tile.x), static_cast<int>(tile.y));
        EXPECT_NE(cell, nullptr);
        EXPECT_TRUE(cell && cell->tileObject);
        return cell && cell->tileObject ? cell->tileObject->transform() : nullptr;
    }
    // The state messages of the two blocks whose icons show in the world,
    // through their handlers.
    static void SendCollectorData(engine::Vector2 tile, int itemID, int quantity) {
        SendIconState(ClientHandle::BlockCollectorData, tile, itemID, quantity);
    }
    static void SendDisplayData(engine::Vector2 tile, int itemID, int quantity) {
        SendIconState(ClientHandle::DisplayBlockData, tile, itemID, quantity);
    }
    // The handler reads the fields in the order they are written here: tile, item, quantity. An
    // item of 0 with a quantity of 0 stands for an empty block, which is how the tests clear an
    // icon.
    static void SendIconState(void (*handler)(Packet&), engine::Vector2 tile, int itemID, int quantity) {
        Packet p;
        p.Write(tile);
        // The braces fix the field at 32 bits and refuse a narrowing conversion.
        p.Write(int32_t{itemID});
        p.Write(int32_t{quantity});
        p.ToArray();
        handler(p);
    }
};

TEST_F(ContainerPanelsTest, StorageBoxShowsTheServersSlotsAndCountsTheFilledOnes) {
    StorageBoxUI& box = *StorageBoxUI::instance;
    Open(StorageBoxUI::kStorageBoxBlockID);
    EXPECT_TRUE(box.IsOpen());
    box.OnDataReceived(kTile, "owner", {item::dirt, 0, item::stone, 0, item::glass}, {4, 0, 250, 0, 1});
    // Counts filled slots, not pieces: the three stacks hold 4 + 250 + 1 = 255 items and the text
    // still says 3.
    EXPECT_EQ(box.countText->text(), "Items in the storage box (3/5)");
    const std::array<std::string, 5> counts = {"4", "", "250", "", "1"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(box.slotQuantities[i]->text(), counts[i]);
        EXPECT_EQ(Pictured(box.slotIcons[i]), !counts[i].empty());
        if (counts[i].empty()) {
            // An empty slot's icon must be fully transparent, not merely without a sprite.
            EXPECT_EQ(box.slotIcons[i]->color.a, 0.0f);
        }
    }
    EXPECT_EQ(box.slotIcons[2]->sprite, gm->items[item::stone].texture);

    // Another box's answer changes nothing; an empty answer empties every slot.
    box.OnDataReceived(kOtherTile, "owner", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0});
    EXPECT_EQ(box.countText->text(), "Items in the storage box (3/5)");
    EXPECT_EQ(box.currentItemIDs[0], item::dirt);
    box.OnDataReceived(kTile, "owner", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0});
    EXPECT_EQ(box.countText->text(), "Items in the storage box (0/5)");
    EXPECT_FALSE(Pictured(box.slotIcons[0]));
    Flush();
    const auto asked = RequestsOf(ClientPackets::storageBoxRequest);
    // Opening the panel asks for its state once. None of the three answers that followed led to
    // another request.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].x, kTile.x);
    EXPECT_EQ(asked[0].y, kTile.y);
}

TEST_F(ContainerPanelsTest, StorageBoxRetrieveSendsOneRequestForTheFirstFullSlotPressed) {
    StorageBoxUI& box = *StorageBoxUI::instance;
    Open(StorageBoxUI::kStorageBoxBlockID);
    // Slots 1 and 3 are filled, slots 0, 2 and 4 are empty.
    box.OnDataReceived(kTile, "owner", {0, item::dirt, 0, item::stone, 0}, {0, 3, 0, 9, 0});
    Press(box.slotButtons[3]);  // not retrieving yet: a press does nothing
    Press(box.retrieveButton);
    EXPECT_TRUE(box.isRetrieving);
    Press(box.slotButtons[0]);  // empty: the mode stays
    EXPECT_TRUE(box.isRetrieving);
    Press(box.slotButtons[3]);
    EXPECT_FALSE(box.isRetrieving);
    Press(box.slotButtons[1]);  // the mode is over
    Flush();
    const auto retrieved = RequestsOf(ClientPackets::storageBoxRetrieveItem);
    ASSERT_EQ(retrieved.size(), 1u);
    EXPECT_EQ(retrieved[0].x, kTile.x);
    // The request names the slot by its index, here 3. It carries neither the item nor the
    // quantity of 9 in that slot.
    EXPECT_EQ(retrieved[0].ints, std::vector<int32_t>{3});
}

TEST_F(ContainerPanelsTest, StorageBoxAddTakesTheNextInventoryClickWithoutSelectingIt) {
    StorageBoxUI& box = *StorageBoxUI::instance;
    SendInventory({{item::dirt, 4}, {item::stone, 2}});
    // Selects stone first, so that a dirt click swallowed by the panel can be told from one that
    // changes the selection.
    Click(SlotObject(item::stone));
    Open(StorageBoxUI::kStorageBoxBlockID);
    Press(box.retrieveButton);
    // Pressed while retrieving is still on: the two modes exclude each other and the latest press
    // wins.
    Press(box.addItemButton);
    EXPECT_TRUE(box.isAddingItem);
    EXPECT_FALSE(box.isRetrieving);
    Click(SlotObject(item::dirt));
    EXPECT_FALSE(box.isAddingItem);
    EXPECT_EQ(wm->currentBlockToPlaceID, item::stone);
    Click(SlotObject(item::dirt));  // no longer adding: an ordinary selection
    EXPECT_EQ(wm->currentBlockToPlaceID, item::dirt);
    Flush();
    const auto added = RequestsOf(ClientPackets::storageBoxAddItem);
    // Dirt was clicked twice, but just the first click fell in the adding mode and became a
    // request.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].ints, std::vector<int32_t>{item::dirt});
}

TEST_F(ContainerPanelsTest, BlockCollectorShowsItsCountOutOfTheCapacityAndTheWorldIconFirst) {
    FillWorld();
    BlockCollectorUI& collector = *BlockCollectorUI::instance;
    // The icon follows the message for any collector, with no panel open.
    SendCollectorData(kOtherTile, item::stone, 9);
    engine::Transform* icon = TileObject(kOtherTile)->Find("BlockCollectorIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->gameObject()->activeSelf());

    Open(BlockCollectorUI::kBlockCollectorBlockID);
    // Neither view shows until the state message arrives, since that message decides between them:
    // an item brings the info view, an item of 0 the add view.
    EXPECT_FALSE(Shown(collector.addView));
    EXPECT_FALSE(Shown(collector.infoView));
    SendCollectorData(kTile, item::dirt, 250);
    EXPECT_TRUE(Shown(collector.infoView));
    EXPECT_FALSE(Shown(collector.addView));
    EXPECT_EQ(collector.infoQuantityText->text(), "250/10000");
    EXPECT_EQ(collector.infoIcon->sprite, gm->items[item::dirt].texture);
    SendCollectorData(kOtherTile, 0, 0);  // another collector: the panel stays
    EXPECT_EQ(collector.infoQuantityText->text(), "250/10000");
    // The same message that left the panel alone still hides the world icon of its own tile. The
    // icon is switched off and not removed, so the pointer found earlier stays usable.
    EXPECT_FALSE(icon->gameObject()->activeSelf());
    SendCollectorData(kTile, 0, 0);
    EXPECT_TRUE(Shown(collector.addView));
    EXPECT_FALSE(Shown(collector.infoView));
}

TEST_F(ContainerPanelsTest, BlockCollectorTakesOnlyBlocksAndSeedsAndAsksForOneFirst) {
    BlockCollectorUI& collector = *BlockCollectorUI::instance;
    SendInventory({{item::dirt, 4}, {item::prop, 1}});
    Open(BlockCollectorUI::kBlockCollectorBlockID);
    SendCollectorData(kTile, 0, 0);
    // Nothing is chosen yet, so this press gives a notice and no request. The count of one at the
    // end of the test confirms it.
    Press(collector.operateButton);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Select a block or seed first!"});

    // Each pick needs a new press of the box: a click on an item ends the selecting mode even when
    // the item is refused.
    Press(collector.selectItemBoxButton);
    Click(SlotObject(item::prop));
    EXPECT_FALSE(collector.isSelectingItem);
    EXPECT_EQ(collector.selectedItemID, -1);
    EXPECT_FALSE(Pictured(collector.selectItemIcon));
    EXPECT_EQ(Notices().back(), "You can only collect blocks or seeds!");

    Press(collector.selectItemBoxButton);
    Click(SlotObject(item::dirt));
    EXPECT_TRUE(Pictured(collector.selectItemIcon));
    Press(collector.selectItemBoxButton);
    Click(SlotObject(item::prop));  // refused: the earlier pick stays
    EXPECT_EQ(collector.selectedItemID, item::dirt);
    EXPECT_EQ(collector.selectItemIcon->sprite, gm->items[item::dirt].texture);
    Press(collector.operateButton);
    // The answer switches the panel to its info view, where the collect and clear buttons are
    // pressed next.
    SendCollectorData(kTile, item::dirt, 5);
    Press(collector.collectButton);
    Press(collector.clearButton);
    Flush();
    const auto set = RequestsOf(ClientPackets::blockCollectorSetItem);
    ASSERT_EQ(set.size(), 1u);
    // Only the item id travels; there is no quantity, although the inventory holds 4.
    EXPECT_EQ(set[0].ints, std::vector<int32_t>{item::dirt});
    EXPECT_EQ(RequestsOf(ClientPackets::blockCollectorCollect).size(), 1u);
    EXPECT_EQ(RequestsOf(ClientPackets::blockCollectorClear).size(), 1u);
}

TEST_F(ContainerPanelsTest, SmokehouseTellsTheRemainingTimeInHoursMinutesAndSeconds) {
    struct Case {
        int64_t seconds;
        const char* shown;
    };
    // 3725 is 3600 + 2 * 60 + 5, hence 1h 2m 5s. Hours are not folded into days: three days and 61
    // seconds read 72h 1m 1s. Parts that are zero are still written out.
    const Case cases[] = {
        {3725, "1h 2m 5s"}, {59, "0h 0m 59s"}, {0, "0h 0m 0s"}, {86400 * 3 + 61, "72h 1m 1s"}};
    SmokehouseUI& smokehouse = *SmokehouseUI::instance;
    Open(SmokehouseUI::kSmokehouseBlockID);
    // Unlike the collector, the smokehouse shows a view at once, before any state message has
    // come.
    EXPECT_TRUE(Shown(smokehouse.addFishView));
    EXPECT_FALSE(Shown(smokehouse.cookingView));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The time does not choose the view: with 0 seconds left the cooking view still shows, as
        // long as the other values are not zero. The all-zero message further down brings back the
        // view for adding fish.
        smokehouse.OnDataReceived(kTile, 255, 3, c.seconds);
        EXPECT_TRUE(Shown(smokehouse.cookingView));
        EXPECT_FALSE(Shown(smokehouse.addFishView));
        EXPECT_EQ(
            smokehouse.cookingText->text(),
            std::string("Your fish preparation is still in progress,\nplease come back in ") + c.shown + ".");
    }
    smokehouse.OnDataReceived(kOtherTile, 0, 0, 0);
    EXPECT_TRUE(Shown(smokehouse.cookingView));
    smokehouse.OnDataReceived(kTile, 0, 0, 0);
    EXPECT_TRUE(Shown(smokehouse.addFishView));
    Press(smokehouse.cookingOkayButton);
    // Closing is not checked in the same frame; a second of frames gives it time to finish.
    scene.RunFor(1.0);
    EXPECT_FALSE(smokehouse.IsOpen());
}

TEST_F(ContainerPanelsTest, SmokehouseSendsAFishWithAValidQuantityOnly) {
    SmokehouseUI& smokehouse = *SmokehouseUI::instance;
    SendInventory({{item::dirt, 4}, {item::prop, 7}});
    Open(SmokehouseUI::kSmokehouseBlockID);
    // The quantity is valid here, so the missing fish alone is what stops the request.
    Type(smokehouse.quantityInput, "2");
    Press(smokehouse.addItemButton);  // no fish chosen: nothing at all
    EXPECT_TRUE(Notices().empty());
    Press(smokehouse.selectFishBoxButton);
    Click(SlotObject(item::prop));  // any item may be picked; the server judges
    EXPECT_EQ(smokehouse.selectedFishID, item::prop);
    EXPECT_TRUE(Pictured(smokehouse.selectFishBoxIcon));
    // Covers zero, a negative number, a word, a fraction, an empty field and 2147483648, one more
    // than a signed 32-bit integer can hold. None of the six may lead to a request.
    for (const char* bad : {"0", "-3", "two", "1.5", "", "2147483648"}) {
        Type(smokehouse.quantityInput, bad);
        Press(smokehouse.addItemButton);
    }
    EXPECT_EQ(Notices().size(), 3u);  // the newest few are kept
    EXPECT_EQ(Notices().back(), "Enter a valid quantity!");
    // Spaces around the number are accepted, and the request carries a plain 6.
    Type(smokehouse.quantityInput, " 6 ");
    Press(smokehouse.addItemButton);
    // Sending leaves this panel open, whereas the donation box closes once its request is sent.
    EXPECT_TRUE(smokehouse.IsOpen());
    Flush();
    const auto added = RequestsOf(ClientPackets::smokehouseAddItem);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].x, kTile.x);
    EXPECT_EQ(added[0].ints, (std::vector<int32_t>{item::prop, 6}));
}

TEST_F(ContainerPanelsTest, DonationBoxOwnerSeesExactlyTheFilledGiftsInPlace) {
    DonationBoxUI& box = *DonationBoxUI::instance;
    Open(DonationBoxUI::kDonationBoxBlockID);
    EXPECT_FALSE(Shown(box.donatorView));
    EXPECT_FALSE(Shown(box.ownerView));
    // The three lists run in parallel by slot: slot 1 holds 5 dirt from bob, slot 3 holds 12 stone
    // from ann. The last argument says whether the player owns the box.
    box.OnDataReceived(kTile, "me", {0, item::dirt, 0, item::stone, 0}, {0, 5, 0, 12, 0},
                       {"", "bob", "", "ann", ""}, true);
    EXPECT_TRUE(Shown(box.ownerView));
    EXPECT_FALSE(Shown(box.donatorView));
    // Filled gifts keep their own places and are not moved up to close the gaps.
    const std::array<bool, 5> shown = {false, true, false, true, false};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Shown(box.ownerSlots[i]), shown[i]) << i;
    EXPECT_EQ(box.ownerSlotQuantities[1]->text(), "x5");
    EXPECT_EQ(box.ownerSlotDonors[1]->text(), "From: bob");
    EXPECT_EQ(box.ownerSlotQuantities[3]->text(), "x12");
    EXPECT_EQ(box.ownerSlotDonors[3]->text(), "From: ann");
    EXPECT_EQ(box.ownerSlotIcons[3]->sprite, gm->items[item::stone].texture);
    Press(box.claimButton);
    EXPECT_TRUE(box.IsOpen());

    // The name is the same as before and only the flag has changed, so it is the flag that picks
    // the view. Empty lists are accepted too.
    box.OnDataReceived(kTile, "me", {}, {}, {}, false);
    EXPECT_TRUE(Shown(box.donatorView));
    EXPECT_FALSE(Shown(box.ownerView));
    Flush();
    EXPECT_EQ(RequestsOf(ClientPackets::donationBoxClaim).size(), 1u);
}

TEST_F(ContainerPanelsTest, DonationChecksTheItemBeforeTheQuantityAndClosesOnceSent) {
    DonationBoxUI& box = *DonationBoxUI::instance;
    SendInventory({{item::dirt, 4}});
    Open(DonationBoxUI::kDonationBoxBlockID);
    box.OnDataReceived(kTile, "you", {}, {}, {}, false);
    // Even the valid 3 gets the notice about the item, which shows that the item is checked before
    // the quantity is looked at.
    for (const char* quantity : {"3", "0", "many"}) {
        Type(box.quantityInput, quantity);
        Press(box.donateButton);
        EXPECT_EQ(Notices().back(), "Select an item first!") << quantity;
    }
    Press(box.selectItemBoxButton);
    Click(SlotObject(item::dirt));
    EXPECT_TRUE(Pictured(box.selectItemIcon));
    Type(box.quantityInput, "0");
    Press(box.donateButton);
    EXPECT_EQ(Notices().back(), "Enter a valid quantity!");
    EXPECT_TRUE(box.IsOpen());
    Type(box.quantityInput, "3");
    Press(box.donateButton);
    // The pick is forgotten as soon as the request goes out, before the panel has finished
    // closing.
    EXPECT_EQ(box.selectedItemID, -1);
    scene.RunFor(1.0);
    EXPECT_FALSE(box.IsOpen());
    Flush();
    const auto donated = RequestsOf(ClientPackets::donationBoxDonate);
    // The four refused presses before it sent nothing. The request holds the item first and then
    // the quantity.
    ASSERT_EQ(donated.size(), 1u);
    EXPECT_EQ(donated[0].ints, (std::vector<int32_t>{item::dirt, 3}));

    // A new opening starts with an empty box and input.
    Open(DonationBoxUI::kDonationBoxBlockID);
    EXPECT_FALSE(Pictured(box.selectItemIcon));
    // The 3 typed for the last donation must not come back.
    EXPECT_EQ(box.quantityInput->text(), "");
}

TEST_F(ContainerPanelsTest, DisplayBlockShowsTheDisplayedItemAndSendsOneOfThePick) {
    FillWorld();
    DisplayBlockUI& display = *DisplayBlockUI::instance;
    SendInventory({{item::dirt, 4}, {item::wings, 1}});
    Open(DisplayBlockUI::kDisplayBlockID);
    Press(display.displayButton);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Select an item first!"});
    // The displayed item appears in the same box that later shows the player's own pick.
    SendDisplayData(kTile, item::wings, 1);
    EXPECT_EQ(display.quantityText->text(), "x1");
    EXPECT_EQ(display.selectItemBoxIcon->sprite, gm->items[item::wings].texture);
    engine::Transform* icon = TileObject(kTile)->Find("DisplayIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->gameObject()->activeSelf());
    // Another display block's state must not replace the picture in the open panel.
    SendDisplayData(kOtherTile, item::dirt, 1);
    EXPECT_EQ(display.selectItemBoxIcon->sprite, gm->items[item::wings].texture);

    Press(display.selectItemBoxButton);
    Click(SlotObject(item::dirt));
    // The pick is shown at once, before any request is sent, and covers the picture of the item on
    // display.
    EXPECT_EQ(display.selectItemBoxIcon->sprite, gm->items[item::dirt].texture);
    Press(display.displayButton);
    Press(display.takeBackButton);
    // An empty state clears the picture, the quantity and the icon in the world together.
    SendDisplayData(kTile, 0, 0);
    EXPECT_FALSE(Pictured(display.selectItemBoxIcon));
    EXPECT_EQ(display.quantityText->text(), "");
    EXPECT_FALSE(icon->gameObject()->activeSelf());
    Flush();
    const auto set = RequestsOf(ClientPackets::displayBlockSetItem);
    ASSERT_EQ(set.size(), 1u);
    // The quantity is 1 although the inventory holds 4: a display block takes a single piece.
    EXPECT_EQ(set[0].ints, (std::vector<int32_t>{item::dirt, 1}));
    EXPECT_EQ(RequestsOf(ClientPackets::displayBlockTakeBack).size(), 1u);
}

TEST_F(ContainerPanelsTest, ATappedItemGoesToTheFirstWaitingPanelInTheInventorysOrder) {
    SendInventory({{item::dirt, 4}});
    SmokehouseUI& smokehouse = *SmokehouseUI::instance;
    StorageBoxUI& box = *StorageBoxUI::instance;
    DisplayBlockUI& display = *DisplayBlockUI::instance;
    DonationBoxUI& donation = *DonationBoxUI::instance;
    BlockCollectorUI& collector = *BlockCollectorUI::instance;
    // Raises all five modes at once, without opening a panel, so that only the routing order
    // decides. Each click below is used up by one panel: smokehouse, storage box, display block,
    // donation box, then collector.
    smokehouse.isSelectingFish = box.isAddingItem = display.isSelectingItem = donation.isSelectingItem =
        collector.isSelectingItem = true;
    Click(SlotObject(item::dirt));
    EXPECT_EQ(smokehouse.selectedFishID, item::dirt);
    EXPECT_FALSE(smokehouse.isSelectingFish);
    // The first click went to the smokehouse alone, so the storage box is still waiting.
    EXPECT_TRUE(box.isAddingItem);
    Click(SlotObject(item::dirt));
    EXPECT_FALSE(box.isAddingItem);
    Click(SlotObject(item::dirt));
    EXPECT_EQ(display.selectedItemID, item::dirt);
    EXPECT_EQ(donation.selectedItemID, -1);
    Click(SlotObject(item::dirt));
    EXPECT_EQ(donation.selectedItemID, item::dirt);
    EXPECT_EQ(collector.selectedItemID, -1);
    Click(SlotObject(item::dirt));
    EXPECT_EQ(collector.selectedItemID, item::dirt);
    EXPECT_EQ(wm->currentBlockToPlaceID, item::dirt);  // the first slot, selected by the build
}

TEST_F(ContainerPanelsTest, LeavingTheWorldAndLosingTheConnectionCloseEveryPanelAndItsModes) {
    SmokehouseUI& smokehouse = *SmokehouseUI::instance;
    StorageBoxUI& box = *StorageBoxUI::instance;
    DisplayBlockUI& display = *DisplayBlockUI::instance;
    DonationBoxUI& donation = *DonationBoxUI::instance;
    BlockCollectorUI& collector = *BlockCollectorUI::instance;
    // Both ways out run in one test, so the second round also shows that panels closed by the
    // first can be opened again.
    for (const bool lostConnection : {false, true}) {
        SCOPED_TRACE(lostConnection);
        for (int block : {StorageBoxUI::kStorageBoxBlockID, SmokehouseUI::kSmokehouseBlockID,
                          DisplayBlockUI::kDisplayBlockID, DonationBoxUI::kDonationBoxBlockID,
                          BlockCollectorUI::kBlockCollectorBlockID})
            Open(block);
        scene.RunFor(1.0);
        EXPECT_TRUE(box.IsOpen() && smokehouse.IsOpen() && display.IsOpen() && donation.IsOpen() &&
                    collector.IsOpen());
        // Puts every panel in the middle of a choice, with a mode switched on and, apart from the
        // storage box, an item picked.
        box.isAddingItem = smokehouse.isSelectingFish = display.isSelectingItem = donation.isSelectingItem =
            collector.isSelectingItem = true;
        display.selectedItemID = donation.selectedItemID = collector.selectedItemID =
            smokehouse.selectedFishID = item::dirt;
        // A lost connection closes the panels through the cleanup step registered for it, while
        // leaving a world calls the closing function directly. Both must end in the same state.
        if (lostConnection)
            ConnectionHooks::RunCleanup(ConnectionHooks::CleanupStep::ClosePanels);
        else
            WorldFlow::CloseAllStructureUIs();
        scene.RunFor(1.0);
        // The calls are joined by "or" under EXPECT_FALSE, so a single panel left open fails the
        // check.
        EXPECT_FALSE(box.IsOpen() || smokehouse.IsOpen() || display.IsOpen() || donation.IsOpen() ||
                     collector.IsOpen());
        EXPECT_FALSE(box.isAddingItem || box.isRetrieving || smokehouse.isSelectingFish ||
                     display.isSelectingItem || donation.isSelectingItem || collector.isSelectingItem);
        // -1 means that nothing is picked. A pick that outlived the closing would still be there
        // when the panel is next opened.
        EXPECT_EQ(display.selectedItemID, -1);
        EXPECT_EQ(donation.selectedItemID, -1);
        EXPECT_EQ(collector.selectedItemID, -1);
        EXPECT_EQ(smokehouse.selectedFishID, -1);
    }
}

}  // namespace
}  // namespace tessera::test
