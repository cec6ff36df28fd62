/*
 * Checks how the local player moves, what its movement sends, and what it sets off around it.
 * Physics tests place the player in small worlds and read its body, either after scene steps or
 * right after calling the movement component directly. Wire tests compare what the peer received
 * before and after a key is held: positions come as datagrams, turns and animations as frames. The
 * remaining tests use noclip or a plain walk to check trails, sign bars and dropped items against
 * what the fixture's services recorded.
 */
#include <algorithm>
#include <cmath>

#include "PlayersFixture.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "players/MovementManager.h"
#include "ui/UIController.h"

namespace tessera::test {

// Queues a key change that the next scene step reads. A pressed key stays held until its release
// is queued, so each press here is paired with one.
inline void Key(engine::KeyCode key, bool down) {
    engine::InputEvent e;
    e.type = down ? engine::InputEvent::Type::KeyDown : engine::InputEvent::Type::KeyUp;
    e.key = key;
    engine::Input::QueueEvent(e);
}

namespace {

class Movement : public PlayersFixture {
protected:
    // Spawns the player through a spawn message and keeps it in `me`, which `Body` relies on.
    // Returns null if no player appeared, so callers assert on the result first. Worn items are
    // given as ids that each follow a colon.
    MovementManager* SpawnLocal(engine::Vector2 at, std::string costumes = ":") {
        Spawn s;
        s.id = kLocal;
        s.username = "me";
        s.position = at;
        s.costumes = std::move(costumes);
        SpawnMessage(s);
        scene.Step(1, 0.0);
        me = Players::Local();
        return me ? me->GetComponent<MovementManager>() : nullptr;
    }
    engine::Rigidbody2D* Body() const { return me->GetComponent<engine::Rigidbody2D>(); }
    PlayerManager* me = nullptr;
};

TEST_F(Movement, AirJumpsFollowTheWornWings) {
    struct Case {
        const char* costumes;
        int airJumps;
    };
    const Case cases[] = {{":399", 9}, {":400", 1}, {":", 0}};
    BuildWorld(20, 20);
    for (const Case& c : cases) {
        MovementManager* mm = SpawnLocal({5.0f, 10.0f}, c.costumes);
        ASSERT_NE(mm, nullptr) << c.costumes;
        engine::Rigidbody2D* body = Body();
        auto attempt = [&] {
            // Clearing the speed first makes a refused jump read as 0 instead of the 10 left by
            // the jump before.
            body->SetVelocity({0.0f, 0.0f});
            mm->Jump();
            return body->velocity().y;
        };
        // The flag is set by hand, and no scene step runs before the jumps, so the ground check
        // cannot overwrite it.
        mm->isGrounded = true;
        EXPECT_FLOAT_EQ(attempt(), 10.0f) << c.costumes;
        mm->isGrounded = false;
        int airJumps = 0;
        // The cap ends the loop if the jumps never run out. With item 400 the first try gives 10
        // and counts, the second gives 0 and stops, leaving one.
        while (airJumps < 50 && attempt() == 10.0f)
            ++airJumps;
        EXPECT_EQ(airJumps, c.airJumps) << c.costumes;
        // A ground jump gives them back.
        mm->isGrounded = true;
        attempt();
        mm->isGrounded = false;
        EXPECT_EQ(attempt() == 10.0f, c.airJumps > 0) << c.costumes;
        // The next case spawns the same player id with other wings, so this one has to be gone
        // first.
        Players::DestroyAll();
        scene.Step(1, 0.0);
    }
}

TEST_F(Movement, SwimStrokesSetTheUpwardSpeedAndCountNoJumps) {
    BuildWorld(20, 20);
    MovementManager* mm = SpawnLocal({5.0f, 10.0f}, ":399");
    ASSERT_NE(mm, nullptr);
    mm->waterPhysics = true;
    mm->jumpCount = 3;
    for (int i = 0; i < 4; ++i) {
        // A stroke replaces the vertical speed and leaves the sideways one: from (1, -2) it gives
        // (1, 8). Added to the old speed it would give 6.
        Body()->SetVelocity({1.0f, -2.0f});
        mm->Jump();
        EXPECT_FLOAT_EQ(Body()->velocity().y, 8.0f);
        EXPECT_FLOAT_EQ(Body()->velocity().x, 1.0f);
    }
    EXPECT_EQ(mm->jumpCount, 3);
}

TEST_F(Movement, WaterUnderTheFeetSlowsTheBody) {
    BuildWorld(20, 20);
    // A water column from y = 0 to 7, so the player at y = 6 has it around and under its feet.
    for (int y = 0; y < 8; ++y)
        wm->EditBlockData(item::water, 0, 0, {5.0f, static_cast<float>(y)}, true, 0);
    MovementManager* mm = SpawnLocal({5.0f, 6.0f});
    ASSERT_NE(mm, nullptr);
    scene.Step(1, 0.02);
    EXPECT_TRUE(mm->waterPhysics);
    EXPECT_FLOAT_EQ(Body()->gravityScale(), 0.5f);
    EXPECT_FLOAT_EQ(Body()->drag(), 1.5f);
    // Far from the column, one step must be enough to bring the normal gravity back.
    me->transform()->SetPosition({12.0f, 15.0f, 0.0f});
    scene.Step(1, 0.02);
    EXPECT_FALSE(mm->waterPhysics);
    EXPECT_FLOAT_EQ(Body()->gravityScale(), 2.0f);
}

TEST_F(Movement, AFallSettlesAtFifteenUnitsPerSecond) {
    // The world is tall enough that the fall never ends during the test: four seconds at about 15
    // units a second take some 60 of the 390 units.
    BuildWorld(10, 400);
    ASSERT_NE(SpawnLocal({5.0f, 390.0f}), nullptr);
    // With gravity at 9.81 × 2 a body reaches 15 units a second after about 0.76 s, so after three
    // seconds the fall is steady.
    scene.RunFor(3.0, 0.02);
    const float before = Body()->position().y;
    scene.RunFor(1.0, 0.02);
    const float fell = before - Body()->position().y;
    // Each step starts from −15; the step's own gravity adds at most g × 2 × dt.
    EXPECT_GT(fell, 14.9f);
    EXPECT_LT(fell, 15.0f + 9.81f * 2.0f * 0.02f + 0.01f);
    EXPECT_GT(Body()->position().y, 10.0f);
}

TEST_F(Movement, HoldingADirectionIntoAWallNeverHoldsThePlayerUpInTheAir) {
    BuildWorld(20, 20);
    for (int x = 0; x < 20; ++x)
        wm->EditBlockData(item::block, 100, 0, {static_cast<float>(x), 3.0f}, true, 0);
    // The wall stands in column 8 from the floor up to y = 13, so its left face is at x = 7.5 all
    // the way down the fall.
    for (int y = 4; y < 14; ++y)
        wm->EditBlockData(item::block, 100, 0, {8.0f, static_cast<float>(y)}, true, 0);
    // Right beside the wall, 6 units above the floor.
    MovementManager* mm = SpawnLocal({7.2f, 10.5f});
    ASSERT_NE(mm, nullptr);
    Key(engine::KeyCode::D, true);
    // Falling freely from here takes under a second; two leave ample time unless friction against
    // the wall holds the player up.
    scene.RunFor(2.0, 0.02);
    const float y = Body()->position().y;
    Key(engine::KeyCode::D, false);
    scene.Step(1, 0.02);
    // Down on the floor (its top is 3.5) against the wall's face.
    EXPECT_LT(y, 4.2f);
    EXPECT_TRUE(mm->isGrounded);
    EXPECT_GT(Body()->position().x, 7.0f);
}

TEST_F(Movement, APlatformIsSolidOnlyWhileTheFeetAreAtMost005BelowItsTop) {
    BuildWorld(20, 20);
    wm->EditBlockData(item::platform, 100, 0, {5.0f, 4.0f}, true, 0);
    WorldManager::Block* platform = wm->GetBlock(0, 5, 4);
    ASSERT_TRUE(platform && platform->collider);
    MovementManager* mm = SpawnLocal({5.0f, 8.0f});
    ASSERT_NE(mm, nullptr);
    struct Case {
        float belowTop;
        bool solid;
    };
    for (const Case& c : {Case{0.04f, true}, Case{0.06f, false}, Case{-0.5f, true}, Case{1.0f, false}}) {
        // The box's bottom is 0.04 + 0.475 below the player's centre.
        const float feet = 4.5f - c.belowTop;
        // The body's centre is set from the wanted height of the feet. For 0.04 below the top the
        // feet are at 4.46 and the centre at 4.975; for -0.5 the feet are at 5.0, above the
        // platform.
        Body()->SetPosition({5.0f, feet + 0.515f});
        // The new position must reach physics before the platforms are updated. No scene step
        // runs, so gravity cannot shift the feet between placing and checking.
        engine::Physics2D::SyncTransforms();
        mm->UpdatePlatforms();
        EXPECT_EQ(platform->collider->enabled(), c.solid) << c.belowTop;
    }
}

}  // namespace
}  // namespace tessera::test

