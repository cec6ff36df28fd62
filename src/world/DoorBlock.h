#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"

namespace engine {
class EdgeCollider2D;
class SpriteRenderer;
}  // namespace engine

namespace tessera {

// A door tile: the world's owner walks through it and sees it open when near;
// everyone else is blocked by it and sees it closed.
class DoorBlock : public engine::Component {
public:
    engine::Ref<engine::EdgeCollider2D> col;
    engine::Ref<engine::SpriteRenderer> sr;
    std::shared_ptr<engine::Sprite> openSprite;
    std::shared_ptr<engine::Sprite> closedSprite;
    float proximityRadius = 1.5f;
    std::optional<bool> lastVisualOpenState;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Shows the state again with the current sprites (after re-slicing).
    void Refresh();

    // The world has no owner, or the owner is the logged-in user (ignoring case).
    static bool IsOwner(std::string_view ownerName, std::string_view username);
};

}  // namespace tessera
