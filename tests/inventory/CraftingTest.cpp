/*
 * Runs the crafting panel inside the full game scene, connected to a scripted server.
 * InputPanels::Open shows the panel, and clicks on inventory slots then go to it in place of
 * changing the selected block. Two differently named items fill its slots, and the craft button
 * turns them into a single chat command, which the tests read back from the frames the server
 * received. The last test runs the manager alone, with none of its buttons or panel assigned.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "InventoryFixture.h"
#include "inventory/CraftingManager.h"
#include "net/ClientSend.h"
#include "net/ConnectionHooks.h"
#include "players/InputPanels.h"
#include "protocol/ClientPackets.h"
#include "world/WorldFlow.h"

namespace tessera::test {
namespace {

class CraftingTest : public InventoryFixture {
protected:
    // The craft command can be observed only at the server's end, so these tests need a live
    // connection.
    bool Connects() const override { return true; }

    CraftingManager& crafting() { return *CraftingManager::instance; }
    // A failed ASSERT here returns from Open alone; the calling test runs on with the failure
    // recorded.
    void Open() {
        ASSERT_TRUE(InputPanels::Open(CraftingManager::kCraftingBlockID, 3, 4));
        ASSERT_TRUE(crafting().IsShown());
    }
    // The chat texts the client sent since connecting.
    std::vector<std::string> ChatTexts() const {
        std::vector<std::string> out;
        for (const Bytes& f : peer.Frames()) {
            // A chat frame is a 4-byte packet id, a 4-byte text length and then the text. Anything
            // under 8 bytes cannot hold both numbers, and reading them would run past the end.
            if (f.size() < 8) continue;
            int32_t id = 0, length = 0;
            std::memcpy(&id, f.data(), 4);
            if (id != static_cast<int32_t>(ClientPackets::sendChatMessage)) continue;
            std::memcpy(&length, f.data() + 4, 4);
            // The negative test must come first, as the cast would turn a negative length into a
            // huge one. "/craft Item5+Item6" has 18 characters, so its frame needs at least 26
            // bytes.
            if (length < 0 || static_cast<size_t>(length) + 8 > f.size()) continue;
            out.emplace_back(reinterpret_cast<const char*>(f.data() + 8), static_cast<size_t>(length));
        }
        return out;
    }
};

// Closing hides the panel without emptying it: dirt is still in slot 1, icon included, when the
// panel opens again.
TEST_F(CraftingTest, TheWrenchOnTheCraftingBlockShowsThePanelAndCloseKeepsTheSlots) {
    ASSERT_NE(CraftingManager::instance, nullptr);
    EXPECT_FALSE(crafting().IsShown());
    SendInventory({{item::dirt, 4}, {item::stone, 2}});
    Open();
    crafting().ToggleCraftingUI();  // a second press never hides it
    EXPECT_TRUE(crafting().IsShown());
    Click(SlotObject(item::dirt));
    crafting().closeButton->onClick.Invoke();
    EXPECT_FALSE(crafting().IsShown());
    EXPECT_EQ(crafting().item1Name, "Item5");
    Open();
    EXPECT_EQ(crafting().item1Name, "Item5");
    EXPECT_TRUE(crafting().slot1Image->enabled());
}

TEST_F(CraftingTest, WhileShownAClickOnlyOffersTheItemAndTheSelectionStays) {
    // Glass is listed with quantity 0, so it has no slot yet. The later count change creates one,
    // which is how a slot of the second kind gets tested.
    SendInventory({{item::dirt, 4}, {item::stone, 2}, {item::glass, 0}});
    Click(SlotObject(item::stone));
    ASSERT_EQ(wm->currentBlockToPlaceID, item::stone);
    Open();
    Click(SlotObject(item::dirt));
    EXPECT_EQ(wm->currentBlockToPlaceID, item::stone);
    EXPECT_EQ(crafting().item1Name, "Item5");
    EXPECT_EQ(crafting().slot1Image->sprite, gm->blockSprites[item::dirt]);
    EXPECT_TRUE(scene.log.Contains("[CraftingManager] Set slot 1 to item Item5"));
    // A slot made by a count change asks the panels in its own order, crafting among them.
    SendCount(item::glass, 3);
    Click(SlotObject(item::glass));
    EXPECT_EQ(wm->currentBlockToPlaceID, item::stone);
    EXPECT_EQ(crafting().item2Name, "Item12");
    // Close keeps the offered items, so the slots are cleared separately; otherwise item1Name
    // would still hold "Item5" at the end. With the panel hidden, the same click on dirt selects
    // it again.
    crafting().Close();
    crafting().ClearSlots();
    Click(SlotObject(item::dirt));
    EXPECT_EQ(wm->currentBlockToPlaceID, item::dirt);
    EXPECT_TRUE(crafting().item1Name.empty());
}

// Clicks in order, with the slots and the last line each sequence must leave.
TEST_F(CraftingTest, PickingFillsTheFirstFreeSlotOnceForEachName) {
    struct Case {
        const char* what;
        std::vector<int> clicks;
        std::string slot1, slot2, line;
    };
    const std::vector<Case> cases = {
        {"same item twice",
         {item::dirt, item::dirt},
         "Item5",
         "",
         "[Crafting] Item Item5 already in a slot."},
        {"two items",
         {item::dirt, item::stone},
         "Item5",
         "Item6",
         "[CraftingManager] Set slot 2 to item Item6"},
        {"same item after the second",
         {item::dirt, item::stone, item::stone},
         "Item5",
         "Item6",
         "[Crafting] Item Item6 already in a slot."},
        {"third item",
         {item::dirt, item::stone, item::glass},
         "Item5",
         "Item6",
         "[Crafting] Both slots already filled."},
        {"same name, other id", {item::dirt, 13}, "Item5", "", "[Crafting] Item Item5 already in a slot."},
    };
    SendInventory({{item::dirt, 4}, {item::stone, 2}, {item::glass, 3}, {13, 1}});
    // Gives id 13 the same name as dirt. Duplicates are recognised by name, so 13 is turned away
    // while dirt is in slot 1, although the ids differ.
    gm->items[13].name = "Item5";
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one panel, so the slots of the case before must go first. The log is
        // cleared after that, which leaves the clicks of this case as the source of its last line.
        crafting().ClearSlots();
        scene.log.Clear();
        for (int id : c.clicks)
            Click(SlotObject(id));
        EXPECT_EQ(crafting().item1Name, c.slot1);
        EXPECT_EQ(crafting().item2Name, c.slot2);
        EXPECT_EQ(crafting().slot2Image->enabled(), !c.slot2.empty());
        ASSERT_FALSE(scene.log.Lines().empty());
        // Looks for the text within the line, so whatever the log puts around it does not matter.
        EXPECT_NE(scene.log.Lines().back().find(c.line), std::string::npos) << scene.log.Lines().back();
    }
}

// Breaks a different part of the catalog for each refusal: a textureID past the sprites, a
// negative one, an entry whose id no longer matches its position, and a sprite that is null
// although its index is valid.
TEST_F(CraftingTest, BadItemDataIsRefusedWithItsWarningAndChangesNothing) {
    gm->items[20].textureID = 100000;
    gm->items[21].textureID = -1;
    gm->items[22].id = 23;
    gm->blockSprites[24] = nullptr;
    // Item 25 borrows the cell emptied above, so its index passes the range check and the null
    // check has to catch it.
    gm->items[25].textureID = 24;
    struct Case {
        int id;
        std::string warning;
    };
    // The catalog holds ids 0 to 299, so 300 is the first one past its end.
    const std::vector<Case> cases = {
        {-1, "[Crafting] Invalid item ID: -1"},
        {300, "[Crafting] Invalid item ID: 300"},
        {22, "[Crafting] No item data found for ID 22"},
        {20, "[Crafting] Invalid sprite index (100000) for item ID 20"},
        {21, "[Crafting] Invalid sprite index (-1) for item ID 21"},
        {25, "[Crafting] Sprite is null for item ID 25 at index 24"},
    };
    Open();
    // Called directly because this test sends no inventory and has no slots to click. With dirt in
    // slot 1, a bad item that got through would show up in slot 2.
    crafting().TryAddItemToSlot(item::dirt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        scene.log.Clear();
        crafting().TryAddItemToSlot(c.id);
        EXPECT_EQ(scene.log.Count(c.warning), 1u);
        EXPECT_EQ(scene.log.Count("[CraftingManager] Set slot"), 0u);
        EXPECT_EQ(crafting().item1Name, "Item5");
        EXPECT_TRUE(crafting().item2Name.empty());
    }
    scene.log.Clear();
    // SetSlotItem does its own checking: an empty name or a null sprite is enough to refuse the
    // pair, with one warning for each call.
    crafting().SetSlotItem(2, "", gm->blockSprites[item::stone]);
    crafting().SetSlotItem(2, "Item6", nullptr);
    EXPECT_EQ(scene.log.Count("[CraftingManager] SetSlotItem received invalid data."), 2u);
    EXPECT_TRUE(crafting().item2Name.empty());
    EXPECT_FALSE(crafting().slot2Image->enabled());
}

TEST_F(CraftingTest, CraftSendsOneCommandOnlyWithTwoItemsAndFreesTheSlots) {
    SendInventory({{item::dirt, 4}, {item::stone, 2}});
    Open();
    crafting().craftButton->onClick.Invoke();
    EXPECT_EQ(crafting().resultText->text(), "Please place two items.");
    Click(SlotObject(item::dirt));
    crafting().craftButton->onClick.Invoke();
    EXPECT_EQ(crafting().resultText->text(), "Please place two items.");
    EXPECT_EQ(crafting().item1Name, "Item5");
    // Without this wait, an empty list could just mean that a command was still on its way.
    Flush();
    EXPECT_TRUE(ChatTexts().empty());

    // Dirt stayed in slot 1 through the refused attempt, so one more item completes the pair.
    Click(SlotObject(item::stone));
    crafting().craftButton->onClick.Invoke();
    Flush();
    EXPECT_EQ(ChatTexts(), std::vector<std::string>{"/craft Item5+Item6"});
    EXPECT_EQ(crafting().resultText->text(), "Trying to craft Item5 + Item6...");
    EXPECT_TRUE(crafting().item1Name.empty());
    EXPECT_TRUE(crafting().item2Name.empty());
    EXPECT_FALSE(crafting().slot1Image->enabled());
    EXPECT_EQ(crafting().slot2Image->sprite, nullptr);
    // Sending empties the slots but leaves the panel open for the next attempt.
    EXPECT_TRUE(crafting().IsShown());
}

TEST_F(CraftingTest, ClearEmptiesBothSlotsAndTheLine) {
    SendInventory({{item::dirt, 4}, {item::stone, 2}});
    Open();
    // Pressed with empty slots so that the result line holds a message; otherwise the check for an
    // empty line would prove nothing.
    crafting().craftButton->onClick.Invoke();
    Click(SlotObject(item::dirt));
    Click(SlotObject(item::stone));
    crafting().clearButton->onClick.Invoke();
    EXPECT_TRUE(crafting().item1Name.empty());
    EXPECT_TRUE(crafting().item2Name.empty());
    EXPECT_FALSE(crafting().slot1Image->enabled());
    EXPECT_FALSE(crafting().slot2Image->enabled());
    EXPECT_EQ(crafting().resultText->text(), "");
    // Stone was in slot 2 before; after clearing, it goes to slot 1, so the slots really count as
    // free.
    Click(SlotObject(item::stone));
    EXPECT_EQ(crafting().item1Name, "Item6");
}

TEST_F(CraftingTest, LeavingTheWorldAndLosingTheConnectionCloseThePanel) {
    Open();
    WorldFlow::CloseAllStructureUIs();
    EXPECT_FALSE(crafting().IsShown());
    // Opened again because a panel that is already closed would pass the second check without the
    // cleanup doing anything.
    Open();
    ConnectionHooks::RunCleanup(ConnectionHooks::CleanupStep::ClosePanels);
    EXPECT_FALSE(crafting().IsShown());
}

// Uses a bare scene, since the fixture would build the complete panel with its buttons assigned.
TEST(CraftingManagerAlone, MissingSceneDataIsReportedAndNothingBreaks) {
    TestScene scene;
    engine::GameObject* go = engine::GameObject::Create("Crafting");
    auto* manager = go->AddComponent<CraftingManager>();
    scene.Step();
    EXPECT_TRUE(scene.log.Contains("Craft button not assigned in CraftingManager."));
    EXPECT_TRUE(scene.log.Contains("Clear button not assigned in CraftingManager."));
    EXPECT_TRUE(scene.log.Contains("Close button not assigned in CraftingManager."));
    manager->ToggleCraftingUI();
    EXPECT_TRUE(scene.log.Contains("Crafting UI not assigned."));
    EXPECT_FALSE(manager->IsShown());
    // Nothing is asserted on these three calls; they must simply get through with no buttons,
    // icons or text assigned.
    manager->OnCraftButtonPressed();
    manager->ClearSlots();
    manager->Close();
    engine::Destroy(go);
    // Destroy takes effect during the step. After it the instance is cleared and the crafting
    // block has no panel left to open, so Open returns false.
    scene.Step();
    EXPECT_EQ(CraftingManager::instance, nullptr);
    EXPECT_FALSE(InputPanels::Open(CraftingManager::kCraftingBlockID, 0, 0));
}

}  // namespace
}  // namespace tessera::test
