/*
 * Drives Box2D one fixed step at a time: moved transforms and queued shape rebuilds go in, the
 * solver runs, poses come back out and contact callbacks follow. The Box2D callbacks only count
 * touching fixtures per collider pair and append to events_; DeliverEvents turns those records
 * into listener calls once the solver has returned. Bodies, static colliders and the rebuild queue
 * are vectors whose elements remember their own slot, so adding and removing take constant time
 * but removal changes the order. Static region bodies and merged tiles are looked up in hash maps
 * keyed by two packed 32-bit integers.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ContactListener2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

// The fixture's user data carries the collider's address as an integer. Zero comes back as null,
// and the contact callbacks ignore such fixtures.
Collider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

}  // namespace

PhysicsWorld::PhysicsWorld(Vector2 gravity) : world_(ToB2(gravity)) {
    world_.SetContactListener(this);
}

// world_ is a member and is destroyed after this body runs, so its pointer back to this object is
// cleared while the object is still whole.
PhysicsWorld::~PhysicsWorld() {
    world_.SetContactListener(nullptr);
}

// listIndex_ is the body's slot in bodies_, with -1 for not listed, so adding twice changes
// nothing.
void PhysicsWorld::AddBody(Rigidbody2D* body) {
    if (body->listIndex_ >= 0) return;
    body->listIndex_ = static_cast<int>(bodies_.size());
    bodies_.push_back(body);
}

// Fills the gap with the last element instead of shifting the rest: removing B from [A, B, C, D]
// leaves [A, D, C] and gives D slot 1.
void PhysicsWorld::RemoveBody(Rigidbody2D* body) {
    if (body->listIndex_ < 0) return;
    auto index = static_cast<size_t>(body->listIndex_);
    bodies_[index] = bodies_.back();
    bodies_[index]->listIndex_ = static_cast<int>(index);
    bodies_.pop_back();
    // Comes last because a body in the final slot is swapped with itself and has just had its
    // index written again.
    body->listIndex_ = -1;
}

void PhysicsWorld::AddStatic(Collider2D* collider) {
    if (collider->listIndex_ >= 0) return;
    collider->listIndex_ = static_cast<int>(statics_.size());
    statics_.push_back(collider);
}

void PhysicsWorld::RemoveStatic(Collider2D* collider) {
    if (collider->listIndex_ < 0) return;
    auto index = static_cast<size_t>(collider->listIndex_);
    statics_[index] = statics_.back();
    statics_[index]->listIndex_ = static_cast<int>(index);
    statics_.pop_back();
    collider->listIndex_ = -1;
}

// Finds or makes the region body for p. For (20, -3) the cell is floor(1.25) = 1 and
// floor(-0.1875) = -1. The default definition gives a static body at the origin without rotation,
// which is why fixtures on it can use world coordinates.
b2Body* PhysicsWorld::StaticCellFor(Vector2 p) {
    static constexpr float kCellSize = 16.0f;
    static constexpr float kLimit = 1 << 20;
    auto cell = [](float v) {
        float c = std::floor(v / kCellSize);
        // Clamping precedes the cast because converting an out-of-range float to an integer is
        // undefined. Positions past the limit share the outermost cell, and non-finite ones use
        // cell 0.
        return std::isfinite(c) ? static_cast<int32_t>(std::clamp(c, -kLimit, kLimit)) : 0;
    };
    uint64_t key =
        (static_cast<uint64_t>(static_cast<uint32_t>(cell(p.x))) << 32) | static_cast<uint32_t>(cell(p.y));
    // A reference into the map: a missing key inserts null, and the assignment below fills that
    // same entry. Step compares the size of cells_ with the world's body count, so each entry must
    // stand for one live body.
    b2Body*& body = cells_[key];
    if (!body) {
        b2BodyDef def;
        body = world_.CreateBody(&def);
    }
    return body;
}

// A queueIndex_ of zero or more is the slot in rebuildQueue_, so repeated changes before a flush
// cost one entry.
void PhysicsWorld::QueueRebuild(Collider2D* collider) {
    if (collider->queueIndex_ >= 0) return;
    collider->queueIndex_ = static_cast<int>(rebuildQueue_.size());
    rebuildQueue_.push_back(collider);
}

void PhysicsWorld::Unqueue(Collider2D* collider) {
    if (collider->queueIndex_ < 0) return;
    auto index = static_cast<size_t>(collider->queueIndex_);
    rebuildQueue_[index] = rebuildQueue_.back();
    rebuildQueue_[index]->queueIndex_ = static_cast<int>(index);
    rebuildQueue_.pop_back();
    collider->queueIndex_ = -1;
}

namespace {

// Both halves go through uint32_t to stop sign extension: y = -1 becomes 0xFFFFFFFF in the low
// half and leaves the x half untouched.
uint64_t TileKey(int32_t x, int32_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

}  // namespace

Collider2D* PhysicsWorld::TileAt(int32_t x, int32_t y) const {
    auto it = tiles_.find(TileKey(x, y));
    return it == tiles_.end() ? nullptr : it->second;
}

// The first collider to claim a point keeps it, as try_emplace does not replace an entry. Claiming
// again with the same collider succeeds, so a tile can be placed repeatedly.
bool PhysicsWorld::ClaimTile(int32_t x, int32_t y, Collider2D* collider) {
    auto [it, added] = tiles_.try_emplace(TileKey(x, y), collider);
    return added || it->second == collider;
}

// Checks the holder first, so a collider whose claim was refused cannot free the tile of the one
// that has the point.
void PhysicsWorld::ReleaseTile(int32_t x, int32_t y, Collider2D* collider) {
    auto it = tiles_.find(TileKey(x, y));
    if (it != tiles_.end() && it->second == collider) tiles_.erase(it);
}

void PhysicsWorld::QueueTileNeighbours(int32_t x, int32_t y) {
    static constexpr int32_t kSides[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    for (const auto& d : kSides) {
        // Points at the ends of the int range have no neighbour beyond them.
        int64_t nx = static_cast<int64_t>(x) + d[0];
        // Added in 64 bits because 2147483647 + 1 would overflow int32_t. The sum then differs
        // from its 32-bit cast and that side is skipped.
        int64_t ny = static_cast<int64_t>(y) + d[1];
        if (nx != static_cast<int32_t>(nx) || ny != static_cast<int32_t>(ny)) continue;
        if (Collider2D* n = TileAt(static_cast<int32_t>(nx), static_cast<int32_t>(ny))) QueueRebuild(n);
    }
}

void PhysicsWorld::FlushRebuilds() {
    // Take the list first: a rebuild ends contacts, and nothing may touch the
    // queue while it is walked. Placing a tile queues its neighbours, which
    // join this flush; placing is idempotent, so the loop ends once no tile moves.
    std::vector<Collider2D*> queue;
    size_t placed = 0;
    while (!rebuildQueue_.empty()) {
        size_t first = queue.size();
        queue.insert(queue.end(), rebuildQueue_.begin(), rebuildQueue_.end());
        rebuildQueue_.clear();
        // Cleared before any tile is placed, so that placing can queue a collider again even when
        // it is already in this list.
        for (size_t i = first; i < queue.size(); ++i)
            queue[i]->queueIndex_ = -1;
        for (; placed < queue.size(); ++placed) {
            Collider2D* c = queue[placed];
            // A collider may have left the simulation since it was queued; it is passed over here
            // and in the build loop.
            if (c->joined_) c->UpdateTileCell();
        }
    }
    // A collider queued twice (by itself and by a neighbour) is built once.
    for (Collider2D* c : queue) {
        // The mark -2 means already built in this flush: with [A, B, A] the second A is skipped.
        // The marks stay until the whole list is done, then go back to -1.
        if (c->queueIndex_ == -2) continue;
        c->queueIndex_ = -2;
        if (c->joined_) c->Rebuild();
    }
    for (Collider2D* c : queue)
        c->queueIndex_ = -1;
}

void PhysicsWorld::Step(float dt) {
    SyncFromTransforms();
    stepping_ = true;
    // Advanced before simulating, so that pairs which begin in this step carry its number and
    // DeliverTriggerStays can tell them from older ones.
    ++stepCount_;
    // With no body but the static region bodies nothing can move or touch
    // (Box2D pairs nothing that is not dynamic), and a step would only walk
    // the region bodies. Proxies of new fixtures wait in the broad phase for
    // the first step that has a body to pair them with.
    if (world_.GetBodyCount() != static_cast<int32>(cells_.size()))
        world_.Step(dt, kVelocityIterations, kPositionIterations);
    stepping_ = false;
    // Poses are written before the callbacks run, so listeners read transforms that match the
    // finished step.
    WriteBackPoses();
    DeliverEvents();
}

void PhysicsWorld::SyncFromTransforms() {
    // Syncing only queues refits; the flush builds them all at once.
    for (Rigidbody2D* body : bodies_)
        body->SyncWithTransform();
    FlushRebuilds();
}

void PhysicsWorld::WriteBackPoses() {
    for (Rigidbody2D* body : bodies_)
        body->CapturePose();
}

void PhysicsWorld::Interpolate(float alpha) {
    for (Rigidbody2D* body : bodies_)
        body->ApplyInterpolation(alpha);
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    PairKey key{a->GetInstanceID(), b->GetInstanceID()};
    // The smaller id goes first, so both fixture orders reach the same pair entry. The colliders
    // swap along with the ids to keep a and b matched to the key.
    if (key.first > key.second) {
        std::swap(key.first, key.second);
        std::swap(a, b);
    }
    PairState& pair = pairs_[key];
    // Only the first touching fixture pair raises an enter event. A second one lifts the count
    // from 1 to 2 and returns here.
    if (pair.touching++ > 0) return;
    pair.a = a;
    pair.b = b;
    pair.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    pair.enteredAtStep = stepCount_;

    Event e{pair.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, a, b, {}, {}, {}};
    if (!pair.trigger) {
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        int points = contact->GetManifold()->pointCount;
        b2Vec2 point{0.0f, 0.0f};
        for (int i = 0; i < points; ++i)
            point += manifold.points[i];
        // The contact point is the mean of the manifold's points: (1, 0) and (3, 0) give (2, 0).
        // With no points it stays at the origin and the division is skipped.
        if (points > 0) point = (1.0f / static_cast<float>(points)) * point;
        b2Vec2 normal = manifold.normal;
        // Box2D's normal runs from fixture A to fixture B; the pair may be swapped.
        if (ColliderOf(contact->GetFixtureA()) != a) normal = -normal;
        const b2Body* bodyA = a == ColliderOf(contact->GetFixtureA()) ? contact->GetFixtureA()->GetBody()
                                                                      : contact->GetFixtureB()->GetBody();
        const b2Body* bodyB = a == ColliderOf(contact->GetFixtureA()) ? contact->GetFixtureB()->GetBody()
                                                                      : contact->GetFixtureA()->GetBody();
        // Velocities are taken at the contact point, so spin counts as well as linear motion. With
        // a at rest and b falling at 5, the result is (0, -5).
        b2Vec2 relative =
            bodyB->GetLinearVelocityFromWorldPoint(point) - bodyA->GetLinearVelocityFromWorldPoint(point);
        e.point = FromB2(point);
        e.normal = FromB2(normal);
        e.relativeVelocity = FromB2(relative);
    }
    events_.push_back(std::move(e));
}

void PhysicsWorld::EndContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    PairKey key{a->GetInstanceID(), b->GetInstanceID()};
    if (key.first > key.second) std::swap(key.first, key.second);
    auto it = pairs_.find(key);
    if (it == pairs_.end()) return;
    // Two touching fixture pairs count down from 2 to 1, which returns here, and then to 0, which
    // raises the exit. The event takes its sides from the stored pair, and its point, normal and
    // velocity stay zero.
    if (--it->second.touching > 0) return;
    bool trigger = it->second.trigger;
    events_.push_back(Event{
        trigger ? EventKind::TriggerExit : EventKind::CollisionExit, it->second.a, it->second.b, {}, {}, {}});
    pairs_.erase(it);
}

void PhysicsWorld::DeliverEvents() {
    // Callbacks may enable, disable or destroy colliders, which makes Box2D
    // report more contact ends; those land in events_ for the next delivery.
    delivering_.clear();
    // The swap leaves events_ empty for whatever the callbacks add, so the list walked below does
    // not grow under the loop.
    delivering_.swap(events_);
    for (const Event& e : delivering_)
        Dispatch(e);
    delivering_.clear();
    DeliverTriggerStays();
}

namespace {

// Every enabled listener on the collider's object and, when the collider
// belongs to a body on another object, on the body's object too.
std::vector<std::pair<Ref<Component>, ContactListener2D*>> ListenersOf(Collider2D* self) {
    // Each listener is paired with a Ref to its component, because the raw listener pointer alone
    // could not show that an earlier callback destroyed it.
    std::vector<std::pair<Ref<Component>, ContactListener2D*>> out;
    auto collect = [&out](GameObject* go) {
        if (!go || go->IsPendingDestroy() || !go->activeInHierarchy()) return;
        for (const auto& c : go->components()) {
            if (c->IsPendingDestroy() || !c->enabled()) continue;
            if (auto* listener = dynamic_cast<ContactListener2D*>(c.get()))
                out.emplace_back(c.get(), listener);
        }
    };
    collect(self->gameObject());
    Rigidbody2D* body = self->attachedRigidbody();
    // A body on the collider's own object was covered by the first collect; a second pass would
    // call its listeners twice.
    if (body && body->gameObject() != self->gameObject()) collect(body->gameObject());
    return out;
}

}  // namespace

// Tells both sides about one event, a's listeners first and then b's, with the vectors turned to
// suit the receiver.
void PhysicsWorld::Dispatch(const Event& e) {
    auto deliver = [&e](const Ref<Collider2D>& selfRef, const Ref<Collider2D>& otherRef, bool selfIsA) {
        Collider2D* self = selfRef.Get();
        if (!self || !otherRef) return;
        for (auto& [component, listener] : ListenersOf(self)) {
            // An earlier callback may have destroyed either side or this listener.
            Collider2D* other = otherRef.Get();
            if (!component || !other || !selfRef) return;
            switch (e.kind) {
                case EventKind::TriggerEnter:
                    listener->OnTriggerEnter2D(other);
                    break;
                case EventKind::TriggerExit:
                    listener->OnTriggerExit2D(other);
                    break;
                case EventKind::CollisionEnter:
                case EventKind::CollisionExit: {
                    Collision2D collision;
                    collision.collider = other;
                    collision.otherCollider = selfRef.Get();
                    collision.rigidbody = other->attachedRigidbody();
                    collision.point = e.point;
                    // e.normal runs from a to b; the receiver is pushed away from the other side.
                    collision.normal = selfIsA ? -e.normal : e.normal;
                    // The receiver gets the other side's velocity relative to its own. The event
                    // stores b relative to a, which suits a as it is and is negated for b.
                    collision.relativeVelocity = selfIsA ? e.relativeVelocity : -e.relativeVelocity;
                    if (e.kind == EventKind::CollisionEnter) {
                        listener->OnCollisionEnter2D(collision);
                    } else {
                        listener->OnCollisionExit2D(collision);
                    }
                    break;
                }
            }
        }
    };
    deliver(e.a, e.b, true);
    deliver(e.b, e.a, false);
}

void PhysicsWorld::DeliverTriggerStays() {
    // The pairs are copied out first, since a callback that disables or destroys a collider can
    // end contacts and erase entries from pairs_ during the walk.
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> stays;
    for (const auto& [key, pair] : pairs_) {
        // A pair that began in this step has had its enter event only: one entered at step 7 gets
        // its first stay at step 8.
        if (pair.trigger && pair.enteredAtStep != stepCount_) stays.emplace_back(pair.a, pair.b);
    }
    for (auto& [a, b] : stays) {
        auto deliver = [](const Ref<Collider2D>& selfRef, const Ref<Collider2D>& otherRef) {
            Collider2D* self = selfRef.Get();
            if (!self) return;
            for (auto& [component, listener] : ListenersOf(self)) {
                Collider2D* other = otherRef.Get();
                if (!component || !other || !selfRef) return;
                listener->OnTriggerStay2D(other);
            }
        };
        deliver(a, b);
        deliver(b, a);
    }
}

}  // namespace engine
