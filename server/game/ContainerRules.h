#pragma once

#include <algorithm>
#include <cstdint>

#include "server/game/Inventory.h"
#include "server/game/ItemCatalog.h"

// Rules the container blocks (storage and donation boxes, display blocks,
// block collectors, smokehouses) share when items move between a block and an
// inventory. Every count stays within 0 .. Inventory::kMaxStack on both
// sides, so no move can overflow the wire's 32-bit ints.
namespace tessera::server::ContainerRules {

// How many more of `itemID` the inventory can take: none for a new kind once
// every slot holds something.
inline int RoomFor(const Inventory& inv, int itemID) {
    const int held = inv.Count(itemID);
    if (held == 0 && inv.Counts().size() >= static_cast<size_t>(Inventory::kMaxSlots)) return 0;
    return std::max(0, Inventory::kMaxStack - held);
}

// Items a player may put into a block: real, droppable items, never the
// fist or the wrench.
inline bool Storable(const ItemCatalog& catalog, int itemID) {
    return catalog.Has(itemID) && itemID != ItemCatalog::kAir && itemID != ItemCatalog::kFist &&
           itemID != ItemCatalog::kWrench && catalog.Get(itemID).isDropable;
}

// A block slot holds at most this many of its item.
inline constexpr int kMaxSlotCount = Inventory::kMaxStack;

// The refusals' notification title, and the refusal of a take that finds no
// room (what does not fit stays in the block).
inline constexpr const char* kRefused = "<color=red>Error";
inline constexpr const char* kInventoryFull = "Your inventory is full!";

}  // namespace tessera::server::ContainerRules
