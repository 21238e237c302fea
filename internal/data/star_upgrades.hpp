#pragma once

// The star upgrades of towers and ARIA abilities, and the ability types.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::data {

// The ARIA ability a star upgrade belongs to; None on the tower path.
enum class ARIAAbilityType : int64_t {
    None = 0,
    DaCapo = 1,
    Dissonance = 2,
    Fortissimo = 3,
    Reprise = 4,
    Fermata = 5,
    Sforzando = 6,
};

// A permanent upgrade bought with stars. A multiplier of 0 means no effect.
struct StarUpgradeDef {
    StarUpgradeID ID{};
    StarUpgradePath Path{};  // "tower" or "aria"
    StarUpgradeCategory Category{};
    int64_t Tier = 0;
    std::string Name{};
    std::string Description{};
    int64_t Cost = 0;
    StarUpgradeID Prerequisite{};
    double DamageMult = 0;
    double RangeMult = 0;
    double FireRateMult = 0;
    double CurrencyMult = 0;
    double CostMult = 0;
    double UpgradeCostMult = 0;
    double StartCurrencyMul = 0;
    int64_t BonusLives = 0;
    ARIAAbilityType AbilityType = ARIAAbilityType::None;
    double Damage = 0;
    double Radius = 0;
    double Duration = 0;
    double Cooldown = 0;
    double SlowAmount = 0;
    double SlowDur = 0;
    double BurnDPS = 0;
    double BurnDur = 0;
    double BuffDamage = 0;
    double BuffRate = 0;
    double BuffRange = 0;
    int64_t LivesGain = 0;
    int64_t CurrGain = 0;
    double StunDur = 0;
    double BonusDmgPct = 0;
    bool IgnoreArmor = false;
    bool PreferMark = false;
    double ShieldOff = 0;
    std::string MutationID{};

    bool operator==(const StarUpgradeDef&) const = default;
};

using StarUpgradeTable = std::unordered_map<StarUpgradeID, const StarUpgradeDef*, IDHash, IDEqual>;

// The 33 upgrades by ID; a walk has no defined order.
const StarUpgradeTable& StarUpgradeDefs();

// The upgrades in the order the table is built, for readers that need a fixed order.
const std::vector<const StarUpgradeDef*>& StarUpgradeList();

// The upgrade, or nullptr.
const StarUpgradeDef* GetStarUpgrade(std::string_view id);

// Category to the title the upgrades tab shows.
const std::unordered_map<StarUpgradeCategory, std::string, IDHash, IDEqual>& StarUpgradeCategoryNames();

// The title of a category, or empty text.
std::string_view StarUpgradeCategoryName(std::string_view category);

// The name of an ARIA ability ("DA CAPO", ...); Reprise and unknown types have none.
std::string_view ARIAAbilityName(ARIAAbilityType t);

// Fractions of the affected enemy's maximum health that an ability record deals.
double ARIADirectDamagePct(const StarUpgradeDef* d);
double ARIAFirewallDamagePctPerSecond(const StarUpgradeDef* d);
double ARIABurnDamagePctPerSecond(const StarUpgradeDef* d);

// The profile's owned upgrades; only IDs mapped to true count.
using StarUpgradeSet = std::unordered_map<StarUpgradeID, bool>;

// The combined effect of the owned tower-path upgrades.
struct TowerStarMods {
    double DamageMult = 1;
    double RangeMult = 1;
    double FireRateMult = 1;
    double CurrencyMult = 1;
    double CostMult = 1;
    double UpgradeCostMult = 1;
    double StartCurrencyMul = 1;
    int64_t BonusLives = 0;

    bool operator==(const TowerStarMods&) const = default;
};

TowerStarMods ComputeTowerStarMods(const StarUpgradeSet& owned);

// The highest owned tier of a category, 0 when none is owned.
int64_t GetHighestARIATier(const StarUpgradeSet& owned, std::string_view category);

// The owned record of an ability type with the highest tier, or nullptr.
const StarUpgradeDef* GetARIAAbilityDef(const StarUpgradeSet& owned, ARIAAbilityType t);

}  // namespace hw::data
