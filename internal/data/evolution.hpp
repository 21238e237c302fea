#pragma once

// The synergy evolution paths and their budget, for the loadout, saves and towers.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::data {

// One of the two upgrades of a synergy, equipped out of the evolution-point budget.
struct EvolutionPath {
    EvolutionPathID ID{};  // the synergy ID with "_a" or "_b"
    data::SynergyID SynergyID{};
    std::string PathLetter{};  // "A" or "B"
    std::string Name{};
    std::string Description{};
    int64_t Cost = 0;

    bool operator==(const EvolutionPath&) const = default;
};

using EvolutionPathTable = std::unordered_map<EvolutionPathID, const EvolutionPath*, IDHash, IDEqual>;

// The registry of the 100 paths; a walk has no defined order.
const EvolutionPathTable& EvolutionPaths();

// The path, or nullptr.
const EvolutionPath* GetEvolutionPath(std::string_view id);

// The paths of a synergy, A before B; empty for a synergy without paths.
std::vector<const EvolutionPath*> EvolutionPathsForSynergy(std::string_view synergy);

// Paths open once a synergy reaches its top level, 10.
bool IsEvolutionUnlocked(int64_t synergyLevel);

// The path the game recommends for a synergy, with a one-line reason.
struct EvolutionRecommendation {
    EvolutionPathID PathID{};
    std::string Reason{};

    bool operator==(const EvolutionRecommendation&) const = default;
};

using EvolutionRecommendationTable =
    std::unordered_map<SynergyID, EvolutionRecommendation, IDHash, IDEqual>;

// Fifty entries by synergy ID.
const EvolutionRecommendationTable& EvolutionRecommendations();

// The recommendation of a synergy, or nullptr.
const EvolutionRecommendation* GetEvolutionRecommendation(std::string_view synergy);

}  // namespace hw::data
