// Sprite drawing through SpriteRenderer + Camera next to a raw SDL loop on the same kind of
// renderer (the software renderer on an offscreen surface), and the cost of culling a large world.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CullingGrid.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace {

// Four benchmarks share one tile image and one 1280 x 720 output size. The first two draw the same
// pseudo-random positions, once with direct SDL calls and once through a camera and sprite
// renderers, so their times can be set side by side. The tile-world pair fills a grid of objects,
// runs untimed frames first, then times either the collect and end-frame calls alone or a full
// engine step. The three that use the engine attach a local device as the render output and detach
// it before that device goes out of scope.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Placed {
    float x, y;  // world position of the centre
};

// The fixed seed makes RawSdlSprites and EngineSprites draw identical positions for the same n, so
// overlap and blending work match.
std::vector<Placed> Positions(int n) {
    // A view of 40 x 22.5 units at 32 pixels per unit; every sprite is on screen.
    std::mt19937 rng(1234);
    // The view reaches 20 units to each side and 11.25 up and down; taking off half of a one-unit
    // sprite leaves 19.5 and 10.75, so no sprite is clipped.
    std::uniform_real_distribution<float> x(-19.5f, 19.5f), y(-10.75f, 10.75f);
    std::vector<Placed> out(static_cast<size_t>(n));
    for (auto& p : out)
        p = {x(rng), y(rng)};
    return out;
}

std::vector<uint8_t> TilePixels() {
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (int i = 0; i < 32 * 32; ++i) {
        // The border is two pixels wide on the first columns and first rows only: i = 33 is column
        // 1 of row 1 and counts as edge, i = 66 is column 2 of row 2 and does not.
        bool edge = (i % 32) < 2 || (i / 32) < 2;
        rgba[i * 4 + 0] = edge ? 40 : 90;
        rgba[i * 4 + 1] = edge ? 90 : 160;
        rgba[i * 4 + 2] = 60;
        rgba[i * 4 + 3] = (i % 7 == 0) ? 128 : 255;  // some translucency, so blending is exercised
    }
    return rgba;
}

void RawSdlSprites(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
    auto pixels = TilePixels();
    // The pitch is in bytes: 32 pixels of 4 bytes make 128 per row, matching the tightly packed
    // rows of TilePixels.
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 32 * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    auto positions = Positions(n);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Placed& p : positions) {
            // World to pixel by hand: shift the origin to the view's top left corner, flip y
            // because SDL's y grows downwards, scale by 32 and step back half a sprite. A centre
            // at (0, 0) gives (624, 344); one at (-19.5, 10.75) gives (0, 0).
            SDL_FRect dst{(p.x + 20.0f) * 32.0f - 16.0f, (11.25f - p.y) * 32.0f - 16.0f, 32, 32};
            SDL_RenderCopyF(renderer, texture, nullptr, &dst);
        }
        // SDL may queue render commands, so the flush makes the drawing happen inside the timed
        // iteration.
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    // Released in reverse order of creation: the texture belongs to the renderer, and the renderer
    // draws into the surface.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

