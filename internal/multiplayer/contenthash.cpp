/*
 * Writes the game's content tables and versus rules as JSON text in a fixed order and hashes that
 * text with SHA-256, so the digest stands for the content. A manifest is a list of named encoders;
 * framedEntries runs them in turn, puts a length before each name and text, and the joined bytes
 * go to the digest. Encoders build their text from the item, field and record overloads, with
 * value and writeKeyed serving whole tables. The base content hash is the first entry of both
 * versus manifests, so a change in the base tables also changes those digests. Entry names, entry
 * order, key order and values all count.
 */
#include "internal/multiplayer/contenthash.hpp"

#include <cstdint>
#include <string_view>

#include <algorithm>
#include <map>

#include "internal/core/panic.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/escalation.hpp"
#include "internal/data/evolution.hpp"
#include "internal/data/factions.hpp"
#include "internal/data/heroes.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/mastery.hpp"
#include "internal/data/narrative.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/tower_perks.hpp"
#include "internal/data/waves.hpp"
#include "internal/digest/sha256.hpp"
#include "internal/multiplayer/deftables.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::multiplayer {
namespace {

// Records nest lists, fixed arrays and other records; one overload set
// writes any of them, so every record is declared first.
void record(JSONWriter& w, const data::Color& d);
// The item templates find record by ordinary lookup at the point where they are defined, and
// argument-dependent lookup does not reach into an unnamed namespace. A type missing from this
// list therefore cannot pass through item, directly or inside a list, even though its writer
// stands further down. Such types, CoopLinkDef among them, are written by calling record directly.
void record(JSONWriter& w, const data::BossWeakness& d);
void record(JSONWriter& w, const data::StarUpgradeDef& d);
void record(JSONWriter& w, const data::MasteryPerkDef& d);
void record(JSONWriter& w, const data::EvolutionPath& d);
void record(JSONWriter& w, const data::CorruptionEffectDef& d);
void record(JSONWriter& w, const data::XPPerk& d);
void record(JSONWriter& w, const data::HeroDef& d);
void record(JSONWriter& w, const data::FactionDef& d);
void record(JSONWriter& w, const data::Transmission& d);
void record(JSONWriter& w, const data::SkillDef& d);
void record(JSONWriter& w, const data::SynergyEffect& d);
void record(JSONWriter& w, const data::SynergyDef& d);
void record(JSONWriter& w, const data::WaveSpawn& d);
void record(JSONWriter& w, const data::WaveDef& d);
void record(JSONWriter& w, const data::PathPoint& d);
void record(JSONWriter& w, const data::EnemyPath& d);
void record(JSONWriter& w, const data::Hazard& d);
void record(JSONWriter& w, const data::LevelDef& d);
void record(JSONWriter& w, const data::CoopBuildZone& d);
void record(JSONWriter& w, const data::CoopObjectiveDef& d);
void record(JSONWriter& w, const data::CoopPhaseTrigger& d);
void record(JSONWriter& w, const data::CoopPhaseDef& d);
void record(JSONWriter& w, const data::CoopInteractableDef& d);
void record(JSONWriter& w, const data::CoopQuickKit& d);
void record(JSONWriter& w, const data::CoopMissionReserve& d);
void record(JSONWriter& w, const data::CoopResonanceDef& d);
void record(JSONWriter& w, const data::CoopDifficultyOverride& d);
void record(JSONWriter& w, const data::CoopMedalDef& d);
void record(JSONWriter& w, const data::CoopRewardDef& d);
void record(JSONWriter& w, const data::CoopMissionDef& d);
void record(JSONWriter& w, const data::CoopUnlockPackage& d);
void record(JSONWriter& w, const data::CoopCommandRankDef& d);
void record(JSONWriter& w, const data::CoopVariationDef& d);
void record(JSONWriter& w, const data::CoopCommandDef& d);

// Without this overload a std::string would match the class template below exactly, which beats
// the conversion to string_view, and the call would end in a record overload that does not exist.
void item(JSONWriter& w, const std::string& v) { w.String(v); }
void item(JSONWriter& w, std::string_view v) { w.String(v); }
// JSON has no form for infinity or NaN, so a real that is not finite puts the writer in its failed
// state, which framedEntries checks after each entry. A float argument is promoted to double and
// lands here too.
void item(JSONWriter& w, double v) { w.Float(v); }
// A raw pointer or a string literal would convert to bool and be written as true or false without
// a compile error. Pointers to records must go through value, which follows them, and literal text
// must be passed as a string or string_view.
void item(JSONWriter& w, bool v) { w.Bool(v); }
// Covers every integer width, since a plain int would otherwise be ambiguous between the double
// and bool overloads. bool is excluded so that it keeps its true and false form. A character type
// counts as an integer here and is written as its code, and an unsigned value above the int64_t
// maximum would come out negative.
template <typename I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
void item(JSONWriter& w, I v) {
    w.Int(static_cast<int64_t>(v));
}
// An enum goes in as its underlying number. Renaming an enumerator leaves the digest alone, but
// reordering enumerators or inserting one in the middle changes the numbers and with them the
// digest.
template <typename E>
    requires std::is_enum_v<E>
void item(JSONWriter& w, E v) {
    w.Int(static_cast<int64_t>(v));
}
// Both container overloads are declared ahead of the bodies that call item. A list of arrays, for
// instance, must see the array overload from inside the vector body, or it would fall to the class
// template and look for a record that does not exist.
template <typename T>
void item(JSONWriter& w, const std::vector<T>& v);
template <typename T, size_t N>
void item(JSONWriter& w, const std::array<T, N>& v);
// The vector and array types are classes as well and match this template, but their own overloads
// are more specialized and win. What is left is a record, and a class without a declared record
// overload stops the build instead of being skipped.
template <typename T>
    requires std::is_class_v<T>
void item(JSONWriter& w, const T& v) {
    record(w, v);
}
// The tables leave a list unset when a record has none, so an empty list
// is written as an absent one.
template <typename T>
void item(JSONWriter& w, const std::vector<T>& v) {
    // This rule holds only for vectors that come through item. The encoders that open an array
    // themselves write [] when there is nothing to list, so moving one of them over to item can
    // change the digest of an empty table.
    if (v.empty()) return w.Raw("null");
    w.BeginArray();
    // Elements keep their stored order and are not sorted, so swapping two of them counts as a
    // change of content.
    for (const auto& e : v) item(w, e);
    w.EndArray();
}
template <typename T, size_t N>
void item(JSONWriter& w, const std::array<T, N>& v) {
    // A fixed array has its N elements at all times, so there is no absent form: slots that a
    // table leaves at their default are written like the others.
    w.BeginArray();
    for (const auto& e : v) item(w, e);
    w.EndArray();
}
// Pairs one key with exactly one value, as a JSON object requires. The key is given as text and is
// not tied to the member's name, so renaming a member in the code leaves the digest alone as long
// as the key stays as it is.
template <typename T>
void field(JSONWriter& w, std::string_view key, const T& v) {
    w.Key(key);
    item(w, v);
}

// As in the record writers that follow, the keys appear in the order of the calls and nothing
// sorts them. Swapping two field lines changes the digest although no value has changed, and a
// member added to the struct has no effect on the digest until it gets a line here.
void record(JSONWriter& w, const data::Color& d) {
    w.BeginObject();
    field(w, "R", d.R);
    field(w, "G", d.G);
    field(w, "B", d.B);
    field(w, "A", d.A);
    w.EndObject();
}

void record(JSONWriter& w, const data::BossWeakness& d) {
    w.BeginObject();
    field(w, "WeakToTowers", d.WeakToTowers);
    field(w, "WeakDamageMult", d.WeakDamageMult);
    field(w, "DamageResistance", d.DamageResistance);
    field(w, "SlowResistance", d.SlowResistance);
    field(w, "ShieldType", d.ShieldType);
    field(w, "ShieldDuration", d.ShieldDuration);
    field(w, "ShieldCooldown", d.ShieldCooldown);
    field(w, "PhaseThresholds", d.PhaseThresholds);
    w.EndObject();
}

// The simulation constants, keys in sorted order.
void writeSimulationConstants(JSONWriter& w) {
    // These two lambdas fix the number type by converting the argument, so a constant reaches the
    // Int or the Float call of the writer by the name used and not by how its literal is spelled.
    auto integer = [&](std::string_view k, int64_t v) { field(w, k, v); };
    auto real = [&](std::string_view k, double v) { field(w, k, v); };
    // Nothing sorts these keys at run time; a new constant has to be put in its sorted place by
    // hand. Apart from SynergyXPByLevel the values are spelled out here, so a constant changed
    // elsewhere in the simulation reaches this entry only when it is changed here as well.
    w.BeginObject();
    integer("aria_capacity_bonus_neural", 10);
    integer("aria_capacity_bonus_synaptic", 10);
    integer("default_aria_capacity", 50);
    integer("default_loadout_slots", 3);
    integer("evolution_unlock_level", 10);
    integer("hero_max_level", 20);
    w.Key("hero_xp_by_level");
    w.BeginArray();
    // Writes 21 numbers, with the position as the level. Levels 0 and 1 give 0, level 2 gives 100
    // * 2 * 2 = 400, level 10 gives 10000 and level 20 gives 40000.
    for (int64_t i = 0; i <= 20; ++i) w.Int(i >= 2 ? 100 * i * i : 0);
    w.EndArray();
    integer("manual_targeting_threshold", 300);
    integer("signal_nexus_max_stacks", 3);
    w.Key("synergy_bonus_by_level");
    w.BeginArray();
    // Writes 11 reals for levels 0 to 10. Levels 0 and 1 give 1.0, levels 2, 3 and 4 give 1.125,
    // 1.25 and 1.375, and level 5 upwards gives 1.5. The step of 0.125 is exact in binary, so no
    // rounding gets into the text.
    for (int i = 0; i <= 10; ++i) w.Float(i <= 1 ? 1.0 : i <= 4 ? 1.0 + (i - 1) * 0.125 : 1.5);
    w.EndArray();
    integer("synergy_max_level", 10);
    integer("synergy_plus_level", 5);
    w.Key("synergy_xp_by_level");
    w.BeginArray();
    // This list is read from the data table, so its length and its values follow the table without
    // an edit here.
    for (int64_t v : data::SynergyXPByLevel) w.Int(v);
    w.EndArray();
    real("xp_endless_damage_coeff", 0.6);
    integer("xp_endless_pseudo_level_cost", 10000);
    real("xp_endless_range_coeff", 0.15);
    real("xp_level_2_damage_mult", 1.12);
    real("xp_level_3_damage_mult", 1.25);
    real("xp_level_3_range_mult", 1.1);
    real("xp_level_4_damage_mult", 1.4);
    real("xp_level_4_range_mult", 1.15);
    real("xp_level_5_damage_mult", 1.6);
    real("xp_level_5_fire_rate_mult", 1.1);
    real("xp_level_5_range_mult", 1.25);
    integer("xp_per_assist", 1);
    integer("xp_per_damage_unit", 200);
    integer("xp_per_kill", 1);
    integer("xp_threshold_endless_level_2", 1500);
    integer("xp_threshold_endless_level_3", 5000);
    integer("xp_threshold_endless_level_4", 15000);
    integer("xp_threshold_endless_level_5", 35000);
    integer("xp_threshold_normal_level_2", 400);
    integer("xp_threshold_normal_level_3", 1500);
    integer("xp_threshold_normal_level_4", 4000);
    integer("xp_threshold_normal_level_5", 10000);
    real("xp_wave_bonus_damage", 0.005);
    integer("xp_wave_bonus_interval", 10);
    w.EndObject();
}

// Names and descriptions are hashed beside the numbers. Rewording a text, or correcting a typing
// error in it, gives a new digest even when play is unchanged.
void record(JSONWriter& w, const data::StarUpgradeDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Path", d.Path);
    field(w, "Category", d.Category);
    field(w, "Tier", d.Tier);
    field(w, "Name", d.Name);
    field(w, "Description", d.Description);
    field(w, "Cost", d.Cost);
    field(w, "Prerequisite", d.Prerequisite);
    field(w, "DamageMult", d.DamageMult);
    field(w, "RangeMult", d.RangeMult);
    field(w, "FireRateMult", d.FireRateMult);
    field(w, "CurrencyMult", d.CurrencyMult);
    field(w, "CostMult", d.CostMult);
    field(w, "UpgradeCostMult", d.UpgradeCostMult);
    field(w, "StartCurrencyMul", d.StartCurrencyMul);
    field(w, "BonusLives", d.BonusLives);
    field(w, "AbilityType", d.AbilityType);
    field(w, "Damage", d.Damage);
    field(w, "Radius", d.Radius);
    field(w, "Duration", d.Duration);
    field(w, "Cooldown", d.Cooldown);
    field(w, "SlowAmount", d.SlowAmount);
    field(w, "SlowDur", d.SlowDur);
    field(w, "BurnDPS", d.BurnDPS);
    field(w, "BurnDur", d.BurnDur);
    field(w, "BuffDamage", d.BuffDamage);
    field(w, "BuffRate", d.BuffRate);
    field(w, "BuffRange", d.BuffRange);
    field(w, "LivesGain", d.LivesGain);
    field(w, "CurrGain", d.CurrGain);
    field(w, "StunDur", d.StunDur);
    field(w, "BonusDmgPct", d.BonusDmgPct);
    field(w, "IgnoreArmor", d.IgnoreArmor);
    field(w, "PreferMark", d.PreferMark);
    field(w, "ShieldOff", d.ShieldOff);
    field(w, "MutationID", d.MutationID);
    w.EndObject();
}

void record(JSONWriter& w, const data::MasteryPerkDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Category", d.Category);
    field(w, "Name", d.Name);
    field(w, "Description", d.Description);
    field(w, "Cost", d.Cost);
    field(w, "Prerequisite", d.Prerequisite);
    w.EndObject();
}

void record(JSONWriter& w, const data::EvolutionPath& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "SynergyID", d.SynergyID);
    field(w, "PathLetter", d.PathLetter);
    field(w, "Name", d.Name);
    field(w, "Description", d.Description);
    field(w, "Cost", d.Cost);
    w.EndObject();
}

