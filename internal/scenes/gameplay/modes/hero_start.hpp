#pragma once

// The opening hero: which one the encounter starts with, its cost and
// currency, its set-up on the field, and the build roster after it.

#include <cstdint>
#include <string>

#include "internal/scenes/gameplay/handles/shell_steps.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay {

void loadSelectedHeroForLevel(shellStepRoom s);
std::string openingHeroTowerID(shellStepRoomView s);
std::string rogueOpeningHeroTowerID(shellStepRoomView s);
// The encounter's build cost of a tower type, as the build menu shows it.
int64_t modifiedTowerCost(shellStepRoomView s, const data::TowerDef* def);
void ensureOpeningHeroCurrency(shellStepRoom s);
void initializeHeroTower(shellStepRoom s, Tower* t);
void onHeroTowerDeployed(shellStepRoom s, Tower* t);
void refreshTowerRosterSelection(shellStepRoom s);

}  // namespace hw::gameplay
