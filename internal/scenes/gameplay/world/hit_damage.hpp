#pragma once

// A hit's damage: the encounter's running total always counts it (the end
// screen and the pause telemetry read it); the enemy's floating number shows
// it when numbers are on.

#include <atomic>
#include <cmath>

#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

inline void accumulateHitDamage(World& w, Enemy* e, bool crit, bool armored, data::Color color, double dealt) {
    AccumulateDamage(w, e, crit, armored, color, dealt);
}

// The same for a step on the game thread that runs hundreds of hits in a
// row. With no parallel pass open nothing else adds to the total meanwhile,
// so a plain read and write sums exactly as the atomic add does, without its
// locked instruction: that one waits for every load before it, and so for
// the misses a sweep has asked for ahead.
inline void accumulateHitDamageInOrder(World& w, Enemy* e, bool crit, bool armored, data::Color color, double dealt) {
    if (w.workers.pool.passOpen()) return AccumulateDamage(w, e, crit, armored, color, dealt);
    if (dealt > 0 && std::isfinite(dealt))
        w.totalDamageDealt.store(w.totalDamageDealt.load(std::memory_order_relaxed) + dealt, std::memory_order_relaxed);
    accumulateDamageNumber(w, e, crit, armored, color, dealt);
}

}  // namespace hw::gameplay
