#pragma once

// The authority of a versus lockstep match: it accepts both seats'
// proposals, commits them tick by tick in batches, steps its engine, checks
// the guest's acknowledgements and digests, and freezes on disconnection,
// mismatch or fault. It does no input or output: its owner hands it records
// and sends what it returns.

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "internal/versus/lockstep/binding.hpp"
#include "internal/multiplayer/v3rules.hpp"
#include "internal/versus/lockstep/manifest.hpp"

namespace hw::versus {

struct versusDigestRecord {
    Digest digest{};
    bool seen = false;
};

struct queuedVersusProposal {
    multiplayer::InputProposal proposal;
    std::vector<VersusAction> actions;
};

struct VersusCommitResult {
    std::vector<VersusV3Outbound> Messages;
    std::vector<VersusMatchStepResult> Steps;
};

class VersusLockstepHost {
public:
    // The engine must belong to the terms; the counters start so that each
    // seat's first proposal falls on engine tick + input delay.
    static Result<VersusLockstepHost> New(multiplayer::MatchManifest terms, uint8_t hostSeat, VersusEngine engine);

    const multiplayer::MatchManifest& Manifest() const { return manifest; }
    const VersusEngine& Engine() const { return engine; }
    uint8_t HostSeat() const { return hostSeat; }
    VersusFreezeState FreezeState() const { return freeze; }
    bool Connected(uint8_t seat) const { return seat < 2 && connected[seat]; }
    uint64_t DisconnectGraceTicks() const;
    std::optional<uint64_t> WaitingForInputTick() const;
    Result<uint32_t> ExpectedProposalSequence(uint8_t seat) const;

    Result<void> SetConnected(uint8_t seat, bool on);
    void ProtocolFault(uint8_t seat);

    Result<void> ReceiveProposal(uint8_t seat, const multiplayer::InputProposal& p);
    Result<multiplayer::InputProposal> QueueLocalActions(uint64_t tick, std::span<const VersusAction> actions);
    Result<multiplayer::InputProposal> QueueLocalActionsNext(std::span<const VersusAction> actions);

    Result<VersusCommitResult> CommitTicks(int limit);
    Result<VersusCommitResult> CommitNextTick() { return CommitTicks(1); }

    Result<void> ReceiveTickAck(uint8_t seat, const multiplayer::TickAck& a);
    Result<void> ReceiveStateDigest(uint8_t seat, const multiplayer::StateDigest& d);

    // The engine's whole state for one seat: an announcement, the chunks and
    // a commit; send them through a paced sender. The host stays frozen until the
    // seat acknowledges.
    Result<std::vector<VersusV3Outbound>> BuildSnapshotTransfer(uint8_t seat, uint64_t transferID, uint32_t chunkBytes);
    bool SnapshotActive() const { return snapshot.has_value(); }
    Result<void> ReceiveSnapshotAck(uint8_t seat, const multiplayer::SnapshotAck& a);
    Result<void> ReceiveSnapshotAbort(uint8_t seat, const multiplayer::SnapshotAbort& a);

private:
    // The host runs its own messages through a guard exactly as the guest
    // will, so a transfer it returns has passed every check already.
    struct outgoingSnapshot {
        uint8_t seat = 0;
        multiplayer::SnapshotBegin begin;
        multiplayer::SnapshotTransactionGuard guard;
    };

    VersusLockstepHost(multiplayer::MatchManifest m, uint8_t seat, VersusEngine e)
        : manifest(std::move(m)), hostSeat(seat), engine(std::move(e)) {}

    uint64_t engineTick() const { return engine.Match() ? engine.Match()->Tick() : 0; }
    uint64_t nextExpectedTick(uint8_t seat) const;
    void clearProposalQueues();
    void fault(uint8_t seat);
    Result<multiplayer::TickFrame> committedTick(uint64_t t, std::vector<arena::ArenaCommand>& commands);

    multiplayer::MatchManifest manifest;
    uint8_t hostSeat = 0;
    VersusEngine engine;
    std::array<bool, 2> connected{true, true};
    VersusFreezeState freeze;
    std::array<std::map<uint64_t, queuedVersusProposal>, 2> queues;
    std::array<uint32_t, 2> lastProposalSequence{};
    std::array<uint64_t, 2> lastProposalTick{};
    std::array<bool, 2> proposalPipeline{};
    std::array<uint64_t, 2> proposalInputBytes{};
    uint64_t syntheticThroughTick = 0;
    uint64_t waitingForTick = 0;
    std::vector<uint8_t> emptyInput;
    uint64_t lastBatchID = 0;
    std::map<uint64_t, uint64_t> sentBatches;
    std::array<uint64_t, 2> lastAckBatch{}, lastAckTick{};
    std::map<uint64_t, versusDigestRecord> digests;
    std::optional<outgoingSnapshot> snapshot;
};

// Deletes the digest records that fell out of the window behind the tick.
void pruneDigests(std::map<uint64_t, versusDigestRecord>& digests, uint64_t tick, const multiplayer::MatchManifest& m);
// Compares every byte, whatever differs first.
bool digestsEqual(const Digest& a, const multiplayer::V3Hash& b);

// Frames a StateDigest of all arenas for each (tick, digest), in order.
Result<void> appendVersusDigests(const multiplayer::MatchManifest& m, VersusLockstepRoute route, uint8_t seat,
                                 std::span<const std::pair<uint64_t, Digest>> due, std::vector<VersusV3Outbound>& out);
// Checks a peer's digest against the own record of its tick and marks the
// record seen; a mismatch returns the mismatch error and leaves the freeze
// to the caller.
Result<void> matchPeerDigest(std::map<uint64_t, versusDigestRecord>& digests, const multiplayer::MatchManifest& m,
                             const multiplayer::StateDigest& d);

inline constexpr uint32_t versusDefaultChunkBytes = 32768;
inline constexpr size_t maxVersusSnapshotBytes = 16777216;

}  // namespace hw::versus
