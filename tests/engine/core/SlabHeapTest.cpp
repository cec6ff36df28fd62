#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/core/SlabHeap.h"
#include "support/TestScene.h"

using namespace engine;
using engine::detail::kSlabInUse;
using engine::detail::kSlabMaxSize;
using engine::detail::SlabAllocate;
using engine::detail::SlabChunkCount;
using engine::detail::SlabFree;
using engine::detail::SlabLiveBlocks;
using tessera::test::TestScene;

namespace {

// Stand-ins for a tile's renderer and collider: components of two sizes.
class Small final : public Component {
    int value_ = 0;
};
class Large final : public Component {
    double values_[12] = {};
};

struct Block {
    unsigned char* at;
    size_t size;
    unsigned char fill;
};

void Fill(const Block& b) {
    std::memset(b.at, b.fill, b.size);
}

bool Intact(const Block& b) {
    for (size_t i = 0; i < b.size; ++i) {
        if (b.at[i] != b.fill) return false;
    }
    return true;
}

// Random allocations and frees over every size, each block filled with its own
// byte: a block handed out twice, overlapping a neighbour or a chunk's head, or
// a free list that links through live memory shows as a changed byte.
TEST(SlabHeap, BlocksOfEverySizeKeepTheirBytesThroughRandomAllocationAndFree) {
    std::mt19937 rng(11);
    std::vector<Block> live;
    const size_t chunksBefore = SlabChunkCount();
    for (int step = 0; step < 60000; ++step) {
        if (live.empty() || rng() % 5 < 3) {
            const size_t size = 1 + rng() % (kSlabMaxSize + 40);  // a few past the largest class too
            Block b{static_cast<unsigned char*>(SlabAllocate(size)), size, static_cast<unsigned char>(rng())};
            Fill(b);
            live.push_back(b);
        } else {
            const size_t at = rng() % live.size();
            ASSERT_TRUE(Intact(live[at])) << "a block of " << live[at].size << " bytes was overwritten";
            SlabFree(live[at].at, live[at].size);
            live[at] = live.back();
            live.pop_back();
        }
    }
    for (const Block& b : live) {
        ASSERT_TRUE(Intact(b)) << "a block of " << b.size << " bytes was overwritten";
        SlabFree(b.at, b.size);
    }
    // Every chunk the run took went back once its blocks did.
    EXPECT_EQ(SlabChunkCount(), chunksBefore);
}

// A type aligned to 16 has a size that is a multiple of 16 and must get a
// 16-aligned block from the plain operator new it calls; other sizes need 8.
TEST(SlabHeap, BlocksAreAlignedForEveryTypeOfTheirSize) {
    struct Case {
        size_t size;
        size_t alignment;
    };
    const Case cases[] = {{8, 8},   {16, 16}, {24, 8},   {32, 16}, {40, 8},
                          {48, 16}, {136, 8}, {144, 16}, {256, 16}};
    for (const Case& c : cases) {
        std::vector<void*> blocks;
        // Enough for more than one chunk, so that blocks past the first chunk are checked too.
        for (int i = 0; i < 2000; ++i) {
            void* p = SlabAllocate(c.size);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u)
                << "size " << c.size << ", block " << i;
            blocks.push_back(p);
        }
        for (void* p : blocks)
            SlabFree(p, c.size);
    }
}

// Scene objects and components come from the slab and go back to it: a world
// torn down leaves no blocks and no chunks behind, so its memory is returned.
TEST(SlabHeap, AWorldOfTileObjectsGivesBackEveryBlockAndChunkWhenDestroyed) {
    if (!kSlabInUse) GTEST_SKIP() << "built with AddressSanitizer: objects use the global heap";
    TestScene t;
    t.Step();
    const size_t blocksBefore = SlabLiveBlocks();
    const size_t chunksBefore = SlabChunkCount();
    GameObject* root = GameObject::Create("Tiles");
    for (int i = 0; i < 3000; ++i) {
        GameObject* go = GameObject::Create("Block", root->transform());
        go->transform()->SetPosition({static_cast<float>(i % 60), static_cast<float>(i / 60), 0.0f});
        go->AddComponent<Small>();
        if (i % 2 == 0) go->AddComponent<Large>();
    }
    t.Step();
    // Objects, their component lists, the small components and half as many large ones.
    EXPECT_GE(SlabLiveBlocks(), blocksBefore + 3000 * 3 + 1500);
    EXPECT_GT(SlabChunkCount(), chunksBefore);
    Destroy(root);
    t.Step();
    EXPECT_EQ(SlabLiveBlocks(), blocksBefore);
    EXPECT_EQ(SlabChunkCount(), chunksBefore);
}

}  // namespace
