#pragma once

#include <memory>

#include "engine/core/Vector2.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class CollisionDetectionMode2D { Discrete, Continuous };
enum class RigidbodyInterpolation2D { None, Interpolate };

// Readable names for diagnostics ("Dynamic", "Continuous", "Interpolate").
const char* ToString(RigidbodyType2D type);
const char* ToString(CollisionDetectionMode2D mode);
const char* ToString(RigidbodyInterpolation2D mode);

// Surface settings shared by reference: editing a material changes every
// collider that uses it from the next refit of its shapes (see
// Collider2D::SetSharedMaterial).
struct PhysicsMaterial2D {
    float friction = 0.4f;
    float bounciness = 0.0f;
};

// One contact between two colliders. `collider` is the one it was asked for,
// `otherCollider` the one on the other side; `normal` points from the other
// collider towards `collider`, the direction `collider` is pushed.
struct ContactPoint2D {
    Vector2 point;
    Vector2 normal;
    float separation = 0.0f;
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;
};

// What a collision callback receives. `collider` is the other object's
// collider, `otherCollider` the receiver's own; `normal` is the direction the
// receiver was pushed at first touch. The pointers are valid for the call only.
struct Collision2D {
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Vector2 point;
    Vector2 normal;
    Vector2 relativeVelocity;
};

// The first collider a ray met; false when it met nothing.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;
    float fraction = 0.0f;
    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace engine
