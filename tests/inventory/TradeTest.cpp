/*
 * Runs the trade window from both ends: server messages are built as packets of plain integers and
 * handed to the client's handlers, while the client's own requests are read back from the frames
 * the scripted peer recorded. A trade has to be created before inventory picks lead to an offer,
 * and it ends by a server message, by leaving the world or by the clean-up after a lost
 * connection. The tests compare both the stored slot items and what the slots show on screen,
 * because a change has to reach both.
 */
#include <cstring>
#include <optional>

#include "InventoryFixture.h"
#include "inventory/TradeManager.h"
#include "net/Client.h"
#include "net/ClientSend.h"
#include "net/ConnectionHooks.h"
#include "protocol/ClientPackets.h"
#include "world/WorldFlow.h"

namespace tessera::test {
namespace {

// The two ids must differ: a slot change carries a client id, and the side it lands on depends on
// whether that id equals Client::myId.
constexpr int kMe = 5, kPeer = 9;

// The trade window of the real scene, its server messages fed to the
// handlers, against a scripted server that records the client's requests.
class TradeTest : public InventoryFixture {
protected:
    bool Connects() const override { return true; }

    void SetUp() override {
        InventoryFixture::SetUp();
        Client::myId = kMe;
        trade = TradeManager::instance;
        ASSERT_NE(trade, nullptr);
    }

    static Packet Ints(std::initializer_list<int32_t> values) {
        Packet p;
        for (int32_t v : values)
            p.Write(v);
        p.ToArray();
        return p;
    }
    void Create(int peer = kPeer) {
        Packet p = Ints({peer});
        ClientHandle::CreateTrade(p);
        scene.RunFor(1.0);
    }
    // `side` is a client id, not an index. No scene time is needed afterwards: the tests read the
    // slots as soon as the handler returns.
    void Change(int item, int quantity, int row, int side) {
        Packet p = Ints({item, quantity, row, side});
        ClientHandle::AddItemToTrade(p);
    }
    void Remove() {
        Packet p = Ints({0});
        ClientHandle::RemoveTrade(p);
        scene.RunFor(1.0);
    }
    // What a slot shows: its icon sprite and its count text.
    static std::pair<std::shared_ptr<engine::Sprite>, std::string> Shown(const TradeSlot& slot) {
        // The lookup goes by child position: the icon is the first child of the slot's first
        // child, and the count text is on the second child. Reordering the slot's children breaks
        // this helper.
        engine::Transform* t = slot.slotObject->transform();
        return {t->GetChild(0)->GetChild(0)->gameObject()->GetComponent<engine::Image>()->sprite,
                t->GetChild(1)->gameObject()->GetComponent<engine::Text>()->text()};
    }
    // Returns the integer fields of each recorded frame with the given packet id, in order of
    // arrival and without the id itself. A 12-byte frame, for example, gives two fields.
    std::vector<std::vector<int32_t>> Requests(ClientPackets id) const {
        std::vector<std::vector<int32_t>> out;
        for (const Bytes& f : peer.Frames()) {
            // Without this check the unsigned `f.size() - 4` below would wrap around to a huge
            // count.
            if (f.size() < 4) continue;
            int32_t fid = 0;
            std::memcpy(&fid, f.data(), 4);
            if (fid != static_cast<int32_t>(id)) continue;
            std::vector<int32_t> fields((f.size() - 4) / 4);
            std::memcpy(fields.data(), f.data() + 4, fields.size() * 4);
            out.push_back(fields);
        }
        return out;
    }
    // Picks an inventory slot and confirms the amount dialog with `amount`.
    void OfferThroughDialog(int item, const std::string& amount) {
        // Needs a running trade and an inventory that holds the item, since otherwise there is no
        // slot to click or no dialog to confirm.
        Click(SlotObject(item));
        scene.RunFor(1.0);
        ItemActions& actions = *ItemActions::instance;
        actions.menu.amount->SetText(amount);
        actions.menu.confirmButton->onClick.Invoke();
        scene.RunFor(1.0);
    }
    void ExpectAllEmpty() {
        for (const auto* side : {&trade->selfTradeSlots, &trade->peerTradeSlots}) {
            for (const TradeSlot& slot : *side) {
                EXPECT_FALSE(slot.item.has_value());
                EXPECT_EQ(Shown(slot), std::make_pair(ui->UIMask, std::string()));
            }
        }
    }

