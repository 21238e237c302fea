#pragma once

// The production versus kit on the scene's towers: every non-hero tower type
// carries all its alternate modes and its ultimate from the first placement.

#include <cstdint>
#include <optional>
#include <string_view>

#include "internal/scenes/gameplay/world/tower_fields.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"

namespace hw::gameplay {

struct Tower;
class towerKitRules;

// The loadout a versus placement of the type receives; none without a kit.
std::optional<towerEncounterLoadout> productionVersusTowerLoadout(std::string_view tower);
// A versus encounter's per-type loadouts: each type's kit, and none for a type
// without one, so the profile's own unlocks never reach a competitive tower.
void prepareProductionVersusTowerLoadouts(towerSideState& side);
// The kits as the simulation asks for them (placement, a finished mode change).
const towerKitRules& productionVersusTowerKitRules();
// Applies the kit's skills for mode m (0, or one of the kit's modes) and
// resets the tower's modes to the base mode and the kit's; false leaves the
// tower as it was.
bool applyProductionVersusTowerKit(Tower* t, TowerMode m);
// The state frame's small integers for a running mode change and ultimate.
uint8_t towerReconfigureRemainingPct(const Tower* t);
uint8_t towerUltDurationDeciseconds(const Tower* t);

}  // namespace hw::gameplay
