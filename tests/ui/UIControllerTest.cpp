/*
 * Drives the menu's UIController through a built scene on a manual clock and checks pop
 * animations, dialogs, notifications, the notice line, text wrapping and the single-instance rule.
 * A test calls Build first, since ui is null until then, acts through ui, and advances frames or
 * seconds before it reads the scene tree. What a call does at once is checked before any step;
 * what an animation or wait does is checked after enough steps for it to end. The helpers that
 * list notifications, dialogs and buttons come from the shared fixture, so the tests see objects
 * as children in drawing order.
 */
#include <array>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiSceneFixture.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiTree.h"

namespace tessera::test {
namespace {

using ::testing::HasSubstr;

// Boxes hang under the controller's own transform, and the x scale stands for the whole animation
// wherever both axes move alike.
class PopAnimationTest : public MenuSceneTest {
protected:
    // Needs Build to have run, because the new rectangle is parented to ui. It starts out active,
    // so tests of a first show switch it off beforehand.
    engine::GameObject* Box(const char* name) {
        auto* rt = engine::CreateUIRect(name, ui->transform());
        rt->SetSizeDelta({100, 100});
        return rt->gameObject();
    }
    static float ScaleX(engine::GameObject* go) { return go->transform()->localScale().x; }
};

TEST_F(PopAnimationTest, ShowStartsFromZeroAndGrowsEveryFramePastOne) {
    Build();
    engine::GameObject* box = Box("Box");
    box->SetActive(false);
    ui->SetActive(box, true);
    EXPECT_TRUE(box->activeSelf());
    // Compared exactly and before any step: the zero has to be set inside SetActive itself, or the
    // object would flash at full size for a frame.
    EXPECT_EQ(ScaleX(box), 0.0f);
    // The wait between steps is zero seconds: the very next frame has moved.
    scene.Step(1, 1.0 / 60.0);
    const float afterOne = ScaleX(box);
    EXPECT_GT(afterOne, 0.0f);
    EXPECT_LT(afterOne, 1.0f);
    scene.Step(1, 1.0 / 60.0);
    EXPECT_GT(ScaleX(box), afterOne);
    // Two seconds of frames, enough for the growth to end. The last step may carry the scale
    // slightly past one, hence a range of 1 to 1.01 instead of equality.
    scene.Step(120, 1.0 / 60.0);
    EXPECT_GE(ScaleX(box), 1.0f);
    EXPECT_LE(ScaleX(box), 1.01f);
    EXPECT_TRUE(box->activeSelf());
}

// Asking for a show never becomes a no-op because the object is already visible: the scale drops
// back to zero and the growth starts over.
TEST_F(PopAnimationTest, ShowingAShownObjectPopsItInAgain) {
    Build();
    engine::GameObject* box = Box("Box");
    ui->SetActive(box, true);
    scene.Step(120);
    ui->SetActive(box, true);
    EXPECT_EQ(ScaleX(box), 0.0f);
}

TEST_F(PopAnimationTest, HideStartsFromOneWhateverTheScaleAndEndsInactive) {
    Build();
    engine::GameObject* box = Box("Box");
    // An odd starting scale, so that the 1.0 read after the call can only come from the hide
    // resetting it, not from where the box happened to be.
    box->transform()->SetLocalScale({0.4f, 0.4f, 1});
    ui->SetActive(box, false);
    EXPECT_EQ(ScaleX(box), 1.0f);
    // The object has to stay active while it shrinks, or the animation could not be seen; the flag
    // drops only when the shrinking is over.
    EXPECT_TRUE(box->activeSelf());
    scene.Step(1);
    EXPECT_LT(ScaleX(box), 1.0f);
    EXPECT_TRUE(box->activeSelf());
    scene.Step(200);
    EXPECT_FALSE(box->activeSelf());
}

TEST_F(PopAnimationTest, AShowRightAfterAHideReplacesItAndTheObjectStaysShown) {
    Build();
    engine::GameObject* box = Box("Box");
    // Zero replaces the hide before it has had a frame of its own; one and three replace it
    // partway through the shrinking.
    for (int framesBetween : {0, 1, 3}) {
        ui->SetActive(box, true);
        scene.Step(120);
        ui->SetActive(box, false);
        scene.Step(framesBetween);
        EXPECT_TRUE(ui->IsHiding(box)) << framesBetween;
        ui->SetActive(box, true);
        EXPECT_FALSE(ui->IsHiding(box));
        // Longer than a whole hide takes, so a hide left running beside the show would have
        // switched the box off by now.
        scene.Step(200);
        EXPECT_TRUE(box->activeSelf()) << framesBetween;
        EXPECT_GE(ScaleX(box), 1.0f) << "the hide and the show fought over the scale";
    }
    // The same hide without an interruption: it must run to its end and clear its own IsHiding
    // entry.
    ui->SetActive(box, false);
    scene.Step(200);
    EXPECT_FALSE(box->activeSelf());
    EXPECT_FALSE(ui->IsHiding(box));
}

TEST_F(PopAnimationTest, ToggleReadsTheObjectsOwnFlagNotItsParents) {
    Build();
    engine::GameObject* parent = Box("Parent");
    auto* childRt = engine::CreateUIRect("Child", parent->transform());
    engine::GameObject* child = childRt->gameObject();
    // Called on the object itself, so the parent goes off at once without an animation.
    parent->SetActive(false);
    // The child is active itself though hidden by its parent: toggling hides it.
    ui->SetActive(child);
    // The starting scale tells which way the toggle went: 1 marks the beginning of a hide, 0 that
    // of a show.
    EXPECT_EQ(ScaleX(child), 1.0f);
    // The parent is back on before any frame runs, so the test does not depend on how an animation
    // fares beneath an inactive parent.
    parent->SetActive(true);
    scene.Step(200);
    EXPECT_FALSE(child->activeSelf());
    ui->SetActive(child);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(ScaleX(child), 0.0f);
}

TEST_F(PopAnimationTest, SizedFormGrowsToTheSizeAndShrinksFromIt) {
    Build();
    engine::GameObject* box = Box("Box");
    box->SetActive(false);
    // No flag is given here: the box is off, so the call has to turn it on and grow it to this
    // size instead of to one.
    ui->SetActive(box, engine::Vector2{2.0f, 3.0f});
    scene.Step(200);
    const engine::Vector3 s = box->transform()->localScale();
    EXPECT_GE(s.x, 2.0f);
    EXPECT_LE(s.x, 2.02f);
    // Width and height have different targets and may not arrive together, so the height is held
    // to a looser lower bound than the width.
    EXPECT_GE(s.y, 2.9f);
    ui->SetActive(box, false, {2.0f, 3.0f});
    // Read before a step: a sized hide starts from the given size, 3 in height, not from one.
    EXPECT_FLOAT_EQ(box->transform()->localScale().y, 3.0f);
    scene.Step(200);
    EXPECT_FALSE(box->activeSelf());
}

TEST_F(PopAnimationTest, AnimationStopsQuietlyWhenTheObjectIsDestroyed) {
    Build();
    engine::GameObject* box = Box("Box");
    ui->SetActive(box, true, {1.0f, 1.0f});
    // A second animation runs beside the first, so the frames after the destruction still have one
    // to advance.
    ui->SetActive(Box("Other"), true);
    scene.Step(1);
    // Destroyed after one frame, in the middle of its growth. The ten frames that follow must not
    // touch the dead object.
    engine::Destroy(box);
    scene.Step(10);
    EXPECT_EQ(engine::GameObject::Find("Box"), nullptr);
}

// The pause hangs on the object's name. Showing "Logo" raises the flag within the call, and the
// flag falls only once the animation of "Logoo" has finished.
TEST_F(PopAnimationTest, LogoPausesTheIdlePulseAndLogooResumesIt) {
    Build();
    engine::GameObject* logo = Box("Logo");
    ui->SetActive(logo, true);
    EXPECT_TRUE(ui->logoSetActiveAnimation);
    scene.Step(200);
    // Finishing an animation on "Logo" does not resume it; only "Logoo" does.
    EXPECT_TRUE(ui->logoSetActiveAnimation);
    engine::GameObject* logoo = Box("Logoo");
    ui->SetActive(logoo, true);
    // Still paused here, because starting the second animation is not enough; its end is what
    // counts.
    EXPECT_TRUE(ui->logoSetActiveAnimation);
    scene.Step(200);
    EXPECT_FALSE(ui->logoSetActiveAnimation);
}

// Adds nothing to its base. GoogleTest wants one fixture class per suite, so the type is there to
// give these tests a suite of their own.
class DialogTest : public MenuSceneTest {};

TEST_F(DialogTest, ANewDialogReplacesTheOpenOneAndTheBackdropStays) {
    Build();
    // Labels, picture indices and actions are parallel lists with one entry per button; an empty
    // function stands for a button without an action.
    ui->CreateDialog("First", "one", {"Ok"}, {0}, {std::function<void()>()});
    scene.Step(30);
    ASSERT_EQ(OpenDialogs().size(), 1u);
    ui->CreateDialog("Second", "two", {"Ok"}, {0}, {std::function<void()>()});
    scene.Step(30);
    std::vector<DialogView*> open = OpenDialogs();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->title->text(), "Second");
    EXPECT_EQ(open[0]->body->text(), "two");
    EXPECT_TRUE(ui->dialogDarkscreen->activeSelf());
    // The old one is gone a second after it was closed.
    scene.RunFor(1.1);
    // Counts the container's children directly. OpenDialogs skips inactive and dying objects, so
    // it would report one dialog even if the old copy were still lying there.
    int copies = 0;
    for (int i = 0; i < ui->dialogs->transform()->childCount(); ++i)
        copies += ui->dialogs->transform()->GetChild(i)->gameObject()->GetComponent<DialogView>() != nullptr;
    EXPECT_EQ(copies, 1);
}

TEST_F(DialogTest, ButtonsTakeTheirLooksAndLabelsAndRunTheActionBeforeClosing) {
    Build();
    std::vector<std::string> calls;
    // Filled in from inside the action, the only moment at which the order of action and closing
    // can be observed.
    bool openDuringAction = false;
    ui->CreateDialog("Claim", "really?", {"Claim", "Cancel"}, {0, 1},
                     {[&] {
                          calls.push_back("claim");
                          // The size test comes first and guards the index. A scale above one half
                          // shows that the closing animation has not yet shrunk the dialog when
                          // the action runs.
                          openDuringAction = OpenDialogs().size() == 1 &&
                                             OpenDialogs()[0]->transform()->localScale().x > 0.5f;
                      },
                      {}});
    scene.Step(60);
    auto buttons = DialogButtons(OpenDialogs().at(0));
    ASSERT_EQ(buttons.size(), 2u);
    auto* first = buttons[0]->GetComponent<DialogButtonView>();
    auto* second = buttons[1]->GetComponent<DialogButtonView>();
    EXPECT_EQ(first->label->text(), "Claim");
    EXPECT_EQ(second->label->text(), "Cancel");
    EXPECT_EQ(first->picture->sprite, ui->buttonTypes[0]);
    EXPECT_EQ(second->picture->sprite, ui->buttonTypes[1]);
    // Without this the two picture checks could pass with the same sprite in both slots and prove
    // nothing about the index.
    EXPECT_NE(ui->buttonTypes[0], ui->buttonTypes[1]);

    buttons[0]->Press();
    // No step lies between the press and this check, so the action has to run within Press.
    EXPECT_EQ(calls, std::vector<std::string>{"claim"});
    EXPECT_TRUE(openDuringAction);
    scene.RunFor(1.2);
    EXPECT_TRUE(OpenDialogs().empty());
    EXPECT_FALSE(ui->dialogDarkscreen->activeSelf());
}

// Calling an empty std::function throws std::bad_function_call, so the press has to check for one
// and still go on to close the dialog.
TEST_F(DialogTest, AButtonWithoutAnActionJustCloses) {
    Build();
    ui->CreateDialog("Info", "text", {"Ok"}, {0}, {std::function<void()>()});
    scene.Step(30);
    DialogButtons(OpenDialogs().at(0))[0]->Press();
    scene.RunFor(1.2);
    EXPECT_TRUE(OpenDialogs().empty());
}

TEST_F(DialogTest, ALongBodyIsClippedAboveTheButtonsAndScrolls) {
    Build();
    std::string names;
    for (int i = 0; i < 60; ++i)
        names += "FRIEND" + std::to_string(i) + " ";
    // The sixty names come to 530 characters, at 75 a line seven lines or more beneath the
    // heading, which is more than the body's box can show.
    ui->CreateDialog("Friends", "<b>Friends You Have</b>\n" + ui->wrapString(names, 75), {"Ok"}, {0},
                     {std::function<void()>()});
    scene.Step(60);
    DialogView* view = OpenDialogs().at(0);
    // A C array cannot be returned from a function, so the four corners are copied into a
    // std::array.
    auto corners = [](engine::Transform* t) {
        engine::Vector2 c[4];  // bottom-left, top-left, top-right, bottom-right
        engine::RectTransform::Of(t->gameObject())->GetWorldCorners(c);
        return std::array<engine::Vector2, 4>{c[0], c[1], c[2], c[3]};
    };
    // The box the body is drawn in: its nearest clipping ancestor, else its own rectangle.
    engine::Transform* box = view->body->transform();
    // Climbs from the body and stops short of the dialog's own transform, so a mask on the dialog
    // itself would not count as the body's box.
    for (engine::Transform* t = box; t != view->transform(); t = t->parent()) {
        if (t->gameObject()->GetComponent<engine::RectMask2D>() != nullptr) {
            box = t;
            break;
        }
    }
    // World y grows upwards: the box's bottom edge must lie higher than the top edge of the button
    // row for the two not to overlap.
    const float boxBottom = corners(box)[0].y;
    const float buttonsTop = corners(view->buttonRow.Get())[1].y;
    EXPECT_GT(boxBottom, buttonsTop) << "the body runs under the buttons";
    // The text is taller than its box, so it is there to scroll through.
    EXPECT_LT(corners(view->body->transform())[0].y, boxBottom);
    // Scrolling and clipping have to sit on the same object, so that what moves is cut off at the
    // edge found above.
    EXPECT_NE(box->gameObject()->GetComponent<engine::ScrollRect>(), nullptr);
}

TEST_F(DialogTest, AClosingDialogsButtonsRunNoMoreActions) {
    Build();
    int claims = 0, firsts = 0;
    ui->CreateDialog("Claim", "really?", {"Claim"}, {0}, {[&] { ++claims; }});
    scene.Step(30);
    engine::Button* claim = DialogButtons(OpenDialogs().at(0))[0];
    claim->Press();
    // One frame later the dialog is closing but not yet destroyed, so the button pointer taken
    // earlier can still be pressed.
    scene.Step(1);
    claim->Press();  // again while it shrinks
    EXPECT_EQ(claims, 1);

    // A dialog closed by a newer one is closing too: its button neither acts
    // nor takes the newer dialog's backdrop down.
    ui->CreateDialog("First", "one", {"Ok"}, {0}, {[&] { ++firsts; }});
    scene.Step(30);
    // Fetched before the second dialog exists, because afterwards the first entry of OpenDialogs
    // need not be this one.
    engine::Button* old = DialogButtons(OpenDialogs().at(0))[0];
    ui->CreateDialog("Second", "two", {"Ok"}, {0}, {std::function<void()>()});
    scene.Step(1);
    old->Press();
    EXPECT_EQ(firsts, 0);
    // Gives a closing wrongly started by the old button time to show itself in the backdrop or in
    // the list of open dialogs.
    scene.Step(30);
    EXPECT_TRUE(ui->dialogDarkscreen->activeSelf());
    ASSERT_EQ(OpenDialogs().size(), 1u);
    EXPECT_EQ(OpenDialogs()[0]->title->text(), "Second");
}

class NotificationTest : public MenuSceneTest {};

// Follows one notification of 2 seconds: still faint after the first frame, full at about 1.5,
// fading at about 2.3, and gone together with its overlay by about 2.8.
TEST_F(NotificationTest, FadesInHoldsFadesOutAndIsDestroyedOnTheManualClock) {
    Build();
    ui->CreateNotificationFunction("<color=red>Warning", "Careful", 2.0f);
    scene.Step(1);
    std::vector<NotificationView*> shown = Notifications();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title->text(), "<color=red>Warning");
    EXPECT_EQ(shown[0]->body->text(), "Careful");
    auto* movement = shown[0]->GetComponent<NotificationMovement>();
    EXPECT_TRUE(movement->state);
    EXPECT_LT(movement->opacity(), 0.5f);
    // The overlay is reached through a static of the movement class, so it is checked before use
    // here and must be empty again at the end.
    ASSERT_TRUE(NotificationMovement::darkOverlay);
    auto* overlay = NotificationMovement::darkOverlay->GetComponent<engine::Image>();

