/*
 * Checks DenseSet against std::set over a long random run, then checks how it treats a member that
 * was destroyed while still inside. Entries are told apart by object id, index and generation
 * together, so a new object in an old slot is a stranger to the set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "engine/core/DenseSet.h"
#include "support/TestScene.h"

using namespace engine;
using tessera::test::TestScene;

namespace {

class Member final : public Component {};

TEST(DenseSet, InsertEraseAndMembershipAgreeWithAReferenceSet) {
    TestScene t;
    std::vector<Member*> pool;
    for (int i = 0; i < 3000; ++i)
        pool.push_back(GameObject::Create("m")->AddComponent<Member>());
    DenseSet<Member> set;
    std::set<Member*> reference;
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int step = 0; step < 20000; ++step) {
        // With 20000 draws from 3000 members, repeated inserts and erases of absent members come
        // up often, and their false results are compared too.
        Member* m = pool[rng() % pool.size()];
        if (rng() % 2) {
            EXPECT_EQ(set.Insert(m), reference.insert(m).second);
        } else {
            EXPECT_EQ(set.Erase(m), reference.erase(m) == 1);
        }
    }
    ASSERT_EQ(set.size(), reference.size());
    std::set<Member*> seen;
    for (const Ref<Member>& r : set)
        seen.insert(r.Get());
    // A duplicate entry would vanish in seen, but the size check above has already ruled that out.
    EXPECT_EQ(seen, reference);
    for (Member* m : pool)
        EXPECT_EQ(set.Contains(m), reference.count(m) == 1);
}

TEST(DenseSet, AReusedRegistrySlotIsNotTakenForTheOldMember) {
    TestScene t;
    DenseSet<Member> set;
    GameObject* holder = GameObject::Create("holder");
    GameObject* go = GameObject::Create("old");
    Member* old = go->AddComponent<Member>();
    // The id is copied now because old dangles once its object is destroyed.
    const ObjectId oldId = old->id();
    ASSERT_TRUE(set.Insert(old));
    DestroyImmediate(go);  // gone without leaving the set: its entry reads as null
    EXPECT_EQ(set.size(), 1u);
    EXPECT_FALSE(set[0]);

    // New objects reuse the freed registry index with a new generation.
    Member* fresh = nullptr;
    // The destroyed object freed three slots, its own, its Transform's and the Member's, so up to
    // three new components may be needed to hit the right one.
    for (int i = 0; i < 3 && !fresh; ++i) {
        Member* m = holder->AddComponent<Member>();
        if (m->id().index == oldId.index) fresh = m;
    }
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(set.Contains(fresh));
    EXPECT_FALSE(set.Erase(fresh));
    // The dead entry can still be removed through its old id.
    EXPECT_TRUE(set.Erase(oldId));
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(set.Insert(fresh));
    EXPECT_TRUE(set.Contains(fresh));
}

}  // namespace
