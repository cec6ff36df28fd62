/*
 * Keeps a Box2D body and its object's transform matched in both directions. SyncWithTransform runs
 * before a step and moves the body when the transform was changed elsewhere; CapturePose runs
 * after it and copies the new pose out; ApplyInterpolation shows poses in between. seenVersion_
 * holds the transform version last dealt with here, so the component's own writes do not look like
 * moves by game code. Settings are also kept in fields, so they can be set before Awake makes the
 * body. Poses are in degrees here and in radians inside Box2D.
 */
#include "engine/physics/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

b2BodyType BodyTypeOf(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() {
    // Does nothing when OnDestroy has already released the body, since body_ is null by then.
    ReleaseBody(false);
}

void Rigidbody2D::Awake() {
    // The order matters: CreateBody needs the world, and AdoptColliders moves colliders onto the
    // body just made.
    world_ = AcquirePhysicsWorld();
    CreateBody();
    AdoptColliders();
}

void Rigidbody2D::OnEnable() {
    if (!body_) return;
    // Moves made while disabled were not followed, because SyncWithTransform ignores a disabled
    // body, so the current pose is taken over before the body is switched on.
    Teleport();
    body_->SetEnabled(true);
    world_->AddBody(this);
}

void Rigidbody2D::OnDisable() {
    if (!body_) return;
    body_->SetEnabled(false);
    world_->RemoveBody(this);
}

void Rigidbody2D::OnDestroy() {
    ReleaseBody(true);
}

void Rigidbody2D::CreateBody() {
    if (body_ || !world_) return;
    Transform* t = transform();
    Vector2 p = t->position();
    float angle = t->eulerZ();
    // An unusable pose starts the body at the origin without changing the transform. The Teleport
    // in OnEnable then writes the body's pose into a transform that is still unusable.
    if (!InWorld(p) || !std::isfinite(angle)) {
        p = {};
        angle = 0.0f;
    }
    b2BodyDef def;
    def.type = BodyTypeOf(bodyType_);
    def.position = engine::ToB2(p);
    def.angle = angle * Mathf::Deg2Rad;
    def.linearVelocity = engine::ToB2(pendingVelocity_);
    def.enabled = false;  // OnEnable switches it on
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = world_->world().CreateBody(&def);
    ApplySettings();
    // Both poses start equal, so interpolation before the first step has nothing to sweep across.
    previousPosition_ = currentPosition_ = p;
    previousAngle_ = currentAngle_ = angle;
    seenVersion_ = t->version();
    Shown();
}

void Rigidbody2D::ReleaseBody(bool rejoin) {
    if (!body_) return;
    // Colliders drop their fixtures first so that none outlives its body, then
    // (when still in the scene) carry on as static colliders or on another body.
    std::vector<Collider2D*> colliders;
    // The list is swapped out so that detaching during the loops below cannot disturb them.
    colliders.swap(colliders_);
    b2Body* dying = body_;
    for (Collider2D* c : colliders)
        c->ReleaseFixtures();
    // From here the setters only store their values and Simulated() is false, so nothing called
    // below reaches the dying body through this component.
    body_ = nullptr;
    if (world_) {
        world_->RemoveBody(this);
        world_->world().DestroyBody(dying);
    }
    for (Collider2D* c : colliders)
        c->BodyGone(rejoin);
}

void Rigidbody2D::ApplySettings() {
    if (!body_) return;
    body_->SetGravityScale(gravityScale_);
    body_->SetLinearDamping(drag_);
    body_->SetAngularDamping(angularDrag_);
    body_->SetFixedRotation(freezeRotation_);
    // A Box2D bullet also gets continuous collision against other moving bodies; against static
    // ones dynamic bodies have it by default.
    body_->SetBullet(detection_ == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::AdoptColliders() {
    for (Collider2D* c : gameObject()->GetComponentsInChildren<Collider2D>(true)) {
        // Moves over colliders that joined earlier, as static ones or on another body, and whose
        // search now ends at this body. Those not yet joined are left alone.
        if (c->joined_ && c->body_ != this && c->FindBody() == this) {
            c->Leave();
            c->Join();
        }
    }
}

void Rigidbody2D::Attach(Collider2D* collider) {
    if (std::find(colliders_.begin(), colliders_.end(), collider) == colliders_.end()) {
        colliders_.push_back(collider);
    }
}

void Rigidbody2D::Detach(Collider2D* collider) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), collider), colliders_.end());
}