    scene.RunFor(1.5);
    EXPECT_GT(movement->opacity(), 0.95f);
    EXPECT_NEAR(overlay->color.a, 0.7f, 0.05f);
    // Drawn over its overlay.
    EXPECT_GT(movement->transform()->GetSiblingIndex(), overlay->transform()->GetSiblingIndex());

    scene.RunFor(0.8);  // past the 2 seconds: fading out
    EXPECT_FALSE(movement->state);
    EXPECT_LT(movement->opacity(), 0.9f);
    EXPECT_LT(overlay->color.a, 0.65f);

    scene.RunFor(0.5);
    EXPECT_TRUE(Notifications().empty());
    EXPECT_FALSE(NotificationMovement::darkOverlay);
}

// Both are created before any frame runs, so neither may replace the other or wait for its turn.
TEST_F(NotificationTest, TwoInOneFrameAreBothShownTheLaterOnTop) {
    Build();
    ui->CreateNotificationFunction("A", "first", 3.0f);
    ui->CreateNotificationFunction("B", "second", 3.0f);
    scene.Step(1);
    std::vector<NotificationView*> shown = Notifications();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->title->text(), "A");
    EXPECT_EQ(shown[1]->title->text(), "B");
    // Siblings are drawn in index order, so the higher index is the one on top.
    EXPECT_GT(shown[1]->transform()->GetSiblingIndex(), shown[0]->transform()->GetSiblingIndex());
}

