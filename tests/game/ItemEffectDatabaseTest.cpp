/*
 * Checks lookups by item id in an ItemEffectDatabase built from a list with an empty slot and a
 * repeated id, then that a second database gives way to the first.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "game/ItemEffectDatabase.h"
#include "support/TestScene.h"

namespace tessera {
namespace {

TEST(ItemEffectDatabaseTest, FirstEntryForAnItemWinsAndEmptySlotsAreSkipped) {
    test::TestScene scene;
    ItemEffect first{.itemID = 12, .offset = {1, 0, 0}};
    ItemEffect second{.itemID = 12, .offset = {2, 0, 0}};
    ItemEffect other{.itemID = 30, .sortingOrder = 5};
    auto* db = engine::GameObject::Create("Effects")->AddComponent<ItemEffectDatabase>(
        std::vector<std::optional<ItemEffect>>{std::nullopt, first, second, other});
    ASSERT_EQ(ItemEffectDatabase::instance, db);
    ASSERT_NE(db->GetEffect(12), nullptr);
    EXPECT_EQ(db->GetEffect(12)->offset.x, 1.0f);
    EXPECT_EQ(db->GetEffect(30)->sortingOrder, 5);
    EXPECT_EQ(db->GetEffect(30)->sortingLayerName, "Default");
    EXPECT_EQ(db->GetEffect(99), nullptr);
    // Four slots become two entries: the empty one is skipped, and the second entry for item 12
    // does not replace the first, whose offset.x of 1 is kept.
    EXPECT_EQ(db->effectsDict.size(), 2u);

    auto* secondDb = engine::GameObject::Create("Effects2")->AddComponent<ItemEffectDatabase>();
    // After this step the second object is gone, so secondDb must not be dereferenced.
    scene.Step();
    EXPECT_EQ(ItemEffectDatabase::instance, db);
    EXPECT_EQ(engine::GameObject::Find("Effects2"), nullptr);
    (void)secondDb;
    engine::DestroyImmediate(db->gameObject());
    EXPECT_EQ(ItemEffectDatabase::instance, nullptr);
}

}  // namespace
}  // namespace tessera
