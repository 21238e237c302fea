/*
 * Keeps the skill definitions of the towers in one process-wide store and answers lookups by
 * tower, path, tier and skill ID. At set-up, initTowerSkillTrees cuts the row table into one slice
 * per tower, and addSkillTree copies each slice into the store and files a list of pointers under
 * the tower's ID. The tower, path and tier lookups walk those lists, while GetSkillDef uses a
 * separate ID index that is built from the lists on its first call and not extended afterwards.
 * Trees therefore have to be registered before that first call. Registration takes no lock, so it
 * must also be finished before other threads read.
 */
#include "internal/data/skills.hpp"

#include <deque>
#include <mutex>

#include "internal/data/startup.hpp"

namespace hw::data {

namespace {

// Holds the one set of records together with two ways into it: the lists per tower and the index
// by ID. Both hold plain pointers into records and own nothing, so a skill found either way is the
// same object and pointers can be compared for identity. The code in this file appends records but
// does not erase or overwrite them, which is what keeps all those pointers usable until the store
// is destroyed at exit.
struct skillStore {
    // A deque does not move its existing elements when one is added at the end. A vector would
    // relocate them when it grows, and the pointers already handed out for earlier towers would
    // then dangle.
    std::deque<SkillDef> records;  // stable addresses
    // Maps a tower ID to its skills in row order. This is the source the index is derived from, so
    // a record that is in no list here cannot be found by ID either.
    SkillTreeTable trees;
    // Belongs to index alone and says nothing about whether trees has been filled. Once it is set
    // it cannot be reset, so the index is built a single time per process.
    std::once_flag indexOnce;
    // Empty until the first GetSkillDef call, so read it only after the call_once there. The key
    // is the skill ID without its tower, which means that IDs have to be unique across all towers
    // and not just within one tree.
    std::unordered_map<SkillID, const SkillDef*, IDHash, IDEqual> index;
};

// Gives access to the store, which is created on the first call. Code that runs during static
// initialisation in another source file can therefore register or look up skills without depending
// on the order in which the files are initialised. The result must be bound to a reference, as the
// callers here do: the once_flag member makes the store impossible to copy.
skillStore& skills() {
    // The language guarantees that a local static is constructed once even when several threads
    // arrive together. That covers the construction only; later changes to the members get no
    // protection from it.
    static skillStore s;
    return s;
}

// Fills the ID index from the tower lists. It is meant to run through the call_once in
// GetSkillDef, which keeps two threads from filling the map together. If an allocation throws
// halfway, call_once leaves its flag unset and the next lookup runs this again; the entries that
// were already inserted do no harm, because emplace leaves an existing key as it is.
void buildIndex() {
    auto& s = skills();
    // Makes room before the loop so that the map need not rehash while it fills. The sixteen trees
    // below bring 16 * 13 = 208 entries, well under 512. The figure is not a limit, and a larger
    // set would simply make the map grow.
    s.index.reserve(512);
    // Only the lists matter here. The tower key is unpacked because the table yields pairs, but it
    // takes no part in the index key.
    for (const auto& [tower, list] : s.trees) {
        // Stores the pointer from the list rather than a copy of the record, so
        // GetSkillDef("pulse_dmg_1") gives the very object that stands first in the list for
        // "pulse". If an ID occurred twice, emplace would keep the entry that was inserted first,
        // and which one that is would depend on the iteration order of the table.
        for (const SkillDef* d : list) s.index.emplace(d->ID, d);
    }
}

}  // namespace

// Gives the heading text for a kind of skill. The returned view refers to a string literal, so it
// stays valid for the whole run and the caller has nothing to copy or release.
std::string_view SkillTypeLabel(SkillType t) {
    // There is no default case, so a compiler with switch warnings turned on can point out an
    // enumerator that was added but not handled here. Values that match no case drop out of the
    // switch to the return below.
    switch (t) {
        case SkillType::StatBoost: return "STAT BOOST";
        case SkillType::Ability: return "NEW ABILITY";
        case SkillType::FiringMode: return "FIRING MODE";
    }
    // Reached for a value outside the three cases, for instance one cast from an integer. The
    // caller then still gets a printable word instead of an empty view.
    return "UPGRADE";
}

// Returns the live table and not a snapshot, so a tree registered later shows up through the same
// reference. It does not trigger the building of the ID index. A caller that loops over the table
// must not let addSkillTree run meanwhile, since inserting a tower can disturb the iteration.
const SkillTreeTable& SkillTrees() { return skills().trees; }

// Finds the list of one tower without copying it. An unknown tower gives an empty list instead of
// an error, so callers can loop over the result without a check, as GetSkillsByPath and
// GetSkillByTowerPathTier do. The tower has to be the exact key used at registration: "slowing"
// finds a list, while "slow", the prefix of that tower's skill IDs, does not.
const SkillList& GetSkillsForTower(std::string_view tower) {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call; a local that is not static would leave the caller with a dangling reference. All
    // misses share this one object, and it is const so that no caller can put something into it
    // for the others.
    static const SkillList empty;
    const auto& t = skills().trees;
    // Uses find and not operator[], which would add an empty entry for each unknown tower that is
    // asked for, and could not be used on this const reference anyway.
    auto it = t.find(tower);
    // Both arms are const objects that live on after the return, so the reference binds to one of
    // them directly. A tower that was registered with no rows gives its own empty list, which a
    // caller cannot tell from a miss by its contents.
    return it == t.end() ? empty : it->second;
}

// Looks a skill up by its ID alone, without needing the tower. Returns null for an unknown ID, so
// the result must be checked before use. The pointer is borrowed from the store and must not be
// deleted. To learn the tower, read TowerID from the record and do not cut it out of the ID:
// "slow_dmg_1" belongs to "slowing" and "disrupt_dmg_1" to "disruptor".
const SkillDef* GetSkillDef(std::string_view id) {
    auto& s = skills();
    // The first caller builds the index while others that arrive at the same time wait for it to
    // finish; later calls pass straight through. This also fixes the moment up to which trees
    // count. A lookup made before registration builds an empty index, and skills added afterwards
    // stay unknown to this function although GetSkillsForTower lists them.
    std::call_once(s.indexOnce, buildIndex);
    // Needs no lock, because after the call_once nothing in this file writes to the index again
    // and concurrent finds on an unchanged map do not conflict.
    auto it = s.index.find(id);
    // The miss is tested before second is read, since the end iterator refers to no entry and must
    // not be dereferenced.
    return it == s.index.end() ? nullptr : it->second;
}

// Collects the skills of one path of a tower. The list is new for each call and belongs to the
// caller, who may sort or trim it without touching the tree, but the records it points to are
// still the shared ones. For the towers below, a path such as "speed" gives four skills and
// "ultimate" gives one. An unknown tower or path gives an empty list.
SkillList GetSkillsByPath(std::string_view tower, std::string_view path) {
    SkillList out;
    // No check for an unknown tower is needed, because the shared empty list simply makes the loop
    // run zero times.
    for (const SkillDef* d : GetSkillsForTower(tower)) {
        // Matches are appended in the order of the tree, and nothing sorts them. They come out
        // with tiers 1 to 4 rising only because the rows are written that way, so reordering rows
        // in the table changes what callers of this function see. The comparison is exact, so
        // "DAMAGE", the display form, matches nothing.
        if (d->Path == path) out.push_back(d);
    }
    return out;
}

// Finds the skill at one position of a tower's tree by scanning its list, which for the towers
// below means at most thirteen comparisons. For "pulse", "utility" and 3 the scan passes the four
// damage rows and the first two utility rows and returns the seventh, pulse_util_3. The result is
// borrowed from the store, just as with GetSkillDef, but this lookup neither needs nor builds the
// ID index.
const SkillDef* GetSkillByTowerPathTier(std::string_view tower, std::string_view path, int64_t tier) {
    for (const SkillDef* d : GetSkillsForTower(tower)) {
        // Path and tier have to match together, since tiers 1 to 4 occur once in each of the three
        // ordinary paths. The first match wins, so a second row with the same path and tier in a
        // tree would never be returned from here.
        if (d->Path == path && d->Tier == tier) return d;
    }
    // Covers an unknown tower, an unknown path and a tier that the path does not have. Asking
    // "pulse" for "damage" at tier 5 ends here, because tier 5 exists only under "ultimate". Zero
    // and negative tiers end here in the same way, so the caller need not check the range first
    // but must check for null.
    return nullptr;
}

// Lists the three paths that have four tiers each, in the order in which the rows of a tree are
// written. The rows also use a fourth path, "ultimate", which is left out, so a loop over this
// result does not reach the tier 5 skill. Code that needs it has to ask for "ultimate" by name.
// Each call builds a new vector, which the caller may change freely.
std::vector<SkillPath> AllPaths() { return {"damage", "utility", "speed"}; }

// Turns a path ID into the text to show. It returns a string of its own and not a view as
// SkillTypeLabel does, because the fallback hands back the caller's text, and a view of that could
// outlive the buffer it came from.
std::string GetPathDisplayName(std::string_view path) {
    if (path == "damage") return "DAMAGE";
    if (path == "utility") return "UTILITY";
    if (path == "speed") return "SPEED";
    // An ID without a display form comes back unchanged, not in capitals: "ultimate" gives
    // "ultimate", and an empty path gives an empty string. The copy has to be spelled out because
    // a string_view does not convert to a string implicitly.
    return std::string(path);
}

// Registers the skills of one tower, in the order given. The rows are copied into the store and
// the list points to those copies, not into the caller's array. The tower argument is the key that
// lookups use; it is not compared with the TowerID in the rows, so the caller has to keep the two
// in step. Calls must not overlap with each other or with readers, since neither the deque nor the
// table is guarded.
void addSkillTree(const TowerID& tower, std::span<const SkillDef> rows) {
    auto& s = skills();
    // The list is put together on the side and filed at the end. If a copy throws halfway, the
    // table still holds what it held before; the records appended up to then stay in the store,
    // but no list refers to them.
    SkillList list;
    // The final length is known, so one allocation is enough. With no rows this reserves nothing,
    // and the tower is still registered, with an empty list.
    list.reserve(rows.size());
    // emplace_back copies the row to the end of the deque and returns a reference to that new
    // element, whose address goes into the list. Taking the address of r instead would point into
    // the caller's rows and tie the store to their lifetime.
    for (const SkillDef& r : rows) list.push_back(&s.records.emplace_back(r));
    // Adds the tower, or replaces the list it had. In the second case the old records stay in the
    // deque, so pointers to them remain valid, but they no longer appear in the tower's list, and
    // an index that is already built goes on returning them. Moving the list transfers its buffer
    // and leaves the pointers in it as they are. A loop over the tower's previous list must not be
    // running at this point.
    s.trees[tower] = std::move(list);
}

namespace {

// The sixteen tower trees, thirteen skills each, tree after tree.
const SkillDef towerSkillRows[] = {
    // pulse
    {.ID = "pulse_dmg_1", .TowerID = "pulse", .Path = "damage", .Tier = 1, .Name = "Power Surge", .Description = "+15% damage", .Cost = 50, .Type = SkillType::StatBoost, .DamageMult = 1.15},
    {.ID = "pulse_dmg_2", .TowerID = "pulse", .Path = "damage", .Tier = 2, .Name = "Overcharge", .Description = "+25% damage", .Cost = 100, .Type = SkillType::StatBoost, .DamageMult = 1.25},
    {.ID = "pulse_dmg_3", .TowerID = "pulse", .Path = "damage", .Tier = 3, .Name = "Piercing Shots", .Description = "Shots pierce 1 enemy", .Cost = 200, .Type = SkillType::Ability, .Pierce = 1},
    {.ID = "pulse_dmg_4", .TowerID = "pulse", .Path = "damage", .Tier = 4, .Name = "Double Tap", .Description = "Fire 2 shots per attack (60% damage each)", .Cost = 400, .Type = SkillType::Ability, .BurstCount = 2, .BurstDamageMult = 0.6},
    {.ID = "pulse_util_1", .TowerID = "pulse", .Path = "utility", .Tier = 1, .Name = "Extended Range", .Description = "+15% range", .Cost = 50, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "pulse_util_2", .TowerID = "pulse", .Path = "utility", .Tier = 2, .Name = "Precision Optics", .Description = "+20% range", .Cost = 100, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "pulse_util_3", .TowerID = "pulse", .Path = "utility", .Tier = 3, .Name = "Critical Strike", .Description = "15% crit chance (2x damage)", .Cost = 200, .Type = SkillType::Ability, .CritChance = 0.15, .CritMultiplier = 2.0},
    {.ID = "pulse_util_4", .TowerID = "pulse", .Path = "utility", .Tier = 4, .Name = "Sniper Mode", .Description = "Toggle: 2x range, 0.5x fire rate", .Cost = 400, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "sniper", .ModeRangeMult = 2.0, .ModeFireRateMult = 0.5},
    {.ID = "pulse_spd_1", .TowerID = "pulse", .Path = "speed", .Tier = 1, .Name = "Quick Charge", .Description = "+15% fire rate", .Cost = 50, .Type = SkillType::StatBoost, .FireRateMult = 1.15},
    {.ID = "pulse_spd_2", .TowerID = "pulse", .Path = "speed", .Tier = 2, .Name = "Rapid Pulse", .Description = "+25% fire rate", .Cost = 100, .Type = SkillType::StatBoost, .FireRateMult = 1.25},
    {.ID = "pulse_spd_3", .TowerID = "pulse", .Path = "speed", .Tier = 3, .Name = "Spread Fire", .Description = "Fire 3-shot spread (50% damage each)", .Cost = 200, .Type = SkillType::Ability, .BurstCount = 3, .BurstDamageMult = 0.5},
    {.ID = "pulse_spd_4", .TowerID = "pulse", .Path = "speed", .Tier = 4, .Name = "Overclocked", .Description = "Toggle: 2x fire rate, 0.85x damage", .Cost = 400, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "overclock", .ModeDamageMult = 0.85, .ModeFireRateMult = 2.0},
    {.ID = "pulse_ult", .TowerID = "pulse", .Path = "ultimate", .Tier = 5, .Name = "OVERLOAD", .Description = "Ultimate: 3x Fire Rate for 6s", .Cost = 1000, .Type = SkillType::Ability},
    // beam
    {.ID = "beam_dmg_1", .TowerID = "beam", .Path = "damage", .Tier = 1, .Name = "Amplified Beam", .Description = "+20% damage", .Cost = 60, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "beam_dmg_2", .TowerID = "beam", .Path = "damage", .Tier = 2, .Name = "Supercharged", .Description = "+30% damage", .Cost = 120, .Type = SkillType::StatBoost, .DamageMult = 1.3},
    {.ID = "beam_dmg_3", .TowerID = "beam", .Path = "damage", .Tier = 3, .Name = "Armor Piercing", .Description = "Ignores 30% armor", .Cost = 240, .Type = SkillType::Ability, .DamageMult = 1.0, .ArmorPiercing = 0.3},
    {.ID = "beam_dmg_4", .TowerID = "beam", .Path = "damage", .Tier = 4, .Name = "Annihilator", .Description = "Toggle: 3x damage, 0.3x fire rate", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "annihilator", .ModeDamageMult = 3.0, .ModeFireRateMult = 0.3},
    {.ID = "beam_util_1", .TowerID = "beam", .Path = "utility", .Tier = 1, .Name = "Extended Lens", .Description = "+15% range", .Cost = 60, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "beam_util_2", .TowerID = "beam", .Path = "utility", .Tier = 2, .Name = "Target Lock", .Description = "+20% range", .Cost = 120, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "beam_util_3", .TowerID = "beam", .Path = "utility", .Tier = 3, .Name = "Headshot", .Description = "25% crit chance (2.5x damage)", .Cost = 240, .Type = SkillType::Ability, .CritChance = 0.25, .CritMultiplier = 2.5},
    {.ID = "beam_util_4", .TowerID = "beam", .Path = "utility", .Tier = 4, .Name = "Resonance Beam", .Description = "Toggle: Heat stacks on target, explode on death. -20% damage", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "resonance", .ModeDamageMult = 0.8},
    {.ID = "beam_spd_1", .TowerID = "beam", .Path = "speed", .Tier = 1, .Name = "Quick Capacitor", .Description = "+20% fire rate", .Cost = 60, .Type = SkillType::StatBoost, .FireRateMult = 1.2},
    {.ID = "beam_spd_2", .TowerID = "beam", .Path = "speed", .Tier = 2, .Name = "Dual Capacitor", .Description = "+30% fire rate", .Cost = 120, .Type = SkillType::StatBoost, .FireRateMult = 1.3},
    {.ID = "beam_spd_3", .TowerID = "beam", .Path = "speed", .Tier = 3, .Name = "Rapid Beam", .Description = "+40% fire rate", .Cost = 240, .Type = SkillType::StatBoost, .FireRateMult = 1.4},
    {.ID = "beam_spd_4", .TowerID = "beam", .Path = "speed", .Tier = 4, .Name = "Gatling Mode", .Description = "Toggle: 3x fire rate, 0.4x damage", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "gatling", .ModeDamageMult = 0.4, .ModeFireRateMult = 3.0},
    {.ID = "beam_ult", .TowerID = "beam", .Path = "ultimate", .Tier = 5, .Name = "HYPER-BEAM", .Description = "Ultimate: 5x Damage for 6s", .Cost = 1200, .Type = SkillType::Ability},
    // rapid
    {.ID = "rapid_dmg_1", .TowerID = "rapid", .Path = "damage", .Tier = 1, .Name = "Hardened Rounds", .Description = "+20% damage", .Cost = 50, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "rapid_dmg_2", .TowerID = "rapid", .Path = "damage", .Tier = 2, .Name = "Hollow Points", .Description = "+25% damage", .Cost = 100, .Type = SkillType::StatBoost, .DamageMult = 1.25},
    {.ID = "rapid_dmg_3", .TowerID = "rapid", .Path = "damage", .Tier = 3, .Name = "Armor Shred", .Description = "+35% damage, shreds 2.0 armor/hit", .Cost = 200, .Type = SkillType::StatBoost, .DamageMult = 1.35, .ArmorShred = 2.0},
    {.ID = "rapid_dmg_4", .TowerID = "rapid", .Path = "damage", .Tier = 4, .Name = "Heavy Rounds", .Description = "Toggle: 2x damage, 0.6x fire rate", .Cost = 400, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "heavy", .ModeDamageMult = 2.0, .ModeFireRateMult = 0.6},
    {.ID = "rapid_util_1", .TowerID = "rapid", .Path = "utility", .Tier = 1, .Name = "Extended Barrel", .Description = "+15% range", .Cost = 50, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "rapid_util_2", .TowerID = "rapid", .Path = "utility", .Tier = 2, .Name = "Long Barrel", .Description = "+20% range", .Cost = 100, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "rapid_util_3", .TowerID = "rapid", .Path = "utility", .Tier = 3, .Name = "Ricochet", .Description = "Shots bounce to 1 enemy", .Cost = 200, .Type = SkillType::Ability, .ChainCount = 1},
    {.ID = "rapid_util_4", .TowerID = "rapid", .Path = "utility", .Tier = 4, .Name = "Spray Pattern", .Description = "Toggle: Piercing spray, hits 3 enemies", .Cost = 400, .Type = SkillType::FiringMode, .Pierce = 3, .IsAlternateMode = true, .ModeID = "spray"},
    {.ID = "rapid_spd_1", .TowerID = "rapid", .Path = "speed", .Tier = 1, .Name = "Oiled Mechanism", .Description = "+15% fire rate", .Cost = 50, .Type = SkillType::StatBoost, .FireRateMult = 1.15},
    {.ID = "rapid_spd_2", .TowerID = "rapid", .Path = "speed", .Tier = 2, .Name = "Double Feed", .Description = "+20% fire rate", .Cost = 100, .Type = SkillType::StatBoost, .FireRateMult = 1.2},
    {.ID = "rapid_spd_3", .TowerID = "rapid", .Path = "speed", .Tier = 3, .Name = "Bullet Storm", .Description = "+30% fire rate", .Cost = 200, .Type = SkillType::StatBoost, .FireRateMult = 1.3},
    {.ID = "rapid_spd_4", .TowerID = "rapid", .Path = "speed", .Tier = 4, .Name = "Minigun Mode", .Description = "Toggle: 2x fire rate, ramps up over time", .Cost = 400, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "minigun", .ModeFireRateMult = 2.0},
    {.ID = "rapid_ult", .TowerID = "rapid", .Path = "ultimate", .Tier = 5, .Name = "VOLLEY", .Description = "Ultimate: 4x Fire Rate for 6s", .Cost = 1000, .Type = SkillType::Ability},
    // splash
    {.ID = "splash_dmg_1", .TowerID = "splash", .Path = "damage", .Tier = 1, .Name = "Bigger Boom", .Description = "+15% damage", .Cost = 60, .Type = SkillType::StatBoost, .DamageMult = 1.15},
    {.ID = "splash_dmg_2", .TowerID = "splash", .Path = "damage", .Tier = 2, .Name = "Enhanced Payload", .Description = "+25% damage, shreds 1.0 armor/hit", .Cost = 120, .Type = SkillType::StatBoost, .DamageMult = 1.25, .ArmorShred = 1.0},
    {.ID = "splash_dmg_3", .TowerID = "splash", .Path = "damage", .Tier = 3, .Name = "Cluster Bomb", .Description = "+35% damage, +20% splash", .Cost = 240, .Type = SkillType::StatBoost, .DamageMult = 1.35, .SplashMult = 1.2},
    {.ID = "splash_dmg_4", .TowerID = "splash", .Path = "damage", .Tier = 4, .Name = "Nuke Mode", .Description = "Toggle: 2x damage, 2x splash, 0.4x fire rate", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "nuke", .ModeDamageMult = 2.0, .ModeFireRateMult = 0.4, .ModeSplashMult = 2.0},
    {.ID = "splash_util_1", .TowerID = "splash", .Path = "utility", .Tier = 1, .Name = "Wide Blast", .Description = "+20% splash radius", .Cost = 60, .Type = SkillType::StatBoost, .SplashMult = 1.2},
    {.ID = "splash_util_2", .TowerID = "splash", .Path = "utility", .Tier = 2, .Name = "Massive Radius", .Description = "+30% splash radius", .Cost = 120, .Type = SkillType::StatBoost, .SplashMult = 1.3},
    {.ID = "splash_util_3", .TowerID = "splash", .Path = "utility", .Tier = 3, .Name = "Shrapnel", .Description = "Enemies in blast take +15% damage", .Cost = 240, .Type = SkillType::Ability, .DamageMult = 1.15},
    {.ID = "splash_util_4", .TowerID = "splash", .Path = "utility", .Tier = 4, .Name = "Carpet Bomb", .Description = "Toggle: Triple shot spread pattern, 0.7x damage", .Cost = 480, .Type = SkillType::FiringMode, .BurstCount = 3, .IsAlternateMode = true, .ModeID = "carpet", .ModeDamageMult = 0.7},
    {.ID = "splash_spd_1", .TowerID = "splash", .Path = "speed", .Tier = 1, .Name = "Fast Reload", .Description = "+15% fire rate", .Cost = 60, .Type = SkillType::StatBoost, .FireRateMult = 1.15},
    {.ID = "splash_spd_2", .TowerID = "splash", .Path = "speed", .Tier = 2, .Name = "Auto-Loader", .Description = "+20% fire rate", .Cost = 120, .Type = SkillType::StatBoost, .FireRateMult = 1.2},
    {.ID = "splash_spd_3", .TowerID = "splash", .Path = "speed", .Tier = 3, .Name = "Rapid Barrage", .Description = "+25% fire rate", .Cost = 240, .Type = SkillType::StatBoost, .FireRateMult = 1.25},
    {.ID = "splash_spd_4", .TowerID = "splash", .Path = "speed", .Tier = 4, .Name = "Artillery Mode", .Description = "Toggle: +50% range, slower projectiles", .Cost = 480, .Type = SkillType::FiringMode, .ProjectileSpeedMult = 0.6, .IsAlternateMode = true, .ModeID = "artillery", .ModeRangeMult = 1.5},
    {.ID = "splash_ult", .TowerID = "splash", .Path = "ultimate", .Tier = 5, .Name = "SUPER-NOVA", .Description = "Ultimate: 2.5x Damage for 6s", .Cost = 1200, .Type = SkillType::Ability},
    // slowing
    {.ID = "slow_dmg_1", .TowerID = "slowing", .Path = "damage", .Tier = 1, .Name = "Cold Burn", .Description = "+20% damage", .Cost = 50, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "slow_dmg_2", .TowerID = "slowing", .Path = "damage", .Tier = 2, .Name = "Frostbite", .Description = "+30% damage", .Cost = 100, .Type = SkillType::StatBoost, .DamageMult = 1.3},
    {.ID = "slow_dmg_3", .TowerID = "slowing", .Path = "damage", .Tier = 3, .Name = "Shatter", .Description = "Slowed enemies take +20% damage", .Cost = 200, .Type = SkillType::Ability, .DamageMult = 1.2},
    {.ID = "slow_dmg_4", .TowerID = "slowing", .Path = "damage", .Tier = 4, .Name = "Absolute Zero", .Description = "Toggle: 2x slow, 2x damage, 0.5x fire rate", .Cost = 400, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "absolute_zero", .ModeDamageMult = 2.0, .ModeFireRateMult = 0.5, .ModeSlowAmountMult = 2.0},
    {.ID = "slow_util_1", .TowerID = "slowing", .Path = "utility", .Tier = 1, .Name = "Deep Freeze", .Description = "+20% slow amount", .Cost = 50, .Type = SkillType::StatBoost, .SlowAmountMult = 1.2},
    {.ID = "slow_util_2", .TowerID = "slowing", .Path = "utility", .Tier = 2, .Name = "Lingering Cold", .Description = "+30% slow duration", .Cost = 100, .Type = SkillType::StatBoost, .SlowDurationMult = 1.3},
    {.ID = "slow_util_3", .TowerID = "slowing", .Path = "utility", .Tier = 3, .Name = "Permafrost", .Description = "+40% slow amount and duration", .Cost = 200, .Type = SkillType::StatBoost, .SlowAmountMult = 1.4, .SlowDurationMult = 1.4},
    {.ID = "slow_util_4", .TowerID = "slowing", .Path = "utility", .Tier = 4, .Name = "Freeze Ray", .Description = "Toggle: Continuous beam that freezes", .Cost = 400, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "freeze_ray"},
    {.ID = "slow_spd_1", .TowerID = "slowing", .Path = "speed", .Tier = 1, .Name = "Quick Chill", .Description = "+15% fire rate", .Cost = 50, .Type = SkillType::StatBoost, .FireRateMult = 1.15},
    {.ID = "slow_spd_2", .TowerID = "slowing", .Path = "speed", .Tier = 2, .Name = "Frost Barrage", .Description = "+20% fire rate", .Cost = 100, .Type = SkillType::StatBoost, .FireRateMult = 1.2},
    {.ID = "slow_spd_3", .TowerID = "slowing", .Path = "speed", .Tier = 3, .Name = "Blizzard", .Description = "Shots pierce 2 enemies", .Cost = 200, .Type = SkillType::Ability, .Pierce = 2},
    {.ID = "slow_spd_4", .TowerID = "slowing", .Path = "speed", .Tier = 4, .Name = "Ice Storm", .Description = "Toggle: AoE slow field around tower", .Cost = 400, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "ice_storm"},
    {.ID = "slow_ult", .TowerID = "slowing", .Path = "ultimate", .Tier = 5, .Name = "ZERO-ZONE", .Description = "Ultimate: 2x Range for 6s", .Cost = 1000, .Type = SkillType::Ability},
    // poison
    {.ID = "poison_dmg_1", .TowerID = "poison", .Path = "damage", .Tier = 1, .Name = "Potent Venom", .Description = "+20% poison damage", .Cost = 55, .Type = SkillType::StatBoost, .PoisonDamageMult = 1.2},
    {.ID = "poison_dmg_2", .TowerID = "poison", .Path = "damage", .Tier = 2, .Name = "Toxic Brew", .Description = "+30% poison damage", .Cost = 110, .Type = SkillType::StatBoost, .PoisonDamageMult = 1.3},
    {.ID = "poison_dmg_3", .TowerID = "poison", .Path = "damage", .Tier = 3, .Name = "Corrosive", .Description = "+40% poison damage, +20% duration", .Cost = 220, .Type = SkillType::StatBoost, .PoisonDamageMult = 1.4, .PoisonDurationMult = 1.2},
    {.ID = "poison_dmg_4", .TowerID = "poison", .Path = "damage", .Tier = 4, .Name = "Plague Mode", .Description = "Toggle: Poison spreads to nearby enemies", .Cost = 440, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "plague"},
    {.ID = "poison_util_1", .TowerID = "poison", .Path = "utility", .Tier = 1, .Name = "Long Fangs", .Description = "+15% range", .Cost = 55, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "poison_util_2", .TowerID = "poison", .Path = "utility", .Tier = 2, .Name = "Venom Spit", .Description = "+20% range", .Cost = 110, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "poison_util_3", .TowerID = "poison", .Path = "utility", .Tier = 3, .Name = "Multi-Target", .Description = "Can target poisoned enemies too", .Cost = 220, .Type = SkillType::Ability, .CanTargetPoisoned = true},
    {.ID = "poison_util_4", .TowerID = "poison", .Path = "utility", .Tier = 4, .Name = "Acid Cloud", .Description = "Toggle: AoE poison puddle at impact", .Cost = 440, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "acid_cloud"},
    {.ID = "poison_spd_1", .TowerID = "poison", .Path = "speed", .Tier = 1, .Name = "Quick Injection", .Description = "+15% fire rate", .Cost = 55, .Type = SkillType::StatBoost, .FireRateMult = 1.15},
    {.ID = "poison_spd_2", .TowerID = "poison", .Path = "speed", .Tier = 2, .Name = "Rapid Venom", .Description = "+25% fire rate", .Cost = 110, .Type = SkillType::StatBoost, .FireRateMult = 1.25},
    {.ID = "poison_spd_3", .TowerID = "poison", .Path = "speed", .Tier = 3, .Name = "Poison Barrage", .Description = "Fire 2 shots per attack", .Cost = 220, .Type = SkillType::Ability, .BurstCount = 2},
    {.ID = "poison_spd_4", .TowerID = "poison", .Path = "speed", .Tier = 4, .Name = "Spray Mode", .Description = "Toggle: Rapid weak shots, fast poison application", .Cost = 440, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "spray", .ModeDamageMult = 0.3, .ModeFireRateMult = 2.5},
    {.ID = "poison_ult", .TowerID = "poison", .Path = "ultimate", .Tier = 5, .Name = "BIO-HAZARD", .Description = "Ultimate: 3x Damage for 6s", .Cost = 1100, .Type = SkillType::Ability},
    // sniper
    {.ID = "sniper_dmg_1", .TowerID = "sniper", .Path = "damage", .Tier = 1, .Name = "Tungsten Core", .Description = "+20% damage", .Cost = 65, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "sniper_dmg_2", .TowerID = "sniper", .Path = "damage", .Tier = 2, .Name = "Depleted Uranium", .Description = "+35% damage, shreds 5.0 armor/hit", .Cost = 130, .Type = SkillType::StatBoost, .DamageMult = 1.35, .ArmorShred = 5.0},
    {.ID = "sniper_dmg_3", .TowerID = "sniper", .Path = "damage", .Tier = 3, .Name = "Railgun", .Description = "Shots pierce all enemies in line", .Cost = 260, .Type = SkillType::Ability, .Pierce = 99},
    {.ID = "sniper_dmg_4", .TowerID = "sniper", .Path = "damage", .Tier = 4, .Name = "Orbital Strike", .Description = "Toggle: 5x damage, 0.2x fire rate", .Cost = 520, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "orbital", .ModeDamageMult = 5.0, .ModeFireRateMult = 0.2},
    {.ID = "sniper_util_1", .TowerID = "sniper", .Path = "utility", .Tier = 1, .Name = "Extended Barrel", .Description = "+15% range", .Cost = 65, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "sniper_util_2", .TowerID = "sniper", .Path = "utility", .Tier = 2, .Name = "Sniper Scope", .Description = "+20% range", .Cost = 130, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "sniper_util_3", .TowerID = "sniper", .Path = "utility", .Tier = 3, .Name = "Headhunter", .Description = "30% crit chance (3x damage)", .Cost = 260, .Type = SkillType::Ability, .CritChance = 0.3, .CritMultiplier = 3.0},
    {.ID = "sniper_util_4", .TowerID = "sniper", .Path = "utility", .Tier = 4, .Name = "Assassination", .Description = "Toggle: Target lowest HP, execute <15% HP, +20% damage", .Cost = 520, .Type = SkillType::FiringMode, .ExecuteThreshold = 0.15, .IsAlternateMode = true, .ModeID = "assassin", .ModeDamageMult = 1.2},
    {.ID = "sniper_spd_1", .TowerID = "sniper", .Path = "speed", .Tier = 1, .Name = "Quick Aim", .Description = "+20% fire rate", .Cost = 65, .Type = SkillType::StatBoost, .FireRateMult = 1.2},
    {.ID = "sniper_spd_2", .TowerID = "sniper", .Path = "speed", .Tier = 2, .Name = "Rapid Chamber", .Description = "+30% fire rate", .Cost = 130, .Type = SkillType::StatBoost, .FireRateMult = 1.3},
    {.ID = "sniper_spd_3", .TowerID = "sniper", .Path = "speed", .Tier = 3, .Name = "Semi-Auto", .Description = "+40% fire rate", .Cost = 260, .Type = SkillType::StatBoost, .FireRateMult = 1.4},
    {.ID = "sniper_spd_4", .TowerID = "sniper", .Path = "speed", .Tier = 4, .Name = "Auto-Rifle Mode", .Description = "Toggle: 3x fire rate, 0.35x damage", .Cost = 520, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "auto_rifle", .ModeDamageMult = 0.35, .ModeFireRateMult = 3.0},
    {.ID = "sniper_ult", .TowerID = "sniper", .Path = "ultimate", .Tier = 5, .Name = "DEATH-RAY", .Description = "Ultimate: 10x Damage for 6s", .Cost = 1500, .Type = SkillType::Ability},
    // missile
    {.ID = "missile_dmg_1", .TowerID = "missile", .Path = "damage", .Tier = 1, .Name = "Heavy Warhead", .Description = "+20% damage", .Cost = 55, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "missile_dmg_2", .TowerID = "missile", .Path = "damage", .Tier = 2, .Name = "Armor Piercing", .Description = "+30% damage, ignores 30% armor", .Cost = 110, .Type = SkillType::StatBoost, .DamageMult = 1.3, .ArmorPiercing = 0.3},
    {.ID = "missile_dmg_3", .TowerID = "missile", .Path = "damage", .Tier = 3, .Name = "Cluster Warhead", .Description = "Small splash radius (40)", .Cost = 220, .Type = SkillType::Ability, .SplashMult = 40.0},
    {.ID = "missile_dmg_4", .TowerID = "missile", .Path = "damage", .Tier = 4, .Name = "Devastator", .Description = "Toggle: 2.5x damage, 0.4x fire rate", .Cost = 440, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "devastator", .ModeDamageMult = 2.5, .ModeFireRateMult = 0.4},
    {.ID = "missile_util_1", .TowerID = "missile", .Path = "utility", .Tier = 1, .Name = "Extended Range", .Description = "+20% range", .Cost = 55, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "missile_util_2", .TowerID = "missile", .Path = "utility", .Tier = 2, .Name = "Advanced Tracking", .Description = "+25% range, faster homing", .Cost = 110, .Type = SkillType::StatBoost, .RangeMult = 1.25, .ProjectileSpeedMult = 1.3},
    {.ID = "missile_util_3", .TowerID = "missile", .Path = "utility", .Tier = 3, .Name = "Critical Strike", .Description = "20% crit chance (2.5x damage)", .Cost = 220, .Type = SkillType::Ability, .CritChance = 0.2, .CritMultiplier = 2.5},
    {.ID = "missile_util_4", .TowerID = "missile", .Path = "utility", .Tier = 4, .Name = "Multi-Lock", .Description = "Fire 2 missiles per attack", .Cost = 440, .Type = SkillType::Ability, .BurstCount = 2},
    {.ID = "missile_spd_1", .TowerID = "missile", .Path = "speed", .Tier = 1, .Name = "Quick Load", .Description = "+20% fire rate", .Cost = 55, .Type = SkillType::StatBoost, .FireRateMult = 1.2},
    {.ID = "missile_spd_2", .TowerID = "missile", .Path = "speed", .Tier = 2, .Name = "Auto-Loader", .Description = "+30% fire rate", .Cost = 110, .Type = SkillType::StatBoost, .FireRateMult = 1.3},
    {.ID = "missile_spd_3", .TowerID = "missile", .Path = "speed", .Tier = 3, .Name = "Rapid Salvo", .Description = "+40% fire rate", .Cost = 220, .Type = SkillType::StatBoost, .FireRateMult = 1.4},
    {.ID = "missile_spd_4", .TowerID = "missile", .Path = "speed", .Tier = 4, .Name = "CIWS Mode", .Description = "Toggle: 3x fire rate, 0.4x damage", .Cost = 440, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "ciws", .ModeDamageMult = 0.4, .ModeFireRateMult = 3.0},
    {.ID = "missile_ult", .TowerID = "missile", .Path = "ultimate", .Tier = 5, .Name = "APOCALYPSE", .Description = "Ultimate: 2x Range & 2x Fire Rate for 6s", .Cost = 1100, .Type = SkillType::Ability},
    // tesla
    {.ID = "tesla_dmg_1", .TowerID = "tesla", .Path = "damage", .Tier = 1, .Name = "High Voltage", .Description = "+20% damage", .Cost = 60, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "tesla_dmg_2", .TowerID = "tesla", .Path = "damage", .Tier = 2, .Name = "Arc Conductor", .Description = "Chain retains 80% damage per hop (was 70%)", .Cost = 120, .Type = SkillType::StatBoost, .ChainDamageFalloff = 0.8},
    {.ID = "tesla_dmg_3", .TowerID = "tesla", .Path = "damage", .Tier = 3, .Name = "Forked Lightning", .Description = "+2 chain targets (5 total)", .Cost = 240, .Type = SkillType::Ability, .ChainCount = 5},
    {.ID = "tesla_dmg_4", .TowerID = "tesla", .Path = "damage", .Tier = 4, .Name = "Storm Surge", .Description = "Toggle: 2x damage, 0.4x fire rate", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "storm_surge", .ModeDamageMult = 2.0, .ModeFireRateMult = 0.4},
    {.ID = "tesla_util_1", .TowerID = "tesla", .Path = "utility", .Tier = 1, .Name = "Extended Field", .Description = "+15% range", .Cost = 60, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "tesla_util_2", .TowerID = "tesla", .Path = "utility", .Tier = 2, .Name = "Precision Arcs", .Description = "20% crit chance, 2x crit damage", .Cost = 120, .Type = SkillType::Ability, .CritChance = 0.2, .CritMultiplier = 2.0},
    {.ID = "tesla_util_3", .TowerID = "tesla", .Path = "utility", .Tier = 3, .Name = "Ionized Air", .Description = "+20% range", .Cost = 240, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "tesla_util_4", .TowerID = "tesla", .Path = "utility", .Tier = 4, .Name = "Tesla Cage", .Description = "Toggle: Chains slow 30% for 1s, 0.7x damage", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "tesla_cage", .ModeDamageMult = 0.7},
    {.ID = "tesla_spd_1", .TowerID = "tesla", .Path = "speed", .Tier = 1, .Name = "Rapid Discharge", .Description = "+15% fire rate", .Cost = 60, .Type = SkillType::StatBoost, .FireRateMult = 1.15},
    {.ID = "tesla_spd_2", .TowerID = "tesla", .Path = "speed", .Tier = 2, .Name = "Overload", .Description = "+20% fire rate", .Cost = 120, .Type = SkillType::StatBoost, .FireRateMult = 1.2},
    {.ID = "tesla_spd_3", .TowerID = "tesla", .Path = "speed", .Tier = 3, .Name = "Electro-Shred", .Description = "Chains shred 2.0 armor per hit", .Cost = 240, .Type = SkillType::StatBoost, .ArmorShred = 2.0},
    {.ID = "tesla_spd_4", .TowerID = "tesla", .Path = "speed", .Tier = 4, .Name = "Lightning Rod", .Description = "Toggle: 2x fire rate, half chain count", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "lightning_rod", .ModeFireRateMult = 2.0},
    {.ID = "tesla_ult", .TowerID = "tesla", .Path = "ultimate", .Tier = 5, .Name = "THUNDERSTORM", .Description = "Ultimate: 2x chains & 2x damage for 6s", .Cost = 1200, .Type = SkillType::Ability},
    // gravity
    {.ID = "gravity_dmg_1", .TowerID = "gravity", .Path = "damage", .Tier = 1, .Name = "Dense Core", .Description = "+20% damage", .Cost = 65, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "gravity_dmg_2", .TowerID = "gravity", .Path = "damage", .Tier = 2, .Name = "Heavy Mass", .Description = "+40px pushback distance", .Cost = 130, .Type = SkillType::StatBoost, .PushbackDist = 40.0},
    {.ID = "gravity_dmg_3", .TowerID = "gravity", .Path = "damage", .Tier = 3, .Name = "Piercing Void", .Description = "+2 extra pierce", .Cost = 260, .Type = SkillType::Ability, .Pierce = 2},
    {.ID = "gravity_dmg_4", .TowerID = "gravity", .Path = "damage", .Tier = 4, .Name = "Dense Mass", .Description = "Toggle: 2x damage, 2x pushback, 0.5x fire rate", .Cost = 520, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "dense_mass", .ModeDamageMult = 2.0, .ModeFireRateMult = 0.5},
    {.ID = "gravity_util_1", .TowerID = "gravity", .Path = "utility", .Tier = 1, .Name = "Wide Field", .Description = "+15% range", .Cost = 65, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "gravity_util_2", .TowerID = "gravity", .Path = "utility", .Tier = 2, .Name = "Stable Singularity", .Description = "Slow decays 5% per hit instead of 10%", .Cost = 130, .Type = SkillType::StatBoost, .SlowDecayRate = -0.05},
    {.ID = "gravity_util_3", .TowerID = "gravity", .Path = "utility", .Tier = 3, .Name = "Enhanced Grip", .Description = "+20% range, +20% slow amount", .Cost = 260, .Type = SkillType::StatBoost, .RangeMult = 1.2, .SlowAmountMult = 1.2},
    {.ID = "gravity_util_4", .TowerID = "gravity", .Path = "utility", .Tier = 4, .Name = "Tidal Lock", .Description = "Toggle: No pushback, 80% slow no decay", .Cost = 520, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "tidal_lock"},
    {.ID = "gravity_spd_1", .TowerID = "gravity", .Path = "speed", .Tier = 1, .Name = "Quick Collapse", .Description = "+20% fire rate", .Cost = 65, .Type = SkillType::StatBoost, .FireRateMult = 1.2},
    {.ID = "gravity_spd_2", .TowerID = "gravity", .Path = "speed", .Tier = 2, .Name = "Intensified Slow", .Description = "+25% slow amount", .Cost = 130, .Type = SkillType::StatBoost, .SlowAmountMult = 1.25},
    {.ID = "gravity_spd_3", .TowerID = "gravity", .Path = "speed", .Tier = 3, .Name = "Extended Slow", .Description = "+30% slow duration", .Cost = 260, .Type = SkillType::StatBoost, .SlowDurationMult = 1.3},
    {.ID = "gravity_spd_4", .TowerID = "gravity", .Path = "speed", .Tier = 4, .Name = "Rapid Collapse", .Description = "Toggle: 2x fire rate, 0.6x damage, faster projectile", .Cost = 520, .Type = SkillType::FiringMode, .ProjectileSpeedMult = 1.5, .IsAlternateMode = true, .ModeID = "rapid_collapse", .ModeDamageMult = 0.6, .ModeFireRateMult = 2.0},
    {.ID = "gravity_ult", .TowerID = "gravity", .Path = "ultimate", .Tier = 5, .Name = "SINGULARITY", .Description = "Ultimate: Mega-projectile, infinite pierce, 80% slow for 4s", .Cost = 1400, .Type = SkillType::Ability},
    // nexus
    {.ID = "nexus_dmg_1", .TowerID = "nexus", .Path = "damage", .Tier = 1, .Name = "Power Amplifier", .Description = "+5% aura damage buff (total +15%)", .Cost = 65, .Type = SkillType::StatBoost, .AuraDamageBuff = 0.05},
    {.ID = "nexus_dmg_2", .TowerID = "nexus", .Path = "damage", .Tier = 2, .Name = "Signal Boost", .Description = "+5% aura damage buff (total +20%)", .Cost = 130, .Type = SkillType::StatBoost, .AuraDamageBuff = 0.05},
    {.ID = "nexus_dmg_3", .TowerID = "nexus", .Path = "damage", .Tier = 3, .Name = "Critical Resonance", .Description = "Buffed towers +5% crit chance", .Cost = 260, .Type = SkillType::Ability, .CritChance = 0.05, .CritMultiplier = 1.5},
    {.ID = "nexus_dmg_4", .TowerID = "nexus", .Path = "damage", .Tier = 4, .Name = "War Cry", .Description = "Toggle: 2x buff strength, 0.5x radius", .Cost = 520, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "war_cry", .ModeRangeMult = 0.5},
    {.ID = "nexus_util_1", .TowerID = "nexus", .Path = "utility", .Tier = 1, .Name = "Extended Signal", .Description = "+15% aura range", .Cost = 65, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "nexus_util_2", .TowerID = "nexus", .Path = "utility", .Tier = 2, .Name = "Range Amplifier", .Description = "+5% aura range buff to towers", .Cost = 130, .Type = SkillType::StatBoost, .AuraRangeBuff = 0.05},
    {.ID = "nexus_util_3", .TowerID = "nexus", .Path = "utility", .Tier = 3, .Name = "Broadcast Tower", .Description = "+20% aura range", .Cost = 260, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "nexus_util_4", .TowerID = "nexus", .Path = "utility", .Tier = 4, .Name = "Network Node", .Description = "Toggle: Relay through other Nexus (1 hop), +10% range buff", .Cost = 520, .Type = SkillType::FiringMode, .AuraRangeBuff = 0.1, .IsAlternateMode = true, .ModeID = "network_node"},
    {.ID = "nexus_spd_1", .TowerID = "nexus", .Path = "speed", .Tier = 1, .Name = "Quick Sync", .Description = "+5% aura fire rate buff", .Cost = 65, .Type = SkillType::StatBoost, .AuraFireRateBuff = 0.05},
    {.ID = "nexus_spd_2", .TowerID = "nexus", .Path = "speed", .Tier = 2, .Name = "Overclock Signal", .Description = "+5% aura fire rate buff (total +15%)", .Cost = 130, .Type = SkillType::StatBoost, .AuraFireRateBuff = 0.05},
    {.ID = "nexus_spd_3", .TowerID = "nexus", .Path = "speed", .Tier = 3, .Name = "Charge Accelerator", .Description = "Buffed towers gain +25% ultimate charge speed", .Cost = 260, .Type = SkillType::Ability},
    {.ID = "nexus_spd_4", .TowerID = "nexus", .Path = "speed", .Tier = 4, .Name = "Tactical Mode", .Description = "Toggle: Buff 1 nearest tower at 3x strength", .Cost = 520, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "tactical"},
    {.ID = "nexus_ult", .TowerID = "nexus", .Path = "ultimate", .Tier = 5, .Name = "FULL SPECTRUM", .Description = "Ultimate: 3x all aura buffs for 6s", .Cost = 1400, .Type = SkillType::Ability},
    // disruptor
    {.ID = "disrupt_dmg_1", .TowerID = "disruptor", .Path = "damage", .Tier = 1, .Name = "Phase Rounds", .Description = "+20% damage", .Cost = 60, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "disrupt_dmg_2", .TowerID = "disruptor", .Path = "damage", .Tier = 2, .Name = "Deep Disrupt", .Description = "+2 armor reduction per hit (total -5)", .Cost = 120, .Type = SkillType::StatBoost, .ArmorReduction = 2.0},
    {.ID = "disrupt_dmg_3", .TowerID = "disruptor", .Path = "damage", .Tier = 3, .Name = "Expose Weakness", .Description = "+10% vulnerability (total +20%)", .Cost = 240, .Type = SkillType::StatBoost, .DamageAmplify = 0.1},
    {.ID = "disrupt_dmg_4", .TowerID = "disruptor", .Path = "damage", .Tier = 4, .Name = "Annihilation Mark", .Description = "Toggle: 3x debuff strength, 0.5x fire rate", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "annihilation_mark", .ModeFireRateMult = 0.5},
    {.ID = "disrupt_util_1", .TowerID = "disruptor", .Path = "utility", .Tier = 1, .Name = "Phase Lens", .Description = "+15% range", .Cost = 60, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "disrupt_util_2", .TowerID = "disruptor", .Path = "utility", .Tier = 2, .Name = "Extended Debuff", .Description = "+30% debuff duration", .Cost = 120, .Type = SkillType::StatBoost, .DebuffDurationMult = 1.3},
    {.ID = "disrupt_util_3", .TowerID = "disruptor", .Path = "utility", .Tier = 3, .Name = "Shield Breaker", .Description = "3x shield damage", .Cost = 240, .Type = SkillType::StatBoost, .ShieldDisruptMult = 3.0},
    {.ID = "disrupt_util_4", .TowerID = "disruptor", .Path = "utility", .Tier = 4, .Name = "Null Zone", .Description = "Toggle: AoE debuff field around tower, no projectiles", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "null_zone"},
    {.ID = "disrupt_spd_1", .TowerID = "disruptor", .Path = "speed", .Tier = 1, .Name = "Rapid Phase", .Description = "+15% fire rate", .Cost = 60, .Type = SkillType::StatBoost, .FireRateMult = 1.15},
    {.ID = "disrupt_spd_2", .TowerID = "disruptor", .Path = "speed", .Tier = 2, .Name = "Dual Phase", .Description = "+25% fire rate", .Cost = 120, .Type = SkillType::StatBoost, .FireRateMult = 1.25},
    {.ID = "disrupt_spd_3", .TowerID = "disruptor", .Path = "speed", .Tier = 3, .Name = "Phase Burst", .Description = "Fire 2 shots per attack", .Cost = 240, .Type = SkillType::Ability, .BurstCount = 2},
    {.ID = "disrupt_spd_4", .TowerID = "disruptor", .Path = "speed", .Tier = 4, .Name = "Suppression Mode", .Description = "Toggle: 2x fire rate, 0.6x damage, shorter debuffs", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "suppression", .ModeDamageMult = 0.6, .ModeFireRateMult = 2.0},
    {.ID = "disrupt_ult", .TowerID = "disruptor", .Path = "ultimate", .Tier = 5, .Name = "PHASE SHATTER", .Description = "Ultimate: All enemies get full disruption for 6s", .Cost = 1200, .Type = SkillType::Ability},
    // prism
    {.ID = "prism_dmg_1", .TowerID = "prism", .Path = "damage", .Tier = 1, .Name = "Focused Lens", .Description = "Modified projectiles +15% damage (total +30%)", .Cost = 55, .Type = SkillType::StatBoost, .PrismDamageBoost = 0.15},
    {.ID = "prism_dmg_2", .TowerID = "prism", .Path = "damage", .Tier = 2, .Name = "Amplified Refraction", .Description = "Modified projectiles +20% damage (total +50%)", .Cost = 110, .Type = SkillType::StatBoost, .PrismDamageBoost = 0.2},
    {.ID = "prism_dmg_3", .TowerID = "prism", .Path = "damage", .Tier = 3, .Name = "Prismatic Pierce", .Description = "Modified projectiles +1 pierce (total +2)", .Cost = 220, .Type = SkillType::Ability, .PrismPierceBonus = 1},
    {.ID = "prism_dmg_4", .TowerID = "prism", .Path = "damage", .Tier = 4, .Name = "Shatter Lens", .Description = "Toggle: modified projectiles split into 2 at 55% damage", .Cost = 440, .Type = SkillType::FiringMode, .PrismSplitCount = 2, .PrismSplitDamageMult = 0.55, .IsAlternateMode = true, .ModeID = "shatter"},
    {.ID = "prism_util_1", .TowerID = "prism", .Path = "utility", .Tier = 1, .Name = "Wide Lens", .Description = "+15% field radius", .Cost = 55, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "prism_util_2", .TowerID = "prism", .Path = "utility", .Tier = 2, .Name = "Deep Field", .Description = "+20% field radius", .Cost = 110, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "prism_util_3", .TowerID = "prism", .Path = "utility", .Tier = 3, .Name = "Phase Conversion", .Description = "Modified projectiles deal 2x shield damage", .Cost = 220, .Type = SkillType::Ability, .PrismShieldDamageMult = 2.0},
    {.ID = "prism_util_4", .TowerID = "prism", .Path = "utility", .Tier = 4, .Name = "Chromatic Shift", .Description = "Toggle: field cycles pierce/slow/crit every 2s", .Cost = 440, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "chromatic"},
    {.ID = "prism_spd_1", .TowerID = "prism", .Path = "speed", .Tier = 1, .Name = "Quick Refraction", .Description = "Modified projectiles +15% speed", .Cost = 55, .Type = SkillType::StatBoost, .PrismSpeedBoost = 0.15},
    {.ID = "prism_spd_2", .TowerID = "prism", .Path = "speed", .Tier = 2, .Name = "Rapid Lens", .Description = "Modified projectiles +25% speed", .Cost = 110, .Type = SkillType::StatBoost, .PrismSpeedBoost = 0.25},
    {.ID = "prism_spd_3", .TowerID = "prism", .Path = "speed", .Tier = 3, .Name = "Chain Refraction", .Description = "Modified projectiles gain +1 chain bounce", .Cost = 220, .Type = SkillType::Ability, .PrismChainBonus = 1},
    {.ID = "prism_spd_4", .TowerID = "prism", .Path = "speed", .Tier = 4, .Name = "Overcharge Lens", .Description = "Toggle: 2x modification, offline 1s after 8 shots", .Cost = 440, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "overcharge_lens"},
    {.ID = "prism_ult", .TowerID = "prism", .Path = "ultimate", .Tier = 5, .Name = "PRISMATIC STORM", .Description = "Ultimate: All projectiles globally modified for 6s", .Cost = 1200, .Type = SkillType::Ability},
    // tempo
    {.ID = "tempo_dmg_1", .TowerID = "tempo", .Path = "damage", .Tier = 1, .Name = "Power Beat", .Description = "+5% cooldown reduction (total 25%)", .Cost = 60, .Type = SkillType::StatBoost, .PulseCooldownBonus = 0.05},
    {.ID = "tempo_dmg_2", .TowerID = "tempo", .Path = "damage", .Tier = 2, .Name = "Heavy Downbeat", .Description = "+5% cooldown reduction (total 30%)", .Cost = 120, .Type = SkillType::StatBoost, .PulseCooldownBonus = 0.05},
    {.ID = "tempo_dmg_3", .TowerID = "tempo", .Path = "damage", .Tier = 3, .Name = "Resonant Frequency", .Description = "+8% ult charge per pulse (total 13%)", .Cost = 240, .Type = SkillType::StatBoost, .PulseUltChargeBonus = 0.08},
    {.ID = "tempo_dmg_4", .TowerID = "tempo", .Path = "damage", .Tier = 4, .Name = "Crescendo Mode", .Description = "Toggle: consecutive pulses stack +10% strength (caps +50%)", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "crescendo_mode"},
    {.ID = "tempo_util_1", .TowerID = "tempo", .Path = "utility", .Tier = 1, .Name = "Extended Frequency", .Description = "+15% pulse radius", .Cost = 60, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "tempo_util_2", .TowerID = "tempo", .Path = "utility", .Tier = 2, .Name = "Broadcast Range", .Description = "+20% pulse radius", .Cost = 120, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "tempo_util_3", .TowerID = "tempo", .Path = "utility", .Tier = 3, .Name = "Sustained Note", .Description = "Pulse lingers 0.5s for late-entering towers", .Cost = 240, .Type = SkillType::Ability},
    {.ID = "tempo_util_4", .TowerID = "tempo", .Path = "utility", .Tier = 4, .Name = "Full Broadcast", .Description = "Toggle: pulse reaches all towers at 40% effectiveness", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "full_broadcast"},
    {.ID = "tempo_spd_1", .TowerID = "tempo", .Path = "speed", .Tier = 1, .Name = "Quick Tempo", .Description = "Pulse every 3 beats (was 4)", .Cost = 60, .Type = SkillType::StatBoost, .PulseBeatsOverride = 3},
    {.ID = "tempo_spd_2", .TowerID = "tempo", .Path = "speed", .Tier = 2, .Name = "Double Time", .Description = "Pulse every 2 beats (was 3)", .Cost = 120, .Type = SkillType::StatBoost, .PulseBeatsOverride = 2},
    {.ID = "tempo_spd_3", .TowerID = "tempo", .Path = "speed", .Tier = 3, .Name = "Syncopation", .Description = "Half-strength mini-pulse between main pulses", .Cost = 240, .Type = SkillType::Ability},
    {.ID = "tempo_spd_4", .TowerID = "tempo", .Path = "speed", .Tier = 4, .Name = "Allegro Mode", .Description = "Toggle: 2x pulse frequency, 0.65x pulse strength", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "allegro"},
    {.ID = "tempo_ult", .TowerID = "tempo", .Path = "ultimate", .Tier = 5, .Name = "CRESCENDO", .Description = "Ultimate: All pulses at 3x strength for 6s, +50% ult charge", .Cost = 1300, .Type = SkillType::Ability},
    // drone
    {.ID = "drone_dmg_1", .TowerID = "drone", .Path = "damage", .Tier = 1, .Name = "Sharpened Rotors", .Description = "+20% drone damage", .Cost = 60, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "drone_dmg_2", .TowerID = "drone", .Path = "damage", .Tier = 2, .Name = "Hardened Drones", .Description = "+30% drone damage", .Cost = 120, .Type = SkillType::StatBoost, .DamageMult = 1.3},
    {.ID = "drone_dmg_3", .TowerID = "drone", .Path = "damage", .Tier = 3, .Name = "Swarm Tactics", .Description = "+1 drone (4 total)", .Cost = 240, .Type = SkillType::Ability, .DroneCountBonus = 1},
    {.ID = "drone_dmg_4", .TowerID = "drone", .Path = "damage", .Tier = 4, .Name = "Virus Protocol", .Description = "Toggle: drones attach to enemies, dealing 60% damage as AoE pulse around host", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "virus", .ModeDamageMult = 0.6},
    {.ID = "drone_util_1", .TowerID = "drone", .Path = "utility", .Tier = 1, .Name = "Extended Patrol", .Description = "+15% range", .Cost = 60, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "drone_util_2", .TowerID = "drone", .Path = "utility", .Tier = 2, .Name = "Target Uplink", .Description = "+20% range", .Cost = 120, .Type = SkillType::StatBoost, .RangeMult = 1.2},
    {.ID = "drone_util_3", .TowerID = "drone", .Path = "utility", .Tier = 3, .Name = "Threat Tagging", .Description = "Drone attacks mark enemies: +10% damage from all sources for 2s", .Cost = 240, .Type = SkillType::Ability, .DroneMarkDmgMult = 1.1, .DroneMarkDuration = 2.0},
    {.ID = "drone_util_4", .TowerID = "drone", .Path = "utility", .Tier = 4, .Name = "Siphon Protocol", .Description = "Toggle: drone kills heal 1 life, killed enemies grant +50% currency", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "siphon"},
    {.ID = "drone_spd_1", .TowerID = "drone", .Path = "speed", .Tier = 1, .Name = "Quick Launch", .Description = "+20% drone attack speed", .Cost = 60, .Type = SkillType::StatBoost, .FireRateMult = 1.2},
    {.ID = "drone_spd_2", .TowerID = "drone", .Path = "speed", .Tier = 2, .Name = "Rapid Cycling", .Description = "+25% drone attack speed", .Cost = 120, .Type = SkillType::StatBoost, .FireRateMult = 1.25},
    {.ID = "drone_spd_3", .TowerID = "drone", .Path = "speed", .Tier = 3, .Name = "Fifth Drone", .Description = "+1 drone (5 total with Swarm Tactics)", .Cost = 240, .Type = SkillType::Ability, .DroneCountBonus = 1},
    {.ID = "drone_spd_4", .TowerID = "drone", .Path = "speed", .Tier = 4, .Name = "Overclock Protocol", .Description = "Toggle: 2x attack speed, -30% range. Aggressive short-range swarm.", .Cost = 480, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "overclock", .ModeRangeMult = 0.7, .ModeFireRateMult = 2.0},
    {.ID = "drone_ult", .TowerID = "drone", .Path = "ultimate", .Tier = 5, .Name = "DRONE STORM", .Description = "Ultimate: Deploy 8 additional drones for 6s", .Cost = 1200, .Type = SkillType::Ability},
    // sentinel
    {.ID = "sentinel_dmg_1", .TowerID = "sentinel", .Path = "damage", .Tier = 1, .Name = "Focused Containment", .Description = "+20% pin damage", .Cost = 65, .Type = SkillType::StatBoost, .DamageMult = 1.2},
    {.ID = "sentinel_dmg_2", .TowerID = "sentinel", .Path = "damage", .Tier = 2, .Name = "Intensifying Lock", .Description = "Damage ramps +15%/s while pinning", .Cost = 130, .Type = SkillType::Ability, .SentinelDamageRamp = 0.15},
    {.ID = "sentinel_dmg_3", .TowerID = "sentinel", .Path = "damage", .Tier = 3, .Name = "Armor Pierce", .Description = "Pin beam ignores 30% armor", .Cost = 260, .Type = SkillType::Ability, .ArmorPiercing = 0.3},
    {.ID = "sentinel_dmg_4", .TowerID = "sentinel", .Path = "damage", .Tier = 4, .Name = "Refract Mode", .Description = "Toggle: 1s pin, knockback 80px on release", .Cost = 520, .Type = SkillType::FiringMode, .SentinelKnockback = 80.0, .IsAlternateMode = true, .ModeID = "refract"},
    {.ID = "sentinel_util_1", .TowerID = "sentinel", .Path = "utility", .Tier = 1, .Name = "Wide Aperture", .Description = "+15 degree arc width", .Cost = 65, .Type = SkillType::StatBoost, .SentinelArcBonus = 0.26},
    {.ID = "sentinel_util_2", .TowerID = "sentinel", .Path = "utility", .Tier = 2, .Name = "Extended Focus", .Description = "+0.5s pin duration", .Cost = 130, .Type = SkillType::StatBoost, .SentinelPinDurBonus = 0.5},
    {.ID = "sentinel_util_3", .TowerID = "sentinel", .Path = "utility", .Tier = 3, .Name = "Shatter Release", .Description = "AoE burst on pin end (50% damage, 60px)", .Cost = 260, .Type = SkillType::Ability, .SentinelShatterBurst = true},
    {.ID = "sentinel_util_4", .TowerID = "sentinel", .Path = "utility", .Tier = 4, .Name = "Overcharge Beam", .Description = "Toggle: no pin, continuous piercing beam sweeps arc", .Cost = 520, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "overcharge_beam"},
    {.ID = "sentinel_spd_1", .TowerID = "sentinel", .Path = "speed", .Tier = 1, .Name = "Quick Reset", .Description = "-20% pin cooldown", .Cost = 65, .Type = SkillType::StatBoost, .FireRateMult = 1.2},
    {.ID = "sentinel_spd_2", .TowerID = "sentinel", .Path = "speed", .Tier = 2, .Name = "Rapid Lock", .Description = "+15% range", .Cost = 130, .Type = SkillType::StatBoost, .RangeMult = 1.15},
    {.ID = "sentinel_spd_3", .TowerID = "sentinel", .Path = "speed", .Tier = 3, .Name = "Piercing Focus", .Description = "+20% damage, +10% range", .Cost = 260, .Type = SkillType::StatBoost, .DamageMult = 1.2, .RangeMult = 1.1},
    {.ID = "sentinel_spd_4", .TowerID = "sentinel", .Path = "speed", .Tier = 4, .Name = "Contain Plus", .Description = "Toggle: +1s pin duration, 80% slow 2s after release", .Cost = 520, .Type = SkillType::FiringMode, .IsAlternateMode = true, .ModeID = "contain_plus"},
    {.ID = "sentinel_ult", .TowerID = "sentinel", .Path = "ultimate", .Tier = 5, .Name = "SENTINEL CAGE", .Description = "Ultimate: All enemies in arc pinned for 4s", .Cost = 1300, .Type = SkillType::Ability},
};

}  // namespace

// Registers the sixteen trees of the row table. It has to run before the first GetSkillDef call,
// which freezes the ID index. Running it twice would append all 208 records again and point the
// lists at the new copies, so one call is enough. When adding rows, name the fields in the order
// in which SkillDef declares them, as designated initialisers require; a field left out takes its
// declared default, or a zero or empty value if it has none.
void initTowerSkillTrees() {
    // Three paths of four tiers plus one ultimate make 3 * 4 + 1 = 13. The table has no separators
    // that code could read, so this constant alone decides where one tower ends and the next
    // begins. A tower with a different number of rows would shift the slices of all the towers
    // after it: with twelve rows for "pulse", its slice would also take beam_dmg_1, and the next
    // slice would start at beam_dmg_2.
    constexpr size_t perTree = 13;
    // A view over the whole array that takes its length from the array type, here 208. Rows added
    // to the table are counted without a number to update, and nothing is copied until
    // addSkillTree runs.
    std::span<const SkillDef> all(towerSkillRows);
    // Room for the sixteen trees of this table and a few more, so that the table need not grow
    // during the loop. It does not cap the number of towers.
    skills().trees.reserve(21);
    // The test looks at the end of the slice and not at its start, because subspan must not be
    // asked for more rows than remain. With 208 rows, i takes the values 0, 13, 26 and so on up to
    // 195, where 195 + 13 = 208 still passes; at 208 the loop stops after sixteen trees. A
    // remainder of fewer than thirteen rows at the end would not be registered.
    for (size_t i = 0; i + perTree <= all.size(); i += perTree) {
        // The first row of the slice names the tower for all thirteen, so the rows of a tower have
        // to stand together and start on a multiple of thirteen. At i = 52, after "pulse", "beam",
        // "rapid" and "splash", that row is slow_dmg_1 and the key becomes "slowing". The key is
        // read from the TowerID field, not from the group comment or the ID prefix, and the other
        // twelve rows are not compared with it.
        addSkillTree(all[i].TowerID, all.subspan(i, perTree));
    }
}

}  // namespace hw::data
