/*
 * Turns one JSON record into an Item. Text that does not parse or is not an object throws. Past
 * that point each field goes through a typed reader that writes only when the key is present with
 * a fitting value, so the defaults of a fresh Item stand in for the rest.
 */
#include "game/Item.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tessera {
namespace {

using Json = nlohmann::json;

// Out-of-range numbers are dropped, not clamped: 2147483648 is one above the int maximum and
// leaves out unchanged. Fractions are cut toward zero, so 3.9 is stored as 3.
void ReadInt(const Json& object, const char* key, int& out) {
    const auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_number_integer()) {
        const auto wide = it->get<long long>();
        if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max())
            out = static_cast<int>(wide);
    } else if (it->is_number_float()) {
        const double d = it->get<double>();
        if (std::isfinite(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
            out = static_cast<int>(d);
    }
}

void ReadBool(const Json& object, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it != object.end() && it->is_boolean()) out = it->get<bool>();
}

void ReadString(const Json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it != object.end() && it->is_string()) out = it->get<std::string>();
}

}  // namespace

Item Item::FromJson(std::string_view json) {
    Json object;
    try {
        object = Json::parse(json.begin(), json.end());
    } catch (const Json::exception& e) {
        // Rethrown as runtime_error because GetItemData catches that type to keep an empty entry;
        // a Json::exception is not a runtime_error and would pass it by.
        throw std::runtime_error(std::string("Item record is not valid JSON: ") + e.what());
    }
    if (!object.is_object()) throw std::runtime_error("Item record is not a JSON object");
    Item item;
    ReadString(object, "name", item.name);
    ReadString(object, "description", item.description);
    ReadInt(object, "textureID", item.textureID);
    ReadInt(object, "rarity", item.rarity);
    ReadInt(object, "collisionType", item.collisionType);
    ReadInt(object, "typeID", item.typeID);
    ReadBool(object, "isDropable", item.isDropable);
    ReadBool(object, "isTrashable", item.isTrashable);
    ReadBool(object, "isConvertable", item.isConvertable);
    ReadBool(object, "isSolid", item.isSolid);
    ReadBool(object, "isSign", item.isSign);
    ReadBool(object, "waterPhysics", item.waterPhysics);
    ReadInt(object, "health", item.health);
    return item;
}

}  // namespace tessera
