#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SpriteRenderer;
}

namespace tessera {

// Cycles an animated tile through atlas sprites. The frame is derived from the
// game clock, so every tile of one kind shows the same frame at the same time.
//
// Animators with the same frames and delay form a group that shares one clock:
// only the group's leader (one enabled member) is in the update phase, and it
// touches the members' renderers only on the frames where the shown sprite
// changes, so a world full of still water costs one check per kind per frame.
class BlockAnimator : public engine::Component {
public:
    int startFrame = 0;
    int frameCount = 0;
    float frameDelay = 0.0f;
    std::vector<int> customFrames;
    engine::Ref<engine::SpriteRenderer> sr;
    std::vector<int> frames;
    int lastFrameIndex = -1;

    ~BlockAnimator() override;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Sets new frames and shows the current one (reusing the component for a
    // tile that changes from one animated block to another).
    void Configure(std::vector<int> sprites, float delay);
    // Shows the current frame even if it was shown already (after re-slicing).
    void Refresh();

    // Animators currently in the update phase (one per group with an enabled member).
    static size_t leaderCount();

    // The animators sharing one frame list and delay (defined in the source).
    struct Group;

private:
    void BuildFrames();
    void ApplyFrame();
    void JoinGroup();
    void LeaveGroup();
    void BecomeLeader();
    void HandOverLeadership();

    Group* group_ = nullptr;
    int groupIndex_ = -1;
};

}  // namespace tessera
