/*
 * Keeps one process-wide table that maps an enemy ID to a pointer to its record. Records come in
 * three ways: the authored rows are copied into the store at startup, other startup code hands in
 * pointers through addEnemyRef, and generated bosses arrive as shared pointers during play. The
 * table itself owns nothing, so each record must be kept alive by one of the store's other
 * containers or by whoever passed it to addEnemyRef. Lookups and walks take the mutex shared and
 * changes take it exclusively, while EnemyDefs hands out the table with no lock. The JSON printer
 * stands apart and reads just the record it is given.
 */
#include "internal/data/enemies.hpp"

#include <deque>
#include <mutex>
#include <shared_mutex>

#include <nlohmann/json.hpp>

#include "internal/data/startup.hpp"

namespace hw::data {

namespace {

// A generated boss has an entry in both maps, and both must point at the same record. An ID found
// in the table but not in the generated map counts as authored, and RegisterGeneratedEnemy relies
// on that difference to decide what it may replace.
struct enemyStore {
    // A deque leaves existing elements in place when it grows at the end. A vector would move them
    // and leave the table's pointers dangling.
    std::deque<EnemyDef> records;  // the 22 authored enemies; stable addresses
    EnemyTable table;
    // Generated bosses the table holds, by ID, and every generated record the
    // table ever held: a reader on the game loop may still point at a record
    // that was replaced or removed, so those stay alive.
    std::unordered_map<EnemyID, std::shared_ptr<const EnemyDef>, IDHash, IDEqual> generated;
    // Nothing here empties this list, so it grows by one record for each replacement or removal.
    // In return, a pointer to a generated record stays readable for as long as the store exists.
    std::vector<std::shared_ptr<const EnemyDef>> retired;
    // This mutex is not recursive: code that already holds it, even shared, must not call another
    // function here that locks it.
    std::shared_mutex mu;  // writers: the game loop; readers elsewhere take it shared
};

// The store is a function-local static, so it is built on the first call, and the language makes
// that construction thread-safe. Startup code can therefore add records without depending on the
// order in which globals are initialised.
enemyStore& enemies() {
    static enemyStore s;
    return s;
}

constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }

// The ordered JSON type keeps keys in insertion order, giving R, G, B, A. The default nlohmann
// type would sort them to A, B, G, R.
nlohmann::ordered_json colorJSON(const Color& c) {
    // The library turns this list into an object because each inner pair starts with a string;
    // otherwise it would become an array of arrays.
    return nlohmann::ordered_json{{"R", c.R}, {"G", c.G}, {"B", c.B}, {"A", c.A}};
}

// Works for any element type the library can convert. An empty vector gives null rather than [],
// so a record without minion types prints null while the Carrier's single entry prints ["flying"].
template <class T>
nlohmann::ordered_json listJSON(const std::vector<T>& v) {
    if (v.empty()) return nullptr;
    return nlohmann::ordered_json(v);
}

}  // namespace

// The reference is to the live table, not a snapshot. Registering a boss may rehash it and
// removing one erases an entry, so neither may happen in the middle of a walk over this reference.
const EnemyTable& EnemyDefs() { return enemies().table; }

const EnemyDef* GetEnemy(std::string_view id) {
    auto& s = enemies();
    // The lock covers just the search. The pointer is used after it is released, which works
    // because records of the store are retired rather than freed when they leave the table.
    std::shared_lock lock(s.mu);
    auto it = s.table.find(id);
    return it == s.table.end() ? nullptr : it->second;
}

// The callback runs while the shared lock is held. It must not call GetEnemy, ForEachEnemy or a
// registering function, since locking the same mutex again on one thread is undefined and may
// deadlock. Slow callbacks also hold up the game loop when it wants to register a boss.
void ForEachEnemy(const std::function<void(const EnemyDef&)>& fn) {
    auto& s = enemies();
    std::shared_lock lock(s.mu);
    for (const auto& [id, def] : s.table) fn(*def);
}

