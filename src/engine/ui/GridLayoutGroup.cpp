/*
 * Lays children out in a grid of equal cells, filled row by row from the left. The two input
 * passes turn the child count and the constraint into column and row counts and report the space
 * these need. SetCellsAlongAxis then gives the cells their size on axis 0 and their place on axis
 * 1. The horizontal passes have to run before the vertical ones, which read the width that
 * results.
 */
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int n = static_cast<int>(rectChildren_.size());
    int minColumns, preferredColumns;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = std::max(1, constraintCount);
    } else if (constraint == Constraint::FixedRowCount) {
        // The small subtraction absorbs float error, so that 6 children in 3 rows cannot round up
        // to 3 columns; 7 children still need 3.
        minColumns = preferredColumns =
            static_cast<int>(std::ceil(n / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
    } else {
        minColumns = 1;
        // Aims at a roughly square grid: 10 children prefer 4 columns.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    // A row has one gap fewer than it has columns, hence the spacing taken off at the end.
    SetLayoutInputForAxis(padding.horizontal() + (cellSize.x + spacing.x) * minColumns - spacing.x,
                          padding.horizontal() + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1,
                          0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int n = static_cast<int>(rectChildren_.size());
    int minRows;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(n / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = std::max(1, constraintCount);
    } else {
        RectTransform* rt = rectTransform();
        float width = rt ? rt->rect().width : 0.0f;
        // The extra spacing stands in for the gap the last column lacks: cells of 100 with gaps of
        // 10 fit 3 times into 320, as 330 / 110.
        int cellCountX =
            std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                    (cellSize.x + spacing.x))));
        minRows = static_cast<int>(std::ceil(n / static_cast<float>(cellCountX)));
    }
    float minSpace = padding.vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const int n = static_cast<int>(rectChildren_.size());
    if (axis == 0) {
        for (RectTransform* child : rectChildren_) {
            child->SetAnchors({0, 1}, {0, 1});
            child->SetSizeDelta(cellSize);
        }
        // Positions wait for the other axis, since a child's row depends on the final column
        // count.
        return;
    }
    RectTransform* rt = rectTransform();
    if (!rt || n == 0) return;
    Rect r = rt->rect();
    int cellCountX = 1, cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = std::max(1, constraintCount);
        if (n > cellCountX) cellCountY = n / cellCountX + (n % cellCountX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = std::max(1, constraintCount);
        if (n > cellCountY) cellCountX = n / cellCountY + (n % cellCountY > 0 ? 1 : 0);
    } else {
        // Cells that do not advance would divide by zero or less, so the count is unbounded here
        // and limited to the children below.
        cellCountX =
            cellSize.x + spacing.x <= 0
                ? INT_MAX
                : std::max(1,
                           static_cast<int>(std::floor((r.width - padding.horizontal() + spacing.x + 0.001f) /
                                                       (cellSize.x + spacing.x))));
        cellCountY =
            cellSize.y + spacing.y <= 0
                ? INT_MAX
                : std::max(1,
                           static_cast<int>(std::floor((r.height - padding.vertical() + spacing.y + 0.001f) /
                                                       (cellSize.y + spacing.y))));
    }
    int cellsPerMainAxis = cellCountX;
    // Alignment works on the cells in use: 5 children with 4 fixed rows make 2 columns and fill 3
    // rows, so the block is 3 rows high.
    int actualX = std::clamp(cellCountX, 1, n);
    int actualY =
        std::clamp(cellCountY, 1, static_cast<int>(std::ceil(n / static_cast<float>(cellsPerMainAxis))));
    float requiredX = actualX * cellSize.x + (actualX - 1) * spacing.x;
    float requiredY = actualY * cellSize.y + (actualY - 1) * spacing.y;
    float startX = GetStartOffset(0, requiredX);
    float startY = GetStartOffset(1, requiredY);
    for (int i = 0; i < n; ++i) {
        int posX = i % cellsPerMainAxis;
        int posY = i / cellsPerMainAxis;
        SetChildAlongAxis(rectChildren_[i], 0, startX + (cellSize.x + spacing.x) * posX, cellSize.x);
        SetChildAlongAxis(rectChildren_[i], 1, startY + (cellSize.y + spacing.y) * posY, cellSize.y);
    }
}

}  // namespace engine