#include "WireFixture.h"

namespace tessera::test {
namespace {

// Movement tests that read what the client sent. The player is dropped from a little above the
// floor and given 1.5 s to land, so that the landing is over before a test takes its counts.
class MovementWire : public WireFixture {
protected:
    // The local player standing on a floor of dirt at y = 3.
    MovementManager* StandOnFloor() {
        BuildWorld(30, 20);
        for (int x = 0; x < 30; ++x)
            wm->EditBlockData(item::block, 100, 0, {static_cast<float>(x), 3.0f}, true, 0);
        Spawn s;
        s.id = kLocal;
        s.username = "me";
        s.position = {10.0f, 4.6f};
        SpawnMessage(s);
        scene.RunFor(1.5, 1.0 / 60.0);
        PlayerManager* me = Players::Local();
        return me ? me->GetComponent<MovementManager>() : nullptr;
    }
};

TEST_F(MovementWire, StandingSendsNothingWalkingSendsAPositionEachFrameAndTurningOneSize) {
    MovementManager* mm = StandOnFloor();
    ASSERT_NE(mm, nullptr);
    ASSERT_TRUE(mm->isGrounded);
    Flush();
    // Positions are counted in datagrams and the other messages in frames, so each needs its own
    // starting mark.
    size_t datagrams = peer.Datagrams().size(), frames = peer.Frames().size();
    scene.Step(30, 1.0 / 60.0);
    Flush();
    EXPECT_TRUE(MovesSince(datagrams).empty());
    EXPECT_TRUE(FramesOf(ClientPackets::playerSize, frames).empty());
    EXPECT_TRUE(FramesOf(ClientPackets::changeAnimation, frames).empty());

    datagrams = peer.Datagrams().size();
    frames = peer.Frames().size();
    Key(engine::KeyCode::D, true);
    scene.Step(10, 1.0 / 60.0);
    Key(engine::KeyCode::D, false);
    Flush();
    // The first frame only starts the walk; the body moves from the step after.
    const size_t moves = MovesSince(datagrams).size();
    EXPECT_GE(moves, 9u);
    EXPECT_LE(moves, 10u);
    EXPECT_TRUE(FramesOf(ClientPackets::playerSize, frames).empty());  // already facing right
    auto animations = FramesOf(ClientPackets::changeAnimation, frames);
    ASSERT_FALSE(animations.empty());
    EXPECT_EQ(IdOf(animations[0], 4), 1);  // walking

    frames = peer.Frames().size();
    Key(engine::KeyCode::A, true);
    scene.Step(5, 1.0 / 60.0);
    Key(engine::KeyCode::A, false);
    scene.Step(5, 1.0 / 60.0);
    Flush();
    auto sizes = FramesOf(ClientPackets::playerSize, frames);
    // Five frames of walking left must send one size, at the turn, and not one per frame. Its x of
    // -1 is the left-facing scale.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_FLOAT_EQ(FloatAt(sizes[0], 4), -1.0f);
}

TEST_F(MovementWire, AnOpenChatKeepsADFromMovingThePlayerButTheWalkAnimationStillStarts) {
    // Made before the player, as in the game, so the on-screen buttons' move
    // runs before the controller's step.
    auto* ui = engine::GameObject::Create("Canvas")->AddComponent<UIController>();
    MovementManager* mm = StandOnFloor();
    ASSERT_NE(mm, nullptr);
    ASSERT_TRUE(mm->isGrounded);
    // Set after the player has landed, so only the key presses below are affected by it.
    ui->isChatOn = true;
    const float x = Players::Local()->transform()->position().x;
    Flush();
    const size_t datagrams = peer.Datagrams().size(), frames = peer.Frames().size();
    for (engine::KeyCode key : {engine::KeyCode::D, engine::KeyCode::A}) {
        Key(key, true);
        scene.Step(10, 1.0 / 60.0);
        Key(key, false);
        scene.Step(2, 1.0 / 60.0);
    }
    Flush();
    EXPECT_FLOAT_EQ(Players::Local()->transform()->position().x, x);
    EXPECT_TRUE(MovesSince(datagrams).empty());
    EXPECT_TRUE(FramesOf(ClientPackets::playerSize, frames).empty());  // no turn either
    auto animations = FramesOf(ClientPackets::changeAnimation, frames);
    ASSERT_FALSE(animations.empty());
    EXPECT_EQ(IdOf(animations[0], 4), 1);  // walking

    // Closed again, the same key walks.
    ui->isChatOn = false;
    Key(engine::KeyCode::D, true);
    scene.Step(10, 1.0 / 60.0);
    Key(engine::KeyCode::D, false);
    Flush();
    // Ten frames at 4.5 units a second cover at most 0.75, so 0.3 leaves room for the start of the
    // walk while still ruling out a standing player.
    EXPECT_GT(Players::Local()->transform()->position().x, x + 0.3f);
}

}  // namespace
}  // namespace tessera::test

