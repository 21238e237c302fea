#pragma once

// Floating damage numbers: spawned at a hit, they drift up and retire after
// their lifetime. Their jitter comes from a visual generator, never the
// simulation's, so numbers never change the course of play.

namespace hw::gameplay {

class Rand;
struct World;

inline constexpr double damageNumberLife = 0.8, criticalDamageNumberLife = 1.2;

// One number at (x, y); nothing when the live limit or the pool refuses.
void spawnDamageNumber(World& w, Rand& visual, bool crit, bool armored, double x, double y, double amount);
// Ages, moves and retires the live numbers, keeping the order of the rest.
void updateDamageNumbers(World& w, double dt);

}  // namespace hw::gameplay
