/*
 * Decodes inventory JSON into a plain value and finds entries by a linear scan; numbers go through
 * one reader that checks their range before narrowing to int.
 */
#include "inventory/Inventory.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace tessera {
namespace {

int IntField(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return 0;
    if (it->is_number_integer()) {
        const auto v = it->get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return 0;
        return static_cast<int>(v);
    }
    const double d = it->get<double>();
    // The negated form also rejects NaN, which fails both comparisons. Converting an out-of-range
    // double to int is undefined behaviour.
    if (!(d >= INT32_MIN && d <= INT32_MAX)) return 0;
    return static_cast<int>(d);
}

}  // namespace

Inventory Inventory::FromJson(std::string_view json) {
    // With exceptions off, malformed text gives a discarded value, which is not an object, so the
    // next check covers bad syntax too.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) throw std::runtime_error("The inventory is not a JSON object.");
    Inventory out;
    out.maxSlots = IntField(doc, "maxSlots");
    auto items = doc.find("items");
    if (items != doc.end() && items->is_array()) {
        out.items.reserve(items->size());
        for (const auto& entry : *items) {
            if (!entry.is_object()) continue;
            out.items.push_back({IntField(entry, "id"), IntField(entry, "quantity")});
        }
    }
    return out;
}

// The pointer aims into the items vector and dangles once that vector is replaced or reallocated.
GameItem* Inventory::Find(int id) {
    for (GameItem& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

const GameItem* Inventory::Find(int id) const {
    return const_cast<Inventory*>(this)->Find(id);
}

}  // namespace tessera
