#pragma once

#include "engine/physics/PhysicsTypes.h"

namespace engine {

// Mix this into a Component to hear about contacts of the colliders on its
// object (and, for a body, of every collider attached to it). Calls come on
// the main thread right after the physics step, only to enabled components of
// active objects. `other` is the collider on the far side; it lives at least
// until the end of the call.
class ContactListener2D {
public:
    virtual ~ContactListener2D() = default;

    virtual void OnTriggerEnter2D(Collider2D* other) {}
    // Once per physics step while the trigger overlap lasts, from the step after the enter.
    virtual void OnTriggerStay2D(Collider2D* other) {}
    virtual void OnTriggerExit2D(Collider2D* other) {}
    virtual void OnCollisionEnter2D(const Collision2D& collision) {}
    virtual void OnCollisionExit2D(const Collision2D& collision) {}
};

}  // namespace engine
