#pragma once

#include <functional>
#include <memory>

#include "engine/core/Signal.h"

namespace tessera {

// The panels that, while open in a picking state, take the item the player
// clicks in the inventory instead of it being selected. Each panel joins with
// the Connection it keeps, so it leaves when it is destroyed. Main thread.
class ItemPickers {
public:
    enum class Panel {
        Smokehouse,
        StorageBox,
        VendingMachine,
        Crafting,
        DisplayBlock,
        DonationBox,
        BlockCollector,
        Count
    };
    // The order in which a click on a slot from the full build asks them.
    enum class Order { Built, Added };

    struct Picker {
        // True while the panel waits for a pick (or, for crafting, is shown).
        std::function<bool()> waiting;
        std::function<void(int itemID)> take;
    };

    [[nodiscard]] static engine::Connection Join(Panel panel, Picker picker);

    // Offers the item to the first waiting panel in the given order; true
    // when one took it. Slots made by the full build ask in the order
    // smokehouse, storage box, vending machine, crafting, display block,
    // donation box, block collector; slots added by a count change ask
    // vending machine, crafting, storage box, smokehouse, then the last three.
    static bool Offer(int itemID, Order order);
};

// What the inventory asks of the trade window. Until the trade subsystem
// installs its answer no trade is open.
class InventoryTrade {
public:
    virtual ~InventoryTrade() = default;
    virtual bool IsTrading() const { return false; }
    // Opens the trade amount dialog for an item the player picked.
    virtual void OpenAmountDialog(int itemID) {}

    static InventoryTrade& Current();
    // Null restores the default; returns the one replaced.
    static std::unique_ptr<InventoryTrade> Install(std::unique_ptr<InventoryTrade> trade);
};

}  // namespace tessera
