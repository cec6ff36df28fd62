#include "engine/physics/EdgeCollider2D.h"

#include <cmath>

namespace engine {

namespace {

// Outlines shared by every collider that uses them. The first few distinct
// outlines set are kept for the run; later ones are owned by their collider,
// which tells the two apart by looking here. Main thread only, like every
// component; never destroyed, since colliders may outlive other statics at exit.
constexpr size_t kShared = 8;

std::vector<std::unique_ptr<const std::vector<Vector2>>>& Pool() {
    static auto* pool = new std::vector<std::unique_ptr<const std::vector<Vector2>>>();
    return *pool;
}

const std::vector<Vector2>* Shared(const std::vector<Vector2>& points) {
    auto& pool = Pool();
    for (const auto& p : pool) {
        if (*p == points) return p.get();
    }
    if (pool.size() >= kShared) return nullptr;
    pool.push_back(std::make_unique<const std::vector<Vector2>>(points));
    return pool.back().get();
}

bool IsShared(const std::vector<Vector2>* points) {
    for (const auto& p : Pool()) {
        if (p.get() == points) return true;
    }
    return false;
}

// Lets go of an outline unless it is one of the shared ones.
void Drop(const std::vector<Vector2>* points) {
    if (points != nullptr && !IsShared(points)) delete points;
}

}  // namespace

EdgeCollider2D::EdgeCollider2D() : points_(Shared({{-0.5f, 0.0f}, {0.5f, 0.0f}})) {
    if (points_ == nullptr) points_ = new const std::vector<Vector2>{{-0.5f, 0.0f}, {0.5f, 0.0f}};
}

EdgeCollider2D::~EdgeCollider2D() {
    Drop(points_);
}

bool EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    if (points.size() < 2) return false;
    for (Vector2 p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    if (points == *points_) return true;
    const std::vector<Vector2>* previous = points_;
    const std::vector<Vector2>* shared = Shared(points);
    points_ = shared != nullptr ? shared : new const std::vector<Vector2>(std::move(points));
    Drop(previous);
    ShapeChanged();
    return true;
}

void EdgeCollider2D::BuildShapes(ColliderShapes& out) const {
    const std::vector<Vector2>& points = *points_;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        out.edges.emplace_back(points[i], points[i + 1]);
}

}  // namespace engine
