/*
 * Keeps the trade window in step with the server's messages and answers the inventory's trade
 * questions. The packet handlers at the end decode their fields and call Open, AddItem and Close
 * on the live manager, which update the slots and redraw them through ShowSlot. In the other
 * direction, OpenAmountDialog wires up the amount menu, and its confirm button only sends an offer
 * without touching a slot. Awake puts the trade answer in place and OnDestroy hands the earlier
 * one back.
 */
#include "inventory/TradeManager.h"

#include "engine/ui/Image.h"
#include "game/GameManager.h"
#include "inventory/ItemActions.h"
#include "inventory/ItemPickers.h"
#include "net/Client.h"
#include "net/ClientSend.h"
#include "ui/UIController.h"
#include "world/WorldFlow.h"
#include "world/WorldManager.h"

namespace tessera {
namespace {

// Answers the inventory's question for as long as a manager is alive.
class TradeAnswer final : public InventoryTrade {
public:
    // Looks the manager up on each call instead of holding a pointer, so it reports no trade once
    // OnDestroy has cleared the instance.
    bool IsTrading() const override { return TradeManager::instance && TradeManager::instance->isTrading; }
    void OpenAmountDialog(int itemID) override {
        if (TradeManager::instance) TradeManager::instance->OpenAmountDialog(itemID);
    }
};

void Toggle(engine::GameObject* obj) {
    if (UIController* ui = UIController::instance; ui != nullptr && obj != nullptr) ui->SetActive(obj);
}

engine::GameObject* Screen() {
    return UIController::instance ? UIController::instance->tradeScreen.Get() : nullptr;
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

}  // namespace

void TradeManager::Awake() {
    // A second manager stops here with nothing installed, and its OnDestroy leaves early for the
    // same reason. Otherwise destroying the duplicate would remove the live manager's answer.
    if (instance != nullptr) return;
    instance = this;
    replaced_ = InventoryTrade::Install(std::make_unique<TradeAnswer>());
    // Leaving the world and the lost-connection clean-up both run the panel
    // closers; a window left open would keep inventory clicks offering items.
    closer_ = WorldFlow::AddPanelCloser(WorldFlow::Panel::Trade, [this] { Close(); });
}

void TradeManager::OnDestroy() {
    if (instance != this) return;
    // The returned TradeAnswer is discarded and so destroyed here. If replaced_ is null, Install
    // falls back to the default answer.
    InventoryTrade::Install(std::move(replaced_));
    instance = nullptr;
}

void TradeManager::Start() {
    MakeSlots();
}

void TradeManager::MakeSlots() {
    // Start, AddItem and Close all come through here, whichever runs first. The flag keeps a later
    // call from wiping filled slots: an item that arrives before Start is still there after it.
    if (slotsMade_) return;
    slotsMade_ = true;
    for (int row = 0; row < kRows; ++row) {
        peerTradeSlots[row] = TradeSlot{peerTradeSlotObjects[row], std::nullopt};
        selfTradeSlots[row] = TradeSlot{selfTradeSlotObjects[row], std::nullopt};
        ShowSlot(peerTradeSlots[row]);
        ShowSlot(selfTradeSlots[row]);
    }
}

void TradeManager::ShowSlot(TradeSlot& slot) {
    engine::GameObject* go = slot.slotObject.Get();
    if (go == nullptr) return;
    engine::Transform* t = go->transform();
    // Both levels are checked before GetChild goes down them, so a slot object without an icon is
    // skipped and its count is still handled below.
    if (t->childCount() > 0 && t->GetChild(0)->childCount() > 0) {
        if (auto* icon = t->GetChild(0)->GetChild(0)->gameObject()->GetComponent<engine::Image>()) {
            const std::shared_ptr<engine::Sprite> mask =
                UIController::instance ? UIController::instance->UIMask : nullptr;
            const GameManager* gm = GameManager::instance;
            std::shared_ptr<engine::Sprite> sprite = mask;
            // The item's texture replaces the mask only when the GameManager knows the id. An
            // unknown id therefore looks like an empty icon but still shows its quantity.
            if (slot.item && gm != nullptr && gm->HasItem(slot.item->id))
                sprite = gm->items[static_cast<size_t>(slot.item->id)].texture;
            icon->SetSprite(sprite);
            // Without a mask sprite an empty icon would draw as a plain square.
            icon->SetEnabled(sprite != nullptr);
        }
    }
    if (t->childCount() > 1) {
        if (auto* count = t->GetChild(1)->gameObject()->GetComponent<engine::Text>())
            count->SetText(slot.item ? std::to_string(slot.item->quantity) : "");
    }
}

void TradeManager::AddItem(int _itemID, int _quantity, int _row, int _clientID) {
    // The row comes from a packet and indexes fixed arrays, so -1 or 4 must be dropped before any
    // slot is touched.
    if (_row < 0 || _row >= kRows) return;
    MakeSlots();
    // Any client id other than our own lands on the peer's side.
    TradeSlot& slot = (_clientID == Client::myId ? selfTradeSlots : peerTradeSlots)[_row];
    // Zero empties the slot whatever the item id says. Other quantities replace the old one and
    // are not added to it: 5 followed by 3 shows 3.
    if (_quantity == 0) {
        slot.item.reset();
    } else {
        slot.item = GameItem{_itemID, _quantity};
    }
    ShowSlot(slot);
}

void TradeManager::Open(int peerID) {
    isTrading = true;
    const std::string name = nameOf && peerID != 0 ? nameOf(peerID) : "";
    SetText(peerTitle, name.empty() ? PeerHeading() : name);
    Toggle(Screen());
}

void TradeManager::Close() {
    // Read before the flag is cleared, because the hide below needs to know whether a trade was
    // open.
    const bool wasOpen = isTrading;
    isTrading = false;
    MakeSlots();
    if (UIController* ui = UIController::instance; ui != nullptr && Screen() != nullptr) {
        if (wasOpen || Screen()->activeSelf()) ui->SetActive(Screen(), false);
    }
    for (auto* side : {&selfTradeSlots, &peerTradeSlots}) {
        for (TradeSlot& slot : *side) {
            slot.item.reset();
            ShowSlot(slot);
        }
    }
}

void TradeManager::OpenAmountDialog(int itemID) {
    ItemActions* actions = ItemActions::instance;
    UIController* ui = UIController::instance;
    if (actions == nullptr || ui == nullptr) return;
    ItemActions::AmountMenu& menu = actions->menu;
    Toggle(ui->darkScreen.Get());
    Toggle(ui->itemActionMenu.Get());
    SetText(menu.title, "Trade");
    if (engine::InputField* amount = menu.amount.Get()) amount->SetText("0");
    SetText(menu.confirmLabel, "Trade");
    if (engine::Button* confirm = menu.confirmButton.Get()) {
        // The menu's buttons are reused for each dialog. Without this, opening the dialog twice
        // would make one confirm send two offers.
        confirm->onClick.RemoveAllListeners();
        confirm->onClick.AddListener([actions, itemID] {
            UIController* ui = UIController::instance;
            if (ui != nullptr) {
                Toggle(ui->darkScreen.Get());
                Toggle(ui->itemActionMenu.Get());
            }
            engine::InputField* amount = actions->menu.amount.Get();
            const std::optional<int> n = amount ? ItemActions::ParseAmount(amount->text()) : std::nullopt;
            // The menu has been toggled by now, so a missing field or an amount ParseAmount
            // rejects ends the dialog without sending.
            if (!n) return;
            const WorldManager* wm = WorldManager::instance;
            ClientSend::AddItemToTrade(wm ? wm->currentBlockToPlaceID : itemID, *n);
        });
    }
    if (engine::Button* cancel = menu.cancelButton.Get()) {
        cancel->onClick.RemoveAllListeners();
        cancel->onClick.AddListener([] {
            if (UIController* ui = UIController::instance) {
                Toggle(ui->darkScreen.Get());
                Toggle(ui->itemActionMenu.Get());
            }
        });
    }
}

namespace ClientHandle {

void CreateTrade(Packet& _packet) {
    const int peer = _packet.ReadInt();
    if (TradeManager::instance) TradeManager::instance->Open(peer);
}

void AddItemToTrade(Packet& _packet) {
    // The reads follow the field order in the packet; swapping two lines would swap their values.
    const int item = _packet.ReadInt();
    const int quantity = _packet.ReadInt();
    const int row = _packet.ReadInt();
    const int clientID = _packet.ReadInt();
    if (TradeManager::instance) TradeManager::instance->AddItem(item, quantity, row, clientID);
}

void RemoveTrade(Packet& _packet) {
    _packet.ReadInt();
    if (TradeManager::instance) TradeManager::instance->Close();
}

}  // namespace ClientHandle
}  // namespace tessera
