#pragma once

#include "engine/core/Vector2.h"

namespace tessera::effects {

// The local player's own effects: each plays at once and sends its message,
// which the server passes on to the other players of the world.
// A worn weapon's effect for a punch or placement from `from` at the tile centre `to`.
void PlayWeapon(int itemID, engine::Vector2 from, engine::Vector2 to);
// A worn aura's moving (`moving`) or standing form at one point (or two, for wings).
void PlayAura(int itemID, bool moving, engine::Vector2 first, engine::Vector2 second);

}  // namespace tessera::effects
