#pragma once

// A hit's damage: the encounter's running total always counts it (the end
// screen and the pause telemetry read it); the enemy's floating number shows
// it when numbers are on.

#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

inline void accumulateHitDamage(World& w, Enemy* e, bool crit, bool armored, data::Color color, double dealt) {
    AccumulateDamage(w, e, crit, armored, color, dealt);
}

}  // namespace hw::gameplay
