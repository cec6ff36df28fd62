/*
 * Checks the parallax background and the camera manager in a small test scene, through direct
 * calls, network packets and simulated frames, then reads the outcome from component fields and
 * renderer bounds. The background half swaps the static sprite loader for a lookup in a map, so a
 * theme's pictures exist exactly when their paths are in it. The camera half changes the zoom
 * distance or follow target and compares it with the camera's orthographic size and position. Both
 * fixtures run the base set-up before adding their component, and the static loader and input
 * state are cleared again so that they don't reach later tests.
 */
#include <map>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "world/CameraManager.h"
#include "world/ParallaxBackground.h"
#include "world/WorldFixture.h"

namespace tessera::test {
namespace {

class BackgroundTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // These cover three shapes of theme: forest has a far and a near picture, night has a far
        // one only, and desert exists just under its plain name without a suffix. At 32 pixels per
        // unit each is 2 by 1 units.
        for (const char* path : {"Images/Backgrounds/forest_far", "Images/Backgrounds/forest_near",
                                 "Images/Backgrounds/desert", "Images/Backgrounds/night_far"}) {
            pictures[path] =
                engine::Sprite::Create(engine::Texture::Create(64, 32), {0, 0, 64, 32}, {0.5f, 0.5f}, 32);
        }
        // Only forest has sky pictures. The widths differ, so the zoom test can tell each sprite's
        // own size from a shared one: 28 pixels make 0.875 units, while every height is 16 pixels
        // or 0.5 units.
        const std::pair<const char*, int> sky[] = {{"Images/Backgrounds/forest_sun", 28},
                                                   {"Images/Backgrounds/forest_cloud1", 48},
                                                   {"Images/Backgrounds/forest_cloud2", 38},
                                                   {"Images/Backgrounds/forest_cloud3", 30}};
        for (const auto& [path, width] : sky)
            pictures[path] = engine::Sprite::Create(engine::Texture::Create(width, 16),
                                                    {0, 0, static_cast<float>(width), 16}, {0.5f, 0.5f}, 32);
        // Returns null for an unknown path, which is how the tests stand in for a missing picture.
        // It is installed before the component is created, so loads made during creation also go
        // through the map.
        ParallaxBackground::loadSprite = [this](const std::string& path) -> std::shared_ptr<engine::Sprite> {
            auto it = pictures.find(path);
            return it == pictures.end() ? nullptr : it->second;
        };
        bg = engine::GameObject::Create("Background")->AddComponent<ParallaxBackground>();
    }
    void TearDown() override {
        // The loader is static and captures this fixture, so leaving it set would let a later call
        // reach a destroyed object.
        ParallaxBackground::loadSprite = nullptr;
        WorldFixture::TearDown();
    }
    engine::SpriteRenderer* Far() { return bg->farLayer.Get(); }
    engine::SpriteRenderer* Near() { return bg->nearLayer.Get(); }
    // Keyed by the path handed to the loader. Tests compare sprites with these entries by
    // identity, and clearing the map makes every later load fail.
    std::map<std::string, std::shared_ptr<engine::Sprite>> pictures;
    ParallaxBackground* bg = nullptr;
};

TEST_F(BackgroundTest, HorizontalFactorRunsFromMinusOneToOneAcrossTheWorld) {
    // The factor is linear, so x 50 in a width of 100 gives 0. Positions outside the world are
    // clamped, as -20 and 500 show, and a width of 0 gives 0 instead of a division by zero.
    const struct {
        float x;
        int width;
        float factor;
    } cases[] = {{0, 100, -1}, {100, 100, 1}, {50, 100, 0}, {-20, 100, -1}, {500, 100, 1}, {30, 0, 0}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ParallaxBackground::HorizontalFactor(c.x, c.width), c.factor) << c.x;
    // The vertical factor has another range: halfway up it is 0.5, where the horizontal one is 0.
    EXPECT_FLOAT_EQ(ParallaxBackground::VerticalFactor(30, 60), 0.5f);
    EXPECT_FLOAT_EQ(ParallaxBackground::VerticalFactor(30, 0), 0.0f);
}

TEST_F(BackgroundTest, ThemeWithOnlyAFarPictureHidesTheNearLayer) {
    // Forest comes first so that the near layer is known to be active; otherwise the later check
    // could pass on a layer that was never shown.
    bg->SetBackground("forest", false);
    EXPECT_EQ(Far()->sprite(), pictures["Images/Backgrounds/forest_far"]);
    EXPECT_TRUE(Near()->gameObject()->activeSelf());
    bg->SetBackground("desert", false);  // found through the plain-name fallback
    EXPECT_EQ(Far()->sprite(), pictures["Images/Backgrounds/desert"]);
    EXPECT_FALSE(Near()->gameObject()->activeSelf());
}

