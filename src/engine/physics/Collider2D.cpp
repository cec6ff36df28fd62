/*
 * Turns the outline that BuildShapes gives into Box2D fixtures and keeps them in step with the
 * transform, the owning body and neighbouring tiles. Join attaches the collider to the nearest
 * live Rigidbody2D at or above its object, or else registers it with the world as static. Setters
 * and movement only mark the collider and queue it; Rebuild does the Box2D work, and queries that
 * need current fixtures flush the queue first. Each fixture carries a pointer back to its
 * collider, so fixtures must be released before the collider or its body goes away.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vector2 Rotate(Vector2 v, float radians) {
    float c = std::cos(radians);
    float s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Box2D asserts on polygons whose hull collapses; those (and anything not
// finite) are left out instead. The limits mirror Box2D's own welding distance.
bool UsablePolygon(const std::vector<b2Vec2>& points) {
    if (points.size() < 3 || points.size() > b2_maxPolygonVertices) return false;
    // Shoelace sum, which yields twice the signed area; the halving and the fabs come in the final
    // test, so either winding is accepted.
    float area = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const b2Vec2& a = points[i];
        const b2Vec2& b = points[(i + 1) % points.size()];
        if (!InWorld(a)) return false;
        area += a.x * b.y - b.x * a.y;
    }
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const b2Vec2& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // With Box2D's default slop of 0.005 the area must exceed 0.0001 and both extents 0.005. A 1
    // by 0.004 sliver has enough area but is rejected for its height.
    return std::fabs(area) * 0.5f > 4.0f * b2_linearSlop * b2_linearSlop && maxX - minX > b2_linearSlop &&
           maxY - minY > b2_linearSlop;
}

// Lengths are compared squared, so an edge must be longer than one slop.
bool UsableEdge(const b2Vec2& a, const b2Vec2& b) {
    return InWorld(a) && InWorld(b) && b2DistanceSquared(a, b) > b2_linearSlop * b2_linearSlop;
}

// One shape in body space, ready for Box2D.
struct BodyShape {
    // An edge holds exactly two points, its ends; otherwise the points are a polygon's corners in
    // order.
    bool edge = false;
    std::vector<b2Vec2> points;
};

// Tells whether the existing fixtures already have the wanted shapes. Shapes and fixtures are
// compared index by index, which works because Rebuild creates fixtures in the order of its
// shapes.
template <typename Fixtures>
bool SameOutline(const std::vector<BodyShape>& shapes, const Fixtures& fixtures) {
    if (shapes.size() != fixtures.size()) return false;
    // Compared with squared distances, so 1e-6 allows a point to be off by 0.001.
    constexpr float kTolerance = 1e-6f;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const b2Shape* shape = fixtures[i]->GetShape();
        if (shapes[i].edge) {
            if (shape->GetType() != b2Shape::e_edge) return false;
            auto* e = static_cast<const b2EdgeShape*>(shape);
            if (b2DistanceSquared(e->m_vertex1, shapes[i].points[0]) > kTolerance ||
                b2DistanceSquared(e->m_vertex2, shapes[i].points[1]) > kTolerance)
                return false;
        } else {
            if (shape->GetType() != b2Shape::e_polygon) return false;
            // Box2D reorders a polygon's points into its hull, so compare as sets.
            auto* p = static_cast<const b2PolygonShape*>(shape);
            if (static_cast<size_t>(p->m_count) != shapes[i].points.size()) return false;
            for (const b2Vec2& want : shapes[i].points) {
                bool found = false;
                for (int k = 0; k < p->m_count && !found; ++k) {
                    found = b2DistanceSquared(p->m_vertices[k], want) <= kTolerance;
                }
                if (!found) return false;
            }
        }
    }
    return true;
}

}  // namespace

Collider2D::Collider2D() = default;

Collider2D::~Collider2D() {
    // The scene may tear objects down without OnDestroy; Box2D must not keep
    // fixtures that point at freed memory.
    ReleaseFixtures();
    // These are Leave's steps without its joined_ test. If Leave has run already, there are no
    // fixtures, body or tile cell left, and only RemoveStatic and Unqueue are called again.
    if (body_) body_->Detach(this);
    body_ = nullptr;
    if (world_) {
        LeaveTileCell();
        world_->RemoveStatic(this);
        world_->Unqueue(this);
    }
}

// Has to come before OnEnable, since Join does nothing while world_ is null.
void Collider2D::Awake() {
    world_ = AcquirePhysicsWorld();
}
void Collider2D::OnEnable() {
    Join();
}
void Collider2D::OnDisable() {
    Leave();
}
// After OnDisable this is a no-op, because Leave returns when joined_ is false.
void Collider2D::OnDestroy() {
    Leave();
}
void Collider2D::OnTransformChanged() {
    // Only a note: the rebuild reads the transform, and skips Box2D work when
    // the outline comes out the same.
    if (joined_ && !body_) MarkDirty();
}

void Collider2D::SetMergesWithNeighbours(bool merge) {
    if (merge == mergeable_) return;
    // The outline itself stays the same, so the cached SquareOutline answer is kept and a plain
    // MarkDirty is enough.
    mergeable_ = merge;
    MarkDirty();
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    // Recreating the fixtures ends the old contacts cleanly, so a pair never
    // enters as a collision and leaves as a trigger.
    ShapeChanged();
}

void Collider2D::SetOffset(Vector2 offset) {
    if (!Finite(offset) || offset == this->offset()) return;
    // The extras block exists only while there is a material or a non-zero offset. Setting the
    // offset to zero creates it if need be, and TrimExtras frees it again when no material is set,
    // so don't hold the MakeExtras reference past that call.
    MakeExtras().offset = offset;
    TrimExtras();
    ShapeChanged();
}

Collider2D::Extras& Collider2D::MakeExtras() {
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
}

void Collider2D::TrimExtras() {
    if (extras_ && !extras_->material && extras_->offset == Vector2{}) extras_.reset();
}

void Collider2D::FixtureList::clear() {
    // Keeps the block, so a rebuild can refill it without a new allocation. A list that never held
    // anything has no block to write a size to.
    if (block_) SetSize(0);
}

// The list is one array of 64-bit words: a header with the capacity in its upper half and the size
// in its lower half, then the pointers. Reserving 4 with 2 entries present allocates 5 words and
// writes the header (4 << 32) | 2.
void Collider2D::FixtureList::reserve(size_t n) {
    if (n <= capacity()) return;
    auto* grown = new uint64_t[n + 1];
    const size_t count = size();
    grown[0] = (uint64_t{n} << 32) | count;
    // begin() and end() still refer to the old block here, so the copy has to precede the delete.
    if (count > 0) std::copy(begin(), end(), reinterpret_cast<b2Fixture**>(grown + 1));
    delete[] block_;
    block_ = grown;
}

void Collider2D::FixtureList::push_back(b2Fixture* f) {
    const size_t count = size();
    // Capacity goes 4, 8, 16 and so on. Growing moves the entries, hence begin() is read only
    // afterwards.
    if (count == capacity()) reserve(count < 4 ? 4 : count * 2);
    begin()[count] = f;
    SetSize(count + 1);
}

const std::shared_ptr<PhysicsMaterial2D>& Collider2D::sharedMaterial() const {
    // A shared empty pointer lets the function return a reference even without extras.
    static const std::shared_ptr<PhysicsMaterial2D> none;
    return extras_ ? extras_->material : none;
}

void Collider2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
    // Clearing a material that was never set allocates nothing.
    if (material || extras_) {
        MakeExtras().material = std::move(material);
        TrimExtras();
    }
    // Friction and bounciness are copied into fixtures when they are created, so a new material
    // takes effect by recreating them.
    ShapeChanged();
}

// The collider's own material wins, then the body's, then the defaults of PhysicsMaterial2D;
// Bounciness follows the same order.
float Collider2D::Friction() const {
    if (extras_ && extras_->material) return extras_->material->friction;
    if (body_ && body_->sharedMaterial()) return body_->sharedMaterial()->friction;
    return PhysicsMaterial2D{}.friction;
}

float Collider2D::Bounciness() const {
    if (extras_ && extras_->material) return extras_->material->bounciness;
    if (body_ && body_->sharedMaterial()) return body_->sharedMaterial()->bounciness;
    return PhysicsMaterial2D{}.bounciness;
}

void Collider2D::ShapeChanged() {
    // Forces Rebuild past both of its shortcuts, which look at outlines only and would miss a
    // changed trigger flag or material.
    shapesDirty_ = true;
    // -1 means not known yet; SquareOutline works it out again when next asked.
    squareOutline_ = -1;
    MarkDirty();
}

void Collider2D::MarkDirty() {
    // Changes made while not joined aren't lost: Join sets shapesDirty_ and queues the collider
    // itself.
    if (joined_ && world_) world_->QueueRebuild(this);
}

int Collider2D::shapeCount() const {
    // A non-negative queueIndex_ means a rebuild is pending, so it is carried out before counting.
    // Shapes too small to use aren't counted, nor are the sides a merged tile leaves out.
    if (queueIndex_ >= 0 && world_) world_->FlushRebuilds();
    return static_cast<int>(fixtures_.size());
}

Rigidbody2D* Collider2D::FindBody() const {
    if (!gameObject()) return nullptr;
    for (const Transform* t = transform(); t; t = t->parent()) {
        Rigidbody2D* rb = t->gameObject()->GetComponent<Rigidbody2D>();
        // A Rigidbody2D without a live Box2D body is passed over, and the search goes on with the
        // parents.
        if (rb && rb->body_) return rb;
    }
    return nullptr;
}

// Gives the pose to bake into the fixtures: the world pose for a static collider, or the pose
// relative to the body for one on a child object. When the body sits on the same object, position
// and angle keep their defaults and only the scale is filled in.
Collider2D::Fit Collider2D::CurrentFit() const {
    Fit fit;
    Transform* t = transform();
    Vector3 scale = t->lossyScale();
    fit.scale = {scale.x, scale.y};
    if (!body_) {
        fit.position = t->position();
        fit.angle = t->eulerZ() * Mathf::Deg2Rad;
    } else if (body_->gameObject() != gameObject()) {
        Transform* bt = body_->transform();
        float bodyAngle = bt->eulerZ() * Mathf::Deg2Rad;
        Vector2 delta = Vector2(t->position()) - Vector2(bt->position());
        // Undoes the body's rotation. With the body at (2, 0) turned 90 degrees and the collider
        // at (2, 3), the offset (0, 3) becomes (3, 0) in body space.
        fit.position = Rotate(delta, -bodyAngle);
        fit.angle = t->eulerZ() * Mathf::Deg2Rad - bodyAngle;
    }
    return fit;
}

void Collider2D::Join() {
    if (joined_ || !world_ || !gameObject()) return;
    joined_ = true;
    seenVersion_ = transform()->version();
    if (Rigidbody2D* rb = FindBody()) {
        body_ = rb;
        rb->Attach(this);
    } else {
        world_->AddStatic(this);
        // Only static colliders ask for transform notices; fixtures on a body travel with it.
        SetTransformChangedNotify(true);
    }
    shapesDirty_ = true;
    MarkDirty();
}

void Collider2D::Leave() {
    if (!joined_) return;
    // Cleared first, so that MarkDirty can't queue this collider again while it is leaving.
    joined_ = false;
    SetTransformChangedNotify(false);
    // Fixtures go before Detach, while the Box2D body that holds them is still known to be in use
    // by this collider.
    ReleaseFixtures();
    if (body_) body_->Detach(this);
    body_ = nullptr;
    if (world_) {
        LeaveTileCell();
        world_->RemoveStatic(this);
        world_->Unqueue(this);
    }
}

// Drops the link to a body without calling Detach on it. With rejoin set, Join then looks for
// another body further up or falls back to static, which needs joined_ cleared beforehand.
void Collider2D::BodyGone(bool rejoin) {
    ReleaseFixtures();
    body_ = nullptr;
    joined_ = false;
    if (world_) {
        LeaveTileCell();
        world_->Unqueue(this);
    }
    if (rejoin && !IsPendingDestroy() && gameObject() && !gameObject()->IsPendingDestroy() &&
        isActiveAndEnabled()) {
        Join();
    }
}

void Collider2D::ReleaseFixtures() {
    if (fixtures_.empty()) return;
    // Destroyed through the body that created them, as Box2D requires; this may no longer be the
    // one Rebuild would choose.
    for (b2Fixture* f : fixtures_)
        fixtureBody_->DestroyFixture(f);
    fixtures_.clear();
    fixtureBody_ = nullptr;
    shapesDirty_ = true;
}

void Collider2D::SyncWithTransform() {
    uint64_t version = transform()->version();
    // An unchanged version number saves working out the fit.
    if (version == seenVersion_) return;
    seenVersion_ = version;
    TransformChanged();
}

void Collider2D::TransformChanged() {
    // A child that moves along with its body keeps the same relative fit, so nothing is queued for
    // it.
    if (shapesDirty_ || !(CurrentFit() == fitted_)) MarkDirty();
}

// Tells whether the outline is exactly the four sides of a unit square, given as edges. An outline
// with a polygon, such as BoxCollider2D's, doesn't qualify. The answer is cached until
// ShapeChanged.
bool Collider2D::SquareOutline() const {
    if (squareOutline_ >= 0) return squareOutline_ == 1;
    ColliderShapes outline;
    BuildShapes(outline);
    // Each side once, in either direction: midpoints at the four side centres.
    bool square = outline.polygons.empty() && outline.edges.size() == 4;
    // One bit per side: 0 top, 1 right, 2 bottom, 3 left. The edge from (0.5, -0.5) to (0.5, 0.5)
    // is side 1, and a side met twice rules the outline out.
    int seen = 0;
    for (size_t i = 0; square && i < outline.edges.size(); ++i) {
        const auto& [a, b] = outline.edges[i];
        int side = -1;
        if (a.x == b.x && std::fabs(a.x) == 0.5f && std::fabs(a.y) == 0.5f && a.y == -b.y)
            side = a.x > 0 ? 1 : 3;
        if (a.y == b.y && std::fabs(a.y) == 0.5f && std::fabs(a.x) == 0.5f && a.x == -b.x)
            side = a.y > 0 ? 0 : 2;
        if (side < 0 || (seen & (1 << side))) square = false;
        seen |= 1 << side;
    }
    squareOutline_ = square ? 1 : 0;
    return square;
}

void Collider2D::LeaveTileCell() {
    if (!inTileCell_) return;
    inTileCell_ = false;
    // The cell is released before the neighbours are queued, so that on rebuilding they find it
    // empty and restore the sides it covered.
    world_->ReleaseTile(tileX_, tileY_, this);
    world_->QueueTileNeighbours(tileX_, tileY_);
}

void Collider2D::UpdateTileCell() {
    // Only static, solid, unshifted unit squares can merge; below, they must also be unscaled,
    // unrotated and within 0.0001 of whole coordinates. A square at (3, 7) takes cell (3, 7), one
    // at (3.5, 7) takes none.
    bool wanted = mergeable_ && !body_ && !isTrigger_ && offset() == Vector2{} && SquareOutline();
    int32_t x = 0;
    int32_t y = 0;
    if (wanted) {
        Fit fit = CurrentFit();
        constexpr float kTolerance = 1e-4f;
        float rx = std::round(fit.position.x);
        float ry = std::round(fit.position.y);
        wanted = std::fabs(fit.scale.x - 1.0f) < kTolerance && std::fabs(fit.scale.y - 1.0f) < kTolerance &&
                 std::fabs(fit.angle) < kTolerance && std::fabs(fit.position.x - rx) < kTolerance &&
                 std::fabs(fit.position.y - ry) < kTolerance && std::fabs(rx) < 1.0e6f &&
                 std::fabs(ry) < 1.0e6f;
        x = static_cast<int32_t>(rx);
        y = static_cast<int32_t>(ry);
    }
    if (inTileCell_ && wanted && x == tileX_ && y == tileY_) return;
    LeaveTileCell();
    // If the claim is refused, inTileCell_ stays false and Rebuild keeps all four sides.
    if (!wanted || !world_->ClaimTile(x, y, this)) return;
    inTileCell_ = true;
    tileX_ = x;
    tileY_ = y;
    // Neighbours rebuild too, as each now has a side to leave out.
    world_->QueueTileNeighbours(x, y);
}

// Ends in one of three ways: a merged tile swaps only the sides that changed, an unchanged outline
// returns early, or all fixtures are recreated. It must run outside a Box2D step, because bodies
// can't gain or lose fixtures while their world is locked.
void Collider2D::Rebuild() {
    if (!world_) return;
    Fit fit = CurrentFit();
    b2Body* target = body_ ? body_->body_ : world_->StaticCellFor(fit.position);
    if (!target) return;
    ColliderShapes outline;
    BuildShapes(outline);
    if (inTileCell_) {
        // A side that a neighbouring tile covers is left out.
        std::erase_if(outline.edges, [&](const std::pair<Vector2, Vector2>& e) {
            // The right side has its midpoint at (0.5, 0), giving dx = 1 and dy = 0, so the cell
            // to the right is checked. Both tiles drop the side they share, which leaves no inner
            // seam.
            Vector2 mid = (e.first + e.second) * 0.5f;
            int32_t dx = mid.x > 0.25f ? 1 : (mid.x < -0.25f ? -1 : 0);
            int32_t dy = mid.y > 0.25f ? 1 : (mid.y < -0.25f ? -1 : 0);
            return world_->TileAt(tileX_ + dx, tileY_ + dy) != nullptr;
        });
    }

    const Vector2 offset = this->offset();
    auto toBody = [&](Vector2 p) {
        // The offset is added before scaling, so it scales with the object: with scale 2, a point
        // at 0.5 and an offset of 1 end up at 3, before rotation and position.
        Vector2 scaled = Vector2::Scale(p + offset, fit.scale);
        return ToB2(Rotate(scaled, fit.angle) + fit.position);
    };
    std::vector<BodyShape> shapes;
    shapes.reserve(outline.polygons.size() + outline.edges.size());
    for (const auto& polygon : outline.polygons) {
        BodyShape shape;
        for (Vector2 p : polygon)
            shape.points.push_back(toBody(p));
        if (UsablePolygon(shape.points)) shapes.push_back(std::move(shape));
    }
    for (const auto& [a, b] : outline.edges) {
        BodyShape shape{true, {toBody(a), toBody(b)}};
        if (UsableEdge(shape.points[0], shape.points[1])) shapes.push_back(std::move(shape));
    }
    // Has to be compared before fitted_ is overwritten on the next line.
    const bool sameFit = fit == fitted_;
    fitted_ = fit;

    b2FixtureDef def;
    def.friction = Friction();
    def.restitution = Bounciness();
    def.density = 1.0f;
    def.isSensor = isTrigger_;
    // GetContacts uses this to find the collider behind a fixture.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);

    if (inTileCell_ && sameFit && target == fixtureBody_ && !shapesDirty_) {
        // A neighbour came or went: only the sides between them change, and
        // the fixtures of the other sides (with their contacts) are kept.
        const auto sideOf = [&](const b2Vec2& a, const b2Vec2& b) {
            // Points here already include the tile's position, so it is subtracted to get back to
            // the square's own coordinates. The side numbers are those of SquareOutline.
            const float mx = (a.x + b.x) * 0.5f - fit.position.x;
            const float my = (a.y + b.y) * 0.5f - fit.position.y;
            return mx > 0.25f ? 1 : (mx < -0.25f ? 3 : (my > 0.25f ? 0 : 2));
        };
        unsigned wanted = 0;
        for (const BodyShape& shape : shapes)
            wanted |= 1u << sideOf(shape.points[0], shape.points[1]);
        unsigned kept = 0;
        fixtures_.erase_if([&](b2Fixture* f) {
            if (f->GetShape()->GetType() == b2Shape::e_edge) {
                const auto* e = static_cast<const b2EdgeShape*>(f->GetShape());
                const unsigned side = 1u << sideOf(e->m_vertex1, e->m_vertex2);
                // Keeps the first fixture on each wanted side; any others are destroyed in Box2D
                // and dropped from the list in one go.
                if ((wanted & side) != 0 && (kept & side) == 0) {
                    kept |= side;
                    return false;
                }
            }
            target->DestroyFixture(f);
            return true;
        });
        for (const BodyShape& shape : shapes) {
            if ((kept & (1u << sideOf(shape.points[0], shape.points[1]))) != 0) continue;
            b2EdgeShape edge;
            edge.SetTwoSided(shape.points[0], shape.points[1]);
            // Box2D clones the shape in CreateFixture, so a local one is enough.
            def.shape = &edge;
            fixtures_.push_back(target->CreateFixture(&def));
        }
        return;
    }

    if (target == fixtureBody_ && !shapesDirty_ && SameOutline(shapes, fixtures_)) return;
    ReleaseFixtures();
    // Must follow ReleaseFixtures, which sets the flag to true when it had fixtures to destroy.
    shapesDirty_ = false;
    fixtureBody_ = target;

    fixtures_.reserve(shapes.size());
    for (const BodyShape& shape : shapes) {
        if (shape.edge) {
            b2EdgeShape edge;
            edge.SetTwoSided(shape.points[0], shape.points[1]);
            def.shape = &edge;
            fixtures_.push_back(target->CreateFixture(&def));
        } else {
            b2PolygonShape polygon;
            // Set builds the convex hull and asserts on degenerate input, hence the earlier
            // UsablePolygon filter.
            polygon.Set(shape.points.data(), static_cast<int32>(shape.points.size()));
            def.shape = &polygon;
            fixtures_.push_back(target->CreateFixture(&def));
        }
    }
}

// Uses the live fixtures when they are up to date, and otherwise works the box out from the
// outline and the transform, without flushing the queue. The result is the lower corner plus a
// size: points (1, 2) and (4, 6) give {1, 2, 3, 4}.
Rect Collider2D::bounds() const {
    std::vector<Vector2> points;
    // A merged tile simulates only some of its sides; its box is the whole square.
    if (!fixtures_.empty() && !shapesDirty_ && queueIndex_ < 0 && !inTileCell_) {
        const b2Body* target = fixtureBody_;
        const b2Transform& xf = target->GetTransform();
        for (const b2Fixture* f : fixtures_) {
            const b2Shape* shape = f->GetShape();
            if (shape->GetType() == b2Shape::e_edge) {
                auto* e = static_cast<const b2EdgeShape*>(shape);
                points.push_back(FromB2(b2Mul(xf, e->m_vertex1)));
                points.push_back(FromB2(b2Mul(xf, e->m_vertex2)));
            } else if (shape->GetType() == b2Shape::e_polygon) {
                auto* p = static_cast<const b2PolygonShape*>(shape);
                for (int i = 0; i < p->m_count; ++i)
                    points.push_back(FromB2(b2Mul(xf, p->m_vertices[i])));
            }
        }
    } else if (gameObject()) {
        // This also serves colliders that are disabled or not built yet, and ignores the size
        // limits that Rebuild applies.
        ColliderShapes outline;
        BuildShapes(outline);
        Transform* t = transform();
        Vector3 scale = t->lossyScale();
        float angle = t->eulerZ() * Mathf::Deg2Rad;
        Vector2 origin = t->position();
        const Vector2 offset = this->offset();
        auto toWorld = [&](Vector2 p) {
            return Rotate(Vector2::Scale(p + offset, {scale.x, scale.y}), angle) + origin;
        };
        for (const auto& polygon : outline.polygons)
            for (Vector2 p : polygon)
                points.push_back(toWorld(p));
        for (const auto& [a, b] : outline.edges) {
            points.push_back(toWorld(a));
            points.push_back(toWorld(b));
        }
    }
    if (points.empty()) return {};
    Vector2 lo = points[0], hi = points[0];
    for (Vector2 p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Fills the caller's buffer with touching, solid contacts, stops when it is full and returns how
// many were written.
int Collider2D::GetContacts(std::span<ContactPoint2D> out) const {
    // Fixtures recreated by this flush have no contacts until the next Box2D step finds them.
    if (queueIndex_ >= 0 && world_) world_->FlushRebuilds();
    const b2Body* target = fixtureBody_;
    if (!target || fixtures_.empty() || out.empty()) return 0;
    size_t written = 0;
    for (const b2ContactEdge* edge = target->GetContactList(); edge && written < out.size();
         edge = edge->next) {
        b2Contact* contact = edge->contact;
        if (!contact->IsTouching() || !contact->IsEnabled()) continue;
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        bool selfIsA = fa->GetUserData().pointer == reinterpret_cast<uintptr_t>(this);
        bool selfIsB = fb->GetUserData().pointer == reinterpret_cast<uintptr_t>(this);
        // The list belongs to the whole body, so it also holds contacts of other colliders on it.
        if (!selfIsA && !selfIsB) continue;
        if (fa->IsSensor() || fb->IsSensor()) continue;
        auto* other = reinterpret_cast<Collider2D*>((selfIsA ? fb : fa)->GetUserData().pointer);
        if (!other) continue;
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        // Box2D's normal points from A to B; ours points at this collider.
        Vector2 normal = FromB2(selfIsA ? -manifold.normal : manifold.normal);
        // One contact can yield two points, which share the normal and the other collider but have
        // their own position and separation.
        int count = contact->GetManifold()->pointCount;
        for (int i = 0; i < count && written < out.size(); ++i) {
            ContactPoint2D& c = out[written++];
            c.point = FromB2(manifold.points[i]);
            c.normal = normal;
            c.separation = manifold.separations[i];
            c.collider = const_cast<Collider2D*>(this);
            c.otherCollider = other;
            c.otherRigidbody = other->attachedRigidbody();
        }
    }
    return static_cast<int>(written);
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    if (queueIndex_ >= 0 && world_) world_->FlushRebuilds();
    for (const b2Fixture* f : fixtures_) {
        // Box2D edges contain no points, so a collider made only of edges gives false here.
        if (f->TestPoint(ToB2(worldPoint))) return true;
    }
    return false;
}

// Appends to out without clearing it. Sides that merged tiles leave out are absent, because only
// real fixtures are read.
void Collider2D::GetWorldSegments(std::vector<std::pair<Vector2, Vector2>>& out) const {
    if (queueIndex_ >= 0 && world_) world_->FlushRebuilds();
    if (!fixtureBody_) return;
    const b2Transform& xf = fixtureBody_->GetTransform();
    for (const b2Fixture* f : fixtures_) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_edge) {
            auto* e = static_cast<const b2EdgeShape*>(shape);
            out.emplace_back(FromB2(b2Mul(xf, e->m_vertex1)), FromB2(b2Mul(xf, e->m_vertex2)));
        } else if (shape->GetType() == b2Shape::e_polygon) {
            auto* p = static_cast<const b2PolygonShape*>(shape);
            for (int i = 0; i < p->m_count; ++i) {
                // The modulo closes the ring: with 4 corners the last segment runs from 3 back to
                // 0.
                out.emplace_back(FromB2(b2Mul(xf, p->m_vertices[i])),
                                 FromB2(b2Mul(xf, p->m_vertices[(i + 1) % p->m_count])));
            }
        }
    }
}

}  // namespace engine
