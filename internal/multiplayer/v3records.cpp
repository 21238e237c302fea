/*
 * Turns the lockstep records into bytes and back under one set of rules. Marshalling validates
 * first and then runs the record's field list through v3Writer; decoding runs the same list
 * through v3Decoder and validates last, in finishV3. A list shared by both directions keeps them
 * in step, so its order is the wire order. TickBatch has nested counts and is walked by hand in
 * both directions, so its two loops must be changed together.
 */
#include "internal/multiplayer/v3records.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "internal/core/format.hpp"

namespace hw::multiplayer {
namespace {

// ORs the bytes together, so a single set bit anywhere makes the result false.
template <size_t N>
bool allZero(const std::array<uint8_t, N>& a) {
    uint8_t acc = 0;
    for (uint8_t b : a) acc |= b;
    return acc == 0;
}

// Appends the fields big-endian, in call order.
struct v3Writer {
    std::vector<uint8_t>& out;
    template <typename I>
        requires std::is_unsigned_v<I>
    void operator()(I v) {
        // Starts at the top byte: a uint16_t 0x0102 is shifted by 8 and then 0, giving 1, 2. A
        // uint8_t takes one pass with shift 0.
        for (int shift = 8 * (int(sizeof(I)) - 1); shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
    }
    template <size_t N>
    void operator()(const std::array<uint8_t, N>& a) {
        out.insert(out.end(), a.begin(), a.end());
    }
    void i64(int64_t v) { (*this)(static_cast<uint64_t>(v)); }
    // The unnamed bound keeps the call the same as v3Decoder::bytes, so one fields function serves
    // both. It is not checked here: Validate has already limited the size, which also keeps the
    // cast to 32 bits exact.
    void bytes(const std::vector<uint8_t>& b, size_t) {
        (*this)(static_cast<uint32_t>(b.size()));
        out.insert(out.end(), b.begin(), b.end());
    }
};

// The reading cursor: after the first error every read yields zero and
// stays where it is.
struct v3Decoder {
    // A view, not a copy: the payload must outlive the decoder.
    std::span<const uint8_t> data;
    // Never passes data.size(), because it moves only after a length check; the subtractions below
    // rely on that.
    size_t pos = 0;
    std::optional<Error> err{};

