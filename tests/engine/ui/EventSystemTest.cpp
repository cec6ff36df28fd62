/*
 * Feeds pointer input and direct ray queries into a small UI scene, then checks which element is
 * hit and how the widgets on it respond. Boxes go on canvases whose sorting, groups, masks and
 * scale decide what a query at a pixel returns, topmost first. The input helpers queue moves and
 * button changes that take effect when the scene steps, so tests step before looking at clicks,
 * tints or scroll offsets. Ray queries need no step after a plain field such as raycastTarget or
 * blocksRaycasts changes.
 */
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace tessera::test {
namespace {

using engine::EventSystem;
using engine::Image;
using engine::Vector2;

// On the 1920 x 1080 screen one canvas unit is one pixel; a rectangle at
// anchored position (x, y) is centred on pixel (960 + x, 540 - y) from the top-left.
class EventSystemTest : public UiFixture {
protected:
    // The Image is what makes the rectangle a hit target. A bare Rect() does not show up in the
    // hit lists, which lets tests use one as an invisible parent for groups.
    Image* Box(const char* name, Vector2 pos, Vector2 size, engine::Transform* parent = nullptr) {
        return Rect(name, pos, size, parent)->gameObject()->AddComponent<Image>();
    }
    std::vector<std::string> HitNames(float x, float y) {
        std::vector<std::string> names;
        // Tests count y down from the top, while the event system counts it up from the bottom, so
        // HitNames(100, 100) queries (100, 980). The 1080 is fixed, so this helper fits the
        // default screen height and not a test that calls SetScreen() with another one.
        for (const auto& hit : EventSystem::Current().RaycastAll({x, 1080 - y}))
            names.push_back(hit.gameObject->name);
        return names;
    }
};

TEST_F(EventSystemTest, HitTestListsTopmostFirstAndSkipsNonTargets) {
    Box("Back", {0, 0}, {400, 400});
    auto* label = Rect("Label", {0, 0}, {300, 50})->gameObject()->AddComponent<engine::Text>();
    label->SetText("not a target");
    Box("Front", {50, 0}, {200, 200});
    // Ghost is created last and covers the centre, so it would head the list if raycastTarget were
    // ignored.
    Box("Ghost", {0, 0}, {100, 100})->raycastTarget = false;
    EXPECT_EQ(HitNames(960, 540), (std::vector<std::string>{"Front", "Back"}));
    // Pixel 780 lies inside Back, which spans 760 to 1160, but left of Front, which starts at 910,
    // and of the label, which starts at 810.
    EXPECT_EQ(HitNames(960 - 180, 540), (std::vector<std::string>{"Back"}));
    EXPECT_TRUE(HitNames(100, 100).empty());
    EXPECT_TRUE(EventSystem::Current().IsPointerOverUIElement({960, 540}));
    // These points go straight to the event system with y up, so this is the same empty spot as
    // HitNames(100, 100). The centre reads the same either way.
    EXPECT_FALSE(EventSystem::Current().IsPointerOverUIElement({100, 980}));
}

TEST_F(EventSystemTest, LaterCanvasSortOrderIsOnTop) {
    engine::Canvas* top = MakeCanvas("Top", 5);
    Box("Under", {0, 0}, {100, 100});
    Box("Over", {0, 0}, {100, 100}, top->transform());
    // Both boxes cover the same pixels, so the order of the list comes from the canvases and not
    // from position or size.
    EXPECT_EQ(HitNames(960, 540), (std::vector<std::string>{"Over", "Under"}));
}

TEST_F(EventSystemTest, HiddenCollapsedAndBlockedElementsAreNotHit) {
    auto* inactive = Box("Inactive", {-400, 0}, {100, 100});
    inactive->gameObject()->SetActive(false);
    auto* collapsed = Box("Collapsed", {-200, 0}, {100, 100});
    // Only x and y are zero. That leaves a rectangle without area, which must give no hit instead
    // of upsetting the conversion of the pointer into its local space.
    collapsed->transform()->SetLocalScale({0, 0, 1});
    auto* group = Rect("Group", {0, 0}, {100, 100});
    group->gameObject()->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    // The flag sits on the parent and the image on the child, so an empty result shows that a
    // group reaches down to its descendants.
    Box("InGroup", {0, 0}, {100, 100}, group->transform());
    auto* world = MakeCanvas("World");
    // The box below lies at the same kind of offset as the others, so the render mode of its
    // canvas is what keeps it out of the screen hits.
    world->SetRenderMode(engine::RenderMode::WorldSpace);
    Box("Label", {200, 0}, {100, 100}, world->transform());
    EXPECT_TRUE(HitNames(960 - 400, 540).empty());
    EXPECT_TRUE(HitNames(960 - 200, 540).empty());
    EXPECT_TRUE(HitNames(960, 540).empty());
    EXPECT_TRUE(HitNames(960 + 200, 540).empty());
    // A group faded to nothing still blocks until it stops blocking raycasts.
    auto* faded = Rect("Faded", {400, 0}, {100, 100});
    auto* fadedGroup = faded->gameObject()->AddComponent<engine::CanvasGroup>();
    fadedGroup->alpha = 0;
    Box("InFaded", {0, 0}, {100, 100}, faded->transform());
    EXPECT_EQ(HitNames(960 + 400, 540), (std::vector<std::string>{"InFaded"}));
    // Alpha stays 0 here, so the flag alone makes the difference between a hit and none.
    fadedGroup->blocksRaycasts = false;
    EXPECT_TRUE(HitNames(960 + 400, 540).empty());
    // Growing back from zero scale makes it hittable again.
    collapsed->transform()->SetLocalScale({1, 1, 1});
    EXPECT_EQ(HitNames(960 - 200, 540), (std::vector<std::string>{"Collapsed"}));
}

// Two overlapping buttons, clicked first where both lie and then where only the larger one does. A
// click that fell through to the lower button would raise backClicks in the first half.
TEST_F(EventSystemTest, ClickGoesToTheTopmostButtonOnly) {
    auto* back = Box("Back", {0, 0}, {400, 400})->gameObject()->AddComponent<engine::Button>();
    auto* front = Box("Front", {0, 0}, {100, 100})->gameObject()->AddComponent<engine::Button>();
    int backClicks = 0, frontClicks = 0;
    back->onClick.AddListener([&] { ++backClicks; });
    front->onClick.AddListener([&] { ++frontClicks; });
    Click(960, 540);
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
    // Pixel 1110 is past Front's right edge at 1010 and still within Back, which ends at 1160.
    Click(960 + 150, 540);
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);
}

TEST_F(EventSystemTest, RemoveAllListenersThenOneListenerFiresOnce) {
    auto* button = Box("Button", {0, 0}, {200, 80})->gameObject()->AddComponent<engine::Button>();
    int old = 0, current = 0;
    button->onClick.AddListener([&] { ++old; });
    button->onClick.AddListener([&] { ++old; });
    // Both earlier listeners must go, not just the latest one; either survivor would raise old on
    // the click below.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([&] { ++current; });
    Click(960, 540);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(current, 1);
}

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameInteractableButton) {
    auto* a = Box("A", {-300, 0}, {200, 80})->gameObject()->AddComponent<engine::Button>();
    auto* b = Box("B", {300, 0}, {200, 80})->gameObject()->AddComponent<engine::Button>();
    int clicksA = 0, clicksB = 0, presses = 0, releases = 0;
    a->onClick.AddListener([&] { ++clicksA; });
    a->onPress.AddListener([&] { ++presses; });
    a->onRelease.AddListener([&] { ++releases; });
    b->onClick.AddListener([&] { ++clicksB; });
    // Press on A, release on B: A sees press and release (a hold ended), nobody a click.
    MoveTo(660, 540);
    // The unqualified Button() is the input helper, with true for down and false for up; the
    // widget type is written engine::Button throughout.
    Button(true, 660, 540);
    scene.Step();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 0);
    MoveTo(1260, 540);
    Button(false, 1260, 540);
    scene.Step();
    EXPECT_EQ(releases, 1);
    // The sum covers both ways to get this wrong: a click for A, where the press began, and one
    // for B, where the release landed.
    EXPECT_EQ(clicksA + clicksB, 0);
    // A disabled button ignores clicks but still blocks what is under it.
    a->interactable = false;
    Click(660, 540);
    EXPECT_EQ(clicksA, 0);
    // Still 1 from the drag above, so the disabled button suppresses onPress as well as onClick.
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(EventSystem::Current().IsPointerOverUIElement({660, 540}));
}

