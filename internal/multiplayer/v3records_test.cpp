/*
 * Checks the records' wire form, their limits and the order in which faults are reported. Small
 * builders make valid records, which the tests then marshal as they are, spoil in one field, or
 * damage as bytes at known offsets. The byte offsets follow the field order in the records' fields
 * functions, so a change of layout breaks them. Exact messages are compared because they show
 * which check refused the input.
 */
#include "internal/multiplayer/v3records.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace hw::multiplayer {
namespace {

// One non-zero byte is enough to pass the zero check, and in last place it shows up as the
// sixteenth byte on the wire.
V3MatchID matchID() {
    V3MatchID id{};
    id[15] = 7;
    return id;
}
// A non-zero b gives a digest that passes validation.
V3Hash hash(uint8_t b) {
    V3Hash h{};
    h.fill(b);
    return h;
}

// A record of the test match and epoch with the rest set by f.
template <typename R, typename F>
R with(F f) {
    R r;
    r.MatchID = matchID();
    r.Epoch = 3;
    // Runs last, so f can also replace the match and epoch.
    f(r);
    return r;
}

// Takes the size as an argument so that tests can stand on the limit of 16777216 and one above it.
SnapshotCommit commit(uint32_t total) {
    return with<SnapshotCommit>([&](auto& r) {
        r.TransferID = 2, r.SnapshotTick = 40, r.TotalBytes = total, r.SnapshotHash = hash(1), r.StateDigest = hash(2);
    });
}
SnapshotAck ack(uint64_t epoch) {
    auto r = with<SnapshotAck>([](auto& r) {
        r.TransferID = 2, r.SnapshotTick = 40, r.SnapshotHash = hash(1), r.StateDigest = hash(2);
    });
    // Set after the builder has put in 3, which lets a test pass 0.
    r.Epoch = epoch;
    return r;
}
SnapshotAbort abortFor(uint16_t reason) {
    return with<SnapshotAbort>([&](auto& r) { r.TransferID = 2, r.Reason = reason; });
}
StateDigest digest(uint8_t arena, V3Hash h) {
    return with<StateDigest>([&](auto& r) { r.Tick = 9, r.ArenaID = arena, r.Digest = h; });
}
SnapshotChunk chunkOf(std::vector<uint8_t> data) {
    // Offset 65536 is where chunk 1 starts when chunks have the largest size.
    return with<SnapshotChunk>([&](auto& r) { r.TransferID = 2, r.Index = 1, r.Offset = 65536, r.Data = data; });
}

InputProposal proposal() {
    InputProposal p;
    p.MatchID = matchID();
    p.Epoch = 3;
    // The largest tick shows that proposals put no upper limit on it.
    p.Tick = std::numeric_limits<uint64_t>::max();
    // Four different bytes, so a swapped byte order would show in the wire test.
    p.Sequence = 0x01020304;
    p.SeatID = 1;
    p.ArenaID = 1;
    p.Input = {9, 8, 7};
    return p;
}

TickBatch batch() {
    TickBatch b;
    b.MatchID = matchID();
    b.Epoch = 3;
    b.BatchID = 5;
    b.FirstTick = 100;
    // The first tick has two seats, one of them with an empty input; the second leaves out seat 0,
    // so gaps in the seats are covered too.
    b.Ticks = {TickFrame{{{0, 0, 11, {1, 2}}, {1, 1, 12, {}}}}, TickFrame{{{1, 1, 13, {3}}}}};
    return b;
}

std::string errorOf(const auto& r) { return r ? std::string("ok") : r.error().Message(); }

// Needs a valid record. The default message suits records ending in a fixed field; those ending in
// a byte string fail on its length instead, and pass their own message.
template <typename R>
void roundTrips(const R& r, size_t size, Result<R> (*decode)(std::span<const uint8_t>),
                const char* shortBy1 = "v3 payload is truncated") {
    auto bytes = r.MarshalBinary();
    ASSERT_TRUE(bytes) << bytes.error().Message();
    EXPECT_EQ(bytes->size(), size);
    auto back = decode(*bytes);
    ASSERT_TRUE(back) << back.error().Message();
    EXPECT_TRUE(*back == r);
    // Encoding the decoded record again must give the same bytes, which would also reveal a field
    // that comparison misses.
    EXPECT_EQ(*back->MarshalBinary(), *bytes);

    // One byte short is truncation (or a byte string past the end), one too
    // many is trailing data.
    std::vector<uint8_t> cut(bytes->begin(), bytes->end() - 1);
    EXPECT_EQ(errorOf(decode(cut)), shortBy1);
    auto extra = *bytes;
    extra.push_back(0);
    EXPECT_EQ(errorOf(decode(extra)), "trailing v3 payload data");
}

TEST(V3Records, RoundTripAtTheirSizes) {
    const char* pastEnd = "v3 byte field exceeds its bound or payload";
    // 42 fixed bytes and 3 of input make 45.
    roundTrips(proposal(), 45, DecodeV3InputProposal, pastEnd);
    roundTrips(with<TickAck>([](auto& r) { r.BatchID = 5, r.ThroughTick = 106; }), 40, DecodeV3TickAck);
    roundTrips(digest(255, hash(1)), 65, DecodeV3StateDigest);
    // 44 fixed bytes and 2 of data make 46.
    roundTrips(chunkOf({5, 6}), 46, DecodeV3SnapshotChunk, pastEnd);
    // 16777216 is the largest total allowed, so this also tests the upper edge.
    roundTrips(commit(16777216), 108, DecodeV3SnapshotCommit);
    roundTrips(ack(3), 104, DecodeV3SnapshotAck);
    roundTrips(abortFor(6), 34, DecodeV3SnapshotAbort);
    // 42 head, ticks: 1 + (10 + 2) + (10 + 0), 1 + (10 + 1).
    roundTrips(batch(), 42 + 23 + 12, DecodeV3TickBatch, pastEnd);
}

TEST(V3Records, ProposalWireFormIsBigEndian) {
    const auto bytes = *proposal().MarshalBinary();
    const std::vector<uint8_t> want = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7,  // match
                                       0, 0, 0, 0, 0, 0, 0, 3,                          // epoch
                                       255, 255, 255, 255, 255, 255, 255, 255,          // tick
                                       1, 2, 3, 4, 1, 1, 0, 0, 0, 3, 9, 8, 7};
    EXPECT_EQ(bytes, want);
}

