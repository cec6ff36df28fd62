#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/render/Sprite.h"
#include "world/WorldManager.h"

namespace engine {
class GameObject;
}

namespace tessera {

// Reach markers: while the wrench is selected, every sign and usable block
// within reach of the local player carries a pulsing marker.
class SignToolTip : public engine::Component {
public:
    static inline SignToolTip* instance = nullptr;
    static constexpr int kWrench = 8;

    float reachRange = 4.0f;
    float overlayAlpha = 0.6f;
    // When null, the wrench's own sprite is used.
    std::shared_ptr<engine::Sprite> toolSprite;
    static inline std::set<int> interactableBlockIDs{357, 554, 555, 556, 557, 558, 562, 567, 589};
    std::map<engine::Vector2, engine::Ref<engine::GameObject>, PositionLess> overlays;
    std::set<engine::Vector2, PositionLess> interactableBlockPositions;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Brings interactableBlockPositions up to date with the foreground grid:
    // by the cells edited since the last call when the grid and the id set
    // are the ones it last read, else by reading the whole grid.
    void RefreshBlockCollectors();
    void ClearAll();
    void CreateOverlay(engine::Vector2 signPos);

private:
    void Mark(engine::Vector2 position, engine::Vector2 player);
    void RescanAll(const WorldManager::Grid& grid);

    // What interactableBlockPositions was last built from.
    const WorldManager* seenManager_ = nullptr;
    const WorldManager::Grid* seenGrid_ = nullptr;
    uint64_t seenSerial_ = 0;
    size_t seenChanges_ = 0;
    std::set<int> seenIds_;
};

// Makes a marker breathe around the scale it had when first active.
class SignOverlayPulse : public engine::Component {
public:
    float speed = 2.0f;
    float amount = 0.05f;
    engine::Vector3 baseScale;

    void Awake() override;
    void Update() override;
};

}  // namespace tessera
