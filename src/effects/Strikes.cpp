/*
 * Runs the weapon effects that are timed shows rather than thrown items. Each `Spawn` checks the
 * live cap before making anything, builds a host object and adds the effect component. Three of
 * the effects then run as a routine on that component, which ends with a burst from `Impacts` and
 * destroys the host. The cyber sword instead works through `Update`, first flying to its target
 * and then fading away without a burst.
 */
#include "effects/Strikes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/EffectKit.h"
#include "effects/Impacts.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace tessera {

using effects::U;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Does nothing when the renderer is gone, so routines can keep calling it after a wait.
void SetAlpha(const engine::Ref<engine::SpriteRenderer>& sr, float a) {
    if (engine::SpriteRenderer* r = sr.Get()) r->color.a = a;
}

}  // namespace

// --- flame sword ---

void FlameSwordProjectile::Spawn(engine::Vector2 origin, engine::Vector2 target) {
    if (Full()) return;
    // The host draws nothing itself. It exists to carry the routine, and everything visible comes
    // from the particles that `Sweep` emits.
    engine::GameObject* host = engine::GameObject::Create("FlameSwordSlash");
    host->transform()->SetPosition({origin.x, origin.y, 0.0f});
    auto* sword = host->AddComponent<FlameSwordProjectile>();
    sword->StartRoutine(sword->Sweep(origin, target));
}

// The reach along the aim is always 5.5, however far the target is, and the sine bends the path
// sideways. With origin (0, 0) and a target to the right, the arc starts at (0, -1.5), passes
// (2.75, 1.5) at t = 0.5 and ends at (5.5, -1.5). `kPoints` must be more than 1, or the division
// fails.
engine::Vector2 FlameSwordProjectile::ArcPoint(engine::Vector2 origin, engine::Vector2 target, int i) {
    const float t = static_cast<float>(i) / static_cast<float>(kPoints - 1);
    const engine::Vector2 d = (target - origin).normalized();
    const engine::Vector2 p{-d.y, d.x};
    return origin + d * (5.5f * t) + p * (3.0f * std::sin(kPi * t) - 1.5f);
}

int FlameSwordProjectile::SlashPoint(engine::Vector2 at, float t) {
    // w is 0 at both ends of the arc and 1 in the middle. The clamp matters at t = 1, where the
    // sine of a rounded pi comes out slightly below zero.
    const float w = std::clamp(std::sin(kPi * t), 0.0f, 1.0f);
    // Halves go to the even neighbour (the default rounding mode).
    const int n = static_cast<int>(std::nearbyint(3.0f + 5.0f * w));
    // The count runs from 3 at the ends to 8 in the middle; a value of 4.5 would give 4 and 5.5
    // would give 6. The colour follows w as well, from red at the ends to yellow in the middle as
    // green rises from 0.1 to 0.9.
    for (int k = 0; k < n; ++k) {
        const engine::Vector2 pos{at.x + U(-0.12f, 0.12f), at.y + U(-0.12f, 0.12f)};
        effects::Burst("SlashParticle", pos, w + 0.5f + U(-0.05f, 0.2f), effects::Order::kLargeProjectile,
                       {1, 0.1f + 0.8f * w, 0.2f * w, 1}, {U(-0.3f, 0.3f), U(0.2f, 0.8f)}, U(0.25f, 0.5f));
    }
    effects::Burst("SlashCore", at, 0.4f + 0.8f * w, effects::Order::kCore, {1, 1, 0.8f, 1}, {},
                   U(0.2f, 0.4f));
    return n;
}

engine::Routine FlameSwordProjectile::Sweep(engine::Vector2 origin, engine::Vector2 target) {
    for (int i = 0; i < kPoints; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kPoints - 1);
        SlashPoint(ArcPoint(origin, target, i), t);
        // There is no wait after the last point, so the impact follows the final slash in the same
        // frame. It bursts at `target`, which need not be where the arc ended.
        if (i + 1 < kPoints) co_await engine::Wait(kPointInterval);
    }
    Impacts::FlameSwordImpact(target);
    engine::Destroy(gameObject());
}

// --- cyber sword ---

void CyberSwordEffect::Spawn(engine::Vector2 origin, engine::Vector2 target) {
    if (Full()) return;
    engine::SpriteRenderer* sr = effects::MakeSprite(
        "CyberSword", effects::Container(), origin, effects::Picture("Images/UI/cyberswordeffect"),
        effects::Order::kFullSprite, engine::Color::white(), true);
    engine::Transform* t = sr->transform();
    t->SetLocalScale({2.5f, 2.5f, 1.0f});
    const engine::Vector2 d = target - origin;
    // With equal points there is no direction to turn to, so the sprite keeps its rotation.
    if (d.x != 0.0f || d.y != 0.0f) t->SetEulerZ(std::atan2(d.y, d.x) * 180.0f / kPi);
    auto* effect = sr->gameObject()->AddComponent<CyberSwordEffect>();
    effect->_target = target;
    effect->_sr = sr;
}

