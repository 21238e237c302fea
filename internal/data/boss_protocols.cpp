/*
 * Builds a boss record from a wave number and a seed by drawing its features in a fixed order from
 * one seeded generator. GenerateRogueProtocol creates that generator and hands it by reference to
 * the weakness and look helpers, so their draws belong to the same sequence as its own. The first
 * weak tower drawn then selects the colours, while size, health, speed, armour and rewards grow by
 * formula with each 50 waves. Adding, removing or reordering a draw changes the bosses that
 * existing seeds produce.
 */
#include "internal/data/boss_protocols.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "internal/core/format.hpp"

namespace hw::data {

namespace {

// Both name lists hold 30 entries, which gives them the same type and lets one reference bind to
// either. The name draw below uses the literal 30, so a change of length must be made in both
// lists and there.
constexpr std::array<std::string_view, 30> firstNames = {
    "ZEUS",     "HADES",    "POSEIDON", "ARES",     "APOLLO",   "HERMES",     "ATHENA",   "ARTEMIS",
    "HEPHAESTUS", "DIONYSUS", "CHRONOS", "TYPHON",  "HYPERION", "PROMETHEUS", "ATLAS",    "CERBERUS",
    "MEDUSA",   "HYDRA",    "CHIMERA",  "MINOTAUR", "ICARUS",   "ORPHEUS",    "PERSEUS",  "ACHILLES",
    "HERCULES", "KRATOS",   "THANATOS", "NEMESIS",  "EREBUS",   "NYX",
};

constexpr std::array<std::string_view, 30> secondNames = {
    "ODIN",   "THOR",   "LOKI",     "FREYA",  "HEIMDALL", "TYR",    "BALDUR",  "FENRIR", "JORMUNGANDR", "SURTR",
    "YMIR",   "SKADI",  "BRAGI",    "FRIGG",  "HEL",      "RAGNAR", "SIGURD",  "VALKYRIE", "HUGINN",    "MUNINN",
    "SLEIPNIR", "NIDHOGG", "FAFNIR", "GARM",  "MIMIR",    "VIDAR",  "VALI",    "FORSETI", "AEGIR",      "RAN",
};

// Eleven characters, matching the literal bound of the suffix draw.
constexpr std::string_view suffixChars = "0123456789X";

// Each entry also has a row in getProtocolColors; a tower added here without one gets the fallback
// colours there.
constexpr std::array<std::string_view, 12> weaknessCandidates = {
    "pulse", "beam", "rapid", "splash", "slowing", "poison", "sniper", "missile", "tesla", "gravity", "nexus",
    "disruptor",
};

constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }

}  // namespace

// Draws in the order count, shuffle, factor. A draw below 30 out of 100 gives two weak towers,
// otherwise there is one.
BossWeakness generateRandomWeakness(seededRNG& rng) {
    int count = rng.Intn(100) < 30 ? 2 : 1;
    // The candidates are constant, so a local copy is shuffled. Taking its first entries yields
    // distinct towers without checking for repeats.
    std::array<std::string_view, 12> pool = weaknessCandidates;
    rng.Shuffle(static_cast<int64_t>(pool.size()), [&](int64_t i, int64_t j) { std::swap(pool[i], pool[j]); });
    BossWeakness w;
    // Tenths from 0 to 9 give a factor of 1.5 to 2.4; a draw of 7 gives 2.2.
    w.WeakDamageMult = 1.5 + static_cast<double>(rng.Intn(10)) / 10;
    for (int i = 0; i < count; ++i) w.WeakToTowers.emplace_back(pool[i]);
    return w;
}

// Only the first entry counts: {"beam", "tesla"} gets the beam colours. An empty list or a tower
// without a row falls through to the violet pair at the end.
std::pair<Color, Color> getProtocolColors(const std::vector<TowerID>& weakTo) {
    struct Row {
        std::string_view tower;
        Color body, glow;
    };
    static constexpr Row rows[] = {
        {"pulse", rgb(255, 80, 60), rgb(255, 120, 100)},    {"beam", rgb(60, 200, 100), rgb(100, 230, 140)},
        {"rapid", rgb(160, 60, 220), rgb(190, 100, 250)},   {"splash", rgb(60, 120, 255), rgb(100, 160, 255)},
        {"slowing", rgb(255, 140, 50), rgb(255, 180, 100)}, {"poison", rgb(255, 80, 180), rgb(255, 130, 210)},
        {"sniper", rgb(50, 200, 180), rgb(100, 230, 210)},  {"missile", rgb(255, 200, 50), rgb(255, 220, 100)},
        {"tesla", rgb(255, 160, 40), rgb(255, 190, 80)},    {"gravity", rgb(255, 230, 50), rgb(255, 240, 100)},
        {"nexus", rgb(255, 60, 80), rgb(255, 100, 120)},    {"disruptor", rgb(50, 220, 230), rgb(100, 240, 250)},
    };
    if (!weakTo.empty()) {
        for (const Row& r : rows) {
            if (r.tower == weakTo.front()) return {r.body, r.glow};
        }
    }
    return {rgb(180, 50, 220), rgb(210, 100, 250)};
}

