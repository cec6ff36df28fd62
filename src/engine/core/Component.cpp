/*
 * Carries out the parts of a component that depend on its object and scene: enabling, phase
 * membership, transform notices and routines. State changes are recorded in the component's own
 * flags first, and the scene or object is told only when there is one to tell. Without an object,
 * the calls here do nothing further or return an empty result.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace engine {

// Every tile and every shadow holds several components: the base stays at four words.
static_assert(sizeof(void*) != 8 || sizeof(Component) == 32, "Component grew past four words");

void ComponentDelete::operator()(Component* c) const {
    // A Transform is part of its GameObject's own storage, so deleting it here would free memory
    // that was never allocated separately.
    if (c && !c->isTransform_) delete c;
}

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    // Static, so the returned reference stays valid when there is no object.
    static const std::string none;
    return gameObject_ ? gameObject_->name.str() : none;
}

void Component::SetEnabled(bool value) {
    if (isTransform_ || enabled_ == value) return;
    enabled_ = value;
    // The new value is already stored; on an inactive or not yet awoken object only the callbacks
    // are left out.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_ || pendingDestroy_) return;
    if (value && !onEnabled_) {
        // Set before the callback, so a SetEnabled(false) made inside OnEnable still gets its
        // OnDisable.
        onEnabled_ = true;
        OnEnable();
        if (!started_) gameObject_->scene()->QueueStart(this);
    } else if (!value && onEnabled_) {
        onEnabled_ = false;
        OnDisable();
    }
}

void Component::SetTransformChangedNotify(bool on) {
    // Ignoring a repeated value keeps the object's listener count balanced. A dead component may
    // still switch off, but not on.
    if (isTransform_ || !gameObject_ || notifyTransform_ == on || (on && dead_)) return;
    notifyTransform_ = on;
    if (on) {
        ++gameObject_->transformListeners_;
        // A read leaves the transform clean, so the next change is reported.
        gameObject_->transform()->version();
    } else {
        --gameObject_->transformListeners_;
    }
}

void Component::SetUpdatePhase(UpdatePhase phase, bool on) {
    const auto bit = static_cast<uint8_t>(phase);
    if (on) {
        offPhases_ &= static_cast<uint8_t>(~bit);
    } else {
        offPhases_ |= bit;
    }
    // Before registration only the bit is kept, which lets a constructor choose its phases.
    if (gameObject_ && registered_) gameObject_->scene()->UpdateListing(this, bit);
}

bool Component::InUpdatePhase(UpdatePhase phase) const {
    // Reads where the component is actually listed, not what was asked for through SetUpdatePhase.
    return (listedPhases_ & static_cast<uint8_t>(phase)) != 0;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !dead_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!gameObject_ || dead_) return {};
    return gameObject_->scene()->routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (gameObject_) gameObject_->scene()->routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (gameObject_) gameObject_->scene()->routines().StopAll(this);
}

}  // namespace engine
