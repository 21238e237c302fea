/*
 * Keeps the heroes' narrative records in one store and looks them up by ID, converts between
 * experience and hero level, and adds the hero towers to the tower data. At start-up initHeroDefs
 * fills the store, which HeroDefs and GetHero then read. initHeroTowers and initFrequencyBands
 * write nothing to that store: they work on tower records through addTowerDef and mutableTower.
 * Init runs the bands after the hero towers, because the band lists name heroes too. The
 * experience functions and AllHeroIDs use no store and work before start-up as well.
 */
#include "internal/data/heroes.hpp"

#include <cmath>
#include <deque>

#include "internal/data/startup.hpp"
#include "internal/data/towers.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::data {

namespace {

// The deque owns the records and the table points into it. emplace_back on a deque leaves
// references to existing elements valid, so pointers in the table and those handed out by GetHero
// survive later additions. A vector could move its elements while growing and leave them dangling.
struct heroStore {
    std::deque<HeroDef> records;
    HeroTable table;
};

// The store is built on the first call, so it is ready even when another file's static initialiser
// asks for it. The language makes that construction thread-safe, but not later writes; the filling
// relies on Init running it once through call_once.
heroStore& heroes() {
    static heroStore s;
    return s;
}

// Alpha is fixed at 255 here because a default Color has alpha 0.
constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }

}  // namespace

// Returns the live table, not a copy; it is empty until initHeroDefs has run.
const HeroTable& HeroDefs() { return heroes().table; }

const HeroDef* GetHero(std::string_view id) {
    const auto& t = heroes().table;
    // The search takes the string_view directly because IDHash and IDEqual are both transparent;
    // without that, the lookup would need a TowerID built first.
    auto it = t.find(id);
    return it == t.end() ? nullptr : it->second;
}

std::vector<TowerID> AllHeroIDs() {
    // Written out by hand because an unordered_map has no dependable order to list from. A hero
    // added to or removed from the rows of initHeroDefs must be changed here as well.
    return {"hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo", "hero_cacophony"};
}

int64_t HeroXPForLevel(int64_t level) {
    if (level <= 1) return 0;
    // Capping before the multiplication also keeps a huge level from overflowing. Level 2 needs 2
    // * 2 * 100 = 400, and level 20 or above gives 40000.
    if (level > 20) level = 20;
    return level * level * 100;
}

// Inverts HeroXPForLevel by taking the square root of xp / 100 and cutting off the fraction, so a
// level counts only once its full total is reached. With 399 the root is about 1.997 and the level
// stays 1; with 400 it is 2.
int64_t HeroLevelFromXP(int64_t xp) {
    // Negative totals must leave here: the square root of a negative number is not a number, and
    // converting that to an integer is undefined.
    if (xp <= 0) return 1;
    auto level = static_cast<int64_t>(pmath::Sqrt(static_cast<double>(xp) / 100));
    // Totals from 1 to 99 have a root below 1, which truncates to 0, and are raised to level 1.
    if (level < 1) level = 1;
    // Experience may go on growing past 40000. For example, 44100 gives 21 and is cut to 20.
    if (level > 20) level = 20;
    return level;
}

