// A whole engine frame of a world from the generated assets (catalog, atlas, parallax background,
// tiles with their drop shadows, water, a sign) at 1280 x 720, drawn offscreen, against the same
// frame with a null output, which culls and submits everything but draws no pixel. The difference
// is what headless runs and recordings pay for drawing.
//
//   bench_world_frame [google benchmark flags]   (assets from the build tree)
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "protocol/Compress.h"
#include "world/CameraManager.h"
#include "world/ParallaxBackground.h"
#include "world/SignToolTip.h"
#include "world/WorldHandlers.h"
#include "world/WorldManager.h"

namespace tessera {
namespace {

// Two pairs of benchmarks whose results are compared at exit. The frame pair builds the same world
// scene on two kinds of output, lets it settle and times engine steps; the sheet pair picks the
// largest PNG and times it through the texture loader and through SDL_image alone. A console
// reporter keeps times by benchmark name while printing, and main looks those names up after the
// run to print a difference and a ratio. Missing assets make a benchmark skip with an error.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Bedrock at the bottom, dirt below the grass line with a pond, doors and signs on the grass,
// the background layer full below the line.
Packet WorldMessage(const GameManager& gm, int w, int h) {
    // Formats one cell as "|id:health". The id indexes gm.items directly, so the catalog must hold
    // more than 428 entries, the highest id used below; WorldStage checks this before calling.
    const auto tile = [&](int id) {
        return "|" + std::to_string(id) + ":" + std::to_string(gm.items[static_cast<size_t>(id)].health);
    };
    const int grass = h / 2;
    std::string fg, bg;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int id = 0;
            if (y == 0)
                id = 3;
            else if (y < grass)
                id = (x % 11 >= 4 && x % 11 <= 7 && y == grass - 1) ? 23 : 1;
            else if (y == grass)
                id = x % 9 == 2 ? 428 : x % 13 == 5 ? 238 : 0;
            // Cells are appended row by row from y = 0, x running fastest. With h = 60 the grass
            // row is y = 30 and the ponds are four cells wide in row 29. Where both patterns of
            // the grass row match, as at x = 83, the first wins and the cell gets 428.
            fg += id == 0 ? std::string("|0:0") : tile(id);
            bg += y <= grass ? tile(9) : std::string("|0:0");
        }
    }
    const std::string fgc = Compress::CompressString(fg), bgc = Compress::CompressString(bg);
    Packet p;
    p.Write(std::string("FRAMEBENCH"));
    p.Write(int32_t{w});
    p.Write(int32_t{h});
    // Both lengths count compressed bytes and come before the two blobs, which are written raw
    // with no prefix of their own here. The order of all these writes has to match what
    // ClientHandle::GetWorldData reads.
    p.Write(static_cast<int32_t>(fgc.size()));
    p.Write(static_cast<int32_t>(bgc.size()));
    p.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(fgc.data()), fgc.size()));
    p.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bgc.data()), bgc.size()));
    p.Write(std::string("#7EC8F0"));
    p.Write(std::string("|7:" + std::to_string(grass) + ":^Welcome!"));
    p.Write(int32_t{0});
    p.Write(std::string("someone"));
    for (int i = 0; i < 3; ++i)
        p.Write(int32_t{0});
    p.Write(std::string("forest"));
    p.ToArray();
    return p;
}

// One world scene on one output; everything is torn down with the engine.
class WorldStage {
public:
    // Builds the whole scene and sets ready_ only at the very end. A missing items.json, an atlas
    // that does not load or a catalog that is too short returns early and leaves ready_ false,
    // which callers must check before stepping.
    explicit WorldStage(std::unique_ptr<engine::RenderDevice> device) : device_(std::move(device)) {
        engine::Log::SetStderr(false);
        engine::RenderSystem::Install(engine_);
        engine::RenderSystem::SetOutput(device_.get());
        engine::Resources::SetRoot(TESSERA_DEFAULT_ASSETS_DIR);
        auto* camGo = engine::GameObject::Create("Main Camera");
        camGo->tag = "MainCamera";
        camGo->AddComponent<engine::Camera>();
        auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        std::ifstream in(std::string(TESSERA_DEFAULT_ASSETS_DIR) + "/items.json");
        if (!in) return;
        // FromJson takes text, so each parsed record is turned back into a string. Append order
        // matters: WorldMessage uses an item's position in the list as its id.
        for (const auto& record : nlohmann::json::parse(in))
            gm->AppendItem(Item::FromJson(record.dump()));
        auto atlas = engine::Texture::LoadFile(std::string(TESSERA_DEFAULT_ASSETS_DIR) + "/atlas.png");
        if (!atlas || gm->items.size() <= 428) return;
        atlas->SetFilterMode(engine::FilterMode::Point);
        atlas->SetWrapMode(engine::TextureWrapMode::Repeat);
        gm->InitializeTextures(atlas);
        auto* wm = engine::GameObject::Create("WorldManager")->AddComponent<WorldManager>();
        engine::GameObject::Create("Background")->AddComponent<ParallaxBackground>();
        engine::GameObject::Create("SignToolTip")->AddComponent<SignToolTip>();
        auto* cameras = engine::GameObject::Create("CameraManager")->AddComponent<CameraManager>();
        cameras->cameraDistance = 3.5f;
        Packet p = WorldMessage(*gm, 100, 60);
        // The packet goes straight to the handler, so no server or connection takes part.
        ClientHandle::GetWorldData(p);
        auto* target = engine::GameObject::Create("Target");
        // The middle of the 100 x 60 world, level with the grass row, so the view takes in both
        // open background and filled ground.
        target->transform()->SetPosition({50, 30, 0});
        cameras->SetFollowObject(target);
        (void)wm;
        // Settle: camera on its target, background placed, the culling grid filled.
        for (int i = 0; i < 30; ++i)
            engine_.Step(1.0 / 60.0);
        ready_ = true;
    }
    // The output is cleared here because the destructor body runs before the members are
    // destroyed, while device_ is still alive.
    ~WorldStage() { engine::RenderSystem::SetOutput(nullptr); }

