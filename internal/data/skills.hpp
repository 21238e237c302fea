#pragma once

// The towers' and heroes' skill trees, for the simulation, the hub and saves.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::data {

// The kind of a skill: a numeric improvement, a new effect (every ultimate),
// or a firing mode the player toggles on a placed tower.
enum class SkillType : int64_t { StatBoost = 0, Ability = 1, FiringMode = 2 };

// The hub's label of a skill kind: "STAT BOOST", "NEW ABILITY", "FIRING MODE", else "UPGRADE".
std::string_view SkillTypeLabel(SkillType t);

// One skill of a tower's or hero's tree. A numeric field at 0 and a flag at
// false mean no effect; a firing mode's values apply only while it is active.
struct SkillDef {
    SkillID ID{};
    data::TowerID TowerID{};
    SkillPath Path{};
    int64_t Tier = 0;
    std::string Name{};
    std::string Description{};
    int64_t Cost = 0;
    SkillType Type = SkillType::StatBoost;
    double DamageMult = 0;
    double RangeMult = 0;
    double FireRateMult = 0;
    double SplashMult = 0;
    double SlowAmountMult = 0;
    double SlowDurationMult = 0;
    double PoisonDamageMult = 0;
    double PoisonDurationMult = 0;
    double ProjectileSpeedMult = 0;
    int64_t Pierce = 0;
    int64_t ChainCount = 0;
    double CritChance = 0;
    double CritMultiplier = 0;
    int64_t BurstCount = 0;
    double BurstDamageMult = 0;
    bool CanTargetPoisoned = false;
    double ExecuteThreshold = 0;
    double ArmorPiercing = 0;
    double ArmorShred = 0;
    double ChainDamageFalloff = 0;
    double PushbackDist = 0;
    double SlowDecayRate = 0;
    double AuraDamageBuff = 0;
    double AuraRangeBuff = 0;
    double AuraFireRateBuff = 0;
    double ArmorReduction = 0;
    double DamageAmplify = 0;
    double ShieldDisruptMult = 0;
    double DebuffDurationMult = 0;
    double PulseCooldownBonus = 0;
    double PulseUltChargeBonus = 0;
    int64_t PulseBeatsOverride = 0;
    int64_t DroneCountBonus = 0;
    double DroneMarkDmgMult = 0;
    double DroneMarkDuration = 0;
    double SentinelArcBonus = 0;
    double SentinelPinDurBonus = 0;
    double SentinelDamageRamp = 0;
    bool SentinelShatterBurst = false;
    double SentinelKnockback = 0;
    double PrismDamageBoost = 0;
    int64_t PrismPierceBonus = 0;
    int64_t PrismChainBonus = 0;
    int64_t PrismSplitCount = 0;
    double PrismSplitDamageMult = 0;
    double PrismShieldDamageMult = 0;
    double PrismSpeedBoost = 0;
    bool IsAlternateMode = false;
    std::string ModeID{};
    double ModeDamageMult = 0;
    double ModeRangeMult = 0;
    double ModeFireRateMult = 0;
    double ModeSlowAmountMult = 0;
    double ModeSplashMult = 0;
    bool operator==(const SkillDef&) const = default;
};

// A tree: damage tiers 1 to 4, utility 1 to 4, speed 1 to 4, the ultimate.
using SkillList = std::vector<const SkillDef*>;

// The tree of a tower or hero, or an empty list when it has none.
const SkillList& GetSkillsForTower(std::string_view tower);

// A skill by its identifier, or nullptr. The first call builds the index.
const SkillDef* GetSkillDef(std::string_view id);

// The tree's skills on one path, in list order.
SkillList GetSkillsByPath(std::string_view tower, std::string_view path);

// The first skill of the tree with that path and tier, or nullptr.
const SkillDef* GetSkillByTowerPathTier(std::string_view tower, std::string_view path, int64_t tier);

// "damage", "utility", "speed"; the ultimate is not among them.
std::vector<SkillPath> AllPaths();

// "DAMAGE", "UTILITY" or "SPEED" for the three paths; any other value unchanged.
std::string GetPathDisplayName(std::string_view path);

// The skill table, for walks (no defined order).
using SkillTreeTable = std::unordered_map<TowerID, SkillList, IDHash, IDEqual>;
const SkillTreeTable& SkillTrees();

}  // namespace hw::data
