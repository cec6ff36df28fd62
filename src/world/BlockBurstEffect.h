#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace tessera {

// One fragment of a block burst: flies up and out, falls, shrinks and fades
// for 0.45 seconds, then destroys itself.
class BlockBurstEffect : public engine::Component {
public:
    static constexpr float kDuration = 0.45f;
    static constexpr int kSortingOrder = 500;

    engine::Vector2 velocity;

    // Creates `fragmentCount` fragments showing `blockSprite` at `position`.
    static void Spawn(std::shared_ptr<engine::Sprite> blockSprite, engine::Vector2 position,
                      int fragmentCount);

    void Start() override;

private:
    engine::Routine Fly();
};

// A fading particle of the weapon and cosmetic effects: drifts with damping
// and gravity, shrinking and fading over its lifetime.
class BurstParticle : public engine::Component {
public:
    engine::Vector2 velocity;
    float lifetime = 0.5f;
    float initialSize = 1.0f;
    float elapsed = 0.0f;
    engine::Ref<engine::SpriteRenderer> sr;

    void Awake() override;
    void Update() override;
};

}  // namespace tessera
