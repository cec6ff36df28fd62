#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/WorkerClock.h"

using namespace engine;

namespace {

void WaitForSleepers(int n) {
    while (WorkerClock::Sleepers() < n)
        std::this_thread::yield();
}

TEST(WorkerClock, ManualSleepEndsOnlyWhenAdvancedFarEnough) {
    WorkerClock::SetManual(true);
    std::atomic<int> ticks{0};
    std::jthread worker([&](std::stop_token st) {
        while (WorkerClock::SleepFor(st, 0.2))
            ++ticks;
    });
    WaitForSleepers(1);
    WorkerClock::Advance(0.1);
    WaitForSleepers(1);
    EXPECT_EQ(ticks.load(), 0);
    WorkerClock::Advance(0.1);
    while (ticks.load() < 1)
        std::this_thread::yield();
    WaitForSleepers(1);
    EXPECT_EQ(ticks.load(), 1);
    worker.request_stop();
    worker.join();
    EXPECT_EQ(ticks.load(), 1);
    WorkerClock::SetManual(false);
}

TEST(WorkerClock, StopEndsARealSleepAtOnce) {
    WorkerClock::SetManual(false);
    std::atomic<bool> result{true};
    std::jthread worker([&](std::stop_token st) { result = WorkerClock::SleepFor(st, 3600.0); });
    WaitForSleepers(1);
    worker.request_stop();
    worker.join();
    EXPECT_FALSE(result.load());
}

// Slow work between sleeps: a worker still busy when Advance returns would
// let a frame stepped right after it miss what the worker posts.
void SlowWork() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

TEST(WorkerClock, ManualAdvanceReturnsOnlyOnceTheWorkersItWokeSleepAgainOrEnd) {
    WorkerClock::SetManual(true);
    std::atomic<int> posts{0};
    std::atomic<bool> ended{false};
    // Posts once before its first sleep, then once per 0.25 s for three ticks
    // (times that add up exactly in binary).
    std::jthread ticker = WorkerClock::Start([&](std::stop_token st) {
        SlowWork();
        ++posts;
        for (int i = 0; i < 3 && WorkerClock::SleepFor(st, 0.25); ++i) {
            SlowWork();
            ++posts;
        }
        SlowWork();
        ended = true;
    });
    WorkerClock::Advance(0.0);  // a started worker has reached its first sleep
    EXPECT_EQ(posts.load(), 1);
    struct Step {
        double seconds;
        int posts;
    };
    for (const Step& step :
         {Step{0.125, 1}, Step{0.125, 2}, Step{0.1875, 2}, Step{0.0625, 3}, Step{0.25, 4}}) {
        WorkerClock::Advance(step.seconds);
        EXPECT_EQ(posts.load(), step.posts) << "at " << WorkerClock::Now();
    }
    // Its last wake ran it to its end.
    EXPECT_TRUE(ended.load());
    ticker.request_stop();
    ticker.join();

    WorkerClock::SetManual(false);
}

}  // namespace