TEST_F(BackgroundTest, NoCrossFadeWithoutAnimationOrForTheSamePicture) {
    bg->SetBackground("forest", false);
    bg->SetBackground("forest", true);
    EXPECT_FALSE(bg->fadeRoutine);
    // The ghost may not have been created yet, so a missing ghost and an inactive one both count
    // as no fade.
    EXPECT_TRUE(!bg->farGhost || !bg->farGhost->gameObject()->activeSelf());
    // Here the picture does change, but without animation it is swapped at once and stays fully
    // opaque.
    bg->SetBackground("night", false);
    EXPECT_FALSE(bg->fadeRoutine);
    EXPECT_EQ(Far()->color.a, 1.0f);
}

TEST_F(BackgroundTest, WeatherChangeCrossFadesAndFadesANewNearLayerIn) {
    // Desert has no near layer, sun or clouds, so after the switch to forest these have nothing to
    // fade from and must start at alpha 0.
    bg->SetBackground("desert", false);
    Packet p;
    p.Write(std::string("forest"));
    p.ToArray();
    ClientHandle::WeatherMachine(p);
    ASSERT_TRUE(bg->fadeRoutine);
    ASSERT_TRUE(bg->farGhost);
    EXPECT_EQ(bg->farGhost->gameObject()->name, "FarLayer_Ghost");
    // The ghost carries the outgoing picture and fades out while the new pictures fade in.
    EXPECT_EQ(bg->farGhost->sprite(), pictures["Images/Backgrounds/desert"]);
    EXPECT_TRUE(bg->nearFadeIn);
    EXPECT_EQ(Near()->color.a, 0.0f);
    EXPECT_EQ(bg->sun->color.a, 0.0f);  // the new sky's sun and clouds come in with it
    // The bounds for this sample are wide, so the exact fade curve doesn't matter. The other
    // layers are compared with the sampled value: if the near layer is at 0.6, the clouds must be
    // at 0.6 and the ghost at 0.4.
    scene.RunFor(0.75);
    const float mid = Near()->color.a;
    EXPECT_GT(mid, 0.2f);
    EXPECT_LT(mid, 0.8f);
    EXPECT_NEAR(bg->farGhost->color.a, 1.0f - mid, 1e-5f);
    EXPECT_NEAR(bg->clouds[0]->color.a, mid, 1e-5f);
    // By now 1.75 s have passed and the fade is over. The ghost is deactivated, not destroyed, so
    // it can still be read here.
    scene.RunFor(1.0);
    EXPECT_FALSE(bg->fadeRoutine);
    EXPECT_EQ(Near()->color.a, 1.0f);
    EXPECT_EQ(bg->sun->color.a, 1.0f);
    EXPECT_FALSE(bg->farGhost->gameObject()->activeSelf());
}

TEST_F(BackgroundTest, MissingThemesFallBackToTheDefault) {
    bg->SetBackground("volcano", false);
    EXPECT_TRUE(scene.log.Contains("Could not find background: volcano"));
    EXPECT_EQ(Far()->sprite(), pictures["Images/Backgrounds/forest_far"]);
    bg->SetBackground("", false);
    EXPECT_EQ(Far()->sprite(), pictures["Images/Backgrounds/forest_far"]);

    // With no pictures left the default fails as well, so the message is logged twice for one
    // call, and the far layer keeps the sprite it had.
    pictures.clear();
    scene.log.Clear();
    bg->SetBackground("volcano", false);
    EXPECT_EQ(scene.log.Count("Could not find background: "), 2u);
    EXPECT_NE(Far()->sprite(), nullptr);  // stays as it was
}

