#pragma once

// The live pair's reconnect full sync (message 9 with both arenas and the
// director); the net room hands it over through the pair's netRules.

#include <string_view>

#include "internal/scenes/gameplay/versus/room.hpp"

namespace hw::multiplayer {
struct FullSyncPayload;
}

namespace hw::gameplay {

// The host: both arenas' keyframes as one dual record, each arena's towers,
// next tower id and undo slots, and the director; the single-arena part left
// empty. False (logged) refuses the transfer.
bool fillVersusFullSync(versusRoom root, multiplayer::FullSyncPayload& p);
// The guest, after the envelope's checks: every check for both arenas runs
// before either changes; true once installed and acknowledged.
bool handleVersusFullSyncInstall(versusRoom root, const multiplayer::FullSyncPayload& p);
// Both arenas empty, a fresh guest director, the match clock at 0, and the
// guest waiting for the next transfer.
void failClosedVersusFullSyncInstall(versusRoom root, std::string_view reason);

}  // namespace hw::gameplay
