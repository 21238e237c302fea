#pragma once

// Versus lockstep replays (format 4, "versus-lockstep"): the match identity,
// each seat's command stream, the committed ticks, the state digests, the
// checkpoints with their snapshots and the result, in the replay container
// as header JSON, timeline ("HWVT"), summary JSON and checkpoints ("HWVC").
// The recorder collects a transcript; the playback check runs one again
// through the caller's simulation and compares its digests.

#include <array>
#include <optional>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/replay/format.hpp"

namespace hw::replay {

inline constexpr ErrorCode ErrNotVersusReplay{"replay: not a versus replay"};
inline constexpr ErrorCode ErrInvalidVersusReplay{"replay: invalid versus replay"};
inline constexpr ErrorCode ErrVersusPlaybackDiverged{"replay: versus playback diverged"};
inline constexpr ErrorCode ErrVersusReplayLimits{"replay: versus replay exceeds limits"};

inline constexpr uint32_t versusNoCommand = 0xFFFFFFFF;
inline constexpr uint8_t versusScopeMatch = 255;

using Digest32 = std::array<uint8_t, 32>;

struct VersusSeatIdentity {
    uint8_t SeatID = 0;
    std::string PlayerID;
    std::string PlayerName;
    bool operator==(const VersusSeatIdentity&) const = default;
};

struct VersusMatchIdentity {
    std::array<uint8_t, 16> MatchID{};
    uint64_t Epoch = 0;
    uint32_t LevelID = 0;
    int64_t Seed = 0;
    uint16_t RulesVersion = 0, TickRate = 0, InputDelayTicks = 0, DigestIntervalTicks = 0, MaxUnackedTicks = 0;
    uint32_t SimulationSchema = 0;
    uint16_t ActionListSchema = 0, ActionSchema = 0, SnapshotSchema = 0, PRNGSchema = 0, WorkerPolicy = 0;
    Digest32 BuildHash{}, ContentHash{}, RulesHash{};
    std::array<VersusSeatIdentity, 2> Seats{};
    bool operator==(const VersusMatchIdentity&) const = default;
};

struct VersusHeader {
    Header Base;  // its keys stand at the top level of the JSON
    VersusMatchIdentity Match;
    Result<void> Validate() const;
    bool operator==(const VersusHeader&) const = default;
};

struct VersusCommandRecord {
    uint64_t Tick = 0;
    uint32_t Sequence = 0;
    uint8_t ArenaID = 0;
    std::vector<uint8_t> Payload;
    bool operator==(const VersusCommandRecord&) const = default;
};

struct VersusSeatStream {
    uint8_t SeatID = 0;
    std::vector<VersusCommandRecord> Commands;
    bool operator==(const VersusSeatStream&) const = default;
};

struct VersusCommandRef {
    uint32_t Sequence = 0;
    uint32_t CommandIndex = versusNoCommand;
    bool operator==(const VersusCommandRef&) const = default;
};

struct VersusTickCommit {
    uint64_t Tick = 0;
    uint64_t BatchID = 0;
    std::array<VersusCommandRef, 2> Seats{};
    bool operator==(const VersusTickCommit&) const = default;
};

struct VersusDigestRecord {
    uint64_t Tick = 0;
    uint8_t Scope = 0;
    Digest32 Digest{};
    bool operator==(const VersusDigestRecord&) const = default;
};

struct VersusCheckpoint {
    uint64_t Tick = 0;
    uint8_t Scope = 0;
    uint16_t SnapshotSchema = 0;
    Digest32 SnapshotHash{}, StateDigest{};
    std::vector<uint8_t> Snapshot;
    bool operator==(const VersusCheckpoint&) const = default;
};

struct VersusSummary {
    Summary Base;  // its keys stand first in the JSON
    uint8_t Outcome = 0, EndReason = 0;
    int8_t WinningSeat = -1;
    uint64_t EndTick = 0;
    std::array<uint32_t, 2> SeatCommandCounts{};
    uint32_t CommitCount = 0, DigestCount = 0, CheckpointCount = 0;
    Digest32 FinalStateDigest{};
    bool operator==(const VersusSummary&) const = default;
};

struct VersusReplay {
    VersusHeader Header;
    std::array<VersusSeatStream, 2> Streams{};
    std::vector<VersusTickCommit> Commits;
    std::vector<VersusDigestRecord> Digests;
    std::vector<VersusCheckpoint> Checkpoints;
    VersusSummary Summary;
    bool operator==(const VersusReplay&) const = default;
};

Result<std::vector<uint8_t>> MarshalVersusReplay(const VersusReplay& r);
Result<VersusReplay> ParseVersusReplay(std::span<const uint8_t> data);
Result<VersusReplay> decodeVersusReplaySections(std::span<const uint8_t> header, std::span<const uint8_t> timeline,
                                                std::span<const uint8_t> summary,
                                                std::span<const uint8_t> checkpoints);

Result<std::vector<uint8_t>> encodeVersusTimeline(const VersusReplay& r);
Result<void> decodeVersusTimeline(std::span<const uint8_t> b, VersusReplay& into);
Result<std::vector<uint8_t>> encodeVersusCheckpoints(const VersusReplay& r);
Result<void> decodeVersusCheckpoints(std::span<const uint8_t> b, VersusReplay& into);
Result<void> validateVersusReplay(const VersusReplay& r, std::span<const uint8_t> timeline);
Result<void> validateVersusCheckpoint(const VersusCheckpoint& c);

// One seat's part of a committed tick: sequence 0 when it committed nothing.
struct VersusCommittedInput {
    uint32_t Sequence = 0;
    std::vector<uint8_t> Payload;
};

class VersusRecorder {
public:
    VersusReplay Replay;  // the caller fills the header