void record(JSONWriter& w, const data::CorruptionEffectDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Name", d.Name);
    field(w, "Description", d.Description);
    field(w, "Category", d.Category);
    field(w, "DurationMin", d.DurationMin);
    field(w, "DurationMax", d.DurationMax);
    field(w, "Weight", d.Weight);
    w.EndObject();
}

void record(JSONWriter& w, const data::XPPerk& d) {
    w.BeginObject();
    field(w, "Name", d.Name);
    field(w, "Description", d.Description);
    field(w, "TowerID", d.TowerID);
    w.EndObject();
}

// Title and Lore count like the perk fields do, so a change to story text alone also changes the
// hero-definitions entry.
void record(JSONWriter& w, const data::HeroDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Title", d.Title);
    field(w, "Lore", d.Lore);
    field(w, "ArchetypeLink", d.ArchetypeLink);
    field(w, "UniqueMechanic", d.UniqueMechanic);
    field(w, "Level5Perk", d.Level5Perk);
    field(w, "Level10Perk", d.Level10Perk);
    field(w, "Level15Perk", d.Level15Perk);
    field(w, "Level20Perk", d.Level20Perk);
    w.EndObject();
}

void record(JSONWriter& w, const data::FactionDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Name", d.Name);
    field(w, "Primary", d.Primary);
    field(w, "Secondary", d.Secondary);
    field(w, "MinLevel", d.MinLevel);
    w.EndObject();
}

