#pragma once

// The routes of the built-in layouts, for the level table.

#include <cstdint>
#include <vector>

#include "internal/data/levels.hpp"

namespace hw::data {

// The routes of a built-in layout (levels 1 to 15), in the order of Paths.
std::vector<EnemyPath> builtinRoutes(int64_t level);

}  // namespace hw::data
