/*
 * Checks how positions, rotations and scales pass from parent to child, how reparenting treats
 * them, and how changes are reported. World values are derived from the chain of ancestors, so
 * most tests change an ancestor and then read a descendant. Reads are part of what is tested: a
 * change can arrive before or after the last one was read, and neither may leave an old pose or a
 * silent listener behind. The expected values follow the order scale, then rotate, then move.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/TestScene.h"

using namespace engine;
using tessera::test::TestScene;

namespace {

// Compares with a tolerance because rotations go through floats and rarely land on exact values.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transform, WorldPositionComposesParentRotationAndScale) {
    TestScene t;
    Transform* p = GameObject::Create("p")->transform();
    p->SetLocalPosition({10, 0, 0});
    p->SetLocalEulerZ(90);
    p->SetLocalScale({2, 2, 1});
    Transform* c = GameObject::Create("c", p)->transform();
    c->SetLocalPosition({1, 0, 0});
    // The child's (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by (10, 0),
    // which gives (10, 2).
    ExpectNear(c->position(), {10, 2, 0});
    EXPECT_NEAR(c->eulerZ(), 90, 1e-4f);
    ExpectNear(c->lossyScale(), {2, 2, 1});
    c->SetPosition({10, 4, 0});
    // The same steps backwards: (10, 4) less the parent's position is (0, 4), turned back it is
    // (4, 0), and divided by 2 it is (2, 0).
    ExpectNear(c->localPosition(), {2, 0, 0});
}

TEST(Transform, SetParentKeepsOrDropsWorldPosition) {
    TestScene t;
    Transform* p = GameObject::Create("p")->transform();
    p->SetLocalPosition({5, 5, 0});
    p->SetLocalScale({-1, 1, 1});
    Transform* a = GameObject::Create("a")->transform();
    a->SetLocalPosition({1, 2, 0});
    Transform* b = GameObject::Create("b")->transform();
    b->SetLocalPosition({1, 2, 0});

    a->SetParent(p, true);
    ExpectNear(a->position(), {1, 2, 0});
    // The parent mirrors x, so keeping a world scale of 1 means that the child takes on a local x
    // scale of -1.
    ExpectNear(a->lossyScale(), {1, 1, 1});
    b->SetParent(p, false);
    ExpectNear(b->localPosition(), {1, 2, 0});
    // The local (1, 2) is kept and read in the parent's space: 5 - 1 = 4 and 5 + 2 = 7.
    ExpectNear(b->position(), {4, 7, 0});  // mirrored parent flips x
    EXPECT_FALSE(p->SetParent(a));         // no cycles
}

TEST(Transform, SiblingOrderAndVersionChangesWithAncestors) {
    TestScene t;
    Transform* p = GameObject::Create("p")->transform();
    Transform* c1 = GameObject::Create("c1", p)->transform();
    Transform* c2 = GameObject::Create("c2", p)->transform();
    EXPECT_EQ(c2->GetSiblingIndex(), 1);
    c2->SetAsFirstSibling();
    EXPECT_EQ(p->GetChild(0), c2);
    EXPECT_EQ(c1->GetSiblingIndex(), 1);

    uint64_t before = c1->version();
    // Asking again without a change in between must give the same number, or users of the version
    // would see changes that never happened.
    EXPECT_EQ(c1->version(), before);
    p->SetLocalPosition({1, 0, 0});
    uint64_t after = c1->version();
    EXPECT_NE(after, before);
    p->SetLocalPosition({2, 0, 0});
    // c1 itself is never moved. Its version was read after the first move of the parent, and a
    // second move must change it again.
    EXPECT_NE(c1->version(), after);
}

TEST(Transform, ReparentingUnderInactiveParentDeactivatesInHierarchy) {
    TestScene t;
    GameObject* p = GameObject::Create("p");
    p->SetActive(false);
    GameObject* c = GameObject::Create("c");
    c->transform()->SetParent(p->transform());
    EXPECT_FALSE(c->activeInHierarchy());
    // The child's own active flag was never cleared, so it is active again as soon as it leaves
    // the inactive parent.
    c->transform()->SetParent(nullptr);
    EXPECT_TRUE(c->activeInHierarchy());
}

// Counts change notices and reads its transform when asked, as a static collider would.
class PlacementWatcher final : public Component {
public:
    int notices = 0;
    void Watch(bool on) { SetTransformChangedNotify(on); }
    void OnTransformChanged() override { ++notices; }
};

TEST(Transform, ChangeListenersHearTheirOwnAndAncestorChangesUntilTheyStop) {
    TestScene t;
    Transform* root = GameObject::Create("root")->transform();
    Transform* mid = GameObject::Create("mid", root)->transform();
    GameObject* leaf = GameObject::Create("leaf", mid);
    auto* watcher = leaf->AddComponent<PlacementWatcher>();
    // Sits under the same root but never asks for notices, so the moves of root must not reach it.
    GameObject* bystander = GameObject::Create("bystander", root);
    auto* unwatched = bystander->AddComponent<PlacementWatcher>();
    watcher->Watch(true);
    EXPECT_EQ(watcher->notices, 0);

    // The cases run one after another on the same tree, so each starts from the pose the last one
    // left; by the final case the leaf hangs directly under root.
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"own position",
         [&] {
             leaf->transform()->SetLocalPosition({1, 0, 0});
         }},
        {"grandparent position",
         [&] {
             root->SetLocalPosition({0, 3, 0});
         }},
        {"parent rotation", [&] { mid->SetLocalEulerZ(45); }},
        {"parent scale",
         [&] {
             mid->SetLocalScale({2, 2, 1});
         }},
        {"reparenting", [&] { leaf->transform()->SetParent(root); }},
        {"world position",
         [&] {
             leaf->transform()->SetPosition({7, 7, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = watcher->notices;
        c.change();
        // Asks for at least one notice, since the exact number for a single change is left open.
        EXPECT_GT(watcher->notices, before);
        leaf->transform()->position();  // the listener's read, which re-arms the notice
    }
    EXPECT_EQ(unwatched->notices, 0);

    // A no-op change is not a change.
    int before = watcher->notices;
    leaf->transform()->SetPosition(leaf->transform()->position());
    EXPECT_EQ(watcher->notices, before);

    watcher->Watch(false);
    root->SetLocalPosition({9, 9, 0});
    EXPECT_EQ(watcher->notices, before);

    watcher->Watch(true);
    root->SetLocalPosition({8, 8, 0});
    // The move to (9, 9) was never read, yet switching the notice back on must be enough for the
    // next change to be heard, exactly once.
    EXPECT_EQ(watcher->notices, before + 1);
    DestroyImmediate(watcher);
    // The watcher's count can no longer be read, so this step has no expectation of its own; it
    // exercises a change with the listener gone.
    root->SetLocalPosition({1, 1, 0});  // a destroyed listener is never called
}

TEST(Transform, AChildlessTransformThatBecomesAParentKeepsReportingChanges) {
    TestScene t;
    Transform* root = GameObject::Create("root")->transform();
    GameObject* leaf = GameObject::Create("leaf", root);
    auto* watcher = leaf->AddComponent<PlacementWatcher>();
    watcher->Watch(true);
    leaf->transform()->SetLocalPosition({1, 0, 0});
    ASSERT_EQ(watcher->notices, 1);

    // Unread since that change, the leaf now gets a child of its own.
    Transform* grandchild = GameObject::Create("grandchild", leaf->transform())->transform();
    grandchild->SetLocalPosition({0, 1, 0});
    root->SetLocalPosition({10, 0, 0});
    // The leaf was not read after its first notice, and the move of root must still bring a second
    // one. Moving the grandchild adds none, since it lies below the leaf.
    EXPECT_EQ(watcher->notices, 2);
    ExpectNear(leaf->transform()->position(), {11, 0, 0});
    ExpectNear(grandchild->position(), {11, 1, 0});

    // A rotated and mirrored parent, read through the child and the grandchild.
    root->SetLocalEulerZ(90);
    root->SetLocalScale({-1, 1, 1});
    // The leaf's (1, 0) is mirrored to (-1, 0), turned by 90 degrees to (0, -1) and moved by (10,
    // 0), which gives (10, -1).
    ExpectNear(leaf->transform()->position(), {10, -1, 0});
    // In root's space the grandchild is at (1, 1): mirrored (-1, 1), turned (-1, -1), moved (9,
    // -1).
    ExpectNear(grandchild->position(), {9, -1, 0});
    EXPECT_NEAR(grandchild->eulerZ(), 90, 1e-4f);
    ExpectNear(grandchild->lossyScale(), {-1, 1, 1});
    // The turn and the mirroring came with no read between them, so how many notices they bring
    // together is not fixed.
    EXPECT_GT(watcher->notices, 2);

    // Back to a leaf: the last child leaves, and changes still arrive.
    const int before = watcher->notices;
    DestroyImmediate(grandchild->gameObject());
    EXPECT_EQ(leaf->transform()->childCount(), 0);
    root->SetLocalPosition({0, 0, 0});
    // The leaf was read after the last change, so this move brings exactly one notice, although
    // the leaf has just lost its child.
    EXPECT_EQ(watcher->notices, before + 1);
    ExpectNear(leaf->transform()->position(), {0, -1, 0});
}

// A leaf that turns or scales keeps a cached pose of its own: it follows every
// change of its ancestors, read or not in between, and keeps its world pose
// when it changes parent.
TEST(Transform, ALeafThatTurnsOrScalesFollowsItsAncestorsAndKeepsItsPoseWhenReparented) {
    TestScene t;
    Transform* root = GameObject::Create("root")->transform();
    Transform* mid = GameObject::Create("mid", root)->transform();
    Transform* leaf = GameObject::Create("leaf", mid)->transform();
    EXPECT_EQ(leaf->localEulerZ(), 0.0f);
    ExpectNear(leaf->localScale(), {1, 1, 1});
    leaf->SetLocalPosition({1, 0, 0});
    ExpectNear(leaf->position(), {1, 0, 0});  // read: every cache above it is clean
    // Scale and turn of the leaf itself do not move it; they enter the world angle and scale
    // checked below.
    leaf->SetLocalScale({2, 3, 1});
    leaf->SetLocalEulerZ(30);
    // Two changes of ancestors with no read between them.
    root->SetLocalPosition({5, 0, 0});
    mid->SetLocalEulerZ(90);
    // mid turns the leaf's (1, 0) into (0, 1), and root adds (5, 0). The angle is 90 + 30 = 120.
    ExpectNear(leaf->position(), {5, 1, 0});
    EXPECT_NEAR(leaf->eulerZ(), 120, 1e-4f);
    ExpectNear(leaf->lossyScale(), {2, 3, 1});
    root->SetLocalScale({2, 2, 1});
    // The new scale doubles the offset (0, 1) to (0, 2) but leaves root's own position at (5, 0).
    // The world scale doubles from (2, 3) to (4, 6).
    ExpectNear(leaf->position(), {5, 2, 0});
    ExpectNear(leaf->lossyScale(), {4, 6, 1});

    // To the top level and under another parent, keeping the world pose.
    ASSERT_TRUE(leaf->SetParent(nullptr, true));
    ExpectNear(leaf->position(), {5, 2, 0});
    EXPECT_NEAR(leaf->eulerZ(), 120, 1e-4f);
    // With no parent left, the whole world scale has to be held in the local one.
    ExpectNear(leaf->localScale(), {4, 6, 1});
    Transform* other = GameObject::Create("other")->transform();
    other->SetLocalScale({4, 6, 1});
    ASSERT_TRUE(leaf->SetParent(other, true));
    // Scale is divided axis by axis, 4 / 4 and 6 / 6, regardless of the leaf's turn of 120
    // degrees; lossyScale multiplies it back the same way.
    ExpectNear(leaf->localScale(), {1, 1, 1});
    ExpectNear(leaf->lossyScale(), {4, 6, 1});
    ExpectNear(leaf->position(), {5, 2, 0});
    EXPECT_NEAR(leaf->eulerZ(), 120, 1e-4f);
}

}  // namespace