void record(JSONWriter& w, const data::Transmission& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Type", d.Type);
    field(w, "Stage", d.Stage);
    field(w, "Label", d.Label);
    field(w, "Text", d.Text);
    field(w, "Emotion", d.Emotion);
    w.EndObject();
}

// No field is left out because it is zero or at its default, so each skill object carries the same
// set of keys. A new effect field therefore changes the text of every skill, including those that
// do not use it.
void record(JSONWriter& w, const data::SkillDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "TowerID", d.TowerID);
    field(w, "Path", d.Path);
    field(w, "Tier", d.Tier);
    field(w, "Name", d.Name);
    field(w, "Description", d.Description);
    field(w, "Cost", d.Cost);
    field(w, "Type", d.Type);
    field(w, "DamageMult", d.DamageMult);
    field(w, "RangeMult", d.RangeMult);
    field(w, "FireRateMult", d.FireRateMult);
    field(w, "SplashMult", d.SplashMult);
    field(w, "SlowAmountMult", d.SlowAmountMult);
    field(w, "SlowDurationMult", d.SlowDurationMult);
    field(w, "PoisonDamageMult", d.PoisonDamageMult);
    field(w, "PoisonDurationMult", d.PoisonDurationMult);
    field(w, "ProjectileSpeedMult", d.ProjectileSpeedMult);
    field(w, "Pierce", d.Pierce);
    field(w, "ChainCount", d.ChainCount);
    field(w, "CritChance", d.CritChance);
    field(w, "CritMultiplier", d.CritMultiplier);
    field(w, "BurstCount", d.BurstCount);
    field(w, "BurstDamageMult", d.BurstDamageMult);
    field(w, "CanTargetPoisoned", d.CanTargetPoisoned);
    field(w, "ExecuteThreshold", d.ExecuteThreshold);
    field(w, "ArmorPiercing", d.ArmorPiercing);
    field(w, "ArmorShred", d.ArmorShred);
    field(w, "ChainDamageFalloff", d.ChainDamageFalloff);
    field(w, "PushbackDist", d.PushbackDist);
    field(w, "SlowDecayRate", d.SlowDecayRate);
    field(w, "AuraDamageBuff", d.AuraDamageBuff);
    field(w, "AuraRangeBuff", d.AuraRangeBuff);
    field(w, "AuraFireRateBuff", d.AuraFireRateBuff);
    field(w, "ArmorReduction", d.ArmorReduction);
    field(w, "DamageAmplify", d.DamageAmplify);
    field(w, "ShieldDisruptMult", d.ShieldDisruptMult);
    field(w, "DebuffDurationMult", d.DebuffDurationMult);
    field(w, "PulseCooldownBonus", d.PulseCooldownBonus);
    field(w, "PulseUltChargeBonus", d.PulseUltChargeBonus);
    field(w, "PulseBeatsOverride", d.PulseBeatsOverride);
    field(w, "DroneCountBonus", d.DroneCountBonus);
    field(w, "DroneMarkDmgMult", d.DroneMarkDmgMult);
    field(w, "DroneMarkDuration", d.DroneMarkDuration);
    field(w, "SentinelArcBonus", d.SentinelArcBonus);
    field(w, "SentinelPinDurBonus", d.SentinelPinDurBonus);
    field(w, "SentinelDamageRamp", d.SentinelDamageRamp);
    field(w, "SentinelShatterBurst", d.SentinelShatterBurst);
    field(w, "SentinelKnockback", d.SentinelKnockback);
    field(w, "PrismDamageBoost", d.PrismDamageBoost);
    field(w, "PrismPierceBonus", d.PrismPierceBonus);
    field(w, "PrismChainBonus", d.PrismChainBonus);
    field(w, "PrismSplitCount", d.PrismSplitCount);
    field(w, "PrismSplitDamageMult", d.PrismSplitDamageMult);
    field(w, "PrismShieldDamageMult", d.PrismShieldDamageMult);
    field(w, "PrismSpeedBoost", d.PrismSpeedBoost);
    field(w, "IsAlternateMode", d.IsAlternateMode);
    field(w, "ModeID", d.ModeID);
    field(w, "ModeDamageMult", d.ModeDamageMult);
    field(w, "ModeRangeMult", d.ModeRangeMult);
    field(w, "ModeFireRateMult", d.ModeFireRateMult);
    field(w, "ModeSlowAmountMult", d.ModeSlowAmountMult);
    field(w, "ModeSplashMult", d.ModeSplashMult);
    w.EndObject();
}

// Keys need to be distinct only within one object. DamageMult and SentinelArcBonus occur in the
// skill record too, and the two do not interfere, because each nested record opens an object of
// its own.
void record(JSONWriter& w, const data::SynergyEffect& d) {
    w.BeginObject();
    field(w, "TowerID", d.TowerID);
    field(w, "DamageMult", d.DamageMult);
    field(w, "RangeMult", d.RangeMult);
    field(w, "FireRateMult", d.FireRateMult);
    field(w, "SlowDurMult", d.SlowDurMult);
    field(w, "SplashMult", d.SplashMult);
    field(w, "CritBonus", d.CritBonus);
    field(w, "ArmorShredPerHit", d.ArmorShredPerHit);
    field(w, "MiniPoison", d.MiniPoison);
    field(w, "CanTargetGround", d.CanTargetGround);
    field(w, "CanTargetFlying", d.CanTargetFlying);
    field(w, "ChainCountBonus", d.ChainCountBonus);
    field(w, "ChainSplash", d.ChainSplash);
    field(w, "SplashChainBounce", d.SplashChainBounce);
    field(w, "LeaveFrostField", d.LeaveFrostField);
    field(w, "ProjectilePushback", d.ProjectilePushback);
    field(w, "DisruptSplashOnCrit", d.DisruptSplashOnCrit);
    field(w, "DisruptChainDebuff", d.DisruptChainDebuff);
    field(w, "BeamExtraChain", d.BeamExtraChain);
    field(w, "AuraBuffMult", d.AuraBuffMult);
    field(w, "ChainAppliesPoison", d.ChainAppliesPoison);
    field(w, "GravitySupercharge", d.GravitySupercharge);
    field(w, "PulseRadiusMult", d.PulseRadiusMult);
    field(w, "PulseBonusShot", d.PulseBonusShot);
    field(w, "PulseCritWindow", d.PulseCritWindow);
    field(w, "PulseCritBonus", d.PulseCritBonus);
    field(w, "PulseChainWindow", d.PulseChainWindow);
    field(w, "PulseChainBonus", d.PulseChainBonus);
    field(w, "PulsePropagateNexus", d.PulsePropagateNexus);
    field(w, "PrismMiniExplosions", d.PrismMiniExplosions);
    field(w, "PrismCritBonus", d.PrismCritBonus);
    field(w, "PrismExtraPierce", d.PrismExtraPierce);
    field(w, "PrismSplashRadius", d.PrismSplashRadius);
    field(w, "PrismPoisonTickMult", d.PrismPoisonTickMult);
    field(w, "PrismSlowBoost", d.PrismSlowBoost);
    field(w, "PrismFieldSlow", d.PrismFieldSlow);
    field(w, "SentinelPinVulnMult", d.SentinelPinVulnMult);
    field(w, "SentinelPinExtend", d.SentinelPinExtend);
    field(w, "SentinelArcBonus", d.SentinelArcBonus);
    field(w, "BarrageMiniMissile", d.BarrageMiniMissile);
    field(w, "DroneDamageBuff", d.DroneDamageBuff);
    field(w, "DroneAuraRangeBonus", d.DroneAuraRangeBonus);
    field(w, "DroneSpottedMult", d.DroneSpottedMult);
    field(w, "DroneInstantRetarget", d.DroneInstantRetarget);
    field(w, "DroneChainChance", d.DroneChainChance);
    field(w, "DroneChainDamageMult", d.DroneChainDamageMult);
    field(w, "DroneExtraChainHops", d.DroneExtraChainHops);
    w.EndObject();
}