    bool ready() const { return ready_; }
    void Step() { engine_.Step(1.0 / 60.0); }

private:
    // Declared before device_, so the engine is constructed first and destroyed last.
    engine::Engine engine_;
    std::unique_ptr<engine::RenderDevice> device_;
    bool ready_ = false;
};

// Takes over the device and hands it to the stage. Building and settling the scene happen before
// the state loop and are not timed; the counters describe the last frame only.
void RunFrames(benchmark::State& state, std::unique_ptr<engine::RenderDevice> device) {
    WorldStage stage(std::move(device));
    if (!stage.ready()) {
        state.SkipWithError("generated assets not found; build the asset target first");
        return;
    }
    for (auto _ : state) {
        stage.Step();
        benchmark::ClobberMemory();
    }
    state.counters["renderers"] = engine::RenderSystem::lastFrameStats().renderersDrawn;
    state.counters["drawCalls"] = engine::RenderSystem::lastFrameStats().drawCalls;
}

void BM_HeadlessWorldFrame(benchmark::State& state) {
    RunFrames(state, engine::RenderDevice::CreateOffscreen(kWidth, kHeight));
}
BENCHMARK(BM_HeadlessWorldFrame)->Unit(benchmark::kMillisecond);

// Baseline: the same frame with drawing off.
void BM_WorldFrameDrawingOff(benchmark::State& state) {
    RunFrames(state, engine::RenderDevice::CreateNull(kWidth, kHeight));
}
BENCHMARK(BM_WorldFrameDrawingOff)->Unit(benchmark::kMillisecond);

// Start-up decoding of the largest picture of the pack through the texture loader, against the
// image decoder alone on the same bytes: what the loader adds (reading, checks, the RGBA layout).
std::string LargestSheet() {
    // Stays empty when the directory cannot be opened, since the error code overload then yields
    // no entries, or when it holds no non-empty .png file. Callers treat the empty path as missing
    // assets.
    std::string best;
    std::uintmax_t bestSize = 0;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TESSERA_DEFAULT_ASSETS_DIR) + "/sheets", ec)) {
        if (entry.path().extension() == ".png" && entry.file_size() > bestSize) {
            bestSize = entry.file_size();
            best = entry.path().string();
        }
    }
    return best;
}

void BM_LoadSheetTexture(benchmark::State& state) {
    const std::string path = LargestSheet();
    if (path.empty()) {
        state.SkipWithError("generated assets not found; build the asset target first");
        return;
    }
    // Each iteration opens and reads the file again, so file access is part of this time, unlike
    // in BM_DecodeSheetOnly.
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Texture::LoadFile(path));
}
BENCHMARK(BM_LoadSheetTexture)->Unit(benchmark::kMillisecond);

void BM_DecodeSheetOnly(benchmark::State& state) {
    const std::string path = LargestSheet();
    std::ifstream in(path, std::ios::binary);
    // Read once, outside the timed loop. An empty path or a file that fails to open leaves the
    // vector empty, so the one check below covers both.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        state.SkipWithError("generated assets not found; build the asset target first");
        return;
    }
    for (auto _ : state) {
        // The argument 1 makes SDL_image close the memory stream after decoding; the pixel bytes
        // stay owned by the vector. The surface is freed in every iteration, so memory use does
        // not grow with the iteration count.
        SDL_Surface* surface =
            IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, "PNG");
        benchmark::DoNotOptimize(surface);
        SDL_FreeSurface(surface);
    }
}
BENCHMARK(BM_DecodeSheetOnly)->Unit(benchmark::kMillisecond);

class DifferenceReporter : public benchmark::ConsoleReporter {
public:
    // Prints as usual, then stores the time of real runs. Aggregates such as mean or median are
    // left out, and with repetitions the last run overwrites earlier ones. The time is in the
    // benchmark's own unit, milliseconds for those registered here.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

}  // namespace
}  // namespace tessera

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tessera::DifferenceReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    // A command-line filter can leave either benchmark out, and operator[] would then insert a
    // zero, so both names are checked first. The keys are full benchmark names: adding an argument
    // to a registration changes its name, and this summary would silently disappear.
    if (t.contains("BM_HeadlessWorldFrame") && t.contains("BM_WorldFrameDrawingOff")) {
        std::cout << "drawing a 1280 x 720 world frame offscreen adds "
                  << t["BM_HeadlessWorldFrame"] - t["BM_WorldFrameDrawingOff"] << " ms (aim <= 3)\n";
    }
    if (t.contains("BM_LoadSheetTexture") && t.contains("BM_DecodeSheetOnly")) {
        // Both times are in milliseconds, so the quotient has no unit: 12 ms against 10 ms prints
        // 1.2x.
        std::cout << "loading the largest sheet as a texture takes "
                  << t["BM_LoadSheetTexture"] / t["BM_DecodeSheetOnly"]
                  << "x the time of decoding it alone\n";
    }
    benchmark::Shutdown();
    return 0;
}
