/*
 * Sends spawn and costume messages and checks the companion objects they bring: pets that follow
 * the worn slots, and the wings particles of the local player. Pets are looked up by player id in
 * the PetManager's table, and frames are stepped by hand so that timers and orbits land on known
 * values. The glow's curve and texture are checked without a scene.
 */
#include <cmath>

#include "PlayersFixture.h"
#include "engine/platform/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "players/PetManager.h"
#include "players/PetParts.h"

namespace tessera::test {
namespace {

class Pets : public PlayersFixture {
protected:
    void Wear(int id, int itemID, int slot) {
        Packet p = Message([=](Packet& m) {
            m.Write(static_cast<int32_t>(id));
            m.Write(static_cast<int32_t>(itemID));
            m.Write(static_cast<int32_t>(slot));
        });
        ClientHandle::EditCostumeData(p);
    }
    // Look the pet up again after each costume change, as the change may have put another object
    // in its place.
    engine::GameObject* PetOf(int id) { return PetManager::instance->activePets[id].Get(); }
};

TEST_F(Pets, AGlowingPetOfScale25AlternatesItsFramesEvery04s) {
    // Set before the spawn, because the costume list is sorted into slots by item type while the
    // message is handled.
    gm->items[535].typeID = 9;
    Spawn s;
    s.id = 2;
    s.costumes = ":535";
    SpawnMessage(s);
    engine::GameObject* pet = PetOf(2);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->name, "Pet_2");
    EXPECT_FLOAT_EQ(pet->transform()->localScale().y, 2.5f);
    EXPECT_EQ(pet->GetComponent<engine::SpriteRenderer>()->sortingOrder,
              Players::Find(2)->sortingOrder() + 10);
    ASSERT_NE(pet->transform()->Find("GlowOuter"), nullptr);
    ASSERT_NE(pet->transform()->Find("GlowInner"), nullptr);
    std::vector<std::shared_ptr<engine::Sprite>> shown;
    for (int i = 0; i < 4; ++i) {
        // 0.4 s is one frame's showing time, so each sample falls one swap after the last: samples
        // 0 and 2 match, and so do 1 and 3.
        scene.RunFor(0.4, 0.02);
        shown.push_back(pet->GetComponent<engine::SpriteRenderer>()->sprite());
    }
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(shown[0], shown[2]);
    EXPECT_EQ(shown[1], shown[3]);
    for (const auto& sprite : shown)
        EXPECT_TRUE(sprite == gm->BlockSprite(547) || sprite == gm->BlockSprite(548));
}

TEST_F(Pets, PutOnReplacesTakeOffFallsBackToAnotherSlotsPet) {
    gm->items[535].typeID = 10;  // slot 7
    SpawnRemote(2);
    Wear(2, 535, 7);
    Wear(2, item::pet, 6);  // 540 replaces 535
    engine::GameObject* pet = PetOf(2);
    ASSERT_NE(pet, nullptr);
    // The glow component tells the two pets apart: 535 has it and 540 does not.
    EXPECT_EQ(pet->GetComponent<PetGlowEffect>(), nullptr);
    // Taking 540 off shows the 535 still worn in slot 7.
    Wear(2, item::air, 6);
    pet = PetOf(2);
    ASSERT_NE(pet, nullptr);
    EXPECT_NE(pet->GetComponent<PetGlowEffect>(), nullptr);
    Wear(2, item::air, 7);
    EXPECT_EQ(PetOf(2), nullptr);
}

TEST_F(Pets, APetCirclesItsPlayerAndGoesWithIt) {
    PlayerManager* bob = SpawnRemote(2, "bob", {4.0f, 6.0f});
    Wear(2, item::pet, 6);
    engine::GameObject* pet = PetOf(2);
    ASSERT_NE(pet, nullptr);
    auto* follower = pet->GetComponent<PetFollower>();
    ASSERT_NE(follower, nullptr);
    // The exact numbers below hold only before a frame has run, while the timer is still zero.
    EXPECT_FLOAT_EQ(follower->bobTimer, 0.0f);
    // At angle 0: 1.2 to the right, half a unit up, facing right.
    EXPECT_NEAR(pet->transform()->position().x, 5.2f, 1e-5f);
    EXPECT_NEAR(pet->transform()->position().y, 6.5f, 1e-5f);
    EXPECT_GT(pet->transform()->localScale().x, 0.0f);
    // Half a turn later it is on the left, facing left.
    scene.RunFor(std::acos(-1.0) / 1.5, 0.01);
    // 4 - 1.2 = 2.8. At 1.5 radians a second half a turn takes about 2.09 s, and the tolerance
    // absorbs the rounding to whole 0.01 s steps.
    EXPECT_NEAR(pet->transform()->position().x, 2.8f, 0.05f);
    EXPECT_LT(pet->transform()->localScale().x, 0.0f);
    // Its player leaves the table: the pet goes by itself next frame.
    GameManager::players.erase(2);
    scene.Step(2, 0.02);
    EXPECT_EQ(PetOf(2), nullptr);
    (void)bob;
}

TEST(GlowPulse, TheHeartbeatPeaksAtTenAndTwentyFivePercent) {
    EXPECT_NEAR(GlowPulse::HeartbeatCurve(0.1f), 1.0f, 1e-6f);
    // The second beat's own peak is 0.7; the exponential is what is left of the first beat 0.15
    // later, about 0.0007.
    EXPECT_NEAR(GlowPulse::HeartbeatCurve(0.25f), 0.7f + std::exp(-(0.15f * 18) * (0.15f * 18)), 1e-4f);
    EXPECT_LT(GlowPulse::HeartbeatCurve(0.6f), 0.001f);
    auto glow = PetGlowEffect::GlowSprite();
    ASSERT_NE(glow, nullptr);
    EXPECT_NEAR(glow->texture()->GetPixel(32, 32).a, 1.0f, 0.01f);
    // Pixel 48 is 16 from the centre at 32, half way to the edge, so the alpha is 0.5 to the power
    // 1.2, about 0.44. The corner lies outside the circle and is clear.
    EXPECT_NEAR(glow->texture()->GetPixel(48, 32).a, std::pow(0.5f, 1.2f), 0.01f);
    EXPECT_NEAR(glow->texture()->GetPixel(0, 0).a, 0.0f, 0.01f);
}

}  // namespace
}  // namespace tessera::test

