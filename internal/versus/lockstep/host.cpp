/*
 * Runs the authority's side of a match: it queues one proposal per seat and tick, turns complete
 * ticks into batches, and steps its own engine with exactly the inputs it sends out.
 * Acknowledgements and peer digests come back against records kept for each batch and digest tick,
 * and limit how far the engine may run ahead. Any freeze stops proposals and commits. Apart from a
 * full acknowledgement window, which a later acknowledgement can lift, the way back is a snapshot:
 * build the transfer, send it, and take the guest's ack, which resets the counters. State is
 * mostly changed last, after everything that can fail.
 */
#include "internal/versus/lockstep/host.hpp"

#include <algorithm>
#include <limits>

#include "internal/core/format.hpp"
#include "internal/digest/sha256.hpp"

namespace hw::versus {

namespace {

constexpr uint64_t hostU64max = std::numeric_limits<uint64_t>::max();

Error hostProposalError() { return Error(ErrInvalidVersusLockstepProposal); }
Error hostCommitError() { return Error(ErrInvalidVersusLockstepCommit); }

}  // namespace

// Keeps two digest intervals plus the acknowledgement window, so a digest from a slow peer still
// finds its record. With an interval of 120 and a window of 60 that is 300 ticks: at tick 1000,
// records below 700 go and 700 stays.
void pruneDigests(std::map<uint64_t, versusDigestRecord>& digests, uint64_t tick, const multiplayer::MatchManifest& m) {
    const uint64_t keep = 2 * uint64_t(m.DigestIntervalTicks) + m.MaxUnackedTicks;
    // Early in a match there is nothing old enough to drop, and the unsigned subtraction below
    // would wrap.
    if (tick <= keep) return;
    digests.erase(digests.begin(), digests.lower_bound(tick - keep));
}

// Gathers the differences of all bytes before deciding, so the work does not depend on where the
// first difference lies.
bool digestsEqual(const Digest& a, const multiplayer::V3Hash& b) {
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= uint8_t(a[i] ^ b[i]);
    return diff == 0;
}

// Appends one message per due digest, in the order given. On failure the messages already appended
// stay in out, so the caller has to discard it, as CommitTicks does.
Result<void> appendVersusDigests(const multiplayer::MatchManifest& m, VersusLockstepRoute route, uint8_t seat,
                                 std::span<const std::pair<uint64_t, Digest>> due, std::vector<VersusV3Outbound>& out) {
    for (const auto& [tick, d] : due) {
        multiplayer::StateDigest sd;
        sd.MatchID = m.MatchID;
        sd.Epoch = m.Epoch;
        sd.Tick = tick;
        // Stands for the whole match rather than one arena; matchPeerDigest refuses any other
        // value.
        sd.ArenaID = 255;
        sd.Digest = d;
        auto dm = newVersusV3Outbound(route, seat, sd);
        if (!dm) return Fail(dm.error());
        out.push_back(std::move(*dm));
    }
    return Ok();
}

// Each recorded tick can be matched once. A mismatch has its own error, because the caller freezes
// on that one but merely returns the others.
Result<void> matchPeerDigest(std::map<uint64_t, versusDigestRecord>& digests, const multiplayer::MatchManifest& m,
                             const multiplayer::StateDigest& d) {
    if (!multiplayer::ValidateForManifest(d, m) || d.ArenaID != 255) return Fail(Errorf("%w: invalid state digest", hostCommitError()));
    auto it = digests.find(d.Tick);
    if (it == digests.end() || it->second.seen)
        return Fail(Errorf("%w: unknown or duplicate digest tick", hostCommitError()));
    if (!digestsEqual(it->second.digest, d.Digest)) return Fail(Error(ErrVersusLockstepDigestMismatch));
    // Set only after a match, so a refused digest does not use up the record.
    it->second.seen = true;
    return Ok();
}

Result<VersusLockstepHost> VersusLockstepHost::New(multiplayer::MatchManifest terms, uint8_t hostSeat, VersusEngine engine) {
    if (hostSeat >= 2) return Fail(Error(ErrInvalidVersusLockstepConfig));
    // The engine is checked against the terms first, since everything below reads its tick and
    // sequences.
    if (auto v = validateVersusLockstepEngine(&engine, terms); !v) return Fail(v.error());
    auto empty = EncodeVersusActionList({}, DefaultVersusRules());
    if (!empty) return Fail(empty.error());
    VersusLockstepHost h(std::move(terms), hostSeat, std::move(engine));
    h.emptyInput = std::move(*empty);
    const uint64_t t = h.engineTick();
    // No proposal can reach the ticks inside the input delay, so these are committed with empty
    // input. At tick 100 with a delay of 4 they are 101 to 103, and 104 is the first tick that
    // needs real proposals.
    h.syntheticThroughTick = t + h.manifest.InputDelayTicks - 1;
    for (uint8_t s = 0; s < 2; ++s) {
        // Numbering continues from what the engine has already consumed, so an engine taken up in
        // mid-match does not start again from scratch.
        auto base = versusProposalSequenceBaseline(&h.engine, s);
        if (!base) return Fail(base.error());
        h.lastProposalSequence[s] = *base;
        h.lastProposalTick[s] = t;
        // Counts the starting tick as acknowledged; otherwise an engine that starts late would
        // seem to be far outside the window at once.
        h.lastAckTick[s] = t;
    }
    return h;
}

uint64_t VersusLockstepHost::DisconnectGraceTicks() const {
    const auto& r = engine.Match() ? engine.Match()->Config().Rules : DefaultVersusRules();
    // Widened before the multiplication so that the product is formed in 64 bits; 30 seconds at 60
    // ticks give 1800.
    return uint64_t(r.DisconnectGraceSeconds) * r.TickRate;
}

std::optional<uint64_t> VersusLockstepHost::WaitingForInputTick() const {
    // Zero can mean "not waiting" because a commit is for the engine's tick plus one, so tick 0 is
    // never waited for.
    if (waitingForTick == 0) return std::nullopt;
    return waitingForTick;
}

Result<uint32_t> VersusLockstepHost::ExpectedProposalSequence(uint8_t seat) const {
    if (seat >= manifest.SeatCount || seat >= 2) return Fail(hostProposalError());
    return proposalNext(lastProposalSequence[seat]);
}

// Before a seat's first proposal the start is the tick after the synthetic ones; from then on its
// ticks run without gaps. With synthetic input through 103 the first is 104, then 105.
uint64_t VersusLockstepHost::nextExpectedTick(uint8_t seat) const {
    return proposalPipeline[seat] ? lastProposalTick[seat] + 1 : syntheticThroughTick + 1;
}

// Drops only the queued inputs. Sequences, last ticks and pipeline flags stay as they are until
// ReceiveSnapshotAck sets them anew.
void VersusLockstepHost::clearProposalQueues() {
    for (auto& q : queues) q.clear();
}

void VersusLockstepHost::fault(uint8_t seat) {
    clearProposalQueues();
    freeze.freezeSession(versusFreezeProtocolFault, seat, &engine, true);
}

void VersusLockstepHost::ProtocolFault(uint8_t seat) { fault(seat); }

Result<void> VersusLockstepHost::SetConnected(uint8_t seat, bool on) {
    if (seat >= manifest.SeatCount || seat > 1) return Fail(Error(ErrInvalidVersusLockstepConfig));
    const bool was = connected[seat];
    connected[seat] = on;
    // Losing either seat ends a running transfer and discards queued input, since play can only
    // resume from a new snapshot.
    if (!on) {
        snapshot.reset();
        clearProposalQueues();
        const VersusFreezeReason why =
            seat == hostSeat ? versusFreezeAuthorityDisconnected : versusFreezeGuestDisconnected;
        freeze.freezeSession(why, seat, &engine, false);
    } else if (!was) {
        freeze.freezeSession(versusFreezeSnapshotPending, seat, &engine, true);
    }
    return Ok();
}

// Takes a proposal from either seat, the host's own included. Every check comes before the first
// change, so a refused proposal leaves queue, sequence and byte count alone and the same sequence
// can be sent again.
Result<void> VersusLockstepHost::ReceiveProposal(uint8_t seat, const multiplayer::InputProposal& p) {
    if (freeze.Frozen) return Fail(Error(ErrVersusLockstepFrozen));
    if (seat >= manifest.SeatCount || seat >= 2) return Fail(Errorf("%w: authenticated seat", hostProposalError()));
    if (auto v = multiplayer::ValidateForManifest(p, manifest, seat); !v) return Fail(Errorf("%w: %v", hostProposalError(), v.error()));
    const uint64_t t = engineTick();
    const uint64_t window = manifest.MaxUnackedTicks;
    // The first test keeps t + window from wrapping. With the engine at 100 and a window of 60,
    // ticks 101 to 160 pass.
    if (t > hostU64max - window || p.Tick <= t || p.Tick > t + window)
        return Fail(Errorf("%w: target is outside the authority future window", hostProposalError()));
    auto want = ExpectedProposalSequence(seat);
    if (!want || p.Sequence != *want)
        return Fail(Errorf("%w: sequence %d, want %d", hostProposalError(), p.Sequence,
                           want ? *want : uint32_t(0)));
    const uint64_t expectedTick = nextExpectedTick(seat);
    // Being inside the window is not enough: a skipped tick would leave a hole that no later
    // proposal could fill, and the commit would wait there.
    if (p.Tick != expectedTick)
        return Fail(Errorf("%w: target tick %d, want consecutive tick %d", hostProposalError(), p.Tick, expectedTick));
    if (queues[seat].contains(p.Tick)) return Fail(Errorf("%w: duplicate seat/tick", hostProposalError()));
    // Decoding here, under the rules of the running match, keeps a malformed list out of the
    // queue, where it would otherwise surface in the middle of a commit.
    auto actions = DecodeVersusActionList(p.Input, engine.Match()->Config().Rules);
    if (!actions) return Fail(Errorf("%w: %v", hostProposalError(), actions.error()));
    const uint64_t budget = engine.Match()->Config().Rules.MaxInputBytesPerSeat;
    // The count runs over all accepted proposals, not just the queued ones. Comparing with what is
    // left avoids an overflowing sum: with 1000 allowed and 990 used, 10 bytes pass and 11 do not.
    if (proposalInputBytes[seat] > budget || budget - proposalInputBytes[seat] < p.Input.size())
        return Fail(Errorf("%w: signed proposal byte budget exhausted", hostProposalError()));

    // Keeps both forms: the original bytes go into the frame sent to peers, the decoded actions
    // into the host's own engine.
    queues[seat].emplace(p.Tick, queuedVersusProposal{p, std::move(*actions)});
    lastProposalSequence[seat] = p.Sequence;
    lastProposalTick[seat] = p.Tick;
    proposalPipeline[seat] = true;
    proposalInputBytes[seat] += p.Input.size();
    // The wait ends only when every seat has this tick queued; one seat's proposal alone would not
    // let the commit go through.
    if (waitingForTick == p.Tick) {
        bool all = true;
        for (uint8_t s = 0; s < manifest.SeatCount; ++s) all = all && queues[s].contains(p.Tick);
        if (all) waitingForTick = 0;
    }
    return Ok();
}

// Builds the host's proposal and passes it through ReceiveProposal, so local input gets the same
// sequence, window and budget checks as remote input. The tick must therefore also be the next
// consecutive one, not just late enough.
Result<multiplayer::InputProposal> VersusLockstepHost::QueueLocalActions(uint64_t tick,
                                                                         std::span<const VersusAction> actions) {
    const uint64_t t = engineTick();
    const uint64_t d = manifest.InputDelayTicks;
    // The host waits out the delay like the guest does: at tick 100 with a delay of 4 its earliest
    // target is 104.
    if (t > hostU64max - d || tick < t + d)
        return Fail(Errorf("%w: local target does not honor input delay", hostProposalError()));
    if (engine.Match() == nullptr) return Fail(hostProposalError());
    auto input = EncodeVersusActionList(actions, engine.Match()->Config().Rules);
    if (!input) return Fail(input.error());
    auto seq = ExpectedProposalSequence(hostSeat);
    if (!seq) return Fail(seq.error());
    multiplayer::InputProposal p;
    p.MatchID = manifest.MatchID;
    p.Epoch = manifest.Epoch;
    p.Tick = tick;
    p.Sequence = *seq;
    p.SeatID = p.ArenaID = hostSeat;
    p.Input = std::move(*input);
    if (auto r = ReceiveProposal(hostSeat, p); !r) return Fail(r.error());
    return p;
}

// Call it once for each tick committed to keep pace with the delay. If the engine has reached 105
// with a delay of 4 and the next tick is 108, the target lies under the required 109 and is
// refused.
Result<multiplayer::InputProposal> VersusLockstepHost::QueueLocalActionsNext(std::span<const VersusAction> actions) {
    return QueueLocalActions(nextExpectedTick(hostSeat), actions);
}

// Builds the frame for one tick and fills commands with the matching engine input. The queues are
// only read, so a commit that is rolled back finds its proposals still there.
Result<multiplayer::TickFrame> VersusLockstepHost::committedTick(uint64_t t,
                                                                 std::vector<arena::ArenaCommand>& commands) {
    commands.clear();
    // Shared by all seats of the tick, as is the sequence table, so commands are numbered across
    // seats in seat order.
    uint32_t order = 0;
    auto table = versusActorSequences(&engine);
    if (!table) return Fail(table.error());
    multiplayer::TickFrame frame;
    frame.Inputs.reserve(manifest.SeatCount);
    for (uint8_t s = 0; s < manifest.SeatCount; ++s) {
        const queuedVersusProposal* q = nullptr;
        if (auto it = queues[s].find(t); it != queues[s].end()) {
            // A missing proposal is filled in only within the synthetic range; past it, the tick
            // is noted and the commit has to wait for that seat.
            q = &it->second;
        } else if (t > syntheticThroughTick) {
            waitingForTick = t;
            return Fail(Error(ErrVersusLockstepAwaitingInput));
        }
        multiplayer::CommittedInput in;
        in.SeatID = in.ArenaID = s;
        // Sequence 0 goes with the empty input and tells peers that no proposal lies behind it.
        in.ProposalSequence = q ? q->proposal.Sequence : 0;
        in.Input = q ? q->proposal.Input : emptyInput;
        const std::span<const VersusAction> actions = q ? std::span<const VersusAction>(q->actions) : std::span<const VersusAction>();
        if (auto r = versusCommandsForInput(t, s, s, in.ProposalSequence, in.Input, order, &*table, actions, commands);
            !r)
            return Fail(r.error());
        frame.Inputs.push_back(std::move(in));
    }
    return frame;
}

// Steps up to limit ticks and returns them as one batch with any digests due. It may return fewer
// when input runs out, the acknowledgement window fills or the match ends; ticks already stepped
// are still sent. Engine failures restore the old state and freeze the session.
Result<VersusCommitResult> VersusLockstepHost::CommitTicks(int limit) {
    if (freeze.Frozen) return Fail(Error(ErrVersusLockstepFrozen));
    if (limit < 1 || limit > 32 || lastBatchID == hostU64max) return Fail(hostCommitError());
    if (engine.Match()->Result() != versusUndecided) return Fail(Error(ErrVersusMatchComplete));
    auto saved = engine.MarshalBinary();
    if (!saved) return Fail(saved.error());
    // Restores the engine before freezing, so the freeze is recorded against the restored engine
    // and not the half-advanced one. Without a freeze the queues and the batch ID are unchanged,
    // and the commit can be repeated.
    auto rollback = [&](uint8_t faultSeat, bool freezeToo) {
        (void)engine.RestoreBinary(*saved);
        if (freezeToo) fault(faultSeat);
    };

    const uint64_t base = engineTick();
    std::vector<multiplayer::TickFrame> frames;
    VersusCommitResult out;
    std::vector<std::pair<uint64_t, Digest>> due;
    VersusMatchStepInput in;
    in.Commands.reserve(128);
    for (int k = 0; k < limit; ++k) {
        if (engine.Match()->Result() != versusUndecided) break;
        const uint64_t n = engineTick() + 1;
        bool lagging = false;
        for (uint8_t s = 0; s < manifest.SeatCount && !lagging; ++s) {
            if (s == hostSeat) continue;
            // With a window of 60 and tick 100 acknowledged, 160 may still be committed, while 161
            // freezes. The first test keeps the unsigned difference from wrapping.
            if (lastAckTick[s] < n && n - lastAckTick[s] > manifest.MaxUnackedTicks) {
                freeze.freezeSession(versusFreezeAckWindow, s, &engine, false);
                lagging = true;
            }
        }
        if (lagging) break;
        auto frame = committedTick(n, in.Commands);
        if (!frame) {
            // Missing input is no fault: the ticks gathered so far go out, and the next call
            // starts at the tick that is waiting.
            if (frame.error().Is(ErrVersusLockstepAwaitingInput)) break;
            rollback(hostSeat, true);
            return Fail(frame.error());
        }
        in.Tick = n;
        auto step = engine.Step(in);
        if (!step) {
            rollback(hostSeat, true);
            return Fail(step.error());
        }
        frames.push_back(std::move(*frame));
        out.Steps.push_back(*step);
        // The digest has to be taken here, before the loop steps on, because it describes the
        // engine's present state.
        if (n % manifest.DigestIntervalTicks == 0) {
            auto d = engine.GetDigest();
            if (!d) {
                rollback(hostSeat, true);
                return Fail(d.error());
            }
            due.emplace_back(n, *d);
        }
    }
    // With no tick stepped there is no batch to send, so the cause is read from what the loop left
    // behind, a freeze before a wait.
    if (frames.empty()) {
        if (freeze.Frozen) return Fail(Error(ErrVersusLockstepFrozen));
        if (waitingForTick != 0) return Fail(Error(ErrVersusLockstepAwaitingInput));
        return Fail(Error(ErrVersusMatchComplete));
    }

    multiplayer::TickBatch batch;
    batch.MatchID = manifest.MatchID;
    batch.Epoch = manifest.Epoch;
    batch.BatchID = lastBatchID + 1;
    batch.FirstTick = base + 1;
    batch.Ticks = std::move(frames);
    if (auto v = multiplayer::ValidateForManifest(batch, manifest); !v) {
        rollback(hostSeat, false);
        return Fail(v.error());
    }
    // Read before the batch is moved into its message, after which its ticks may be gone.
    const uint64_t last = batch.FirstTick + batch.Ticks.size() - 1;
    const uint64_t id = batch.BatchID;
    auto m = newVersusV3Outbound(versusRouteAllPeers, 0, std::move(batch));
    if (!m) {
        rollback(hostSeat, false);
        return Fail(m.error());
    }
    // The batch goes ahead of its digests, since the peer can only compare a tick it has already
    // applied.
    out.Messages.push_back(std::move(*m));
    if (auto r = appendVersusDigests(manifest, versusRouteAllPeers, 0, due, out.Messages); !r) {
        rollback(hostSeat, false);
        return Fail(r.error());
    }
    // From here on nothing returns an error, so the books are updated together. Proposals through
    // the last committed tick are dropped, and later ones stay queued.
    for (auto& q : queues) q.erase(q.begin(), q.upper_bound(last));
    lastBatchID = id;
    // ReceiveTickAck looks the batch up by this ID and expects exactly this last tick.
    sentBatches[id] = last;
    for (const auto& [tick, d] : due) digests[tick] = {d, false};
    pruneDigests(digests, engineTick(), manifest);
    return out;
}

// Acknowledgements must come in batch order, one for each batch, and name that batch's last tick.
// They are also taken during a freeze, which is how a full window opens again.
Result<void> VersusLockstepHost::ReceiveTickAck(uint8_t seat, const multiplayer::TickAck& a) {
    if (seat >= manifest.SeatCount || seat == hostSeat || !Connected(seat)) return Fail(hostCommitError());
    if (auto v = multiplayer::ValidateForManifest(a, manifest); !v) return Fail(Errorf("%w: %v", hostCommitError(), v.error()));
    auto it = sentBatches.find(a.BatchID);
    if (it == sentBatches.end() || a.BatchID != lastAckBatch[seat] + 1 || it->second != a.ThroughTick)
        return Fail(Errorf("%w: acknowledgement is stale or discontinuous", hostCommitError()));
    lastAckBatch[seat] = a.BatchID;
    lastAckTick[seat] = a.ThroughTick;
    sentBatches.erase(it);
    const uint64_t t = engineTick();
    // Lifts only the freeze caused by the window; other freezes stay. If the engine stopped at 160
    // with a window of 60, an acknowledgement through 110 leaves 50 open ticks and clears it.
    if (freeze.Frozen && freeze.Reason == versusFreezeAckWindow &&
        (a.ThroughTick >= t || t - a.ThroughTick <= manifest.MaxUnackedTicks))
        freeze.clear();
    return Ok();
}

Result<void> VersusLockstepHost::ReceiveStateDigest(uint8_t seat, const multiplayer::StateDigest& d) {
    if (seat >= manifest.SeatCount || seat == hostSeat) return Fail(hostCommitError());
    auto r = matchPeerDigest(digests, manifest, d);
    // Only a true difference in state freezes the session; an unknown, repeated or invalid digest
    // is returned as an error and play goes on.
    if (!r && r.error().Is(ErrVersusLockstepDigestMismatch)) {
        clearProposalQueues();
        freeze.freezeSession(versusFreezeDigestMismatch, seat, &engine, true);
    }
    return r;
}

// Packs the engine's state into begin, chunk and commit messages for one guest and leaves the
// session frozen until that guest answers. It works in a frozen session, which is the usual case
// after a reconnect, but not while another transfer is open.
Result<std::vector<VersusV3Outbound>> VersusLockstepHost::BuildSnapshotTransfer(uint8_t seat, uint64_t transferID,
                                                                               uint32_t chunkBytes) {
    const Error bad(ErrInvalidVersusLockstepSnapshot);
    if (chunkBytes == 0) chunkBytes = versusDefaultChunkBytes;
    if (seat >= manifest.SeatCount || seat == hostSeat || !Connected(seat) || transferID == 0 || snapshot ||
        chunkBytes > multiplayer::V3MaxChunkBytes)
        return Fail(bad);
    auto bytes = engine.MarshalBinary();
    if (!bytes) return Fail(bytes.error());
    if (bytes->empty() || bytes->size() > maxVersusSnapshotBytes) return Fail(bad);
    // Nothing steps the engine between the bytes and the digest, so both describe the same tick.
    auto d = engine.GetDigest();
    if (!d) return Fail(d.error());

    outgoingSnapshot out{seat, {}, {}};
    auto& b = out.begin;
    b.MatchID = manifest.MatchID;
    b.Epoch = manifest.Epoch;
    b.TransferID = transferID;
    b.SnapshotTick = engineTick();
    b.Scope = multiplayer::V3SnapshotScopeMatch;
    b.ArenaID = 255;
    b.TotalBytes = static_cast<uint32_t>(bytes->size());
    b.ChunkBytes = chunkBytes;
    // Rounds up, so 2500 bytes in chunks of 1000 need 3 chunks.
    b.ChunkCount = (b.TotalBytes + chunkBytes - 1) / chunkBytes;
    digest::SHA256(*bytes, b.SnapshotHash.data());
    b.StateDigest = *d;
    b.Fingerprint = manifest.Fingerprint;
    // The guard follows every message as it is built, so it has seen the whole transfer and can
    // judge the guest's ack or abort later.
    if (auto v = out.guard.Begin(b, manifest); !v) return Fail(Errorf("%w: %v", bad, v.error()));

    std::vector<VersusV3Outbound> messages;
    messages.reserve(size_t(b.ChunkCount) + 2);
    auto frame = [&](auto&& payload) -> Result<void> {
        auto m = newVersusV3Outbound(versusRouteSeat, seat, std::forward<decltype(payload)>(payload));
        if (!m) return Fail(m.error());
        messages.push_back(std::move(*m));
        return Ok();
    };
    if (auto r = frame(b); !r) return Fail(r.error());
    for (uint32_t k = 0, at = 0; at < b.TotalBytes; ++k, at += chunkBytes) {
        multiplayer::SnapshotChunk c;
        c.MatchID = manifest.MatchID;
        c.Epoch = manifest.Epoch;
        c.TransferID = transferID;
        c.Index = k;
        c.Offset = at;
        // The last chunk takes what is left: at offset 2000 of 2500 it holds 500 bytes.
        const size_t end = std::min<size_t>(bytes->size(), size_t(at) + chunkBytes);
        c.Data.assign(bytes->begin() + at, bytes->begin() + end);
        if (auto v = out.guard.Chunk(c); !v) return Fail(Errorf("%w: %v", bad, v.error()));
        if (auto r = frame(std::move(c)); !r) return Fail(r.error());
    }
    multiplayer::SnapshotCommit commit;
    commit.MatchID = b.MatchID;
    commit.Epoch = b.Epoch;
    commit.TransferID = transferID;
    commit.SnapshotTick = b.SnapshotTick;
    commit.TotalBytes = b.TotalBytes;
    commit.SnapshotHash = b.SnapshotHash;
    commit.StateDigest = b.StateDigest;
    if (auto v = out.guard.Commit(commit); !v) return Fail(Errorf("%w: %v", bad, v.error()));
    if (auto r = frame(commit); !r) return Fail(r.error());

    // Stored only once every message exists, so a failure above leaves the session as it was.
    // Queued proposals go because numbering starts again after the ack.
    snapshot = std::move(out);
    clearProposalQueues();
    freeze.freezeSession(versusFreezeSnapshotPending, seat, &engine, true);
    return messages;
}

// Ends the transfer and restarts the session from the snapshot's tick, much as New() sets it up.
// Only the seat the transfer was built for may answer.
Result<void> VersusLockstepHost::ReceiveSnapshotAck(uint8_t seat, const multiplayer::SnapshotAck& a) {
    const Error bad(ErrInvalidVersusLockstepSnapshot);
    if (!snapshot || seat != snapshot->seat) return Fail(bad);
    // Both baselines are read before the guard takes the ack, so a failure here leaves the
    // transfer open and unchanged.
    std::array<uint32_t, 2> base{};
    for (uint8_t s = 0; s < 2; ++s) {
        auto b = versusProposalSequenceBaseline(&engine, s);
        if (!b) return Fail(b.error());
        base[s] = *b;
    }
    if (auto v = snapshot->guard.Ack(a); !v) return Fail(Errorf("%w: %v", bad, v.error()));
    const uint64_t t = engineTick();
    // The snapshot covers everything sent so far, so the next acknowledgement expected is for
    // lastBatchID + 1, and records of older batches are cleared below.
    lastAckBatch[seat] = lastBatchID;
    lastAckTick[seat] = t;
    // The delay has to be bridged again: at tick 500 with a delay of 4, ticks 501 to 503 get empty
    // input and proposals start at 504.
    syntheticThroughTick = t + manifest.InputDelayTicks - 1;
    waitingForTick = 0;
    for (uint8_t s = 0; s < 2; ++s) {
        lastProposalSequence[s] = base[s];
        lastProposalTick[s] = t;
        proposalPipeline[s] = false;
    }
    sentBatches.clear();
    snapshot.reset();
    // If the host seat itself is still disconnected, the counters are reset but the freeze
    // remains.
    if (Connected(seat) && Connected(hostSeat)) freeze.clear();
    return Ok();
}

// Gives up the transfer but not the freeze: the guest still lacks the state, so a new
// BuildSnapshotTransfer must follow before play can resume.
Result<void> VersusLockstepHost::ReceiveSnapshotAbort(uint8_t seat, const multiplayer::SnapshotAbort& a) {
    const Error bad(ErrInvalidVersusLockstepSnapshot);
    if (!snapshot || seat != snapshot->seat) return Fail(bad);
    if (auto v = snapshot->guard.Abort(a); !v) return Fail(Errorf("%w: %v", bad, v.error()));
    snapshot.reset();
    freeze.freezeSession(versusFreezeSnapshotPending, seat, &engine, true);
    return Ok();
}

}  // namespace hw::versus
