/*
 * Keeps a pulsing marker on signs and listed blocks near the local player while the wrench is the
 * selected item. Update marks or unmarks the candidate positions, then drops markers whose sign or
 * block is gone. Signs are read live from WorldManager, but block positions come from a cached set
 * that Update does not refresh. Code that changes the foreground must therefore call
 * RefreshBlockCollectors afterwards.
 */
#include "world/SignToolTip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameManager.h"
#include "game/LocalPlayer.h"

namespace tessera {

void SignToolTip::Awake() {
    // The first instance to wake keeps the slot; OnDestroy gives it up only if this object holds
    // it.
    if (instance == nullptr) instance = this;
}

void SignToolTip::OnDestroy() {
    ClearAll();
    if (instance == this) instance = nullptr;
}

void SignToolTip::Update() {
    WorldManager* wm = WorldManager::instance;
    if (wm == nullptr || wm->currentBlockToPlaceID != kWrench) {
        // Deselecting the wrench destroys the markers but keeps the cached block positions, so
        // selecting it again needs no grid scan.
        if (!overlays.empty()) ClearAll();
        return;
    }
    engine::Transform* player = LocalPlayer::GetTransform();
    if (player != nullptr && wm->worldDataFilled) {
        const engine::Vector3 p = player->position();
        const engine::Vector2 at{p.x, p.y};
        for (const auto& [position, text] : wm->signs)
            Mark(position, at);
        for (const auto& position : interactableBlockPositions)
            Mark(position, at);
    }
    // Mark visits just the positions still listed, so a marker whose sign or block was removed has
    // to be caught here. This also runs when there is no player.
    for (auto it = overlays.begin(); it != overlays.end();) {
        if (wm->signs.count(it->first) == 0 && interactableBlockPositions.count(it->first) == 0) {
            if (engine::GameObject* go = it->second.Get()) engine::Destroy(go);
            it = overlays.erase(it);
        } else {
            ++it;
        }
    }
}

void SignToolTip::Mark(engine::Vector2 position, engine::Vector2 player) {
    // The limit is inclusive: with a reach of 4, a sign 4 tiles straight above is marked, while
    // one offset by (3, 4) is 5 away and loses its marker.
    if (engine::Vector2::Distance(position, player) <= reachRange) {
        const auto it = overlays.find(position);
        // An entry can outlive its object; an empty reference counts as no marker and gets a new
        // one.
        if (it == overlays.end() || !it->second) CreateOverlay(position);
        return;
    }
    const auto it = overlays.find(position);
    if (it == overlays.end()) return;
    if (engine::GameObject* go = it->second.Get()) engine::Destroy(go);
    overlays.erase(it);
}

void SignToolTip::RefreshBlockCollectors() {
    WorldManager* wm = WorldManager::instance;
    if (wm == nullptr || !wm->worldLayers[0]) {
        interactableBlockPositions.clear();
        // Forgetting the last source makes the next call that finds a grid rescan it in full.
        seenManager_ = nullptr;
        seenGrid_ = nullptr;
        return;
    }
    const WorldManager::Grid& g = *wm->worldLayers[0];
    const std::vector<uint32_t>& changes = wm->foregroundChanges();
    // Edits can be replayed only on the grid, serial and id set last read. A change list shorter
    // than the count already consumed means that count no longer points into the same list.
    if (wm != seenManager_ || &g != seenGrid_ || wm->foregroundSerial() != seenSerial_ ||
        seenChanges_ > changes.size() || interactableBlockIDs != seenIds_) {
        RescanAll(g);
        seenManager_ = wm;
        seenGrid_ = &g;
        seenSerial_ = wm->foregroundSerial();
        seenChanges_ = changes.size();
        seenIds_ = interactableBlockIDs;
        return;
    }
    // A cell may be listed more than once; its current id decides.
    for (size_t i = seenChanges_; i < changes.size(); ++i) {
        const uint32_t index = changes[i];
        if (g.width <= 0 || index >= g.cells.size()) continue;
        // Cells are stored row by row: with width 100, index 205 is x 5, y 2.
        const engine::Vector2 position{static_cast<float>(index % static_cast<uint32_t>(g.width)),
                                       static_cast<float>(index / static_cast<uint32_t>(g.width))};
        if (interactableBlockIDs.count(g.cells[index].id) != 0) {
            interactableBlockPositions.insert(position);
        } else {
            interactableBlockPositions.erase(position);
        }
    }
    seenChanges_ = changes.size();
}

void SignToolTip::RescanAll(const WorldManager::Grid& g) {
    interactableBlockPositions.clear();
    // The id test is a table lookup rather than a set search per cell.
    int maxId = 0;
    for (int id : interactableBlockIDs)
        maxId = std::max(maxId, id);
    // Sized by the largest id, so a largest id of 589 gives 590 slots. Negative ids get no slot,
    // and maxId starting at 0 keeps the table from being empty.
    std::vector<uint8_t> wanted(static_cast<size_t>(maxId) + 1, 0);
    for (int id : interactableBlockIDs) {
        if (id >= 0) wanted[static_cast<size_t>(id)] = 1;
    }
    // Storage order (rows); the set orders the positions itself.
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const int id = g.At(x, y).id;
            if (id >= 0 && id <= maxId && wanted[static_cast<size_t>(id)] != 0)
                interactableBlockPositions.insert({static_cast<float>(x), static_cast<float>(y)});
        }
    }
}

void SignToolTip::ClearAll() {
    for (auto& [position, marker] : overlays) {
        if (engine::GameObject* go = marker.Get()) engine::Destroy(go);
    }
    overlays.clear();
}

void SignToolTip::CreateOverlay(engine::Vector2 signPos) {
    WorldManager* wm = WorldManager::instance;
    if (wm == nullptr) return;
    // Rounding down first makes -0.5 test as tile -1; a plain cast would give tile 0.
    if (!wm->InWorld(static_cast<int>(std::floor(signPos.x)), static_cast<int>(std::floor(signPos.y))))
        return;
    auto* go = engine::GameObject::Create(fmt::format("SignOverlay_({:.2f}, {:.2f})", signPos.x, signPos.y));
    go->transform()->SetPosition({signPos.x, signPos.y, 0.0f});
    // Set before the pulse is added, because SignOverlayPulse::Awake records this scale as its
    // base.
    go->transform()->SetLocalScale({0.5f, 0.5f, 1.0f});
    std::shared_ptr<engine::Sprite> sprite = toolSprite;
    if (!sprite && GameManager::instance) sprite = GameManager::instance->GetItemSpriteByID(kWrench);
    auto* sr = go->AddComponent<engine::SpriteRenderer>(sprite);
    sr->color = engine::Color(1, 1, 1, overlayAlpha);
    sr->sortingOrder = 8;
    go->AddComponent<SignOverlayPulse>();
    overlays[signPos] = go;
}

void SignOverlayPulse::Awake() {
    baseScale = transform()->localScale();
}

void SignOverlayPulse::Update() {
    // The factor stays within 1 ± amount and is applied to baseScale, not to the current scale, so
    // it does not build up: a base of 0.5 moves between 0.475 and 0.525.
    const float k = 1.0f + amount * std::sin(static_cast<float>(engine::Time::time) * speed);
    transform()->SetLocalScale(baseScale * k);
}

}  // namespace tessera
