#pragma once

// Rules that outlive one run or decorate it: archetype mastery, tower
// mutations, the meta-upgrade catalogue with its prices, and the data shards
// a finished run pays.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "internal/data/random_source.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue {

struct MasteryMods {
    double DamageMult = 1, RangeMult = 1, FireRateMult = 1, CooldownMult = 1;
    int64_t BonusLives = 0, BonusCredits = 0, BonusShards = 0;

    // "+2% DMG  +3% RATE  +1 LIVES", or "None".
    std::string FormatBonusSummary() const;
    bool operator==(const MasteryMods&) const = default;
};

struct MasteryLevel {
    ArchetypeID Archetype;
    int64_t Level;
    std::string_view Name, Desc;
    MasteryMods Mods;
};

inline constexpr int64_t maxMasteryLevel = 10;
// The level of a mastery experience total: thresholds 50 × l² for l = 1..10.
int64_t MasteryLevelForXP(int64_t xp);
MasteryMods GetMasteryMods(ArchetypeID a, int64_t level);
// The archetype's ten rows (OVERTURE's outside 0..4).
std::span<const MasteryLevel> MasteryLevels(ArchetypeID a);

struct TowerMutation {
    int64_t Type = 0;
    std::string Name;
    std::string Desc;
    bool operator==(const TowerMutation&) const = default;
};

std::span<const TowerMutation> AllMutations();
// Three slots: the tower's missing mutations, shuffled, then empty slots.
std::array<TowerMutation, 3> GenerateMutationDraft(data::RandomSource& rng, std::string_view towerID,
                                                   std::span<const AppliedMutation> applied);

struct RogueUpgrade {
    std::string_view ID, Name, Desc;
    int64_t MaxLevel;
    int64_t BaseCost;
    double CostGrowth;
};

// The shop's catalogue, in listing order.
std::span<const RogueUpgrade> AllUpgrades();
const RogueUpgrade* FindUpgrade(std::string_view id);
// The price of the next level; 0 at or above the maximum.
int64_t UpgradeCost(const RogueUpgrade& u, int64_t currentLevel);
// A bought level as a profile holds it, clamped to 0..the upgrade's maximum
// (0 for an unknown ID or no profile).
int64_t ClampedUpgradeLevel(const std::unordered_map<std::string, int64_t>* levels, std::string_view id);
// The same for one level already read.
int64_t ClampedUpgradeLevel(std::string_view id, int64_t level);

// The ascension levels whose first unlock is announced.
struct AscensionMilestone {
    int64_t Level;
    std::string_view Name, Desc;
};
inline constexpr std::array<AscensionMilestone, 4> ascensionMilestones = {{
    {5, "WARDEN PROTOCOL", "Enemy armor thickens. Income tightens further."},
    {10, "SENTINEL PROTOCOL", "Enemies gain shields. Tower costs rise."},
    {15, "OVERLORD PROTOCOL", "Bosses gain bonus HP. All penalties intensify."},
    {20, "ARCHITECT PROTOCOL", "Maximum difficulty. Maximum shards."},
}};

int64_t CalculateShards(int64_t score, int64_t act, bool victory, int64_t shardBonusLevel, int64_t ascensionLevel);

}  // namespace hw::rogue
