#pragma once

// Carrying a settled DUET result into the seats' session profiles before the
// next encounter: each seat's claimed XP, rank, packages and loadout move on,
// and a victory records the clear, the medals and the story frontier.

#include <array>
#include <cstdint>

#include "internal/core/error.hpp"
#include "internal/coop/terminal.hpp"
#include "internal/multiplayer/payloads.hpp"

namespace hw::coop {

// DUET session profiles count XP up to rank 7's.
inline constexpr int64_t SessionXPCap = 9100;

Result<multiplayer::ProfileSnapshot> advanceCoopSessionCommand(int32_t xpDelta, const multiplayer::ProfileSnapshot& p);
// Both profiles or neither: on an error both stay as they were.
Result<void> applyResultToSessionProfiles(const terminalResult& r,
                                          std::array<multiplayer::ProfileSnapshot, 2>& profiles);

}  // namespace hw::coop
