/*
 * Runs the seat of a lockstep match that is not the authority. Its actions go out as proposals for
 * future ticks, and a committed tick batch steps the engine and is answered with an ack and, at
 * intervals, state digests. A disconnect, a protocol fault or a digest mismatch freezes the
 * session, and proposals and batches are then refused. A snapshot, received as begin, chunks and
 * commit, replaces the engine, resets the proposal and batch baselines and lifts the freeze if
 * both seats are connected.
 */
#include "internal/versus/lockstep/client.hpp"

#include <algorithm>
#include <limits>

#include "internal/core/format.hpp"
#include "internal/digest/sha256.hpp"

namespace hw::versus {

namespace {

constexpr uint64_t u64max = std::numeric_limits<uint64_t>::max();

Error proposalError() { return Error(ErrInvalidVersusLockstepProposal); }
Error clientCommitError() { return Error(ErrInvalidVersusLockstepCommit); }

}  // namespace

Result<VersusLockstepClient> VersusLockstepClient::New(multiplayer::MatchManifest terms, uint8_t localSeat,
                                                       uint8_t authoritySeat, VersusEngine engine) {
    if (localSeat >= 2 || authoritySeat >= 2 || localSeat == authoritySeat)
        return Fail(Error(ErrInvalidVersusLockstepConfig));
    if (auto v = validateVersusLockstepEngine(&engine, terms); !v) return Fail(v.error());
    // The bytes of an empty list do not depend on rule values, so default rules will do. They are
    // kept to compare with synthesized inputs in decodeCommittedTick.
    auto empty = EncodeVersusActionList({}, DefaultVersusRules());
    if (!empty) return Fail(empty.error());
    VersusLockstepClient c(std::move(terms), localSeat, authoritySeat, std::move(engine));
    c.emptyInput = std::move(*empty);
    return c;
}

uint64_t VersusLockstepClient::DisconnectGraceTicks() const {
    const auto& r = engine.Match() ? rules() : DefaultVersusRules();
    return uint64_t(r.DisconnectGraceSeconds) * r.TickRate;
}

Result<void> VersusLockstepClient::SetConnected(uint8_t seat, bool on) {
    if (seat >= manifest.SeatCount || seat > 1) return Fail(Error(ErrInvalidVersusLockstepConfig));
    const bool was = connected[seat];
    connected[seat] = on;
    // A disconnect drops a half-received snapshot, so later chunks are refused until a new begin,
    // and asks for no snapshot yet. Coming back asks for one; a repeated connect changes nothing.
    if (!on) {
        snapshot.reset();
        const VersusFreezeReason why =
            seat == authoritySeat ? versusFreezeAuthorityDisconnected : versusFreezeGuestDisconnected;
        freeze.freezeSession(why, seat, &engine, false);
    } else if (!was) {
        freeze.freezeSession(versusFreezeSnapshotPending, seat, &engine, true);
    }
    return Ok();
}

void VersusLockstepClient::ProtocolFault() {
    freeze.freezeSession(versusFreezeProtocolFault, authoritySeat, &engine, true);
}

// Seat and arena are the same number because versusCommandsForInput refuses anything else. The
// counters are left to the callers, which advance them only once the message is built.
multiplayer::InputProposal VersusLockstepClient::proposal(uint64_t tick, uint32_t seq,
                                                          std::vector<uint8_t> input) const {
    multiplayer::InputProposal p;
    p.MatchID = manifest.MatchID;
    p.Epoch = manifest.Epoch;
    p.Tick = tick;
    p.Sequence = seq;
    p.SeatID = p.ArenaID = localSeat;
    p.Input = std::move(input);
    return p;
}

// Builds the message first and updates the proposal fields last, so a refused proposal uses up
// neither sequence nor bytes.
Result<VersusV3Outbound> VersusLockstepClient::ProposeActions(uint64_t target, std::span<const VersusAction> actions) {
    if (freeze.Frozen) return Fail(Error(ErrVersusLockstepFrozen));
    if (target <= lastProposalTick) return Fail(Errorf("%w: target tick is not increasing", proposalError()));
    auto input = EncodeVersusActionList(actions, rules());
    if (!input) return Fail(input.error());
    const uint64_t budget = rules().MaxInputBytesPerSeat;
    // Subtracting avoids an overflowing sum. With a budget of 1000 and 990 used, an input of 10
    // bytes still passes and one of 11 does not.
    if (proposalInputBytes > budget || budget - proposalInputBytes < input->size())
        return Fail(Errorf("%w: signed proposal byte budget exhausted", proposalError()));
    auto seq = proposalNext(lastProposalSequence);
    if (!seq) return Fail(seq.error());
    const size_t cost = input->size();
    auto p = proposal(target, *seq, std::move(*input));
    if (auto v = multiplayer::ValidateForTickWindow(p, manifest, localSeat, engineTick()); !v)
        return Fail(Errorf("%w: %v", proposalError(), v.error()));
    auto m = newVersusV3Outbound(versusRouteAuthority, authoritySeat, std::move(p));
    if (!m) return Fail(m.error());
    lastProposalSequence = *seq;
    lastProposalTick = target;
    proposalPipeline = true;
    proposalInputBytes += cost;
    return m;
}

Result<VersusV3Outbound> VersusLockstepClient::ProposeActionsNext(std::span<const VersusAction> actions) {
    const uint64_t h = engineTick() + manifest.InputDelayTicks;
    // With the engine at 100, a delay of 6 and the last proposal for 103, the target is 106; if
    // 106 was already proposed, it is 107.
    return ProposeActions(lastProposalTick < h ? h : lastProposalTick + 1, actions);
}

Result<std::vector<VersusV3Outbound>> VersusLockstepClient::ProposeActionsThroughDelay(
    std::span<const VersusAction> actions) {
    if (freeze.Frozen) return Fail(Error(ErrVersusLockstepFrozen));
    const uint64_t t = engineTick();
    if (t > u64max - manifest.InputDelayTicks) return Fail(proposalError());
    const uint64_t h = t + manifest.InputDelayTicks;
    // Without a running pipeline, as after a snapshot, there is no earlier proposal to join on to
    // and just tick h is sent. Otherwise the range closes the gap: after 106, a call at tick 103
    // with a delay of 6 sends 107 to 109.
    if (!proposalPipeline) return buildProposalRange(h, h, actions);
    if (lastProposalTick == u64max) return Fail(proposalError());
    const uint64_t first = lastProposalTick + 1;
    return buildProposalRange(first, std::max(h, first), actions);
}

// Fills the ticks before last with empty proposals and puts the actions on last, so that each tick
// has its own sequence. Either the whole range is returned and recorded or no counter changes.
Result<std::vector<VersusV3Outbound>> VersusLockstepClient::buildProposalRange(uint64_t first, uint64_t last,
                                                                             std::span<const VersusAction> actions) {
    const uint64_t t = engineTick();
    const uint64_t window = manifest.MaxUnackedTicks;
    // The bound on t is tested before t + window is formed, so the sum cannot wrap. At tick 100
    // with a window of 60, last may be at most 160.
    if (first == 0 || last < first || t > u64max - window || last > t + window || last - first + 1 > window)
        return Fail(proposalError());
    auto empty = EncodeVersusActionList({}, rules());
    if (!empty) return Fail(empty.error());
    auto input = EncodeVersusActionList(actions, rules());
    if (!input) return Fail(input.error());
    // At most 60 ticks of 4 bytes: the sum cannot overflow.
    const uint64_t cost = input->size() + (last - first) * empty->size();
    const uint64_t budget = rules().MaxInputBytesPerSeat;
    if (proposalInputBytes > budget || budget - proposalInputBytes < cost)
        return Fail(Errorf("%w: signed proposal byte budget exhausted", proposalError()));
    std::vector<VersusV3Outbound> out;
    out.reserve(last - first + 1);
    uint32_t seq = lastProposalSequence;
    for (uint64_t tick = first; tick <= last; ++tick) {
        auto next = proposalNext(seq);
        if (!next) return Fail(next.error());
        seq = *next;
        auto p = proposal(tick, seq, tick == last ? *input : *empty);
        if (auto v = multiplayer::ValidateForManifest(p, manifest, localSeat); !v)
            return Fail(Errorf("%w: %v", proposalError(), v.error()));
        auto m = newVersusV3Outbound(versusRouteAuthority, authoritySeat, std::move(p));
        if (!m) return Fail(m.error());
        out.push_back(std::move(*m));
    }
    lastProposalSequence = seq;
    lastProposalTick = last;
    proposalPipeline = true;
    proposalInputBytes += cost;
    return out;
}

// Must run after the previous tick was stepped, because it reads the actor table from the engine.
// seqs and known are the caller's working copies and may be half updated on an error.
Result<void> VersusLockstepClient::decodeCommittedTick(uint64_t t, const multiplayer::TickFrame& f,
                                                       std::array<uint32_t, 2>& seqs, std::array<bool, 2>& known,
                                                       std::vector<arena::ArenaCommand>& commands) {
    commands.clear();
    uint32_t order = 0;
    auto table = versusActorSequences(&engine);
    if (!table) return Fail(table.error());
    for (size_t i = 0; i < f.Inputs.size(); ++i) {
        const auto& in = f.Inputs[i];
        // Input i must belong to seat i, so a batch cannot change the command order by listing the
        // seats the other way round.
        if (in.SeatID != i || in.ArenaID != in.SeatID || in.SeatID >= 2) return Fail(clientCommitError());
        const uint8_t s = in.SeatID;
        auto actions = DecodeVersusActionList(in.Input, rules());
        if (!actions) return Fail(Errorf("%w: seat %d: %v", clientCommitError(), s, actions.error()));
        if (in.ProposalSequence != 0) {
            // A known seat at 7 must continue with exactly 8. A seat not yet known only has to be
            // above its baseline, so 8 and 12 both pass, and it is known from then on.
            if (known[s]) {
                auto want = proposalNext(seqs[s]);
                if (!want || in.ProposalSequence != *want)
                    return Fail(Errorf("%w: seat %d proposal sequence", clientCommitError(), s));
            } else if (in.ProposalSequence <= seqs[s]) {
                return Fail(Errorf("%w: seat %d snapshot sequence baseline", clientCommitError(), s));
            }
            seqs[s] = in.ProposalSequence;
            known[s] = true;
        } else if (!actions->empty() || in.Input != emptyInput) {
            // Sequence 0 must carry exactly the empty list. seqs is left alone, so the seat's next
            // real proposal continues from its last one.
            return Fail(Errorf("%w: invalid synthesized empty input", clientCommitError()));
        }
        if (auto r = versusCommandsForInput(t, s, s, in.ProposalSequence, in.Input, order, &*table, *actions,
                                            commands);
            !r)
            return Fail(r.error());
    }
    return Ok();
}

// Applies the whole batch or nothing: the engine steps in place while sequences, digests and
// messages are gathered in locals, and a later error rolls the engine back from the bytes saved
// before the first step.
Result<VersusCommitResult> VersusLockstepClient::ApplyTickBatch(const multiplayer::TickBatch& b) {
    if (freeze.Frozen) return Fail(Error(ErrVersusLockstepFrozen));
    if (auto v = multiplayer::ValidateForManifest(b, manifest); !v) {
        ProtocolFault();
        return Fail(Errorf("%w: %v", clientCommitError(), v.error()));
    }
    const uint64_t t = engineTick();
    // The batch must start right after the engine's tick, so a gap or a repeat is a fault. Testing
    // for the maximum first keeps t + 1 from wrapping to 0.
    if (t == u64max || b.FirstTick != t + 1) {
        ProtocolFault();
        return Fail(Errorf("%w: discontinuous tick batch", clientCommitError()));
    }
    // With a baseline the ID must be exactly the next one. After a snapshot, which may stand for
    // several batches, an ID higher than the last is enough.
    if (batchBaselineKnown && (lastBatchID == u64max || b.BatchID != lastBatchID + 1)) {
        ProtocolFault();
        return Fail(Errorf("%w: discontinuous batch ID", clientCommitError()));
    }
    if (!batchBaselineKnown && b.BatchID <= lastBatchID) {
        ProtocolFault();
        return Fail(Errorf("%w: stale post-snapshot batch ID", clientCommitError()));
    }
    auto saved = engine.MarshalBinary();
    if (!saved) return Fail(saved.error());
    auto seqs = committedSequence;
    auto known = committedKnown;
    VersusCommitResult out;
    out.Steps.reserve(b.Ticks.size());
    std::vector<std::pair<uint64_t, Digest>> due;
    VersusMatchStepInput in;
    in.Commands.reserve(128);
    for (size_t k = 0; k < b.Ticks.size(); ++k) {
        const uint64_t tick = b.FirstTick + k;
        Result<void> failed = Ok();
        if (auto r = decodeCommittedTick(tick, b.Ticks[k], seqs, known, in.Commands); !r) {
            failed = Fail(r.error());
        } else {
            in.Tick = tick;
            auto step = engine.Step(in);
            if (!step) {
                failed = Fail(step.error());
            } else {
                out.Steps.push_back(*step);
                // With an interval of 60, ticks 60 and 120 get a digest, taken before the next
                // tick changes the state.
                if (tick % manifest.DigestIntervalTicks == 0) {
                    auto d = engine.GetDigest();
                    if (d) due.emplace_back(tick, *d);
                    else failed = Fail(d.error());
                }
            }
        }
        if (!failed) {
            (void)engine.RestoreBinary(*saved);
            ProtocolFault();
            return Fail(failed.error());
        }
    }
    multiplayer::TickAck ack;
    ack.MatchID = manifest.MatchID;
    ack.Epoch = manifest.Epoch;
    ack.BatchID = b.BatchID;
    ack.ThroughTick = b.FirstTick + b.Ticks.size() - 1;
    auto am = newVersusV3Outbound(versusRouteAuthority, authoritySeat, ack);
    // Failing to build a reply does not put the batch in doubt, so it is undone without a protocol
    // fault.
    if (!am) {
        (void)engine.RestoreBinary(*saved);
        return Fail(am.error());
    }
    out.Messages.push_back(std::move(*am));
    if (auto dr = appendVersusDigests(manifest, versusRouteAuthority, authoritySeat, due, out.Messages); !dr) {
        (void)engine.RestoreBinary(*saved);
        return Fail(dr.error());
    }
    // Reached only when each tick and message succeeded, so a rejected batch leaves no sequence,
    // batch ID or digest behind.
    lastBatchID = b.BatchID;
    batchBaselineKnown = true;
    committedSequence = seqs;
    committedKnown = known;
    for (const auto& [tick, d] : due) digests[tick] = {d, false};
    pruneDigests(digests, engineTick(), manifest);
    return out;
}

Result<void> VersusLockstepClient::ReceiveStateDigest(const multiplayer::StateDigest& d) {
    auto r = matchPeerDigest(digests, manifest, d);
    // Only a mismatch freezes and asks for a snapshot; other errors from matchPeerDigest are just
    // returned.
    if (!r && r.error().Is(ErrVersusLockstepDigestMismatch))
        freeze.freezeSession(versusFreezeDigestMismatch, authoritySeat, &engine, true);
    return r;
}

// Ends the running transfer and returns an error in every case. The abort message is in reply, so
// the caller has to look at reply although the call failed; without a transfer it stays empty.
Result<void> VersusLockstepClient::snapshotAbort(uint16_t reason, Error cause,
                                                 std::optional<VersusV3Outbound>& reply) {
    reply.reset();
    if (!snapshot) return Fail(std::move(cause));
    multiplayer::SnapshotAbort a;
    a.MatchID = snapshot->begin.MatchID;
    a.Epoch = snapshot->begin.Epoch;
    a.TransferID = snapshot->begin.TransferID;
    a.Reason = reason;
    (void)snapshot->guard.Abort(a);
    snapshot.reset();
    freeze.freezeSession(versusFreezeSnapshotPending, authoritySeat, &engine, true);
    auto m = newVersusV3Outbound(versusRouteAuthority, authoritySeat, a);
    if (!m) return Fail(Errorf("%w: %v", cause, m.error()));
    reply = std::move(*m);
    return Fail(std::move(cause));
}

Result<void> VersusLockstepClient::ReceiveSnapshotBegin(const multiplayer::SnapshotBegin& b) {
    const Error bad(ErrInvalidVersusLockstepSnapshot);
    // One transfer runs at a time, and its snapshot may be for the engine's own tick but not an
    // earlier one. A refusal here leaves the freeze state as it was.
    if (snapshot || b.Scope != multiplayer::V3SnapshotScopeMatch || b.ArenaID != 255 || b.SnapshotTick < engineTick())
        return Fail(bad);
    incomingSnapshot in;
    in.begin = b;
    if (auto v = in.guard.Begin(b, manifest); !v) return Fail(Errorf("%w: %v", bad, v.error()));
    // The guard has bounded the size, so the allocation is too.
    in.buffer.resize(b.TotalBytes);
    snapshot = std::move(in);
    freeze.freezeSession(versusFreezeSnapshotPending, authoritySeat, &engine, true);
    return Ok();
}

Result<void> VersusLockstepClient::ReceiveSnapshotChunk(const multiplayer::SnapshotChunk& c,
                                                        std::optional<VersusV3Outbound>& reply) {
    reply.reset();
    const Error bad(ErrInvalidVersusLockstepSnapshot);
    if (!snapshot) return Fail(bad);
    if (auto v = snapshot->guard.Chunk(c); !v) return snapshotAbort(1, Errorf("%w: %v", bad, v.error()), reply);
    // The copy checks no bounds itself, so it must come after the guard has accepted the chunk.
    std::copy(c.Data.begin(), c.Data.end(), snapshot->buffer.begin() + c.Offset);
    return Ok();
}

// Rebuilds the match in a separate engine and checks tick, digest and baselines there. The running
// engine is replaced only after the last check, and a failed check ends the transfer through
// snapshotAbort.
Result<void> VersusLockstepClient::ReceiveSnapshotCommit(const multiplayer::SnapshotCommit& c,
                                                         std::optional<VersusV3Outbound>& reply) {
    reply.reset();
    const Error bad(ErrInvalidVersusLockstepSnapshot);
    if (!snapshot) return Fail(bad);
    if (auto v = snapshot->guard.Commit(c); !v) return snapshotAbort(3, Errorf("%w: %v", bad, v.error()), reply);
    auto rebuilt = NewVersusEngineFromSnapshot(snapshot->buffer);
    if (!rebuilt) return snapshotAbort(5, Errorf("%w: %v", bad, rebuilt.error()), reply);
    if (!validateVersusLockstepEngine(&*rebuilt, manifest) || rebuilt->Match()->Tick() != c.SnapshotTick)
        return snapshotAbort(5, bad, reply);
    auto d = rebuilt->GetDigest();
    if (!d || !digestsEqual(*d, c.StateDigest)) return snapshotAbort(3, Error(ErrVersusLockstepDigestMismatch), reply);
    std::array<uint32_t, 2> base{};
    for (uint8_t s = 0; s < 2; ++s) {
        auto b = versusProposalSequenceBaseline(&*rebuilt, s);
        if (!b) return snapshotAbort(5, b.error(), reply);
        base[s] = *b;
    }
    multiplayer::SnapshotAck a;
    a.MatchID = c.MatchID;
    a.Epoch = c.Epoch;
    a.TransferID = c.TransferID;
    a.SnapshotTick = c.SnapshotTick;
    a.SnapshotHash = c.SnapshotHash;
    a.StateDigest = c.StateDigest;
    auto m = newVersusV3Outbound(versusRouteAuthority, authoritySeat, a);
    if (!m) return snapshotAbort(5, m.error(), reply);
    // The last step that can be refused; from here the client takes over the new state as a whole.
    if (auto v = snapshot->guard.Ack(a); !v) return snapshotAbort(1, v.error(), reply);

    engine = std::move(*rebuilt);
    snapshot.reset();
    // The next batch may have any higher ID, while both seats' sequences must go on exactly from
    // the snapshot.
    batchBaselineKnown = false;
    committedSequence = base;
    committedKnown = {true, true};
    // Proposals sent but absent from the snapshot no longer count: if 15 was sent and the snapshot
    // holds 12, the next is 13.
    lastProposalSequence = base[localSeat];
    lastProposalTick = c.SnapshotTick;
    proposalPipeline = false;
    digests.clear();
    // If either seat is away, the freeze stays although the snapshot was taken over.
    if (Connected(localSeat) && Connected(authoritySeat)) freeze.clear();
    reply = std::move(*m);
    return Ok();
}

Result<void> VersusLockstepClient::ReceiveSnapshotAbort(const multiplayer::SnapshotAbort& a) {
    const Error bad(ErrInvalidVersusLockstepSnapshot);
    if (!snapshot) return Fail(bad);
    // A refused abort leaves the transfer running. An accepted one needs no reply, and the session
    // then waits for another snapshot.
    if (auto v = snapshot->guard.Abort(a); !v) return Fail(Errorf("%w: %v", bad, v.error()));
    snapshot.reset();
    freeze.freezeSession(versusFreezeSnapshotPending, authoritySeat, &engine, true);
    return Ok();
}

}  // namespace hw::versus
