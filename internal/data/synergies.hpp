#pragma once

// The tower synergies and their effects, for the simulation and the codex.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::data {

// The bonuses one synergy gives one tower type. Multipliers of 0 mean none.
struct SynergyEffect {
    data::TowerID TowerID{};
    double DamageMult = 0;
    double RangeMult = 0;
    double FireRateMult = 0;
    double SlowDurMult = 0;
    double SplashMult = 0;
    double CritBonus = 0;
    double ArmorShredPerHit = 0;
    bool MiniPoison = false;
    bool CanTargetGround = false;
    bool CanTargetFlying = false;
    int64_t ChainCountBonus = 0;
    bool ChainSplash = false;
    bool SplashChainBounce = false;
    bool LeaveFrostField = false;
    double ProjectilePushback = 0;
    bool DisruptSplashOnCrit = false;
    bool DisruptChainDebuff = false;
    int64_t BeamExtraChain = 0;
    double AuraBuffMult = 0;
    bool ChainAppliesPoison = false;
    bool GravitySupercharge = false;
    double PulseRadiusMult = 0;
    bool PulseBonusShot = false;
    double PulseCritWindow = 0;
    double PulseCritBonus = 0;
    double PulseChainWindow = 0;
    int64_t PulseChainBonus = 0;
    bool PulsePropagateNexus = false;
    int64_t PrismMiniExplosions = 0;
    double PrismCritBonus = 0;
    int64_t PrismExtraPierce = 0;
    double PrismSplashRadius = 0;
    double PrismPoisonTickMult = 0;
    double PrismSlowBoost = 0;
    double PrismFieldSlow = 0;
    double SentinelPinVulnMult = 0;
    double SentinelPinExtend = 0;
    double SentinelArcBonus = 0;  // radians
    bool BarrageMiniMissile = false;
    bool DroneDamageBuff = false;
    double DroneAuraRangeBonus = 0;
    double DroneSpottedMult = 0;
    bool DroneInstantRetarget = false;
    double DroneChainChance = 0;
    double DroneChainDamageMult = 0;
    int64_t DroneExtraChainHops = 0;

    bool operator==(const SynergyEffect&) const = default;
};

// One tower synergy: towers of these types standing close together.
struct SynergyDef {
    SynergyID ID{};
    std::string Name{};
    std::vector<data::TowerID> TowerTypes{};  // one per slot
    double Radius = 0;
    std::vector<SynergyEffect> Effects{};
    data::Color Color{};
    std::vector<std::string> RequiredModes{};  // by slot; empty means any mode
    bool IsComplex = false;
    std::string ComplexID{};

    bool operator==(const SynergyDef&) const = default;
};

// The fifty synergies in their fixed order: formation, the wildcard draw and
// every list of synergies follow it.
const std::vector<const SynergyDef*>& SynergyDefs();

// The experience a synergy needs for each level 0 to 10; its level is 1 plus
// the count of thresholds from level 2 up that its experience reaches.
inline constexpr std::array<int64_t, 11> SynergyXPByLevel{0, 0, 20, 50, 100, 175, 275, 400, 575, 800, 1100};

// The synergy of that ID (a walk in list order), or nullptr.
const SynergyDef* GetSynergyByID(std::string_view id);

// The lines that describe a synergy: one per improved tower type, or the fixed
// lines of a complex synergy.
std::vector<std::string> SynergyEffectLines(const SynergyDef& def);

// (m - 1) x 100 without decimals and a per cent sign: 1.25 gives "25%".
std::string pctStr(double m);

// The line of a synergy's upgraded form, or empty text.
std::string SynergyPlusEffectLine(std::string_view synergy);

}  // namespace hw::data
