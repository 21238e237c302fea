#pragma once

// The host's tests of a guest's command that need nothing of the scene:
// the fields only the host may set, the host-only commands, costs, the
// versus roster and the undo window.

#include <cstdint>
#include <optional>
#include <string_view>

#include "internal/multiplayer/payloads.hpp"

namespace hw::multiplayer::match {

// Refused whatever the type: a payload carrying the host's echo fields, a
// seat above 1, a seat without a record, or a versus match with a result.
bool remoteActionAdmissible(const ActionPayload& a, uint8_t seat, bool seatPresent, bool versusDecided);

// Lives (12), music (13) and simulation speed (16) come from the host only.
inline bool hostOnlyAction(uint8_t type) { return type == 12 || type == 13 || type == 16; }

// A placement's cost: the definition's cost times the daily and star cost
// multipliers, truncated; none when a factor or the result is unusable
// (a cost is valid only from 0 to 1e9).
std::optional<int64_t> placementCost(double defCost, double dailyCostMult, double starCostMult);
// An upgrade's: the level's base cost times the tower's cost multiplier,
// truncated, times the seat's upgrade multiplier, truncated.
std::optional<int64_t> upgradeCost(double levelCost, double towerCostMult, double starUpgradeMult);

// The sixteen tower types a versus seat may field; no hero.
bool versusRosterAllows(std::string_view towerID);

// An undo is open for 3 seconds from the placement, not before it.
inline bool undoWindowOpen(double now, double placedTime) {
    const double age = now - placedTime;
    return age >= 0 && age <= 3;
}

}  // namespace hw::multiplayer::match