bool Rigidbody2D::Simulated() const {
    return body_ && body_->IsEnabled();
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == bodyType_) return;
    bodyType_ = type;
    if (!body_) return;
    body_->SetType(BodyTypeOf(type));
    // Box2D keeps the pose; a dynamic body needs its mass back from the fixtures.
    body_->ResetMassData();
    body_->SetAwake(true);
    // Both poses restart from the body, so a later interpolation does not blend from a pose stored
    // before the change.
    previousPosition_ = currentPosition_ = FromB2(body_->GetPosition());
    previousAngle_ = currentAngle_ = body_->GetAngle() * Mathf::Rad2Deg;
}

Vector2 Rigidbody2D::velocity() const {
    return body_ ? FromB2(body_->GetLinearVelocity()) : pendingVelocity_;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    if (!Finite(v)) return;
    // Far beyond any speed the game uses; keeps the solver's arithmetic finite.
    constexpr float kMaxSpeed = 1.0e5f;
    // Scales the vector and keeps its direction: (300000, 400000) has length 500000 and becomes
    // (60000, 80000).
    if (v.magnitude() > kMaxSpeed) v = v.normalized() * kMaxSpeed;
    if (body_) {
        body_->SetLinearVelocity(engine::ToB2(v));
    } else {
        // Held until CreateBody puts it into the body definition.
        pendingVelocity_ = v;
    }
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * Mathf::Rad2Deg : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    // Box2D still turns a fixed-rotation body by whatever spin it is given.
    if (!body_ || !std::isfinite(degreesPerSecond) || freezeRotation_) return;
    body_->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale) || std::fabs(scale) > 1.0e4f) return;
    gravityScale_ = scale;
    if (body_) {
        body_->SetGravityScale(scale);
        // A sleeping body is not integrated, so without this it would hang still under its new
        // gravity.
        body_->SetAwake(true);
    }
}

void Rigidbody2D::SetDrag(float drag) {
    if (!std::isfinite(drag)) return;
    // Negative values become zero, because negative damping would speed the body up.
    drag_ = std::max(0.0f, drag);
    if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    if (!std::isfinite(drag)) return;
    angularDrag_ = std::max(0.0f, drag);
    if (body_) body_->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_) body_->SetFixedRotation(freeze);
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
    detection_ = mode;
    if (body_) body_->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::SetInterpolation(RigidbodyInterpolation2D mode) {
    interpolation_ = mode;
}

void Rigidbody2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
    material_ = std::move(material);
    // Walks a copy, so that a change to colliders_ during ShapeChanged cannot invalidate the loop.
    // Colliders with a material of their own are not refitted.
    for (Collider2D* c : std::vector<Collider2D*>(colliders_)) {
        if (!c->sharedMaterial()) c->ShapeChanged();
    }
}

Vector2 Rigidbody2D::position() const {
    if (body_) return FromB2(body_->GetPosition());
    return gameObject() ? Vector2(transform()->position()) : Vector2{};
}

float Rigidbody2D::rotation() const {
    if (body_) return body_->GetAngle() * Mathf::Rad2Deg;
    return gameObject() ? transform()->eulerZ() : 0.0f;
}

void Rigidbody2D::SetPosition(Vector2 p) {
    if (!InWorld(p) || !gameObject()) return;
    Transform* t = transform();
    t->SetPosition({p.x, p.y, t->position().z});
    if (body_) Teleport();
}

float Rigidbody2D::mass() const {
    if (world_) world_->FlushRebuilds();  // the mass comes from the shapes
    return body_ ? body_->GetMass() : 0.0f;
}

void Rigidbody2D::AddForce(Vector2 force) {
    // Without a body the force is dropped, not stored as a velocity would be. The flag wakes a
    // sleeping body, which would otherwise ignore it.
    if (body_ && Finite(force) && force.magnitude() < 1.0e9f)
        body_->ApplyForceToCenter(engine::ToB2(force), true);
}

void Rigidbody2D::AddImpulse(Vector2 impulse) {
    if (body_ && Finite(impulse) && impulse.magnitude() < 1.0e9f)
        body_->ApplyLinearImpulseToCenter(engine::ToB2(impulse), true);
}

