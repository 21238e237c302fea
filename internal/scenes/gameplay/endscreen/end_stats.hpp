#pragma once

// The end screen's figures: the sold towers' rows, the per-type and
// per-tower results, the core's losses, and the lifetime statistics.

#include <span>
#include <string_view>
#include <vector>

#include "internal/scenes/gameplay/endscreen/hero_moment.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"

namespace hw::gameplay {

double elapsedSeconds(endOfLevelRoomView s);
void refreshSoldTowerSnapshots(endOfLevelRoom s);
void accumulateSoldTowerStats(endOfLevelRoom s, Tower* t);
void groupEndTowerResults(endOfLevelRoom s);
std::span<const endTowerResult> endTowerResultsForType(endOfLevelRoom s, std::string_view towerID);
void fillTowerTypeStats(endOfLevelRoomView s, std::vector<TowerTypeStats>& out, bool withSold);
const std::vector<TowerTypeStats>& getTowerStatsByType(endOfLevelRoom s);
void computeZiziduStats(endOfLevelRoomView s, std::vector<ziziduStat>& out);
void finalizeStats(endOfLevelRoom s);
// The overview's run highlight, from the final tower results; with none kept
// yet while towers stand or were sold, they are built and kept first.
endScreenHeroMoment currentEndScreenHeroMoment(endOfLevelRoom s);
void recordLifetimeStats(endOfLevelRoom s, bool victory);

}  // namespace hw::gameplay
