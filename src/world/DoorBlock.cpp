/*
 * Switches a door tile's collider and picture to suit the local user. Update asks IsOwner each
 * frame: the collider follows the answer alone, while the picture also needs the player within
 * proximityRadius. lastVisualOpenState remembers the picture last shown, so the sprite and its
 * shadow are touched only on a change; Refresh and OnDisable empty it, which makes the next
 * completed Update draw again.
 */
#include "world/DoorBlock.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameManager.h"
#include "game/LocalPlayer.h"
#include "world/DropShadow.h"
#include "world/WorldManager.h"

namespace tessera {

bool DoorBlock::IsOwner(std::string_view ownerName, std::string_view username) {
    if (ownerName.empty()) return true;
    if (ownerName.size() != username.size()) return false;
    for (size_t i = 0; i < ownerName.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char can hold for bytes
        // above 127.
        const auto a = static_cast<unsigned char>(ownerName[i]);
        const auto b = static_cast<unsigned char>(username[i]);
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

void DoorBlock::Awake() {
    col = GetComponent<engine::EdgeCollider2D>();
    sr = GetComponent<engine::SpriteRenderer>();
}

void DoorBlock::Update() {
    engine::EdgeCollider2D* collider = col.Get();
    engine::Transform* player = LocalPlayer::GetTransform();
    if (collider == nullptr || player == nullptr) return;
    const std::string& owner = WorldManager::instance ? WorldManager::instance->ownerName : std::string();
    const std::string& user = GameManager::instance ? GameManager::instance->username : std::string();
    const bool isOwner = IsOwner(owner, user);
    // Distance plays no part here: with a radius of 1.5, an owner 2 units away still sees a closed
    // door whose collider is off.
    if (collider->enabled() == isOwner) collider->SetEnabled(!isOwner);
    const engine::Vector3 d = player->position() - transform()->position();
    const bool open = isOwner && d.magnitude() <= proximityRadius;
    // An empty optional matches neither state.
    if (lastVisualOpenState && *lastVisualOpenState == open) return;
    lastVisualOpenState = open;
    if (engine::SpriteRenderer* renderer = sr.Get()) renderer->SetSprite(open ? openSprite : closedSprite);
    // A tile's shadow is static: it learns of sprite changes from whoever makes them.
    if (auto* shadow = GetComponent<DropShadow>()) shadow->Sync();
}

void DoorBlock::Refresh() {
    lastVisualOpenState.reset();
}

void DoorBlock::OnDisable() {
    if (engine::EdgeCollider2D* collider = col.Get()) collider->SetEnabled(false);
    lastVisualOpenState.reset();
}

void DoorBlock::OnDestroy() {
    if (engine::EdgeCollider2D* collider = col.Get()) collider->SetEnabled(false);
}

}  // namespace tessera
