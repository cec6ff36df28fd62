/*
 * Checks the orthographic camera's coordinate mapping, the confiner and follower that move it, the
 * choice of main camera, and what the renderer culls and batches. Most tests place objects, step
 * the scene so that the components and the renderer run, and then read the camera position or the
 * last frame's statistics. The polygon tests call Confine directly and need no camera. The render
 * output and the main camera are reached through static functions, so a test that sets its own
 * output must clear it again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"
#include "engine/render/CameraConfiner.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/RenderQueue.h"

namespace tessera::test {
namespace {

using engine::Camera;
using engine::Vector2;
using engine::Vector3;

struct ViewCase {
    int width;
    int height;
    // Half the view's height in world units; the half width follows from the aspect ratio, so 1280
    // x 720 at size 3 gives 3 * 1280 / 720, about 5.33.
    float size;
    Vector3 cameraPosition;
};

class ScreenToWorldTest : public ::testing::TestWithParam<ViewCase> {
protected:
    TestScene scene;
};

TEST_P(ScreenToWorldTest, RoundTripsAndMapsCornersToTheViewEdges) {
    const ViewCase& c = GetParam();
    auto device = engine::RenderDevice::CreateNull(c.width, c.height);
    engine::RenderSystem::SetOutput(device.get());
    auto* camera = engine::GameObject::Create("cam")->AddComponent<Camera>();
    camera->orthographicSize = c.size;
    camera->transform()->SetPosition(c.cameraPosition);

    // Two opposite corners, an arbitrary point and the centre. For the 333 x 200 case the
    // arbitrary point lies above the output, so the mapping must also hold outside the screen.
    for (Vector3 screen :
         {Vector3{0, 0, 0}, Vector3{static_cast<float>(c.width), static_cast<float>(c.height), 0},
          Vector3{13.5f, 250.25f, 0}, Vector3{c.width * 0.5f, c.height * 0.5f, 0}}) {
        Vector3 world = camera->ScreenToWorldPoint(screen);
        Vector3 back = camera->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, screen.x, 1e-2f);
        EXPECT_NEAR(back.y, screen.y, 1e-2f);
    }
    Vector3 centre = camera->ScreenToWorldPoint({c.width * 0.5f, c.height * 0.5f, 0});
    EXPECT_NEAR(centre.x, c.cameraPosition.x, 1e-4f);
    EXPECT_NEAR(centre.y, c.cameraPosition.y, 1e-4f);
    Vector3 bottomLeft = camera->ScreenToWorldPoint({0, 0, 0});
    float halfWidth = c.size * static_cast<float>(c.width) / static_cast<float>(c.height);
    EXPECT_NEAR(bottomLeft.x, c.cameraPosition.x - halfWidth, 1e-3f);
    EXPECT_NEAR(bottomLeft.y, c.cameraPosition.y - c.size, 1e-3f);
    // Pixels count down from the top, whereas screen points count up from the bottom, so the
    // view's upper left corner is pixel (0, 0) here.
    Vector2 topLeftPixel =
        camera->WorldToPixel({c.cameraPosition.x - halfWidth, c.cameraPosition.y + c.size});
    EXPECT_NEAR(topLeftPixel.x, 0, 1e-2f);
    EXPECT_NEAR(topLeftPixel.y, 0, 1e-2f);
    // The device belongs to this test and dies with it, so the render system must let go of it
    // first.
    engine::RenderSystem::SetOutput(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenToWorldTest,
                         ::testing::Values(ViewCase{1280, 720, 3, {0, 0, -10}},
                                           ViewCase{1920, 1080, 5, {12.5f, -3, 0}},
                                           ViewCase{800, 1280, 2, {100, 50, 0}},
                                           ViewCase{2560, 1440, 3.5f, {-7, 9, 0}},
                                           ViewCase{333, 200, 1, {0.25f, 0.75f, 0}}));

struct ConfineCase {
    engine::Rect border;
    Vector2 target;
    float size;
};

class ConfinerTest : public RenderFixture, public ::testing::WithParamInterface<ConfineCase> {};

TEST_P(ConfinerTest, KeepsTheViewInsideTheBorderOrCentredOnASmallerWorld) {
    const ConfineCase& c = GetParam();
    camera->orthographicSize = c.size;
    auto* confiner = engine::GameObject::Create("border")->AddComponent<engine::CameraConfiner>();
    const engine::Rect& b = c.border;
    confiner->SetPoints(
        {{b.xMin(), b.yMin()}, {b.xMax(), b.yMin()}, {b.xMax(), b.yMax()}, {b.xMin(), b.yMax()}});
    auto* target = engine::GameObject::Create("target");
    target->transform()->SetPosition({c.target.x, c.target.y, 0});
    auto* follow = camera->gameObject()->AddComponent<engine::CameraFollow>();
    follow->SetFollow(target->transform());
    follow->SetConfiner(confiner);
    // The fixture's view is twice as wide as it is high, so size 3 shows 12 x 6 units. In the
    // first case the border starts at -0.5, and a target at (0, 0) puts the camera at (5.5, 2.5),
    // half a view in from each edge.
    scene.Step(3);

    engine::Rect view = camera->viewRect();
    // Each axis is judged separately. A border 4 wide and 30 high under a 12 x 6 view is centred
    // at x = 2 while y still follows the target at 10.
    if (b.width >= view.width) {
        EXPECT_GE(view.xMin(), b.xMin() - 1e-3f);
        EXPECT_LE(view.xMax(), b.xMax() + 1e-3f);
    } else {
        EXPECT_NEAR(view.center().x, b.center().x, 1e-3f);
    }
    if (b.height >= view.height) {
        EXPECT_GE(view.yMin(), b.yMin() - 1e-3f);
        EXPECT_LE(view.yMax(), b.yMax() + 1e-3f);
    } else {
        EXPECT_NEAR(view.center().y, b.center().y, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfinerTest,
    ::testing::Values(ConfineCase{{-0.5f, -0.5f, 100, 60}, {0, 0}, 3},     // bottom-left corner
                      ConfineCase{{-0.5f, -0.5f, 100, 60}, {99, 59}, 3},   // top-right corner
                      ConfineCase{{-0.5f, -0.5f, 100, 60}, {50, 30}, 3},   // free in the middle
                      ConfineCase{{-0.5f, -0.5f, 100, 60}, {-40, 80}, 3},  // target outside
                      ConfineCase{{0, 0, 4, 30}, {1, 10}, 3},              // narrower than view
                      ConfineCase{{0, 0, 4, 2}, {1, 1}, 5}));              // smaller both ways

TEST(CameraConfinerPolygon, KeepsEveryCornerOfTheViewInsideAConvexPolygon) {
    TestScene scene;
    auto* confiner = engine::GameObject::Create("border")->AddComponent<engine::CameraConfiner>();
    // A diamond |x| + |y| <= 10, given clockwise to show orientation does not matter.
    confiner->SetPoints({{0, 10}, {10, 0}, {0, -10}, {-10, 0}});
    ASSERT_TRUE(confiner->convex());
    const float hw = 2, hh = 1;
    // Two targets near the tips, which lie inside the diamond although the view around them does
    // not, two outside it, and one where the whole view fits.
    for (Vector2 target : {Vector2{9, 0}, Vector2{0, 9}, Vector2{-6, -6}, Vector2{100, 3}, Vector2{1, 1}}) {
        Vector2 c = confiner->Confine(target, hw, hh);
        for (Vector2 corner : {Vector2{c.x - hw, c.y - hh}, Vector2{c.x + hw, c.y - hh},
                               Vector2{c.x + hw, c.y + hh}, Vector2{c.x - hw, c.y + hh}}) {
            EXPECT_LE(std::fabs(corner.x) + std::fabs(corner.y), 10.0f + 1e-3f)
                << target.x << "," << target.y;
        }
    }
    EXPECT_EQ(confiner->Confine({1, 1}, hw, hh), Vector2(1, 1)) << "a view that fits is left alone";
    // The farthest view corner adds hw + hh = 3 to |x| + |y|, so the centre must stay within 7; a
    // target at (9, 0) therefore lands on (7, 0).
    Vector2 pushed = confiner->Confine({9, 0}, hw, hh);
    EXPECT_NEAR(pushed.x, 7, 1e-3f) << "moved just far enough";
    EXPECT_NEAR(pushed.y, 0, 1e-3f);
}

TEST(CameraConfinerPolygon, NonConvexOrDegeneratePointsFallBackToTheirBounds) {
    TestScene scene;
    auto* confiner = engine::GameObject::Create("border")->AddComponent<engine::CameraConfiner>();
    confiner->SetPoints({{0, 0}, {20, 0}, {20, 20}, {10, 5}, {0, 20}});  // a notch in the top
    EXPECT_FALSE(confiner->convex());
    // The bounds run from 0 to 20 on both axes. Half a view in from the left and top edges gives x
    // = 0 + 2 and y = 20 - 1.
    EXPECT_EQ(confiner->Confine({-5, 30}, 2, 1), Vector2(2, 19));
    // A single point that is not a number leaves no area to confine to, and the target must come
    // back unchanged.
    confiner->SetPoints({{std::nanf(""), 0}});
    EXPECT_FALSE(confiner->hasArea());
    EXPECT_EQ(confiner->Confine({3, 4}, 2, 1), Vector2(3, 4));
}

TEST_F(RenderFixture, ConfinerFollowsItsPointsWhenTheyChange) {
    auto* confiner = engine::GameObject::Create("border")->AddComponent<engine::CameraConfiner>();
    confiner->SetPoints({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    auto* follow = camera->gameObject()->AddComponent<engine::CameraFollow>();
    // No follow target is set, so the follower confines the position the camera already has.
    follow->SetConfiner(confiner);
    camera->transform()->SetPosition({1, 1, -10});
    scene.Step(1);
    EXPECT_NEAR(camera->transform()->position().x, 10, 1e-3f);  // half width 10
    confiner->SetPoints({{-50, 0}, {100, 0}, {100, 100}, {-50, 100}});
    // The first step moved the camera to (10, 5), so it is put back. With the left edge now at
    // -50, x = 1 fits and stays, while y is still raised to the half height of 5.
    camera->transform()->SetPosition({1, 1, -10});
    scene.Step(1);
    EXPECT_NEAR(camera->transform()->position().x, 1, 1e-3f);
    EXPECT_NEAR(camera->transform()->position().y, 5, 1e-3f);
    EXPECT_NEAR(camera->transform()->position().z, -10, 1e-6f) << "the follower leaves depth alone";
}

// Records where the camera is when LateUpdate runs.
class CameraReader : public engine::Component {
public:
    void LateUpdate() override { seen = Camera::main()->transform()->position(); }
    Vector3 seen;
};

TEST_F(RenderFixture, FollowerDampsOnItsOwnStateAndRunsBeforeLateUpdate) {
    auto* target = engine::GameObject::Create("target");
    auto* follow = camera->gameObject()->AddComponent<engine::CameraFollow>();
    follow->damping = {0.5f, 0.5f};
    follow->SetFollow(target->transform());
    auto* reader = engine::GameObject::Create("reader")->AddComponent<CameraReader>();
    scene.Step(1);
    EXPECT_NEAR(camera->transform()->position().x, 0, 1e-4f) << "a new target is taken at once";

    target->transform()->SetPosition({10, 0, 0});
    scene.Step(1);
    float afterOne = camera->transform()->position().x;
    EXPECT_GT(afterOne, 0.1f);
    EXPECT_LT(afterOne, 5.0f) << "damped, not snapped";
    EXPECT_NEAR(reader->seen.x, afterOne, 1e-5f) << "LateUpdate sees this frame's follow result";

    // Game code moving the camera does not reset the follower's own damped position.
    camera->transform()->SetPosition({-100, 0, 0});
    // Had the follower started again from -100, one damped step would leave the camera far to the
    // left; passing afterOne shows that it carried on from its own last position.
    scene.Step(1);
    float afterTwo = camera->transform()->position().x;
    EXPECT_GT(afterTwo, afterOne);
    scene.Step(120);
    EXPECT_NEAR(camera->transform()->position().x, 10, 1e-2f);
}

TEST_F(RenderFixture, MainCameraPrefersTheTaggedActiveCamera) {
    auto* other = engine::GameObject::Create("other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera);
    // Two ways of dropping out are covered: deactivating the whole game object here, and disabling
    // just the camera component below. With both cameras out, main is null and not a stale
    // pointer.
    camera->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), other);
    other->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderFixture, CullsRenderersOutsideTheViewButNotByDepth) {
    auto sprite = Square(engine::Color::red());
    AddSprite("near", sprite, {0, 0, -20});
    AddSprite("far", sprite, {0, 1, 50});
    AddSprite("edge", sprite, {10.4f, 0, 0});  // overlaps the right edge at x = 10
    AddSprite("out", sprite, {30, 0, 0});
    AddSprite("below", sprite, {0, -8, 0});
    scene.Step(1);
    // The view spans 10 units to each side and 5 up and down. The sprites named near, far and edge
    // count despite their depths, while x = 30 and y = -8 fall outside.
    EXPECT_EQ(engine::RenderSystem::lastFrameStats().renderersDrawn, 3);
}

TEST_F(RenderFixture, SubmissionsBatchByTextureAndBlend) {
    auto a = Square(engine::Color::red());
    auto b = Square(engine::Color::blue());
    for (int i = 0; i < 10; ++i)
        AddSprite("a", a, {static_cast<float>(i) - 5, 0, 0});
    // The higher sorting order puts this whole row after the first, so the two textures do not
    // alternate and 20 sprites need just one draw call per texture.
    for (int i = 0; i < 10; ++i)
        AddSprite("b", b, {static_cast<float>(i) - 5, 2, 0})->sortingOrder = 1;
    scene.Step(1);
    EXPECT_EQ(engine::RenderSystem::lastFrameStats().renderersDrawn, 20);
    EXPECT_EQ(engine::RenderSystem::lastFrameStats().drawCalls, 2);
}

}  // namespace
}  // namespace tessera::test
