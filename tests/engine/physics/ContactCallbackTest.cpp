/*
 * Checks which contact and trigger callbacks reach listener components, in what order and with
 * which colliders. ContactLog records what it hears, so a test builds objects with the fixtures,
 * adds a log, runs fixed steps and then compares the recorded list with the full expected one,
 * which also catches extra events. Objects and listeners must exist before the steps that should
 * report them, since recording happens while FixedSteps runs. Later tests change the scene between
 * or during steps by disabling tiles, flipping a scale, or destroying objects inside a callback.
 */
#include <gtest/gtest.h>

#include <string>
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

// Enter and exit events go into three parallel vectors, so index i in each describes the same
// callback. Stays are kept out of them.
class ContactLog : public Component, public ContactListener2D {
public:
    void OnTriggerEnter2D(Collider2D* other) override { Add("trigger enter", other); }
    void OnTriggerStay2D(Collider2D* other) override {
        // Stays are counted instead of logged because their number depends on how long an overlap
        // lasts, which would make the event lists awkward to compare.
        ++stays;
        lastStayOther = other;
    }
    void OnTriggerExit2D(Collider2D* other) override { Add("trigger exit", other); }
    void OnCollisionEnter2D(const Collision2D& c) override {
        Add("collision enter", c.collider);
        enterNormal = c.normal;
        // In a Collision2D, collider is the other side and otherCollider is the listener's own, so
        // this must equal the collider on the listening body.
        enterOwn = c.otherCollider;
        enterRelativeVelocity = c.relativeVelocity;
    }
    void OnCollisionExit2D(const Collision2D& c) override { Add("collision exit", c.collider); }

    void Add(const char* what, Collider2D* other) {
        events.push_back(what);
        others.push_back(other);
        // The flag has to be sampled during the callback; once FixedSteps returns it no longer
        // tells which phase delivered the event.
        inFixedStep.push_back(Time::inFixedTimeStep);
    }

    std::vector<std::string> events;
    std::vector<Collider2D*> others;
    std::vector<bool> inFixedStep;
    int stays = 0;
    Collider2D* lastStayOther = nullptr;
    Vector2 enterNormal;
    Vector2 enterRelativeVelocity;
    Collider2D* enterOwn = nullptr;
};

TEST(ContactCallbackTest, FallingThroughATriggerReportsEnterAndExitOnceOnBothSides) {
    TestScene t;
    MakeTile(0, -10);
    GameObject* pickup = GameObject::Create("pickup");
    pickup->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    auto* zone = pickup->AddComponent<BoxCollider2D>();
    // The zone spans y 1 to 3. A box with half height 0.25 enters it at a centre height of about
    // 3.25 and leaves it below 0.75, long before it reaches the tile top at -9.5.
    zone->SetSize({2.0f, 2.0f});
    zone->SetIsTrigger(true);
    auto* zoneLog = pickup->AddComponent<ContactLog>();

    Body player = MakeBox({0.0f, 6.0f}, {0.5f, 0.5f});
    auto* playerLog = player.go->AddComponent<ContactLog>();
    FixedSteps(t, 200);

    std::vector<std::string> expected = {"trigger enter", "trigger exit", "collision enter"};
    EXPECT_EQ(playerLog->events, expected);
    EXPECT_EQ(playerLog->others[0], zone);
    EXPECT_EQ(playerLog->others[1], zone);
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"trigger enter", "trigger exit"}));
    EXPECT_EQ(zoneLog->others[0], player.box);
    // The overlap lasted several steps; each step after the enter reports a stay.
    EXPECT_GT(playerLog->stays, 2);
    // Both sides of one overlap must hear the same number of stays.
    EXPECT_EQ(playerLog->stays, zoneLog->stays);
    EXPECT_EQ(zoneLog->lastStayOther, player.box);
    // Delivered from the physics phase of a fixed step, on this (the main) thread.
    for (bool fixed : playerLog->inFixedStep)
        EXPECT_TRUE(fixed);
}

