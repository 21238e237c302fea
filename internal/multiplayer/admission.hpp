#pragma once

// Which messages each side may send and accept, by session phase, bound
// match kind and recovery state, and the payload rule of each type.

#include <cstdint>
#include <span>

#include "internal/core/error.hpp"
#include "internal/multiplayer/lobby.hpp"
#include "internal/multiplayer/message.hpp"

namespace hw::multiplayer {

// The types the kind admits in a direction besides 1, 6 and 7.
bool guestToHostKindAllows(LobbyMatchKind kind, MsgType t);
bool hostToGuestKindAllows(LobbyMatchKind kind, MsgType t);
// While a reconnect is not committed.
bool clientRecoveryOutboundAllowed(LobbyMatchKind kind, bool bound, MsgType t);
bool serverRecoveryOutboundAllowed(LobbyMatchKind kind, bool bound, MsgType t);

// A message 14 payload: a bounded v3 frame whose type some lockstep phase
// admits in the direction (1 guest to host, 2 host to guest).
Result<void> validateV3OuterFrame(std::span<const uint8_t> payload, uint8_t direction);

// The host's guard on a guest's message; answers the message to pass on
// (a client hello re-encoded from its record).
Result<Message> sanitizeClientInbound(const Message& m, bool firstOfFreshJoin, bool gameStarted,
                                      LobbyMatchKind kind, bool bound, const GameStartRules& rules);

// The kind a game start binds, from its validated record.
Result<LobbyMatchKind> decodeGameStartKind(const Message& m, const GameStartRules& rules);

struct serverInbound {
    uint8_t phase = 0;  // 0 before the start, 1 recovering, 2 in play
    LobbyMatchKind kind;
    bool bound = false;
};
// The guest's guard on a host's text message; answers the new phase and kind.
Result<serverInbound> validateServerInbound(const Message& m, serverInbound in, const GameStartRules& rules);

// Size bounds of the payloads.
inline constexpr size_t ClientHelloMaxBytes = 65536;
inline constexpr size_t ActionMaxBytes = 8192;
inline constexpr size_t FullSyncAckMaxBytes = 1024;
inline constexpr size_t GameStartMaxBytes = 262144;
inline constexpr size_t FullSyncMaxBytes = 4194304;
inline constexpr size_t ARIAStateMaxBytes = 65536;
inline constexpr size_t MaxStateFrameBytes = 2097216;
inline constexpr size_t V3OuterFrameMaxBytes = 2097200;

}  // namespace hw::multiplayer
