/*
 * Drops boxes onto tiles, outlines and polygons in a stepped physics scene and checks where they
 * come to rest, which shows how colliders build shapes, join bodies and follow transforms. Tests
 * that create objects make a TestScene first, build through the fixture helpers, run fixed steps
 * and then read positions or bounds. Changes to a transform are checked after at least one fixed
 * step. Expected heights are sums: a tile at y = 0 has its top at 0.5, then comes half the box's
 * height and, where the tolerance is tight, a resting gap of 0.015.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixtures.h"
#include "engine/core/Scene.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/PolygonCollider2D.h"

using namespace engine;
using tessera::test::Body;
using tessera::test::FixedSteps;
using tessera::test::MakeBox;
using tessera::test::MakeFloor;
using tessera::test::MakeTile;
using tessera::test::TestScene;
using tessera::test::TileRing;

namespace {

// Holds a horizontal speed each fixed step, the way the movement controller does.
class Walker : public Component {
public:
    float speed = 0.0f;
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody2D>();
        // Overwriting x each step cancels whatever friction took from it, while keeping y leaves
        // gravity and floor contact to the physics. The object must carry a Rigidbody2D, since the
        // pointer is used without a check.
        rb->SetVelocity({speed, rb->velocity().y});
    }
};

// A negative speed walks left.
struct WalkCase {
    float speed;
    float friction;
};

class WalkTest : public ::testing::TestWithParam<WalkCase> {};

// The box settles for 50 steps, gets three more at walking speed, and the next step's movement
// becomes the reference stride. Each later step must match that stride and the resting height
// within 1e-4, so a catch or hop at a seam between tiles fails at the x where it happens. The
// floor runs from -25 to 25, which leaves room for 20 units either way.
TEST_P(WalkTest, WalkingAcrossTwentyTilesKeepsAConstantSpeed) {
    const WalkCase c = GetParam();
    TestScene t;
    MakeFloor(-25, 25);
    Body player = MakeBox({0.0f, 1.2f}, {0.7f, 0.9f}, {0.0f, -0.04f});
    player.rb->SetGravityScale(2.0f);
    player.box->SetSharedMaterial(std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{c.friction, 0.0f}));
    FixedSteps(t, 50);
    auto* walker = player.go->AddComponent<Walker>();
    walker->speed = c.speed;
    FixedSteps(t, 3);

    const float restY = player.go->transform()->position().y;
    float lastX = player.go->transform()->position().x;
    FixedSteps(t, 1);
    const float stride = player.go->transform()->position().x - lastX;
    // Also guards the loop below: with a stride of zero, travelled would stay at 0 and the loop
    // would not end.
    ASSERT_GT(std::fabs(stride), 0.01f);
    float travelled = 0.0f;
    while (std::fabs(travelled) < 20.0f) {
        lastX = player.go->transform()->position().x;
        FixedSteps(t, 1);
        float x = player.go->transform()->position().x;
        ASSERT_NEAR(x - lastX, stride, 1e-4f) << "snagged near x = " << x;
        ASSERT_NEAR(player.go->transform()->position().y, restY, 1e-4f) << "bumped near x = " << x;
        travelled += x - lastX;
    }
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndFriction, WalkTest,
                         ::testing::Values(WalkCase{4.5f, 0.0f}, WalkCase{-4.5f, 0.0f}, WalkCase{4.5f, 0.4f},
                                           WalkCase{-9.0f, 0.4f}, WalkCase{1.0f, 1.0f}));

// The upper tile's top is at 0.5 and the lower one's at -4.5, so a box with half height 0.3 rests
// at 0.8 or at -4.2. The two heights are far enough apart to tell which tile caught it.
TEST(ColliderTest, DisabledTileLetsABodyFallThroughAndReEnabledItHolds) {
    TestScene t;
    EdgeCollider2D* upper = MakeTile(0, 0);
    MakeTile(0, -5);
    upper->SetEnabled(false);
    Body body = MakeBox({0.0f, 2.0f}, {0.6f, 0.6f});
    FixedSteps(t, 100);
    EXPECT_NEAR(body.go->transform()->position().y, -4.5f + 0.3f, 0.03f);  // on the lower tile

    upper->SetEnabled(true);
    body.go->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    // Clears any leftover speed so the second drop starts from rest, as the first did.
    body.rb->SetVelocity({});
    FixedSteps(t, 100);
    EXPECT_NEAR(body.go->transform()->position().y, 0.5f + 0.3f, 0.03f);  // on the upper one again

    // Deactivating the tile object works the same as disabling the collider.
    upper->gameObject()->SetActive(false);
    FixedSteps(t, 100);
    EXPECT_NEAR(body.go->transform()->position().y, -4.5f + 0.3f, 0.03f);
}

// The ring repeats its first point to close itself, so five points give four edges. The inner box
// lands on the bottom edge at -0.5 and the outer one on the top edge at 9.5, which shows that an
// edge stops bodies from either side.
TEST(ColliderTest, EdgeOutlineHoldsBodiesOnBothSidesWhateverItsWinding) {
    for (bool reversed : {false, true}) {
        TestScene t;
        std::vector<Vector2> ring = {
            {-0.5f, -0.5f}, {9.5f, -0.5f}, {9.5f, 9.5f}, {-0.5f, 9.5f}, {-0.5f, -0.5f}};
        // Reversing keeps the first and last points equal, so the ring stays closed and only its
        // direction changes.
        if (reversed) std::reverse(ring.begin(), ring.end());
        auto* border = GameObject::Create("WorldEdge")->AddComponent<EdgeCollider2D>();
        ASSERT_TRUE(border->SetPoints(ring));
        EXPECT_EQ(border->edgeCount(), 4);
        Body inside = MakeBox({4.0f, 5.0f}, {0.5f, 0.5f});
        Body outside = MakeBox({4.0f, 12.0f}, {0.5f, 0.5f});
        FixedSteps(t, 150);
        EXPECT_NEAR(inside.go->transform()->position().y, -0.5f + 0.25f, 0.03f) << "reversed " << reversed;
        EXPECT_NEAR(outside.go->transform()->position().y, 9.5f + 0.25f, 0.03f) << "reversed " << reversed;
    }
}

// Flips the sign of the x scale four times, as turning a character around does. The collider's
// offset has no x part, so the bounds should not move at all; any sideways shift or bump would
// come from rebuilding the shape.
TEST(ColliderTest, MirroredPlayerKeepsItsColliderAndPlace) {
    TestScene t;
    MakeFloor(-3, 3);
    Body player = MakeBox({0.0f, 1.2f}, {0.7f, 0.9f}, {0.0f, -0.04f});
    FixedSteps(t, 60);
    const Vector3 rest = player.go->transform()->position();
    const Rect boundsBefore = player.box->bounds();
    ASSERT_EQ(player.box->shapeCount(), 1);

    for (int turn = 0; turn < 4; ++turn) {
        Vector3 s = player.go->transform()->localScale();
        player.go->transform()->SetLocalScale({-s.x, s.y, 0.0f});  // z is 0 as the spawn code sets it
        FixedSteps(t, 5);
        // Still one shape: a refit has to replace the old shape rather than add to it.
        EXPECT_EQ(player.box->shapeCount(), 1);
        EXPECT_NEAR(player.go->transform()->position().x, rest.x, 1e-5f);
        EXPECT_NEAR(player.go->transform()->position().y, rest.y, 1e-4f);
        Rect b = player.box->bounds();
        EXPECT_NEAR(b.x, boundsBefore.x, 1e-5f);
        EXPECT_NEAR(b.y, boundsBefore.y, 1e-4f);
        EXPECT_NEAR(b.width, 0.7f, 1e-5f);
        EXPECT_NEAR(b.height, 0.9f, 1e-5f);
    }
}

// The offset is scaled with the object: at x = 2 an offset of 0.25 puts the centre at 2.25, and
// after mirroring at 1.75. The y offset is untouched and the width stays positive.
TEST(ColliderTest, MirroringMirrorsTheOffset) {
    TestScene t;
    Body body = MakeBox({2.0f, 0.0f}, {0.5f, 0.5f}, {0.25f, 0.1f});
    // Static, so gravity cannot move the box while its bounds are compared with fixed numbers.
    body.rb->SetBodyType(RigidbodyType2D::Static);
    EXPECT_NEAR(body.box->bounds().center().x, 2.25f, 1e-5f);
    body.go->transform()->SetLocalScale({-1.0f, 1.0f, 1.0f});
    FixedSteps(t, 1);
    EXPECT_NEAR(body.box->bounds().center().x, 1.75f, 1e-5f);
    EXPECT_NEAR(body.box->bounds().center().y, 0.1f, 1e-5f);
    EXPECT_NEAR(body.box->bounds().width, 0.5f, 1e-5f);
}

// The box rests with its centre near 1.015. Doubling its height puts the lower edge near 0.015,
// about half a unit inside the floor, so the 60 steps also give the solver time to push it back
// out. The bounds' y is the lower edge, hence floor top plus gap.
TEST(ColliderTest, ResizedPlayerRefitsAndStandsAtItsNewHeight) {
    TestScene t;
    MakeFloor(-3, 3);
    Body player = MakeBox({0.0f, 1.2f}, {1.0f, 1.0f});
    FixedSteps(t, 60);
    player.go->transform()->SetLocalScale({1.5f, 2.0f, 1.0f});
    FixedSteps(t, 60);
    Rect b = player.box->bounds();
    EXPECT_NEAR(b.width, 1.5f, 1e-4f);
    EXPECT_NEAR(b.height, 2.0f, 1e-4f);
    EXPECT_NEAR(b.y, 0.5f + 0.015f, 0.01f);

    // Scale on z is ignored.
    player.go->transform()->SetLocalScale({1.5f, 2.0f, 7.0f});
    FixedSteps(t, 1);
    EXPECT_NEAR(player.box->bounds().width, 1.5f, 1e-4f);
}

// A collider on a child attaches to the parent's body and keeps its local offset. The feet rest at
// 0.5 + 0.25 + 0.015 = 0.765 and the root sits one unit higher, at 1.765. Rotation is frozen so
// the root cannot tip over and change that distance.
TEST(ColliderTest, CollidersOnChildrenRideTheParentBody) {
    TestScene t;
    MakeFloor(-3, 3);
    GameObject* root = GameObject::Create("root");
    root->transform()->SetPosition({0.0f, 3.0f, 0.0f});
    auto* rb = root->AddComponent<Rigidbody2D>();
    rb->SetFreezeRotation(true);
    GameObject* feet = GameObject::Create("feet", root->transform());
    feet->transform()->SetLocalPosition({0.0f, -1.0f, 0.0f});
    auto* box = feet->AddComponent<BoxCollider2D>();
    box->SetSize({0.5f, 0.5f});
    EXPECT_EQ(box->attachedRigidbody(), rb);
    FixedSteps(t, 120);
    // The child's box rests on the floor; the root floats one unit above it.
    EXPECT_NEAR(root->transform()->position().y, 0.5f + 0.25f + 1.0f + 0.015f, 0.01f);
    EXPECT_NEAR(feet->transform()->position().y, 0.5f + 0.25f + 0.015f, 0.01f);
}

// The order of adding must not matter: the box has no body at first, and the new body adopts
// colliders already on its object. No size is set, so the final height also shows that a default
// box is 1 unit tall.
TEST(ColliderTest, ColliderAddedBeforeTheBodyJoinsIt) {
    TestScene t;
    GameObject* go = GameObject::Create("late body");
    go->transform()->SetPosition({0.0f, 3.0f, 0.0f});
    auto* box = go->AddComponent<BoxCollider2D>();
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    auto* rb = go->AddComponent<Rigidbody2D>();
    EXPECT_EQ(box->attachedRigidbody(), rb);
    EXPECT_EQ(rb->attachedColliders().size(), 1u);
    MakeTile(0, 0);
    FixedSteps(t, 100);
    EXPECT_NEAR(go->transform()->position().y, 0.5f + 0.5f + 0.015f, 0.01f);
}

TEST(ColliderTest, RemovingTheBodyLeavesItsCollidersAsStaticOnes) {
    TestScene t;
    Body body = MakeBox({3.0f, 3.0f}, {1.0f, 1.0f});
    // Destroyed at once rather than later, because the next lines check the result without a step
    // in between. The collider loses its body but keeps its shape where it was, so its top at 3.5
    // still catches the falling box. body.rb must not be used after this.
    DestroyImmediate(body.rb);
    EXPECT_EQ(body.box->attachedRigidbody(), nullptr);
    EXPECT_EQ(body.box->shapeCount(), 1);
    Body falling = MakeBox({3.0f, 6.0f}, {0.5f, 0.5f});
    FixedSteps(t, 100);
    EXPECT_NEAR(falling.go->transform()->position().y, 3.5f + 0.25f + 0.015f, 0.01f);
    EXPECT_EQ(body.go->transform()->position(), Vector3(3.0f, 3.0f, 0.0f));
}

// The box must come to rest first, so that the removal has to set a settled body moving again. It
// rests near 0.765, and ending below 0 means it passed through where the tile's top was.
TEST(ColliderTest, DestroyingTheTileUnderARestingBodyDropsIt) {
    TestScene t;
    EdgeCollider2D* tile = MakeTile(0, 0);
    Body body = MakeBox({0.0f, 2.0f}, {0.5f, 0.5f});
    FixedSteps(t, 60);
    ASSERT_GT(body.go->transform()->position().y, 0.5f);
    Destroy(tile->gameObject());
    FixedSteps(t, 30);
    EXPECT_LT(body.go->transform()->position().y, 0.0f);
}

TEST(ColliderTest, GetComponentsFindsEveryColliderWithItsKindName) {
    TestScene t;
    GameObject* go = GameObject::Create("tile");
    go->AddComponent<EdgeCollider2D>();
    go->AddComponent<BoxCollider2D>();
    go->AddComponent<PolygonCollider2D>();
    go->AddComponent<PlatformEffector2D>();
    std::vector<std::string> kinds;
    // Looking up by the base class finds each derived kind, in the order they were added. The
    // effector is not a collider and so is left out.
    for (Collider2D* c : go->GetComponents<Collider2D>())
        kinds.push_back(c->KindName());
    EXPECT_EQ(kinds, (std::vector<std::string>{"EdgeCollider2D", "BoxCollider2D", "PolygonCollider2D"}));
    auto* effector = go->GetComponent<PlatformEffector2D>();
    ASSERT_NE(effector, nullptr);
    EXPECT_TRUE(effector->useOneWay);
}

// The tile is created disabled, yet its bounds are known: centred on (4, 7) and 1 wide, it starts
// at (3.5, 6.5). The point count of 5 includes the repeated closing point.
TEST(ColliderTest, TileFlagsAndOutlineReadBack) {
    TestScene t;
    EdgeCollider2D* tile = MakeTile(4, 7, false);
    EXPECT_TRUE(tile->usedByEffector());
    EXPECT_FALSE(tile->enabled());
    EXPECT_EQ(tile->points(), TileRing());
    EXPECT_EQ(tile->pointCount(), 5);
    Rect b = tile->bounds();  // known while disabled too
    EXPECT_NEAR(b.x, 3.5f, 1e-6f);
    EXPECT_NEAR(b.y, 6.5f, 1e-6f);
    EXPECT_NEAR(b.width, 1.0f, 1e-6f);
    // An outline needs at least two points, all finite. A refused one returns false and leaves the
    // earlier ring in place.
    EXPECT_FALSE(tile->SetPoints({{0.0f, 0.0f}}));
    EXPECT_FALSE(tile->SetPoints({{0.0f, 0.0f}, {NAN, 1.0f}}));
    EXPECT_EQ(tile->points(), TileRing());
}

// A scale of 0 leaves the box without area, so it gets no shape, but the collider itself survives
// and rebuilds its shape once the scale is restored.
TEST(ColliderTest, DegenerateShapesAreLeftOutInsteadOfBreakingTheWorld) {
    TestScene t;
    Body flat = MakeBox({0.0f, 0.0f}, {1.0f, 1.0f});
    flat.go->transform()->SetLocalScale({1.0f, 0.0f, 1.0f});
    FixedSteps(t, 2);
    EXPECT_EQ(flat.box->shapeCount(), 0);
    flat.go->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    FixedSteps(t, 1);
    EXPECT_EQ(flat.box->shapeCount(), 1);

    auto* poly = GameObject::Create("poly")->AddComponent<PolygonCollider2D>();
    // Points on one line are accepted as a path and give no shape, whereas a point that is not
    // finite makes SetPath refuse the path.
    EXPECT_TRUE(poly->SetPath(0, {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}}));  // a line
    EXPECT_EQ(poly->shapeCount(), 0);
    EXPECT_FALSE(poly->SetPath(0, {{0.0f, 0.0f}, {INFINITY, 0.0f}, {0.0f, 1.0f}}));
    // Steps the world with the shapeless polygon in it; the check is simply that this completes.
    FixedSteps(t, 1);
}

// Signed area by the shoelace formula, positive when the points run counter-clockwise. The modulo
// joins the last point to the first. For the unit square (0,0), (1,0), (1,1), (0,1) the terms are
// 0, 1, 1, 0, and half their sum is 1. An empty list gives 0, since the loop body does not run.
float Area(const std::vector<Vector2>& p) {
    float a = 0.0f;
    for (size_t i = 0; i < p.size(); ++i)
        a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return a * 0.5f;
}

struct PieceCase {
    const char* name;
    std::vector<Vector2> outline;
    size_t pieces;
    float area;
};

// Checks the number of pieces, their size limit of 8 points and that their areas add up to the
// outline's. The four-cornered outlines stay whole. The L shape with 6 corners gives 4 pieces and
// the ten-sided one, over the limit although convex, gives 8; both match cutting n corners into n
// - 2 triangles.
TEST(ColliderTest, PolygonOutlinesAreCutIntoConvexPieces) {
    const std::vector<PieceCase> cases = {
        {"world border", {{-0.5f, -0.5f}, {99.5f, -0.5f}, {99.5f, 59.5f}, {-0.5f, 59.5f}}, 1, 6000.0f},
        {"clockwise square, closed", {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}}, 1, 1.0f},
        {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 4, 3.0f},
        {"collinear points dropped", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, 1, 4.0f},
        {"ten-sided convex", {}, 8, 0.0f},
        {"a line", {{0, 0}, {1, 1}, {2, 2}}, 0, 0.0f},
    };
    // Taken by copy because the ten-sided case is filled in here, while the table itself is const.
    for (PieceCase c : cases) {
        if (std::string(c.name) == "ten-sided convex") {
            for (int i = 0; i < 10; ++i) {
                // A tenth of a full turn in radians, so ten steps go once around the unit circle,
                // counter-clockwise.
                float a = static_cast<float>(i) * 0.62831853f;
                c.outline.push_back({std::cos(a), std::sin(a)});
            }
            c.area = Area(c.outline);
        }
        auto pieces = PolygonCollider2D::ConvexPieces(c.outline);
        EXPECT_EQ(pieces.size(), c.pieces) << c.name;
        float total = 0.0f;
        for (const auto& piece : pieces) {
            EXPECT_LE(piece.size(), 8u) << c.name;
            // A positive area means the piece runs counter-clockwise, which must hold for the
            // clockwise outline too.
            EXPECT_GT(Area(piece), 0.0f) << c.name;
            total += Area(piece);
        }
        EXPECT_NEAR(total, c.area, 1e-3f) << c.name;
    }
    // A self-crossing outline gives whatever it can without hanging.
    auto bowTie = PolygonCollider2D::ConvexPieces({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
    EXPECT_LE(bowTie.size(), 2u);
}

// The first box falls at x = 2.5, clear of the L's upright, which ends at x = 1, and lands on the
// foot at y = 1, so it rests at 1.265. Had the notch been filled in, it would stop higher. The
// trigger polygon has shapes too but lets its box drop past -5.
TEST(ColliderTest, PolygonHoldsLikeASolidAndATriggerPolygonDoesNot) {
    TestScene t;
    auto* solid = GameObject::Create("L")->AddComponent<PolygonCollider2D>();
    solid->SetPath(0, {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}});
    auto* area = GameObject::Create("area")->AddComponent<PolygonCollider2D>();
    area->SetPath(0, {{6, 0}, {8, 0}, {8, 2}, {6, 2}});
    area->SetIsTrigger(true);
    Body onL = MakeBox({2.5f, 5.0f}, {0.5f, 0.5f});
    Body onArea = MakeBox({7.0f, 5.0f}, {0.5f, 0.5f});
    FixedSteps(t, 150);
    EXPECT_NEAR(onL.go->transform()->position().y, 1.0f + 0.25f + 0.015f, 0.01f);
    EXPECT_LT(onArea.go->transform()->position().y, -5.0f);
    EXPECT_GT(solid->shapeCount(), 1);
}

}  // namespace

namespace {

TEST(ColliderTest, StaticColliderFollowsItsObjectAcrossTheWorld) {
    TestScene t;
    auto* block = GameObject::Create("crate")->AddComponent<BoxCollider2D>();
    FixedSteps(t, 1);
    ASSERT_EQ(Physics2D::OverlapPoint({0.0f, 0.0f}), block);

    // Far enough to land in another region of the static world.
    block->transform()->SetPosition({37.0f, -12.0f, 0.0f});
    FixedSteps(t, 1);
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 0.0f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({37.2f, -11.8f}), block);
    EXPECT_EQ(block->shapeCount(), 1);

    // Moved through its parent and scaled, it refits too.
    GameObject* holder = GameObject::Create("holder");
    // From here the block moves only through its parent. With its local position at zero it sits
    // at the holder's (5, 5), and the scale of 3 makes its half height 1.5. Its top is then at
    // 6.5, and the falling box rests at 6.765.
    block->transform()->SetParent(holder->transform(), false);
    block->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    holder->transform()->SetPosition({5.0f, 5.0f, 0.0f});
    holder->transform()->SetLocalScale({3.0f, 3.0f, 1.0f});
    Body falling = MakeBox({5.0f, 9.0f}, {0.5f, 0.5f});
    FixedSteps(t, 120);
    EXPECT_NEAR(falling.go->transform()->position().y, 5.0f + 1.5f + 0.25f + 0.015f, 0.01f);
}

}  // namespace

namespace {

// The values used are finite floats, so a check for infinity or NaN alone would let them through.
// An oversized scale leaves the box without a shape, and an extreme position or velocity must not
// reach the body as given.
TEST(ColliderTest, OutOfRangeScalesAndPositionsAreRefused) {
    TestScene t;
    MakeTile(0, 0);
    Body huge = MakeBox({0.0f, 3.0f}, {1.0f, 1.0f});
    huge.go->transform()->SetLocalScale({1.0e30f, 1.0e30f, 1.0f});
    FixedSteps(t, 3);
    EXPECT_EQ(huge.box->shapeCount(), 0);

    Body far = MakeBox({0.0f, 3.0f}, {1.0f, 1.0f});
    far.go->transform()->SetPosition({3.0e30f, 0.0f, 0.0f});
    far.rb->SetVelocity({1.0e30f, 0.0f});
    FixedSteps(t, 3);
    EXPECT_LT(std::fabs(far.rb->position().x), 1.0e4f);
    EXPECT_TRUE(std::isfinite(far.rb->velocity().x));
    // Shows the world still answers queries after those inputs: the tile's top at 0.5 is well
    // within 5 units below the ray's start at y = 2.
    EXPECT_TRUE(Physics2D::Raycast({0.0f, 2.0f}, Vector2::down(), 5.0f, far.rb));
}

}  // namespace

namespace {

TEST(ColliderTest, EdgeOutlinesStayTheirOwnWhenManyCollidersShareOrChangeThem) {
    TestScene t;
    // More distinct outlines than are ever shared, each set on two colliders.
    std::vector<std::pair<EdgeCollider2D*, EdgeCollider2D*>> pairs;
    for (int i = 0; i < 12; ++i) {
        // Half widths run from 0.5 to 3.25, so the twelve outlines all differ. The first equals
        // the default segment, which is checked again on a new collider at the end, after its
        // first user has changed.
        const float w = 0.5f + 0.25f * static_cast<float>(i);
        std::vector<Vector2> line{{-w, 0.0f}, {w, 0.0f}};
        auto* a = GameObject::Create("a")->AddComponent<EdgeCollider2D>();
        auto* b = GameObject::Create("b")->AddComponent<EdgeCollider2D>();
        ASSERT_TRUE(a->SetPoints(line));
        ASSERT_TRUE(b->SetPoints(line));
        pairs.emplace_back(a, b);
    }
    // Changing one of a pair leaves the other as it was.
    for (size_t i = 0; i < pairs.size(); ++i) {
        auto [a, b] = pairs[i];
        // A copy, not a reference, so it still holds the old points if changing the partner were
        // to alter b's outline.
        const std::vector<Vector2> before = b->points();
        ASSERT_TRUE(a->SetPoints(TileRing()));
        EXPECT_EQ(a->points(), TileRing()) << i;
        EXPECT_EQ(b->points(), before) << i;
        EXPECT_EQ(b->pointCount(), 2) << i;
    }
    // A new collider starts with the default segment whatever others hold.
    auto* fresh = GameObject::Create("fresh")->AddComponent<EdgeCollider2D>();
    EXPECT_EQ(fresh->points(), (std::vector<Vector2>{{-0.5f, 0.0f}, {0.5f, 0.0f}}));
    // A refused outline keeps the last good one.
    EXPECT_FALSE(fresh->SetPoints({{0.0f, 0.0f}}));
    // Two points make one edge, so the default segment is still in place after the refusal.
    EXPECT_EQ(fresh->edgeCount(), 1);
}

}  // namespace
