/*
 * Builds the enemy groups and bonus of a wave, either from formulas per range of wave numbers for
 * scripted waves or from a table with growth and caps for endless ones. Both send their groups
 * through slotWriter, which overwrites the slots of the list it is given and needs finish() at the
 * end to drop leftover slots. Scripted waves start from an empty list, while endless waves can
 * reuse one list again and again, and that is where the care for text buffers pays off.
 */
#include "internal/maze/waves.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "internal/core/panic.hpp"
#include "internal/maze/maps.hpp"

namespace hw::maze {

namespace {

// Cuts toward zero, so 1.6 becomes 1 and -2.5 becomes -2. The value must fit an int64_t.
int64_t trunc(double v) { return int64_t(v); }

// Writes groups into a wave's slots in order. Texts are assigned in place and
// a long identifier borrows a spare slot's buffer, and the buffers of slots
// dropped at the end move into the live ones, so storage that has held every
// identifier once never allocates again.
struct slotWriter {
    std::vector<data::WaveSpawn>& spawns;
    size_t n = 0;
    // Views of the identifiers written so far, which finish() needs to write a text again after a
    // swap. The identifiers must outlive the writer; those used here are literals.
    std::array<std::string_view, MazeEndlessWaveSpawnCapacity> ids{};

    void put(std::string_view id, int64_t count, double delay, double startAt) {
        if (n == spawns.size()) spawns.emplace_back();
        std::string& text = spawns[n].EnemyID;
        // Only later slots are searched, because the earlier ones already hold texts of this wave.
        for (size_t j = n + 1; j < spawns.size() && text.capacity() < id.size(); ++j)
            if (spawns[j].EnemyID.capacity() >= id.size()) text.swap(spawns[j].EnemyID);
        text.assign(id);
        if (n < ids.size()) ids[n] = id;
        data::WaveSpawn& s = spawns[n++];
        s.Count = count;
        s.Delay = delay;
        s.StartAt = startAt;
    }
    void finish() {
        // Each dropped slot gives its buffer to the first live slot with a smaller one. The swap
        // leaves the old text in the live slot, so its identifier is assigned again.
        for (size_t t = n; t < spawns.size(); ++t) {
            for (size_t i = 0; i < n && i < ids.size(); ++i) {
                if (spawns[i].EnemyID.capacity() >= spawns[t].EnemyID.capacity()) continue;
                spawns[t].EnemyID.swap(spawns[i].EnemyID);
                spawns[i].EnemyID.assign(ids[i]);
                break;
            }
        }
        spawns.resize(n);
    }
};

struct endlessGroup {
    std::string_view id;
    // c2 scales with the scripted part and the difficulty, c1 with the waves beyond it. caps holds
    // one limit per tier, and firstWave is compared with the wave number itself.
    double c2, c1;
    std::array<int64_t, 3> caps;
    int64_t firstWave;
    double delay, startAt;
};

// "basic" adds 8 to its base term; the three elites take their counts from the table of steps.
constexpr endlessGroup endlessGroups[] = {
    {"basic", 1.5, 3.0, {60, 100, 150}, 0, 0.5, 0},
    {"fast", 1.0, 2.5, {50, 85, 120}, 2, 0.4, 2},
    {"swarm", 2.0, 5.0, {100, 180, 280}, 3, 0.3, 4},
    {"tank", 0.3, 1.2, {25, 40, 55}, 4, 1.2, 5},
    {"spawner", 0.2, 0.7, {10, 20, 35}, 4, 2.0, 6},
    {"shielded", 0.25, 0.9, {18, 30, 45}, 5, 1.0, 7},
    {"flying", 0.2, 0.6, {12, 25, 45}, 5, 1.2, 8},
    {"harrier", 0.12, 0.5, {8, 16, 30}, 6, 0.9, 7},
    {"carrier", 0.08, 0.35, {3, 6, 12}, 8, 2.5, 9},
    {"relay", 0.06, 0.25, {2, 5, 8}, 9, 1.8, 10},
    {"phantom", 0.15, 0.6, {8, 15, 25}, 10, 1.3, 5},
    {"leech", 0.1, 0.45, {5, 8, 15}, 11, 0.9, 6},
    {"mirage", 0.08, 0.35, {4, 8, 14}, 12, 1.0, 6},
    {"corruptor", 0.06, 0.3, {3, 5, 8}, 12, 2.0, 7},
    {"bulwark", 0.05, 0.2, {2, 4, 6}, 15, 2.0, 10},
    {"hive", 0.05, 0.2, {2, 3, 5}, 15, 2.5, 8},
    {"bomber", 0.05, 0.22, {2, 4, 6}, 16, 2.0, 11},
    {"commander", 0, 0, {2, 4, 6}, 0, 3.0, 9},
    {"warden", 0, 0, {2, 3, 5}, 0, 3.5, 9},
    {"mender", 0, 0, {2, 3, 5}, 0, 0, 10},
};
// Index of "commander". Rows before it use the formula, and the three from it on are filled by
// position, so this must move along when rows are added or reordered.
constexpr size_t firstElite = 17;

void putTunnelbore(slotWriter& out) { out.put("boss_tunnelbore", 1, 0, 12); }
void putGridshatter(slotWriter& out) { out.put("boss_gridshatter", 1, 0, 14); }

}  // namespace

data::WaveDef buildMazeWave(int64_t w, int64_t t, double d) {
    data::WaveDef wave;
    wave.Number = w;
    // For wave 1 of 10 at difficulty 0.8 this is 1.6, cut to 1, plus 15 = 16. t must not be 0.
    int64_t bonus = trunc(((double(w) / double(t)) * 20) * d) + 15;
    const int64_t base = trunc((1.5 * double(w)) * d);
    // Size of the wave: in each range below the regular groups add up to f, unless the minimum for
    // "basic" takes effect. Menders, spawners and bosses come on top.
    const int64_t f = base + 5;
    slotWriter out{wave.Spawns};
    if (w <= 2) {
        out.put("basic", f, 1.0, 0);
    } else if (w <= 5) {
        const int64_t g = f / 3;
        out.put("basic", f - g, 0.9, 0);
        out.put("fast", g, 0.6, 2);
    } else if (w <= 10) {
        const int64_t q = f / 4;
        // Wave 10 at difficulty 0.8 has base 12, f 17 and q 4: 10 basic, 4 fast and 3 tank, 17 in
        // all.
        out.put("basic", base - q - w / 4 + 4, 0.8, 0);
        out.put("fast", q, 0.5, 1);
        out.put("tank", w / 4 + 1, 1.5, 3);
    } else if (w <= 15) {
        const int64_t q = f / 4, h = w / 5, l = w / 6;
        // At low difficulty the other groups can use up the base, so at least 3 remain here.
        out.put("basic", std::max<int64_t>(base + 2 - q - h - l, 3), 0.7, 0);
        out.put("fast", q, 0.5, 1);
        out.put("tank", h + 2, 1.3, 2);
        out.put("shielded", l + 1, 1.2, 4);
    } else if (w <= 20) {
        const int64_t q = f / 4, h = w / 5;
        out.put("basic", std::max<int64_t>(base - q - h - 4, 3), 0.6, 0);
        out.put("fast", q, 0.4, 1);
        out.put("tank", h + 2, 1.2, 2);
        out.put("shielded", 4, 1.1, 3);
        out.put("phantom", 3, 1.5, 5);
        if (w % 3 == 0) out.put("mender", 1, 0, 6);
    } else {
        const int64_t g = f / 3, h = w / 5, l = w / 6, s7 = w / 7, e = w / 8;
        out.put("basic", std::max<int64_t>(base - (g + h + l + s7 + e + 4), 5), 0.5, 0);
        out.put("fast", g, 0.35, 1);
        out.put("tank", h + 3, 1.0, 2);
        out.put("shielded", l + 2, 1.0, 3);
        out.put("phantom", s7 + 2, 1.3, 4);
        out.put("swarm", e + 2, 0.4, 6);
        if (w % 4 == 0) out.put("mender", 1, 0, 7);
        if (w == t) out.put("spawner", 3, 2.0, 8);
        // One condition for both cases, so a map of 25 waves gets this boss once in its last wave.
        // The bonus belongs to the same if through the comma.
        if (w == 25 || w == t) putTunnelbore(out), bonus += 150;
        if (w == t || (w >= 30 && w % 10 == 0)) putGridshatter(out), bonus += 175;
    }
    out.finish();
    wave.BonusCurrency = bonus;
    return wave;
}

std::vector<data::WaveDef> GetMazeWaves(int64_t mapID) {
    std::vector<data::WaveDef> out;
    const MazeMapDef* m = MazeMapByID(mapID);
    if (m == nullptr) return out;
    for (int64_t n = 1; n <= m->Waves; ++n) out.push_back(buildMazeWave(n, m->Waves, m->Difficulty));
    return out;
}

bool GenerateMazeEndlessWaveInto(data::WaveDef& wave, int64_t w, int64_t s, double d) {
    // Tested before the first write, so a refused wave keeps its content.
    if (wave.Spawns.capacity() < MazeEndlessWaveSpawnCapacity) return false;
    const int64_t m = w > s ? w - s : 0;
    // Growth applies on top of m: 50 waves past the scripted ones give G = 4, so "basic" gains 3 *
    // 50 * 4 = 600 before its cap.
    const double G = 1 + (0.06 * double(m));
    const size_t tier = m <= 10 ? 0 : m <= 25 ? 1 : 2;

    std::array<int64_t, std::size(endlessGroups)> counts{};
    for (size_t i = 0; i < firstElite; ++i) {
        const endlessGroup& g = endlessGroups[i];
        double raw;
        if (i == 0) {
            // Wave 11 after 10 at difficulty 0.8: 12 + 8 + 3 * 1.06 = 23.18, so 23.
            raw = w > s ? ((1.5 * double(s)) * d + 8) + (3 * double(m)) * G : (1.5 * double(w)) * d + 8;
        } else {
            raw = w > s ? (g.c2 * double(s)) * d + (g.c1 * double(m)) * G : (g.c2 * double(w)) * d;
        }
        // Only the upper side is limited. A negative difficulty can give a negative count, which
        // the test before put() filters out.
        counts[i] = std::min(trunc(raw), g.caps[tier]);
    }
    int64_t commander, warden, mender;
    if (m >= 10) {
        commander = m / 8 + 1;
        warden = mender = m / 10 + 1;
    } else if (m < 5 && w < s - 2) {
        commander = warden = 0;
        // From two waves before the end of the script to nine past it. With s = 10, waves 8 to 12
        // bring a commander and a mender, and waves 13 to 19 a commander and a warden.
        mender = (w >= 6 && w % 4 == 0) ? 1 : 0;
    } else {
        commander = 1;
        warden = m >= 3 ? 1 : 0;
        mender = m < 3 ? 1 : 0;
    }
    counts[firstElite] = std::min(commander, endlessGroups[firstElite].caps[tier]);
    counts[firstElite + 1] = std::min(warden, endlessGroups[firstElite + 1].caps[tier]);
    counts[firstElite + 2] = std::min(mender, endlessGroups[firstElite + 2].caps[tier]);

    slotWriter out{wave.Spawns};
    for (size_t i = 0; i < std::size(endlessGroups); ++i) {
        const endlessGroup& g = endlessGroups[i];
        if (w >= g.firstWave && counts[i] > 0) out.put(g.id, counts[i], g.delay, g.startAt);
    }
    int64_t bonus = trunc(2.5 * double(w)) + 15 + 10 * m;
    // This boss needs an odd wave number and the next two need even ones, so at most two bosses
    // join the 20 table groups.
    if (w >= 15 && w % 10 == 5) putTunnelbore(out), bonus += 150;
    if (w >= 20 && w % 8 == 4) putGridshatter(out), bonus += 175;
    if (w >= 50 && w % 50 == 0) out.put("rogue_protocol", 1, 0, 15), bonus += (w / 50) * 250 + 500;
    out.finish();
    wave.Number = w;
    wave.BonusCurrency = bonus;
    return true;
}

data::WaveDef GenerateMazeEndlessWave(int64_t w, int64_t s, double d) {
    data::WaveDef wave;
    wave.Spawns.reserve(MazeEndlessWaveSpawnCapacity);
    // The reserve above meets the one condition for a refusal; the panic catches the two drifting
    // apart.
    if (!GenerateMazeEndlessWaveInto(wave, w, s, d))
        panicf("maze: MazeEndlessWaveSpawnCapacity is smaller than generator output");
    return wave;
}

}  // namespace hw::maze
