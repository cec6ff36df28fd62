#pragma once

#include <array>
#include <vector>

#include "engine/core/Vector2.h"

namespace engine {
class GameObject;
}

namespace tessera {

// One-way platform blocks. A platform's edge collider is switched by the
// local movement controller (on from above, off from below and the sides);
// every other block's collider is left to the block editing code.
class PlatformUtility {
public:
    static constexpr std::array<int, 6> platformItemIds{202, 318, 319, 320, 323, 241};

    // The closed square outline every block object gets.
    static const std::vector<engine::Vector2>& fullRing();

    static bool IsPlatform(int id);
    // Called whenever a block object gets a new item.
    static void MakePlatform(engine::GameObject* block, int itemId);
};

}  // namespace tessera
