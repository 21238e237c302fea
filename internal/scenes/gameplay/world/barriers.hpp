#pragma once

// Whether some listed enemy may be a barrier to the enemies' movement ahead
// of the walk (enemySideState::barriersMayStand): what may make one, and the
// World told so.

#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

// The enemy is, or may become before it leaves the list, a barrier: leaving
// aside deaths that reach others by the hooks, which the movement asks for
// each tick.
inline bool mayBar(const Enemy& e) {
    const data::EnemyDef* def = e.Def;
    if (def == nullptr) return true;
    return def->IsBoss || e.Kind == enemyKind::bossDreadswarm || e.Kind == enemyKind::bossHelix7 || e.IsPortal ||
           e.IsDecoy || (def->IsFlying && def->FlightPattern >= data::FlightPattern::Dart) || e.ResonanceStacks > 0 ||
           e.ResonanceSource != nullptr;
}

inline void noteEnemyMayBar(World& s, const Enemy& e) {
    if (!s.enemySide.barriersMayStand && mayBar(e)) s.enemySide.barriersMayStand = true;
}

inline void noteBarriersMayStand(World& s) { s.enemySide.barriersMayStand = true; }

}  // namespace hw::gameplay
