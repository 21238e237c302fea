#pragma once

// What anomalies and contracts share: a weighted table pick by act with the
// archetype's factors, and the walk over the map's nodes in act, row and
// column order. Internal to the package.

#include <array>
#include <cstdint>
#include <string_view>

#include "internal/data/random_source.hpp"
#include "internal/rogue/map.hpp"

namespace hw::rogue {

struct weightFactor {
    std::string_view ID;
    double Factor;
};
using archetypeFactors = std::array<weightFactor, 4>;  // unused slots have an empty ID

inline double factorOf(const archetypeFactors* f, std::string_view id) {
    if (f)
        for (const auto& e : *f)
            if (!e.ID.empty() && e.ID == id) return e.Factor;
    return 1;
}

// The index of the table entry picked for the act, or -1 (no draw) when no
// entry is eligible. Entries have ID, MinAct and BaseWeight; every entry of
// both tables admits combat, elite and boss nodes only.
template <class Def, size_t N>
int64_t pickFromTable(const std::array<Def, N>& table, data::RandomSource& rng, int64_t act, NodeType type,
                      const archetypeFactors* factors) {
    if (type != NodeType::COMBAT && type != NodeType::ELITE && type != NodeType::BOSS) return -1;
    std::array<double, N> w{};
    std::array<size_t, N> idx{};
    size_t n = 0;
    double sum = 0;
    for (size_t i = 0; i < N; ++i) {
        if (table[i].MinAct > act) continue;
        double weight = table[i].BaseWeight * factorOf(factors, table[i].ID);
        if (weight <= 0) continue;
        w[n] = weight;
        idx[n++] = i;
        sum += weight;
    }
    if (n == 0 || sum <= 0) return -1;
    return int64_t(idx[weightedIndex(w, n, sum, rng.Float64(), n - 1)]);
}

// Rolls a modifier onto the map's nodes: acts 0..3, their rows and each
// row's nodes in order; one float per node whose chance is above 0 and,
// below the chance, one pick appended to the node's list.
template <class Chance, class Pick, class List>
void rollOntoNodes(NodeMap& m, data::RandomSource& rng, Chance&& chanceOf, Pick&& pick, List Node::*list) {
    for (const auto& act : m.Acts)
        for (const auto& row : act.Rows)
            for (int64_t id : row) {
                Node* n = m.Find(id);
                if (!n) continue;
                double chance = chanceOf(*n);
                if (chance <= 0) continue;
                if (rng.Float64() < chance)
                    if (auto inst = pick(*n)) (n->*list).push_back(std::move(*inst));
            }
}

}  // namespace hw::rogue
