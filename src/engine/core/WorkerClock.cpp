#include "engine/core/WorkerClock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace engine {

namespace {

// How long a manual Advance waits for woken workers before giving up; far
// beyond any tick, so only a stuck worker reaches it.
constexpr auto kSettleDeadline = std::chrono::seconds(20);

struct ClockState {
    std::mutex mutex;
    std::condition_variable_any cv;
    bool manual = false;
    double manualNow = 0.0;
    int sleepers = 0;
    // Wake times of the threads sleeping on the manual clock.
    std::multiset<double> wakes;
    // Workers that are running and will sleep again or end: woken by manual
    // time, or made by Start and not yet asleep.
    int awake = 0;
};

ClockState& state() {
    static ClockState s;
    return s;
}

// Whether this thread is counted in `awake`. At thread exit the count is
// given back, so a worker that ends after its last tick holds nobody up.
struct AwakeMark {
    bool counted = false;
    ~AwakeMark() {
        if (!counted) return;
        ClockState& s = state();
        {
            std::lock_guard lock(s.mutex);
            --s.awake;
        }
        s.cv.notify_all();
    }
};

thread_local AwakeMark t_awake;

double SteadySeconds() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

}  // namespace

bool WorkerClock::SleepFor(std::stop_token stop, double seconds) {
    ClockState& s = state();
    std::unique_lock lock(s.mutex);
    if (t_awake.counted) {
        t_awake.counted = false;
        --s.awake;
    }
    ++s.sleepers;
    s.cv.notify_all();
    bool stopped;
    if (s.manual) {
        const double wake = s.manualNow + seconds;
        auto entry = s.wakes.insert(wake);
        stopped = !s.cv.wait(lock, stop, [&] { return !s.manual || s.manualNow >= wake; });
        s.wakes.erase(entry);
        // Woken by manual time: the Advance that woke it waits until it
        // sleeps again or ends.
        if (!stopped && s.manual) {
            t_awake.counted = true;
            ++s.awake;
        }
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
    std::unique_lock lock(s.mutex);
    s.manualNow += seconds;
    s.cv.notify_all();
    if (!s.manual) return;
    s.cv.wait_for(lock, kSettleDeadline, [&] {
        const bool dueAsleep = !s.wakes.empty() && *s.wakes.begin() <= s.manualNow;
        return !s.manual || (s.awake == 0 && !dueAsleep);
    });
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

void WorkerClock::Enlist() {
    std::lock_guard lock(state().mutex);
    ++state().awake;
}

void WorkerClock::Adopt() {
    t_awake.counted = true;
}

void WorkerClock::Dismiss() {
    ClockState& s = state();
    {
        std::lock_guard lock(s.mutex);
        --s.awake;
    }
    s.cv.notify_all();
}

}  // namespace engine
