/*
 * Routes an inventory click to the first panel that wants it. Panels register their callbacks
 * through Join in one process-wide registry; Offer walks a fixed panel order and hands the item to
 * the first one that reports it is waiting. A separate process-wide slot holds the replaceable
 * answer to the inventory's trade questions.
 */
#include "inventory/ItemPickers.h"

#include <array>
#include <utility>

namespace tessera {
namespace {

using Panel = ItemPickers::Panel;

// Built on the first call, so a Join made during static initialisation elsewhere still finds it
// constructed.
engine::Registry<std::pair<Panel, ItemPickers::Picker>>& Pickers() {
    static engine::Registry<std::pair<Panel, ItemPickers::Picker>> pickers;
    return pickers;
}

constexpr std::array kBuiltOrder = {Panel::Smokehouse,    Panel::StorageBox,   Panel::VendingMachine,
                                    Panel::Crafting,      Panel::DisplayBlock, Panel::DonationBox,
                                    Panel::BlockCollector};
constexpr std::array kAddedOrder = {Panel::VendingMachine, Panel::Crafting,     Panel::StorageBox,
                                    Panel::Smokehouse,     Panel::DisplayBlock, Panel::DonationBox,
                                    Panel::BlockCollector};

std::unique_ptr<InventoryTrade>& TradeSlot() {
    static std::unique_ptr<InventoryTrade> trade = std::make_unique<InventoryTrade>();
    return trade;
}

}  // namespace

engine::Connection ItemPickers::Join(Panel panel, Picker picker) {
    return Pickers().Add({panel, std::move(picker)}, static_cast<int>(panel));
}

bool ItemPickers::Offer(int itemID, Order order) {
    const auto& panels = order == Order::Built ? kBuiltOrder : kAddedOrder;
    for (Panel panel : panels) {
        // The taker is copied out of the walk so that a panel which closes
        // itself (and leaves the registry) while taking the item is safe.
        std::function<void(int)> take;
        Pickers().ForEach([&](std::pair<Panel, Picker>& entry) {
            // Once take is set, later entries are skipped, so two waiting pickers for one panel
            // never both get the item. Entries lacking either callback are passed over.
            if (take || entry.first != panel || !entry.second.waiting || !entry.second.take) return;
            if (entry.second.waiting()) take = entry.second.take;
        });
        if (take) {
            take(itemID);
            return true;
        }
    }
    return false;
}

InventoryTrade& InventoryTrade::Current() {
    return *TradeSlot();
}

std::unique_ptr<InventoryTrade> InventoryTrade::Install(std::unique_ptr<InventoryTrade> trade) {
    // Null becomes a fresh default, so Current can always dereference the slot.
    return std::exchange(TradeSlot(), trade ? std::move(trade) : std::make_unique<InventoryTrade>());
}

}  // namespace tessera
