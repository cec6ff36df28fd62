#pragma once

#include "engine/core/Component.h"

namespace engine {

// One-way platform settings for the colliders of its object that are used by
// an effector. The settings are data for the platform code, which makes the
// platform one-way by enabling and disabling the tile colliders itself; this
// component does not filter contacts.
class PlatformEffector2D final : public Component {
public:
    bool useOneWay = true;
    bool useOneWayGrouping = false;
    bool useSideFriction = false;
    bool useSideBounce = false;
    float surfaceArc = 180.0f;  // degrees
    float sideArc = 1.0f;       // degrees
    float rotationalOffset = 0.0f;
};

}  // namespace engine