void CyberSwordEffect::Update() {
    const float dt = engine::Time::deltaTime;
    engine::Transform* t = transform();
    // Flight and fade are separate phases. The arrival frame still returns here, so `elapsed`
    // starts counting on the next one and the whole lifetime is left for the fade.
    if (!_arrived) {
        const engine::Vector3 p = t->position();
        const engine::Vector2 next = effects::MoveToward({p.x, p.y}, _target, _speed * dt);
        t->SetPosition({next.x, next.y, p.z});
        if ((_target - next).magnitude() < 0.1f) _arrived = true;
        return;
    }
    elapsed += dt;
    // k falls from 1 to 0 over the lifetime, and the clamp keeps the square root below from seeing
    // a negative number. Alpha stays full until a third of the lifetime has passed, then drops
    // evenly; the size shrinks slowly first and faster towards the end. At k = 0.25 alpha is 0.375
    // and the scale is half of `startScale`.
    const float k = std::clamp(1.0f - elapsed / lifetime, 0.0f, 1.0f);
    SetAlpha(_sr, std::clamp(1.5f * k, 0.0f, 1.0f));
    const float s = startScale * std::sqrt(k);
    t->SetLocalScale({s, s, 1.0f});
    if (elapsed >= lifetime) {
        engine::Destroy(gameObject());
        SetEnabled(false);
    }
}

// --- comet scythe ---

void CometScytheEffect::Spawn(engine::Vector2 position) {
    if (Full()) return;
    engine::SpriteRenderer* sr = effects::MakeSprite(
        "CometScythe", effects::Container(), position, effects::Picture("Images/UI/voidvfx"),
        effects::Order::kFullSprite, engine::Color::white(), true);
    // Matches the scale `Fall` computes for t = 0, so the shrinking starts without a jump.
    sr->transform()->SetLocalScale({4.0f, 4.0f, 1.0f});
    auto* effect = sr->gameObject()->AddComponent<CometScytheEffect>();
    effect->StartRoutine(effect->Fall(position));
}

// The sprite does not change position; it shrinks from 4 towards 0 while turning 180 degrees per
// second. The tint swings through two full waves: at t = 0.125 a peaks at 0.3, which gives green
// 0.94 and blue 0.85. Alpha falls only to about 0.7, since it is the shrinking that makes the
// sprite vanish.
engine::Routine CometScytheEffect::Fall(engine::Vector2 at) {
    float elapsed = 0.0f;
    while (elapsed < kDuration) {
        const float t = elapsed / kDuration;
        const float a = 0.3f * std::sin(4.0f * kPi * t);
        engine::Transform* tr = transform();
        const float s = 4.0f * (1.0f - t);
        tr->SetLocalScale({s, s, 1.0f});
        if (auto* sr = GetComponent<engine::SpriteRenderer>())
            sr->color = engine::Color(1.0f, 1.0f - 0.2f * a, 1.0f - 0.5f * a, 1.0f - 0.3f * t);
        co_await engine::NextFrame();
        // Read after the wait, so that it is the length of the frame just begun.
        const float dt = engine::Time::deltaTime;
        elapsed += dt;
        transform()->SetLocalEulerZ(transform()->localEulerZ() + 180.0f * dt);
    }
    Impacts::CometScytheExplosion(at);
    engine::Destroy(gameObject());
}

// --- thor hammer ---

void ThorHammerEffect::Spawn(engine::Vector2 position) {
    if (Full()) return;
    engine::GameObject* host = engine::GameObject::Create("ThorHammer", effects::Container());
    host->transform()->SetPosition({position.x, position.y, 0.0f});
    // One picture is chosen for both sprites, so the wider blue glow has the same shape as the
    // bolt. Both start at alpha 0 and stay invisible until `Strike` fades them in.
    const auto bolt =
        effects::Picture(engine::Random::value() < 0.5f ? "Images/UI/tunda1" : "Images/UI/tunda2");
    const engine::Vector2 above{position.x, position.y + 5.0f};
    engine::SpriteRenderer* b = effects::MakeSprite("Bolt", host->transform(), above, bolt,
                                                    effects::Order::kFullSprite, {1, 1, 1, 0}, true);
    b->transform()->SetLocalScale({1.2f, 4.0f, 1.0f});
    engine::SpriteRenderer* g = effects::MakeSprite("Glow", host->transform(), above, bolt,
                                                    effects::Order::kCore, {0.5f, 0.8f, 1, 0}, true);
    g->transform()->SetLocalScale({2.5f, 4.0f, 1.0f});
    auto* effect = host->AddComponent<ThorHammerEffect>();
    effect->StartRoutine(effect->Strike(position, b, g));
}

// The references are taken by value so that the routine holds its own copies. `Spawn` returns
// while the routine is still waiting, and references to its locals would then dangle.
engine::Routine ThorHammerEffect::Strike(engine::Vector2 at, engine::Ref<engine::SpriteRenderer> bolt,
                                         engine::Ref<engine::SpriteRenderer> glow) {
    auto show = [&](float a) {
        SetAlpha(bolt, a);
        SetAlpha(glow, 0.5f * a);
    };
    for (float t = 0.0f; t < 0.08f; t += engine::Time::deltaTime) {
        show(t / 0.08f);
        co_await engine::NextFrame();
    }
    // The loop above stops before its alpha reaches 1, so full brightness is set explicitly before
    // the hold.
    show(1.0f);
    co_await engine::Wait(0.08);
    // Each pass picks a new brightness and holds it for 0.03 to 0.07 seconds, so the length of the
    // flicker varies from strike to strike.
    for (flickers = 0; flickers < kFlickers;) {
        show(U(0.3f, 1.0f));
        ++flickers;
        co_await engine::Wait(U(0.03f, 0.07f));
    }
    // Starts from full brightness whatever the last flicker was, then fades evenly: halfway, at t
    // = 0.06, the bolt is at 0.5 and the glow at 0.25.
    for (float t = 0.0f; t < 0.12f; t += engine::Time::deltaTime) {
        show(1.0f - t / 0.12f);
        co_await engine::NextFrame();
    }
    Impacts::ThorHammerImpact(at);
    engine::Destroy(gameObject());
}

}  // namespace tessera