TEST_F(BackgroundTest, LayersFillTheViewAndMeetTheWorldEdges) {
    BuildWorld(100, 60);
    engine::Camera::SetFallbackScreenSize(1600, 900);
    camera->orthographicSize = 3.0f;
    bg->SetBackground("forest", false);
    // The orthographic size is half the view height, so size 3 gives 6 units of height and, at
    // 16:9, about 10.67 of width.
    const float H = 6.0f, W = H * 16.0f / 9.0f;
    // At the two ends of the world the horizontal factor is -1 and 1, so the layer is shifted as
    // far as it goes. Its left edge must then lie at about -5.33 and its right edge at about
    // 105.33, level with the view.
    for (float camX : {0.0f, 100.0f}) {
        camera->transform()->SetPosition({camX, 0, -10});
        scene.Step();
        const engine::Rect b = Far()->bounds();
        EXPECT_GE(b.width, W * 1.1f - 1e-3f);
        EXPECT_GE(b.height, H * 1.1f - 1e-3f);
        if (camX == 0.0f)
            EXPECT_NEAR(b.xMin(), camX - W / 2, 1e-3f);  // left edges meet
        else
            EXPECT_NEAR(b.xMin() + b.width, camX + W / 2, 1e-3f);  // right edges meet
    }
    // Stops the test if the child is missing, since the chain below dereferences it.
    ASSERT_NE(Far()->transform()->Find("BottomFill"), nullptr);
    EXPECT_TRUE(Far()
                    ->transform()
                    ->Find("BottomFill")
                    ->gameObject()
                    ->GetComponent<engine::SpriteRenderer>()
                    ->flipY());
}

TEST_F(BackgroundTest, SunAndCloudsKeepTheTilesPixelSizeInTheSkyBandAtEveryZoom) {
    BuildWorld(100, 60);
    engine::Camera::SetFallbackScreenSize(1600, 900);
    bg->SetBackground("forest", false);
    // These pointers are used again after the switch to night, which deactivates the renderers but
    // leaves them in place.
    std::vector<engine::SpriteRenderer*> sky = {bg->sun.Get()};
    for (const auto& cloud : bg->clouds)
        sky.push_back(cloud.Get());
    for (float size : {3.0f, 6.0f}) {
        camera->orthographicSize = size;
        camera->transform()->SetPosition({20, 30, -10});
        scene.Step();
        // At size 3 the view is 6 high and about 10.67 wide around (20, 30). The checks below then
        // keep each piece between y 30 and 32.52 and between x 14.67 and 25.33.
        const float H = 2 * size, W = H * 16.0f / 9.0f;
        for (engine::SpriteRenderer* sr : sky) {
            ASSERT_NE(sr, nullptr);
            ASSERT_TRUE(sr->gameObject()->activeSelf());
            const engine::Rect b = sr->bounds();
            // One art pixel is a 32nd of a tile however far the camera is zoomed.
            EXPECT_NEAR(b.width, sr->sprite()->size().x, 1e-4f) << size;
            EXPECT_NEAR(b.height, 0.5f, 1e-4f) << size;
            // Below the top bar's band and in the upper half of the view, inside it sideways.
            EXPECT_LT(b.yMin() + b.height, 30 + H / 2 - 0.08f * H) << size;
            EXPECT_GT(b.yMin(), 30.0f) << size;
            EXPECT_GT(b.xMin(), 20 - W / 2) << size;
            EXPECT_LT(b.xMin() + b.width, 20 + W / 2) << size;
        }
    }
    bg->SetBackground("night", false);  // no sun or clouds in its pictures
    for (engine::SpriteRenderer* sr : sky)
        EXPECT_FALSE(sr->gameObject()->activeSelf());
}

class CameraManagerTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        cm = engine::GameObject::Create("CameraManager")->AddComponent<CameraManager>();
    }
    CameraManager* cm = nullptr;
};

TEST_F(CameraManagerTest, ZoomIsClampedOnTheNextFrame) {
    // One step in halves the distance and one step out multiplies it by 1.5. The range of 2 to 3.5
    // is applied only in the next frame, so the raw 1.5 and 4.5 can be seen before the step.
    const struct {
        bool zoomIn;
        float before, after;
    } cases[] = {{true, 1.5f, 2.0f}, {false, 4.5f, 3.5f}};
    for (const auto& c : cases) {
        cm->cameraDistance = 3.0f;
        if (c.zoomIn)
            cm->ZoomIn();
        else
            cm->ZoomOut();
        EXPECT_FLOAT_EQ(cm->cameraDistance, c.before);
        scene.Step();
        EXPECT_FLOAT_EQ(cm->cameraDistance, c.after);
        EXPECT_FLOAT_EQ(camera->orthographicSize, c.after);
    }
    cm->cameraDistance = 3.0f;
    // Unlike the steps above, this reaches the camera without a frame: 3 less a tenth is 2.7.
    cm->ApplyZoom(0.1f);
    EXPECT_FLOAT_EQ(cm->cameraDistance, 2.7f);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 2.7f);
}

