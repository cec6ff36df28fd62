#pragma once

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Vector3.h"

namespace engine {

// A rotation. The 2D engine only rotates about z; the full four components
// exist because the wire format carries them.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static Quaternion Euler(float /*xDeg*/, float /*yDeg*/, float zDeg) {
        float half = zDeg * Mathf::Deg2Rad * 0.5f;
        return {0.0f, 0.0f, std::sin(half), std::cos(half)};
    }
    // Rotation about z in degrees, in (-180, 180].
    float zDegrees() const { return 2.0f * std::atan2(z, w) * Mathf::Rad2Deg; }
    constexpr bool operator==(const Quaternion&) const = default;
};

}  // namespace engine
