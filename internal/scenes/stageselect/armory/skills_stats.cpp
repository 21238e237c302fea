/*
 * Folds a list of skills and the active firing mode into one set of totals, then writes those
 * totals against a tower's base values as a single line of text. The folding knows nothing of the
 * tower, so the same totals serve the text, the chip values and the DPS figures of the tower
 * preview. No state is kept between calls, and the text functions append to the string they are
 * given.
 */
#include <algorithm>
#include <cstdio>

#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"

namespace hw::stageselect {
namespace {

// A factor of zero or less counts as not set and leaves the total alone, so a skill without an
// effect cannot wipe it out.
void skillsStatsTimes(double& total, double f) {
    if (f > 0) total *= f;
}

// The longest 64-bit value takes 20 characters with its sign, so 24 bytes hold it and the
// terminator.
void skillsStatsAppendInt(std::string& out, int64_t v) {
    char b[24];
    int n = std::snprintf(b, sizeof b, "%lld", static_cast<long long>(v));
    out.append(b, size_t(std::max(n, 0)));
}

// " (+p%)" or " (-p%)" for a value against its base; nothing when equal.
void appendChange(std::string& out, double v, double base) {
    if (v > base) {
        out += " (+";
        appendFixed(out, 100 * (v / base - 1), 0);
        out += "%)";
    } else if (v < base) {
        out += " (-";
        appendFixed(out, 100 * (1 - v / base), 0);
        out += "%)";
    }
}

void appendGain(std::string& out, double p) {
    out += " (+";
    appendFixed(out, p, 0);
    out += "%)";
}

}  // namespace

// The part of a full hit that each shot of a burst deals; a share outside 0 to 1 counts as a full
// hit.
double skillBonusTotals::burstHitShare() const { return BurstDamageMult > 0 && BurstDamageMult < 1 ? BurstDamageMult : 1; }

// A burst of 3 at a share of 0.5 is worth 1.5 full hits.
double skillBonusTotals::burstFactor() const { return BurstCount > 1 ? double(BurstCount) * burstHitShare() : 1; }

// snprintf returns the length the text would need, which can exceed the buffer, so the count is
// held to the 63 characters really written; an error appends nothing.
void appendFixed(std::string& out, double v, int decimals) {
    char b[64];
    int n = std::snprintf(b, sizeof b, "%.*f", decimals, v);
    out.append(b, size_t(std::clamp(n, 0, int(sizeof b) - 1)));
}

skillChipValues skillChipValuesOf(const data::TowerDef& def, const skillBonusTotals& t) {
    skillChipValues v;
    v.Damage = t.DamageMult * def.Damage;
    v.Range = t.RangeMult * def.Range;
    v.FireRate = t.FireRateMult * def.FireRate;
    v.DPS = v.Damage * v.FireRate;
    return v;
}

// Multipliers stack by product, while pierce, chain, burst and crit take the highest value.
// Unknown ids are skipped. Ids are not checked for repeats, so each must appear once.
skillBonusTotals calculateAllSkillBonuses(std::span<const std::string> ids, std::string_view mode) {
    skillBonusTotals t;
    for (const auto& id : ids) {
        const data::SkillDef* s = data::GetSkillDef(id);
        if (s == nullptr) continue;
        skillsStatsTimes(t.DamageMult, s->DamageMult);
        skillsStatsTimes(t.RangeMult, s->RangeMult);
        skillsStatsTimes(t.FireRateMult, s->FireRateMult);
        skillsStatsTimes(t.SplashMult, s->SplashMult);
        skillsStatsTimes(t.SlowAmountMult, s->SlowAmountMult);
        skillsStatsTimes(t.SlowDurationMult, s->SlowDurationMult);
        skillsStatsTimes(t.PoisonDamageMult, s->PoisonDamageMult);
        skillsStatsTimes(t.PoisonDurationMult, s->PoisonDurationMult);
        skillsStatsTimes(t.ProjectileSpeedMult, s->ProjectileSpeedMult);
        // A mode skill gives its plain multipliers and crit even while its mode is off. Its
        // pierce, chain and burst wait for the mode, and so do the Mode multipliers further down.
        bool modeActive = s->IsAlternateMode && s->ModeID == mode;
        bool applies = !s->IsAlternateMode || modeActive;
        if (applies && s->Pierce > t.Pierce) t.Pierce = s->Pierce;
        if (applies && s->ChainCount > t.ChainCount) t.ChainCount = s->ChainCount;
        t.CritChance = std::max(t.CritChance, s->CritChance);
        t.CritMultiplier = std::max(t.CritMultiplier, s->CritMultiplier);
        // The share travels with the larger burst, but a burst that sets no share keeps the one
        // found before it.
        if (applies && s->BurstCount > t.BurstCount) {
            t.BurstCount = s->BurstCount;
            if (s->BurstDamageMult > 0) t.BurstDamageMult = s->BurstDamageMult;
        }
        if (s->CanTargetPoisoned) t.CanTargetPoisoned = true;
        // Piercing adds up to a ceiling of 1, so 0.6 and 0.5 give 1; shred adds up without one.
        if (s->ArmorPiercing > 0) t.ArmorPiercing = std::min(1.0, t.ArmorPiercing + s->ArmorPiercing);
        if (s->ArmorShred > 0) t.ArmorShred += s->ArmorShred;
        // These two bonuses hang on the skill's id and not on a field of its data, so changing
        // either id there drops the bonus without an error.
        if (s->ID == "slow_dmg_3") t.ShatterBonus = 0.2;
        if (s->ID == "splash_util_3") t.ShrapnelBonus = 0.15;
        if (modeActive) {
            skillsStatsTimes(t.DamageMult, s->ModeDamageMult);
            skillsStatsTimes(t.RangeMult, s->ModeRangeMult);
            skillsStatsTimes(t.FireRateMult, s->ModeFireRateMult);
            skillsStatsTimes(t.SplashMult, s->ModeSplashMult);
            skillsStatsTimes(t.SlowAmountMult, s->ModeSlowAmountMult);
            if (s->ExecuteThreshold > 0) t.ExecuteThreshold = s->ExecuteThreshold;
        }
    }
    return t;
}

void appendSkillStats(std::string& out, const data::TowerDef& def, double Db, double Rb, double Fb,
                      const skillBonusTotals& t) {
    const bool burst = t.BurstCount > 1;
    // The figure is for one shot. A base of 10 with a multiplier of 1.2 and 3 shots at 0.5 reads
    // "DMG: 6 (-40%) x3=18".
    double D = t.DamageMult * Db * (burst ? t.burstHitShare() : 1);
    out += "DMG: ";
    appendFixed(out, D, 0);
    appendChange(out, D, Db);
    if (burst) {
        out += " x";
        skillsStatsAppendInt(out, t.BurstCount);
        out += "=";
        appendFixed(out, t.DamageMult * Db * t.burstFactor(), 0);
    }
    double R = t.RangeMult * Rb;
    out += "    RNG: ";
    appendFixed(out, R, 0);
    appendChange(out, R, Rb);
    double F = t.FireRateMult * Fb;
    out += "    RATE: ";
    appendFixed(out, F, 1);
    appendChange(out, F, Fb);
    // Starts from the full hit and not from D, as burstFactor already contains the share and D
    // would bring it in twice.
    double S = t.DamageMult * Db * F * t.burstFactor(), B = Fb * Db;
    out += "    DPS: ";
    appendFixed(out, S, 1);
    // Changes within half a percent show no percentage: against a base of 20, the gain appears
    // above 20.1.
    if (S > 1.005 * B) {
        appendGain(out, 100 * (S / B - 1));
    } else if (S < 0.995 * B) {
        out += " (-";
        appendFixed(out, 100 * (1 - S / B), 0);
        out += "%)";
    }
    if (def.SplashRadius > 0) {
        double X = def.SplashRadius * t.SplashMult;
        out += "    SPLASH: ";
        appendFixed(out, X, 0);
        if (X > def.SplashRadius) appendGain(out, 100 * (X / def.SplashRadius - 1));
    }
    if (def.SlowAmount > 0) {
        double A = def.SlowAmount * t.SlowAmountMult, T = def.SlowDuration * t.SlowDurationMult;
        out += "    SLOW: ";
        appendFixed(out, 100 * A, 0);
        out += "% (";
        appendFixed(out, T, 1);
        out += "s)";
        // One percentage stands for both figures, and a longer duration wins over a stronger slow:
        // 2 s grown to 3 s reads +50% whatever the amount did. Poison below follows the same rule.
        if (A > def.SlowAmount || T > def.SlowDuration)
            appendGain(out, T > def.SlowDuration ? 100 * (T / def.SlowDuration - 1) : 100 * (A / def.SlowAmount - 1));
    }
    if (def.PoisonDamage > 0) {
        double Q = def.PoisonDamage * t.PoisonDamageMult, U = def.PoisonDuration * t.PoisonDurationMult;
        out += "    DPS: ";
        appendFixed(out, Q, 1);
        out += " (";
        appendFixed(out, U, 1);
        out += "s)";
        if (Q > def.PoisonDamage || U > def.PoisonDuration)
            appendGain(out,
                       U > def.PoisonDuration ? 100 * (U / def.PoisonDuration - 1) : 100 * (Q / def.PoisonDamage - 1));
    }
    // A negative change brings its own minus sign from appendFixed, so just the plus is written
    // here.
    if (t.ProjectileSpeedMult != 1) {
        double p = 100 * (t.ProjectileSpeedMult - 1);
        out += p > 0 ? "    PROJ SPD: +" : "    PROJ SPD: ";
        appendFixed(out, p, 0);
        out += "%";
    }
    if (t.Pierce > 0) {
        out += "    PIERCE: ";
        skillsStatsAppendInt(out, t.Pierce);
    }
    if (t.ChainCount > 0) {
        out += "    CHAIN: ";
        skillsStatsAppendInt(out, t.ChainCount);
    }
    if (t.CritChance > 0) {
        out += "    CRIT: ";
        appendFixed(out, 100 * t.CritChance, 0);
        out += "% (";
        appendFixed(out, t.CritMultiplier, 1);
        out += "x)";
    }
    if (t.ArmorPiercing > 0) {
        out += "    AP: ";
        appendFixed(out, 100 * t.ArmorPiercing, 0);
        out += "%";
    }
    if (t.ArmorShred > 0) {
        out += "    SHRED: ";
        appendFixed(out, t.ArmorShred, 1);
        out += "/hit";
    }
    if (t.ExecuteThreshold > 0) {
        out += "    EXEC: <";
        appendFixed(out, 100 * t.ExecuteThreshold, 0);
        out += "% HP";
    }
    if (t.ShatterBonus > 0) {
        out += "    SHATTER: +";
        appendFixed(out, 100 * t.ShatterBonus, 0);
        out += "% vs slow";
    }
    if (t.ShrapnelBonus > 0) {
        out += "    SHRAPNEL: +";
        appendFixed(out, 100 * t.ShrapnelBonus, 0);
        out += "% splash";
    }
    if (t.CanTargetPoisoned) out += "    MULTI-TARGET";
}

std::string formatSkillStats(const data::TowerDef& def, double damage, double range, double fireRate,
                             const skillBonusTotals& t) {
    std::string out;
    appendSkillStats(out, def, damage, range, fireRate, t);
    return out;
}

}  // namespace hw::stageselect