// The shape decides the look in 60 of 100 cases; otherwise one of the five is drawn evenly. A
// hexagon therefore gets boss_titanx with a chance of 0.6 + 0.4 / 5 = 0.68. A shape without a case
// also takes the even draw.
std::string pickBoss3DShader(ShapeType shape, seededRNG& rng) {
    if (rng.Intn(100) < 60) {
        switch (shape) {
            case ShapeType::Pentagon: return "boss_nexusprime";
            case ShapeType::Hexagon: return "boss_titanx";
            case ShapeType::Heptagon: return "boss_omegacore";
            case ShapeType::Star: return "boss_helix7";
            case ShapeType::Circle: return "boss_voidkeeper";
            default: break;
        }
    }
    // The same five IDs as in the switch; the bound of the draw must follow the length of this
    // list.
    static constexpr std::string_view looks[] = {"boss_helix7", "boss_titanx", "boss_nexusprime",
                                                 "boss_voidkeeper", "boss_omegacore"};
    return std::string(looks[rng.Intn(5)]);
}

EnemyDef GenerateRogueProtocol(int64_t wave, int64_t seed) {
    // The product is formed in unsigned arithmetic, where overflow wraps instead of being
    // undefined. Wave 100 with seed 7 gives 1234507.
    seededRNG rng = newSeededRNG(static_cast<int64_t>(static_cast<uint64_t>(wave) * 12345u +
                                                      static_cast<uint64_t>(seed)));
    // Integer division makes a tier: wave 50 gives 1, wave 149 gives 2, wave 200 gives 4, and
    // waves below 50 give 0.
    const int64_t t = wave / 50;
    const double u = static_cast<double>(t);

    // Name.
    const auto& names = rng.Intn(2) == 1 ? secondNames : firstNames;
    std::string_view entry = names[rng.Intn(30)];
    char suffix = suffixChars[rng.Intn(11)];
    std::string name = Sprintf("%s-%c", entry, suffix);

    BossWeakness w = generateRandomWeakness(rng);

    // Shield.
    int64_t shieldRoll = rng.Intn(100);
    if (shieldRoll < 30) {
        w.ShieldType = BossShieldType::None;
    } else if (shieldRoll < 65) {
        w.ShieldType = BossShieldType::Timed;
        w.ShieldDuration = 2 + static_cast<double>(rng.Intn(30)) / 10;
        w.ShieldCooldown = 3 + static_cast<double>(rng.Intn(40)) / 10;
    } else {
        w.ShieldType = BossShieldType::RotatingBarrier;
    }

    // Ranges from 0.20 to 0.60, the span that the placeholder's description in bosses.cpp tells
    // the player.
    w.DamageResistance = 0.2 + static_cast<double>(rng.Intn(41)) / 100;

    // Phases.
    if (t >= 2 && rng.Intn(100) < 50) w.PhaseThresholds = {0.5};
    if (t >= 4 && rng.Intn(100) < 60) w.PhaseThresholds = {0.66, 0.33};

    // Minions.
    double minionInterval = 0;
    int64_t minionCount = 0;
    std::vector<EnemyID> minionTypes;
    if (rng.Intn(100) < 70) {
        minionInterval = 3 + static_cast<double>(rng.Intn(30)) / 10;
        // At wave 100 the tier is 2, so the count is 5 to 9.
        minionCount = t + 3 + rng.Intn(5);
        std::vector<std::string_view> pool = {"basic", "fast", "swarm", "tank", "shielded"};
        if (t >= 2) pool.insert(pool.end(), {"spawner", "carrier"});
        if (t >= 3) pool.insert(pool.end(), {"flying", "phantom", "leech"});
        // Two to four kinds are taken. The smallest pool has five entries, so the limit guards the
        // loop below only if the pool is ever shortened.
        size_t k = std::min(static_cast<size_t>(rng.Intn(3) + 2), pool.size());
        rng.Shuffle(static_cast<int64_t>(pool.size()), [&](int64_t i, int64_t j) { std::swap(pool[i], pool[j]); });
        for (size_t i = 0; i < k; ++i) minionTypes.emplace_back(pool[i]);
    }

    static constexpr ShapeType shapes[] = {ShapeType::Star, ShapeType::Hexagon, ShapeType::Pentagon,
                                           ShapeType::Circle, ShapeType::Heptagon};
    ShapeType shape = shapes[rng.Intn(5)];
    // This is the last use of the generator, so the one or two draws it takes shift nothing else.
    std::string look = pickBoss3DShader(shape, rng);
    auto [body, glow] = getProtocolColors(w.WeakToTowers);

    EnemyDef d;
    // Wave and seed together form the ID, so bosses of different waves under one seed do not share
    // one.
    d.ID = Sprintf("rogue_%d_%d", wave, seed);
    d.Name = name;
    d.Description = Sprintf(
        "Rogue Protocol %s \u2014 a legacy authority layer the colony never documented, woken by the zizidu. ARIA "
        "has no file on it. Its abilities are its own.",
        name);
    d.Shape = shape;
    d.Color = body;
    d.GlowColor = glow;
    // The cap takes hold at tier 9, where 45 + 27 would be 72; tier 8 still gives 69. Health,
    // speed and armour have no cap: tier 2 has 26000, 29 and 14.
    d.Size = std::min(45 + 3 * u, 70.0);
    d.Health = (1 + 0.8 * u) * 10000;
    d.Speed = 25 + 2 * u;
    d.Armor = 8 + 3 * u;
    d.CurrencyDrop = 500 + 250 * t;
    d.ScoreValue = 1000 + 500 * t;
    d.SpawnCost = 100;
    d.IsBoss = true;
    d.BossName = name;
    d.Boss3DShaderID = std::move(look);
    d.SpawnMinionInterval = minionInterval;
    d.SpawnMinionTypes = std::move(minionTypes);
    d.SpawnMinionCount = minionCount;
    d.BossWeakness = std::move(w);
    return d;
}

}  // namespace hw::data
