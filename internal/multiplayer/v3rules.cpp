/*
 * Each record check runs in layers: the record's own Validate, then the manifest's, then the
 * comparison of the two, and the first failure is returned. The manifest is validated again on
 * every such call, so a caller need not have done it beforehand. The free functions hold no state.
 * The guard at the end does: it keeps the accepted SnapshotBegin and measures each later chunk,
 * commit, acknowledgement and abort against it, so Begin has to come first and Reset makes room
 * for the next transfer.
 */
#include "internal/multiplayer/v3rules.hpp"

#include <algorithm>
#include <limits>

#include "internal/core/format.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::multiplayer {

namespace {

// Collects the differing bits of all byte pairs and has no early exit, so the number of steps is
// the same wherever the arrays differ. A pair 5 and 4 leaves 1 in diff, and no later pair can
// clear it.
template <size_t N>
bool sameBytes(const std::array<uint8_t, N>& a, const std::array<uint8_t, N>& b) {
    uint8_t diff = 0;
    for (size_t i = 0; i < N; ++i) diff |= uint8_t(a[i] ^ b[i]);
    return diff == 0;
}

bool sameFingerprint(const SimFingerprint& a, const SimFingerprint& b) {
    return a.SchemaVersion == b.SchemaVersion && sameBytes(a.BuildHash, b.BuildHash) &&
           sameBytes(a.ContentHash, b.ContentHash) && sameBytes(a.RulesHash, b.RulesHash);
}

// A record with the right match ID but another epoch does not belong to the match.
bool sameMatch(const V3MatchID& id, uint64_t epoch, const MatchManifest& m) {
    return sameBytes(id, m.MatchID) && epoch == m.Epoch;
}

// The record's own check, then the manifest's.
template <class R>
Result<void> bothValid(const R& r, const MatchManifest& m) {
    // When both are invalid the caller sees the record's error.
    if (auto ok = r.Validate(); !ok) return ok;
    return m.Validate();
}

}  // namespace

// Goes from version and identity through broad ranges to the exact values this build supports, and
// the order decides which message a manifest with several faults gets. Tick rate 241 fails the
// range test, while 120 passes it and fails the comparison with the authored rules.
Result<void> MatchManifest::Validate() const {
    if (Version != 1) return Fail(Errorf("unsupported v3 match manifest version %d", Version));
    if (std::all_of(MatchID.begin(), MatchID.end(), [](uint8_t b) { return b == 0; })) {
        return Fail(Error("v3 match ID must be non-zero"));
    }
    if (Epoch == 0) return Fail(Error("v3 match epoch must be non-zero"));
    // Tested ahead of the counts, so an unknown kind is reported as such even when the counts are
    // wrong too.
    if (Kind != V3MatchKindVersus) return Fail(Errorf("invalid v3 match kind %d", Kind));
    if (SeatCount == 0 || SeatCount > 8 || ArenaCount == 0 || ArenaCount > 8) {
        return Fail(Error("v3 manifest seat or arena count is out of range"));
    }
    if (SeatCount != 2 || ArenaCount != 2) return Fail(Error("v3 versus lockstep requires two seats and two arenas"));
    // InputDelayTicks is the one timing field with no zero test here; a zero goes on to the
    // comparison with the rules.
    if (RulesVersion == 0 || ActionListSchema == 0 || ActionSchema == 0 || SnapshotSchema == 0 || PRNGSchema == 0 ||
        TickRate == 0 || DigestIntervalTicks == 0 || MaxUnackedTicks == 0 || LevelID == 0 || TickRate > 240 ||
        InputDelayTicks > 120) {
        return Fail(Error("v3 manifest timing or rules field is out of range"));
    }
    // Runs before the hashes are compared, so an unsupported schema or a zero digest keeps its own
    // message and is not reported as a mismatch.
    if (auto ok = Fingerprint.Validate(); !ok) return ok;
    // The expected values come from this build, so a change to the default rules also changes
    // which manifests are accepted.
    const auto rules = versus::DefaultVersusRules();
    if (RulesVersion != rules.Version || TickRate != rules.TickRate || InputDelayTicks != rules.InputDelayTicks ||
        DigestIntervalTicks != rules.DigestIntervalTicks || MaxUnackedTicks != rules.MaxUnackedTicks ||
        ActionListSchema != 1 || ActionSchema != 1 || SnapshotSchema != 1 || PRNGSchema != 1 || LevelID != 200) {
        return Fail(Error("v3 versus manifest does not match the supported authored rules"));
    }
    // BuildHash is left out because the manifest alone cannot tell the local build;
    // ValidateFingerprint compares it.
    if (!sameBytes(Fingerprint.RulesHash, versus::VersusRulesHash(rules)) ||
        !sameBytes(Fingerprint.ContentHash, VersusContentManifestHash())) {
        return Fail(Error("v3 versus manifest rules or content fingerprint mismatch"));
    }
    return Ok();
}

