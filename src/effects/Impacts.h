#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/render/SpriteRenderer.h"

namespace tessera {

// The bursts that end the weapon effects. Every particle is its own object
// under the effects container with the soft circle and the additive material.
namespace Impacts {
void GoldenBoltBurst(engine::Vector2 at);
void VoidScytheImpact(engine::Vector2 at);
void CometScytheExplosion(engine::Vector2 at);
void FlameSwordImpact(engine::Vector2 at);
void ThorHammerImpact(engine::Vector2 at);
// The phoenix sickle's flash, shockwave, flames and smoke; the echo is a
// second flash with smaller flames.
void PhoenixBurst(engine::Vector2 at);
void PhoenixEcho(engine::Vector2 at);
// Phoenix flame particles at `at` with their size times `sizeFactor`.
void PhoenixFlames(engine::Vector2 at, int count, float sizeFactor);
}  // namespace Impacts

// A soft circle or ring that grows and fades over `duration`, then goes.
// Flash: scale linear from `from` to `to`, alpha `alpha` * (1 - t).
// Shockwave: scale from `from` toward `to` by 1 - (1 - t)^3, same alpha.
class GrowingFlash : public engine::Component {
public:
    enum class Curve { Linear, EaseOutCubic };
    float from = 0.4f;
    float to = 2.5f;
    float duration = 0.12f;
    float alpha = 1.0f;
    Curve curve = Curve::Linear;
    float elapsed = 0.0f;
    engine::Ref<engine::SpriteRenderer> sr;

    void Awake() override;
    void Update() override;
};

// A rising smoke puff: its velocity damps by 0.97 each frame; it grows to
// 2.5 times its start size and fades from half alpha over its lifetime.
class SmokePuff : public engine::Component {
public:
    engine::Vector2 velocity;
    float lifetime = 1.0f;
    float startSize = 1.0f;
    float elapsed = 0.0f;
    engine::Ref<engine::SpriteRenderer> sr;

    void Awake() override;
    void Update() override;
};

}  // namespace tessera
