/*
 * Recognises platform items by id and returns a block object's colliders to the plain outline.
 * MakePlatform runs ResetToBlock first, then switches on the edge collider of non-platform blocks;
 * a platform's collider keeps its current state.
 */
#include "world/PlatformUtility.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PlatformEffector2D.h"

namespace tessera {

const std::vector<engine::Vector2>& PlatformUtility::fullRing() {
    // The first corner is repeated as the fifth point, which closes the square.
    static const std::vector<engine::Vector2> ring{
        {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}};
    return ring;
}

bool PlatformUtility::IsPlatform(int id) {
    return std::find(platformItemIds.begin(), platformItemIds.end(), id) != platformItemIds.end();
}

void PlatformUtility::MakePlatform(engine::GameObject* block, int itemId) {
    if (block == nullptr) return;
    ResetToBlock(block, nullptr, true);
    auto* edge = block->GetComponent<engine::EdgeCollider2D>();
    if (edge != nullptr && !IsPlatform(itemId)) edge->SetEnabled(true);
}

void PlatformUtility::ResetToBlock(engine::GameObject* block, engine::EdgeCollider2D* edge,
                                   bool mayHaveExtras) {
    if (block == nullptr) return;
    if (mayHaveExtras) {
        if (auto* effector = block->GetComponent<engine::PlatformEffector2D>())
            engine::DestroyImmediate(effector);
        if (auto* box = block->GetComponent<engine::BoxCollider2D>()) engine::DestroyImmediate(box);
    }
    if (edge == nullptr) edge = block->GetComponent<engine::EdgeCollider2D>();
    if (edge == nullptr) return;
    edge->SetUsedByEffector(false);
    // A count of five is taken to mean that the ring is already in place, which spares setting the
    // points again.
    if (edge->pointCount() != 5) edge->SetPoints(fullRing());
}

}  // namespace tessera
