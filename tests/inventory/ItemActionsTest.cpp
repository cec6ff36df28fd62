/*
 * Checks the item actions of the inventory at two levels. The first three tests call the static
 * text, parsing and type helpers of ItemActions directly with tables of values and no scene. The
 * fixture tests press buttons in a running scene: the inventory panel leads to the info panel, and
 * from there to the amount dialog, whose confirm button sends a request. Panel changes are read
 * after Settle, and sent frames are read through Requests after Flush.
 */
#include <optional>

#include "InventoryFixture.h"
#include "net/ClientSend.h"
#include "protocol/ClientPackets.h"

namespace tessera::test {
namespace {

// Drop inserts the typed text unparsed, so an empty amount leaves two spaces in the line. Recycle
// has to multiply, so it parses: 3 bricks of rarity 4 give 3 * 4 = 12, while "" and "3x" fall back
// to a line of zeros.
TEST(ItemActionsPreview, LinesFollowTheTitleAndTheAmountAsTyped) {
    Item item;
    item.name = "Brick";
    item.rarity = 4;
    struct Case {
        const char* title;
        const char* amount;
        // nullopt means the title has no preview line, as for "Something".
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {"Drop", "0", "You will drop 0 Brick(s)."},
        {"Drop", "5", "You will drop 5 Brick(s)."},
        {"Trash", "12", "You will trash 12 Brick(s)."},
        {"Recycle", "3", "You will recycle 3 Brick(s) to 12 Gem(s)."},
        {"Recycle", "", "You will recycle 0 Brick(s) to 0 Gems(s)."},
        {"Recycle", "3x", "You will recycle 0 Brick(s) to 0 Gems(s)."},
        {"Trade", "7", "You will trade 7 Brick(s)."},
        {"Drop", "", "You will drop  Brick(s)."},
        {"Something", "3", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " '" + c.amount + "'");
        EXPECT_EQ(ItemActions::PreviewLine(c.title, c.amount, item), c.line);
    }
}

// The whole text has to form one number, apart from outer spaces and a sign, so "1.5" is refused
// and not cut to 1. A value beyond int gives nullopt instead of wrapping, and negatives do parse,
// so a caller that needs a positive amount must check for it.
TEST(ItemActionsPreview, AmountsParseAsWholeDecimalNumbers) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},
        {"42", 42},
        {" 7 ", 7},
        {"-3", -3},
        {"+4", 4},
        {"", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ItemActions::ParseAmount(text), value);
    }
}

// Types 3 and 10 are the ends of the costume range, tested with their neighbours 2 and 11. Numbers
// without a label of their own, such as 0 and 11, read "Item".
TEST(ItemActionsLabels, TypeLinesAndCostumes) {
    EXPECT_EQ(ItemActions::TypeLabel(1), "Block");
    EXPECT_EQ(ItemActions::TypeLabel(4), "Chest Costume");
    EXPECT_EQ(ItemActions::TypeLabel(10), "Face 2");
    EXPECT_EQ(ItemActions::TypeLabel(0), "Item");
    EXPECT_EQ(ItemActions::TypeLabel(11), "Item");
    EXPECT_FALSE(ItemActions::IsCostume(2));
    EXPECT_TRUE(ItemActions::IsCostume(3));
    EXPECT_TRUE(ItemActions::IsCostume(10));
    EXPECT_FALSE(ItemActions::IsCostume(11));
}

// The item actions against a scripted server that records the requests.
class ItemActionsTest : public InventoryFixture {
protected:
    bool Connects() const override { return true; }

    ItemActions& actions() { return *ItemActions::instance; }
    // Lets the pop animations finish.
    void Settle() { scene.RunFor(1.0); }
    // Frames with this identifier since frame `from`, their int fields after the id.
    std::vector<std::vector<int32_t>> Requests(ClientPackets id, size_t from = 0) const {
        std::vector<std::vector<int32_t>> out;
        const auto frames = peer.Frames();
        for (size_t i = from; i < frames.size(); ++i) {
            const Bytes& f = frames[i];
            // A shorter frame has no full identifier, and the subtraction below would wrap around
            // on it.
            if (f.size() < 4) continue;
            int32_t fid = 0;
            std::memcpy(&fid, f.data(), 4);
            if (fid != static_cast<int32_t>(id)) continue;
            // The division rounds down, so the copy stays inside the frame: 16 bytes give (16 - 4)
            // / 4 = 3 fields.
            std::vector<int32_t> fields((f.size() - 4) / 4);
            std::memcpy(fields.data(), f.data() + 4, fields.size() * 4);
            out.push_back(fields);
        }
        return out;
    }
};

TEST_F(ItemActionsTest, TheWearButtonShowsForCostumesAndSendsTheirId) {
    SendInventory({{item::dirt, 4}, {item::wings, 1}});
    EXPECT_FALSE(inv->wearButton->gameObject()->activeSelf());
    Click(SlotObject(item::wings));
    ASSERT_TRUE(inv->wearButton->gameObject()->activeSelf());
    // Wear is pressed while the wings are still picked; the later click on dirt hides the button.
    inv->wearButton->onClick.Invoke();
    Click(SlotObject(item::dirt));
    EXPECT_FALSE(inv->wearButton->gameObject()->activeSelf());
    Flush();
    EXPECT_EQ(Requests(ClientPackets::wearCostume), (std::vector<std::vector<int32_t>>{{item::wings}}));
}

