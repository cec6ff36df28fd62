#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace tessera {

// Faint markers on the empty foreground tiles around the local player, shown
// while a placeable item is selected.
class PutGridManager : public engine::Component {
public:
    struct Grid {
        engine::Ref<engine::GameObject> grid;
        int offsetX = 0;
        int offsetY = 0;
    };

    static inline PutGridManager* instance = nullptr;

    std::shared_ptr<engine::Sprite> putIndicatorTexture;
    // The markers' parent; when unset, the markers go under this object.
    engine::Ref<engine::Transform> gridsContainer;
    std::vector<Grid> grids;
    bool isGridOn = false;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void CreateGrid(int radius);
    void SetGridOn();
    void SetGridOff();
    // Destroys every marker and empties the list (leaving a world).
    void DestroyGrid();

private:
    void Place(Grid& marker, engine::Transform* player) const;
};

}  // namespace tessera