// Lists such as TowerTypes and Effects go in as stored. Putting the same effects in another order
// gives another text and so another digest.
void record(JSONWriter& w, const data::SynergyDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Name", d.Name);
    field(w, "TowerTypes", d.TowerTypes);
    field(w, "Radius", d.Radius);
    field(w, "Effects", d.Effects);
    field(w, "Color", d.Color);
    field(w, "RequiredModes", d.RequiredModes);
    field(w, "IsComplex", d.IsComplex);
    field(w, "ComplexID", d.ComplexID);
    w.EndObject();
}

void record(JSONWriter& w, const data::WaveSpawn& d) {
    w.BeginObject();
    field(w, "EnemyID", d.EnemyID);
    field(w, "Count", d.Count);
    field(w, "Delay", d.Delay);
    field(w, "StartAt", d.StartAt);
    w.EndObject();
}

void record(JSONWriter& w, const data::WaveDef& d) {
    w.BeginObject();
    field(w, "Number", d.Number);
    field(w, "Spawns", d.Spawns);
    field(w, "BonusCurrency", d.BonusCurrency);
    w.EndObject();
}

void record(JSONWriter& w, const data::PathPoint& d) {
    w.BeginObject();
    field(w, "X", d.X);
    field(w, "Y", d.Y);
    field(w, "Seg", d.Seg);
    field(w, "CX", d.CX);
    field(w, "CY", d.CY);
    w.EndObject();
}

// The points are wrapped in an object with a single key and are not written as a bare array.
// Flattening this would change the text of each path.
void record(JSONWriter& w, const data::EnemyPath& d) {
    w.BeginObject();
    field(w, "Points", d.Points);
    w.EndObject();
}

void record(JSONWriter& w, const data::Hazard& d) {
    w.BeginObject();
    field(w, "Type", d.Type);
    field(w, "X", d.X);
    field(w, "Y", d.Y);
    field(w, "Radius", d.Radius);
    w.EndObject();
}

void record(JSONWriter& w, const data::LevelDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Name", d.Name);
    field(w, "Description", d.Description);
    field(w, "Paths", d.Paths);
    // The single position is written even when CorePositions is filled, so the two count
    // separately towards the digest.
    w.Key("CorePosition");
    record(w, d.CorePosition);
    field(w, "CorePositions", d.CorePositions);
    field(w, "StartingCurrency", d.StartingCurrency);
    field(w, "StartingLives", d.StartingLives);
    field(w, "DifficultyMult", d.DifficultyMult);
    field(w, "Hazards", d.Hazards);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopBuildZone& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Seat", d.Seat);
    field(w, "X", d.X);
    field(w, "Y", d.Y);
    field(w, "Width", d.Width);
    field(w, "Height", d.Height);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopObjectiveDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Kind", d.Kind);
    field(w, "Text", d.Text);
    field(w, "RequiredCount", d.RequiredCount);
    field(w, "FailureLoses", d.FailureLoses);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopPhaseTrigger& d) {
    w.BeginObject();
    field(w, "Kind", d.Kind);
    field(w, "Wave", d.Wave);
    field(w, "ObjectiveID", d.ObjectiveID);
    field(w, "ThresholdBPS", d.ThresholdBPS);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopPhaseDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Name", d.Name);
    field(w, "ObjectiveText", d.ObjectiveText);
    field(w, "Start", d.Start);
    field(w, "Complete", d.Complete);
    field(w, "Roles", d.Roles);
    field(w, "Rules", d.Rules);
    field(w, "Checkpoint", d.Checkpoint);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopInteractableDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Kind", d.Kind);
    field(w, "Seat", d.Seat);
    field(w, "Position", d.Position);
    field(w, "Radius", d.Radius);
    field(w, "Charges", d.Charges);
    field(w, "TargetID", d.TargetID);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopQuickKit& d) {
    w.BeginObject();
    field(w, "SuiteID", d.SuiteID);
    field(w, "HeroID", d.HeroID);
    field(w, "Towers", d.Towers);
    field(w, "ARIA", d.ARIA);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopMissionReserve& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "TowerID", d.TowerID);
    field(w, "Ability", d.Ability);
    field(w, "Capabilities", d.Capabilities);
    field(w, "Label", d.Label);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopResonanceDef& d) {
    w.BeginObject();
    field(w, "Enabled", d.Enabled);
    field(w, "UnisonEnabled", d.UnisonEnabled);
    field(w, "MeterMax", d.MeterMax);
    field(w, "HandoffValue", d.HandoffValue);
    field(w, "EqualDamageMinimumBPS", d.EqualDamageMinimumBPS);
    field(w, "SetupTagDurationTicks", d.SetupTagDurationTicks);
    field(w, "RequestWindowTicks", d.RequestWindowTicks);
    field(w, "UnisonDurationTicks", d.UnisonDurationTicks);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopDifficultyOverride& d) {
    w.BeginObject();
    field(w, "Difficulty", d.Difficulty);
    field(w, "WaveVariantID", d.WaveVariantID);
    field(w, "EnemyHealthBPS", d.EnemyHealthBPS);
    field(w, "EnemySpeedBPS", d.EnemySpeedBPS);
    field(w, "EconomyBPS", d.EconomyBPS);
    field(w, "ResponseWindowBPS", d.ResponseWindowBPS);
    field(w, "PhaseRetry", d.PhaseRetry);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopMedalDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Name", d.Name);
    field(w, "Description", d.Description);
    field(w, "Target", d.Target);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopRewardDef& d) {
    w.BeginObject();
    field(w, "BaseXP", d.BaseXP);
    field(w, "Currency", d.Currency);
    field(w, "FirstClearToken", d.FirstClearToken);
    w.EndObject();
}

