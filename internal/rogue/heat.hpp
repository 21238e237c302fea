#pragma once

// Heat: the run's rising pressure, 0..30, with the modifiers it gives the
// next encounters and the gain after each victory.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/rogue/map.hpp"
#include "internal/rogue/run_state.hpp"

namespace hw::rogue {

struct HeatMods {
    int64_t Level = 0;
    int64_t Tier = 0;
    double EnemyHPMult = 1;
    double EnemySpeedMult = 1;
    double WaveDifficultyBonus = 0;
    double ScoreMult = 1;
    double ShardMult = 1;
    bool operator==(const HeatMods&) const = default;
};

int64_t HeatTier(int64_t level);
std::string_view HeatTierName(int64_t tier);
HeatMods GetHeatMods(int64_t level);
std::string HeatImpactSummary(int64_t level);
std::string HeatShortStatus(int64_t level);
int64_t HeatBuildPressure(const RunState* run);

struct HeatGain {
    int64_t Gain = 0;
    std::vector<std::string> Reasons;
};
HeatGain HeatGainBreakdown(const RunState* run, const Node* node, const EncounterResult* result, int64_t livesBefore);

}  // namespace hw::rogue
