#include "engine/physics/EdgeCollider2D.h"

#include <cmath>

namespace engine {

EdgeCollider2D::EdgeCollider2D() : points_{{-0.5f, 0.0f}, {0.5f, 0.0f}} {}

bool EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    if (points.size() < 2) return false;
    for (Vector2 p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    if (points == points_) return true;
    points_ = std::move(points);
    ShapeChanged();
    return true;
}

void EdgeCollider2D::BuildShapes(ColliderShapes& out) const {
    for (size_t i = 0; i + 1 < points_.size(); ++i)
        out.edges.emplace_back(points_[i], points_[i + 1]);
}

}  // namespace engine
