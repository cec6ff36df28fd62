#pragma once

#include <vector>

#include "engine/physics/Collider2D.h"

namespace engine {

// One or more closed outlines in local units, each filled as a solid (or as a
// trigger area). A convex outline of up to 8 points becomes one Box2D polygon;
// others are cut into triangles. Outlines do not cut holes into each other.
//
// The world border is one of these as the camera's confining shape; the scene
// marks it a trigger or disables it, since the solid border is an edge collider.
class PolygonCollider2D final : public Collider2D {
public:
    PolygonCollider2D();

    int pathCount() const { return static_cast<int>(paths_.size()); }
    // Out-of-range indices read as an empty path.
    const std::vector<Vector2>& GetPath(int index) const;
    // Grows the path list as needed; an outline that is not finite is refused.
    bool SetPath(int index, std::vector<Vector2> points);
    void SetPathCount(int count);
    // The first path, for the common single-outline case.
    const std::vector<Vector2>& points() const { return GetPath(0); }
    bool SetPoints(std::vector<Vector2> points) { return SetPath(0, std::move(points)); }

    const char* KindName() const override { return "PolygonCollider2D"; }

    // Splits a simple polygon (either winding) into convex pieces of at most 8
    // points: the polygon itself when it already is one, else triangles.
    static std::vector<std::vector<Vector2>> ConvexPieces(const std::vector<Vector2>& outline);

protected:
    void BuildShapes(ColliderShapes& out) const override;

private:
    std::vector<std::vector<Vector2>> paths_;
};

}  // namespace engine
