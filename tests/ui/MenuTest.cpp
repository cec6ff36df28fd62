/*
 * Drives the menu scene as a player would and reads the resulting objects: the switch between
 * login and registration, the world menu with its tabs and claim dialog, the on-screen movement
 * controls, and the logo animation. Actions go through button presses, queued input or the
 * interface's own handlers, followed by enough frames for the change to finish. Where the menu
 * needs world data or a local player, a test supplies them through HookOverride or FakeMovement.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiSceneFixture.h"
#include "net/ConnectionHooks.h"
#include "ui/Account.h"

namespace tessera::test {
namespace {

using ::testing::ElementsAre;

// Takes the field's direct parent as its form, so a container placed between the two would change
// the result.
engine::GameObject* FormOf(const engine::Ref<engine::InputField>& field) {
    return field->transform()->parent()->gameObject();
}

class FormSwitchTest : public MenuSceneTest {};

TEST_F(FormSwitchTest, SwitchFlipsTheFlagRelabelsAndShowsTheChosenForm) {
    Build();
    engine::GameObject* login = FormOf(ui->loginUserNameInputField);
    engine::GameObject* reg = FormOf(ui->registerUserNameInputField);
    EXPECT_TRUE(ui->isLogin);
    EXPECT_TRUE(login->activeSelf());
    EXPECT_FALSE(reg->activeSelf());

    ui->rlButton->GetComponent<engine::Button>()->Press();
    // The forms do not have to change within one frame, so the state is read only after 60.
    scene.Step(60);
    EXPECT_FALSE(ui->isLogin);
    EXPECT_EQ(SceneDriver::Label(ui->rlButton.Get()), "I have an account");
    EXPECT_FALSE(login->activeSelf());
    EXPECT_TRUE(reg->activeSelf());

    // The way back calls the handler directly, while the way there went through the button's
    // wiring.
    ui->OnClickRLButton();
    scene.Step(60);
    EXPECT_TRUE(ui->isLogin);
    EXPECT_EQ(SceneDriver::Label(ui->rlButton.Get()), "I don't have account");
    EXPECT_TRUE(login->activeSelf());
    EXPECT_FALSE(reg->activeSelf());
}

class WorldMenuTest : public MenuSceneTest {};

TEST_F(WorldMenuTest, LowerCaseTypingInTheWorldNameFieldAppearsInCapitals) {
    Build();
    LogIn();
    scene.Step(30);
    engine::InputField* field = ui->worldNameInputField.Get();
    // Typed text goes to the focused field, so the field is selected and activated before the
    // event is queued.
    field->Select();
    field->ActivateInputField();
    engine::InputEvent typed;
    typed.type = engine::InputEvent::Type::Text;
    typed.text = "my world1";
    engine::Input::QueueEvent(typed);
    scene.Step(2);
    // The space and the digit pass through as they are, and only the letters change.
    EXPECT_EQ(field->text(), "MY WORLD1");
}

TEST_F(WorldMenuTest, GoToGameEntersTheFieldsTextUnchanged) {
    Build();
    int sent = 0;
    // Counts the requests to enter, so the test needs no connection.
    HookOverride::Install().sendIntoGame = [&] {
        ++sent;
        return true;
    };
    LogIn();
    scene.Step(30);
    // The field's filter also applies to text set from code: "ab c" is stored as "AB C", and that
    // is the name expected below.
    ui->worldNameInputField->SetText("ab c");
    SceneDriver::Press(ui->enterWorldButton->gameObject());
    EXPECT_EQ(sent, 1);
    // Typed text passes the capitals filter; entering takes it as it stands.
    EXPECT_EQ(UIHooks::Current().WorldName(), ui->worldNameInputField->text());
    EXPECT_EQ(UIHooks::Current().WorldName(), "AB C");
}

TEST_F(WorldMenuTest, TabsShowTheirPageAndTheWorldMenuCanBeReopened) {
    Build();
    LogIn();
    scene.Step(60);
    // A tab and its page share an index, so the two lists must have the same length.
    ASSERT_EQ(ui->scenes.size(), ui->menuButtons.size());
    EXPECT_TRUE(ui->menuTabs->activeSelf());
    SceneDriver::Press(ui->menuButtons[2].Get());
    scene.Step(60);
    EXPECT_TRUE(ui->scenes[2]->activeSelf());
    EXPECT_EQ(ui->scenes[2], ui->shop);
    for (size_t i : {0u, 1u, 3u})
        EXPECT_FALSE(ui->scenes[i]->activeSelf()) << i;
    // Refused entry (the world menu closed by entering): the tab brings it back.
    ui->SetActive(ui->worldMenu.Get(), false);
    scene.Step(60);
    SceneDriver::Press(ui->menuButtons[0].Get());
    scene.Step(60);
    EXPECT_EQ(ui->scenes[0], ui->worldMenu);
    EXPECT_TRUE(ui->worldMenu->activeSelf());
    EXPECT_FALSE(ui->shop->activeSelf());
}

TEST_F(WorldMenuTest, AfterALostConnectionTheLoginFormIsBackAndPrefilled) {
    Build();
    LogIn("BUILDER");
    scene.Step(60);
    // Emptied so that the name found later must have been filled in again and is not merely left
    // over from the login.
    ui->loginUserNameInputField->SetText("");
    ConnectionHooks::RunCleanup(ConnectionHooks::CleanupStep::ShowMenu);
    scene.Step(60);
    EXPECT_TRUE(ui->MenuScreen->activeSelf());
    EXPECT_TRUE(FormOf(ui->loginUserNameInputField)->activeInHierarchy());
    EXPECT_FALSE(ui->worldMenu->activeSelf());
    EXPECT_FALSE(ui->menuTabs->activeSelf());
    EXPECT_EQ(ui->loginUserNameInputField->text(), "BUILDER");
    EXPECT_EQ(ui->loginPasswordInputField->text(), "pw-BUILDER");
    // The next login opens the world menu again.
    LogIn("BUILDER");
    scene.Step(60);
    EXPECT_TRUE(ui->worldMenu->activeSelf());
}

TEST_F(WorldMenuTest, ClaimAsksWithTheWorldsNameAndPrice) {
    Build();
    HookOverride& hooks = HookOverride::Install();
    hooks.worldName = [] { return std::string("CASTLE"); };
    hooks.worldValue = [] { return 1500; };
    // Shown first, so that its closing after the claim is accepted can be seen.
    ui->inGameMenu->SetActive(true);
    ui->ClaimWorld();
    scene.Step(10);
    ASSERT_EQ(OpenDialogs().size(), 1u);
    DialogView* d = OpenDialogs()[0];
    EXPECT_EQ(d->title->text(), "Claim");
    EXPECT_EQ(d->body->text(),
              "Do you want to claim <color=green>CASTLE</color> for <color=yellow>1500</color><sprite=0> ?");
    auto buttons = DialogButtons(d);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1]->GetComponent<DialogButtonView>()->label->text(), "Cancel");
    // Button 0 accepts and button 1 cancels. The frames after the press let the dialog and the
    // menu finish closing.
    buttons[0]->Press();
    scene.Step(120);
    EXPECT_FALSE(ui->inGameMenu->activeSelf());
}

TEST_F(WorldMenuTest, WorldNameLabelFollowsTheWorldEveryFrame) {
    Build();
    UIHooks::Current().SetWorldName("ISLAND");
    // Nothing tells the label about the new name; it picks it up in the next frame.
    scene.Step();
    EXPECT_EQ(ui->worldName->text(), "ISLAND");
}

TEST_F(WorldMenuTest, ClaimButtonFitsAPriceOnOneLineBesideThePlayerCount) {
    Build();
    ui->MenuScreen->SetActive(false);
    ui->claimButton->SetActive(true);
    engine::Text* label = ui->claimButton->GetComponentInChildren<engine::Text>();
    label->SetText("Claim for 12345 <sprite=0>");
    scene.Step(2);
    // With wrapping off, preferredWidth measures the whole text on a single line, which is what
    // has to fit into the label.
    label->enableWordWrapping = false;
    EXPECT_LE(label->preferredWidth(), label->rectTransform()->rect().width);

    engine::Vector2 claim[4], count[4];
    engine::RectTransform::Of(ui->claimButton.Get())->GetWorldCorners(claim);
    engine::Transform* bar = ui->claimButton->transform()->parent();
    engine::RectTransform::Of(bar->Find("Player Count")->gameObject())->GetWorldCorners(count);
    // Corner 2 is the top right and corner 0 the bottom left, so this compares the right edge of
    // the count with the left edge of the button.
    EXPECT_LE(count[2].x, claim[0].x) << "the player count runs into the claim button";
}

// The movement controller as the controls see it, recording its calls.
class FakeMovement final : public LocalMovement {
public:
    bool HasBody() const override { return body; }
    bool noClip() const override { return clip; }
    bool inWater() const override { return water; }
    // The two speeds differ, so a recorded move shows which value went where: holding left gives
    // -4 across and -1.5 down.
    float movementSpeed() const override { return 4.0f; }
    float verticalSpeed() const override { return -1.5f; }
    void Move(float h, float v) override { moves.push_back({h, v}); }
    void Jump() override { ++jumps; }

    // A test changes these between frames to put the player in water, switch on clip or take away
    // the body.
    bool body = true, clip = false, water = false;
    std::vector<engine::Vector2> moves;
    int jumps = 0;
};

class OnScreenControlsTest : public MenuSceneTest {
protected:
    // Declared before the connection and therefore destroyed after it, so the controller outlives
    // the link that refers to it.
    FakeMovement movement;
    // Set by a test to make `movement` the current controller.
    engine::Connection joined;
};

TEST_F(OnScreenControlsTest, HiddenOnDesktopShownWithTouchControls) {
    Build();
    ASSERT_EQ(ui->movementButtons.size(), 4u);
    for (const char* name : {"Left Button", "Right Button", "Jump Button", "Punch Button"}) {
        bool found = false;
        for (const auto& b : ui->movementButtons)
            found |= b->name == name;
        EXPECT_TRUE(found) << name;
    }
    for (const auto& b : ui->movementButtons)
        EXPECT_FALSE(b->activeSelf()) << b->name;
}

TEST_F(OnScreenControlsTest, TouchControlsStayUp) {
    Build(true);
    for (const auto& b : ui->movementButtons)
        EXPECT_TRUE(b->activeSelf()) << b->name;
}

TEST_F(OnScreenControlsTest, TouchControlsKeepClearOfTheChat) {
    Build(true);
    ui->MenuScreen->SetActive(false);
    ui->input->SetActive(true);  // the input row as when the chat is open
    scene.Step(2);
    // Width and height come from two opposite corners, bottom left and top right, which is enough
    // for rectangles that are not rotated.
    auto bounds = [](engine::GameObject* go) {
        engine::Vector2 c[4];  // bottom-left, top-left, top-right, bottom-right
        engine::RectTransform::Of(go)->GetWorldCorners(c);
        return engine::Rect(c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y);
    };
    for (const auto& button : ui->movementButtons) {
        const engine::Rect b = bounds(button.Get());
        for (engine::GameObject* chat : {ui->scrollerImage.Get(), ui->input.Get()})
            EXPECT_FALSE(b.Overlaps(bounds(chat))) << button->name << " overlaps " << chat->name;
    }
}

TEST_F(OnScreenControlsTest, ArrowsMoveEveryFrameAndBothHeldCancel) {
    Build(true);
    joined = LocalMovement::Join(movement);
    scene.Step();
    ASSERT_EQ(movement.moves.size(), 1u);
    EXPECT_EQ(movement.moves.back().x, 0.0f);  // runs also with nothing held
    // The current vertical speed is passed along with each move, so walking does not cancel a
    // fall.
    EXPECT_EQ(movement.moves.back().y, -1.5f);
    // Button 0 is the left arrow. It is pressed through its event to cover the wiring, while the
    // later steps call the handlers directly.
    ui->movementButtons[0]->GetComponent<engine::Button>()->onPress.Invoke();
    scene.Step();
    EXPECT_EQ(movement.moves.back().x, -4.0f);
    ui->RightMovementButtonDown();
    scene.Step();
    // The left arrow is still held, so -4 and 4 add up to 0. Releasing it leaves the 4 of the
    // right arrow.
    EXPECT_EQ(movement.moves.back().x, 0.0f);
    ui->LeftMovementButtonUp();
    scene.Step();
    EXPECT_EQ(movement.moves.back().x, 4.0f);
    movement.clip = true;
    const size_t before = movement.moves.size();
    scene.Step();
    // With clip on, the arrows send no move at all, not even one with zero speed.
    EXPECT_EQ(movement.moves.size(), before);
}

TEST_F(OnScreenControlsTest, JumpOnceOnLandAndSwimEveryFrameInWater) {
    Build(true);
    joined = LocalMovement::Join(movement);
    ui->JumpButtonDown();
    scene.Step(5);
    // On land the press itself jumps, and holding the button for five frames adds nothing.
    EXPECT_EQ(movement.jumps, 1);
    EXPECT_TRUE(ui->isHoldingJumpButton);
    ui->JumpButtonUp();
    EXPECT_FALSE(ui->isHoldingJumpButton);
    movement.water = true;
    ui->JumpButtonDown();
    scene.Step(5);
    // In water each of the five frames adds a jump to the one made on land: 1 + 5 = 6. The press
    // adds none of its own, and after the release the count stands still.
    EXPECT_EQ(movement.jumps, 6);
    ui->JumpButtonUp();
    scene.Step(5);
    EXPECT_EQ(movement.jumps, 6);
}

TEST_F(OnScreenControlsTest, NoLocalPlayerMeansTheArrowsDoNothing) {
    Build(true);
    // Without a body there is no local player to move, although a controller is joined.
    movement.body = false;
    joined = LocalMovement::Join(movement);
    ui->LeftMovementButtonDown();
    ui->JumpButtonDown();
    scene.Step(3);
    EXPECT_TRUE(movement.moves.empty());
    EXPECT_EQ(movement.jumps, 0);
}

class LogoTest : public MenuSceneTest {};

TEST_F(LogoTest, PulsesBetweenItsBoundsTiltsBothWaysAndEveryLogoCopiesTheFirst) {
    Build();
    ASSERT_GE(ui->logos.size(), 2u);
    EXPECT_EQ(ui->logos[0]->name, "Logo");
    // The starting values lie outside the expected range, so the first frame replaces them.
    float maxX = 0, minXAfterPeak = 10, maxAngle = -10, minAngle = 10;
    bool peaked = false;
    // Twenty seconds at 60 frames each, 1200 in all, to cover a full pulse and a tilt to both
    // sides.
    for (int i = 0; i < 60 * 20; ++i) {
        scene.Step(1, 1.0 / 60.0);
        const engine::Transform* first = ui->logos[0]->transform();
        const float x = first->localScale().x;
        maxX = std::max(maxX, x);
        if (x > 1.08f) peaked = true;
        // The minimum counts only after the peak. Otherwise the size at the start could pass for
        // the shrinking half of the pulse.
        if (peaked) minXAfterPeak = std::min(minXAfterPeak, x);
        float a = first->localEulerZ();
        // Angles are read as 0 to 360, so a tilt to the other side arrives as, for example, 357
        // and becomes -3.
        if (a > 180) a -= 360;
        maxAngle = std::max(maxAngle, a);
        minAngle = std::min(minAngle, a);
        for (const auto& logo : ui->logos) {
            // The copies must match in the same frame, without lagging behind. ASSERT stops at the
            // first mismatch instead of reporting it for each remaining frame.
            ASSERT_FLOAT_EQ(logo->transform()->localScale().x, x);
            ASSERT_FLOAT_EQ(logo->transform()->localEulerZ(), first->localEulerZ());
        }
    }
    EXPECT_TRUE(peaked);
    EXPECT_LT(maxX, 1.1f);
    EXPECT_LT(minXAfterPeak, 1.02f);
    EXPECT_GT(maxAngle, 3.0f);
    EXPECT_LT(maxAngle, 4.0f);
    EXPECT_LT(minAngle, -2.0f);
    EXPECT_GT(minAngle, -4.0f);
}

TEST_F(LogoTest, PausedPulseKeepsTheSizeButStillTilts) {
    Build();
    // The flag holds only the size. The angle has to differ after the 30 frames, which shows that
    // the animation as a whole has not stopped.
    ui->logoSetActiveAnimation = true;
    const float x = ui->logos[0]->transform()->localScale().x;
    const float a = ui->logos[0]->transform()->localEulerZ();
    scene.Step(30);
    EXPECT_FLOAT_EQ(ui->logos[0]->transform()->localScale().x, x);
    EXPECT_NE(ui->logos[0]->transform()->localEulerZ(), a);
}

}  // namespace
}  // namespace tessera::test
