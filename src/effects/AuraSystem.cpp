/*
 * Runs a pool of short-lived particles that one batch draws. Emit gets an index from Take, fills
 * the particle, its object and its batch slot, and links it as the newest. Update walks the live
 * list from the oldest, moves and fades each particle, and hands the expired ones to Retire, which
 * returns their index to the free heap. An index means the same particle in the pool and in the
 * batch, so both are changed together.
 */
#include "effects/AuraSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Time.h"

namespace tessera {

// Also makes a new batch if the old one was destroyed; it starts without slots, and Slot fills
// them in.
engine::ParticleBatch& AuraSystem::Batch() {
    if (engine::ParticleBatch* batch = batch_.Get()) return *batch;
    auto* batch = gameObject()->AddComponent<engine::ParticleBatch>();
    if (additive_) batch->SetMaterial(effects::Additive());
    batch_ = batch;
    return *batch;
}

// The reference lasts only until the batch is resized, so don't keep it across a call that may
// grow the pool.
engine::ParticleBatch::Particle& AuraSystem::Slot(int index) {
    std::vector<engine::ParticleBatch::Particle>& slots = Batch().particles;
    if (slots.size() < particles.size()) slots.resize(particles.size());
    return slots[static_cast<size_t>(index)];
}

// The index returned is in neither the free heap nor the live list; the caller must link it and
// count it as live.
int AuraSystem::Take() {
    if (!free_.empty()) {
        // std::greater makes this a min-heap: with 5, 2 and 9 free, pop_heap moves 2 to the back,
        // and 2 is returned.
        std::pop_heap(free_.begin(), free_.end(), std::greater<>());
        const int index = free_.back();
        free_.pop_back();
        return index;
    }
    // A capacity of 0 still allows one particle, so the first request has something to return.
    if (particles.size() < std::max<size_t>(capacity, 1)) {
        AuraParticle p;
        engine::GameObject* go = engine::GameObject::Create("P", transform());
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        if (additive_) sr->SetMaterial(effects::Additive());
        sr->SetEnabled(false);
        p.go = go;
        p.sr = sr;
        particles.push_back(p);
        return static_cast<int>(particles.size()) - 1;
    }
    // Full: the oldest live particle starts again.
    const int index = oldest_;
    // Skips the free heap because the index is reused at once; Emit raises live_ again, which
    // leaves the count unchanged.
    Unlink(index);
    particles[static_cast<size_t>(index)].active = false;
    --live_;
    return index;
}

// Repairs the links only; active, live_ and the free heap are up to the caller. With 3, 7, 4 from
// oldest to newest, removing 7 joins 3 and 4.
void AuraSystem::Unlink(int index) {
    AuraParticle& p = particles[static_cast<size_t>(index)];
    if (p.older >= 0)
        particles[static_cast<size_t>(p.older)].newer = p.newer;
    else
        oldest_ = p.newer;
    if (p.newer >= 0)
        particles[static_cast<size_t>(p.newer)].older = p.older;
    else
        newest_ = p.older;
    p.older = p.newer = -1;
}

void AuraSystem::LinkNewest(int index) {
    AuraParticle& p = particles[static_cast<size_t>(index)];
    p.older = newest_;
    p.newer = -1;
    if (newest_ >= 0)
        particles[static_cast<size_t>(newest_)].newer = index;
    else
        oldest_ = index;
    newest_ = index;
}

void AuraSystem::Retire(int index) {
    AuraParticle& p = particles[static_cast<size_t>(index)];
    Unlink(index);
    p.active = false;
    --live_;
    if (engine::GameObject* go = p.go.Get()) go->SetActive(false);
    Slot(index).visible = false;
    free_.push_back(index);
    std::push_heap(free_.begin(), free_.end(), std::greater<>());
}

AuraParticle& AuraSystem::Emit(engine::Vector2 position, engine::Vector2 velocity, float size, float lifetime,
                               engine::Color color, int order, float rotation) {
    const int index = Take();
    // Taken after Take, which may grow the vector and move its elements. The reference Emit
    // returns is likewise good only until the pool next grows.
    AuraParticle& p = particles[static_cast<size_t>(index)];
    p.velocity = velocity;
    // The floor keeps maxLifetime above zero, since Update divides by it.
    p.lifetime = p.maxLifetime = std::max(lifetime, 1e-4f);
    p.size = size;
    p.active = true;
    // Reused particles still carry their last user's values, so the kind-specific fields are reset
    // before the caller sets them.
    p.isGlow = false;
    p.rotationSpeed = 0.0f;
    ++live_;
    LinkNewest(index);
    if (engine::GameObject* go = p.go.Get()) {
        engine::Transform* t = go->transform();
        t->SetPosition({position.x, position.y, 0.0f});
        t->SetLocalEulerZ(rotation);
        t->SetLocalScale({size, size, 1.0f});
        go->SetActive(true);
    }
    std::shared_ptr<engine::Sprite> sprite = ParticleSprite();
    if (engine::SpriteRenderer* sr = p.sr.Get()) {
        if (sr->sprite() != sprite) sr->SetSprite(sprite);
        sr->color = color;
        sr->sortingOrder = order;
    }
    engine::ParticleBatch& batch = Batch();
    if (batch.sprite != sprite) batch.sprite = std::move(sprite);
    engine::ParticleBatch::Particle& drawn = Slot(index);
    const engine::GameObject* go = p.go.Get();
    // A slot whose object was destroyed from outside is never lit again.
    drawn.visible = go != nullptr;
    drawn.position = position;
    drawn.size = size;
    // As the transform keeps it, which is what its renderer would have drawn.
    drawn.rotation = go ? go->transform()->localEulerZ() : rotation;
    drawn.color = color;
    drawn.order = order;
    return p;
}

void AuraSystem::Update() {
    const float dt = engine::Time::deltaTime;
    const auto t = static_cast<float>(engine::Time::time);
    if (oldest_ < 0) return;
    Slot(0);  // sizes the batch to the pool
    // The batch already matches the pool, so the Slot call inside Retire cannot resize it and this
    // reference holds for the whole loop.
    std::vector<engine::ParticleBatch::Particle>& slots = Batch().particles;
    for (int i = oldest_; i >= 0;) {
        AuraParticle& p = particles[static_cast<size_t>(i)];
        // Read first, because Unlink and Retire reset the particle's links to -1.
        const int next = p.newer;
        engine::GameObject* go = p.go.Get();
        engine::ParticleBatch::Particle& drawn = slots[static_cast<size_t>(i)];
        if (go == nullptr) {
            // Destroyed from outside: the slot stays, empty, and is never lit again.
            Unlink(i);
            // The index is not pushed to free_, so Take cannot hand it out again.
            p.active = false;
            drawn.visible = false;
            --live_;
            i = next;
            continue;
        }
        // The share of life left, taken before this frame's time is subtracted: 1 on the first
        // update, falling towards 0.
        const float r = p.lifetime / p.maxLifetime;
        engine::Transform* tr = go->transform();
        const engine::Vector3 pos = tr->position();
        tr->SetPosition({pos.x + p.velocity.x * dt, pos.y + p.velocity.y * dt, pos.z});
        drawn.position = {pos.x + p.velocity.x * dt, pos.y + p.velocity.y * dt};
        p.velocity = p.velocity * rule_.damping;
        p.velocity.y += rule_.drift * dt;
        // Replaces the alpha given to Emit. With a fade of 2 the particle stays opaque until half
        // its life is left; at a quarter, alpha is 0.5.
        drawn.color.a = std::clamp(r * rule_.fade, 0.0f, 1.0f);
        if (engine::SpriteRenderer* sr = p.sr.Get()) sr->color.a = drawn.color.a;
        // The square root keeps particles large for longer: at a quarter of life the scale is half
        // the size, whereas a turning particle is near a quarter. The index shifts the wobble so
        // neighbours don't pulse together.
        float scale = std::sqrt(std::max(r, 0.0f)) * p.size;
        if (rule_.turning) {
            scale = r * p.size * (1.0f + 0.05f * std::sin(3.0f * t + static_cast<float>(i)));
            tr->SetLocalEulerZ(tr->localEulerZ() + p.rotationSpeed * dt);
            drawn.rotation = tr->localEulerZ();
        }
        tr->SetLocalScale({scale, scale, 1.0f});
        drawn.size = scale;
        p.lifetime -= dt;
        // Comes last, since Retire hides the slot and frees the index. A lifetime of 0.05 with
        // steps of 0.02 ends in the third update.
        if (p.lifetime <= 0.0f) Retire(i);
        i = next;
    }
}

}  // namespace tessera
