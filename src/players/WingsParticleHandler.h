#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace tessera {

// The local player's wings particles: attached once, when the handler first
// becomes active, if the local player then wears wings.
class WingsParticleHandler : public engine::Component {
public:
    engine::Ref<engine::GameObject> playerRoot;
    engine::Ref<engine::GameObject> wingsParticleInstance;

    void Start() override;
    void UpdateWings();
};

}  // namespace tessera