// Uses the same two hash functions that MatchManifest::Validate compares with, so the rules and
// content parts agree within one build. The build digest is taken as given; a zero one is refused
// only when the fingerprint is validated.
SimFingerprint VersusSimFingerprint(const V3Hash& buildHash) {
    return SimFingerprint{1, buildHash, VersusContentManifestHash(),
                          versus::VersusRulesHash(versus::DefaultVersusRules())};
}

// The manifest's own check has already matched rules and content, so what this adds is mainly the
// build hash, which needs the local fingerprint.
Result<void> ValidateFingerprint(const MatchManifest& m, const SimFingerprint& local) {
    if (auto ok = m.Validate(); !ok) return ok;
    if (auto ok = local.Validate(); !ok) return ok;
    if (!sameFingerprint(m.Fingerprint, local)) return Fail(Error("v3 simulation fingerprint mismatch"));
    return Ok();
}

// The seat comes from the caller and not from the record, so a peer cannot act for another seat by
// writing that seat's number into SeatID.
Result<void> ValidateForManifest(const InputProposal& p, const MatchManifest& m, uint8_t seat) {
    if (auto ok = bothValid(p, m); !ok) return ok;
    if (!sameMatch(p.MatchID, p.Epoch, m) || p.SeatID != seat || p.SeatID >= m.SeatCount ||
        p.ArenaID >= m.ArenaCount) {
        return Fail(Error("v3 input proposal does not match manifest or authenticated seat"));
    }
    if (m.Kind == V3MatchKindVersus && p.ArenaID != p.SeatID) {
        return Fail(Error("v3 versus input cannot target another seat's arena"));
    }
    return Ok();
}

Result<void> ValidateForTickWindow(const InputProposal& p, const MatchManifest& m, uint8_t seat,
                                   uint64_t authorityTick) {
    if (auto ok = ValidateForManifest(p, m, seat); !ok) return ok;
    // Keeps the upper bound below from wrapping. With a window of 60 the largest authority tick
    // accepted is the 64-bit maximum minus 60.
    if (authorityTick > std::numeric_limits<uint64_t>::max() - m.MaxUnackedTicks) {
        return Fail(Error("v3 authority tick cannot represent an input window"));
    }
    // Both ends are inclusive: authority tick 1000 with a delay of 4 and a window of 60 admits
    // ticks 1004 to 1060.
    if (p.Tick < authorityTick + m.InputDelayTicks || p.Tick > authorityTick + m.MaxUnackedTicks) {
        return Fail(Error("v3 input proposal is outside the allowed tick window"));
    }
    return Ok();
}

Result<void> ValidateForManifest(const TickBatch& b, const MatchManifest& m) {
    if (auto ok = bothValid(b, m); !ok) return ok;
    if (!sameMatch(b.MatchID, b.Epoch, m)) return Fail(Error("v3 tick batch epoch does not match manifest"));
    for (size_t j = 0; j < b.Ticks.size(); ++j) {
        const auto& inputs = b.Ticks[j].Inputs;
        // The number in these messages is the position in the batch, counted from 0, and not the
        // game tick.
        if (inputs.size() != m.SeatCount) return Fail(Errorf("v3 tick %d does not commit every manifest seat", j));
        for (size_t i = 0; i < inputs.size(); ++i) {
            // Together with the size test this makes every seat appear exactly once and in order:
            // seats 0, 0 fail at the second input.
            if (inputs[i].SeatID != i || inputs[i].ArenaID >= m.ArenaCount) {
                return Fail(Errorf("v3 tick %d seat mapping does not match manifest", j));
            }
            if (m.Kind == V3MatchKindVersus && inputs[i].ArenaID != inputs[i].SeatID) {
                return Fail(Errorf("v3 tick %d input targets another seat's arena", j));
            }
        }
    }
    return Ok();
}

