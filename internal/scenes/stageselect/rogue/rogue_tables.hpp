#pragma once

// The tables the hub's start-up fills for the ROGUE tab: the meta-upgrade
// categories, each with its accent colour and its indexes into the
// meta-upgrade catalogue in listing order, and the win-count labels.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "internal/draw/primitives.hpp"

namespace hw::stageselect {

struct rogueUpgradeCategory {
    std::string_view Label, ShortLabel, Description;
    shapes::RGBA Color;
    std::vector<size_t> Upgrades;  // indexes into rogue::AllUpgrades()
};

// ALL SYSTEMS (every upgrade), RUN SETUP, COMBAT, ECONOMY, SURVIVAL, LEGACY.
const std::array<rogueUpgradeCategory, 6>& rogueUpgradeCategories();
// "NEXT: 1 WIN", "NEXT: 2 WINS" .. "NEXT: 13 WINS"; index 0 empty.
const std::array<std::string, 14>& rogueNextWinLabels();

}  // namespace hw::stageselect
