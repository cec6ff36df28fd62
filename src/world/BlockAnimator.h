#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Sprite;
class SpriteRenderer;
}  // namespace engine

namespace tessera {

class DropShadow;

// Cycles an animated tile through atlas sprites. The frame is derived from the
// game clock, so every tile of one kind shows the same frame at the same time.
//
// Animators with the same frames and delay form a group that shares one clock
// and one sprite slot: the renderers (and tile shadows) of its enabled members
// show the slot, and only the group's leader (one enabled member) is in the
// update phase, changing the slot's sprite when the frame changes. So a frame
// change costs the same for one water tile as for twenty thousand.
class BlockAnimator : public engine::Component {
public:
    int startFrame = 0;
    int frameCount = 0;
    float frameDelay = 0.0f;
    std::vector<int> customFrames;
    engine::Ref<engine::SpriteRenderer> sr;
    std::vector<int> frames;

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
    // Shows the current frame: through the group's slot while this animator
    // is active and enabled, as a sprite of the renderer's own otherwise.
    void ApplyFrame();
    // Shows frame `index` (its sprite given) as the renderer's own sprite unless it is shown already.
    void ShowFrame(int index, const std::shared_ptr<engine::Sprite>& sprite);
    // Takes the renderer (and the shadow) out of the group's slot, showing the
    // slot's current frame as their own, so that they stop animating.
    void LeaveSlot();
    // Has the tile shadow copy the renderer's sprite (or slot) again.
    void SyncShadow();
    // The object's DropShadow, looked up again only when the object's
    // component list may have changed since the last lookup.
    DropShadow* Shadow();
    void ForgetShadow() {
        shadow_.Reset();
        shadowStamp_ = kNoStamp;
    }
    void JoinGroup();
    void LeaveGroup();
    void BecomeLeader();
    void HandOverLeadership();

    Group* group_ = nullptr;
    int groupIndex_ = -1;
    // The frame last shown as the renderer's own sprite (-1: none, or the slot's).
    int lastFrameIndex_ = -1;

    // Shadow() keeps the answer of the last search. Components are only ever
    // appended, so a kept shadow that is alive and not being destroyed is still
    // the first one a search would find; only when the search found none is the
    // object's component count at that time needed, to notice one added since.
    // Configure and Refresh (every edit and re-skin of the tile) drop it anyway.
    static constexpr size_t kNoStamp = static_cast<size_t>(-1);
    engine::Ref<DropShadow> shadow_;
    size_t shadowStamp_ = kNoStamp;
};

}  // namespace tessera
