/*
 * Pins down the order in which one engine frame calls its systems, hooks, component callbacks and
 * routines. Fakes stand in for the five systems and append a word to a shared log, as do the
 * component and the hooks, so a whole frame can be compared as one list. The fixture installs the
 * fakes before each test and takes them out afterwards. Each test clears the log before the frame
 * it wants to compare, unless that frame is its first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "support/TestScene.h"

using namespace engine;
using tessera::test::TestScene;

namespace {

std::vector<std::string> g_log;

struct FakeInput final : InputSystem {
    void BeginFrame() override { g_log.push_back("input"); }
};
struct FakePhysics final : PhysicsSystem {
    // A step of any other length logs a different word, which makes the comparison of the whole
    // list fail.
    void Step(float seconds) override { g_log.push_back(seconds == 0.02f ? "physics" : "physics?"); }
    void Interpolate(float alpha) override {
        g_log.push_back(alpha >= 0 && alpha <= 1 ? "interpolate" : "?");
    }
};
struct FakeQueue final : MainThreadQueue {
    void RunPending() override { g_log.push_back("queue"); }
};
struct FakeInterface final : InterfaceSystem {
    void ProcessEvents() override { g_log.push_back("ui-events"); }
    void Draw() override { g_log.push_back("ui-draw"); }
};
struct FakeRendering final : RenderingSystem {
    void StepFollowers(float) override { g_log.push_back("followers"); }
    void CollectWorld() override { g_log.push_back("world"); }
    void Present() override { g_log.push_back("present"); }
};

// Takes part in the three update phases and, from its first Update, keeps one endless routine
// running. The flag stops later updates from starting more.
class Phases final : public Component {
public:
    void FixedUpdate() override { g_log.push_back("FixedUpdate"); }
    void Update() override {
        g_log.push_back("Update");
        if (!routineStarted) {
            routineStarted = true;
            StartRoutine(Ticks());
        }
    }
    void LateUpdate() override { g_log.push_back("LateUpdate"); }
    bool routineStarted = false;

private:
    Routine Ticks() {
        for (;;) {
            // The wait comes before the log entry, so the frame that starts the routine logs
            // nothing for it.
            co_await NextFrame();
            g_log.push_back("routine");
        }
    }
};

class EngineFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        Engine& e = t.engine();
        e.SetInput(&input);
        e.SetPhysics(std::make_shared<FakePhysics>());
        e.SetMainThreadQueue(&queue);
        e.SetInterface(&ui);
        e.SetRendering(&rendering);
    }
    // Members are destroyed in reverse order, so the fakes die before t and its engine. Clearing
    // the raw pointers here keeps the engine from holding dead systems.
    void TearDown() override {
        Engine& e = t.engine();
        e.SetInput(nullptr);
        e.SetPhysics(nullptr);
        e.SetMainThreadQueue(nullptr);
        e.SetInterface(nullptr);
        e.SetRendering(nullptr);
    }
    TestScene t;
    FakeInput input;
    FakeQueue queue;
    FakeInterface ui;
    FakeRendering rendering;
};

TEST_F(EngineFrameTest, SystemsRunByNameInTheFrameOrder) {
    GameObject::Create("c")->AddComponent<Phases>();
    t.Step(1, 0.02);  // Start and the routine's first wait
    g_log.clear();
    // The Render hook is added first but must run later: the phase decides, not the order of
    // adding.
    t.engine().AddHook(Phase::Render, "tool", [] { g_log.push_back("render-hook"); });
    t.engine().AddHook(Phase::Update, "tool", [] { g_log.push_back("update-hook"); });
    // At 0.02 s a fixed step, 0.04 s gives two rounds of FixedUpdate and physics, then one
    // interpolate.
    t.Step(1, 0.04);  // two fixed steps
    const std::vector<std::string> expected = {
        "input",      "FixedUpdate", "physics",     "FixedUpdate", "physics", "interpolate",
        "queue",      "update-hook", "ui-events",   "Update",      "routine", "followers",
        "LateUpdate", "world",       "render-hook", "ui-draw",     "present"};
    EXPECT_EQ(g_log, expected);
}

TEST_F(EngineFrameTest, AnUninstalledSystemIsSkipped) {
    t.engine().SetRendering(nullptr);
    t.engine().SetPhysics(nullptr);
    t.Step(1, 0.02);
    // Without physics both its step and interpolate vanish; without rendering followers, world and
    // present do, while ui-draw stays.
    EXPECT_EQ(g_log, (std::vector<std::string>{"input", "queue", "ui-events", "ui-draw"}));
}

TEST_F(EngineFrameTest, HooksMayAddAndRemoveHooksWhileTheyRun) {
    Engine& e = t.engine();
    int second = 0;
    int third = 0;
    int added = 0;
    // The ids are captured by reference because they are assigned only when AddHook returns. The
    // hook first runs in Step, when first and second are both set.
    const int first = e.AddHook(Phase::Update, "first", [&] {
        g_log.push_back("first");
        e.RemoveHook(second);  // a later hook, removed before its turn
        e.RemoveHook(first);   // itself, while it runs
        e.AddHook(Phase::Update, "added", [&] {
            ++added;
            g_log.push_back("added");
        });
    });
    second = e.AddHook(Phase::Update, "second", [] { g_log.push_back("second"); });
    third = e.AddHook(Phase::Update, "third", [] { g_log.push_back("third"); });
    // One millisecond is too short for a fixed step, so the list below has interpolate but no
    // physics.
    t.Step(1, 0.001);
    EXPECT_FALSE(e.HasHook("first"));
    EXPECT_FALSE(e.HasHook("second"));
    EXPECT_TRUE(e.HasHook("third"));
    g_log.clear();
    t.Step(1, 0.001);
    // The added hook comes after third, as new hooks join at the end of their phase.
    EXPECT_EQ(g_log, (std::vector<std::string>{"input", "interpolate", "queue", "third", "added", "ui-events",
                                               "followers", "world", "ui-draw", "present"}));
    // One call in the pass that added it and one in the next make 2.
    EXPECT_EQ(added, 2);  // joined the pass it was added in
    e.RemoveHook(third);
}

}  // namespace
