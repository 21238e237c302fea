#pragma once

// Synergy formation over a World: the rebuild, the effects of one formed
// synergy on one tower, and the storage the rebuild reuses.

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/capacity.hpp"

namespace hw::data {
struct SynergyDef;
}

namespace hw::gameplay {

struct World;
struct Tower;

// Clears every formed synergy and forms them all again from the towers, in
// tower list order; then recalculates every tower's stats.
void recalculateSynergies(World& s);
// Applies every effect entry of the definition for the tower's type, at strength x.
void applySynergyEffects(Tower& t, const data::SynergyDef& def, double x);
// The multiplier of every definition's radius: the mastery perk's, else 1.
double authoritativeSynergyRadiusMult(const World& s);
double synergyDistanceSquared(geom::Vec2 a, geom::Vec2 b);
// Sizes the records, arena, buckets and scratch from the plan before play.
void prepareSynergyCapacity(World& s, const EncounterCapacityPlan& plan);
// Sizes the capacity plan's synergy storage from the content table (once, at start-up).
void installSynergyCapacityFigures();

}  // namespace hw::gameplay
