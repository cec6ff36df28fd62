/*
 * Runs coroutines and delayed calls on the frames of a test scene and checks when they resume and
 * what ends them. StartRoutine runs a routine up to its first wait; stepping the scene then moves
 * time on and resumes those that are due. Routines and invokes belong to a component, so
 * destroying its object drops them. Results are written through pointers or references to the
 * test's locals.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Routine.h"
#include "support/TestScene.h"

using namespace engine;
using tessera::test::TestScene;

namespace {

struct Host : Component {};

// The pointers are used again after the wait, so their targets must outlive the routine; steps may
// be null, resumedAt may not.
Routine WaitThenMark(double seconds, double* resumedAt, int* steps) {
    if (steps) ++*steps;
    co_await Wait(seconds);
    *resumedAt = Time::time;
    if (steps) ++*steps;
}

TEST(Routine, RunsAtOnceToItsFirstWaitAndResumesOnFirstFrameAtOrPastTheTime) {
    TestScene t;
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    double resumedAt = -1;
    int steps = 0;
    host->StartRoutine(WaitThenMark(0.5, &resumedAt, &steps));
    EXPECT_EQ(steps, 1);
    t.Step(4, 0.1);  // time 0.4
    EXPECT_EQ(resumedAt, -1);
    t.Step(1, 0.1);  // time 0.5
    EXPECT_NEAR(resumedAt, 0.5, 1e-9);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(t.scene().routines().Count(), 0u);
}

TEST(Routine, WaitZeroResumesNextFrameNeverTheSame) {
    TestScene t;
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    t.Step();
    uint64_t startFrame = Time::frameCount;
    double resumed = -1;
    uint64_t resumedFrame = 0;
    // State comes in as parameters, which are copied into the coroutine. Captures would live in
    // the lambda object, which is gone after this statement while the routine is still waiting.
    host->StartRoutine([](double* r, uint64_t* f) -> Routine {
        co_await Wait(0);
        *r = Time::time;
        *f = Time::frameCount;
    }(&resumed, &resumedFrame));
    EXPECT_EQ(resumed, -1);
    t.Step();
    EXPECT_EQ(resumedFrame, startFrame + 1);
}

TEST(Routine, StopsWithItsOwnerAndWhenDeactivated) {
    TestScene t;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    double ra = -1, rb = -1;
    a->AddComponent<Host>()->StartRoutine(WaitThenMark(0.2, &ra, nullptr));
    b->AddComponent<Host>()->StartRoutine(WaitThenMark(0.2, &rb, nullptr));
    EXPECT_EQ(t.scene().routines().Count(), 2u);
    Destroy(a);
    b->SetActive(false);
    // Both waits would be over at 0.2, well inside this run, so values still at -1 mean the
    // routines were dropped and not merely pending.
    t.RunFor(1.0, 0.1);
    EXPECT_EQ(ra, -1);
    EXPECT_EQ(rb, -1);
    EXPECT_EQ(t.scene().routines().Count(), 0u);
}

TEST(Routine, StopByHandle) {
    TestScene t;
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    double r1 = -1, r2 = -1;
    RoutineHandle h1 = host->StartRoutine(WaitThenMark(0.1, &r1, nullptr));
    // The returned handle is thrown away, and the routine must still run: letting go of a handle
    // does not stop it.
    host->StartRoutine(WaitThenMark(0.1, &r2, nullptr));
    host->StopRoutine(h1);
    t.RunFor(0.3, 0.05);
    EXPECT_EQ(r1, -1);
    EXPECT_GE(r2, 0.1 - 1e-9);
}

// Appends its tag as a decimal digit, so 1 then 2 gives 0 * 10 + 1 = 1 and 1 * 10 + 2 = 12, while
// the opposite order would give 21.
Routine Child(int* order, int tag) {
    co_await NextFrame();
    *order = *order * 10 + tag;
}

Routine Thrower() {
    // Waiting first puts the throw in a later frame, so the error has to reach the awaiting
    // routine through its co_await.
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST(Routine, AwaitingAnotherRoutineAndPropagatingItsError) {
    TestScene t;
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    int order = 0;
    bool caught = false;
    host->StartRoutine([](int* o, bool* c) -> Routine {
        co_await Child(o, 1);
        co_await Child(o, 2);
        try {
            co_await Thrower();
        } catch (const std::runtime_error&) {
            *c = true;
        }
    }(&order, &caught));
    t.Step(5);
    EXPECT_EQ(order, 12);
    EXPECT_TRUE(caught);
}

TEST(Routine, WaitUntilChecksEachFrameAndUnscaledIgnoresTimeScale) {
    TestScene t;
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    bool flag = false, done = false, unscaledDone = false;
    host->StartRoutine([](bool* f, bool* d) -> Routine {
        co_await WaitUntil([f] { return *f; });
        *d = true;
    }(&flag, &done));
    host->StartRoutine([](bool* d) -> Routine {
        co_await WaitUnscaled(0.3);
        *d = true;
    }(&unscaledDone));
    // Scaled time stands still from here, while the three steps still add up to 0.3 of unscaled
    // time, just enough for the second routine.
    Time::timeScale = 0.0f;
    t.Step(3, 0.1);
    EXPECT_FALSE(done);
    EXPECT_TRUE(unscaledDone);
    flag = true;
    t.Step();
    EXPECT_TRUE(done);
    // The scale is static, so it is put back before the test ends.
    Time::timeScale = 1.0f;
}

TEST(Invoke, FiresOnceAfterDelayAndCancelReallyCancels) {
    TestScene t;
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    int fired = 0, cancelled = 0, repeated = 0;
    Invoke(host, "Fire", 0.3, [&] { ++fired; });
    Invoke(host, "Cancel", 0.3, [&] { ++cancelled; });
    // First call at 0.1, then one every 0.1 up to and including 1.0, which makes 10.
    InvokeRepeating(host, "Tick", 0.1, 0.1, [&] { ++repeated; });
    EXPECT_TRUE(IsInvoking(host, "Cancel"));
    CancelInvoke(host, "Cancel");
    EXPECT_FALSE(IsInvoking(host, "Cancel"));
    t.RunFor(1.0, 0.05);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(repeated, 10);
    CancelInvoke(host, "Tick");
    // Long enough for five more ticks, had the cancel not worked.
    t.RunFor(0.5, 0.05);
    EXPECT_EQ(repeated, 10);
}

TEST(Invoke, EndsWithItsOwner) {
    TestScene t;
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    int fired = 0;
    Invoke(host, "Fire", 0.2, [&] { ++fired; });
    Destroy(host->gameObject());
    t.RunFor(0.5, 0.05);
    EXPECT_EQ(fired, 0);
}

}  // namespace
