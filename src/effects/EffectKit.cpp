/*
 * Supplies the shared pieces from which effects are built: generated sprites, the additive
 * material, cached pictures, random and vector helpers, and functions that create sprite objects.
 * The generated sprites and the material are made on first use and then shared, so a change to one
 * shows wherever it is used. Ring builds on Burst, which builds on MakeSprite and places its
 * particle under Container.
 */
#include "effects/EffectKit.h"

#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameManager.h"
#include "players/PlayerHandlers.h"
#include "world/BlockBurstEffect.h"

namespace tessera::effects {

namespace {

// White pixels whose alpha is `alpha(d)` of the distance from (c, c).
template <typename Fn>
std::shared_ptr<engine::Sprite> RadialSprite(int size, float centre, Fn alpha, const char* name) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance is taken from the pixel's index, not its middle, so with size 16 and centre
            // 8 the peak falls exactly on pixel (8, 8).
            const float d = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
            // Keeps the byte conversion below within 0 to 255 whatever `alpha` returns, such as a
            // tiny negative sine at the ring's outer edge.
            const float a = std::clamp(alpha(d), 0.0f, 1.0f);
            uint8_t* px = &rgba[static_cast<size_t>((y * size + x) * 4)];
            // Transparent pixels are white too, so bilinear filtering does not blend a dark fringe
            // into the edge.
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    }
    auto texture = engine::Texture::FromRGBA(size, size, rgba);
    texture->SetFilterMode(engine::FilterMode::Bilinear);
    texture->name = name;
    auto sprite = engine::Sprite::Create(texture, {0.5f, 0.5f}, 32.0f);
    sprite->name = name;
    return sprite;
}

std::shared_ptr<engine::Sprite> SoftDisc(int size) {
    const float r = static_cast<float>(size) / 2.0f;
    return RadialSprite(
        size, r,
        [r](float d) {
            // Squaring makes the edge softer than a straight ramp: in the 16-pixel disc, d = 4
            // gives a = 0.5 and alpha 0.25, stored as 64.
            const float a = std::clamp(1.0f - d / r, 0.0f, 1.0f);
            return a * a;
        },
        size == 16 ? "SoftCircle" : "SoftCircle24");
}

}  // namespace

engine::Color Pick(std::span<const engine::Color> palette) {
    // Random::Range needs at least one index to choose from, so an empty palette gives white.
    if (palette.empty()) return engine::Color::white();
    // The upper bound is excluded: six colours give indices 0 to 5.
    return palette[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(palette.size())))];
}

engine::Vector2 AtAngle(float degrees, float speed) {
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    return {std::cos(r) * speed, std::sin(r) * speed};
}

engine::Vector2 MoveToward(engine::Vector2 from, engine::Vector2 goal, float step) {
    const engine::Vector2 d = goal - from;
    const float distance = d.magnitude();
    // Returning the goal itself avoids overshoot and rounding drift. The zero test also prevents a
    // division by zero when `step` is negative.
    if (distance <= step || distance == 0.0f) return goal;
    // From (0, 0) toward (3, 4) with step 2, the distance is 5 and the factor 0.4, which gives
    // (1.2, 1.6).
    return from + d * (step / distance);
}

const std::shared_ptr<engine::Sprite>& SoftCircle() {
    static const std::shared_ptr<engine::Sprite> sprite = SoftDisc(16);
    return sprite;
}

const std::shared_ptr<engine::Sprite>& SoftCircle24() {
    static const std::shared_ptr<engine::Sprite> sprite = SoftDisc(24);
    return sprite;
}

const std::shared_ptr<engine::Sprite>& RingSprite() {
    static const std::shared_ptr<engine::Sprite> sprite = RadialSprite(
        32, 16.0f,
        [](float d) {
            // The band is 5.6 pixels wide and brightest in its middle, at d = 13.2, where the sine
            // reaches 1. The hole and the corners beyond 16 stay transparent.
            if (d < 10.4f || d > 16.0f) return 0.0f;
            return std::sin((d - 10.4f) / 5.6f * std::numbers::pi_v<float>);
        },
        "Shockwave");
    return sprite;
}

