/*
 * Builds the menu scene without a connection and checks that the world code and the interface
 * drive each other through two process-wide links, WorldScreens and UIHooks. Calls on WorldScreens
 * must show up in the UIController's objects, while GoToGame and the UIHooks calls must reach
 * WorldManager and the player table. Some effects are visible at once and others only after the
 * scene has been stepped, so the place of each Step matters. Both links outlive a single test and
 * are therefore reset with a null install when it ends. Further tests cover marker pictures loaded
 * from the test assets and the camera zoom buttons.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/GameManager.h"
#include "players/PlayerManager.h"
#include "scene/GameScene.h"
#include "support/TestScene.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"
#include "world/CameraManager.h"
#include "world/PutGridManager.h"
#include "world/SignToolTip.h"
#include "world/WorldManager.h"
#include "world/WorldScreens.h"

namespace tessera::test {
namespace {

class WorldLinkTest : public ::testing::Test {
protected:
    // The screen size is set before the scene is built on it, and one step runs so that the tests
    // start from a scene that has had its first frame.
    void SetUp() override {
        engine::Canvas::SetFallbackScreenSize(1920, 1080);
        UIHooks::Install(nullptr);
        SceneOptions options;
        options.connect = false;
        ui = BuildGameScene(options);
        scene.Step();
    }
    // Runs before the fixture's members are destroyed, so both links are replaced while the scene
    // and its controller still exist.
    void TearDown() override {
        WorldScreens::Install(nullptr);
        UIHooks::Install(nullptr);
    }

    TestScene scene;
    // Set by BuildGameScene; the fixture never deletes it.
    UIController* ui = nullptr;
};

TEST_F(WorldLinkTest, TheWorldFlowDrivesTheControllersScreens) {
    WorldScreens& screens = WorldScreens::Current();
    screens.ShowLoadingScreen(true);
    EXPECT_TRUE(ui->loadingScreen->activeSelf());
    // A half-full bar gives the check below something to detect: a new status text must also put
    // the bar back to 0.
    ui->loadingBar->fillAmount = 0.5f;
    screens.SetLoadingStatus("Loading... (Building World 3/6)");
    EXPECT_EQ(ui->loadingStatus->text(), "Loading... (Building World 3/6)");
    EXPECT_EQ(ui->loadingBar->fillAmount, 0.0f);
    screens.SetLoadingTip("a tip");
    EXPECT_EQ(ui->loadingTip->text(), "a tip");
    screens.ShowLoadingScreen(false);
    EXPECT_FALSE(ui->loadingScreen->activeSelf());

    screens.SetClaimButton(true, "Claim");
    EXPECT_TRUE(ui->claimButton->activeSelf());
    EXPECT_EQ(ui->claimButton->GetComponentInChildren<engine::Text>()->text(), "Claim");
    screens.SetClaimButton(false, "");
    EXPECT_FALSE(ui->claimButton->activeSelf());

    screens.SetEnterWorldInteractable(false);
    EXPECT_FALSE(ui->enterWorldButton->interactable);
    screens.SetEnterWorldInteractable(true);
    EXPECT_TRUE(ui->enterWorldButton->interactable);

    screens.ShowMainMenu(false);
    EXPECT_FALSE(ui->MenuScreen->activeSelf());
    screens.ShowMainMenu(true);
    screens.ShowWorldMenu(true);
    // The world menu is checked after 60 steps, unlike the loading screen above, whose switch is
    // expected to show at once.
    scene.Step(60);
    EXPECT_TRUE(ui->worldMenu->activeSelf());
    EXPECT_TRUE(ui->menuTabs->activeSelf());
    screens.ShowWorldMenu(false);
    scene.Step(60);
    EXPECT_FALSE(ui->worldMenu->activeSelf());

    screens.ShowInGameMenu(true);
    scene.Step(60);
    EXPECT_TRUE(ui->inGameMenu->activeSelf());
    // Seeded with text, since an already empty chat would pass the check without being cleared.
    ui->chat->SetText("old lines");
    screens.ClearChatText();
    EXPECT_EQ(ui->chat->text(), "");
    EXPECT_EQ(screens.Tips(), ui->tips);
}

TEST_F(WorldLinkTest, WithAWorldModelTheMenuEntersThroughIt) {
    // The game scene builds the world model with the screens.
    WorldManager* world = WorldManager::instance;
    ASSERT_NE(world, nullptr);
    // Set on the model and read back further down through UIHooks, which shows that the interface
    // asks the world model for the value.
    world->worldValue = 750;
    scene.Step();
    ui->worldNameInputField->SetText("GARDEN");
    ui->GoToGame();
    // The model has the name as soon as GoToGame returns, but the on-screen label is checked only
    // after another step.
    EXPECT_EQ(world->worldName, "GARDEN");
    EXPECT_TRUE(ui->loadingScreen->activeSelf());
    EXPECT_EQ(ui->loadingStatus->text(), "Loading... (Waiting For Response 0/6)");
    EXPECT_EQ(UIHooks::Current().WorldValue(), 750);
    scene.Step();
    EXPECT_EQ(ui->worldName->text(), "GARDEN");
}

// Player 4 is registered and player 5 is not: the update for 5 must return false and leave the
// data of 4 as it was.
TEST_F(WorldLinkTest, ClientDataReachesTheKnownPlayerOnly) {
    auto* player = engine::GameObject::Create("Player")->AddComponent<PlayerManager>();
    GameManager::players[4] = player;
    EXPECT_TRUE(UIHooks::Current().UpdatePlayer(4, "bio!", 2, 40));
    EXPECT_EQ(player->bio, "bio!");
    EXPECT_EQ(player->accountLevel, 2);
    EXPECT_EQ(player->level, 40);
    EXPECT_FALSE(UIHooks::Current().UpdatePlayer(5, "other", 1, 1));
    EXPECT_EQ(player->bio, "bio!");
    // The table is static and holds a plain pointer into this test's scene, so the entry must not
    // stay for later tests.
    GameManager::players.clear();
}

// Does its own setup instead of using the fixture, because the asset root has to be set before the
// scene is built and the fixture does not set one. It therefore also has to reset both links
// itself.
TEST(WorldObjectsTest, PlacementAndReachMarkersGetTheirPicturesFromTheResources) {
    engine::Resources::SetRoot(TESSERA_TEST_ASSETS_DIR);
    TestScene scene;
    SceneOptions options;
    options.connect = false;
    BuildGameScene(options);
    scene.Step();
    ASSERT_NE(PutGridManager::instance, nullptr);
    ASSERT_NE(SignToolTip::instance, nullptr);
    const auto putMarker = engine::Resources::LoadSprite("Images/UI/put_marker");
    const auto wrenchMarker = engine::Resources::LoadSprite("Images/UI/wrench_marker");
    ASSERT_NE(putMarker, nullptr);
    ASSERT_NE(wrenchMarker, nullptr);
    // Compares pointers, not pictures, so it relies on LoadSprite handing out the same sprite
    // object for the same path.
    EXPECT_EQ(PutGridManager::instance->putIndicatorTexture.get(), putMarker.get());
    EXPECT_EQ(SignToolTip::instance->toolSprite.get(), wrenchMarker.get());
    const auto& cracks = GameManager::instance->breakingAnimationSprites;
    ASSERT_EQ(cracks.size(), 4u);
    for (const auto& crack : cracks)
        EXPECT_NE(crack, nullptr);
    WorldScreens::Install(nullptr);
    UIHooks::Install(nullptr);
}

}  // namespace
}  // namespace tessera::test

namespace tessera::test {
namespace {

// Returns the first button whose object has exactly this name, or null when there is none, which
// the callers assert against.
engine::Button* FindButton(const char* name) {
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>(true)) {
        if (b->gameObject()->name == name) return b;
    }
    return nullptr;
}

TEST_F(WorldLinkTest, TheZoomButtonsZoomWithinTheLimitsOnTheNextFrame) {
    ASSERT_NE(CameraManager::instance, nullptr);
    engine::Button* in = FindButton("Zoom In Button");
    engine::Button* out = FindButton("Zoom Out Button");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    CameraManager& cameras = *CameraManager::instance;
    ASSERT_FLOAT_EQ(cameras.cameraDistance, 3.0f);
    in->Press();
    scene.Step();
    EXPECT_FLOAT_EQ(cameras.cameraDistance, cameras.cameraDistanceMin);
    // Both presses come before a single step, so they add up within one frame; the distance must
    // still stop exactly at the maximum.
    out->Press();
    out->Press();
    scene.Step();
    EXPECT_FLOAT_EQ(cameras.cameraDistance, cameras.cameraDistanceMax);
}

}  // namespace
}  // namespace tessera::test