// Identifiers such as BriefingID, OutroID and BossRemixID are written as they stand and are not
// followed. Editing the text behind a briefing leaves the mission record unchanged; the
// transmissions themselves are hashed by writeCoopNarrative.
void record(JSONWriter& w, const data::CoopMissionDef& d) {
    w.BeginObject();
    field(w, "Version", d.Version);
    field(w, "ID", d.ID);
    field(w, "Ordinal", d.Ordinal);
    field(w, "Act", d.Act);
    field(w, "Name", d.Name);
    field(w, "Description", d.Description);
    field(w, "BriefingID", d.BriefingID);
    field(w, "OutroID", d.OutroID);
    field(w, "CooperativeLesson", d.CooperativeLesson);
    field(w, "Climax", d.Climax);
    field(w, "Scope", d.Scope);
    field(w, "LayoutID", d.LayoutID);
    field(w, "FullyAuthored", d.FullyAuthored);
    field(w, "Level", d.Level);
    field(w, "Waves", d.Waves);
    field(w, "StartingCurrency", d.StartingCurrency);
    field(w, "BuildZones", d.BuildZones);
    field(w, "Objectives", d.Objectives);
    field(w, "Phases", d.Phases);
    field(w, "Interactables", d.Interactables);
    field(w, "Rules", d.Rules);
    field(w, "RecommendedKits", d.RecommendedKits);
    field(w, "MissionReserves", d.MissionReserves);
    field(w, "AllowedDuets", d.AllowedDuets);
    field(w, "Resonance", d.Resonance);
    field(w, "BossRemixID", d.BossRemixID);
    field(w, "DifficultyOverrides", d.DifficultyOverrides);
    field(w, "Medals", d.Medals);
    field(w, "Rewards", d.Rewards);
    field(w, "Checkpoint", d.Checkpoint);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopUnlockPackage& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Kind", d.Kind);
    field(w, "Name", d.Name);
    field(w, "Description", d.Description);
    field(w, "TowerUnlocks", d.TowerUnlocks);
    field(w, "ARIAUnlocks", d.ARIAUnlocks);
    field(w, "LinkModifierIDs", d.LinkModifierIDs);
    field(w, "ModifierID", d.ModifierID);
    field(w, "LoadoutSlots", d.LoadoutSlots);
    field(w, "PowerBudgetBPS", d.PowerBudgetBPS);
    field(w, "VisibleChange", d.VisibleChange);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopCommandRankDef& d) {
    w.BeginObject();
    field(w, "Rank", d.Rank);
    field(w, "RequiredXP", d.RequiredXP);
    field(w, "Package", d.Package);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopVariationDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "SuiteID", d.SuiteID);
    field(w, "RecommissionRequired", d.RecommissionRequired);
    field(w, "Name", d.Name);
    field(w, "Advantage", d.Advantage);
    field(w, "Drawback", d.Drawback);
    field(w, "ModifierID", d.ModifierID);
    w.EndObject();
}

// This overload is not among the forward declarations, so the coop-links encoder loops over the
// links and calls it directly. Handing the list to item would not compile.
void record(JSONWriter& w, const data::CoopLinkDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Name", d.Name);
    field(w, "EndpointA", d.EndpointA);
    field(w, "EndpointB", d.EndpointB);
    field(w, "Radius", d.Radius);
    field(w, "DamageBonusBPS", d.DamageBonusBPS);
    field(w, "FireRateBonusBPS", d.FireRateBonusBPS);
    field(w, "RangeBonusBPS", d.RangeBonusBPS);
    field(w, "UnisonMultiplierBPS", d.UnisonMultiplierBPS);
    field(w, "Description", d.Description);
    w.EndObject();
}

void record(JSONWriter& w, const data::CoopCommandDef& d) {
    w.BeginObject();
    field(w, "Version", d.Version);
    field(w, "ID", d.ID);
    field(w, "HeroID", d.HeroID);
    field(w, "Name", d.Name);
    field(w, "Identity", d.Identity);
    field(w, "BasePassive", d.BasePassive);
    field(w, "RankOneRoster", d.RankOneRoster);
    field(w, "RankOneARIA", d.RankOneARIA);
    field(w, "RosterSpine", d.RosterSpine);
    field(w, "CoreCapabilities", d.CoreCapabilities);
    field(w, "Ranks", d.Ranks);
    field(w, "Variations", d.Variations);
    w.EndObject();
}

// Serves tables and lists that hold pointers to records. A null pointer becomes null and not a
// gap, so in a keyed table the key still has its value and in an array the later elements keep
// their positions.
template <typename V>
void value(JSONWriter& w, const V* v) {
    if (!v) return w.Raw("null");
    record(w, *v);
}
// Taken by tables that hold their records by value. For a pointer to a const record the overload
// above is more specialized and wins, so writeKeyed can call value without knowing how a table
// stores its rows.
template <typename V>
void value(JSONWriter& w, const V& v) {
    record(w, v);
}
// A bare FactionID has no record overload to go to. Being no template, this overload wins over the
// two above on an equal match, and the row's value is written as a plain number.
void value(JSONWriter& w, const data::FactionID& v) { w.Int(v); }

// A keyed table as an object with its keys in byte order, whatever order
// the table itself walks in.
template <typename Table, typename KeyText>
void writeKeyed(JSONWriter& w, const Table& table, KeyText keyText) {
    // The rows hold copies of the key texts but only the addresses of the values. The table has to
    // stay alive and unchanged until the loop below is done, which a table passed as a temporary
    // does, since it lives to the end of the calling expression.
    std::vector<std::pair<std::string, const typename Table::mapped_type*>> rows;
    rows.reserve(table.size());
    for (const auto& [k, v] : table) rows.emplace_back(keyText(k), &v);
    // std::string compares characters as unsigned bytes, so the order depends on neither locale
    // nor the signedness of char. std::sort does not keep equal elements in order, so keyText must
    // give a different text for each key; otherwise the order of the clashing rows would not be
    // fixed.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    w.BeginObject();
    for (const auto& [k, v] : rows) {
        w.Key(k);
        value(w, *v);
    }
    w.EndObject();
}
// For tables whose keys convert to std::string as they are. Integer keys need writeNumberKeyed,
// which supplies the conversion to decimal text.
template <typename Table>
void writeKeyed(JSONWriter& w, const Table& table) {
    writeKeyed(w, table, [](const auto& k) { return std::string(k); });
}
// The sort works on the decimal text and not on the number, so keys 1, 2 and 10 are written as
// "1", "10", "2". Walking the map directly would give numeric order and a different digest.
template <typename V>
void writeNumberKeyed(JSONWriter& w, const std::map<int64_t, V>& table) {
    writeKeyed(w, table, [](int64_t k) { return std::to_string(k); });
}

// The skill table keyed by tower id; a tower without a tree has no row.
void writeSkills(JSONWriter& w) {
    // TowerOrder is copied before sorting, so the order that the rest of the program reads is left
    // alone, and rearranging the towers there does not change this entry.
    std::vector<data::TowerID> ids = data::TowerOrder();
    std::sort(ids.begin(), ids.end());
    w.BeginObject();
    for (const auto& id : ids) {
        const data::SkillList& list = data::GetSkillsForTower(id);
        // The skip comes before the key is written, because a key without a value would break the
        // object. Giving a tower its first skill adds a row; removing its last one takes the whole
        // row away.
        if (list.empty()) continue;
        w.Key(id);
        w.BeginArray();
        // Only the towers are sorted. The skills inside one tower keep the order of the list, so
        // that order is part of the content.
        for (const data::SkillDef* d : list) value(w, d);
        w.EndArray();
    }
    w.EndObject();
}