// The source is scaled by its alpha and added to what is already drawn, so overlapping particles
// brighten each other and a faded one adds nothing.
const std::shared_ptr<engine::Material>& Additive() {
    static const std::shared_ptr<engine::Material> material = [] {
        auto m = std::make_shared<engine::Material>("Effects/Additive", engine::BlendFactor::SrcAlpha,
                                                    engine::BlendFactor::One);
        m->zWrite = false;
        return m;
    }();
    return material;
}

std::shared_ptr<engine::Sprite> Picture(const std::string& path) {
    // Kept once made; a miss is asked again, since the assets root may be set later.
    static std::unordered_map<std::string, std::shared_ptr<engine::Sprite>> made;
    if (auto it = made.find(path); it != made.end()) return it->second;
    std::shared_ptr<engine::Sprite> loaded = engine::Resources::LoadSprite(path);
    if (loaded == nullptr) return nullptr;
    // Wraps the loaded texture and rectangle in a new sprite, so that pivot and scale are the same
    // for every picture whatever the loaded sprite used.
    auto sprite = engine::Sprite::Create(loaded->texture(), loaded->rect(), {0.5f, 0.5f}, 32.0f);
    sprite->name = path;
    made.emplace(path, sprite);
    return sprite;
}

std::shared_ptr<engine::Sprite> ItemSprite(int itemID) {
    const GameManager* gm = GameManager::instance;
    return gm ? gm->GetItemSpriteByID(itemID) : nullptr;
}

// Looked up on every call rather than cached, because the game manager or its effects object may
// be absent or gone.
engine::Transform* Container() {
    const GameManager* gm = GameManager::instance;
    engine::GameObject* container = gm ? gm->effects.Get() : nullptr;
    return container ? container->transform() : nullptr;
}

engine::SpriteRenderer* MakeSprite(const char* name, engine::Transform* parent, engine::Vector2 position,
                                   const std::shared_ptr<engine::Sprite>& sprite, int order,
                                   engine::Color color, bool additive) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->transform()->SetPosition({position.x, position.y, 0.0f});
    auto* sr = go->AddComponent<engine::SpriteRenderer>(sprite);
    sr->sortingOrder = order;
    sr->color = color;
    // Without the flag the renderer keeps the material it was created with.
    if (additive) sr->SetMaterial(Additive());
    return sr;
}

BurstParticle* Burst(const char* name, engine::Vector2 position, float size, int order, engine::Color color,
                     engine::Vector2 velocity, float lifetime) {
    engine::SpriteRenderer* sr = MakeSprite(name, Container(), position, SoftCircle(), order, color, true);
    // The starting scale and initialSize below take the same value, so the particle is already at
    // its full size before its first update.
    sr->transform()->SetLocalScale({size, size, 1.0f});
    auto* particle = sr->gameObject()->AddComponent<BurstParticle>();
    particle->velocity = velocity;
    particle->lifetime = lifetime;
    particle->initialSize = size;
    return particle;
}

void Ring(const char* name, engine::Vector2 at, int count, float speed, float size, float spread,
          float lifetime, int order, engine::Color color) {
    for (int j = 0; j < count; ++j) {
        // Both operands are converted first, since integer division would make every angle 0. A
        // count of 8 gives steps of 45 degrees; a count of 0 skips the loop and never divides.
        const float angle = static_cast<float>(j) / static_cast<float>(count) * 360.0f;
        const float s = size + U(-spread, spread);
        Burst(name, at, s, order, color, AtAngle(angle, speed + U(-1.0f, 1.0f)), lifetime);
    }
}

bool Sane(engine::Vector2 p) {
    // Uses the players' own position test, so effects and players are held to the same limits.
    return Players::SanePosition(p);
}

}  // namespace tessera::effects
