#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "players/AnimationSystem.h"

namespace tessera {

// Plays one sprite animation once on its own object, then destroys the
// object. A worker thread paces the frames; it only sleeps and posts to the
// main-thread queue, and each posted action re-reads this component, so an
// effect destroyed early (world left) simply shows nothing more.
class EffectSystem : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    int currentID = 0;
    std::vector<Animation> animations;
    std::atomic<int> currentFrame{0};
    std::shared_ptr<engine::Sprite> currentSprite;

    ~EffectSystem() override;
    void OnDestroy() override;

    // False (and the object destroyed) for an id without frames.
    bool PlayEffect(int _effectID);

private:
    void Show(int frame);
    std::jthread thread_;
};

}  // namespace tessera