    bool take(size_t k) {
        if (err) return false;
        // Compares with what is left instead of adding k to pos, so the test cannot wrap.
        if (data.size() - pos < k) {
            err = Error("v3 payload is truncated");
            return false;
        }
        return true;
    }
    template <typename I>
        requires std::is_unsigned_v<I>
    void operator()(I& v) {
        v = 0;
        if (!take(sizeof(I))) return;
        // Each step moves the earlier bytes up by eight bits: 1, 2 becomes 0x0102.
        for (size_t i = 0; i < sizeof(I); ++i) v = I(v << 8 | I(data[pos + i]));
        pos += sizeof(I);
    }
    template <size_t N>
    void operator()(std::array<uint8_t, N>& a) {
        a = {};
        if (!take(N)) return;
        std::copy_n(data.begin() + pos, N, a.begin());
        pos += N;
    }
    void i64(int64_t& v) {
        uint64_t u = 0;
        (*this)(u);
        v = static_cast<int64_t>(u);
    }
    void bytes(std::vector<uint8_t>& b, size_t bound) {
        b.clear();
        uint32_t n = 0;
        (*this)(n);
        if (err) return;
        // The claimed length is checked before anything is copied, so a large false length causes
        // no allocation. The bound is tested as well as the remainder, since a longer payload
        // could hold a string over the limit.
        if (n > bound || n > data.size() - pos) {
            err = Error("v3 byte field exceeds its bound or payload");
            return;
        }
        b.assign(data.begin() + pos, data.begin() + pos + n);
        pos += n;
    }
};

template <typename R>
Result<R> finishV3(const v3Decoder& d, R r) {
    // The order decides which message a caller sees: a read error hides trailing data, and both
    // hide a failed Validate. Validating before the error check would judge fields that were
    // zeroed by failed reads.
    if (d.err) return Fail(*d.err);
    if (d.pos != d.data.size()) return Fail(Error("trailing v3 payload data"));
    if (auto ok = r.Validate(); !ok) return Fail(std::move(ok.error()));
    return r;
}

template <typename R>
Result<R> decodeV3(std::span<const uint8_t> payload) {
    v3Decoder d{payload};
    R r;
    // Runs to the end even after an error, since later reads then do nothing but give zeros and
    // empty strings.
    R::fields(r, d);
    return finishV3(d, std::move(r));
}

template <typename R>
Result<std::vector<uint8_t>> marshalV3(const R& r) {
    // Nothing is written for an invalid record, so what this returns also passes the decoder's
    // validation.
    if (auto ok = r.Validate(); !ok) return Fail(std::move(ok.error()));
    std::vector<uint8_t> out;
    v3Writer w{out};
    R::fields(r, w);
    return out;
}

template <typename R>
Result<void> unmarshalV3(R& into, Result<R> decoded) {
    if (!decoded) return Fail(std::move(decoded.error()));
    // Reached only on success, so a failed decode leaves the caller's record as it was.
    into = std::move(*decoded);
    return Ok();
}

}  // namespace

Result<void> SimFingerprint::Validate() const {
    if (SchemaVersion != 1) return Fail(Errorf("unsupported v3 simulation schema version %d", SchemaVersion));
    if (allZero(BuildHash) || allZero(ContentHash) || allZero(RulesHash)) {
        return Fail(Error("v3 simulation fingerprint contains a zero digest"));
    }
    return Ok();
}

Result<void> SnapshotBegin::Validate() const {
    // A match-wide snapshot must carry arena 255 and an arena snapshot one of 0 to 7; another
    // pairing or scope value is refused.
    const bool scope = (Scope == V3SnapshotScopeMatch && ArenaID == 255) || (Scope == V3SnapshotScopeArena && ArenaID < 8);
    if (allZero(MatchID) || Epoch == 0 || TransferID == 0 || !scope) {
        return Fail(Error("v3 snapshot begin identity or scope is invalid"));
    }
    if (TotalBytes == 0 || TotalBytes > 16777216 || ChunkBytes == 0 || ChunkBytes > V3MaxChunkBytes) {
        return Fail(Error("v3 snapshot size is out of range"));
    }
    // Division rounded up, in 64 bits so the sum cannot wrap: 65537 bytes in chunks of 65536 need
    // 2. The zero check on ChunkBytes above must stay first, as it guards the divisor. With at
    // most 4096 chunks, a full 16777216-byte snapshot needs chunks of at least 4096 bytes.
    const uint64_t chunks = (uint64_t(TotalBytes) + ChunkBytes - 1) / ChunkBytes;
    if (chunks == 0 || chunks > 4096 || chunks != ChunkCount) {
        return Fail(Error("v3 snapshot chunk count does not match its size"));
    }
    if (allZero(SnapshotHash) || allZero(StateDigest)) {
        return Fail(Error("v3 snapshot hash and state digest must be non-zero"));
    }
    return Fingerprint.Validate();
}

Result<void> InputProposal::Validate() const {
    // Tick and Sequence are not restricted, so zero and the largest values pass.
    if (allZero(MatchID) || Epoch == 0 || SeatID >= 8 || ArenaID >= 8) {
        return Fail(Error("v3 input proposal identity is out of range"));
    }
    if (Input.size() > V3MaxInputBytes) return Fail(Errorf("v3 input proposal exceeds %d bytes", V3MaxInputBytes));
    return Ok();
}

Result<void> TickBatch::Validate() const {
    if (allZero(MatchID) || Epoch == 0 || BatchID == 0 || Ticks.empty() || Ticks.size() > 32) {
        return Fail(Error("v3 tick batch header is out of range"));
    }
    // The last tick is FirstTick + size - 1 and must fit in 64 bits: with two ticks, FirstTick may
    // be at most the maximum less one. The empty check above keeps size - 1 from wrapping.
    if (FirstTick > std::numeric_limits<uint64_t>::max() - (Ticks.size() - 1)) {
        return Fail(Error("v3 tick batch range overflows"));
    }
    for (size_t i = 0; i < Ticks.size(); ++i) {
        const auto& inputs = Ticks[i].Inputs;
        if (inputs.empty() || inputs.size() > 8) return Fail(Errorf("v3 tick %d input count is out of range", i));
        // Starts below seat 0 so that seat 0 can come first. Seats must then rise strictly, which
        // rules out duplicates and gives a set of inputs one order; gaps such as 0, 3 are fine.
        int previousSeat = -1;
        for (const auto& in : inputs) {
            if (int(in.SeatID) <= previousSeat || in.SeatID >= 8 || in.ArenaID >= 8) {
                return Fail(Errorf("v3 tick %d inputs are not canonical", i));
            }
            if (in.Input.size() > V3MaxInputBytes) {
                return Fail(Errorf("v3 tick %d input exceeds %d bytes", i, V3MaxInputBytes));
            }
            previousSeat = in.SeatID;
        }
    }
    return Ok();
}

Result<void> TickAck::Validate() const {
    if (allZero(MatchID) || Epoch == 0 || BatchID == 0) {
        return Fail(Error("v3 tick acknowledgement identity must be non-zero"));
    }
    return Ok();
}

Result<void> StateDigest::Validate() const {
    if (allZero(MatchID) || Epoch == 0 || (ArenaID != 255 && ArenaID >= 8) || allZero(Digest)) {
        return Fail(Error("v3 state digest is out of range"));
    }
    return Ok();
}

Result<void> SnapshotChunk::Validate() const {
    if (allZero(MatchID) || Epoch == 0 || TransferID == 0 || Data.empty() || Data.size() > V3MaxChunkBytes) {
        return Fail(Error("v3 snapshot chunk is out of range"));
    }
    return Ok();
}

Result<void> SnapshotCommit::Validate() const {
    if (allZero(MatchID) || Epoch == 0 || TransferID == 0 || TotalBytes == 0 || TotalBytes > 16777216 ||
        allZero(SnapshotHash) || allZero(StateDigest)) {
        return Fail(Error("v3 snapshot commit is out of range"));
    }
    return Ok();
}

Result<void> SnapshotAck::Validate() const {
    if (allZero(MatchID) || Epoch == 0 || TransferID == 0 || allZero(SnapshotHash) || allZero(StateDigest)) {
        return Fail(Error("v3 snapshot acknowledgement is out of range"));
    }
    return Ok();
}

Result<void> SnapshotAbort::Validate() const {
    if (allZero(MatchID) || Epoch == 0 || TransferID == 0 || Reason == 0 || Reason > 6) {
        return Fail(Error("v3 snapshot abort is out of range"));
    }
    return Ok();
}

Result<TickBatch> DecodeV3TickBatch(std::span<const uint8_t> payload) {
    if (payload.size() > V3MaxTickBatchPayload) return Fail(Error("v3 tick batch exceeds frame payload limit"));
    v3Decoder d{payload};
    TickBatch b;
    d(b.MatchID), d(b.Epoch), d(b.BatchID), d(b.FirstTick);
    uint16_t count = 0;
    d(count);
    // A count cut off by the end reads as 0, so without the error test truncation would be
    // reported as a bad count.
    if (!d.err && (count == 0 || count > 32)) d.err = Error("v3 tick batch count is out of range");
    if (!d.err) {
        // Sized only after the count is known to be 1 to 32.
        b.Ticks.resize(count);
        for (auto& tick : b.Ticks) {
            if (d.err) break;
            uint8_t k = 0;
            d(k);
            // A batch cut just before a tick's count reports the count, not truncation.
            if (d.err || k == 0 || k > 8) {
                d.err = Error("v3 tick input count is out of range");
                break;
            }
            tick.Inputs.resize(k);
            for (auto& in : tick.Inputs) {
                if (d.err) break;
                d(in.SeatID), d(in.ArenaID), d(in.ProposalSequence);
                d.bytes(in.Input, V3MaxInputBytes);
            }
        }
    }
    return finishV3(d, std::move(b));
}

Result<std::vector<uint8_t>> TickBatch::MarshalBinary() const {
    if (auto ok = Validate(); !ok) return Fail(std::move(ok.error()));
    std::vector<uint8_t> out;
    v3Writer w{out};
    // The cast loses nothing, since Validate has limited the batch to 32 ticks; the input count
    // below is held to 8 in the same way.
    w(MatchID), w(Epoch), w(BatchID), w(FirstTick), w(static_cast<uint16_t>(Ticks.size()));
    for (const auto& tick : Ticks) {
        w(static_cast<uint8_t>(tick.Inputs.size()));
        for (const auto& in : tick.Inputs) {
            w(in.SeatID), w(in.ArenaID), w(in.ProposalSequence);
            w.bytes(in.Input, V3MaxInputBytes);
        }
    }
    if (out.size() > V3MaxTickBatchPayload) return Fail(Error("v3 tick batch exceeds frame payload limit"));
    return out;
}

Result<void> TickBatch::UnmarshalBinary(std::span<const uint8_t> payload) {
    return unmarshalV3(*this, DecodeV3TickBatch(payload));
}

// Defines the decoder and both member conversions for one record, which needs a fields function
// and a Validate.
#define HW_V3_RECORD(Record)                                                                  \
    Result<Record> DecodeV3##Record(std::span<const uint8_t> payload) {                       \
        return decodeV3<Record>(payload);                                                     \
    }                                                                                         \
    Result<std::vector<uint8_t>> Record::MarshalBinary() const { return marshalV3(*this); }   \
    Result<void> Record::UnmarshalBinary(std::span<const uint8_t> payload) {                  \
        return unmarshalV3(*this, decodeV3<Record>(payload));                                 \
    }

// TickBatch is not listed because its three functions are written out above, and an entry here
// would define them twice.
HW_V3_RECORD(MatchManifest)
HW_V3_RECORD(SnapshotBegin)
HW_V3_RECORD(InputProposal)
HW_V3_RECORD(TickAck)
HW_V3_RECORD(StateDigest)
HW_V3_RECORD(SnapshotChunk)
HW_V3_RECORD(SnapshotCommit)
HW_V3_RECORD(SnapshotAck)
HW_V3_RECORD(SnapshotAbort)

#undef HW_V3_RECORD

}  // namespace hw::multiplayer
