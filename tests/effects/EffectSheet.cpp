// Draws every cosmetic and weapon effect offscreen at four moments of its
// life and lays the frames out as one contact sheet:
//   effect_sheet --assets DIR --out PNG
// Two effects a row, each as four frames left to right (earliest first).
// Exits non-zero when an effect shows nothing in its first frame, or the
// sheet cannot be written.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/AuraSystems.h"
#include "effects/EffectKit.h"
#include "effects/Impacts.h"
#include "effects/LightningBulletProjectile.h"
#include "effects/Projectiles.h"
#include "effects/Strikes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameManager.h"
#include "players/PlayerManager.h"
#include "support/TestScene.h"

namespace tessera {
namespace {

// Side in pixels of one square frame. Shoot sizes its offscreen device with it and main copies
// rows of exactly this length into the sheet, so both must keep using the same value.
constexpr int kCell = 256;
constexpr int kMoments = 4;
constexpr int kPerRow = 2;
constexpr double kFrame = 1.0 / 60.0;

// Where the wearer's hand and the punched tile are in every frame.
const engine::Vector2 kHand{-2.3f, -1.9f}, kTile{2.0f, -2.0f}, kAura{0.0f, -0.5f};

// The moving auras follow a wearer walking right at walking speed, once per
// trail interval, as the movement controller plays them.
constexpr double kTrailInterval = 0.02;
constexpr float kWalk = 4.5f;
// Shared by Shoot, which resets it for each effect and moves it every frame, and by the effect
// lambdas, which read it when they are called. A moving aura therefore spawns wherever the wearer
// is at that moment.
engine::Vector2 walker = kAura;

// One effect of the contact sheet: how to play it and when to photograph it.
struct Sheet {
    const char* name;
    // Plays the effect once; moving auras play again each trail interval at `walker`.
    std::function<void()> start;
    // Null for effects that are played once. Shoot also tests it to choose where the walker
    // starts.
    std::function<void()> again;
    // Seconds since the start, in ascending order, because Shoot only ever steps forward. The last
    // one also decides when a moving aura stops being played.
    double moments[kMoments];
};

// The order of this list is the order on the sheet, left to right and then down, and gives the
// numbers main prints.
std::vector<Sheet> Effects() {
    using V = engine::Vector2;
    // Turns a one-point spawn function into a callback that plays a pair, 0.6 to either side of
    // the walker. The spawn function is captured by value because the callback outlives this call,
    // while the walker's position is read afresh each time.
    auto wings = [](auto spawn) {
        return [spawn] {
            spawn(V{walker.x - 0.6f, walker.y});
            spawn(V{walker.x + 0.6f, walker.y});
        };
    };
    return {
        {"gold sparks",
         [] {
             GoldParticleSystem::Spawn({kHand.x + 0.6f, kHand.y - 0.1f}, kTile);
         },
         nullptr,
         {0.05, 0.3, 0.8, 1.6}},
        {"gold trail",
         [] { GoldTrailSystem::Spawn(walker); },
         [] { GoldTrailSystem::Spawn(walker); },
         {0.05, 0.2, 0.5, 1.0}},
        {"deep sea bubbles (moving)",
         [] { DeepseaParticleSystem::SpawnTrail(walker); },
         [] { DeepseaParticleSystem::SpawnTrail(walker); },
         {0.05, 0.2, 0.5, 1.0}},
        {"deep sea bubbles (standing)",
         [] { DeepseaParticleSystem::SpawnIdle(kAura); },
         nullptr,
         {0.05, 0.3, 0.6, 0.9}},
        {"flames (moving)",
         [] { FlameParticleSystem::SpawnTrail(walker); },
         [] { FlameParticleSystem::SpawnTrail(walker); },
         {0.05, 0.2, 0.5, 1.0}},
        {"flames (standing)", [] { FlameParticleSystem::SpawnIdle(kAura); }, nullptr, {0.05, 0.3, 0.7, 1.1}},
        {"celestial feathers",
         wings(CelestialWingSystem::SpawnTrail),
         wings(CelestialWingSystem::SpawnTrail),
         {0.05, 0.3, 0.8, 1.6}},
        {"legendary blooms",
         wings(LegendaryWingSystem::SpawnTrail),
         wings(LegendaryWingSystem::SpawnTrail),
         {0.05, 0.3, 0.8, 1.6}},
        {"lightning sparks (moving)",
         [] { LightningBulletProjectile::SpawnTrailEffect(walker); },
         [] { LightningBulletProjectile::SpawnTrailEffect(walker); },
         {0.05, 0.2, 0.4, 0.7}},
        {"lightning sparks (standing)",
         [] { LightningBulletProjectile::SpawnIdleEffect(kAura); },
         nullptr,
         {0.03, 0.15, 0.3, 0.5}},
        {"lightning bullet",
         [] {
             LightningBulletProjectile::Spawn({kHand.x + 0.7f, kHand.y - 0.1f}, kTile);
         },
         nullptr,
         {0.05, 0.12, 0.2, 0.4}},
        {"trident", [] { TridentProjectile::Spawn(kHand, kTile); }, nullptr, {0.1, 0.25, 0.42, 0.7}},
        {"colossal sword", [] { ColossalSwordProjectile::Spawn(kTile); }, nullptr, {0.05, 0.15, 0.3, 0.7}},
        {"golden bolt",
         [] { GoldenBoltProjectile::Spawn(kHand, kTile, 2); },
         nullptr,
         {0.1, 0.32, 0.45, 0.7}},
        {"phoenix sickle",
         [] { PhoenixSickleProjectile::Spawn(kHand, kTile, 2); },
         nullptr,
         {0.15, 0.33, 0.45, 0.9}},
        {"void scythe", [] { VoidScytheProjectile::Spawn(kTile); }, nullptr, {0.1, 0.25, 0.35, 0.7}},
        {"flame sword", [] { FlameSwordProjectile::Spawn(kHand, kTile); }, nullptr, {0.05, 0.16, 0.3, 0.5}},
        {"cyber sword", [] { CyberSwordEffect::Spawn(kHand, kTile); }, nullptr, {0.05, 0.15, 0.3, 0.45}},
        {"comet scythe", [] { CometScytheEffect::Spawn(kTile); }, nullptr, {0.05, 0.25, 0.46, 0.7}},
        {"thor hammer", [] { ThorHammerEffect::Spawn(kTile); }, nullptr, {0.06, 0.18, 0.32, 0.45}},
    };
}

// Reads the catalog line by line rather than as one JSON document, so each item must stand on a
// line of its own that begins with a brace. Other lines, such as the enclosing brackets, are
// skipped. Returns false without an atlas or with fewer than 700 items.
bool LoadCatalog(GameManager& gm, const std::filesystem::path& assets) {
    std::ifstream catalog(assets / "items.json");
    for (std::string line; std::getline(catalog, line);) {
        // Strips what follows the object, in whatever order it comes: a line ending in a comma and
        // a carriage return loses both.
        while (!line.empty() && (line.back() == ',' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty() && line.front() == '{') gm.AppendItem(Item::FromJson(line));
    }
    auto atlas = engine::Texture::LoadFile((assets / "atlas.png").string());
    if (atlas == nullptr || gm.items.size() < 700) return false;
    gm.InitializeTextures(atlas);
    return true;
}

// A strip of ground under the frame, and the thrower standing on it.
void Stage(GameManager& gm) {
    for (int x = -5; x <= 5; ++x) {
        for (int y = -4; y <= -3; ++y) {
            auto* go = engine::GameObject::Create("Ground");
            go->transform()->SetPosition({static_cast<float>(x), static_cast<float>(y), 0.0f});
            auto* sr = go->AddComponent<engine::SpriteRenderer>(gm.GetItemSpriteByID(y == -3 ? 3 : 2));
            sr->sortingOrder = 0;
        }
    }
    auto* player = engine::GameObject::Create("Thrower");
    player->transform()->SetPosition({kHand.x - 0.4f, kHand.y + 0.4f, 0.0f});
    player->AddComponent<engine::SpriteRenderer>(engine::Resources::LoadSprite("Images/Player/Body 0 1"))
        ->sortingOrder = 10;
    auto* manager = player->AddComponent<PlayerManager>();
    // The golden bolt and phoenix sickle entries pass this same id 2 when they spawn, so the two
    // must change together.
    manager->id = 2;
    manager->isMine = false;
    // The table is static and holds a plain pointer to a component of this scene, so Shoot clears
    // it before the scene goes away.
    GameManager::players[2] = manager;
}

// The four frames of one effect, each kCell square, rows from the top.
bool Shoot(const Sheet& sheet, const std::filesystem::path& assets, std::vector<std::vector<uint8_t>>& frames,
           std::vector<uint8_t>& empty) {
    // Each effect gets a new scene, so nothing left over from one can appear in the frames of the
    // next.
    test::TestScene scene;
    auto device = engine::RenderDevice::CreateOffscreen(kCell, kCell);
    engine::RenderSystem::SetOutput(device.get());
    engine::RenderSystem::Install(scene.engine());
    auto* cam = engine::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->orthographicSize = 4.0f;
    camera->backgroundColor = {0.12f, 0.16f, 0.27f, 1.0f};
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    if (!LoadCatalog(*gm, assets)) return false;
    gm->effects = engine::GameObject::Create("Effects");
    Stage(*gm);
    // One step with only the stage present gives the reference picture that main compares the
    // first frame with.
    scene.Step(1, kFrame);
    int w = 0, h = 0;
    device->ReadPixels(empty, w, h);
    // A fixed seed before every effect keeps its random choices independent of the effects played
    // before it.
    engine::Random::InitState(7);
    // Moving auras start at the left so that the walk crosses the frame: over 1.0 s at 4.5 units a
    // second the walker goes from -3 to 1.5.
    walker = {sheet.again ? -3.0f : kAura.x, kAura.y};
    sheet.start();
    double t = 0.0, nextTrail = kTrailInterval;
    // Moving auras stop being played a little before the last frame, so it
    // shows how they fade.
    const double stopTrail = sheet.moments[kMoments - 1] * 0.7;
    for (double moment : sheet.moments) {
        // The small tolerance absorbs rounding in the summed frame times, so a moment of 0.05
        // takes three steps and not a fourth. A moment between frames is taken at the next one:
        // 0.12 is shot after eight steps, at about 0.133.
        while (t + 1e-9 < moment) {
            scene.Step(1, kFrame);
            t += kFrame;
            walker.x += kWalk * static_cast<float>(kFrame);
            // A frame is shorter than the trail interval, so one play per frame is enough to keep
            // up. The due time advances by the interval and not from t, which keeps the average
            // rate: plays fall at about 0.033, 0.05 and 0.067, after none at 0.017.
            if (sheet.again && t >= nextTrail && t < stopTrail) {
                sheet.again();
                nextTrail += kTrailInterval;
            }
        }
        std::vector<uint8_t> rgba;
        device->ReadPixels(rgba, w, h);
        frames.push_back(std::move(rgba));
    }
    GameManager::players.clear();
    // The device is a local that is destroyed on return, so the render system must let go of it
    // first.
    engine::RenderSystem::SetOutput(nullptr);
    return true;
}

// Counts pixels whose red, green and blue differences add up to more than 60; alpha is ignored.
// The comparison binds last, so each pixel adds 0 or 1: differences of 20, 20 and 20 do not count,
// 21, 20 and 20 do.
int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 60;
    return n;
}

}  // namespace
}  // namespace tessera

