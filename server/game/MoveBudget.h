#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Vector2.h"

namespace tessera::server {

// How far a client that moves by the game's movement rules can have gone
// since its last accepted position. Sideways, upwards and downwards each hold
// a credit in world units that grows at the fastest speed the rules allow and is spent by
// every accepted move; a move that needs more than is there is refused and
// spends nothing. The credit is capped at what a second of late and bunched
// delivery plus a fixed slack needs, so an honest client whose datagrams
// arrive in clumps always passes, while many small steps sent quickly add up
// to no more than the same walk would.
class MoveBudget {
public:
    // Walking speed, units per second.
    static constexpr float kWalk = 4.5f;
    // A ground or air jump sets the upward speed to 10 (a swim stroke to 8);
    // however many air jumps the worn wings give, each only sets it again,
    // so rising is never faster than this.
    static constexpr float kRise = 10.0f;
    // Falling never gets faster than this.
    static constexpr float kFall = 15.0f;
    // Network jitter: how late and bunched an honest client's moves may be.
    static constexpr double kJitterSeconds = 1.0;
    // Units on top: collision push-outs, platform snaps, float rounding.
    static constexpr float kSlack = 1.5f;

    // Full credit from `now`: after a spawn, or after moving freely.
    void Reset(double now) {
        at = now;
        across = up = down = 0.0f;
    }

    // Spends the credit a move from `from` to `to` needs and returns true, or
    // returns false and leaves the credit as it was.
    bool Spend(engine::Vector2 from, engine::Vector2 to, double now) {
        Refill(now);
        const float dx = std::fabs(to.x - from.x), dy = to.y - from.y;
        const float needUp = std::max(dy, 0.0f), needDown = std::max(-dy, 0.0f);
        if (!(across + dx <= Cap(kWalk) && up + needUp <= Cap(kRise) && down + needDown <= Cap(kFall))) {
            return false;
        }
        across += dx;
        up += needUp;
        down += needDown;
        return true;
    }

private:
    static constexpr float Cap(float rate) { return rate * static_cast<float>(kJitterSeconds) + kSlack; }

    // Time earns credit back at each direction's speed.
    void Refill(double now) {
        if (now <= at) return;
        const auto elapsed = static_cast<float>(now - at);
        at = now;
        across = std::max(0.0f, across - kWalk * elapsed);
        up = std::max(0.0f, up - kRise * elapsed);
        down = std::max(0.0f, down - kFall * elapsed);
    }

    double at = 0.0;
    // Credit used sideways, upwards and downwards; each stays between 0 and
    // its direction's cap, and 0 is a full budget.
    float across = 0.0f, up = 0.0f, down = 0.0f;
};

}  // namespace tessera::server
