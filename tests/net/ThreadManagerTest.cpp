/*
 * Checks the queue that carries work from other threads to the main one, and MainThreadAction, the
 * wrapper for a callable that runs there. Actions go in through ExecuteOnMainThread and run in
 * batches, taken either by a direct UpdateMain call or by a ThreadManager component when the scene
 * steps. The queue is reached through static calls, so it belongs to no single test or component.
 * An action queued while a batch runs waits for the next one.
 */
#include "net/ThreadManager.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "NetTestUtil.h"
#include "engine/core/GameObject.h"
#include "support/TestScene.h"

namespace tessera {
namespace {

using test::NetState;
using test::TestScene;

TEST(ThreadManager, ActionsFromThreeThreadsRunInTheOrderTheyWereQueued) {
    NetState state;
    // The threads pass a token round-robin, so the global queueing order is
    // known: thread t queues action number i * 3 + t.
    constexpr int kThreads = 3;
    constexpr int kRounds = 50;
    std::mutex m;
    std::condition_variable cv;
    int turn = 0;
    // Needs no lock: the workers only queue the lambdas, and the appends happen on this thread
    // inside UpdateMain.
    std::vector<int> ran;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                std::unique_lock lock(m);
                cv.wait(lock, [&] { return turn % kThreads == t; });
                // Copied because turn moves on long before the action runs.
                const int n = turn;
                // Queued while the lock is still held. If it were released first, the next thread
                // could queue ahead and the numbers would no longer match the order.
                ThreadManager::ExecuteOnMainThread([&ran, n] { ran.push_back(n); });
                ++turn;
                // All three threads wait on one condition variable, so waking a single one could
                // pick a thread whose turn it is not and leave everybody asleep.
                cv.notify_all();
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the main thread takes the batch";
    ThreadManager::UpdateMain();
    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kRounds));
    for (int i = 0; i < kThreads * kRounds; ++i)
        EXPECT_EQ(ran[static_cast<size_t>(i)], i);
}

// A batch is fixed when UpdateMain takes it, so an action that keeps queueing others cannot hold
// up the frame for ever.
TEST(ThreadManager, ActionQueuedByAnActionRunsInTheNextBatch) {
    NetState state;
    std::vector<std::string> ran;
    ThreadManager::ExecuteOnMainThread([&] {
        ran.push_back("first");
        ThreadManager::ExecuteOnMainThread([&] { ran.push_back("queued by first"); });
    });
    ThreadManager::ExecuteOnMainThread([&] { ran.push_back("second"); });
    ThreadManager::UpdateMain();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    ThreadManager::UpdateMain();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued by first"}));
}

// The exception stays inside UpdateMain and reaches the log with its type and text. The action
// after the failing one is dropped, not postponed.
TEST(ThreadManager, FailingActionIsLoggedAndEndsItsBatch) {
    NetState state;
    engine::LogCapture log;
    std::vector<int> ran;
    ThreadManager::ExecuteOnMainThread([&] { ran.push_back(1); });
    ThreadManager::ExecuteOnMainThread([] { throw std::runtime_error("action broke"); });
    ThreadManager::ExecuteOnMainThread([&] { ran.push_back(3); });
    ThreadManager::UpdateMain();
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_TRUE(log.Contains("std::runtime_error: action broke"));
    // The dropped remainder never comes back; later actions run normally.
    ThreadManager::ExecuteOnMainThread([&] { ran.push_back(4); });
    ThreadManager::UpdateMain();
    EXPECT_EQ(ran, (std::vector<int>{1, 4}));
}

TEST(ThreadManager, AbsentActionIsLoggedAndNotQueued) {
    NetState state;
    engine::LogCapture log;
    ThreadManager::ExecuteOnMainThread(nullptr);
    EXPECT_TRUE(log.Contains("No action to execute on main thread!"));
    EXPECT_EQ(ThreadManager::PendingCount(), 0u);
}

TEST(MainThreadAction, SmallAndLargeCallablesRunOnceAndReleaseWhatTheyHold) {
    auto token = std::make_shared<int>(0);
    {
        // Captured by value, these 200 bytes make the second callable far larger than the first,
        // which holds just a shared pointer.
        std::array<char, 200> big{};
        big[0] = 2;
        MainThreadAction small([token] { ++*token; });
        MainThreadAction large([token, big] { *token += big[0]; });
        // The local token plus one captured copy in each action.
        EXPECT_EQ(token.use_count(), 3);
        MainThreadAction moved(std::move(large));
        EXPECT_FALSE(large);
        small();
        moved();
        // The small action adds 1 and the moved large one adds big[0], which is 2.
        EXPECT_EQ(*token, 3);
        MainThreadAction assigned;
        assigned = std::move(small);
        // Still three: neither running an action nor moving it drops or duplicates its capture.
        // The copies go when the actions are destroyed at the end of the block.
        EXPECT_EQ(token.use_count(), 3);
    }
    EXPECT_EQ(token.use_count(), 1) << "every captured copy is released";
    EXPECT_FALSE(MainThreadAction(std::function<void()>{}));
    EXPECT_FALSE(MainThreadAction(nullptr));
}

// Records the frame in which its Update ran, to compare with queued actions.
struct FrameProbe : engine::Component {
    // Must be set before the first Step, as Update uses it unchecked.
    std::vector<std::string>* trace = nullptr;
    void Update() override { trace->push_back("update"); }
};

TEST(ThreadManager, ComponentRunsTheQueueEachFrameBeforeUpdates) {
    NetState state;
    TestScene scene;
    std::vector<std::string> trace;
    engine::GameObject::Create("ThreadManager")->AddComponent<ThreadManager>();
    engine::GameObject::Create("Probe")->AddComponent<FrameProbe>()->trace = &trace;
    scene.Step();
    // Forgets the updates of the first step, so the trace starts with the queued action.
    trace.clear();
    ThreadManager::ExecuteOnMainThread([&] { trace.push_back("action"); });
    scene.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"action", "update"}));
    scene.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"action", "update", "update"}));
}

TEST(ThreadManager, SecondComponentDoesNotRunTheQueueTwice) {
    NetState state;
    TestScene scene;
    engine::GameObject::Create("A")->AddComponent<ThreadManager>();
    engine::GameObject::Create("B")->AddComponent<ThreadManager>();
    // Steps once with an empty queue, so both components are already in the scene when the action
    // arrives.
    scene.Step();
    std::vector<int> ran;
    // Queued by an action: it must wait one frame even with two components.
    ThreadManager::ExecuteOnMainThread([&] {
        ran.push_back(1);
        ThreadManager::ExecuteOnMainThread([&] { ran.push_back(2); });
    });
    scene.Step();
    EXPECT_EQ(ran, std::vector<int>{1});
    scene.Step();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace tessera
