// Fifty players in view, each wearing an aura and punching with a weapon
// every 0.2 seconds, as a client draws them from the relayed messages: the
// cost of one frame (update and draw, offscreen at 1280 x 720) after a
// minute of play, against the same scene without effects measured in the
// same run. The counters give the aura pools' sizes after the minute, which
// stay at their cap however long it goes on.
//
//   bench_effects [google benchmark flags]   (assets from the build tree)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effects/AuraSystems.h"
#include "effects/LightningBulletProjectile.h"
#include "effects/Projectiles.h"
#include "effects/Strikes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "support/TestScene.h"

namespace tessera {
namespace {

constexpr int kPlayers = 50;
constexpr double kFrame = 1.0 / 60.0;
constexpr double kMinute = 60.0;
constexpr double kTrailInterval = 0.02;
constexpr double kPunchInterval = 0.2;

constexpr std::array<int, 6> kAuras{590, 450, 499, 510, 604, 447};
constexpr std::array<int, 11> kWeapons{604, 423, 499, 531, 536, 550, 568, 575, 627, 630, 683};

// What the handlers of the relayed messages call for one player's aura.
void Aura(int item, engine::Vector2 p) {
    switch (item) {
        case 590:
            CelestialWingSystem::SpawnTrail({p.x - 0.6f, p.y});
            CelestialWingSystem::SpawnTrail({p.x + 0.6f, p.y});
            break;
        case 450:
            LegendaryWingSystem::SpawnTrail({p.x - 1.5f, p.y});
            LegendaryWingSystem::SpawnTrail({p.x + 1.5f, p.y});
            break;
        case 499:
            DeepseaParticleSystem::SpawnTrail({p.x + 0.6f, p.y - 0.4f});
            break;
        case 510:
            FlameParticleSystem::SpawnTrail({p.x, p.y + 0.4f});
            break;
        case 604:
            LightningBulletProjectile::SpawnTrailEffect({p.x + 0.7f, p.y - 0.1f});
            break;
        default:
            GoldTrailSystem::Spawn({p.x + 0.5f, p.y - 0.3f});
            break;
    }
}

void Weapon(int item, engine::Vector2 from, engine::Vector2 to, int owner) {
    switch (item) {
        case 604:
            LightningBulletProjectile::Spawn({from.x + 0.7f, from.y - 0.1f}, to);
            break;
        case 423:
            GoldParticleSystem::Spawn({from.x + 0.6f, from.y - 0.1f}, to);
            break;
        case 499:
            TridentProjectile::Spawn(from, to);
            break;
        case 531:
            ColossalSwordProjectile::Spawn(to);
            break;
        case 536:
            GoldenBoltProjectile::Spawn(from, to, owner);
            break;
        case 550:
            PhoenixSickleProjectile::Spawn(from, to, owner);
            break;
        case 568:
            VoidScytheProjectile::Spawn(to);
            break;
        case 575:
            FlameSwordProjectile::Spawn(from, to);
            break;
        case 627:
            CyberSwordEffect::Spawn(from, to);
            break;
        case 630:
            CometScytheEffect::Spawn(to);
            break;
        default:
            ThorHammerEffect::Spawn(to);
            break;
    }
}

// The generated catalog and atlas: the thrown weapons show their items.
void LoadCatalog(GameManager& gm) {
    const std::filesystem::path assets = TESSERA_ASSETS_DIR;
    std::ifstream catalog(assets / "items.json");
    for (std::string line; std::getline(catalog, line);) {
        while (!line.empty() && (line.back() == ',' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty() && line.front() == '{') gm.AppendItem(Item::FromJson(line));
    }
    if (auto atlas = engine::Texture::LoadFile((assets / "atlas.png").string())) gm.InitializeTextures(atlas);
}

// Fifty walking players on a strip of ground in one 1280 x 720 view.
class Crowd {
public:
    explicit Crowd(bool effects) : effects_(effects) {
        engine::Resources::SetRoot(TESSERA_ASSETS_DIR);
        engine::Random::InitState(50);
        device_ = engine::RenderDevice::CreateOffscreen(1280, 720);
        null_ = engine::RenderDevice::CreateNull(1280, 720);
        engine::RenderSystem::SetOutput(device_.get());
        engine::RenderSystem::Install(scene_.engine());
        auto* cam = engine::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<engine::Camera>()->orthographicSize = 7.0f;
        gm_ = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        gm_->effects = engine::GameObject::Create("Effects");
        LoadCatalog(*gm_);
        const auto ground = gm_->GetItemSpriteByID(2);
        for (int x = -13; x <= 13; ++x) {
            auto* tile = engine::GameObject::Create("Tile");
            tile->transform()->SetPosition({static_cast<float>(x), -6.0f, 0.0f});
            tile->AddComponent<engine::SpriteRenderer>(ground);
        }
        const auto body = engine::Resources::LoadSprite("Images/Player/Body 0 1");
        for (int i = 0; i < kPlayers; ++i) {
            auto* go = engine::GameObject::Create("Player");
            go->AddComponent<engine::SpriteRenderer>(body)->sortingOrder = 10;
            players_.push_back(go);
        }
    }
    ~Crowd() { engine::RenderSystem::SetOutput(nullptr); }

    engine::Vector2 Where(int i) const {
        const float x = -11.0f + static_cast<float>(i % 10) * 2.4f;
        const float y = -4.5f + static_cast<float>(i / 10) * 2.4f;
        return {x + 0.8f * static_cast<float>(std::sin(t_ * 1.3 + i)), y};
    }

    enum class Output { None, Null, Offscreen };
    void Frame(Output output) {
        engine::RenderSystem::SetOutput(output == Output::Offscreen ? device_.get()
                                        : output == Output::Null    ? null_.get()
                                                                    : nullptr);
        t_ += kFrame;
        for (int i = 0; i < kPlayers; ++i) {
            const engine::Vector2 p = Where(i);
            players_[static_cast<size_t>(i)]->transform()->SetPosition({p.x, p.y, 0.0f});
            if (!effects_) continue;
            if (t_ >= nextTrail_) Aura(kAuras[static_cast<size_t>(i) % kAuras.size()], p);
            // The punches are spread over the interval, as fifty players' would be.
            const double phase = kPunchInterval * i / kPlayers;
            if (std::fmod(t_ + phase, kPunchInterval) < kFrame)
                Weapon(kWeapons[static_cast<size_t>(i) % kWeapons.size()], p,
                       {std::floor(p.x + 3.5f), std::floor(p.y)}, i + 1);
        }
        if (t_ >= nextTrail_) nextTrail_ += kTrailInterval;
        scene_.Step(1, kFrame);
    }

    static size_t Pool(const AuraSystem* system) { return system ? system->particles.size() : 0; }
    size_t Objects() const { return engine::Scene::Current()->objects().size(); }

private:
    test::TestScene scene_;
    std::unique_ptr<engine::RenderDevice> device_;
    // Culls and submits everything but draws no pixel.
    std::unique_ptr<engine::RenderDevice> null_;
    GameManager* gm_ = nullptr;
    std::vector<engine::GameObject*> players_;
    bool effects_;
    double t_ = 0.0;
    double nextTrail_ = 0.0;
};

// The frame time of the scene without effects, from the first run.
double baselineSeconds = 0.0;

void BM_CrowdFrame(benchmark::State& state) {
    // 0: no effects; 1: effects; 2: effects, culled and submitted to a null
    // output that draws no pixel (the frame less the software fill).
    const bool effects = state.range(0) != 0;
    const bool draw = state.range(0) != 2;
    Crowd crowd(effects);
    // A minute of play first, undrawn, so every pool has reached its size.
    for (double t = 0.0; t < kMinute; t += kFrame)
        crowd.Frame(Crowd::Output::None);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        crowd.Frame(draw ? Crowd::Output::Offscreen : Crowd::Output::Null);
    const double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                            static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (!effects) baselineSeconds = perFrame;
    if (effects && draw && baselineSeconds > 0.0) state.counters["vs_without"] = perFrame / baselineSeconds;
    state.counters["objects"] = static_cast<double>(crowd.Objects());
    if (effects) {
        state.counters["feathers"] = static_cast<double>(Crowd::Pool(CelestialWingSystem::instance));
        state.counters["blooms"] = static_cast<double>(Crowd::Pool(LegendaryWingSystem::instance));
        state.counters["bubbles"] = static_cast<double>(Crowd::Pool(DeepseaParticleSystem::instance));
        state.counters["flames"] = static_cast<double>(Crowd::Pool(FlameParticleSystem::instance));
        state.counters["sparks"] = static_cast<double>(Crowd::Pool(GoldParticleSystem::instance));
        state.counters["cap"] = static_cast<double>(AuraSystem::kDefaultCapacity);
    }
}
BENCHMARK(BM_CrowdFrame)
    ->ArgName("effects")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace
}  // namespace tessera

BENCHMARK_MAIN();