bool Rigidbody2D::IsAwake() const {
    return body_ && body_->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

// Moves the body to the transform's pose. body_ must not be null; the callers check that first.
void Rigidbody2D::Teleport() {
    Transform* t = transform();
    Vector2 p = t->position();
    float angle = t->eulerZ();
    if (!InWorld(p) || !std::isfinite(angle)) {
        // Refuse the write and show the body where it still is.
        b2Vec2 kept = body_->GetPosition();
        t->SetPosition({kept.x, kept.y, std::isfinite(t->position().z) ? t->position().z : 0.0f});
        t->SetEulerZ(body_->GetAngle() * Mathf::Rad2Deg);
        seenVersion_ = t->version();
        Shown();
        return;
    }
    seenVersion_ = t->version();
    Shown();
    body_->SetTransform(engine::ToB2(p), angle * Mathf::Deg2Rad);
    body_->SetAwake(true);
    // Setting both poses keeps interpolation from gliding across the jump.
    previousPosition_ = currentPosition_ = p;
    previousAngle_ = currentAngle_ = angle;
}

// Reads the pose back from the transform instead of keeping the values written, so the exact
// comparison in SyncWithTransform is not upset by rounding in the angle conversion.
void Rigidbody2D::Shown() {
    Transform* t = transform();
    shownPosition_ = t->position();
    shownAngle_ = t->eulerZ();
}

void Rigidbody2D::SyncWithTransform() {
    if (!Simulated()) return;
    Transform* t = transform();
    if (t->version() != seenVersion_) {
        // The version changed but the pose is the one last shown, so the body stays put.
        // Teleporting would pull an interpolated body back: shown at 1.5 between steps at 1 and 2,
        // it would lose half a step.
        if (Vector2(t->position()) == shownPosition_ && t->eulerZ() == shownAngle_) {
            seenVersion_ = t->version();
        } else {
            Teleport();
        }
    }
    // Indexed, with the size read on each pass, so the loop stays valid if the list changes on the
    // way.
    for (size_t i = 0; i < colliders_.size(); ++i)
        colliders_[i]->SyncWithTransform();
}

void Rigidbody2D::CapturePose() {
    if (!Simulated() || bodyType_ == RigidbodyType2D::Static) return;
    Transform* t = transform();
    previousPosition_ = currentPosition_;
    previousAngle_ = currentAngle_;
    currentPosition_ = FromB2(body_->GetPosition());
    currentAngle_ = body_->GetAngle() * Mathf::Rad2Deg;
    // A body at rest skips the write and leaves the transform's version alone. Interpolating
    // bodies are written even then, since the transform may still show a blended pose.
    bool shown = t->version() == seenVersion_ && previousPosition_ == currentPosition_ &&
                 previousAngle_ == currentAngle_ && interpolation_ == RigidbodyInterpolation2D::None;
    if (shown) return;
    t->SetPosition({currentPosition_.x, currentPosition_.y, t->position().z});
    if (t->eulerZ() != currentAngle_) t->SetEulerZ(currentAngle_);
    seenVersion_ = t->version();
    Shown();
    for (Collider2D* c : colliders_) {
        // Colliders on the same object share this transform, so they take its new version too;
        // otherwise the body's own motion would look like a move to them.
        if (c->gameObject() == gameObject()) c->seenVersion_ = seenVersion_;
    }
}

void Rigidbody2D::ApplyInterpolation(float alpha) {
    if (interpolation_ != RigidbodyInterpolation2D::Interpolate || !Simulated() ||
        bodyType_ == RigidbodyType2D::Static)
        return;
    Transform* t = transform();
    // Game code moved the object since the last step: that is a teleport the
    // next step picks up, not something to draw over.
    if (t->version() != seenVersion_) return;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    Vector2 p = previousPosition_ + (currentPosition_ - previousPosition_) * alpha;
    // Blended without wrapping at 360, which works because Box2D's angle keeps counting: halfway
    // from 350 to 370 is 360, not a turn back through 180.
    float angle = previousAngle_ + (currentAngle_ - previousAngle_) * alpha;
    t->SetPosition({p.x, p.y, t->position().z});
    if (t->eulerZ() != angle) t->SetEulerZ(angle);
    // Recording the version lets the next frame interpolate again and keeps the next step from
    // taking the blended pose for a teleport.
    seenVersion_ = t->version();
    Shown();
    for (Collider2D* c : colliders_) {
        if (c->gameObject() == gameObject()) c->seenVersion_ = seenVersion_;
    }
}

}  // namespace engine
