/*
 * Answers ray and point queries against a Box2D world, and decides which world that is: the
 * current engine's own one, or a standalone one while no engine is current. An engine's world is
 * made on first request and held by a token handed to the engine; a registry finds it again
 * through a weak reference. Both queries flush pending collider rebuilds before entering Box2D,
 * then read their answer from a callback object on the stack.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

constexpr Vector2 kDefaultGravity{0.0f, -9.81f};

// The engine owns the world through this token, its physics system; when the
// engine goes, the token goes too, which is how a dead engine is told apart
// from a new one that happens to reuse its address.
struct Installation final : PhysicsSystem {
    std::shared_ptr<PhysicsWorld> world;
    void Step(float seconds) override { world->Step(seconds); }
    void Interpolate(float alpha) override { world->Interpolate(alpha); }
};

// Entries hold their tokens weakly, so the registry never prolongs an engine's world, and the
// engine pointer is only compared, never dereferenced. The standalone world is held strongly and,
// once made, is kept.
struct Registry {
    struct Entry {
        Engine* engine;
        std::weak_ptr<Installation> token;
    };
    std::vector<Entry> entries;
    std::shared_ptr<PhysicsWorld> standalone;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::shared_ptr<PhysicsWorld> WorldFor(Engine& engine) {
    auto& entries = registry().entries;
    // Dead tokens must go before the search: a new engine at a reused address would otherwise
    // match the old entry, and lock() would return null.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const Registry::Entry& e) { return e.token.expired(); }),
                  entries.end());
    for (const auto& e : entries) {
        if (e.engine == &engine) return e.token.lock()->world;
    }
    auto token = std::make_shared<Installation>();
    token->world = std::make_shared<PhysicsWorld>(kDefaultGravity);
    engine.SetPhysics(token);
    entries.push_back({&engine, token});
    return token->world;
}

std::shared_ptr<PhysicsWorld> CurrentWorld() {
    return AcquirePhysicsWorld();
}

// Matches the collider, its object, its body or the body's object, so naming a body's object also
// skips colliders on its children.
bool Ignored(const Collider2D* c, const Object* ignore) {
    if (!ignore) return false;
    if (c == ignore || c->gameObject() == ignore) return true;
    const Rigidbody2D* rb = c->attachedRigidbody();
    return rb && (rb == ignore || rb->gameObject() == ignore);
}

class ClosestHit final : public b2RayCastCallback {
public:
    explicit ClosestHit(const Object* ignore) : ignore_(ignore) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        auto* c = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        // -1 skips the fixture and keeps the ray going.
        if (!c || fixture->IsSensor() || Ignored(c, ignore_)) return -1.0f;
        hit.collider = c;
        hit.point = FromB2(point);
        hit.normal = FromB2(normal);
        hit.fraction = fraction;
        // Returning the fraction clips the ray here, so later reports can only be nearer. Box2D
        // reports fixtures in no fixed order: a hit at 0.6 followed by one at 0.3 leaves 0.3 in
        // `hit`.
        return fraction;
    }

    RaycastHit2D hit;

private:
    const Object* ignore_;
};

class PointQuery final : public b2QueryCallback {
public:
    explicit PointQuery(b2Vec2 p) : point_(p) {}
    bool ReportFixture(b2Fixture* fixture) override {
        // The tree query yields candidates by bounding box only, so the exact test happens here.
        // Returning true continues the search. Box2D's edge shapes never contain a point, so edge
        // colliders are not found.
        if (fixture->IsSensor() || !fixture->TestPoint(point_)) return true;
        found = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        return found == nullptr;
    }
    Collider2D* found = nullptr;

private:
    b2Vec2 point_;
};

}  // namespace

std::shared_ptr<PhysicsWorld> AcquirePhysicsWorld() {
    if (Engine* engine = Engine::Current()) return WorldFor(*engine);
    auto& standalone = registry().standalone;
    if (!standalone) standalone = std::make_shared<PhysicsWorld>(kDefaultGravity);
    return standalone;
}

void Physics2D::Install(Engine& engine) {
    WorldFor(engine);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, const Object* ignore) {
    Vector2 dir = direction.normalized();
    // NaN needs its own test because it would pass the `<= 0` comparison; an infinite distance is
    // accepted and cut below.
    if (!InWorld(origin) || dir.sqrMagnitude() == 0.0f || std::isnan(distance) || distance <= 0.0f) return {};
    // Box2D needs a finite segment; a million units is far past any world.
    float length = std::min(distance, 1.0e6f);
    ClosestHit callback(ignore);
    b2Vec2 from = ToB2(origin);
    b2Vec2 to = ToB2(origin + dir * length);
    auto world = CurrentWorld();
    // Colliders changed since the last step may still have outdated fixtures, or none, until this
    // runs.
    world->FlushRebuilds();
    world->world().RayCast(&callback, from, to);
    RaycastHit2D hit = callback.hit;
    // The fraction is relative to the clipped length, not the requested distance: with an infinite
    // distance, a fraction of 0.00002 means 20 units.
    if (hit) hit.distance = hit.fraction * length;
    return hit;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point) {
    if (!InWorld(point)) return nullptr;
    PointQuery query(ToB2(point));
    b2AABB box;
    box.lowerBound = ToB2(point) - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = ToB2(point) + b2Vec2(b2_linearSlop, b2_linearSlop);
    auto world = CurrentWorld();
    world->FlushRebuilds();
    world->world().QueryAABB(&query, box);
    return query.found;
}

int Physics2D::GetContacts(const Collider2D* collider, std::span<ContactPoint2D> out) {
    return collider ? collider->GetContacts(out) : 0;
}

Vector2 Physics2D::gravity() {
    return FromB2(CurrentWorld()->world().GetGravity());
}

void Physics2D::SetGravity(Vector2 gravity) {
    // A NaN or infinite component leaves the previous gravity in place.
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) return;
    CurrentWorld()->world().SetGravity(ToB2(gravity));
}

void Physics2D::SyncTransforms() {
    CurrentWorld()->SyncFromTransforms();
}

void Physics2D::Simulate(float dt) {
    // NaN fails the first comparison and infinity the second, so neither reaches the solver.
    if (dt > 0.0f && std::isfinite(dt)) CurrentWorld()->Step(dt);
}

int Physics2D::bodyCount() {
    return CurrentWorld()->world().GetBodyCount();
}

}  // namespace engine
