#pragma once

// The build roster: which tower types the local player may build in the
// running encounter, in build-panel order.

#include <string>
#include <vector>

#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"

namespace hw::gameplay {

// Overwrites out with the roster. out keeps its storage; it is reserved for
// every tower type (+1) before filling, so play never grows it.
void getUnlockedTowers(inputRoom s, std::vector<std::string>& out);

}  // namespace hw::gameplay