// There are four outcomes: null for a null argument, the authored record if the ID is taken by
// one, the existing generated record if the contents are equal, or the new record. Callers should
// keep using the returned pointer and not the one they passed in, because in the second and third
// case the argument is dropped.
const EnemyDef* RegisterGeneratedEnemy(std::shared_ptr<const EnemyDef> def) {
    if (!def) return nullptr;
    auto& s = enemies();
    std::unique_lock lock(s.mu);
    auto it = s.table.find(def->ID);
    if (it != s.table.end()) {
        auto g = s.generated.find(def->ID);
        if (g == s.generated.end()) return it->second;  // authored: never replaced
        // The comparison covers every field, not the address. Registering an equal copy a second
        // time returns the first pointer again, so pointers already held by enemies in play stay
        // current and the retired list does not grow.
        if (*g->second == *def) return g->second.get();  // the same boss again
        // The old record has to move to the retired list before its slot is overwritten. Assigning
        // the new pointer straight over it could drop the last owner and free a record that
        // something still reads.
        s.retired.push_back(std::move(g->second));
        g->second = std::move(def);
        // The table entry must follow the replacement. If it kept the old address, lookups would
        // return the retired record and UnregisterGeneratedEnemy would refuse to remove the new
        // one, as it checks both maps.
        it->second = g->second.get();
        return it->second;
    }
    // Taken before the move below, which leaves def empty. The ID for both insertions and the
    // return value come from this pointer, and the record stays put because moving a shared
    // pointer does not move its object.
    const EnemyDef* raw = def.get();
    s.table.emplace(raw->ID, raw);
    s.generated.emplace(raw->ID, std::move(def));
    return raw;
}

// Removes by identity rather than by ID. Suppose boss A is registered, then replaced by a
// different record B with the same ID: a late call with A finds B's address, returns false and
// leaves B in place. The argument is read for its ID, so it must still point at a live record.
bool UnregisterGeneratedEnemy(const EnemyDef* def) {
    if (!def) return false;
    auto& s = enemies();
    std::unique_lock lock(s.mu);
    auto g = s.generated.find(def->ID);
    if (g == s.generated.end() || g->second.get() != def) return false;
    auto it = s.table.find(def->ID);
    // The table is checked before anything is changed, so a false result means that both maps are
    // as they were.
    if (it == s.table.end() || it->second != def) return false;
    s.table.erase(it);
    // Ownership moves to the retired list before the map entry is erased, as erasing first could
    // destroy the record. The caller's own pointer therefore also stays readable after a
    // successful call.
    s.retired.push_back(std::move(g->second));
    s.generated.erase(g);
    return true;
}

