#pragma once

// The one record through which a run's relics and cards reach an encounter:
// six stat multipliers and the effect fields, each with one merge rule.

#include <cstdint>

namespace hw::rogue {

struct RelicMods {
    double DamageMult = 1;
    double RangeMult = 1;
    double FireRateMult = 1;
    double CurrencyMult = 1;
    double CostMult = 1;
    double CooldownMult = 1;
    int64_t BonusCurrency = 0;
    int64_t ExtraReprise = 0;
    int64_t HealPerNode = 0;
    bool SplashOnKill = false;
    int64_t ChainLightning = 0;
    bool PoisonOnSlow = false;
    double CritOnFirst = 0;
    double LifeSteal = 0;
    int64_t ShieldOnWaveStart = 0;
    bool DoubleRewards = false;
    double TowerCostRefund = 0;
    int64_t ExtraDraftChoice = 0;
    double BossWeakness = 0;
    double MirrorShot = 0;
    int64_t MaxLifePenalty = 0;
    double MomentumPerWave = 0;
    int64_t ScrapPerKill = 0;
    double NexusARIAMult = 0;
    int64_t BonusPierce = 0;
    int64_t BonusChain = 0;
    double ExecuteThreshold = 0;
    double ExecuteBonusMult = 0;
    bool ArmorShredOnFirstHit = false;
    double SlowBonusDamage = 0;
    bool PoisonSpreadOnDeath = false;
    double DamageOnLifeLost = 0;
    double DamageOnLifeLostSec = 0;
    double FireRatePerTowerBuilt = 0;
    double EchoOnKillChance = 0;
    bool EliteMarkOnKill = false;
    double SellAuraPercent = 0;
    double DamagePerSynergy = 0;
    double ExtraProjectileInterval = 0;
    int64_t AriaRefreshEveryNWaves = 0;
    double GroundFireMinMult = 0;
    double ComboStackBonus = 0;
    double EliteKillRageDuration = 0;
    double WaveOpenerFireRateBonus = 0;
    bool SlowTetherEnabled = false;
    double CryoLockDamageMult = 0;
    double StasisFreezeInterval = 0;
    double AlphaStrikeInterval = 0;
    double CritCascadeChance = 0;
    bool FirstShotAlwaysCrit = false;
    double MomentumPerKill = 0;
    double WaveClearFireRateBonus = 0;
    int64_t SupernovaKillThreshold = 0;
    bool WildDiceEnabled = false;
    double RandomMutationInterval = 0;
    bool CacophonyDrive = false;
    bool OmegaProtocolEnabled = false;
    bool GrandFinaleEnabled = false;
    int64_t RecursiveCascadeInterval = 0;
    double RecursiveCascadePercent = 0;
    bool ApexPredatorEnabled = false;
    bool QuicksilverArrayEnabled = false;
    bool DimensionalLockEnabled = false;

    bool operator==(const RelicMods&) const = default;
};

// Merges src into dst in place, one fixed rule per field, then caps the four
// main multipliers at 2. Either null: nothing happens.
void MergeRelicMods(RelicMods* dst, const RelicMods* src);

// Shared by the card merge and the relic fold: every rule but the cap. The
// relic fold takes the execute threshold and its multiplier from one relic.
void mergeRelicFields(RelicMods& d, const RelicMods& s, bool pairedExecute);
void capMainMultipliers(RelicMods& m);

}  // namespace hw::rogue
