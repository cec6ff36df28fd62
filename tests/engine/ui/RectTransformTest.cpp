/*
 * Checks how rectangles under a canvas turn anchors, pivots, size deltas and offsets into sizes
 * and world corners. Corner 0 is the bottom-left and corner 2 the top-right, so those two fix the
 * whole box, with y growing upwards. Sizes are read straight after a change, while world corners
 * that depend on a resized parent or window are read after scene.Step() has run the layout.
 * Positions set through the plain transform are also followed back into the anchored position.
 */
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Canvas.h"

namespace tessera::test {
namespace {

using engine::Vector2;
using engine::Vector3;

::testing::AssertionResult Near(Vector2 a, Vector2 b, float eps = 0.01f) {
    // The axes are tested separately and the bound is inclusive. A NaN on either side makes the
    // comparison false, so it fails instead of slipping through.
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

class RectTransformTest : public UiFixture {};

TEST_F(RectTransformTest, ScreenCanvasKeepsReferenceUnitsAtBothWindowSizes) {
    struct Case {
        int w, h;
        float scale;
        Vector2 canvasSize;
    };
    // At 1280 x 720 both ratios are 2/3, so the canvas stays 1920 x 1080. At 1000 x 1000 the
    // ratios differ and the scale is their geometric mean, about 0.694, which makes the canvas
    // 1440 x 1440. A size of {0, 0} marks the case whose canvas size is not compared directly.
    const Case cases[] = {{1920, 1080, 1.0f, {1920, 1080}},
                          {1280, 720, 2.0f / 3.0f, {1920, 1080}},
                          {1000, 1000, std::sqrt((1000.0f / 1920) * (1000.0f / 1080)), {0, 0}}};
    for (const Case& c : cases) {
        SetScreen(c.w, c.h);
        canvas->FitToScreen();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.w;
        Vector2 size = engine::RectTransform::Of(canvas->gameObject())->size();
        if (c.canvasSize.x > 0) {
            EXPECT_TRUE(Near(size, c.canvasSize, 0.1f)) << c.w;
        }
        // Holds for every window shape: canvas units times the scale give the window back, as in
        // 1440 * 0.694 = 1000.
        EXPECT_NEAR(size.x * canvas->scaleFactor(), static_cast<float>(c.w), 0.1f);
        EXPECT_NEAR(size.y * canvas->scaleFactor(), static_cast<float>(c.h), 0.1f);
    }
}

TEST_F(RectTransformTest, AnchorsAndPivotsPlaceTheRectangle) {
    // A 200 x 100 box pinned 20 units in from the top-right corner, pivot at its top-right.
    auto* box = Rect("Box", {0, 0}, {200, 100});
    box->SetAnchors({1, 1}, {1, 1});
    box->SetPivot({1, 1});
    box->SetAnchoredPosition({-20, -20});
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}, std::pair{1600, 1200}}) {
        SetScreen(w, h);
        scene.Step();
        Vector2 canvasSize = canvas->canvasSize();
        Vector2 corners[4];
        box->GetWorldCorners(corners);
        // Top-right corner sits 20 units from the canvas's top-right at any screen size.
        EXPECT_TRUE(Near(corners[2], {canvasSize.x - 20, canvasSize.y - 20})) << w;
        // The offset and the size add up: 20 + 200 = 220 across and 20 + 100 = 120 down from the
        // top-right corner.
        EXPECT_TRUE(Near(corners[0], {canvasSize.x - 220, canvasSize.y - 120})) << w;
        // And in pixels it scales with the screen.
        Vector2 px = canvas->CanvasToScreenPoint(corners[2]);
        // At 1280 x 720 the 20 units shrink to 13.3 pixels, which puts the corner at x = 1266.7.
        EXPECT_NEAR(px.x, w - 20 * canvas->scaleFactor(), 0.1f);
    }
}

