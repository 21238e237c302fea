/*
 * Holds the table of star upgrades and turns a player's owned set into usable numbers: combined
 * tower modifiers, the best owned tier of an ability, and damage as a share. initStarUpgrades
 * fills one shared store that the lookups and owned-set queries read, so it must run before them;
 * until then lookups find nothing and the modifiers keep their defaults. Lookups hand out
 * pointers, references and views into that store rather than copies. Nothing here takes a lock, so
 * filling must not overlap with reading.
 */
#include "internal/data/star_upgrades.hpp"

#include <deque>

#include "internal/data/startup.hpp"

namespace hw::data {

namespace {

// One owner, records, with two indexes of raw pointers into it. A record that is removed or moved
// would leave both indexes dangling, so the store only grows.
struct starStore {
    // A deque keeps its elements in place when it grows at the end. A vector would move them on
    // reallocation and break every pointer already handed out.
    std::deque<StarUpgradeDef> records;
    // The rows in the sequence they were added, for walks that must give the same result each
    // time; the table promises no such order.
    std::vector<const StarUpgradeDef*> order;
    StarUpgradeTable table;
    std::unordered_map<StarUpgradeCategory, std::string, IDHash, IDEqual> categoryNames;
};

// The static is built on the first call, so the store exists whichever function asks first, but it
// starts empty.
starStore& stars() {
    static starStore s;
    return s;
}

// Being present in the set is not enough: an identifier mapped to false counts as not owned, the
// same rule the loops over owned sets below apply.
bool owns(const StarUpgradeSet& owned, const std::string& id) {
    auto it = owned.find(id);
    return it != owned.end() && it->second;
}

// Accepts two notations for a share. A value up to 1 is taken as a finished fraction and returned
// as it is; a larger one is in table units and is divided. With divisor 1000, 0.15 stays 0.15 and
// 150 becomes 0.15.
double scaled(double v, double divisor) { return v <= 1 ? v : v / divisor; }

}  // namespace

const StarUpgradeTable& StarUpgradeDefs() { return stars().table; }
const std::vector<const StarUpgradeDef*>& StarUpgradeList() { return stars().order; }

// Returns nullptr for an unknown identifier, which lets the owned-set queries skip entries that
// have no row here. The pointer refers to the stored record and stays valid as the store grows.
const StarUpgradeDef* GetStarUpgrade(std::string_view id) {
    const auto& t = stars().table;
    auto it = t.find(id);
    return it == t.end() ? nullptr : it->second;
}

const std::unordered_map<StarUpgradeCategory, std::string, IDHash, IDEqual>& StarUpgradeCategoryNames() {
    return stars().categoryNames;
}

// An unknown category gives an empty view. Otherwise the view points into the stored string, so it
// must not be kept across another run of initStarUpgrades, which assigns the whole map anew.
std::string_view StarUpgradeCategoryName(std::string_view category) {
    const auto& t = stars().categoryNames;
    auto it = t.find(category);
    return it == t.end() ? std::string_view() : std::string_view(it->second);
}

std::string_view ARIAAbilityName(ARIAAbilityType t) {
    switch (t) {
        case ARIAAbilityType::DaCapo: return "DA CAPO";
        case ARIAAbilityType::Dissonance: return "DISSONANCE";
        case ARIAAbilityType::Fortissimo: return "FORTISSIMO";
        case ARIAAbilityType::Fermata: return "FERMATA";
        case ARIAAbilityType::Sforzando: return "SFORZANDO";
        default: return "";
    }
}

// The share of health taken in one hit, for the two ability types that deal damage that way. Table
// damage is in thousandths: 150 on star_dc_3 gives 0.15, the 15% of its description, and 50 on
// star_fm_2 gives 0.05. A null definition or damage of 0 or less gives 0.
double ARIADirectDamagePct(const StarUpgradeDef* d) {
    if (!d || d->Damage <= 0) return 0;
    if (d->AbilityType != ARIAAbilityType::DaCapo && d->AbilityType != ARIAAbilityType::Fermata) return 0;
    // No row of the table sets MutationID, so this applies to a definition that was given one
    // elsewhere.
    if (d->MutationID == "cacophony") return 0;
    return scaled(d->Damage, 1000);
}

// Same Damage field as the direct hit, but read as a rate per second and with a larger divisor:
// 50, 100 and 150 on the three dissonance tiers give 0.01, 0.02 and 0.03.
double ARIAFirewallDamagePctPerSecond(const StarUpgradeDef* d) {
    if (!d || d->AbilityType != ARIAAbilityType::Dissonance || d->Damage <= 0) return 0;
    return scaled(d->Damage, 5000);
}

// Depends on BurnDPS alone, not on the ability type. The 30 on star_dis_3 gives 0.012 per second,
// which over its BurnDur of 3 adds up to 0.036.
double ARIABurnDamagePctPerSecond(const StarUpgradeDef* d) {
    if (!d || d->BurnDPS <= 0) return 0;
    return scaled(d->BurnDPS, 2500);
}

// Factors compound instead of adding up: owning all three damage tiers gives 1.05 * 1.08 * 1.12 =
// 1.27008, not 1.25. Each owned row counts by itself and prerequisites are not checked here, so
// star_dmg_3 alone gives 1.12.
TowerStarMods ComputeTowerStarMods(const StarUpgradeSet& owned) {
    TowerStarMods m;
    if (owned.empty()) return m;
    // The table's own order keeps the product the same on every machine.
    for (const StarUpgradeDef* d : stars().order) {
        if (d->Path != "tower" || !owns(owned, d->ID)) continue;
        // A factor of 0 means the row does not touch that stat. Without the test, one such row
        // would turn the whole product to 0.
        auto mul = [](double& into, double f) {
            if (f > 0) into *= f;
        };
        mul(m.DamageMult, d->DamageMult);
        mul(m.RangeMult, d->RangeMult);
        mul(m.FireRateMult, d->FireRateMult);
        mul(m.CurrencyMult, d->CurrencyMult);
        mul(m.CostMult, d->CostMult);
        mul(m.UpgradeCostMult, d->UpgradeCostMult);
        mul(m.StartCurrencyMul, d->StartCurrencyMul);
        // Lives add up: both integrity tiers together give 1 + 2 = 3.
        m.BonusLives += d->BonusLives;
    }
    return m;
}

// Returns 0 when nothing in the category is owned, which is distinct from any row since tiers
// start at 1. The path is not tested, so tower categories work too. Taking a maximum makes the
// set's iteration order irrelevant.
int64_t GetHighestARIATier(const StarUpgradeSet& owned, std::string_view category) {
    int64_t best = 0;
    for (const auto& [id, on] : owned) {
        if (!on) continue;
        const StarUpgradeDef* d = GetStarUpgrade(id);
        if (d && d->Category == category && d->Tier > best) best = d->Tier;
    }
    return best;
}

// Picks the owned record of the highest tier, or nullptr when none matches. On equal tiers the
// first one met would win, which depends on the set's order; the table avoids this by giving each
// ability's rows different tiers.
const StarUpgradeDef* GetARIAAbilityDef(const StarUpgradeSet& owned, ARIAAbilityType t) {
    const StarUpgradeDef* best = nullptr;
    for (const auto& [id, on] : owned) {
        if (!on) continue;
        const StarUpgradeDef* d = GetStarUpgrade(id);
        if (d && d->AbilityType == t && (!best || d->Tier > best->Tier)) best = d;
    }
    return best;
}

// Can run again without harm to record pointers, because identifiers already stored are skipped.
void initStarUpgrades() {
    // Designated initializers must follow the field order of StarUpgradeDef, and fields left out
    // take their defaults. Row order becomes the order of StarUpgradeList and of the modifier
    // product.
    const StarUpgradeDef rows[] = {
        {.ID = "star_dmg_1", .Path = "tower", .Category = "damage", .Tier = 1, .Name = "Amplified Signal", .Description = "+5% tower damage", .Cost = 3, .Prerequisite = "", .DamageMult = 1.05},
        {.ID = "star_dmg_2", .Path = "tower", .Category = "damage", .Tier = 2, .Name = "Overclocked Cores", .Description = "+8% tower damage", .Cost = 7, .Prerequisite = "star_dmg_1", .DamageMult = 1.08},
        {.ID = "star_dmg_3", .Path = "tower", .Category = "damage", .Tier = 3, .Name = "Resonance Cascade", .Description = "+12% tower damage", .Cost = 15, .Prerequisite = "star_dmg_2", .DamageMult = 1.12},
        {.ID = "star_rng_1", .Path = "tower", .Category = "range", .Tier = 1, .Name = "Extended Sensors", .Description = "+5% tower range", .Cost = 3, .Prerequisite = "", .RangeMult = 1.05},
        {.ID = "star_rng_2", .Path = "tower", .Category = "range", .Tier = 2, .Name = "Deep Scan", .Description = "+8% tower range", .Cost = 7, .Prerequisite = "star_rng_1", .RangeMult = 1.08},
        {.ID = "star_rng_3", .Path = "tower", .Category = "range", .Tier = 3, .Name = "Omniscient Grid", .Description = "+12% tower range", .Cost = 15, .Prerequisite = "star_rng_2", .RangeMult = 1.12},
        {.ID = "star_fr_1", .Path = "tower", .Category = "fire_rate", .Tier = 1, .Name = "Quick Capacitors", .Description = "+4% fire rate", .Cost = 3, .Prerequisite = "", .FireRateMult = 1.04},
        {.ID = "star_fr_2", .Path = "tower", .Category = "fire_rate", .Tier = 2, .Name = "Parallel Processing", .Description = "+6% fire rate", .Cost = 7, .Prerequisite = "star_fr_1", .FireRateMult = 1.06},
        {.ID = "star_fr_3", .Path = "tower", .Category = "fire_rate", .Tier = 3, .Name = "Neural Sync", .Description = "+10% fire rate", .Cost = 12, .Prerequisite = "star_fr_2", .FireRateMult = 1.1},
        {.ID = "star_res_1", .Path = "tower", .Category = "resource", .Tier = 1, .Name = "Signal Salvage", .Description = "+10% currency from kills", .Cost = 2, .Prerequisite = "", .CurrencyMult = 1.1},
        {.ID = "star_res_2", .Path = "tower", .Category = "resource", .Tier = 2, .Name = "Efficient Routing", .Description = "-8% tower placement cost", .Cost = 5, .Prerequisite = "star_res_1", .CostMult = 0.92},
        {.ID = "star_res_3", .Path = "tower", .Category = "resource", .Tier = 3, .Name = "Grid Bootstrap", .Description = "+15% starting currency", .Cost = 8, .Prerequisite = "star_res_2", .StartCurrencyMul = 1.15},
        {.ID = "star_res_4", .Path = "tower", .Category = "resource", .Tier = 4, .Name = "Bulk Procurement", .Description = "-8% tower upgrade cost", .Cost = 5, .Prerequisite = "star_res_3", .UpgradeCostMult = 0.92},
        {.ID = "star_int_1", .Path = "tower", .Category = "integrity", .Tier = 1, .Name = "Hardened Core", .Description = "+1 starting life", .Cost = 3, .Prerequisite = "", .BonusLives = 1},
        {.ID = "star_int_2", .Path = "tower", .Category = "integrity", .Tier = 2, .Name = "Reinforced Grid", .Description = "+2 starting lives", .Cost = 5, .Prerequisite = "star_int_1", .BonusLives = 2},
        {.ID = "star_dc_1", .Path = "aria", .Category = "da_capo", .Tier = 1, .Name = "Da Capo", .Description = "Place a gate that sends enemies back to path start", .Cost = 4, .Prerequisite = "", .AbilityType = ARIAAbilityType(1), .Duration = 5, .Cooldown = 45, .SlowAmount = 0.2, .SlowDur = 2},
        {.ID = "star_dc_2", .Path = "aria", .Category = "da_capo", .Tier = 2, .Name = "Dal Segno", .Description = "Longer gate, stronger slow", .Cost = 8, .Prerequisite = "star_dc_1", .AbilityType = ARIAAbilityType(1), .Duration = 7, .Cooldown = 38, .SlowAmount = 0.3, .SlowDur = 2.5},
        {.ID = "star_dc_3", .Path = "aria", .Category = "da_capo", .Tier = 3, .Name = "D.C. al Fine", .Description = "Longest gate + 15% max HP teleport damage", .Cost = 15, .Prerequisite = "star_dc_2", .AbilityType = ARIAAbilityType(1), .Damage = 150, .Duration = 9, .Cooldown = 30, .SlowAmount = 0.4, .SlowDur = 3},
        {.ID = "star_dis_1", .Path = "aria", .Category = "dissonance", .Tier = 1, .Name = "Dissonance", .Description = "Percent-damage / slow barrier between two points", .Cost = 5, .Prerequisite = "", .AbilityType = ARIAAbilityType(2), .Damage = 50, .Duration = 5, .Cooldown = 35, .SlowAmount = 0.4, .SlowDur = 1.5},
        {.ID = "star_dis_2", .Path = "aria", .Category = "dissonance", .Tier = 2, .Name = "Cacophony", .Description = "Stronger percent-damage barrier, longer duration", .Cost = 10, .Prerequisite = "star_dis_1", .AbilityType = ARIAAbilityType(2), .Damage = 100, .Duration = 7, .Cooldown = 32, .SlowAmount = 0.5, .SlowDur = 2},
        {.ID = "star_dis_3", .Path = "aria", .Category = "dissonance", .Tier = 3, .Name = "Discord", .Description = "Percent-damage barrier that burns enemies passing through", .Cost = 18, .Prerequisite = "star_dis_2", .AbilityType = ARIAAbilityType(2), .Damage = 150, .Duration = 9, .Cooldown = 28, .SlowAmount = 0.6, .SlowDur = 2.5, .BurnDPS = 30, .BurnDur = 3},
        {.ID = "star_ff_1", .Path = "aria", .Category = "fortissimo", .Tier = 1, .Name = "Fortissimo", .Description = "Buff nearby towers temporarily", .Cost = 3, .Prerequisite = "", .AbilityType = ARIAAbilityType(3), .Radius = 200, .Duration = 6, .Cooldown = 40, .BuffDamage = 1.3, .BuffRate = 1.2},
        {.ID = "star_ff_2", .Path = "aria", .Category = "fortissimo", .Tier = 2, .Name = "Crescendo", .Description = "Stronger buff, wider radius", .Cost = 7, .Prerequisite = "star_ff_1", .AbilityType = ARIAAbilityType(3), .Radius = 250, .Duration = 7, .Cooldown = 35, .BuffDamage = 1.5, .BuffRate = 1.3},
        {.ID = "star_ff_3", .Path = "aria", .Category = "fortissimo", .Tier = 3, .Name = "Appassionato", .Description = "Massive buff + range bonus", .Cost = 14, .Prerequisite = "star_ff_2", .AbilityType = ARIAAbilityType(3), .Radius = 300, .Duration = 8, .Cooldown = 30, .BuffDamage = 1.75, .BuffRate = 1.4, .BuffRange = 1.2},
        {.ID = "star_rp_1", .Path = "aria", .Category = "reprise", .Tier = 1, .Name = "Reprise", .Description = "Rewind 6s. Corrupts 1 tower.", .Cost = 2, .Prerequisite = "", .AbilityType = ARIAAbilityType(4), .Duration = 6, .Cooldown = 90},
        {.ID = "star_rp_2", .Path = "aria", .Category = "reprise", .Tier = 2, .Name = "Ritornello", .Description = "Rewind 7s. Corrupts 2 towers.", .Cost = 5, .Prerequisite = "star_rp_1", .AbilityType = ARIAAbilityType(4), .Duration = 7, .Cooldown = 80},
        {.ID = "star_rp_3", .Path = "aria", .Category = "reprise", .Tier = 3, .Name = "Coda", .Description = "Rewind 8s. Corrupts 3 towers. Bosses: 4s.", .Cost = 10, .Prerequisite = "star_rp_2", .AbilityType = ARIAAbilityType(4), .Duration = 8, .Cooldown = 70},
        {.ID = "star_fm_1", .Path = "aria", .Category = "fermata", .Tier = 1, .Name = "Fermata", .Description = "Stun all enemies for 2s", .Cost = 5, .Prerequisite = "", .AbilityType = ARIAAbilityType(5), .Cooldown = 60, .StunDur = 2},
        {.ID = "star_fm_2", .Path = "aria", .Category = "fermata", .Tier = 2, .Name = "Grand Pause", .Description = "3s stun + 5% max HP each", .Cost = 10, .Prerequisite = "star_fm_1", .AbilityType = ARIAAbilityType(5), .Damage = 50, .Cooldown = 55, .StunDur = 3},
        {.ID = "star_fm_3", .Path = "aria", .Category = "fermata", .Tier = 3, .Name = "Tacet", .Description = "4s stun + 10% max HP + shields off", .Cost = 18, .Prerequisite = "star_fm_2", .AbilityType = ARIAAbilityType(5), .Damage = 100, .Cooldown = 50, .StunDur = 4, .ShieldOff = 5},
        {.ID = "star_sf_1", .Path = "aria", .Category = "sforzando", .Tier = 1, .Name = "Sforzando", .Description = "Mark target for +50% damage", .Cost = 3, .Prerequisite = "", .AbilityType = ARIAAbilityType(6), .Duration = 5, .Cooldown = 25, .BonusDmgPct = 0.5},
        {.ID = "star_sf_2", .Path = "aria", .Category = "sforzando", .Tier = 2, .Name = "Rinforzando", .Description = "+75% damage, towers prefer target", .Cost = 6, .Prerequisite = "star_sf_1", .AbilityType = ARIAAbilityType(6), .Duration = 7, .Cooldown = 22, .BonusDmgPct = 0.75, .PreferMark = true},
        {.ID = "star_sf_3", .Path = "aria", .Category = "sforzando", .Tier = 3, .Name = "Tutti", .Description = "+100% damage, ignore armor", .Cost = 12, .Prerequisite = "star_sf_2", .AbilityType = ARIAAbilityType(6), .Duration = 8, .Cooldown = 20, .BonusDmgPct = 1, .IgnoreArmor = true, .PreferMark = true},
    };
    auto& s = stars();
    for (const StarUpgradeDef& r : rows) {
        // On a duplicate identifier the first row wins, and order and table stay in step.
        if (s.table.contains(r.ID)) continue;
        // Both indexes must point at this stored copy, not at r, since the rows array is gone when
        // the function returns.
        const StarUpgradeDef& rec = s.records.emplace_back(r);
        s.order.push_back(&rec);
        s.table.emplace(rec.ID, &rec);
    }
    // The keys must match the Category strings of the rows; a category without an entry here would
    // show an empty name.
    s.categoryNames = {
        {"damage", "DAMAGE MATRIX"}, {"range", "TARGETING ARRAY"}, {"fire_rate", "FIRE CONTROL"},
        {"resource", "RESOURCE GRID"}, {"integrity", "CORE INTEGRITY"}, {"da_capo", "DA CAPO"},
        {"dissonance", "DISSONANCE"}, {"fortissimo", "FORTISSIMO"}, {"reprise", "REPRISE"},
        {"fermata", "FERMATA"}, {"sforzando", "SFORZANDO"},
    };
}

}  // namespace hw::data
