/*
 * Builds the waves of endless mode from the wave number, the base wave b and a seed.
 * GenerateEndlessWaveInto computes a count for each table row, may tilt the counts towards one
 * faction, then writes the groups, the escorts and the boss into the caller's wave, reusing its
 * slots. GenerateEndlessWave wraps it: it creates and registers the boss when one is due and
 * reserves the space first. Counts, delays and start times all depend on the row's place in the
 * table.
 */
#include "internal/data/endless.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "internal/core/panic.hpp"
#include "internal/data/boss_protocols.hpp"
#include "internal/data/factions.hpp"
#include "internal/data/rng.hpp"
#include "internal/data/wave_gen.hpp"

namespace hw::data {

namespace {

struct standardGroup {
    std::string_view enemy;
    int64_t firstWave;
    double rate;    // count per wave up to the base
    double growth;  // growth factor past the base
    std::array<int64_t, 3> caps;  // E <= 10, E <= 25, beyond
    double start;
};

// Table order is the order of the groups in every wave.
constexpr std::array<standardGroup, 17> groups = {{
    {"basic", 1, 1.5, 4, {60, 100, 150}, 0},
    {"fast", 2, 1.2, 3.5, {50, 85, 120}, 2},
    {"swarm", 3, 2.5, 7, {120, 200, 300}, 4},
    {"tank", 4, 0.4, 1.5, {25, 45, 60}, 5},
    {"shielded", 5, 0.3, 1.2, {18, 35, 50}, 7},
    {"spawner", 4, 0.35, 1, {12, 25, 40}, 6},
    {"flying", 5, 0.25, 0.8, {15, 30, 50}, 8},
    {"harrier", 6, 0.16, 0.7, {10, 20, 40}, 7},
    {"carrier", 8, 0.1, 0.5, {4, 8, 15}, 9},
    {"relay", 9, 0.08, 0.35, {3, 6, 10}, 10},
    {"phantom", 10, 0.2, 0.8, {8, 15, 25}, 5},
    {"mirage", 12, 0.1, 0.45, {4, 8, 16}, 6},
    {"corruptor", 12, 0.08, 0.4, {3, 6, 10}, 7},
    {"leech", 11, 0.15, 0.6, {5, 10, 18}, 6},
    {"bulwark", 15, 0.06, 0.25, {2, 4, 8}, 10},
    {"bomber", 16, 0.06, 0.3, {2, 4, 8}, 11},
    {"hive", 15, 0.06, 0.25, {2, 3, 6}, 8},
}};

// Unit spacing by row: only the basic row (and fast and swarm, which follow
// it) is floored at 0.08; the other rows keep closing up as N grows.
double groupDelay(size_t row, double N) {
    // The floor takes effect from N = 10 on, where 0.8 / 10 = 0.08.
    const double P = std::max(0.8 / N, 0.08);
    // The cases are positions in the groups table, with the last row under default. Moving or
    // inserting a row there means renumbering here.
    switch (row) {
        case 0: return P;
        case 1: return 0.7 * P;
        case 2: return 0.4 * P;
        case 3: return 2 / N;
        case 4: return 1.5 / N;
        case 5: return 2 / N;
        case 6: return 1.2 / N;
        case 7: return 0.9 / N;
        case 8: return 2.5 / N;
        case 9: return 1.8 / N;
        case 10: return 0.8 / N;
        case 11: return 1 / N;
        case 12: return 2 / N;
        case 13: return 0.9 / N;
        case 14: return 2 / N;
        case 15: return 2 / N;
        default: return 2.5 / N;
    }
}

bool inFaction(const FactionDef& f, std::string_view enemy) {
    for (const auto& e : f.Primary)
        if (e == enemy) return true;
    for (const auto& e : f.Secondary)
        if (e == enemy) return true;
    return false;
}

// The lower bound keeps out wave 0, which also divides by 50.
bool isBossWave(int64_t w) { return w >= 50 && w % 50 == 0; }

}  // namespace

// Returns false, with the wave untouched, if the spawn list has too little capacity reserved or a
// boss wave comes without a boss. On other waves the boss argument is ignored.
bool GenerateEndlessWaveInto(WaveDef& wave, int64_t w, int64_t b, int64_t seed, const EnemyDef* boss) {
    auto& spawns = wave.Spawns;
    if (spawns.capacity() < EndlessWaveSpawnCapacity) return false;
    const bool bossWave = isBossWave(w);
    if (bossWave && boss == nullptr) return false;

    const int64_t E = w > b ? w - b : 0;
    // N grows by 0.15 per wave up to b and faster beyond it. With b = 21, wave 21 has 20 * 0.15 +
    // 1 = 4, and wave 31 has 4 + (0.5 + 0.25) * 10 = 11.5. Both formulas agree at w = b.
    const double N = w <= b ? static_cast<double>(w - 1) * 0.15 + 1
                            : (static_cast<double>(b - 1) * 0.15 + 1) +
                                  (0.05 * static_cast<double>(E) + 0.25) * static_cast<double>(E);
    const size_t tier = E <= 10 ? 0 : (E <= 25 ? 1 : 2);

    std::array<int64_t, groups.size()> counts{};
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& g = groups[i];
        const double O = static_cast<double>(w <= b ? w : b);
        double base = g.rate * O;
        // The basic row gets eight extra units, so wave 1 has 9 of them (9.5 cut off) instead of
        // 1.
        if (i == 0) base = 1.5 * O + 8;
        double v = base;
        if (w > b) {
            const double M = static_cast<double>(E);
            const double G = 0.08 * M + 1;
            // Example for basic with b = 20 and w = 30: the base is 38, G is 1.8, and 4 * 10 * 1.8
            // + 38 = 110, which the first cap cuts to 60.
            v = (g.growth * M) * G + base;
        }
        int64_t n = static_cast<int64_t>(v);
        if (n > g.caps[tier]) n = g.caps[tier];
        counts[i] = n;
    }

