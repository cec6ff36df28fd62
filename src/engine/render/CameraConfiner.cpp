/*
 * Limits a camera centre so that its view stays within an area given by world points. The points
 * are cleaned lazily into a cached polygon, its bounding rectangle and a convexity flag, which the
 * const queries refresh through Rebuild before reading. Confine clamps against the rectangle when
 * the outline is not convex; otherwise it shrinks the polygon by the view's reach and moves the
 * centre to the nearest place left. That second path relies on Rebuild leaving convex outlines
 * counter-clockwise.
 */
#include "engine/render/CameraConfiner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a. For (0,0), (1,0), (0,1) it is 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

Vector2 ClosestOnSegment(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    float len = Vector2::Dot(ab, ab);
    // A zero-length segment yields its start point instead of dividing by zero; clipping can leave
    // such repeated corners.
    float t = len > 0 ? std::clamp(Vector2::Dot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// Keeps the part of `poly` where dot(n, p) >= d.
std::vector<Vector2> ClipHalfPlane(const std::vector<Vector2>& poly, Vector2 n, float d) {
    std::vector<Vector2> out;
    const size_t count = poly.size();
    for (size_t i = 0; i < count; ++i) {
        Vector2 a = poly[i];
        Vector2 b = poly[(i + 1) % count];
        float da = Vector2::Dot(n, a) - d;
        float db = Vector2::Dot(n, b) - d;
        if (da >= 0) out.push_back(a);
        // The ends lie on different sides, so da - db cannot be zero. With da = 3 and db = -1 the
        // cut is 0.75 of the way to b. Pushing it after a keeps the winding order.
        if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}
}  // namespace

void CameraConfiner::SetPoints(std::vector<Vector2> worldPoints) {
    points_ = std::move(worldPoints);
    dirty_ = true;
}

void CameraConfiner::Rebuild() const {
    if (!dirty_) return;
    // Cleared before the early returns, so a list that gives no usable polygon is not processed
    // again on every query.
    dirty_ = false;
    valid_ = false;
    convex_ = false;
    polygon_.clear();
    for (const Vector2& p : points_) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        // Repeated points would form edges without a direction, which Confine could not turn into
        // a normal.
        if (!polygon_.empty() && polygon_.back() == p) continue;
        polygon_.push_back(p);
    }
    if (polygon_.size() > 1 && polygon_.front() == polygon_.back()) polygon_.pop_back();
    if (polygon_.empty()) return;
    float x0 = polygon_[0].x, x1 = x0, y0 = polygon_[0].y, y1 = y0;
    for (const Vector2& p : polygon_) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    area_ = {x0, y0, x1 - x0, y1 - y0};
    // Even a single point counts as an area, of size zero; Confine then centres the view on it.
    valid_ = true;

    // Convex when every turn goes the same way (collinear points allowed).
    const size_t n = polygon_.size();
    if (n < 3) return;
    float area = 0;
    for (size_t i = 0; i < n; ++i)
        area += Cross({0, 0}, polygon_[i], polygon_[(i + 1) % n]);
    if (std::fabs(area) < 1e-9f) return;
    // Counter-clockwise order puts the interior left of each edge, which the turn test below and
    // the inward normals in Confine depend on.
    if (area < 0) std::reverse(polygon_.begin(), polygon_.end());
    for (size_t i = 0; i < n; ++i) {
        if (Cross(polygon_[i], polygon_[(i + 1) % n], polygon_[(i + 2) % n]) < -1e-6f) return;
    }
    convex_ = true;
}

bool CameraConfiner::hasArea() const {
    Rebuild();
    return valid_;
}

Rect CameraConfiner::area() const {
    Rebuild();
    return area_;
}

bool CameraConfiner::convex() const {
    Rebuild();
    return convex_;
}

Vector2 CameraConfiner::Confine(Vector2 centre, float halfWidth, float halfHeight) const {
    Rebuild();
    if (!valid_) return centre;
    // A world narrower (or lower) than the view is centred on that axis; the rest of the view's
    // extent is then kept inside along the other axis only.
    Vector2 fixed = centre;
    // Catching this case first also keeps the lower clamp bound from passing the upper one: an
    // area 8 wide and a half width of 5 would ask for 5 to 3.
    bool fixX = area_.width <= 2.0f * halfWidth;
    bool fixY = area_.height <= 2.0f * halfHeight;
    if (fixX) {
        fixed.x = area_.center().x;
        halfWidth = 0;
    }
    if (fixY) {
        fixed.y = area_.center().y;
        halfHeight = 0;
    }
    if (!convex_) {
        return {fixX ? fixed.x : std::clamp(centre.x, area_.xMin() + halfWidth, area_.xMax() - halfWidth),
                fixY ? fixed.y : std::clamp(centre.y, area_.yMin() + halfHeight, area_.yMax() - halfHeight)};
    }
    // The centres whose view fits: each edge's half-plane moved inwards by the view's reach
    // across that edge.
    const float big = std::max(area_.width, area_.height) + 1.0f;
    // Starts larger than the area so that the polygon's edges alone decide the result, and
    // counter-clockwise for the inside test below.
    std::vector<Vector2> region = {{area_.xMin() - big, area_.yMin() - big},
                                   {area_.xMax() + big, area_.yMin() - big},
                                   {area_.xMax() + big, area_.yMax() + big},
                                   {area_.xMin() - big, area_.yMax() + big}};
    const size_t n = polygon_.size();
    for (size_t i = 0; i < n && !region.empty(); ++i) {
        Vector2 a = polygon_[i];
        Vector2 b = polygon_[(i + 1) % n];
        Vector2 edge = (b - a).normalized();
        Vector2 inward{-edge.y, edge.x};
        // Half extents projected onto the normal. For a 4 x 3 half view, a level edge gives 3 and
        // a 45 degree edge about 4.95.
        float reach = std::fabs(inward.x) * halfWidth + std::fabs(inward.y) * halfHeight;
        region = ClipHalfPlane(region, inward, Vector2::Dot(inward, a) + reach);
    }
    if (region.empty()) return area_.center();  // the view fits nowhere: show the middle
    if (fixX || fixY) {
        // Only the free axis may move: the closest region point on the fixed line.
        float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
        const size_t m = region.size();
        for (size_t i = 0; i < m; ++i) {
            Vector2 a = region[i], b = region[(i + 1) % m];
            // Signed distances from the fixed line; opposite signs mean the edge crosses it. With
            // fixed.x = 4, the edge (2,0) to (6,8) gives -2 and 2, so it is cut halfway, at y = 4.
            float fa = fixX ? a.x - fixed.x : a.y - fixed.y;
            float fb = fixX ? b.x - fixed.x : b.y - fixed.y;
            auto take = [&](Vector2 p) {
                float v = fixX ? p.y : p.x;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            };
            if (std::fabs(fa) < 1e-6f) take(a);
            if ((fa < 0) != (fb < 0) && std::fabs(fa - fb) > 1e-12f) take(a + (b - a) * (fa / (fa - fb)));
        }
        if (fixX && fixY) return fixed;
        // No corner or edge met the line, so there is no range to clamp to.
        if (lo > hi) return area_.center();
        if (fixX) return {fixed.x, std::clamp(centre.y, lo, hi)};
        return {std::clamp(centre.x, lo, hi), fixed.y};
    }
    // Inside means not right of any edge; the small tolerance lets a centre resting on the border
    // stay where it is.
    bool inside = true;
    const size_t m = region.size();
    for (size_t i = 0; i < m && inside; ++i)
        inside = Cross(region[i], region[(i + 1) % m], centre) >= -1e-6f;
    if (inside) return centre;
    // The region is convex, so the nearest point to an outside centre lies on its outline.
    Vector2 best = region[0];
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < m; ++i) {
        Vector2 p = ClosestOnSegment(centre, region[i], region[(i + 1) % m]);
        float d = (p - centre).sqrMagnitude();
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

}  // namespace engine
