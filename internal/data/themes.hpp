#pragma once

// The level themes and the factions each allows.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/factions.hpp"
#include "internal/data/ids.hpp"

namespace hw::data {

using LevelThemeID = int64_t;

struct LevelThemeDef {
    LevelThemeID ID = 0;
    std::string Name;
    std::vector<FactionID> AllowedFactions;
    int64_t MaxFactionMix = 1;
    std::vector<std::vector<EnemyID>> SignatureGroups;
};

const std::map<LevelThemeID, LevelThemeDef>& LevelThemes();

// The theme of a generated level from 16 to 75; a fresh value on each call.
LevelThemeDef LevelThemeForLevel(int64_t level);
LevelThemeDef mostlyAirThemeForLevel(int64_t level);

bool themeAllowsFaction(const LevelThemeDef& theme, FactionID faction);
bool themeAllowsEnemy(int64_t level, std::string_view enemy, const LevelThemeDef& theme);
bool factionHasThemeWaveRoster(int64_t level, FactionID faction, const LevelThemeDef& theme);
std::vector<FactionID> themedAvailableFactions(int64_t level, const LevelThemeDef& theme);
std::vector<EnemyID> themedEnemyPool(int64_t level, const LevelThemeDef& theme);
std::vector<EnemyID> themeSupportChoices(int64_t level, const LevelThemeDef& theme);
std::vector<EnemyID> themedSupportPair(int64_t level, int64_t wave, const LevelThemeDef& theme);

}  // namespace hw::data
