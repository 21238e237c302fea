/*
 * Owns the tower records and answers lookups on them by ID. Records enter through addTowerDef,
 * which stores each one in a deque and files a pointer to it in a hash table; initTowerDefs feeds
 * it the sixteen regular towers. The lookups, the unlock queries and IsHeroTower read that same
 * table, so before the records are added they find nothing. mutableTower hands out the same record
 * for editing, and its changes are seen through pointers given out earlier. TowerOrder is a
 * separate fixed list that does not follow the table.
 */
#include "internal/data/towers.hpp"

#include <deque>

#include <nlohmann/json.hpp>

#include "internal/data/startup.hpp"

namespace hw::data {

namespace {

// The two members belong together: the table holds plain pointers into the deque and owns nothing.
// Removing a record, or copying the store, would leave table entries that point at the wrong
// place.
struct towerStore {
    std::deque<TowerDef> records;  // stable addresses: the table and every reader point here
    TowerTable table;
};

// The store is built on the first call, so code that runs during static initialization can add or
// look up towers without depending on the order in which source files are initialized.
towerStore& towers() {
    static towerStore s;
    return s;
}

// Alpha is fixed at 255, so the table rows give three channels only.
constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }

}  // namespace

// The views refer to string literals and stay valid after the call. With no default label, a
// compiler that warns about unhandled enumerators can point here when a mode is added; integers
// cast to an unnamed value reach the final return.
std::string_view Name(TargetMode m) {
    switch (m) {
        case TargetMode::Default: return "DEFAULT";
        case TargetMode::First: return "FIRST";
        case TargetMode::Last: return "LAST";
        case TargetMode::Strongest: return "STRONGEST";
        case TargetMode::Nearest: return "NEAREST";
        case TargetMode::Weakest: return "WEAKEST";
        case TargetMode::Fastest: return "FASTEST";
        case TargetMode::Farthest: return "FARTHEST";
        case TargetMode::Armored: return "ARMORED";
        case TargetMode::Shielded: return "SHIELDED";
    }
    return "UNKNOWN";
}

const TowerTable& TowerDefs() { return towers().table; }

// The pointer leads to the stored record itself, not a copy. It stays valid while more towers are
// added, and it shows later edits made through mutableTower. Callers must test it for nullptr
// before use.
const TowerDef* GetTower(std::string_view id) {
    const auto& t = towers().table;
    auto it = t.find(id);
    return it == t.end() ? nullptr : it->second;
}

// A result of 0 does not prove that the ID is unknown: the rows in initTowerDefs leave UnlockCost
// at its default of 0. Use GetTower to tell a missing tower from one without a price.
int64_t GetTowerUnlockCost(std::string_view id) {
    const TowerDef* d = GetTower(id);
    return d ? d->UnlockCost : 0;
}

// Reads the level straight from the record, for example 2 for "pulse" and 46 for "tempo". It makes
// no comparison with the player's progress; the caller does that.
int64_t GetTowerUnlockLevel(std::string_view id) {
    const TowerDef* d = GetTower(id);
    return d ? d->UnlockLevel : 0;
}

// The order is written by hand because the hash table has none. A new row in initTowerDefs does
// not appear here by itself, and an ID in this list may have no record yet, so look each one up
// with a null check.
const std::vector<TowerID>& TowerOrder() {
    static const std::vector<TowerID> order = {
        "pulse",   "splash",   "beam",  "rapid",  "missile",  "slowing",       "poison",      "sniper",
        "tesla",   "disruptor", "gravity", "drone", "prism",  "sentinel",      "nexus",       "tempo",
        "hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo", "hero_cacophony",
    };
    return order;
}

// The null test comes first, so an unknown ID gives false instead of reading through a null
// pointer.
bool IsHeroTower(std::string_view id) {
    const TowerDef* d = GetTower(id);
    return d && d->IsHero;
}

namespace {

// ordered_json keeps the channels as R, G, B, A; the library's default object type would sort the
// keys into A, B, G, R.
nlohmann::ordered_json colorJSON(const Color& c) {
    return nlohmann::ordered_json{{"R", c.R}, {"G", c.G}, {"B", c.B}, {"A", c.A}};
}

}  // namespace