#include "engine/ui/Text.h"

namespace tessera::test {
namespace {

class MovementExtras : public PlayersFixture {
protected:
    // With noclip on, the player stays where it is put, so a test can choose its tile without a
    // floor under it.
    void NoclipLocal(engine::Vector2 at, const std::string& costumes = ":") {
        Spawn s;
        s.id = kLocal;
        s.position = at;
        s.costumes = costumes;
        SpawnMessage(s);
        scene.Step(1, 0.0);
        Packet noclip = Message([](Packet& m) {
            m.Write(static_cast<int32_t>(kLocal));
            m.Write(int32_t{0});
            m.Write(true);
        });
        ClientHandle::SetStatus(noclip);
    }
    // Counts the recorded trails of one item that were spawned moving, or standing, as `moving`
    // says.
    size_t Trails(int item, bool moving) const {
        return static_cast<size_t>(
            std::count(services.trails.begin(), services.trails.end(), std::make_pair(item, moving)));
    }
};

TEST_F(MovementExtras, OnlyTheFirstDueTrailSpawnsWhileMovingAndIdleEffectsKeepTheirOwnPace) {
    // The two worn items get different types: 447 leaves its trail while moving and 510 shows its
    // effect while standing.
    gm->items[447].typeID = 3;
    gm->items[510].typeID = 4;
    BuildWorld(30, 20);
    NoclipLocal({5.0f, 10.0f}, ":447:510");
    // Noclip moves the player 0.1 a frame while D is held: it is moving every frame.
    Key(engine::KeyCode::D, true);
    scene.RunFor(0.2, 0.01);
    Key(engine::KeyCode::D, false);
    // Twenty frames of 0.01 s give about ten trails, one every 0.02 s. The standing effect below
    // gives about ten in 0.8 s, one every 0.08 s.
    EXPECT_NEAR(static_cast<double>(Trails(447, true)), 10.0, 1.0);
    EXPECT_EQ(Trails(510, true), 0u);
    EXPECT_EQ(Trails(510, false), 0u);
    // Emptied so that the counts below cover the standing part alone.
    services.trails.clear();
    scene.RunFor(0.8, 0.01);  // standing still
    EXPECT_NEAR(static_cast<double>(Trails(510, false)), 10.0, 1.0);
    EXPECT_EQ(Trails(447, false), 0u);
    EXPECT_EQ(Trails(447, true), 0u);
}

TEST_F(MovementExtras, TheSignBarFollowsThePlayerFromSignToSign) {
    BuildWorld(30, 20);
    for (int x : {8, 9})
        wm->EditBlockData(item::sign, 100, 0, {static_cast<float>(x), 4.0f}, true, 0);
    wm->signs[{8.0f, 4.0f}] = "first";
    wm->signs[{9.0f, 4.0f}] = "second";
    // 7.6 rounds to the sign on tile 8, as 8.6 does to tile 9 further down; 12.0 is on neither.
    NoclipLocal({7.6f, 4.0f});
    auto* mm = Players::Local()->GetComponent<MovementManager>();
    // Looked up afresh on each call, because the bar can be replaced or destroyed between steps.
    auto bar = [&] { return mm->currentSignBar.Get(); };
    auto barText = [&] { return bar()->GetComponentInChildren<engine::Text>(true)->text(); };
    scene.Step(1, 0.02);
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(mm->isReadingSign);
    scene.Step(1, 0.02);
    EXPECT_FLOAT_EQ(bar()->transform()->position().x, 8.0f);
    // The bar hangs 1.5 units above the sign's own y of 4.
    EXPECT_FLOAT_EQ(bar()->transform()->position().y, 5.5f);
    EXPECT_EQ(barText(), "first");
    Players::Local()->transform()->SetPosition({8.6f, 4.0f, 0.0f});
    scene.Step(1, 0.02);
    ASSERT_NE(bar(), nullptr);
    EXPECT_FLOAT_EQ(bar()->transform()->position().x, 9.0f);
    EXPECT_FLOAT_EQ(bar()->transform()->position().y, 5.5f);
    EXPECT_EQ(barText(), "second");
    Players::Local()->transform()->SetPosition({12.0f, 4.0f, 0.0f});
    scene.Step(1, 0.02);
    EXPECT_EQ(bar(), nullptr);
    EXPECT_FALSE(mm->isReadingSign);
}

}  // namespace
}  // namespace tessera::test