// Writes the fields by hand in the order EnemyDef declares them, with the weakness built first as
// an object of its own. The defaulted equality of EnemyDef picks up a new field by itself, but
// this function does not: a field added to the struct must be added here too. The result is a
// single line, and the library throws if a string is not valid UTF-8.
std::string EnemyDefJSON(const EnemyDef& d) {
    nlohmann::ordered_json w;
    w["WeakToTowers"] = listJSON(d.BossWeakness.WeakToTowers);
    w["WeakDamageMult"] = d.BossWeakness.WeakDamageMult;
    w["DamageResistance"] = d.BossWeakness.DamageResistance;
    w["SlowResistance"] = d.BossWeakness.SlowResistance;
    w["ShieldType"] = static_cast<int64_t>(d.BossWeakness.ShieldType);
    w["ShieldDuration"] = d.BossWeakness.ShieldDuration;
    w["ShieldCooldown"] = d.BossWeakness.ShieldCooldown;
    // Thresholds go through the list helper as well, so a record without phases prints null here,
    // not an empty list.
    w["PhaseThresholds"] = listJSON(d.BossWeakness.PhaseThresholds);

    nlohmann::ordered_json j;
    j["ID"] = d.ID;
    j["Name"] = d.Name;
    j["Description"] = d.Description;
    j["Counter"] = d.Counter;
    j["Shape"] = static_cast<int64_t>(d.Shape);
    j["Color"] = colorJSON(d.Color);
    j["GlowColor"] = colorJSON(d.GlowColor);
    j["Size"] = d.Size;
    j["Health"] = d.Health;
    j["Speed"] = d.Speed;
    j["Armor"] = d.Armor;
    j["ShieldHealth"] = d.ShieldHealth;
    j["ShieldRegenRate"] = d.ShieldRegenRate;
    j["ShieldRegenDelay"] = d.ShieldRegenDelay;
    j["CurrencyDrop"] = d.CurrencyDrop;
    j["ScoreValue"] = d.ScoreValue;
    j["SpawnCost"] = d.SpawnCost;
    j["SpawnOnDeath"] = d.SpawnOnDeath;
    j["SpawnOnDeathCount"] = d.SpawnOnDeathCount;
    j["IsFlying"] = d.IsFlying;
    // Enumerations are printed as their numbers: the Harrier's Dart pattern appears as 2, and the
    // Leech's Drain aura as 5 in AuraType. Renumbering an enumerator therefore changes this
    // output.
    j["FlightPattern"] = static_cast<int64_t>(d.FlightPattern);
    j["StrafeAmplitude"] = d.StrafeAmplitude;
    j["StrafeFrequency"] = d.StrafeFrequency;
    j["PayloadInterval"] = d.PayloadInterval;
    j["PayloadRadius"] = d.PayloadRadius;
    j["PayloadDisableFor"] = d.PayloadDisableFor;
    j["AuraRadius"] = d.AuraRadius;
    j["AuraType"] = static_cast<int64_t>(d.AuraType);
    j["AuraValue"] = d.AuraValue;
    j["PhaseInterval"] = d.PhaseInterval;
    j["PhasedDuration"] = d.PhasedDuration;
    j["BlinkInterval"] = d.BlinkInterval;
    j["BlinkDistance"] = d.BlinkDistance;
    j["BlinkDuration"] = d.BlinkDuration;
    j["IsBoss"] = d.IsBoss;
    j["BossName"] = d.BossName;
    j["Boss3DShaderID"] = d.Boss3DShaderID;
    // The nested object is copied in at this point, so anything set on w after this line would not
    // reach the output.
    j["BossWeakness"] = w;
    j["SpawnMinionInterval"] = d.SpawnMinionInterval;
    j["SpawnMinionType"] = d.SpawnMinionType;
    j["SpawnMinionTypes"] = listJSON(d.SpawnMinionTypes);
    j["SpawnMinionCount"] = d.SpawnMinionCount;
    j["SwarmDroneCount"] = d.SwarmDroneCount;
    j["SwarmDroneHealth"] = d.SwarmDroneHealth;
    j["SwarmDroneRespawnTime"] = d.SwarmDroneRespawnTime;
    j["SwarmDroneOrbitRadius"] = d.SwarmDroneOrbitRadius;
    return j.dump();
}

// Stores the bare pointer without copying or owning the record, so d must be non-null and outlive
// its use through the table. If the ID is already present, emplace does nothing and the earlier
// record stays. The entry is not listed as generated, so RegisterGeneratedEnemy treats it as
// authored and will not replace it.
void addEnemyRef(const EnemyDef* d) {
    auto& s = enemies();
    std::unique_lock lock(s.mu);
    s.table.emplace(d->ID, d);
}

