/*
 * Maps the physics enums to string literals for diagnostics, so the returned pointers stay valid
 * for the whole run and callers free nothing.
 */
#include "engine/physics/PhysicsTypes.h"

namespace engine {

const char* ToString(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Dynamic:
            return "Dynamic";
        case RigidbodyType2D::Kinematic:
            return "Kinematic";
        case RigidbodyType2D::Static:
            return "Static";
    }
    // Reached only by a value that matches no enumerator, such as an integer cast to the enum.
    return "Unknown";
}

const char* ToString(CollisionDetectionMode2D mode) {
    switch (mode) {
        case CollisionDetectionMode2D::Discrete:
            return "Discrete";
        case CollisionDetectionMode2D::Continuous:
            return "Continuous";
    }
    return "Unknown";
}

const char* ToString(RigidbodyInterpolation2D mode) {
    switch (mode) {
        case RigidbodyInterpolation2D::None:
            return "None";
        case RigidbodyInterpolation2D::Interpolate:
            return "Interpolate";
    }
    return "Unknown";
}

}  // namespace engine
