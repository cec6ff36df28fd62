/*
 * Checks which components a scene visits in its fixed, normal and late update phases, and in what
 * order. The test components append labels to one global log; Frame clears it, steps the scene
 * once and returns what ran. Listed gives the other view, the phases a component is a member of,
 * as a bit mask. Components join when they are added, and SetUpdatePhase takes them out or puts
 * them back, also while a walk is under way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/TestScene.h"

using namespace engine;
using tessera::test::TestScene;

namespace {

// Shared by the components of all tests here and longer-lived than any fixture, so SetUp has to
// empty it.
std::vector<std::string> g_calls;

class NoPhases final : public Component {};

class UpdateOnly : public Component {
public:
    void Update() override { g_calls.push_back("update"); }
};

// Inherits its parent's override: still an Update component.
class DerivedUpdate final : public UpdateOnly {};

class FixedAndLate final : public Component {
public:
    void FixedUpdate() override { g_calls.push_back("fixed"); }
    void LateUpdate() override { g_calls.push_back("late"); }
};

// Its override cannot be seen from outside, so it counts as one; it forwards to the base
// version, which takes it out of the phase after that first call.
class PrivateLate final : public Component {
private:
    void LateUpdate() override {
        g_calls.push_back("private-late");
        Component::LateUpdate();
    }
};

// Named, so that the order of updates can be read back.
class Named final : public Component {
public:
    // The phase is left inside the constructor, before AddComponent has returned, and adding the
    // component must not put it back: the rejoin test finds "e" unlisted right after it is added.
    explicit Named(std::string n, bool startOff = false) : label(std::move(n)) {
        if (startOff) SetUpdatePhase(UpdatePhase::Update, false);
    }
    void Update() override {
        // Logged before the callback runs, so a component that takes itself out in onUpdate still
        // shows up in that frame.
        g_calls.push_back(label);
        if (onUpdate) onUpdate(*this);
    }
    std::string label;
    std::function<void(Named&)> onUpdate;
};

// These masks are joined with |, which needs the enumerators to be separate bits.
constexpr uint8_t kFixed = static_cast<uint8_t>(UpdatePhase::FixedUpdate);
constexpr uint8_t kUpdate = static_cast<uint8_t>(UpdatePhase::Update);
constexpr uint8_t kLate = static_cast<uint8_t>(UpdatePhase::LateUpdate);

// Asks about one phase at a time and sets its bit, so 0 means listed nowhere and kFixed | kLate
// means listed in two phases.
uint8_t Listed(const Component* c) {
    uint8_t m = 0;
    if (c->InUpdatePhase(UpdatePhase::FixedUpdate)) m |= kFixed;
    if (c->InUpdatePhase(UpdatePhase::Update)) m |= kUpdate;
    if (c->InUpdatePhase(UpdatePhase::LateUpdate)) m |= kLate;
    return m;
}

class PhaseTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    // Returns a copy of the log, so one frame's result can be kept while later frames clear and
    // refill the original.
    std::vector<std::string> Frame() {
        g_calls.clear();
        t.Step(1, 0.02);  // exactly one fixed step
        return g_calls;
    }
    TestScene t;
};

TEST_F(PhaseTest, ComponentsJoinOnlyThePhasesTheirTypeOverrides) {
    struct Case {
        const char* type;
        // A plain function pointer, so the lambdas below may not capture, and they spell out
        // Component* as return type because a lambda returning the derived pointer would not
        // convert.
        Component* (*add)(GameObject*);
        uint8_t whenAdded;
        // Differs from whenAdded for PrivateLate alone, which starts as kLate and is 0 once its
        // override has run and left the phase.
        uint8_t afterAFrame;
    };
    const Case cases[] = {
        {"none", [](GameObject* g) -> Component* { return g->AddComponent<NoPhases>(); }, 0, 0},
        {"update", [](GameObject* g) -> Component* { return g->AddComponent<UpdateOnly>(); }, kUpdate,
         kUpdate},
        {"inherited", [](GameObject* g) -> Component* { return g->AddComponent<DerivedUpdate>(); }, kUpdate,
         kUpdate},
        {"fixed+late", [](GameObject* g) -> Component* { return g->AddComponent<FixedAndLate>(); },
         kFixed | kLate, kFixed | kLate},
        {"private", [](GameObject* g) -> Component* { return g->AddComponent<PrivateLate>(); }, kLate, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Component* comp = c.add(GameObject::Create(c.type));
        EXPECT_EQ(Listed(comp), c.whenAdded);
        Frame();
        Frame();
        EXPECT_EQ(Listed(comp), c.afterAFrame);
    }
    // The components of all five cases are still in the scene: FixedAndLate gives "fixed" and
    // "late", UpdateOnly and DerivedUpdate give one "update" each, and PrivateLate has already
    // left.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"fixed", "update", "update", "late"}));
}

TEST_F(PhaseTest, TenThousandStillComponentsLeaveThePhaseListsEmpty) {
    // The lists are compared with their size at the start rather than with zero, so entries the
    // scene has of its own do not matter.
    const size_t before = t.scene().PhaseListSize(UpdatePhase::Update) +
                          t.scene().PhaseListSize(UpdatePhase::LateUpdate) +
                          t.scene().PhaseListSize(UpdatePhase::FixedUpdate);
    for (int i = 0; i < 10000; ++i)
        GameObject::Create("still")->AddComponent<NoPhases>();
    EXPECT_EQ(t.scene().PhaseListSize(UpdatePhase::Update) +
                  t.scene().PhaseListSize(UpdatePhase::LateUpdate) +
                  t.scene().PhaseListSize(UpdatePhase::FixedUpdate),
              before);
}

TEST_F(PhaseTest, LeavingAndRejoiningKeepsCreationOrder) {
    std::vector<Named*> n;
    for (const char* label : {"a", "b", "c", "d"})
        n.push_back(GameObject::Create(label)->AddComponent<Named>(label));
    auto* late = GameObject::Create("e")->AddComponent<Named>("e", true);
    EXPECT_FALSE(late->InUpdatePhase(UpdatePhase::Update));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a", "b", "c", "d"}));

    n[1]->SetUpdatePhase(UpdatePhase::Update, false);
    n[2]->SetUpdatePhase(UpdatePhase::Update, false);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a", "d"}));
    // They come back as c, e, b, but the next frame must run a, b, c, d, e: a rejoin goes to the
    // component's place by creation, not to the end of the list.
    n[2]->SetUpdatePhase(UpdatePhase::Update, true);
    late->SetUpdatePhase(UpdatePhase::Update, true);
    n[1]->SetUpdatePhase(UpdatePhase::Update, true);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    // Enough leavers for the list to drop its holes, then a rejoin into the packed list.
    std::vector<Named*> crowd;
    for (int i = 0; i < 200; ++i)
        crowd.push_back(GameObject::Create("x")->AddComponent<Named>("x"));
    for (Named* x : crowd)
        x->SetUpdatePhase(UpdatePhase::Update, false);
    // The oldest member leaves too, so its return has to land ahead of b, c, d and e in the packed
    // list.
    n[0]->SetUpdatePhase(UpdatePhase::Update, false);
    Frame();
    n[0]->SetUpdatePhase(UpdatePhase::Update, true);
    // One of the 200 comes back, hence a single "x", after "e" because it was created later.
    crowd[0]->SetUpdatePhase(UpdatePhase::Update, true);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a", "b", "c", "d", "e", "x"}));
}

TEST_F(PhaseTest, ChangesMadeDuringTheWalkKeepItConsistent) {
    auto* a = GameObject::Create("a")->AddComponent<Named>("a");
    auto* b = GameObject::Create("b")->AddComponent<Named>("b");
    auto* c = GameObject::Create("c")->AddComponent<Named>("c");
    Frame();
    // a takes b out before b's turn and itself out; c, out since the last frame, comes back.
    c->SetUpdatePhase(UpdatePhase::Update, false);
    for (int i = 0; i < 100; ++i)  // enough holes that c's place may be packed away
        GameObject::Create("y")->AddComponent<Named>("y")->SetUpdatePhase(UpdatePhase::Update, false);
    Frame();
    // Runs in the middle of the walk, at a's turn: one later member goes, the running one goes,
    // and one that was out returns.
    a->onUpdate = [&](Named& self) {
        b->SetUpdatePhase(UpdatePhase::Update, false);
        self.SetUpdatePhase(UpdatePhase::Update, false);
        c->SetUpdatePhase(UpdatePhase::Update, true);
    };
    const auto first = Frame();
    EXPECT_EQ(first.front(), "a");
    EXPECT_EQ(std::count(first.begin(), first.end(), "b"), 0);
    // Whether c gets its turn in the frame it rejoins is left open; running twice is not.
    EXPECT_LE(std::count(first.begin(), first.end(), "c"), 1);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"c"}));
    // Cleared before a rejoins, or its next turn would take a and b out again and the last
    // expectation would fail.
    a->onUpdate = nullptr;
    a->SetUpdatePhase(UpdatePhase::Update, true);
    b->SetUpdatePhase(UpdatePhase::Update, true);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(PhaseTest, DisabledAndDestroyedComponentsAreNotVisited) {
    auto* a = GameObject::Create("a")->AddComponent<Named>("a");
    auto* b = GameObject::Create("b")->AddComponent<Named>("b");
    Frame();
    a->SetEnabled(false);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"b"}));
    a->SetEnabled(true);
    // The Ref is taken before the destruction and tests false afterwards, so it can still be asked
    // when the raw pointer b must no longer be used.
    Ref<Named> gone(b);
    Destroy(b);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(gone);
}

}  // namespace
