/*
 * Turns a run's heat level into a tier, stat modifiers and display texts, and works out how much
 * heat a won encounter adds. Levels are clamped to 0..heatCap on the way in, so out-of-range input
 * acts like the nearest bound. Nothing here changes the run: the gain is returned with its reasons
 * for the caller to apply.
 */
#include "internal/rogue/heat.hpp"

#include <algorithm>

#include "internal/core/format.hpp"
#include "internal/rogue/directives.hpp"

namespace hw::rogue {

// Five levels make a tier and only level 0 is tier 0: levels 1 to 5 give 1, level 6 gives 2.
int64_t HeatTier(int64_t level) {
    level = std::clamp<int64_t>(level, 0, heatCap);
    return level == 0 ? 0 : (level - 1) / 5 + 1;
}

std::string_view HeatTierName(int64_t tier) {
    static constexpr std::string_view names[7] = {"COOL", "WARM", "RISING", "HOT", "CRITICAL", "MELTDOWN", "REDLINE"};
    return names[std::clamp<int64_t>(tier, 0, 6)];
}

HeatMods GetHeatMods(int64_t level) {
    const int64_t L = std::clamp<int64_t>(level, 0, heatCap);
    const double l = double(L);
    // Filled by position, so the order must follow the members of HeatMods. Level 10 gives factors
    // of 1.25, 1.06, 0.025, 1.1 and 1.06.
    return {L, HeatTier(L), 1 + 0.025 * l, 1 + 0.006 * l, 0.0025 * l, 1 + 0.01 * l, 1 + 0.006 * l};
}

std::string HeatImpactSummary(int64_t level) {
    HeatMods m = GetHeatMods(level);
    return Sprintf("+%.1f%% enemy HP, +%.1f%% speed, +%.1f%% score, +%.1f%% shards", (m.EnemyHPMult - 1) * 100,
                   (m.EnemySpeedMult - 1) * 100, (m.ScoreMult - 1) * 100, (m.ShardMult - 1) * 100);
}

std::string HeatShortStatus(int64_t level) {
    HeatMods m = GetHeatMods(level);
    return Sprintf("HEAT %d/%d // %s", m.Level, heatCap, HeatTierName(m.Tier));
}

// Scores how strong the build is, from 0 to 6. Five relics, 12 cards, one mutation, 5 skills, 4
// towers and 600 credits make 10 + 12 + 3 + 2 + 1 + 2 = 30, and 30 / 7 gives 4, as every division
// drops its remainder.
int64_t HeatBuildPressure(const RunState* run) {
    if (!run) return 0;
    int64_t skills = 0;
    for (const auto& [tower, list] : run->Skills) skills += int64_t(list.size());
    int64_t towers = int64_t(run->Towers.size());
    int64_t sum = 2 * int64_t(run->Relics.size()) + int64_t(run->Cards.size()) + 3 * int64_t(run->Mutations.size()) +
                  skills / 2 + std::max<int64_t>(towers - 3, 0) + (run->Currency > 250 ? run->Currency / 250 : 0);
    return std::min<int64_t>(sum / 7, 6);
}

// Without a victory, a result or a node the gain is 0 with no reasons.
HeatGain HeatGainBreakdown(const RunState* run, const Node* node, const EncounterResult* result, int64_t livesBefore) {
    HeatGain g;
    if (!result || !result->Victory || !node) return g;
    g.Reasons.emplace_back("+1 victory");
    int64_t gain = 1;
    if (node->Type == NodeType::ELITE) {
        g.Reasons.emplace_back("+1 elite");
        gain = 2;
        if (node->EliteDirective)
            if (const EliteDirective* d = FindEliteDirective(node->EliteDirective->ID); d && d->HeatBonus > 0) {
                g.Reasons.push_back(Sprintf("+%d elite directive", d->HeatBonus));
                gain = 2 + d->HeatBonus;
            }
    } else if (node->Type == NodeType::BOSS) {
        g.Reasons.emplace_back("+2 boss");
        gain = 3;
    }
    int64_t lost = livesBefore - result->LivesRemaining;
    // Ending with more lives than before also counts as a clean clear.
    if (lost <= 0) {
        g.Reasons.emplace_back("+1 clean clear");
        gain += 1;
    } else if (lost >= 8) {
        g.Reasons.emplace_back("-2 heavy core damage");
        gain -= 2;
    } else if (lost >= 4) {
        g.Reasons.emplace_back("-1 core damage");
        gain -= 1;
    }
    // Helps heat catch up with a strong build; from tier 6 on it cannot apply, since the pressure
    // stops at 6.
    if (run && HeatTier(run->Heat) < HeatBuildPressure(run)) {
        g.Reasons.emplace_back("+1 build pressure");
        gain += 1;
    }
    // An ordinary win with 8 lives lost sums to 1 - 2 = -1 and is held at 0, though both reasons
    // stay listed.
    g.Gain = std::max<int64_t>(gain, 0);
    return g;
}

}  // namespace hw::rogue
