#include "engine/render/CameraConfiner.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CameraConfiner::SetPoints(std::vector<Vector2> worldPoints) {
    points_ = std::move(worldPoints);
    dirty_ = true;
}

void CameraConfiner::Rebuild() const {
    if (!dirty_) return;
    dirty_ = false;
    valid_ = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (const Vector2& p : points_) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (first) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            first = false;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    if (first) return;
    area_ = {x0, y0, x1 - x0, y1 - y0};
    valid_ = true;
}

bool CameraConfiner::hasArea() const {
    Rebuild();
    return valid_;
}

Rect CameraConfiner::area() const {
    Rebuild();
    return area_;
}

Vector2 CameraConfiner::Confine(Vector2 centre, float halfWidth, float halfHeight) const {
    Rebuild();
    if (!valid_) return centre;
    auto axis = [](float c, float lo, float hi, float half) {
        if (hi - lo <= 2.0f * half) return (lo + hi) * 0.5f;
        return std::clamp(c, lo + half, hi - half);
    };
    return {axis(centre.x, area_.xMin(), area_.xMax(), halfWidth),
            axis(centre.y, area_.yMin(), area_.yMax(), halfHeight)};
}

}  // namespace engine
