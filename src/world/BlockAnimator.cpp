#include "world/BlockAnimator.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameManager.h"
#include "world/DropShadow.h"

namespace tessera {

void BlockAnimator::Awake() {
    sr = GetComponent<engine::SpriteRenderer>();
    BuildFrames();
    if (!frames.empty()) ApplyFrame();
}

void BlockAnimator::Update() {
    if (!frames.empty() && frameDelay > 0.0f) ApplyFrame();
}

void BlockAnimator::Configure(std::vector<int> sprites, float delay) {
    customFrames = std::move(sprites);
    frameDelay = delay;
    lastFrameIndex = -1;
    BuildFrames();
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
