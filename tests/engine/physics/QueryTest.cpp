/*
 * Checks the questions game code can ask the physics world: raycasts, contact lists, point
 * overlaps and gravity. Each test places objects with the fixtures and runs fixed steps so that
 * they are simulated or settled, then queries and compares the answer with known geometry. A tile
 * at y 0 has its top at 0.5, which most of the expected points and distances come from.
 */
#include <gtest/gtest.h>

#include <array>

#include "PhysicsFixtures.h"

using namespace engine;
using tessera::test::Body;
using tessera::test::FixedSteps;
using tessera::test::MakeBox;
using tessera::test::MakeFloor;
using tessera::test::MakeTile;
using tessera::test::TestScene;

namespace {

TEST(QueryTest, GroundProbeFromInsideThePlayerFindsTheFloorNotThePlayer) {
    TestScene t;
    auto floor = MakeFloor(-2, 2);
    Body player = MakeBox({0.0f, 1.2f}, {0.7f, 0.9f}, {0.0f, -0.04f});
    FixedSteps(t, 60);
    Vector3 p = player.go->transform()->position();
    // The probe starts inside the player's box, a little above its bottom.
    for (float side : {-0.2f, 0.2f}) {
        // The box reaches 0.04 + 0.45 = 0.49 below the player's position and the probe starts
        // about 0.455 below it, so 0.035 above the bottom. With the resting gap of 0.015, the
        // floor is roughly 0.05 away, inside the probe length of 0.1.
        Vector2 origin{p.x + side, p.y - 1.0f / 2.2f};
        RaycastHit2D hit = Physics2D::Raycast(origin, Vector2::down(), 0.1f, player.rb);
        ASSERT_TRUE(hit) << side;
        // The floor starts at x -2, so index 2 is the tile at x 0, which lies under both probes.
        EXPECT_EQ(hit.collider, floor[2]) << side;
        EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(hit.distance, origin.y - 0.5f, 1e-4f);
        // Without the ignore it is the same: a ray leaving a box does not hit it.
        EXPECT_EQ(Physics2D::Raycast(origin, Vector2::down(), 0.1f).collider, floor[2]);
    }
    // Too short to reach the floor: nothing.
    EXPECT_FALSE(Physics2D::Raycast({p.x, p.y - 0.3f}, Vector2::down(), 0.1f, player.rb));
}

TEST(QueryTest, IgnoredBodyAndTriggersDoNotStopTheRay) {
    TestScene t;
    GameObject* tileObject = MakeTile(0, 0)->gameObject();
    Body other = MakeBox({0.0f, 3.0f}, {1.0f, 1.0f});
    other.rb->SetBodyType(RigidbodyType2D::Static);
    auto* trigger = GameObject::Create("pickup")->AddComponent<BoxCollider2D>();
    trigger->transform()->SetPosition({0.0f, 5.0f, 0.0f});
    trigger->SetIsTrigger(true);
    FixedSteps(t, 1);

    struct Case {
        // A body, an object or a collider can be named here; in this scene each of them takes the
        // same box out of the query.
        const Object* ignore;
        GameObject* expected;
    };
    const std::array<Case, 4> cases = {{
        {nullptr, other.go},
        {other.rb, tileObject},
        {other.go, tileObject},
        {other.box, tileObject},
    }};
    for (const Case& c : cases) {
        // From y 10 the ray meets the trigger at 5, then the box, then the tile. The direction has
        // length 2, so it need not be a unit vector.
        RaycastHit2D hit = Physics2D::Raycast({0.0f, 10.0f}, {0.0f, -2.0f}, 100.0f, c.ignore);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->gameObject(), c.expected);
    }
}

