/*
 * Sets a level's difficulty, money and lives, and builds its enemy waves, from the act, the kind
 * of node, the path role and the progress. For waves the role is normalized first, then the number
 * of waves, the enemy pool and the difficulty are worked out and given to the custom wave
 * generator, whose result is shaped for the role and finally limited to the act's enemies. The
 * tables are constant and nothing is kept between calls, so results depend on the arguments and
 * the random source. Scaling tables clamp an act out of range, while some other steps treat it as
 * a case of its own.
 */
#include "internal/rogue/encounter/waves.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "internal/data/custom_levels.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/directives.hpp"
#include "internal/rogue/encounter/roles.hpp"

namespace hw::rogue::encounter {
namespace {

using namespace std::string_view_literals;

// The difficulty is base plus a random share of spread, raised by ramp as progress grows; elite
// and boss multiply it for those nodes. Starting currency is currency plus 0 up to currencySpan -
// 1, so 60 to 74 in act 0.
struct actScale {
    double base, spread, ramp;
    int64_t currency, currencySpan;
    double elite, boss;
};
constexpr std::array<actScale, 4> kScale = {{
    {1.5, 0.4, 0.5, 60, 15, 1.5, 1.75},
    {3.0, 1.1, 0.58, 85, 20, 1.55, 1.85},
    {5.8, 1.8, 0.66, 120, 25, 1.62, 1.95},
    {9.5, 3.5, 0.8, 160, 30, 1.7, 2.1},
}};

// One entry per act. Base and slope give the wave difficulty, and the step pair gives how much it
// grows from wave to wave. These are separate from the level multiplier in kScale.
constexpr std::array<double, 4> kWaveBase = {2.0, 4.4, 7.6, 12.0};
constexpr std::array<double, 4> kWaveSlope = {0.35, 0.45, 0.6, 0.85};
constexpr std::array<double, 4> kStepBase = {0.18, 0.2, 0.225, 0.255};
constexpr std::array<double, 4> kStepSlope = {0.02, 0.035, 0.05, 0.075};

// Order matters: act 0, and any act outside 1 to 3, uses the first four entries as its pool.
constexpr std::array kPool3 = {"basic"sv,    "fast"sv,   "tank"sv,   "swarm"sv,   "shielded"sv, "spawner"sv,
                               "flying"sv,   "harrier"sv, "commander"sv, "warden"sv, "mender"sv,  "carrier"sv,
                               "relay"sv,    "shade"sv,  "hive"sv,   "phantom"sv, "mirage"sv,   "corruptor"sv,
                               "leech"sv,    "bulwark"sv, "bomber"sv};
// Act 1 uses the first seven entries, up to "flying", and act 2 all of them. Inserting an enemy
// early in the list would change act 1 as well.
constexpr std::array kPool2 = {"basic"sv,  "fast"sv,   "tank"sv,   "swarm"sv,  "shielded"sv,
                               "spawner"sv, "flying"sv, "harrier"sv, "commander"sv, "warden"sv,
                               "mender"sv, "relay"sv,  "mirage"sv, "leech"sv,  "bulwark"sv};

// The role sets only filter the act's pool, so an enemy listed here but not in that pool doesn't
// appear, and the order here has no effect.
constexpr std::array kEliteSet = {"basic"sv,  "fast"sv,  "tank"sv,  "shielded"sv,  "spawner"sv, "commander"sv, "warden"sv,
                                  "mender"sv, "relay"sv, "bulwark"sv, "corruptor"sv, "leech"sv,  "bomber"sv};
constexpr std::array kFloodSet = {"basic"sv, "fast"sv, "swarm"sv, "spawner"sv, "carrier"sv, "hive"sv, "shade"sv, "leech"sv};
constexpr std::array kZizSet = {"basic"sv,  "fast"sv,      "tank"sv,   "shielded"sv, "bulwark"sv,
                                "bomber"sv, "commander"sv, "warden"sv, "leech"sv};
constexpr std::array kAirSet = {"basic"sv,   "fast"sv,    "swarm"sv,   "flying"sv, "harrier"sv, "carrier"sv,
                                "relay"sv,   "mirage"sv,  "phantom"sv, "bulwark"sv, "bomber"sv, "hive"sv};

// NaN needs its own case, because std::clamp would hand it back unchanged and it would spread
// through every difficulty.
double clamp01(double p) { return std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0); }

double nodeFactor(NodeType kind, const actScale& s) {
    return kind == NodeType::ELITE ? s.elite : kind == NodeType::BOSS ? s.boss : 1.0;
}

bool contains(std::span<const std::string_view> set, std::string_view id) {
    return std::find(set.begin(), set.end(), id) != set.end();
}

}  // namespace

// Anything unknown, an empty role included, becomes the standard role. A known role is returned as
// a view of the argument, so the result must not outlive the caller's string.
std::string_view roleWithoutKind(std::string_view role) {
    if (role == RoleAir || role == RoleElite || role == RoleFlood || role == RoleZizidu) return role;
    return RoleStandard;
}

