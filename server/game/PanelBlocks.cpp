/*
 * Holds the per-tile state of panel blocks in a map keyed by tile position and converts it to and
 * from its stored JSON. Saving leaves out fields at their zero value, and loading relies on that
 * by reading an absent field as its default. Loading checks each record by itself, so a bad one is
 * dropped without losing its neighbours.
 */
#include "server/game/PanelBlocks.h"

#include <algorithm>
#include <limits>

#include "server/game/TextRules.h"

namespace tessera::server {

namespace PanelBlockIDs {
bool IsPanelBlock(int blockID) {
    switch (blockID) {
        case kVendingMachine:
        case kStorageBox:
        case kSmokehouse:
        case kQuestBlock:
        case kDisplayBlock:
        case kDonationBox:
        case kBlockCollector:
            return true;
        default:
            return false;
    }
}
}  // namespace PanelBlockIDs

// An item id with no quantity does not count, neither in the block itself nor in a slot. For a
// vending machine, unclaimed earnings alone are enough to return true.
bool PanelBlock::HoldsItems() const {
    if (quantity > 0 || earnings > 0) return true;
    return std::any_of(slots.begin(), slots.end(),
                       [](const PanelSlot& s) { return s.itemID != 0 && s.quantity > 0; });
}

// The world's owner counts only while the block has no owner of its own. If both names are empty
// nobody owns the block, not even a caller passing an empty account name.
bool PanelBlock::OwnedBy(const std::string& account, const std::string& worldOwner) const {
    const std::string& holder = owner.empty() ? worldOwner : owner;
    return !holder.empty() && TextRules::Lower(holder) == TextRules::Lower(account);
}

// Also evens out a loaded list of another length: three stored slots gain two empty ones, and
// those past the fifth are cut. Call this before indexing, since `slots` itself may be empty.
std::vector<PanelSlot>& PanelBlock::Slots() {
    if (slots.size() != kSlots) slots.resize(kSlots);
    return slots;
}

PanelBlock* PanelBlocks::Find(int x, int y) {
    auto it = blocks.find({x, y});
    return it == blocks.end() ? nullptr : &it->second;
}

const PanelBlock* PanelBlocks::Find(int x, int y) const {
    auto it = blocks.find({x, y});
    return it == blocks.end() ? nullptr : &it->second;
}

// A new entry starts with block id 0, so it takes the same reset path as one left by another kind.
// That reset discards the old owner, contents and extra data together. The reference stays valid
// until the tile is erased or the map is reloaded, because map nodes do not move.
PanelBlock& PanelBlocks::Ensure(int x, int y, int blockID) {
    PanelBlock& block = blocks[{x, y}];
    if (block.blockID != blockID) {
        block = PanelBlock{};
        block.blockID = blockID;
    }
    return block;
}

std::string PanelBlocks::ToJson() const {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& [key, b] : blocks) {
        nlohmann::json r = {{"x", key.first}, {"y", key.second}, {"block", b.blockID}};
        if (!b.owner.empty()) r["owner"] = b.owner;
        if (b.itemID != 0) r["item"] = b.itemID;
        if (b.quantity != 0) r["quantity"] = b.quantity;
        if (b.units != 0) r["units"] = b.units;
        if (b.price != 0) r["price"] = b.price;
        if (b.earnings != 0) r["earnings"] = b.earnings;
        if (b.until != 0) r["until"] = b.until;
        if (!b.slots.empty()) {
            nlohmann::json slots = nlohmann::json::array();
            for (const PanelSlot& s : b.slots)
                slots.push_back({s.itemID, s.quantity, s.donor});
            r["slots"] = std::move(slots);
        }
        if (b.extra.is_object() && !b.extra.empty()) r["extra"] = b.extra;
        out.push_back(std::move(r));
    }
    return out.dump();
}

namespace {

// A stored count: present and within 0 .. INT32_MAX, or absent (0).
bool ReadCount(const nlohmann::json& r, const char* key, int& out) {
    // An absent key leaves `out` untouched, so the field keeps its default of 0. False means the
    // value is present but unusable, and the caller then drops the whole record.
    auto it = r.find(key);
    if (it == r.end()) return true;
    if (!it->is_number_integer()) return false;
    // Read as 64 bits so that the range check sees the value before it is narrowed; 2147483648 is
    // refused rather than wrapped.
    const auto v = it->get<int64_t>();
    if (v < 0 || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

void PanelBlocks::LoadJson(const std::string& text, int width, int height) {
    blocks.clear();
    // The false argument turns off exceptions: malformed text gives a discarded value, which is
    // not an array, and the map stays empty.
    const auto all = nlohmann::json::parse(text, nullptr, false);
    if (!all.is_array()) return;
    for (const auto& r : all) {
        if (!r.is_object()) continue;
        const auto x = r.find("x"), y = r.find("y"), block = r.find("block");
        if (x == r.end() || y == r.end() || block == r.end() || !x->is_number_integer() ||
            !y->is_number_integer() || !block->is_number_integer())
            continue;
        const int64_t tx = x->get<int64_t>(), ty = y->get<int64_t>();
        if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
        // Filled in as a local, so a record rejected halfway leaves nothing in the map.
        PanelBlock b;
        if (!ReadCount(r, "block", b.blockID) || !ReadCount(r, "item", b.itemID) ||
            !ReadCount(r, "quantity", b.quantity) || !ReadCount(r, "units", b.units) ||
            !ReadCount(r, "price", b.price) || !ReadCount(r, "earnings", b.earnings))
            continue;
        // An owner or `until` of the wrong type is ignored and keeps its default, unlike a bad
        // count, which rejects the record.
        if (auto o = r.find("owner"); o != r.end() && o->is_string()) b.owner = o->get<std::string>();
        if (auto u = r.find("until"); u != r.end() && u->is_number_integer()) b.until = u->get<int64_t>();
        bool slotsOk = true;
        if (auto s = r.find("slots"); s != r.end() && s->is_array()) {
            for (const auto& slot : *s) {
                // The three elements are item id, quantity and donor, in the order ToJson writes
                // them. One malformed slot rejects the whole record, not just that slot.
                if (!slot.is_array() || slot.size() != 3 || !slot[0].is_number_integer() ||
                    !slot[1].is_number_integer() || !slot[2].is_string()) {
                    slotsOk = false;
                    break;
                }
                const auto id = slot[0].get<int64_t>(), count = slot[1].get<int64_t>();
                if (id < 0 || id > std::numeric_limits<int32_t>::max() || count < 0 ||
                    count > std::numeric_limits<int32_t>::max()) {
                    slotsOk = false;
                    break;
                }
                b.slots.push_back(
                    {static_cast<int>(id), static_cast<int>(count), slot[2].get<std::string>()});
            }
        }
        if (!slotsOk) continue;
        if (auto e = r.find("extra"); e != r.end() && e->is_object()) b.extra = *e;
        // If two records name the same tile, the later one wins.
        blocks[{static_cast<int>(tx), static_cast<int>(ty)}] = std::move(b);
    }
}

}  // namespace tessera::server