// Keys are written in the order the fields are declared in TowerDef, and ordered_json preserves
// it. Nothing links the two lists, so a field added to TowerDef is missing from the output until
// it gets its own line here.
std::string TowerDefJSON(const TowerDef& d) {
    nlohmann::ordered_json j;
    j["ID"] = d.ID;
    j["Name"] = d.Name;
    j["Description"] = d.Description;
    // Enum fields are printed as their numbers: "splash" has Shape 2, the value of Pentagon.
    // Renumbering an enum therefore changes this output.
    j["Shape"] = static_cast<int64_t>(d.Shape);
    j["Color"] = colorJSON(d.Color);
    j["GlowColor"] = colorJSON(d.GlowColor);
    j["Size"] = d.Size;
    j["Damage"] = d.Damage;
    j["Range"] = d.Range;
    j["FireRate"] = d.FireRate;
    j["ProjectileSpeed"] = d.ProjectileSpeed;
    j["ProjectileSize"] = d.ProjectileSize;
    j["Homing"] = d.Homing;
    j["HomingSpeed"] = d.HomingSpeed;
    j["SplashRadius"] = d.SplashRadius;
    j["SlowAmount"] = d.SlowAmount;
    j["SlowDuration"] = d.SlowDuration;
    j["PoisonDamage"] = d.PoisonDamage;
    j["PoisonDuration"] = d.PoisonDuration;
    j["OnlyTargetUnpoisoned"] = d.OnlyTargetUnpoisoned;
    j["BurnDamage"] = d.BurnDamage;
    j["BurnDuration"] = d.BurnDuration;
    j["TargetMode"] = static_cast<int64_t>(d.TargetMode);
    j["OnlyTargetFlying"] = d.OnlyTargetFlying;
    j["CanTargetFlying"] = d.CanTargetFlying;
    j["Cost"] = d.Cost;
    // The fixed array becomes a JSON array of three numbers, such as [30,50,80] for "pulse".
    j["UpgradeCost"] = d.UpgradeCost;
    j["UnlockCost"] = d.UnlockCost;
    j["UnlockLevel"] = d.UnlockLevel;
    j["DamageUpgrade"] = d.DamageUpgrade;
    j["RangeUpgrade"] = d.RangeUpgrade;
    j["FireRateUpgrade"] = d.FireRateUpgrade;
    j["PulseCooldownReduction"] = d.PulseCooldownReduction;
    j["PulseUltCharge"] = d.PulseUltCharge;
    j["PulseBeats"] = d.PulseBeats;
    j["PrismDamageBoost"] = d.PrismDamageBoost;
    j["PrismPierceBonus"] = d.PrismPierceBonus;
    j["DroneCount"] = d.DroneCount;
    j["DroneAttackRate"] = d.DroneAttackRate;
    j["SentinelArcWidth"] = d.SentinelArcWidth;
    j["SentinelPinDuration"] = d.SentinelPinDuration;
    j["SentinelPinCooldown"] = d.SentinelPinCooldown;
    j["IsHero"] = d.IsHero;
    j["FrequencyBand"] = static_cast<int64_t>(d.FrequencyBand);
    // Without an indent argument the result is a single line. With its default settings dump
    // throws on text that is not valid UTF-8, so names and descriptions must be UTF-8.
    return j.dump();
}

// The first record for an ID wins; a later one is dropped without any report. This makes a second
// run of initTowerDefs harmless, but it also means an existing tower cannot be replaced this way.
// Use mutableTower to change one.
void addTowerDef(TowerDef d) {
    auto& s = towers();
    if (s.table.contains(d.ID)) return;
    // Growing a deque at its end keeps references to its elements valid. A vector could move its
    // records when it grows and leave the pointers already in the table dangling.
    TowerDef& r = s.records.emplace_back(std::move(d));
    // The key is taken from the stored record because d has been moved from and its ID can no
    // longer be relied on.
    s.table.emplace(r.ID, &r);
}

