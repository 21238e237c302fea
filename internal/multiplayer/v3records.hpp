/*
 * Declares the messages as plain structs that can be filled in, compared and framed through
 * V3Payload. Most list their members once in a static fields template, which is run with a writer
 * to marshal and with a reader to decode. SimFingerprint is embedded in other records and has no
 * message type, while TickBatch nests its ticks and inputs and has no fields template. Setting
 * members checks nothing; the rules apply when Validate runs, which marshalling and decoding both
 * do.
 */
#pragma once

// The v3 lockstep records: the match manifest, proposals, committed tick
// batches, their acknowledgements, state digests and the snapshot begin,
// chunk, commit, acknowledgement and abort. Each writes its exact big-endian form after
// validating, and its decoder accepts only a payload of exactly its shape
// that then validates.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/multiplayer/v3frame.hpp"

namespace hw::multiplayer {

using V3MatchID = std::array<uint8_t, 16>;
using V3Hash = std::array<uint8_t, 32>;

// Applies to one input, both in a proposal and inside a tick batch.
inline constexpr size_t V3MaxInputBytes = 4096;
// Limits both the chunk size announced in SnapshotBegin and the data carried by a SnapshotChunk.
inline constexpr size_t V3MaxChunkBytes = 65536;
// The largest valid batch has 32 ticks of 8 inputs of 4096 bytes: 42 + 32 * (1 + 8 * 4106) =
// 1051210 bytes. Recheck this sum before raising any of those limits.
inline constexpr size_t V3MaxTickBatchPayload = 2097152;

// The simulation both peers must share: build, versus content manifest and
// versus rules digests.
struct SimFingerprint {
    // Validate accepts only 1, so the default of 0 is refused until it is set.
    uint32_t SchemaVersion = 0;
    V3Hash BuildHash{};
    V3Hash ContentHash{};
    V3Hash RulesHash{};

    // R is deduced as const when marshalling and as mutable when decoding, so one list serves
    // both. It adds 100 bytes: 4 for the version and 32 for each of three digests.
    template <typename R, typename V>
    static void fields(R& r, V& v) {
        v(r.SchemaVersion), v(r.BuildHash), v(r.ContentHash), v(r.RulesHash);
    }
    Result<void> Validate() const;
    bool operator==(const SimFingerprint&) const = default;
};

inline constexpr uint8_t V3MatchKindVersus = 1;

// Has a fixed size of 159 bytes, of which the last 100 are the fingerprint.
struct MatchManifest final : V3Payload {
    uint16_t Version = 0;
    V3MatchID MatchID{};
    uint64_t Epoch = 0;
    uint8_t Kind = 0;
    uint8_t SeatCount = 0;
    uint8_t ArenaCount = 0;
    uint16_t RulesVersion = 0;
    uint16_t ActionListSchema = 0;
    uint16_t ActionSchema = 0;
    uint16_t SnapshotSchema = 0;
    uint16_t PRNGSchema = 0;
    uint16_t TickRate = 0;
    uint16_t InputDelayTicks = 0;
    uint16_t DigestIntervalTicks = 0;
    uint16_t MaxUnackedTicks = 0;
    uint32_t LevelID = 0;
    // Signed, so it goes through i64, as the call operators take unsigned integers and byte
    // arrays. The bits are kept: -1 travels as eight 0xFF bytes.
    int64_t Seed = 0;
    SimFingerprint Fingerprint;

