// Cost of one physics step in a full tile world against an empty one, and of
// creating and destroying a loaded world's tile colliders, each beside the same
// work done with Box2D directly.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

using namespace engine;

namespace {

const std::vector<Vector2> kRing = {
    {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}};

// Tiles of the lower half are solid, the rest carry disabled colliders, as a
// loaded world's empty tiles do.
// Merged tiles drop the sides they share with neighbours, as a loaded world's do.
void BuildWorld(int width, int height, bool merged = false) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            GameObject* go = GameObject::Create("Block");
            go->transform()->SetPosition({static_cast<float>(x), static_cast<float>(y), 0.0f});
            auto* edge = go->AddComponent<EdgeCollider2D>();
            edge->SetUsedByEffector(true);
            edge->SetPoints(kRing);
            edge->SetMergesWithNeighbours(merged);
            edge->SetEnabled(y < height / 2);
        }
    }
}

Rigidbody2D* MakePlayer(Vector2 at, float gravityScale) {
    GameObject* go = GameObject::Create("Player");
    go->transform()->SetPosition({at.x, at.y, 0.0f});
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetFreezeRotation(true);
    rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
    rb->SetGravityScale(gravityScale);
    go->AddComponent<BoxCollider2D>()->SetSize({0.7f, 0.9f});
    return rb;
}

void Walk(Rigidbody2D* player, float& speed, float minX, float maxX) {
    float x = player->position().x;
    if (x > maxX) speed = -4.5f;
    if (x < minX) speed = 4.5f;
    player->SetVelocity({speed, player->velocity().y});
    Physics2D::Simulate(Time::fixedDeltaTime);
}

void BM_StepEmptyWorld(benchmark::State& state) {
    Engine engine;
    Rigidbody2D* player = MakePlayer({100.0f, 51.0f}, 0.0f);  // nothing to stand on, so it floats
    float speed = 4.5f;
    for (auto _ : state)
        Walk(player, speed, 10.0f, 190.0f);
}
BENCHMARK(BM_StepEmptyWorld);

void BM_StepTileWorld200x100(benchmark::State& state) {
    Engine engine;
    BuildWorld(200, 100, state.range(0) != 0);
    Rigidbody2D* player = MakePlayer({100.0f, 50.0f}, 2.0f);
    float speed = 4.5f;
    for (int i = 0; i < 50; ++i)
        Walk(player, speed, 10.0f, 190.0f);  // land first
    for (auto _ : state)
        Walk(player, speed, 10.0f, 190.0f);
    state.counters["playerY"] = player->position().y;
}
BENCHMARK(BM_StepTileWorld200x100)->ArgName("merged")->Arg(0)->Arg(1);

// The same world made straight in Box2D: what the step costs without the
// components' transform bookkeeping.
void BM_StepRawBox2D200x100(benchmark::State& state) {
    b2World world({0.0f, -9.81f});
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            b2BodyDef def;
            def.position.Set(static_cast<float>(x), static_cast<float>(y));
            def.enabled = y < 50;
            b2Body* body = world.CreateBody(&def);
            for (size_t i = 0; i + 1 < kRing.size(); ++i) {
                b2EdgeShape edge;
                edge.SetTwoSided({kRing[i].x, kRing[i].y}, {kRing[i + 1].x, kRing[i + 1].y});
                body->CreateFixture(&edge, 0.0f);
            }
        }
    }
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(100.0f, 50.0f);
    def.fixedRotation = true;
    def.bullet = true;
    def.gravityScale = 2.0f;
    b2Body* player = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.35f, 0.45f);
    player->CreateFixture(&box, 1.0f);
    float speed = 4.5f;
    for (auto _ : state) {
        float x = player->GetPosition().x;
        if (x > 190.0f) speed = -4.5f;
        if (x < 10.0f) speed = 4.5f;
        player->SetLinearVelocity({speed, player->GetLinearVelocity().y});
        world.Step(Time::fixedDeltaTime, 8, 3);
    }
}
BENCHMARK(BM_StepRawBox2D200x100);

