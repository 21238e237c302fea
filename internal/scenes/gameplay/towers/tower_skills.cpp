// Skills and the selected mode, re-derived from scratch on every call so a
// mode switch or a new loadout never leaves stale bonuses behind.

#include <algorithm>
#include <span>

#include "internal/data/skills.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/ultimate.hpp"

namespace hw::gameplay {

namespace {

void resetSkillFields(Tower& t, const data::TowerDef* D, double worldScale) {
    t.SkillDamageMult = t.SkillRangeMult = t.SkillFireRateMult = t.SkillSplashMult = t.SkillSlowMult = 1;
    t.SkillSlowDurMult = t.SkillPoisonMult = t.SkillPoisonDurMult = t.SkillProjSpeedMult = 1;
    t.UltUnlocked = false;
    t.Pierce = t.ChainCount = 0;
    t.CritChance = 0;
    t.CritMultiplier = 2;
    t.BurstCount = 0;
    t.BurstDamageMult = 1;
    t.CanTargetPoisoned = false;
    t.ExecuteThreshold = 0;
    t.ArmorPiercing = t.ArmorShred = t.ShatterBonus = t.ShrapnelBonus = 0;
    t.DroneCountBonus = 0;
    t.DroneMarkDmgMult = t.DroneMarkDuration = 0;
    t.DroneVirusMode = t.DroneSiphonMode = t.DroneOverclockMode = false;
    t.TeslaChainFalloff = 0.7;
    // The 80 is in unscaled units, so a world scale of 1.5 starts the push at 120.
    t.GravityPushbackDist = 80 * worldScale;
    t.GravitySlowDecay = 0.2;
    t.NexusAuraDmgBuff = 0.1, t.NexusAuraRateBuff = 0.05, t.NexusAuraRngBuff = 0.05;
    t.DisruptVulnAmount = 0.1, t.DisruptVulnDuration = 4, t.DisruptArmorReduce = 3, t.DisruptShieldMult = 2;
    t.PulseBeats = 4, t.PulseCooldownReduc = 0.2, t.PulseUltCharge = 0.05;
    t.FullBroadcast = t.AllegroMode = false;
    t.SentinelArcWidth = 0.52, t.SentinelPinDuration = 2, t.SentinelPinCooldown = 1.5;
    // The base values were reset, so no synergy share is in them any more.
    t.sentinelArcShare = t.sentinelPinShare = 0;
    t.SentinelDamageRamp = 0;
    t.SentinelShatterBurst = false;
    t.SentinelKnockback = 0;
    t.SentinelContainSlow = t.SentinelOvercharge = false;
    // The prism's two base figures come from the tower definition, and without a definition they
    // start at 0.
    t.PrismDamageBoost = D != nullptr ? D->PrismDamageBoost : 0;
    t.PrismPierceBonus = D != nullptr ? D->PrismPierceBonus : 0;
    t.PrismChainBonus = 0;
    t.PrismSpeedBoost = t.PrismShieldMult = 0;
    t.PrismSplitCount = 0;
    t.PrismSplitDmgMult = 0;
    t.ActiveMode = 0;
    t.ModeDamageMult = t.ModeRangeMult = t.ModeFireRateMult = t.ModeSlowAmountMult = t.ModeSplashMult = 1;
}

// Zero in a skill field means the skill does not touch that figure, so it must be skipped here:
// multiplying by it would wipe out what earlier skills gave. A value such as 0.8 still lowers the
// field.
void mulIf(double& field, double v) {
    if (v > 0) field *= v;
}
// Only positive amounts are added, so a skill cannot lower a figure through this helper.
void addIf(double& field, double v) {
    if (v > 0) field += v;
}

// Folds one skill into the running totals, and each kind of field has its own rule. Multipliers
// compound (1.2 and then 1.5 give 1.8), bonuses add up, some figures keep the highest value, and a
// few are overwritten. For the overwritten ones the order of the loadout matters, because the last
// skill wins.
void applyOne(Tower& t, const data::SkillDef& k) {
    mulIf(t.SkillDamageMult, k.DamageMult);
    mulIf(t.SkillRangeMult, k.RangeMult);
    mulIf(t.SkillFireRateMult, k.FireRateMult);
    mulIf(t.SkillSplashMult, k.SplashMult);
    mulIf(t.SkillSlowMult, k.SlowAmountMult);
    mulIf(t.SkillSlowDurMult, k.SlowDurationMult);
    mulIf(t.SkillPoisonMult, k.PoisonDamageMult);
    mulIf(t.SkillPoisonDurMult, k.PoisonDurationMult);
    mulIf(t.SkillProjSpeedMult, k.ProjectileSpeedMult);
    if (k.Tier == 5) t.UltUnlocked = true;
    // The best value counts, not the sum: skills with pierce 1 and 3 give 3.
    t.Pierce = std::max(t.Pierce, k.Pierce);
    t.ChainCount = std::max(t.ChainCount, k.ChainCount);
    t.CritChance = std::max(t.CritChance, k.CritChance);
    t.CritMultiplier = std::max(t.CritMultiplier, k.CritMultiplier);
    // The burst count and its damage multiplier change together, and only for a strictly larger
    // count. On a tie the earlier skill keeps both.
    if (k.BurstCount > t.BurstCount) {
        t.BurstCount = k.BurstCount;
        if (k.BurstDamageMult > 0) t.BurstDamageMult = k.BurstDamageMult;
    }
    if (k.CanTargetPoisoned) t.CanTargetPoisoned = true;
    // Piercing adds up but stops at 1, so 0.6 and 0.6 give 1 and not 1.2.
    if (k.ArmorPiercing > 0) t.ArmorPiercing = std::min(1.0, t.ArmorPiercing + k.ArmorPiercing);
    addIf(t.ArmorShred, k.ArmorShred);
    t.TeslaChainFalloff = std::max(t.TeslaChainFalloff, k.ChainDamageFalloff);
    addIf(t.GravityPushbackDist, k.PushbackDist);
    // The test is against zero and not for a positive value, because this rate may be negative.
    // From the base 0.2 a rate of -0.05 leaves 0.15, and -0.3 stops at 0.
    if (k.SlowDecayRate != 0) t.GravitySlowDecay = std::max(0.0, t.GravitySlowDecay + k.SlowDecayRate);
    addIf(t.NexusAuraDmgBuff, k.AuraDamageBuff);
    addIf(t.NexusAuraRngBuff, k.AuraRangeBuff);
    addIf(t.NexusAuraRateBuff, k.AuraFireRateBuff);
    addIf(t.DisruptArmorReduce, k.ArmorReduction);
    addIf(t.DisruptVulnAmount, k.DamageAmplify);
    t.DisruptShieldMult = std::max(t.DisruptShieldMult, k.ShieldDisruptMult);
    mulIf(t.DisruptVulnDuration, k.DebuffDurationMult);
    addIf(t.PulseCooldownReduc, k.PulseCooldownBonus);
    addIf(t.PulseUltCharge, k.PulseUltChargeBonus);
    // An override replaces the beat count outright, whatever an earlier skill set.
    if (k.PulseBeatsOverride > 0) t.PulseBeats = k.PulseBeatsOverride;
    addIf(t.PrismDamageBoost, k.PrismDamageBoost);
    if (k.PrismPierceBonus > 0) t.PrismPierceBonus += k.PrismPierceBonus;
    if (k.PrismChainBonus > 0) t.PrismChainBonus += k.PrismChainBonus;
    addIf(t.PrismSpeedBoost, k.PrismSpeedBoost);
    if (k.PrismShieldDamageMult > 0) t.PrismShieldMult = k.PrismShieldDamageMult;
    if (k.PrismSplitCount > 0) {
        t.PrismSplitCount = k.PrismSplitCount;
        if (k.PrismSplitDamageMult > 0) t.PrismSplitDmgMult = k.PrismSplitDamageMult;
    }
    addIf(t.SentinelArcWidth, k.SentinelArcBonus);
    addIf(t.SentinelPinDuration, k.SentinelPinDurBonus);
    addIf(t.SentinelDamageRamp, k.SentinelDamageRamp);
    if (k.SentinelShatterBurst) t.SentinelShatterBurst = true;
    if (k.SentinelKnockback > 0) t.SentinelKnockback = k.SentinelKnockback;
    if (k.DroneCountBonus > 0) t.DroneCountBonus += k.DroneCountBonus;
    if (k.DroneMarkDmgMult > 0) t.DroneMarkDmgMult = k.DroneMarkDmgMult;
    if (k.DroneMarkDuration > 0) t.DroneMarkDuration = k.DroneMarkDuration;
    // These two skills are recognised by ID and their bonuses are fixed here, so renaming either
    // ID in the data would silently drop its bonus.
    if (k.ID == "slow_dmg_3") t.ShatterBonus = 0.2;
    if (k.ID == "splash_util_3") t.ShrapnelBonus = 0.15;
}

}  // namespace

// Resets the tower, folds in each skill, derives the mode flags and recalculates the stats last,
// once the inputs are settled. An ID without a definition is skipped. An ID listed twice is
// applied twice, so its multipliers compound.
void ApplySkills(Tower& t, std::span<const data::SkillID> skills, TowerMode m) {
    const data::TowerDef* D = towerDef(&t);
    resetSkillFields(t, D, t.WorldScale);
    for (const data::SkillID& id : skills) {
        const data::SkillDef* k = data::GetSkillDef(id);
        if (k == nullptr) continue;
        // A firing-mode skill counts only while its own mode is selected. Otherwise its ordinary
        // bonuses are left out as well, since this check comes before applyOne.
        if (k->IsAlternateMode && ParseTowerMode(k->ModeID).first != m) continue;
        applyOne(t, *k);
        // ActiveMode is set only here, so asking for a mode whose skill is not in the loadout
        // leaves it at 0. The mode's multipliers are kept apart from the skill multipliers and
        // replace the 1 set by the reset.
        if (k->IsAlternateMode) {
            t.ActiveMode = m;
            if (k->ModeDamageMult > 0) t.ModeDamageMult = k->ModeDamageMult;
            if (k->ModeRangeMult > 0) t.ModeRangeMult = k->ModeRangeMult;
            if (k->ModeFireRateMult > 0) t.ModeFireRateMult = k->ModeFireRateMult;
            if (k->ModeSlowAmountMult > 0) t.ModeSlowAmountMult = k->ModeSlowAmountMult;
            if (k->ModeSplashMult > 0) t.ModeSplashMult = k->ModeSplashMult;
            if (k->ExecuteThreshold > 0) t.ExecuteThreshold = k->ExecuteThreshold;
        }
    }
    if (D != nullptr) {
        const towerKind kind = t.Kind;
        if (kind == towerKind::drone) {
            t.DroneVirusMode = t.ActiveMode == 40;
            t.DroneSiphonMode = t.ActiveMode == 41;
            t.DroneOverclockMode = t.ActiveMode == 42;
        } else if (kind == towerKind::sentinel) {
            t.SentinelOvercharge = t.ActiveMode == 44;
            t.SentinelContainSlow = t.ActiveMode == 45;
            // Mode 43 fixes the pin at 1 and discards any skill bonus, while mode 45 adds to it:
            // base 2 with a bonus of 0.5 gives 3.5.
            if (t.ActiveMode == 43) t.SentinelPinDuration = 1;
            if (t.ActiveMode == 45) t.SentinelPinDuration += 1;
        } else if (kind == towerKind::tempo) {
            t.FullBroadcast = t.ActiveMode == 22;
            t.AllegroMode = t.ActiveMode == 21;
            // Stacks survive a reapplied loadout only while mode 13 stays active.
            if (t.ActiveMode != 13) t.CrescendoStacks = 0;
        } else if (kind == towerKind::prism) {
            // The reset does not touch this flag, so this assignment is also what clears it when a
            // prism leaves mode 38.
            t.PrismOverchargeMode = t.ActiveMode == 38;
        }
    }
    t.SkillPierce = t.Pierce;
    t.SkillChainCount = t.ChainCount;
    recalculateStats(t, t.WorldScale);
}

// Works on this one tower only, and does nothing if the ultimate is not ready or already runs.
// Effects on the rest of the world are left to activateTowerUltimate.
void ActivateUltimate(Tower& t) {
    if (!t.UltReady || t.UltActive) return;
    t.UltReady = false;
    t.UltActive = true;
    t.UltDuration = t.Kind == towerKind::sentinel ? 4 : 6;
    recalculateStats(t, t.WorldScale);
}

bool activateTowerUltimate(World& s, Tower* t) {
    if (t == nullptr || !t->UltReady || t->UltActive) return false;
    // The held pin is released before the ultimate starts, while the tower still has its ordinary
    // state.
    if (t->Kind == towerKind::sentinel && t->SentinelPinTarget != nullptr) releaseSentinelPin(s, t, heldSentinelPin(t));
    ActivateUltimate(*t);
    if (!t->UltActive) return false;
    if (t->Kind == towerKind::nexus) recalculateNexusBuffsAndStats(s);
    else if (t->Kind == towerKind::prism) recomputePrismBounds(s);
    return true;
}

// All or nothing: a list longer than the buffer leaves the tower with no modes instead of a
// cut-off list. The count is written last, after the entries it covers.
void setAvailableModes(Tower& t, std::span<const TowerMode> modes) {
    t.AvailableModeCount = 0;
    if (modes.size() > t.availableModeBuf.size()) return;
    std::copy(modes.begin(), modes.end(), t.availableModeBuf.begin());
    t.AvailableModeCount = int64_t(modes.size());
}

// Puts mode 0 ahead of the named modes, so two names give a count of 3. An empty list gives 0, not
// 1.
void setAvailableModeStrings(Tower& t, std::span<const std::string> names) {
    t.AvailableModeCount = 0;
    // One slot is held back for mode 0, so a buffer of four slots would take three names.
    if (names.empty() || names.size() > t.availableModeBuf.size() - 1) return;
    t.availableModeBuf[0] = 0;
    for (size_t i = 0; i < names.size(); ++i) t.availableModeBuf[i + 1] = ParseTowerMode(names[i]).first;
    t.AvailableModeCount = int64_t(names.size()) + 1;
}

}  // namespace hw::gameplay
