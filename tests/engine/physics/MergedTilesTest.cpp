#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "PhysicsFixtures.h"
#include "engine/physics/ContactListener2D.h"

using namespace engine;
using tessera::test::Body;
using tessera::test::FixedSteps;
using tessera::test::MakeBox;
using tessera::test::MakeTile;
using tessera::test::TestScene;

namespace {

// A tile whose buried sides the world may drop.
EdgeCollider2D* MergedTile(int x, int y, bool solid = true) {
    EdgeCollider2D* tile = MakeTile(x, y, solid);
    tile->SetMergesWithNeighbours(true);
    return tile;
}

// Tiles of every point of the rectangle from (x0, y0) to (x1, y1).
std::vector<EdgeCollider2D*> Block(int x0, int y0, int x1, int y1, bool merged) {
    std::vector<EdgeCollider2D*> tiles;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            tiles.push_back(merged ? MergedTile(x, y) : MakeTile(x, y));
    }
    return tiles;
}

// Holds a horizontal speed each fixed step, as the movement controller does.
class Pusher : public Component {
public:
    float speed = 0.0f;
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody2D>();
        rb->SetVelocity({speed, rb->velocity().y});
    }
};

// Collision enters and exits of the body, by step and by the tile's place.
class TileContacts : public Component, public ContactListener2D {
public:
    int step = 0;
    std::vector<std::string> events;
    void OnCollisionEnter2D(const Collision2D& c) override { Add("enter", c); }
    void OnCollisionExit2D(const Collision2D& c) override { Add("exit", c); }
    void Add(const char* what, const Collision2D& c) {
        Vector3 p = c.collider->transform()->position();
        events.push_back(std::to_string(step) + " " + what + " " + std::to_string(static_cast<int>(p.x)) +
                         "," + std::to_string(static_cast<int>(p.y)));
    }
};

struct Course {
    const char* name;
    Vector2 start;
    float speed;
    int steps;
};

// Ground three tiles deep with a step up and a pit, crossed by a player-like box.
struct Outcome {
    std::vector<Vector2> path;
    std::vector<std::string> contacts;
};

Outcome RunCourse(const Course& c, bool merged) {
    TestScene t;
    Block(-20, -2, 20, 0, merged);
    Block(8, 1, 12, 1, merged);
    // A pit two tiles wide and one deep at x = -8, -7.
    for (EdgeCollider2D* tile : FindObjectsOfType<EdgeCollider2D>(true)) {
        Vector3 p = tile->transform()->position();
        if (p.y == 0.0f && (p.x == -8.0f || p.x == -7.0f)) tile->SetEnabled(false);
    }
    Body box = MakeBox(c.start, {0.7f, 0.9f}, {0.0f, -0.04f});
    box.rb->SetGravityScale(2.0f);
    auto* pusher = box.go->AddComponent<Pusher>();
    pusher->speed = c.speed;
    auto* log = box.go->AddComponent<TileContacts>();
    Outcome out;
    for (int i = 0; i < c.steps; ++i) {
        log->step = i;
        FixedSteps(t, 1);
        out.path.push_back(box.rb->position());
    }
    out.contacts = log->events;
    return out;
}

TEST(MergedTilesTest, BodiesRestAndSlideOnMergedTilesExactlyAsOnSingleOnes) {
    const Course courses[] = {
        {"drops and rests", {0.3f, 3.0f}, 0.0f, 120},
        {"slides right into the step", {0.0f, 1.2f}, 4.5f, 150},
        {"slides left into the pit", {0.0f, 1.2f}, -4.5f, 150},
        {"lands on the step", {10.0f, 4.0f}, 1.0f, 120},
    };
    for (const Course& c : courses) {
        const Outcome singleRun = RunCourse(c, false);
        const Outcome mergedRun = RunCourse(c, true);
        const std::vector<Vector2>& single = singleRun.path;
        const std::vector<Vector2>& merged = mergedRun.path;
        EXPECT_EQ(mergedRun.contacts, singleRun.contacts) << c.name;
        EXPECT_FALSE(mergedRun.contacts.empty()) << c.name;
        ASSERT_EQ(single.size(), merged.size());
        for (size_t i = 0; i < single.size(); ++i) {
            ASSERT_NEAR(merged[i].x, single[i].x, 1e-5f) << c.name << " at step " << i;
            ASSERT_NEAR(merged[i].y, single[i].y, 1e-5f) << c.name << " at step " << i;
        }
    }
    // The courses do what their names say, so the comparison covers them.
    EXPECT_NEAR(RunCourse(courses[0], true).path.back().y, 0.5f + 0.45f + 0.04f, 0.02f);
    EXPECT_LT(RunCourse(courses[1], true).path.back().x, 8.0f);  // stopped by the step's side
    const Vector2 inPit =
        RunCourse(courses[2], true).path.back();  // walked into the pit, held by its far wall
    EXPECT_GT(inPit.x, -8.5f);
    EXPECT_LT(inPit.y, 0.5f);
    EXPECT_NEAR(RunCourse(courses[3], true).path.back().y, 1.5f + 0.45f + 0.04f, 0.02f);
}

