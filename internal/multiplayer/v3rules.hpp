#pragma once

// Whether a v3 lockstep record may be accepted: the manifest's identity
// checks, a record against the active manifest and the authenticated seat,
// which message travels in which direction and phase, and the guard that
// takes one snapshot transfer through begin, ordered chunks, commit and
// acknowledgement or abort.

#include <cstdint>

#include "internal/core/error.hpp"
#include "internal/digest/sha256.hpp"
#include "internal/multiplayer/v3records.hpp"

namespace hw::multiplayer {

using V3Direction = uint8_t;  // 1 guest to host, 2 host to guest
using V3Phase = uint8_t;      // 1 manifest, 2 running, 3 snapshot transfer

// This build's fingerprint for its build digest.
SimFingerprint VersusSimFingerprint(const V3Hash& buildHash);
Result<void> ValidateFingerprint(const MatchManifest& m, const SimFingerprint& local);

Result<void> ValidateForManifest(const InputProposal& p, const MatchManifest& m, uint8_t seat);
Result<void> ValidateForTickWindow(const InputProposal& p, const MatchManifest& m, uint8_t seat,
                                   uint64_t authorityTick);
Result<void> ValidateForManifest(const TickBatch& b, const MatchManifest& m);
Result<void> ValidateForManifest(const TickAck& a, const MatchManifest& m);
Result<void> ValidateForManifest(const StateDigest& d, const MatchManifest& m);
Result<void> ValidateForManifest(const SnapshotBegin& b, const MatchManifest& m);

Result<void> ValidateV3MessagePhase(V3Direction direction, V3Phase phase, V3MessageType type);

// One snapshot transfer; one owner drives it from one thread. A refused
// operation leaves it as it was.
class SnapshotTransactionGuard {
public:
    Result<void> Begin(const SnapshotBegin& b, const MatchManifest& m);
    Result<void> Chunk(const SnapshotChunk& c);
    Result<void> Commit(const SnapshotCommit& c);
    Result<void> Ack(const SnapshotAck& a);
    Result<void> Abort(const SnapshotAbort& a);
    void Reset();
    bool Active() const { return active; }
    bool Committed() const { return committed; }

private:
    SnapshotBegin begin;
    digest::SHA256Stream hasher;
    uint32_t nextChunk = 0;
    uint32_t received = 0;
    bool active = false;
    bool committed = false;
    // The digest of every chunk, once all have come and a commit asked.
    bool hashTaken = false;
    V3Hash taken{};
};

}  // namespace hw::multiplayer
