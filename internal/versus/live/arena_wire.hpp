#pragma once

// The production versus checks of a reconnect full sync, shared by the scene's
// install and the bot's: the single-arena part left empty, and for one arena each
// tower record against the competitive rules, and the arena's towers, next
// tower id and undo entries against the keyframe's tower visuals. Pure: the
// full-sync install runs them before it changes anything.

#include <array>
#include <cstdint>
#include <span>

#include "internal/core/error.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/statesync.hpp"

namespace hw::versus {

// The state-frame tower flags the checks read.
inline constexpr uint8_t towerWireUltActive = 1, towerWireCorrupted = 2, towerWireReconfiguring = 8,
                         towerWireUltReady = 16;

// True when the single-arena part of a full sync is empty, as a versus one's must be.
bool versusLegacyFullSyncProjectionEmpty(const multiplayer::FullSyncPayload& p);

Result<void> validateProductionVersusTowerSync(uint8_t arena, const multiplayer::TowerSync& t);
Result<void> validateProductionVersusArenaWire(std::span<const multiplayer::TowerVisWire> wires, uint8_t arena,
                                               uint32_t nextTowerID, std::span<const multiplayer::TowerSync> towers,
                                               const std::array<multiplayer::UndoSync, 2>& undo);

}  // namespace hw::versus
