/*
 * Zeroes the scene clocks and restores step and scale defaults, leaving maximumDeltaTime and
 * realtimeSinceStartup alone.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::Reset() {
    time = 0.0;
    unscaledTime = 0.0;
    fixedTime = 0.0;
    deltaTime = 0.0f;
    unscaledDeltaTime = 0.0f;
    fixedDeltaTime = 0.02f;
    timeScale = 1.0f;
    frameCount = 0;
    inFixedTimeStep = false;
}

}  // namespace engine