TEST(ContactCallbackTest, LandingOnATileOutlineIsOneCollisionWithAnUpwardNormal) {
    TestScene t;
    EdgeCollider2D* tile = MakeTile(0, 0);
    auto* tileLog = tile->gameObject()->AddComponent<ContactLog>();
    // Lands on the tile's corner region, touching its top and a side edge at once.
    Body body = MakeBox({0.45f, 3.0f}, {0.5f, 0.5f});
    auto* log = body.go->AddComponent<ContactLog>();
    FixedSteps(t, 100);
    // The box spans x 0.2 to 0.7 and so hangs over the tile's side at 0.5. Touching several edges
    // of one outline must still count as a single enter. ASSERT is used because the lines below
    // index into the list.
    ASSERT_EQ(log->events, (std::vector<std::string>{"collision enter"}));
    EXPECT_EQ(log->others[0], tile);
    EXPECT_EQ(log->enterOwn, body.box);
    EXPECT_NEAR(log->enterNormal.y, 1.0f, 1e-3f);
    EXPECT_GT(log->enterRelativeVelocity.y, 1.0f);  // the tile comes up at the falling body
    ASSERT_EQ(tileLog->events, (std::vector<std::string>{"collision enter"}));
    EXPECT_EQ(tileLog->others[0], body.box);

    // Switching a collider off ends its contacts without either object moving; the exit must
    // arrive by the next step and still name the disabled tile.
    tile->SetEnabled(false);
    FixedSteps(t, 1);
    EXPECT_EQ(log->events, (std::vector<std::string>{"collision enter", "collision exit"}));
    EXPECT_EQ(log->others[1], tile);
}

// Steps taken while only static tiles exist must leave every tile built,
// switched off or added meanwhile exactly as a body arriving later meets it.
TEST(ContactCallbackTest, TilesChangedWhileNoBodyExistedMeetALaterBodyAsBuilt) {
    TestScene t;
    EdgeCollider2D* kept = MakeTile(0, 0);
    EdgeCollider2D* removed = MakeTile(4, 0);
    // These steps run with static tiles and no body, so the changes that follow are made to a
    // world that has already been stepped.
    FixedSteps(t, 5);
    removed->SetEnabled(false);
    EdgeCollider2D* added = MakeTile(8, 0);
    FixedSteps(t, 5);

    struct Case {
        float x;
        EdgeCollider2D* tile;  // null: nothing below, the body falls through
    };
    const std::vector<Case> cases{{0.0f, kept}, {4.0f, nullptr}, {8.0f, added}};
    std::vector<Body> bodies;
    std::vector<ContactLog*> logs;
    for (const Case& c : cases) {
        bodies.push_back(MakeBox({c.x, 3.0f}, {0.5f, 0.5f}));
        logs.push_back(bodies.back().go->AddComponent<ContactLog>());
    }
    FixedSteps(t, 100);
    for (size_t i = 0; i < cases.size(); ++i) {
        // A landed box rests near 0.75, while 100 steps (2 s) of free fall from 3 cover almost 20
        // units, so the limits 0.5 and -1 separate the two outcomes clearly.
        const float y = bodies[i].go->transform()->position().y;
        if (cases[i].tile) {
            ASSERT_EQ(logs[i]->events, (std::vector<std::string>{"collision enter"})) << cases[i].x;
            EXPECT_EQ(logs[i]->others[0], cases[i].tile) << cases[i].x;
            EXPECT_GT(y, 0.5f) << cases[i].x;
        } else {
            EXPECT_TRUE(logs[i]->events.empty()) << cases[i].x;
            EXPECT_LT(y, -1.0f) << cases[i].x;
        }
    }
}

