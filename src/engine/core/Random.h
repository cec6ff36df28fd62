#pragma once

#include <cstdint>

namespace engine {

// The game's uniform random numbers: one seedable generator on the main thread.
struct Random {
    static void InitState(uint32_t seed);
    // Uniform in [a, b] (either order).
    static float Range(float a, float b);
    // Uniform integer in [m, n); m when n <= m.
    static int Range(int m, int n);
    // Uniform in [0, 1].
    static float value();
};

}  // namespace engine
