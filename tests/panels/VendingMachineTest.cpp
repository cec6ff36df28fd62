// The vending machine panel in the game's real scene, against a scripted
// server that records what the client asks: the four views and their texts
// from the server's answers, the checks before a request, the requests, the
// inventory's picked-item routing and the closing paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PanelFixture.h"
#include "engine/ui/InputField.h"
#include "net/ClientSend.h"
#include "net/ConnectionHooks.h"
#include "panels/PanelCommon.h"
#include "panels/VendingMachineUI.h"
#include "players/InputPanels.h"
#include "protocol/ClientPackets.h"
#include "ui/TemplateViews.h"
#include "world/WorldFlow.h"

namespace tessera::test {
namespace {

using Request = PanelRequest;

// Both coordinates are small whole numbers, which a float holds exactly, so the tests can compare
// the x and y of a recorded request with plain equality. The second tile differs by one in x only
// and stands for a machine that is not open.
constexpr engine::Vector2 kTile{12, 7};
constexpr engine::Vector2 kOtherTile{13, 7};

// Each test drives the panel in the same way: Open() makes it ask for kTile, Answer() plays the
// server's reply, and presses and typed text act as the player. What the player sees is checked on
// the panel at once, while what was sent is read through Requests() after a Flush().
class VendingMachineTest : public PanelFixture {
protected:
    // The base class runs first and the panel instance is read only afterwards. The null check
    // stops SetUp before the reference below would dereference it, and a fatal failure here also
    // keeps the test body from running.
    void SetUp() override {
        PanelFixture::SetUp();
        vm = VendingMachineUI::instance;
        ASSERT_NE(vm, nullptr);
        // The scene fills every field the panel uses.
        const VendingMachineUI& v = *vm;
        // A failure names a field by its place in this list, counted from 0: "field 6" is
        // emptyText and "field 11" is countInput. Inserting an entry shifts the numbers of those
        // after it.
        const std::vector<const engine::Object*> parts = {v.vendingPanel.Get(),
                                                          v.emptyView.Get(),
                                                          v.addItemView.Get(),
                                                          v.listedView.Get(),
                                                          v.earningsView.Get(),
                                                          v.addStockView.Get(),
                                                          v.emptyText.Get(),
                                                          v.addItemButton.Get(),
                                                          v.emptyCancelButton.Get(),
                                                          v.selectItemBoxButton.Get(),
                                                          v.selectItemBoxIcon.Get(),
                                                          v.countInput.Get(),
                                                          v.priceInput.Get(),
                                                          v.acceptButton.Get(),
                                                          v.addItemCancelButton.Get(),
                                                          v.listedItemIcon.Get(),
                                                          v.listedItemNameText.Get(),
                                                          v.listedCountText.Get(),
                                                          v.listedPriceText.Get(),
                                                          v.listedProceedsText.Get(),
                                                          v.actionButton.Get(),
                                                          v.actionButtonText.Get(),
                                                          v.openAddStockButton.Get(),
                                                          v.listedCancelButton.Get(),
                                                          v.earningsText.Get(),
                                                          v.claimButton.Get(),
                                                          v.earningsCancelButton.Get(),
                                                          v.addStockItemIcon.Get(),
                                                          v.addStockItemNameText.Get(),
                                                          v.addStockAmountInput.Get(),
                                                          v.addStockConfirmButton.Get(),
                                                          v.addStockCancelButton.Get()};
        // The assertion ends SetUp at the first null field, so a test body never runs with a part
        // missing.
        for (size_t i = 0; i < parts.size(); ++i)
            ASSERT_NE(parts[i], nullptr) << "field " << i;
    }

