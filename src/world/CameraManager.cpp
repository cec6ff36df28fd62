#include "world/CameraManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraConfiner.h"
#include "engine/render/CameraFollow.h"
#include "engine/ui/EventSystem.h"

namespace tessera {

void CameraManager::Awake() {
    engine::ClaimInstance(instance, this);
}

void CameraManager::Start() {
    ResolveFollow();
}

void CameraManager::OnDestroy() {
    engine::ReleaseInstance(instance, this);
}

engine::Camera* CameraManager::ResolveCamera() {
    if (!camera) camera = engine::Camera::main();
    return camera.Get();
}

engine::CameraFollow* CameraManager::ResolveFollow() {
    if (!follow) {
        engine::Camera* cam = ResolveCamera();
        if (cam == nullptr) return nullptr;
        auto* f = cam->gameObject()->GetComponent<engine::CameraFollow>();
        if (f == nullptr) f = cam->gameObject()->AddComponent<engine::CameraFollow>();
        // The view stays inside the world border, which world loading gives the confiner.
        if (f->confiner() == nullptr) {
            auto* confiner = cam->gameObject()->GetComponent<engine::CameraConfiner>();
            if (confiner == nullptr) confiner = cam->gameObject()->AddComponent<engine::CameraConfiner>();
            f->SetConfiner(confiner);
        }
        follow = f;
    }
    return follow.Get();
}

void CameraManager::Update() {
    float wheel = engine::Input::GetAxis("Mouse ScrollWheel");
    // Over the interface the wheel is the panel's (the inventory, the shop
    // scroll with it); only over the world does it zoom. Asked only when the
    // wheel turned: the hit test walks the interface.
    if (wheel != 0.0f && engine::EventSystem::Current().IsPointerOverUIElement()) wheel = 0.0f;
    ApplyZoom(wheel);
}

void CameraManager::ApplyZoom(float wheel) {
    cameraDistance += wheel * scrollSpeed;
    cameraDistance = std::clamp(cameraDistance, cameraDistanceMin, cameraDistanceMax);
    if (cameraDistance == 0.0f) return;
    if (engine::Camera* cam = ResolveCamera()) cam->orthographicSize = cameraDistance;
}

void CameraManager::SetFollowObject(engine::GameObject* obj) {
    engine::CameraFollow* f = ResolveFollow();
    if (f == nullptr) return;
    f->SetFollow(obj ? obj->transform() : nullptr);
    f->Snap();
}

void CameraManager::ZoomIn() {
    cameraDistance += scrollSpeed * 0.5f;
}

void CameraManager::ZoomOut() {
    cameraDistance -= scrollSpeed * 0.5f;
}

}  // namespace tessera
