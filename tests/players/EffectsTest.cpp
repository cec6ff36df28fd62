/*
 * Checks two ways a sprite effect lives and ends: played once from a frame list, and attached to a
 * worn item. In the first, frames change when the worker clock is advanced by hand, while scene
 * steps of zero length let the object pick up each change. In the second, spawn and costume
 * messages drive the effect table, and weak references show when the effect object is gone.
 */
#include <chrono>
#include <thread>

#include "PlayersFixture.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ItemEffectDatabase.h"
#include "players/EffectSystem.h"

namespace tessera::test {
namespace {

class Effects : public PlayersFixture {};

template <typename Pred>
bool Settle(TestScene& scene, Pred done) {
    // The limit is real time, so an effect that never reaches the state fails the test after ten
    // seconds instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        scene.Step(1, 0.0);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(Effects, AOneShotEffectShowsEachFrameOnceThenGoes) {
    engine::GameObject* go = engine::GameObject::Create("Effect");
    auto* sr = go->AddComponent<engine::SpriteRenderer>();
    auto* effect = go->AddComponent<EffectSystem>();
    effect->spriteRenderer = sr;
    effect->animations.resize(3);
    Animation& a = effect->animations[2];
    a.updateFrameMS = 100;
    for (int i = 0; i < 3; ++i)
        a.sprites.push_back(engine::Sprite::Create(engine::Texture::Create(2, 2)));
    // The reference turns false once the object is destroyed; the raw pointer could not be asked.
    const engine::Ref<engine::GameObject> ref = go;
    ASSERT_TRUE(effect->PlayEffect(2));
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(Settle(scene, [&] { return sr->sprite() == a.sprites[static_cast<size_t>(frame)]; }))
            << frame;
        ASSERT_TRUE(ref);
        // The clock moves once a sleeper is waiting, so the 0.1 s is spent on this frame's 100 ms.
        ASSERT_TRUE(Settle(scene, [] { return engine::WorkerClock::Sleepers() == 1; }));
        engine::WorkerClock::Advance(0.1);
    }
    // The last frame stayed its frame time; then the object goes.
    ASSERT_TRUE(Settle(scene, [&] { return !ref; }));

    // An id without frames destroys the object at once.
    engine::GameObject* empty = engine::GameObject::Create("Empty");
    auto* none = empty->AddComponent<EffectSystem>();
    none->animations.resize(1);
    const engine::Ref<engine::GameObject> emptyRef = empty;
    // Id 0 exists but has no sprites; id 7 lies past the one-entry list.
    EXPECT_FALSE(none->PlayEffect(0));
    EXPECT_FALSE(none->PlayEffect(7));
    scene.Step(1, 0.0);
    EXPECT_FALSE(emptyRef);
}

TEST_F(Effects, AWornItemsEffectIsMadeOnceAndGoesTheFrameAfterItIsTakenOff) {
    // The players' scene brings its effect table; the test's entry joins it.
    ItemEffectDatabase* db = ItemEffectDatabase::instance;
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->GetEffect(item::hat), nullptr);
    int made = 0;
    ItemEffect aura;
    aura.itemID = item::hat;
    aura.offset = {0.0f, 0.3f, 0.0f};
    aura.effectTemplate = [&made](engine::Transform* parent) {
        ++made;
        return engine::GameObject::Create("Aura", parent);
    };
    db->effectsDict[item::hat] = aura;
    Spawn s;
    s.costumes = ":300";
    SpawnMessage(s);
    PlayerManager* bob = Players::Find(2);
    // Ten steps, so an effect made anew each frame would count ten instead of one.
    scene.Step(10, 0.02);
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(bob->activeEffects[item::hat]);
    engine::GameObject* effect = bob->activeEffects[item::hat].Get();
    EXPECT_EQ(effect->transform()->parent(), bob->transform());
    EXPECT_FLOAT_EQ(effect->transform()->localPosition().y, 0.3f);
    const engine::Ref<engine::GameObject> ref = effect;
    Packet off = Message([](Packet& m) {
        m.Write(int32_t{2});
        m.Write(int32_t{0});
        m.Write(int32_t{0});
    });
    ClientHandle::EditCostumeData(off);
    scene.Step(1, 0.02);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(bob->activeEffects.empty());
    EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace tessera::test
