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
    // A static shadow belongs to an owner that never moves by itself (a
    // tile): it skips the per-frame check and is synced by whoever changes the
    // owner's sprite (Sync), which tens of thousands of tiles make worth it.
    // `owner`, when given, is the object's renderer, which spares the search for it.
    explicit DropShadow(engine::Vector2 offset, bool isStatic = false,
                        engine::SpriteRenderer* owner = nullptr);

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
    // Copies the owner's sprite and place now.
    void Sync();
    bool isStatic() const { return isStatic_; }

    // For a tear-down that empties GameManager::dropShadows itself.
    void ForgetList();

private:
    void Unlist();
    uint32_t seenVersion_ = 0;
    bool isStatic_ = false;
    bool isCostume_ = false;
    bool listed_ = false;
};

}  // namespace tessera
