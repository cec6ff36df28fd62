#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/TestScene.h"

namespace tessera::test {

// The closed outline every tile object carries, listed clockwise from the top left.
inline std::vector<engine::Vector2> TileRing() {
    return {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}};
}

// A tile object at (x, y) with its static edge outline, as world loading makes them.
inline engine::EdgeCollider2D* MakeTile(int x, int y, bool solid = true) {
    engine::GameObject* go = engine::GameObject::Create("Block");
    go->tag = "Block";
    go->transform()->SetPosition({static_cast<float>(x), static_cast<float>(y), 0.0f});
    auto* edge = go->AddComponent<engine::EdgeCollider2D>();
    edge->SetUsedByEffector(true);
    edge->SetPoints(TileRing());
    edge->SetEnabled(solid);
    return edge;
}

// A row of tiles from x = first to x = last at height y.
inline std::vector<engine::EdgeCollider2D*> MakeFloor(int first, int last, int y = 0) {
    std::vector<engine::EdgeCollider2D*> tiles;
    for (int x = first; x <= last; ++x)
        tiles.push_back(MakeTile(x, y));
    return tiles;
}

struct Body {
    engine::GameObject* go;
    engine::Rigidbody2D* rb;
    engine::BoxCollider2D* box;
};

// A player-like body: frozen rotation, continuous detection, a box of `size`.
inline Body MakeBox(engine::Vector2 at, engine::Vector2 size = {0.7f, 0.9f}, engine::Vector2 offset = {}) {
    engine::GameObject* go = engine::GameObject::Create("Player");
    go->transform()->SetPosition({at.x, at.y, 0.0f});
    auto* rb = go->AddComponent<engine::Rigidbody2D>();
    rb->SetFreezeRotation(true);
    rb->SetCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
    auto* box = go->AddComponent<engine::BoxCollider2D>();
    box->SetSize(size);
    box->SetOffset(offset);
    return {go, rb, box};
}

// Runs `steps` frames of exactly one fixed step each.
inline void FixedSteps(TestScene& t, int steps) {
    t.Step(steps, engine::Time::fixedDeltaTime);
}

}  // namespace tessera::test
