#pragma once

// Tower commands of a single local player: the placement check, selling and
// sending the next wave early. Seats, co-op missions and roguelike relics add
// their rules when those modes exist.

#include <cstdint>
#include <span>

#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/world/state.hpp"

namespace hw::gameplay {

class Scene;
struct World;

// Whether some route passes closer than distance to the point, or a core
// closer than 80 units (both strict).
bool isOnPath(const World& s, double x, double y, double distance);
// Whether the seat may put a tower at the point (price not considered).
bool canPlaceTowerForPlayer(const World& s, uint8_t seat, double x, double y);
// Versus only: the seat already owns as many towers as the rules allow it
// (a seat past 1 has none to build).
bool versusSeatTowerCapReached(GameMode mode, std::span<Tower* const> towers, uint8_t seat, int64_t maxPerSeat);
// A hero tower leaving the field: in the co-op mode its seat's entry empties
// and a current hero pointer on it moves to the active seat's hero, else the
// first seat's that stands, else none; elsewhere the pointer empties.
void clearHeroTower(World& s, const Tower* t, int64_t activeSeat);
// A hero tower on the field: in the co-op mode its owner seat's entry, and the
// current hero pointer when it is the active seat's or none stands; elsewhere
// the pointer.
void recordHeroTower(World& s, Tower* t, int64_t activeSeat);
// The fraction of the price that selling the tower refunds (0 to 1 and beyond
// only by the perks), in every mode.
double towerSellRefundMult(const World& s, const Tower* t);
// The refund for selling the tower: base price and bought levels.
int64_t towerSellValue(const World& s, const Tower* t);
// What selling a tower asks of the rest of the encounter.
class towerSaleHooks {
public:
    virtual ~towerSaleHooks() = default;
    // First of all: the development event and the pulse.
    virtual void SaleStarting(Tower* t) = 0;
    // Credits the refund to the tower's owner seat where seats keep their
    // purses; false leaves it to the encounter's currency.
    virtual bool CreditSale(const Tower& t, int64_t refund) = 0;
    // Before the tower leaves: the end screen keeps its figures, the tutorial notes the sale.
    virtual void TowerSold(Tower* t) = 0;
    // The hero left the field: the build roster offers it again.
    virtual void HeroLeft() = 0;
    // Takes the tower at this index of the field's list off the field.
    virtual void RemoveTower(int64_t index) = 0;
};

// Removes the tower and refunds it; a null tower, or one no longer on the field, is ignored.
void sellTower(World& w, towerSaleHooks& hooks, Tower* t);
// The scene's form: its outlet answers the hooks.
void sellTower(Scene& s, Tower* t);
// Upgrades the tower one level when it may be upgraded and the currency
// covers the price; false, with nothing changed, otherwise.
bool upgradeTower(World& w, Tower* t);

// Starts switching the seat's tower to its next mode; false when refused.
bool cycleTowerModeForPlayer(World& w, uint8_t seat, Tower* t);

}  // namespace hw::gameplay