    Result<uint32_t> RecordCommand(uint8_t seat, uint64_t tick, uint32_t sequence, std::span<const uint8_t> payload);
    Result<void> RecordCommit(const VersusTickCommit& c);
    Result<void> RecordCommittedTick(uint64_t tick, uint64_t batchID, const VersusCommittedInput& seat0,
                                     const VersusCommittedInput& seat1);
    Result<void> RecordDigest(const VersusDigestRecord& d);
    Result<void> RecordCheckpoint(const VersusCheckpoint& c);
    Result<std::vector<uint8_t>> Finalize(const VersusSummary& s);
};

struct VersusPlaybackInput {
    uint8_t SeatID = 0, ArenaID = 0;
    uint32_t Sequence = 0;
    bool Present = false;
    std::span<const uint8_t> Payload;  // the replay's bytes
};

struct VersusPlaybackHooks {
    std::function<Result<void>(const VersusHeader&)> begin;
    std::function<Result<void>(uint64_t tick, uint64_t batch, const std::array<VersusPlaybackInput, 2>&)> applyCommit;
    std::function<Result<Digest32>(uint64_t tick, uint8_t scope)> stateDigest;
    std::function<Result<void>(const VersusCheckpoint&)> validateCheckpoint;
    std::function<Result<void>(const VersusSummary&)> end;
};

// A recorded digest that the playback did not meet. The error's message is
// "replay: versus playback diverged at tick %d scope %d"; the record rides
// on the error with both digests and is read back by VersusDivergenceOf.
struct VersusDivergenceError {
    uint64_t Tick = 0;
    uint8_t Scope = 0;
    Digest32 Expected{}, Actual{};
    bool operator==(const VersusDivergenceError&) const = default;
};

// The error for a divergence: it carries ErrVersusPlaybackDiverged and d.
Error NewVersusDivergenceError(const VersusDivergenceError& d);
// The divergence an error (or any error it wraps) reports, if any.
std::optional<VersusDivergenceError> VersusDivergenceOf(const Error& e);
// tail with d's record in front of it, for a caller that wraps the
// divergence in an error of its own.
Error WithVersusDivergence(const VersusDivergenceError& d, Error tail);

// The divergence, when there is one, is filled in as well as returned.
Result<void> ValidateVersusPlayback(const VersusReplay* r, const VersusPlaybackHooks& hooks,
                                    VersusDivergenceError* divergence = nullptr);

}  // namespace hw::replay
