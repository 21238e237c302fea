#include "internal/rogue/directives.hpp"

#include <algorithm>
#include <array>
#include "internal/core/numconv.hpp"

namespace hw::rogue {

namespace {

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

const EliteDirective* FindEliteDirective(std::string_view id) {
    for (const auto& d : directives)
        if (d.ID == id) return &d;
    return nullptr;
}

EliteDirectiveInstance pickEliteDirective(data::RandomSource& rng, ArchetypeID archetype, int64_t act, double p) {
    const double a = double(clampAct(act));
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
    return {std::string(directives[i].ID), std::min(1.35, 1 + 0.08 * a + 0.1 * p)};
}

void AssignEliteDirectives(NodeMap* m, data::RandomSource* rng, ArchetypeID archetype) {
    if (!m || !rng) return;
    // The node table is kept in ascending ID order.
    for (const Node& n : m->AllNodes()) {
        if (n.Type != NodeType::ELITE) continue;
        m->Find(n.ID)->EliteDirective = pickEliteDirective(*rng, archetype, n.Act, n.Progress);
    }
}

int64_t EliteDirectiveRewardCredits(std::string_view id, int64_t act, double intensity) {
    const EliteDirective* d = FindEliteDirective(id);
    if (!d) return 0;
    double m = intensity > 0 ? intensity : 1;
    return RoundToInt((1 + 0.18 * double(clampAct(act))) * (m * double(d->BaseReward)));
}

}  // namespace hw::rogue