TEST_F(ItemActionsTest, TheInfoPanelDescribesTheItem) {
    gm->items[item::stone].rarity = 6;
    gm->items[item::stone].description = "Hard.";
    gm->items[item::stone].isDropable = false;
    SendInventory({{item::stone, 4}});
    // No slot is clicked first; the panel shows the stone, the only stack sent.
    inv->infoButton->onClick.Invoke();
    Settle();
    EXPECT_TRUE(ui->itemInfoMenu->activeSelf());
    EXPECT_TRUE(ui->darkScreen->activeSelf());
    EXPECT_EQ(actions().info.rarity->text(), "6 Rarity <sprite=6>");
    EXPECT_EQ(actions().info.type->text(), "Block <sprite=6>");
    EXPECT_EQ(actions().info.drop->text(), "Can't drop <sprite=8>");
    EXPECT_EQ(actions().info.trash->text(), "Oops! <sprite=2>");
    EXPECT_EQ(actions().info.name->text(), "Item6");
    EXPECT_EQ(actions().info.description->text(), "\"Hard.\"");
    EXPECT_EQ(actions().info.icon->sprite, gm->items[item::stone].texture);
    actions().info.closeButton->onClick.Invoke();
    Settle();
    EXPECT_FALSE(ui->itemInfoMenu->activeSelf());
    EXPECT_FALSE(ui->darkScreen->activeSelf());
}

TEST_F(ItemActionsTest, TheAmountDialogPreviewsEachFrameCancelsBackAndConfirmSendsTheRequest) {
    gm->items[item::stone].isDropable = false;
    SendInventory({{item::stone, 4}});
    inv->infoButton->onClick.Invoke();
    Settle();
    actions().info.dropButton->onClick.Invoke();
    Settle();
    EXPECT_FALSE(ui->itemInfoMenu->activeSelf());
    EXPECT_TRUE(ui->itemActionMenu->activeSelf());
    EXPECT_TRUE(ui->darkScreen->activeSelf());
    EXPECT_EQ(actions().menu.title->text(), "Drop");
    EXPECT_EQ(actions().menu.confirmLabel->text(), "Drop");
    EXPECT_EQ(actions().menu.amount->text(), "0");
    EXPECT_EQ(actions().menu.preview->text(), "You will drop 0 Item6(s).");
    actions().menu.amount->SetText("5");
    // The preview follows the amount field once per frame, so the new text needs a step to show.
    scene.Step();
    EXPECT_EQ(actions().menu.preview->text(), "You will drop 5 Item6(s).");

    // Cancel goes back to the info panel; the trash dialog confirms code 1.
    actions().menu.cancelButton->onClick.Invoke();
    Settle();
    EXPECT_TRUE(ui->itemInfoMenu->activeSelf());
    EXPECT_FALSE(ui->itemActionMenu->activeSelf());
    actions().info.trashButton->onClick.Invoke();
    Settle();
    actions().menu.amount->SetText("3");
    // No frame runs after SetText here, so confirm has to take the amount from the field itself.
    actions().menu.confirmButton->onClick.Invoke();
    Settle();
    EXPECT_FALSE(ui->itemActionMenu->activeSelf());
    EXPECT_FALSE(ui->darkScreen->activeSelf());

    // A drop of what cannot be dropped is still asked for; the server decides.
    inv->infoButton->onClick.Invoke();
    Settle();
    actions().info.dropButton->onClick.Invoke();
    Settle();
    actions().menu.amount->SetText("2");
    actions().menu.confirmButton->onClick.Invoke();
    Settle();
    // An amount that is not a number sends nothing.
    inv->infoButton->onClick.Invoke();
    Settle();
    actions().info.recycleButton->onClick.Invoke();
    Settle();
    // With an empty amount, confirm still closes the dialog, but no request follows.
    actions().menu.amount->SetText("");
    scene.Step();
    EXPECT_EQ(actions().menu.preview->text(), "You will recycle 0 Item6(s) to 0 Gems(s).");
    actions().menu.confirmButton->onClick.Invoke();
    Settle();
    EXPECT_FALSE(ui->itemActionMenu->activeSelf());
    Flush();
    // Each entry is action code, item, amount, in sending order: trash 3, then drop 2. The
    // cancelled drop of 5 and the empty recycle must leave no entry.
    EXPECT_EQ(Requests(ClientPackets::itemAction),
              (std::vector<std::vector<int32_t>>{{1, item::stone, 3}, {0, item::stone, 2}}));
    // The amount counts as the player typed it, shown counts wait for the server.
    EXPECT_EQ(CountOf(SlotObject(item::stone)), "4");
}

}  // namespace
}  // namespace tessera::test