TEST_F(EventSystemTest, GroupThatIsNotInteractableDisablesItsButtons) {
    auto* panel = Rect("Panel", {0, 0}, {400, 200});
    auto* group = panel->gameObject()->AddComponent<engine::CanvasGroup>();
    auto* button =
        Box("Button", {0, 0}, {200, 80}, panel->transform())->gameObject()->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    group->interactable = false;
    Click(960, 540);
    // Press() fires the click from code without a pointer. It has to obey the group too, or code
    // could trigger a button that the user cannot.
    button->Press();
    EXPECT_EQ(clicks, 0);
    group->interactable = true;
    Click(960, 540);
    button->Press();
    // One click from the pointer and one from Press().
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, ButtonTintFollowsHoverAndPress) {
    auto* image = Box("Button", {0, 0}, {200, 80});
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    // Parks the pointer outside the button, which spans 860 to 1060 across and 500 to 580 down, so
    // the first tint is known to be the one without hover.
    MoveTo(100, 100);
    scene.Step();
    EXPECT_EQ(image->tint, button->colors.normalColor);
    MoveTo(960, 540);
    scene.Step(2);
    EXPECT_EQ(image->tint, button->colors.highlightedColor);
    Button(true, 960, 540);
    scene.Step(2);
    EXPECT_EQ(image->tint, button->colors.pressedColor);
    Button(false, 960, 540);
    // The pointer still rests on the button, so the disabled colour has to win over the
    // highlighted one.
    button->interactable = false;
    scene.Step(2);
    EXPECT_EQ(image->tint, button->colors.disabledColor);
}

