// Frames of a 100 × 60 world with the local player and remote players moving
// (update, physics step and the frame clocks' posted animation frames), next
// to the same world with no players, measured in the same run; and the spawn
// of one fully dressed player next to the resource loads it makes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/WorkerClock.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "net/Client.h"
#include "net/ThreadManager.h"
#include "players/NicknameText.h"
#include "players/PlayerHandlers.h"
#include "players/PlayerManager.h"
#include "players/Players.h"
#include "scene/Screens.h"
#include "support/TestScene.h"
#include "world/WorldManager.h"

namespace tessera {
namespace {

constexpr int kWidth = 100, kHeight = 60;
constexpr double kFrame = 1.0 / 60.0;
// The wearable items of the fully dressed player, one per slot.
constexpr int kCostume[] = {300, 301, 302, 303, 304, 305, 306, 307};

std::string Tiles() {
    std::string fg;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            fg += y < kHeight / 2 ? "|5:100" : "|0:0";
    return fg;
}

// A headless world with `remotes` remote players and, when any, the local one.
class World {
public:
    explicit World(int remotes) {
        engine::Log::SetStderr(false);
        // The frame clocks run on the real clock, as in the game: a manual
        // clock would wake every clock thread on every frame.
        engine::WorkerClock::SetManual(false);
        engine::Resources::SetRoot(TESSERA_ASSETS_DIR);
        Client::myId = 1;
        auto* cam = engine::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<engine::Camera>();
        engine::GameObject::Create("ThreadManager")->AddComponent<ThreadManager>();
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        for (int i = 0; i < 800; ++i) {
            Item item;
            item.textureID = i;
            item.isSolid = true;
            item.typeID = i >= 300 && i < 308 ? 3 + (i - 300) : 1;
            gm->AppendItem(item);
        }
        gm->InitializeTextures(engine::Texture::Create(32 * 32, 32 * 26));
        wm = engine::GameObject::Create("WorldManager")->AddComponent<WorldManager>();
        wm->SetWorldData(Tiles(), "", kWidth, kHeight);
        scene::BuildPlayerObjects(*gm);
        if (remotes > 0) Spawn(1, 50.0f);
        for (int i = 0; i < remotes; ++i)
            Spawn(2 + i, 5.0f + static_cast<float>(i) * 1.8f);
        this->remotes = remotes;
        scene.Step(30, kFrame);
    }
    ~World() {
        Players::DestroyAll();
        scene.Step(1, 0.0);
        ThreadManager::ClearPending();
        Client::myId = 0;
    }

    PlayerManager* Spawn(int id, float x) {
        std::string costumes;
        for (int item : kCostume)
            costumes += ":" + std::to_string(item);
        return Players::SpawnPlayer(id, "player" + std::to_string(id), 1, "NL", {x, kHeight / 2 + 0.5f},
                                    {1.0f, 1.0f}, {0.6f, 0.95f}, *ParseCostumeList(costumes), "", 1);
    }

    // One frame in which every remote player is relayed a new position.
    void Frame() {
        ++frame;
        for (int i = 0; i < remotes; ++i) {
            PlayerManager* p = Players::Find(2 + i);
            if (p == nullptr) continue;
            p->isArrived = false;
            p->destination = {5.0f + static_cast<float>(i) * 1.8f + std::sin(frame * 0.05f),
                              kHeight / 2 + 0.5f};
        }
        scene.Step(1, kFrame);
    }

    test::TestScene scene;
    GameManager* gm = nullptr;
    WorldManager* wm = nullptr;
    int remotes = 0;
    int frame = 0;
};

double SecondsPerFrame(World& world, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        world.Frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

// The same world with no players is timed first, in the same run.
void BM_FrameWithPlayers(benchmark::State& state) {
    const int remotes = static_cast<int>(state.range(0));
    double baseline = 0;
    {
        World empty(0);
        SecondsPerFrame(empty, 60);
        baseline = SecondsPerFrame(empty, 600);
    }
    World world(remotes);
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.Frame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    const double perFrame = total / static_cast<double>(frames);
    state.counters["empty_world_us"] = baseline * 1e6;
    state.counters["frame_us"] = perFrame * 1e6;
    state.counters["per_player_us"] = (perFrame - baseline) * 1e6 / (remotes + 1);
}
BENCHMARK(BM_FrameWithPlayers)->Arg(50)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One fully dressed spawn and its removal, next to the costume frame loads
// alone (eight layers × five animations × their frames).
void BM_SpawnFullCostume(benchmark::State& state) {
    World world(0);
    const auto loadsAlone = [] {
        for (int item : kCostume)
            for (int k = 0; k < 5; ++k)
                for (int n = 1; n <= 4; ++n)
                    benchmark::DoNotOptimize(engine::Resources::LoadSprite(
                        "Images/Textures/Clothe Animations/" + std::to_string(item) + " " +
                        std::to_string(k) + " " + std::to_string(n)));
    };
    loadsAlone();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i)
        loadsAlone();
    const double baseline =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 50;
    int id = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.Spawn(id, 20.0f));
        Players::Disconnect(id, true);
        world.scene.Step(1, 0.0);
        ++id;
    }
    state.counters["costume_loads_alone_us"] = baseline * 1e6;
}
BENCHMARK(BM_SpawnFullCostume)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessera

BENCHMARK_MAIN();
