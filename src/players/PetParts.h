#pragma once

#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "players/PetManager.h"

namespace engine {
class SpriteRenderer;
class Sprite;
}  // namespace engine

namespace tessera {

// Circles the pet around a point half a unit above its player, on an ellipse
// 1.2 wide and 0.6 high, facing the way it travels; goes when its player does.
class PetFollower : public engine::Component {
public:
    int playerID = 0;
    float followSpeed = 0, bobSpeed = 0, bobAmount = 0;
    float bobTimer = 0;

    void Init(int _playerID, const PetManager::PetConfig& config);
    void Update() override;
    // Places the pet for the current bobTimer (false when its player is gone).
    bool Place();
};

// Steps the pet through its frames; every pet of a kind shows the same frame
// at the same moment, since the index comes from the scene time.
class PetAnimator : public engine::Component {
public:
    int itemID = 0;
    std::vector<int> customFrames;
    float frameDelay = 0;
    engine::Ref<engine::SpriteRenderer> sr;
    int lastFrameIndex = -1;

    void Start() override;
    void Update() override;
};

// A glow layer's heartbeat: a strong beat at 10 % and a weaker one at 25 % of
// each second, in alpha and in size.
class GlowPulse : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> sr;
    engine::Vector3 baseScale{1, 1, 1};
    float baseAlpha = 1, variance = 0, timer = 0, heartbeatDuration = 1.0f;

    void Setup(engine::SpriteRenderer* renderer, engine::Vector3 scale, float alpha, float _variance);
    void Update() override;
    static float HeartbeatCurve(float t);
};

// Two additive glow layers behind the pet.
class PetGlowEffect : public engine::Component {
public:
    void Init(engine::Color color);
    // The soft round glow picture, 64 × 64, alpha falling off from the centre.
    static std::shared_ptr<engine::Sprite> GlowSprite();
};

}  // namespace tessera
