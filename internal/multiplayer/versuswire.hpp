#pragma once

// The live versus director's two messages: the guest's command request
// (message 19) and the host's director snapshot (message 20), with bounded
// encoders, strict decoders and the snapshot's validation against the
// production director rules.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::multiplayer {

extern const ErrorCode ErrInvalidVersusCommand;           // "multiplayer: invalid versus command"
extern const ErrorCode ErrInvalidVersusDirectorSnapshot;  // "multiplayer: invalid versus director snapshot"

inline constexpr size_t VersusCommandRequestMaxBytes = 1024;
inline constexpr size_t VersusDirectorSnapshotMaxBytes = 16384;

// "rush" or "fermata", exactly.
bool ValidVersusCommandID(std::string_view id);
// "invalid", "accepted", "cooldown", "no_signal", "queue_full" or "unavailable".
bool ValidVersusCommandResultCode(std::string_view code);

struct VersusCommandRequestPayload {
    uint64_t RequestID = 0;
    std::string CommandID;
    bool operator==(const VersusCommandRequestPayload&) const = default;
};

struct VersusCommandResultPayload {
    uint64_t RequestID = 0;
    std::string CommandID;
    bool Accepted = false;
    std::string Code;
    bool operator==(const VersusCommandResultPayload&) const = default;
};

struct VersusSeatDirectorPayload {
    uint16_t Signal = 0;
    uint32_t LifetimeSignal = 0;
    uint8_t Tier = 0;
    uint32_t LastWaveAwarded = 0;
    uint64_t RushReadyTick = 0;
    uint64_t FermataReadyTick = 0;
    uint64_t LastRequestID = 0;
    uint32_t RushesSent = 0;
    uint32_t FermatasCast = 0;
    VersusCommandResultPayload LastResult;
    bool operator==(const VersusSeatDirectorPayload&) const = default;
};

struct VersusZiziduPacketPayload {
    uint64_t PacketID = 0;
    std::string CommandID;
    uint8_t SourceSeat = 0;
    uint8_t TargetArena = 0;
    uint64_t EnqueuedTick = 0;
    uint64_t FireTick = 0;
    bool operator==(const VersusZiziduPacketPayload&) const = default;
};

struct VersusDirectorSnapshotPayload {
    uint16_t Version = 0;
    uint64_t Revision = 0;
    uint64_t ControlTick = 0;
    uint64_t NextPacketID = 0;
    std::array<VersusSeatDirectorPayload, 2> Seats{};
    std::vector<VersusZiziduPacketPayload> Queue;
    bool operator==(const VersusDirectorSnapshotPayload&) const = default;
};

Result<std::string> EncodeVersusCommandRequest(uint64_t requestID, std::string_view command);
// The decoded id and command come back with a validation error too.
std::pair<VersusCommandRequestPayload, Result<void>> DecodeVersusCommandRequest(std::string_view bytes);

Result<void> ValidateVersusDirectorSnapshot(const VersusDirectorSnapshotPayload& s);
Result<std::string> EncodeVersusDirectorSnapshot(const VersusDirectorSnapshotPayload& s);
// Fills out with the decoded record; on a decoding error it stays empty.
Result<void> DecodeVersusDirectorSnapshot(std::string_view bytes, VersusDirectorSnapshotPayload& out);

}  // namespace hw::multiplayer
