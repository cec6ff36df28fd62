/*
 * Stores outlines and cuts them into convex pieces that Box2D accepts. Edits replace whole paths
 * and report ShapeChanged; BuildShapes runs each path through ConvexPieces, which cleans the
 * points, turns them counter-clockwise and then keeps the outline whole or clips triangles off it.
 * The corner and triangle tests depend on that winding, where a positive cross product means a
 * left turn.
 */
#include "engine/physics/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Twice the signed area of the triangle o, a, b: (0, 0), (1, 0), (0, 1) gives 1, and swapping the
// last two gives -1.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum, positive for counter-clockwise outlines. Each side of the default unit square adds
// 0.5, so the total of 2 halves to 1.
float SignedArea(const std::vector<Vector2>& p) {
    float area = 0.0f;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2& a = p[i];
        const Vector2& b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

// Drops repeated points, the closing copy of the first point and points on a
// straight line, so that convexity and ear tests see clean corners.
std::vector<Vector2> Clean(const std::vector<Vector2>& in) {
    // Compared with squared distances, so points within 0.001 units merge. The straight-line test
    // uses the same number as a bound on the cross product.
    constexpr float kWeld = 1e-6f;
    std::vector<Vector2> out;
    for (Vector2 p : in) {
        if (out.empty() || (p - out.back()).sqrMagnitude() > kWeld) out.push_back(p);
    }
    while (out.size() > 1 && (out.front() - out.back()).sqrMagnitude() <= kWeld)
        out.pop_back();
    bool removed = true;
    while (removed && out.size() >= 3) {
        removed = false;
        for (size_t i = 0; i < out.size() && out.size() >= 3; ++i) {
            const Vector2& prev = out[(i + out.size() - 1) % out.size()];
            const Vector2& next = out[(i + 1) % out.size()];
            if (std::fabs(Cross(prev, out[i], next)) <= kWeld) {
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                // Starts over after each removal, because the neighbours have a new corner that
                // may now be straight too.
                break;
            }
        }
    }
    return out;
}

// Points on an edge count as inside, so an outline point touching a candidate ear's border blocks
// it.
bool InsideTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

}  // namespace

PolygonCollider2D::PolygonCollider2D()
    : paths_{{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}} {}

const std::vector<Vector2>& PolygonCollider2D::GetPath(int index) const {
    static const std::vector<Vector2> kEmpty;
    if (index < 0 || index >= pathCount()) return kEmpty;
    return paths_[static_cast<size_t>(index)];
}

bool PolygonCollider2D::SetPath(int index, std::vector<Vector2> points) {
    if (index < 0) return false;
    // All points are checked before anything is stored, so a refused outline leaves the collider
    // unchanged.
    for (Vector2 p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    // Growing can leave empty paths in between: setting index 3 on a single path makes 1 and 2
    // empty, and these yield no pieces.
    if (index >= pathCount()) paths_.resize(static_cast<size_t>(index) + 1);
    paths_[static_cast<size_t>(index)] = std::move(points);
    ShapeChanged();
    return true;
}

void PolygonCollider2D::SetPathCount(int count) {
    if (count < 0 || count == pathCount()) return;
    paths_.resize(static_cast<size_t>(count));
    ShapeChanged();
}

std::vector<std::vector<Vector2>> PolygonCollider2D::ConvexPieces(const std::vector<Vector2>& outline) {
    std::vector<Vector2> p = Clean(outline);
    std::vector<std::vector<Vector2>> pieces;
    if (p.size() < 3) return pieces;
    if (SignedArea(p) < 0.0f) std::reverse(p.begin(), p.end());

    bool convex = true;
    for (size_t i = 0; i < p.size() && convex; ++i) {
        convex = Cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) > 0.0f;
    }
    if (convex && p.size() <= 8) {
        pieces.push_back(p);
        return pieces;
    }

    // Ear clipping on the counter-clockwise outline. A self-crossing outline
    // can run out of ears; what is left then is dropped rather than guessed at.
    std::vector<Vector2> rest = p;
    // Each pass cuts one corner, so a convex outline of 9 points gives 6 clipped triangles plus
    // the last one, 7 in all.
    while (rest.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < rest.size(); ++i) {
            Vector2 a = rest[(i + rest.size() - 1) % rest.size()];
            Vector2 b = rest[i];
            Vector2 c = rest[(i + 1) % rest.size()];
            if (Cross(a, b, c) <= 0.0f) continue;
            bool empty = true;
            for (const Vector2& q : rest) {
                // Compared by value, so another outline point at the same place as a corner does
                // not block the ear.
                if (q == a || q == b || q == c) continue;
                if (InsideTriangle(q, a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            pieces.push_back({a, b, c});
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) return pieces;
    }
    if (Cross(rest[0], rest[1], rest[2]) > 0.0f) pieces.push_back(rest);
    return pieces;
}

void PolygonCollider2D::BuildShapes(ColliderShapes& out) const {
    for (const auto& path : paths_) {
        for (auto& piece : ConvexPieces(path))
            out.polygons.push_back(std::move(piece));
    }
}

}  // namespace engine
