/*
 * Draws the themed backdrop and keeps it fitted to the camera. Awake builds the layer and sky
 * objects, SetBackground loads a theme into them, and LateUpdate then scales and places what is
 * shown. For an animated change, SetBackground first has Snapshot copy the old pictures into
 * ghosts, and Fade dissolves these over the new ones until FinishFade restores the resting state.
 * The ghosts, nearFadeIn and fadeRoutine are shared between these steps, so a new change ends a
 * running fade before it takes its snapshots.
 */
#include "world/ParallaxBackground.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "world/WorldManager.h"

namespace tessera {
namespace {

constexpr const char* kBottomFill = "BottomFill";

void SetAlpha(engine::SpriteRenderer* sr, float alpha) {
    if (sr != nullptr) sr->color.a = alpha;
}

}  // namespace

void ParallaxBackground::Awake() {
    if (instance == nullptr) instance = this;
    // Behind every tile layer (background tiles draw at -2, their shadows above).
    if (!farLayer) {
        auto* go = engine::GameObject::Create("FarLayer", transform());
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        sr->sortingOrder = -20;
        farLayer = sr;
    }
    if (!nearLayer) {
        auto* go = engine::GameObject::Create("NearLayer", transform());
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        sr->sortingOrder = -10;
        go->SetActive(false);
        nearLayer = sr;
    }
    // Over the far picture, under the near one's trees.
    const auto skyObject = [&](const char* name, int order) {
        auto* go = engine::GameObject::Create(name, transform());
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        sr->sortingOrder = order;
        go->SetActive(false);
        return engine::Ref<engine::SpriteRenderer>(sr);
    };
    if (!sun) sun = skyObject("Sun", -19);
    for (size_t k = 0; k < clouds.size(); ++k)
        if (!clouds[k]) clouds[k] = skyObject(("Cloud" + std::to_string(k + 1)).c_str(), -18);
}

void ParallaxBackground::OnDestroy() {
    if (instance == this) instance = nullptr;
}

std::shared_ptr<engine::Sprite> ParallaxBackground::Load(const std::string& path) {
    return loadSprite ? loadSprite(path) : engine::Resources::LoadSprite(path);
}

// For a world 200 wide, a camera at 50 gives 2 * 0.25 - 1 = -0.5; positions outside the world are
// held at -1 or 1.
float ParallaxBackground::HorizontalFactor(float cameraX, int worldWidth) {
    if (worldWidth <= 0) return 0.0f;
    return 2.0f * std::clamp(cameraX / static_cast<float>(worldWidth), 0.0f, 1.0f) - 1.0f;
}

float ParallaxBackground::VerticalFactor(float cameraY, int worldHeight) {
    if (worldHeight <= 0) return 0.0f;
    return std::clamp(cameraY / static_cast<float>(worldHeight), 0.0f, 1.0f);
}

void ParallaxBackground::SetBackground(std::string themeName, bool animate) {
    std::shared_ptr<engine::Sprite> far;
    std::shared_ptr<engine::Sprite> near;
    // Runs at most twice: a missing theme is retried as the default, and if that is missing too,
    // the return leaves the current background and any running fade as they are.
    while (true) {
        if (themeName.empty()) themeName = defaultTheme;
        far = Load("Images/Backgrounds/" + themeName + "_far");
        if (!far) far = Load("Images/Backgrounds/" + themeName);
        near = Load("Images/Backgrounds/" + themeName + "_near");
        if (far) break;
        engine::Log::Warning("Could not find background: " + themeName);
        if (themeName == defaultTheme) return;
        themeName = defaultTheme;
    }
    if (fadeRoutine) {
        StopRoutine(fadeRoutine);
        fadeRoutine = {};
    }
    FinishFade();
    engine::SpriteRenderer* farSr = farLayer.Get();
    engine::SpriteRenderer* nearSr = nearLayer.Get();
    const bool crossFade = animate && fadeDuration > 0.0f && farSr != nullptr &&
                           farSr->gameObject()->activeInHierarchy() && farSr->sprite() &&
                           farSr->sprite() != far;
    if (crossFade) {
        Snapshot(farSr, farGhost);
        Snapshot(nearSr, nearGhost);
        engine::SpriteRenderer* ng = nearGhost.Get();
        // With an old near picture, its ghost fades out over the new one at full alpha. Without
        // one nothing covers the newcomer, so it must fade in itself.
        nearFadeIn = near != nullptr && (ng == nullptr || !ng->gameObject()->activeSelf());
    } else {
        nearFadeIn = false;
    }
    if (farSr != nullptr) {
        farSr->gameObject()->SetActive(true);
        farSr->SetSprite(far);
        SetAlpha(farSr, 1.0f);
    }
    if (nearSr != nullptr) {
        nearSr->SetSprite(near);
        nearSr->gameObject()->SetActive(near != nullptr);
        SetAlpha(nearSr, nearFadeIn ? 0.0f : 1.0f);
    }
    if (crossFade) fadeRoutine = StartRoutine(Fade());
    const auto showSky = [&](engine::SpriteRenderer* sr, const std::string& suffix) {
        if (sr == nullptr) return;
        auto sprite = Load("Images/Backgrounds/" + themeName + suffix);
        sr->SetSprite(sprite);
        sr->gameObject()->SetActive(sprite != nullptr);
    };
    showSky(sun.Get(), "_sun");
    for (size_t k = 0; k < clouds.size(); ++k)
        showSky(clouds[k].Get(), "_cloud" + std::to_string(k + 1));
    // The sky has no ghosts: the old sun and clouds are gone at once, and the new ones rise from
    // transparent with Fade.
    if (crossFade) SetSkyAlpha(0.0f);
}

void ParallaxBackground::SetSkyAlpha(float alpha) {
    SetAlpha(sun.Get(), alpha);
    for (const auto& cloud : clouds)
        SetAlpha(cloud.Get(), alpha);
}

void ParallaxBackground::FinishFade() {
    for (auto* ghost : {farGhost.Get(), nearGhost.Get()}) {
        if (ghost != nullptr) ghost->gameObject()->SetActive(false);
    }
    SetAlpha(farLayer.Get(), 1.0f);
    SetAlpha(nearLayer.Get(), 1.0f);
    SetSkyAlpha(1.0f);
}

void ParallaxBackground::Snapshot(engine::SpriteRenderer* layer, engine::Ref<engine::SpriteRenderer>& ghost) {
    if (layer == nullptr || !layer->sprite() || !layer->gameObject()->activeInHierarchy()) {
        // An inactive ghost also tells SetBackground that there was no old near picture to fade
        // from.
        if (engine::SpriteRenderer* g = ghost.Get()) g->gameObject()->SetActive(false);
        return;
    }
    engine::SpriteRenderer* g = ghost.Get();
    if (g == nullptr) {
        auto* go =
            engine::GameObject::Create(layer->gameObject()->name + "_Ghost", layer->transform()->parent());
        g = go->AddComponent<engine::SpriteRenderer>();
        g->SetMaterial(layer->material());
        g->SetSortingLayerName(layer->sortingLayerName());
        g->sortingOrder = layer->sortingOrder;
        ghost = g;
    }
    g->SetSprite(layer->sprite());
    g->color = engine::Color(1, 1, 1, 1);
    g->transform()->SetPosition(layer->transform()->position());
    g->transform()->SetLocalScale(layer->transform()->localScale());
    g->gameObject()->SetActive(true);
}

engine::Routine ParallaxBackground::Fade() {
    float t = 0.0f;
    while (true) {
        // Tested before time advances, so the last blend is shown for a frame before the ghosts
        // are hidden.
        if (t >= fadeDuration) {
            fadeRoutine = {};
            FinishFade();
            co_return;
        }
        t += engine::Time::unscaledDeltaTime;
        const float k = std::clamp(t / fadeDuration, 0.0f, 1.0f);
        // Smoothstep, slow at both ends: a quarter of the way through, k = 0.25 gives 0.1875 -
        // 0.03125 = 0.156.
        const float s = 3.0f * k * k - 2.0f * k * k * k;
        SetAlpha(farGhost.Get(), 1.0f - s);
        SetAlpha(nearGhost.Get(), 1.0f - s);
        if (nearFadeIn) SetAlpha(nearLayer.Get(), s);
        SetSkyAlpha(s);
        co_await engine::NextFrame();
    }
}

void ParallaxBackground::LateUpdate() {
    engine::Camera* camera = cam ? cam.Get() : engine::Camera::main();
    if (camera == nullptr) return;
    const auto place = [&](engine::SpriteRenderer* layer, engine::SpriteRenderer* ghost, float overscan) {
        if (layer == nullptr) return;
        const float z = layer->transform()->position().z;
        PlaceLayer(layer, overscan, z, *camera);
        // The ghost shares its layer's sorting order, so the small z offset is what separates the
        // two.
        if (ghost != nullptr && ghost->gameObject()->activeSelf())
            PlaceLayer(ghost, overscan, z - ghostZOffset, *camera);
    };
    place(farLayer.Get(), farGhost.Get(), farOverscan);
    place(nearLayer.Get(), nearGhost.Get(), nearOverscan);
    PlaceSky(*camera);
}

// The drift equals PlaceLayer's sideways shift when width decides the far picture's scale, since
// the spare width is then farOverscan * W. With W = 20 and the default overscan, at the world's
// right edge it is -0.5 * 1 * 0.1 * 20 = -1.
void ParallaxBackground::PlaceSky(const engine::Camera& camera) {
    const float H = 2.0f * camera.orthographicSize;
    const float W = H * camera.aspect();
    const engine::Vector3 c = camera.transform()->position();
    const WorldManager* wm = WorldManager::instance;
    // The far picture's sideways drift, so that the sky keeps its place over the far land.
    const float drift = -0.5f * HorizontalFactor(c.x, wm ? wm->worldWidth : 0) * farOverscan * W;
    const float z = farLayer ? farLayer->transform()->position().z : c.z;
    const auto place = [&](engine::SpriteRenderer* sr, engine::Vector2 spot) {
        if (sr == nullptr || !sr->gameObject()->activeSelf() || !sr->sprite()) return;
        const engine::Vector2 centre = sr->sprite()->localBounds().center();
        // On the art's pixel grid, as the tiles are, so no pixel of them is split.
        const auto snap = [](float v) { return std::round(v * 32.0f) / 32.0f; };
        sr->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
        // Centres the sprite on its spot whatever its pivot: with W = 20 and H = 10, the sun's
        // spot (0.17, 0.25) lies 6.6 left of the camera, before the drift, and 2.5 above it. snap
        // rounds to 1/32 unit, so 2.51 becomes 2.5.
        sr->transform()->SetPosition({snap(c.x + (spot.x - 0.5f) * W + drift - centre.x),
                                      snap(c.y + (0.5f - spot.y) * H - centre.y), z});
    };
    place(sun.Get(), kSkySpots[0]);
    for (size_t k = 0; k < clouds.size(); ++k)
        place(clouds[k].Get(), kSkySpots[k + 1]);
}

void ParallaxBackground::PlaceLayer(engine::SpriteRenderer* layer, float overscan, float z,
                                    const engine::Camera& camera) {
    const auto& sprite = layer->sprite();
    if (!sprite) return;
    const engine::Vector2 size = sprite->size();
    if (size.x <= 0.0f || size.y <= 0.0f) return;

    // A flipped copy hangs one picture height below the layer and fills the strip that opens when
    // verticalOffset lifts the picture: with the default values, at the world's bottom, the
    // picture starts a tenth of the view's height above the lower edge.
    engine::Transform* fill = layer->transform()->Find(kBottomFill);
    if (fill == nullptr) {
        auto* go = engine::GameObject::Create(kBottomFill, layer->transform());
        go->AddComponent<engine::SpriteRenderer>();
        fill = go->transform();
    }
    auto* fillSr = fill->gameObject()->GetComponent<engine::SpriteRenderer>();
    fillSr->SetSprite(sprite);
    fillSr->SetFlipY(true);
    // Copied each time so that the fill fades along with its layer.
    fillSr->color = layer->color;
    fillSr->SetSortingLayerName(layer->sortingLayerName());
    fillSr->sortingOrder = layer->sortingOrder;
    fillSr->SetMaterial(layer->material());
    fill->SetLocalPosition({0.0f, -size.y, 0.0f});
    fill->SetLocalScale({1.0f, 1.0f, 1.0f});

    const float H = 2.0f * camera.orthographicSize;
    const float W = H * camera.aspect();
    const engine::Vector2 centre = sprite->localBounds().center();
    // The larger ratio makes the picture cover the view both ways. A 16 by 9 picture in a 20 by 10
    // view with overscan 0.1 needs max(22 / 16, 11 / 9) = 1.375, and so measures 22 by 12.375.
    const float s = std::max(W * (1.0f + overscan) / size.x, H * (1.0f + overscan) / size.y);
    layer->transform()->SetLocalScale({s, s, 1.0f});
    const engine::Vector3 c = camera.transform()->position();
    const WorldManager* wm = WorldManager::instance;
    const float h = HorizontalFactor(c.x, wm ? wm->worldWidth : 0);
    const float v = VerticalFactor(c.y, wm ? wm->worldHeight : 0);
    // The default values run from -1 at the world's bottom to -0.6 at its top.
    const float l = std::clamp(verticalBias + v * verticalParallax, -1.0f, 1.0f);
    // The shift is at most half the spare width, so the picture's sides stay outside the view:
    // with 2 units to spare, h = 1 moves it 1 unit left, bringing its right edge to the view's.
    const float x = c.x - 0.5f * h * (size.x * s - W) - s * centre.x;
    const float y = c.y - 0.5f * l * (size.y * s - H) + H * verticalOffset - s * centre.y;
    layer->transform()->SetPosition({x, y, z});
}

}  // namespace tessera
