/*
 * Shows a square of markers around the local player, over the cells whose block id is 0, while the
 * grid is on. CreateGrid gives each marker a fixed offset from the player's cell, and Update moves
 * them through Place each frame before it looks up the cell beneath. SetGridOn and SetGridOff
 * change all markers at once and store isGridOn, which Update and later CreateGrid calls obey.
 */
#include "world/PutGridManager.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "game/LocalPlayer.h"
#include "world/WorldManager.h"

namespace tessera {

void PutGridManager::Awake() {
    instance = this;
}

void PutGridManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PutGridManager::CreateGrid(int radius) {
    // radius is the number of markers per side: 5 gives offsets -2 to 2, and 4 gives -1 to 2,
    // since the integer division drops the fraction.
    const int a = -((radius - 1) / 2);
    engine::Transform* parent = gridsContainer ? gridsContainer.Get() : transform();
    engine::Transform* player = LocalPlayer::GetTransform();
    for (int i = 0; i < radius; ++i) {
        for (int j = 0; j < radius; ++j) {
            auto* go = engine::GameObject::Create("PutGrid", parent);
            go->AddComponent<engine::SpriteRenderer>(putIndicatorTexture)->sortingOrder = 10;
            // Markers over tiles outside the world keep whatever visibility they
            // have, so they start as the grid is: hidden until a block is held.
            go->SetActive(isGridOn);
            Grid marker{go, a + i, a + j};
            if (player != nullptr) Place(marker, player);
            grids.push_back(marker);
        }
    }
}

void PutGridManager::Place(Grid& marker, engine::Transform* player) const {
    engine::GameObject* go = marker.grid.Get();
    if (go == nullptr) return;
    const engine::Vector3 p = player->position();
    const engine::Vector3 s = player->localScale();
    // fabs keeps a negative x scale from changing the cell: at x 3.7 with scale -1, floor(3.7 +
    // 0.5) is 4, where the signed value would give 3.
    const float ax = std::floor(p.x + std::fabs(s.x) * 0.5f);
    const float ay = std::floor(p.y + s.y * 0.5f);
    go->transform()->SetPosition(
        {ax + static_cast<float>(marker.offsetX), ay + static_cast<float>(marker.offsetY), 0.0f});
}

void PutGridManager::SetGridOn() {
    isGridOn = true;
    for (auto& marker : grids) {
        if (engine::GameObject* go = marker.grid.Get()) go->SetActive(true);
    }
}

void PutGridManager::SetGridOff() {
    isGridOn = false;
    for (auto& marker : grids) {
        if (engine::GameObject* go = marker.grid.Get()) go->SetActive(false);
    }
}

void PutGridManager::DestroyGrid() {
    for (auto& marker : grids) {
        if (engine::GameObject* go = marker.grid.Get()) engine::Destroy(go);
    }
    grids.clear();
}

void PutGridManager::Update() {
    engine::Transform* player = LocalPlayer::GetTransform();
    if (player == nullptr) return;
    WorldManager* wm = WorldManager::instance;
    for (auto& marker : grids) {
        engine::GameObject* go = marker.grid.Get();
        if (go == nullptr) continue;
        Place(marker, player);
        const engine::Vector3 at = go->transform()->position();
        // floor, unlike a bare cast, sends negative coordinates to the cell below: -0.5 gives -1,
        // not 0.
        const int mx = static_cast<int>(std::floor(at.x));
        const int my = static_cast<int>(std::floor(at.y));
        const WorldManager::Block* cell = wm ? wm->GetBlock(0, mx, my) : nullptr;
        if (wm == nullptr || !wm->InWorld(mx, my) || cell == nullptr) continue;
        if (!isGridOn) {
            go->SetActive(false);
            continue;
        }
        go->SetActive(cell->id == 0);
    }
}

}  // namespace tessera
