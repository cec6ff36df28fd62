#pragma once

#include <memory>
#include <vector>

#include "engine/physics/Collider2D.h"

namespace engine {

// A chain of two-sided segments through its points, in local units. Unlike a
// Box2D chain it collides from both sides, so a closed outline holds bodies
// on the outside and on the inside alike.
class EdgeCollider2D final : public Collider2D {
public:
    EdgeCollider2D();
    ~EdgeCollider2D() override;

    const std::vector<Vector2>& points() const { return *points_; }
    // Fewer than two points (or points that are not finite) leave the outline unchanged.
    bool SetPoints(std::vector<Vector2> points);
    int pointCount() const { return static_cast<int>(points_->size()); }
    int edgeCount() const { return static_cast<int>(points_->size()) - 1; }

    const char* KindName() const override { return "EdgeCollider2D"; }

protected:
    void BuildShapes(ColliderShapes& out) const override;

private:
    // The outline in use: one of a few shared ones (a world of tiles repeats
    // the same ring tens of thousands of times), or one this collider owns.
    const std::vector<Vector2>* points_;
};

}  // namespace engine
