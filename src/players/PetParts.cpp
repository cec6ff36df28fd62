/*
 * Moves, animates and lights a pet once PetManager has assembled it. PetFollower advances an angle
 * each frame and derives the position from it and the player's current position, while PetAnimator
 * picks a sprite from the scene time. PetGlowEffect works once, in Init: it builds two child
 * layers and gives each a GlowPulse, which then varies that layer's alpha and size. The pet's
 * scale, sprite renderer and sorting order must be set before these Init calls, because they read
 * them.
 */
#include "players/PetParts.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "players/PlayerManager.h"
#include "players/Players.h"

namespace tessera {

void PetFollower::Init(int _playerID, const PetManager::PetConfig& config) {
    playerID = _playerID;
    followSpeed = config.followSpeed;
    bobSpeed = config.bobSpeed;
    bobAmount = config.bobAmount;
    Place();
}

bool PetFollower::Place() {
    PlayerManager* player = Players::Find(playerID);
    if (player == nullptr) return false;
    const engine::Vector3 p = player->transform()->position();
    const float c = std::cos(bobTimer);
    // At bobTimer 0 the pet sits 1.2 to the right and 0.5 above the player; a quarter turn later,
    // at about 1.57, it is straight above at 1.1.
    transform()->SetPosition({p.x + c * 1.2f, p.y + 0.5f + std::sin(bobTimer) * 0.6f, 0.0f});
    const engine::Vector3 s = transform()->localScale();
    // The sign of x mirrors the sprite by the side the pet is on. Taking fabs first keeps the
    // size, so a pet of scale 2.5 alternates between 2.5 and -2.5.
    transform()->SetLocalScale({c > 0 ? std::fabs(s.x) : -std::fabs(s.x), s.y, 1.0f});
    return true;
}

void PetFollower::Update() {
    if (Players::Find(playerID) == nullptr) {
        engine::Destroy(gameObject());
        return;
    }
    bobTimer += engine::Time::deltaTime * bobSpeed;
    Place();
}

void PetAnimator::Start() {
    sr = GetComponent<engine::SpriteRenderer>();
    if (!customFrames.empty()) Update();
}

void PetAnimator::Update() {
    if (customFrames.empty() || frameDelay <= 0) return;
    // With a delay of 0.4 and two frames, time 1.0 gives floor(2.5) = 2, so index 0, and time 1.3
    // gives 3, so index 1.
    const int index =
        static_cast<int>(std::floor(engine::Time::time / frameDelay)) % static_cast<int>(customFrames.size());
    if (index == lastFrameIndex) return;
    lastFrameIndex = index;
    GameManager* gm = GameManager::instance;
    if (engine::SpriteRenderer* renderer = sr.Get(); renderer && gm)
        renderer->SetSprite(gm->BlockSprite(customFrames[static_cast<size_t>(index)]));
}

void GlowPulse::Setup(engine::SpriteRenderer* renderer, engine::Vector3 scale, float alpha, float _variance) {
    sr = renderer;
    baseScale = scale;
    baseAlpha = alpha;
    variance = _variance;
}

float GlowPulse::HeartbeatCurve(float t) {
    const float a = (t - 0.1f) * 18.0f, b = (t - 0.25f) * 18.0f;
    // At t = 0.1 the first beat is 1 and the tail of the second adds about 0.0005, which min cuts
    // off; at t = 0.25 the result is about 0.7.
    return std::min(1.0f, std::exp(-a * a) + 0.7f * std::exp(-b * b));
}

void GlowPulse::Update() {
    timer += engine::Time::deltaTime;
    const float p = std::fmod(timer, heartbeatDuration) / heartbeatDuration;
    const float h = HeartbeatCurve(p);
    // The outer layer has base 0.675 and variance 0.225, so it swings between 0.675 and 0.9. This
    // replaces whatever alpha the glow colour came with.
    if (engine::SpriteRenderer* renderer = sr.Get()) renderer->color.a = baseAlpha + h * variance;
    const float grow = 1.0f + 0.15f * h;
    // Scaling starts from baseScale, not from the current scale, so growth never accumulates: 3.2
    // peaks at 3.68 and returns.
    transform()->SetLocalScale({baseScale.x * grow, baseScale.y * grow, baseScale.z * grow});
}

std::shared_ptr<engine::Sprite> PetGlowEffect::GlowSprite() {
    constexpr int kSize = 64;
    auto texture = engine::Texture::Create(kSize, kSize);
    for (int i = 0; i < kSize; ++i) {
        for (int j = 0; j < kSize; ++j) {
            const float d = std::hypot(static_cast<float>(j - 32), static_cast<float>(i - 32));
            // The clamp comes before pow because corner pixels lie more than 32 away, and a
            // negative base with exponent 1.2 would give NaN. Halfway out, at d = 16, alpha is
            // about 0.44.
            const float alpha = std::pow(std::clamp(1.0f - d / 32.0f, 0.0f, 1.0f), 1.2f);
            texture->SetPixel(j, i, engine::Color(1, 1, 1, alpha));
        }
    }
    texture->Apply();
    return engine::Sprite::Create(texture, {0.5f, 0.5f}, 100.0f);
}

void PetGlowEffect::Init(engine::Color color) {
    auto* petRenderer = GetComponent<engine::SpriteRenderer>();
    struct Layer {
        const char* name;
        float scale, alpha;
    };
    for (const Layer& layer : {Layer{"GlowOuter", 3.2f, 0.9f}, Layer{"GlowInner", 2.0f, 1.0f}}) {
        engine::GameObject* go = engine::GameObject::Create(layer.name, transform());
        go->transform()->SetLocalPosition({0, 0, 0});
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        sr->SetSprite(GlowSprite());
        sr->color = color;
        if (petRenderer != nullptr) {
            sr->SetSortingLayerName(petRenderer->sortingLayerName());
            sr->sortingOrder = petRenderer->sortingOrder - 1;
        }
        if (auto additive = engine::Material::Find("Particles/Additive")) sr->SetMaterial(additive);
        const engine::Vector3 scale{layer.scale, layer.scale, 1.0f};
        go->transform()->SetLocalScale(scale);
        go->AddComponent<GlowPulse>()->Setup(sr, scale, 0.75f * layer.alpha, 0.25f * layer.alpha);
    }
}

}  // namespace tessera
