#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

namespace engine {

// Keeps a camera's view inside the polygon spanned by a list of world points (the world border).
// For a convex polygon the whole view rectangle stays inside it; other polygons confine the view to
// their bounding rectangle. On an axis where the area is smaller than the view, the view is centred
// on it.
class CameraConfiner : public Component {
public:
    void SetPoints(std::vector<Vector2> worldPoints);
    const std::vector<Vector2>& points() const { return points_; }
    // Call after changing the points in place, so the cached area is rebuilt.
    void InvalidateCache() { dirty_ = true; }

    bool hasArea() const;
    // The bounding rectangle of the points.
    Rect area() const;
    bool convex() const;
    // The centre closest to `centre` whose view of halfWidth x halfHeight stays inside.
    Vector2 Confine(Vector2 centre, float halfWidth, float halfHeight) const;

private:
    void Rebuild() const;

    std::vector<Vector2> points_;
    mutable std::vector<Vector2> polygon_;  // finite points, counter-clockwise, when convex
    mutable Rect area_;
    mutable bool valid_ = false;
    mutable bool convex_ = false;
    mutable bool dirty_ = true;
};

}  // namespace engine
