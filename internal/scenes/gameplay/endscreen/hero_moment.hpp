#pragma once

// The overview's run highlight, chosen from the run's figures alone.

#include <cstdint>
#include <span>
#include <string_view>

#include "internal/scenes/gameplay/parts/end_rows.hpp"

namespace hw::gameplay {

// The overview's run highlight: the top tower, a clean core, the kills,
// the wave held or the tally; only the chosen kind's field is set.
inline constexpr uint8_t heroMomentTower = 1, heroMomentCleanCore = 2, heroMomentKills = 3, heroMomentWave = 4,
                         heroMomentScore = 5;
struct endScreenHeroMoment {
    uint8_t Kind = 0;
    endTowerResult Tower;
    int64_t CoreZizidues = 0, EnemiesKilled = 0, WaveNumber = 0, Score = 0;
    bool Victory = false;
};
// The wave kind's headline: "LINE HELD" only for a won run; a lost one
// reads as the wave it reached.
std::string_view endScreenHeroWaveHeadline(const endScreenHeroMoment& m);

// Whether a tower ranks above the best so far: damage, kills, DPS,
// standing over sold, level, then the smaller identifiers and mode.
bool betterEndScreenHeroTower(const endTowerResult& candidate, const endTowerResult& best);
endScreenHeroMoment selectEndScreenHeroMoment(std::span<const endTowerResult> rows, bool victory, int64_t coreZizidues,
                                              int64_t enemiesKilled, int64_t waveNumber, int64_t score);
// The defence profile's counts and which of its cells are shown. Before the
// figures are final, a zero total is the sold and the standing towers, a zero
// upgraded count the standing ones at level 3, and the core's losses are the
// live ones. Empty (all zero, not valid) without towers, types or upgrades.
struct endScreenSnapshotCounts {
    int64_t towersPlaced = 0, towerTypes = 0, fullyUpgraded = 0, coreZizidues = 0;
    uint8_t hasTowersPlaced = 0, hasTowerTypes = 0, hasFullyUpgraded = 0, valid = 0;
};
struct World;
struct endScreenState;
endScreenSnapshotCounts endScreenOverviewSnapshot(const World& w, const endScreenState& e);

// The highlight's name: the display name, the definition's, the id, or "TOP TOWER".
std::string_view endScreenHeroTowerName(const endTowerResult& r);

}  // namespace hw::gameplay
