#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace tessera {

// One sprite animation: a frame list and its frame time.
struct Animation {
    std::string name;
    int updateFrameMS = 200;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
};

// The animation ids the movement controller chooses.
namespace AnimationId {
constexpr int idle = 0, walking = 1, rising = 2, falling = 3, breaking = 4, count = 5;
}

// The animation set of a body or a costume layer. It has no behaviour of its
// own: the player's frame clock drives it. The list sizes are scene data and
// never change at run time (the clock thread reads the body's frame counts);
// costume loading only replaces elements.
class AnimationSystem : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    int currentID = 0;
    std::vector<Animation> animations;

    // Frame `frame` of animation `id`, or null when either is out of range.
    std::shared_ptr<engine::Sprite> Frame(int id, int frame) const {
        if (id < 0 || static_cast<size_t>(id) >= animations.size()) return nullptr;
        const auto& sprites = animations[static_cast<size_t>(id)].sprites;
        if (frame < 0 || static_cast<size_t>(frame) >= sprites.size()) return nullptr;
        return sprites[static_cast<size_t>(frame)];
    }
    int FrameCount(int id) const {
        if (id < 0 || static_cast<size_t>(id) >= animations.size()) return 0;
        return static_cast<int>(animations[static_cast<size_t>(id)].sprites.size());
    }
};

}  // namespace tessera