    if (!bossWave) {
        // The generator is seeded anew for each wave, so a wave doesn't depend on those before it.
        // The sum is unsigned because it may wrap, which would be undefined for signed numbers.
        auto rng = newSeededRNG(static_cast<int64_t>(static_cast<uint64_t>(seed) + 54321ULL * static_cast<uint64_t>(w)));
        // k is 3 or 4, so wave 12 always gets a faction, while wave 9 gets one only if k is 3.
        const int64_t k = rng.Intn(2) + 3;
        if (w % k == 0) {
            const FactionID f = 1 + rng.Intn(7);
            const auto& table = Factions();
            auto it = table.find(f);
            for (size_t i = 0; i < groups.size(); ++i) {
                bool member = it != table.end() && inFaction(it->second, groups[i].enemy);
                // This runs after the caps, so a capped 60 can become 84. Fractions are cut off: a
                // single unit outside the faction becomes 0 and its group is left out.
                counts[i] = static_cast<int64_t>(static_cast<double>(counts[i]) * (member ? 1.4 : 0.75));
            }
        }
    }

    // The slots' strings are reused: a heap buffer that once held a long
    // boss ID moves to whichever slot needs it and is never dropped.
    size_t n = 0;
    // Keeps the name of each written slot as a view, because the slot's own string may be swapped
    // away. The names must outlive this call.
    std::array<std::string_view, EndlessWaveSpawnCapacity> ids{};
    auto put = [&](std::string_view enemy, int64_t count, double delay, double start) {
        if (n == spawns.size()) spawns.emplace_back();
        std::string& id = spawns[n].EnemyID;
        if (id.capacity() < enemy.size()) {
            for (size_t j = 0; j < spawns.size(); ++j) {
                if (j == n || spawns[j].EnemyID.capacity() < enemy.size()) continue;
                id.swap(spawns[j].EnemyID);
                // The donor slot was already written and has just lost its text, so it is filled
                // again. Slots from n on need no repair: they are overwritten later or cut off.
                if (j < n) spawns[j].EnemyID.assign(ids[j]);
                break;
            }
        }
        id.assign(enemy);
        ids[n] = enemy;
        WaveSpawn& s = spawns[n];
        s.Count = count;
        s.Delay = delay;
        s.StartAt = start;
        ++n;
    };
    auto keepBuffers = [&] {
        // The resize below destroys the slots past n together with their buffers, so larger ones
        // are first swapped into slots that stay.
        for (size_t t = n; t < spawns.size(); ++t) {
            std::string& tail = spawns[t].EnemyID;
            for (size_t i = 0; i < n; ++i) {
                if (spawns[i].EnemyID.capacity() >= tail.capacity()) continue;
                tail.swap(spawns[i].EnemyID);
                spawns[i].EnemyID.assign(ids[i]);
                break;
            }
        }
    };

    for (size_t i = 0; i < groups.size(); ++i) {
        if (w >= groups[i].firstWave && counts[i] > 0) put(groups[i].enemy, counts[i], groupDelay(i, N), groups[i].start);
    }

    // Escorts lead with "shielded": they are laid out as on level 50.
    if (E >= 50) {
        emitSextetGroup(put, 9);
        emitSextetGroup(put, 13);
    } else if (E >= 25) {
        emitSextetGroup(put, 9);
    } else if (E >= 10) {
        const std::string_view ids[] = {"commander", "warden", "mender"};
        // Integer division makes the escorts grow in steps: E = 10 gives 2, 2, 2 and E = 24 gives
        // 4, 3, 3.
        const int64_t c[] = {E / 8 + 1, E / 10 + 1, E / 10 + 1};
        emitEscortGroup(put, 50, w, ids, c, 3, 9);
    } else if (w >= 5) {
        const std::string_view ids[] = {"commander", "commander"};
        const int64_t c[] = {1, 1};
        emitEscortGroup(put, 50, w, ids, c, 2, 9);
    }

    // The boss starts at 15, later than any row of the groups table, whose last start is 11.
    if (bossWave) put(boss->ID, 1, 0, 15);
    keepBuffers();
    spawns.resize(n);

    wave.Number = w;
    // Wave 100 with b = 50 pays 520, plus 15 * 50 = 750 for the waves past the base, plus 570 +
    // 250 * 2 = 1070 for the boss, 2340 in all.
    wave.BonusCurrency = 5 * w + 20;
    if (E > 0) wave.BonusCurrency += 15 * E;
    if (bossWave) wave.BonusCurrency += 570 + 250 * (w / 50);
    return true;
}

WaveDef GenerateEndlessWave(int64_t w, int64_t b, int64_t seed) {
    const EnemyDef* boss = nullptr;
    // Uses the record that the registry returns, so the ID in the wave belongs to the registered
    // enemy.
    if (isBossWave(w)) boss = RegisterGeneratedEnemy(std::make_shared<const EnemyDef>(GenerateRogueProtocol(w, seed)));
    WaveDef wave;
    // Must come before the call below, which refuses a list without this capacity.
    wave.Spawns.reserve(EndlessWaveSpawnCapacity);
    if (!GenerateEndlessWaveInto(wave, w, b, seed, boss))
        panicf("data: EndlessWaveSpawnCapacity is smaller than generator output");
    return wave;
}

}  // namespace hw::data
