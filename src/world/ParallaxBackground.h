#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"

namespace engine {
class Camera;
class SpriteRenderer;
}  // namespace engine

namespace tessera {

// The themed picture behind the tiles: a far and an optional near layer that
// fill the view and shift slightly with the camera's place in the world. A
// weather change cross-fades from copies ("ghosts") of the old pictures.
class ParallaxBackground : public engine::Component {
public:
    static inline ParallaxBackground* instance = nullptr;

    engine::Ref<engine::SpriteRenderer> farLayer;
    engine::Ref<engine::SpriteRenderer> nearLayer;
    float farOverscan = 0.1f;
    float nearOverscan = 0.25f;
    float verticalBias = -1.0f;
    float verticalParallax = 0.4f;
    float verticalOffset = 0.1f;
    std::string defaultTheme = "forest";
    float fadeDuration = 1.5f;
    float ghostZOffset = 0.01f;
    // When unset, the main camera.
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::SpriteRenderer> farGhost;
    engine::Ref<engine::SpriteRenderer> nearGhost;
    engine::RoutineHandle fadeRoutine;
    bool nearFadeIn = false;
    // The theme's sun and clouds, when it has them: drawn at the sprites' own scale, so their pixels
    // are the tiles' pixels at every zoom, and kept in the sky band of the view, below the top bar
    // and above the far land.
    engine::Ref<engine::SpriteRenderer> sun;
    std::array<engine::Ref<engine::SpriteRenderer>, 3> clouds;
    // Centres as fractions of the view: x from the left, y from the top.
    static constexpr std::array<engine::Vector2, 4> kSkySpots = {
        engine::Vector2{0.17f, 0.25f}, engine::Vector2{0.45f, 0.19f}, engine::Vector2{0.70f, 0.30f},
        engine::Vector2{0.88f, 0.17f}};

    // Looks a picture up by resource path; the application's resources unless replaced.
    static inline std::function<std::shared_ptr<engine::Sprite>(const std::string&)> loadSprite;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void SetBackground(std::string themeName, bool animate);

    // -1 at the world's left edge, 1 at its right edge, 0 without a width.
    static float HorizontalFactor(float cameraX, int worldWidth);
    // 0 at the bottom, 1 at the top, 0 without a height.
    static float VerticalFactor(float cameraY, int worldHeight);

private:
    static std::shared_ptr<engine::Sprite> Load(const std::string& path);
    void FinishFade();
    // The new theme's sun and clouds fade in with its pictures.
    void SetSkyAlpha(float alpha);
    void Snapshot(engine::SpriteRenderer* layer, engine::Ref<engine::SpriteRenderer>& ghost);
    engine::Routine Fade();
    void PlaceLayer(engine::SpriteRenderer* layer, float overscan, float z, const engine::Camera& camera);
    void PlaceSky(const engine::Camera& camera);
};

}  // namespace tessera
