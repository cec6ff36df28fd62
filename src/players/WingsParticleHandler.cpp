/*
 * Puts the wings particles under the player's root; UpdateWings removes the previous instance
 * before deciding on a new one, so repeated calls keep at most one.
 */
#include "players/WingsParticleHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"
#include "players/PlayerManager.h"
#include "players/Players.h"

namespace tessera {

void WingsParticleHandler::Start() {
    UpdateWings();
}

void WingsParticleHandler::UpdateWings() {
    if (engine::GameObject* old = wingsParticleInstance.Get()) engine::Destroy(old);
    wingsParticleInstance.Reset();
    PlayerManager* local = Players::Local();
    engine::GameObject* root = playerRoot.Get();
    // SpawnPlayer fills slot 4 from items of type 7; with 0 there, the old particles are gone and
    // none replace them.
    if (local == nullptr || root == nullptr || local->clothes[4] == 0) return;
    engine::GameObject* particles =
        engine::Resources::Instantiate("Particles/WingsParticles", root->transform());
    if (particles == nullptr) return;
    particles->transform()->SetLocalPosition({0.0f, 0.5f, 0.0f});
    wingsParticleInstance = particles;
}

}  // namespace tessera
