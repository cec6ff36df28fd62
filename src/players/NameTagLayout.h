#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {
class Transform;
}

namespace tessera {

class PlayerManager;

// A name tag's box in world units: centred where its player puts it, and the
// size of its text.
struct NameTagBox {
    engine::Vector2 centre;
    engine::Vector2 size;
    bool fixed = false;  // never moved (the local player's own tag)
};

// How far up each tag goes so that no two overlap. Fixed tags stay where they
// are; the others, lowest first (then in list order), keep their own place or
// rise to just `gap` above the placed tags they would cover. One lift (>= 0)
// per box, in the order given; the same boxes always give the same lifts.
// Keeps its buffers between calls.
class NameTagStack {
public:
    const std::vector<float>& Lift(const std::vector<NameTagBox>& boxes, float gap);

private:
    std::vector<size_t> order_, placed_;
    std::vector<float> lifts_;
};

// Each frame, after the players have put their tags over their heads, lifts
// the tags of the players in the camera's view that would cover one another,
// so every name stays readable; the local player's tag stays over its head.
// Players out of view are not looked at. Each player's `bubbleLift` is set for
// its chat bubble. Lives on the game manager's object.
// How far player `i`'s chat bubble rises over its anchor to sit above every
// tag placed in its column (the tags its own overlaps sideways), given the
// stack's lifts; at least its own tag's lift.
float BubbleLift(const std::vector<NameTagBox>& boxes, const std::vector<float>& lifts, size_t i);

class NameTagLayout : public engine::Component {
public:
    static constexpr float kGap = 0.04f;  // world units between stacked tags

    void LateUpdate() override;

private:
    // Reused from frame to frame: no allocation once the world's crowd is seen.
    std::vector<NameTagBox> boxes_;
    std::vector<engine::Transform*> tags_;
    std::vector<engine::Vector2> bases_;
    std::vector<PlayerManager*> players_;
    NameTagStack stack_;
};

}  // namespace tessera
