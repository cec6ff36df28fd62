/*
 * Builds small trees of rectangles under layout groups, runs the layout and compares positions and
 * sizes with values worked out by hand. Most tests force a rebuild of one container; a few call
 * single passes, where the order and the state kept between them matter. The last part steps whole
 * frames instead, counting passes through CountingElement to show that an unchanged screen is left
 * alone and that a changed one ends up as a full rebuild would place it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FlowLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace tessera::test {
namespace {

using engine::FlowLayoutGroup;
using engine::RectTransform;
using engine::Vector2;
using engine::LayoutRebuilder::ForceRebuildLayoutImmediate;

class LayoutTest : public UiFixture {
protected:
    // A container with its top-left corner at the canvas's top-left, so child
    // positions read directly as offsets from that corner.
    RectTransform* Container(Vector2 size) {
        auto* rt = engine::CreateUIRect("Container", canvas->transform());
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot({0, 1});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition({0, 0});
        return rt;
    }
    // The child keeps its default anchors and gets no position here; placing it is left to the
    // group or to the test.
    RectTransform* Child(RectTransform* parent, Vector2 size, const char* name = "Child") {
        auto* rt = engine::CreateUIRect(name, parent->transform());
        rt->SetSizeDelta(size);
        return rt;
    }
    // Top-left corner of a child relative to the container's top-left, y down.
    static Vector2 TopLeft(RectTransform* container, RectTransform* child) {
        Vector2 c[4], p[4];
        container->GetWorldCorners(p);
        child->GetWorldCorners(c);
        // Corner 1 is the top-left one. World y points up, so the subtraction is reversed for y to
        // give offsets that grow downwards.
        return {c[1].x - p[1].x, p[1].y - c[1].y};
    }
};

// Counts the layout passes that ask it for its sizes.
class CountingElement final : public engine::Component, public engine::ILayoutElement {
public:
    // Horizontal input is gathered once per layout pass, so asked counts the passes that reached
    // this element.
    void CalculateLayoutInputHorizontal() override { ++asked; }
    float preferredHeight() const override { return 30.0f; }
    int asked = 0;
};

::testing::AssertionResult At(Vector2 got, Vector2 want) {
    // The small tolerance absorbs float rounding; the failure text prints both points, since a
    // bare false would not tell where the child went.
    if (std::abs(got.x - want.x) < 0.01f && std::abs(got.y - want.y) < 0.01f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at (" << got.x << ", " << got.y << "), want (" << want.x << ", " << want.y << ")";
}

TEST_F(LayoutTest, FlowWithNoChildrenPlacesNothing) {
    auto* box = Container({250, 300});
    auto* flow = box->gameObject()->AddComponent<FlowLayoutGroup>();
    ForceRebuildLayoutImmediate(box);
    EXPECT_EQ(flow->actualCellCountX, 0);
    EXPECT_EQ(flow->actualCellCountY, 0);
    // The number of cells that would fit follows from the container and the cell size, so it is 2
    // even without children, while the actual counts stay 0.
    EXPECT_EQ(flow->cellsPerMainAxis, 2);
}

TEST_F(LayoutTest, FlowWrapsTheChildThatDoesNotFit) {
    auto* box = Container({250, 300});
    auto* flow = box->gameObject()->AddComponent<FlowLayoutGroup>();
    // Two children take 200 of the 250, and a third would need 300, so it wraps.
    RectTransform* kids[3] = {Child(box, {100, 40}), Child(box, {100, 40}), Child(box, {100, 40})};
    ForceRebuildLayoutImmediate(box);
    EXPECT_TRUE(At(TopLeft(box, kids[0]), {0, 0}));
    EXPECT_TRUE(At(TopLeft(box, kids[1]), {100, 0}));
    EXPECT_TRUE(At(TopLeft(box, kids[2]), {0, 40}));  // one row height lower
    for (auto* k : kids)
        EXPECT_TRUE(At(k->size(), {100, 40}));  // children keep their sizes
    EXPECT_EQ(flow->cellsPerMainAxis, 2);
    EXPECT_EQ(flow->actualCellCountX, 2);
    EXPECT_EQ(flow->actualCellCountY, 2);
}

TEST_F(LayoutTest, FlowGivesAnOverwideChildItsOwnRow) {
    auto* box = Container({250, 300});
    auto* flow = box->gameObject()->AddComponent<FlowLayoutGroup>();
    flow->SetSpacing({10, 5});
    auto* a = Child(box, {50, 20});
    // After a the row has no room for 400, so wide starts a new one at 20 + 5 = 25. It is wider
    // than any row and still gets placed, at its full size. The next row then begins at 25 + 30 +
    // 5 = 60.
    auto* wide = Child(box, {400, 30});
    auto* b = Child(box, {50, 20});
    ForceRebuildLayoutImmediate(box);
    EXPECT_TRUE(At(TopLeft(box, a), {0, 0}));
    EXPECT_TRUE(At(TopLeft(box, wide), {0, 25}));
    EXPECT_TRUE(At(TopLeft(box, b), {0, 60}));
    EXPECT_TRUE(At(wide->size(), {400, 30}));
}

TEST_F(LayoutTest, FlowUsesPaddingSpacingAndAlignmentBlock) {
    auto* box = Container({400, 300});
    auto* flow = box->gameObject()->AddComponent<FlowLayoutGroup>();
    flow->padding = {10, 20, 5, 7};  // left, right, top, bottom
    flow->SetCellSize({80, 40});
    flow->SetSpacing({10, 6});
    flow->childAlignment = engine::TextAnchor::UpperCenter;
    RectTransform* kids[5];
    for (auto*& k : kids)
        k = Child(box, {80, 40});
    ForceRebuildLayoutImmediate(box);
    // Cells across: floor((400 - 30 + 10 + 0.001) / 90) = 4; the block of 4 cells is
    // 350 wide, centred in the 370 between the paddings: x0 = 10 + (400 - 380) / 2 = 20.
    EXPECT_EQ(flow->cellsPerMainAxis, 4);
    EXPECT_EQ(flow->actualCellCountX, 4);
    EXPECT_EQ(flow->actualCellCountY, 2);
    EXPECT_TRUE(At(TopLeft(box, kids[0]), {20, 5}));
    // Three steps of 80 + 10 from the first cell give the 270.
    EXPECT_TRUE(At(TopLeft(box, kids[3]), {20 + 270, 5}));
    // The wrap test ignores the right padding: 4 x 90 = 360, + 80 + 10 = 450 > 400.
    EXPECT_TRUE(At(TopLeft(box, kids[4]), {20, 5 + 46}));
}

// Checks the size estimates without placing anything. The width estimate aims at a nearly square
// block, with k matching the rounded-up square root of the child count, while the height depends
// on how many columns fit the present width.
TEST_F(LayoutTest, FlowReportsSizeEstimates) {
    struct Case {
        int children;
        float width;
        float minW, prefW, minH;
    };
    // Cell 100 x 50, spacing 10 x 4, padding 5 on every side.
    const Case cases[] = {
        {0, 300, 110, 10 - 10, 10 + 50},                    // k = 0, one row
        {4, 300, 110, 10 + 2 * 110 - 10, 10 + 2 * 54 - 4},  // k = 2; 2 columns fit in 300
        {5, 400, 110, 10 + 3 * 110 - 10, 10 + 2 * 54 - 4},  // k = 3; 3 columns
        {5, 50, 110, 10 + 3 * 110 - 10, 10 + 5 * 54 - 4},   // nothing fits: one column
    };
    for (const Case& c : cases) {
        auto* box = Container({c.width, 100});
        auto* flow = box->gameObject()->AddComponent<FlowLayoutGroup>();
        flow->padding = {5, 5, 5, 5};
        flow->SetCellSize({100, 50});
        flow->SetSpacing({10, 4});
        for (int i = 0; i < c.children; ++i)
            Child(box, {30, 30});
        // Horizontal comes before vertical, the order a rebuild uses, because heights may depend
        // on widths.
        flow->CalculateLayoutInputHorizontal();
        flow->CalculateLayoutInputVertical();
        EXPECT_FLOAT_EQ(flow->minWidth(), c.minW) << c.children;
        EXPECT_FLOAT_EQ(flow->preferredWidth(), c.prefW) << c.children;
        // A flexible size of -1 means that the group makes no claim on surplus space.
        EXPECT_FLOAT_EQ(flow->flexibleWidth(), -1) << c.children;
        EXPECT_FLOAT_EQ(flow->minHeight(), c.minH) << c.children << " in " << c.width;
        EXPECT_FLOAT_EQ(flow->preferredHeight(), c.minH);
        EXPECT_FLOAT_EQ(flow->flexibleHeight(), -1);
        // Removed at once, so the next case does not share the canvas with this container.
        engine::DestroyImmediate(box->gameObject());
    }
}

TEST_F(LayoutTest, FlowWithCellsOfNoWidthEstimatesOneRow) {
    auto* box = Container({300, 100});
    auto* flow = box->gameObject()->AddComponent<FlowLayoutGroup>();
    flow->padding = {5, 5, 5, 5};
    // Cell width and horizontal spacing are both 0, so the step from column to column is 0 too and
    // cannot serve as a divisor. The three children must then count as one row, 5 + 5 + 50 high.
    flow->SetCellSize({0, 50});
    flow->SetSpacing({0, 4});
    for (int i = 0; i < 3; ++i)
        Child(box, {30, 30});
    flow->CalculateLayoutInputHorizontal();
    flow->CalculateLayoutInputVertical();
    EXPECT_FLOAT_EQ(flow->preferredHeight(), 10 + 50);
}

TEST_F(LayoutTest, FlowCarriesTheLastRowHeightIntoTheNextLayout) {
    auto* box = Container({250, 300});
    auto* flow = box->gameObject()->AddComponent<FlowLayoutGroup>();
    auto* a = Child(box, {200, 20});
    auto* b = Child(box, {200, 60});
    // The passes are called one by one because a full rebuild would run both placements and hide
    // the result of the first.
    flow->CalculateLayoutInputHorizontal();
    flow->SetLayoutHorizontal();
    EXPECT_TRUE(At(TopLeft(box, b), {0, 20}));
    // The height of the last row stays behind in the group after placement, and the next run
    // starts from it.
    EXPECT_FLOAT_EQ(flow->lastMaxHeight, 60);
    // The second run starts its first row with the 60 left from the last one.
    flow->SetLayoutVertical();
    EXPECT_TRUE(At(TopLeft(box, a), {0, 0}));
    // Row one now counts as max(60, 20) = 60 high, so b drops from 20 to 60. The carry-over shows
    // only when the last row is taller than the first; the other flow tests have first rows at
    // least as tall as their last.
    EXPECT_TRUE(At(TopLeft(box, b), {0, 60}));
}

TEST_F(LayoutTest, HorizontalGroupSharesSurplusByFlexibleSize) {
    auto* box = Container({500, 80});
    auto* row = box->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    row->padding = {10, 10, 10, 10};
    row->spacing = 20;
    // With forced expansion off, the surplus goes by flexible width alone, so the fixed child
    // stays at its preferred 100.
    row->childForceExpandWidth = false;
    auto* fixed = Child(box, {0, 0});
    auto* le = fixed->gameObject()->AddComponent<engine::LayoutElement>();
    le->preferredWidthValue = 100;
    auto* grow = Child(box, {0, 0});
    grow->gameObject()->AddComponent<engine::LayoutElement>()->flexibleWidthValue = 1;
    ForceRebuildLayoutImmediate(box);
    EXPECT_TRUE(At(TopLeft(box, fixed), {10, 10}));
    EXPECT_FLOAT_EQ(fixed->size().x, 100);
    // Left padding, the fixed child and the spacing add up to 10 + 100 + 20 = 130. What remains
    // before the right padding is 360 wide.
    EXPECT_TRUE(At(TopLeft(box, grow), {130, 10}));
    EXPECT_FLOAT_EQ(grow->size().x, 500 - 10 - 100 - 20 - 10);
    // 80 less the padding of 10 above and below.
    EXPECT_FLOAT_EQ(grow->size().y, 60);  // height forced to fill
}

TEST_F(LayoutTest, VerticalGroupWithFitterSizesToWrappedText) {
    // The height of 10 is a throwaway value that the fitter has to replace with the sum of the
    // children and the spacing.
    auto* box = Container({300, 10});
    auto* column = box->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = 8;
    column->childForceExpandHeight = false;
    auto* fitter = box->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    auto* shortLabel = Child(box, {0, 0}, "Short");
    auto* t1 = shortLabel->gameObject()->AddComponent<engine::Text>();
    t1->fontSize = 24;
    t1->SetText("Title");
    auto* longLabel = Child(box, {0, 0}, "Long");
    auto* t2 = longLabel->gameObject()->AddComponent<engine::Text>();
    t2->fontSize = 24;
    t2->SetText("A much longer sentence that has to wrap over several lines in three hundred units");
    // The wrapped height of the long label depends on its width, so widths must be settled before
    // heights are asked for.
    ForceRebuildLayoutImmediate(box);
    float h1 = shortLabel->size().y, h2 = longLabel->size().y;
    EXPECT_GT(h1, 20);
    EXPECT_GT(h2, 2.5f * h1);  // wrapped onto at least three lines at 300 wide
    EXPECT_FLOAT_EQ(longLabel->size().x, 300);
    EXPECT_NEAR(box->size().y, h1 + 8 + h2, 0.01f);
    EXPECT_TRUE(At(TopLeft(box, longLabel), {0, h1 + 8}));
}

TEST_F(LayoutTest, GridPlacesCellsRowByRow) {
    // Three cells and two gaps need 320 of the 330, so the fourth child starts the second row at
    // 50 + 10 = 60.
    auto* box = Container({330, 300});
    auto* grid = box->gameObject()->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 10};
    RectTransform* kids[4];
    for (auto*& k : kids)
        k = Child(box, {5, 5});
    ForceRebuildLayoutImmediate(box);
    EXPECT_TRUE(At(TopLeft(box, kids[2]), {220, 0}));
    EXPECT_TRUE(At(TopLeft(box, kids[3]), {0, 60}));
    // Unlike the flow group, the grid overrides the child's own size, here 5 x 5.
    EXPECT_TRUE(At(kids[3]->size(), {100, 50}));
}

TEST_F(LayoutTest, IgnoredAndInactiveChildrenAreLeftOut) {
    auto* box = Container({300, 300});
    box->gameObject()->AddComponent<FlowLayoutGroup>();
    auto* a = Child(box, {100, 10});
    auto* ignored = Child(box, {100, 10});
    ignored->gameObject()->AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    auto* hidden = Child(box, {100, 10});
    hidden->gameObject()->SetActive(false);
    auto* b = Child(box, {100, 10});
    ForceRebuildLayoutImmediate(box);
    EXPECT_TRUE(At(TopLeft(box, a), {0, 0}));
    // b sits right beside a. If either of the two between them took up room, it would be at 200 or
    // on the next row.
    EXPECT_TRUE(At(TopLeft(box, b), {100, 0}));
}

TEST_F(LayoutTest, AScreenWithoutGroupsOrFittersSkipsTheLayoutPassesUntilOneJoins) {
    RectTransform* box = Container({200, 200});
    RectTransform* a = Child(box, {50, 10}, "A");
    RectTransform* b = Child(box, {50, 10}, "B");
    // Both children carry a counting element, but only a's count is read; b's is there for its
    // preferred height.
    auto* counted = a->gameObject()->AddComponent<CountingElement>();
    b->gameObject()->AddComponent<CountingElement>();
    a->SetAnchoredPosition({0, 0});
    b->SetAnchoredPosition({0, 0});
    engine::UpdateCanvases();
    engine::UpdateCanvases();
    EXPECT_EQ(counted->asked, 0);
    EXPECT_TRUE(At(TopLeft(box, a), TopLeft(box, b)));  // placed by their anchors alone

    // A group joins: from the next update its children are laid out, one under the other.
    auto* group = box->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    group->childControlHeight = true;
    group->childForceExpandHeight = false;
    engine::UpdateCanvases();
    // One update costs exactly one pass, even though the group joined and had two fields changed.
    EXPECT_EQ(counted->asked, 1);
    EXPECT_TRUE(At(TopLeft(box, a), {0, 0}));
    // The offset of 30 is the preferred height of the counting element, not the 10 set on the
    // child, because the group controls heights.
    EXPECT_TRUE(At(TopLeft(box, b), {0, 30}));

    // With its only group switched off, the screen goes back to skipping the passes.
    group->SetEnabled(false);
    engine::UpdateCanvases();
    EXPECT_EQ(counted->asked, 1);
}

// A screen whose groups are laid out and left unchanged is not laid out again;
// every kind of change to what a layout reads is laid out by the next frame
// exactly as a full rebuild would lay it out.
class LayoutChangeTest : public LayoutTest {
public:
    using LayoutTest::Child;
    // The members are public because the change functions below reach them through a
    // LayoutChangeTest reference. Protected members are not accessible that way from a test body,
    // which is a class derived from this one; the using declaration opens up Child() for the same
    // reason.
    void SetUp() override {
        LayoutTest::SetUp();
        Build();
    }
    // A column of a label, a sized element, a counting one and a last one.
    void Build() {
        // Can run again on a fresh canvas: it overwrites all the pointers kept in the fixture, so
        // none is left pointing into a destroyed tree.
        box = Container({200, 600});
        group = box->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
        group->childForceExpandHeight = false;
        // Makes a child's scale count towards its height; the case that scales a child depends on
        // this to move anything.
        group->childScaleHeight = true;
        label = Child(box, {10, 10}, "Label")->gameObject()->AddComponent<engine::Text>();
        label->SetText("one line");
        sized = Child(box, {10, 10}, "Sized")->gameObject()->AddComponent<engine::LayoutElement>();
        sized->preferredHeightValue = 40;
        counted = Child(box, {10, 10}, "Counted")->gameObject()->AddComponent<CountingElement>();
        last = Child(box, {10, 10}, "Last");
        last->gameObject()->AddComponent<engine::LayoutElement>()->preferredHeightValue = 20;
    }
    // Records two entries per child, its corner and then its size, in sibling order. Adding or
    // reordering children therefore changes the result as well as moving them does.
    std::vector<Vector2> Placement() {
        std::vector<Vector2> at;
        for (int i = 0; i < box->transform()->childCount(); ++i) {
            const auto* child = RectTransform::Of(box->transform()->GetChild(i));
            at.push_back(TopLeft(box, const_cast<RectTransform*>(child)));
            at.push_back(child->size());
        }
        return at;
    }
    RectTransform* box = nullptr;
    engine::VerticalLayoutGroup* group = nullptr;
    engine::Text* label = nullptr;
    engine::LayoutElement* sized = nullptr;
    CountingElement* counted = nullptr;
    RectTransform* last = nullptr;
};

TEST_F(LayoutChangeTest, AnUnchangedScreenIsNotLaidOutAgain) {
    // A few frames to settle, so that any passes caused by building the tree are over before the
    // count is taken.
    scene.Step(3);
    const int asked = counted->asked;
    // Proves that the layout did run; otherwise an unchanged count would also pass with layout
    // switched off.
    ASSERT_GT(asked, 0);
    const std::vector<Vector2> placed = Placement();
    scene.Step(10);
    EXPECT_EQ(counted->asked, asked);
    EXPECT_EQ(Placement(), placed);
    // A plain assignment with nothing marked as changed by the test, so the layout has to notice
    // it without help.
    sized->preferredHeightValue = 50;
    scene.Step(1);
    EXPECT_GT(counted->asked, asked);
}

TEST_F(LayoutChangeTest, EveryChangeALayoutReadsIsLaidOutByTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(LayoutChangeTest&)> change;
    };
    const std::vector<Case> cases = {
        {"a label's text",
         [](LayoutChangeTest& t) { t.label->SetText(std::string(200, 'w') + " and more"); }},
        {"a label's font size", [](LayoutChangeTest& t) { t.label->fontSize = 40; }},
        {"an element's field", [](LayoutChangeTest& t) { t.sized->preferredHeightValue = 90; }},
        {"the group's spacing", [](LayoutChangeTest& t) { t.group->spacing = 7; }},
        {"the group's padding", [](LayoutChangeTest& t) { t.group->padding.top = 12; }},
        {"a child hidden", [](LayoutChangeTest& t) { t.sized->gameObject()->SetActive(false); }},
        {"a child taken out", [](LayoutChangeTest& t) { t.sized->ignoreLayout = true; }},
        {"an element switched off", [](LayoutChangeTest& t) { t.sized->SetEnabled(false); }},
        {"the children reordered", [](LayoutChangeTest& t) { t.last->transform()->SetAsFirstSibling(); }},
        {"a child added",
         [](LayoutChangeTest& t) {
             // Two more entries in Placement() make this case differ from before whatever height
             // the new child gets.
             t.Child(t.box, {10, 10}, "Added")->transform()->SetAsFirstSibling();
         }},
        {"a child scaled",
         [](LayoutChangeTest& t) {
             // Doubles the room the element takes in the column, from 40 to 80.
             t.sized->transform()->SetLocalScale({1, 2, 1});
         }},
        {"the container resized",
         [](LayoutChangeTest& t) {
             // The height stays at 600, so a change has to come through the width.
             t.box->SetSizeDelta({120, 600});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new tree, so changes do not pile up. The step lets the
        // destruction finish before the new canvas is made, and the tree from SetUp() is discarded
        // the same way in the first case.
        engine::Destroy(canvas->gameObject());
        scene.Step(1);
        canvas = MakeCanvas("Canvas");
        Build();
        scene.Step(3);
        const std::vector<Vector2> before = Placement();
        c.change(*this);
        scene.Step(1);
        // Taken before the forced rebuild, which would otherwise cover up a layout that the frame
        // had missed.
        const std::vector<Vector2> next = Placement();
        // Guards the case itself: a change with no effect would pass the comparison below without
        // testing anything.
        EXPECT_NE(next, before) << "the case changes the layout";
        ForceRebuildLayoutImmediate(box);
        EXPECT_EQ(Placement(), next) << "the next frame left it as a full rebuild does";
    }
}

}  // namespace
}  // namespace tessera::test
