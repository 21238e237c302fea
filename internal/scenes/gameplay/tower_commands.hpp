#pragma once

// Tower commands of a single local player: the placement check, selling and
// sending the next wave early. Seats, co-op missions and roguelike relics add
// their rules when those modes exist.

#include <cstdint>

#include "internal/scenes/gameplay/entities.hpp"

namespace hw::gameplay {

class Scene;
struct World;

// Whether some route passes closer than distance to the point, or a core
// closer than 80 units (both strict).
bool isOnPath(const World& s, double x, double y, double distance);
// Whether the seat may put a tower at the point (price not considered).
bool canPlaceTowerForPlayer(World& s, uint8_t seat, double x, double y);
// The refund for selling the tower: base price and bought levels.
int64_t towerSellValue(const World& s, const Tower* t);
// Removes the tower and refunds it; a null tower is ignored.
void sellTower(Scene& s, Tower* t);
// Upgrades the tower one level when it may be upgraded and the currency
// covers the price; false, with nothing changed, otherwise.
bool upgradeTower(World& w, Tower* t);
// Pays the early bonus and starts the next wave when one may start.
bool sendNextWaveEarly(Scene& s);

}  // namespace hw::gameplay
