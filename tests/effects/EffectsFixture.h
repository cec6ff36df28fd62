#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "effects/EffectKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "players/PlayerManager.h"
#include "support/TestScene.h"

namespace tessera::test {

// A headless scene with a game manager whose catalog has sprites, its effects
// container, and players placed by hand in the players table. Frames are
// 0.02 seconds on the manual clock.
class EffectsFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.02;

    void SetUp() override {
        engine::Random::InitState(20);
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        for (int i = 0; i < 700; ++i) {
            Item it;
            it.name = "Item" + std::to_string(i);
            it.textureID = i % 64;
            gm->AppendItem(it);
        }
        gm->InitializeTextures(engine::Texture::Create(32 * 8, 32 * 8));
        container = engine::GameObject::Create("Effects");
        gm->effects = container;
    }

    void TearDown() override {
        GameManager::players.clear();
        scene.Step(1, 0.0);
    }

    // A player object at `at` in the table under `id`.
    PlayerManager* AddPlayer(int id, engine::Vector2 at, float xScale = 1.0f) {
        engine::GameObject* go = engine::GameObject::Create("Player");
        go->transform()->SetPosition({at.x, at.y, 0.0f});
        go->transform()->SetLocalScale({xScale, 1.0f, 1.0f});
        auto* player = go->AddComponent<PlayerManager>();
        player->id = id;
        player->isMine = false;
        GameManager::players[id] = player;
        return player;
    }

    void Frames(int n) { scene.Step(n, kFrame); }

public:
    // Live objects with this name.
    static std::vector<engine::GameObject*> Named(std::string_view name) {
        std::vector<engine::GameObject*> out;
        for (const auto& go : engine::Scene::Current()->objects()) {
            if (go && !go->IsPendingDestroy() && go->activeSelf() && go->name == name)
                out.push_back(go.get());
        }
        return out;
    }
    static size_t CountNamed(std::string_view name) { return Named(name).size(); }
    static engine::Vector2 At(engine::GameObject* go) {
        const engine::Vector3 p = go->transform()->position();
        return {p.x, p.y};
    }
    // Whether every named object lies within `radius` of `centre`.
    static bool AllNear(std::string_view name, engine::Vector2 centre, float radius) {
        for (engine::GameObject* go : Named(name)) {
            if ((At(go) - centre).magnitude() > radius) return false;
        }
        return true;
    }

protected:
    TestScene scene;
    GameManager* gm = nullptr;
    engine::GameObject* container = nullptr;
};

}  // namespace tessera::test