// The routine that times the first notification outlives the object it was started for. When its
// one second and fade are over it must find its own target gone and not act on the second one.
TEST_F(NotificationTest, OneDestroyedEarlyLeavesTheNextOneAlone) {
    Build();
    ui->CreateNotificationFunction("A", "gone early", 1.0f);
    scene.Step(1);
    ASSERT_EQ(Notifications().size(), 1u);
    engine::Destroy(Notifications()[0]->gameObject());
    scene.Step(2);
    // Built where the first one's objects were freed.
    ui->CreateNotificationFunction("B", "still here", 5.0f);
    scene.Step(1);
    scene.RunFor(1.6);  // the first one's routine ends
    std::vector<NotificationView*> shown = Notifications();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title->text(), "B");
    EXPECT_EQ(shown[0]->body->text(), "still here");
}

TEST_F(NotificationTest, AFloodKeepsOnlyTheNewestFewAndTheirWaits) {
    Build();
    // The scene may have routines of its own, so the limit is measured from this count: at most
    // one waiting routine for each notification kept.
    const size_t routinesBefore = scene.scene().routines().Count();
    // A burst in one frame, then a steady stream at 20 a second, each asking
    // for far longer than the flood lasts.
    for (int i = 0; i < 40; ++i)
        ui->CreateNotificationFunction("burst", std::to_string(i), 1000.0f);
    scene.Step(1);
    // Sixty rounds of 0.05 seconds make 3 seconds, far below the 1000 asked for, so nothing
    // expires by itself and only the cap can remove entries.
    for (int i = 0; i < 60; ++i) {
        ui->CreateNotificationFunction("<color=red>Warning", "attempt " + std::to_string(i), 1000.0f);
        scene.RunFor(0.05);
        ASSERT_LE(Notifications().size(), UIController::kMaxNotifications) << i;
        ASSERT_LE(scene.scene().routines().Count(), routinesBefore + UIController::kMaxNotifications) << i;
    }
    std::vector<NotificationView*> shown = Notifications();
    ASSERT_EQ(shown.size(), UIController::kMaxNotifications);
    // The newest ones stay, in order, the latest drawn on top.
    for (size_t k = 0; k < shown.size(); ++k) {
        // If five were kept, k = 0 would expect attempt 55 and k = 4 attempt 59: the last ones
        // made, oldest first.
        EXPECT_EQ(shown[k]->body->text(), "attempt " + std::to_string(60 - shown.size() + k)) << k;
    }
    // Being the very last child means that no overlay or other element is drawn over the newest
    // notification.
    EXPECT_EQ(shown.back()->transform()->GetSiblingIndex(), ui->transform()->childCount() - 1);

    // A short one after the flood still ends on time, and the kept ones keep theirs.
    ui->CreateNotificationFunction("<color=red>Error", "short", 1.0f);
    scene.Step(1);
    ASSERT_EQ(Notifications().back()->body->text(), "short");
    scene.RunFor(1.6);
    shown = Notifications();
    // The short one first pushed out the oldest of the kept ones and then ended itself, which
    // leaves one fewer than the cap.
    ASSERT_EQ(shown.size(), UIController::kMaxNotifications - 1);
    EXPECT_EQ(shown.back()->body->text(), "attempt 59");
}

