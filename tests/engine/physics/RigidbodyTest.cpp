/*
 * Checks how bodies move: falling, resting, drag, body types, interpolation, materials, bounce,
 * friction and rotation. Tests set up a body through the fixtures, step the world and compare the
 * result with a hand-worked value or with a small reference loop that repeats the expected
 * integration. Many expected values rely on a fixed step of 0.02 s, so 50 steps are one second.
 * FixedSteps runs one fixed step per frame, while the interpolation tests use shorter frames so
 * that part of a step is left over. Bodies from MakeBox have frozen rotation and continuous
 * collision detection unless a test changes that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsFixtures.h"

using namespace engine;
using tessera::test::Body;
using tessera::test::FixedSteps;
using tessera::test::MakeBox;
using tessera::test::MakeFloor;
using tessera::test::MakeTile;
using tessera::test::TestScene;

namespace {

// Box2D keeps a skin of two polygon radii minus the linear slop between
// resting shapes: the box's bottom sits this far above the tile's top.
constexpr float kRestGap = 0.015f;

TEST(RigidbodyTest, BoxFallsOntoATileOutlineAndRestsOnItsTop) {
    TestScene t;
    MakeTile(0, 0);
    Body body = MakeBox({0.0f, 3.0f});
    FixedSteps(t, 150);  // 3 s: long enough to land and settle
    // MakeBox's default box is 0.9 high with no offset, so its bottom is 0.45 below the position.
    float bottom = body.go->transform()->position().y - 0.45f;
    EXPECT_NEAR(bottom, 0.5f + kRestGap, 0.004f);
    EXPECT_NEAR(body.rb->velocity().y, 0.0f, 1e-3f);

    // Held for much longer, it never creeps into the tile.
    FixedSteps(t, 500);
    EXPECT_NEAR(body.go->transform()->position().y - 0.45f, 0.5f + kRestGap, 0.004f);
    EXPECT_NEAR(body.go->transform()->position().x, 0.0f, 1e-4f);
}

TEST(RigidbodyTest, FastFallingBodyDoesNotTunnelThroughATile) {
    TestScene t;
    MakeTile(0, 0);
    Body body = MakeBox({0.0f, 40.0f}, {0.5f, 0.5f});
    body.rb->SetVelocity({0.0f, -60.0f});  // 1.2 units per step, more than the tile is thick
    FixedSteps(t, 200);
    // Ending above the tile's top means the body was caught. This depends on the continuous
    // detection mode MakeBox sets, as a single step can carry the box past the whole tile.
    EXPECT_GT(body.go->transform()->position().y, 0.5f);
}

struct FallCase {
    float gravityScale;
    float drag;
};

class FallTest : public ::testing::TestWithParam<FallCase> {};

// The fall follows v <- (v + g*s*dt) / (1 + drag*dt), then y <- y + v*dt, step by step.
TEST_P(FallTest, VelocityAndHeightFollowGravityScaleAndDrag) {
    const FallCase c = GetParam();
    TestScene t;
    // There is no floor, so contacts cannot disturb the comparison with the reference loop.
    Body body = MakeBox({0.0f, 100.0f});
    body.rb->SetGravityScale(c.gravityScale);
    body.rb->SetDrag(c.drag);
    const int steps = 50;
    FixedSteps(t, steps);

    double v = 0.0;
    double y = 100.0;
    const double dt = Time::fixedDeltaTime;
    for (int i = 0; i < steps; ++i) {
        // Velocity is updated before the height uses it, and the order matters. With scale 0.5 and
        // drag 1.5, the first step gives -0.0981 / 1.03, about -0.0952.
        v = (v + -9.81 * c.gravityScale * dt) / (1.0 + c.drag * dt);
        y += v * dt;
    }
    // The tolerance grows with speed because the simulation works in floats: at 19.6 units/s it is
    // about 0.003.
    EXPECT_NEAR(body.rb->velocity().y, v, 1e-3 + std::fabs(v) * 1e-4);
    EXPECT_NEAR(body.go->transform()->position().y, y, 2e-3);
    EXPECT_NEAR(body.rb->position().y, y, 2e-3);
}

// The last case has neither gravity nor drag, so the body must stay exactly where it was put.
INSTANTIATE_TEST_SUITE_P(ScalesAndDrags, FallTest,
                         ::testing::Values(FallCase{1.0f, 0.0f}, FallCase{2.0f, 0.0f}, FallCase{0.5f, 1.5f},
                                           FallCase{2.0f, 3.0f}, FallCase{0.0f, 0.0f}));

TEST(RigidbodyTest, DragSlowsAHorizontalGlideByTheDocumentedFactor) {
    TestScene t;
    Body body = MakeBox({0.0f, 0.0f});
    body.rb->SetGravityScale(0.0f);
    body.rb->SetDrag(3.0f);
    body.rb->SetVelocity({10.0f, 0.0f});
    FixedSteps(t, 10);
    // Each step divides the speed by 1 + 3 * 0.02 = 1.06, so ten steps leave 10 / 1.06^10, about
    // 5.58.
    double expected = 10.0 / std::pow(1.0 + 3.0 * Time::fixedDeltaTime, 10);
    EXPECT_NEAR(body.rb->velocity().x, expected, 1e-3);
}

TEST(RigidbodyTest, SwitchingToStaticAndBackKeepsTheBodyWhereItWas) {
    TestScene t;
    MakeFloor(-2, 2);
    Body body = MakeBox({0.0f, 5.0f});
    FixedSteps(t, 20);  // falling, in mid air
    Vector3 before = body.go->transform()->position();
    ASSERT_LT(before.y, 5.0f);

    body.rb->SetBodyType(RigidbodyType2D::Static);
    EXPECT_STREQ(ToString(body.rb->bodyType()), "Static");
    FixedSteps(t, 25);
    EXPECT_EQ(body.go->transform()->position(), before);
    EXPECT_EQ(body.rb->position(), Vector2(before));

    body.rb->SetBodyType(RigidbodyType2D::Dynamic);
    // Read before another step runs: the switch itself must neither move the body nor give back
    // its old falling speed.
    EXPECT_EQ(body.rb->position(), Vector2(before));
    EXPECT_EQ(body.rb->velocity(), Vector2(0.0f, 0.0f));
    FixedSteps(t, 1);
    // Falls again from rest: one step of gravity, not the speed it had before.
    EXPECT_NEAR(body.go->transform()->position().y, before.y - 9.81f * 0.02f * 0.02f, 1e-4f);
}

TEST(RigidbodyTest, StaticBodyFollowsTransformWritesAndDynamicBodyTeleports) {
    TestScene t;
    Body body = MakeBox({0.0f, 5.0f});
    body.rb->SetBodyType(RigidbodyType2D::Static);
    for (int i = 0; i < 10; ++i) {
        Vector3 p = body.go->transform()->position();
        body.go->transform()->SetPosition({p.x + 0.1f, p.y, 0.0f});
        // A frame of 1/60 s is shorter than a fixed step, so some of these frames run no physics
        // at all, and the body must still end at the last written position.
        t.Step(1, 1.0 / 60.0);
    }
    EXPECT_NEAR(body.rb->position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(body.go->transform()->position().x, 1.0f, 1e-4f);

    body.rb->SetBodyType(RigidbodyType2D::Dynamic);
    // On a dynamic body a transform write is a teleport: the next step starts from (7, 3) and adds
    // one step of gravity, about 0.004 down.
    body.go->transform()->SetPosition({7.0f, 3.0f, 0.0f});
    FixedSteps(t, 1);
    EXPECT_NEAR(body.rb->position().x, 7.0f, 1e-5f);
    EXPECT_NEAR(body.rb->position().y, 3.0f - 9.81f * 0.02f * 0.02f, 1e-4f);
}

TEST(RigidbodyTest, VelocityWrittenBeforeTheBodyExistsIsKept) {
    TestScene t;
    GameObject* parent = GameObject::Create("parent");
    // The inactive parent keeps the child inactive while its velocity and gravity scale are set,
    // so both have to be stored and applied on activation.
    parent->SetActive(false);
    GameObject* go = GameObject::Create("child", parent->transform());
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0.0f);
    rb->SetVelocity({2.0f, 0.0f});
    parent->SetActive(true);
    FixedSteps(t, 10);
    // Ten steps at 2 units/s are 0.2 s and 0.4 units, the full distance with no step lost.
    EXPECT_NEAR(go->transform()->position().x, 0.4f, 1e-4f);
}

struct InterpolationCase {
    RigidbodyInterpolation2D mode;
    float expectedShownX;  // after 3 frames of 0.01 s at 10 units/s: one step done, half way to the next
};

class InterpolationTest : public ::testing::TestWithParam<InterpolationCase> {};

TEST_P(InterpolationTest, DrawnPositionBetweenSteps) {
    TestScene t;
    Body body = MakeBox({0.0f, 0.0f});
    body.rb->SetGravityScale(0.0f);
    body.rb->SetInterpolation(GetParam().mode);
    body.rb->SetVelocity({10.0f, 0.0f});
    t.Step(3, 0.01);
    ASSERT_NEAR(body.rb->position().x, 0.2f, 1e-5f);  // the simulated pose is one step on
    // Three frames make 0.03 s: one step of 0.02 and 0.01 left over. Interpolation blends the
    // poses 0 and 0.2 at 0.01 / 0.02 and shows 0.1, while None shows the simulated 0.2.
    EXPECT_NEAR(body.go->transform()->position().x, GetParam().expectedShownX, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, InterpolationTest,
                         ::testing::Values(InterpolationCase{RigidbodyInterpolation2D::None, 0.2f},
                                           InterpolationCase{RigidbodyInterpolation2D::Interpolate, 0.1f}));

TEST(RigidbodyTest, InterpolationDoesNotUndoATeleport) {
    TestScene t;
    Body body = MakeBox({0.0f, 0.0f});
    body.rb->SetGravityScale(0.0f);
    body.rb->SetInterpolation(RigidbodyInterpolation2D::Interpolate);
    body.rb->SetVelocity({10.0f, 0.0f});
    t.Step(3, 0.01);
    body.go->transform()->SetPosition({-5.0f, 2.0f, 0.0f});
    // The 0.01 s left over from before plus 0.005 stays below a full step, so drawing alone must
    // not overwrite the new position.
    t.Step(1, 0.005);  // a frame with no fixed step
    EXPECT_EQ(body.go->transform()->position(), Vector3(-5.0f, 2.0f, 0.0f));
    t.Step(3, 0.01);
    // The 0.015 s carried over plus 0.03 makes two steps, so the body moves 0.4 from the teleport
    // target.
    EXPECT_NEAR(body.rb->position().x, -5.0f + 10.0f * 0.02f * 2, 1e-3f);
    EXPECT_NEAR(body.rb->position().y, 2.0f, 1e-5f);
}

TEST(RigidbodyTest, TurningAnInterpolatedBodyDoesNotPullItBackToItsDrawnPosition) {
    TestScene t;
    Body body = MakeBox({0.0f, 0.0f});
    body.rb->SetGravityScale(0.0f);
    body.rb->SetInterpolation(RigidbodyInterpolation2D::Interpolate);
    body.rb->SetVelocity({10.0f, 0.0f});
    t.Step(3, 0.01);  // simulated at 0.2, drawn half way back at 0.1
    ASSERT_NEAR(body.go->transform()->position().x, 0.1f, 1e-4f);
    // Turning round writes the scale only; the body keeps going from where it is simulated.
    body.go->transform()->SetLocalScale({-1.0f, 1.0f, 1.0f});
    t.Step(2, 0.01);
    // One more step takes the simulated 0.2 to 0.4. Had the scale write also copied the drawn 0.1
    // into the body, it would end at 0.3.
    EXPECT_NEAR(body.rb->position().x, 0.4f, 1e-4f);
    // A mirrored scale must still give a positive width.
    EXPECT_NEAR(body.box->bounds().width, 0.7f, 1e-3f);
}

TEST(RigidbodyTest, ModeNamesAreReadable) {
    EXPECT_STREQ(ToString(RigidbodyType2D::Dynamic), "Dynamic");
    EXPECT_STREQ(ToString(RigidbodyType2D::Kinematic), "Kinematic");
    EXPECT_STREQ(ToString(CollisionDetectionMode2D::Continuous), "Continuous");
    EXPECT_STREQ(ToString(CollisionDetectionMode2D::Discrete), "Discrete");
    EXPECT_STREQ(ToString(RigidbodyInterpolation2D::Interpolate), "Interpolate");
    EXPECT_STREQ(ToString(RigidbodyInterpolation2D::None), "None");
}

TEST(RigidbodyTest, NonFiniteInputIsIgnored) {
    TestScene t;
    Body body = MakeBox({1.0f, 2.0f});
    body.rb->SetGravityScale(0.0f);
    // One bad component rejects the whole write: the finite 1.0 for y is not applied either, as
    // the zero velocity below shows.
    body.rb->SetVelocity({NAN, 1.0f});
    body.rb->SetDrag(INFINITY);
    body.go->transform()->SetPosition({NAN, 0.0f, 0.0f});
    FixedSteps(t, 3);
    EXPECT_EQ(body.rb->position(), Vector2(1.0f, 2.0f));
    EXPECT_EQ(body.rb->velocity(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(body.rb->drag(), 0.0f);
    // The transform must also return to the last valid place, not just the body.
    EXPECT_EQ(body.go->transform()->position(), Vector3(1.0f, 2.0f, 0.0f));
}

}  // namespace

namespace {

TEST(RigidbodyTest, KinematicBodyMovesByItsVelocityAndPushesDynamicOnes) {
    TestScene t;
    Body mover = MakeBox({0.0f, 0.0f}, {1.0f, 1.0f});
    mover.rb->SetBodyType(RigidbodyType2D::Kinematic);
    mover.rb->SetVelocity({2.0f, 0.0f});
    Body crate = MakeBox({3.0f, 0.0f}, {1.0f, 1.0f});
    crate.rb->SetGravityScale(0.0f);
    FixedSteps(t, 100);  // 2 s at 2 units/s
    // The kinematic body covers its full 4 units although it meets the crate on the way, so
    // pushing does not slow it down.
    EXPECT_NEAR(mover.rb->position().x, 4.0f, 1e-4f);
    EXPECT_NEAR(mover.rb->position().y, 0.0f, 1e-6f);  // no gravity on a kinematic body
    // The mover's right side ends at 4.5 and the crate is half a unit from side to centre, so a
    // pushed crate is at about 5 or beyond.
    EXPECT_GT(crate.rb->position().x, 4.9f);           // pushed ahead of it
}

}  // namespace

namespace {

// Both heights are inclusive limits for the rebound, measured from the resting centre and not from
// the ground.
struct MaterialCase {
    float bounciness;
    float minReboundHeight;
    float maxReboundHeight;
};

class BounceTest : public ::testing::TestWithParam<MaterialCase> {};

// A box dropped 4 units onto a tile rises again as high as its bounciness lets it.
TEST_P(BounceTest, BouncinessOfTheSharedMaterialSetsTheRebound) {
    TestScene t;
    MakeTile(0, 0);
    Body body = MakeBox({0.0f, 4.75f}, {0.5f, 0.5f});
    // The material is set on the body here, not on its collider, and the box must still use it.
    body.rb->SetSharedMaterial(
        std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{0.4f, GetParam().bounciness}));
    float lowest = 100.0f;
    float reboundTop = 0.0f;
    bool landed = false;
    for (int i = 0; i < 150; ++i) {
        FixedSteps(t, 1);
        float y = body.rb->position().y;
        // Landing is taken as the first step, past the opening ones, at which the body no longer
        // moves down. From then on the highest centre is the rebound.
        if (!landed && i > 10 && body.rb->velocity().y >= -1e-3f) landed = true;
        if (!landed) lowest = std::min(lowest, y);
        if (landed) reboundTop = std::max(reboundTop, y);
    }
    float rebound = reboundTop - 0.75f;  // above the resting height
    EXPECT_GE(rebound, GetParam().minReboundHeight);
    EXPECT_LE(rebound, GetParam().maxReboundHeight);
}

// Rebound height goes with the square of the bounciness: 0.5 returns half the speed and so 0.25 *
// 4 = 1 unit, and 1.0 returns nearly all 4. The ranges leave room for the size of a step.
INSTANTIATE_TEST_SUITE_P(Bounciness, BounceTest,
                         ::testing::Values(MaterialCase{0.0f, 0.0f, 0.05f}, MaterialCase{0.5f, 0.7f, 1.3f},
                                           MaterialCase{1.0f, 3.5f, 4.2f}));

TEST(RigidbodyTest, FrictionOfTheSharedMaterialStopsASlidingBox) {
    std::vector<float> slid;
    for (float friction : {0.0f, 0.4f}) {
        TestScene t;
        tessera::test::MakeFloor(-2, 30);
        Body body = MakeBox({0.0f, 0.8f}, {0.5f, 0.5f});
        body.box->SetSharedMaterial(std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{friction, 0.0f}));
        // The box starts slightly above the floor; it settles first so that landing does not
        // affect the slide.
        FixedSteps(t, 30);
        body.rb->SetVelocity({5.0f, 0.0f});
        FixedSteps(t, 100);
        slid.push_back(body.rb->position().x);
    }
    // The tiles are given no material, so zero friction on the box alone must be enough to remove
    // it from the pair.
    EXPECT_NEAR(slid[0], 10.0f, 0.1f);  // no friction: 5 units/s for 2 s
    // Friction 0.4 on 0.4 gives 0.4 * 9.81 of deceleration: about 3.2 units to a stop.
    EXPECT_NEAR(slid[1], 25.0f / (2.0f * 0.4f * 9.81f), 0.2f);
}

TEST(RigidbodyTest, AngularDragAndFrozenRotation) {
    TestScene t;
    Body spinning = MakeBox({0.0f, 0.0f}, {1.0f, 1.0f});
    // MakeBox freezes rotation, so the spinning body has to undo that; the other one keeps it for
    // contrast.
    spinning.rb->SetFreezeRotation(false);
    spinning.rb->SetGravityScale(0.0f);
    spinning.rb->SetAngularDrag(2.0f);
    spinning.rb->SetAngularVelocity(90.0f);
    Body frozen = MakeBox({5.0f, 0.0f}, {1.0f, 1.0f});
    frozen.rb->SetGravityScale(0.0f);
    frozen.rb->SetAngularVelocity(90.0f);
    FixedSteps(t, 25);
    double w = 90.0;
    double angle = 0.0;
    for (int i = 0; i < 25; ++i) {
        // Angular drag works like linear drag, in degrees per second: the first step gives 90 /
        // 1.04, about 86.5, and adds 1.73 degrees. After 25 steps the speed is near 33.8 and the
        // angle near 28.1.
        w /= 1.0 + 2.0 * Time::fixedDeltaTime;
        angle += w * Time::fixedDeltaTime;
    }
    EXPECT_NEAR(spinning.rb->angularVelocity(), w, 0.01);
    EXPECT_NEAR(spinning.go->transform()->eulerZ(), angle, 0.05);
    // A frozen body must drop the spin it was given, not merely hold its angle.
    EXPECT_EQ(frozen.rb->angularVelocity(), 0.0f);
    EXPECT_EQ(frozen.go->transform()->eulerZ(), 0.0f);
}

TEST(RigidbodyTest, RotatedStaticColliderIsARamp) {
    TestScene t;
    // The ramp has no Rigidbody2D, so its collider is static and takes its slope from the
    // transform.
    auto* ramp = GameObject::Create("ramp")->AddComponent<BoxCollider2D>();
    ramp->SetSize({20.0f, 0.5f});
    ramp->transform()->SetEulerZ(-30.0f);  // falls away to the right
    Body body = MakeBox({-3.0f, 3.0f}, {0.5f, 0.5f});
    // Without friction the box is certain to slide on a 30 degree slope.
    body.box->SetSharedMaterial(std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{0.0f, 0.0f}));
    FixedSteps(t, 100);
    Vector2 p = body.rb->position();
    EXPECT_GT(p.x, 0.0f);  // slid down the slope
    // Still on the slope: an upright box touches it with its upper bottom corner,
    // so its centre stands 0.25 * (1 + tan 30) above the surface, plus the skin.
    float tan30 = std::tan(30.0f * 3.14159265f / 180.0f);
    // The ramp's top face lies 0.25 from its centre line measured at right angles, which is 0.25 /
    // cos 30, about 0.289, measured straight up. The surface then drops by tan 30 for each unit to
    // the right.
    float surfaceY = -tan30 * p.x + 0.25f / std::cos(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(p.y - surfaceY, 0.25f * (1.0f + tan30), 0.03f);
}

}  // namespace
