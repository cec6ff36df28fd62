/*
 * Estimates the container's size from uniform cells, then places the children at their own sizes
 * in wrapped rows. The width estimate aims at a near-square grid, the height estimate divides the
 * current width into columns, and both hand their result to SetLayoutInputForAxis. Placement
 * reuses the same cell arithmetic, but only to find the starting offset of the block; from there
 * the running totals position each child.
 */
#include "engine/ui/FlowLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Finds the largest count with count * cell + (count - 1) * space within the padded extent; the
// added space stands for the gap the last cell lacks. With extent 320, no padding, cell 100 and
// space 10 this is floor(330.001 / 110) = 3. The 0.001 absorbs float rounding on exact fits, and
// the result is at least 1.
int CellsAlong(float extent, float paddingSum, float cell, float space) {
    if (cell + space <= 0) return INT_MAX;
    return std::max(1, static_cast<int>(std::floor((extent - paddingSum + space + 0.001f) / (cell + space))));
}

}  // namespace

void FlowLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int n = static_cast<int>(rectChildren_.size());
    // Ten children give k = 4, so the preferred width holds four columns.
    int k = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    float minWidth = padding.left + padding.right + m_CellSize.x;
    float preferred = padding.left + padding.right + k * (m_CellSize.x + m_Spacing.x) - m_Spacing.x;
    SetLayoutInputForAxis(minWidth, preferred, -1, 0);
}

void FlowLayoutGroup::CalculateLayoutInputVertical() {
    const int n = static_cast<int>(rectChildren_.size());
    RectTransform* rt = rectTransform();
    float width = rt ? rt->rect().width : 0.0f;
    // A cell plus spacing of zero width or less fits without limit: one row.
    const int columns =
        CellsAlong(width, static_cast<float>(padding.left + padding.right), m_CellSize.x, m_Spacing.x);
    int rows = std::max(1, static_cast<int>(std::ceil(n / static_cast<double>(columns))));
    float height = padding.top + padding.bottom + rows * (m_CellSize.y + m_Spacing.y) - m_Spacing.y;
    SetLayoutInputForAxis(height, height, -1, 1);
}

void FlowLayoutGroup::SetCellsAlongAxis(int /*axis*/) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    const float W = r.width, H = r.height;
    const int n = static_cast<int>(rectChildren_.size());

    int cellsAcross = CellsAlong(W, padding.left + padding.right, m_CellSize.x, m_Spacing.x);
    int cellsDown = CellsAlong(H, padding.top + padding.bottom, m_CellSize.y, m_Spacing.y);
    cellsPerMainAxis = cellsAcross;
    actualCellCountX = std::min(cellsAcross, n);
    actualCellCountY = std::min(cellsDown, static_cast<int>(std::ceil(n / static_cast<double>(cellsAcross))));

    float blockW = actualCellCountX * m_CellSize.x + (actualCellCountX - 1) * m_Spacing.x;
    float blockH = actualCellCountY * m_CellSize.y + (actualCellCountY - 1) * m_Spacing.y;
    float x0 = GetStartOffset(0, blockW);
    float y0 = GetStartOffset(1, blockH);

    totalWidth = 0;
    totalHeight = 0;
    for (int i = 0; i < n; ++i) {
        RectTransform* child = rectChildren_[i];
        Vector2 size = child->rect().size();
        SetChildAlongAxis(child, 0, x0 + totalWidth, size.x);
        SetChildAlongAxis(child, 1, y0 + totalHeight, size.y);
        totalWidth += size.x + m_Spacing.x;
        if (size.y > lastMaxHeight) lastMaxHeight = size.y;
        // The test looks ahead, so a row's first child is placed without one, and a child wider
        // than the container is still laid out.
        if (i + 1 < n) {
            float nextWidth = rectChildren_[i + 1]->rect().width;
            if (totalWidth + nextWidth + m_Spacing.x > W) {
                totalHeight += lastMaxHeight + m_Spacing.y;
                totalWidth = 0;
                lastMaxHeight = 0;
            }
        }
    }
}

}  // namespace engine
