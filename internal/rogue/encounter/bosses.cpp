/*
 * Builds boss definitions in two ways. Act bosses are rolled from a private random source seeded
 * by run seed and act, so the same pair rebuilds the same boss. Archetype finales are copied from
 * a fixed table, and the run seed only enters their ID. In the rolled path the order of draws is
 * part of the result: inserting, removing or moving one changes every value drawn after it.
 */
#include "internal/rogue/encounter/bosses.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <tuple>

#include "internal/rogue/encounter/waves.hpp"

namespace hw::rogue::encounter {
namespace {

using namespace std::string_view_literals;

// Both name lists hold 20 entries, and GenerateRogueBoss draws with a literal 20. A list of
// another length needs that bound changed too.
constexpr std::array kMythicA = {"ZEUS"sv,    "HADES"sv,      "POSEIDON"sv, "ARES"sv,     "APOLLO"sv,
                                 "HERMES"sv,  "ATHENA"sv,     "ARTEMIS"sv,  "HEPHAESTUS"sv, "DIONYSUS"sv,
                                 "CHRONOS"sv, "TYPHON"sv,     "HYPERION"sv, "PROMETHEUS"sv, "ATLAS"sv,
                                 "CERBERUS"sv, "MEDUSA"sv,    "HYDRA"sv,    "CHIMERA"sv,  "MINOTAUR"sv};
constexpr std::array kMythicB = {"ODIN"sv,   "THOR"sv, "LOKI"sv,   "FREYA"sv,  "HEIMDALL"sv, "TYR"sv,    "BALDUR"sv,
                                 "FENRIR"sv, "JORMUNGANDR"sv, "SURTR"sv, "YMIR"sv, "SKADI"sv, "BRAGI"sv, "FRIGG"sv,
                                 "HEL"sv,    "RAGNAR"sv, "SIGURD"sv, "VALKYRIE"sv, "HUGINN"sv, "MUNINN"sv};
// Eleven characters, matching the bound of the suffix draw.
constexpr std::string_view kSuffixes = "0123456789X";
// Order matters: act 0 picks from the first two models, and each further act opens one more until
// act 3 reaches all five.
constexpr std::array kModels = {"boss_helix7"sv, "boss_titanx"sv, "boss_nexusprime"sv, "boss_voidkeeper"sv,
                                "boss_dreadswarm"sv};
constexpr std::array<int64_t, 4> kShapes = {5, 3, 2, 4};
// Every tower here also has a row in kColors, so a rolled weakness always finds its own colours.
constexpr std::array kWeakTowers = {"pulse"sv,   "beam"sv,  "rapid"sv,   "splash"sv,  "slowing"sv,  "poison"sv,
                                    "sniper"sv,  "missile"sv, "tesla"sv, "gravity"sv, "disruptor"sv};

// The resistance values are the two ends of a range that is interpolated; both minion bounds can
// be rolled.
struct bossRow {
    double health, speed, size, armor, resistLow, resistHigh;
    int64_t minionsMin, minionsMax;
};
// Rows for act 0, act 1, and everything else.
constexpr std::array<bossRow, 3> kRows = {{
    {4000, 28, 45, 5, 0.15, 0.25, 3, 4},
    {10000, 30, 50, 10, 0.2, 0.3, 4, 6},
    {22000, 32, 55, 14, 0.3, 0.4, 5, 8},
}};

struct colorRow {
    std::string_view tower;
    data::Color color, glow;
};
constexpr std::array<colorRow, 11> kColors = {{
    {"beam", {60, 200, 100, 255}, {100, 230, 140, 255}},
    {"pulse", {255, 80, 60, 255}, {255, 120, 100, 255}},
    {"rapid", {160, 60, 220, 255}, {190, 100, 250, 255}},
    {"tesla", {255, 160, 40, 255}, {255, 190, 80, 255}},
    {"poison", {255, 80, 180, 255}, {255, 130, 210, 255}},
    {"sniper", {50, 200, 180, 255}, {100, 230, 210, 255}},
    {"splash", {60, 120, 255, 255}, {100, 160, 255, 255}},
    {"gravity", {255, 230, 50, 255}, {255, 240, 100, 255}},
    {"missile", {255, 200, 50, 255}, {255, 220, 100, 255}},
    {"slowing", {255, 140, 50, 255}, {255, 180, 100, 255}},
    {"disruptor", {50, 220, 230, 255}, {100, 240, 250, 255}},
}};
constexpr data::Color kOtherColor{180, 50, 220, 255}, kOtherGlow{210, 100, 250, 255};

// The pattern is a C string because it goes to snprintf as the format; it must contain exactly one
// %lld, for the run seed.
struct finaleRow {
    const char* pattern;
    std::string_view name, description;
    int64_t shape;
    data::Color color, glow;
    double size, health, speed, armor;
    std::string_view model;
    double minionInterval;
    std::array<std::string_view, 3> minions;
    int64_t minionCount;
    std::array<std::string_view, 2> weakTo;
    double weakMult, resistance;
    data::BossShieldType shield;
    double shieldUp, shieldDown;
};
// OVERTURE (and any value outside the table), ADAGIO, STACCATO, CRESCENDO, CACOPHONY.
constexpr std::array<finaleRow, 5> kFinales = {{
    {"rogue_archetype_finale_%lld", "FINALE",
     "The final movement \u2014 an explosive crescendo of pure destructive force.", 5, {200, 30, 30, 255},
     {255, 80, 80, 255}, 55, 40000, 35, 16, "boss_omegacore", 3.0, {"fast", "swarm", "commander"}, 8,
     {"beam", "missile"}, 1.8, 0.4, data::BossShieldType::Timed, 2.5, 4.0},
    {"rogue_archetype_requiem_%lld", "REQUIEM",
     "A mass for the fallen \u2014 its weight is eternal, its patience infinite.", 3, {40, 100, 180, 255},
     {80, 150, 230, 255}, 55, 50000, 22, 20, "boss_titanx", 4.0, {"tank", "shielded", "mender"}, 6,
     {"poison", "slowing"}, 2.0, 0.45, data::BossShieldType::Timed, 4.0, 3.0},
    {"rogue_archetype_tremolo_%lld", "TREMOLO",
     "A rapid oscillation between states \u2014 blink and miss your window.", 2, {230, 200, 40, 255},
     {255, 230, 80, 255}, 45, 32000, 40, 12, "boss_helix7", 2.5, {"fast", "phantom", "spawner"}, 7,
     {"rapid", "tesla"}, 2.0, 0.3, data::BossShieldType::Timed, 1.5, 2.0},
    {"rogue_archetype_cadenza_%lld", "CADENZA",
     "The peak of expression \u2014 a virtuoso display that crescendos beyond all limits.", 4, {140, 40, 200, 255},
     {180, 80, 240, 255}, 55, 45000, 40, 18, "boss_voidkeeper", 3.5, {"basic", "commander", "corruptor"}, 8,
     {"sniper", "gravity"}, 1.8, 0.35, data::BossShieldType::RotatingBarrier, 0, 0},
    {"rogue_archetype_toccata_%lld", "TOCCATA",
     "A wild display of impossible technique \u2014 chaotic, flashy, and relentless.", 5, {220, 50, 160, 255},
     {255, 100, 200, 255}, 50, 36000, 33, 14, "boss_dreadswarm", 3.0, {"carrier", "leech", "phantom"}, 7,
     {"splash", "disruptor"}, 2.0, 0.35, data::BossShieldType::RotatingBarrier, 0, 0},
}};

template <typename T>
void shuffle(data::RandomSource& rng, std::vector<T>& v) {
    // The source only hands out index pairs; the swapping happens here, so the same seed gives the
    // same order for any element type.
    rng.Shuffle(int64_t(v.size()), [&](int64_t i, int64_t j) { std::swap(v[size_t(i)], v[size_t(j)]); });
}

}  // namespace

int64_t rogueBossSeed(int64_t runSeed, int64_t act) {
    // Unsigned arithmetic makes large seeds wrap instead of overflowing, which would be undefined
    // for signed values. Run seed 1000 at act 2 gives 1000 + 155554 = 156554.
    return int64_t(uint64_t(runSeed) + uint64_t(act) * uint64_t(77777));
}

data::BossWeakness generateRogueBossWeakness(data::RandomSource& rng) {
    std::vector<std::string> towers(kWeakTowers.begin(), kWeakTowers.end());
    const int64_t w = rng.Intn(100);
    shuffle(rng, towers);
    const double x = rng.Float64();
    data::BossWeakness out;
    // Taking the front of the shuffled list gives distinct towers: two for w from 0 to 29,
    // otherwise one.
    out.WeakToTowers.assign(towers.begin(), towers.begin() + (w < 30 ? 2 : 1));
    // With x from 0 up to 1 the multiplier runs from 1.5 to 2.5.
    out.WeakDamageMult = 1.5 + x;
    return out;
}

std::pair<data::Color, data::Color> rogueBossColors(std::span<const std::string> weakTo) {
    // Only the first weak tower decides the colours. An empty list or a tower without a row falls
    // back to the shared pair.
    if (!weakTo.empty())
        for (const auto& row : kColors)
            if (row.tower == weakTo.front()) return {row.color, row.glow};
    return {kOtherColor, kOtherGlow};
}

std::vector<std::string> pickRandomSubset(data::RandomSource& rng, std::span<const std::string> ids, int64_t k) {
    std::vector<std::string> out(ids.begin(), ids.end());
    // When everything fits, the list comes back in its given order and no draw is made, so the
    // size of ids affects the draws that follow.
    if (k >= int64_t(out.size())) return out;
    shuffle(rng, out);
    // A negative k gives an empty list rather than a huge size after the conversion.
    out.resize(size_t(std::max<int64_t>(0, k)));
    return out;
}

data::EnemyDef GenerateRogueBoss(data::RandomSource& /*runRNG*/, int64_t act, int64_t runSeed) {
    // The run's own source stays untouched, so creating a boss does not shift any other roll of
    // the run.
    const auto owned = data::newSimulationRandom(rogueBossSeed(runSeed, act));
    data::RandomSource& rng = *owned;
    const bool listB = rng.Intn(2) == 1;
    // Only the chosen branch is evaluated, so either list costs one draw.
    const std::string_view base = listB ? kMythicB[size_t(rng.Intn(20))] : kMythicA[size_t(rng.Intn(20))];
    const char suffix = kSuffixes[size_t(rng.Intn(11))];
    const std::string name = std::string(base) + "-" + suffix;
    const bossRow& row = kRows[act == 0 ? 0 : act == 1 ? 1 : 2];

    data::BossWeakness shield;
    const int64_t r = rng.Intn(100);
    struct shieldRule {
        int64_t none, rotating;
        double up;
        int64_t downSpan;
    };
    // The first two numbers are thresholds on r. At act 0, 0 to 39 means no shield, 40 to 69 a
    // timed one and 70 to 99 a rotating barrier; later acts leave fewer bosses without one.
    const shieldRule rule = act == 0 ? shieldRule{40, 70, 2, 30} : act == 1 ? shieldRule{20, 60, 2.5, 30}
                                                                            : shieldRule{10, 55, 3, 25};
    if (r >= rule.rotating) {
        shield.ShieldType = data::BossShieldType::RotatingBarrier;
    } else if (r >= rule.none) {
        shield.ShieldType = data::BossShieldType::Timed;
        // Drawn for timed shields only, so the shield kind also changes the draws behind
        // everything below. At act 0 the shield lasts 2.0 to 3.9 and the cooldown 3.0 to 5.9, in
        // steps of 0.1.
        const int64_t k1 = rng.Intn(20);
        const int64_t k2 = rng.Intn(rule.downSpan);
        shield.ShieldDuration = rule.up + double(k1) / 10;
        shield.ShieldCooldown = 3 + double(k2) / 10;
    }
    std::vector<double> phases;
    if (act == 0) {
        // Act 0 alone rolls for its phase, with a 40 in 100 chance; the other acts have fixed
        // thresholds and take no draw.
        if (rng.Intn(100) < 40) phases = {0.5};
    } else if (act == 1) {
        phases = {0.5};
    } else {
        phases = {0.66, 0.33};
    }
    const double u = rng.Float64();
    // Linear between the row's bounds: at act 0, u = 0.5 gives 0.15 + 0.1 × 0.5 = 0.2.
    const double resistance = row.resistLow + (row.resistHigh - row.resistLow) * u;
    data::BossWeakness weakness = generateRogueBossWeakness(rng);
    // The + 1 makes the upper bound reachable: act 0 gives 3 + Intn(2), so 3 or 4.
    const int64_t minions = row.minionsMin + rng.Intn(row.minionsMax - row.minionsMin + 1);
    const std::vector<std::string> pool = getActEnemiesForPathRole(act, RoleStandard);
    const int64_t k = 2 + rng.Intn(2);
    // Two or three different types, or the whole pool if it is no larger than k.
    std::vector<std::string> minionTypes = pickRandomSubset(rng, pool, k);
    const double v = rng.Float64();
    const std::string_view model = kModels[size_t(rng.Intn(std::clamp<int64_t>(act + 2, 1, 5)))];
    const int64_t shape = kShapes[size_t(rng.Intn(4))];

    data::EnemyDef b;
    char id[64];
    // Two 64-bit numbers take at most 20 characters each with their sign, so the longest ID still
    // fits in the 64 bytes.
    std::snprintf(id, sizeof id, "rogue_boss_act%lld_%lld", static_cast<long long>(act), static_cast<long long>(runSeed));
    b.ID = id;
    b.Name = name;
    b.Description = "Rogue Protocol " + name + " \u2014 a procedural threat emerging from corrupted sectors.";
    b.Shape = data::ShapeType(shape);
    // Must run before weakness is moved into the boss below, since it reads the tower list.
    std::tie(b.Color, b.GlowColor) = rogueBossColors(weakness.WeakToTowers);
    b.Size = row.size;
    b.Health = row.health;
    b.Speed = row.speed;
    b.Armor = row.armor;
    // The rewards use the act itself, not the stat row, so they keep rising after act 2: act 3
    // pays 450 currency and 2000 score.
    b.CurrencyDrop = 150 + 100 * act;
    b.ScoreValue = 500 + 500 * act;
    b.SpawnCost = 100;
    b.IsBoss = true;
    b.BossName = name;
    b.Boss3DShaderID = std::string(model);
    b.SpawnMinionInterval = 3 + 2 * v;
    b.SpawnMinionTypes = std::move(minionTypes);
    b.SpawnMinionCount = minions;
    // This replaces the whole struct, so resistance, shield and phases have to be set after it or
    // they would be lost.
    b.BossWeakness = std::move(weakness);
    b.BossWeakness.DamageResistance = resistance;
    b.BossWeakness.ShieldType = shield.ShieldType;
    b.BossWeakness.ShieldDuration = shield.ShieldDuration;
    b.BossWeakness.ShieldCooldown = shield.ShieldCooldown;
    b.BossWeakness.PhaseThresholds = std::move(phases);
    return b;
}

data::EnemyDef GenerateArchetypeBoss(ArchetypeID archetype, int64_t runSeed) {
    const auto a = int64_t(archetype);
    // The table runs OVERTURE, ADAGIO, STACCATO, CRESCENDO, CACOPHONY.
    const finaleRow& f = kFinales[a >= 1 && a <= 4 ? size_t(a) : 0];
    data::EnemyDef b;
    char id[64];
    // Two bosses of the same archetype and run seed share this ID, as nothing else goes into it.
    std::snprintf(id, sizeof id, f.pattern, static_cast<long long>(runSeed));
    b.ID = id;
    b.Name = std::string(f.name);
    b.Description = std::string(f.description);
    b.Shape = data::ShapeType(f.shape);
    b.Color = f.color;
    b.GlowColor = f.glow;
    b.Size = f.size;
    b.Health = f.health;
    b.Speed = f.speed;
    b.Armor = f.armor;
    b.CurrencyDrop = 300;
    b.ScoreValue = 2000;
    b.SpawnCost = 100;
    b.IsBoss = true;
    b.BossName = b.Name;
    b.Boss3DShaderID = std::string(f.model);
    b.SpawnMinionInterval = f.minionInterval;
    b.SpawnMinionTypes.assign(f.minions.begin(), f.minions.end());
    b.SpawnMinionCount = f.minionCount;
    b.BossWeakness.WeakToTowers.assign(f.weakTo.begin(), f.weakTo.end());
    b.BossWeakness.WeakDamageMult = f.weakMult;
    b.BossWeakness.DamageResistance = f.resistance;
    b.BossWeakness.ShieldType = f.shield;
    // Both times are 0 in the rotating barrier rows; only the timed shields carry durations.
    b.BossWeakness.ShieldDuration = f.shieldUp;
    b.BossWeakness.ShieldCooldown = f.shieldDown;
    b.BossWeakness.PhaseThresholds = {0.66, 0.33};
    return b;
}

}  // namespace hw::rogue::encounter
