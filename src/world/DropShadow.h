#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace tessera {

// A darker copy of its object's sprite, drawn slightly offset behind it. The
// copy lives under the game manager's object so that it is not hidden or moved
// with its owner's children; it follows the owner after movement each frame.
class DropShadow : public engine::Component {
public:
    DropShadow() = default;
    explicit DropShadow(engine::Vector2 offset) : ShadowOffset(offset) {}

    engine::Vector2 ShadowOffset{0.1f, -0.1f};
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<engine::SpriteRenderer> shadowSpriteRenderer;
    engine::Ref<engine::GameObject> shadowObject;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Drops it from the shadow list, destroys the copy and then itself.
    void Remove();

    // Places the copy now (also what LateUpdate does when the owner moved).
    void Follow();

    // For a tear-down that empties GameManager::dropShadows itself.
    void ForgetList();

private:
    void Unlist();
    size_t listIndex_ = 0;
    uint64_t seenVersion_ = 0;
    bool listed_ = false;
};

}  // namespace tessera
