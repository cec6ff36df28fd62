// World loading, steady frames and single edits on worlds of real sizes. The
// baseline for loading is decompressing and parsing the same message alone.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "protocol/Compress.h"
#include "support/TestScene.h"
#include "world/SignToolTip.h"
#include "world/WorldData.h"
#include "world/WorldFlow.h"
#include "world/WorldHandlers.h"
#include "world/WorldManager.h"

namespace tessera {
namespace {

struct Layers {
    std::string foreground;
    std::string background;
};

// Bottom half dirt and stone with a pond, top half air; the background is full.
Layers MakeLayers(int width, int height, bool filled = true) {
    Layers l;
    if (!filled) {
        for (int i = 0; i < width * height; ++i) {
            l.foreground += "|0:0";
            l.background += "|0:0";
        }
        return l;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int id = 0;
            if (y < height / 2) id = (x + y) % 7 == 0 ? 6 : 5;
            if (y == height / 2 - 1 && x % 10 < 4) id = 23;
            l.foreground += "|" + std::to_string(id) + ":100";
            l.background += "|9:100";
        }
    }
    return l;
}

Packet WorldMessage(int width, int height, bool filled = true) {
    const Layers l = MakeLayers(width, height, filled);
    const std::string fg = Compress::CompressString(l.foreground);
    const std::string bg = Compress::CompressString(l.background);
    Packet p;
    p.Write(std::string("BENCH"));
    p.Write(static_cast<int32_t>(width));
    p.Write(static_cast<int32_t>(height));
    p.Write(static_cast<int32_t>(fg.size()));
    p.Write(static_cast<int32_t>(bg.size()));
    p.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(fg.data()), fg.size()));
    p.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bg.data()), bg.size()));
    p.Write(std::string("#88CCFF"));
    p.Write(std::string("|3:40:^sign"));
    p.Write(int32_t{0});
    p.Write(std::string(""));
    for (int i = 0; i < 3; ++i)
        p.Write(int32_t{0});
    p.Write(std::string("forest"));
    p.ToArray();
    return p;
}

// A scene with a 800-item catalog, a sliced atlas and the world's managers.
struct Stage {
    test::TestScene scene;
    GameManager* gm = nullptr;
    WorldManager* wm = nullptr;
    Stage() {
        engine::Log::SetStderr(false);
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        for (int i = 0; i < 800; ++i) {
            Item item;
            item.textureID = i;
            item.health = 100;
            item.isSolid = i != 0 && i != 23;
            item.waterPhysics = i == 23;
            gm->AppendItem(item);
        }
        gm->InitializeTextures(engine::Texture::Create(32 * 32, 32 * 26));
        wm = engine::GameObject::Create("WorldManager")->AddComponent<WorldManager>();
        engine::GameObject::Create("SignToolTip")->AddComponent<SignToolTip>();
        scene.Step();
    }
    void Load(int width, int height) {
        Packet p = WorldMessage(width, height);
        ClientHandle::GetWorldData(p);
        scene.Step();
    }
};

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