    // The vending requests (55 to 58 and 69) the client sent, in order.
    std::vector<Request> Requests() const {
        // Other packets are filtered out, so tests can rely on counts and positions: after one
        // Open() the opening request is at index 0 and the first action at index 1.
        return RequestsWhere([](int32_t id) { return (id >= 55 && id <= 58) || id == 69; });
    }
    // Exactly the named view of the five is shown.
    void ExpectOnly(const engine::Ref<engine::GameObject>& view) const {
        const char* names[] = {"empty", "add item", "listed", "earnings", "add stock"};
        int i = 0;
        // A view must be shown exactly when it is the expected object. This catches both an
        // expected view that stays hidden and an earlier view that was left visible beside it.
        for (const auto* v :
             {&vm->emptyView, &vm->addItemView, &vm->listedView, &vm->earningsView, &vm->addStockView})
            EXPECT_EQ(Shown(*v), v->Get() == view.Get()) << names[i++];
    }
    // Opens through the block-to-panel dispatch instead of calling the panel itself, so the block
    // ID's registration is covered too. The assertion leaves only this helper; the calling test
    // goes on after a failure.
    void Open() {
        ASSERT_TRUE(InputPanels::Open(VendingMachineUI::kVendingMachineBlockID, static_cast<int>(kTile.x),
                                      static_cast<int>(kTile.y)));
    }
    // The server's answer through the message table's handler.
    static void Answer(engine::Vector2 tile, int itemID, int quantity, int units, int price, int proceeds,
                       bool owner) {
        // A packet has no field names, so the order of the writes is the format: tile, a name,
        // five 32-bit integers, then the owner flag. It has to change together with what the
        // handler reads.
        Packet p;
        p.Write(tile);
        p.Write(std::string("seller"));
        // The order follows the parameters: item, quantity, units per sale, price, proceeds. A
        // stone listing of 10 at 1 key each is written as stone, 10, 1, 1, 0.
        for (int v : {itemID, quantity, units, price, proceeds})
            p.Write(int32_t{v});
        p.Write(owner);
        p.ToArray();
        // The handler is called directly, so the tests check the panel right after Answer()
        // without stepping the scene.
        ClientHandle::VendingMachineData(p);
    }

    // Set anew in SetUp for each test; the fixture does not own the panel and never deletes it.
    VendingMachineUI* vm = nullptr;
};

// Until an answer comes, the empty view doubles as the loading screen, and its add button must
// stay hidden because it is not yet known whether the player owns the machine.
TEST_F(VendingMachineTest, OpeningShowsLoadingAndAsksForTheUsedTile) {
    Open();
    EXPECT_TRUE(vm->IsOpen());
    ExpectOnly(vm->emptyView);
    EXPECT_EQ(vm->emptyText->text(), "Loading...");
    EXPECT_FALSE(Shown(vm->addItemButton));
    // With no answer the panel keeps waiting.
    for (int i = 0; i < 5; ++i)
        scene.Step();
    EXPECT_EQ(vm->emptyText->text(), "Loading...");
    // Requests are read only after a Flush(), here and in the other tests. Exactly one is
    // expected, so the steps above must not have made the panel ask again while waiting.
    Flush();
    const auto asked = Requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].id, static_cast<int32_t>(ClientPackets::vendingMachineRequest));
    EXPECT_EQ(asked[0].x, kTile.x);
    EXPECT_EQ(asked[0].y, kTile.y);
}

// Price and units take their plural independently: price 2 with 5 units gives "2 World Keys per 5
// items", while price 1 with 2 units gives "1 World Key per 2 items".
TEST_F(VendingMachineTest, ListedViewTextsForBuyerAndOwner) {
    struct Case {
        int quantity, units, price, proceeds;
        bool owner;
        const char* count;
        const char* priceText;
        const char* action;
        const char* earnings;  // null: not shown
    };
    // The last case has quantity 0 but still names an item, so the listed view stays up with
    // "Count: 0". The machines treated as empty in the other tests have item 0.
    const Case cases[] = {
        {10, 1, 1, 0, false, "Count: 10", "Price: 1 World Key per 1 item", "Buy", nullptr},
        {4, 5, 2, 0, false, "Count: 4", "Price: 2 World Keys per 5 items", "Buy", nullptr},
        {7, 1, 3, 1, true, "Count: 7", "Price: 3 World Keys per 1 item", "Take items",
         "Earnings: 1 World Key"},
        {0, 2, 1, 12, true, "Count: 0", "Price: 1 World Key per 2 items", "Take items",
         "Earnings: 12 World Keys"},
    };
    // The panel is opened once and each answer redraws it, so every later case also shows that
    // texts and owner controls from the case before are replaced.
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priceText);
        Answer(kTile, item::stone, c.quantity, c.units, c.price, c.proceeds, c.owner);
        ExpectOnly(vm->listedView);
        EXPECT_EQ(vm->listedItemNameText->text(), gm->items[item::stone].name);
        EXPECT_EQ(vm->listedItemIcon->sprite, gm->items[item::stone].texture);
        EXPECT_EQ(vm->listedCountText->text(), c.count);
        EXPECT_EQ(vm->listedPriceText->text(), c.priceText);
        EXPECT_EQ(vm->actionButtonText->text(), c.action);
        EXPECT_EQ(Shown(vm->openAddStockButton), c.owner);
        EXPECT_EQ(Shown(vm->listedProceedsText), c.earnings != nullptr);
        // A null expectation means the text is hidden, so its content is compared only for the
        // owner cases.
        if (c.earnings) {
            EXPECT_EQ(vm->listedProceedsText->text(), c.earnings);
        }
        EXPECT_EQ(vm->isOwnerView, c.owner);
    }
}