// Copies the rows into the store, then indexes the copies. A second run would append the records
// again and point the table at the new ones, so it belongs in the one-time start-up.
void initHeroDefs() {
    const HeroDef rows[] = {
        {.ID = "hero_overture", .Title = "The Conductor",
         .Lore = "Leads the assault with relentless momentum. The longer the fight, the louder the performance.",
         .ArchetypeLink = "OVERTURE",
         .UniqueMechanic = "Momentum: orbiting projectiles auto-launch at enemies in range. Kills build momentum "
                           "\u2014 increasing damage, fire rate, and bounce range. Momentum decays between waves.",
         .Level5Perk = "ENCORE \u2014 +2 orbit slots (6 total). Momentum decay halved during combat.",
         .Level10Perk = "STANDING OVATION \u2014 +2 orbit slots (8 total). Nearby tower kills grant +5 momentum "
                        "instead of +3.",
         .Level15Perk = "SUSTAINED PERFORMANCE \u2014 Momentum never drops below 20. Each orbital launch sends a "
                        "resonant shockwave from the tower: 40% of projectile damage in a 100px radius.",
         .Level20Perk = "GRAND FINALE \u2014 At 80+ momentum, every 5th launched projectile is a crescendo shot: "
                        "3x damage, full AoE, pierces all enemies."},
        {.ID = "hero_adagio", .Title = "The Glacier",
         .Lore = "Slows the tempo of battle, freezing enemies in their tracks.", .ArchetypeLink = "ADAGIO",
         .UniqueMechanic = "Permafrost: enemies hit accumulate frost stacks. At 5 stacks they are frozen solid for "
                           "2s. Frozen enemies shatter on death, spreading frost.",
         .Level5Perk = "DEEP FROST \u2014 Frost stacks reduce enemy speed by 5% each (stacks with main slow). "
                       "Frozen duration increased to 3s.",
         .Level10Perk = "GLACIAL PRISON \u2014 Frozen enemies shatter on death dealing 15% of their max HP as AoE "
                        "damage. Shatter spreads 3 frost stacks instead of 2.",
         .Level15Perk = "PERMAFROST FIELD \u2014 Passively applies 1 frost stack every 2s to all enemies within "
                        "range. Frozen enemies take +25% damage from all sources.",
         .Level20Perk = "ABSOLUTE ZERO \u2014 Freeze threshold reduced from 5 to 4 stacks. Frozen enemies cannot "
                        "be healed or shielded. Shatter radius doubled to 160px."},
        {.ID = "hero_staccato", .Title = "The Sharpshooter",
         .Lore = "Nothing escapes the scope. Nothing moves unseen.", .ArchetypeLink = "STACCATO",
         .UniqueMechanic = "Overwatch Suppression: enemies in range are suppressed \u2014 slowed 15% and taking "
                           "damage over time. Shots deal +20% damage for each suppressed enemy. Gets stronger the "
                           "more enemies are in range.",
         .Level5Perk = "HEAVY SUPPRESSION \u2014 Suppression slow increased to 25%. Suppression damage doubled.",
         .Level10Perk = "KILL ZONE \u2014 Shot bonus increased to +30% per enemy. Suppressed enemies take +10% "
                        "damage from all sources.",
         .Level15Perk = "OVERWATCH ELITE \u2014 Kills while 5+ enemies are suppressed grant a burst shot that hits "
                        "a second target. +1 pierce with 5+ suppressed.",
         .Level20Perk = "TOTAL DOMINANCE \u2014 Overwatch range extended 25%. Suppression slow 35%. +40% per "
                        "enemy. Shots pierce all enemies when 5+ are suppressed."},
        {.ID = "hero_crescendo", .Title = "The Amplifier",
         .Lore = "Strengthens allies, turning a modest defense into an unstoppable crescendo.",
         .ArchetypeLink = "CRESCENDO",
         .UniqueMechanic = "Rhythm Pulse: emits a damage pulse every 2s that hits ALL enemies in range. Each pulse "
                           "permanently grows stronger (+2 damage). Nearby towers are buffed +10% damage and fire "
                           "rate for 2s after each pulse.",
         .Level5Perk = "ACCELERANDO \u2014 Pulse frequency increased to every 1.5s. Tower buff strength increased "
                       "to +15%.",
         .Level10Perk = "FORTISSIMO \u2014 Pulse damage growth increased to +3 per pulse. Wave clears grant +5 "
                        "bonus pulse damage.",
         .Level15Perk = "FORTE \u2014 Every 5th pulse is a forte (double damage, 20% slow for 1s). Nearby towers "
                        "gain permanent +2% damage per forte.",
         .Level20Perk = "SYMPHONY \u2014 Pulse frequency 1.0s. Forte every 3rd pulse. Growth +5 per pulse. Tower "
                        "buff +20%."},
        {.ID = "hero_cacophony", .Title = "The Maelstrom",
         .Lore = "Chaos incarnate. Unleashes unpredictable destruction across the battlefield.",
         .ArchetypeLink = "CACOPHONY",
         .UniqueMechanic = "Chaos Field: every 1.5s, a random effect triggers on all enemies in range \u2014 "
                           "damage burst, slow, poison, armor strip, or shield shatter.",
         .Level5Perk = "VOLATILE FIELD \u2014 Chaos pulse frequency increased to every 1.0s. Damage burst "
                       "increased to 8% max HP.",
         .Level10Perk = "TOTAL ENTROPY \u2014 Each chaos pulse triggers 2 random effects instead of 1. All effect "
                        "values increased by 30%.",
         .Level15Perk = "FEEDBACK LOOP \u2014 Enemies killed during a chaos pulse trigger an additional mini-pulse "
                        "at their position (50% effect values, 80px radius).",
         .Level20Perk = "SINGULARITY \u2014 Chaos field radius increased to 200px. Pulses trigger 3 effects. New "
                        "effect added: 'Gravity Pull' drags enemies 30px toward the Maelstrom."},
    };
    auto& s = heroes();
    for (const HeroDef& r : rows) {
        // The table must take the address of the stored copy, not of r, since the rows array ends
        // with this function.
        const HeroDef& rec = s.records.emplace_back(r);
        s.table[rec.ID] = &rec;
    }
}

