#pragma once

// What a node's fight will be like, from the same tables as the real
// generation but without drawing: the expected difficulty, the range of wave
// counts and the names of the enemies that can appear.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/rogue/types.hpp"

namespace hw::rogue::encounter {

// The battlefield's difficulty multiplier with its random draw at its mean.
double EstimateDifficultyForPathRole(int64_t act, NodeType kind, std::string_view role, double progress);

// "%d-%d waves", the ascension's extra waves not included.
std::string EstimateWaveCountForPathRole(int64_t act, NodeType kind, std::string_view role);

// The display names of the act's enemies for the role, in pool order;
// enemies the content does not define are skipped.
std::vector<std::string> GetActEnemyNamesForPathRole(int64_t act, std::string_view role);

}  // namespace hw::rogue::encounter
