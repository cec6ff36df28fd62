#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

inline b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
inline Vector2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

// Box2D asserts (and this build keeps its asserts) once a bounding box stops
// being finite, so positions and shape points beyond this are refused.
constexpr float kWorldLimit = 1.0e7f;
inline bool InWorld(float x, float y) {
    return std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= kWorldLimit && std::fabs(y) <= kWorldLimit;
}
inline bool InWorld(Vector2 v) {
    return InWorld(v.x, v.y);
}
inline bool InWorld(const b2Vec2& v) {
    return InWorld(v.x, v.y);
}

// The Box2D world behind the physics components; internal to the physics
// folder. Components hold it by shared pointer, so it outlives every body and
// fixture made in it whatever order things are torn down in.
//
// Box2D calls the contact listener inside Step (and when fixtures or bodies go
// away); those calls only record events, which DeliverEvents hands to the
// components afterwards, on the main thread, outside the locked world.
class PhysicsWorld : private b2ContactListener {
public:
    explicit PhysicsWorld(Vector2 gravity);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    b2World& world() { return world_; }
    const b2World& world() const { return world_; }

    // One fixed step: read moved transforms, simulate, write poses back,
    // deliver contact callbacks.
    void Step(float dt);
    // Moves interpolating bodies' transforms to `alpha` (0..1) of the way from
    // the pose before the latest step to the pose after it.
    void Interpolate(float alpha);

    // Moves bodies whose objects game code moved, and refits colliders. Static
    // colliders are not scanned: they queue themselves when their transform changes.
    void SyncFromTransforms();

    void AddBody(Rigidbody2D* body);
    void RemoveBody(Rigidbody2D* body);
    void AddStatic(Collider2D* collider);
    void RemoveStatic(Collider2D* collider);
    // The static body for fixtures of static colliders around `p`. Static shapes
    // are kept in world coordinates on one body per square region: one body for
    // all would make removing a fixture walk every tile's fixtures (Box2D keeps
    // them in a singly linked list), one body each would make every step walk
    // every tile's body.
    b2Body* StaticCellFor(Vector2 p);

    void QueueRebuild(Collider2D* collider);
    void Unqueue(Collider2D* collider);
    // Builds the shapes of every collider changed since the last flush. Tiles
    // take their places first, so that every outline built sees its final
    // neighbours and a world's worth of new tiles is built once.
    void FlushRebuilds();

    // Merged tiles (Collider2D::SetMergesWithNeighbours) by integer point.
    Collider2D* TileAt(int32_t x, int32_t y) const;
    // False when another collider holds the point.
    bool ClaimTile(int32_t x, int32_t y, Collider2D* collider);
    void ReleaseTile(int32_t x, int32_t y, Collider2D* collider);
    // Queues the tiles on the four sides of a point: their exposed sides changed.
    void QueueTileNeighbours(int32_t x, int32_t y);

    size_t stepCount() const { return stepCount_; }

    // Every collider in the simulation, statics first, then by body.
    template <typename Fn>
    void ForEachCollider(Fn&& fn) const;

private:
    enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
    struct Event {
        EventKind kind;
        Ref<Collider2D> a;
        Ref<Collider2D> b;
        Vector2 point;
        Vector2 normal;            // from a towards b
        Vector2 relativeVelocity;  // velocity of b relative to a
    };

    // Touching state per pair of colliders, keyed by their instance ids, which
    // stay unique for the run. A pair can touch through several fixtures at
    // once (a box on two edges of a tile outline); enter and exit fire on the
    // first and last of them.
    struct PairState {
        Ref<Collider2D> a;
        Ref<Collider2D> b;
        int touching = 0;
        bool trigger = false;
        size_t enteredAtStep = 0;
    };
    using PairKey = std::pair<uint64_t, uint64_t>;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    void WriteBackPoses();
    void DeliverEvents();
    void DeliverTriggerStays();
    void Dispatch(const Event& e);

    b2World world_;
    std::unordered_map<uint64_t, b2Body*> cells_;
    std::vector<Collider2D*> rebuildQueue_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> statics_;
    std::unordered_map<uint64_t, Collider2D*> tiles_;
    std::vector<Event> events_;
    std::vector<Event> delivering_;
    std::map<PairKey, PairState> pairs_;
    size_t stepCount_ = 0;
    bool stepping_ = false;
};

template <typename Fn>
void PhysicsWorld::ForEachCollider(Fn&& fn) const {
    for (Collider2D* c : statics_)
        fn(c);
    for (Rigidbody2D* body : bodies_) {
        for (Collider2D* c : body->attachedColliders())
            fn(c);
    }
}

// The world of the running engine, made (and its step installed) on first use.
std::shared_ptr<PhysicsWorld> AcquirePhysicsWorld();

}  // namespace engine