    TradeManager* trade = nullptr;
};

TEST_F(TradeTest, SlotChangesFillTheSideOfTheClientIdAndZeroEmptiesTheRow) {
    Create();
    // With a null mask, the comparison at the end would also pass for a slot that merely lost its
    // sprite.
    ASSERT_NE(ui->UIMask, nullptr);
    Change(item::dirt, 12, 0, kMe);
    Change(item::stone, 3, 2, kPeer);
    // This replaces the stone put in the same row just before, so peer row 2 ends up with one
    // glass.
    Change(item::glass, 1, 2, 77);   // any id but mine is the other side
    Change(item::stone, 4, 4, kMe);  // rows beyond 3 are ignored
    Change(item::stone, 4, -1, kPeer);
    ASSERT_TRUE(trade->selfTradeSlots[0].item.has_value());
    EXPECT_EQ(trade->selfTradeSlots[0].item->id, item::dirt);
    EXPECT_EQ(Shown(trade->selfTradeSlots[0]),
              std::make_pair(gm->items[item::dirt].texture, std::string("12")));
    EXPECT_FALSE(trade->peerTradeSlots[0].item.has_value());
    EXPECT_EQ(Shown(trade->peerTradeSlots[2]),
              std::make_pair(gm->items[item::glass].texture, std::string("1")));
    // Row 2 was filled twice on the other side only, and row 4 was out of range, so none of these
    // may hold anything.
    for (int row : {1, 2, 3})
        EXPECT_FALSE(trade->selfTradeSlots[row].item.has_value()) << row;

    // The item id is still dirt here; the quantity of 0 alone empties the row.
    Change(item::dirt, 0, 0, kMe);
    EXPECT_FALSE(trade->selfTradeSlots[0].item.has_value());
    EXPECT_EQ(Shown(trade->selfTradeSlots[0]), std::make_pair(ui->UIMask, std::string()));
}

TEST_F(TradeTest, TheWindowOpensOnCreateNamesBothSidesAndItsButtonsAskTheServer) {
    EXPECT_FALSE(ui->tradeScreen->activeSelf());
    Create();
    EXPECT_TRUE(trade->isTrading);
    EXPECT_TRUE(ui->tradeScreen->activeSelf());
    // No player 9 is in the world here, so the other side keeps its heading.
    EXPECT_EQ(trade->peerTitle->text(), TradeManager::PeerHeading());
    std::vector<std::string> buttons;
    // Each button is pressed as it is found, so the order of the names also fixes the order of the
    // requests: Accept sends 0 and Cancel sends 1.
    for (engine::Button* b : ui->tradeScreen->GetComponentsInChildren<engine::Button>()) {
        buttons.push_back(b->gameObject()->name.str());
        b->onClick.Invoke();
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"Accept", "Cancel"}));
    Flush();
    EXPECT_EQ(Requests(ClientPackets::tradeAction), (std::vector<std::vector<int32_t>>{{0}, {1}}));
    // The client closes nothing by itself.
    EXPECT_TRUE(trade->isTrading);
}