void EngineSprites(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Declared before the device, so the engine is destroyed after it; the output is therefore
    // cleared at the end, while the device still exists.
    engine::Engine engine;
    auto device = engine::RenderDevice::CreateOffscreen(kWidth, kHeight);
    engine::RenderSystem::SetOutput(device.get());
    auto texture = engine::Texture::FromRGBA(32, 32, TilePixels());
    texture->SetFilterMode(engine::FilterMode::Point);
    auto sprite = engine::Sprite::Create(texture, {0.5f, 0.5f}, 32);
    auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    // Half the view height in units: 22.5 units over 720 pixels is 32 pixels per unit, the same
    // scale as the raw SDL loop.
    cam->orthographicSize = 11.25f;
    cam->backgroundColor = engine::Color::black();
    for (const Placed& p : Positions(n)) {
        auto* go = engine::GameObject::Create("s");
        go->transform()->SetPosition({p.x, p.y, 0});
        go->AddComponent<engine::SpriteRenderer>(sprite);
    }
    for (auto _ : state) {
        engine::RenderSystem::CollectWorld();
        engine::RenderSystem::EndFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["drawn"] = engine::RenderSystem::lastFrameStats().renderersDrawn;
    engine::RenderSystem::SetOutput(nullptr);
}

// A tile world of w x h one-unit tiles seen by the game's usual view (orthographic size 3).
void TileWorld(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    engine::Engine engine;
    auto device = engine::RenderDevice::CreateOffscreen(kWidth, kHeight);
    engine::RenderSystem::SetOutput(device.get());
    auto texture = engine::Texture::FromRGBA(32, 32, TilePixels());
    texture->SetFilterMode(engine::FilterMode::Point);
    auto sprite = engine::Sprite::Create(texture, {0.5f, 0.5f}, 32);
    auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    cam->orthographicSize = 3;
    // Centred at (50, 30), the view is 6 units high and about 10.7 wide, covering roughly 11 x 7
    // tiles. It lies inside both registered world sizes, so the visible part stays the same while
    // the number of culled tiles grows.
    cam->transform()->SetPosition({50, 30, -10});
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            auto* go = engine::GameObject::Create("tile");
            go->transform()->SetPosition({static_cast<float>(x), static_cast<float>(y), 0});
            go->AddComponent<engine::SpriteRenderer>(sprite);
        }
    // Steady state: a freshly built world settles into the culling grid over its first frames.
    for (int i = 0; i <= engine::CullingGrid::kStillFramesBeforeGrid; ++i) {
        // The loop condition is <=, so one frame more than the constant runs before timing starts.
        engine::RenderSystem::CollectWorld();
        engine::RenderSystem::EndFrame();
    }
    for (auto _ : state) {
        engine::RenderSystem::CollectWorld();
        engine::RenderSystem::EndFrame();
        benchmark::ClobberMemory();
    }
    state.counters["tiles"] = static_cast<double>(w) * h;
    state.counters["drawn"] = engine::RenderSystem::lastFrameStats().renderersDrawn;
    engine::RenderSystem::SetOutput(nullptr);
}

// The whole engine frame (every phase) for the same tile worlds: what holding a big world costs
// besides drawing it.
void TileWorldFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    engine::Engine engine;
    // The null device draws no pixels, which keeps rasterising out of the measured step.
    auto device = engine::RenderDevice::CreateNull(kWidth, kHeight);
    engine::RenderSystem::SetOutput(device.get());
    // This benchmark never calls CollectWorld or EndFrame itself; rendering is installed into the
    // engine and runs as part of Step.
    engine::RenderSystem::Install(engine);
    auto sprite = engine::Sprite::Create(engine::Texture::FromRGBA(32, 32, TilePixels()), {0.5f, 0.5f}, 32);
    auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    cam->orthographicSize = 3;
    cam->transform()->SetPosition({50, 30, -10});
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            auto* go = engine::GameObject::Create("tile");
            go->transform()->SetPosition({static_cast<float>(x), static_cast<float>(y), 0});
            go->AddComponent<engine::SpriteRenderer>(sprite);
        }
    for (int i = 0; i <= engine::CullingGrid::kStillFramesBeforeGrid; ++i)
        engine.Step(1.0 / 60.0);
    for (auto _ : state)
        engine.Step(1.0 / 60.0);
    state.counters["tiles"] = static_cast<double>(w) * h;
    engine::RenderSystem::SetOutput(nullptr);
}

}  // namespace

BENCHMARK(RawSdlSprites)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineSprites)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
// 6,000 tiles against 80,000; TileWorldFrame uses the same sizes so the two can be compared.
BENCHMARK(TileWorld)->Args({100, 60})->Args({400, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(TileWorldFrame)->Args({100, 60})->Args({400, 200})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
