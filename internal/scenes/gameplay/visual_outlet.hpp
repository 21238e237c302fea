#pragma once

// Where the World's posted visuals go on screen: the rings, arcs and flashes
// into its pools, the particles and warp impulses to the effects installed
// on its tower and enemy sides. They share one visual generator with what the
// shell shows itself, so everything goes through the World's buffer and is
// taken in the order posted, before the particles advance and before a frame
// is drawn.

#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/combat_visuals.hpp"

namespace hw::gameplay {

struct World;

// One particle record through the side's effects; nothing without them, and
// nothing for the pools' kinds.
void showCombatParticle(World& w, const combatVisual& v);
// Takes every posted record in order: rings and arcs into the World's pools,
// flashes into the presentation's, particles to the effects.
void showCombatVisuals(World& w, explosionPool& flashes);

}  // namespace hw::gameplay
