/*
 * Holds the faction and enemy-intro tables and picks up to three factions for a wave. Each pick
 * seeds its generator from level and wave alone, so the later pickers recompute the earlier picks
 * instead of being handed them, then remove those factions from the candidates. Faction 0 stands
 * for no faction. The init functions must fill the shared store first, with initFactions ahead of
 * initEnemyPrimaryFactions, which inverts its table.
 */
#include "internal/data/factions.hpp"

#include <algorithm>

#include "internal/data/levels_startup.hpp"
#include "internal/data/rng.hpp"
#include "internal/data/themes.hpp"

namespace hw::data {

namespace {

struct factionStore {
    std::map<FactionID, FactionDef> factions;
    std::map<EnemyID, FactionID, std::less<>> primary;
    // std::less<> lets GetEnemyIntro search with a string_view without building a key first.
    std::map<EnemyID, EnemyIntroDef, std::less<>> intros;
};

factionStore& store() {
    static factionStore s;
    return s;
}

struct introLevel {
    const char* id;
    int64_t level;
};

// A new enemy needs a row here as well as in introductionOrder. Harrier and commander share level
// 16, so a level does not identify a single enemy.
constexpr introLevel introLevels[] = {
    {"basic", 1},      {"fast", 2},       {"swarm", 3},     {"tank", 4},      {"shielded", 5}, {"spawner", 6},
    {"boss", 7},       {"flying", 8},     {"harrier", 16},  {"commander", 16}, {"warden", 17},  {"mender", 19},
    {"carrier", 21},   {"relay", 26},     {"shade", 28},    {"phantom", 34},  {"mirage", 35},  {"corruptor", 38},
    {"leech", 40},     {"bulwark", 42},   {"hive", 44},     {"bomber", 46},
};

// The bounds are inclusive: level 20 gives 0.3 and level 21 gives 0.45. From level 75 the chance
// of 1.0 lies above the highest roll, 0.999, so the roll rejects no wave.
double factionWaveChance(int64_t level) {
    if (level <= 20) return 0.3;
    if (level <= 25) return 0.45;
    if (level <= 35) return 0.55;
    if (level <= 45) return 0.7;
    if (level <= 60) return 0.8;
    if (level <= 74) return 0.9;
    return 1.0;
}

}  // namespace

const std::map<FactionID, FactionDef>& Factions() { return store().factions; }
const std::map<EnemyID, FactionID, std::less<>>& EnemyPrimaryFactions() { return store().primary; }
const std::map<EnemyID, EnemyIntroDef, std::less<>>& EnemyIntros() { return store().intros; }

// Not sorted by level: tank (4) stands before swarm (3). The position matters where two enemies
// share a level, because introEnemyForLevel takes the first match.
const std::vector<EnemyID>& introductionOrder() {
    static const std::vector<EnemyID> order = {
        "basic",   "fast",  "tank",  "swarm", "shielded", "spawner",   "boss",  "flying",  "harrier", "commander",
        "warden",  "mender", "carrier", "relay", "shade",   "hive",      "phantom", "mirage", "corruptor", "leech",
        "bulwark", "bomber",
    };
    return order;
}

int64_t enemyIntroLevel(std::string_view enemy) {
    for (const auto& r : introLevels) {
        if (enemy == r.id) return r.level;
    }
    // Above every level in the table, so an unlisted enemy counts as not yet introduced at any
    // level below 99.
    return 99;
}

int64_t EnemyIntroLevel(std::string_view enemy) { return enemyIntroLevel(enemy); }

// Level 16 gives harrier, which is listed before commander. A level without a debut, such as 9,
// gives an empty ID.
EnemyID introEnemyForLevel(int64_t level) {
    for (const auto& id : introductionOrder()) {
        if (enemyIntroLevel(id) == level) return id;
    }
    return {};
}

// A faction needs its minimum level and at least one primary enemy already introduced. Attrition
// opens at 19 on the mender alone, although leech arrives at 40. The result is in ascending ID
// order, which the index draws in the pickers depend on.
std::vector<FactionID> AvailableFactions(int64_t level) {
    std::vector<FactionID> out;
    // The ID range is fixed, so a faction added as 8 in initFactions is skipped until this bound
    // is raised.
    for (FactionID id = 1; id <= 7; ++id) {
        auto it = store().factions.find(id);
        if (it == store().factions.end() || it->second.MinLevel > level) continue;
        const auto& p = it->second.Primary;
        if (std::any_of(p.begin(), p.end(), [&](const EnemyID& e) { return enemyIntroLevel(e) <= level; }))
            out.push_back(id);
    }
    return out;
}

// The first list holds primary enemies, the second secondary ones. Faction 7 at level 30 gives
// carrier and relay, then tank; bulwark, hive and bomber debut later. An unknown faction gives two
// empty lists.
std::pair<std::vector<EnemyID>, std::vector<EnemyID>> FactionEnemiesForLevel(FactionID faction, int64_t level) {
    std::pair<std::vector<EnemyID>, std::vector<EnemyID>> out;
    auto it = store().factions.find(faction);
    if (it == store().factions.end()) return out;
    for (const auto& e : it->second.Primary)
        if (enemyIntroLevel(e) <= level) out.first.push_back(e);
    for (const auto& e : it->second.Secondary)
        if (enemyIntroLevel(e) <= level) out.second.push_back(e);
    return out;
}

FactionID FactionForWave(int64_t level, int64_t wave, int64_t /*waveCount*/) {
    if (level < 16) return 0;
    auto candidates = themedAvailableFactions(level, LevelThemeForLevel(level));
    if (candidates.empty()) return 0;
    // Level 16, wave 3 seeds with 16003. The roll must be drawn before the pick, since swapping
    // the two draws would change the faction of existing waves.
    auto rng = newSeededRNG(1000 * level + wave);
    double roll = static_cast<double>(rng.Intn(1000)) / 1000.0;
    // At level 20 the rolls 0 to 299 out of 1000 pass and 300 upwards give no faction.
    if (roll >= factionWaveChance(level)) return 0;
    return candidates[static_cast<size_t>(rng.Intn(static_cast<int64_t>(candidates.size())))];
}

// A second faction needs level 45, a theme that allows two, and a first faction on the same wave.
FactionID SecondaryFactionForWave(int64_t level, int64_t wave, int64_t waveCount) {
    if (level < 45) return 0;
    auto theme = LevelThemeForLevel(level);
    if (theme.MaxFactionMix < 2) return 0;
    FactionID first = FactionForWave(level, wave, waveCount);
    if (first == 0) return 0;
    auto candidates = themedAvailableFactions(level, theme);
    if (candidates.size() < 2) return 0;
    // Different multipliers from the first pick give this draw its own seed: level 50, wave 4
    // seeds with 100012.
    auto rng = newSeededRNG(2000 * level + 3 * wave);
    // Percent chance, applied only to waves that already have a first faction: 35 up to level 70,
    // then 70.
    int64_t threshold = level < 71 ? 35 : 70;
    if (rng.Intn(100) >= threshold) return 0;
    // Keeps the second faction different from the first. The empty check below guards the draw,
    // which needs at least one candidate.
    std::erase(candidates, first);
    if (candidates.empty()) return 0;
    return candidates[static_cast<size_t>(rng.Intn(static_cast<int64_t>(candidates.size())))];
}

// Builds on both earlier picks, so a wave without a second faction never gets a third. The chance
// is 20 percent up to level 72 and 40 from 73, on top of the chances already passed.
FactionID TertiaryFactionForWave(int64_t level, int64_t wave, int64_t waveCount) {
    if (level < 60) return 0;
    auto theme = LevelThemeForLevel(level);
    if (theme.MaxFactionMix < 3) return 0;
    FactionID first = FactionForWave(level, wave, waveCount);
    FactionID second = SecondaryFactionForWave(level, wave, waveCount);
    if (first == 0 || second == 0) return 0;
    auto candidates = themedAvailableFactions(level, theme);
    if (candidates.size() < 3) return 0;
    auto rng = newSeededRNG(3000 * level + 7 * wave);
    int64_t threshold = level < 73 ? 20 : 40;
    if (rng.Intn(100) >= threshold) return 0;
    std::erase(candidates, first);
    std::erase(candidates, second);
    if (candidates.empty()) return 0;
    return candidates[static_cast<size_t>(rng.Intn(static_cast<int64_t>(candidates.size())))];
}

// Basic, fast, swarm, tank, shielded and spawner have no intro row and give nullptr, so callers
// must test the result.
const EnemyIntroDef* GetEnemyIntro(std::string_view enemy) {
    const auto& m = store().intros;
    auto it = m.find(enemy);
    return it == m.end() ? nullptr : &it->second;
}

// The fields are positional: ID, name, primary enemies, secondary enemies, minimum level. The ID
// is written twice, as key and as field, and both must agree.
void initFactions() {
    auto& f = store().factions;
    f[1] = {1, "Assault", {"basic", "fast", "commander"}, {"swarm"}, 16};
    f[2] = {2, "Brood", {"swarm", "spawner"}, {"basic"}, 16};
    f[3] = {3, "Vanguard", {"tank", "shielded", "warden"}, {"basic"}, 17};
    f[4] = {4, "Attrition", {"mender", "leech", "corruptor"}, {"shielded"}, 19};
    f[5] = {5, "Shadow", {"shade", "phantom"}, {"fast"}, 28};
    f[6] = {6, "Skirmish Air", {"flying", "harrier", "mirage"}, {"fast"}, 16};
    f[7] = {7, "Siege Air", {"carrier", "relay", "bulwark", "bomber", "hive"}, {"tank"}, 21};
}

// Reads the faction table, so running it before initFactions adds nothing. An enemy listed as
// primary in two factions would go to the higher ID, as the map is walked in ascending order. The
// boss is in no faction and gets no entry.
void initEnemyPrimaryFactions() {
    auto& s = store();
    for (const auto& [id, def] : s.factions) {
        for (const auto& e : def.Primary) s.primary[e] = id;
    }
}

void initEnemyIntros() {
    struct row {
        const char *id, *label, *title, *summary, *hint, *rosterSummary, *rosterCounter;
    };
    const row rows[] = {
        {"boss", "OVLD", "OVERLORD DETECTED!", "HEAVY ARMOR AND A HUGE HEALTH POOL",
         "COUNTER: FOCUS BEAM AND RAIL FIRE, SLOW IT DOWN",
         "The Overlord is a slow, armored giant that soaks up enormous damage.",
         "Stack single-target damage on its path and slow it so your towers get more time."},
        {"flying", "AIR", "FLYING UNITS DETECTED!", "FLYERS IGNORE GROUND PATHS",
         "COUNTER: MISSILE, RAIL AND DRONE TOWERS",
         "Interceptors fly straight over the field and ignore the ground routes.",
         "Build towers that can hit air, such as Missile Launchers, near the core."},
        {"harrier", "HARR", "HARRIER DETECTED!", "FAST FLYERS THAT WEAVE PAST FIRE",
         "COUNTER: HOMING MISSILES AND WIDE AIR COVERAGE",
         "Harriers are quick, fragile flyers that strafe from side to side.",
         "Homing missiles and drones track them best; cover their line with more than one anti-air tower."},
        {"commander", "CMDR", "COMMANDER DETECTED!", "SPEEDS UP EVERY ENEMY NEAR IT",
         "COUNTER: KILL THE COMMANDER FIRST",
         "The Commander's aura makes the enemies around it move faster.",
         "Target it first with long-range or strongest-first towers; the rest of the wave slows down once it falls."},
        {"warden", "WRDN", "WARDEN DETECTED!", "SHIELDS THE ENEMIES AROUND IT",
         "COUNTER: BURST IT DOWN OR STRIP SHIELDS WITH DISRUPTORS",
         "The Warden projects shields onto nearby enemies.",
         "Break the Warden first, or use Disruptors to strip the shields it hands out."},
        {"mender", "MNDR", "MENDER DETECTED!", "HEALS NEARBY ENEMIES OVER TIME",
         "COUNTER: SNIPE IT OR OUT-DAMAGE THE HEALING",
         "The Mender repairs the enemies that walk beside it.",
         "Pick it off with long-range towers before it reaches your kill zone."},
        {"carrier", "CARR", "CARRIER DETECTED!", "ARMORED FLYER THAT LAUNCHES ESCORTS",
         "COUNTER: HEAVY ANTI-AIR BEFORE IT DEPLOYS",
         "The Carrier is a slow armored flyer that releases smaller flyers.",
         "Hit it early with Missile and Rail towers, and keep area damage ready for what it drops."},
        {"relay", "RLAY", "RELAY DETECTED!", "BOOSTS AND COORDINATES NEARBY UNITS",
         "COUNTER: PRIORITIZE IT WITH LONG-RANGE FIRE",
         "The Relay links up the units around it and makes them more dangerous.",
         "Take it out early with Rail Cannons or Sentinels so the group loses its edge."},
        {"shade", "SHDE", "SHADE DETECTED!", "BLINKS FORWARD ALONG THE PATH",
         "COUNTER: LAYERED DEFENSE AND SLOWS",
         "The Shade teleports short distances ahead on its route.",
         "Spread towers along the whole path and slow it so a blink does not skip your defense."},
        {"phantom", "PHTM", "PHANTOM DETECTED!", "PHASES OUT AND CANNOT BE HIT WHILE PHASED",
         "COUNTER: HIGH FIRE RATE AND AREA DAMAGE",
         "The Phantom slips out of phase for short stretches and ignores attacks while phased.",
         "Use fast-firing and area towers that punish it the moment it becomes solid again."},
        {"mirage", "MRGE", "MIRAGE DETECTED!", "FLYER THAT PROJECTS DECOY IMAGES",
         "COUNTER: AREA ANTI-AIR AND CHAIN DAMAGE",
         "The Mirage flies with decoys that draw your towers' fire.",
         "Chain and splash damage hit the real one among the images; keep anti-air in depth."},
        {"corruptor", "CRPT", "CORRUPTOR DETECTED!", "DISABLES TOWERS IT PASSES",
         "COUNTER: KILL IT FROM OUTSIDE ITS AURA",
         "The Corruptor shuts down the towers near its path.",
         "Engage it with long-range towers before it gets close, and do not cluster everything on one spot."},
        {"leech", "LCH", "LEECH DETECTED!", "DRAINS THE TOWERS NEAR IT",
         "COUNTER: BURST IT BEFORE IT REACHES YOUR LINE",
         "The Leech saps the power of the towers it passes.",
         "Burst it down early with strong single-target hits so it never drains your kill zone."},
        {"bulwark", "BWRK", "BULWARK DETECTED!", "HEAVY SHIELDED FLYER THAT SCREENS OTHERS",
         "COUNTER: SHIELD STRIPPING AND SUSTAINED ANTI-AIR",
         "The Bulwark is a tough flying shield that protects the units behind it.",
         "Strip its shield with Disruptors and keep steady anti-air fire on it."},
        {"hive", "HIVE", "HIVE DETECTED!", "RELEASES SWARMS AS IT ADVANCES",
         "COUNTER: SPLASH DAMAGE AND EARLY FOCUS",
         "The Hive keeps spawning small units while it moves.",
         "Kill it early and keep splash towers ready to clean up its swarms."},
        {"bomber", "BMBR", "BOMBER DETECTED!", "DROPS PAYLOADS THAT DISABLE TOWERS",
         "COUNTER: ANTI-AIR ALONG ITS APPROACH",
         "The Bomber flies over your defense and drops payloads that knock towers offline.",
         "Meet it with anti-air well before it reaches your main cluster."},
    };
    auto& m = store().intros;
    for (const auto& r : rows) {
        // Assignment by key overwrites, so a second run refreshes the entries in place. The values
        // follow the field order of EnemyIntroDef.
        m[r.id] = EnemyIntroDef{r.id, r.label, r.title, r.summary, r.hint, r.rosterSummary, r.rosterCounter, true};
    }
}

}  // namespace hw::data