int main(int argc, char** argv) {
    std::string assets, out;
    // Arguments are read in pairs. An unknown option is skipped with its value, and a last option
    // without a value is ignored, so a missing path ends in the usage message.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--assets") == 0) assets = argv[i + 1];
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    }
    if (assets.empty() || out.empty()) {
        std::fprintf(stderr, "usage: effect_sheet --assets DIR --out PNG\n");
        return 2;
    }
    engine::Resources::SetRoot(assets);
    const auto sheets = tessera::Effects();
    // Rounds up so that an odd last effect still gets a row; 20 effects make 10 rows.
    const int rows = (static_cast<int>(sheets.size()) + tessera::kPerRow - 1) / tessera::kPerRow;
    const int gap = 8;
    // The gap separates neighbours only, so the one after the last column is taken off: 2 * (4 *
    // 256 + 8) - 8 = 2056.
    const int width = tessera::kPerRow * (tessera::kMoments * tessera::kCell + gap) - gap;
    const int height = rows * (tessera::kCell + gap) - gap;
    std::vector<uint8_t> png(static_cast<size_t>(width) * height * 4, 0);
    // Makes the whole sheet opaque black first, since the gaps are never drawn over and would
    // otherwise be transparent.
    for (size_t i = 3; i < png.size(); i += 4)
        png[i] = 255;
    int failures = 0;
    for (size_t e = 0; e < sheets.size(); ++e) {
        std::vector<std::vector<uint8_t>> frames;
        std::vector<uint8_t> empty;
        // A loading failure ends the run, while an effect that shows nothing is only counted, so
        // the sheet is still written for inspection.
        if (!tessera::Shoot(sheets[e], assets, frames, empty)) {
            std::fprintf(stderr, "cannot load the catalog and atlas from %s\n", assets.c_str());
            return 1;
        }
        if (tessera::Differing(frames[0], empty) < 20) {
            std::fprintf(stderr, "%s shows nothing\n", sheets[e].name);
            ++failures;
        }
        const int row = static_cast<int>(e) / tessera::kPerRow, col = static_cast<int>(e) % tessera::kPerRow;
        for (int m = 0; m < tessera::kMoments; ++m) {
            // The frames of one effect touch and the gap comes after the fourth: column 1, moment
            // 2 starts at 1032 + 512 = 1544.
            const int x0 = col * (tessera::kMoments * tessera::kCell + gap) + m * tessera::kCell;
            const int y0 = row * (tessera::kCell + gap);
            for (int y = 0; y < tessera::kCell; ++y)
                std::memcpy(&png[(static_cast<size_t>(y0 + y) * width + x0) * 4],
                            &frames[static_cast<size_t>(m)][static_cast<size_t>(y) * tessera::kCell * 4],
                            static_cast<size_t>(tessera::kCell) * 4);
        }
        std::printf("%2zu %s\n", e + 1, sheets[e].name);
    }
    if (!engine::WritePng(out, width, height, png)) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
