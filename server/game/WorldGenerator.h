#pragma once

#include <string>

#include "server/game/GameData.h"
#include "server/game/ItemCatalog.h"
#include "server/game/World.h"

namespace tessera::server {

// Builds a fresh world from its name alone, so the same name always yields the
// same world: bedrock at the bottom, stone with ores, dirt, a grass surface,
// a pond and the main door where players enter.
class WorldGenerator {
public:
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 60;

    // Block kinds come from the game data's roles when it names them, else
    // from catalog names.
    explicit WorldGenerator(const ItemCatalog& catalog, const GameData& data = GameData{});

    World Generate(const std::string& name) const;

    int bedrock = 0, stone = 0, dirt = 0, grass = 0, water = 0, door = 0, backdrop = 0;
    std::vector<int> ores;

private:
    const ItemCatalog& catalog;
};

}  // namespace tessera::server
