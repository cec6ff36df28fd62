#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Text.h"
#include "game/Item.h"
#include "inventory/ItemPickers.h"
#include "protocol/Packet.h"

namespace tessera {

// One offer slot of the trade window. Its object's first child's first child
// holds the icon image, its child 1 the count text.
struct TradeSlot {
    engine::Ref<engine::GameObject> slotObject;
    std::optional<GameItem> item;  // none while the slot is empty
};

// The trade window's slots and the flag that turns an inventory click into a
// trade offer. The server runs the negotiation: the window opens and closes
// only on its word, and a slot changes only when it says so. Main thread.
class TradeManager : public engine::Component {
public:
    static constexpr int kRows = 4;
    static constexpr int kAccept = 0;
    static constexpr int kCancel = 1;

    static inline TradeManager* instance = nullptr;

    std::array<TradeSlot, kRows> peerTradeSlots, selfTradeSlots;
    // Scene data, row 0 first.
    std::array<engine::Ref<engine::GameObject>, kRows> peerTradeSlotObjects, selfTradeSlotObjects;
    // The heading over the other player's side; it names them.
    engine::Ref<engine::Text> peerTitle;
    bool isTrading = false;
    // The user name of a client id, answered by the layer that knows the
    // players; empty when unknown.
    std::function<std::string(int clientID)> nameOf;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // One slot change; a row outside 0 to 3 is ignored.
    void AddItem(int _itemID, int _quantity, int _row, int _clientID);
    // The window opens for a trade with `peerID` (0 when not known).
    void Open(int peerID);
    // The window closes and every slot empties.
    void Close();
    // The trade amount dialog for an inventory item.
    void OpenAmountDialog(int itemID);

    static const char* PeerHeading() { return "Other player"; }

private:
    // One TradeSlot per scene object, once, when the manager is first used.
    void MakeSlots();
    void ShowSlot(TradeSlot& slot);

    bool slotsMade_ = false;
    engine::Connection closer_;
    std::unique_ptr<InventoryTrade> replaced_;
};

namespace ClientHandle {
void CreateTrade(Packet& _packet);
void AddItemToTrade(Packet& _packet);
void RemoveTrade(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