void BM_GetWorldData(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bool filled = state.range(2) != 0;
    Stage stage;
    const Packet message = WorldMessage(width, height, filled);
    const auto bytes = const_cast<Packet&>(message).ToArray();
    double bytesPerTile = 0;
    for (auto _ : state) {
        Packet p(std::span<const uint8_t>(bytes.data(), bytes.size()));
        const size_t before = HeapInUse();
        ClientHandle::GetWorldData(p);
        state.PauseTiming();
        bytesPerTile = static_cast<double>(HeapInUse() - before) / (2.0 * width * height);
        stage.scene.Step();
        WorldFlow::TearDown();
        stage.scene.Step();
        state.ResumeTiming();
    }
    const double tiles = 2.0 * width * height;
    state.counters["ns_per_tile"] =
        benchmark::Counter(tiles * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_bytes_per_tile"] = bytesPerTile;
}
// Third argument 0: an all-air world, the cost of the tile objects alone
// (no shadows, no enabled colliders).
BENCHMARK(BM_GetWorldData)
    ->Args({100, 60, 1})
    ->Args({400, 200, 1})
    ->Args({400, 200, 0})
    ->Unit(benchmark::kMillisecond);

// The whole load as a player meets it: the message through the full edit path,
// then the first physics step, which builds the tile colliders. Heap per layer
// cell is counted after that step, so colliders' Box2D shapes are in it.
void BM_GetWorldDataAndFirstStep(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Stage stage;
    const Packet message = WorldMessage(width, height);
    const auto bytes = const_cast<Packet&>(message).ToArray();
    double bytesPerCell = 0;
    double fixtures = 0;
    double loadMs = 0;
    double stepMs = 0;
    bool first = true;
    for (auto _ : state) {
        Packet p(std::span<const uint8_t>(bytes.data(), bytes.size()));
        const size_t before = HeapInUse();
        const auto start = std::chrono::steady_clock::now();
        ClientHandle::GetWorldData(p);
        const auto loaded = std::chrono::steady_clock::now();
        engine::Physics2D::Simulate(engine::Time::fixedDeltaTime);
        const auto stepped = std::chrono::steady_clock::now();
        state.PauseTiming();
        loadMs += std::chrono::duration<double, std::milli>(loaded - start).count();
        stepMs += std::chrono::duration<double, std::milli>(stepped - loaded).count();
        // The first load only: later ones reuse memory the tear-down kept (Box2D's block pools).
        if (first) bytesPerCell = static_cast<double>(HeapInUse() - before) / (2.0 * width * height);
        first = false;
        fixtures = 0;
        for (const auto& cell : stage.wm->worldLayers[0]->cells) {
            if (const engine::EdgeCollider2D* edge = cell.collider.Get()) fixtures += edge->shapeCount();
        }
        stage.scene.Step();
        WorldFlow::TearDown();
        stage.scene.Step();
        state.ResumeTiming();
    }
    state.counters["heap_bytes_per_cell"] = bytesPerCell;
    state.counters["tile_fixtures"] = fixtures;
    // The two halves of the time, per load.
    state.counters["load_ms"] = loadMs / static_cast<double>(state.iterations());
    state.counters["first_step_ms"] = stepMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GetWorldDataAndFirstStep)->Args({100, 60})->Args({400, 200})->Unit(benchmark::kMillisecond);

// Baseline: the same message's two layers decompressed and parsed, nothing built.
void BM_DecompressAndParse(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const Layers l = MakeLayers(width, height);
    const std::string fg = Compress::CompressString(l.foreground);
    const std::string bg = Compress::CompressString(l.background);
    const auto tiles = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (auto _ : state) {
        auto a = WorldData::ParseTileList(Compress::DecompressString(fg), tiles);
        auto b = WorldData::ParseTileList(Compress::DecompressString(bg), tiles);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["ns_per_tile"] =
        benchmark::Counter(2.0 * static_cast<double>(tiles * state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecompressAndParse)->Args({100, 60})->Args({400, 200})->Unit(benchmark::kMillisecond);

// One frame of a loaded 400 x 200 world: every tile's drop shadow checks its owner.
void BM_SteadyFrame(benchmark::State& state) {
    Stage stage;
    stage.Load(400, 200);
    for (auto _ : state)
        stage.scene.Step();
    state.counters["shadows"] = static_cast<double>(stage.gm->dropShadows.size());
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMillisecond);

// Baseline: a frame of the same scene with no world loaded.
void BM_EmptyFrame(benchmark::State& state) {
    Stage stage;
    for (auto _ : state)
        stage.scene.Step();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// One foreground edit from the server on a 400 x 200 world, with the rescan of usable blocks.
void BM_ForegroundEdit(benchmark::State& state) {
    Stage stage;
    stage.Load(400, 200);
    int health = 99;
    for (auto _ : state) {
        Packet p;
        p.Write(int32_t{5});
        p.Write(static_cast<int32_t>(health));
        p.Write(engine::Vector2(10, 10));
        p.Write(int32_t{0});
        p.Write(int32_t{0});
        p.ToArray();
        ClientHandle::EditWorldData(p);
        health = health == 1 ? 99 : health - 1;
    }
    stage.scene.Step();
}
BENCHMARK(BM_ForegroundEdit)->Unit(benchmark::kMicrosecond);

// Baseline: the same edit applied without the rescan of usable blocks.
void BM_ForegroundEditWithoutRescan(benchmark::State& state) {
    Stage stage;
    stage.Load(400, 200);
    int health = 99;
    for (auto _ : state) {
        stage.wm->EditBlockData(5, static_cast<float>(health), 0, {10, 10}, false, -1);
        health = health == 1 ? 99 : health - 1;
    }
    stage.scene.Step();
}
BENCHMARK(BM_ForegroundEditWithoutRescan)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessera

BENCHMARK_MAIN();
