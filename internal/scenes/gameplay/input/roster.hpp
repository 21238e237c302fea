#pragma once

// The build roster: which tower types the local player may build in the
// running encounter, in build-panel order.

#include <string>
#include <vector>

#include "internal/scenes/gameplay/handles/input_room.hpp"

namespace hw::gameplay {

// An optional view of the save manager: the profile's unlocked towers and
// whether it has met flying enemies. A save manager without it leaves the
// roster to the fixed starting pair.
class unlockedTowerReader {
public:
    virtual ~unlockedTowerReader() = default;
    // Fills out (cleared first, storage reused) with the unlocked tower types.
    virtual void GetUnlockedTowersInto(std::vector<std::string>& out) = 0;
    virtual bool HasSeenFlyingEnemies() = 0;
};

// Overwrites out with the roster. out keeps its storage; it is reserved for
// every tower type (+1) before filling, so play never grows it.
void getUnlockedTowers(inputRoom s, std::vector<std::string>& out);

}  // namespace hw::gameplay