// The content is 800 tall in a view of 200, which leaves 600 units of travel. The test covers that
// range by a drag and then by the wheel, watching both the anchored offset and the normalized
// position.
TEST_F(EventSystemTest, DraggingScrollsAndCancelsTheClickUnderneath) {
    auto* view = Box("View", {0, 0}, {300, 200});
    auto* scroll = view->gameObject()->AddComponent<engine::ScrollRect>();
    view->gameObject()->AddComponent<engine::RectMask2D>();
    scroll->horizontal = false;
    auto* content = engine::CreateUIRect("Content", view->transform());
    // Stretched along the view's top edge with the pivot on that edge, the content has an anchored
    // y equal to the distance scrolled: 0 at the top, 600 at the bottom. The normalized position
    // runs the other way, from 1 to 0.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 800});
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;
    auto* item =
        Box("Item", {0, -50}, {280, 80}, content->transform())->gameObject()->AddComponent<engine::Button>();
    int clicks = 0;
    item->onClick.AddListener([&] { ++clicks; });
    scene.Step();
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);
    // Drag up by 100 px: the content follows the pointer.
    MoveTo(960, 500);
    Button(true, 960, 500);
    scene.Step();
    // Moves in steps of 20 with a frame for each, from 500 to 400, so the drag arrives as a series
    // of moves instead of one jump.
    for (int y = 480; y >= 400; y -= 20) {
        MoveTo(960, static_cast<float>(y));
        scene.Step();
    }
    Button(false, 960, 400);
    scene.Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(content->anchoredPosition().y, 100, 0.5f);
    // The wheel over the view scrolls, and the content never leaves the view.
    MoveTo(960, 540);
    engine::InputEvent wheel;
    wheel.type = engine::InputEvent::Type::Wheel;
    // Far more than the 500 units left after the drag, so the result depends on the clamp at 800 -
    // 200 = 600.
    wheel.wheel = -100;
    engine::Input::QueueEvent(wheel);
    scene.Step();
    EXPECT_NEAR(content->anchoredPosition().y, 600, 0.5f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
    // Clipped away by the mask: the item is out of the view, so no hit there.
    EXPECT_TRUE(HitNames(960, 300).empty());
}

