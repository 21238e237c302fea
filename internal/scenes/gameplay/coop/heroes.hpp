#pragma once

// What a seat's Command Suite does on the field: its hero's relay rates, the
// suite's progress for the upgrade panel, its link techniques and the hero
// systems a handoff sets off.

#include <cstdint>
#include <string_view>

#include "internal/scenes/gameplay/coop/room.hpp"

namespace hw::gameplay {

// A hero tower set up in the co-op mode takes its owner suite's output and
// uptime rates when the suite's hero is this tower; any other keeps 1.
void applyCoopHeroRelay(coopRoom room, Tower& t);

struct coopSuiteProgress {
    int64_t rank = 0;
    int64_t claimedXP = 0;
    bool found = false;
};
// The owner suite's rank and XP for its own hero tower in the co-op mode.
coopSuiteProgress coopSuiteProgressForTower(coopRoom room, const Tower& t);

// A linked tower's technique from its owner's suite, before the links' cap:
// "overture_passing_tone" speeds a Pulse or Drone, else
// "adagio_cold_conduction" widens its range. `linked`: the tower is an
// endpoint of a link of this recalculation.
void applyCoopCommandLinkTechnique(const sceneCoop& c, Tower& t, bool linked);

// After a counted handoff, each seat's hero in turn: an Overture with the
// orbit relay launches one, an Adagio with the shared permafrost refreshes
// its oldest frost when the partner set up a kind-2 control.
void applyCoopHandoffHeroSystems(coopRoom room, int64_t setupSeat, int64_t finishSeat, coop::CoopSetupKind kind);

}  // namespace hw::gameplay
