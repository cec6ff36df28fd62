#pragma once

#include <array>
#include <vector>

#include "engine/core/Vector2.h"

namespace engine {
class EdgeCollider2D;
class GameObject;
}  // namespace engine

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
    // MakePlatform without its final switch-on, for a caller that sets the
    // collider's state itself right after. `edge` is the block's edge
    // collider (or null: it is looked up); `mayHaveExtras` false says the
    // caller knows the block carries no effector or box, which spares the lookups.
    static void ResetToBlock(engine::GameObject* block, engine::EdgeCollider2D* edge, bool mayHaveExtras);
};

}  // namespace tessera