double pathRoleFactor(NodeType kind, std::string_view role) {
    if (role == RoleAir) return 1.1;
    if (role == RoleElite) return kind == NodeType::BOSS ? 1.0 : 1.07;
    if (role == RoleFlood) return 1.09;
    if (role == RoleZizidu) return 1.15;
    return 1.0;
}

data::LevelDef applyLevelScaling(data::LevelDef level, data::RandomSource& rng, int64_t act, NodeType kind,
                                 std::string_view effectiveRole, std::string_view templateName, double progress) {
    // An act out of range keeps the level's own currency and lives, and also skips the draw, so
    // the next draw gets the word that the currency would have used.
    if (act >= 0 && act <= 3) {
        const actScale& s = kScale[size_t(act)];
        level.StartingCurrency = s.currency + rng.Intn(s.currencySpan);
        level.StartingLives = 20;
    }
    const actScale& s = kScale[size_t(clampAct(act))];
    const double u = rng.Float64();
    // Act 0 at full progress with u 0.5 gives (0.85 + 0.5) * (1.5 + 0.2) = 2.295, and a boss node
    // makes that about 4.02. At zero progress the first factor is 0.85, not 1.
    level.DifficultyMult = (0.85 + clamp01(progress) * s.ramp) * (s.base + s.spread * u);
    level.DifficultyMult *= nodeFactor(kind, s);
    level.DifficultyMult *= pathRoleFactor(kind, effectiveRole);
    level.Name = "Sector " + std::string(templateName);
    level.Description = "Procedurally generated encounter";
    return level;
}

double rogueWaveDifficultyForPathRole(int64_t act, NodeType kind, std::string_view effectiveRole, double progress) {
    const size_t a = size_t(clampAct(act));
    // Act 1 at progress 0.5 gives (1 + 0.225) * 4.4 = 5.39, and an elite node raises it to about
    // 7.82 before the role's factor.
    double d = (1 + clamp01(progress) * kWaveSlope[a]) * kWaveBase[a];
    if (kind == NodeType::ELITE) d *= 1.45;
    if (kind == NodeType::BOSS) d *= 1.85;
    return d * pathRoleFactor(kind, effectiveRole);
}

// Takes the role as given and normalizes it itself, unlike the function above, which expects that
// to be done. Bonuses are added, not multiplied: act 2 at full progress on a node that is neither
// elite nor boss, with the flood role, gives 0.225 + 0.05 + 0.008 = 0.283.
double EncounterWaveDifficultyPerWaveForPathRole(int64_t act, NodeType kind, std::string_view role, double progress) {
    const size_t a = size_t(clampAct(act));
    double step = kStepBase[a] + clamp01(progress) * kStepSlope[a];
    if (kind == NodeType::ELITE) step += 0.015;
    if (kind == NodeType::BOSS) step += 0.025;
    const std::string r = NormalizePathRole(kind, role);
    if (r == RoleAir) step += 0.01;
    if (r == RoleElite && kind != NodeType::BOSS) step += 0.012;
    if (r == RoleFlood) step += 0.008;
    if (r == RoleZizidu) step += 0.012;
    return step;
}

std::vector<data::WaveDef> GenerateWavesForPathRole(data::RandomSource& rng, int64_t act, NodeType kind,
                                                    std::string_view role, std::optional<int64_t> ascension,
                                                    double progress) {
    const std::string effective = NormalizePathRole(kind, role);
    int64_t count = 0;
    // This is the only use of the random source here. An act outside 0 to 3 draws nothing and
    // starts from 0 waves, leaving only the additions below.
    switch (act) {
        case 0: count = 6 + rng.Intn(3); break;
        case 1: count = 7 + rng.Intn(3); break;
        case 2: count = 8 + rng.Intn(4); break;
        case 3: count = 10 + rng.Intn(5); break;
        default: break;
    }
    if (kind == NodeType::ELITE) count += 2;
    if (kind == NodeType::BOSS) count += 3;
    // Role extras don't apply to boss nodes. An elite node in act 3 whose effective role is flood
    // gets 10 to 14 waves, plus 2, plus 2.
    if (kind != NodeType::BOSS) {
        if (effective == RoleAir && act >= 1) count += 1;
        if (effective == RoleFlood) count += act >= 2 ? 2 : 1;
        if (effective == RoleZizidu && act >= 2) count += 1;
    }
    if (ascension && *ascension > 0) count += GetAscensionMods(*ascension).ExtraWaves;

    const std::vector<std::string> pool = getActEnemiesForPathRole(act, effective);
    const double difficulty = rogueWaveDifficultyForPathRole(act, kind, effective, progress);
    std::vector<data::WaveDef> waves =
        data::GenerateCustomWavesEx(count, kind == NodeType::BOSS ? 0 : 5, pool, difficulty);
    // Shaping comes before the clean-up so that the enemies it leaves in the waves are checked
    // against the act too.
    applyPathRoleWaveShaping(waves, act, effective);
    sanitizeWavesToActEnemyPool(waves, act);
    return waves;
}

