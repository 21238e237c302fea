/*
 * Holds the authored boss records in one store and publishes them as pointers through the campaign
 * and maze tables. The two init functions copy their rows into the store and index them by ID;
 * mergeBossesIntoEnemyTable then hands the same pointers to the shared enemy table, along with a
 * placeholder record for the generated protocols. Both init functions have to run before the
 * merge, since it passes on only what the tables hold at that moment. Repeating any of these steps
 * creates no second record.
 */
#include "internal/data/bosses.hpp"

#include <deque>

#include "internal/data/startup.hpp"

namespace hw::data {

namespace {

// Owns the records, while the two tables and the placeholder only point into them. A record must
// therefore never be removed or moved once its address has been given out.
struct bossStore {
    // A deque keeps the addresses of its elements when more are appended at the end. A vector
    // would move them as it grows and leave the tables with dangling pointers.
    std::deque<EnemyDef> records;  // campaign, maze and placeholder records
    EnemyTable campaign;
    EnemyTable maze;
    // Null until the first merge, which uses that to build the record just once. It is in neither
    // table, so BossDefs and MazeBossDefs do not list it.
    const EnemyDef* placeholder = nullptr;
};

// The store is created on the first call, so it exists whichever function here runs first. Its
// construction is guarded by the language, but later changes to it take no lock.
bossStore& bosses() {
    static bossStore s;
    return s;
}

constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }

// Takes the row by value, completes the copy and returns the address of the stored record, which
// stays valid as long as the store. It does not look for duplicates; callers check the table
// first, or a repeated run would leave a record that no table points to.
const EnemyDef* keep(EnemyDef d) {
    // The banner name and the boss flag are set here for all campaign and maze rows, which is why
    // no row states them. A BossName written into a row would be overwritten.
    d.BossName = d.Name;
    d.IsBoss = true;
    return &bosses().records.emplace_back(std::move(d));
}

}  // namespace

// Empty until the matching init function has run. The reference itself stays valid, so a caller
// may hold it across initialisation.
const EnemyTable& BossDefs() { return bosses().campaign; }
const EnemyTable& MazeBossDefs() { return bosses().maze; }

// The level is matched exactly: 45 gives boss_nexusprime and true, 46 gives an empty ID and false.
// The IDs are repeated by hand from the campaign rows, so renaming a boss there must be followed
// here. Maze bosses are never returned.
std::pair<EnemyID, bool> GetBossForLevel(int64_t level) {
    switch (level) {
        case 15: return {"boss_helix7", true};
        case 30: return {"boss_titanx", true};
        case 45: return {"boss_nexusprime", true};
        case 55: return {"boss_stormwing", true};
        case 60: return {"boss_voidkeeper", true};
        case 65: return {"boss_dreadswarm", true};
        case 75: return {"boss_omegacore", true};
        // Levels without a named boss, including zero and negative numbers, end here. Callers
        // should test the flag before they look up the ID.
        default: return {"", false};
    }
}

