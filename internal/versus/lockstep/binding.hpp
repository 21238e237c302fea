#pragma once

// What the lockstep host and client share: the action list a proposal
// carries, the conversion of one committed seat input into arena commands,
// proposal sequences and their baseline in an engine, the outbound message
// record and the freeze state.

#include <array>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "internal/arena/arena.hpp"
#include "internal/core/error.hpp"
#include "internal/multiplayer/v3records.hpp"
#include "internal/versus/action.hpp"
#include "internal/versus/engine.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus {

inline constexpr ErrorCode ErrInvalidVersusLockstepConfig{"gameplay: invalid versus lockstep config"};
inline constexpr ErrorCode ErrInvalidVersusLockstepProposal{"gameplay: invalid versus lockstep proposal"};
inline constexpr ErrorCode ErrInvalidVersusLockstepCommit{"gameplay: invalid versus lockstep commit"};
inline constexpr ErrorCode ErrVersusLockstepAwaitingInput{"gameplay: versus lockstep is awaiting input"};
inline constexpr ErrorCode ErrVersusLockstepFrozen{"gameplay: versus lockstep is frozen"};
inline constexpr ErrorCode ErrVersusLockstepDigestMismatch{"gameplay: versus lockstep digest mismatch"};
inline constexpr ErrorCode ErrInvalidVersusLockstepSnapshot{"gameplay: invalid versus lockstep snapshot"};
inline constexpr ErrorCode ErrInvalidVersusActionList{"gameplay: invalid versus action list"};

inline constexpr size_t maxVersusActionListBytes = 4096;
inline constexpr size_t maxVersusActionListActions = 64;
inline constexpr uint32_t versusMarkerTowerID = 0xFFFFFFFF;

Result<std::vector<uint8_t>> EncodeVersusActionList(std::span<const VersusAction> actions, const VersusRules& rules);
Result<std::vector<VersusAction>> DecodeVersusActionList(std::span<const uint8_t> b, const VersusRules& rules);

// The actor-sequence table: entry i is the last actor sequence of seat i.
using VersusActorSequences = std::array<uint64_t, 2>;

// Appends the commands of one committed seat input to out. The counter and
// the table keep the updates made before an error; callers drop the tick.
Result<void> versusCommandsForInput(uint64_t tick, uint8_t seat, uint8_t arenaID, uint32_t sequence,
                                    std::span<const uint8_t> input, uint32_t& commitOrder,
                                    VersusActorSequences* table, std::span<const VersusAction> actions,
                                    std::vector<arena::ArenaCommand>& out);

Result<uint32_t> proposalNext(uint32_t sequence);
// The table a tick's commit starts from: seat i's entry in arena i.
Result<VersusActorSequences> versusActorSequences(const VersusEngine* e);
Result<uint32_t> versusProposalSequenceBaseline(const VersusEngine* e, uint8_t seat);

using VersusLockstepRoute = uint8_t;
inline constexpr VersusLockstepRoute versusRouteAuthority = 1;
inline constexpr VersusLockstepRoute versusRouteAllPeers = 2;
inline constexpr VersusLockstepRoute versusRouteSeat = 3;

using VersusV3Payload =
    std::variant<multiplayer::InputProposal, multiplayer::TickBatch, multiplayer::TickAck, multiplayer::StateDigest,
                 multiplayer::SnapshotChunk, multiplayer::SnapshotCommit, multiplayer::SnapshotAck,
                 multiplayer::SnapshotAbort, multiplayer::SnapshotBegin>;

struct VersusV3Outbound {
    VersusLockstepRoute Route = 0;
    uint8_t SeatID = 0;
    VersusV3Payload Payload;
    std::vector<uint8_t> Frame;
};

Result<VersusV3Outbound> newVersusV3Outbound(VersusLockstepRoute route, uint8_t seat, VersusV3Payload payload);

using VersusFreezeReason = uint8_t;
inline constexpr VersusFreezeReason versusFreezeGuestDisconnected = 1;
inline constexpr VersusFreezeReason versusFreezeAuthorityDisconnected = 2;
inline constexpr VersusFreezeReason versusFreezeAckWindow = 3;
inline constexpr VersusFreezeReason versusFreezeDigestMismatch = 4;
inline constexpr VersusFreezeReason versusFreezeSnapshotPending = 5;
inline constexpr VersusFreezeReason versusFreezeProtocolFault = 6;

struct VersusFreezeState {
    bool Frozen = false;
    VersusFreezeReason Reason = 0;
    uint8_t SeatID = 0;
    uint64_t SinceTick = 0;
    bool NeedsSnapshot = false;

    // Overwrites every field, whatever froze before; the tick is the
    // engine's match tick, 0 without one.
    void freezeSession(VersusFreezeReason reason, uint8_t seat, const VersusEngine* e, bool needsSnapshot);
    void clear() { *this = {}; }
    bool operator==(const VersusFreezeState&) const = default;
};

}  // namespace hw::versus