// With item 0 the view depends on the owner flag and the proceeds together: only an owner with
// proceeds above zero gets the earnings view.
TEST_F(VendingMachineTest, AnEmptyMachineShowsEarningsToItsOwnerAndNothingForSaleToOthers) {
    Open();
    Answer(kTile, 0, 0, 0, 0, 3, true);
    ExpectOnly(vm->earningsView);
    EXPECT_EQ(vm->earningsText->text(), "World Key Earnings: 3");

    // Same answer as before except for the owner flag. A stranger must see neither the 3 keys nor
    // the button for listing an item.
    Answer(kTile, 0, 0, 0, 0, 3, false);
    ExpectOnly(vm->emptyView);
    EXPECT_EQ(vm->emptyText->text(), "No items for sale.");
    EXPECT_FALSE(Shown(vm->addItemButton));

    // The owner of an empty machine without earnings may list an item.
    Answer(kTile, 0, 0, 0, 0, 0, true);
    ExpectOnly(vm->emptyView);
    EXPECT_EQ(vm->emptyText->text(), "No items for sale.");
    EXPECT_TRUE(Shown(vm->addItemButton));
}

// The first answer sets a known state, 10 stones seen by a buyer. The next two would visibly
// change it if accepted: one to the earnings view, the other to an owner's view with "Count: 1".
TEST_F(VendingMachineTest, AnswersForAnotherMachineChangeNothing) {
    Open();
    Answer(kTile, item::stone, 10, 1, 1, 0, false);
    Answer(kOtherTile, 0, 0, 0, 0, 9, true);
    Answer({kTile.x + 0.001f, kTile.y}, item::dirt, 1, 1, 1, 0, true);
    ExpectOnly(vm->listedView);
    EXPECT_EQ(vm->listedCountText->text(), "Count: 10");
    EXPECT_FALSE(vm->isOwnerView);
    // Well within 0.00001 of the tile is the same machine.
    Answer({kTile.x + 0.000001f, kTile.y}, item::stone, 9, 1, 1, 0, false);
    // Near 12 neighbouring floats lie about 0.00000095 apart, so the shifted x is a different
    // value from 12. The count moving to 9 shows that tiles are matched with a tolerance and not
    // by exact equality.
    EXPECT_EQ(vm->listedCountText->text(), "Count: 9");
}