void writeAuthoredWaves(JSONWriter& w) {
    w.BeginArray();
    // The position in the outer array stands for the level, with index 0 for level 1 and index 7
    // for level 8. A level without waves still writes [], which keeps the later ones in place.
    // Waves of a level above 8 do not reach this entry unless the bound is raised.
    for (int64_t level = 1; level <= 8; ++level) {
        w.BeginArray();
        for (const auto& wave : data::GetLevelWaves(level)) record(w, wave);
        w.EndArray();
    }
    w.EndArray();
}

void writeCoopNarrative(JSONWriter& w) {
    // The order of the output is the order of this list, and a transmission enters the hash
    // through this entry only if its id is named here. Adding one to the data alone does not
    // change this entry.
    static constexpr std::string_view ids[] = {
        "coop_op01_briefing", "coop_op01_outro", "coop_op02_briefing", "coop_op02_outro",
        "coop_op03_briefing", "coop_op03_outro", "coop_op04_briefing", "coop_op04_outro",
    };
    w.BeginArray();
    for (auto id : ids) {
        // An id that is not found is skipped without a placeholder, so the array gets shorter. The
        // records carry their own ID, which still tells the remaining ones apart.
        if (const data::Transmission* t = data::GetCoopTransmission(id)) record(w, *t);
    }
    w.EndArray();
}

// Writes a definition table slot by slot. An empty slot becomes null, so the index of each
// definition shows in the text: moving a definition to another slot changes the digest even if the
// definition itself is the same.
template <typename Def>
void writeDefs(JSONWriter& w, const std::vector<const Def*>& defs) {
    w.BeginArray();
    for (const Def* d : defs) {
        if (d) {
            writeContentRecord(w, *d);
        } else {
            w.Raw("null");
        }
    }
    w.EndArray();
}

// Writes the length as eight bytes, highest first, whatever the byte order of the machine. For n =
// 300, which is 0x012C, it appends six zero bytes, then 0x01, then 0x2C.
void appendLength(std::string& out, uint64_t n) {
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
}

}  // namespace

// The two writeContentRecord overloads stand outside the unnamed namespace and so have external
// linkage, unlike the record functions. writeDefs picks between them by the type of the
// definition, and both follow the same rule of keys in call order.
void writeContentRecord(JSONWriter& w, const data::TowerDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Name", d.Name);
    field(w, "Description", d.Description);
    field(w, "Shape", d.Shape);
    field(w, "Color", d.Color);
    field(w, "GlowColor", d.GlowColor);
    field(w, "Size", d.Size);
    field(w, "Damage", d.Damage);
    field(w, "Range", d.Range);
    field(w, "FireRate", d.FireRate);
    field(w, "ProjectileSpeed", d.ProjectileSpeed);
    field(w, "ProjectileSize", d.ProjectileSize);
    field(w, "Homing", d.Homing);
    field(w, "HomingSpeed", d.HomingSpeed);
    field(w, "SplashRadius", d.SplashRadius);
    field(w, "SlowAmount", d.SlowAmount);
    field(w, "SlowDuration", d.SlowDuration);
    field(w, "PoisonDamage", d.PoisonDamage);
    field(w, "PoisonDuration", d.PoisonDuration);
    field(w, "OnlyTargetUnpoisoned", d.OnlyTargetUnpoisoned);
    field(w, "BurnDamage", d.BurnDamage);
    field(w, "BurnDuration", d.BurnDuration);
    field(w, "TargetMode", d.TargetMode);
    field(w, "OnlyTargetFlying", d.OnlyTargetFlying);
    field(w, "CanTargetFlying", d.CanTargetFlying);
    field(w, "Cost", d.Cost);
    // Written out as an array on the spot, so the rule that turns an empty vector into null does
    // not apply to this key.
    w.Key("UpgradeCost");
    w.BeginArray();
    for (int64_t c : d.UpgradeCost) w.Int(c);
    w.EndArray();
    field(w, "UnlockCost", d.UnlockCost);
    field(w, "UnlockLevel", d.UnlockLevel);
    field(w, "DamageUpgrade", d.DamageUpgrade);
    field(w, "RangeUpgrade", d.RangeUpgrade);
    field(w, "FireRateUpgrade", d.FireRateUpgrade);
    field(w, "PulseCooldownReduction", d.PulseCooldownReduction);
    field(w, "PulseUltCharge", d.PulseUltCharge);
    field(w, "PulseBeats", d.PulseBeats);
    field(w, "PrismDamageBoost", d.PrismDamageBoost);
    field(w, "PrismPierceBonus", d.PrismPierceBonus);
    field(w, "DroneCount", d.DroneCount);
    field(w, "DroneAttackRate", d.DroneAttackRate);
    field(w, "SentinelArcWidth", d.SentinelArcWidth);
    field(w, "SentinelPinDuration", d.SentinelPinDuration);
    field(w, "SentinelPinCooldown", d.SentinelPinCooldown);
    field(w, "IsHero", d.IsHero);
    field(w, "FrequencyBand", d.FrequencyBand);
    w.EndObject();
}

// Fields that concern only some enemies, such as the boss, flight and swarm ones, are written for
// all enemies with whatever value they hold. A stray value in an unused field therefore still
// changes the digest.
void writeContentRecord(JSONWriter& w, const data::EnemyDef& d) {
    w.BeginObject();
    field(w, "ID", d.ID);
    field(w, "Name", d.Name);
    field(w, "Description", d.Description);
    field(w, "Counter", d.Counter);
    field(w, "Shape", d.Shape);
    field(w, "Color", d.Color);
    field(w, "GlowColor", d.GlowColor);
    field(w, "Size", d.Size);
    field(w, "Health", d.Health);
    field(w, "Speed", d.Speed);
    field(w, "Armor", d.Armor);
    field(w, "ShieldHealth", d.ShieldHealth);
    field(w, "ShieldRegenRate", d.ShieldRegenRate);
    field(w, "ShieldRegenDelay", d.ShieldRegenDelay);
    field(w, "CurrencyDrop", d.CurrencyDrop);
    field(w, "ScoreValue", d.ScoreValue);
    field(w, "SpawnCost", d.SpawnCost);
    field(w, "SpawnOnDeath", d.SpawnOnDeath);
    field(w, "SpawnOnDeathCount", d.SpawnOnDeathCount);
    field(w, "IsFlying", d.IsFlying);
    field(w, "FlightPattern", d.FlightPattern);
    field(w, "StrafeAmplitude", d.StrafeAmplitude);
    field(w, "StrafeFrequency", d.StrafeFrequency);
    field(w, "PayloadInterval", d.PayloadInterval);
    field(w, "PayloadRadius", d.PayloadRadius);
    field(w, "PayloadDisableFor", d.PayloadDisableFor);
    field(w, "AuraRadius", d.AuraRadius);
    field(w, "AuraType", d.AuraType);
    field(w, "AuraValue", d.AuraValue);
    field(w, "PhaseInterval", d.PhaseInterval);
    field(w, "PhasedDuration", d.PhasedDuration);
    field(w, "BlinkInterval", d.BlinkInterval);
    field(w, "BlinkDistance", d.BlinkDistance);
    field(w, "BlinkDuration", d.BlinkDuration);
    field(w, "IsBoss", d.IsBoss);
    field(w, "BossName", d.BossName);
    field(w, "Boss3DShaderID", d.Boss3DShaderID);
    field(w, "BossWeakness", d.BossWeakness);
    field(w, "SpawnMinionInterval", d.SpawnMinionInterval);
    // The single type and the list of types are separate keys, and both are written whether or not
    // the other is set.
    field(w, "SpawnMinionType", d.SpawnMinionType);
    field(w, "SpawnMinionTypes", d.SpawnMinionTypes);
    field(w, "SpawnMinionCount", d.SpawnMinionCount);
    field(w, "SwarmDroneCount", d.SwarmDroneCount);
    field(w, "SwarmDroneHealth", d.SwarmDroneHealth);
    field(w, "SwarmDroneRespawnTime", d.SwarmDroneRespawnTime);
    field(w, "SwarmDroneOrbitRadius", d.SwarmDroneOrbitRadius);
    w.EndObject();
}

