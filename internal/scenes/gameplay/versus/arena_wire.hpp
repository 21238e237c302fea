#pragma once

// The production versus checks of one arena in a reconnect full sync: each
// tower record against the competitive rules, and the arena's towers, next
// tower id and undo entries against the keyframe's tower visuals. Pure: the
// full-sync install runs them before it changes anything.

#include <array>
#include <cstdint>
#include <span>

#include "internal/core/error.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/statesync.hpp"

namespace hw::gameplay {

// The state-frame tower flags the checks read.
inline constexpr uint8_t towerWireUltActive = 1, towerWireCorrupted = 2, towerWireReconfiguring = 8,
                         towerWireUltReady = 16;

Result<void> validateProductionVersusTowerSync(uint8_t arena, const multiplayer::TowerSync& t);
Result<void> validateProductionVersusArenaWire(std::span<const multiplayer::TowerVisWire> wires, uint8_t arena,
                                               uint32_t nextTowerID, std::span<const multiplayer::TowerSync> towers,
                                               const std::array<multiplayer::UndoSync, 2>& undo);

}  // namespace hw::gameplay
