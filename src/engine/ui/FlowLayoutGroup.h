#pragma once

#include "engine/core/Vector2.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

// Places children left to right in rows, starting a new row when the next
// child would not fit the container's width, like words in a paragraph.
// Children keep their own sizes; the cell size only shapes the size estimates
// and the alignment block.
class FlowLayoutGroup final : public LayoutGroup {
public:
    Vector2 cellSize() const { return m_CellSize; }
    void SetCellSize(Vector2 v) {
        m_CellSize = v;
        SetDirty();
    }
    Vector2 spacing() const { return m_Spacing; }
    void SetSpacing(Vector2 v) {
        m_Spacing = v;
        SetDirty();
    }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    // Both run the same full layout; the axis is not used.
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }
    bool AddSettings(LayoutHash& hash) const override {
        LayoutGroup::AddSettings(hash);
        hash.Add(m_CellSize).Add(m_Spacing).Add(lastMaxHeight);
        return true;
    }

    // From the last layout.
    int cellsPerMainAxis = 0;
    int actualCellCountX = 0;
    int actualCellCountY = 0;
    float totalWidth = 0;
    float totalHeight = 0;
    // Not reset between layouts: the first row of a layout is at least as tall
    // as the last row of the one before.
    float lastMaxHeight = 0;

private:
    void SetCellsAlongAxis(int axis);

    Vector2 m_CellSize{100, 100};
    Vector2 m_Spacing{0, 0};
};

}  // namespace engine
