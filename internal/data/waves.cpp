/*
 * Supplies the wave plan of each campaign level and answers questions about it. Hand-written plans
 * sit in one map and generated plans in another, both in a single shared store. A lookup picks the
 * map by level number; a generated plan is built wave by wave on first request and then kept. Each
 * wave goes to the faction, archetype or early-level generator. initLevelWaveCache must run before
 * the hand-written levels are read, because until then their map is empty.
 */
#include "internal/data/waves.hpp"

#include <map>

#include "internal/data/bosses.hpp"
#include "internal/data/factions.hpp"
#include "internal/data/levels_startup.hpp"
#include "internal/data/wave_gen.hpp"

namespace hw::data {

namespace {

using Plan = std::vector<WaveDef>;

// Both maps hand out references to their plans. std::map nodes do not move, so adding one level
// leaves references to the others valid; clearing a map or assigning over a plan does not.
struct waveStore {
    std::map<int64_t, Plan> authored;
    std::map<int64_t, Plan> levelWaveCache;
};

// Built on the first call, so it is usable whatever the order of static initialisation. The maps
// have no lock.
waveStore& store() {
    static waveStore s;
    return s;
}

// Field order matches WaveSpawn, so a table row reads enemy, count, delay, start.
struct g {
    const char* id;
    int64_t count;
    double delay, start;
};

// The nested lists refer to temporaries that end with the statement holding the table, so a value
// of this type must not be stored.
struct w {
    int64_t bonus;
    std::initializer_list<g> groups;
};

// Copies the table into owned waves. Numbers come from row position, so inserting a row renumbers
// all the waves after it.
Plan plan(std::initializer_list<w> waves) {
    Plan p;
    int64_t n = 0;
    for (const auto& wv : waves) {
        WaveDef d;
        d.Number = ++n;
        d.BonusCurrency = wv.bonus;
        for (const auto& gr : wv.groups) d.Spawns.push_back(WaveSpawn{gr.id, gr.count, gr.delay, gr.start});
        p.push_back(std::move(d));
    }
    return p;
}

// Drops the fraction toward zero. The value must be finite and fit in int64_t, as the cast is
// undefined otherwise.
int64_t trunc64(double v) { return static_cast<int64_t>(v); }

bool levelHasEarlyFlyingPressure(int64_t level) { return level == 9 || level == 12; }

// Levels 9 to 15: the basic roster grows through the level, bosses mark the
// fifth waves from level 12 and the last wave.
std::vector<WaveSpawn> earlyWave(int64_t L, int64_t n, int64_t c, double x) {
    // Progress through the level: 0 on the first wave, 1 on the last. It needs c of at least 2,
    // which generatedWaveCount guarantees for levels 9 to 75.
    const double r = static_cast<double>(n - 1) / static_cast<double>(c - 1);
    // Level progress over the whole generated range: 0 at level 9, 1 at level 75, so at most about
    // 0.09 here.
    const double v = static_cast<double>(L - 9) / 66.0;
    // Shared group size before the per-enemy factors. The first wave of level 9 has x = 0.6, which
    // gives 5 * 0.6 + 8 = 11.
    const int64_t base = trunc64(5 * x + 8);
    const double B = static_cast<double>(base);
    std::vector<WaveSpawn> out;
    // Counts are truncated, and a group that comes to less than one unit is left out rather than
    // rounded up to one.
    auto add = [&](const char* id, double count, double delay, double start) {
        int64_t k = trunc64(count);
        if (k > 0) out.push_back(WaveSpawn{id, k, delay, start});
    };
    // Basics thin out late: level 9 has 18 waves, so r reaches 0.8 at wave 15, and after wave 14
    // only wave 16 still has them. The delays shrink as x grows but stay positive, since x is
    // below 2 up to level 15.
    if (r < 0.8 || n % 3 == 1) add("basic", B * (1.2 - 0.5 * r), 0.6 - 0.05 * x, 0);
    // From level 12 even the first wave can have fast enemies; at level 9 they wait until wave 3.
    if (r > 0.1 || L >= 12) add("fast", (0.4 * v + 0.8) * ((0.6 * r + 0.5) * B), 0.4 - 0.03 * x, 3 * r + 2);
    // A mid-level group only: with the 18 waves of level 9 it covers waves 5 to 16.
    if (r > 0.2 && r < 0.9) add("swarm", (B + B) * (0.5 + r), 0.15 - 0.01 * x, 2 * r + 4);
    // Wave 7 of level 9 has r = 6/17 and a base of 12, so the count is about 1.28 and one tank
    // enters.
    if (r > 0.3) add("tank", (0.5 + r) * ((0.25 * B) * (0.5 + v)), 1.5 - 0.1 * x, 4 * r + 5);
    if (r > 0.4) add("shielded", ((0.2 * B) * v) * (0.5 + r), 1.2 - 0.08 * x, 3 * r + 6);
    if (levelHasEarlyFlyingPressure(L) && r > 0.25)
        add("flying", (0.4 + r) * ((0.2 + v) * (0.3 * B)), 0.8 - 0.05 * x, 5 * r + 3);
    // Tested before the fifth-wave rule, so a last wave whose number is a multiple of five cannot
    // get two bosses.
    if (n == c) {
        const double start = 10 + 0.3 * static_cast<double>(c);
        if (L == 15) {
            out.push_back(WaveSpawn{GetBossForLevel(L).first, 1, 0, start});
        } else {
            // With a count of 1 the delay has no effect, as unit 0 enters at the start time
            // itself.
            out.push_back(WaveSpawn{"boss", 1, 3, start});
        }
    } else if (n % 5 == 0 && L >= 12) {
        out.push_back(WaveSpawn{"boss", 1, 0, 12 + 5 * r});
    }
    // Guarantees that the returned wave has at least one group.
    if (out.empty()) out.push_back(WaveSpawn{"basic", base, 0.5, 0});
    return out;
}

}  // namespace

// Division is integral, so level 55 gives 3 + 25 = 28 and level 20 gives 1 + 20 = 21. The tests
// run from special to general: level 75 is also a multiple of 15 and would get 30 without the
// first line. Levels that are not multiples of five get 16 to 19.
int64_t generatedWaveCount(int64_t L) {
    if (L == 75) return 35;
    if (L % 15 == 0 || L == 55 || L == 65) return L / 15 + 25;
    if (L % 5 == 0) return L / 15 + 20;
    return (7 * L) % 5 + 15;
}

// A non-zero faction takes the wave at whatever level, ahead of the level split. Waves without one
// use archetypes from level 16 and the early roster below that.
std::vector<WaveSpawn> generateWaveSpawns(int64_t L, int64_t n, int64_t c, double x) {
    if (FactionID f = FactionForWave(L, n, c); f != 0) return generateFactionWave(f, L, n, c, x);
    if (L >= 16) return generateArchetypeWave(L, n, c, x);
    return earlyWave(L, n, c, x);
}

// The plan is stored only once complete, so an exception midway leaves no partial entry. Callers
// get a reference into the cache, valid until the cache is cleared.
const std::vector<WaveDef>& generateLevelWaves(int64_t L) {
    auto& cache = store().levelWaveCache;
    if (auto it = cache.find(L); it != cache.end()) return it->second;
    const int64_t c = generatedWaveCount(L);
    Plan p;
    p.reserve(static_cast<size_t>(c));
    for (int64_t i = 0; i < c; ++i) {
        const int64_t n = i + 1;
        // Difficulty is a level factor, 1 at level 9 plus 0.06 per level, times a ramp from 0.6 on
        // the first wave to 1.4 on the last.
        const double x = ((static_cast<double>(L - 9) * 0.06) + 1) *
                         (static_cast<double>(i) / static_cast<double>(c - 1) * 0.8 + 0.6);
        WaveDef d;
        d.Number = n;
        d.Spawns = generateWaveSpawns(L, n, c, x);
        // The first wave of level 9 pays 15 * 0.6 + 20 + 3 = 32.
        d.BonusCurrency = trunc64((15 * x + 20) + 3 * static_cast<double>(n));
        p.push_back(std::move(d));
    }
    return cache.emplace(L, std::move(p)).first->second;
}

// The range test comes first, so an authored entry for levels 9 to 75 would be ignored. If even
// level 1 is absent, the static empty list gives callers a valid reference and TotalWaves returns
// 0.
const std::vector<WaveDef>& GetLevelWaves(int64_t level) {
    const auto& a = store().authored;
    if (level >= 9 && level <= 75) return generateLevelWaves(level);
    if (auto it = a.find(level); it != a.end()) return it->second;
    if (auto it = a.find(1); it != a.end()) return it->second;
    static const std::vector<WaveDef> none;
    return none;
}

int64_t TotalWaves(int64_t level) { return static_cast<int64_t>(GetLevelWaves(level).size()); }

// Order follows the position of groups in each wave's list, not their start times. The linear
// search keeps that order and suits the short list of distinct enemies.
std::vector<EnemyID> GetLevelEnemyTypes(int64_t level) {
    std::vector<EnemyID> out;
    for (const auto& wv : GetLevelWaves(level)) {
        for (const auto& s : wv.Spawns) {
            bool seen = false;
            for (const auto& e : out) seen = seen || e == s.EnemyID;
            if (!seen) out.push_back(s.EnemyID);
        }
    }
    return out;
}

namespace {

// Each row is a bonus followed by its groups. Assignment replaces a level's old plan, so running
// this again does not add waves twice.
void initAuthoredWaves() {
    auto& a = store().authored;
    a[1] = plan({
        {15, {{"basic", 3, 1.5, 0}}},
        {20, {{"basic", 4, 1.3, 0}}},
        {25, {{"basic", 5, 1.2, 0}}},
        {30, {{"basic", 6, 1.1, 0}}},
        {35, {{"basic", 8, 1, 0}}},
        {40, {{"basic", 9, 0.95, 0}}},
        {45, {{"basic", 10, 0.9, 0}}},
        {50, {{"basic", 12, 0.85, 0}}},
    });
    // In wave 2, worth 30, eight basics enter at 0 to 7 seconds and three fast enemies at 4, 4.7
    // and 5.4, so groups may overlap.
    a[2] = plan({
        {25, {{"basic", 10, 0.9, 0}}},
        {30, {{"basic", 8, 1, 0}, {"fast", 3, 0.7, 4}}},
        {35, {{"fast", 6, 0.6, 0}, {"basic", 6, 0.9, 3}}},
        {40, {{"basic", 12, 0.7, 0}, {"fast", 5, 0.5, 5}}},
        {45, {{"fast", 10, 0.5, 0}, {"basic", 8, 0.8, 3}}},
        {50, {{"basic", 14, 0.6, 0}, {"fast", 8, 0.45, 4}}},
        {50, {{"fast", 12, 0.4, 0}, {"basic", 10, 0.7, 4}}},
        {55, {{"basic", 16, 0.55, 0}, {"fast", 10, 0.4, 5}}},
        {60, {{"fast", 15, 0.35, 0}, {"basic", 12, 0.6, 4}}},
    });
    a[3] = plan({
        {30, {{"basic", 12, 0.8, 0}}},
        {35, {{"fast", 8, 0.5, 0}, {"basic", 6, 0.8, 3}}},
        {40, {{"basic", 8, 0.7, 0}, {"swarm", 12, 0.35, 4}}},
        {45, {{"swarm", 20, 0.3, 0}, {"fast", 6, 0.5, 5}}},
        {50, {{"fast", 10, 0.45, 0}, {"basic", 10, 0.6, 3}}},
        {55, {{"swarm", 25, 0.25, 0}, {"basic", 8, 0.7, 5}}},
        {55, {{"fast", 12, 0.4, 0}, {"swarm", 20, 0.28, 4}}},
        {60, {{"swarm", 30, 0.22, 0}, {"basic", 12, 0.6, 5}}},
        {70, {{"basic", 16, 0.5, 0}, {"fast", 12, 0.38, 4}, {"swarm", 18, 0.28, 8}}},
        {75, {{"swarm", 35, 0.2, 0}, {"fast", 14, 0.35, 5}}},
    });
    a[4] = plan({
        {35, {{"basic", 12, 0.7, 0}, {"fast", 6, 0.5, 4}}},
        {40, {{"swarm", 20, 0.3, 0}, {"basic", 8, 0.7, 5}}},
        {45, {{"fast", 10, 0.45, 0}, {"tank", 2, 3, 4}}},
        {50, {{"tank", 3, 2.5, 0}, {"swarm", 18, 0.28, 5}}},
        {55, {{"basic", 15, 0.5, 0}, {"tank", 3, 2, 4}}},
        {60, {{"fast", 12, 0.4, 0}, {"tank", 4, 2, 3}, {"swarm", 15, 0.3, 8}}},
        {75, {{"tank", 5, 1.8, 0}, {"basic", 12, 0.6, 5}, {"fast", 10, 0.4, 10}}},
        {85, {{"swarm", 30, 0.22, 0}, {"tank", 5, 1.5, 6}}},
        {80, {{"fast", 16, 0.35, 0}, {"tank", 4, 1.8, 5}, {"basic", 14, 0.55, 10}}},
        {85, {{"tank", 6, 1.5, 0}, {"swarm", 28, 0.22, 4}}},
        {85, {{"basic", 18, 0.45, 0}, {"tank", 5, 1.6, 5}, {"fast", 14, 0.35, 10}}},
        {95, {{"tank", 7, 1.4, 0}, {"swarm", 35, 0.2, 5}}},
    });
    // Wave 12 lists shielded twice. The groups stay separate: seven from 0 seconds, then three
    // from 10.
    a[5] = plan({
        {40, {{"basic", 15, 0.6, 0}, {"fast", 8, 0.5, 5}}},
        {45, {{"swarm", 22, 0.28, 0}, {"tank", 3, 2, 5}}},
        {50, {{"fast", 12, 0.4, 0}, {"shielded", 2, 2.5, 4}}},
        {55, {{"shielded", 3, 2, 0}, {"basic", 12, 0.6, 4}}},
        {60, {{"tank", 4, 1.8, 0}, {"shielded", 3, 2, 4}, {"swarm", 18, 0.3, 8}}},
        {65, {{"fast", 15, 0.35, 0}, {"shielded", 4, 1.8, 4}}},
        {75, {{"shielded", 5, 1.5, 0}, {"tank", 4, 1.8, 5}, {"basic", 15, 0.5, 10}}},
        {90, {{"swarm", 30, 0.22, 0}, {"shielded", 5, 1.5, 6}, {"fast", 12, 0.4, 12}}},
        {100, {{"tank", 6, 1.5, 0}, {"shielded", 6, 1.4, 5}, {"basic", 18, 0.45, 10}}},
        {95, {{"fast", 18, 0.32, 0}, {"shielded", 5, 1.4, 5}, {"tank", 5, 1.6, 10}}},
        {100, {{"basic", 20, 0.4, 0}, {"swarm", 25, 0.24, 5}, {"shielded", 4, 1.5, 8}}},
        {110, {{"shielded", 7, 1.3, 0}, {"tank", 6, 1.4, 5}, {"shielded", 3, 1.8, 10}}},
        {110, {{"swarm", 35, 0.2, 0}, {"shielded", 6, 1.3, 6}, {"fast", 16, 0.35, 12}}},
    });
    a[6] = plan({
        {45, {{"basic", 18, 0.5, 0}, {"fast", 10, 0.45, 5}}},
        {50, {{"tank", 4, 1.8, 0}, {"shielded", 4, 1.6, 4}}},
        {55, {{"swarm", 25, 0.25, 0}, {"spawner", 1, 0, 5}}},
        {60, {{"spawner", 2, 3, 0}, {"fast", 15, 0.4, 4}}},
        {70, {{"shielded", 5, 1.5, 0}, {"spawner", 2, 2.5, 4}, {"tank", 4, 1.8, 8}}},
        {75, {{"spawner", 3, 2, 0}, {"basic", 18, 0.45, 4}}},
        {80, {{"fast", 20, 0.35, 0}, {"spawner", 3, 2, 5}, {"swarm", 20, 0.25, 10}}},
        {90, {{"tank", 6, 1.5, 0}, {"shielded", 6, 1.4, 5}, {"spawner", 3, 1.8, 10}}},
        {100, {{"spawner", 4, 1.6, 0}, {"fast", 18, 0.35, 5}, {"tank", 5, 1.6, 10}}},
        {120, {{"shielded", 8, 1.2, 0}, {"spawner", 4, 1.5, 5}, {"swarm", 30, 0.2, 10}}},
        {110, {{"basic", 22, 0.4, 0}, {"shielded", 5, 1.5, 5}, {"spawner", 4, 1.5, 8}}},
        {120, {{"tank", 7, 1.3, 0}, {"spawner", 5, 1.4, 5}, {"shielded", 6, 1.3, 8}}},
        {120, {{"fast", 22, 0.3, 0}, {"shielded", 6, 1.4, 6}, {"spawner", 4, 1.5, 10}}},
        {130, {{"spawner", 5, 1.4, 0}, {"swarm", 35, 0.2, 5}, {"tank", 6, 1.4, 10}}},
    });
    // Wave 12 has two bosses, at 15 and 19 seconds. A delay of 0 appears only on groups of one.
    a[7] = plan({
        {50, {{"fast", 18, 0.4, 0}, {"basic", 12, 0.5, 4}}},
        {55, {{"spawner", 3, 2, 0}, {"shielded", 4, 1.6, 4}}},
        {60, {{"swarm", 35, 0.2, 0}, {"tank", 5, 1.6, 5}}},
        {65, {{"basic", 20, 0.4, 0}, {"spawner", 3, 1.8, 5}}},
        {85, {{"shielded", 6, 1.4, 0}, {"fast", 15, 0.35, 4}, {"boss", 1, 0, 12}}},
        {80, {{"tank", 6, 1.4, 0}, {"spawner", 4, 1.6, 5}, {"swarm", 25, 0.22, 10}}},
        {75, {{"fast", 22, 0.32, 0}, {"shielded", 6, 1.3, 5}}},
        {90, {{"spawner", 4, 1.5, 0}, {"basic", 22, 0.38, 5}, {"tank", 5, 1.6, 12}}},
        {95, {{"swarm", 40, 0.18, 0}, {"shielded", 7, 1.2, 6}}},
        {110, {{"tank", 7, 1.3, 0}, {"spawner", 5, 1.4, 5}, {"boss", 1, 0, 14}}},
        {100, {{"basic", 28, 0.32, 0}, {"fast", 20, 0.3, 5}, {"shielded", 6, 1.3, 12}}},
        {150, {{"spawner", 5, 1.3, 0}, {"tank", 7, 1.2, 5}, {"boss", 2, 4, 15}}},
        {130, {{"fast", 24, 0.3, 0}, {"spawner", 4, 1.5, 5}, {"tank", 6, 1.4, 10}}},
        {130, {{"tank", 8, 1.2, 0}, {"shielded", 7, 1.2, 5}, {"spawner", 5, 1.3, 10}}},
        {130, {{"shielded", 8, 1.1, 0}, {"spawner", 5, 1.3, 5}, {"boss", 1, 0, 12}}},
        {170, {{"swarm", 45, 0.16, 0}, {"tank", 8, 1.1, 5}, {"boss", 2, 3.5, 15}}},
    });
    a[8] = plan({
        {55, {{"basic", 20, 0.4, 0}, {"spawner", 3, 2, 5}}},
        {60, {{"tank", 6, 1.4, 0}, {"shielded", 5, 1.4, 4}}},
        {70, {{"fast", 20, 0.35, 0}, {"flying", 3, 2.5, 5}}},
        {75, {{"flying", 4, 2, 0}, {"swarm", 30, 0.22, 4}}},
        {95, {{"spawner", 4, 1.6, 0}, {"flying", 4, 2, 4}, {"boss", 1, 0, 12}}},
        {85, {{"shielded", 8, 1.2, 0}, {"flying", 5, 1.8, 5}}},
        {95, {{"tank", 8, 1.2, 0}, {"spawner", 5, 1.4, 5}, {"flying", 4, 2, 10}}},
        {90, {{"basic", 30, 0.3, 0}, {"flying", 6, 1.6, 6}}},
        {105, {{"swarm", 45, 0.16, 0}, {"flying", 5, 1.8, 5}, {"shielded", 6, 1.3, 10}}},
        {140, {{"spawner", 6, 1.2, 0}, {"flying", 6, 1.5, 5}, {"boss", 2, 3.5, 14}}},
        {130, {{"fast", 28, 0.28, 0}, {"tank", 8, 1.1, 5}, {"flying", 6, 1.5, 10}}},
        {140, {{"shielded", 10, 1, 0}, {"spawner", 6, 1.2, 4}, {"flying", 8, 1.2, 10}}},
        {140, {{"tank", 8, 1.1, 0}, {"shielded", 6, 1.3, 5}, {"flying", 8, 1.2, 8}}},
        {160, {{"flying", 10, 1, 0}, {"spawner", 5, 1.4, 5}, {"boss", 2, 3, 10}}},
        {150, {{"swarm", 50, 0.15, 0}, {"shielded", 8, 1.1, 5}, {"spawner", 6, 1.2, 10}}},
        {150, {{"tank", 9, 1, 0}, {"flying", 8, 1.2, 4}, {"shielded", 6, 1.2, 8}}},
        {170, {{"flying", 10, 1, 0}, {"spawner", 6, 1.2, 5}, {"boss", 2, 3, 10}}},
        {200, {{"basic", 35, 0.25, 0}, {"spawner", 7, 1.1, 5}, {"flying", 8, 1.2, 10}, {"boss", 2, 3, 18}}},
    });
}

}  // namespace

// The authored plans are static tables; they are filled with the empty cache.
void initLevelWaveCache() {
    // Frees every generated plan, so references taken earlier from generateLevelWaves must not be
    // used after this call.
    store().levelWaveCache.clear();
    initAuthoredWaves();
}

}  // namespace hw::data
