/*
 * Builds the short-lived objects that end a weapon effect and animates the ones that need their
 * own motion. Each function in `Impacts` takes a world point, scatters randomised particles around
 * it and returns without waiting; nothing here keeps a handle to what it made. Plain particles and
 * rings are handed to the effects kit, while flashes and smoke puffs are sprites under the effects
 * container that carry a `GrowingFlash` or `SmokePuff`. Those two components count their own
 * elapsed time in `Update`, derive scale and alpha from it, and destroy their object when the time
 * is up.
 */
#include "effects/Impacts.h"

#include <algorithm>
#include <array>

#include "effects/EffectKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace tessera {

using effects::Pick;
using effects::U;

namespace {

// The two axes are drawn independently, so points fill a rectangle of half-sizes `dx` and `dy`
// around `at`, not a disc.
engine::Vector2 Jitter(engine::Vector2 at, float dx, float dy) {
    return {at.x + U(-dx, dx), at.y + U(-dy, dy)};
}

engine::Vector2 AnyDirection(float minSpeed, float maxSpeed) {
    return effects::AtAngle(U(0.0f, 360.0f), U(minSpeed, maxSpeed));
}

constexpr std::array<engine::Color, 5> kGoldBurst{
    {{1, 1, 0.3f}, {1, 0.9f, 0}, {1, 1, 1}, {1, 0.75f, 0}, {1, 1, 0.8f}}};
constexpr std::array<engine::Color, 6> kVoid{
    {{0.5f, 0, 1}, {0.7f, 0, 1}, {0.3f, 0, 0.8f}, {0.9f, 0.5f, 1}, {0.6f, 0, 1}, {1, 1, 1}}};
constexpr std::array<engine::Color, 5> kFlameBurst{
    {{1, 0.1f, 0}, {1, 0.4f, 0}, {1, 1, 1}, {1, 0.7f, 0}, {1, 0.9f, 0.1f}}};
constexpr std::array<engine::Color, 6> kFlame{
    {{1, 0.1f, 0}, {1, 0.3f, 0}, {1, 0.5f, 0}, {1, 0.7f, 0}, {1, 0.9f, 0.1f}, {1, 1, 1}}};
// White and pale blue, for the comet's explosion and the thunder.
constexpr std::array<engine::Color, 4> kPale{
    {{1, 1, 1}, {0.85f, 0.93f, 1}, {0.7f, 0.85f, 1}, {0.55f, 0.75f, 1}}};

// Creates the sprite first and attaches the flash second, because `GrowingFlash::Awake` looks for
// the renderer on its own object. The start scale is set here as well as in the component, so the
// sprite has the right size before the first `Update`. The alpha of `color` becomes the alpha the
// fade starts from.
engine::SpriteRenderer* FlashObject(const char* name, engine::Vector2 at,
                                    const std::shared_ptr<engine::Sprite>& sprite, int order,
                                    engine::Color color, float from, float to, float duration,
                                    GrowingFlash::Curve curve) {
    engine::SpriteRenderer* sr =
        effects::MakeSprite(name, effects::Container(), at, sprite, order, color, true);
    sr->transform()->SetLocalScale({from, from, 1.0f});
    auto* flash = sr->gameObject()->AddComponent<GrowingFlash>();
    flash->from = from;
    flash->to = to;
    flash->duration = duration;
    flash->alpha = color.a;
    flash->curve = curve;
    return sr;
}

}  // namespace

