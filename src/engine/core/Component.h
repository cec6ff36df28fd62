#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Routine;
class Scene;

// Handle to a started routine; stop it with Component::StopRoutine.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// The per-frame phases a component can take part in, as bits of a set.
enum class UpdatePhase : uint8_t { FixedUpdate = 1, Update = 2, LateUpdate = 4 };

// Behaviour attached to a GameObject. The scene calls the lifecycle methods:
// Awake when the object is first active in the hierarchy, OnEnable/OnDisable
// as the component becomes (in)active, Start before its first update, then
// FixedUpdate per physics step and Update/LateUpdate per frame, in creation
// order. OnDestroy runs once, at the destroy flush at the end of the frame.
//
// A component joins only the phases its type overrides, decided when it is
// added (see PhasesOf), so components without per-frame work cost nothing per
// frame. When the type's override cannot be seen from outside (a private
// override), the component joins and leaves for good after the base version
// runs once, so an override must never call the base FixedUpdate, Update or
// LateUpdate. A type that needs a phase only sometimes leaves and rejoins it
// with SetUpdatePhase.
class Component;

// Owns a component unless it is its object's Transform, which lives inside the GameObject.
struct ComponentDelete {
    void operator()(Component* c) const;
};
using ComponentPtr = std::unique_ptr<Component, ComponentDelete>;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <typename T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { skipPhases_ |= static_cast<uint8_t>(UpdatePhase::FixedUpdate); }
    virtual void Update() { skipPhases_ |= static_cast<uint8_t>(UpdatePhase::Update); }
    virtual void LateUpdate() { skipPhases_ |= static_cast<uint8_t>(UpdatePhase::LateUpdate); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // Takes this component out of a phase (false) or back in (true). Rejoining keeps
    // creation order; a phase the type does not override is never joined. May be called
    // from a constructor, before the component is added, and from inside any phase.
    void SetUpdatePhase(UpdatePhase phase, bool on);
    // Whether the component is visited in the phase (it may still be skipped while disabled).
    bool InUpdatePhase(UpdatePhase phase) const;

    // The phases type T overrides, seen from outside the type.
    template <typename T>
    static constexpr uint8_t PhasesOf();

    // Runs the routine at once up to its first wait; it then resumes on the
    // main thread. It stops when this component is destroyed or its object is
    // deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

protected:
    // Asks for OnTransformChanged calls while `on`. The first call after a read of the
    // transform is guaranteed; further changes before the next read may be folded into it.
    void SetTransformChangedNotify(bool on);
    // The world placement of this object may have changed (its own local values, an
    // ancestor's, or its parent). Runs inside the transform code: it must only note the
    // change (queue work for later), never change transforms or create or destroy objects.
    virtual void OnTransformChanged() {}

    explicit Component(bool isTransform) : isTransform_(isTransform) {}

private:
    friend class GameObject;
    friend class Scene;
    friend class Transform;
    friend class PhaseList;
    friend struct ComponentDelete;

    // Packed into the word the base class ends: there is a component per tile
    // and per shadow, often several, so these flags and the phase sets (three
    // bits each) fit in three bytes and the whole base in four words.
    bool enabled_ : 1 = true;
    bool awoken_ : 1 = false;
    bool started_ : 1 = false;
    bool startQueued_ : 1 = false;
    bool onEnabled_ : 1 = false;  // OnEnable ran and OnDisable has not yet
    bool isTransform_ : 1 = false;
    bool notifyTransform_ : 1 = false;
    bool registered_ : 1 = false;
    // Phase bits: what the type overrides, what was switched off, what the base version
    // reported as not overridden, and where the component currently sits in a list.
    uint8_t typePhases_ : 3 = 7;
    uint8_t offPhases_ : 3 = 0;
    uint8_t skipPhases_ : 3 = 0;
    uint8_t listedPhases_ : 3 = 0;
    // Creation order among the scene's components; the phase lists are sorted by it.
    uint32_t order_ = 0;
    GameObject* gameObject_ = nullptr;
};

template <typename T>
constexpr uint8_t Component::PhasesOf() {
    using Base = void (Component::*)();
    // An override that cannot be named from here (a private one) counts as an override.
    uint8_t phases = 0;
    if constexpr (requires { &T::FixedUpdate; }) {
        if (!std::is_same_v<decltype(&T::FixedUpdate), Base>)
            phases |= static_cast<uint8_t>(UpdatePhase::FixedUpdate);
    } else {
        phases |= static_cast<uint8_t>(UpdatePhase::FixedUpdate);
    }
    if constexpr (requires { &T::Update; }) {
        if (!std::is_same_v<decltype(&T::Update), Base>) phases |= static_cast<uint8_t>(UpdatePhase::Update);
    } else {
        phases |= static_cast<uint8_t>(UpdatePhase::Update);
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if (!std::is_same_v<decltype(&T::LateUpdate), Base>)
            phases |= static_cast<uint8_t>(UpdatePhase::LateUpdate);
    } else {
        phases |= static_cast<uint8_t>(UpdatePhase::LateUpdate);
    }
    return phases;
}

}  // namespace engine
