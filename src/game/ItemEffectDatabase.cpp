/*
 * Keeps one live database, indexes its scene list by item id on waking and hands out pointers to
 * the indexed copies; a later duplicate destroys its own object instead.
 */
#include "game/ItemEffectDatabase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"

namespace tessera {

void ItemEffectDatabase::Awake() {
    if (instance != nullptr && instance != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    BuildDictionary();
}

void ItemEffectDatabase::OnDestroy() {
    engine::ReleaseInstance(instance, this);
}

void ItemEffectDatabase::BuildDictionary() {
    effectsDict.clear();
    for (const auto& entry : effectsList) {
        if (!entry) continue;
        effectsDict.try_emplace(entry->itemID, *entry);
    }
}

// The pointer leads into effectsDict, so the clear in BuildDictionary makes it dangle.
const ItemEffect* ItemEffectDatabase::GetEffect(int itemID) const {
    const auto it = effectsDict.find(itemID);
    return it == effectsDict.end() ? nullptr : &it->second;
}

}  // namespace tessera