// The order of the checks shows in the notices: with several inputs wrong, the player hears about
// the first one only. None of the refused presses may send anything.
TEST_F(VendingMachineTest, ListingChecksItemThenCountThenPriceBeforeSending) {
    SendInventory({{item::dirt, 20}, {item::stone, 2}});
    // Clicked while the panel is closed, this puts stone in the hand. The later check that the
    // hand still holds stone depends on it.
    Click(SlotObject(item::stone));
    Open();
    Answer(kTile, 0, 0, 0, 0, 0, true);
    Press(vm->addItemButton);
    ExpectOnly(vm->addItemView);
    // -1 stands for no item picked, as 0 is already the item of an empty machine.
    EXPECT_EQ(vm->selectedItemID, -1);

    struct Case {
        const char* count;
        const char* price;
        const char* notice;
    };
    // Without an item every input is answered with the item notice.
    Type(vm->countInput, "5");
    Type(vm->priceInput, "2");
    Press(vm->acceptButton);
    EXPECT_EQ(Notices().back(), "Select an item first!");

    Press(vm->selectItemBoxButton);
    // While this flag is set, an inventory click is handed to the panel. One pick clears it again,
    // so later clicks are ordinary ones.
    EXPECT_TRUE(vm->isSelectingItem);
    Click(SlotObject(item::dirt));
    EXPECT_FALSE(vm->isSelectingItem);
    EXPECT_EQ(vm->selectedItemID, item::dirt);
    // The pick went to the panel, not to the hand.
    EXPECT_EQ(wm->currentBlockToPlaceID, item::stone);
    EXPECT_EQ(vm->selectItemBoxIcon->sprite, gm->items[item::dirt].texture);
    EXPECT_EQ(vm->selectItemBoxIcon->color.a, 1.0f);

    // Pairs such as "0" with "x" are wrong twice and must give the count notice. " 4 " passes as a
    // count despite its spaces, so the price notice follows. 2147483648 is one more than a 32-bit
    // integer can hold.
    const Case cases[] = {
        {"0", "x", "Enter a valid count!"},          {"-3", "0", "Enter a valid count!"},
        {"ten", "", "Enter a valid count!"},         {"2.5", "1", "Enter a valid count!"},
        {"2147483648", "1", "Enter a valid count!"}, {"4", "0", "Enter a valid price!"},
        {" 4 ", "-1", "Enter a valid price!"},       {"4", "one", "Enter a valid price!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.count) + " / " + c.price);
        Type(vm->countInput, c.count);
        Type(vm->priceInput, c.price);
        Press(vm->acceptButton);
        EXPECT_EQ(Notices().back(), c.notice);
    }
    // Spaces and a plus sign are accepted, so " +10 " is sent as 10.
    Type(vm->countInput, " +10 ");
    Type(vm->priceInput, "3");
    Press(vm->acceptButton);
    // The panel waits, unchanged, for the server's answer.
    ExpectOnly(vm->addItemView);
    Flush();
    std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 2u);  // the opening request and one listing
    EXPECT_EQ(sent[1].id, static_cast<int32_t>(ClientPackets::vendingMachineSetItem));
    EXPECT_EQ(sent[1].x, kTile.x);
    // The integers travel as item, count, price.
    EXPECT_EQ(sent[1].ints, (std::vector<int32_t>{item::dirt, 10, 3}));
}

// The one action button changes its meaning with the owner flag of the latest answer: buy for a
// stranger, collect for the owner.
TEST_F(VendingMachineTest, ActionButtonBuysForOthersAndCollectsForTheOwner) {
    Open();
    Answer(kTile, item::stone, 10, 1, 1, 0, false);
    Press(vm->actionButton);
    // Pressed again with no answer in between, the button sends a second buy; the panel does not
    // hold it back while one is pending.
    Press(vm->actionButton);
    Answer(kTile, item::stone, 8, 1, 1, 2, true);
    Press(vm->actionButton);
    // The machine is now empty with 2 keys earned, which brings up the earnings view. Its claim
    // button sends the same request as the owner's action button.
    Answer(kTile, 0, 0, 0, 0, 2, true);
    Press(vm->claimButton);
    Flush();
    std::vector<int32_t> ids;
    for (const Request& r : Requests())
        ids.push_back(r.id);
    using P = ClientPackets;
    EXPECT_EQ(ids,
              (std::vector<int32_t>{
                  static_cast<int32_t>(P::vendingMachineRequest), static_cast<int32_t>(P::vendingMachineBuy),
                  static_cast<int32_t>(P::vendingMachineBuy), static_cast<int32_t>(P::vendingMachineCollect),
                  static_cast<int32_t>(P::vendingMachineCollect)}));
}

