#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessera::server {

// The blocks whose tiles keep state of their own besides the tile.
namespace PanelBlockIDs {
inline constexpr int kVendingMachine = 555;
inline constexpr int kStorageBox = 556;
inline constexpr int kSmokehouse = 557;
inline constexpr int kQuestBlock = 558;
inline constexpr int kDisplayBlock = 562;
inline constexpr int kDonationBox = 567;
inline constexpr int kBlockCollector = 589;
bool IsPanelBlock(int blockID);
}  // namespace PanelBlockIDs

// One slot of a storage or donation box; itemID 0 is an empty slot.
struct PanelSlot {
    int itemID = 0;
    int quantity = 0;
    std::string donor;  // donation boxes only
};

// The state of one panel block's tile. Which fields a kind uses is that
// kind's business; the rest stay at their zero values and are not stored.
//   vending machine: itemID, quantity (stock), units (per purchase), price
//                    (World Keys per purchase), earnings (locked proceeds)
//   storage box, donation box: slots (kSlots entries once used)
//   display block: itemID, quantity
//   block collector: itemID, quantity
//   smokehouse: itemID (the fish), quantity, until (wall-clock seconds since
//               the Unix epoch when the product is ready, so a restart keeps it)
//   anything else a kind needs: extra (a JSON object)
// Invariant: every count is in 0 .. INT32_MAX, so it fits the wire's int.
struct PanelBlock {
    static constexpr int kSlots = 5;

    int blockID = 0;
    // The account that placed the block. Empty for a block placed before its
    // kind kept state: then the world's owner (if any) owns it.
    std::string owner;
    int itemID = 0;
    int quantity = 0;
    int units = 0;
    int price = 0;
    int earnings = 0;
    int64_t until = 0;
    std::vector<PanelSlot> slots;
    nlohmann::json extra = nlohmann::json::object();

    // Whether breaking the block now would lose an item, stock or earnings.
    bool HoldsItems() const;
    // Whether `account` owns the block in a world owned by `worldOwner`;
    // both compared ignoring case.
    bool OwnedBy(const std::string& account, const std::string& worldOwner) const;
    // kSlots slots, made on first use.
    std::vector<PanelSlot>& Slots();
};

// The panel block states of one world, by foreground tile. Kept with the
// world and stored in the same row and transaction as its tiles, so a block's
// contents and the inventories they moved from always land together.
class PanelBlocks {
public:
    using Key = std::pair<int, int>;

    // Null when the tile has no state.
    PanelBlock* Find(int x, int y);
    const PanelBlock* Find(int x, int y) const;
    // The tile's state, made empty for `blockID` when missing or when it was
    // kept for another kind of block.
    PanelBlock& Ensure(int x, int y, int blockID);
    void Erase(int x, int y) { blocks.erase({x, y}); }
    const std::map<Key, PanelBlock>& All() const { return blocks; }

    // The stored form: a JSON array of records; empty fields are left out.
    std::string ToJson() const;
    // Replaces the contents with a stored form. Records that do not parse,
    // name a tile outside width x height or carry counts outside
    // 0 .. INT32_MAX are skipped; text that is not JSON leaves no states.
    void LoadJson(const std::string& text, int width, int height);

private:
    std::map<Key, PanelBlock> blocks;
};

}  // namespace tessera::server
