#pragma once

// Read-only tables the package builds once at start-up, after the content
// tables, so drawing and play never format these strings at run time.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/scenes/gameplay/world/content.hpp"

namespace hw::gameplay {

struct startupTables {
    std::map<std::string, std::array<std::string, 3>, std::less<>> crescendoHealBarkKeys;
    std::vector<std::string> plusCounts;
    std::array<std::string, 31> heatLabels;
    std::array<std::string, 31> heatLabelsWithBand;
    std::unordered_map<data::EnemyID, std::string, data::IDHash, data::IDEqual> rosterCounterTexts;
    std::unordered_map<data::EnemyID, std::string, data::IDHash, data::IDEqual> lowerEnemyNames;
    std::vector<std::string> stageLabels;
    std::vector<std::string> mazeLabels;
    std::map<std::pair<std::string, int>, std::string> starredTowerNames;
    std::string zeroDigest;
    std::array<std::string, 101> percentLabels;
    std::unordered_map<data::EnemyID, int, data::IDHash, data::IDEqual> threatRosterOrder;
    std::array<data::Color, 16> equalizerBarColors{};
    synergyCapacityFigures synergyFigures;  // what the capacity plan sizes the synergy records for
};

// The threat roster's fixed order of enemy kinds.
extern const std::array<const char*, 16> threatRosterKinds;

// The figures the capacity plan sizes the synergy storage by, counted from the content table.
synergyCapacityFigures synergyTableCapacityFigures();

// Builds the tables once; later calls do nothing. Needs data::Init first.
void InitPackage();
const startupTables& tables();

}  // namespace hw::gameplay
