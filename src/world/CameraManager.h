#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class CameraFollow;
class GameObject;
}  // namespace engine

namespace tessera {

// Chooses whom the camera follows and how far it is zoomed (wheel and buttons).
class CameraManager : public engine::Component {
public:
    static inline CameraManager* instance = nullptr;

    // When unset, the main camera, and a follower with a confiner on its object.
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::CameraFollow> follow;
    float cameraDistanceMax = 3.5f;
    float cameraDistanceMin = 2.0f;
    float cameraDistance = 3.0f;
    float scrollSpeed = -3.0f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    void SetFollowObject(engine::GameObject* obj);
    void ZoomIn();
    void ZoomOut();

    // One frame of zoom with this much wheel movement.
    void ApplyZoom(float wheel);

private:
    engine::Camera* ResolveCamera();
    engine::CameraFollow* ResolveFollow();
};

}  // namespace tessera