// A panel popping in and out scales its whole tree through (and to) zero; the
// view must hold its place meanwhile, whatever the canvas scale.
TEST_F(EventSystemTest, AScrollViewKeepsItsPlaceWhileItsPanelScalesThroughZero) {
    // A smaller screen than the other tests use, so that the canvas scale is part of what is
    // tested.
    SetScreen(1280, 720);
    auto* panel = Rect("Panel", {300, 40}, {640, 660});
    auto* view = Box("View", {0, 0}, {600, 470}, panel->transform());
    auto* scroll = view->gameObject()->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    auto* content = engine::CreateUIRect("Content", view->transform());
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    // The view is 470 tall, so the furthest offset is 1605 - 470 = 1135, which is the bottom case
    // below.
    content->SetSizeDelta({0, 1605});
    scroll->content = content;
    scene.Step();
    struct Case {
        const char* what;
        float offset;  // canvas units scrolled down from the top
    };
    for (const Case& c :
         {Case{"at the top", 0.0f}, Case{"part way", 405.0f}, Case{"at the bottom", 1135.0f}}) {
        SCOPED_TRACE(c.what);
        content->SetAnchoredPosition({0, c.offset});
        scene.Step();
        // Checks that the starting offset is in range and stays put at full scale. Without this, a
        // later mismatch could not be blamed on the scaling.
        ASSERT_NEAR(content->anchoredPosition().y, c.offset, 0.01f);
        for (int cycle = 0; cycle < 3; ++cycle) {
            // Runs from zero past full size to 1.01 and back to zero. Since the next cycle starts
            // at zero again, the view also sees two zero frames in a row. Tiny scales such as 1e-4
            // matter because dividing by them magnifies rounding errors.
            for (float s : {0.0f, 1e-4f, 0.02f, 0.3f, 0.8f, 1.01f, 1.0f, 0.6f, 0.1f, 0.0f}) {
                panel->transform()->SetLocalScale({s, s, 1.0f});
                scene.Step();
            }
        }
        panel->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
        scene.Step();
        EXPECT_NEAR(content->anchoredPosition().y, c.offset, 0.01f);
    }
}

TEST_F(EventSystemTest, SliderFollowsThePointer) {
    auto* track = Box("Slider", {0, 0}, {400, 40});
    auto* slider = track->gameObject()->AddComponent<engine::Slider>();
    auto* fill = engine::CreateUIRect("Fill", track->transform());
    fill->Stretch();
    slider->fillRect = fill;
    // Starts outside the slider's range, so a listener that did not run cannot be mistaken for a
    // reported value.
    float reported = -1;
    slider->onValueChanged.AddListener([&](float v) { reported = v; });
    // The track spans pixels 760 to 1160, so 1060 is 300 / 400 = 0.75 of the way.
    Click(960 + 100, 540);  // three quarters along
    EXPECT_NEAR(slider->value(), 0.75f, 0.01f);
    EXPECT_NEAR(reported, 0.75f, 0.01f);
    EXPECT_NEAR(fill->anchorMax().x, 0.75f, 0.01f);
    // Out of range on purpose: the value is clamped to 1, while reported keeps the 0.75 from the
    // click because no listener runs.
    slider->SetValueWithoutNotify(2.0f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_NEAR(reported, 0.75f, 0.01f);
}

}  // namespace
}  // namespace tessera::test

namespace tessera::test {
namespace {

TEST_F(EventSystemTest, NestedCanvasWithItsOwnSortingGoesOnTop) {
    // A popup under the first panel, but with a nested canvas sorting above the second canvas.
    auto* panel = Rect("Panel", {0, 0}, {400, 400});
    auto* popup = engine::CreateUIObject("Popup", panel->transform());
    // Without overrideSorting a nested canvas sorts along with its parent canvas, so the first
    // query finds Cover, on the canvas with order 5, above the popup.
    auto* popupCanvas = popup->AddComponent<engine::Canvas>();
    auto* popupRect = engine::RectTransform::Of(popup);
    popupRect->SetSizeDelta({100, 100});
    popupRect->SetAnchoredPosition({0, 0});
    Box("PopupImage", {0, 0}, {100, 100}, popup->transform());
    engine::Canvas* later = MakeCanvas("Later", 5);
    Box("Cover", {0, 0}, {300, 300}, later->transform());
    scene.Step();
    // The nested canvas is neither moved nor resized to cover the screen.
    EXPECT_FLOAT_EQ(popupRect->size().x, 100);
    EXPECT_EQ(HitNames(960, 540), (std::vector<std::string>{"Cover", "PopupImage"}));
    popupCanvas->overrideSorting = true;
    // 10 beats the 5 of the other canvas. The query below follows without a step, so sorting is
    // read when the query is made.
    popupCanvas->sortingOrder = 10;
    EXPECT_EQ(HitNames(960, 540), (std::vector<std::string>{"PopupImage", "Cover"}));
    // Its parent's group still governs it.
    panel->gameObject()->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(HitNames(960, 540), (std::vector<std::string>{"Cover"}));
}

}  // namespace
}  // namespace tessera::test