// What lies under a shown notification takes the click, inside its rectangle
// (the user name field) and outside it under the darkening (the form switch);
// only a notification carrying a button of its own keeps its own rectangle.
TEST_F(NotificationTest, ClicksReachWhatLiesUnderUnlessTheNotificationHasAButtonThere) {
    Build();
    engine::Input::SetScreenHeight(1080);
    auto click = [&](engine::Vector2 at) {
        // Press and release each get a frame of their own, as a real click would.
        for (auto type : {engine::InputEvent::Type::MouseDown, engine::InputEvent::Type::MouseUp}) {
            engine::InputEvent e;
            e.type = type;
            e.position = at;
            engine::Input::QueueEvent(e);
            scene.Step(1);
        }
    };
    // Located before anything is shown; both passes of the loop reuse the two positions.
    const std::optional<engine::Vector2> field = engine::UiTree::Locate("User Name");
    const std::optional<engine::Vector2> formSwitch = engine::UiTree::Locate("Switch Button");
    ASSERT_TRUE(field && formSwitch);
    // Kept so that each pass wraps the original template, not the wrapper left by the pass before.
    const UITemplate plain = ui->notification;
    int notificationClicks = 0;
    for (const bool withButton : {false, true}) {
        SCOPED_TRACE(withButton ? "with a button" : "plain");
        // The closure stays in ui after this pass ends, so the template and the loop's flag are
        // captured by copy; only things that outlive the loop are taken by reference.
        ui->notification = [&, plain, withButton](engine::Transform* parent) {
            engine::GameObject* go = plain(parent);
            if (withButton)
                go->AddComponent<engine::Button>()->onClick.AddListener([&] { ++notificationClicks; });
            return go;
        };
        notificationClicks = 0;
        // The plain pass leaves the field selected, which would otherwise look like a click that
        // got through in the second pass.
        engine::EventSystem::Current().SetSelectedGameObject(nullptr);
        ui->CreateNotificationFunction("<color=red>Warning", "Account doesn't exist", 3.0f);
        scene.RunFor(0.8);
        ASSERT_EQ(Notifications().size(), 1u);
        ASSERT_TRUE(ui->isLogin);

        click(*field);
        const bool fieldSelected = engine::EventSystem::Current().currentSelectedGameObject() ==
                                   ui->loginUserNameInputField->gameObject();
        // The two outcomes exclude each other: a plain notification lets the field be selected,
        // one with a button counts the click and leaves the field alone.
        EXPECT_EQ(fieldSelected, !withButton);
        EXPECT_EQ(notificationClicks, withButton ? 1 : 0);

        click(*formSwitch);
        EXPECT_FALSE(ui->isLogin) << "the form switch under the darkening took the click";
        ASSERT_EQ(Notifications().size(), 1u) << "still shown while clicked through";
        // Flips back to the login form, which the next pass asserts and whose field it clicks.
        ui->OnClickRLButton();
        // With the 0.8 seconds already passed this makes 3.8, beyond the 3 asked for and the
        // fade-out after it.
        scene.RunFor(3.0);
        ASSERT_TRUE(Notifications().empty());
    }
}

