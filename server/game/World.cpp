/*
 * Holds the state of one world and converts it between memory and its outside forms. Tiles and
 * signs become delimited text, while a layer or the pickups can be written to a byte string or
 * JSON and read back. Damage marks sit apart from the tiles: a hit leaves a time, and a later
 * healing pass turns old marks into full health. Adding a pickup and healing a tile set the dirty
 * flag here; loading does not.
 */
#include "server/game/World.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "server/game/ItemCatalog.h"

namespace tessera::server {

World::World(std::string name_, int width_, int height_)
    : name(std::move(name_)), width(width_), height(height_) {
    // Both layers get their full size here, and At indexes them without a bounds check. Each tile
    // starts with id 0 and health 0.
    for (auto& layer : layers)
        layer.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Tile{});
}

std::string World::TileListText(int layer) const {
    std::string out;
    // Six characters per tile is only an estimate, as in "|2:100"; longer entries just make the
    // string grow.
    out.reserve(layers[layer].size() * 6);
    for (const Tile& tile : layers[layer])
        fmt::format_to(std::back_inserter(out), "|{}:{}", tile.id, tile.health);
    return out;
}

std::string World::SignListText() const {
    std::string out;
    // The map is ordered by x, then y. The text goes in unescaped, so a "|" or "^" inside it would
    // split the list; CleanSignText removes both.
    for (const auto& [pos, text] : signs)
        fmt::format_to(std::back_inserter(out), "|{}:{}:^{}", pos.first, pos.second, text);
    return out;
}

namespace {
void PutInt(std::string& out, int32_t v) {
    // Shifting an unsigned copy keeps negative values well defined. 258 is written as the bytes 2,
    // 1, 0, 0.
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}
int32_t GetInt(const std::string& in, size_t at) {
    uint32_t u = 0;
    // Without the unsigned char step, a byte of 128 or more could sign-extend and overwrite the
    // higher bits.
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return static_cast<int32_t>(u);
}
}  // namespace

std::string World::PackLayer(int layer) const {
    std::string out;
    out.reserve(layers[layer].size() * 8);
    for (const Tile& tile : layers[layer]) {
        PutInt(out, tile.id);
        PutInt(out, tile.health);
    }
    return out;
}

bool World::UnpackLayer(int layer, const std::string& blob) {
    // Checked before the first write, so a refused blob leaves the layer as it was, and GetInt
    // never reads past the end. A 100 by 60 layer takes 48000 bytes.
    if (blob.size() != layers[layer].size() * 8) return false;
    for (size_t i = 0; i < layers[layer].size(); ++i) {
        layers[layer][i].id = GetInt(blob, i * 8);
        layers[layer][i].health = GetInt(blob, i * 8 + 4);
    }
    return true;
}

DroppedItem& World::AddDrop(int itemID, int quantity, engine::Vector2 position) {
    int id = nextDropID++;
    // A map keeps its elements in place, so the returned reference holds until this drop is
    // erased.
    DroppedItem& drop = drops[id];
    drop = DroppedItem{id, itemID, quantity, position};
    dirty = true;
    return drop;
}

std::string World::DropsJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [id, drop] : drops) {
        list.push_back({{"id", drop.id},
                        {"item", drop.itemID},
                        {"quantity", drop.quantity},
                        {"x", drop.position.x},
                        {"y", drop.position.y}});
    }
    return nlohmann::json{{"next", nextDropID}, {"drops", list}}.dump();
}

void World::LoadDropsJson(const std::string& text) {
    drops.clear();
    nextDropID = 1;
    // With exceptions off, malformed text gives a discarded value, which is no object; the world
    // then simply has no pickups.
    auto root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_object()) return;
    if (!root.contains("drops") || !root["drops"].is_array()) return;
    std::map<int, DroppedItem> stored;
    for (const auto& entry : root["drops"]) {
        if (!entry.is_object()) continue;
        DroppedItem drop{entry.value("id", 0), entry.value("item", 0), entry.value("quantity", 0),
                         engine::Vector2(entry.value("x", 0.0f), entry.value("y", 0.0f))};
        if (drop.id <= 0 || drop.quantity <= 0) continue;
        // Entries sharing an id collapse to the last one. Stored ids 7, 12 and 40 become 1, 2 and
        // 3, and the next drop gets 4.
        stored[drop.id] = drop;
    }
    // Nobody holds an id of a world being loaded, so the pickups are numbered
    // afresh from 1 in their old order (oldest first, as trimming expects):
    // ids stay unique and the counter, which every pickup ever made would
    // otherwise keep raising across the world's life, never nears overflow.
    for (auto& [id, drop] : stored) {
        drop.id = nextDropID++;
        drops[drop.id] = drop;
    }
}

void World::NoteDamage(int layer, int x, int y, double now) {
    // A new hit overwrites the earlier time, so the wait for healing starts again.
    damaged[{layer, x, y}] = now;
}

void World::ClearDamage(int layer, int x, int y) {
    damaged.erase({layer, x, y});
}

std::vector<std::tuple<int, int, int>> World::HealTiles(const ItemCatalog& catalog, double now,
                                                        double healSeconds) {
    std::vector<std::tuple<int, int, int>> healed;
    for (auto it = damaged.begin(); it != damaged.end();) {
        // With a hit at 10 and healSeconds of 5, the tile still waits at 14 and is handled at 15.
        if (now - it->second < healSeconds) {
            ++it;
            continue;
        }
        auto [layer, x, y] = it->first;
        Tile& tile = At(layer, x, y);
        int full = catalog.HealthOf(tile.id);
        if (tile.id != 0 && tile.health != full) {
            tile.health = full;
            healed.emplace_back(layer, x, y);
            dirty = true;
        }
        // The mark goes even when nothing was healed, because the tile now has id 0 or is already
        // at full health.
        it = damaged.erase(it);
    }
    return healed;
}

}  // namespace tessera::server
