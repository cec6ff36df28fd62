/*
 * Lays out a tile room from game objects and drives a player through it without outside input.
 * BuildPhysicsScene creates the objects and returns plain pointers to the ones a caller looks at.
 * From then on ScenePlayer acts at every fixed step: it picks the direction, sets the body's
 * velocity, switches platform tiles by the height of the feet and probes the ground. Its public
 * counters are the record of the run that the caller reads afterwards.
 */
#include "PhysicsScene.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Camera.h"

namespace tessera::test {

using namespace engine;

namespace {

constexpr int kWidth = 30;
constexpr int kHeight = 15;

// The first corner is repeated because an edge collider is an open chain: five points give four
// sides, and without the last one the left side would be missing.
const std::vector<Vector2> kRing = {
    {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}};

// Tiles are centred on whole coordinates, so the top of a tile lies at y + 0.5. FixedUpdate counts
// on that when it works out the platform's height.
EdgeCollider2D* Tile(int x, int y) {
    GameObject* go = GameObject::Create("Block");
    go->tag = "Block";
    go->transform()->SetPosition({static_cast<float>(x), static_cast<float>(y), 0.0f});
    auto* edge = go->AddComponent<EdgeCollider2D>();
    edge->SetUsedByEffector(true);
    edge->SetPoints(kRing);
    return edge;
}

}  // namespace

void ScenePlayer::FixedUpdate() {
    auto* rb = GetComponent<Rigidbody2D>();
    auto* box = GetComponent<BoxCollider2D>();
    Vector3 scale = transform()->localScale();
    float x = rb->position().x;
    // Testing the sign of speed as well makes one crossing count once: at x = 26.1 the speed flips
    // to -4.5, and on the next step, still past 26, neither branch fires.
    if (x > turnRightOfX && speed > 0.0f) {
        speed = -speed;
        ++turns;
        // The jump is re-armed only at the right-hand turn, which allows one jump for each walk to
        // the right.
        jumped_ = false;
    } else if (x < turnLeftOfX && speed < 0.0f) {
        speed = -speed;
        ++turns;
    }
    if ((speed > 0.0f) != (scale.x > 0.0f)) transform()->SetLocalScale({-scale.x, scale.y, scale.z});

    Vector2 v = rb->velocity();
    // Only x is overwritten. The vertical part comes from the body, so falling and jumping carry
    // on between steps.
    v.x = speed;
    if (speed > 0.0f && !jumped_ && x > jumpAtX) {
        jumped_ = true;
        v.y = 10.0f;
    }
    rb->SetVelocity(v);

    // One-way platform: solid only while the feet are at or above its top.
    Rect bounds = box->bounds();
    float feet = bounds.yMin();
    lowestFeet = std::min(lowestFeet, feet);
    for (EdgeCollider2D* tile : platformTiles) {
        float top = tile->transform()->position().y + 0.5f;
        // A platform tile at y = 2 has its top at 2.5 and is solid once the feet reach 2.45. The
        // slack keeps it from switching off under a player resting slightly below the top.
        bool solid = feet >= top - 0.05f;
        if (tile->enabled() != solid) tile->SetEnabled(solid);
    }
    // The ray starts 0.02 above the feet and is 0.1 long, so it finds ground up to 0.08 below
    // them.
    RaycastHit2D ground = Physics2D::Raycast({bounds.center().x, feet + 0.02f}, Vector2::down(), 0.1f, rb);
    for (EdgeCollider2D* tile : platformTiles) {
        if (ground && ground.collider == tile) stoodOnPlatform = true;
    }
}

void ScenePlayer::OnTriggerEnter2D(Collider2D* other) {
    Transform* parent = other->transform()->parent();
    // Both the trigger and its parent need the tag. The null test comes before the parent is used,
    // and it is the parent, the whole pickup, that gets destroyed.
    if (!other->gameObject()->CompareTag("Dropped") || !parent ||
        !parent->gameObject()->CompareTag("Dropped"))
        return;
    ++pickupsTaken;
    Destroy(parent->gameObject());
}

PhysicsScene BuildPhysicsScene() {
    PhysicsScene scene;

    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    // Tiles reach half a unit past their centres, so the room spans -0.5 to 29.5 and -0.5 to 14.5,
    // with its middle at (14.5, 7).
    camera->transform()->SetPosition({14.5f, 7.0f, -10.0f});
    camera->AddComponent<Camera>()->orthographicSize = 8.5f;

    std::vector<Vector2> corners = {
        {-0.5f, -0.5f}, {kWidth - 0.5f, -0.5f}, {kWidth - 0.5f, kHeight - 0.5f}, {-0.5f, kHeight - 0.5f}};
    auto* border = GameObject::Create("WorldBorder")->AddComponent<PolygonCollider2D>();
    border->SetPath(0, corners);
    border->SetIsTrigger(true);  // the camera's confining shape, not a solid
    // The polygon takes the four corners as they are, but the edge collider needs the first one
    // again to close the fourth side.
    std::vector<Vector2> loop = corners;
    loop.push_back(corners.front());
    GameObject::Create("WorldEdge")->AddComponent<EdgeCollider2D>()->SetPoints(loop);

    for (int x = 0; x < kWidth; ++x)
        scene.floor.push_back(Tile(x, 0));
    for (int y = 1; y <= 3; ++y)
        Tile(kWidth - 1, y);
    for (int x = 8; x <= 11; ++x) {
        EdgeCollider2D* tile = Tile(x, 2);
        tile->gameObject()->AddComponent<PlatformEffector2D>();
        scene.platform.push_back(tile);
    }

    scene.pickup = GameObject::Create("Dropped");
    scene.pickup->tag = "Dropped";
    // The trigger box spans y 0.6 to 1.2, within reach of a player walking on the floor, whose top
    // is at 0.5.
    scene.pickup->transform()->SetPosition({4.5f, 0.9f, 0.0f});
    GameObject* trigger = GameObject::Create("Trigger", scene.pickup->transform());
    trigger->tag = "Dropped";
    auto* triggerBox = trigger->AddComponent<BoxCollider2D>();
    triggerBox->SetSize({0.6f, 0.6f});
    triggerBox->SetIsTrigger(true);

    auto crateMaterial = std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{0.6f, 0.1f});
    for (int i = 0; i < 3; ++i) {
        GameObject* crate = GameObject::Create("Crate");
        // Crates start 1.5 apart and are 0.9 high, which leaves gaps of 0.6. The lowest one's left
        // side is at 26.85, beyond the player's turning line at 26.
        crate->transform()->SetPosition(
            {27.3f + 0.2f * static_cast<float>(i), 4.0f + 1.5f * static_cast<float>(i), 0.0f});
        auto* rb = crate->AddComponent<Rigidbody2D>();
        rb->SetSharedMaterial(crateMaterial);
        crate->AddComponent<BoxCollider2D>()->SetSize({0.9f, 0.9f});
        scene.crates.push_back(rb);
    }

