/*
 * Keeps item counts in one ordered map and converts it to and from text. Changes made here all end
 * in Set, which erases a count of zero or less and caps the rest at kMaxStack, so a missing key
 * means none are held. kMaxSlots is only reported to the client here, not enforced.
 */
#include "server/game/Inventory.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "server/game/ItemCatalog.h"

namespace tessera::server {

int Inventory::Count(int itemID) const {
    auto it = counts.find(itemID);
    return it == counts.end() ? 0 : it->second;
}

void Inventory::Set(int itemID, int quantity) {
    if (quantity <= 0) {
        counts.erase(itemID);
    } else {
        counts[itemID] = std::min(quantity, kMaxStack);
    }
}

int Inventory::Add(int itemID, int amount) {
    // Summed in 64 bits so that a large amount is clamped rather than overflowing: 999990 plus 20
    // ends at 999999. A negative amount subtracts and stops at zero.
    long long next = static_cast<long long>(Count(itemID)) + amount;
    Set(itemID, static_cast<int>(std::clamp<long long>(next, 0, kMaxStack)));
    return Count(itemID);
}

bool Inventory::Remove(int itemID, int amount) {
    // A negative amount would pass the count check and then add items, so it is refused along with
    // zero.
    if (amount <= 0 || Count(itemID) < amount) return false;
    Set(itemID, Count(itemID) - amount);
    return true;
}

std::string Inventory::ClientJson(const ItemCatalog& catalog) const {
    nlohmann::json items = nlohmann::json::array();
    for (int id = 0; id < catalog.Count(); ++id)
        items.push_back({{"id", id}, {"quantity", Count(id)}});
    return nlohmann::json{{"maxSlots", kMaxSlots}, {"items", items}}.dump();
}

std::string Inventory::StorageJson() const {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [id, count] : counts)
        object[std::to_string(id)] = count;
    return object.dump();
}

Inventory Inventory::FromStorageJson(const std::string& text) {
    Inventory inventory;
    // With exceptions off, bad text parses to a discarded value, which is no object and so gives
    // the empty inventory.
    auto root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_object()) return inventory;
    for (const auto& [key, value] : root.items()) {
        if (!value.is_number_integer()) continue;
        try {
            // A key that is not a number throws in stoi and loses just that entry; the rest still
            // load.
            inventory.Set(std::stoi(key), value.get<int>());
        } catch (const std::exception&) {
        }
    }
    return inventory;
}

Inventory Inventory::Starter(const ItemCatalog& catalog) {
    Inventory inventory;
    if (catalog.Has(ItemCatalog::kFist)) inventory.Set(ItemCatalog::kFist, 1);
    if (catalog.Has(ItemCatalog::kWrench)) inventory.Set(ItemCatalog::kWrench, 1);
    for (const char* name :
         {"Dirt", "Stone", "Grass", "Wood Block", "Sign", "Wooden Sign", "Wooden Platform"}) {
        if (auto id = catalog.FindByName(name)) inventory.Set(*id, 20);
    }
    int seeds = 0;
    for (const auto& item : catalog.Items()) {
        if (seeds >= 3) break;
        // The length check demands at least one character before " Seed".
        if (item.name.size() > 5 && item.name.ends_with(" Seed")) {
            inventory.Set(item.id, 5);
            ++seeds;
        }
    }
    return inventory;
}

}  // namespace tessera::server
