#pragma once

#include <utility>
#include <vector>

#include "engine/core/Vector2.h"
#include "game/GameManager.h"

namespace tessera::test {

// Records every effect asked for, as (effect id, world point), instead of
// making effect objects.
class RecordingEffects final : public EffectPlayer {
public:
    explicit RecordingEffects(std::vector<std::pair<int, engine::Vector2>>& out) : out_(out) {}
    void Play(int effectID, engine::Vector2 position) override { out_.emplace_back(effectID, position); }

private:
    std::vector<std::pair<int, engine::Vector2>>& out_;
};

}  // namespace tessera::test