// World loading: 100 x 60 tile colliders made in one go, on objects that already exist.
void BM_CreateTileColliders100x60(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        std::vector<GameObject*> tiles;
        tiles.reserve(6000);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 100; ++x) {
                GameObject* go = GameObject::Create("Block");
                go->transform()->SetPosition({static_cast<float>(x), static_cast<float>(y), 0.0f});
                tiles.push_back(go);
            }
        }
        state.ResumeTiming();
        for (size_t i = 0; i < tiles.size(); ++i) {
            auto* edge = tiles[i]->AddComponent<EdgeCollider2D>();
            edge->SetUsedByEffector(true);
            edge->SetPoints(kRing);
            edge->SetMergesWithNeighbours(state.range(0) != 0);
            edge->SetEnabled(i < tiles.size() / 2);
        }
        Physics2D::Simulate(Time::fixedDeltaTime);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateTileColliders100x60)->ArgName("merged")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Leaving a world: every tile object destroyed at the end of one frame.
void BM_DestroyTileWorld100x60(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        BuildWorld(100, 60);
        Physics2D::Simulate(Time::fixedDeltaTime);
        std::vector<EdgeCollider2D*> colliders = FindObjectsOfType<EdgeCollider2D>(true);
        state.ResumeTiming();
        for (EdgeCollider2D* c : colliders)
            Destroy(c->gameObject());
        engine->scene().FlushDestroys();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DestroyTileWorld100x60)->Unit(benchmark::kMillisecond);

// The baseline for both: the same bodies made and destroyed with Box2D directly.
void BM_RawBox2DCreateDestroy100x60(benchmark::State& state) {
    for (auto _ : state) {
        b2World world({0.0f, -9.81f});
        std::vector<b2Body*> bodies;
        bodies.reserve(6000);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 100; ++x) {
                b2BodyDef def;
                def.position.Set(static_cast<float>(x), static_cast<float>(y));
                def.enabled = y < 30;
                b2Body* body = world.CreateBody(&def);
                for (size_t i = 0; i + 1 < kRing.size(); ++i) {
                    b2EdgeShape edge;
                    edge.SetTwoSided({kRing[i].x, kRing[i].y}, {kRing[i + 1].x, kRing[i + 1].y});
                    body->CreateFixture(&edge, 0.0f);
                }
                bodies.push_back(body);
            }
        }
        world.Step(Time::fixedDeltaTime, 8, 3);
        for (b2Body* b : bodies)
            world.DestroyBody(b);
    }
}
BENCHMARK(BM_RawBox2DCreateDestroy100x60)->Unit(benchmark::kMillisecond);

// Flipping tile colliders, as world edits and one-way platforms do all the
// time: 20 flips and the step that builds them.
void BM_ToggleTwentyTilesAndStep(benchmark::State& state) {
    Engine engine;
    BuildWorld(100, 60, state.range(0) != 0);
    Physics2D::Simulate(Time::fixedDeltaTime);
    std::vector<EdgeCollider2D*> colliders = FindObjectsOfType<EdgeCollider2D>(true);
    size_t i = 0;
    for (auto _ : state) {
        for (int k = 0; k < 20; ++k) {
            EdgeCollider2D* c = colliders[(i++ * 7919) % colliders.size()];
            c->SetEnabled(!c->enabled());
        }
        Physics2D::Simulate(Time::fixedDeltaTime);
    }
}
BENCHMARK(BM_ToggleTwentyTilesAndStep)->ArgName("merged")->Arg(0)->Arg(1);

void BM_StepTileWorld100x60(benchmark::State& state) {
    Engine engine;
    BuildWorld(100, 60);
    for (auto _ : state)
        Physics2D::Simulate(Time::fixedDeltaTime);
}
BENCHMARK(BM_StepTileWorld100x60);

}  // namespace

BENCHMARK_MAIN();