TEST(ContactCallbackTest, TurningAPlayerInsideATriggerDoesNotReEnterIt) {
    TestScene t;
    MakeTile(0, 0);
    auto* zone = GameObject::Create("zone")->AddComponent<BoxCollider2D>();
    zone->transform()->SetPosition({0.0f, 1.0f, 0.0f});
    zone->SetIsTrigger(true);
    Body player = MakeBox({0.0f, 1.2f}, {0.7f, 0.9f}, {0.0f, -0.04f});
    auto* log = player.go->AddComponent<ContactLog>();
    // The player starts inside the zone and its bottom is 0.21 above the tile, so the trigger
    // enter comes first and 30 steps are enough to land.
    FixedSteps(t, 30);
    // A negative x scale mirrors the collider, whose box has to follow. Contacts with both the
    // zone and the tile must survive that without an exit and a second enter.
    player.go->transform()->SetLocalScale({-1.0f, 1.0f, 0.0f});
    FixedSteps(t, 5);
    player.go->transform()->SetLocalScale({1.0f, 1.0f, 0.0f});
    FixedSteps(t, 5);
    EXPECT_EQ(log->events, (std::vector<std::string>{"trigger enter", "collision enter"}));
}

// Destroys the other side's object at once, as pickup code might.
class Collector : public Component, public ContactListener2D {
public:
    void OnTriggerEnter2D(Collider2D* other) override {
        ++collected;
        // Nothing may use other after this call, as its object is gone while the physics step is
        // still delivering callbacks.
        DestroyImmediate(other->gameObject());
    }
    int collected = 0;
};

TEST(ContactCallbackTest, DestroyingTheOtherSideInsideACallbackIsSafe) {
    TestScene t;
    std::vector<GameObject*> pickups;
    for (int i = 0; i < 3; ++i) {
        GameObject* go = GameObject::Create("Dropped");
        // The pickups sit at y 1.0, 1.1 and 1.2, so the falling player meets them in quick
        // succession and one may be destroyed while others are being reported.
        go->transform()->SetPosition({0.0f, 1.0f + static_cast<float>(i) * 0.1f, 0.0f});
        auto* c = go->AddComponent<BoxCollider2D>();
        c->SetIsTrigger(true);
        go->AddComponent<ContactLog>();
        pickups.push_back(go);
    }
    MakeTile(0, 0);
    Body player = MakeBox({0.0f, 3.0f}, {0.5f, 0.5f});
    auto* collector = player.go->AddComponent<Collector>();
    FixedSteps(t, 100);
    EXPECT_EQ(collector->collected, 3);
    // Tile top 0.5, plus half the box 0.25, plus the 0.015 resting gap: the triggers did not hold
    // the player up.
    EXPECT_NEAR(player.go->transform()->position().y, 0.5f + 0.25f + 0.015f, 0.01f);
}

TEST(ContactCallbackTest, ListenersOnTheBodyObjectHearChildColliders) {
    TestScene t;
    MakeTile(0, 0);
    GameObject* root = GameObject::Create("root");
    root->transform()->SetPosition({0.0f, 3.0f, 0.0f});
    root->AddComponent<Rigidbody2D>()->SetFreezeRotation(true);
    auto* log = root->AddComponent<ContactLog>();
    GameObject* feet = GameObject::Create("feet", root->transform());
    auto* box = feet->AddComponent<BoxCollider2D>();
    box->SetSize({0.5f, 0.5f});
    FixedSteps(t, 100);
    EXPECT_EQ(log->events, (std::vector<std::string>{"collision enter"}));
    // The log sits on the root with the Rigidbody2D, yet the own side of the collision is the
    // child's box.
    EXPECT_EQ(log->enterOwn, box);

    // A disabled listener hears nothing.
    log->SetEnabled(false);
    // Lifting the body breaks the contact and lets it land again, which would add an exit and an
    // enter if the disabled log still listened.
    root->transform()->SetPosition({0.0f, 3.0f, 0.0f});
    FixedSteps(t, 100);
    EXPECT_EQ(log->events.size(), 1u);
}

}  // namespace
