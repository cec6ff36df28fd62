#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace tessera {

// A visual effect attached to a player while the player wears `itemID`.
struct ItemEffect {
    int itemID = 0;
    // Builds a fresh effect object under the given parent.
    std::function<engine::GameObject*(engine::Transform*)> effectTemplate;
    engine::Vector3 offset;
    std::string sortingLayerName = "Default";
    int sortingOrder = 1;
};

// The scene's list of worn-item effects, looked up by item id.
class ItemEffectDatabase : public engine::Component {
public:
    static inline ItemEffectDatabase* instance = nullptr;

    // Empty slots are allowed and skipped.
    std::vector<std::optional<ItemEffect>> effectsList;
    std::unordered_map<int, ItemEffect> effectsDict;

    ItemEffectDatabase() = default;
    explicit ItemEffectDatabase(std::vector<std::optional<ItemEffect>> list) : effectsList(std::move(list)) {}

    void Awake() override;
    void OnDestroy() override;

    // Rebuilds effectsDict from effectsList; the first entry for an item wins.
    void BuildDictionary();
    const ItemEffect* GetEffect(int itemID) const;
};

}  // namespace tessera
