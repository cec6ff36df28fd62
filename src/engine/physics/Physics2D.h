#pragma once

#include <limits>
#include <span>

#include "engine/core/Vector2.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Engine;
class Object;

// Queries and settings of the physics world of the running engine. The world
// is made on first use; it steps in the engine's Physics phase (after the
// FixedUpdate of each fixed step), delivers contact callbacks right after the
// step, and moves interpolating bodies once per frame after the fixed steps.
// Without a running engine the world exists on its own and Simulate steps it.
//
// Queries see the colliders as of the latest step or the latest
// SyncTransforms; transforms written since then are picked up by the next step.
class Physics2D {
public:
    // Makes sure `engine` has a world and its hooks; the app and tests may call
    // this up front, components do it lazily.
    static void Install(Engine& engine);

    // The first non-trigger collider along the ray within `distance`, leaving out
    // what `ignore` names: a collider, a body (all colliders attached to it) or
    // an object (its colliders and those of a body on it). A ray that starts
    // inside a box or polygon does not hit that shape; edges are hit from either side.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                const Object* ignore = nullptr);
    // The first non-trigger collider whose shape contains the point.
    static Collider2D* OverlapPoint(Vector2 point);
    static int GetContacts(const Collider2D* collider, std::span<ContactPoint2D> out);

    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);

    // Applies transform changes to bodies and colliders now.
    static void SyncTransforms();
    // One step of the current world outside the frame loop (benchmarks, tools).
    static void Simulate(float dt);
    static int bodyCount();
};

}  // namespace engine
