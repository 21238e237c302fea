#pragma once

// Which messages each side may send and accept, by session phase, bound
// match kind and recovery state, and the payload rule of each type.

#include <cstdint>

#include "internal/core/error.hpp"
#include "internal/multiplayer/message.hpp"

namespace hw::multiplayer {

// The types the kind admits in a direction besides 1, 6 and 7.
bool guestToHostKindAllows(LobbyMatchKind kind, MsgType t);
bool hostToGuestKindAllows(LobbyMatchKind kind, MsgType t);
// While a reconnect is not committed.
bool clientRecoveryOutboundAllowed(LobbyMatchKind kind, bool bound, MsgType t);
bool serverRecoveryOutboundAllowed(LobbyMatchKind kind, bool bound, MsgType t);

// The host's guard on a guest's message; answers the message to pass on.
Result<Message> sanitizeClientInbound(const Message& m, bool firstOfFreshJoin, bool gameStarted,
                                      LobbyMatchKind kind, bool bound);

// Size bounds of the payloads.
inline constexpr size_t ClientHelloMaxBytes = 65536;
inline constexpr size_t ActionMaxBytes = 8192;
inline constexpr size_t FullSyncAckMaxBytes = 1024;

}  // namespace hw::multiplayer
