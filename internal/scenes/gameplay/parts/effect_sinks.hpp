#pragma once

// What shows the combat's particles and warp impulses: the host's particle
// system for the encounter, the preview's own for the hub. The simulation
// only posts records; the visual outlet hands them to these. Without a sink
// nothing is shown.

#include <cstdint>

#include "internal/data/ids.hpp"
#include "internal/scenes/gameplay/world/kinds.hpp"

namespace hw::gameplay {

// The particle bursts the enemy side shows.
class enemyEffectSink {
public:
    virtual ~enemyEffectSink() = default;
    virtual void SpawnExplosion(double x, double y, int64_t particles, data::Color color) = 0;
};

// What the tower side shows: particles and the warp grid. Floating damage is
// the presentation's own (the outlet's numbers).
class towerEffectSink {
public:
    virtual ~towerEffectSink() = default;
    virtual void SpawnExplosion(double x, double y, int64_t particles, data::Color color) = 0;
    virtual void SpawnMuzzleFlash(muzzleFlash kind, double x, double y, double angle, data::Color color) = 0;
    virtual void SpawnImpact(double x, double y, data::Color color) = 0;
    virtual void SpawnTrail(double x, double y, double vx, double vy, data::Color color) = 0;
    virtual void ApplyImpulse(double x, double y, double strength, double radius) = 0;
};

// The two sides' sinks the outlet drains the posted particles into.
struct combatEffectSinks {
    towerEffectSink* towers = nullptr;
    enemyEffectSink* enemies = nullptr;
};

}  // namespace hw::gameplay
