/*
 * Turns a valid effect id into a worker that queues a frame, pauses, repeats, and finally queues
 * the destruction of the object. The queued actions run on the main thread and reach the component
 * through a Ref, which may be empty by then. OnDestroy and the destructor both stop and join the
 * worker.
 */
#include "players/EffectSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/WorkerClock.h"
#include "net/ThreadManager.h"

namespace tessera {

// After OnDestroy has joined the thread it is no longer joinable, so this does nothing a second
// time.
EffectSystem::~EffectSystem() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void EffectSystem::OnDestroy() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void EffectSystem::Show(int frame) {
    if (currentID < 0 || static_cast<size_t>(currentID) >= animations.size()) return;
    const auto& sprites = animations[static_cast<size_t>(currentID)].sprites;
    if (frame < 0 || static_cast<size_t>(frame) >= sprites.size()) return;
    currentSprite = sprites[static_cast<size_t>(frame)];
    if (engine::SpriteRenderer* sr = spriteRenderer.Get()) sr->SetSprite(currentSprite);
}

bool EffectSystem::PlayEffect(int _effectID) {
    if (_effectID < 0 || static_cast<size_t>(_effectID) >= animations.size() ||
        animations[static_cast<size_t>(_effectID)].sprites.empty()) {
        engine::Destroy(gameObject());
        return false;
    }
    currentFrame = 0;
    currentID = _effectID;
    const Animation& animation = animations[static_cast<size_t>(_effectID)];
    // Copied here so the thread reads nothing of the scene.
    const int frames = static_cast<int>(animation.sprites.size());
    const double seconds = animation.updateFrameMS / 1000.0;
    const engine::Ref<EffectSystem> self = this;
    thread_ = engine::WorkerClock::Start([self, frames, seconds](std::stop_token stop) {
        for (int frame = 0; frame < frames; ++frame) {
            ThreadManager::ExecuteOnMainThread([self, frame] {
                if (EffectSystem* effect = self.Get()) {
                    effect->currentFrame = frame;
                    effect->Show(frame);
                }
            });
            // The pause follows the post, so the last frame gets its full time too: 4 frames of
            // 200 ms end after about 0.8 s. A false result leaves before the destroy action is
            // posted.
            if (!engine::WorkerClock::SleepFor(stop, seconds)) return;
        }
        ThreadManager::ExecuteOnMainThread([self] {
            if (EffectSystem* effect = self.Get()) engine::Destroy(effect->gameObject());
        });
    });
    return true;
}

}  // namespace tessera
