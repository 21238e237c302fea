/*
 * Picks an elite directive for elite map nodes, prices its credit reward, and bends the
 * encounter's waves to suit it. A small constant table holds the directives. The picker stores
 * only an ID and an intensity on the node, and the reward and wave code work from that ID again
 * later. Random numbers are used only while directives are assigned; rewards and wave changes
 * follow entirely from their arguments.
 */
#include "internal/rogue/directives.hpp"

#include <algorithm>
#include <array>
#include "internal/core/numconv.hpp"

namespace hw::rogue {

namespace {

// Row order matters: pickEliteDirective uses its weight index directly as an index into this
// table, so rows and weights must be reordered together. IDs are also compared as literals in
// ReshapeEliteDirectiveWaves.
constexpr std::array<EliteDirective, 4> directives{{
    {"bulwark_escort", "Bulwark Escort", "BULWARK",
     "Heavy escorts and shielding support arrive in later waves. Rewards extra credits on victory.", 1, 34},
    {"pursuit_vector", "Pursuit Vector", "PURSUIT",
     "Fast and aerial threats cut into the lane early. Rewards extra credits on victory.", 1, 38},
    {"command_stack", "Command Stack", "COMMAND",
     "Commander, warden, and mender support units reinforce the back half of the fight.", 2, 44},
    {"overload_gate", "Overload Gate", "OVERLOAD",
     "Late waves spike with disruptive enemies. This is the highest-reward elite directive.", 2, 56},
}};

}  // namespace

// The pointer refers to the constant table, so callers may keep it and must not free it.
const EliteDirective* FindEliteDirective(std::string_view id) {
    for (const auto& d : directives)
        if (d.ID == id) return &d;
    return nullptr;
}

EliteDirectiveInstance pickEliteDirective(data::RandomSource& rng, ArchetypeID archetype, int64_t act, double p) {
    const double a = double(clampAct(act));
    // One weight per table row, in table order. Only the last grows with act and progress. For
    // OVERTURE at act 0 and progress 0 the weights become 1, 1.35, 0.85 and 0.65, summing to 3.85,
    // so pursuit_vector has about a 35% share.
    std::array<double, 4> w = {1.0, 1.0, 0.85, 0.45 + 0.55 * p + 0.12 * a};
    switch (archetype) {
        case ArchetypeID::OVERTURE: w[1] += 0.35, w[3] += 0.2; break;
        case ArchetypeID::ADAGIO: w[0] += 0.45, w[2] = 1.05; break;
        case ArchetypeID::STACCATO: w[1] += 0.45; break;
        case ArchetypeID::CRESCENDO: w[2] = 1.2; break;
        case ArchetypeID::CACOPHONY: w[3] += 0.65; break;
    }
    double sum = w[0] + w[1] + w[2] + w[3];
    size_t i = weightedIndex(w, w.size(), sum, rng.Float64(), 0);
    // Act 2 at progress 0.5 gives 1 + 0.16 + 0.05 = 1.21; the result never exceeds 1.35.
    return {std::string(directives[i].ID), std::min(1.35, 1 + 0.08 * a + 0.1 * p)};
}

void AssignEliteDirectives(NodeMap* m, data::RandomSource* rng, ArchetypeID archetype) {
    if (!m || !rng) return;
    // The node table is kept in ascending ID order.
    for (const Node& n : m->AllNodes()) {
        if (n.Type != NodeType::ELITE) continue;
        // Each elite node takes one Float64 draw and other nodes take none, so the visiting order
        // decides which draw a node gets. The loop variable is const, so the write goes through
        // Find.
        m->Find(n.ID)->EliteDirective = pickEliteDirective(*rng, archetype, n.Act, n.Progress);
    }
}

int64_t EliteDirectiveRewardCredits(std::string_view id, int64_t act, double intensity) {
    const EliteDirective* d = FindEliteDirective(id);
    if (!d) return 0;
    // An intensity of zero or less counts as 1. For bulwark_escort at act 1 and intensity 1.08 the
    // reward is 1.18 × 1.08 × 34 = 43.33, rounded to 43.
    double m = intensity > 0 ? intensity : 1;
    return RoundToInt((1 + 0.18 * double(clampAct(act))) * (m * double(d->BaseReward)));
}

namespace {

struct groupScale {
    std::string_view enemy;
    double factor;
};

// The first group of the enemy takes the count, the shorter delay and the
// earlier start; otherwise a new group is appended.
void addGroup(data::WaveDef& w, std::string_view enemy, int64_t count, double delay, double start) {
    for (auto& g : w.Spawns)
        if (g.EnemyID == enemy) {
            g.Count += count;
            // Merging can only tighten the timing: a group with delay 0.5 and start 1 keeps both
            // when 1.2 and 4 are passed in.
            g.Delay = std::min(g.Delay, delay);
            g.StartAt = std::min(g.StartAt, start);
            return;
        }
    w.Spawns.push_back({std::string(enemy), count, delay, start});
}

void scaleGroups(data::WaveDef& w, std::initializer_list<groupScale> scales) {
    // The max keeps a group from ever losing enemies through scaling.
    for (auto& g : w.Spawns)
        for (const auto& s : scales)
            if (g.EnemyID == s.enemy) g.Count = std::max(g.Count, ClampToInt(double(g.Count) * s.factor + 0.5));
}

}  // namespace

void ReshapeEliteDirectiveWaves(std::vector<data::WaveDef>& waves, int64_t A, const EliteDirectiveInstance* d) {
    if (!d || waves.empty()) return;
    const double a = double(clampAct(A));
    const size_t n = waves.size();
    for (size_t i = 0; i < n; ++i) {
        data::WaveDef& w = waves[i];
        // Position of the wave from 0 (first) to 1 (last). A lone wave counts as the middle, which
        // avoids dividing by zero and lies past every start position below.
        const double b = n == 1 ? 0.5 : double(i) / double(n - 1);
        if (b < 0.18) continue;
        // At b = 0.5, act 1 and intensity 1.1 this is (1 + 1.5 + 0.8) × 1.1 = 3.63, so 4 enemies.
        const int64_t k = std::max<int64_t>(1, RoundToInt((1 + 3 * b + 0.8 * a) * d->Intensity));
        if (d->ID == "bulwark_escort") {
            // Scaling comes before addGroup so that the newly added enemies are not multiplied as
            // well.
            scaleGroups(w, {{"tank", 1.1}, {"shielded", 1.18}, {"bulwark", 1.16}});
            std::string_view e = A >= 2 && b > 0.62 ? "bulwark" : (b > 0.45 ? "shielded" : "tank");
            addGroup(w, e, k, 1.2, 4 + 4 * b);
        } else if (d->ID == "pursuit_vector") {
            scaleGroups(w, {{"fast", 1.16}, {"flying", 1.12}, {"harrier", 1.18}, {"mirage", 1.12}});
            // Tests run from the highest act down and the first match wins, so a late act still
            // gets the easier enemies in its earlier waves.
            std::string_view e = A >= 3 && b > 0.65   ? "bomber"
                                 : A >= 2 && b > 0.48 ? "mirage"
                                 : A >= 1 && b > 0.38 ? "harrier"
                                                      : "fast";
            addGroup(w, e, k + 1, 0.34, 2 + 3 * b);
        } else if (d->ID == "command_stack") {
            if (b < 0.34) continue;
            std::string_view e = A >= 2 && b > 0.62 ? "warden" : (b > 0.5 ? "commander" : "mender");
            addGroup(w, e, k, 1.6, 5 + 3 * b);
        } else if (d->ID == "overload_gate") {
            if (b < 0.45) continue;
            // At act 0 this is always the commander; from act 1 the commander covers only
            // positions up to 0.48.
            std::string_view e = A >= 3 && b > 0.72   ? "corruptor"
                                 : A >= 2 && b > 0.58 ? "bomber"
                                 : A < 1 || b <= 0.48 ? "commander"
                                                      : "relay";
            addGroup(w, e, k, 1.4, 5.5 + 4 * b);
        }
    }
}

}  // namespace hw::rogue
