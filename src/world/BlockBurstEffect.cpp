/*
 * Runs two kinds of short-lived sprite particle that move themselves frame by frame and destroy
 * their own object at the end. Spawn builds the burst fragments and gives each a random size and
 * launch velocity, which a routine started in Start then integrates. The second kind does the same
 * work in Update, from a velocity, lifetime and size held in its public fields.
 */
#include "world/BlockBurstEffect.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"

namespace tessera {

void BlockBurstEffect::Spawn(std::shared_ptr<engine::Sprite> blockSprite, engine::Vector2 position,
                             int fragmentCount) {
    for (int i = 0; i < fragmentCount; ++i) {
        auto* go = engine::GameObject::Create("BlockBurstFragment");
        go->transform()->SetPosition({position.x, position.y, 0.0f});
        auto* sr = go->AddComponent<engine::SpriteRenderer>(blockSprite);
        sr->sortingOrder = kSortingOrder;
        const float s = engine::Random::Range(0.25f, 0.45f);
        go->transform()->SetLocalScale({s, s, 1.0f});
        engine::Vector2 direction{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(0.6f, 1.2f)};
        const float length = direction.magnitude();
        // Normalising leaves the speed below as the only thing that sets how fast a fragment
        // starts. A draw of (1.0, 0.6) has length 1.17 and becomes (0.86, 0.51), so at speed 3 the
        // launch velocity is about (2.57, 1.54).
        direction = length > 1e-5f ? direction / length : engine::Vector2{};
        const float speed = engine::Random::Range(1.5f, 3.0f);
        auto* fragment = go->AddComponent<BlockBurstEffect>();
        fragment->velocity = direction * speed;
    }
}

void BlockBurstEffect::Start() {
    StartRoutine(Fly());
}

engine::Routine BlockBurstEffect::Fly() {
    float elapsed = 0.0f;
    // Scale and colour are captured once, so each frame shrinks from the original values instead
    // of compounding. Halfway, at 0.225 s, a fragment of scale 0.4 is drawn at 0.2 with alpha 0.5.
    const engine::Vector3 startScale = transform()->localScale();
    auto* sr = GetComponent<engine::SpriteRenderer>();
    const engine::Color startColor = sr ? sr->color : engine::Color::white();
    while (true) {
        if (elapsed >= kDuration) {
            engine::Destroy(gameObject());
            co_return;
        }
        const float dt = engine::Time::deltaTime;
        elapsed += dt;
        velocity += engine::Vector2{0.0f, -4.0f} * dt;
        const engine::Vector3 p = transform()->position();
        transform()->SetPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
        const float k = 1.0f - elapsed / kDuration;
        transform()->SetLocalScale({startScale.x * k, startScale.y * k, startScale.z * k});
        if (sr) sr->color = engine::Color(startColor.r, startColor.g, startColor.b, k);
        co_await engine::NextFrame();
    }
}

void BurstParticle::Awake() {
    sr = GetComponent<engine::SpriteRenderer>();
}

void BurstParticle::Update() {
    const float dt = engine::Time::deltaTime;
    elapsed += dt;
    if (elapsed >= lifetime) {
        engine::Destroy(gameObject());
        // Disabling as well keeps Update from running again should the object outlast the Destroy
        // call.
        SetEnabled(false);
        return;
    }
    const engine::Vector3 p = transform()->position();
    transform()->SetPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
    velocity = velocity * 0.88f;
    velocity.y -= 8.0f * dt;
    const float k = 1.0f - elapsed / lifetime;
    // The factor 1.5 holds the particle opaque for the first third of its lifetime: k = 0.8 clamps
    // to 1, while k = 0.5 gives alpha 0.75.
    if (engine::SpriteRenderer* renderer = sr.Get()) renderer->color.a = std::clamp(k * 1.5f, 0.0f, 1.0f);
    const float size = k * initialSize;
    transform()->SetLocalScale({size, size, size});
}

}  // namespace tessera
