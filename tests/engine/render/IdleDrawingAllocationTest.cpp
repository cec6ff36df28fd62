// Its own executable: it replaces the global allocation functions to count the allocations made
// while still frames are drawn to the software output.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "support/CountingAllocator.h"

namespace tessera::test {
namespace {

// Grows its object a little every frame, as a zoom or a growing particle does: a new drawn size
// each frame.
class Grow : public engine::Component {
public:
    void Update() override {
        scale_ += 0.08f;  // about two pixels a frame
        transform()->SetLocalScale({scale_, scale_, 1});
    }

private:
    float scale_ = 1;
};

// Switches its renderer between two sprites every frame, as an animated tile does.
class Flicker : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> a, b;
    void Update() override {
        auto* sr = gameObject()->GetComponent<engine::SpriteRenderer>();
        sr->SetSprite(sr->sprite() == a ? b : a);
    }
};

// Stretched, mirrored, tinted and additive sprites across the output's edges, a sprite at its own
// size, an animated sprite, a growing one, a line and the frame-time overlay: every way the
// software output draws, from its caches once they are warm.
TEST_F(RenderFixture, StillFramesOnTheSoftwareOutputAllocateNothing) {
    auto tile = Solid(8, 8, engine::Color(0.4f, 0.7f, 0.2f, 0.8f));
    auto sprite = engine::Sprite::Create(tile, {0.5f, 0.5f}, 3.3f);  // about 24 px on screen
    for (int i = 0; i < 12; ++i) {
        auto* sr =
            AddSprite("tile", sprite,
                      {-10.0f + 1.9f * static_cast<float>(i), -4.6f + 0.8f * static_cast<float>(i % 4), 0});
        sr->SetFlipX(i % 3 == 0);
        sr->SetFlipY(i % 4 == 1);
        if (i % 5 == 2) sr->color = engine::Color(0, 0, 0, 0.3f);
        if (i == 7) sr->SetMaterial(engine::Material::Additive());
    }
    AddSprite("own size", Square(engine::Color::red()), {0, 0, 0});
    auto* flicker = AddSprite("animated", Square(engine::Color::blue()), {2, 2, 0})
                        ->gameObject()
                        ->AddComponent<Flicker>();
    flicker->a = Square(engine::Color::green());
    flicker->b = Square(engine::Color::white());
    AddSprite("growing", sprite, {-3, 2, 0})->gameObject()->AddComponent<Grow>();
    auto* line = engine::GameObject::Create("line")->AddComponent<engine::LineRenderer>();
    line->SetPositions({{-8, -3, 0}, {8, 3, 0}});
    engine::DebugOverlay::Install(scene.engine());
    engine::DebugOverlay::SetVisible(true);

    // The first frames fill the caches and let the still renderers settle into the culling grid.
    scene.Step(60);
    ASSERT_GE(engine::RenderSystem::lastFrameStats().renderersDrawn, 10);
    g_allocations.store(0);
    g_counting.store(true);
    scene.Step(30);
    g_counting.store(false);
    EXPECT_EQ(g_allocations.load(), 0u);
    engine::DebugOverlay::SetVisible(false);
}

}  // namespace
}  // namespace tessera::test
