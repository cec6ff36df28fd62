/*
 * Runs the complete physics demo scene instead of single bodies and checks its outcome, its
 * repeatability and the debug drawing of its colliders. Each test creates a TestScene first,
 * builds the scene into it, advances it in frames of 1/60 s, and then reads results through the
 * handles BuildPhysicsScene returned. The drawing test also renders to an offscreen device and
 * looks for outline colours at world points projected through the camera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "PhysicsScene.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "support/TestScene.h"

namespace tessera::test {
namespace {

using namespace engine;

TEST(PhysicsSceneTest, PlayerPatrolsJumpsOntoThePlatformAndCollectsThePickup) {
    TestScene t;
    PhysicsScene scene = BuildPhysicsScene();
    t.RunFor(12.0, 1.0 / 60.0);
    ScenePlayer* c = scene.controller;
    EXPECT_EQ(c->pickupsTaken, 1);
    EXPECT_TRUE(c->stoodOnPlatform);
    EXPECT_GE(c->turns, 2);
    EXPECT_GE(c->lowestFeet, 0.5f);  // never sank into the floor
    for (Rigidbody2D* crate : scene.crates) {
        EXPECT_GT(crate->position().y, 0.9f);
        // By the end the crates must have come to rest as well as kept their height.
        EXPECT_LT(crate->velocity().magnitude(), 0.05f);
    }
}

TEST(PhysicsSceneTest, TwoRunsOfTheSceneAreIdentical) {
    std::vector<Vector2> runs;
    for (int run = 0; run < 2; ++run) {
        // The scene is local to the loop body, so the first run is torn down completely before the
        // second begins.
        TestScene t;
        PhysicsScene scene = BuildPhysicsScene();
        t.RunFor(5.0, 1.0 / 60.0);
        runs.push_back(scene.player->position());
        runs.push_back(scene.crates.back()->position());
    }
    // Each run appends the player and then the last crate, so entries 0 and 2 are the player and 1
    // and 3 the crate.
    EXPECT_EQ(runs[0], runs[2]);
    EXPECT_EQ(runs[1], runs[3]);
}

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // A spot outside the image, or an image left at size 0, gives false because out-of-range
    // pixels are skipped.
    bool Near(Vector2 pixel, const Color& c) const {
        // Any pixel within 2 of the spot with the colour (lines are 2 px wide).
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                int x = static_cast<int>(std::lround(pixel.x)) + dx;
                int y = static_cast<int>(std::lround(pixel.y)) + dy;
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                // Rows follow each other with four bytes per pixel: at width 640, pixel (3, 2)
                // starts at byte (2 * 640 + 3) * 4 = 5132.
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                // Colour channels run from 0 to 1 and are scaled to bytes; a difference below 8
                // absorbs rounding and blending, and alpha is not compared.
                if (std::abs(p[0] - c.r * 255) < 8 && std::abs(p[1] - c.g * 255) < 8 &&
                    std::abs(p[2] - c.b * 255) < 8)
                    return true;
            }
        }
        return false;
    }
};

TEST(PhysicsSceneTest, DebugDrawingOutlinesTheColliders) {
    TestScene t;
    std::unique_ptr<RenderDevice> device = RenderDevice::CreateOffscreen(640, 360);
    RenderSystem::SetOutput(device.get());
    RenderSystem::Install(t.engine());
    PhysicsDebugDraw::Install(t.engine());
    PhysicsScene scene = BuildPhysicsScene();
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);

    auto capture = [&] {
        Pixels p;
        EXPECT_TRUE(device->ReadPixels(p.rgba, p.width, p.height));
        return p;
    };
    const Vector2 floorTop = camera->WorldToPixel({3.0f, 0.5f});
    const Vector2 emptySpot = camera->WorldToPixel({14.0f, 9.0f});

    // The hidden picture is the control: it shows that the static colour is not already at this
    // spot without the outlines.
    PhysicsDebugDraw::SetVisible(false);
    t.Step(2, 1.0 / 60.0);
    Pixels hidden = capture();
    EXPECT_FALSE(hidden.Near(floorTop, PhysicsDebugDraw::staticColor));

    PhysicsDebugDraw::SetVisible(true);
    t.Step(2, 1.0 / 60.0);
    Pixels shown = capture();
    EXPECT_TRUE(shown.Near(floorTop, PhysicsDebugDraw::staticColor));
    Vector3 pickup = scene.pickup->transform()->position();
    EXPECT_TRUE(
        shown.Near(camera->WorldToPixel({pickup.x + 0.3f, pickup.y}), PhysicsDebugDraw::triggerColor));
    // Taken after the step, so the sampled left edge belongs to the pose that was just drawn.
    Rect box = scene.playerBox->bounds();
    EXPECT_TRUE(
        shown.Near(camera->WorldToPixel({box.xMin(), box.center().y}), PhysicsDebugDraw::dynamicColor));
    EXPECT_FALSE(shown.Near(emptySpot, PhysicsDebugDraw::staticColor));

    PhysicsDebugDraw::SetVisible(false);
    // Locals are destroyed in reverse order, so the device goes before t; the render system must
    // let go of its pointer first.
    RenderSystem::SetOutput(nullptr);
}

}  // namespace
}  // namespace tessera::test