    template <typename R, typename V>
    static void fields(R& r, V& v) {
        // The comma operator runs these calls from left to right, and that order is the wire
        // format. Moving an entry, or changing a member's width, changes the bytes both peers must
        // agree on.
        v(r.Version), v(r.MatchID), v(r.Epoch), v(r.Kind), v(r.SeatCount), v(r.ArenaCount), v(r.RulesVersion),
            v(r.ActionListSchema), v(r.ActionSchema), v(r.SnapshotSchema), v(r.PRNGSchema), v(r.TickRate),
            v(r.InputDelayTicks), v(r.DigestIntervalTicks), v(r.MaxUnackedTicks), v(r.LevelID), v.i64(r.Seed);
        // Written in place, with no length or marker before it.
        SimFingerprint::fields(r.Fingerprint, v);
    }
    // Against the authored versus rules and this build's content manifest.
    Result<void> Validate() const;
    Result<std::vector<uint8_t>> MarshalBinary() const override;
    Result<void> UnmarshalBinary(std::span<const uint8_t> payload);
    V3MessageType MessageType() const override { return V3MatchManifest; }
    bool operator==(const MatchManifest&) const = default;
};

// Takes 42 bytes plus the input, including the 4-byte length in front of the input.
struct InputProposal final : V3Payload {
    V3MatchID MatchID{};
    uint64_t Epoch = 0;
    uint64_t Tick = 0;
    uint32_t Sequence = 0;
    uint8_t SeatID = 0;
    uint8_t ArenaID = 0;
    // May be empty, which travels as a length of 0.
    std::vector<uint8_t> Input;

    template <typename R, typename V>
    static void fields(R& r, V& v) {
        v(r.MatchID), v(r.Epoch), v(r.Tick), v(r.Sequence), v(r.SeatID), v(r.ArenaID), v.bytes(r.Input, V3MaxInputBytes);
    }
    // Checks this record alone; it cannot tell whether the seat belongs to the match or the tick
    // is still open.
    Result<void> Validate() const;
    Result<std::vector<uint8_t>> MarshalBinary() const override;
    Result<void> UnmarshalBinary(std::span<const uint8_t> payload);
    V3MessageType MessageType() const override { return V3InputProposal; }
    bool operator==(const InputProposal&) const = default;
};

// One seat's input within a tick, 10 bytes plus the input. It names no tick, since that follows
// from the frame that holds it.
struct CommittedInput {
    uint8_t SeatID = 0;
    uint8_t ArenaID = 0;
    // Validate does not look at this number, so zero and repeated values pass.
    uint32_t ProposalSequence = 0;
    std::vector<uint8_t> Input;
    bool operator==(const CommittedInput&) const = default;
};

// Holds no tick number: the entry at index i stands for FirstTick + i, so order in the batch
// matters.
struct TickFrame {
    // Needs 1 to 8 entries in strictly rising SeatID order. Validate does not sort them, so the
    // code that fills this must.
    std::vector<CommittedInput> Inputs;
    bool operator==(const TickFrame&) const = default;
};

// Starts with 42 fixed bytes, the last two being the tick count; a one-byte input count then opens
// each tick.
struct TickBatch final : V3Payload {
    V3MatchID MatchID{};
    uint64_t Epoch = 0;
    uint64_t BatchID = 0;
    uint64_t FirstTick = 0;
    // Needs 1 to 32 entries, and the last tick number must still fit in 64 bits.
    std::vector<TickFrame> Ticks;

    Result<void> Validate() const;
    Result<std::vector<uint8_t>> MarshalBinary() const override;
    Result<void> UnmarshalBinary(std::span<const uint8_t> payload);
    V3MessageType MessageType() const override { return V3TickBatch; }
    bool operator==(const TickBatch&) const = default;
};

// Has a fixed size of 40 bytes. Validate requires a non-zero BatchID but puts no limit on
// ThroughTick.
struct TickAck final : V3Payload {
    V3MatchID MatchID{};
    uint64_t Epoch = 0;
    uint64_t BatchID = 0;
    uint64_t ThroughTick = 0;