TEST(MergedTilesTest, OnlyTheSidesFacingNoNeighbourAreSimulated) {
    TestScene t;
    // A 3 x 2 block: corners show two sides, the middle ones three.
    std::vector<EdgeCollider2D*> tiles = Block(0, 0, 2, 1, true);
    FixedSteps(t, 1);
    const int expected[] = {2, 1, 2, 2, 1, 2};
    for (size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(tiles[i]->shapeCount(), expected[i]) << i;

    // Each collider still answers for its whole tile.
    for (EdgeCollider2D* tile : tiles) {
        Vector3 p = tile->transform()->position();
        Rect b = tile->bounds();
        EXPECT_NEAR(b.x, p.x - 0.5f, 1e-5f);
        EXPECT_NEAR(b.y, p.y - 0.5f, 1e-5f);
        EXPECT_NEAR(b.width, 1.0f, 1e-5f);
        EXPECT_NEAR(b.height, 1.0f, 1e-5f);
        EXPECT_EQ(tile->points(), tessera::test::TileRing());
        EXPECT_TRUE(tile->enabled());
    }

    // Rays name the tile they reach, from above and from the side.
    RaycastHit2D down = Physics2D::Raycast({1.2f, 5.0f}, Vector2::down());
    ASSERT_TRUE(down);
    EXPECT_EQ(down.collider, tiles[4]);
    EXPECT_NEAR(down.point.y, 1.5f, 1e-4f);
    RaycastHit2D side = Physics2D::Raycast({-3.0f, 0.1f}, Vector2::right());
    ASSERT_TRUE(side);
    EXPECT_EQ(side.collider, tiles[0]);
    EXPECT_NEAR(side.point.x, -0.5f, 1e-4f);

    // Tiles that do not merge, or are not on a tile's place, keep every side.
    EdgeCollider2D* plain = MakeTile(3, 0);
    EdgeCollider2D* shifted = MergedTile(0, 3);
    shifted->transform()->SetPosition({0.0f, 2.5f, 0.0f});
    FixedSteps(t, 1);
    EXPECT_EQ(plain->shapeCount(), 4);
    EXPECT_EQ(shifted->shapeCount(), 4);
    EXPECT_EQ(tiles[2]->shapeCount(), 2);  // a plain neighbour does not cover a side
    EXPECT_EQ(tiles[3]->shapeCount(), 2);
}

TEST(MergedTilesTest, RemovingOneTileOfARunOpensAHole) {
    TestScene t;
    std::vector<EdgeCollider2D*> run;
    for (int x = -3; x <= 3; ++x)
        run.push_back(MergedTile(x, 0));
    Body body = MakeBox({0.0f, 2.0f}, {0.6f, 0.6f});
    FixedSteps(t, 100);
    ASSERT_NEAR(body.go->transform()->position().y, 0.5f + 0.3f, 0.03f);
    EXPECT_EQ(run[3]->shapeCount(), 2);  // top and bottom only

    run[3]->SetEnabled(false);
    FixedSteps(t, 100);
    EXPECT_LT(body.go->transform()->position().y, -3.0f);  // fell through the gap
    // The gap's walls are back on both neighbours.
    EXPECT_EQ(run[2]->shapeCount(), 3);
    EXPECT_EQ(run[4]->shapeCount(), 3);

    // Filling it again closes it, for a body dropped onto it.
    run[3]->SetEnabled(true);
    body.go->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    body.rb->SetVelocity({});
    FixedSteps(t, 100);
    EXPECT_NEAR(body.go->transform()->position().y, 0.5f + 0.3f, 0.03f);
    EXPECT_EQ(run[2]->shapeCount(), 2);

    // Destroying a tile and deactivating its object open it the same way.
    for (bool destroy : {true, false}) {
        Body other = MakeBox({destroy ? -2.0f : 2.0f, 2.0f}, {0.6f, 0.6f});
        FixedSteps(t, 60);
        ASSERT_NEAR(other.go->transform()->position().y, 0.5f + 0.3f, 0.03f) << destroy;
        GameObject* tile = run[destroy ? 1 : 5]->gameObject();
        if (destroy) {
            Destroy(tile);
        } else {
            tile->SetActive(false);
        }
        FixedSteps(t, 100);
        EXPECT_LT(other.go->transform()->position().y, -3.0f) << destroy;
    }
}

TEST(MergedTilesTest, MovedStaticTilesReshapeTheirOldAndNewNeighbours) {
    TestScene t;
    EdgeCollider2D* left = MergedTile(0, 0);
    EdgeCollider2D* right = MergedTile(1, 0);
    EdgeCollider2D* far = MergedTile(6, 0);
    FixedSteps(t, 1);
    ASSERT_EQ(left->shapeCount(), 3);
    ASSERT_EQ(far->shapeCount(), 4);

    // Moved through its parent: no one scans statics, so the move must be reported.
    GameObject* holder = GameObject::Create("holder");
    right->transform()->SetParent(holder->transform(), true);
    holder->transform()->SetPosition({4.0f, 0.0f, 0.0f});
    FixedSteps(t, 1);
    EXPECT_EQ(left->shapeCount(), 4);
    EXPECT_EQ(far->shapeCount(), 3);
    EXPECT_EQ(right->shapeCount(), 3);
    for (auto [x, tile] : {std::pair{5.0f, right}, std::pair{6.0f, far}}) {
        RaycastHit2D hit = Physics2D::Raycast({x, 3.0f}, Vector2::down());
        ASSERT_TRUE(hit) << x;
        EXPECT_EQ(hit.collider, tile) << x;
    }
    EXPECT_EQ(Physics2D::Raycast({1.0f, 3.0f}, Vector2::down(), 2.0f).collider, nullptr);

    // A second collider on a taken point stays whole and leaves the first alone.
    EdgeCollider2D* twin = MergedTile(0, 0);
    FixedSteps(t, 1);
    EXPECT_EQ(twin->shapeCount(), 4);
    EXPECT_EQ(left->shapeCount(), 4);
}

}  // namespace
