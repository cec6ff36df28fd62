#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "effects/EffectKit.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/render/ParticleBatch.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace tessera {

// One pooled particle of an aura system. Its object and renderer carry its place, scale, turn and
// colour for whoever reads them; the renderer itself stays disabled, since the pool's batch draws
// every live particle in one submission.
struct AuraParticle {
    engine::Ref<engine::GameObject> go;
    engine::Ref<engine::SpriteRenderer> sr;
    engine::Vector2 velocity;
    float lifetime = 0.0f;
    float maxLifetime = 0.0f;
    float size = 0.0f;
    bool active = false;
    bool isGlow = false;
    float rotationSpeed = 0.0f;
    // Neighbours in the order the live particles were (re)started; -1 ends.
    int older = -1;
    int newer = -1;
};

// How an aura's live particles change each frame.
struct AuraRule {
    float damping = 1.0f;
    float drift = 0.0f;
    float fade = 1.0f;
    // Feathers and blooms: a gentle size wobble and a turn of rotationSpeed.
    bool turning = false;
};

// A pool of particle objects under one object, advanced together each frame.
// A request takes the first inactive particle in pool order; when none is
// inactive the pool grows, up to `capacity`; a full pool restarts its oldest
// live particle instead, so a flood of requests costs a bounded number of
// objects (the oldest particles are also the faintest).
// Invariants: `particles` never shrinks and never exceeds `capacity`; every
// inactive particle's index is in the free heap exactly once; the live list
// links exactly the active particles, oldest first; the batch has a slot for
// every particle, at its index, visible exactly while the particle is active.
class AuraSystem : public engine::Component {
public:
    // Several wearers of one aura walking in view stay well below this; a
    // crowd of fifty reaches it and then recycles.
    static constexpr size_t kDefaultCapacity = 2048;

    std::vector<AuraParticle> particles;
    size_t capacity = kDefaultCapacity;

    size_t liveCount() const { return live_; }
    // The renderer that draws the pool (null until the first particle).
    engine::ParticleBatch* batch() const { return batch_.Get(); }
    void Update() override;

    // Starts one particle; returns it for kind-specific fields.
    AuraParticle& Emit(engine::Vector2 position, engine::Vector2 velocity, float size, float lifetime,
                       engine::Color color, int order, float rotation = 0.0f);

protected:
    AuraSystem(AuraRule rule, bool additive) : rule_(rule), additive_(additive) {}
    // The picture each particle shows (may be null while it is missing).
    virtual std::shared_ptr<engine::Sprite> ParticleSprite() const { return effects::SoftCircle(); }

private:
    int Take();
    void Retire(int index);
    void Unlink(int index);
    void LinkNewest(int index);

    engine::ParticleBatch& Batch();
    // The batch's slot of particle `index`.
    engine::ParticleBatch::Particle& Slot(int index);

    AuraRule rule_;
    bool additive_;
    engine::Ref<engine::ParticleBatch> batch_;
    // Min-heap of inactive indices: the first inactive in pool order is on top.
    std::vector<int> free_;
    int oldest_ = -1;
    int newest_ = -1;
    size_t live_ = 0;
};

// One instance per kind, made on first use under the effects container and
// reached through `instance`, which the instance clears when it goes (the
// next use makes a new one).
template <typename Self>
class AuraKind : public AuraSystem {
public:
    static inline Self* instance = nullptr;

    static Self& Get() {
        if (instance == nullptr)
            engine::GameObject::Create(Self::kName, effects::Container())->template AddComponent<Self>();
        return *instance;
    }
    void Awake() override {
        if (instance == nullptr) instance = static_cast<Self*>(this);
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

protected:
    using AuraSystem::AuraSystem;
};

}  // namespace tessera