    template <typename R, typename V>
    static void fields(R& r, V& v) {
        v(r.MatchID), v(r.Epoch), v(r.BatchID), v(r.ThroughTick);
    }
    Result<void> Validate() const;
    Result<std::vector<uint8_t>> MarshalBinary() const override;
    Result<void> UnmarshalBinary(std::span<const uint8_t> payload);
    V3MessageType MessageType() const override { return V3TickAck; }
    bool operator==(const TickAck&) const = default;
};

// Has a fixed size of 65 bytes; an all-zero Digest is refused, so an unset one cannot be sent.
struct StateDigest final : V3Payload {
    V3MatchID MatchID{};
    uint64_t Epoch = 0;
    uint64_t Tick = 0;
    uint8_t ArenaID = 0;  // 255: all arenas
    V3Hash Digest{};

    template <typename R, typename V>
    static void fields(R& r, V& v) {
        v(r.MatchID), v(r.Epoch), v(r.Tick), v(r.ArenaID), v(r.Digest);
    }
    Result<void> Validate() const;
    Result<std::vector<uint8_t>> MarshalBinary() const override;
    Result<void> UnmarshalBinary(std::span<const uint8_t> payload);
    V3MessageType MessageType() const override { return V3StateDigest; }
    bool operator==(const StateDigest&) const = default;
};

inline constexpr uint8_t V3SnapshotScopeMatch = 1;
inline constexpr uint8_t V3SnapshotScopeArena = 2;

// Opens a transfer and has a fixed size of 218 bytes, with the fingerprint last.
struct SnapshotBegin final : V3Payload {
    V3MatchID MatchID{};
    uint64_t Epoch = 0;
    uint64_t TransferID = 0;
    uint64_t SnapshotTick = 0;
    uint8_t Scope = 0;
    // Tied to Scope: 255 for a match snapshot, 0 to 7 for an arena snapshot.
    uint8_t ArenaID = 0;
    uint32_t TotalBytes = 0;
    uint32_t ChunkBytes = 0;
    // Must equal TotalBytes / ChunkBytes rounded up, and at most 4096; 100 bytes in chunks of 40
    // make 3.
    uint32_t ChunkCount = 0;
    V3Hash SnapshotHash{};
    // Inside this struct the name means this field and hides the StateDigest record type.
    V3Hash StateDigest{};
    SimFingerprint Fingerprint;

    template <typename R, typename V>
    static void fields(R& r, V& v) {
        v(r.MatchID), v(r.Epoch), v(r.TransferID), v(r.SnapshotTick), v(r.Scope), v(r.ArenaID), v(r.TotalBytes),
            v(r.ChunkBytes), v(r.ChunkCount), v(r.SnapshotHash), v(r.StateDigest);
        SimFingerprint::fields(r.Fingerprint, v);
    }
    Result<void> Validate() const;
    Result<std::vector<uint8_t>> MarshalBinary() const override;
    Result<void> UnmarshalBinary(std::span<const uint8_t> payload);
    V3MessageType MessageType() const override { return V3SnapshotBegin; }
    bool operator==(const SnapshotBegin&) const = default;
};

// Takes 44 bytes plus the data, which may not be empty.
struct SnapshotChunk final : V3Payload {
    V3MatchID MatchID{};
    uint64_t Epoch = 0;
    uint64_t TransferID = 0;
    // Neither Index nor Offset is checked by Validate: the totals they relate to are in
    // SnapshotBegin, not in this record.
    uint32_t Index = 0;
    uint32_t Offset = 0;
    std::vector<uint8_t> Data;

    template <typename R, typename V>
    static void fields(R& r, V& v) {
        v(r.MatchID), v(r.Epoch), v(r.TransferID), v(r.Index), v(r.Offset), v.bytes(r.Data, V3MaxChunkBytes);
    }
    Result<void> Validate() const;
    Result<std::vector<uint8_t>> MarshalBinary() const override;
    Result<void> UnmarshalBinary(std::span<const uint8_t> payload);
    V3MessageType MessageType() const override { return V3SnapshotChunk; }
    bool operator==(const SnapshotChunk&) const = default;
};

// Has a fixed size of 108 bytes. It repeats the total size and both hashes, but Validate does not
// compare them with the SnapshotBegin of the same transfer.
struct SnapshotCommit final : V3Payload {
    V3MatchID MatchID{};
    uint64_t Epoch = 0;
    uint64_t TransferID = 0;
    uint64_t SnapshotTick = 0;
    uint32_t TotalBytes = 0;
    V3Hash SnapshotHash{};
    V3Hash StateDigest{};