TEST_F(NotificationTest, OutOfServiceIsATwoSecondError) {
    Build();
    ui->OutOfService();
    scene.Step(1);
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_EQ(Notifications()[0]->title->text(), "<color=red>Error");
    EXPECT_EQ(Notifications()[0]->body->text(), "This button is out of service right now.");
    // Past the 2 seconds and the fade-out that follows them.
    scene.RunFor(2.6);
    EXPECT_TRUE(Notifications().empty());
}

// Each message starts the three seconds anew. A wait left over from the first would hide the line
// one second after the second message appeared.
TEST_F(NotificationTest, NoticeLineHidesThreeSecondsAfterTheLatestMessage) {
    Build();
    engine::GameObject* line = ui->notificationText->gameObject();
    ui->ShowNotification("first");
    EXPECT_TRUE(line->activeSelf());
    EXPECT_EQ(ui->notificationText->text(), "first");
    EXPECT_TRUE(scene.log.Contains("[Notification] first"));
    scene.RunFor(2.0);
    ui->ShowNotification("second");
    scene.RunFor(2.0);  // 4 s after the first, 2 s after the second
    EXPECT_TRUE(line->activeSelf());
    EXPECT_EQ(ui->notificationText->text(), "second");
    // Now 3.2 seconds after the second message, just past its own wait.
    scene.RunFor(1.2);
    EXPECT_FALSE(line->activeSelf());
}

