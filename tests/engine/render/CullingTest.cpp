#include <gtest/gtest.h>

#include <memory>

#include "RenderFixture.h"
#include "engine/render/CullingGrid.h"

namespace tessera::test {
namespace {

using engine::CullingGrid;
using engine::RenderSystem;

class CullingTest : public RenderFixture {
protected:
    int Drawn() {
        scene.Step(1);
        return RenderSystem::lastFrameStats().renderersDrawn;
    }
    void Settle() { scene.Step(CullingGrid::kStillFramesBeforeGrid + 2); }
};

TEST_F(CullingTest, StillRenderersSettleIntoTheGridAndStillDraw) {
    for (int x = -50; x < 50; ++x)
        AddSprite("tile", Square(engine::Color::red()), {static_cast<float>(x), 0, 0});
    Settle();
    EXPECT_EQ(CullingGrid::Instance().dynamicCount(), 0u);
    // The view spans x in [-10, 10]: tiles -10 .. 10 touch it (the ones at +-10.5 edges included).
    EXPECT_EQ(Drawn(), 21);
    Frame();
    EXPECT_TRUE(Near(At(5, 50), {255, 0, 0})) << "the leftmost tile in view is drawn";
    EXPECT_TRUE(Near(At(195, 50), {255, 0, 0})) << "and the rightmost";
}

TEST_F(CullingTest, MovingAStillRendererOutOfViewHidesItAtOnce) {
    auto* r = AddSprite("tile", Square(engine::Color::red()), {0, 0, 0});
    Settle();
    ASSERT_EQ(Drawn(), 1);
    r->transform()->SetPosition({500, 0, 0});
    EXPECT_EQ(Drawn(), 0);
    r->transform()->SetPosition({1, 1, 0});
    EXPECT_EQ(Drawn(), 1) << "it is on the per-frame list now";
}

TEST_F(CullingTest, AStillRendererJumpingIntoViewShowsWithinTheSweep) {
    auto* far = AddSprite("far", Square(engine::Color::red()), {500, 0, 0});
    Settle();
    ASSERT_EQ(Drawn(), 0);
    far->transform()->SetPosition({0, 0, 0});
    int frames = 0;
    while (Drawn() == 0 && frames < 10 * CullingGrid::kSweepFrames)
        ++frames;
    EXPECT_LE(frames, CullingGrid::kSweepFrames);
}

TEST_F(CullingTest, ChangingTheSpriteIsSeenAtOnce) {
    auto* r = AddSprite("tile", Square(engine::Color::red()), {20, 0, 0});
    Settle();
    ASSERT_EQ(Drawn(), 0);
    // A sprite so wide that it now reaches into the view from where it stands.
    r->SetSprite(engine::Sprite::Create(Solid(400, 10, engine::Color::blue()), {0.5f, 0.5f}, 10));
    EXPECT_EQ(Drawn(), 1);
}

// Swapping in a sprite of the same size keeps a still renderer where the cache
// filed it (animated tiles do this every few frames) and is drawn at once; a
// sprite of another size is seen at once, through either way of setting it.
TEST_F(CullingTest, ASpriteSwapIsDrawnAtOnceAndOnlyAResizeUnsettlesTheRenderer) {
    struct Case {
        const char* what;
        bool shareEntry;  // ShowSpriteOf another renderer instead of SetSprite
        bool wider;
    };
    const Case cases[] = {
        {"SetSprite, same size", false, false},
        {"ShowSpriteOf, same size", true, false},
        {"SetSprite, wider", false, true},
        {"ShowSpriteOf, wider", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The wider sprite reaches into the view from outside it; the square is in view.
        auto* r = AddSprite("tile", Square(engine::Color::red()), {c.wider ? 20.0f : 0.0f, 0, 0});
        const auto next =
            c.wider ? engine::Sprite::Create(Solid(400, 10, engine::Color::blue()), {0.5f, 0.5f}, 10)
                    : Square(engine::Color::blue());
        auto* source = AddSprite("source", next, {500, 0, 0});
        Settle();
        ASSERT_EQ(CullingGrid::Instance().dynamicCount(), 0u);
        if (c.shareEntry) {
            r->ShowSpriteOf(*source);
        } else {
            r->SetSprite(next);
        }
        EXPECT_EQ(r->sprite(), next);
        if (c.wider) {
            EXPECT_EQ(Drawn(), 1);
        } else {
            EXPECT_EQ(CullingGrid::Instance().dynamicCount(), 0u);
            Frame();
            EXPECT_TRUE(Near(At(100, 50), {0, 0, 255})) << At(100, 50);
        }
        engine::Destroy(r->gameObject());
        engine::Destroy(source->gameObject());
        scene.Step(1);
    }
}

// Renderers sharing a slot draw whatever it holds now, settled in the grid or
// not; one given a sprite of its own (even the slot's) stops following it; a
// slot's sprite of another size is seen once each renderer is told.
TEST_F(CullingTest, RenderersOfASlotDrawItsSpriteUntilGivenTheirOwn) {
    auto slot = std::make_unique<engine::SpriteSlot>();
    const auto red = Square(engine::Color::red());
    EXPECT_FALSE(slot->Set(red)) << "from nothing to a square";
    auto* left = AddSprite("left", nullptr, {-3, 0, 0});
    auto* right = AddSprite("right", nullptr, {3, 0, 0});
    auto* wide = AddSprite("wide", nullptr, {20, 0, 0});  // out of view while the slot is a square
    for (auto* r : {left, right, wide})
        r->ShowSlot(*slot);
    auto* copy = AddSprite("copy", nullptr, {0, 3, 0});
    copy->ShowSpriteOf(*left);  // shares the slot too
    Settle();
    ASSERT_EQ(CullingGrid::Instance().dynamicCount(), 0u);
    EXPECT_TRUE(slot->Set(Square(engine::Color::blue())));
    EXPECT_EQ(CullingGrid::Instance().dynamicCount(), 0u) << "a frame of the same size leaves them filed";
    Frame();
    EXPECT_TRUE(Near(At(70, 50), {0, 0, 255})) << At(70, 50);
    EXPECT_TRUE(Near(At(130, 50), {0, 0, 255})) << At(130, 50);
    EXPECT_TRUE(Near(At(100, 20), {0, 0, 255})) << At(100, 20);

    right->SetSprite(slot->sprite());
    EXPECT_FALSE(right->showsSlot(*slot));
    slot->Set(red);
    Frame();
    EXPECT_TRUE(Near(At(70, 50), {255, 0, 0})) << At(70, 50);
    EXPECT_TRUE(Near(At(130, 50), {0, 0, 255})) << "pinned to its own sprite: " << At(130, 50);

    const auto bar = engine::Sprite::Create(Solid(400, 10, engine::Color::green()), {0.5f, 0.5f}, 10);
    EXPECT_FALSE(slot->Set(bar)) << "another drawn rectangle";
    for (auto* r : {left, wide, copy})
        r->RefreshBounds();
    EXPECT_EQ(Drawn(), 4) << "the wide one reaches into the view now";

    // The entry outlives the handle while renderers show it, and its sprite with it.
    std::weak_ptr<engine::Sprite> watch = bar;
    slot.reset();
    EXPECT_EQ(left->sprite(), bar);
    for (auto* r : {left, wide, copy})
        engine::Destroy(r->gameObject());
    scene.Step(1);
    EXPECT_EQ(watch.use_count(), 1) << "only the test's pointer is left";
}

TEST_F(CullingTest, DestroyedAndDeactivatedRenderersLeaveTheGrid) {
    auto* a = AddSprite("a", Square(engine::Color::red()), {0, 0, 0});
    auto* b = AddSprite("b", Square(engine::Color::red()), {1, 0, 0});
    Settle();
    size_t before = CullingGrid::Instance().size();
    engine::Destroy(a->gameObject());
    b->gameObject()->SetActive(false);
    EXPECT_EQ(Drawn(), 0);
    EXPECT_EQ(CullingGrid::Instance().size(), before - 1);
    b->gameObject()->SetActive(true);
    EXPECT_EQ(Drawn(), 1);
}

}  // namespace
}  // namespace tessera::test