TEST(V3Records, ByteStringsAreBounded) {
    auto p = proposal();
    p.Input.clear();
    const auto empty = *p.MarshalBinary();
    // What remains is the fixed part, whose last four bytes, 38 to 41, are the input length.
    EXPECT_EQ(empty.size(), 42u);
    EXPECT_TRUE(DecodeV3InputProposal(empty)->Input.empty());

    // A length of 4097 with 4097 bytes behind it, and a length past the end.
    auto over = empty;
    // 0x1001 is 4097, one over the limit. The bytes are really there, so the bound is the rule
    // that fails, not the end of the payload.
    over[38] = 0, over[39] = 0, over[40] = 0x10, over[41] = 0x01;
    over.resize(42 + 4097, 1);
    EXPECT_EQ(errorOf(DecodeV3InputProposal(over)), "v3 byte field exceeds its bound or payload");
    auto past = empty;
    // Claims 5 bytes where one follows, so here the end of the payload is what fails.
    past[41] = 5;
    past.push_back(1);
    EXPECT_EQ(errorOf(DecodeV3InputProposal(past)), "v3 byte field exceeds its bound or payload");

    p.Input.assign(4097, 0);
    EXPECT_EQ(errorOf(p.MarshalBinary()), "v3 input proposal exceeds 4096 bytes");
}