// Adds one tower record per hero under the same ID as its narrative record; that shared text is
// the only link between the two, so a rename has to reach both functions, AllHeroIDs and the band
// lists.
void initHeroTowers() {
    using S = ShapeType;
    // Designated initialisers must follow the declaration order of TowerDef, and a field left out
    // keeps its default: hero_crescendo, for instance, sets no projectile speed or size. In each
    // row the second upgrade cost equals Cost and the third is one and a half times it, as in 200
    // with {120, 200, 300}.
    const TowerDef rows[] = {
        {.ID = "hero_overture", .Name = "The Conductor",
         .Description = "Orbiting projectiles build momentum through kills", .Shape = S::Baton,
         .Color = rgb(255, 60, 60), .GlowColor = rgb(255, 100, 100), .Size = 26, .Damage = 50, .Range = 225,
         .FireRate = 1.2, .ProjectileSpeed = 700, .ProjectileSize = 7, .SplashRadius = 30,
         .TargetMode = TargetMode::First, .Cost = 200, .UpgradeCost = {120, 200, 300}, .UnlockLevel = 1,
         .DamageUpgrade = 1.3, .RangeUpgrade = 1.1, .FireRateUpgrade = 1.15, .IsHero = true},
        {.ID = "hero_adagio", .Name = "The Glacier", .Description = "Control specialist with permafrost mechanic",
         .Shape = S::Snowflake, .Color = rgb(60, 180, 255), .GlowColor = rgb(100, 200, 255), .Size = 26,
         .Damage = 40, .Range = 275, .FireRate = 1.4, .ProjectileSpeed = 500, .ProjectileSize = 7,
         .SlowAmount = 0.6, .SlowDuration = 2.5, .TargetMode = TargetMode::First, .Cost = 180,
         .UpgradeCost = {110, 180, 270}, .UnlockLevel = 1, .DamageUpgrade = 1.2, .RangeUpgrade = 1.15,
         .FireRateUpgrade = 1.1, .IsHero = true},
        {.ID = "hero_staccato", .Name = "The Sharpshooter",
         .Description = "Suppresses all enemies in range, shots scale with enemy count", .Shape = S::Crosshair,
         .Color = rgb(255, 220, 60), .GlowColor = rgb(255, 240, 100), .Size = 26, .Damage = 50, .Range = 400,
         .FireRate = 0.8, .ProjectileSpeed = 1200, .ProjectileSize = 5, .TargetMode = TargetMode::Strongest,
         .CanTargetFlying = true, .Cost = 220, .UpgradeCost = {130, 220, 330}, .UnlockLevel = 1,
         .DamageUpgrade = 1.35, .RangeUpgrade = 1.1, .FireRateUpgrade = 1.2, .IsHero = true},
        {.ID = "hero_crescendo", .Name = "The Amplifier",
         .Description = "Rhythmic pulses damage all enemies and buff nearby towers", .Shape = S::Amplifier,
         .Color = rgb(180, 100, 255), .GlowColor = rgb(200, 130, 255), .Size = 26, .Damage = 15, .Range = 200,
         .FireRate = 0.5, .TargetMode = TargetMode::First, .Cost = 160, .UpgradeCost = {100, 160, 240},
         .UnlockLevel = 1, .DamageUpgrade = 1.2, .RangeUpgrade = 1.15, .FireRateUpgrade = 1.1, .IsHero = true},
        {.ID = "hero_cacophony", .Name = "The Maelstrom", .Description = "Chaos AoE with random splash and debuffs",
         .Shape = S::Maelstrom, .Color = rgb(255, 100, 200), .GlowColor = rgb(255, 140, 220), .Size = 26,
         .Damage = 30, .Range = 175, .FireRate = 0.8, .ProjectileSpeed = 400, .ProjectileSize = 10,
         .SplashRadius = 100, .TargetMode = TargetMode::First, .Cost = 190, .UpgradeCost = {115, 190, 285},
         .UnlockLevel = 1, .DamageUpgrade = 1.3, .RangeUpgrade = 1.1, .FireRateUpgrade = 1.15, .IsHero = true},
    };
    for (const TowerDef& r : rows) addTowerDef(r);
}

// Assigns bands by ID after the towers exist, changing the tower records in place.
void initFrequencyBands() {
    struct Row {
        FrequencyBand band;
        // The array has eight places and the shorter Bass list leaves three of them as empty
        // views. Mid and Treble are full, so a ninth ID does not compile until the size is raised.
        std::string_view ids[8];
    };
    const Row rows[] = {
        {FrequencyBand::Bass, {"splash", "gravity", "sentinel", "hero_overture", "hero_cacophony"}},
        {FrequencyBand::Mid, {"beam", "pulse", "nexus", "tempo", "prism", "slowing", "hero_adagio", "hero_crescendo"}},
        {FrequencyBand::Treble, {"sniper", "rapid", "tesla", "disruptor", "drone", "missile", "poison", "hero_staccato"}},
    };
    for (const Row& r : rows) {
        for (std::string_view id : r.ids) {
            // Skips the unused places of a shorter list.
            if (id.empty()) continue;
            // An ID without a tower record is passed over silently, so a misspelt name here shows
            // up only as a tower whose band was not set by this function.
            if (TowerDef* t = mutableTower(id)) t->FrequencyBand = r.band;
        }
    }
}

}  // namespace hw::data
