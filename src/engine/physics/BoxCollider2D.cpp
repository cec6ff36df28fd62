/*
 * Supplies a box as one polygon centred on the local origin, and asks for new fixtures only when a
 * finite size, made non-negative, differs.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cmath>

namespace engine {

void BoxCollider2D::SetSize(Vector2 size) {
    if (!std::isfinite(size.x) || !std::isfinite(size.y)) return;
    size = {std::fabs(size.x), std::fabs(size.y)};
    if (size == size_) return;
    size_ = size;
    ShapeChanged();
}

void BoxCollider2D::BuildShapes(ColliderShapes& out) const {
    Vector2 h = size_ * 0.5f;
    out.polygons.push_back({{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}});
}

}  // namespace engine