Result<void> ValidateForManifest(const TickAck& a, const MatchManifest& m) {
    if (auto ok = bothValid(a, m); !ok) return ok;
    if (!sameMatch(a.MatchID, a.Epoch, m)) return Fail(Error("v3 tick acknowledgement epoch does not match manifest"));
    return Ok();
}

Result<void> ValidateForManifest(const StateDigest& d, const MatchManifest& m) {
    if (auto ok = bothValid(d, m); !ok) return ok;
    // 255 is exempt from the arena bound; other values must name an arena of the manifest.
    if (!sameMatch(d.MatchID, d.Epoch, m) || (d.ArenaID != 255 && d.ArenaID >= m.ArenaCount)) {
        return Fail(Error("v3 state digest does not match manifest"));
    }
    return Ok();
}

Result<void> ValidateForManifest(const SnapshotBegin& b, const MatchManifest& m) {
    if (auto ok = bothValid(b, m); !ok) return ok;
    if (!sameMatch(b.MatchID, b.Epoch, m) || !sameFingerprint(b.Fingerprint, m.Fingerprint)) {
        return Fail(Error("v3 snapshot does not match the active manifest"));
    }
    // Only arena scope is held to the bound, as a snapshot of the other scope may carry an ArenaID
    // beyond it.
    if (b.Scope == V3SnapshotScopeArena && b.ArenaID >= m.ArenaCount) {
        return Fail(Error("v3 snapshot arena is outside the active manifest"));
    }
    return Ok();
}

Result<void> ValidateV3MessagePhase(V3Direction direction, V3Phase phase, V3MessageType type) {
    if (direction != 1 && direction != 2) return Fail(Error("invalid v3 message direction"));
    // These two phases are refused before the type is looked at. Other phases without a rule, such
    // as 5, reach the switch, match no case and get the longer message.
    if (phase == 0 || phase == 4) return Fail(Error("invalid v3 message phase or type"));
    const bool guest = direction == 1, host = direction == 2;
    bool admitted = false;
    switch (type) {
        case V3MatchManifest: admitted = host && phase == 1; break;
        case V3InputProposal: admitted = guest && phase == 2; break;
        case V3TickBatch: admitted = host && phase == 2; break;
        case V3TickAck: admitted = guest && phase == 2; break;
        // The one type that both directions may send while running.
        case V3StateDigest: admitted = phase == 2; break;
        case V3SnapshotBegin: admitted = host && phase == 2; break;
        case V3SnapshotChunk:
        case V3SnapshotCommit: admitted = host && phase == 3; break;
        case V3SnapshotAck: admitted = guest && phase == 3; break;
        // Either side may abort during a transfer; in phase 2 only the guest may.
        case V3SnapshotAbort: admitted = phase == 3 || (guest && phase == 2); break;
        default: return Fail(Error("invalid v3 message phase or type"));
    }
    if (!admitted) {
        return Fail(Errorf("v3 message %x is invalid for direction %d phase %d", type, direction, phase));
    }
    return Ok();
}

Result<void> SnapshotTransactionGuard::Begin(const SnapshotBegin& b, const MatchManifest& m) {
    if (active) return Fail(Error("v3 snapshot transaction is already active"));
    if (auto ok = ValidateForManifest(b, m); !ok) return ok;
    // Has to precede the two assignments, since it clears begin and active as well.
    Reset();
    begin = b;
    active = true;
    return Ok();
}

