#pragma once

// Contracts: optional handicaps offered on fight nodes, paid in credits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/data/random_source.hpp"
#include "internal/rogue/map.hpp"

namespace hw::rogue {

struct Contract {
    std::string_view ID, Name, ShortLabel, Description;
    int64_t MinAct;
    double BaseWeight;
    double IntensityLow, IntensityHigh;  // at act 0 and act 3
    int64_t RewardBase, RewardPerAct;
};

const Contract* FindContract(std::string_view id);

void AssignContracts(NodeMap* m, data::RandomSource* rng, ArchetypeID archetype);
std::optional<ContractInstance> pickContract(data::RandomSource& rng, int64_t act, NodeType type,
                                             ArchetypeID archetype);
std::string ContractDetail(std::string_view id, int64_t rewardCredits, double intensity);

}  // namespace hw::rogue
