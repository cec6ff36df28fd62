#pragma once

#include "engine/core/Component.h"
#include "engine/core/DenseSet.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"
#include "engine/render/CameraConfiner.h"

namespace engine {

class Camera;

// Moves the camera on its object towards a target with damping, then keeps the view inside the
// confiner. It keeps its own damped position, so code that also moves the camera does not disturb
// the follow. Runs once per frame after Update and before LateUpdate (see RenderSystem).
class CameraFollow : public Component {
public:
    CameraFollow();
    ~CameraFollow() override;

    void SetFollow(Transform* target);
    Transform* follow() const { return follow_.Get(); }
    void SetConfiner(CameraConfiner* confiner);
    CameraConfiner* confiner() const;

    // Seconds to cover most of the distance to the target on each axis; 0 snaps.
    Vector2 damping{0.5f, 0.5f};
    Vector2 offset;

    // Jumps to the target on the next step, without damping.
    void Snap() { snapNext_ = true; }
    // One follow step of dt seconds.
    void Step(float dt);

    // Every live follower, in no particular order.
    static const DenseSet<CameraFollow>& all();

private:
    Ref<Transform> follow_;
    Ref<CameraConfiner> confiner_;
    Vector2 state_;
    bool hasState_ = false;
    bool snapNext_ = true;
};

}  // namespace engine