    template <typename R, typename V>
    static void fields(R& r, V& v) {
        v(r.MatchID), v(r.Epoch), v(r.TransferID), v(r.SnapshotTick), v(r.TotalBytes), v(r.SnapshotHash),
            v(r.StateDigest);
    }
    Result<void> Validate() const;
    Result<std::vector<uint8_t>> MarshalBinary() const override;
    Result<void> UnmarshalBinary(std::span<const uint8_t> payload);
    V3MessageType MessageType() const override { return V3SnapshotCommit; }
    bool operator==(const SnapshotCommit&) const = default;
};

// Has a fixed size of 104 bytes: the layout of SnapshotCommit without TotalBytes.
struct SnapshotAck final : V3Payload {
    V3MatchID MatchID{};
    uint64_t Epoch = 0;
    uint64_t TransferID = 0;
    uint64_t SnapshotTick = 0;
    V3Hash SnapshotHash{};
    V3Hash StateDigest{};

    template <typename R, typename V>
    static void fields(R& r, V& v) {
        v(r.MatchID), v(r.Epoch), v(r.TransferID), v(r.SnapshotTick), v(r.SnapshotHash), v(r.StateDigest);
    }
    Result<void> Validate() const;
    Result<std::vector<uint8_t>> MarshalBinary() const override;
    Result<void> UnmarshalBinary(std::span<const uint8_t> payload);
    V3MessageType MessageType() const override { return V3SnapshotAck; }
    bool operator==(const SnapshotAck&) const = default;
};

// Has a fixed size of 34 bytes.
struct SnapshotAbort final : V3Payload {
    V3MatchID MatchID{};
    uint64_t Epoch = 0;
    uint64_t TransferID = 0;
    uint16_t Reason = 0;  // 1 to 6

    template <typename R, typename V>
    static void fields(R& r, V& v) {
        v(r.MatchID), v(r.Epoch), v(r.TransferID), v(r.Reason);
    }
    Result<void> Validate() const;
    Result<std::vector<uint8_t>> MarshalBinary() const override;
    Result<void> UnmarshalBinary(std::span<const uint8_t> payload);
    V3MessageType MessageType() const override { return V3SnapshotAbort; }
    bool operator==(const SnapshotAbort&) const = default;
};

// These return a new record or the first error, while UnmarshalBinary fills an existing record and
// leaves it alone on error. They expect the payload without its 48-byte frame header.
Result<MatchManifest> DecodeV3MatchManifest(std::span<const uint8_t> payload);
Result<SnapshotBegin> DecodeV3SnapshotBegin(std::span<const uint8_t> payload);
Result<InputProposal> DecodeV3InputProposal(std::span<const uint8_t> payload);
Result<TickBatch> DecodeV3TickBatch(std::span<const uint8_t> payload);
Result<TickAck> DecodeV3TickAck(std::span<const uint8_t> payload);
Result<StateDigest> DecodeV3StateDigest(std::span<const uint8_t> payload);
Result<SnapshotChunk> DecodeV3SnapshotChunk(std::span<const uint8_t> payload);
Result<SnapshotCommit> DecodeV3SnapshotCommit(std::span<const uint8_t> payload);
Result<SnapshotAck> DecodeV3SnapshotAck(std::span<const uint8_t> payload);
Result<SnapshotAbort> DecodeV3SnapshotAbort(std::span<const uint8_t> payload);

}  // namespace hw::multiplayer