// Edits the shared record in place, so readers holding a pointer see the change at once. Leave ID
// alone: the table entry stays filed under the old key, and a lookup by the new one would fail.
TowerDef* mutableTower(std::string_view id) {
    auto& s = towers();
    auto it = s.table.find(id);
    // Casting away const is well defined here because addTowerDef stored the object as a non-const
    // TowerDef; only the table's pointer type adds the const.
    return it == s.table.end() ? nullptr : const_cast<TowerDef*>(it->second);
}

// Adds the regular towers, not the five hero IDs named in TowerOrder. Run it before anything that
// needs the records, such as initTrainingLessons, which skips towers it cannot find.
void initTowerDefs() {
    using S = ShapeType;
    using T = TargetMode;
    // Designated initializers must follow the declaration order in TowerDef. A field left out
    // takes its default, which is 0 for most numbers: "tesla" has no ProjectileSpeed, so it reads
    // 0. The upgrade factors default to 0 as well, which is why "nexus", "prism" and "tempo" spell
    // out 1 for DamageUpgrade and FireRateUpgrade.
    const TowerDef rows[] = {
        {.ID = "pulse", .Name = "Pulse Emitter", .Description = "Balanced tower with good damage and range",
         .Shape = S::Triangle, .Color = rgb(0, 255, 255), .GlowColor = rgb(0, 200, 255), .Size = 25,
         .Damage = 38, .Range = 200, .FireRate = 1.5, .ProjectileSpeed = 600, .ProjectileSize = 6,
         .TargetMode = T::First, .Cost = 50, .UpgradeCost = {30, 50, 80}, .UnlockLevel = 2,
         .DamageUpgrade = 1.3, .RangeUpgrade = 1.1, .FireRateUpgrade = 1.15},
        {.ID = "beam", .Name = "Beam Cannon", .Description = "Beam that ramps up damage on a single target",
         .Shape = S::Hexagon, .Color = rgb(255, 100, 255), .GlowColor = rgb(255, 50, 200), .Size = 28,
         .Damage = 120, .Range = 200, .FireRate = 1, .ProjectileSpeed = 1000, .ProjectileSize = 8,
         .TargetMode = T::Strongest, .Cost = 100, .UpgradeCost = {60, 100, 150}, .UnlockLevel = 4,
         .DamageUpgrade = 1.3, .RangeUpgrade = 1.15, .FireRateUpgrade = 1.1},
        {.ID = "rapid", .Name = "Rapid Fire", .Description = "Very fast fire rate, lower damage per shot",
         .Shape = S::Square, .Color = rgb(255, 255, 0), .GlowColor = rgb(255, 200, 0), .Size = 22,
         .Damage = 16, .Range = 150, .FireRate = 5, .ProjectileSpeed = 800, .ProjectileSize = 4,
         .TargetMode = T::Nearest, .Cost = 75, .UpgradeCost = {40, 70, 110}, .UnlockLevel = 7,
         .DamageUpgrade = 1.25, .RangeUpgrade = 1.1, .FireRateUpgrade = 1.2},
        {.ID = "splash", .Name = "Blast Tower", .Description = "Deals area damage to groups of enemies",
         .Shape = S::Pentagon, .Color = rgb(255, 128, 0), .GlowColor = rgb(255, 100, 50), .Size = 26,
         .Damage = 28, .Range = 180, .FireRate = 0.8, .ProjectileSpeed = 400, .ProjectileSize = 10,
         .SplashRadius = 75, .TargetMode = T::First, .Cost = 120, .UpgradeCost = {70, 120, 180},
         .UnlockLevel = 3, .DamageUpgrade = 1.35, .RangeUpgrade = 1.1, .FireRateUpgrade = 1.15},
        {.ID = "slowing", .Name = "Cryo Star", .Description = "Slows enemies, moderate damage",
         .Shape = S::Star, .Color = rgb(100, 200, 255), .GlowColor = rgb(150, 220, 255), .Size = 24,
         .Damage = 15, .Range = 175, .FireRate = 1.2, .ProjectileSpeed = 500, .ProjectileSize = 7,
         .SlowAmount = 0.4, .SlowDuration = 2, .TargetMode = T::First, .Cost = 90,
         .UpgradeCost = {50, 85, 130}, .UnlockLevel = 10, .DamageUpgrade = 1.2, .RangeUpgrade = 1.15,
         .FireRateUpgrade = 1.1},
        {.ID = "poison", .Name = "Venom Spire", .Description = "Poisons enemies, dealing damage over time",
         .Shape = S::Fang, .Color = rgb(50, 255, 50), .GlowColor = rgb(100, 255, 100), .Size = 24,
         .Damage = 5, .Range = 200, .FireRate = 0.8, .ProjectileSpeed = 450, .ProjectileSize = 6,
         .PoisonDamage = 16, .PoisonDuration = 4, .OnlyTargetUnpoisoned = true, .TargetMode = T::First,
         .Cost = 110, .UpgradeCost = {65, 110, 165}, .UnlockLevel = 13, .DamageUpgrade = 1.3,
         .RangeUpgrade = 1.1, .FireRateUpgrade = 1.15},
        {.ID = "sniper", .Name = "Rail Cannon", .Description = "Extreme range and damage, very slow",
         .Shape = S::Rectangle, .Color = rgb(255, 50, 150), .GlowColor = rgb(255, 100, 180), .Size = 26,
         .Damage = 200, .Range = 500, .FireRate = 0.25, .ProjectileSpeed = 1500, .ProjectileSize = 5,
         .TargetMode = T::Strongest, .CanTargetFlying = true, .Cost = 150, .UpgradeCost = {90, 150, 225},
         .UnlockLevel = 16, .DamageUpgrade = 1.35, .RangeUpgrade = 1.1, .FireRateUpgrade = 1.2},
        {.ID = "missile", .Name = "Missile Launcher", .Description = "Anti-air tower, only targets flying enemies",
         .Shape = S::Heptagon, .Color = rgb(0, 200, 180), .GlowColor = rgb(50, 255, 220), .Size = 28,
         .Damage = 60, .Range = 250, .FireRate = 1, .ProjectileSpeed = 400, .ProjectileSize = 10,
         .Homing = true, .HomingSpeed = 8, .SplashRadius = 1, .TargetMode = T::First,
         .OnlyTargetFlying = true, .CanTargetFlying = true, .Cost = 85, .UpgradeCost = {50, 85, 130},
         .UnlockLevel = 8, .DamageUpgrade = 1.35, .RangeUpgrade = 1.15, .FireRateUpgrade = 1.15},
        {.ID = "tesla", .Name = "Tesla Coil", .Description = "Chain lightning arcs between nearby enemies",
         .Shape = S::TeslaCoil, .Color = rgb(120, 200, 255), .GlowColor = rgb(80, 180, 255), .Size = 26,
         .Damage = 45, .Range = 200, .FireRate = 1.2, .TargetMode = T::Nearest, .Cost = 110,
         .UpgradeCost = {65, 110, 165}, .UnlockLevel = 22, .DamageUpgrade = 1.3, .RangeUpgrade = 1.1,
         .FireRateUpgrade = 1.15},
        {.ID = "gravity", .Name = "Gravity Well", .Description = "Fires singularities; Pierces and slows enemies",
         .Shape = S::Octagon, .Color = rgb(150, 50, 255), .GlowColor = rgb(120, 30, 220), .Size = 28,
         .Damage = 15, .Range = 250, .FireRate = 0.4, .ProjectileSpeed = 250, .ProjectileSize = 20,
         .SlowAmount = 0.5, .SlowDuration = 2, .TargetMode = T::First, .Cost = 130,
         .UpgradeCost = {80, 130, 195}, .UnlockLevel = 32, .DamageUpgrade = 1.3, .RangeUpgrade = 1.1,
         .FireRateUpgrade = 1.15},
        {.ID = "nexus", .Name = "Signal Nexus",
         .Description = "Buffs towers; damage, range, and fire rate (max 3 stacks)", .Shape = S::Cross,
         .Color = rgb(0, 255, 180), .GlowColor = rgb(50, 255, 200), .Size = 26, .Range = 200,
         .TargetMode = T::First, .Cost = 140, .UpgradeCost = {85, 140, 210}, .UnlockLevel = 42,
         .DamageUpgrade = 1, .RangeUpgrade = 1.15, .FireRateUpgrade = 1},
        {.ID = "disruptor", .Name = "Phase Disruptor", .Description = "Applies vulnerability debuffs and strips shields",
         .Shape = S::Airfoil, .Color = rgb(255, 180, 40), .GlowColor = rgb(255, 210, 80), .Size = 24,
         .Damage = 8, .Range = 225, .FireRate = 1, .ProjectileSpeed = 800, .ProjectileSize = 6,
         .TargetMode = T::Strongest, .CanTargetFlying = true, .Cost = 120, .UpgradeCost = {70, 120, 180},
         .UnlockLevel = 26, .DamageUpgrade = 1.25, .RangeUpgrade = 1.1, .FireRateUpgrade = 1.15},
        {.ID = "prism", .Name = "Prism Splitter", .Description = "Modifies projectiles passing through its field",
         .Shape = S::Lens, .Color = rgb(200, 240, 255), .GlowColor = rgb(180, 220, 255), .Size = 22,
         .Range = 110, .TargetMode = T::First, .Cost = 120, .UpgradeCost = {45, 75, 115}, .UnlockLevel = 36,
         .DamageUpgrade = 1, .RangeUpgrade = 1.15, .FireRateUpgrade = 1, .PrismDamageBoost = 0.15,
         .PrismPierceBonus = 1},
        {.ID = "tempo", .Name = "Tempo Relay", .Description = "BPM-synced pulse reduces nearby tower cooldowns",
         .Shape = S::WaveEmitter, .Color = rgb(255, 200, 60), .GlowColor = rgb(255, 180, 40), .Size = 24,
         .Range = 175, .TargetMode = T::First, .Cost = 130, .UpgradeCost = {50, 80, 125}, .UnlockLevel = 46,
         .DamageUpgrade = 1, .RangeUpgrade = 1.15, .FireRateUpgrade = 1, .PulseCooldownReduction = 0.2,
         .PulseUltCharge = 0.05, .PulseBeats = 4},
        {.ID = "drone", .Name = "Drone Nexus", .Description = "Deploys drones that pursue and attack enemies",
         .Shape = S::Hangar, .Color = rgb(100, 220, 180), .GlowColor = rgb(60, 180, 140), .Size = 22,
         .Damage = 18, .Range = 150, .FireRate = 2.5, .TargetMode = T::First, .CanTargetFlying = true,
         .Cost = 110, .UpgradeCost = {65, 100, 155}, .UnlockLevel = 35, .DamageUpgrade = 1.25,
         .RangeUpgrade = 1.12, .FireRateUpgrade = 1.15, .DroneCount = 3, .DroneAttackRate = 2.5},
        {.ID = "sentinel", .Name = "Sentinel Array", .Description = "Directional beam pins first enemy in arc",
         .Shape = S::Sentinel, .Color = rgb(220, 230, 255), .GlowColor = rgb(200, 215, 255), .Size = 26,
         .Damage = 45, .Range = 200, .TargetMode = T::First, .CanTargetFlying = true, .Cost = 130,
         .UpgradeCost = {75, 125, 190}, .UnlockLevel = 38, .DamageUpgrade = 1.3, .RangeUpgrade = 1.12,
         .FireRateUpgrade = 1, .SentinelArcWidth = 0.52, .SentinelPinDuration = 2,
         .SentinelPinCooldown = 1.5},
    };
    // Each row is copied into the store, so the local array may go away when the function returns.
    // Row order has no effect on lookups.
    for (const TowerDef& r : rows) addTowerDef(r);
}

}  // namespace hw::data
