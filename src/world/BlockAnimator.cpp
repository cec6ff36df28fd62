#include "world/BlockAnimator.h"

#include <climits>
#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameManager.h"
#include "world/DropShadow.h"

namespace tessera {

// Every active and enabled member with a renderer shows the slot, and so does
// its tile shadow, which copies its renderer's entry; the others show a frame
// as their renderer's own sprite. The slot holds frame `slotFrame` of the
// group's clock as of the last change: a member applies the current frame when
// it joins, is refreshed or is enabled again, and the leader when the step
// changes. So a frame where the step is unchanged needs nobody, and one where
// it changes needs one assignment.
struct BlockAnimator::Group {
    std::vector<int> frames;
    float delay = 0.0f;
    long long lastStep = LLONG_MIN;
    BlockAnimator* leader = nullptr;
    std::vector<BlockAnimator*> members;
    engine::SpriteSlot slot;
    int slotFrame = -1;  // -1: nothing fetched yet, or to be fetched again

    void Show(int index, GameManager& gm) {
        if (index == slotFrame) return;
        slotFrame = index;
        if (slot.Set(gm.BlockSprite(frames[static_cast<size_t>(index)]))) return;
        // Frames of different sizes: the culling cache is told of each renderer
        // in the slot, which frames of one size never need.
        for (BlockAnimator* member : members) {
            engine::SpriteRenderer* renderer = member->sr.Get();
            if (renderer != nullptr && renderer->showsSlot(slot)) renderer->RefreshBounds();
            DropShadow* shadow = member->Shadow();
            engine::SpriteRenderer* copy = shadow ? shadow->shadowSpriteRenderer.Get() : nullptr;
            if (copy != nullptr && copy->showsSlot(slot)) copy->RefreshBounds();
        }
    }
};

namespace {

std::vector<std::unique_ptr<BlockAnimator::Group>>& Groups() {
    static std::vector<std::unique_ptr<BlockAnimator::Group>> groups;
    return groups;
}

size_t g_leaders = 0;

long long StepAt(float delay) {
    return static_cast<long long>(std::floor(engine::Time::time / static_cast<double>(delay)));
}

// The frame shown at `step` of a cycle of `count` frames (steps before zero included).
int FrameAt(long long step, size_t count) {
    const auto n = static_cast<long long>(count);
    return static_cast<int>(((step % n) + n) % n);
}

}  // namespace

size_t BlockAnimator::leaderCount() {
    return g_leaders;
}

BlockAnimator::~BlockAnimator() {
    LeaveGroup();
}

void BlockAnimator::Awake() {
    // Only a group's leader updates; Configure may have made this one the
    // leader before it woke.
    SetUpdatePhase(engine::UpdatePhase::Update, group_ != nullptr && group_->leader == this);
    sr = GetComponent<engine::SpriteRenderer>();
    BuildFrames();
    JoinGroup();
    if (!frames.empty()) ApplyFrame();
}

void BlockAnimator::OnEnable() {
    if (group_ == nullptr) return;
    if (!frames.empty()) ApplyFrame();
    if (group_->leader == nullptr) BecomeLeader();
}

void BlockAnimator::Update() {
    Group* g = group_;
    if (g == nullptr || g->leader != this) return;
    const long long step = StepAt(g->delay);
    if (step == g->lastStep) return;
    g->lastStep = step;
    if (GameManager* gm = GameManager::instance) g->Show(FrameAt(step, g->frames.size()), *gm);
}

void BlockAnimator::OnDisable() {
    LeaveSlot();
    if (group_ != nullptr && group_->leader == this) HandOverLeadership();
}

void BlockAnimator::OnDestroy() {
    // A tile losing only its animator keeps its last frame; a whole tile going needs nothing.
    if (engine::GameObject* go = gameObject(); go != nullptr && !go->IsPendingDestroy()) LeaveSlot();
    LeaveGroup();
}

void BlockAnimator::Configure(std::vector<int> sprites, float delay) {
    LeaveSlot();
    LeaveGroup();
    ForgetShadow();
    customFrames = std::move(sprites);
    frameDelay = delay;
    lastFrameIndex_ = -1;
    BuildFrames();
    JoinGroup();
    if (!frames.empty()) ApplyFrame();
}

void BlockAnimator::Refresh() {
    lastFrameIndex_ = -1;
    ForgetShadow();
    // The sprites may have been sliced again: the slot fetches its frame anew.
    if (group_ != nullptr) group_->slotFrame = -1;
    if (!frames.empty()) ApplyFrame();
}

void BlockAnimator::BuildFrames() {
    if (!customFrames.empty()) {
        frames = customFrames;
        return;
    }
    frames.clear();
    for (int i = 0; i < frameCount; ++i)
        frames.push_back(startFrame + i);
}

void BlockAnimator::JoinGroup() {
    if (group_ != nullptr || frames.empty() || !(frameDelay > 0.0f)) return;
    auto& groups = Groups();
    Group* g = nullptr;
    for (const auto& candidate : groups) {
        if (candidate->delay == frameDelay && candidate->frames == frames) {
            g = candidate.get();
            break;
        }
    }
    if (g == nullptr) {
        groups.push_back(std::make_unique<Group>());
        g = groups.back().get();
        g->frames = frames;
        g->delay = frameDelay;
    }
    group_ = g;
    groupIndex_ = static_cast<int>(g->members.size());
    g->members.push_back(this);
    if (g->leader == nullptr && isActiveAndEnabled()) BecomeLeader();
}

void BlockAnimator::LeaveGroup() {
    Group* g = group_;
    if (g == nullptr) return;
    if (g->leader == this) HandOverLeadership();
    const auto index = static_cast<size_t>(groupIndex_);
    g->members[index] = g->members.back();
    g->members[index]->groupIndex_ = groupIndex_;
    g->members.pop_back();
    group_ = nullptr;
    groupIndex_ = -1;
    if (g->members.empty()) {
        auto& groups = Groups();
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            if (it->get() == g) {
                groups.erase(it);
                break;
            }
        }
    }
}

