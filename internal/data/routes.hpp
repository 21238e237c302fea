#pragma once

#include <cstdint>
#include <vector>

#include "internal/data/levels.hpp"

namespace hw::data {

// The routes of a built-in layout (levels 1 to 15), in the order of Paths.
std::vector<EnemyPath> builtinRoutes(int64_t level);

}  // namespace hw::data
