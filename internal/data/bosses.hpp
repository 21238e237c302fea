#pragma once

// The campaign and maze bosses and the boss of each campaign level.

#include <string_view>
#include <utility>

#include "internal/data/enemies.hpp"

namespace hw::data {

// The seven campaign bosses and the two maze bosses. Each record is the same
// shared record that the enemy table holds under its ID.
const EnemyTable& BossDefs();
const EnemyTable& MazeBossDefs();

// The named boss of a campaign level and true, or an empty ID and false.
std::pair<EnemyID, bool> GetBossForLevel(int64_t level);

}  // namespace hw::data
