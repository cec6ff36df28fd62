#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/ContactListener2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace tessera::test {

// Walks the player to and fro along the floor, jumps onto the one-way
// platform on the way right, toggles the platform tiles by the player's feet
// and collects the pickup it touches.
class ScenePlayer : public engine::Component, public engine::ContactListener2D {
public:
    float speed = 4.5f;
    float jumpAtX = 6.5f;
    float turnRightOfX = 26.0f;
    float turnLeftOfX = 1.5f;
    std::vector<engine::EdgeCollider2D*> platformTiles;

    void FixedUpdate() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

    int pickupsTaken = 0;
    int turns = 0;
    bool stoodOnPlatform = false;
    float lowestFeet = 1e9f;

private:
    bool jumped_ = false;
};

struct PhysicsScene {
    engine::Rigidbody2D* player = nullptr;
    engine::BoxCollider2D* playerBox = nullptr;
    ScenePlayer* controller = nullptr;
    std::vector<engine::EdgeCollider2D*> floor;
    std::vector<engine::EdgeCollider2D*> platform;
    std::vector<engine::Rigidbody2D*> crates;
    engine::GameObject* pickup = nullptr;
};

// A 30 x 15 tile room: floor, a wall, a one-way platform, a pickup, three
// falling crates, the world's edge and border, a camera, and the player.
PhysicsScene BuildPhysicsScene();

}  // namespace tessera::test
