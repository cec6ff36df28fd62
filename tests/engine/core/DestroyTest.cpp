/*
 * Checks when destroyed objects and components really go, and what can still be seen of them until
 * then. Destroy only marks its target, which goes when the frame ends or, with a delay, once
 * enough scene time has passed; DestroyImmediate finishes before it returns. Refs are the means of
 * looking afterwards: they turn null, while raw pointers dangle. The later tests cover scale,
 * Start on doomed objects and the reuse of registry slots.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Ref.h"
#include "support/TestScene.h"

using namespace engine;
using tessera::test::TestScene;

namespace {

// The tally of OnDestroy calls lives in the test, because the component itself cannot be read once
// it is gone.
struct Counter : Component {
    int* destroyed = nullptr;
    int updates = 0;
    void Update() override { ++updates; }
    void OnDestroy() override {
        // Tests that only count updates leave the pointer null.
        if (destroyed) ++*destroyed;
    }
};

struct Collider : Component {
    bool* enabledAtDestroy = nullptr;
};

TEST(Destroy, IsDeferredToTheEndOfTheFrameAndRefTurnsNull) {
    TestScene t;
    GameObject* go = GameObject::Create("x");
    int destroyed = 0;
    auto* c = go->AddComponent<Counter>();
    c->destroyed = &destroyed;
    Ref<GameObject> ref(go);
    Ref<Counter> cref(c);

    Destroy(go);
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_EQ(destroyed, 0);
    t.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_EQ(destroyed, 1);
    Destroy(ref.Get());  // null: harmless
    t.Step();
    EXPECT_EQ(destroyed, 1);
}

TEST(Destroy, ComponentPendingDestroyIsNoLongerFound) {
    TestScene t;
    GameObject* go = GameObject::Create("x");
    auto* c = go->AddComponent<Counter>();
    // A pending component is hidden from GetComponent at once, though it is removed only when the
    // frame ends.
    Destroy(c);
    EXPECT_EQ(go->GetComponent<Counter>(), nullptr);
    t.Step();
    EXPECT_EQ(go->components().size(), 1u);  // only the Transform
}

TEST(Destroy, ParentTakesChildrenAndEachOnDestroyRunsOnce) {
    TestScene t;
    int destroyed = 0;
    GameObject* parent = GameObject::Create("p");
    Ref<GameObject> grandchild;
    for (int i = 0; i < 3; ++i) {
        GameObject* child = GameObject::Create("c", parent->transform());
        child->AddComponent<Counter>()->destroyed = &destroyed;
        GameObject* g = GameObject::Create("g", child->transform());
        g->AddComponent<Counter>()->destroyed = &destroyed;
        grandchild = g;
    }
    // The parent is marked twice and one grandchild is marked on its own as well. Three children
    // and three grandchildren must still give exactly 6 calls, not 7 or more.
    Destroy(parent);
    Destroy(parent);
    Destroy(grandchild.Get());
    t.Step();
    EXPECT_EQ(destroyed, 6);
    EXPECT_FALSE(grandchild);
    EXPECT_EQ(t.scene().ObjectCount(), 0u);
}

TEST(Destroy, DelayedDestroyWaitsForSceneTime) {
    TestScene t;
    Ref<GameObject> ref(GameObject::Create("x"));
    Destroy(ref.Get(), 0.5f);
    // Four steps of 0.1 s stop short of the 0.5 s delay; the fifth reaches it.
    t.RunFor(0.4, 0.1);
    EXPECT_TRUE(ref);
    t.RunFor(0.1, 0.1);
    EXPECT_FALSE(ref);
}

TEST(Destroy, ManyChildrenOfOneParentGoInOneFlush) {
    TestScene t;
    GameObject* parent = GameObject::Create("world");
    std::vector<Ref<GameObject>> children;
    for (int i = 0; i < 100000; ++i) {
        GameObject* c = GameObject::Create("tile", parent->transform());
        // Every even tile is marked, so live and dying children alternate under one parent, and
        // 50000 must remain after a single flush.
        if (i % 2 == 0) Destroy(c);
        // The Ref is taken after Destroy and still has an object to hold, since the tile is only
        // pending.
        children.emplace_back(c);
    }
    t.Step();
    EXPECT_EQ(parent->transform()->childCount(), 50000);
    EXPECT_FALSE(children[0]);
    EXPECT_TRUE(children[1]);
    // The right count alone would not show that the right children were kept, so each survivor is
    // checked.
    for (int i = 0; i < parent->transform()->childCount(); ++i) {
        ASSERT_FALSE(parent->transform()->GetChild(i)->gameObject()->IsPendingDestroy());
    }
}

TEST(Destroy, ImmediateRunsCallbacksBeforeReturning) {
    TestScene t;
    GameObject* go = GameObject::Create("door");
    int destroyed = 0;
    auto* c = go->AddComponent<Counter>();
    c->destroyed = &destroyed;
    Ref<Counter> ref(c);
    DestroyImmediate(c);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Counter>(), nullptr);
    // A later frame must not run OnDestroy a second time.
    t.Step();
    EXPECT_EQ(destroyed, 1);
}

TEST(Destroy, DestroyedComponentStopsUpdating) {
    TestScene t;
    auto* a = GameObject::Create("a")->AddComponent<Counter>();
    auto* b = GameObject::Create("b")->AddComponent<Counter>();
    t.Step(2);
    EXPECT_EQ(a->updates, 2);
    Destroy(a->gameObject());
    t.Step(3);
    // Only b is read here, 2 + 3 = 5 updates, because a has been freed.
    EXPECT_EQ(b->updates, 5);
}

}  // namespace

namespace {

struct StartCounter : engine::Component {
    int* starts = nullptr;
    void Start() override { ++*starts; }
};

// Start waits for a component's first frame. Of the three, one is left alone, one is already gone
// and one is still pending when that frame begins, so only the first may start.
TEST(Destroy, ComponentsDestroyedBeforeTheirFirstFrameNeverStart) {
    TestScene t;
    int starts = 0;
    for (int i = 0; i < 3; ++i) {
        GameObject* go = GameObject::Create("tile");
        go->AddComponent<StartCounter>()->starts = &starts;
        if (i == 1) DestroyImmediate(go);
        if (i == 2) Destroy(go);
    }
    t.Step();
    EXPECT_EQ(starts, 1);
}

TEST(Destroy, RefsStayRightAcrossThousandsOfObjectsAndReusedSlots) {
    TestScene t;
    std::vector<GameObject*> objects;
    std::vector<Ref<GameObject>> refs;
    for (int i = 0; i < 12000; ++i) {  // several pages of the registry
        objects.push_back(GameObject::Create("o"));
        refs.emplace_back(objects.back());
    }
    for (size_t i = 0; i < objects.size(); i += 2)
        DestroyImmediate(objects[i]);
    for (size_t i = 0; i < objects.size(); ++i) {
        // A destroyed object's pointer is never compared: even entries are expected to be null,
        // odd ones to be their own object.
        ASSERT_EQ(refs[i].Get(), i % 2 == 0 ? nullptr : objects[i]) << i;
    }
    // New objects take the freed slots; the old handles still read as null.
    std::vector<Ref<GameObject>> fresh;
    // As many objects are made as were destroyed, to fill the freed slots again.
    for (int i = 0; i < 6000; ++i)
        fresh.emplace_back(GameObject::Create("n"));
    for (size_t i = 0; i < objects.size(); i += 2)
        ASSERT_EQ(refs[i].Get(), nullptr) << i;
    for (const Ref<GameObject>& r : fresh)
        ASSERT_TRUE(r && r->name == "n");
    // An index past the end of the registry must give null, not a read outside its pages.
    ASSERT_EQ(Object::Resolve(ObjectId{1u << 30, 1}), nullptr);  // beyond every slot
}

}  // namespace
