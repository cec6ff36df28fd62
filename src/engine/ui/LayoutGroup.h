#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Base of the components that place their children. A rebuild runs four
// passes over the tree: sizes along x (children before parents), placement
// along x (parents before children), then the same two along y, so heights may
// depend on widths (wrapped text, flowing rows).
class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Collects the children to lay out: active, with a RectTransform, not
    // ignoring layout. Subclasses call it first in CalculateLayoutInputHorizontal.
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override {}

    float minWidth() const override { return totalMinSize_[0]; }
    float preferredWidth() const override { return totalPreferredSize_[0]; }
    float flexibleWidth() const override { return totalFlexibleSize_[0]; }
    float minHeight() const override { return totalMinSize_[1]; }
    float preferredHeight() const override { return totalPreferredSize_[1]; }
    float flexibleHeight() const override { return totalFlexibleSize_[1]; }

    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }
    RectTransform* rectTransform() const;

    // Marks the layout as needing a rebuild. Layouts are redone before drawing
    // whenever anything they read changed, so this only matters to code that
    // reads sizes at once and calls the rebuilder itself.
    void SetDirty() { ++dirtyCount_; }
    int dirtyCount() const { return dirtyCount_; }

    bool AddSettings(LayoutHash& hash) const override;

protected:
    float GetTotalMinSize(int axis) const { return totalMinSize_[axis]; }
    float GetTotalPreferredSize(int axis) const { return totalPreferredSize_[axis]; }
    float GetTotalFlexibleSize(int axis) const { return totalFlexibleSize_[axis]; }
    // Records the sizes this group reports along an axis.
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    // Where a block of `requiredSpaceWithoutPadding` starts along the axis
    // (from the left or the top) under the padding and the child alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;
    // Places a child at `pos` from the left (axis 0) or the top (axis 1) edge
    // with `size` along that axis; the child's anchors move to the top-left.
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
    // The same keeping the child's size.
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos);
    static void SetChildAlongAxisWithScale(RectTransform* child, int axis, float pos, float size,
                                           float scale);
    static void SetChildAlongAxisWithScale(RectTransform* child, int axis, float pos, float scale);

    std::vector<RectTransform*> rectChildren_;

private:
    float totalMinSize_[2] = {0, 0};
    float totalPreferredSize_[2] = {0, 0};
    float totalFlexibleSize_[2] = {0, 0};
    int dirtyCount_ = 0;
};

// Places children in a row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childScaleWidth = false;
    bool childScaleHeight = false;
    bool reverseArrangement = false;

    bool AddSettings(LayoutHash& hash) const override;

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

// Places children in a grid of equal cells, row by row from the top left.
class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }
    bool AddSettings(LayoutHash& hash) const override;

private:
    void SetCellsAlongAxis(int axis);
};

// Resizes its own rectangle to the sizes its content reports.
class ContentSizeFitter final : public Component, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }
    bool AddSettings(LayoutHash& hash) const override {
        hash.Add(horizontalFit).Add(verticalFit);
        return true;
    }

private:
    void Fit(int axis);
};

namespace LayoutRebuilder {

// Runs the four layout passes over the subtree at once.
void ForceRebuildLayoutImmediate(RectTransform* root);
// Whether the subtree holds a live layout controller; without one the passes change nothing.
bool NeedsLayoutPasses(RectTransform* root);

// What the layout passes over the subtree read: its live objects in order,
// their rectangles and scales, the sizes their elements report and their
// controllers' settings, as one hash. `controllers` tells whether a live
// controller is in it (as NeedsLayoutPasses); `known` is false when one
// cannot describe its settings, and then no two readings may be taken as equal.
struct LayoutInputs {
    uint64_t hash = 0;
    bool controllers = false;
    bool known = true;
};
LayoutInputs ReadLayoutInputs(RectTransform* root);

}  // namespace LayoutRebuilder

}  // namespace engine
