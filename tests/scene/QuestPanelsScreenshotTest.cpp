// The quest giver, NPC trader, seed station and event world panels drawn
// offscreen at two window sizes: each stays inside the window, the block
// panels stay clear of the open inventory panel, and the NPC card the
// player cannot pay for is drawn dimmer than the one it can.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "WorldScreenshotFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "inventory/InventoryManager.h"
#include "panels/EventWorldPanel.h"
#include "panels/NPCTradeUI.h"
#include "panels/QuestUI.h"
#include "panels/SeedStationUI.h"
#include "protocol/Compress.h"

namespace tessera::test {
namespace {

// Finds panels by comparing frames: whatever changed between two shots is taken as the panel's
// box, so a panel is measured by what was really drawn.
class QuestPanelsScreenshot : public WorldScreenshot {
protected:
    // Replaces a server inventory message: the entries are written as JSON, compressed and handed
    // to the handler. The packet carries no identifier, so the handler's first read meets the item
    // text.
    static void Hold(const std::vector<std::pair<int, int>>& entries) {
        std::string json = "{\"maxSlots\": 200, \"items\": [";
        // The separator is left out before the first entry, so {7, 1} and {8, 1} become two
        // objects with one comma between them.
        for (size_t i = 0; i < entries.size(); ++i)
            json += (i ? ", " : "") + std::string("{\"id\": ") + std::to_string(entries[i].first) +
                    ", \"quantity\": " + std::to_string(entries[i].second) + "}";
        json += "]}";
        Packet p;
        p.Write(Compress::CompressString(json));
        p.Write(Compress::CompressString("{}"));
        p.ToArray();
        ClientHandle::GetInventoryData(p);
    }
    // The mean brightness of a box of the frame.
    static double Brightness(const Pixels& p, const Box& b) {
        // Adds the three channels, so the mean runs from 0 to 765. The box is clamped to the
        // frame, and one with no pixels inside gives 0 instead of a division by zero.
        double sum = 0;
        int n = 0;
        for (int y = std::max(0, b.y0); y < std::min(p.height, b.y1); ++y)
            for (int x = std::max(0, b.x0); x < std::min(p.width, b.x1); ++x, ++n)
                sum += p.At(x, y)[0] + p.At(x, y)[1] + p.At(x, y)[2];
        return n ? sum / n : 0;
    }
    void ExpectInWindow(const Box& b) const {
        // Leaves only this helper on failure; the calling test goes on. The limits below are
        // strict, so a panel touching the window edge fails too.
        ASSERT_LT(b.x0, b.x1) << "nothing was drawn";
        EXPECT_GT(b.x0, 0);
        EXPECT_GT(b.y0, 0);
        EXPECT_LT(b.x1, width);
        EXPECT_LT(b.y1, height);
    }
    // The output-pixel box of a rectangle of the interface.
    Box BoxOf(const engine::GameObject* go) const {
        engine::Vector2 c[4];
        engine::RectTransform::Of(go)->GetWorldCorners(c);
        const engine::Canvas* canvas = ui->GetComponent<engine::Canvas>();
        const engine::Vector2 lo = canvas->CanvasToScreenPoint(c[0]), hi = canvas->CanvasToScreenPoint(c[2]);
        return {static_cast<int>(lo.x), static_cast<int>(height - hi.y), static_cast<int>(hi.x),
                static_cast<int>(height - lo.y)};
    }
};

TEST_P(QuestPanelsScreenshot, ThePanelsSitInsideTheWindowBesideTheInventory) {
    Players::SpawnPlayer(1, "me", 1, "NL", {20.0f, 8.0f}, {1, 1}, {0.6f, 0.95f}, {}, "", 1);
    // Player and items are set up before the first shot, so they do not show up as changes in the
    // later comparisons.
    Hold({{7, 1}, {8, 1}, {671, 60}, {668, 500}, {560, 30}, {167, 2}});
    engine::GameObject* toggle = engine::GameObject::Find("Inventory Button");
    ASSERT_NE(toggle, nullptr);
    const Pixels bare = Shot("quest_panels_bare");
    toggle->GetComponent<engine::Button>()->onClick.Invoke();
    const Pixels before = Shot("quest_panels_inventory");
    const Box inventory = Changed(bare, before);
    // An empty box would make the overlap checks below meaningless.
    ASSERT_LT(inventory.x0, inventory.x1) << "the inventory panel was not drawn";

    struct Case {
        const char* name;
        std::function<void()> open, close;
        // False for the event world panel, which is held only to the window limits.
        bool besideInventory;
    };
    const std::vector<Case> cases = {
        {"quest_delivery",
         [] {
             // The panel is opened before its data arrives. The numbers 5 and 20 agree with the
             // progress written in the text.
             QuestUI::instance->OpenPanel();
             Packet p;
             p.Write(int32_t{0});
             p.Write(
                 std::string("Bring 20 Dirt to the quest block.\nProgress: 5/20\nReward: 25 Harvest Coin"));
             p.Write(int32_t{5});
             p.Write(int32_t{20});
             p.Write(true);
             p.ToArray();
             ClientHandle::QuestData(p);
         },
         [] { QuestUI::instance->ClosePanel(); }, true},
        {"npc_trader", [] { NPCTradeUI::instance->OpenPanel(); }, [] { NPCTradeUI::instance->ClosePanel(); },
         true},
        {"seed_station", [] { SeedStationUI::instance->OpenPanel(); },
         [] { SeedStationUI::instance->ClosePanel(); }, true},
        {"event_world", [] { EventWorldPanel::instance->OpenPanel(); },
         [] { EventWorldPanel::instance->ClosePanel(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        const Pixels shown = Shot(c.name);
        // Compared with the shot that already has the inventory open, so only the new panel
        // differs.
        const Box panel = Changed(before, shown);
        ExpectInWindow(panel);
        if (c.besideInventory) {
            EXPECT_FALSE(Overlap(panel, inventory)) << "covers the inventory panel";
        }
        // Converted to a string because comparing two char pointers would compare addresses.
        if (std::string(c.name) == "npc_trader") {
            // Harvester cannot be paid for, Horse Head can: the first card is dimmer.
            const auto& cards = NPCTradeUI::instance->spawnedCards;
            // Guards the fixed indexes 0 and 2 used next.
            ASSERT_EQ(cards.size(), 3u);
            EXPECT_LT(Brightness(shown, BoxOf(cards[0].Get())), Brightness(shown, BoxOf(cards[2].Get())));
            EXPECT_TRUE(Inside(BoxOf(cards[2].Get()), panel)) << "the last card is clipped";
        }
        // Each case needs the screen back as it was in the inventory shot, or the next difference
        // would include this panel as well.
        c.close();
    }
}

// Without a name generator the two sizes show up as /0 and /1 in the test names.
INSTANTIATE_TEST_SUITE_P(WindowSizes, QuestPanelsScreenshot,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

}  // namespace
}  // namespace tessera::test
