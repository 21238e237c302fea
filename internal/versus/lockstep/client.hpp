/*
 * Declares the guest half of a match, built around one owned engine plus the bookkeeping that
 * decides whether the next message may touch it. Local actions leave as numbered proposals, and
 * committed batches come back to step the engine and yield the acknowledgements and digests to
 * send. A snapshot arrives as begin, chunks and commit, with an abort able to end it. Proposal,
 * batch, digest and snapshot calls share the freeze state and counters held here, so their order
 * matters.
 */
#pragma once

// The guest of a versus lockstep match: it proposes its seat's inputs an
// input delay ahead of its replica engine, applies the authority's batches
// strictly in order, acknowledges each and reports its digests, and freezes
// on disconnection, mismatch or any malformed or discontinuous batch.

#include <array>
#include <map>
#include <vector>

#include "internal/versus/lockstep/host.hpp"

namespace hw::versus {

class VersusLockstepClient {
public:
    static Result<VersusLockstepClient> New(multiplayer::MatchManifest terms, uint8_t localSeat, uint8_t authoritySeat,
                                            VersusEngine engine);

    const multiplayer::MatchManifest& Manifest() const { return manifest; }
    const VersusEngine& Engine() const { return engine; }
    uint8_t LocalSeat() const { return localSeat; }
    VersusFreezeState FreezeState() const { return freeze; }
    // The bound is tested before the index, so an out-of-range seat reads as not connected.
    bool Connected(uint8_t seat) const { return seat < 2 && connected[seat]; }
    uint64_t DisconnectGraceTicks() const;
    Result<uint32_t> ExpectedProposalSequence() const { return proposalNext(lastProposalSequence); }

    Result<void> SetConnected(uint8_t seat, bool on);
    void ProtocolFault();

    // The target has a floor and a ceiling: with the engine at 100, a delay of 4 and a window of
    // 60, it may be 104 to 160.
    Result<VersusV3Outbound> ProposeActions(uint64_t target, std::span<const VersusAction> actions);
    Result<VersusV3Outbound> ProposeActionsNext(std::span<const VersusAction> actions);
    // Fills every tick still unproposed up to the delay horizon, with the actions only on the
    // last. At tick 107 with 104 proposed last, that is 105 to 111.
    Result<std::vector<VersusV3Outbound>> ProposeActionsThroughDelay(std::span<const VersusAction> actions);

    // A batch counts as a whole: if a later tick in it is refused, the engine is back where it
    // stood before the first.
    Result<VersusCommitResult> ApplyTickBatch(const multiplayer::TickBatch& b);
    Result<void> ReceiveStateDigest(const multiplayer::StateDigest& d);

    // A refused chunk or commit ends the transfer: the abort to send back
    // comes in reply together with the error.
    bool SnapshotActive() const { return snapshot.has_value(); }
    Result<void> ReceiveSnapshotBegin(const multiplayer::SnapshotBegin& b);
    Result<void> ReceiveSnapshotChunk(const multiplayer::SnapshotChunk& c, std::optional<VersusV3Outbound>& reply);
    Result<void> ReceiveSnapshotCommit(const multiplayer::SnapshotCommit& c, std::optional<VersusV3Outbound>& reply);
    Result<void> ReceiveSnapshotAbort(const multiplayer::SnapshotAbort& a);

private:
    struct incomingSnapshot {
        multiplayer::SnapshotBegin begin;
        multiplayer::SnapshotTransactionGuard guard;
        std::vector<uint8_t> buffer;
    };
    Result<void> snapshotAbort(uint16_t reason, Error cause, std::optional<VersusV3Outbound>& reply);

    VersusLockstepClient(multiplayer::MatchManifest m, uint8_t local, uint8_t authority, VersusEngine e)
        : manifest(std::move(m)), localSeat(local), authoritySeat(authority), engine(std::move(e)) {}

    uint64_t engineTick() const { return engine.Match() ? engine.Match()->Tick() : 0; }
    // Needs an engine that holds a match, unlike engineTick(), which falls back to 0.
    const VersusRules& rules() const { return engine.Match()->Config().Rules; }
    multiplayer::InputProposal proposal(uint64_t tick, uint32_t seq, std::vector<uint8_t> input) const;
    Result<std::vector<VersusV3Outbound>> buildProposalRange(uint64_t first, uint64_t last,
                                                             std::span<const VersusAction> actions);
    Result<void> decodeCommittedTick(uint64_t t, const multiplayer::TickFrame& f, std::array<uint32_t, 2>& seqs,
                                     std::array<bool, 2>& known, std::vector<arena::ArenaCommand>& commands);

    multiplayer::MatchManifest manifest;
    uint8_t localSeat = 1, authoritySeat = 0;
    VersusEngine engine;
    std::array<bool, 2> connected{true, true};
    VersusFreezeState freeze;
    std::vector<uint8_t> emptyInput;
    uint32_t lastProposalSequence = 0;
    uint64_t lastProposalTick = 0;
    bool proposalPipeline = false;
    uint64_t proposalInputBytes = 0;
    uint64_t lastBatchID = 0;
    // Until this is set, a first batch may carry an ID such as 45; after that only 46 will do.
    bool batchBaselineKnown = false;
    std::array<uint32_t, 2> committedSequence{};
    std::array<bool, 2> committedKnown{};
    std::map<uint64_t, versusDigestRecord> digests;
    // Its presence is what SnapshotActive() reports, so begin data, guard and buffer live and go
    // together.
    std::optional<incomingSnapshot> snapshot;
};

}  // namespace hw::versus