std::vector<std::string_view> actEnemyAllowedSet(int64_t act) {
    std::span<const std::string_view> pool;
    switch (act) {
        case 1: pool = std::span(kPool2).first(7); break;
        case 2: pool = kPool2; break;
        case 3: pool = kPool3; break;
        default: pool = std::span(kPool3).first(4); break;
    }
    std::vector<std::string_view> out(pool.begin(), pool.end());
    // "boss" has to stay last, because getActEnemiesForPathRole removes the last entry to get the
    // ordinary pool.
    out.push_back("boss");
    return out;
}

std::vector<std::string> getActEnemiesForPathRole(int64_t act, std::string_view role) {
    std::vector<std::string_view> set = actEnemyAllowedSet(act);
    set.pop_back();  // the pool is the allowed set without "boss"
    std::vector<std::string> pool(set.begin(), set.end());
    const std::string_view r = roleWithoutKind(role);
    if (r == RoleElite) return filterEnemyPool(pool, kEliteSet);
    if (r == RoleFlood) return filterEnemyPool(pool, kFloodSet);
    if (r == RoleZizidu) return filterEnemyPool(pool, kZizSet);
    if (r == RoleAir) return filterEnemyPool(pool, kAirSet);
    return pool;
}

// Keeps the pool's order: act 0 filtered with kAirSet gives basic, fast, swarm. An empty result is
// replaced by four enemies that every act allows, so the wave generator never gets an empty pool.
std::vector<std::string> filterEnemyPool(std::span<const std::string> pool, std::span<const std::string_view> set) {
    std::vector<std::string> out;
    for (const auto& id : pool)
        if (contains(set, id)) out.push_back(id);
    if (out.empty()) return {"basic", "fast", "tank", "swarm"};
    return out;
}

std::string actEnemyFallback(int64_t act, std::string_view enemy) {
    static constexpr std::array kAirborne = {"hive"sv, "relay"sv, "bomber"sv, "flying"sv,
                                             "mirage"sv, "bulwark"sv, "carrier"sv, "harrier"sv};
    static constexpr std::array kSupport = {"leech"sv,    "mender"sv,    "warden"sv,   "phantom"sv,
                                            "shielded"sv, "commander"sv, "corruptor"sv};
    static constexpr std::array kAirborneTo = {"flying"sv, "fast"sv, "swarm"sv, "basic"sv};
    static constexpr std::array kSupportTo = {"shielded"sv, "tank"sv, "fast"sv, "basic"sv};
    static constexpr std::array kSpawnerTo = {"spawner"sv, "swarm"sv, "basic"sv};
    std::span<const std::string_view> candidates;
    if (contains(kAirborne, enemy)) {
        candidates = kAirborneTo;
    } else if (contains(kSupport, enemy)) {
        candidates = kSupportTo;
    } else if (enemy == "shade" || enemy == "spawner") {
        candidates = kSpawnerTo;
    }
    const std::vector<std::string_view> allowed = actEnemyAllowedSet(act);
    // The first candidate the act allows wins, so the lists run from closest to plainest. "mender"
    // becomes "shielded" in act 1, but "tank" in act 0, where "shielded" is not allowed. An enemy
    // in none of the lists has no candidates and becomes "basic".
    for (std::string_view c : candidates)
        if (contains(allowed, c)) return std::string(c);
    return "basic";
}

void sanitizeWavesToActEnemyPool(std::vector<data::WaveDef>& waves, int64_t act) {
    if (waves.empty()) return;
    const std::vector<std::string_view> allowed = actEnemyAllowedSet(act);
    for (auto& wave : waves) {
        if (wave.Spawns.empty()) continue;
        std::vector<data::WaveSpawn> kept;
        kept.reserve(wave.Spawns.size());
        for (auto& g : wave.Spawns) {
            // Replacement must come before the search for duplicates, since it can turn two
            // different enemies into the same one.
            if (!contains(allowed, g.EnemyID)) g.EnemyID = actEnemyFallback(act, g.EnemyID);
            auto same = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.EnemyID == g.EnemyID; });
            if (same == kept.end()) {
                kept.push_back(std::move(g));
                continue;
            }
            // Merged groups add their counts and take the shorter delay and the earlier start. In
            // act 0, 3 "tank" and 2 "mender" become 5 "tank". Groups of one enemy merge even when
            // nothing was replaced.
            same->Count += g.Count;
            same->Delay = std::min(same->Delay, g.Delay);
            same->StartAt = std::min(same->StartAt, g.StartAt);
        }
        wave.Spawns = std::move(kept);
    }
}

void ApplyEliteDirectiveWaves(std::vector<data::WaveDef>& waves, int64_t act, const EliteDirectiveInstance* directive) {
    // Reshaping may only come first: the second step brings its result back to the act's enemies
    // and merges repeated groups.
    ReshapeEliteDirectiveWaves(waves, act, directive);
    sanitizeWavesToActEnemyPool(waves, act);
}

}  // namespace hw::rogue::encounter
