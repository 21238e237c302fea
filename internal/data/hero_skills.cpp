/*
 * Holds the skill rows of five heroes in one flat array and registers them as five trees through
 * addSkillTree. The array is cut into consecutive groups of thirteen, so a row's place decides
 * which tree it joins, and the first row of a group supplies the tree's key. Within a group come
 * the damage, utility and speed paths with tiers 1 to 4 each, then a single ultimate at tier 5.
 * Tier 4 rows are firing modes, described by a ModeID and the Mode fields. Nothing is registered
 * until initHeroSkillTrees is called.
 */
#include <span>

#include "internal/data/skills.hpp"
#include "internal/data/startup.hpp"

namespace hw::data {

namespace {

// The five hero trees, thirteen skills each, in hero order.
const SkillDef heroSkillRows[] = {
    // hero_overture
    {.ID = "hero_overture_dmg_1", .TowerID = "hero_overture", .Path = "damage", .Tier = 1, .Name = "Fortissimo", .Description = "+20% damage", .Cost = 60, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "hero_overture_dmg_2", .TowerID = "hero_overture", .Path = "damage", .Tier = 2, .Name = "Power Chord", .Description = "+25% damage", .Cost = 120, .Type = SkillType::StatBoost, .DamageMult = 1.25},
    {.ID = "hero_overture_dmg_3", .TowerID = "hero_overture", .Path = "damage", .Tier = 3, .Name = "Piercing Note", .Description = "Shots pierce 1 enemy", .Cost = 240, .Type = SkillType::Ability, .Pierce = 1},
    {.ID = "hero_overture_dmg_4", .TowerID = "hero_overture", .Path = "damage", .Tier = 4, .Name = "Sforzando", .Description = "Toggle: 1.5x damage, pierces 2 enemies, 0.7x fire rate", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "sforzando", .ModeDamageMult = 1.5, .ModeFireRateMult = 0.7},
    {.ID = "hero_overture_util_1", .TowerID = "hero_overture", .Path = "utility", .Tier = 1, .Name = "Concert Hall", .Description = "+15% range", .Cost = 60, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "hero_overture_util_2", .TowerID = "hero_overture", .Path = "utility", .Tier = 2, .Name = "Acoustic Reach", .Description = "+20% range", .Cost = 120, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "hero_overture_util_3", .TowerID = "hero_overture", .Path = "utility", .Tier = 3, .Name = "Armor Rend", .Description = "Ignores 25% armor", .Cost = 240, .Type = SkillType::Ability, .ArmorPiercing = 0.25},
    {.ID = "hero_overture_util_4", .TowerID = "hero_overture", .Path = "utility", .Tier = 4, .Name = "Maestro's Reach", .Description = "Toggle: 1.8x range, 0.6x fire rate", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "maestro", .ModeRangeMult = 1.8, .ModeFireRateMult = 0.6},
    {.ID = "hero_overture_spd_1", .TowerID = "hero_overture", .Path = "speed", .Tier = 1, .Name = "Allegro", .Description = "+15% fire rate", .Cost = 60, .Type = SkillType::StatBoost, .FireRateMult = 1.15},
    {.ID = "hero_overture_spd_2", .TowerID = "hero_overture", .Path = "speed", .Tier = 2, .Name = "Vivace", .Description = "+25% fire rate", .Cost = 120, .Type = SkillType::StatBoost, .FireRateMult = 1.25},
    {.ID = "hero_overture_spd_3", .TowerID = "hero_overture", .Path = "speed", .Tier = 3, .Name = "Double Time", .Description = "Fire 2 shots per attack (65% damage each)", .Cost = 240, .Type = SkillType::Ability, .BurstCount = 2, .BurstDamageMult = 0.65},
    {.ID = "hero_overture_spd_4", .TowerID = "hero_overture", .Path = "speed", .Tier = 4, .Name = "Presto", .Description = "Toggle: 2x fire rate, 0.8x damage", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "presto", .ModeDamageMult = 0.8, .ModeFireRateMult = 2},
    {.ID = "hero_overture_ult", .TowerID = "hero_overture", .Path = "ultimate", .Tier = 5, .Name = "GRAND FINALE", .Description = "Ultimate: 4x damage and fire rate for 5s, inspires all towers in range", .Cost = 1200, .Type = SkillType::Ability},
    // hero_adagio
    {.ID = "hero_adagio_dmg_1", .TowerID = "hero_adagio", .Path = "damage", .Tier = 1, .Name = "Frostbite", .Description = "+20% damage", .Cost = 60, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "hero_adagio_dmg_2", .TowerID = "hero_adagio", .Path = "damage", .Tier = 2, .Name = "Glacial Spike", .Description = "+30% damage", .Cost = 120, .Type = SkillType::StatBoost, .DamageMult = 1.3},
    {.ID = "hero_adagio_dmg_3", .TowerID = "hero_adagio", .Path = "damage", .Tier = 3, .Name = "Shatter", .Description = "Frozen enemies take 2x damage from all sources", .Cost = 240, .Type = SkillType::Ability, .DamageAmplify = 1},
    {.ID = "hero_adagio_dmg_4", .TowerID = "hero_adagio", .Path = "damage", .Tier = 4, .Name = "Absolute Zero", .Description = "Toggle: 2x slow, 2x damage, 0.4x fire rate", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "absolute_zero", .ModeDamageMult = 2, .ModeFireRateMult = 0.4, .ModeSlowAmountMult = 2},
    {.ID = "hero_adagio_util_1", .TowerID = "hero_adagio", .Path = "utility", .Tier = 1, .Name = "Deep Freeze", .Description = "+20% slow amount", .Cost = 60, .Type = SkillType::StatBoost, .SlowAmountMult = 1.2},
    {.ID = "hero_adagio_util_2", .TowerID = "hero_adagio", .Path = "utility", .Tier = 2, .Name = "Lingering Cold", .Description = "+30% slow duration", .Cost = 120, .Type = SkillType::StatBoost, .SlowDurationMult = 1.3},
    {.ID = "hero_adagio_util_3", .TowerID = "hero_adagio", .Path = "utility", .Tier = 3, .Name = "Frost Nova", .Description = "Shots slow all enemies in 60px radius on impact", .Cost = 240, .Type = SkillType::Ability, .SplashMult = 1},
    {.ID = "hero_adagio_util_4", .TowerID = "hero_adagio", .Path = "utility", .Tier = 4, .Name = "Ice Wall", .Description = "Toggle: 1.5x range, 1.5x slow, 0.6x damage", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "ice_wall", .ModeDamageMult = 0.6, .ModeRangeMult = 1.5, .ModeSlowAmountMult = 1.5},
    {.ID = "hero_adagio_spd_1", .TowerID = "hero_adagio", .Path = "speed", .Tier = 1, .Name = "Rapid Chill", .Description = "+15% fire rate", .Cost = 60, .Type = SkillType::StatBoost, .FireRateMult = 1.15},
    {.ID = "hero_adagio_spd_2", .TowerID = "hero_adagio", .Path = "speed", .Tier = 2, .Name = "Hailstorm", .Description = "+25% fire rate", .Cost = 120, .Type = SkillType::StatBoost, .FireRateMult = 1.25},
    {.ID = "hero_adagio_spd_3", .TowerID = "hero_adagio", .Path = "speed", .Tier = 3, .Name = "Blizzard Barrage", .Description = "Fire 3-shot spread (40% damage each)", .Cost = 240, .Type = SkillType::Ability, .BurstCount = 3, .BurstDamageMult = 0.4},
    {.ID = "hero_adagio_spd_4", .TowerID = "hero_adagio", .Path = "speed", .Tier = 4, .Name = "Polar Vortex", .Description = "Toggle: 1.5x fire rate, 1.5x range, 0.7x damage", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "polar_vortex", .ModeDamageMult = 0.7, .ModeRangeMult = 1.5, .ModeFireRateMult = 1.5},
    {.ID = "hero_adagio_ult", .TowerID = "hero_adagio", .Path = "ultimate", .Tier = 5, .Name = "FLASH FREEZE", .Description = "Ultimate: Freeze all enemies in range for 4s", .Cost = 1200, .Type = SkillType::Ability},
    // hero_staccato
    {.ID = "hero_staccato_dmg_1", .TowerID = "hero_staccato", .Path = "damage", .Tier = 1, .Name = "Heavy Rounds", .Description = "+25% shot damage", .Cost = 70, .Type = SkillType::StatBoost, .DamageMult = 1.25},
    {.ID = "hero_staccato_dmg_2", .TowerID = "hero_staccato", .Path = "damage", .Tier = 2, .Name = "Suppressive Fire", .Description = "+30% suppression field damage tick", .Cost = 140, .Type = SkillType::StatBoost, .DamageMult = 1.3},
    {.ID = "hero_staccato_dmg_3", .TowerID = "hero_staccato", .Path = "damage", .Tier = 3, .Name = "Piercing Rounds", .Description = "Shots ignore 35% armor", .Cost = 280, .Type = SkillType::Ability, .ArmorPiercing = 0.35},
    {.ID = "hero_staccato_dmg_4", .TowerID = "hero_staccato", .Path = "damage", .Tier = 4, .Name = "Overwatch Protocol", .Description = "Toggle: 1.5x suppression slow and +40% per-enemy scaling, 0.6x base shot damage", .Cost = 560, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "overwatch", .ModeDamageMult = 0.6, .ModeSlowAmountMult = 1.5},
    {.ID = "hero_staccato_util_1", .TowerID = "hero_staccato", .Path = "utility", .Tier = 1, .Name = "Wide Suppression", .Description = "+15% range (increases suppression field radius)", .Cost = 70, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "hero_staccato_util_2", .TowerID = "hero_staccato", .Path = "utility", .Tier = 2, .Name = "Oppressive Field", .Description = "+25% suppression slow amount", .Cost = 140, .Type = SkillType::StatBoost, .SlowAmountMult = 1.25},
    {.ID = "hero_staccato_util_3", .TowerID = "hero_staccato", .Path = "utility", .Tier = 3, .Name = "Exposed Targets", .Description = "Suppressed enemies take +15% damage from all sources", .Cost = 280, .Type = SkillType::Ability, .DamageAmplify = 0.15},
    {.ID = "hero_staccato_util_4", .TowerID = "hero_staccato", .Path = "utility", .Tier = 4, .Name = "Fanfire Barrage", .Description = "Toggle: shots gain 50px splash radius, 0.7x range", .Cost = 560, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "fanfire", .ModeRangeMult = 0.7, .ModeSplashMult = 1.5},
    {.ID = "hero_staccato_spd_1", .TowerID = "hero_staccato", .Path = "speed", .Tier = 1, .Name = "Quick Succession", .Description = "+20% fire rate (more shots while enemies are suppressed)", .Cost = 70, .Type = SkillType::StatBoost, .FireRateMult = 1.2},
    {.ID = "hero_staccato_spd_2", .TowerID = "hero_staccato", .Path = "speed", .Tier = 2, .Name = "Velocity Rounds", .Description = "+30% projectile speed", .Cost = 140, .Type = SkillType::StatBoost, .ProjectileSpeedMult = 1.3},
    {.ID = "hero_staccato_spd_3", .TowerID = "hero_staccato", .Path = "speed", .Tier = 3, .Name = "Sustained Fire", .Description = "+30% fire rate", .Cost = 280, .Type = SkillType::StatBoost, .FireRateMult = 1.3},
    {.ID = "hero_staccato_spd_4", .TowerID = "hero_staccato", .Path = "speed", .Tier = 4, .Name = "Bullet Storm", .Description = "Toggle: 2.5x fire rate, 0.5x damage", .Cost = 560, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "bullet_storm", .ModeDamageMult = 0.5, .ModeFireRateMult = 2.5},
    {.ID = "hero_staccato_ult", .TowerID = "hero_staccato", .Path = "ultimate", .Tier = 5, .Name = "TOTAL SUPPRESSION", .Description = "Ultimate: All suppressed enemies take 200% damage from all sources for 6s", .Cost = 1400, .Type = SkillType::Ability},
    // hero_crescendo
    {.ID = "hero_crescendo_dmg_1", .TowerID = "hero_crescendo", .Path = "damage", .Tier = 1, .Name = "Rising Volume", .Description = "+20% pulse damage", .Cost = 50, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "hero_crescendo_dmg_2", .TowerID = "hero_crescendo", .Path = "damage", .Tier = 2, .Name = "Feedback Loop", .Description = "+25% pulse damage, +15% pulse radius", .Cost = 100, .Type = SkillType::StatBoost, .DamageMult = 1.25, .RangeMult = 1.15},
    {.ID = "hero_crescendo_dmg_3", .TowerID = "hero_crescendo", .Path = "damage", .Tier = 3, .Name = "Harmonic Resonance", .Description = "Pulses shred 2 armor per hit", .Cost = 200, .Type = SkillType::Ability, .ArmorShred = 2},
    {.ID = "hero_crescendo_dmg_4", .TowerID = "hero_crescendo", .Path = "damage", .Tier = 4, .Name = "Overdrive", .Description = "Toggle: 2x pulse damage, 0.5x pulse radius", .Cost = 400, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "overdrive", .ModeDamageMult = 2, .ModeRangeMult = 0.5},
    {.ID = "hero_crescendo_util_1", .TowerID = "hero_crescendo", .Path = "utility", .Tier = 1, .Name = "Wide Broadcast", .Description = "+20% pulse radius", .Cost = 50, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "hero_crescendo_util_2", .TowerID = "hero_crescendo", .Path = "utility", .Tier = 2, .Name = "Signal Boost", .Description = "+5% damage aura to nearby towers", .Cost = 100, .Type = SkillType::StatBoost, .AuraDamageBuff = 0.05},
    {.ID = "hero_crescendo_util_3", .TowerID = "hero_crescendo", .Path = "utility", .Tier = 3, .Name = "Frequency Tuning", .Description = "+5% fire rate aura to nearby towers", .Cost = 200, .Type = SkillType::StatBoost, .AuraFireRateBuff = 0.05},
    {.ID = "hero_crescendo_util_4", .TowerID = "hero_crescendo", .Path = "utility", .Tier = 4, .Name = "Full Spectrum", .Description = "Toggle: 1.5x pulse radius, pulses slow 20% for 1.5s, 0.7x pulse damage", .Cost = 400, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "full_spectrum", .ModeDamageMult = 0.7, .ModeRangeMult = 1.5, .ModeSlowAmountMult = 1},
    {.ID = "hero_crescendo_spd_1", .TowerID = "hero_crescendo", .Path = "speed", .Tier = 1, .Name = "Tempo Shift", .Description = "+15% pulse frequency", .Cost = 50, .Type = SkillType::StatBoost, .FireRateMult = 1.15},
    {.ID = "hero_crescendo_spd_2", .TowerID = "hero_crescendo", .Path = "speed", .Tier = 2, .Name = "Accelerando", .Description = "+25% pulse frequency", .Cost = 100, .Type = SkillType::StatBoost, .FireRateMult = 1.25},
    {.ID = "hero_crescendo_spd_3", .TowerID = "hero_crescendo", .Path = "speed", .Tier = 3, .Name = "Resonant Cascade", .Description = "Pulses apply +10% vulnerability (enemies take more damage from all sources)", .Cost = 200, .Type = SkillType::Ability, .DamageAmplify = 0.1},
    {.ID = "hero_crescendo_spd_4", .TowerID = "hero_crescendo", .Path = "speed", .Tier = 4, .Name = "Pulse Mode", .Description = "Toggle: 2x pulse frequency, 0.7x pulse damage", .Cost = 400, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "pulse_mode", .ModeDamageMult = 0.7, .ModeFireRateMult = 2},
    {.ID = "hero_crescendo_ult", .TowerID = "hero_crescendo", .Path = "ultimate", .Tier = 5, .Name = "CRESCENDO PEAK", .Description = "Ultimate: Emit a massive shockwave dealing 10x current pulse damage to all enemies on screen", .Cost = 1200, .Type = SkillType::Ability},
    // hero_cacophony
    {.ID = "hero_cacophony_dmg_1", .TowerID = "hero_cacophony", .Path = "damage", .Tier = 1, .Name = "Discordance", .Description = "+20% damage", .Cost = 60, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "hero_cacophony_dmg_2", .TowerID = "hero_cacophony", .Path = "damage", .Tier = 2, .Name = "Sonic Boom", .Description = "+25% splash radius", .Cost = 120, .Type = SkillType::StatBoost, .SplashMult = 1.25},
    {.ID = "hero_cacophony_dmg_3", .TowerID = "hero_cacophony", .Path = "damage", .Tier = 3, .Name = "Entropy", .Description = "+30% damage, splash applies 2 armor shred", .Cost = 240, .Type = SkillType::StatBoost, .DamageMult = 1.3, .ArmorShred = 2},
    {.ID = "hero_cacophony_dmg_4", .TowerID = "hero_cacophony", .Path = "damage", .Tier = 4, .Name = "Annihilation Wave", .Description = "Toggle: 2x splash, 2x damage, 0.3x fire rate", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "annihilation", .ModeDamageMult = 2, .ModeFireRateMult = 0.3, .ModeSplashMult = 2},
    {.ID = "hero_cacophony_util_1", .TowerID = "hero_cacophony", .Path = "utility", .Tier = 1, .Name = "Noise Field", .Description = "+15% range", .Cost = 60, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "hero_cacophony_util_2", .TowerID = "hero_cacophony", .Path = "utility", .Tier = 2, .Name = "Dissonance", .Description = "Splash applies 20% slow for 1.5s", .Cost = 120, .Type = SkillType::Ability, .SlowAmountMult = 1},
    {.ID = "hero_cacophony_util_3", .TowerID = "hero_cacophony", .Path = "utility", .Tier = 3, .Name = "Feedback Screech", .Description = "Splash applies vulnerability (+10% damage taken)", .Cost = 240, .Type = SkillType::Ability, .DamageAmplify = 0.1},
    {.ID = "hero_cacophony_util_4", .TowerID = "hero_cacophony", .Path = "utility", .Tier = 4, .Name = "White Noise", .Description = "Toggle: 1.5x range, splash strips shields, 0.7x fire rate", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "white_noise", .ModeRangeMult = 1.5, .ModeFireRateMult = 0.7},
    {.ID = "hero_cacophony_spd_1", .TowerID = "hero_cacophony", .Path = "speed", .Tier = 1, .Name = "Stutter Step", .Description = "+20% fire rate", .Cost = 60, .Type = SkillType::StatBoost, .FireRateMult = 1.2},
    {.ID = "hero_cacophony_spd_2", .TowerID = "hero_cacophony", .Path = "speed", .Tier = 2, .Name = "Barrage", .Description = "+30% fire rate", .Cost = 120, .Type = SkillType::StatBoost, .FireRateMult = 1.3},
    {.ID = "hero_cacophony_spd_3", .TowerID = "hero_cacophony", .Path = "speed", .Tier = 3, .Name = "Scatter Shot", .Description = "Fire 3-shot spread (45% damage each, all splash)", .Cost = 240, .Type = SkillType::Ability, .BurstCount = 3, .BurstDamageMult = 0.45},
    {.ID = "hero_cacophony_spd_4", .TowerID = "hero_cacophony", .Path = "speed", .Tier = 4, .Name = "Overdrive", .Description = "Toggle: 2.5x fire rate, 0.6x damage", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "overdrive_chaos", .ModeDamageMult = 0.6, .ModeFireRateMult = 2.5},
    {.ID = "hero_cacophony_ult", .TowerID = "hero_cacophony", .Path = "ultimate", .Tier = 5, .Name = "SONIC APOCALYPSE", .Description = "Ultimate: Massive shockwave deals 500 damage in 300px radius, slows all 80% for 4s", .Cost = 1200, .Type = SkillType::Ability},
};

}  // namespace

void initHeroSkillTrees() {
    // Three paths of four tiers plus one ultimate make 13. The number is not derived from the
    // table, so each hero needs exactly that many rows. If hero_overture had a fourteenth row, the
    // second group would start with it and be registered under hero_overture with twelve
    // hero_adagio rows behind it. Every later group would be shifted by one too, and
    // hero_cacophony_ult would fall off the end. Changing the size of the trees means changing
    // this constant and all five heroes together.
    constexpr size_t perTree = 13;
    // The span takes its length from the array, now 65 rows, so a sixth hero of thirteen rows
    // needs no change here. It views the rows without copying them, and they have static storage,
    // so the pieces handed on do not point at anything local to this function. The rows use
    // designated initializers: fields must be named in the order in which SkillDef declares them,
    // and any field left out keeps its default. That is why a row lists only the effects it
    // changes.
    std::span<const SkillDef> all(heroSkillRows);
    // The index visits 0, 13, 26, 39 and 52; at 52 the test is 65 <= 65, and at 65 it fails.
    // Testing the end of the group instead of its start matters because subspan must not reach
    // past the span, which would be undefined behaviour. Rows left over after the last full group
    // are skipped without a message. Writing the test as a subtraction, size minus perTree, would
    // wrap around for a table shorter than one tree, since the sizes are unsigned.
    for (size_t i = 0; i + perTree <= all.size(); i += perTree) {
        // Heroes are keyed through the TowerID field, like "hero_adagio" at index 13, and the
        // other twelve rows are not compared with it here. A row pasted into the wrong group
        // therefore travels with that group whatever its own TowerID says. Skill IDs need the hero
        // prefix to stay distinct, and ModeIDs are kept apart too: two heroes have a skill named
        // Overdrive, with modes "overdrive" and "overdrive_chaos". Costs double with each tier, as
        // in 60, 120, 240, 480, so the whole hero_overture tree comes to 3 * 900 + 1200 = 3900.
        addSkillTree(all[i].TowerID, all.subspan(i, perTree));
    }
}

}  // namespace hw::data
