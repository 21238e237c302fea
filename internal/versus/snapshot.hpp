#pragma once

// The bounded little-endian writer and reader of the versus snapshots, the
// rules and arena foundation blocks they share, and the match snapshot
// ("HWVS"). A snapshot never passes 16 MiB and is canonical: a decoder
// accepts input only when the rebuilt object encodes to the same bytes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/arena/arena.hpp"
#include "internal/core/error.hpp"
#include "internal/versus/match.hpp"

namespace hw::versus {

inline constexpr ErrorCode ErrInvalidVersusSnapshot{"gameplay: invalid versus snapshot"};
inline constexpr ErrorCode ErrVersusSnapshotLimit{"gameplay: versus snapshot exceeds limit"};
inline constexpr size_t versusSnapshotLimit = 16777216;
inline constexpr size_t versusSnapshotTextLimit = 256;
inline constexpr size_t versusFoundationBlockBytes = 144;
inline constexpr uint64_t versusMaxActorSequence = 0xFFFFFFFF0040ULL;

class versusSnapshotWriter {
public:
    explicit versusSnapshotWriter(size_t capacity = 1024) { buffer.reserve(capacity); }
    uint8_t* reserve(size_t n);
    void u8(uint8_t v);
    void u16(uint16_t v) { le(v, 2); }
    void u32(uint32_t v) { le(v, 4); }
    void u64(uint64_t v) { le(v, 8); }
    void i64(int64_t v) { le(static_cast<uint64_t>(v), 8); }
    void fixed(std::span<const uint8_t> b);
    void text(std::string_view s);
    // Records a failure of the caller's own; the first one stays.
    void fail(Error e) {
        if (!err) err = std::move(e);
    }
    const std::optional<Error>& Err() const { return err; }
    std::vector<uint8_t>& Bytes() { return buffer; }

private:
    void le(uint64_t v, size_t n);
    std::vector<uint8_t> buffer;
    std::optional<Error> err;
};

class versusSnapshotReader {
public:
    explicit versusSnapshotReader(std::span<const uint8_t> data) : data(data) {}
    std::span<const uint8_t> take(size_t n);
    uint8_t u8() { return static_cast<uint8_t>(le(1)); }
    uint16_t u16() { return static_cast<uint16_t>(le(2)); }
    uint32_t u32() { return static_cast<uint32_t>(le(4)); }
    uint64_t u64() { return le(8); }
    int64_t i64() { return static_cast<int64_t>(le(8)); }
    int64_t nonNegativeInt();
    std::array<uint8_t, 32> fixed();
    std::string text();
    void fail() {
        if (!err) err = Error(ErrInvalidVersusSnapshot);
    }
    bool ok() const { return !err; }
    size_t Position() const { return position; }
    size_t Size() const { return data.size(); }

private:
    uint64_t le(size_t n);
    std::span<const uint8_t> data;
    size_t position = 0;
    std::optional<Error> err;
};

void writeVersusRules(versusSnapshotWriter& w, const VersusRules& r);
VersusRules readVersusRules(versusSnapshotReader& r);
void writeArenaFoundation(versusSnapshotWriter& w, const arena::ArenaState& s);
arena::ArenaState readArenaFoundation(versusSnapshotReader& r, const arena::ArenaConfig& derived);

// Arena i's configuration as NewVersusMatch builds it from the match's.
arena::ArenaConfig derivedArenaConfig(const VersusMatchConfig& c, arena::ArenaID id, const Digest& rulesHash);

Result<void> validateVersusMatchSnapshotState(uint64_t tick, VersusMatchResult result, const VersusMatchConfig& c,
                                              const arena::ArenaState& s0, const arena::ArenaState& s1);

struct decodedVersusMatch {
    VersusMatchConfig Config;
    uint64_t Tick = 0;
    VersusMatchResult Result = 0;
    std::array<arena::ArenaState, 2> States;
};
// Reads a match snapshot from r, leaving r after it (the engine snapshot
// continues there); wholeInput demands that nothing follows.
Result<decodedVersusMatch> readVersusMatchSnapshot(versusSnapshotReader& r, bool wholeInput);
Result<decodedVersusMatch> decodeVersusSnapshot(std::span<const uint8_t> b);

Result<std::vector<uint8_t>> MarshalVersusMatch(const VersusMatch& m);
// Appends the match snapshot to w (the engine snapshot starts with it).
Result<void> writeVersusMatchSnapshot(versusSnapshotWriter& w, const VersusMatch& m);
Result<Digest> VersusMatchDigest(const VersusMatch& m);
Result<VersusMatch> NewVersusMatchFromSnapshot(std::span<const uint8_t> b);
// Replaces m with the snapshot's match when it is of the same configuration
// and its bytes are canonical; m is unchanged on any error.
Result<void> RestoreVersusMatchBinary(VersusMatch& m, std::span<const uint8_t> b);

}  // namespace hw::versus
