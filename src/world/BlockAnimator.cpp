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

// Every member shows the frame of `lastStep` whenever it is active and
// enabled: it applies the current frame when it joins, is refreshed or is
// enabled again, and the leader applies the new one to every active member
// when the step changes. So a frame where the step is unchanged needs nobody.
struct BlockAnimator::Group {
    std::vector<int> frames;
    float delay = 0.0f;
    long long lastStep = LLONG_MIN;
    BlockAnimator* leader = nullptr;
    std::vector<BlockAnimator*> members;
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
    GameManager* gm = GameManager::instance;
    if (gm == nullptr) {
        for (size_t i = 0; i < g->members.size(); ++i) {
            BlockAnimator* member = g->members[i];
            if (member->isActiveAndEnabled()) member->ApplyFrame();
        }
        return;
    }
    // Every member has the group's frames and delay, so one index and one
    // sprite serve them all.
    const int index = FrameAt(step, g->frames.size());
    const std::shared_ptr<engine::Sprite> sprite = gm->BlockSprite(g->frames[static_cast<size_t>(index)]);
    // The first renderer given the sprite lends its table entry to the rest.
    engine::SpriteRenderer* model = nullptr;
    // Index, not iterator: a sprite change reaches other components.
    for (size_t i = 0; i < g->members.size(); ++i) {
        BlockAnimator* member = g->members[i];
        if (member->isActiveAndEnabled()) member->ShowFrame(index, sprite, &model);
    }
}

void BlockAnimator::OnDisable() {
    if (group_ != nullptr && group_->leader == this) HandOverLeadership();
}

void BlockAnimator::OnDestroy() {
    LeaveGroup();
}

void BlockAnimator::Configure(std::vector<int> sprites, float delay) {
    LeaveGroup();
    ForgetShadow();
    customFrames = std::move(sprites);
    frameDelay = delay;
    lastFrameIndex = -1;
    BuildFrames();
    JoinGroup();
    if (!frames.empty()) ApplyFrame();
}

void BlockAnimator::Refresh() {
    lastFrameIndex = -1;
    ForgetShadow();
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
    if (index == lastFrameIndex) return;
    GameManager* gm = GameManager::instance;
    if (sr.Get() == nullptr || gm == nullptr) {
        lastFrameIndex = index;
        return;
    }
    ShowFrame(index, gm->BlockSprite(frames[static_cast<size_t>(index)]));
}

void BlockAnimator::ShowFrame(int index, const std::shared_ptr<engine::Sprite>& sprite,
                              engine::SpriteRenderer** model) {
    if (index == lastFrameIndex) return;
    lastFrameIndex = index;
    engine::SpriteRenderer* renderer = sr.Get();
    if (renderer == nullptr) return;
    // The model is re-checked: whoever reacts to a sprite change may have changed it since.
    if (model != nullptr && *model != nullptr && (*model)->sprite() == sprite) {
        renderer->ShowSpriteOf(**model);
    } else {
        renderer->SetSprite(sprite);
        if (model != nullptr) *model = renderer;
    }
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
