#pragma once

// The difficulty and run modifiers the encounter and the hub read.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::data {

// A named set of multipliers on enemies, towers and the economy.
// TowerFireRateMult 0 means that the row sets no fire rate.
struct Modifier {
    std::string ID;
    std::string Name;
    std::string Description;
    double EnemyHealthMult = 1;
    double EnemySpeedMult = 1;
    double EnemyDamageMult = 1;
    double TowerDamageMult = 1;
    double TowerRangeMult = 1;
    double TowerCostMult = 1;
    double TowerFireRateMult = 0;
    double CurrencyMult = 1;
    double StartingLivesMult = 1;

    bool operator==(const Modifier&) const = default;
};

// The neutral record: every multiplier 1, no fire rate.
Modifier NeutralModifier();

enum class DifficultyTier : int64_t { Easy = 0, Normal = 1, Hard = 2, Extreme = 3 };

std::string_view Name(DifficultyTier t);
// The tier's display colour (a free function: `Color` names the colour type).
data::Color TierColor(DifficultyTier t);
double CrystalMult(DifficultyTier t);
std::vector<DifficultyTier> AllDifficultyTiers();

// The key of a level's per-difficulty records: level * 4 + tier.
int64_t DiffKey(int64_t level, DifficultyTier tier);

// The tier's modifier row; NORMAL for any value outside 0 to 3.
Modifier DifficultyModifier(DifficultyTier t);

// The product of the list, under the ID "combined".
Modifier CombineModifiers(const std::vector<Modifier>& mods);

// The twelve rows the daily trial draws from.
const std::vector<Modifier>& dailyModifierPool();

struct DailyTrialConfig {
    int64_t Seed = 0;
    int64_t Level = 0;
    std::vector<Modifier> Modifiers;
    std::string Date;  // "2025-03-07"
};

// The trial of the calendar day of `date` (year, month and day in its own
// time zone; only tm_year, tm_mon and tm_mday are read).
DailyTrialConfig GetDailyTrialConfigForDate(const std::tm& date);
// The trial of today in local time.
DailyTrialConfig GetDailyTrialConfig();

}  // namespace hw::data
