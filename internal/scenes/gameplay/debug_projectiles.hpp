#pragma once

// The opt-in log of projectile anomalies, for hunting towers that aim but
// never fire: switched on by HALCYONWARDE_DEBUG_PROJECTILES.

namespace hw::gameplay {
struct projectileDiagnostics;
struct sceneShellState;
struct sceneWaveDirector;
struct World;
}  // namespace hw::gameplay

namespace hw::gameplay {

// At every entry: on when the variable is set to a non-empty value.
void armProjectileDiagnostics(projectileDiagnostics& d);
// Once per simulation tick, right after the projectiles moved; dt is the
// tick's game time. The shell's state holds the log's records.
void debugMaybeLogProjectileAnomaly(sceneShellState& shell, const World& w, const sceneWaveDirector& waves, double dt);

}  // namespace hw::gameplay
