/*
 * Sets up what the world needs outside the screens: the world flow, crack sprites, placing grid,
 * world model, background, sign tool tip and camera. The grid and the world model are reused when
 * they exist, but the last three are created on each call, so a second call would duplicate them.
 */
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "game/GameManager.h"
#include "scene/Screens.h"
#include "world/CameraManager.h"
#include "world/ParallaxBackground.h"
#include "world/PutGridManager.h"
#include "world/SignToolTip.h"
#include "world/WorldFlow.h"
#include "world/WorldManager.h"

namespace tessera::scene {

void BuildWorldObjects(GameManager& game) {
    WorldFlow::Install();
    // The four crack stages, lightest first, laid over damaged tiles.
    game.breakingAnimationSprites.clear();
    // File numbers start at 1 and the list at 0, so "Crack 1" is entry 0. Clearing first keeps the
    // list at four entries if this runs again.
    for (int i = 1; i <= 4; ++i) {
        game.breakingAnimationSprites.push_back(
            engine::Resources::LoadSprite("Images/Textures/Crack " + std::to_string(i)));
    }
    auto* grid = game.GetComponent<PutGridManager>();
    if (grid == nullptr) grid = game.gameObject()->AddComponent<PutGridManager>();
    grid->putIndicatorTexture = engine::Resources::LoadSprite("Images/UI/put_marker");
    if (WorldManager::instance == nullptr)
        engine::GameObject::Create("WorldManager")->AddComponent<WorldManager>();
    engine::GameObject::Create("Background")->AddComponent<ParallaxBackground>();
    auto* reach = engine::GameObject::Create("SignToolTip")->AddComponent<SignToolTip>();
    reach->toolSprite = engine::Resources::LoadSprite("Images/UI/wrench_marker");
    engine::GameObject::Create("CameraManager")->AddComponent<CameraManager>();
}

}  // namespace tessera::scene