#include "engine/render/ParticleSystem.h"
#include "players/WingsParticleHandler.h"

namespace tessera::test {
namespace {

class Wings : public PlayersFixture {};

TEST_F(Wings, OnlyALocalPlayerInWingsGetsTheWingsParticlesOnce) {
    // The test supplies its own template under the path the particles are loaded from, so it does
    // not depend on real assets.
    engine::Resources::RegisterTemplate("Particles/WingsParticles", [](engine::Transform* parent) {
        engine::GameObject* go = engine::GameObject::Create("Wings", parent);
        go->AddComponent<engine::ParticleSystem>();
        return go;
    });
    struct Case {
        int id;
        const char* costumes;
        bool particles;
    };
    // Item 400 has the wings type and 300 is a hat. The third row puts the wings on a remote
    // player, which must not give the local one particles.
    for (const Case& c : {Case{kLocal, ":400", true}, Case{kLocal, ":300", false}, Case{2, ":400", false}}) {
        // The handler is read from the local player below, so a row about a remote player needs a
        // local one too.
        if (c.id != kLocal) SpawnRemote(kLocal, "me");
        Spawn s;
        s.id = c.id;
        s.costumes = c.costumes;
        SpawnMessage(s);
        scene.Step(2, 0.02);
        auto* handler = Players::Local()->GetComponent<WingsParticleHandler>();
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->wingsParticleInstance.Get() != nullptr, c.particles) << c.costumes << " " << c.id;
        if (c.particles) {
            EXPECT_FLOAT_EQ(handler->wingsParticleInstance->transform()->localPosition().y, 0.5f);
            EXPECT_EQ(handler->wingsParticleInstance->transform()->parent(), Players::Local()->transform());
        }
        // The next row uses the same ids, and a spawn for an id still in the table would be
        // ignored. The step lets the removal finish.
        Players::DestroyAll();
        scene.Step(1, 0.0);
    }
}

}  // namespace
}  // namespace tessera::test