#include "engine/physics/BoxCollider2D.h"

namespace tessera::test {
namespace {

TEST_F(MovementExtras, TouchingAKnownDroppedItemAsksToTakeIt) {
    BuildWorld(30, 20);
    // Only id 41 is known as a pickup. Of the four drops, 42 is not known, "4x" is not a number,
    // and the last has the right id but a parent without the tag, so just the first may be taken.
    services.pickups = {41};
    // A pickup object is named by its id; it and its parent carry the tag.
    struct Drop {
        const char* name;
        const char* parentTag;
        float x;
    };
    for (const Drop& d : {Drop{"41", "Dropped", 10.0f}, Drop{"42", "Dropped", 13.0f},
                          Drop{"4x", "Dropped", 16.0f}, Drop{"41", "Untagged", 19.0f}}) {
        engine::GameObject* parent = engine::GameObject::Create(d.name);
        parent->tag = d.parentTag;
        parent->transform()->SetPosition({d.x, 4.3f, 0.0f});
        engine::GameObject* child = engine::GameObject::Create("Pickup", parent->transform());
        child->tag = "Dropped";
        // A trigger reports the touch without stopping the player, who has to walk through all
        // four.
        child->AddComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
    }
    for (int x = 0; x < 30; ++x)
        wm->EditBlockData(item::block, 100, 0, {static_cast<float>(x), 3.0f}, true, 0);
    Spawn s;
    s.id = kLocal;
    s.position = {7.0f, 4.02f};
    SpawnMessage(s);
    scene.Step(5, 0.02);
    Key(engine::KeyCode::D, true);
    // 3.2 s at 4.5 units a second is 14.4, which takes the player from x = 7 to about 21, past the
    // last drop at 19.
    scene.RunFor(3.2, 0.02);  // at 4.5 a second: across all four
    Key(engine::KeyCode::D, false);
    ASSERT_GT(Players::Local()->transform()->position().x, 20.0f);
    // One entry also shows that staying in contact for several frames does not ask again.
    EXPECT_EQ(services.taken, std::vector<int>{41});
    EXPECT_EQ(std::count(services.sounds.begin(), services.sounds.end(), "DropTake"), 1);
}

TEST_F(MovementWire, KeysTypedIntoAFocusedTextFieldLeaveThePlayerStanding) {
    MovementManager* mm = StandOnFloor();
    ASSERT_NE(mm, nullptr);
    ASSERT_TRUE(mm->isGrounded);
    auto* field = engine::CreateUIObject("Name Field")->AddComponent<engine::InputField>();
    field->Select();
    field->ActivateInputField();
    // Without focus the keys would go to the player, and the check below would test nothing about
    // the field.
    ASSERT_TRUE(field->isFocused());
    const float x = Players::Local()->transform()->position().x;
    // Both directions are tried, and each key is released and stepped before the next, so neither
    // is still held when the field is hidden.
    for (engine::KeyCode key : {engine::KeyCode::D, engine::KeyCode::A}) {
        Key(key, true);
        scene.Step(10, 1.0 / 60.0);
        Key(key, false);
        scene.Step(2, 1.0 / 60.0);
    }
    EXPECT_FLOAT_EQ(Players::Local()->transform()->position().x, x);

    // Hidden (its panel closed), the field lets go and the same key walks.
    field->gameObject()->SetActive(false);
    Key(engine::KeyCode::D, true);
    scene.Step(10, 1.0 / 60.0);
    Key(engine::KeyCode::D, false);
    EXPECT_GT(Players::Local()->transform()->position().x, x + 0.3f);
}

}  // namespace
}  // namespace tessera::test
