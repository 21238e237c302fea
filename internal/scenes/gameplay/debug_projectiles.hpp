#pragma once

// The opt-in log of projectile anomalies, for hunting towers that aim but
// never fire: switched on by HALCYONWARDE_DEBUG_PROJECTILES.

#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay {

// At every entry: on when the variable is set to a non-empty value.
void armProjectileDiagnostics(shellStepRoom s);
// Once per simulation tick, right after the projectiles moved; dt is the
// tick's game time.
void debugMaybeLogProjectileAnomaly(shellStepRoom s, double dt);

}  // namespace hw::gameplay
