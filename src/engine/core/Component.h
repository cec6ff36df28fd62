#pragma once

#include <string>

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

// Behaviour attached to a GameObject. The scene calls the lifecycle methods:
// Awake when the object is first active in the hierarchy, OnEnable/OnDisable
// as the component becomes (in)active, Start before its first update, then
// FixedUpdate per physics step and Update/LateUpdate per frame, in creation
// order. OnDestroy runs once, at the destroy flush at the end of the frame.
//
// The scene skips a component in a phase whose method it does not override
// (the base versions note that they were called), so an override must never
// call the base FixedUpdate, Update or LateUpdate.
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
    virtual void FixedUpdate() { skipFixed_ = true; }
    virtual void Update() { skipUpdate_ = true; }
    virtual void LateUpdate() { skipLate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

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

private:
    friend class GameObject;
    friend class Scene;
    friend class Transform;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool onEnabled_ = false;  // OnEnable ran and OnDisable has not yet
    bool isTransform_ = false;
    bool notifyTransform_ = false;
    bool skipFixed_ = false;
    bool skipUpdate_ = false;
    bool skipLate_ = false;
    int fixedIndex_ = -1;
    int updateIndex_ = -1;
    int lateIndex_ = -1;

protected:
    explicit Component(bool isTransform) : isTransform_(isTransform) {}
};

}  // namespace engine
