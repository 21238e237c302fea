#pragma once

// The towers' figures frozen at the end, for the end screen and the roguelike.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "internal/scenes/gameplay/parts/end_rows.hpp"

namespace hw::data {
struct EnemyDef;
}

namespace hw::gameplay {

struct Tower;
struct towerStatsSource;
struct sceneShellState;

// A standing tower's figures frozen at the end; kept sorted by instance.
struct finalTowerStat {
    uint32_t InstanceID = 0;
    double Damage = 0;
    int64_t Kills = 0;
};

// Everything the end-of-level screen keeps: the settling timers, the frozen
// figures, the rows of every tab, the text cache and the tab state. Lists
// and tables are sized before play and keep their storage across encounters.
struct endScreenState {
    double victoryDelayTimer = 0;
    int64_t victoryStableCount = 0;
    double defeatDelayTimer = 0;
    bool statsFinalized = false;
    // The one-time settling (figures, replay, hero experience, lifetime
    // statistics, rewards) ran for this encounter.
    bool settled = false;
    // Which settling that was: a co-op victory withdrawn may end in defeat,
    // which is settled then, without counting again what the victory counted.
    bool settledDefeat = false;
    double victoryAngle = 0;
    int64_t finalEnemiesKilled = 0;
    double finalDamageDealt = 0;
    int64_t finalScore = 0;
    std::vector<finalTowerStat> finalTowerStats;
    perTowerType<int64_t> finalTowerCounts;
    int64_t finalTotalTowers = 0;
    int64_t finalFullyUpgraded = 0;
    std::vector<TowerTypeStats> finalTowerTypeStats;
    std::vector<TowerTypeStats> finalTimelineTypeStats;
    perTowerType<int64_t> soldTowerCounts;
    perTowerType<double> soldTowerDamage;
    perTowerType<int64_t> soldTowerKills;
    int64_t soldTotalTowers = 0;
    int64_t soldFullyUpgraded = 0;
    std::vector<towerStatsSource*> soldTowerSources;
    std::vector<endTowerResult> soldTowerResults;
    std::vector<endTowerResult> finalTowerResults;
    // finalTowerResults grouped by type in the fixed tower order; the span of
    // each type (first, count) by its order index.
    std::vector<endTowerResult> finalTowerResultsByType;
    std::vector<std::pair<int32_t, int32_t>> finalTowerResultSpans;
    bool resultsGrouped = false;
    std::vector<coreZizidu> finalCoreZizidues;
    std::vector<ziziduStat> finalZiziduByType;
    std::vector<ziziduStat> finalZiziduStats;
    std::vector<endSynergyProgress> finalSynergyProgress;
    // The damage timeline: series in order of creation, their index + 1 by
    // type, the instances already placed (a bit per instance id), the
    // sampling's per-type scratch.
    std::vector<endScreenTimelineSeries> timelineSeries;
    perTowerType<int32_t> timelineSeriesByType;
    std::vector<uint64_t> timelinePlacementSeen;
    perTowerType<double> timelineDamageScratch;
    perTowerType<int64_t> timelineCountScratch;
    bool timelineInitialized = false;
    std::vector<Tower*> sortedTowers;
    bool hasTextCache = false;
    std::map<std::string, std::string, std::less<>> cachedText;
    std::vector<std::string> tsPrefixes, bsPrefixes, twPrefixes, bwPrefixes, syPrefixes;
    // The next level's enemy types for the preview's icons, built with the cache.
    std::vector<const data::EnemyDef*> previewEnemies;
    std::array<endScreenAction, 3> actionBuf{};
    uint64_t coopAbandonConfirmUntil = 0;
    endScreenTabbedState tabs;
    double seedCopiedTimer = 0;
    double ariaRevealTimer = 0;
    bool tutorialMarked = false;
};

// The end of the level's records: the end screen, its figures and the rewards.
struct sceneEndOfLevelState {
    endScreenState endScreen;
    int64_t crystalsAwarded = 0;
    bool rewardGiven = false;
    int64_t starsAwarded = 0;
    std::chrono::nanoseconds levelElapsedTime{0};
    std::chrono::steady_clock::time_point levelStartTime;
    std::string victoryQuote;  // the companion's closing words after the last level
    std::vector<std::string> victoryQuoteWords;  // the last level's quote split at white space
    uint64_t stageReentries = 0;  // retry and next re-enter in place; the host re-prepares on a change
    // The timeline's flat stores: 720 samples and G placements per tower type.
    std::vector<endScreenTimelineSample> timelineSampleArena;
    std::vector<endScreenTimelinePlacement> timelinePlacementArena;
    size_t timelinePlacementSlots = 0;  // G
    // The end screen's tower breakdown.
    bool showTowerBreakdown = false, breakdownDragging = false;
    double breakdownDragDistance = 0;
};

// Won, or winning: the victory holds while its settling delay runs.
bool endScreenVictory(const sceneShellState& shell, const sceneEndOfLevelState& end);

}  // namespace hw::gameplay