void BlockAnimator::BecomeLeader() {
    group_->leader = this;
    ++g_leaders;
    SetUpdatePhase(engine::UpdatePhase::Update, true);
}

void BlockAnimator::HandOverLeadership() {
    Group* g = group_;
    g->leader = nullptr;
    --g_leaders;
    SetUpdatePhase(engine::UpdatePhase::Update, false);
    for (BlockAnimator* member : g->members) {
        if (member != this && member->isActiveAndEnabled()) {
            member->BecomeLeader();
            return;
        }
    }
}

void BlockAnimator::ApplyFrame() {
    int index = 0;
    if (frameDelay > 0.0f) index = FrameAt(StepAt(frameDelay), frames.size());
    GameManager* gm = GameManager::instance;
    engine::SpriteRenderer* renderer = sr.Get();
    if (renderer != nullptr && gm != nullptr && group_ != nullptr && isActiveAndEnabled()) {
        group_->Show(index, *gm);
        lastFrameIndex_ = -1;
        renderer->ShowSlot(group_->slot);
        SyncShadow();
        return;
    }
    if (index == lastFrameIndex_) return;
    if (renderer == nullptr || gm == nullptr) {
        lastFrameIndex_ = index;
        return;
    }
    ShowFrame(index, gm->BlockSprite(frames[static_cast<size_t>(index)]));
}

void BlockAnimator::ShowFrame(int index, const std::shared_ptr<engine::Sprite>& sprite) {
    if (index == lastFrameIndex_) return;
    lastFrameIndex_ = index;
    engine::SpriteRenderer* renderer = sr.Get();
    if (renderer == nullptr) return;
    renderer->SetSprite(sprite);
    SyncShadow();
}

void BlockAnimator::LeaveSlot() {
    if (group_ == nullptr) return;
    engine::SpriteRenderer* renderer = sr.Get();
    if (renderer == nullptr || !renderer->showsSlot(group_->slot)) return;
    renderer->SetSprite(group_->slot.sprite());
    lastFrameIndex_ = group_->slotFrame;
    SyncShadow();
}

void BlockAnimator::SyncShadow() {
    // Tile shadows are static and follow sprite changes when told.
    if (DropShadow* shadow = Shadow()) shadow->Sync();
}

DropShadow* BlockAnimator::Shadow() {
    engine::GameObject* go = gameObject();
    if (go == nullptr) return nullptr;
    DropShadow* kept = shadow_.Get();
    if (kept != nullptr && !kept->IsPendingDestroy()) return kept;
    const size_t count = go->components().size();
    if (shadow_.id().IsNull() && count == shadowStamp_) return nullptr;
    kept = go->GetComponent<DropShadow>();
    shadow_ = kept;
    shadowStamp_ = count;
    return kept;
}

}  // namespace tessera
