#include "engine/core/WorkerClock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace engine {

namespace {

struct ClockState {
    std::mutex mutex;
    std::condition_variable_any cv;
    bool manual = false;
    double manualNow = 0.0;
    int sleepers = 0;
};

ClockState& state() {
    static ClockState s;
    return s;
}

double SteadySeconds() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

}  // namespace

bool WorkerClock::SleepFor(std::stop_token stop, double seconds) {
    ClockState& s = state();
    std::unique_lock lock(s.mutex);
    ++s.sleepers;
    bool stopped;
    if (s.manual) {
        double wake = s.manualNow + seconds;
        stopped = !s.cv.wait(lock, stop, [&] { return !s.manual || s.manualNow >= wake; });
    } else {
        auto duration = std::chrono::duration<double>(seconds);
        s.cv.wait_for(lock, stop, duration, [&] { return s.manual; });
        stopped = stop.stop_requested();
    }
    --s.sleepers;
    s.cv.notify_all();
    return !stopped;
}

void WorkerClock::SetManual(bool manual) {
    ClockState& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.manual = manual;
        s.manualNow = 0.0;
    }
    s.cv.notify_all();
}

bool WorkerClock::IsManual() {
    std::lock_guard lock(state().mutex);
    return state().manual;
}

void WorkerClock::Advance(double seconds) {
    ClockState& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.manualNow += seconds;
    }
    s.cv.notify_all();
}

double WorkerClock::Now() {
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    return s.manual ? s.manualNow : SteadySeconds();
}

int WorkerClock::Sleepers() {
    std::lock_guard lock(state().mutex);
    return state().sleepers;
}

}  // namespace engine
