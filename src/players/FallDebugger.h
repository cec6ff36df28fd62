#pragma once

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {
class Collider2D;
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace tessera {

class MovementManager;

// A diagnostic on the local player's object: logs when the player starts to
// fall without a jump, is held against something while pushing sideways, or
// is moved more than a unit in one physics step. It changes nothing; until it
// sits on the local player of a loaded world it logs (once per reason) why it
// is idle.
class FallDebugger : public engine::Component {
public:
    engine::Ref<engine::Rigidbody2D> rb;
    engine::Ref<engine::Collider2D> col;
    engine::Ref<MovementManager> mm;
    bool announced = false;
    std::string lastBlockedReason;
    double lastStandTime = -10;
    int standX = 0, standY = 0;
    engine::Ref<engine::GameObject> standTile;
    float standFeetAboveTop = 0;
    float prevVy = 0;
    engine::Vector2 prevPos;
    bool hasPrevPos = false;
    double lastUpTime = -10;
    double lastLogTime = -10;
    float blockedTimer = 0;
    double lastBlockLogTime = -10;
    std::array<engine::ContactPoint2D, 16> contacts{};

    void FixedUpdate() override;

    // The foreground block's item id at a tile; −1 outside the world or without a block.
    static int BlockIdAt(int x, int y);
    static std::string DescribeTile(const engine::GameObject* tile);

private:
    std::string IdleReason();
    void DropReport(const std::string& reason, float feet, int tx, int ty);
    void BlockedReport(float feet);
};

}  // namespace tessera
