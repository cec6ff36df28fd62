/*
 * Follows components through their callbacks, from Awake inside AddComponent to the first Start
 * and update in the next frame, and through being switched off and on. Recorder writes each call,
 * with its tag, to the event list of the running test, and the tests compare that list as a whole,
 * clearing it between stages. The last tests cover holding Awake back while a tree is built,
 * searching for objects, and a component that allows only one instance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "support/TestScene.h"

using namespace engine;
using tessera::test::TestScene;

namespace {

// Points at the fixture's list from SetUp to TearDown. Each test's scene is a local of the test
// body, so it is gone before TearDown sets this to null, and callbacks during its end still have a
// list to write to.
std::vector<std::string>* g_events = nullptr;

class Recorder : public Component {
public:
    // The tag has to come through the constructor: Awake already runs inside AddComponent, before
    // a caller could set a field.
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void FixedUpdate() override { Add("FixedUpdate"); }
    void Update() override { Add("Update"); }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }

private:
    void Add(const char* what) { g_events->push_back(tag_ + ":" + what); }
    std::string tag_;
};

// Creates another recorder during its own Update.
class Spawner : public Component {
public:
    void Update() override {
        // Without the flag each frame would create one more object.
        if (!spawned) {
            spawned = true;
            GameObject::Create("late")->AddComponent<Recorder>("late");
        }
    }
    bool spawned = false;
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    std::vector<std::string> events;
};

TEST_F(LifecycleTest, OrderOfCallbacksOverFirstFrames) {
    TestScene t;
    GameObject::Create("a")->AddComponent<Recorder>("a");
    // These two have run before any frame; Start waits for the step below.
    EXPECT_EQ(events, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    events.clear();
    t.Step(1, 0.02);  // exactly one fixed step
    EXPECT_EQ(events, (std::vector<std::string>{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectsCreatedDuringAFrameStartUpdatingNextFrame) {
    TestScene t;
    GameObject::Create("spawner")->AddComponent<Spawner>();
    // The late recorder wakes in the middle of this frame but gets neither Start nor LateUpdate in
    // it. The steps of 0.001 s are too short for a fixed step, so no FixedUpdate appears in either
    // list.
    t.Step(1, 0.001);
    EXPECT_EQ(events, (std::vector<std::string>{"late:Awake", "late:OnEnable"}));
    events.clear();
    t.Step(1, 0.001);
    EXPECT_EQ(events, (std::vector<std::string>{"late:Start", "late:Update", "late:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectsGetNoCallbacksUntilActivated) {
    TestScene t;
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent->transform());
    child->AddComponent<Recorder>("c");
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own switch stays on; only the parent keeps it inactive.
    EXPECT_TRUE(child->activeSelf());
    t.Step(5, 0.02);
    EXPECT_TRUE(events.empty());

    parent->SetActive(true);
    // Awake was put off along with the rest, so it runs at the first activation and not when the
    // component was added.
    EXPECT_EQ(events, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
    events.clear();
    parent->SetActive(false);
    EXPECT_EQ(events, (std::vector<std::string>{"c:OnDisable"}));
    events.clear();
    t.Step(3, 0.02);
    EXPECT_TRUE(events.empty());
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdatesButKeepsItsObject) {
    TestScene t;
    auto* r = GameObject::Create("a")->AddComponent<Recorder>("a");
    t.Step(1, 0.001);
    events.clear();
    r->SetEnabled(false);
    // The second call changes nothing and must not send another OnDisable.
    r->SetEnabled(false);
    EXPECT_EQ(events, (std::vector<std::string>{"a:OnDisable"}));
    events.clear();
    t.Step(2, 0.001);
    EXPECT_TRUE(events.empty());
    r->SetEnabled(true);
    t.Step(1, 0.001);
    // Start is missing because it already ran in the first step; enabling again does not repeat
    // it.
    EXPECT_EQ(events, (std::vector<std::string>{"a:OnEnable", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, BuildScopeHoldsAwakeUntilTheWholeTreeExists) {
    TestScene t;
    GameObject* child = nullptr;
    class NeedsChild : public Component {
    public:
        // One child is seen only if Awake runs after the child was created, which happens after
        // this component is added.
        void Awake() override { sawChild = transform()->childCount() == 1; }
        bool sawChild = false;
    };
    NeedsChild* root = nullptr;
    {
        // The inner braces matter: the held callbacks run when scope is destroyed at the closing
        // one, before the checks.
        Scene::BuildScope scope;
        GameObject* go = GameObject::Create("root");
        root = go->AddComponent<NeedsChild>();
        child = GameObject::Create("child", go->transform());
        child->AddComponent<Recorder>("child");
        EXPECT_TRUE(events.empty());
    }
    EXPECT_TRUE(root->sawChild);
    // The root's component does not record, so only the child's calls are listed.
    EXPECT_EQ(events, (std::vector<std::string>{"child:Awake", "child:OnEnable"}));
}

TEST_F(LifecycleTest, FindsByNameTagAndType) {
    TestScene t;
    GameObject* a = GameObject::Create("Player");
    a->tag = "Respawn";
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->AddComponent<Recorder>("h");
    // Switched off only after its recorder was added, so the searches must go by the present
    // state, not by whether the component ever woke.
    hidden->SetActive(false);
    a->AddComponent<Recorder>("a");
    EXPECT_EQ(GameObject::Find("Player"), a);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Respawn"), a);
    // By default the search leaves out inactive objects; passing true brings the hidden recorder
    // in as well.
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_NE(hidden->GetComponentInChildren<Recorder>(true), nullptr);
    EXPECT_EQ(hidden->GetComponentInChildren<Recorder>(false), nullptr);
}

struct Manager : Component {
    // Static, so it outlives each scene; OnDestroy has to release it or a later scene would find
    // the place taken.
    static inline Manager* instance = nullptr;
    void Awake() override { ClaimInstance(instance, this); }
    void OnDestroy() override { ReleaseInstance(instance, this); }
};

TEST_F(LifecycleTest, SecondSingletonLogsAndDestroysItself) {
    TestScene t;
    auto* first = GameObject::Create("m1")->AddComponent<Manager>();
    GameObject* second = GameObject::Create("m2");
    second->AddComponent<Manager>();
    EXPECT_EQ(Manager::instance, first);
    EXPECT_EQ(t.log.Count("Instance already exists, destroying object!"), 1u);
    // The loser is removed at the end of a frame. Only the component goes, so second can still be
    // asked for it.
    t.Step();
    EXPECT_EQ(second->GetComponent<Manager>(), nullptr);
    // The loser's OnDestroy also calls ReleaseInstance, which must leave the first one's claim
    // alone.
    EXPECT_EQ(Manager::instance, first);
}

}  // namespace