namespace Impacts {

void GoldenBoltBurst(engine::Vector2 at) {
    for (int i = 0; i < 20; ++i)
        effects::Burst("GoldBurst", Jitter(at, 0.2f, 0.2f), U(0.4f, 0.8f), effects::Order::kItemProjectile,
                       Pick(kGoldBurst), AnyDirection(3.0f, 9.0f), U(0.3f, 0.55f));
}

void VoidScytheImpact(engine::Vector2 at) {
    for (int i = 0; i < 50; ++i)
        effects::Burst("VoidBurst", Jitter(at, 0.4f, 0.3f), U(0.6f, 1.4f), effects::Order::kLargeProjectile,
                       Pick(kVoid), AnyDirection(8.0f, 20.0f), U(0.5f, 0.9f));
    effects::Ring("VoidRing", at, 16, 18.0f, 0.5f, 0.1f, 0.35f, effects::Order::kItemProjectile,
                  {0.8f, 0.2f, 1});
    effects::Ring("VoidRing", at, 20, 14.0f, 0.7f, 0.1f, 0.5f, effects::Order::kItemProjectile, {0.6f, 0, 1});
    effects::Ring("VoidRing", at, 24, 10.0f, 0.9f, 0.1f, 0.65f, effects::Order::kItemProjectile,
                  {1, 0.5f, 1});
    // The loop index modulo 3 walks this table, so the six cores come out as exactly two of each
    // colour. They stay nearly on the centre and get no velocity, which leaves a bright middle
    // while the particles above fly outward.
    const engine::Color cores[3] = {{1, 1, 1}, {0.9f, 0.6f, 1}, {0.7f, 0, 1}};
    for (int i = 0; i < 6; ++i)
        effects::Burst("VoidCore", Jitter(at, 0.2f, 0.2f), U(1.2f, 2.5f), effects::Order::kCore, cores[i % 3],
                       {}, U(0.15f, 0.3f));
}

void CometScytheExplosion(engine::Vector2 at) {
    for (int i = 0; i < 45; ++i)
        effects::Burst("VoidBurst", Jitter(at, 0.2f, 0.2f), U(0.4f, 1.1f), effects::Order::kCore, Pick(kPale),
                       AnyDirection(6.0f, 18.0f), U(0.35f, 0.7f));
    effects::Ring("VoidRing", at, 14, 18.0f, 0.3f, 0.05f, 0.28f, effects::Order::kLargeProjectile, kPale[0]);
    effects::Ring("VoidRing", at, 20, 13.0f, 0.5f, 0.05f, 0.42f, effects::Order::kLargeProjectile, kPale[1]);
    // Uses entry 3, the deepest blue, and skips entry 2, so the third ring stands out more clearly
    // from the second.
    effects::Ring("VoidRing", at, 26, 8.0f, 0.7f, 0.05f, 0.58f, effects::Order::kLargeProjectile, kPale[3]);
    for (int i = 0; i < 5; ++i)
        effects::Burst("VoidCore", Jitter(at, 0.1f, 0.1f), U(1.2f, 2.8f), effects::Order::kTop, kPale[i % 2],
                       {}, U(0.1f, 0.22f));
}

void FlameSwordImpact(engine::Vector2 at) {
    for (int i = 0; i < 30; ++i)
        effects::Burst("FlameBurst", Jitter(at, 0.25f, 0.25f), U(0.4f, 1.0f),
                       effects::Order::kLargeProjectile, Pick(kFlameBurst), AnyDirection(5.0f, 15.0f),
                       U(0.3f, 0.6f));
    effects::Ring("FlameRing", at, 12, 15.0f, 0.35f, 0.05f, 0.28f, effects::Order::kItemProjectile,
                  {1, 0.9f, 0.4f});
    effects::Ring("FlameRing", at, 16, 11.0f, 0.55f, 0.05f, 0.42f, effects::Order::kItemProjectile,
                  {1, 0.55f, 0.1f});
    effects::Ring("FlameRing", at, 20, 7.0f, 0.75f, 0.05f, 0.56f, effects::Order::kItemProjectile,
                  {1, 0.25f, 0});
    const engine::Color cores[2] = {{1, 1, 0.85f}, {1, 0.8f, 0.3f}};
    for (int i = 0; i < 4; ++i)
        effects::Burst("FlameCore", at, U(0.8f, 1.8f), effects::Order::kCore, cores[i % 2], {},
                       U(0.1f, 0.2f));
}

void ThorHammerImpact(engine::Vector2 at) {
    // Angles run from -30 to 210, a fan of 240 degrees centred on 90. With angles counted
    // counter-clockwise from the right, the 120 degrees around straight down stay empty, so sparks
    // fly up and sideways from the struck point.
    for (int i = 0; i < 20; ++i)
        effects::Burst("ThunderImpact", at, U(0.3f, 0.8f), effects::Order::kCore, Pick(kPale),
                       effects::AtAngle(U(-30.0f, 210.0f), U(4.0f, 12.0f)), U(0.2f, 0.45f));
    for (int i = 0; i < 3; ++i)
        effects::Burst("GroundFlash", at, U(0.8f, 1.8f), effects::Order::kLargeProjectile, kPale[i % 2], {},
                       U(0.1f, 0.2f));
}

// Each flame belongs to one of two speed groups: about 35 percent are fast (12 to 20), the rest
// slow (4 to 9), with nothing in between. For the 60 flames of `PhoenixBurst` that means around 21
// fast ones reaching out of a denser middle. A `count` of zero or less makes nothing, and
// `sizeFactor` changes size only, not speed.
void PhoenixFlames(engine::Vector2 at, int count, float sizeFactor) {
    for (int i = 0; i < count; ++i) {
        const float speed = engine::Random::value() < 0.35f ? U(12.0f, 20.0f) : U(4.0f, 9.0f);
        engine::Color c = Pick(kFlame);
        c.a = 1.0f;
        effects::Burst("FlameBurst", Jitter(at, 0.35f, 0.35f), U(0.5f, 1.5f) * sizeFactor,
                       effects::Order::kItemProjectile, c, effects::AtAngle(U(0.0f, 360.0f), speed),
                       U(0.4f, 0.85f));
    }
}

void PhoenixBurst(engine::Vector2 at) {
    // The flash lasts 0.12 and the shockwave 0.3, so the wave is still spreading after the flash
    // has gone. Its cubic curve puts most of the growth early: halfway through, k is 1 - 0.5^3 =
    // 0.875, which gives a scale of 0.3 + 4.2 * 0.875 = 3.975 while alpha has only dropped from
    // 0.9 to 0.45.
    FlashObject("FlameFlash", at, effects::SoftCircle(), effects::Order::kCore, {1, 1, 0.9f, 1}, 0.4f, 2.5f,
                0.12f, GrowingFlash::Curve::Linear);
    FlashObject("Shockwave", at, effects::RingSprite(), effects::Order::kLargeProjectile,
                {1, 0.8f, 0.3f, 0.9f}, 0.3f, 4.5f, 0.3f, GrowingFlash::Curve::EaseOutCubic);
    PhoenixFlames(at, 60, 1.0f);
    // The puffs start with alpha 0.5, the same factor `SmokePuff::Update` fades from. Change both
    // together, or each puff will jump in opacity on its first frame.
    for (int i = 0; i < 10; ++i) {
        const engine::Vector2 pos{at.x + U(-0.25f, 0.25f), at.y + U(-0.1f, 0.2f)};
        const float grey = U(0.15f, 0.35f);
        const float size = U(0.6f, 1.1f);
        // Smoke darkens what is behind it, so it blends normally.
        engine::SpriteRenderer* sr =
            effects::MakeSprite("SmokePuff", effects::Container(), pos, effects::SoftCircle(),
                                effects::Order::kFlames, {grey, grey, grey, 0.5f}, false);
        sr->transform()->SetLocalScale({size, size, 1.0f});
        auto* puff = sr->gameObject()->AddComponent<SmokePuff>();
        puff->velocity = {U(-0.5f, 0.5f), U(1.2f, 2.2f)};
        puff->lifetime = U(0.8f, 1.4f);
        // `startSize` has to match the scale set above, since `Update` computes every later scale
        // from it.
        puff->startSize = size;
    }
}

void PhoenixEcho(engine::Vector2 at) {
    FlashObject("FlameFlash", at, effects::SoftCircle(), effects::Order::kCore, {1, 1, 0.9f, 1}, 0.4f, 2.5f,
                0.12f, GrowingFlash::Curve::Linear);
    PhoenixFlames(at, 25, 0.7f);
}

}  // namespace Impacts