TEST_F(CameraManagerTest, TheWheelZoomsOverTheWorldButNotOverThePanelItScrolls) {
    engine::Input::Reset();
    engine::Input::Install(scene.engine());
    engine::EventSystem::Install(scene.engine());
    engine::Canvas::SetFallbackScreenSize(1920, 1080);
    engine::Input::SetScreenHeight(1080);
    auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
    engine::RectTransform* panel = engine::CreateUIRect("Panel", canvas->transform());
    panel->SetSizeDelta({400, 400});  // centred on the screen
    panel->gameObject()->AddComponent<engine::Image>();
    // The second pointer is the exact middle of the 1920 by 1080 screen, so it hits the panel
    // whichever way y runs. One wheel notch takes a tenth off the distance over the world and
    // nothing over the panel.
    const struct {
        const char* where;
        engine::Vector2 pointer;
        float zoom;
    } cases[] = {{"over the world", {100, 100}, 2.7f}, {"over the panel", {960, 540}, 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        cm->cameraDistance = 3.0f;
        // The move is queued before the wheel event, so the pointer is already in place when the
        // wheel is handled in the same step.
        engine::InputEvent move;
        move.type = engine::InputEvent::Type::PointerMove;
        move.position = c.pointer;
        engine::Input::QueueEvent(move);
        engine::InputEvent wheel;
        wheel.type = engine::InputEvent::Type::Wheel;
        wheel.wheel = 1;
        engine::Input::QueueEvent(wheel);
        scene.Step();
        EXPECT_FLOAT_EQ(cm->cameraDistance, c.zoom);
    }
    engine::Input::Reset();
}

TEST_F(CameraManagerTest, SecondInstanceDestroysItselfAndFollowTracksTheTarget) {
    auto* second = engine::GameObject::Create("Second")->AddComponent<CameraManager>();
    EXPECT_EQ(CameraManager::instance, cm);
    EXPECT_TRUE(second->IsPendingDestroy());
    EXPECT_TRUE(scene.log.Contains("Instance already exists, destroying object!"));
    auto* target = engine::GameObject::Create("Target");
    target->transform()->SetPosition({12, 7, 0});
    cm->SetFollowObject(target);
    engine::RenderSystem::StepFollowers(1.0f / 60.0f);  // as the render system does after Update
    // This test has built no world yet, so the camera reaches the target without being held back
    // by a border.
    EXPECT_NEAR(camera->transform()->position().x, 12.0f, 1e-4f);
    EXPECT_NEAR(camera->transform()->position().y, 7.0f, 1e-4f);

    // Inside a loaded world the view is kept within its border.
    BuildWorld(40, 20);
    wm->SetWorldBorder(40, 20);
    engine::Camera::SetFallbackScreenSize(1600, 900);
    camera->orthographicSize = 3.0f;
    target->transform()->SetPosition({0, 0, 0});
    cm->SetFollowObject(target);
    engine::RenderSystem::StepFollowers(1.0f / 60.0f);
    // Tiles are centred on whole coordinates, so the world begins at -0.5. Half the view is about
    // 5.33 wide and 3 high, which stops the camera at about (4.83, 2.5) although the target is at
    // (0, 0).
    EXPECT_NEAR(camera->transform()->position().x, -0.5f + 3.0f * 16.0f / 9.0f, 1e-3f);
    EXPECT_NEAR(camera->transform()->position().y, -0.5f + 3.0f, 1e-3f);
}

TEST_F(CameraManagerTest, WithoutALocalPlayerTheCameraLooksAtTheSpawnDoor) {
    WorldMessage m;
    m.width = 10;
    m.height = 5;
    // The eighth entry has index 7, which in a world 10 tiles wide is tile (7, 0), the one the
    // camera has to follow.
    m.foreground = "|0:0|0:0|0:0|0:0|0:0|0:0|0:0|4:100";
    auto p = Encode(m);
    ClientHandle::GetWorldData(p);
    ASSERT_NE(cm->follow.Get(), nullptr);
    EXPECT_EQ(cm->follow->follow(), Fg(7, 0).tileObject->transform());

    // With a local player the follow target is left to player spawning.
    Reply(1);
    auto* player = engine::GameObject::Create("Player");
    // The local player must be set before the second load, because that is what keeps the same
    // door from taking over as follow target.
    LocalPlayer::Set(player);
    cm->SetFollowObject(player);
    auto p2 = Encode(m);
    ClientHandle::GetWorldData(p2);
    EXPECT_EQ(cm->follow->follow(), player->transform());
}

}  // namespace
}  // namespace tessera::test