// Builds the base manifest without encoding anything yet; the tables are read when framedEntries
// calls each encoder. Both the names and the order of these calls go into the digest, so a
// renamed, moved or added entry gives a new hash even when no table has changed.
std::vector<ContentHashEntry> currentContentContract() {
    std::vector<ContentHashEntry> entries;
    // The table built here is a temporary. It lives until writeDefs returns, so the reference to
    // its Defs stays valid for the whole loop.
    entries.push_back({"tower-definitions", [](JSONWriter& w) { writeDefs(w, BuildTowerDefTable().Defs); }});
    entries.push_back({"enemy-definitions", [](JSONWriter& w) { writeDefs(w, BuildEnemyDefTable().Defs); }});
    entries.push_back({"tower-skills", writeSkills});
    entries.push_back({"star-upgrades", [](JSONWriter& w) { writeKeyed(w, data::StarUpgradeDefs()); }});
    entries.push_back({"mastery-perks", [](JSONWriter& w) { writeKeyed(w, data::MasteryPerkDefs()); }});
    // Opens the array itself, so an empty list gives [] and not null. The definitions go through
    // value because the list holds pointers.
    entries.push_back({"synergies", [](JSONWriter& w) {
                           w.BeginArray();
                           for (const data::SynergyDef* d : data::SynergyDefs()) value(w, d);
                           w.EndArray();
                       }});
    entries.push_back({"evolution-paths", [](JSONWriter& w) { writeKeyed(w, data::EvolutionPaths()); }});
    entries.push_back({"corruption-effects", [](JSONWriter& w) {
                           w.BeginArray();
                           for (const auto& c : data::CorruptionEffects()) record(w, c);
                           w.EndArray();
                       }});
    entries.push_back({"xp-perks", [](JSONWriter& w) { writeKeyed(w, data::XPPerks()); }});
    entries.push_back({"xp-level-4-perks", [](JSONWriter& w) { writeKeyed(w, data::XPLevel4Perks()); }});
    entries.push_back({"hero-definitions", [](JSONWriter& w) { writeKeyed(w, data::HeroDefs()); }});
    entries.push_back({"campaign-levels", [](JSONWriter& w) { writeNumberKeyed(w, data::Levels()); }});
    entries.push_back({"coop-missions", [](JSONWriter& w) { item(w, data::AllCoopMissions()); }});
    entries.push_back({"coop-command-suites", [](JSONWriter& w) { item(w, data::AllCoopCommandDefs()); }});
    entries.push_back({"coop-links", [](JSONWriter& w) {
                           w.BeginArray();
                           for (const auto& l : data::CoopLinkDefs) record(w, l);
                           w.EndArray();
                       }});
    entries.push_back({"coop-narrative", writeCoopNarrative});
    entries.push_back({"authored-waves", writeAuthoredWaves});
    entries.push_back({"factions", [](JSONWriter& w) { writeNumberKeyed(w, data::Factions()); }});
    entries.push_back({"enemy-primary-factions", [](JSONWriter& w) { writeKeyed(w, data::EnemyPrimaryFactions()); }});
    entries.push_back({"simulation-constants", writeSimulationConstants});
    return entries;
}

