#pragma once

#include <cstdint>

namespace engine {

// Frame timing. The Engine writes these once per frame (and per fixed step);
// everything else only reads them, on the main thread.
struct Time {
    // Seconds of scaled game time since the scene was loaded.
    static inline double time = 0.0;
    // Seconds of unscaled time since the scene was loaded.
    static inline double unscaledTime = 0.0;
    // Scene time at the current fixed step.
    static inline double fixedTime = 0.0;
    // Scaled length of this frame (inside FixedUpdate: fixedDeltaTime).
    static inline float deltaTime = 0.0f;
    static inline float unscaledDeltaTime = 0.0f;
    static inline float fixedDeltaTime = 0.02f;
    static inline float timeScale = 1.0f;
    // The longest frame the game simulates; longer frames are clipped.
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    // Seconds since the program started (wall clock; manual clocks advance it by hand).
    static inline double realtimeSinceStartup = 0.0;
    static inline uint64_t frameCount = 0;
    static inline bool inFixedTimeStep = false;

    static void Reset();
};

}  // namespace engine