// Fills the table with the authored enemies. Running it again adds nothing, because IDs already
// present are skipped; for the same reason an ID that addEnemyRef claimed earlier wins over the
// row here.
void initEnemyDefs() {
    using S = ShapeType;
    using F = FlightPattern;
    using A = AuraType;
    // Fields a row leaves out keep the defaults of EnemyDef, and designated initialisers must
    // follow the order in which the struct declares them. Rows refer to each other by ID text: the
    // Spawner releases 8 of "swarm" on death and the Carrier launches "flying", 2 at a time.
    // Renaming an ID means changing those references as well, since nothing here checks that they
    // resolve.
    const EnemyDef rows[] = {
        {.ID = "basic", .Name = "Drone",
         .Description = "Standard combat unit. No special abilities, but appears in large numbers. The backbone of "
                        "enemy forces.",
         .Shape = S::Square, .Color = rgb(255, 50, 100), .GlowColor = rgb(255, 100, 150), .Size = 15,
         .Health = 60, .Speed = 80, .CurrencyDrop = 10, .ScoreValue = 10, .SpawnCost = 1},
        {.ID = "fast", .Name = "Runner",
         .Description = "High-speed infiltrator that rushes through defenses before towers can react. Prioritize "
                        "slowing towers.",
         .Shape = S::Triangle, .Color = rgb(0, 255, 100), .GlowColor = rgb(50, 255, 150), .Size = 12,
         .Health = 30, .Speed = 160, .CurrencyDrop = 8, .ScoreValue = 15, .SpawnCost = 1},
        {.ID = "tank", .Name = "Heavy",
         .Description = "Heavily armored assault unit. Armor reduces all incoming damage. Slow but extremely "
                        "durable. Use high-damage towers.",
         .Counter = "Heavy armor cuts chip damage. Beam Cannon and Rail Cannon punch through; Splash and Tesla "
                    "don't.",
         .Shape = S::Hexagon, .Color = rgb(150, 100, 255), .GlowColor = rgb(180, 130, 255), .Size = 22,
         .Health = 250, .Speed = 40, .Armor = 6, .CurrencyDrop = 25, .ScoreValue = 30, .SpawnCost = 3},
        {.ID = "swarm", .Name = "Swarmer",
         .Description = "Tiny, fast units that overwhelm defenses through sheer numbers. Released when a Spawner "
                        "is destroyed. Splash damage is very effective.",
         .Shape = S::Diamond, .Color = rgb(255, 255, 100), .GlowColor = rgb(255, 255, 150), .Size = 8,
         .Health = 15, .Speed = 120, .CurrencyDrop = 3, .ScoreValue = 5, .SpawnCost = 0},
        {.ID = "shielded", .Name = "Guardian",
         .Description = "Protected by a regenerating energy shield. Shield absorbs damage and regenerates after 3 "
                        "seconds without taking hits.",
         .Counter = "The shield soaks the first volley. Strip it with sustained fire or a Disruptor field, then "
                    "any tower finishes.",
         .Shape = S::Pentagon, .Color = rgb(100, 150, 255), .GlowColor = rgb(130, 180, 255), .Size = 18,
         .Health = 80, .Speed = 60, .ShieldHealth = 50, .ShieldRegenRate = 10, .ShieldRegenDelay = 3,
         .CurrencyDrop = 20, .ScoreValue = 25, .SpawnCost = 2},
        {.ID = "spawner", .Name = "Spawner",
         .Description = "Mobile spawning platform. When destroyed, releases a swarm of smaller units. Kill it away "
                        "from your core.",
         .Counter = "Releases a swarm on death \u2014 drop it FAR from your core. Splash towers handle the cloud "
                    "that follows.",
         .Shape = S::Circle, .Color = rgb(255, 150, 50), .GlowColor = rgb(255, 180, 100), .Size = 24,
         .Health = 120, .Speed = 50, .CurrencyDrop = 15, .ScoreValue = 20, .SpawnCost = 4,
         .SpawnOnDeath = "swarm", .SpawnOnDeathCount = 8},
        {.ID = "boss", .Name = "Overlord",
         .Description = "Command unit with heavy armor and massive health pool. A serious threat that requires "
                        "focused firepower to bring down.",
         .Shape = S::Star, .Color = rgb(255, 50, 50), .GlowColor = rgb(255, 100, 100), .Size = 35,
         .Health = 1000, .Speed = 30, .Armor = 10, .CurrencyDrop = 100, .ScoreValue = 200, .SpawnCost = 10},
        {.ID = "flying", .Name = "Interceptor",
         .Description = "Aerial unit that flies directly to the core, bypassing ground paths. Requires anti-air "
                        "towers: Rail Cannon, Missile Launcher, Phase Disruptor, Drone Nexus, or Sentinel Array.",
         .Counter = "Bypasses paths. Only anti-air towers reach it: Rail Cannon, Missile Launcher, Phase "
                    "Disruptor, Drone Nexus, Sentinel Array.",
         .Shape = S::Airfoil, .Color = rgb(150, 200, 255), .GlowColor = rgb(180, 220, 255), .Size = 14,
         .Health = 50, .Speed = 140, .CurrencyDrop = 12, .ScoreValue = 20, .SpawnCost = 2, .IsFlying = true,
         .FlightPattern = F::Straight},
        {.ID = "harrier", .Name = "Harrier",
         .Description = "Strike craft that darts laterally across the battlefield while closing on the core. "
                        "Harder to pin down than an Interceptor.",
         .Counter = "Strafes laterally to break locks. Sustained-tracking towers like Tesla or Beam ignore the "
                    "dance.",
         .Shape = S::Fang, .Color = rgb(120, 255, 210), .GlowColor = rgb(170, 255, 230), .Size = 15,
         .Health = 28, .Speed = 155, .CurrencyDrop = 14, .ScoreValue = 24, .SpawnCost = 2, .IsFlying = true,
         .FlightPattern = F::Dart, .StrafeAmplitude = 0.95, .StrafeFrequency = 1.8},
        {.ID = "commander", .Name = "Commander",
         .Description = "Field commander that accelerates nearby units. Destroying it removes the speed boost "
                        "from its allies.",
         .Counter = "Speed aura makes the lane fast \u2014 kill the Commander FIRST and the rest of the wave "
                    "slows back to walk pace.",
         .Shape = S::Heptagon, .Color = rgb(255, 120, 50), .GlowColor = rgb(255, 150, 80), .Size = 18,
         .Health = 90, .Speed = 65, .Armor = 2, .CurrencyDrop = 20, .ScoreValue = 25, .SpawnCost = 3,
         .AuraRadius = 120, .AuraType = A::Speed, .AuraValue = 0.35},
        {.ID = "warden", .Name = "Warden",
         .Description = "Shield generator that projects energy barriers onto nearby units. Shields persist after "
                        "the Warden is destroyed but won't regenerate.",
         .Counter = "Hands shields to everyone nearby. Drop the Warden first; the lingering shields stop "
                    "regenerating.",
         .Shape = S::Rectangle, .Color = rgb(80, 200, 255), .GlowColor = rgb(120, 220, 255), .Size = 20,
         .Health = 140, .Speed = 45, .Armor = 4, .CurrencyDrop = 30, .ScoreValue = 35, .SpawnCost = 4,
         .AuraRadius = 100, .AuraType = A::Shield, .AuraValue = 40},
        {.ID = "mender", .Name = "Mender",
         .Description = "Combat medic that rapidly heals nearby units. Fragile but devastating if left unchecked. "
                        "Kill on sight.",
         .Counter = "Fragile body, vital aura. Kill on sight or your damage isn't sticking to anything in its "
                    "bubble.",
         .Shape = S::Circle, .Color = rgb(180, 255, 180), .GlowColor = rgb(200, 255, 200), .Size = 14,
         .Health = 50, .Speed = 70, .CurrencyDrop = 18, .ScoreValue = 30, .SpawnCost = 3, .AuraRadius = 100,
         .AuraType = A::Heal, .AuraValue = 15},
        {.ID = "carrier", .Name = "Carrier",
         .Description = "Mobile airfield that periodically launches Interceptors. Heavily armored. Destroy it "
                        "before it overwhelms your air defenses.",
         .Counter = "Spawns flying Interceptors while alive. Drop the Carrier with sustained anti-air to stop "
                    "the bleed at the source.",
         .Shape = S::Octagon, .Color = rgb(200, 180, 50), .GlowColor = rgb(230, 210, 80), .Size = 22,
         .Health = 180, .Speed = 35, .Armor = 4, .CurrencyDrop = 30, .ScoreValue = 40, .SpawnCost = 5,
         .SpawnMinionInterval = 5, .SpawnMinionTypes = {"flying"}, .SpawnMinionCount = 2},
        {.ID = "relay", .Name = "Relay",
         .Description = "Jammer craft that weakens nearby towers and opens gaps for other flyers.",
         .Counter = "Drains nearby tower output. Shoot it down from range before it reaches your defensive line.",
         .Shape = S::Blimp, .Color = rgb(255, 120, 150), .GlowColor = rgb(255, 170, 210), .Size = 18,
         .Health = 55, .Speed = 60, .Armor = 1, .CurrencyDrop = 20, .ScoreValue = 32, .SpawnCost = 4,
         .IsFlying = true, .FlightPattern = F::Relay, .AuraRadius = 130, .AuraType = A::Drain,
         .AuraValue = 0.12},
        {.ID = "mirage", .Name = "Mirage",
         .Description = "Phase-skipping flyer that vanishes between lock windows.",
         .Counter = "Phases out and goes untargetable. Burst hard during the visible window \u2014 Drone Nexus "
                    "pursues through gaps.",
         .Shape = S::Lens, .Color = rgb(205, 175, 255), .GlowColor = rgb(225, 195, 255), .Size = 15,
         .Health = 50, .Speed = 95, .CurrencyDrop = 18, .ScoreValue = 28, .SpawnCost = 4, .IsFlying = true,
         .FlightPattern = F::Straight, .PhaseInterval = 2.4, .PhasedDuration = 1},
        {.ID = "bulwark", .Name = "Bulwark",
         .Description = "Heavy escort craft that projects temporary shields onto nearby flyers.",
         .Counter = "Hands shields to other flyers. Phase Disruptor strips the field, then Rail Cannon / Missile "
                    "Launcher mop up.",
         .Shape = S::Airfoil, .Color = rgb(120, 210, 255), .GlowColor = rgb(160, 230, 255), .Size = 20,
         .Health = 120, .Speed = 44, .Armor = 2, .CurrencyDrop = 28, .ScoreValue = 38, .SpawnCost = 5,
         .IsFlying = true, .FlightPattern = F::Straight, .AuraRadius = 110, .AuraType = A::Shield,
         .AuraValue = 20},
        {.ID = "bomber", .Name = "Bomber",
         .Description = "Attack craft that makes direct bombing runs on tower positions, scrambling each target "
                        "before peeling off to the next.",
         .Counter = "Scrambles tower positions on bombing runs. Anti-air priority \u2014 kill it before it lands "
                    "a payload.",
         .Shape = S::Bomber, .Color = rgb(255, 140, 90), .GlowColor = rgb(255, 180, 120), .Size = 18,
         .Health = 80, .Speed = 65, .Armor = 1, .CurrencyDrop = 26, .ScoreValue = 42, .SpawnCost = 5,
         .IsFlying = true, .FlightPattern = F::Bombing, .PayloadInterval = 4, .PayloadRadius = 72,
         .PayloadDisableFor = 1.25},
        {.ID = "phantom", .Name = "Phantom",
         .Description = "Phase-shifting unit that becomes untargetable periodically. Time your shots for the "
                        "visible window.",
         .Counter = "Untargetable while phased. Stack damage on the visible window \u2014 Tesla and Beam keep "
                    "tracking.",
         .Shape = S::Diamond, .Color = rgb(180, 150, 255), .GlowColor = rgb(200, 180, 255), .Size = 16,
         .Health = 70, .Speed = 90, .CurrencyDrop = 15, .ScoreValue = 25, .SpawnCost = 3, .PhaseInterval = 3,
         .PhasedDuration = 2},
        {.ID = "corruptor", .Name = "Corruptor",
         .Description = "Emits a disabling field that shuts down nearby towers. Prioritize eliminating it from "
                        "range before it reaches your defenses.",
         .Counter = "Disables every tower it walks past. Drop it from range \u2014 Rail Cannon / Sentinel Array "
                    "pin it before contact.",
         .Shape = S::Hexagon, .Color = rgb(200, 50, 150), .GlowColor = rgb(230, 80, 180), .Size = 20,
         .Health = 120, .Speed = 55, .Armor = 3, .CurrencyDrop = 25, .ScoreValue = 35, .SpawnCost = 4,
         .AuraRadius = 130, .AuraType = A::Disable, .AuraValue = 1},
        {.ID = "leech", .Name = "Leech",
         .Description = "Drains power from nearby towers, reducing their damage and fire rate. Fast but fragile. "
                        "Splash damage clears groups effectively.",
         .Counter = "Saps tower DPS within its aura. Fragile \u2014 splash AoE shreds groups before they reach "
                    "your line.",
         .Shape = S::Triangle, .Color = rgb(200, 50, 50), .GlowColor = rgb(230, 80, 80), .Size = 14,
         .Health = 65, .Speed = 85, .CurrencyDrop = 12, .ScoreValue = 20, .SpawnCost = 3, .AuraRadius = 110,
         .AuraType = A::Drain, .AuraValue = 0.4},
        {.ID = "shade", .Name = "Shade",
         .Description = "Blinks forward and backward along the path, breaking tower target locks and dodging "
                        "projectiles in flight.",
         .Counter = "Blinks to break locks. Drone Nexus pursues through teleports; AoE catches the destination.",
         .Shape = S::Crescent, .Color = rgb(140, 180, 220), .GlowColor = rgb(170, 210, 255), .Size = 15,
         .Health = 55, .Speed = 100, .CurrencyDrop = 12, .ScoreValue = 20, .SpawnCost = 3, .BlinkInterval = 3,
         .BlinkDistance = 40, .BlinkDuration = 0.4},
        {.ID = "hive", .Name = "Hive",
         .Description = "Flying escort with 3 indestructible core drones. Locks onto an ally and deploys "
                        "additional destructible drones around them. Kill the Hive to stop both swarms.",
         .Counter = "Wrapped in drones that intercept fire. Splash and Tesla strip the swarm; Beam burns the "
                    "core.",
         .Shape = S::Hive, .Color = rgb(220, 190, 60), .GlowColor = rgb(255, 220, 80), .Size = 20,
         .Health = 100, .Speed = 50, .Armor = 2, .CurrencyDrop = 28, .ScoreValue = 36, .SpawnCost = 5,
         .IsFlying = true, .FlightPattern = F::Escort, .SwarmDroneCount = 3, .SwarmDroneHealth = 15,
         .SwarmDroneRespawnTime = 8, .SwarmDroneOrbitRadius = 40},
    };
    auto& s = enemies();
    // Locked after the rows are built, so readers do not wait while all those strings are
    // constructed.
    std::unique_lock lock(s.mu);
    for (const EnemyDef& r : rows) {
        // Tested before the copy is made; otherwise a duplicate ID would leave a record in the
        // deque that no table entry points to.
        if (s.table.contains(r.ID)) continue;
        EnemyDef& rec = s.records.emplace_back(r);
        // The table must point at the stored copy. The rows array is local and is destroyed on
        // return, so the address of r would dangle.
        s.table.emplace(rec.ID, &rec);
    }
}

}  // namespace hw::data
