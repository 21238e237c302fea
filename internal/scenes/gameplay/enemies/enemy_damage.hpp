#pragma once

// An enemy's damage pipeline: its modifiers, then shield and health. The
// record's own TakeDamage runs these, and so do the sweeps that deal
// hundreds of hits in a row, inlined so those pay no calls per hit.

#include <algorithm>
#include <utility>

#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"

namespace hw::gameplay {

// The damage after the enemy's marks and the encounter's amplifiers, less
// its armour; first whether the armour took any of it.
[[gnu::always_inline]] inline std::pair<bool, double> damageModifiersOf(const Enemy& e, double damage,
                                                                        double piercing) {
    if (e.PoisonTimer > 0) damage *= 1.15;
    if (e.InIceStorm) damage *= 1.1;
    if (e.PermafrostMult > 1 && e.SlowTimer > 0) damage *= e.PermafrostMult;
    if (e.MarkedMult > 1 && e.MarkedTimer > 0) damage *= e.MarkedMult;
    if (e.ARIAMarkedMult > 0 && e.ARIAMarkedTimer > 0) damage *= 1 + e.ARIAMarkedMult;
    if (e.DroneMarked && e.DroneMarkDmgMult > 1) damage *= e.DroneMarkDmgMult;
    if (e.VulnerabilityMult > 1 && e.VulnerabilityTimer > 0) damage *= e.VulnerabilityMult;
    if (e.AccretionMult > 1 && e.AccretionTimer > 0) damage *= e.AccretionMult;
    if (e.TemporalResistTimer > 0 && e.TemporalResistMult > 0) damage *= e.TemporalResistMult;
    if (e.Destabilized && e.DestabilizedTimer > 0) damage *= 1.2;
    if (e.ShatteredVulnTimer > 0) damage *= 1.25;
    const World* home = e.home;
    double amp = home != nullptr ? home->damageAmp : 1;
    if (e.RootedDmgAmp > 0 && e.StunTimer > 0) amp *= 1 + e.RootedDmgAmp;
    if (e.RallentandoDmgAmp > 0) amp *= 1 + e.RallentandoDmgAmp;
    if (e.SyncopationAmp > 0 && e.SyncopationTimer > 0 && !(e.StunTimer > 0)) amp *= 1 + e.SyncopationAmp;
    damage *= amp;

    if (e.ARIAMarkedIgnoreArmor && e.ARIAMarkedTimer > 0) piercing = 1;
    double armor = (1 - piercing) * e.Armor;
    if (e.ArmorShredTimer > 0) armor *= 0.5;
    double result = std::max(1.0, damage - armor);
    return {damage > result, result};
}

// Takes d from the shield, then from health; returns what health lost.
[[gnu::always_inline]] inline double shieldAndHealthOf(Enemy& e, double d) {
    if (e.Def == nullptr) return 0;
    if (e.CoopConvoyProtected) d *= 0.2;
    if (e.Shield > 0 && !(e.ShieldDisableTimer > 0)) {
        bool disrupted = e.ShieldDisrupted && e.ShieldDisruptTimer > 0;
        if (disrupted) d *= 2;
        if (e.Shield >= d) {
            e.Shield -= d;
            e.ShieldRegenTimer = e.Def->ShieldRegenDelay;
            return 0;
        }
        double had = e.Shield;
        e.Shield = 0;
        e.ShieldRegenTimer = e.Def->ShieldRegenDelay;
        d -= had;
        if (disrupted) d /= 2;
    }
    e.HP -= d;
    noteTickDamage(e, d);
    if (e.Def->IsBoss && e.HP <= 0) {
        const auto& th = e.Def->BossWeakness.PhaseThresholds;
        for (size_t i = std::min<size_t>(th.size(), 2); i-- > 0;) {
            if (!e.BossPhaseGateTriggered[i]) {
                e.HP = std::max(1.0, e.MaxHP * th[i] - 1);
                break;
            }
        }
    }
    if (e.HP <= 0) e.Dead = true;
    return d;
}

// Shield plus health, with health below 0 counted as 0.
[[gnu::always_inline]] inline double damagePoolOf(const Enemy& e) { return e.Shield + std::max(0.0, e.HP); }

// One hit: the damage through the pipeline, then the slow and poison it
// leaves. Dealt is what shield and health lost together.
[[gnu::always_inline]] inline damageResult takeDamageOf(Enemy& e, double damage, double slowAmount,
                                                        double slowDuration, double poisonDamage,
                                                        double poisonDuration, double piercing) {
    if (e.Invulnerable) return {};
    auto [armored, d] = damageModifiersOf(e, damage, piercing);
    double before = damagePoolOf(e);
    shieldAndHealthOf(e, d);
    double dealt = std::max(0.0, before - damagePoolOf(e));
    if (slowAmount > 0 && slowDuration > 0) {
        if (slowAmount > e.SlowAmount || !(e.SlowTimer > 0)) e.SlowAmount = slowAmount;
        e.SlowTimer = slowDuration;
    }
    if (poisonDamage > 0 && poisonDuration > 0) {
        e.PoisonDamage = std::max(e.PoisonDamage, poisonDamage);
        e.PoisonTimer = poisonDuration;
    }
    return {armored, dealt};
}

}  // namespace hw::gameplay
