/*
 * Builds the item table from a JSON array, in which an item's position is its id, then links
 * blocks to their seeds and finds a few special items by name. FromFile hands the file's text to
 * FromJson, and ApplyGameData afterwards lays configured roles and seed links over the result. A
 * malformed document throws, while a missing or mistyped field just takes its default.
 */
#include "server/game/ItemCatalog.h"

#include "server/game/GameData.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace tessera::server {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // Taking unsigned char matters: tolower is undefined for the negative values that bytes above
    // 127 can have as plain char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Reads one field leniently: absent, null or wrongly typed values give the fallback. A bool also
// accepts numbers, nonzero being true, and an int drops any fraction, so 3.7 reads as 3.
template <typename T>
T Field(const nlohmann::json& record, const char* key, T fallback) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) return it->get<bool>();
        if (it->is_number()) return it->get<double>() != 0.0;
        return fallback;
    } else if constexpr (std::is_same_v<T, int>) {
        if (it->is_number()) return static_cast<int>(it->get<double>());
        return fallback;
    } else {
        if (it->is_string()) return it->get<std::string>();
        return fallback;
    }
}

}  // namespace

ItemCatalog ItemCatalog::FromJson(std::string_view text) {
    nlohmann::json root = nlohmann::json::parse(text);
    if (!root.is_array()) throw std::runtime_error("item catalog is not a JSON array");
    ItemCatalog catalog;
    catalog.items.reserve(root.size());
    for (const auto& record : root) {
        if (!record.is_object()) throw std::runtime_error("item catalog entry is not an object");
        CatalogItem item;
        // Taken before the item is appended, so the first record gets 0. Inventories store these
        // ids, so reordering or removing records changes what stored counts refer to.
        item.id = catalog.Count();
        item.name = Field<std::string>(record, "name", "");
        item.textureID = Field<int>(record, "textureID", 0);
        item.rarity = Field<int>(record, "rarity", 0);
        item.collisionType = Field<int>(record, "collisionType", 0);
        item.typeID = Field<int>(record, "typeID", 0);
        item.isDropable = Field<bool>(record, "isDropable", false);
        item.isTrashable = Field<bool>(record, "isTrashable", false);
        item.isSolid = Field<bool>(record, "isSolid", false);
        item.isSign = Field<bool>(record, "isSign", false);
        item.waterPhysics = Field<bool>(record, "waterPhysics", false);
        item.health = Field<int>(record, "health", 0);
        // The fallback uses collisionType, which must therefore be read first.
        item.background = Field<bool>(record, "isBackground", item.collisionType == kBackgroundCollisionType);
        item.seedID = Field<int>(record, "seedID", -1);
        item.json = record.dump();
        catalog.items.push_back(std::move(item));
    }

    // Blocks without an explicit seed drop the item named "<name> Seed".
    std::unordered_map<std::string, int> byName;
    // The names are lowered for matching, and emplace keeps the first of two equal names, so the
    // lower id wins.
    for (const auto& item : catalog.items)
        byName.emplace(Lower(item.name), item.id);
    for (auto& item : catalog.items) {
        // Checked only once every item is loaded, since a seed may stand later in the array than
        // its block. An id that names no item is reset to -1 and falls through to the name search:
        // "Dirt" looks for "dirt seed".
        if (item.seedID >= 0 && !catalog.Has(item.seedID)) item.seedID = -1;
        if (item.seedID >= 0 || item.name.empty()) continue;
        auto it = byName.find(Lower(item.name) + " seed");
        if (it != byName.end() && it->second != item.id) item.seedID = it->second;
    }
    // Returns the first listed name that exists, or -1. The names must be written in lower case to
    // match the keys of byName.
    auto find = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            auto it = byName.find(name);
            if (it != byName.end()) return it->second;
        }
        return -1;
    };
    catalog.gemID = find({"gem", "gems"});
    catalog.mainDoorID = find({"main door", "world door"});
    catalog.bedrockID = find({"bedrock"});
    return catalog;
}

ItemCatalog ItemCatalog::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open item catalog " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return FromJson(text.str());
}

void ItemCatalog::ApplyGameData(const GameData& data) {
    auto role = [&](const char* name, int current) {
        // The present id doubles as the default, and a configured id missing from the catalog is
        // ignored, so a bad entry cannot displace a working one.
        int id = data.Role(name, current);
        return Has(id) ? id : current;
    };
    mainDoorID = role("mainDoor", mainDoorID);
    bedrockID = role("bedrock", bedrockID);
    gemID = role("gem", gemID);
    for (const auto& [seed, block] : data.grows) {
        // Replaces any seed found in FromJson. Both ids are checked first because block is used
        // directly as an index.
        if (Has(seed) && Has(block)) items[static_cast<size_t>(block)].seedID = seed;
    }
}

std::optional<int> ItemCatalog::FindByName(std::string_view name) const {
    std::string wanted = Lower(name);
    // Scans in id order, so of several items with the same name the lowest id is returned.
    for (const auto& item : items) {
        if (Lower(item.name) == wanted) return item.id;
    }
    return std::nullopt;
}

}  // namespace tessera::server
