#pragma once

#include <stop_token>

namespace engine {

// The clock worker threads sleep on (animation frame clocks and the like).
// In real mode it is the steady clock. In manual mode, used by tests, a sleep
// ends only when Advance has moved the manual time far enough. Either way a
// sleep ends at once when its thread is asked to stop.
class WorkerClock {
public:
    // Sleeps for `seconds`; false when it ended because stop was requested.
    static bool SleepFor(std::stop_token stop, double seconds);

    static void SetManual(bool manual);
    static bool IsManual();
    static void Advance(double seconds);
    static double Now();
    // Number of threads sleeping right now (tests wait for workers to settle).
    static int Sleepers();
};

}  // namespace engine
