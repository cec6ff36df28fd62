#pragma once

#include <optional>
#include <vector>

#include "game/ItemEffectDatabase.h"

namespace tessera::scene {

// The particle effects that worn items carry on their player: sparkles, dust,
// embers. Items whose effects every client plays from messages (the auras and
// weapons) are not among them.
std::vector<std::optional<ItemEffect>> ItemEffectList();

// The effect table of worn items, once per scene.
void BuildItemEffects();

}  // namespace tessera::scene
