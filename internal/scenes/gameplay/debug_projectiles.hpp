#pragma once

// The opt-in log of projectile anomalies, for hunting towers that aim but
// never fire: switched on by HALCYONWARDE_DEBUG_PROJECTILES.

namespace hw::gameplay {

class Scene;

// At every entry: on when the variable is set to a non-empty value.
void armProjectileDiagnostics(Scene& s);
// Once per simulation tick, right after the projectiles moved; dt is the
// tick's game time.
void debugMaybeLogProjectileAnomaly(Scene& s, double dt);

}  // namespace hw::gameplay
