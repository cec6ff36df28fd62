/*
 * Builds the starting terrain of a world by drawing from a generator seeded with a hash of its
 * name. The constructor settles the block ids once, first from the catalog and then from the game
 * data's roles. Generate works in passes that overwrite each other: surface heights, level ground
 * at the door, filled columns, the door, then the pond. The passes share one random sequence, so
 * adding, removing or moving a draw changes whatever is drawn after it.
 */
#include "server/game/WorldGenerator.h"

#include <algorithm>
#include <cstdint>

namespace tessera::server {
namespace {

// A small fixed PRNG: std distributions differ between library versions, and
// world layout must not.
class SplitMix {
public:
    explicit SplitMix(uint64_t seed) : state(seed) {}
    uint64_t Next() {
        // Unsigned wraparound is intended. The step is odd, so the state visits all 2^64 values
        // before repeating, whatever the seed.
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Both ends are included and hi must not be below lo. Range(-2, 2) takes Next() % 5, giving 0
    // to 4, and adds -2. Even a range of one value uses up a draw.
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }

private:
    uint64_t state;
};

uint64_t HashName(const std::string& name) {
    uint64_t h = 1469598103934665603ull;
    // Reading bytes as unsigned gives names with non-ASCII bytes the same hash whether or not
    // plain char is signed. Changing the hash would change the seeds of existing names.
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Gives the first solid, breakable foreground block in catalog order, or 0 when there is none.
int FirstSolidBlock(const ItemCatalog& catalog) {
    for (const auto& item : catalog.Items()) {
        if (item.id != 0 && item.typeID == 1 && item.isSolid && item.health > 0 && !item.background)
            return item.id;
    }
    return 0;
}

}  // namespace

// The catalog is kept by reference and must outlive the generator; the game data is read only
// here.
WorldGenerator::WorldGenerator(const ItemCatalog& catalog_, const GameData& data) : catalog(catalog_) {
    int fallback = FirstSolidBlock(catalog);
    auto pick = [&](std::initializer_list<const char*> names, int otherwise) {
        for (const char* name : names) {
            if (auto id = catalog.FindByName(name)) return *id;
        }
        return otherwise;
    };
    bedrock = catalog.bedrockID >= 0 ? catalog.bedrockID : fallback;
    stone = pick({"Stone", "Rock"}, fallback);
    dirt = pick({"Dirt", "Soil"}, fallback);
    // Falls back to the dirt id, so dirt has to be picked first.
    grass = pick({"Grass", "Grass Block"}, dirt);
    water = catalog.Has(ItemCatalog::kWater) ? ItemCatalog::kWater : 0;
    door = catalog.mainDoorID >= 0 ? catalog.mainDoorID : 0;
    backdrop = pick({"Cave Background", "Dirt Background", "Cave Wall"}, 0);
    // No name matched, so the first background item with health serves. If that fails too, the id
    // stays 0 and Generate leaves the background layer empty.
    if (backdrop == 0) {
        for (const auto& item : catalog.Items()) {
            if (item.background && item.health > 0) {
                backdrop = item.id;
                break;
            }
        }
    }
    auto role = [&](const char* name, int current) {
        int id = data.Role(name, current);
        // A role naming an id the catalog lacks is ignored, and the choice made above stands.
        return catalog.Has(id) ? id : current;
    };
    bedrock = role("bedrock", bedrock);
    stone = role("stone", stone);
    dirt = role("dirt", dirt);
    grass = role("grass", grass);
    water = role("water", water);
    door = role("mainDoor", door);
    backdrop = role("caveBackground", backdrop);
    for (int ore : data.ores) {
        if (catalog.Has(ore)) ores.push_back(ore);
    }
    // One usable ore from the game data is enough to skip the search by name.
    if (!ores.empty()) return;
    for (const auto& item : catalog.Items()) {
        if (item.typeID == 1 && item.name.find("Ore") != std::string::npos && !item.background)
            ores.push_back(item.id);
    }
}

World WorldGenerator::Generate(const std::string& name) const {
    World world(name, kWidth, kHeight);
    SplitMix rng(HashName(name));
    auto set = [&](int layer, int x, int y, int id) {
        Tile& tile = world.At(layer, x, y);
        tile.id = id;
        tile.health = catalog.HealthOf(id);
    };

    // Surface height wanders by at most one tile per column.
    std::vector<int> surface(kWidth);
    int h = kHeight / 2 + rng.Range(-2, 2);
    for (int x = 0; x < kWidth; ++x) {
        // The height moves only when the one-in-four draw hits and the step is not 0, about one
        // column in six. With kHeight 60 it stays between 26 and 34.
        h = std::clamp(h + rng.Range(-1, 1) * (rng.Range(0, 3) == 0 ? 1 : 0), kHeight / 2 - 4,
                       kHeight / 2 + 4);
        surface[x] = h;
    }

    // Gives 10 to 89, which keeps the two columns flattened on either side within the array.
    int doorX = rng.Range(10, kWidth - 11);
    // Flatten around the door so the entrance sits on level ground.
    for (int x = doorX - 2; x <= doorX + 2; ++x)
        surface[x] = surface[doorX];

    for (int x = 0; x < kWidth; ++x) {
        int top = surface[x];
        // For a top of 30 and a depth of 5, grass is at 30, dirt at 26 to 29, stone at 2 to 25 and
        // bedrock at 0 and 1.
        int dirtDepth = 5 + rng.Range(0, 2);
        for (int y = 0; y <= top; ++y) {
            int id;
            if (y < 2) {
                id = bedrock;
            } else if (y == top) {
                id = grass;
            } else if (y > top - dirtDepth) {
                id = dirt;
            } else {
                id = stone;
                // About 4 in 100 stone tiles become ore. With no ores both draws are skipped, so
                // the ore list also affects the later layout.
                if (!ores.empty() && rng.Range(0, 99) < 4)
                    id = ores[static_cast<size_t>(rng.Range(0, static_cast<int>(ores.size()) - 1))];
            }
            set(World::kForeground, x, y, id);
            // The surface row gets no backdrop.
            if (y < top && backdrop != 0) set(World::kBackground, x, y, backdrop);
        }
    }

    // The door stands on bedrock so nobody can dig out the entrance.
    int doorY = surface[doorX] + 1;
    set(World::kForeground, doorX, surface[doorX], bedrock);
    if (door != 0) set(World::kForeground, doorX, doorY, door);
    world.doorX = doorX;
    world.doorY = doorY;

    // A pond away from the door: a dip in the surface filled with water.
    if (water != 0) {
        // The pond goes in the half without the door. For a door left of 50 it starts at 55 to 88
        // and ends at 94 at most; otherwise it lies within 5 to 44, clear of the flattened ground.
        int pondX =
            doorX < kWidth / 2 ? rng.Range(kWidth / 2 + 5, kWidth - 12) : rng.Range(5, kWidth / 2 - 12);
        int pondWidth = rng.Range(4, 7);
        for (int x = pondX; x < pondX + pondWidth; ++x) {
            int top = surface[x];
            // The two edge columns are one tile deep and the inner ones two, each measured from
            // its own surface height.
            int depth = (x == pondX || x == pondX + pondWidth - 1) ? 1 : 2;
            for (int y = top; y > top - depth; --y)
                set(World::kForeground, x, y, water);
        }
    }
    world.value = 250;
    world.theme = "forest";
    world.backgroundColor = "#6FB7E8";
    return world;
}

}  // namespace tessera::server
