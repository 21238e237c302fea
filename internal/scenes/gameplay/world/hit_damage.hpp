#pragma once

// A hit's damage: the encounter's running total always counts it (the end
// screen and the pause telemetry read it); the floating numbers show it
// only when an effects sink is installed.

#include <cmath>

#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

inline void accumulateHitDamage(World& w, const Enemy* e, bool crit, bool armored, data::Color color, double dealt) {
    if (dealt > 0 && std::isfinite(dealt)) w.totalDamageDealt.fetch_add(dealt, std::memory_order_relaxed);
    if (w.towerSide.effects != nullptr) w.towerSide.effects->AccumulateDamage(e, crit, armored, color, dealt);
}

}  // namespace hw::gameplay
