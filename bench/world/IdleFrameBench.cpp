// The idle frame of a loaded world (no player, nothing changing), at 100 x 60
// as the baseline for 400 x 200: the frame should cost about the same however
// large the world. Its own program, because it replaces the global allocation
// functions to count the allocations made inside the timed frames.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "protocol/Compress.h"
#include "support/TestScene.h"
#include "world/SignToolTip.h"
#include "world/WorldHandlers.h"
#include "world/WorldManager.h"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

// None of these is inlined, so the optimiser sees a matching new/delete pair
// at each call site instead of a new paired with a bare free.
[[gnu::noinline]] void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return operator new(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tessera {
namespace {

// Bottom half dirt and stone with a pond, top half air; the background is full.
Packet WorldMessage(int width, int height) {
    std::string fgText, bgText;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int id = 0;
            if (y < height / 2) id = (x + y) % 7 == 0 ? 6 : 5;
            if (y == height / 2 - 1 && x % 10 < 4) id = 23;
            fgText += "|" + std::to_string(id) + ":100";
            bgText += "|9:100";
        }
    }
    const std::string fg = Compress::CompressString(fgText);
    const std::string bg = Compress::CompressString(bgText);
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

// Which frames are timed: the natural mix of 60 frames a second (the water
// shows its next frame on one frame in 18), only frames where it does, or
// only frames where it does not.
enum class Frames { kMixed, kWaterChanges, kWaterStill };

// The water's seconds per frame, as the world manager animates it.
constexpr double kWaterDelay = 0.3;
constexpr double kFrameTime = 1.0 / 60.0;

void IdleFrames(benchmark::State& state, Frames frames) {
    engine::Log::SetStderr(false);
    test::TestScene scene;
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    for (int i = 0; i < 800; ++i) {
        Item item;
        item.textureID = i;
        item.health = 100;
        item.isSolid = i != 0 && i != 23;
        item.waterPhysics = i == 23;
        gm->AppendItem(item);
    }
    gm->InitializeTextures(engine::Texture::Create(32 * 32, 32 * 26));
    engine::GameObject::Create("WorldManager")->AddComponent<WorldManager>();
    engine::GameObject::Create("SignToolTip")->AddComponent<SignToolTip>();
    scene.Step();
    Packet p = WorldMessage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ClientHandle::GetWorldData(p);
    scene.Step(60);  // the first frames after a load build what the world needs once
    // Mid-way through a water frame, so that rewinding by one frame time
    // never crosses into the next one.
    const double phase = std::fmod(engine::Time::time, kWaterDelay);
    const double shift = kWaterDelay / 2 - phase;
    engine::Time::time += shift;
    engine::Time::fixedTime += shift;
    const uint64_t before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        // Both clocks move together, so the fixed steps run as often as in
        // the natural mix.
        if (frames == Frames::kWaterChanges) {
            engine::Time::time += kWaterDelay;
            engine::Time::fixedTime += kWaterDelay;
        }
        scene.Step(1, kFrameTime);
        if (frames == Frames::kWaterStill) {
            engine::Time::time -= kFrameTime;
            engine::Time::fixedTime -= kFrameTime;
        }
    }
    const uint64_t allocations = g_allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["cells"] = static_cast<double>(state.range(0) * state.range(1));
}

void BM_IdleFrame(benchmark::State& state) {
    IdleFrames(state, Frames::kMixed);
}
void BM_IdleFrameWaterChanges(benchmark::State& state) {
    IdleFrames(state, Frames::kWaterChanges);
}
void BM_IdleFrameWaterStill(benchmark::State& state) {
    IdleFrames(state, Frames::kWaterStill);
}
BENCHMARK(BM_IdleFrame)->Args({100, 60})->Args({400, 200})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrameWaterChanges)->Args({100, 60})->Args({400, 200})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrameWaterStill)->Args({100, 60})->Args({400, 200})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessera

BENCHMARK_MAIN();