// The line is optional: showing and hiding both have to cope with a null one, and the message
// still reaches the log.
TEST_F(NotificationTest, NoticeWithoutALineStillLogs) {
    Build();
    ui->notificationText = nullptr;
    ui->ShowNotification("logged only");
    ui->HideNotification();
    EXPECT_TRUE(scene.log.Contains("[Notification] logged only"));
}

struct WrapCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    std::string message;
    int width;
    std::string expected;
    // Expected lineCount, which is not simply the number of newlines: twelve characters cut at ten
    // hold one newline but count 2, one for each piece.
    int lines;
};

class WrapStringTest : public MenuSceneTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapStringTest, Wraps) {
    Build();
    const WrapCase& c = GetParam();
    EXPECT_EQ(ui->wrapString(c.message, c.width), c.expected);
    // Read after the call above, which is what sets the count.
    EXPECT_EQ(ui->lineCount, c.lines);
}

// The cases mark the edges: at width 10 a word of eleven stays whole while one of twelve is cut.
// In the last case five two-byte letters fit a width of 6, though they take ten bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapStringTest,
    ::testing::Values(WrapCase{"Empty", "", 10, "", 0},
                      WrapCase{"FitsOnOneLine", "one two", 10, "one two", 0},
                      WrapCase{"BreaksBetweenWords", "the quick brown fox", 9, "the quick\nbrown fox", 1},
                      // The joining space is not counted against the width.
                      WrapCase{"JoiningSpaceIsNotCounted", "abcd efghij", 10, "abcd efghij", 0},
                      WrapCase{"OneMoreCharacterBreaks", "abcd efghijk", 10, "abcd\nefghijk", 1},
                      WrapCase{"TwelveCharactersAtTenAreCut", "abcdefghijkl", 10, "abcdefghij\nkl", 2},
                      WrapCase{"ElevenCharactersAtTenOverflow", "abcdefghijk", 10, "abcdefghijk", 0},
                      WrapCase{"LongWordLaterStartsANewLine", "hi abcdefghijkl yo", 10,
                               "hi\nabcdefghij\nkl yo", 2},
                      WrapCase{"VeryLongWordIsCutIntoAllItsPieces", std::string(53, 'x'), 10,
                               "xxxxxxxxxx\nxxxxxxxxxx\nxxxxxxxxxx\nxxxxxxxxxx\nxxxxxxxxxx\nxxx", 6},
                      WrapCase{"WordsAreTrimmedAndEmptyWordsKept", "a  b", 10, "a  b", 0},
                      WrapCase{"CountsCharactersNotBytes", "\xC3\xA4\xC3\xA4\xC3\xA4 \xC3\xB6\xC3\xB6", 6,
                               "\xC3\xA4\xC3\xA4\xC3\xA4 \xC3\xB6\xC3\xB6", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuSceneTest, ASecondControllerDestroysItself) {
    Build();
    engine::GameObject* extra = engine::GameObject::Create("Extra");
    auto* second = extra->AddComponent<UIController>();
    scene.Step();
    EXPECT_EQ(UIController::instance, ui);
    // Only the address is compared, since the second controller has destroyed itself by now and
    // must not be read through.
    EXPECT_NE(second, UIController::instance);
    EXPECT_TRUE(scene.log.Contains("Instance already exists, destroying object!"));
}

}  // namespace
}  // namespace tessera::test
