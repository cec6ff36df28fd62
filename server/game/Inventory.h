#pragma once

#include <map>
#include <string>

namespace tessera::server {

class ItemCatalog;

// A player's item counts. Only positive counts are kept.
class Inventory {
public:
    static constexpr int kMaxSlots = 200;
    static constexpr int kMaxStack = 999999;

    int Count(int itemID) const;
    void Set(int itemID, int quantity);
    // Adds `amount` (clamped so a count never exceeds kMaxStack) and returns the new count.
    int Add(int itemID, int amount);
    // Removes `amount` when at least that many are held; false changes nothing.
    bool Remove(int itemID, int amount);
    const std::map<int, int>& Counts() const { return counts; }

    // {"maxSlots":…, "items":[{"id":…,"quantity":…}, …]} listing every catalog item.
    std::string ClientJson(const ItemCatalog& catalog) const;
    // Compact storage form, and back. Bad text yields an empty inventory.
    std::string StorageJson() const;
    static Inventory FromStorageJson(const std::string& text);

    static Inventory Starter(const ItemCatalog& catalog);

private:
    std::map<int, int> counts;
};

}  // namespace tessera::server
