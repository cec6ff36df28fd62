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
    // Index, not iterator: a sprite change reaches other components.
    for (size_t i = 0; i < g->members.size(); ++i) {
        BlockAnimator* member = g->members[i];
        if (member->isActiveAndEnabled()) member->ApplyFrame();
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
    customFrames = std::move(sprites);
    frameDelay = delay;
    lastFrameIndex = -1;
    BuildFrames();
    JoinGroup();
    if (!frames.empty()) ApplyFrame();
}

void BlockAnimator::Refresh() {
    lastFrameIndex = -1;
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
    if (frameDelay > 0.0f) {
        const double step = std::floor(engine::Time::time / static_cast<double>(frameDelay));
        const auto n = static_cast<long long>(frames.size());
        index = static_cast<int>(((static_cast<long long>(step) % n) + n) % n);
    }
    if (index == lastFrameIndex) return;
    lastFrameIndex = index;
    engine::SpriteRenderer* renderer = sr.Get();
    GameManager* gm = GameManager::instance;
    if (renderer == nullptr || gm == nullptr) return;
    renderer->SetSprite(gm->BlockSprite(frames[static_cast<size_t>(index)]));
    // Tile shadows are static and follow sprite changes when told.
    if (auto* shadow = GetComponent<DropShadow>()) shadow->Sync();
}

}  // namespace tessera