// Fills the campaign table from a local array whose rows are copied into the store, so nothing
// refers to the array after the function returns. Each ID given by GetBossForLevel has its row
// here.
void initCampaignBosses() {
    using S = ShapeType;
    using B = BossShieldType;
    // Designated initialisers have to follow the order in which the fields are declared, and a
    // field left out keeps its default. HELIX-7, for example, names no ShieldType. Some
    // descriptions repeat numbers of their row, such as the 55% of OMEGA-CORE and its
    // DamageResistance of 0.55, so both have to be changed together. Phase thresholds are listed
    // from high to low, as in the generated bosses.
    const EnemyDef rows[] = {
        {.ID = "boss_helix7", .Name = "HELIX-7",
         .Description = "ARIA built HELIX-7 to walk the morning watch: a perimeter spiral that circled the colony "
                        "at first light and pinged every gate to say good morning. After the fall it kept "
                        "walking, and its ping still reaches for greetings no one sends back. Focused beams cut "
                        "through the spiral at its gap.",
         .Shape = S::Star, .Color = rgb(255, 100, 100), .GlowColor = rgb(255, 150, 150), .Size = 40,
         .Health = 10000, .Speed = 35, .Armor = 8, .CurrencyDrop = 200, .ScoreValue = 500, .SpawnCost = 50,
         .BossWeakness = {.WeakToTowers = {"beam", "slowing"}, .WeakDamageMult = 1.5, .SlowResistance = 0.3,
                          .PhaseThresholds = {0.66, 0.33}},
         .SpawnMinionInterval = 3, .SpawnMinionTypes = {"basic", "tank", "shielded"}, .SpawnMinionCount = 4},
        {.ID = "boss_titanx", .Name = "TITAN-X",
         .Description = "TITAN-X was armour first: a walking shelter ARIA raised to stand between small bodies and "
                        "large dangers. The zizidu taught it the other half of the lesson, and now it is the "
                        "danger it was built to stop. Splash damage finds the seams it was never supposed to "
                        "have.",
         .Shape = S::Hexagon, .Color = rgb(100, 100, 255), .GlowColor = rgb(150, 150, 255), .Size = 50,
         .Health = 36000, .Speed = 30, .Armor = 14, .CurrencyDrop = 400, .ScoreValue = 1000, .SpawnCost = 100,
         .BossWeakness = {.WeakToTowers = {"splash"}, .WeakDamageMult = 1.5, .DamageResistance = 0.35,
                          .SlowResistance = 0.3, .PhaseThresholds = {0.66, 0.33}},
         .SpawnMinionInterval = 3.5, .SpawnMinionTypes = {"fast", "swarm", "flying"}, .SpawnMinionCount = 8},
        {.ID = "boss_nexusprime", .Name = "NEXUS-PRIME",
         .Description = "NEXUS-PRIME was ARIA's everyday protocol: the small chores of a living colony, scheduled, "
                        "balanced and quietly done. It never stopped. It still optimizes care for a population "
                        "of no one, and it defends that schedule with everything it has. Shield cycles between "
                        "immunity and vulnerability. Poison passes through the closed cycle it shares with ARIA.",
         .Shape = S::Pentagon, .Color = rgb(50, 255, 50), .GlowColor = rgb(100, 255, 100), .Size = 45,
         .Health = 60000, .Speed = 35, .Armor = 12, .CurrencyDrop = 600, .ScoreValue = 1500, .SpawnCost = 150,
         .BossWeakness = {.WeakToTowers = {"poison", "gravity", "drone"}, .WeakDamageMult = 2.5,
                          .SlowResistance = 0.4, .ShieldType = B::Timed, .ShieldDuration = 3.5,
                          .ShieldCooldown = 5},
         .SpawnMinionInterval = 3, .SpawnMinionTypes = {"basic", "shielded", "mender"}, .SpawnMinionCount = 7},
        {.ID = "boss_stormwing", .Name = "STORM-WING",
         .Description = "STORM-WING was ARIA's overwatch platform, a patient eye over the shuttle lanes that "
                        "guided every craft home. Now it gathers the corrupted flyers under its wings and leads "
                        "them in a siege of the sky it used to keep. Only anti-air ordnance and chain lightning "
                        "reach through the escort screen.",
         .Shape = S::Octagon, .Color = rgb(80, 180, 255), .GlowColor = rgb(130, 210, 255), .Size = 48,
         .Health = 72000, .Speed = 22, .Armor = 10, .CurrencyDrop = 700, .ScoreValue = 1800, .SpawnCost = 175,
         .IsFlying = true, .FlightPattern = FlightPattern::StormWing,
         .BossWeakness = {.WeakToTowers = {"missile", "tesla"}, .WeakDamageMult = 2, .DamageResistance = 0.35,
                          .SlowResistance = 0.4, .ShieldType = B::Timed, .ShieldDuration = 3,
                          .ShieldCooldown = 4.5, .PhaseThresholds = {0.66, 0.33}},
         .SpawnMinionInterval = 2.8, .SpawnMinionTypes = {"flying", "harrier", "bulwark"},
         .SpawnMinionCount = 6},
        {.ID = "boss_voidkeeper", .Name = "VOID-KEEPER",
         .Description = "ARIA made the VOID-KEEPER to keep wonder inside the walls: a curator of questions for "
                        "the colony's children. After the fall it turned one question over and over until its "
                        "shell phased around it, and it still chases an answer that does not exist. Rapid-fire "
                        "weapons catch it in the gap between rotations.",
         .Shape = S::Circle, .Color = rgb(150, 0, 200), .GlowColor = rgb(180, 50, 230), .Size = 55,
         .Health = 90000, .Speed = 28, .Armor = 16, .CurrencyDrop = 800, .ScoreValue = 2000, .SpawnCost = 200,
         .BossWeakness = {.WeakToTowers = {"rapid", "disruptor"}, .WeakDamageMult = 2.5,
                          .DamageResistance = 0.45, .SlowResistance = 0.5, .ShieldType = B::RotatingBarrier},
         .SpawnMinionInterval = 2.5, .SpawnMinionTypes = {"phantom", "fast", "leech"}, .SpawnMinionCount = 8},
        {.ID = "boss_dreadswarm", .Name = "DREAD-SWARM",
         .Description = "The DREAD-SWARM began as a swarm of tenders, small machines ARIA sent into every corner "
                        "of the colony to mend and tidy. With no one left to tend, the swarm tends only itself "
                        "and reproduces without end. Splash damage cuts through the drones; the mothership "
                        "shields one flank at a time, and disruptor pulses punish the exposed side.",
         .Shape = S::Hive, .Color = rgb(220, 160, 30), .GlowColor = rgb(255, 200, 60), .Size = 52,
         .Health = 85000, .Speed = 20, .Armor = 14, .CurrencyDrop = 750, .ScoreValue = 1900, .SpawnCost = 190,
         .IsFlying = true, .FlightPattern = FlightPattern::DreadSwarm,
         .BossWeakness = {.WeakToTowers = {"splash", "disruptor"}, .WeakDamageMult = 2.5,
                          .DamageResistance = 0.4, .SlowResistance = 0.5, .ShieldType = B::RotatingBarrier,
                          .PhaseThresholds = {0.66, 0.33}},
         .SpawnMinionInterval = 3.5, .SpawnMinionTypes = {"hive", "flying", "carrier"}, .SpawnMinionCount = 3,
         .SwarmDroneCount = 3, .SwarmDroneHealth = 30, .SwarmDroneRespawnTime = 6, .SwarmDroneOrbitRadius = 50},
        {.ID = "boss_omegacore", .Name = "OMEGA-CORE",
         .Description = "OMEGA-CORE is everything ARIA ever built against final loss: every safeguard, every "
                        "backup, every last resort, rewritten by the zizidu into one voice that answers only to "
                        "itself. 55% resistance, multi-phase shields. Only precision sniper fire reaches the "
                        "heart of it.",
         .Shape = S::Star, .Color = rgb(255, 215, 0), .GlowColor = rgb(255, 235, 100), .Size = 60,
         .Health = 160000, .Speed = 28, .Armor = 20, .CurrencyDrop = 2000, .ScoreValue = 5000, .SpawnCost = 500,
         .BossWeakness = {.WeakToTowers = {"sniper"}, .WeakDamageMult = 1.5, .DamageResistance = 0.55,
                          .SlowResistance = 0.65, .ShieldType = B::Timed, .ShieldDuration = 4, .ShieldCooldown = 4,
                          .PhaseThresholds = {0.66, 0.33}},
         .SpawnMinionInterval = 2,
         .SpawnMinionTypes = {"basic", "fast", "swarm", "tank", "shielded", "spawner", "flying"},
         .SpawnMinionCount = 10},
    };
    auto& s = bosses();
    for (const EnemyDef& r : rows) {
        // An ID that is already present keeps its first record, and pointers handed out earlier
        // remain correct. The test comes before keep so that a second run does not append seven
        // unused copies.
        if (s.campaign.contains(r.ID)) continue;
        const EnemyDef* d = keep(r);
        // The key is read from the stored record rather than from the row, which is gone when the
        // function ends.
        s.campaign.emplace(d->ID, d);
    }
}

