#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Sprite.h"

namespace tessera {

// One catalog entry. `id` is the entry's position in GameManager::items and
// `texture` the sliced atlas cell `textureID`; neither is ever read from JSON.
struct Item {
    int id = 0;
    std::string name;
    std::string description;
    int textureID = 0;
    int rarity = 0;
    int collisionType = 0;
    int typeID = 0;
    bool isDropable = false;
    bool isTrashable = false;
    bool isConvertable = false;
    bool isSolid = false;
    bool isSign = false;
    bool waterPhysics = false;
    int health = 0;
    std::shared_ptr<engine::Sprite> texture;

    // Decodes one record by field name. Missing keys, keys that name no field
    // and values of the wrong kind leave the field at its zero value. Throws
    // std::runtime_error when the text is not a JSON object.
    static Item FromJson(std::string_view json);
};

// A stack of one item.
struct GameItem {
    int id = 0;
    int quantity = 0;
};

}  // namespace tessera
