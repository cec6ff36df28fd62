#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Vector2.h"
#include "server/game/PanelBlocks.h"

namespace tessera::server {

class ItemCatalog;

struct Tile {
    int id = 0;
    int health = 0;
};

struct DroppedItem {
    int id = 0;
    int itemID = 0;
    int quantity = 0;
    engine::Vector2 position;
};

// One world: two tile layers, signs, pickups and its claim state. Owned by the
// game thread; holds no network state.
class World {
public:
    static constexpr int kForeground = 0;
    static constexpr int kBackground = 1;

    World() = default;
    World(std::string name, int width, int height);

    const std::string& Name() const { return name; }
    int Width() const { return width; }
    int Height() const { return height; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Precondition: Inside(x, y) and layer is 0 or 1.
    Tile& At(int layer, int x, int y) { return layers[layer][Index(x, y)]; }
    const Tile& At(int layer, int x, int y) const { return layers[layer][Index(x, y)]; }
    std::vector<Tile>& Layer(int layer) { return layers[layer]; }
    const std::vector<Tile>& Layer(int layer) const { return layers[layer]; }

    // "|id:health|id:health…" row by row from the bottom, as clients read it.
    std::string TileListText(int layer) const;
    // "|x:y:^text…" with each sign once.
    std::string SignListText() const;

    // Packs a layer as little-endian int pairs for storage, and back. Unpack
    // returns false (and changes nothing) when the blob does not fit the size.
    std::string PackLayer(int layer) const;
    bool UnpackLayer(int layer, const std::string& blob);

    std::map<std::pair<int, int>, std::string>& Signs() { return signs; }
    const std::map<std::pair<int, int>, std::string>& Signs() const { return signs; }

    // The state of the panel blocks (vending machines, boxes...) by tile.
    PanelBlocks& Panels() { return panels; }
    const PanelBlocks& Panels() const { return panels; }

    std::map<int, DroppedItem>& Drops() { return drops; }
    const std::map<int, DroppedItem>& Drops() const { return drops; }
    DroppedItem& AddDrop(int itemID, int quantity, engine::Vector2 position);
    std::string DropsJson() const;
    void LoadDropsJson(const std::string& text);

    // Marks tile (x, y) of `layer` as hit at `now`; heals come later.
    void NoteDamage(int layer, int x, int y, double now);
    void ClearDamage(int layer, int x, int y);
    // Restores every tile untouched since `now - healSeconds` to full health
    // and returns the healed (layer, x, y) triples.
    // Seeds planted on the foreground, by tile, with the time they are grown.
    std::map<std::pair<int, int>, double>& Growing() { return growing; }

    std::vector<std::tuple<int, int, int>> HealTiles(const ItemCatalog& catalog, double now,
                                                     double healSeconds);

    std::string owner;
    int value = 0;
    std::string theme = "forest";
    std::string backgroundColor = "#6FB7E8";
    int doorX = 0;
    int doorY = 0;
    bool dirty = false;

private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    }

    std::string name;
    int width = 0;
    int height = 0;
    std::vector<Tile> layers[2];
    std::map<std::pair<int, int>, std::string> signs;
    PanelBlocks panels;
    std::map<int, DroppedItem> drops;
    int nextDropID = 1;
    std::map<std::tuple<int, int, int>, double> damaged;
    std::map<std::pair<int, int>, double> growing;
};

}  // namespace tessera::server
