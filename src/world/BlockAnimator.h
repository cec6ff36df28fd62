#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SpriteRenderer;
}

namespace tessera {

// Cycles an animated tile through atlas sprites. The frame is derived from the
// game clock, so every tile of one kind shows the same frame at the same time.
class BlockAnimator : public engine::Component {
public:
    int startFrame = 0;
    int frameCount = 0;
    float frameDelay = 0.0f;
    std::vector<int> customFrames;
    engine::Ref<engine::SpriteRenderer> sr;
    std::vector<int> frames;
    int lastFrameIndex = -1;

    void Awake() override;
    void Update() override;

    // Sets new frames and shows the current one (reusing the component for a
    // tile that changes from one animated block to another).
    void Configure(std::vector<int> sprites, float delay);
    // Shows the current frame even if it was shown already (after re-slicing).
    void Refresh();

private:
    void BuildFrames();
    void ApplyFrame();
};

}  // namespace tessera