TEST(V3Records, ValidationRunsLastAndBothWays) {
    auto bytes = *chunkOf({1}).MarshalBinary();
    // The length sits in bytes 40 to 43. Removing the data byte as well leaves a well-formed
    // payload that breaks only the rule against empty data.
    bytes[43] = 0;  // length 0
    bytes.pop_back();
    EXPECT_EQ(errorOf(DecodeV3SnapshotChunk(bytes)), "v3 snapshot chunk is out of range");
    bytes.push_back(0);  // too long and invalid: the shape is reported
    EXPECT_EQ(errorOf(DecodeV3SnapshotChunk(bytes)), "trailing v3 payload data");

    struct Case {
        const char* name;
        std::string got, want;
    };
    auto p = proposal();
    // Seats run from 0 to 7, so 8 is the first one refused.
    p.SeatID = 8;
    // The reason is valid, so the cleared match is the only fault.
    auto noMatch = abortFor(1);
    noMatch.MatchID = {};
    // Each record breaks one rule and is refused while marshalling. The acknowledgement case sets
    // no field, which leaves BatchID at 0.
    const Case cases[] = {
        {"proposal seat", errorOf(p.MarshalBinary()), "v3 input proposal identity is out of range"},
        {"ack batch", errorOf(with<TickAck>([](auto&) {}).MarshalBinary()),
         "v3 tick acknowledgement identity must be non-zero"},
        {"digest arena", errorOf(digest(8, hash(1)).MarshalBinary()),
         "v3 state digest is out of range"},
        {"digest zero", errorOf(digest(0, {}).MarshalBinary()),
         "v3 state digest is out of range"},
        {"commit size", errorOf(commit(16777217).MarshalBinary()),
         "v3 snapshot commit is out of range"},
        {"ack epoch", errorOf(ack(0).MarshalBinary()),
         "v3 snapshot acknowledgement is out of range"},
        {"abort reason", errorOf(abortFor(7).MarshalBinary()), "v3 snapshot abort is out of range"},
        {"abort match", errorOf(noMatch.MarshalBinary()), "v3 snapshot abort is out of range"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(V3Records, TickBatchRules) {
    struct Case {
        const char* name;
        void (*change)(TickBatch&);
        const char* want;
    };
    // The batch has two ticks, so starting at the maximum would put the second one past 64 bits,
    // while one less ends exactly on it. The number in a message is the index in the batch, not
    // the tick number: the second tick is reported as 1, not 101.
    const Case cases[] = {
        {"no ticks", [](TickBatch& b) { b.Ticks.clear(); }, "v3 tick batch header is out of range"},
        {"33 ticks", [](TickBatch& b) { b.Ticks.resize(33, b.Ticks[0]); }, "v3 tick batch header is out of range"},
        {"overflow", [](TickBatch& b) { b.FirstTick = std::numeric_limits<uint64_t>::max(); },
         "v3 tick batch range overflows"},
        {"last tick fits", [](TickBatch& b) { b.FirstTick = std::numeric_limits<uint64_t>::max() - 1; }, "ok"},
        {"empty tick", [](TickBatch& b) { b.Ticks[1].Inputs.clear(); }, "v3 tick 1 input count is out of range"},
        {"same seat", [](TickBatch& b) { b.Ticks[0].Inputs[1].SeatID = 0; }, "v3 tick 0 inputs are not canonical"},
        {"arena 8", [](TickBatch& b) { b.Ticks[1].Inputs[0].ArenaID = 8; }, "v3 tick 1 inputs are not canonical"},
        {"long input", [](TickBatch& b) { b.Ticks[1].Inputs[0].Input.assign(4097, 0); },
         "v3 tick 1 input exceeds 4096 bytes"},
    };
    for (const auto& c : cases) {
        // A fresh batch for each case keeps one change from leaking into the next.
        auto b = batch();
        c.change(b);
        EXPECT_EQ(errorOf(b.MarshalBinary()), c.want) << c.name;
    }
}

TEST(V3Records, TickBatchCounts) {
    const auto bytes = *batch().MarshalBinary();
    auto withCount = [&](uint16_t t) {
        auto b = bytes;
        // The tick count follows the 16-byte match and three 8-byte numbers, so it sits at bytes
        // 40 and 41.
        b[40] = uint8_t(t >> 8), b[41] = uint8_t(t);
        return errorOf(DecodeV3TickBatch(b));
    };
    EXPECT_EQ(withCount(0), "v3 tick batch count is out of range");
    EXPECT_EQ(withCount(33), "v3 tick batch count is out of range");
    auto nine = bytes;
    // Byte 42 is the first tick's input count, and 9 is one over the limit.
    nine[42] = 9;
    EXPECT_EQ(errorOf(DecodeV3TickBatch(nine)), "v3 tick input count is out of range");

    auto cut = [&](size_t n) { return errorOf(DecodeV3TickBatch(std::span(bytes).first(n))); };
    EXPECT_EQ(cut(42 + 23), "v3 tick input count is out of range");  // before the second tick's count
    // Four bytes into the first input, the seat and arena are read but the sequence number is cut
    // in half.
    EXPECT_EQ(cut(42 + 1 + 4), "v3 payload is truncated");           // inside fixed fields
    // The ten fixed bytes are complete and promise 2 bytes of input, but one is left.
    EXPECT_EQ(cut(42 + 1 + 11), "v3 byte field exceeds its bound or payload");  // inside the bytes
    // The size is tested before any field is read; otherwise these zeros would be reported as a
    // bad tick count.
    std::vector<uint8_t> huge(V3MaxTickBatchPayload + 1);
    EXPECT_EQ(errorOf(DecodeV3TickBatch(huge)), "v3 tick batch exceeds frame payload limit");
}

TEST(V3Records, UnmarshalKeepsTheRecordOnError) {
    auto p = proposal();
    const auto before = p;
    auto bytes = *proposal().MarshalBinary();
    // The seat follows the match, epoch, tick and sequence: 16 + 8 + 8 + 4 = 36. The payload keeps
    // its shape, so this is refused by validation after a full decode.
    bytes[36] = 9;  // seat 9
    EXPECT_FALSE(p.UnmarshalBinary(bytes));
    EXPECT_TRUE(p == before);

    InputProposal other;
    ASSERT_TRUE(other.UnmarshalBinary(*before.MarshalBinary()));
    EXPECT_TRUE(other == before);

    auto b = batch();
    const auto batchBefore = b;
    // Ten bytes end inside the match, so this one fails on the first read instead.
    EXPECT_FALSE(b.UnmarshalBinary(std::vector<uint8_t>(10)));
    EXPECT_TRUE(b == batchBefore);
}

TEST(V3Records, FrameThroughTheTypedEncoder) {
    const auto p = proposal();
    // Passes the record through its base class, so the type in the frame comes from MessageType.
    auto frame = EncodeV3TypedFrame(&p);
    ASSERT_TRUE(frame);
    auto decoded = DecodeV3Frame(*frame);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->first, V3InputProposal);
    // The frame hands back the bare payload, which is what the record decoder expects.
    EXPECT_TRUE(*DecodeV3InputProposal(decoded->second) == p);
}

}  // namespace
}  // namespace hw::multiplayer
