// The five container panels drawn offscreen at two window sizes beside the
// open inventory panel, in each of their views with long but real contents:
// every panel stays inside the window and clear of the inventory panel, and
// every text fits its box.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "WorldScreenshotFixture.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "panels/BlockCollectorUI.h"
#include "panels/DisplayBlockUI.h"
#include "panels/DonationBoxUI.h"
#include "panels/SmokehouseUI.h"
#include "panels/StorageBoxUI.h"
#include "players/InputPanels.h"
#include "players/Players.h"
#include "world/WorldFlow.h"

namespace tessera::test {
namespace {

// Every panel is opened at this tile and its data is delivered for the same tile, so the values a
// view passes belong to the block that was opened.
constexpr engine::Vector2 kTile{1, 1};
constexpr int kDirt = 1, kStone = 2, kGrass = 5, kBass = 255, kSmokedBass = 267;

// One row of the table the test loops over. The loop opens the block, runs fill on the open panel,
// and asks panel for the object whose texts are measured. Two rows may share a block: the donation
// box and the block collector each appear twice, with a different fill. The name ends up in the
// shot's file name and in the failure trace.
struct View {
    const char* name;
    int block;
    // Fills the open panel with the state to draw.
    std::function<void()> fill;
    // The panel's root object.
    std::function<engine::GameObject*()> panel;
};

class ContainerScreenshot : public WorldScreenshot {
protected:
    // Runs the frames an animation needs, drawing only the last one.
    void Settle(int frames) {
        // With no output set, the first frames advance the animation without the cost of drawing.
        // The device is put back before the last step, so the shot read afterwards holds that
        // final frame: Settle(30) runs 29 undrawn frames and one drawn.
        engine::RenderSystem::SetOutput(nullptr);
        scene.Step(frames - 1);
        engine::RenderSystem::SetOutput(device.get());
        scene.Step(1);
    }
    // Every shown text of the panel, each checked to fit its rectangle.
    static void ExpectTextsFit(engine::GameObject* panel) {
        const std::vector<engine::Text*> texts = panel->GetComponentsInChildren<engine::Text>();
        int checked = 0;
        for (engine::Text* t : texts) {
            // Hidden and empty texts are left out of the count, so a panel that shows no text at
            // all fails the check at the end instead of passing with nothing measured.
            if (!t->gameObject()->activeInHierarchy() || t->text().empty()) continue;
            const engine::Rect r = t->rectTransform()->rect();
            const bool wrap = t->enableWordWrapping;
            // Wrapping is switched off so that the preferred width is that of the whole text on
            // its own lines. With wrapping on, a long text could fold to the width of its box and
            // hide that it is too long. The old setting goes back afterwards, because these are
            // the live texts of the panel.
            t->enableWordWrapping = false;
            EXPECT_LE(t->preferredWidth(), r.width + 0.5f) << '"' << t->text() << "\" is wider than its box";
            EXPECT_LE(t->preferredHeight(), r.height + 0.5f)
                << '"' << t->text() << "\" is taller than its box";
            t->enableWordWrapping = wrap;
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
};

TEST_P(ContainerScreenshot, EachViewSitsBesideTheInventoryWithEveryTextInsideItsBox) {
    Players::SpawnPlayer(1, "me", 1, "NL", {20.0f, 8.0f}, {1, 1}, {0.6f, 0.95f}, {}, "", 1);
    engine::GameObject* toggle = engine::GameObject::Find("Inventory Button");
    ASSERT_NE(toggle, nullptr);
    const Pixels bare = Shot("containers_bare");
    // The inventory is opened through its button and stays open for the whole test. The difference
    // between the two shots gives its box, and the second shot is then the baseline against which
    // each container panel is found.
    toggle->GetComponent<engine::Button>()->onClick.Invoke();
    const Pixels closed = Shot("containers_closed");
    const Box inventory = Changed(bare, closed);
    ASSERT_LT(inventory.x0, inventory.x1) << "the inventory panel was not drawn";

    StorageBoxUI& storage = *StorageBoxUI::instance;
    DonationBoxUI& donation = *DonationBoxUI::instance;
    DisplayBlockUI& display = *DisplayBlockUI::instance;
    BlockCollectorUI& collector = *BlockCollectorUI::instance;
    SmokehouseUI& smokehouse = *SmokehouseUI::instance;
    // The values are chosen to be long or to mix filled and empty slots, since these strain the
    // layout. In the last view the time left is 99 * 3600 + 59 * 60 + 59 = 359999 seconds, one
    // second short of 100 hours.
    const std::vector<View> views = {
        {"storage", StorageBoxUI::kStorageBoxBlockID,
         [&] {
             // The two lists run in parallel: slot one holds 999999 of the first item, slot two is
             // empty with item 0 and quantity 0.
             storage.OnDataReceived(kTile, "owner", {kDirt, 0, kStone, kGrass, 0}, {999999, 0, 12, 1, 0});
         },
         [&] { return storage.storagePanel.Get(); }},
        {"donation_owner", DonationBoxUI::kDonationBoxBlockID,
         [&] {
             // Items, quantities and donor names share one index, and the empty third slot has an
             // empty name. Twenty W's or M's make a very wide name in a proportional font.
             donation.OnDataReceived(
                 kTile, "owner", {kDirt, kStone, 0, kGrass, kBass}, {250, 3, 0, 999999, 1},
                 {"WWWWWWWWWWWWWWWWWWWW", "bob", "", "ann", "MMMMMMMMMMMMMMMMMMMM"}, true);
         },
         [&] { return donation.donationPanel.Get(); }},
        {"donation_donor", DonationBoxUI::kDonationBoxBlockID,
         [&] {
             donation.OnDataReceived(kTile, "owner", {}, {}, {}, false);
             donation.OnItemSelected(kStone);
             // The largest signed 32-bit value, ten digits long.
             donation.quantityInput->SetText("2147483647");
         },
         [&] { return donation.donationPanel.Get(); }},
        {"display", DisplayBlockUI::kDisplayBlockID, [&] { display.OnDataReceived(kTile, kSmokedBass, 1); },
         [&] { return display.displayPanel.Get(); }},
        {"collector_add", BlockCollectorUI::kBlockCollectorBlockID,
         [&] {
             collector.OnDataReceived(kTile, 0, 0);
             collector.OnItemSelected(kGrass);
         },
         [&] { return collector.collectorPanel.Get(); }},
        {"collector_info", BlockCollectorUI::kBlockCollectorBlockID,
         [&] { collector.OnDataReceived(kTile, kStone, 10000); },
         [&] { return collector.collectorPanel.Get(); }},
        {"smokehouse_add", SmokehouseUI::kSmokehouseBlockID,
         [&] {
             smokehouse.OnFishSelected(kBass);
             smokehouse.quantityInput->SetText("999999");
         },
         [&] { return smokehouse.smokehousePanel.Get(); }},
        {"smokehouse_cooking", SmokehouseUI::kSmokehouseBlockID,
         [&] { smokehouse.OnDataReceived(kTile, kBass, 3, 99 * 3600 + 59 * 60 + 59); },
         [&] { return smokehouse.smokehousePanel.Get(); }},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        // A panel that does not open ends the test here, before fill writes into it.
        ASSERT_TRUE(InputPanels::Open(v.block, static_cast<int>(kTile.x), static_cast<int>(kTile.y)));
        v.fill();
        Settle(30);
        const Pixels shown = SaveShot(*device, std::string("container_") + v.name, width, height);
        // The inventory looks the same in both shots, so only the container panel is left in the
        // difference.
        const Box panel = Changed(closed, shown);
        ASSERT_LT(panel.x0, panel.x1) << "the panel was not drawn";
        EXPECT_GT(panel.x0, 0);
        EXPECT_GT(panel.y0, 0);
        EXPECT_LT(panel.x1, width);
        EXPECT_LT(panel.y1, height);
        EXPECT_FALSE(Overlap(panel, inventory)) << "covers the inventory panel";
        // This reads the live text objects, not the picture, so it has to come before the panel is
        // closed.
        ExpectTextsFit(v.panel());
        // The next view starts from a closed panel.
        WorldFlow::CloseAllStructureUIs();
        // The closing animation must be over before the next view, or remains of this panel would
        // count as part of the next one's box.
        Settle(20);
        EXPECT_FALSE(v.panel()->activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ContainerScreenshot,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

}  // namespace
}  // namespace tessera::test
