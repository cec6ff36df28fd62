#pragma once

#include <algorithm>

namespace tessera::server {

// A token bucket: `rate` actions per second on average, bursts up to `burst`.
class RateLimiter {
public:
    RateLimiter(double rate_, double burst_) : rate(rate_), burst(burst_), tokens(burst_) {}

    // True when an action at time `now` (seconds) is allowed; takes a token.
    bool Allow(double now) {
        if (now > last) {
            tokens = std::min(burst, tokens + (now - last) * rate);
            last = now;
        }
        if (tokens < 1.0) return false;
        tokens -= 1.0;
        return true;
    }

private:
    double rate;
    double burst;
    double tokens;
    double last = 0.0;
};

}  // namespace tessera::server
