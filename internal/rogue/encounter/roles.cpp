/*
 * Bends a fight's generated waves towards the role of its path. applyPathRoleWaveShaping goes
 * through the waves in order and, for each, tightens the spawn timing, raises the counts of
 * favoured enemies and then adds groups that grow with the act and with the wave's place in the
 * fight. That order keeps the added groups out of the timing and count factors. The waves are
 * changed in place, and nothing is drawn at random.
 */
#include "internal/rogue/encounter/roles.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "internal/rogue/encounter/waves.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue::encounter {
namespace {

using namespace std::string_view_literals;

struct boost {
    std::string_view enemy;
    double factor;
};
constexpr std::array<boost, 6> kAirBoost = {{{"flying", 1.3}, {"harrier", 1.25}, {"mirage", 1.18},
                                             {"phantom", 1.14}, {"carrier", 1.12}, {"hive", 1.1}}};
constexpr std::array<boost, 5> kEliteBoost = {
    {{"tank", 1.12}, {"shielded", 1.14}, {"commander", 1.12}, {"warden", 1.12}, {"mender", 1.12}}};
constexpr std::array<boost, 3> kFloodBoost = {{{"basic", 1.1}, {"fast", 1.1}, {"swarm", 1.35}}};
constexpr std::array<boost, 5> kZizBoost = {
    {{"fast", 1.25}, {"tank", 1.18}, {"shielded", 1.15}, {"bulwark", 1.12}, {"bomber", 1.1}}};

constexpr std::array kAirTimed = {"hive"sv, "relay"sv, "bomber"sv, "flying"sv,
                                  "mirage"sv, "bulwark"sv, "carrier"sv, "harrier"sv};
constexpr std::array kEliteHeavy = {"tank"sv, "bulwark"sv, "shielded"sv};
constexpr std::array kEliteSupport = {"leech"sv, "mender"sv, "warden"sv, "commander"sv, "corruptor"sv};
constexpr std::array kFloodTimed = {"fast"sv, "hive"sv, "basic"sv, "swarm"sv, "carrier"sv, "spawner"sv};
constexpr std::array kZizTimed = {"fast"sv, "tank"sv, "bomber"sv, "bulwark"sv, "shielded"sv};

bool in(std::span<const std::string_view> set, std::string_view id) {
    return std::find(set.begin(), set.end(), id) != set.end();
}

// Adds c units of the enemy: into the wave's first group of it (the smaller
// delay and start kept) or as a new group at the end.
void inject(data::WaveDef& wave, std::string_view enemy, double count, double delay, double start) {
    // The fraction is dropped, so 4.9 adds 4 units and anything below 1 adds none.
    const auto c = int64_t(std::trunc(count));
    if (c <= 0) return;
    for (auto& g : wave.Spawns) {
        if (g.EnemyID != enemy) continue;
        g.Count += c;
        g.Delay = std::min(g.Delay, delay);
        g.StartAt = std::min(g.StartAt, start);
        return;
    }
    wave.Spawns.push_back({std::string(enemy), c, delay, start});
}

void boostCounts(data::WaveDef& wave, std::span<const boost> table) {
    for (auto& g : wave.Spawns) {
        for (const auto& b : table) {
            if (g.EnemyID != b.enemy || !(b.factor > 1)) continue;
            // Rounds to the nearest whole number, so small groups may not grow: with a factor of
            // 1.12, 4 tanks give 4.48 and stay at 4, while 5 give 5.6 and become 6.
            const auto n = int64_t(std::trunc(b.factor * double(g.Count) + 0.5));
            if (n > g.Count) g.Count = n;
        }
    }
}

void shapeAir(data::WaveDef& w, double a, double t) {
    std::string_view first;
    if (a >= 3) {
        first = t > 0.78 ? "hive" : t > 0.62 ? "bomber" : t > 0.45 ? "mirage" : "harrier";
    } else if (a >= 2) {
        first = t > 0.65 ? "bulwark" : t > 0.42 ? "relay" : "harrier";
    } else {
        first = t > 0.48 ? "harrier" : "flying";
    }
    // Example for act 1 and the last wave, t = 1, with no harriers yet: this adds 9+2+2 = 13
    // harriers at delay 0.34 and start 4.8. The next line adds 1+1+5 = 7 more to the same group,
    // which ends at 20 units, delay 0.28 and start 4.8.
    inject(w, first, 9 * t + 2 + 2 * a, 0.34, 1.4 + 3.4 * t);
    if (t >= 0.55) inject(w, "harrier", a + 1 + 5 * t, 0.28, 4 + 2 * t);
}

void shapeElite(data::WaveDef& w, double a, double t) {
    if (t >= 0.28) {
        // The conditions run from the highest act down, so a wave too early for its act's enemy
        // falls through to an earlier one: act 3 at t = 0.6 gets a warden, not a corruptor.
        std::string_view e = a >= 3 && t > 0.7    ? "corruptor"
                             : a >= 2 && t > 0.55 ? "warden"
                             : a >= 1 && t > 0.45 ? "leech"
                                                  : "tank";
        inject(w, e, a + 1 + 5 * t, 1.2, 4 + 2.6 * t);
    }
    if (t >= 0.58) {
        std::string_view e;
        if (a >= 3 && t > 0.72) {
            e = "corruptor";
        } else if (a >= 2) {
            e = t > 0.6 ? "mender" : "warden";
        } else {
            e = a >= 1 ? "leech" : "tank";
        }
        // From t = 0.58 this comes on top of the group above. When both choose the same enemy they
        // merge, and the shorter delay of 1.2 stays.
        inject(w, e, 0.5 * a + 1 + 3 * t, 1.8, 5 + 2 * t);
    }
}

void shapeFlood(data::WaveDef& w, double a, double t) {
    // The first of several waves has t = 0 and gets nothing added. A fight of one wave has t = 0.5
    // and gets both groups.
    if (t >= 0.12) inject(w, "swarm", 4 * a + 5 + 12 * t, 0.1, 1.2 + 1.8 * t);
    if (t >= 0.42) inject(w, "fast", 8 * t + 3 + 2 * a, 0.2, 3 + 1.5 * t);
}

void shapeZizidu(data::WaveDef& w, double a, double t) {
    if (t >= 0.1) inject(w, "fast", a + 2 + 6 * t, 0.22, 0.8 + 1.5 * t);
    if (t >= 0.18) {
        // At low t, and in act 0 up to 0.55, this is "fast" again, so the units join the group
        // added just above.
        std::string_view e = a >= 3 && t > 0.65   ? "bomber"
                             : a >= 2 && t > 0.55 ? "bulwark"
                             : a >= 1 && t > 0.4  ? "shielded"
                             : t > 0.55           ? "tank"
                                                  : "fast";
        inject(w, e, a + 2 + 6 * t, 0.42, 2.1 + 2.4 * t);
    }
}

}  // namespace

