/*
 * Holds the mastery perks and the per-level mastery challenges, and turns a player's owned perks
 * into the modifiers that apply in play. Three start-up steps fill one store shared by the whole
 * file: perk records first, then the categories that point at them, and the challenges
 * independently of both. The lookups hand out pointers and references into that store, so records
 * must stay where they are once added. ComputeMasteryPerkMods does not read the store at all; it
 * tests perk ids by name and carries its own numbers.
 */
#include "internal/data/mastery.hpp"

#include <deque>

#include "internal/data/startup.hpp"

namespace hw::data {

namespace {

// One category as the player sees it: key, label and perks in display order. The perk pointers
// refer to records the store owns, so this list must never free them.
struct categoryList {
    std::string_view category, label;
    std::vector<const MasteryPerkDef*> perks;
};

// The records live in deques because emplace_back on a deque leaves existing elements in place.
// The table, the categories and the challenge map all keep raw pointers to them, and a growing
// vector would leave those pointers dangling.
struct masteryStore {
    std::deque<MasteryPerkDef> perks;
    MasteryPerkTable table;
    std::vector<categoryList> categories;
    std::deque<MasteryChallengeDef> challengeRecords;
    std::unordered_map<int64_t, const MasteryChallengeDef*> challenges;
};

// The store is built on the first call, so code that runs during static initialization can use it
// whatever the order of the source files. The language guards only that construction; the start-up
// steps must be finished before other threads read.
masteryStore& mastery() {
    static masteryStore s;
    return s;
}

// A plain scan is enough for six categories. The pointer it returns goes stale when
// initMasteryPerkCategories rebuilds the list.
const categoryList* findCategory(std::string_view category) {
    for (const categoryList& c : mastery().categories) {
        if (c.category == category) return &c;
    }
    return nullptr;
}

}  // namespace

const MasteryPerkTable& MasteryPerkDefs() { return mastery().table; }

// Gives null for an unknown id, and for every id until initMasteryPerks has run. The record
// belongs to the store, so callers must not delete it.
const MasteryPerkDef* GetMasteryPerk(std::string_view id) {
    const auto& t = mastery().table;
    auto it = t.find(id);
    return it == t.end() ? nullptr : it->second;
}

// The keys have to match the rows in initMasteryPerkCategories. A key added only here would show
// up with no perks and an empty name.
std::vector<MasteryPerkCategory> MasteryPerkCategories() {
    return {"economy", "combat", "synergy", "xp", "aria", "defense"};
}

const std::vector<const MasteryPerkDef*>& GetMasteryPerksByCategory(std::string_view category) {
    // The result is a reference, so an unknown category needs a list that outlives the call; a
    // local vector would be gone on return.
    static const std::vector<const MasteryPerkDef*> empty;
    const categoryList* c = findCategory(category);
    return c ? c->perks : empty;
}

std::string_view GetMasteryCategoryName(std::string_view category) {
    const categoryList* c = findCategory(category);
    // An unknown category gives an empty view, not an error. For "xp" the label is "TOWER XP", so
    // label and key are not interchangeable.
    return c ? c->label : std::string_view();
}

// The starting point with no perk owned. A factor of 1.0 changes nothing, and SellRefundMult
// starts at the ordinary refund of 60%. Fields not set here keep whatever the struct itself gives
// them, so a new multiplier field needs a line here unless its own default is already neutral.
MasteryPerkMods DefaultMasteryPerkMods() {
    MasteryPerkMods m;
    m.SellRefundMult = 0.6;
    m.OverwatchDmgMult = 1.0;
    m.LastStandRateMult = 1.0;
    m.SynergyBonusMult = 1.0;
    m.SynergyRadiusMult = 1.0;
    m.XPGainMult = 1.0;
    m.CooldownMult = 1.0;
    return m;
}

// Starts from the defaults and applies the owned perks one by one. Each perk stands alone: the
// last column of the perk rows, which may name another perk, is not consulted, so neural_overclock
// without synaptic_lattice still adds its 10. Ids in the set that match none of these names are
// ignored. The perk texts in initMasteryPerks repeat these numbers, so change both together.
MasteryPerkMods ComputeMasteryPerkMods(const MasteryPerkSet& owned) {
    auto has = [&](const char* id) {
        auto it = owned.find(id);
        // A perk counts only when it is present and marked true; an entry with false is the same
        // as none. Using find also works on the const set, which operator[] would not.
        return it != owned.end() && it->second;
    };
    MasteryPerkMods m = DefaultMasteryPerkMods();
    // The value replaces the default instead of adding to it: a tower that cost 100 refunds 75,
    // not 135.
    if (has("salvage_protocol")) m.SellRefundMult = 0.75;
    if (has("interest_accrual")) m.InterestAccrual = true;
    // Sets the flag only. SellRefundMult keeps its 0.6 or 0.75, and the 90% of the perk text is
    // not among the numbers here.
    if (has("recycler")) m.RecyclerActive = true;
    if (has("overwatch_protocol")) {
        m.OverwatchActive = true;
        m.OverwatchDmgMult = 1.5;
    }
    if (has("last_stand")) {
        m.LastStandActive = true;
        // The threshold is a count of lives, while the rate is a factor: 1.2 is the +20% of the
        // perk text.
        m.LastStandThreshold = 5;
        m.LastStandRateMult = 1.2;
    }
    // A chance to be added, not a factor: 0.03 is three percentage points.
    if (has("precision_target")) m.CritBonus = 0.03;
    if (has("resonance_amp")) m.SynergyBonusMult = 1.25;
    if (has("extended_bandwidth")) m.SynergyRadiusMult = 1.2;
    if (has("veteran_deploy")) m.VeteranStartLevel = 2;
    if (has("fast_learner")) m.XPGainMult = 1.25;
    // A factor below 1 shortens the wait: a cooldown of 60 seconds becomes 54.
    if (has("quick_cadence")) m.CooldownMult = 0.9;
    if (has("corrupt_resist")) {
        m.CorruptReduction = 1;
        m.CorruptResistShift = 0.5;
    }
    // These two add up, where the other perks assign. Either one gives 10 and both give 20, as the
    // perk text promises. This relies on the field starting at zero.
    if (has("synaptic_lattice")) m.ARIACapacityBonus += 10;
    if (has("neural_overclock")) m.ARIACapacityBonus += 10;
    if (has("hardened_infra")) m.BonusLives = 3;
    if (has("emergency_shields")) m.EmergencyShields = true;
    return m;
}

// Keyed by level number. The map is unordered, so anything that lists the challenges must sort
// them itself.
const std::unordered_map<int64_t, const MasteryChallengeDef*>& MasteryChallenges() { return mastery().challenges; }

// Rows exist for levels 1 to 75; any other number, such as 0 or 76, gives null.
const MasteryChallengeDef* GetMasteryChallenge(int64_t level) {
    const auto& t = mastery().challenges;
    auto it = t.find(level);
    return it == t.end() ? nullptr : it->second;
}

// Copies the rows into the store and indexes them by id. It has to run before
// initMasteryPerkCategories, which looks its perks up in this index.
void initMasteryPerks() {
    // The ids are the link between three places: these rows, the category rows and the names
    // tested in ComputeMasteryPerkMods. A misspelt id raises no error; the perk just goes missing
    // from its category or has no effect.
    const MasteryPerkDef rows[] = {
        {"salvage_protocol", "economy", "Salvage Protocol", "Sell refund increased from 60% to 75%", 3, ""},
        {"interest_accrual", "economy", "Interest Accrual", "+1 currency per 10 unspent at wave start", 5,
         "salvage_protocol"},
        {"recycler", "economy", "Recycler", "Max-level tower sell refund = 90%", 4, "salvage_protocol"},
        {"overwatch_protocol", "combat", "Overwatch Protocol", "Towers idle 3s+ deal 1.5x on next shot", 5, ""},
        {"last_stand", "combat", "Last Stand", "Below 5 lives: all towers +20% fire rate", 6, "overwatch_protocol"},
        {"precision_target", "combat", "Precision Targeting", "All towers +3% crit chance", 4, ""},
        {"resonance_amp", "synergy", "Resonance Amplifier", "Synergy bonuses +25%", 8, ""},
        {"extended_bandwidth", "synergy", "Extended Bandwidth", "Synergy activation radius +20%", 6, ""},
        {"fast_learner", "xp", "Fast Learner", "Tower XP gain +25%", 5, ""},
        {"veteran_deploy", "xp", "Veteran Deployment", "Towers start at XP level 2", 10, "fast_learner"},
        {"quick_cadence", "aria", "Quick Cadence", "ARIA ability cooldowns -10%", 8, ""},
        {"corrupt_resist", "aria", "Corruption Resistance",
         "Reprise corrupts 1 fewer tower. Corruption effects skew positive.", 6, ""},
        {"synaptic_lattice", "aria", "Synaptic Lattice", "+10 evolution points for equipped synergy bonuses", 6, ""},
        {"neural_overclock", "aria", "Neural Overclock", "+10 evolution points (total +20 with Synaptic Lattice)",
         10, "synaptic_lattice"},
        {"hardened_infra", "defense", "Hardened Infrastructure", "+3 starting lives", 10, ""},
        {"emergency_shields", "defense", "Emergency Shields", "Once per match: surviving a leak restores 1 life", 8,
         "hardened_infra"},
    };
    auto& s = mastery();
    // Sixteen is the number of rows, so the table need not rehash while it fills. It is only a
    // hint: a seventeenth row would still go in.
    s.table.reserve(16);
    for (const MasteryPerkDef& r : rows) {
        // rec is the stored copy, not the row. Only its address may be kept, since rows disappears
        // when the function returns.
        const MasteryPerkDef& rec = s.perks.emplace_back(r);
        // The key is taken from the stored record too, so nothing in the table refers to the local
        // array. If two rows shared an id, the later one would win.
        s.table[rec.ID] = &rec;
    }
}

// Builds the display lists by resolving each id to its record. If the perks are not loaded yet,
// every lookup gives null and all six categories come out with a label but no perks.
void initMasteryPerkCategories() {
    // The views point at string literals, which last as long as the program, so they can be copied
    // into the store and outlive these rows.
    struct Row {
        std::string_view category, label;
        std::vector<std::string_view> ids;
    };
    // The order inside each list is the order in which GetMasteryPerksByCategory returns the
    // perks. The category named in a perk's own row is not compared with this grouping, so moving
    // a perk means editing both.
    const Row rows[] = {
        {"economy", "ECONOMY", {"salvage_protocol", "interest_accrual", "recycler"}},
        {"combat", "COMBAT", {"overwatch_protocol", "last_stand", "precision_target"}},
        {"synergy", "SYNERGY", {"resonance_amp", "extended_bandwidth"}},
        {"xp", "TOWER XP", {"fast_learner", "veteran_deploy"}},
        {"aria", "ARIA", {"quick_cadence", "corrupt_resist", "synaptic_lattice", "neural_overclock"}},
        {"defense", "DEFENSE", {"hardened_infra", "emergency_shields"}},
    };
    auto& s = mastery();
    // Clearing first makes a second run replace the categories instead of doubling them.
    // References handed out earlier by GetMasteryPerksByCategory do not survive it.
    s.categories.clear();
    for (const Row& r : rows) {
        categoryList c{r.category, r.label, {}};
        for (std::string_view id : r.ids) {
            // An id without a record is left out, so the lists never hold a null and readers can
            // dereference every entry.
            if (const MasteryPerkDef* d = GetMasteryPerk(id)) c.perks.push_back(d);
        }
        // The list is moved because c is not used again, which spares a copy of the pointer
        // vector.
        s.categories.push_back(std::move(c));
    }
}

// Fills one challenge for each level from 1 to 75. It uses none of the perk data, so its place
// relative to the two steps above does not matter.
void initMasteryChallenges() {
    // The type decides which limit a row sets: TargetSeconds for time, MaxTowers for tower count,
    // MaxSpend for spending, LivesMult for reduced lives and AllowedTowers for restrictions. The
    // other types set none, and unnamed fields keep their defaults. The descriptions repeat the
    // limits as text, so both must change together: level 2 says 90 seconds and sets 90, level 70
    // says 33% and sets 0.33. Designated initializers must follow the order in which the struct
    // declares its fields.
    const MasteryChallengeDef rows[] = {
        {.LevelID = 1, .Type = MasteryNoLivesLost, .Name = "Perfect Grid", .Description = "Complete without losing any lives"},
        {.LevelID = 2, .Type = MasteryTimeLimit, .Name = "Quick Circuit", .Description = "Complete within 90 seconds", .TargetSeconds = 90},
        {.LevelID = 3, .Type = MasteryTowerLimit, .Name = "Lean Defense", .Description = "Complete with at most 6 towers", .MaxTowers = 6},
        {.LevelID = 4, .Type = MasteryNoLivesLost, .Name = "Flawless Signal", .Description = "Complete without losing any lives"},
        {.LevelID = 5, .Type = MasteryTimeLimit, .Name = "Speed Hack", .Description = "Complete within 100 seconds", .TargetSeconds = 100},
        {.LevelID = 6, .Type = MasteryTowerLimit, .Name = "Efficient Layout", .Description = "Complete with at most 7 towers", .MaxTowers = 7},
        {.LevelID = 7, .Type = MasterySpendLimit, .Name = "Budget Sector", .Description = "Spend at most 400 currency", .MaxSpend = 400},
        {.LevelID = 8, .Type = MasteryNoLivesLost, .Name = "Untouched Core", .Description = "Complete without losing any lives"},
        {.LevelID = 9, .Type = MasteryTimeLimit, .Name = "Stream Rush", .Description = "Complete within 110 seconds", .TargetSeconds = 110},
        {.LevelID = 10, .Type = MasteryNoLivesLost, .Name = "Binary Shield", .Description = "Defend both cores without losing any lives"},
        {.LevelID = 11, .Type = MasteryTowerLimit, .Name = "Core Efficiency", .Description = "Complete with at most 8 towers", .MaxTowers = 8},
        {.LevelID = 12, .Type = MasterySpendLimit, .Name = "Tight Budget", .Description = "Spend at most 500 currency", .MaxSpend = 500},
        {.LevelID = 13, .Type = MasteryNoUpgrades, .Name = "Base Model", .Description = "Win without upgrading any towers"},
        {.LevelID = 14, .Type = MasteryTimeLimit, .Name = "Fast Lane", .Description = "Complete within 120 seconds", .TargetSeconds = 120},
        {.LevelID = 15, .Type = MasteryNoLivesLost, .Name = "Clean Sweep", .Description = "Complete without losing any lives"},
        {.LevelID = 16, .Type = MasteryNoAssist, .Name = "No Assistance", .Description = "Win without using any ARIA abilities or Reprises"},
        {.LevelID = 17, .Type = MasteryTowerRestriction, .Name = "Core Arsenal", .Description = "Win using only Pulse, Beam, and Sniper towers", .AllowedTowers = {"pulse", "beam", "sniper"}},
        {.LevelID = 18, .Type = MasterySpendLimit, .Name = "Lean Operation", .Description = "Spend at most 600 currency", .MaxSpend = 600},
        {.LevelID = 19, .Type = MasteryTowerLimit, .Name = "Skeleton Crew", .Description = "Complete with at most 8 towers", .MaxTowers = 8},
        {.LevelID = 20, .Type = MasteryReducedLives, .Name = "Iron Protocol", .Description = "Win with 50% starting lives", .LivesMult = 0.5},
        {.LevelID = 21, .Type = MasteryNoLivesLost, .Name = "Zero Leak", .Description = "Complete without losing any lives"},
        {.LevelID = 22, .Type = MasteryNoUpgrades, .Name = "Factory Fresh", .Description = "Win without upgrading any towers"},
        {.LevelID = 23, .Type = MasteryTimeLimit, .Name = "Blitz Protocol", .Description = "Complete within 130 seconds", .TargetSeconds = 130},
        {.LevelID = 24, .Type = MasteryTowerRestriction, .Name = "Area Denial", .Description = "Win using only Splash and Slowing towers", .AllowedTowers = {"splash", "slowing"}},
        {.LevelID = 25, .Type = MasteryNoAssist, .Name = "Solo Defense", .Description = "Win without using any ARIA abilities or Reprises"},
        {.LevelID = 26, .Type = MasterySpendLimit, .Name = "Austerity", .Description = "Spend at most 700 currency", .MaxSpend = 700},
        {.LevelID = 27, .Type = MasteryTowerLimit, .Name = "Compact Grid", .Description = "Complete with at most 9 towers", .MaxTowers = 9},
        {.LevelID = 28, .Type = MasteryTowerRestriction, .Name = "Sniper Alley", .Description = "Win using only Sniper and Pulse towers", .AllowedTowers = {"sniper", "pulse"}},
        {.LevelID = 29, .Type = MasteryNoLivesLost, .Name = "Airtight", .Description = "Complete without losing any lives"},
        {.LevelID = 30, .Type = MasteryReducedLives, .Name = "Hardened Grid", .Description = "Win with 50% starting lives", .LivesMult = 0.5},
        {.LevelID = 31, .Type = MasteryNoAssist, .Name = "Manual Override", .Description = "Win without using any ARIA abilities or Reprises"},
        {.LevelID = 32, .Type = MasteryNoUpgrades, .Name = "Stock Hardware", .Description = "Win without upgrading any towers"},
        {.LevelID = 33, .Type = MasteryTimeLimit, .Name = "Overclock", .Description = "Complete within 140 seconds", .TargetSeconds = 140},
        {.LevelID = 34, .Type = MasteryTowerRestriction, .Name = "Toxic Protocol", .Description = "Win using only Poison and Tesla towers", .AllowedTowers = {"poison", "tesla"}},
        {.LevelID = 35, .Type = MasteryTowerRestriction, .Name = "Null Protocol", .Description = "Win using only Pulse, Tesla, and Sniper towers", .AllowedTowers = {"pulse", "tesla", "sniper"}},
        {.LevelID = 36, .Type = MasteryReducedLives, .Name = "Skeleton Lives", .Description = "Win with 50% starting lives", .LivesMult = 0.5},
        {.LevelID = 37, .Type = MasteryTowerLimit, .Name = "Fortress Few", .Description = "Complete with at most 10 towers", .MaxTowers = 10},
        {.LevelID = 38, .Type = MasteryNoAssist, .Name = "Unassisted", .Description = "Win without using any ARIA abilities or Reprises"},
        {.LevelID = 39, .Type = MasteryNoLivesLost, .Name = "Iron Curtain", .Description = "Complete without losing any lives"},
        {.LevelID = 40, .Type = MasteryTowerRestriction, .Name = "Quad Core Crisis", .Description = "Defend all four cores using only Pulse, Splash, and Sniper towers", .AllowedTowers = {"pulse", "splash", "sniper"}},
        {.LevelID = 41, .Type = MasteryNoUpgrades, .Name = "Baseline", .Description = "Win without upgrading any towers"},
        {.LevelID = 42, .Type = MasteryTimeLimit, .Name = "Quick Deploy", .Description = "Complete within 150 seconds", .TargetSeconds = 150},
        {.LevelID = 43, .Type = MasteryTimeLimit, .Name = "Flash Ops", .Description = "Complete within 155 seconds", .TargetSeconds = 155},
        {.LevelID = 44, .Type = MasteryTowerRestriction, .Name = "Support Grid", .Description = "Win using only Nexus, Slowing, Pulse, and Drone towers", .AllowedTowers = {"nexus", "slowing", "pulse", "drone"}},
        {.LevelID = 45, .Type = MasteryReducedLives, .Name = "Last Chance", .Description = "Win with 50% starting lives", .LivesMult = 0.5},
        {.LevelID = 46, .Type = MasteryNoAssist, .Name = "No Signal", .Description = "Win without using any ARIA abilities or Reprises"},
        {.LevelID = 47, .Type = MasteryTowerLimit, .Name = "Precision Build", .Description = "Complete with at most 10 towers", .MaxTowers = 10},
        {.LevelID = 48, .Type = MasteryTowerRestriction, .Name = "Chain Reaction", .Description = "Win using only Tesla, Splash, Poison, and Missile towers", .AllowedTowers = {"tesla", "splash", "poison", "missile"}},
        {.LevelID = 49, .Type = MasteryNoLivesLost, .Name = "Sealed Grid", .Description = "Complete without losing any lives"},
        {.LevelID = 50, .Type = MasteryReducedLives, .Name = "Razor's Edge", .Description = "Win with 40% starting lives", .LivesMult = 0.4},
        {.LevelID = 51, .Type = MasteryNoUpgrades, .Name = "Raw Power", .Description = "Win without upgrading any towers"},
        {.LevelID = 52, .Type = MasteryTowerLimit, .Name = "Zero Waste", .Description = "Complete with at most 12 towers", .MaxTowers = 12},
        {.LevelID = 53, .Type = MasteryTimeLimit, .Name = "Lightning Round", .Description = "Complete within 160 seconds", .TargetSeconds = 160},
        {.LevelID = 54, .Type = MasteryTowerRestriction, .Name = "Heavy Hitters", .Description = "Win using only Beam, Sniper, and Gravity towers", .AllowedTowers = {"beam", "sniper", "gravity"}},
        {.LevelID = 55, .Type = MasteryNoAssist, .Name = "Self-Reliant", .Description = "Win without using any ARIA abilities or Reprises"},
        {.LevelID = 56, .Type = MasteryReducedLives, .Name = "Threadbare", .Description = "Win with 40% starting lives", .LivesMult = 0.4},
        {.LevelID = 57, .Type = MasteryTowerRestriction, .Name = "Fast & Furious", .Description = "Win using only Rapid and Missile towers", .AllowedTowers = {"rapid", "missile"}},
        {.LevelID = 58, .Type = MasteryTowerLimit, .Name = "Elite Squad", .Description = "Complete with at most 11 towers", .MaxTowers = 11},
        {.LevelID = 59, .Type = MasteryNoLivesLost, .Name = "Impenetrable", .Description = "Complete without losing any lives"},
        {.LevelID = 60, .Type = MasteryNoLivesLost, .Name = "Triple Shield", .Description = "Defend all three cores without losing any lives"},
        {.LevelID = 61, .Type = MasteryNoUpgrades, .Name = "Unchanged", .Description = "Win without upgrading any towers"},
        {.LevelID = 62, .Type = MasteryNoAssist, .Name = "Autonomous", .Description = "Win without using any ARIA abilities or Reprises"},
        {.LevelID = 63, .Type = MasteryTimeLimit, .Name = "Breakneck", .Description = "Complete within 170 seconds", .TargetSeconds = 170},
        {.LevelID = 64, .Type = MasteryTowerRestriction, .Name = "The Classics", .Description = "Win using only Pulse, Beam, Sniper, and Splash towers", .AllowedTowers = {"pulse", "beam", "sniper", "splash"}},
        {.LevelID = 65, .Type = MasteryReducedLives, .Name = "Death Wish", .Description = "Win with 40% starting lives", .LivesMult = 0.4},
        {.LevelID = 66, .Type = MasteryNoAssist, .Name = "ARIA Blackout", .Description = "Win without using any ARIA abilities or Reprises"},
        {.LevelID = 67, .Type = MasteryTowerRestriction, .Name = "Disruption Grid", .Description = "Win using only Disruptor, Tesla, and Beam towers", .AllowedTowers = {"disruptor", "tesla", "beam"}},
        {.LevelID = 68, .Type = MasteryTowerLimit, .Name = "Surgical Strike", .Description = "Complete with at most 12 towers", .MaxTowers = 12},
        {.LevelID = 69, .Type = MasteryNoLivesLost, .Name = "Fortress", .Description = "Complete without losing any lives"},
        {.LevelID = 70, .Type = MasteryReducedLives, .Name = "Ghost Protocol", .Description = "Win with 33% starting lives", .LivesMult = 0.33},
        {.LevelID = 71, .Type = MasteryNoAssist, .Name = "Dark Grid", .Description = "Win without using any ARIA abilities or Reprises"},
        {.LevelID = 72, .Type = MasteryNoUpgrades, .Name = "Bone Stock", .Description = "Win without upgrading any towers"},
        {.LevelID = 73, .Type = MasteryTimeLimit, .Name = "Final Sprint", .Description = "Complete within 180 seconds", .TargetSeconds = 180},
        {.LevelID = 74, .Type = MasteryTowerRestriction, .Name = "All-Rounder", .Description = "Win using only Pulse, Rapid, Sniper, and Splash towers", .AllowedTowers = {"pulse", "rapid", "sniper", "splash"}},
        {.LevelID = 75, .Type = MasteryReducedLives, .Name = "Final Stand", .Description = "Win with 33% starting lives", .LivesMult = 0.33},
    };
    auto& s = mastery();
    for (const MasteryChallengeDef& r : rows) {
        // The map must point at this stored copy, as with the perks, because the rows end with the
        // function.
        const MasteryChallengeDef& rec = s.challengeRecords.emplace_back(r);
        // A second row for the same level would replace the first in the map without a warning.
        s.challenges[rec.LevelID] = &rec;
    }
}

}  // namespace hw::data
