#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace tessera {

// The local player's object as far as the world needs it (doors, reach
// markers, the placement grid, setPosition). Player spawning sets it; it reads
// as null while no local player exists or after its object was destroyed.
class LocalPlayer {
public:
    static engine::GameObject* Get() { return object_.Get(); }
    static engine::Transform* GetTransform() {
        engine::GameObject* go = object_.Get();
        return go ? go->transform() : nullptr;
    }
    static void Set(engine::GameObject* player) { object_ = player; }
    static void Clear() { object_.Reset(); }

private:
    static inline engine::Ref<engine::GameObject> object_;
};

}  // namespace tessera