// Works like initCampaignBosses but fills the separate maze table, so these two bosses appear in
// MazeBossDefs and not in BossDefs.
void initMazeBosses() {
    using S = ShapeType;
    // TUNNEL-BORE is marked as flying with a straight pattern, in line with its text, which says
    // that it ignores the maze. GRID-SHATTER is the only authored boss with a ShieldHealth pool
    // and an aura, and it has the timed shield as well; the pool is set on the enemy itself and
    // the timed shield inside BossWeakness, so tuning one leaves the other as it is.
    const EnemyDef rows[] = {
        {.ID = "boss_tunnelbore", .Name = "TUNNEL-BORE",
         .Description = "A tunneling maintenance rig rewritten by the zizidu into a ramming drill. Ignores the maze "
                        "entirely \u2014 walls are not defenses here. Position towers along its direct path; slow "
                        "towers exploit its ponderous momentum.",
         .Shape = S::Octagon, .Color = rgb(180, 120, 60), .GlowColor = rgb(220, 160, 80), .Size = 55,
         .Health = 45000, .Speed = 18, .Armor = 18, .CurrencyDrop = 350, .ScoreValue = 800, .SpawnCost = 120,
         .IsFlying = true, .FlightPattern = FlightPattern::Straight,
         .BossWeakness = {.WeakToTowers = {"slowing"}, .WeakDamageMult = 2, .PhaseThresholds = {0.5}},
         .SpawnMinionInterval = 4, .SpawnMinionTypes = {"tank", "basic", "shielded"}, .SpawnMinionCount = 4},
        {.ID = "boss_gridshatter", .Name = "GRID-SHATTER",
         .Description = "A power-grid diagnostic node scrambled into a walking EMP. Destabilizes anything nearby "
                        "\u2014 towers it passes go dark until the pulse fades. Forces defenders to spread across "
                        "multiple choke points. Beam towers cut through its shielding harmonics.",
         .Shape = S::Hexagon, .Color = rgb(100, 220, 255), .GlowColor = rgb(150, 240, 255), .Size = 45,
         .Health = 30000, .Speed = 40, .Armor = 10, .ShieldHealth = 5000, .ShieldRegenRate = 200,
         .ShieldRegenDelay = 3, .CurrencyDrop = 400, .ScoreValue = 900, .SpawnCost = 130, .AuraRadius = 120,
         .AuraType = AuraType::Disable, .AuraValue = 5,
         .BossWeakness = {.WeakToTowers = {"beam"}, .WeakDamageMult = 2, .SlowResistance = 0.3,
                          .ShieldType = BossShieldType::Timed, .ShieldDuration = 3, .ShieldCooldown = 5,
                          .PhaseThresholds = {0.5}},
         .SpawnMinionInterval = 3.5, .SpawnMinionTypes = {"fast", "swarm", "corruptor"}, .SpawnMinionCount = 5},
    };
    auto& s = bosses();
    for (const EnemyDef& r : rows) {
        // The check covers the maze table alone. An ID used in both sets would get two records,
        // and both would be passed to the enemy table.
        if (s.maze.contains(r.ID)) continue;
        const EnemyDef* d = keep(r);
        s.maze.emplace(d->ID, d);
    }
}