TEST_F(TradeTest, WhileTradingAnInventoryPickOffersTheTypedAmount) {
    SendInventory({{item::dirt, 4}, {item::stone, 9}});
    Create();
    Click(SlotObject(item::stone));
    scene.RunFor(1.0);
    ItemActions& actions = *ItemActions::instance;
    EXPECT_TRUE(ui->itemActionMenu->activeSelf());
    EXPECT_TRUE(ui->darkScreen->activeSelf());
    EXPECT_EQ(actions.menu.title->text(), "Trade");
    EXPECT_EQ(actions.menu.confirmLabel->text(), "Trade");
    EXPECT_EQ(actions.menu.amount->text(), "0");
    EXPECT_EQ(actions.menu.preview->text(), "You will trade 0 Item6(s).");
    actions.menu.amount->SetText("7");
    actions.menu.confirmButton->onClick.Invoke();
    scene.RunFor(1.0);
    EXPECT_FALSE(ui->itemActionMenu->activeSelf());
    EXPECT_FALSE(ui->darkScreen->activeSelf());

    // Zero is a valid amount and does send a request, unlike text that is not a number.
    OfferThroughDialog(item::dirt, "0");
    OfferThroughDialog(item::dirt, "two");  // sends nothing
    // Cancel closes both and sends nothing.
    Click(SlotObject(item::dirt));
    scene.RunFor(1.0);
    actions.menu.cancelButton->onClick.Invoke();
    scene.RunFor(1.0);
    EXPECT_FALSE(ui->itemActionMenu->activeSelf());
    EXPECT_FALSE(ui->darkScreen->activeSelf());
    Flush();
    // Comparing the whole list also proves that neither the unreadable amount nor the cancelled
    // dialog added a request.
    EXPECT_EQ(Requests(ClientPackets::addItemToTrade),
              (std::vector<std::vector<int32_t>>{{item::stone, 7}, {item::dirt, 0}}));
    // The slot waits for the server's word.
    EXPECT_FALSE(trade->selfTradeSlots[0].item.has_value());
}

TEST_F(TradeTest, RemoveTradeEmptiesEverySlotAndInventoryPicksNoLongerOffer) {
    SendInventory({{item::dirt, 4}});
    Create();
    // Fills every row on both sides, with amounts from 1 up on mine and from 2 up on the other, so
    // that a slot missed by the removal would show.
    for (int row = 0; row < TradeManager::kRows; ++row) {
        Change(item::dirt, row + 1, row, kMe);
        Change(item::stone, row + 2, row, kPeer);
    }
    Remove();
    EXPECT_FALSE(trade->isTrading);
    EXPECT_FALSE(ui->tradeScreen->activeSelf());
    ExpectAllEmpty();
    Click(SlotObject(item::dirt));
    scene.RunFor(1.0);
    EXPECT_FALSE(ui->itemActionMenu->activeSelf());
}

TEST_F(TradeTest, LeavingTheWorldOrLosingTheConnectionEndsTheTradeOnScreen) {
    enum class Way { Leave, LostConnection };
    // Both ways out run in the same scene, so the second round also shows that a new trade can
    // start after the first one was ended.
    for (Way way : {Way::Leave, Way::LostConnection}) {
        SCOPED_TRACE(static_cast<int>(way));
        SendInventory({{item::dirt, 4}});
        Create();
        Change(item::dirt, 2, 1, kMe);
        ASSERT_TRUE(trade->isTrading);
        if (way == Way::Leave) {
            WorldFlow::TearDown();
        } else {
            // Runs just the one clean-up step, without dropping the connection, so the trade has
            // to end through that step.
            ConnectionHooks::RunCleanup(ConnectionHooks::CleanupStep::ClosePanels);
        }
        scene.RunFor(1.0);
        EXPECT_FALSE(trade->isTrading);
        EXPECT_FALSE(ui->tradeScreen->activeSelf());
        ExpectAllEmpty();
        // Sent again so that there is a dirt slot to click, whatever the way out did to the
        // inventory.
        SendInventory({{item::dirt, 4}});
        Click(SlotObject(item::dirt));
        scene.RunFor(1.0);
        EXPECT_FALSE(ui->itemActionMenu->activeSelf());
    }
}

}  // namespace
}  // namespace tessera::test
