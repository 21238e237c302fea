#pragma once

// The rail cannon's look as the simulation keeps it on the tower record: the
// fire and impact flashes, set when a shot leaves and lands and fading on
// the tick, and the trace between muzzle and hit.

#include "internal/geom/vec2.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay {

struct Tower;

// A flash fades at 5.7 per second; a step of 0 or less only clamps it to 0 … 1.
double advanceRailFireVFX(double v, double dt);
// Distance from a tower's centre to its muzzle.
double muzzleFlashOffset(const data::TowerDef& d);
// A "sniper" fired at the target point: its angle, the flash and the trace from the muzzle.
void triggerRailCannonFireVisual(Tower& t, geom::Vec2 target);
// A "sniper" projectile landed at the hit point: the trace ends there and the impact flashes.
void triggerRailCannonImpactVisual(Tower* source, geom::Vec2 hit);

}  // namespace hw::gameplay
