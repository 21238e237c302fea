#pragma once

// Elite directives: the plan every elite node of the map carries, with its
// heat bonus and its credit reward.

#include <cstdint>
#include <string_view>

#include <vector>

#include "internal/data/random_source.hpp"
#include "internal/data/waves.hpp"
#include "internal/rogue/map.hpp"

namespace hw::rogue {

struct EliteDirective {
    std::string_view ID, Name, ShortLabel, Description;
    int64_t HeatBonus = 0;
    int64_t BaseReward = 0;
};

// The directive of an ID, or null for an ID that names none.
const EliteDirective* FindEliteDirective(std::string_view id);

// Gives every ELITE node, in ascending ID order, a directive; other nodes
// are untouched.
void AssignEliteDirectives(NodeMap* m, data::RandomSource* rng, ArchetypeID archetype);
EliteDirectiveInstance pickEliteDirective(data::RandomSource& rng, ArchetypeID archetype, int64_t act, double progress);

// (1 + 0.18 × act) × intensity × base reward, rounded; 0 for an unknown ID.
int64_t EliteDirectiveRewardCredits(std::string_view id, int64_t act, double intensity);

// Reshapes an elite encounter's waves for its directive in place: from the
// wave position each directive starts at, existing groups are scaled and a
// group of the directive's enemy is added or merged in. The encounter
// generator then limits the waves to the act's enemies. Nothing happens
// without a directive or waves.
void ReshapeEliteDirectiveWaves(std::vector<data::WaveDef>& waves, int64_t act,
                                const EliteDirectiveInstance* directive);

}  // namespace hw::rogue
