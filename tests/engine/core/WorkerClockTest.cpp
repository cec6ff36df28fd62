#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
