/*
 * Applies two server messages to the InventoryManager: one replaces the inventory and rebuilds its
 * slots, the other sets one item's quantity and refreshes its slot.
 */
#include "inventory/InventoryManager.h"
#include "protocol/Compress.h"

namespace tessera::ClientHandle {

void GetInventoryData(Packet& _packet) {
    const std::string inventoryText = Compress::DecompressString(_packet.ReadString());
    const std::string second = Compress::DecompressString(_packet.ReadString());
    (void)second;
    Inventory inventory = Inventory::FromJson(inventoryText);
    InventoryManager* manager = InventoryManager::instance;
    if (manager == nullptr) return;
    // The data must be stored before SetInventory, which builds the slots from it.
    manager->SetMainInventory(Inventory{}, std::move(inventory));
    manager->SetInventory();
}

void EditInventoryData(Packet& _packet) {
    const int id = _packet.ReadInt();
    const int quantity = _packet.ReadInt();
    InventoryManager* manager = InventoryManager::instance;
    // An id with no entry ends here.
    if (manager == nullptr || !manager->SetQuantity(id, quantity)) return;
    manager->UpdateInventorySlot(id);
}

}  // namespace tessera::ClientHandle