TEST(QueryTest, RayEdgeCases) {
    TestScene t;
    MakeTile(0, 0);
    FixedSteps(t, 1);
    // A zero direction, a zero length, a NaN origin and a ray pointing away must each return an
    // empty hit.
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 3.0f}, {0.0f, 0.0f}, 10.0f));
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 3.0f}, Vector2::down(), 0.0f));
    EXPECT_FALSE(Physics2D::Raycast({NAN, 3.0f}, Vector2::down(), 10.0f));
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 3.0f}, Vector2::up(), 10.0f));
    // An endless ray still finds it; an edge outline is hit from inside too.
    EXPECT_TRUE(Physics2D::Raycast({0.0f, 3.0f}, Vector2::down()));
    RaycastHit2D fromInside = Physics2D::Raycast({0.0f, 0.0f}, Vector2::right(), 1.0f);
    ASSERT_TRUE(fromInside);
    EXPECT_NEAR(fromInside.point.x, 0.5f, 1e-5f);
}

TEST(QueryTest, GetContactsReportsTheFloorUnderARestingBody) {
    TestScene t;
    auto floor = MakeFloor(-1, 1);
    Body body = MakeBox({0.0f, 1.5f}, {0.6f, 0.6f});
    FixedSteps(t, 80);
    std::array<ContactPoint2D, 16> contacts;
    // The return value says how many entries were filled, so the loop reads no further than n.
    int n = Physics2D::GetContacts(body.box, contacts);
    ASSERT_GE(n, 1);
    for (int i = 0; i < n; ++i) {
        // The body is 0.6 wide and centred on x 0, so it touches the middle tile alone.
        EXPECT_EQ(contacts[i].otherCollider, floor[1]);
        EXPECT_EQ(contacts[i].collider, body.box);
        EXPECT_NEAR(contacts[i].normal.y, 1.0f, 1e-4f);  // pushes the body up
        // The tolerance has to cover the small gap kept between resting shapes.
        EXPECT_NEAR(contacts[i].point.y, 0.5f, 0.02f);
    }
    // The tile sees the same contacts with the normal turned round.
    n = floor[1]->GetContacts(contacts);
    ASSERT_GE(n, 1);
    EXPECT_EQ(contacts[0].otherCollider, body.box);
    EXPECT_EQ(contacts[0].otherRigidbody, body.rb);
    EXPECT_NEAR(contacts[0].normal.y, -1.0f, 1e-4f);
    // The buffer bounds the answer.
    EXPECT_EQ(body.box->GetContacts(std::span<ContactPoint2D>(contacts.data(), 1)), 1);
    EXPECT_EQ(body.box->GetContacts({}), 0);
}

TEST(QueryTest, OverlapPointFindsSolidsOnly) {
    TestScene t;
    Body box = MakeBox({2.0f, 2.0f}, {1.0f, 1.0f});
    // There is no floor here; a static body stays at (2, 2) during the step.
    box.rb->SetBodyType(RigidbodyType2D::Static);
    auto* trigger = GameObject::Create("t")->AddComponent<BoxCollider2D>();
    trigger->transform()->SetPosition({5.0f, 5.0f, 0.0f});
    trigger->SetIsTrigger(true);
    FixedSteps(t, 1);
    EXPECT_EQ(Physics2D::OverlapPoint({2.2f, 1.8f}), box.box);
    EXPECT_EQ(Physics2D::OverlapPoint({3.0f, 3.0f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({5.0f, 5.0f}), nullptr);
    // The world query skips triggers, but asking the trigger itself still answers for its area.
    EXPECT_TRUE(trigger->OverlapPoint({5.0f, 5.0f}));
}

TEST(QueryTest, GravityCanBeReadAndChanged) {
    TestScene t;
    EXPECT_EQ(Physics2D::gravity(), Vector2(0.0f, -9.81f));
    Physics2D::SetGravity({0.0f, 0.0f});
    Body body = MakeBox({0.0f, 5.0f});
    FixedSteps(t, 10);
    // With no gravity and no starting velocity nothing may move the body, so the height is
    // compared without a tolerance.
    EXPECT_EQ(body.go->transform()->position().y, 5.0f);
}

}  // namespace
