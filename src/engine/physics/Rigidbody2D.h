#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/physics/PhysicsTypes.h"

class b2Body;

namespace engine {

class Collider2D;
class PhysicsWorld;

// A simulated body. Colliders on its object and on descendants without a body
// of their own move with it. Settings can be written at any time; they are
// kept while the object is inactive and applied when it becomes active.
//
// Writing the object's transform teleports the body at the next step, keeping
// its velocity. With interpolation the transform shows, each frame, the pose
// part way between the last two steps; position() is the simulated pose.
// Continuous detection makes the body a Box2D bullet, swept against other
// moving bodies too (against static shapes Box2D always sweeps).
//
// Drag is Box2D's damping, applied each step after gravity:
//   v <- (v + gravity * gravityScale * dt) / (1 + drag * dt)
// which matches v * (1 - drag * dt) to first order in dt.
class Rigidbody2D : public Component {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    // Takes effect at once; the body keeps its place (and, back to dynamic,
    // starts from rest as a static body has no velocity).
    void SetBodyType(RigidbodyType2D type);

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);

    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    CollisionDetectionMode2D collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);
    RigidbodyInterpolation2D interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation2D mode);

    // The material of attached colliders that have none of their own; null
    // means the default material.
    const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);

    // The simulated pose, which the drawn transform trails while interpolating.
    Vector2 position() const;
    float rotation() const;  // degrees
    // Moves the body and its object at once, as a teleport.
    void SetPosition(Vector2 p);

    float mass() const;
    void AddForce(Vector2 force);
    void AddImpulse(Vector2 impulse);
    bool IsAwake() const;
    void WakeUp();

    const std::vector<Collider2D*>& attachedColliders() const { return colliders_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider2D;

    void CreateBody();
    void ReleaseBody(bool rejoin);
    void ApplySettings();
    void AdoptColliders();
    void Attach(Collider2D* collider);
    void Detach(Collider2D* collider);
    // Before a step: a transform written by game code teleports the body, and
    // attached colliders refit when their scale or place on the body changed.
    void SyncWithTransform();
    void Teleport();
    // Remembers the transform's pose as the one the physics layer put there.
    void Shown();
    // After a step: remembers the pose and shows it on the transform.
    void CapturePose();
    void ApplyInterpolation(float alpha);
    bool Simulated() const;

    std::shared_ptr<PhysicsWorld> world_;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    CollisionDetectionMode2D detection_ = CollisionDetectionMode2D::Discrete;
    RigidbodyInterpolation2D interpolation_ = RigidbodyInterpolation2D::None;
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    std::shared_ptr<PhysicsMaterial2D> material_;
    Vector2 pendingVelocity_;

    // Transform version last written or read by the physics layer; any other
    // value means game code moved the object, which teleports the body.
    uint64_t seenVersion_ = 0;
    // The pose the physics layer last put on the transform. A new version that still shows it
    // changed something else (scale, parent), which is no teleport.
    Vector2 shownPosition_;
    float shownAngle_ = 0.0f;
    // Poses around the latest step, for interpolation.
    Vector2 previousPosition_;
    float previousAngle_ = 0.0f;
    Vector2 currentPosition_;
    float currentAngle_ = 0.0f;
    int listIndex_ = -1;
};

}  // namespace engine