// The renderer must already be on the object when this component is added.
void GrowingFlash::Awake() {
    sr = GetComponent<engine::SpriteRenderer>();
}

void GrowingFlash::Update() {
    elapsed += engine::Time::deltaTime;
    // A duration of zero or less counts as finished at once, which also avoids the division. The
    // clamp stops a long frame from pushing the scale past `to` or the alpha below zero.
    const float t = std::clamp(duration > 0.0f ? elapsed / duration : 1.0f, 0.0f, 1.0f);
    float k = t;
    if (curve == Curve::EaseOutCubic) k = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    const float s = from + (to - from) * k;
    transform()->SetLocalScale({s, s, 1.0f});
    if (engine::SpriteRenderer* renderer = sr.Get()) renderer->color.a = alpha * (1.0f - t);
    if (t >= 1.0f) {
        // Disabling the component as well keeps a later `Update` from asking for the same
        // destruction again.
        engine::Destroy(gameObject());
        SetEnabled(false);
    }
}

void SmokePuff::Awake() {
    sr = GetComponent<engine::SpriteRenderer>();
}

void SmokePuff::Update() {
    const float dt = engine::Time::deltaTime;
    elapsed += dt;
    const float t = std::clamp(lifetime > 0.0f ? elapsed / lifetime : 1.0f, 0.0f, 1.0f);
    // The move uses this frame's velocity before it is damped, so the first step runs at the full
    // starting speed.
    const engine::Vector3 p = transform()->position();
    transform()->SetPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
    velocity = velocity * 0.97f;
    // At half the lifetime t is 0.5, so the puff is 1.75 times its start size and its alpha is
    // 0.25.
    const float s = startSize * (1.0f + 1.5f * t);
    transform()->SetLocalScale({s, s, 1.0f});
    if (engine::SpriteRenderer* renderer = sr.Get()) renderer->color.a = 0.5f * (1.0f - t);
    if (t >= 1.0f) {
        engine::Destroy(gameObject());
        SetEnabled(false);
    }
}

}  // namespace tessera
