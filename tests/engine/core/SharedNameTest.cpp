/*
 * Checks that equal names share one pooled string, that an entry disappears with its last holder,
 * and that a name can be used where a string is expected. PoolSize covers the whole process, so
 * the counts are compared with a size taken at the start of the test.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SharedName.h"
#include "support/TestScene.h"

using namespace engine;
using tessera::test::TestScene;

namespace {

TEST(SharedName, EqualTextsShareOneEntryThatGoesWithItsLastHolder) {
    const size_t before = SharedName::PoolSize();
    {
        SharedName a = "shared-name-test";
        // Put together at run time, so the equal addresses below come from the pool and not from
        // one shared literal.
        SharedName b = std::string("shared-name-") + "test";
        EXPECT_EQ(SharedName::PoolSize(), before + 1);
        EXPECT_EQ(&a.str(), &b.str());
        // Held by pointer so that this holder can be released before the scope ends.
        auto c = std::make_unique<SharedName>(a);
        a = "shared-name-other";
        // b and c keep the first text while a moves to the second, which makes two entries.
        EXPECT_EQ(SharedName::PoolSize(), before + 2);
        b = a;
        EXPECT_EQ(SharedName::PoolSize(), before + 2);  // c still holds the first text
        EXPECT_EQ(*c, "shared-name-test");
        c.reset();
        EXPECT_EQ(SharedName::PoolSize(), before + 1);
        EXPECT_EQ(b, a);
        b = b;  // self-assignment keeps the entry alive
        EXPECT_EQ(b, "shared-name-other");
    }
    EXPECT_EQ(SharedName::PoolSize(), before);
    SharedName empty;
    // Empty names compare equal and take no entry in the pool.
    SharedName alsoEmpty = "";
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty, alsoEmpty);
    EXPECT_EQ(SharedName::PoolSize(), before);
}

TEST(SharedName, ReadsLikeTheStringItReplaces) {
    SharedName n = "Layer 3";
    const std::string& s = n;
    EXPECT_EQ(s, "Layer 3");
    EXPECT_EQ(n, std::string("Layer 3"));
    EXPECT_EQ(n, std::string_view("Layer 3"));
    EXPECT_FALSE(n == "Layer");
    EXPECT_EQ(n + "!", "Layer 3!");
    EXPECT_EQ("<" + n, "<Layer 3");
    EXPECT_EQ(fmt::format("[{}]", n), "[Layer 3]");
    EXPECT_EQ(n.rfind("Layer", 0), 0u);
    EXPECT_EQ(n.size(), 7u);
}

TEST(SharedName, ObjectsNamedAndTaggedAlikePayForOneCopy) {
    TestScene t;
    DestroyImmediate(GameObject::Create("shared-name-first"));  // pools the default tag
    const size_t before = SharedName::PoolSize();
    std::vector<GameObject*> objects;
    for (int i = 0; i < 1000; ++i) {
        GameObject* go = GameObject::Create("shared-name-block");
        go->tag = "shared-name-tag";
        objects.push_back(go);
    }
    // One entry for the name and one for the tag, however many objects use them.
    EXPECT_EQ(SharedName::PoolSize(), before + 2);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("shared-name-tag").size(), 1000u);
    for (GameObject* go : objects)
        DestroyImmediate(go);
    // Destroying the objects must release both entries, the tag as well as the name.
    EXPECT_EQ(SharedName::PoolSize(), before);
}

}  // namespace
