/*
 * Places encounter contracts on the nodes of a map and describes them to the player.
 * AssignContracts rolls each node's chance from its type and act, and pickContract then chooses a
 * table entry, weighted by archetype, and works out its intensity and reward. Both steps draw from
 * the same source, so changing the number or order of draws changes the maps a seed produces.
 */
#include "internal/rogue/contracts.hpp"

#include <algorithm>
#include <array>

#include "internal/core/format.hpp"
#include "internal/core/numconv.hpp"
#include "internal/rogue/node_mods.hpp"

namespace hw::rogue {

namespace {

constexpr std::array<Contract, 4> contracts{{
    {"overclocked_swarm", "Overclocked Swarm", "OVERCLOCK", "Enemies move faster for the encounter.", 0, 1.0, 0.08,
     0.22, 35, 18},
    {"hardened_shell", "Hardened Shell", "HARDENED", "Enemies gain more health for the encounter.", 0, 1.0, 0.12, 0.3,
     40, 20},
    {"null_uplink", "Null Uplink", "NULL LINK", "ARIA ability cooldowns are longer for the encounter.", 1, 0.85, 0.15,
     0.35, 50, 22},
    {"narrow_band", "Narrow Band", "NARROW", "Tower range is reduced for the encounter.", 1, 0.75, 0.08, 0.17, 55, 24},
}};

// Rows are in the order of the archetype numbers, which pickContract uses as the index. The {}
// entries fill slots a row does not need.
constexpr std::array<archetypeFactors, 5> factors{{
    {{{"hardened_shell", 1.25}, {"overclocked_swarm", 1.15}, {"null_uplink", 0.75}, {}}},
    {{{"overclocked_swarm", 0.75}, {"narrow_band", 0.85}, {"null_uplink", 1.2}, {}}},
    {{{"overclocked_swarm", 1.35}, {"hardened_shell", 0.85}, {}, {}}},
    {{{"hardened_shell", 1.3}, {"narrow_band", 1.1}, {}, {}}},
    {{{"overclocked_swarm", 1.25}, {"null_uplink", 1.15}, {"narrow_band", 0.75}, {}}},
}};

double contractChance(const Node& n) {
    static constexpr double combat[4] = {0.42, 0.50, 0.58, 0.66};
    switch (n.Type) {
        case NodeType::COMBAT: return combat[clampAct(n.Act)];
        case NodeType::ELITE: return 0.8;
        case NodeType::BOSS: return n.Act <= 0 ? 0.55 : 1;
        default: return 0;
    }
}

}  // namespace

// Returns a pointer into the constant table, valid for the whole program, or null for an unknown
// ID.
const Contract* FindContract(std::string_view id) {
    for (const auto& c : contracts)
        if (c.ID == id) return &c;
    return nullptr;
}

std::optional<ContractInstance> pickContract(data::RandomSource& rng, int64_t act, NodeType type,
                                             ArchetypeID archetype) {
    // An archetype outside the table gets null, so no row is read out of bounds.
    const archetypeFactors* f =
        int64_t(archetype) >= 0 && int64_t(archetype) < archetypeCount ? &factors[size_t(archetype)] : nullptr;
    int64_t i = pickFromTable(contracts, rng, act, type, f);
    if (i < 0) return std::nullopt;
    const Contract& d = contracts[size_t(i)];
    // The act as passed in, unclamped; the products are cut to whole credits.
    int64_t reward = d.RewardBase + act * d.RewardPerAct;
    if (type == NodeType::ELITE) reward = ClampToInt(double(reward) * 1.35);
    if (type == NodeType::BOSS) reward = ClampToInt(double(reward) * 1.8);
    double a = double(clampAct(act));
    // For narrow_band on an act 2 boss, the reward is 55 + 2 * 24 = 103, times 1.8 = 185.4, cut to
    // 185. The intensity is 0.08 + (2 / 3) * 0.09 = 0.14.
    return ContractInstance{std::string(d.ID), d.IntensityLow + (a / 3) * (d.IntensityHigh - d.IntensityLow), reward};
}

void AssignContracts(NodeMap* m, data::RandomSource* rng, ArchetypeID archetype) {
    if (!m || !rng) return;
    rollOntoNodes(
        *m, *rng, contractChance, [&](const Node& n) { return pickContract(*rng, n.Act, n.Type, archetype); },
        &Node::Contracts);
}

// The limits apply to the text only: narrow_band at 0.14 reads 14%, and at 0.9 it reads 75%.
std::string ContractDetail(std::string_view id, int64_t, double x) {
    if (id == "narrow_band") return Sprintf("Tower range is reduced by %.0f%%.", 100 * std::clamp(x, 0.0, 0.75));
    if (id == "null_uplink") return Sprintf("ARIA cooldowns are +%.0f%% longer.", 100 * std::clamp(x, 0.0, 2.0));
    if (id == "hardened_shell") return Sprintf("Enemies gain +%.0f%% health.", 100 * std::clamp(x, 0.0, 2.0));
    if (id == "overclocked_swarm") return Sprintf("Enemies move +%.0f%% faster.", 100 * std::clamp(x, 0.0, 1.5));
    if (const Contract* c = FindContract(id)) return std::string(c->Description);
    return "Unknown contract.";
}

}  // namespace hw::rogue
