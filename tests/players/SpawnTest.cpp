/*
 * Checks how the client handles the messages about players (spawn, leave, position, size, health,
 * status, animation and costume) and what then runs each frame: drawing order, gliding, name tag
 * stacking and the frame clock. Tests send packets to ClientHandle and inspect the PlayerManager,
 * its layers and the fixture's recorders, with a scene step wherever a result appears only after a
 * frame. The frame clock test also involves a worker thread, so it sets time by hand and polls for
 * results. The last test feeds random bytes to the handlers.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "PlayersFixture.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "players/AnimationSystem.h"
#include "players/FrameClock.h"
#include "players/MovementManager.h"
#include "players/PetManager.h"

namespace tessera::test {
namespace {

// Polls for a condition that another thread brings about. The limit is ten seconds of real time,
// which the manual worker clock does not touch. The last call catches a condition that came true
// during the final sleep.
template <typename Pred>
bool WaitFor(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

class Spawning : public PlayersFixture {};

TEST_F(Spawning, ASecondSpawnOfTheSameIdCreatesNothing) {
    SpawnRemote(kLocal, "me");
    SpawnRemote(2);
    SpawnRemote(2, "again");
    scene.Step(1, 0.0);
    EXPECT_EQ(GameManager::players.size(), 2u);
    // Counts objects in the scene, inactive ones included, since a duplicate that never entered
    // the table would not show in the size above.
    EXPECT_EQ(engine::FindObjectsOfType<PlayerManager>(true).size(), 2u);
    EXPECT_EQ(Players::Find(2)->username, "player2");
}

TEST_F(Spawning, TheLocalPlayerIsDrawnAboveEveryRemoteBand) {
    PlayerManager* me = SpawnRemote(kLocal, "me");
    PlayerManager* second = SpawnRemote(2);
    PlayerManager* third = SpawnRemote(3);
    ASSERT_TRUE(me && second && third);
    // A remote player's order is 20 times its id, here 40 and 60, while the local one sits at
    // 1000.
    EXPECT_EQ(me->sortingOrder(), 1000);
    EXPECT_EQ(second->sortingOrder(), 40);
    EXPECT_EQ(third->sortingOrder(), 60);
    // Offsets from the body's order by layer; -1 puts layers 4 and 5 behind the body. With offsets
    // from -1 to 7 and the pet at 10, player 2 covers 39 to 50 and player 3 starts at 59, so
    // neighbours do not mix.
    const int offsets[] = {4, 1, 1, 6, -1, -1, 5, 7, 3};
    for (int layer = 0; layer < 9; ++layer) {
        EXPECT_EQ(third->Layer(layer)->GetComponent<engine::SpriteRenderer>()->sortingOrder,
                  60 + offsets[layer])
            << layer;
    }
}

TEST_F(Spawning, InACrowdedWorldNoRemotePlayerDrawsOverTheLocalOne) {
    PlayerManager* me = SpawnRemote(kLocal, "me");
    ASSERT_NE(me, nullptr);
    auto orders = [](const PlayerManager& p) {
        std::vector<int> out{p.sortingOrder()};
        for (int layer = 0; layer < 9; ++layer)
            out.push_back(p.Layer(layer)->GetComponent<engine::SpriteRenderer>()->sortingOrder);
        return out;
    };
    const std::vector<int> mine = orders(*me);
    // The rear layers lie one below the body, so this is 999 and not 1000.
    const int lowestMine = *std::min_element(mine.begin(), mine.end());
    for (int id = 2; id <= 120; ++id) {
        PlayerManager* other = SpawnRemote(id);
        ASSERT_NE(other, nullptr) << id;
        const std::vector<int> theirs = orders(*other);
        // Its pet is drawn 10 above its body.
        EXPECT_LT(other->sortingOrder() + 10, lowestMine) << id;
        EXPECT_LT(*std::max_element(theirs.begin(), theirs.end()), lowestMine) << id;
        // Ids too high for a band of their own still have to stay at or above the first one.
        EXPECT_GE(other->sortingOrder(), 20) << id;
    }
    EXPECT_EQ(Players::Find(2)->sortingOrder(), 40);
    // 49 x 20 = 980 is the last band that fits, with its pet at 990. Id 50 would reach 1000, level
    // with the local player, so ids from there on have to share lower bands.
    EXPECT_EQ(Players::Find(49)->sortingOrder(), 980);
}

TEST_F(Spawning, OnlyTheLocalPlayerGetsABodyAndAController) {
    PlayerManager* me = SpawnRemote(kLocal, "me");
    PlayerManager* other = SpawnRemote(2);
    scene.Step(1, 0.0);
    ASSERT_NE(me->GetComponent<engine::Rigidbody2D>(), nullptr);
    EXPECT_TRUE(me->GetComponent<engine::Rigidbody2D>()->freezeRotation());
    auto* box = me->GetComponent<engine::BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    // This is the collider width from the spawn message, not the scale, which is 1.
    EXPECT_FLOAT_EQ(box->size().x, 0.6f);
    EXPECT_FLOAT_EQ(box->offset().y, -0.04f);
    EXPECT_NE(me->GetComponent<MovementManager>(), nullptr);
    EXPECT_TRUE(me->isMine);
    // Remote players move by relayed positions, so a body of their own would let physics pull
    // against the messages.
    EXPECT_EQ(other->GetComponent<engine::Rigidbody2D>(), nullptr);
    EXPECT_EQ(other->GetComponent<MovementManager>(), nullptr);
    EXPECT_FALSE(other->isMine);
    EXPECT_EQ(LocalPlayer::Get(), me->gameObject());
}

TEST_F(Spawning, CostumeListsDressOnlyWearableItemsBySlot) {
    struct Case {
        const char* list;
        std::array<int, 8> clothes;
        bool spawned;
    };
    // The item's type picks the slot, not its place in the list: 300, 400 and 302 land in slots 0,
    // 4 and 5. Items that cannot be worn or are unknown are skipped, but one element that is not a
    // number refuses the whole spawn, even after two good ones.
    const Case cases[] = {
        {":", {}, true},
        {":0:0", {}, true},
        {":5:6", {}, true},  // a block and a prop are skipped
        {":300:400:302", {300, 0, 0, 0, 400, 302, 0, 0}, true},
        {":301:300:nine", {}, false},
        {":9999", {}, true},  // not in the catalog
    };
    // Each row takes a fresh id, because a second spawn for a used id would be ignored and leave
    // the old clothes.
    int id = 10;
    for (const Case& c : cases) {
        Spawn s;
        s.id = id++;
        s.costumes = c.list;
        SpawnMessage(s);
        PlayerManager* p = Players::Find(s.id);
        ASSERT_EQ(p != nullptr, c.spawned) << c.list;
        if (!p) continue;
        EXPECT_EQ(p->clothes, c.clothes) << c.list;
    }
}

TEST_F(Spawning, LeavingWritesTheChatLineWithThePlayersLeft) {
    struct Case {
        int present;
        bool silent;
        const char* line;
    };
    // The count is taken after the player has gone: two present leave one, which also needs the
    // singular wording. A silent leave writes no line but still removes the player and its bubble.
    const Case cases[] = {
        {2, false, "<color=#FFD293>player2</color> has left, <color=#B4FF7B>1</color> player is here."},
        {3, false, "<color=#FFD293>player2</color> has left, <color=#B4FF7B>2</color> players are here."},
        {2, true, nullptr},
    };
    for (const Case& c : cases) {
        SpawnRemote(kLocal, "me");
        for (int i = 2; i <= c.present; ++i)
            SpawnRemote(i);
        // Cleared after the spawns, so that only lines from the leave message are counted.
        services.chat.clear();
        Packet p = Message([&](Packet& m) {
            m.Write(int32_t{2});
            m.Write(c.silent);
        });
        ClientHandle::DisconnectUser(p);
        if (c.line) {
            ASSERT_EQ(services.chat.size(), 1u);
            EXPECT_EQ(services.chat[0], c.line);
        } else {
            EXPECT_TRUE(services.chat.empty());
        }
        EXPECT_EQ(Players::Find(2), nullptr);
        // This log is not cleared between rows, so only its last entry is compared.
        EXPECT_EQ(services.bubblesRemoved.back(), 2);
        Players::DestroyAll();
        scene.Step(1, 0.0);
        EXPECT_TRUE(engine::FindObjectsOfType<PlayerManager>(true).empty());
    }
    // Unknown ids change nothing.
    SpawnRemote(kLocal, "me");
    services.chat.clear();
    Packet unknown = Message([](Packet& m) {
        m.Write(int32_t{77});
        m.Write(false);
    });
    ClientHandle::DisconnectUser(unknown);
    EXPECT_TRUE(services.chat.empty());
    EXPECT_EQ(GameManager::players.size(), 1u);
}

TEST_F(Spawning, RemotePlayersGlideToTheRelayedPositionAndBadValuesAreIgnored) {
    PlayerManager* bob = SpawnRemote(2, "bob", {5.0f, 5.0f});
    scene.Step(1, 0.0);
    auto position = [](float x, float y) {
        return Message([=](Packet& m) {
            m.Write(int32_t{2});
            m.Write(engine::Vector2(x, y));
        });
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 1e9 is finite but far out of range, so the handler has to check the size of a value as well
    // as whether it is a number.
    for (auto [x, y] : {std::pair{nan, 1.0f}, {1.0f, inf}, {1e9f, 1.0f}}) {
        Packet bad = position(x, y);
        ClientHandle::PlayerPosition(bad);
    }
    // Still arrived means that none of the bad messages set a target to glide to.
    EXPECT_TRUE(bob->isArrived);
    Packet good = position(9.0f, 5.0f);
    ClientHandle::PlayerPosition(good);
    scene.Step(1, 0.1);  // t = 2 × 0.1: a fifth of the way
    // 5 + (9 - 5) x 0.2 = 5.8.
    EXPECT_NEAR(bob->transform()->position().x, 5.8f, 1e-4f);
    scene.Step(200, 0.1);
    EXPECT_TRUE(bob->isArrived);
    EXPECT_NEAR(bob->transform()->position().x, 9.0f, 1e-4f);

    auto size = [](float x, float y) {
        return Message([=](Packet& m) {
            m.Write(int32_t{2});
            m.Write(engine::Vector2(x, y));
        });
    };
    for (auto [x, y] : {std::pair{nan, 1.0f}, {1.0f, -inf}, {1e6f, 1.0f}}) {
        Packet bad = size(x, y);
        ClientHandle::PlayerSize(bad);
        // A bad component refuses the whole vector, so the scale keeps its spawn value.
        EXPECT_FLOAT_EQ(bob->transform()->localScale().x, 1.0f);
    }
    // A negative width is how a player turns round, so the range check has to let it through.
    // Unlike a position, it is applied at once, without a frame.
    Packet turn = size(-1.0f, 1.0f);
    ClientHandle::PlayerSize(turn);
    EXPECT_FLOAT_EQ(bob->transform()->localScale().x, -1.0f);

    Spawn nanSpawn;
    nanSpawn.id = 3;
    nanSpawn.position = {nan, 0.0f};
    SpawnMessage(nanSpawn);
    // A spawn at an invalid position is dropped entirely rather than placed somewhere else.
    EXPECT_EQ(Players::Find(3), nullptr);
}

TEST_F(Spawning, HealthLossAndWalkStartsPlayTheirEffects) {
    PlayerManager* bob = SpawnRemote(2, "bob", {5.0f, 5.0f});
    auto health = [](int value) {
        return Message([=](Packet& m) {
            m.Write(int32_t{2});
            m.Write(static_cast<int32_t>(value));
        });
    };
    // Neither the first value, nor a repeat, nor a rise plays anything; only a fall does, as from
    // 12 to 4 below.
    for (int value : {10, 10, 12}) {
        Packet p = health(value);
        ClientHandle::SetHealth(p);
    }
    EXPECT_TRUE(effects.empty());
    Packet hurt = health(4);
    ClientHandle::SetHealth(hurt);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].first, 6);
    EXPECT_EQ(bob->health, 4);

    struct Case {
        float scaleX;
        int animation;
        int effect;  // -1: none
    };
    // Animation 1 plays its effect each time it is sent, even when it is already current, as in
    // the second and third rows. A width of 0.5 gets effect 3 although it is positive, so the sign
    // alone does not decide.
    const Case cases[] = {{1.0f, 1, 2},  {-1.0f, 1, 3}, {0.5f, 1, 3},
                          {1.0f, 0, -1}, {1.0f, 9, -1}, {1.0f, -1, -1}};
    for (const Case& c : cases) {
        effects.clear();
        bob->transform()->SetLocalScale({c.scaleX, 1.0f, 0.0f});
        const int before = bob->currentAnimation;
        Packet p = Message([&](Packet& m) {
            m.Write(int32_t{2});
            m.Write(static_cast<int32_t>(c.animation));
        });
        ClientHandle::ChangeAnimation(p);
        if (c.effect < 0) {
            EXPECT_TRUE(effects.empty()) << c.animation;
        } else {
            ASSERT_EQ(effects.size(), 1u);
            EXPECT_EQ(effects[0].first, c.effect);
            // The effect appears a third of the width behind the player: x = 4.67 when facing
            // right and 5.33 when facing left.
            EXPECT_FLOAT_EQ(effects[0].second.x, 5.0f - c.scaleX / 3.0f);
        }
        // Animations 0 to 4 exist. A number outside that range must leave the current one alone,
        // since it would index past the animations.
        const bool known = c.animation >= 0 && c.animation < 5;
        EXPECT_EQ(bob->currentAnimation, known ? c.animation : before);
    }
}

TEST_F(Spawning, CostumeChangesDressEveryPlayerAndWingsLeaveThePetAlone) {
    PlayerManager* bob = SpawnRemote(2, "bob");
    auto costume = [](int id, int itemID, int slot) {
        Packet p = Message([=](Packet& m) {
            m.Write(static_cast<int32_t>(id));
            m.Write(static_cast<int32_t>(itemID));
            m.Write(static_cast<int32_t>(slot));
        });
        ClientHandle::EditCostumeData(p);
    };
    costume(2, item::pet, 6);
    PetManager* pets = PetManager::instance;
    ASSERT_NE(pets, nullptr);
    // Kept to compare identity: the test asks whether this very object is still there, not just
    // whether there is a pet.
    const engine::GameObject* pet = pets->activePets[2].Get();
    ASSERT_NE(pet, nullptr);
    costume(2, item::otherWings, 4);
    EXPECT_EQ(bob->clothes[4], item::otherWings);
    EXPECT_EQ(pets->activePets[2].Get(), pet);  // wings leave the pet as it is
    EXPECT_EQ(bob->Layer(4)->GetComponent<engine::SpriteRenderer>()->sprite(),
              gm->items[item::otherWings].texture);
    costume(2, item::face, 5);
    EXPECT_EQ(bob->clothes[5], item::face);
    // Slot 5 is drawn by layer 6; layer 5 belongs to no slot.
    EXPECT_EQ(bob->Layer(6)->GetComponent<engine::SpriteRenderer>()->sprite(), gm->items[item::face].texture);
    EXPECT_EQ(bob->Layer(5)->GetComponent<engine::SpriteRenderer>()->sprite(), nullptr);
    // Any other item re-decides the pet: a new pet object for the same item.
    ASSERT_NE(pets->activePets[2].Get(), nullptr);
    // Both pointers are only compared here; the old one must not be read once its pet has been
    // replaced.
    EXPECT_NE(pets->activePets[2].Get(), pet);
    // Item 0 empties the slot, and the layer then shows the texture of catalog entry 0 instead of
    // keeping the face.
    costume(2, item::air, 5);
    EXPECT_EQ(bob->clothes[5], 0);
    EXPECT_EQ(bob->Layer(6)->GetComponent<engine::SpriteRenderer>()->sprite(), gm->items[0].texture);
    const size_t effectsBefore = effects.size();
    // Three refusals: a player who does not exist, a slot past the last one (7) and an item past
    // the 800 in the catalog. Slot 0 stays empty after all of them.
    costume(77, item::hat, 0);
    costume(2, item::hat, 8);
    costume(2, 5000, 0);
    EXPECT_EQ(effects.size(), effectsBefore);
    EXPECT_EQ(bob->clothes[0], 0);
}

TEST_F(Spawning, TheFrameClockShowsAFrameEvery200MsAndStopsWithItsPlayer) {
    // Set before the spawns, so that the clock's thread sleeps on manual time from its first wait.
    engine::WorkerClock::SetManual(true);
    PlayerManager* me = SpawnRemote(kLocal, "me");
    PlayerManager* bob = SpawnRemote(2, "bob");
    scene.Step(1, 0.0);
    // Distinct frames, so the shown sprite tells which frame is up.
    AnimationSystem* body = bob->animationSystem.Get();
    ASSERT_NE(body, nullptr);
    // A reference into the animation itself, so replacing the sprites below changes what the
    // player shows.
    auto& frames = body->animations[0].sprites;
    ASSERT_GE(frames.size(), 2u);
    for (auto& f : frames)
        f = engine::Sprite::Create(engine::Texture::Create(4, 4));
    auto shown = [&] { return bob->bodyRenderer()->sprite(); };
    // One thread serves both players, so one sleeper is expected. Time may move only once it is
    // asleep; an advance made earlier could pass before the wait begins and the tick would not
    // come.
    ASSERT_TRUE(WaitFor([] { return engine::WorkerClock::Sleepers() == 1; }));
    engine::WorkerClock::Advance(0.2);
    // The frame number alone is not enough: when the thread is asleep again, the whole tick is
    // over, including its posts to the main thread.
    ASSERT_TRUE(WaitFor([&] { return bob->currentFrame == 1 && engine::WorkerClock::Sleepers() == 1; }))
        << bob->currentFrame << " " << engine::WorkerClock::Sleepers() << " " << engine::WorkerClock::Now();
    // The worker only posts the change; the sprite is set when the main thread runs its queue in
    // this frame.
    scene.Step(1, 0.0);
    EXPECT_EQ(shown(), frames[1]);
    // Frames 2, 3, then back to 0 and 1.
    for (size_t i = 0; i < frames.size(); ++i) {
        // Starts at 2 because frame 1 is already up. With four frames this gives 2, 3, 0, 1 and so
        // checks the wrap.
        const int expected = static_cast<int>((i + 2) % frames.size());
        engine::WorkerClock::Advance(0.2);
        ASSERT_TRUE(WaitFor([&] {
            return bob->currentFrame == expected && engine::WorkerClock::Sleepers() == 1;
        })) << i;
    }

    // A removed player's clock, asleep at removal, posts nothing after it wakes.
    scene.Step(1, 0.0);
    // Empties the queue so that the count below holds only what the next tick posts.
    ThreadManager::ClearPending();
    ASSERT_TRUE(Players::Disconnect(2, true));
    engine::WorkerClock::Advance(0.2);
    ASSERT_TRUE(
        WaitFor([] { return engine::WorkerClock::Sleepers() == 1 && ThreadManager::PendingCount() == 1; }));
    // A short real pause gives a late post for the removed player time to appear before the count
    // is checked again.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ThreadManager::PendingCount(), 1u);  // the local player's frame only
    EXPECT_NE(me, nullptr);
    EXPECT_EQ(FrameClock::Shared().Count(), 1u);
    // The manual mode is shared, so later tests need it switched back.
    engine::WorkerClock::SetManual(false);
}

// Players standing together: the tags in view stack so none covers another,
// the local player's stays over its head, and the lift starts anew from the
// head each frame instead of adding up.
TEST_F(Spawning, NameTagsInViewStackWhileTheLocalOneStaysOverItsHead) {
    // With a half height of 5 the view covers y from 0 to 10 around the crowd, while the players
    // at x = 60 are far outside it.
    camera->transform()->SetPosition({5.0f, 5.0f, -10.0f});
    camera->orthographicSize = 5.0f;
    // The local player is second, not first, so keeping its place cannot come from the order of
    // the list.
    const std::vector<std::pair<int, engine::Vector2>> crowd = {
        {2, {5.0f, 5.0f}},
        {kLocal, {5.1f, 5.0f}},
        {3, {4.9f, 5.05f}},
        {4, {5.3f, 5.0f}},
        // Out of view: not looked at, so left as they are.
        {5, {60.0f, 5.0f}},
        {6, {60.0f, 5.0f}}};
    for (const auto& [id, at] : crowd) {
        PlayerManager* p = SpawnRemote(id, "player" + std::to_string(id), at);
        ASSERT_NE(p, nullptr);
        // The scale of the scene's name tag layer.
        p->nicknameObject->transform()->SetLocalScale({0.02f, 0.02f, 1.0f});
    }
    // Everyone holds still (noclip makes the local body static).
    Packet noclip = Message([](Packet& m) {
        m.Write(static_cast<int32_t>(kLocal));
        m.Write(int32_t{0});
        m.Write(true);
    });
    ClientHandle::SetStatus(noclip);
    struct Shown {
        engine::Vector2 at, head, size;
    };
    auto shown = [&](int id) {
        PlayerManager* p = Players::Find(id);
        const auto* text = p->nicknameObject->GetComponent<engine::Text>();
        const engine::Vector3 at = p->nicknameObject->transform()->position();
        // Child 1 marks the head, the point from which a tag is lifted.
        const engine::Vector3 head = p->transform()->GetChild(1)->position();
        return Shown{{at.x, at.y},
                     {head.x, head.y},
                     {text->preferredWidth() * 0.02f, text->preferredHeight() * 0.02f}};
    };
    std::vector<engine::Vector2> first;
    for (int frame = 0; frame < 3; ++frame) {
        scene.Step(1, 0.02);
        std::vector<engine::Vector2> now;
        for (const auto& [id, at] : crowd) {
            const Shown s = shown(id);
            // A tag without width could not overlap anything, and the checks below would pass
            // without testing.
            ASSERT_GT(s.size.x, 0.0f);
            EXPECT_FLOAT_EQ(s.at.x, s.head.x) << id;
            EXPECT_GE(s.at.y, s.head.y - 1e-5f) << id;
            if (id == kLocal || id >= 5) {
                EXPECT_FLOAT_EQ(s.at.y, s.head.y) << id << " stays over its head";
            }
            // The height is stored relative to the head, so that frames can be compared by lift
            // alone.
            now.push_back({s.at.x, s.at.y - s.head.y});
        }
        for (size_t a = 0; a < crowd.size(); ++a) {
            for (size_t b = a + 1; b < crowd.size(); ++b) {
                // Testing the first of the pair is enough to skip pairs of hidden players, as
                // these come last in the crowd.
                if (crowd[a].first >= 5) continue;
                const Shown p = shown(crowd[a].first), q = shown(crowd[b].first);
                // Two boxes overlap when their centres are closer than half the summed sizes on
                // both axes; just touching does not count.
                const bool overlap = std::fabs(p.at.x - q.at.x) < (p.size.x + q.size.x) * 0.5f &&
                                     std::fabs(p.at.y - q.at.y) < (p.size.y + q.size.y) * 0.5f;
                EXPECT_FALSE(overlap) << crowd[a].first << " and " << crowd[b].first;
            }
        }
        // Each chat bubble rises above every tag in its column; out of view, none rise.
        for (const auto& [id, at] : crowd) {
            const Shown own = shown(id);
            const float lift = Players::Find(id)->bubbleLift;
            if (id >= 5) {
                EXPECT_EQ(lift, 0.0f) << id;
                continue;
            }
            for (const auto& [other, unused] : crowd) {
                const Shown o = shown(other);
                // Tags beside this one share no column with it, so its bubble need not clear them.
                // The player's own tag is included and has to be cleared too.
                if (other >= 5 || std::fabs(o.at.x - own.at.x) >= (o.size.x + own.size.x) * 0.5f) continue;
                EXPECT_GE(own.head.y + lift, o.at.y - 1e-5f) << id << "'s bubble under " << other << "'s tag";
            }
        }
        if (frame == 0) {
            first = now;
        } else {
            EXPECT_EQ(now.size(), first.size());
            // A lift added to the previous frame's position would grow with every frame and fail
            // here on the second.
            for (size_t i = 0; i < now.size() && i < first.size(); ++i)
                EXPECT_NEAR(now[i].y, first[i].y, 1e-4f) << "frame " << frame << ", tag " << i;
        }
    }
}

TEST_F(Spawning, APlayerObjectTheTableDoesNotKnowIsSwept) {
    SpawnRemote(kLocal, "me");
    SpawnRemote(2);
    SpawnRemote(3);
    // An object whose entry is gone (dropped by hand here) goes at the next sweep.
    GameManager::players.erase(3);
    // Nothing else would remove the object: the table no longer leads to it, so the sweep has to
    // search the scene and compare.
    ClientHandle::CleanupOrphanedPlayers();
    // The removal is complete only after a frame, so the count waits for one.
    scene.Step(1, 0.0);
    EXPECT_EQ(engine::FindObjectsOfType<PlayerManager>(true).size(), 2u);
    EXPECT_NE(Players::Find(2), nullptr);
}

}  // namespace
}  // namespace tessera::test

#include <random>

namespace tessera::test {
namespace {

// The handlers may refuse a message by throwing, but what they do accept must leave each player in
// a usable state.
TEST_F(Spawning, GarbageInEveryPlayerMessageNeverBringsTheClientDown) {
    SpawnRemote(kLocal, "me");
    SpawnRemote(2);
    scene.Step(1, 0.02);
    const std::vector<void (*)(Packet&)> handlers = {
        ClientHandle::SpawnPlayer,     ClientHandle::PlayerPosition,  ClientHandle::PlayerSize,
        ClientHandle::DisconnectUser,  ClientHandle::SetHealth,       ClientHandle::SetStatus,
        ClientHandle::ChangeAnimation, ClientHandle::EditCostumeData,
    };
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 47, so many messages end in the middle of their fields.
        std::vector<uint8_t> bytes(random() % 48);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(random());
        // Small ids now and then, so the garbage reaches players that exist.
        if (bytes.size() >= 4 && random() % 2 == 0) {
            // The id is the first 32-bit field, low byte first; with the other three bytes zero it
            // becomes 0, 1 or 2, and 1 and 2 are the players spawned above.
            bytes[0] = static_cast<uint8_t>(random() % 3);
            bytes[1] = bytes[2] = bytes[3] = 0;
        }
        Packet p{std::span<const uint8_t>(bytes)};
        try {
            handlers[random() % handlers.size()](p);
        } catch (const std::exception&) {
            // A message too short for its fields is refused; the dispatcher logs it.
        }
        // Frames in between let queued actions, glides and removals run on whatever state the
        // garbage has left.
        if (round % 50 == 0) scene.Step(1, 0.02);
    }
    scene.Step(5, 0.02);
    // The table may hold other players by now, as garbage can remove the first two or spawn new
    // ones, so the check covers whoever is left.
    for (auto& [id, ref] : GameManager::players) {
        ASSERT_TRUE(ref);
        const engine::Vector3 p = ref->transform()->position();
        // A single NaN or infinity accepted as a target would spread into the position during the
        // glide and stay there.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << id;
    }
}

}  // namespace
}  // namespace tessera::test
