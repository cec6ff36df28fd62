#pragma once

#include <stop_token>
#include <thread>
#include <utility>

namespace engine {

// The clock worker threads sleep on (animation frame clocks and the like).
// In real mode it is the steady clock. In manual mode, used by tests, a sleep
// ends only when Advance has moved the manual time far enough. Either way a
// sleep ends at once when its thread is asked to stop.
//
// In manual mode Advance also waits until every worker it woke has done its
// work and is asleep again (or has ended), and every worker made by Start
// has reached its first sleep, so what they post before sleeping is queued
// when Advance returns. A frame stepped right after it sees the same posts
// however the threads were scheduled.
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

    // A worker thread running `body(stop)`, counted as awake from now until
    // its first sleep or its end.
    template <class Body>
    static std::jthread Start(Body body) {
        Enlist();
        try {
            return std::jthread([body = std::move(body)](std::stop_token stop) mutable {
                Adopt();
                body(stop);
            });
        } catch (...) {
            Dismiss();
            throw;
        }
    }

private:
    static void Enlist();
    static void Adopt();
    static void Dismiss();
};

}  // namespace engine