    GameObject* player = GameObject::Create("Player");
    player->tag = "Player";
    player->transform()->SetPosition({2.0f, 1.2f, 0.0f});
    player->transform()->SetLocalScale({1.0f, 1.0f, 0.0f});
    scene.player = player->AddComponent<Rigidbody2D>();
    // An upright box keeps the lower edge of its bounds usable as the feet line in FixedUpdate.
    scene.player->SetFreezeRotation(true);
    scene.player->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
    scene.player->SetInterpolation(RigidbodyInterpolation2D::Interpolate);
    scene.player->SetGravityScale(2.0f);
    scene.player->SetSharedMaterial(std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{0.0f, 0.0f}));
    scene.playerBox = player->AddComponent<BoxCollider2D>();
    scene.playerBox->SetSize({0.7f, 0.9f});
    // The feet end up 0.45 + 0.04 = 0.49 below the transform, so the player starts at 0.71 and
    // drops onto the floor at 0.5.
    scene.playerBox->SetOffset({0.0f, -0.04f});
    scene.controller = player->AddComponent<ScenePlayer>();
    // This copies the list, so it has to come after the platform loop; tiles added to the scene
    // later would not be toggled.
    scene.controller->platformTiles = scene.platform;
    return scene;
}

}  // namespace tessera::test
