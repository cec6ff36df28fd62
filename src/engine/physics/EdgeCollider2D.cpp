#include "engine/physics/EdgeCollider2D.h"

#include <cmath>

namespace engine {

namespace {

// Outlines shared by every collider that uses them. The first few distinct
// outlines set are kept for the run; later ones are owned by their collider.
// Main thread only, like every component.
const std::vector<Vector2>* Shared(const std::vector<Vector2>& points) {
    static constexpr size_t kShared = 8;
    static std::vector<std::unique_ptr<const std::vector<Vector2>>> pool;
    for (const auto& p : pool) {
        if (*p == points) return p.get();
    }
    if (pool.size() >= kShared) return nullptr;
    pool.push_back(std::make_unique<const std::vector<Vector2>>(points));
    return pool.back().get();
}

}  // namespace

EdgeCollider2D::EdgeCollider2D() : points_(Shared({{-0.5f, 0.0f}, {0.5f, 0.0f}})) {
    if (points_ == nullptr) {
        own_ =
            std::make_unique<const std::vector<Vector2>>(std::vector<Vector2>{{-0.5f, 0.0f}, {0.5f, 0.0f}});
        points_ = own_.get();
    }
}

bool EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    if (points.size() < 2) return false;
    for (Vector2 p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    if (points == *points_) return true;
    if (const std::vector<Vector2>* shared = Shared(points)) {
        points_ = shared;
        own_.reset();
    } else {
        own_ = std::make_unique<const std::vector<Vector2>>(std::move(points));
        points_ = own_.get();
    }
    ShapeChanged();
    return true;
}

void EdgeCollider2D::BuildShapes(ColliderShapes& out) const {
    const std::vector<Vector2>& points = *points_;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        out.edges.emplace_back(points[i], points[i + 1]);
}

}  // namespace engine
