/*
 * Folds one set of relic modifiers into another, field by field. MergeRelicMods is the guarded
 * entry: it checks both pointers, lets mergeRelicFields combine the values and then has
 * capMainMultipliers limit four of them. Depending on the field, values are multiplied, added,
 * or-ed, or decided by the stronger side, and some travel in pairs. Merging the same source twice
 * therefore compounds the factors and sums but leaves the flags and strongest-wins fields as they
 * were.
 */
#include "internal/rogue/relic_mods.hpp"

#include <algorithm>

namespace hw::rogue {

namespace {

// Keeps the stronger value instead of stacking: 0.10 and 0.25 give 0.25, not 0.35.
void takeLarger(double& d, double s) {
    if (s > d) d = s;
}

// For intervals and thresholds, where smaller is stronger and 0 means unset. From 0 and 5 it takes
// 5, from 5 and 3 it takes 3, and an unset source leaves 3 alone; a plain minimum would let 0 win.
template <class T>
void takeSmallerNonZero(T& d, T s) {
    if (s != 0 && (d == 0 || s < d)) d = s;
}

}  // namespace

// CostMult and CooldownMult have no limit here. When the cap runs after each merge, order matters:
// 1.8 × 1.5 is cut to 2.0 and a later 0.5 gives 1.0, while a single cap at the end would give
// 1.35.
void capMainMultipliers(RelicMods& m) {
    m.DamageMult = std::min(m.DamageMult, 2.0);
    m.RangeMult = std::min(m.RangeMult, 2.0);
    m.FireRateMult = std::min(m.FireRateMult, 2.0);
    m.CurrencyMult = std::min(m.CurrencyMult, 2.0);
}

// Applies no cap, so a direct caller has to run capMainMultipliers itself. A field that is not
// listed here keeps the destination's value, so a new modifier needs its own line and rule.
void mergeRelicFields(RelicMods& d, const RelicMods& s, bool pairedExecute) {
    // A source factor of 0 counts as unset and is skipped; multiplying by it would wipe out the
    // total for good.
    for (auto [dm, sm] : {std::pair{&d.DamageMult, s.DamageMult},
                          {&d.RangeMult, s.RangeMult},
                          {&d.FireRateMult, s.FireRateMult},
                          {&d.CurrencyMult, s.CurrencyMult},
                          {&d.CostMult, s.CostMult},
                          {&d.CooldownMult, s.CooldownMult}})
        if (sm > 0) *dm *= sm;

    d.BonusCurrency += s.BonusCurrency;
    d.ExtraReprise += s.ExtraReprise;
    d.HealPerNode += s.HealPerNode;
    d.ChainLightning += s.ChainLightning;
    d.ShieldOnWaveStart += s.ShieldOnWaveStart;
    d.ExtraDraftChoice += s.ExtraDraftChoice;
    d.BossWeakness += s.BossWeakness;
    d.MaxLifePenalty += s.MaxLifePenalty;
    d.MomentumPerWave += s.MomentumPerWave;
    d.ScrapPerKill += s.ScrapPerKill;
    d.BonusPierce += s.BonusPierce;
    d.BonusChain += s.BonusChain;
    d.SlowBonusDamage += s.SlowBonusDamage;
    d.FireRatePerTowerBuilt += s.FireRatePerTowerBuilt;
    d.DamagePerSynergy += s.DamagePerSynergy;

    d.SplashOnKill = d.SplashOnKill || s.SplashOnKill;
    d.PoisonOnSlow = d.PoisonOnSlow || s.PoisonOnSlow;
    d.DoubleRewards = d.DoubleRewards || s.DoubleRewards;
    d.ArmorShredOnFirstHit = d.ArmorShredOnFirstHit || s.ArmorShredOnFirstHit;
    d.PoisonSpreadOnDeath = d.PoisonSpreadOnDeath || s.PoisonSpreadOnDeath;
    d.EliteMarkOnKill = d.EliteMarkOnKill || s.EliteMarkOnKill;
    d.SlowTetherEnabled = d.SlowTetherEnabled || s.SlowTetherEnabled;
    d.FirstShotAlwaysCrit = d.FirstShotAlwaysCrit || s.FirstShotAlwaysCrit;
    d.WildDiceEnabled = d.WildDiceEnabled || s.WildDiceEnabled;
    d.CacophonyDrive = d.CacophonyDrive || s.CacophonyDrive;
    d.OmegaProtocolEnabled = d.OmegaProtocolEnabled || s.OmegaProtocolEnabled;
    d.GrandFinaleEnabled = d.GrandFinaleEnabled || s.GrandFinaleEnabled;
    d.ApexPredatorEnabled = d.ApexPredatorEnabled || s.ApexPredatorEnabled;
    d.QuicksilverArrayEnabled = d.QuicksilverArrayEnabled || s.QuicksilverArrayEnabled;
    d.DimensionalLockEnabled = d.DimensionalLockEnabled || s.DimensionalLockEnabled;

    takeLarger(d.CritOnFirst, s.CritOnFirst);
    takeLarger(d.LifeSteal, s.LifeSteal);
    takeLarger(d.TowerCostRefund, s.TowerCostRefund);
    takeLarger(d.MirrorShot, s.MirrorShot);
    // Unpaired, threshold and bonus may come from different sources: 0.1 with 2.0 and 0.2 with 1.5
    // give 0.2 with 2.0. Paired, the higher threshold brings its own bonus, giving 0.2 with 1.5,
    // and a tie keeps the destination's pair.
    if (!pairedExecute) {
        takeLarger(d.ExecuteThreshold, s.ExecuteThreshold);
        takeLarger(d.ExecuteBonusMult, s.ExecuteBonusMult);
    } else if (s.ExecuteThreshold > d.ExecuteThreshold) {
        d.ExecuteThreshold = s.ExecuteThreshold;
        d.ExecuteBonusMult = s.ExecuteBonusMult;
    }
    takeLarger(d.EchoOnKillChance, s.EchoOnKillChance);
    takeLarger(d.SellAuraPercent, s.SellAuraPercent);
    takeLarger(d.ComboStackBonus, s.ComboStackBonus);
    takeLarger(d.EliteKillRageDuration, s.EliteKillRageDuration);
    takeLarger(d.WaveOpenerFireRateBonus, s.WaveOpenerFireRateBonus);
    takeLarger(d.CryoLockDamageMult, s.CryoLockDamageMult);
    takeLarger(d.CritCascadeChance, s.CritCascadeChance);
    takeLarger(d.MomentumPerKill, s.MomentumPerKill);
    takeLarger(d.WaveClearFireRateBonus, s.WaveClearFireRateBonus);
    takeLarger(d.GroundFireMinMult, s.GroundFireMinMult);
    takeLarger(d.NexusARIAMult, s.NexusARIAMult);

    // The duration belongs to the damage bonus and moves with it, so a weaker bonus that lasts
    // longer is dropped whole.
    if (s.DamageOnLifeLost > d.DamageOnLifeLost) {
        d.DamageOnLifeLost = s.DamageOnLifeLost;
        d.DamageOnLifeLostSec = s.DamageOnLifeLostSec;
    }
    takeSmallerNonZero(d.ExtraProjectileInterval, s.ExtraProjectileInterval);
    takeSmallerNonZero(d.StasisFreezeInterval, s.StasisFreezeInterval);
    takeSmallerNonZero(d.AlphaStrikeInterval, s.AlphaStrikeInterval);
    takeSmallerNonZero(d.RandomMutationInterval, s.RandomMutationInterval);
    takeSmallerNonZero(d.AriaRefreshEveryNWaves, s.AriaRefreshEveryNWaves);
    takeSmallerNonZero(d.SupernovaKillThreshold, s.SupernovaKillThreshold);
    // Same rule as takeSmallerNonZero, written out because the percent must follow the interval it
    // belongs to, even when it is the lower percent.
    if (s.RecursiveCascadeInterval > 0 &&
        (d.RecursiveCascadeInterval == 0 || d.RecursiveCascadeInterval > s.RecursiveCascadeInterval)) {
        d.RecursiveCascadeInterval = s.RecursiveCascadeInterval;
        d.RecursiveCascadePercent = s.RecursiveCascadePercent;
    }
}

void MergeRelicMods(RelicMods* dst, const RelicMods* src) {
    if (!dst || !src) return;
    mergeRelicFields(*dst, *src, false);
    capMainMultipliers(*dst);
}

}  // namespace hw::rogue
