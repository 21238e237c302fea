#pragma once

// The mastery perks bought with mastery stars.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::data {

// A profile-wide bonus bought with mastery stars.
struct MasteryPerkDef {
    MasteryPerkID ID{};
    MasteryPerkCategory Category{};
    std::string Name{};
    std::string Description{};
    int64_t Cost = 0;
    MasteryPerkID Prerequisite{};

    bool operator==(const MasteryPerkDef&) const = default;
};

using MasteryPerkTable = std::unordered_map<MasteryPerkID, const MasteryPerkDef*, IDHash, IDEqual>;

// The sixteen perks by ID.
const MasteryPerkTable& MasteryPerkDefs();

// The perk, or nullptr.
const MasteryPerkDef* GetMasteryPerk(std::string_view id);

// The six categories in display order.
std::vector<MasteryPerkCategory> MasteryPerkCategories();

// A category's perks in display order (a prerequisite before its dependant); empty for an unknown category.
const std::vector<const MasteryPerkDef*>& GetMasteryPerksByCategory(std::string_view category);

// A category's display label ("TOWER XP" for "xp"), or empty text.
std::string_view GetMasteryCategoryName(std::string_view category);

// The player's perks; only IDs mapped to true count.
using MasteryPerkSet = std::unordered_map<MasteryPerkID, bool>;

// The folded effect of a set of owned perks.
struct MasteryPerkMods {
    double SellRefundMult = 0;
    bool InterestAccrual = false;
    bool RecyclerActive = false;
    bool OverwatchActive = false;
    double OverwatchDmgMult = 0;
    bool LastStandActive = false;
    int64_t LastStandThreshold = 0;
    double LastStandRateMult = 0;
    double CritBonus = 0;
    double SynergyBonusMult = 0;
    double SynergyRadiusMult = 0;
    int64_t VeteranStartLevel = 0;
    double XPGainMult = 0;
    double CooldownMult = 0;
    int64_t CorruptReduction = 0;
    double CorruptResistShift = 0;
    int64_t ARIACapacityBonus = 0;
    int64_t BonusLives = 0;
    bool EmergencyShields = false;

    bool operator==(const MasteryPerkMods&) const = default;
};

// The effect of owning no perk.
MasteryPerkMods DefaultMasteryPerkMods();

// Folds the owned perks; ignores unknown IDs and does not check prerequisites.
MasteryPerkMods ComputeMasteryPerkMods(const MasteryPerkSet& owned);

// Which extra condition a level's mastery challenge sets on a victory.
enum MasteryChallengeType : int64_t {
    MasteryNoLivesLost = 0,
    MasteryTimeLimit = 1,
    MasteryTowerLimit = 2,
    MasteryNoAssist = 3,
    MasterySpendLimit = 4,
    MasteryTowerRestriction = 5,
    MasteryNoUpgrades = 6,
    MasteryReducedLives = 7,
};

struct MasteryChallengeDef {
    int64_t LevelID = 0;
    MasteryChallengeType Type = MasteryNoLivesLost;
    std::string Name{};
    std::string Description{};
    double TargetSeconds = 0;
    int64_t MaxTowers = 0;
    int64_t MaxSpend = 0;
    std::vector<TowerID> AllowedTowers{};
    double LivesMult = 0;

    bool operator==(const MasteryChallengeDef&) const = default;
};

// The challenges of levels 1 to 75 by level number.
const std::unordered_map<int64_t, const MasteryChallengeDef*>& MasteryChallenges();

// The level's challenge, or nullptr.
const MasteryChallengeDef* GetMasteryChallenge(int64_t level);

}  // namespace hw::data