namespace {

// The framed entries as the digest reads them; refusal heads the message of
// an entry that cannot be encoded, naming its manifest.
std::string framedEntries(const std::vector<ContentHashEntry>& entries, std::string_view refusal) {
    // Each entry adds four parts: name length, name, text length, text. The entry "factions"
    // starts with a length of 8 and then its 8 letters. Without the lengths, a name "ab" followed
    // by "c" would feed the same bytes as "a" followed by "bc", and two different manifests could
    // share a digest.
    std::string fed;
    for (const auto& e : entries) {
        // Each entry gets a fresh writer, so a failed state or leftover text cannot pass from one
        // entry to the next.
        JSONWriter w;
        e.Encode(w);
        // The check stands before the entry's bytes are appended, so text from a failed writer is
        // not fed to the digest. The message joins the caller's refusal text and the entry name,
        // which shows both the manifest and the table that hold the bad number.
        if (w.Failed()) {
            Panic(std::string(refusal) + e.Name + ": json: unsupported value: a real that is not finite");
        }
        appendLength(fed, e.Name.size());
        fed += e.Name;
        appendLength(fed, w.Text().size());
        fed += w.Text();
    }
    return fed;
}

// This overload and the next two come after the item templates and are not declared ahead of them,
// so item cannot find them. The manifest encoders have to call record directly for these rule
// types.
void record(JSONWriter& w, const versus::VersusRules& d) {
    w.BeginObject();
    field(w, "Version", d.Version);
    field(w, "TickRate", d.TickRate);
    field(w, "InputDelayTicks", d.InputDelayTicks);
    field(w, "DigestIntervalTicks", d.DigestIntervalTicks);
    field(w, "OpeningBuildTicks", d.OpeningBuildTicks);
    field(w, "IntermissionTicks", d.IntermissionTicks);
    field(w, "MatchCapTicks", d.MatchCapTicks);
    field(w, "AuthoredWaveCount", d.AuthoredWaveCount);
    field(w, "StartingCurrency", d.StartingCurrency);
    field(w, "StartingIntegrity", d.StartingIntegrity);
    field(w, "KillBountyPercent", d.KillBountyPercent);
    field(w, "WaveStipendPercent", d.WaveStipendPercent);
    field(w, "SuddenDeathHealthStepBPS", d.SuddenDeathHealthStepBPS);
    field(w, "SuddenDeathSpeedStepBPS", d.SuddenDeathSpeedStepBPS);
    field(w, "DisconnectGraceSeconds", d.DisconnectGraceSeconds);
    field(w, "MaxUnackedTicks", d.MaxUnackedTicks);
    field(w, "MaxInputBytesPerSeat", d.MaxInputBytesPerSeat);
    field(w, "CoreSet", d.CoreSet);
    w.EndObject();
}

void record(JSONWriter& w, const versus::ProductionVersusRules& d) {
    w.BeginObject();
    field(w, "Version", d.Version);
    field(w, "TowerKitVersion", d.TowerKitVersion);
    field(w, "TickRate", d.TickRate);
    field(w, "OpeningBuildTicks", d.OpeningBuildTicks);
    field(w, "IntermissionTicks", d.IntermissionTicks);
    field(w, "MatchCapTicks", d.MatchCapTicks);
    field(w, "AuthoredWaveCount", d.AuthoredWaveCount);
    field(w, "StartingCurrency", d.StartingCurrency);
    field(w, "StartingIntegrity", d.StartingIntegrity);
    field(w, "KillBountyDivisor", d.KillBountyDivisor);
    field(w, "AuthoredWaveBonusBPS", d.AuthoredWaveBonusBPS);
    field(w, "WaveClearBonusBase", d.WaveClearBonusBase);
    field(w, "WaveClearBonusPerWave", d.WaveClearBonusPerWave);
    field(w, "SuddenDeathHealthStepBPS", d.SuddenDeathHealthStepBPS);
    field(w, "SuddenDeathSpeedStepBPS", d.SuddenDeathSpeedStepBPS);
    field(w, "MaxTowersPerSeat", d.MaxTowersPerSeat);
    field(w, "TowerRoster", d.TowerRoster);
    w.EndObject();
}

// The director rules form an entry apart from the match rules, and both records have a Version
// key. Since each entry is framed on its own, the two cannot be mixed up.
void record(JSONWriter& w, const versus::ProductionVersusDirectorRules& d) {
    w.BeginObject();
    field(w, "Version", d.Version);
    field(w, "StartingSignal", d.StartingSignal);
    field(w, "SignalCap", d.SignalCap);
    field(w, "SignalPerWave", d.SignalPerWave);
    field(w, "SignalPerFiveWaves", d.SignalPerFiveWaves);
    field(w, "TierTwoLifetimeSignal", d.TierTwoLifetimeSignal);
    field(w, "TierThreeLifetimeSignal", d.TierThreeLifetimeSignal);
    field(w, "MaxQueuedPackets", d.MaxQueuedPackets);
    field(w, "MaxQueuedPacketsPerSeat", d.MaxQueuedPacketsPerSeat);
    field(w, "RushCost", d.RushCost);
    field(w, "RushCooldownTicks", d.RushCooldownTicks);
    field(w, "RushTelegraphTicks", d.RushTelegraphTicks);
    field(w, "RushEnemyID", d.RushEnemyID);
    field(w, "RushEnemyCount", d.RushEnemyCount);
    field(w, "FermataCost", d.FermataCost);
    field(w, "FermataCooldownTicks", d.FermataCooldownTicks);
    field(w, "FermataAbility", d.FermataAbility);
    w.EndObject();
}

// Shared by both versus manifests, so they describe the same arena. If there is no such level the
// entry holds null but keeps its place and name, and the digest differs from the one with the
// level present.
void versusArena(JSONWriter& w) {
    const auto level = versus::GetVersusLevel(200);
    if (level) record(w, *level);
    else w.Raw("null");
}

std::vector<ContentHashEntry> productionVersusContentManifest(const versus::ProductionVersusRules& rules,
                                                              const versus::ProductionVersusDirectorRules& director) {
    std::vector<ContentHashEntry> entries;
    // Asking for the base hash here runs its one-time computation if nothing has done so yet,
    // possibly while a versus hash is itself being initialised. The base contract must therefore
    // not refer back to a versus hash, or the initialisation of a static would enter itself.
    entries.push_back({"v2-content-contract", [](JSONWriter& w) { w.String(ContentTableHash()); }});
    // The rules are captured by value, so each encoder owns a copy. The encoders run after this
    // function has returned its list, and with copies they do not depend on how long the caller's
    // objects live.
    entries.push_back({"production-versus-rules", [rules](JSONWriter& w) { record(w, rules); }});
    entries.push_back({"production-versus-rules-hash",
                       [rules](JSONWriter& w) { item(w, versus::ProductionVersusRulesHash(rules)); }});
    entries.push_back({"production-versus-director-rules", [director](JSONWriter& w) { record(w, director); }});
    entries.push_back({"production-versus-level", versusArena});
    entries.push_back({"production-versus-waves", [](JSONWriter& w) { item(w, versus::GetVersusWaves()); }});
    return entries;
}

// Gives the 32 raw bytes of the digest, where hashContentContract gives hexadecimal text of the
// same kind of hash. The array must keep its 32 bytes, because that is the length of a SHA-256
// result written through the bare pointer.
std::array<uint8_t, 32> sha256Of(const std::string& fed) {
    std::array<uint8_t, 32> out{};
    digest::SHA256({reinterpret_cast<const uint8_t*>(fed.data()), fed.size()}, out.data());
    return out;
}

// Takes no rules as arguments and reads the default ones when the encoders run. That leaves the
// result without any input from the caller, which is what allows VersusContentManifestHash to keep
// a single cached value.
std::vector<ContentHashEntry> versusContentManifest() {
    std::vector<ContentHashEntry> entries;
    entries.push_back({"v2-content-contract", [](JSONWriter& w) { w.String(ContentTableHash()); }});
    entries.push_back({"versus-rules", [](JSONWriter& w) { record(w, versus::DefaultVersusRules()); }});
    entries.push_back({"versus-rules-hash",
                       [](JSONWriter& w) { item(w, versus::VersusRulesHash(versus::DefaultVersusRules())); }});
    entries.push_back({"versus-level", versusArena});
    entries.push_back({"versus-waves", [](JSONWriter& w) { item(w, versus::GetVersusWaves()); }});
    return entries;
}

}  // namespace

// Hashes whatever list it is given and caches nothing, so it also works for a list other than the
// current contract. An empty list is accepted and gives the SHA-256 of no bytes.
std::string hashContentContract(const std::vector<ContentHashEntry>& entries) {
    const std::string fed = framedEntries(entries, "multiplayer: cannot hash content entry ");
    return digest::SHA256Hex({reinterpret_cast<const uint8_t*>(fed.data()), fed.size()});
}

std::array<uint8_t, 32> VersusContentManifestHash() {
    // Computed on the first call and kept until the program ends. Tables or default rules altered
    // after that call no longer show in the result.
    static const std::array<uint8_t, 32> hash =
        sha256Of(framedEntries(versusContentManifest(), "multiplayer: cannot hash v3 content entry "));
    return hash;
}

std::array<uint8_t, 32> hashProductionVersusContent(const versus::ProductionVersusRules& rules,
                                                    const versus::ProductionVersusDirectorRules& director) {
    // Both checks run before any encoding, so rules that fail their own validation do not get a
    // digest. The match rules are checked first; if both sets are bad, the message speaks of the
    // match rules.
    if (auto v = rules.Validate(); !v)
        Panic("multiplayer: invalid default production versus rules: " + v.error().Message());
    if (auto v = director.Validate(); !v)
        Panic("multiplayer: invalid default production versus director rules: " + v.error().Message());
    // Computed anew on each call, because the result depends on the arguments. Only the wrapper
    // for the default rules below keeps its result.
    return sha256Of(framedEntries(productionVersusContentManifest(rules, director),
                                 "multiplayer: cannot hash production versus content entry "));
}

std::array<uint8_t, 32> ProductionVersusContentManifestHash() {
    // The cache holds the digest of the default rules alone. A caller with other rules has to use
    // hashProductionVersusContent, since this function has no way to tell them apart.
    static const std::array<uint8_t, 32> hash = hashProductionVersusContent(
        versus::DefaultProductionVersusRules(), versus::DefaultProductionVersusDirectorRules());
    return hash;
}

const std::string& ContentTableHash() {
    // A function-local static: concurrent first callers wait for the one computation.
    static const std::string hash = hashContentContract(currentContentContract());
    // The reference points to a static string, so it stays valid after the call and callers may
    // keep it without copying.
    return hash;
}

}  // namespace hw::multiplayer