// Scales a group's delay and start, with limits. For delay 0.5 and start 4, the factors 0.82 and
// 0.62 give 0.41 and 2.48. The minimum is a true floor: a delay already below it is raised to it.
// A null group is ignored.
void compressSpawnTiming(data::WaveSpawn* group, double delayFactor, double startFactor, double minDelay) {
    if (!group) return;
    group->Delay = std::max(minDelay, group->Delay * delayFactor);
    group->StartAt = std::max(0.0, group->StartAt * startFactor);
}

void applyPathRoleTiming(data::WaveDef& wave, std::string_view role) {
    for (auto& g : wave.Spawns) {
        if (role == RoleAir) {
            if (in(kAirTimed, g.EnemyID)) compressSpawnTiming(&g, 0.82, 0.62, 0.16);
            else compressSpawnTiming(&g, 0.95, 0.9, 0.18);
        } else if (role == RoleElite) {
            // Unlike the other roles, elite has no general case: enemies in neither list keep
            // their timing.
            if (in(kEliteHeavy, g.EnemyID)) compressSpawnTiming(&g, 0.94, 0.82, 0.5);
            else if (in(kEliteSupport, g.EnemyID)) compressSpawnTiming(&g, 0.9, 0.72, 0.4);
        } else if (role == RoleFlood) {
            if (in(kFloodTimed, g.EnemyID)) compressSpawnTiming(&g, 0.84, 0.72, 0.08);
            else compressSpawnTiming(&g, 0.92, 0.82, 0.12);
        } else if (role == RoleZizidu) {
            if (in(kZizTimed, g.EnemyID)) compressSpawnTiming(&g, 0.86, 0.68, 0.18);
            else compressSpawnTiming(&g, 0.94, 0.8, 0.18);
        }
    }
}

void applyPathRoleWaveShaping(std::vector<data::WaveDef>& waves, int64_t act, std::string_view role) {
    // All comparisons below use this reduced role, not the one passed in.
    const std::string_view r = roleWithoutKind(role);
    if (r == RoleStandard) return;
    const size_t n = waves.size();
    const double a = double(act);
    for (size_t k = 0; k < n; k++) {
        // The wave's place in the fight from 0 to 1: five waves give 0, 0.25, 0.5, 0.75 and 1. A
        // single wave takes the middle, which also avoids dividing by zero.
        const double t = n < 2 ? 0.5 : double(k) / double(n - 1);
        data::WaveDef& w = waves[k];
        applyPathRoleTiming(w, r);
        if (r == RoleAir) {
            boostCounts(w, kAirBoost);
            shapeAir(w, a, t);
        } else if (r == RoleElite) {
            boostCounts(w, kEliteBoost);
            shapeElite(w, a, t);
        } else if (r == RoleFlood) {
            boostCounts(w, kFloodBoost);
            shapeFlood(w, a, t);
        } else {
            boostCounts(w, kZizBoost);
            shapeZizidu(w, a, t);
        }
    }
}

}  // namespace hw::rogue::encounter