Result<void> SnapshotTransactionGuard::Chunk(const SnapshotChunk& c) {
    if (!active || committed) return Fail(Error("v3 snapshot chunk outside an active transfer"));
    if (auto ok = c.Validate(); !ok) return ok;
    // nextChunk and received advance only on success, so a repeated, skipped or reordered chunk
    // fails here.
    if (!sameBytes(c.MatchID, begin.MatchID) || c.Epoch != begin.Epoch || c.TransferID != begin.TransferID ||
        c.Index != nextChunk || c.Offset != received || c.Index >= begin.ChunkCount) {
        return Fail(Error("v3 snapshot chunk identity, order, or offset mismatch"));
    }
    // Every chunk is full except perhaps the last: 10 bytes in chunks of 4 must come as 4, 4 and
    // 2. As no chunk may exceed the remainder, received stays within TotalBytes and the
    // subtraction cannot wrap.
    if (c.Data.size() != std::min(begin.ChunkBytes, begin.TotalBytes - received)) {
        return Fail(Error("v3 snapshot chunk length does not match transaction"));
    }
    // Nothing changes until all checks have passed. Only the running hash is kept; the bytes
    // themselves are not stored here.
    hasher.Update(c.Data);
    received += static_cast<uint32_t>(c.Data.size());
    ++nextChunk;
    return Ok();
}

Result<void> SnapshotTransactionGuard::Commit(const SnapshotCommit& c) {
    if (!active || committed) return Fail(Error("v3 snapshot commit outside an active transfer"));
    if (auto ok = c.Validate(); !ok) return ok;
    // A commit that comes too early is refused without ending the transfer, so the remaining
    // chunks can still follow.
    if (!sameBytes(c.MatchID, begin.MatchID) || c.Epoch != begin.Epoch || c.TransferID != begin.TransferID ||
        c.SnapshotTick != begin.SnapshotTick || c.TotalBytes != begin.TotalBytes ||
        !sameBytes(c.SnapshotHash, begin.SnapshotHash) || !sameBytes(c.StateDigest, begin.StateDigest) ||
        received != begin.TotalBytes || nextChunk != begin.ChunkCount) {
        return Fail(Error("v3 snapshot commit does not match completed transaction"));
    }
    // Every chunk has come, so the digest is final: kept once taken, a
    // repeated commit compares the same value.
    if (!hashTaken) {
        hasher.Finish(taken.data());
        hashTaken = true;
    }
    // After a mismatch the transfer stays active, but all chunks are used up, so only Abort or
    // Reset can end it.
    if (!sameBytes(taken, begin.SnapshotHash)) return Fail(Error("v3 snapshot bytes do not match committed hash"));
    committed = true;
    return Ok();
}

Result<void> SnapshotTransactionGuard::Ack(const SnapshotAck& a) {
    // Testing committed is enough, because it is set only during an active transfer and Reset
    // clears both flags.
    if (!committed) return Fail(Error("v3 snapshot acknowledgement before commit"));
    if (auto ok = a.Validate(); !ok) return ok;
    if (!sameBytes(a.MatchID, begin.MatchID) || a.Epoch != begin.Epoch || a.TransferID != begin.TransferID ||
        a.SnapshotTick != begin.SnapshotTick || !sameBytes(a.SnapshotHash, begin.SnapshotHash) ||
        !sameBytes(a.StateDigest, begin.StateDigest)) {
        return Fail(Error("v3 snapshot acknowledgement does not match transaction"));
    }
    Reset();
    return Ok();
}

// Does not look at committed, so a transfer can also be aborted between commit and
// acknowledgement.
Result<void> SnapshotTransactionGuard::Abort(const SnapshotAbort& a) {
    if (!active) return Fail(Error("v3 snapshot abort outside an active transfer"));
    if (auto ok = a.Validate(); !ok) return ok;
    if (!sameBytes(a.MatchID, begin.MatchID) || a.Epoch != begin.Epoch || a.TransferID != begin.TransferID) {
        return Fail(Error("v3 snapshot abort does not match transaction"));
    }
    Reset();
    return Ok();
}

void SnapshotTransactionGuard::Reset() {
    begin = SnapshotBegin{};
    // A new stream is needed: bytes left from an abandoned transfer would otherwise enter the next
    // snapshot's hash.
    hasher = digest::SHA256Stream();
    nextChunk = 0;
    received = 0;
    active = false;
    committed = false;
    hashTaken = false;
    taken = {};
}

}  // namespace hw::multiplayer
