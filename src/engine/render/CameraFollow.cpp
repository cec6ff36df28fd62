/*
 * Moves a camera's object towards a target. Each Step damps a private position towards the target
 * plus offset, passes it through the confiner when there is one and writes the result to the
 * transform. The confined result is not stored back, so damping continues from the unconfined
 * position. Live instances register themselves in a shared set.
 */
#include "engine/render/CameraFollow.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraConfiner.h"

namespace engine {

namespace {
DenseSet<CameraFollow>& Followers() {
    static DenseSet<CameraFollow> followers;
    return followers;
}

// Splitting dt into smaller steps reaches the same point for a still target. With damping 0.5 and
// dt 1/60, k is about 0.095, so a gap of 10 shrinks by 0.95.
float Damp(float current, float target, float damping, float dt) {
    if (damping <= 0.0f || dt <= 0.0f) return dt <= 0.0f ? current : target;
    // Exponential approach: after `damping` seconds about 95% of the gap is covered.
    float k = 1.0f - std::exp(-3.0f * dt / damping);
    return current + (target - current) * k;
}
}  // namespace

CameraFollow::CameraFollow() {
    Followers().Insert(this);
}

CameraFollow::~CameraFollow() {
    Followers().Erase(this);
}

const DenseSet<CameraFollow>& CameraFollow::all() {
    return Followers();
}

void CameraFollow::SetConfiner(CameraConfiner* confiner) {
    confiner_ = confiner;
}

CameraConfiner* CameraFollow::confiner() const {
    return confiner_.Get();
}

void CameraFollow::SetFollow(Transform* target) {
    // Setting the same target again keeps the damped motion; only a change of target jumps.
    if (target != follow_.Get()) snapNext_ = true;
    follow_ = target;
}

void CameraFollow::Step(float dt) {
    Transform* self = transform();
    Vector3 current = self->position();
    Transform* target = follow_.Get();
    if (target) {
        Vector3 tp = target->position();
        Vector2 goal{tp.x + offset.x, tp.y + offset.y};
        if (!hasState_ || snapNext_) {
            state_ = goal;
        } else {
            state_.x = Damp(state_.x, goal.x, damping.x, dt);
            state_.y = Damp(state_.y, goal.y, damping.y, dt);
        }
        hasState_ = true;
        // Cleared only when there is a target, so a Snap requested without one waits for it.
        snapNext_ = false;
    } else {
        // Nothing to follow: whoever moves the camera decides where it is.
        state_ = {current.x, current.y};
        hasState_ = false;
    }
    Vector2 placed = state_;
    CameraConfiner* confiner = confiner_.Get();
    Camera* camera = GetComponent<Camera>();
    if (confiner && camera) {
        float halfHeight = camera->orthographicSize;
        placed = confiner->Confine(placed, halfHeight * camera->aspect(), halfHeight);
    }
    // Only x and y follow; z keeps the value read at the start of the step.
    self->SetPosition({placed.x, placed.y, current.z});
}

}  // namespace engine
