#pragma once

#include <string_view>
#include <vector>

#include "game/Item.h"

namespace tessera {

// The client's copy of the server's inventory. The server lists every catalog
// item, those the player does not hold with quantity 0.
struct Inventory {
    int maxSlots = 0;
    std::vector<GameItem> items;

    // Decodes {"maxSlots": n, "items": [{"id": i, "quantity": q}, ...]} by
    // field name. Missing keys and values of the wrong kind read as zero; an
    // entry that is not an object is skipped. Throws std::runtime_error when
    // the text is not a JSON object.
    static Inventory FromJson(std::string_view json);

    // The first entry with this id, or null.
    GameItem* Find(int id);
    const GameItem* Find(int id) const;
};

}  // namespace tessera