TEST_F(VendingMachineTest, AddStockNamesTheItemAndChecksTheAmount) {
    // The name is changed before the panel is filled so that the "Item: " prefix can be seen to be
    // dropped: "Item: Stone" becomes "Add more Stone".
    gm->items[item::stone].name = "Item: Stone";
    Open();
    Answer(kTile, item::stone, 3, 1, 2, 0, true);
    Press(vm->openAddStockButton);
    ExpectOnly(vm->addStockView);
    EXPECT_EQ(vm->addStockItemNameText->text(), "Add more Stone");
    EXPECT_EQ(vm->addStockItemIcon->sprite, gm->items[item::stone].texture);
    for (const char* bad : {"", "0", "-1", "abc", "99999999999"}) {
        SCOPED_TRACE(bad);
        Type(vm->addStockAmountInput, bad);
        Press(vm->addStockConfirmButton);
        EXPECT_EQ(Notices().back(), "Enter a valid amount!");
    }
    Type(vm->addStockAmountInput, "7");
    Press(vm->addStockConfirmButton);
    Flush();
    const auto sent = Requests();
    // The opening request and one for the 7: the five refused amounts sent nothing.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].id, static_cast<int32_t>(ClientPackets::vendingMachineAddStock));
    // Only the amount goes along with the tile; item and price are not repeated.
    EXPECT_EQ(sent[1].ints, std::vector<int32_t>{7});
}

// Each way of closing is tried in the middle of picking an item, the state in which a leftover
// flag would swallow the next inventory click.
TEST_F(VendingMachineTest, EveryCloseHidesAtOnceAndEndsTheSelection) {
    SendInventory({{item::dirt, 20}});
    const auto closes = std::vector<std::pair<const char*, std::function<void()>>>{
        {"cancel", [&] { Press(vm->addItemCancelButton); }},
        {"leaving the world", [] { WorldFlow::CloseAllStructureUIs(); }},
        {"lost connection", [] { ConnectionHooks::RunCleanup(ConnectionHooks::CleanupStep::ClosePanels); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        Open();
        Answer(kTile, 0, 0, 0, 0, 0, true);
        Press(vm->addItemButton);
        Press(vm->selectItemBoxButton);
        ASSERT_TRUE(vm->isSelectingItem);
        close();
        // Checked with no scene step after the close, so the panel has to be inactive at once and
        // not at the end of an animation.
        EXPECT_FALSE(vm->vendingPanel->activeSelf());
        EXPECT_FALSE(vm->isSelectingItem);
        EXPECT_EQ(vm->selectedItemID, -1);
        // A click after closing selects the item for placing again.
        Click(SlotObject(item::dirt));
        EXPECT_EQ(wm->currentBlockToPlaceID, item::dirt);
        // Clears the hand for the next round; otherwise the dirt left from this one would satisfy
        // the check even if the click did nothing.
        wm->currentBlockToPlaceID = 0;
    }
}

// Work left over from the first close, such as a delayed hide, must not act on the panel once it
// is open again.
TEST_F(VendingMachineTest, OpeningRightAfterClosingStaysOpen) {
    Open();
    Answer(kTile, 0, 0, 0, 0, 0, true);
    Press(vm->emptyCancelButton);
    Open();
    // Long enough for the pop and hide animations to have ended.
    for (int i = 0; i < 30; ++i)
        scene.Step();
    EXPECT_TRUE(vm->IsOpen());
}

TEST(PanelCommonTest, WholeNumbersAre32BitDecimalsWithSpaceAndSign) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // The two ends of the 32-bit range are accepted and the numbers one beyond them refused. Space
    // may surround the number but not split it, one sign is allowed, and fractions, exponents and
    // hex are not numbers here. Empty braces mean no value.
    const Case cases[] = {
        {"7", 7},
        {" 12\t", 12},
        {"+5", 5},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"", {}},
        {"  ", {}},
        {"-", {}},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"1.0", {}},
        {"1e3", {}},
        {"0x10", {}},
        {"+-1", {}},
        {"4 4", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PanelCommon::ParseWhole(c.text), c.value);
    }
    // Zero is refused along with negatives, so the smallest accepted value is 1.
    EXPECT_EQ(PanelCommon::ParsePositive("0"), std::nullopt);
    EXPECT_EQ(PanelCommon::ParsePositive("-4"), std::nullopt);
    EXPECT_EQ(PanelCommon::ParsePositive("4"), 4);
}

}  // namespace
}  // namespace tessera::test
