/*
 * Turns a list of points into a ribbon of triangles and submits it as one untextured draw. The
 * setters change the points and mark the bounds dirty, while worldBounds and Draw read them
 * through WorldPoint, so both see the same world positions. Draw refills the vertex and index
 * members each time, which lets their memory be reused.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/RenderQueue.h"

namespace engine {

void LineRenderer::SetPositions(std::vector<Vector3> points) {
    points_ = std::move(points);
    MarkBoundsDirty();
}

// An index outside the list is ignored; the list grows only through SetPositionCount or
// SetPositions.
void LineRenderer::SetPosition(int index, Vector3 point) {
    if (index < 0 || index >= positionCount()) return;
    points_[static_cast<size_t>(index)] = point;
    MarkBoundsDirty();
}

void LineRenderer::SetPositionCount(int count) {
    points_.resize(static_cast<size_t>(std::max(0, count)));
    MarkBoundsDirty();
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return points_[static_cast<size_t>(index)];
}

Vector2 LineRenderer::WorldPoint(size_t i) const {
    Vector2 p{points_[i].x, points_[i].y};
    return useWorldSpace ? p : transform()->TransformPoint(p);
}

Rect LineRenderer::worldBounds() const {
    if (points_.size() < 2) return {};
    Vector2 first = WorldPoint(0);
    float x0 = first.x, x1 = first.x, y0 = first.y, y1 = first.y;
    for (size_t i = 1; i < points_.size(); ++i) {
        Vector2 p = WorldPoint(i);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // The strip reaches half its width to either side of the line, so the wider end sets the
    // margin.
    float pad = std::max(startWidth, endWidth) * 0.5f;
    return {x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
}

void LineRenderer::Draw(const RenderView& view) {
    const size_t n = points_.size();
    if (n < 2) return;
    vertices_.clear();
    indices_.clear();
    for (size_t i = 0; i < n; ++i) {
        // Runs by point index, not by distance, so unevenly spaced points stretch the width and
        // colour unevenly. The early return keeps n - 1 above zero.
        float t = static_cast<float>(i) / static_cast<float>(n - 1);
        Vector2 p = WorldPoint(i);
        // The strip's side direction at a point averages the directions of its two segments.
        Vector2 prev = WorldPoint(i == 0 ? 0 : i - 1);
        Vector2 next = WorldPoint(i + 1 < n ? i + 1 : i);
        Vector2 dir = (next - prev).normalized();
        // Neighbours at the same place give no direction; a fixed one keeps the strip's width
        // there.
        if (dir.sqrMagnitude() == 0.0f) dir = {1, 0};
        Vector2 side{-dir.y, dir.x};
        float half = (startWidth + (endWidth - startWidth) * t) * 0.5f;
        Color c = Color::Lerp(startColor, endColor, t);
        vertices_.push_back({view.ToPixel(p + side * half), {0, 0}, c});
        vertices_.push_back({view.ToPixel(p - side * half), {0, 0}, c});
        if (i + 1 < n) {
            uint32_t k = static_cast<uint32_t>(i * 2);
            // Point i owns vertices 2i and 2i + 1, so the segment after point 1 is {2, 3, 5, 2, 5,
            // 4}.
            indices_.insert(indices_.end(), {k, k + 1, k + 3, k, k + 3, k + 2});
        }
    }
    DrawState state;
    state.blend = blendMode();
    RenderQueue::Instance().Add(sortKey(), state, vertices_, indices_, creationNumber());
}

}  // namespace engine