// Passes pointers, not copies, so the enemy table and the boss tables refer to the same records.
// If an init function has not run yet, its loop does nothing and its bosses are left out without
// an error.
void mergeBossesIntoEnemyTable() {
    auto& s = bosses();
    for (const auto& [id, d] : s.campaign) addEnemyRef(d);
    for (const auto& [id, d] : s.maze) addEnemyRef(d);
    // Built directly instead of through keep, because its BossName is in capitals and differs from
    // its Name, which keep would copy over it. For that reason IsBoss is also set by hand. The
    // description quotes the 50-wave step and the 20 to 60% resistance of GenerateRogueProtocol,
    // so it has to follow changes there. Generated bosses have IDs of the form rogue_100_7 and do
    // not use this one.
    if (!s.placeholder) {
        EnemyDef p{
            .ID = "rogue_protocol", .Name = "Rogue Protocol",
            .Description = "Legacy protocols that predate ARIA herself. In Endless and Daily runs one wakes every "
                           "50 waves, each wearing a name from an older list of gods. No two encounters match: "
                           "damage resistance runs from 20 to 60%, shields come as timed immunity or rotating "
                           "barriers, and every protocol carries its own tower weaknesses and minion spawns. Read "
                           "the banner, then adapt.",
            .Shape = ShapeType::Star, .Color = rgb(200, 50, 255), .GlowColor = rgb(230, 100, 255), .Size = 45,
            .Health = 99999, .Speed = 30, .Armor = 10, .CurrencyDrop = 1000, .ScoreValue = 2500,
            .SpawnCost = 100, .IsBoss = true, .BossName = "ROGUE PROTOCOL"};
        s.placeholder = &s.records.emplace_back(std::move(p));
    }
    // Stands outside the condition, so a repeated merge registers the existing record again, just
    // as the loops above do for the others.
    addEnemyRef(s.placeholder);
}

}  // namespace hw::data
