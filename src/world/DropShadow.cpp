#include "world/DropShadow.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameManager.h"

namespace tessera {

DropShadow::DropShadow(engine::Vector2 offset, bool isStatic, engine::SpriteRenderer* owner)
    : ShadowOffset(offset), spriteRenderer(owner), isStatic_(isStatic) {
    if (isStatic_) SetUpdatePhase(engine::UpdatePhase::LateUpdate, false);
}

void DropShadow::Awake() {
    GameManager* gm = GameManager::instance;
    if (gm != nullptr) listed_ = gm->dropShadows.Insert(this);
    isCostume_ = gameObject()->CompareTag("Costume");
    engine::SpriteRenderer* owner = spriteRenderer.Get();
    if (owner == nullptr || owner->gameObject() != gameObject()) {
        owner = GetComponent<engine::SpriteRenderer>();
        spriteRenderer = owner;
    }
    engine::Transform* parent = gm ? gm->transform() : nullptr;
    auto* shadow = engine::GameObject::Create("Shadow", parent);
    shadowObject = shadow;
    auto* sr = shadow->AddComponent<engine::SpriteRenderer>();
    shadowSpriteRenderer = sr;
    sr->color = engine::Color(0, 0, 0, 80.0f / 255.0f);
    if (owner != nullptr) {
        // The owner's entry itself, so that a tile in an animated kind's slot has its shadow follow it.
        sr->ShowSpriteOf(*owner);
        sr->SetSortingLayerName(owner->sortingLayerName());
        const bool person = gameObject()->CompareTag("Player") || gameObject()->CompareTag("Costume");
        sr->sortingOrder = person ? -1 : owner->sortingOrder - 1;
    }
    Follow();
}

void DropShadow::LateUpdate() {
    if (isStatic_) return;
    Sync();
}

void DropShadow::Sync() {
    engine::SpriteRenderer* owner = spriteRenderer.Get();
    engine::SpriteRenderer* sr = shadowSpriteRenderer.Get();
    if (owner == nullptr || sr == nullptr) return;
    // Entries, not sprites, are compared: an owner that joined or left a slot
    // may show the same sprite through another entry.
    sr->ShowSpriteOf(*owner);
    // The placement is redone only when the owner's transform (or, for
    // costumes, its grandparent's) reports a change.
    const engine::Transform* source = transform();
    if (isCostume_ && source->parent() && source->parent()->parent()) source = source->parent()->parent();
    if (source->version() == seenVersion_) return;
    Follow();
}

void DropShadow::Follow() {
    engine::GameObject* shadow = shadowObject.Get();
    if (shadow == nullptr) return;
    const engine::Transform* source = transform();
    if (isCostume_ && source->parent() && source->parent()->parent()) source = source->parent()->parent();
    seenVersion_ = source->version();
    const engine::Vector3 p = source->localPosition();
    engine::Transform* t = shadow->transform();
    t->SetLocalPosition({p.x + ShadowOffset.x, p.y + ShadowOffset.y, p.z});
    t->SetLocalEulerZ(source->localEulerZ());
    t->SetLocalScale(source->localScale());
}

void DropShadow::Unlist() {
    if (!listed_) return;
    listed_ = false;
    GameManager* gm = GameManager::instance;
    if (gm == nullptr) return;
    // Constant time, which tens of thousands of tiles need.
    gm->dropShadows.Erase(this);
}

void DropShadow::ForgetList() {
    listed_ = false;
}

void DropShadow::Remove() {
    Unlist();
    if (engine::GameObject* shadow = shadowObject.Get()) engine::Destroy(shadow);
    shadowObject.Reset();
    engine::Destroy(this);
}

void DropShadow::OnDestroy() {
    Unlist();
    if (engine::GameObject* shadow = shadowObject.Get()) engine::Destroy(shadow);
}

}  // namespace tessera