TEST_F(RectTransformTest, StretchedAnchorsFollowTheParent) {
    auto* panel = Rect("Panel", {0, 0}, {800, 400});
    auto* fill = engine::CreateUIRect("Fill", panel->transform());
    // The insets run left, bottom, right, top, as the corner checks below show. The width loses 10
    // + 30 and the height 20 + 40, which leaves 760 x 340.
    fill->Stretch(10, 20, 30, 40);
    EXPECT_TRUE(Near(fill->size(), {800 - 40, 400 - 60}));
    Vector2 corners[4];
    fill->GetWorldCorners(corners);
    Vector2 panelMin = canvas->canvasSize() * 0.5f - Vector2{400, 200};
    EXPECT_TRUE(Near(corners[0], panelMin + Vector2{10, 20}));
    EXPECT_TRUE(Near(corners[2], panelMin + Vector2{800 - 30, 400 - 40}));
    // Growing the parent grows the child at once, and its position follows after a sync.
    panel->SetSizeDelta({1000, 400});
    // Read before the step on purpose: the size has to come from the parent's present size, not
    // from the last layout.
    EXPECT_TRUE(Near(fill->size(), {1000 - 40, 340}));
    scene.Step();
    fill->GetWorldCorners(corners);
    EXPECT_TRUE(Near(corners[2], canvas->canvasSize() * 0.5f + Vector2{500 - 30, 200 - 40}));
}

TEST_F(RectTransformTest, SizeIsRightAsSoonAsCreated) {
    auto* parent = Rect("Parent", {0, 0}, {300, 120});
    auto* child = engine::CreateUIRect("Child", parent->transform());
    // With a zero size delta the size is just the anchor span: half of 300 by all of 120.
    child->SetAnchors({0, 0}, {0.5f, 1});
    child->SetSizeDelta({0, 0});
    EXPECT_TRUE(Near(child->size(), {150, 120}));
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
    auto* box = Rect("Box", {10, 10}, {50, 50});
    Vector3 p = box->transform()->position();
    box->transform()->SetPosition({p.x + 100, p.y - 5, 0});
    EXPECT_TRUE(Near(box->anchoredPosition(), {110, 5}));
    scene.Step();  // a sync keeps the moved spot
    EXPECT_TRUE(Near(box->anchoredPosition(), {110, 5}));
    EXPECT_NEAR(box->transform()->position().x, p.x + 100, 0.01f);
}

TEST_F(RectTransformTest, ZeroScaleCollapsesWithoutHits) {
    auto* box = Rect("Box", {0, 0}, {100, 100});
    // A zero scale cannot be inverted to bring the point into local space, so this must come out
    // as a miss even at the box's own centre.
    box->transform()->SetLocalScale({0, 0, 1});
    Vector2 centre = canvas->canvasSize() * 0.5f;
    EXPECT_FALSE(box->ContainsWorldPoint(centre));
    box->transform()->SetLocalScale({1, 1, 1});
    EXPECT_TRUE(box->ContainsWorldPoint(centre));
}

TEST_F(RectTransformTest, WorldCanvasKeepsItsObjectsPlaceAndScale) {
    // Made world-space after being added as a screen canvas: the object gets its spot back.
    auto* a = engine::GameObject::Create("Pickup");
    a->transform()->SetPosition({12, 7, 0});
    auto* ca = a->AddComponent<engine::Canvas>();
    ca->SetRenderMode(engine::RenderMode::WorldSpace);
    engine::RectTransform::Of(a)->SetSizeDelta({150, 30});
    // 150 x 30 units at 0.02 make 3 x 0.6 in the world, so the corners lie 1.5 and 0.3 either side
    // of (12, 7).
    a->transform()->SetLocalScale({0.02f, 0.02f, 1});
    // Made world-space from the start.
    auto* b = engine::GameObject::Create("Tag");
    b->transform()->SetPosition({-3, 2, 0});
    b->AddComponent<engine::Canvas>(engine::RenderMode::WorldSpace);
    scene.Step();
    EXPECT_TRUE(Near({a->transform()->position().x, a->transform()->position().y}, {12, 7}));
    EXPECT_TRUE(Near({b->transform()->position().x, b->transform()->position().y}, {-3, 2}));
    Vector2 corners[4];
    engine::RectTransform::Of(a)->GetWorldCorners(corners);
    EXPECT_TRUE(Near(corners[0], {12 - 1.5f, 7 - 0.3f}, 1e-4f));
    EXPECT_TRUE(Near(corners[2], {12 + 1.5f, 7 + 0.3f}, 1e-4f));
    EXPECT_FALSE(ca->receivesPointer);
}

}  // namespace
}  // namespace tessera::test
