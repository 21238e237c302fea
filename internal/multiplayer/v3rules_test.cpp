/*
 * Checks not only that a bad record is refused but with which message, so rewording an error or
 * reordering the checks in the rules makes these tests fail. manifest() supplies a valid manifest,
 * and the cases depart from it by small edits. The V3Guard fixture builds begin, chunk and commit
 * records that agree with one another around a small snapshot. Its tests drive a single guard step
 * by step, and each expectation depends on the state left by the steps before it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "internal/data/data.hpp"
#include "internal/digest/sha256.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/v3rules.hpp"

namespace hw::multiplayer {
namespace {

struct V3Rules : ::testing::Test {
    // GoogleTest calls this once per suite before the suite's first test. V3Guard inherits it, so
    // data::Init runs again for that suite within the same process.
    static void SetUpTestSuite() { data::Init(); }
};

// Mapping success to a word lets one comparison cover both outcomes, and a failing test prints the
// message that came instead.
std::string failure(const Result<void>& r) { return r ? "ok" : r.error().Message(); }

// Callers pass a non-zero byte, since an all-zero digest is refused in a fingerprint.
V3Hash filled(uint8_t b) {
    V3Hash h;
    h.fill(b);
    return h;
}

// The numbers are written out and not read from the default rules, so a change to those rules
// shows up here as a manifest that no longer validates.
MatchManifest manifest() {
    MatchManifest m;
    m.Version = 1;
    m.MatchID.fill(7);
    m.Epoch = 3;
    m.Kind = 1;
    m.SeatCount = 2;
    m.ArenaCount = 2;
    m.RulesVersion = 1;
    m.ActionListSchema = m.ActionSchema = m.SnapshotSchema = m.PRNGSchema = 1;
    m.TickRate = 60;
    m.InputDelayTicks = 4;
    m.DigestIntervalTicks = 120;
    m.MaxUnackedTicks = 60;
    m.LevelID = 200;
    // The manifest's Validate does not look at the seed; a negative one makes the round trip below
    // cover the sign.
    m.Seed = -9;
    m.Fingerprint = VersusSimFingerprint(filled(1));
    return m;
}

TEST_F(V3Rules, ManifestChecksInOrder) {
    using M = MatchManifest;
    // Some edits come in pairs that tell two checks apart: 9 seats fall outside the range of 1 to
    // 8, while 3 are within it but are not the two that versus needs.
    const std::pair<std::function<void(M&)>, std::string> cases[] = {
        {[](M&) {}, "ok"},
        {[](M& m) { m.Version = 2; }, "unsupported v3 match manifest version 2"},
        {[](M& m) { m.MatchID = {}; }, "v3 match ID must be non-zero"},
        {[](M& m) { m.Epoch = 0; }, "v3 match epoch must be non-zero"},
        {[](M& m) { m.Kind = 2, m.SeatCount = 0; }, "invalid v3 match kind 2"},
        {[](M& m) { m.SeatCount = 3; }, "v3 versus lockstep requires two seats and two arenas"},
        {[](M& m) { m.SeatCount = 9; }, "v3 manifest seat or arena count is out of range"},
        {[](M& m) { m.TickRate = 241; }, "v3 manifest timing or rules field is out of range"},
        {[](M& m) { m.TickRate = 120; }, "v3 versus manifest does not match the supported authored rules"},
        {[](M& m) { m.InputDelayTicks = 0; }, "v3 versus manifest does not match the supported authored rules"},
        {[](M& m) { m.LevelID = 0; }, "v3 manifest timing or rules field is out of range"},
        {[](M& m) { m.Fingerprint.BuildHash = {}; }, "v3 simulation fingerprint contains a zero digest"},
        {[](M& m) { m.Fingerprint.SchemaVersion = 2; }, "unsupported v3 simulation schema version 2"},
        {[](M& m) { m.Fingerprint.ContentHash[0] ^= 1; }, "v3 versus manifest rules or content fingerprint mismatch"},
        {[](M& m) { m.Fingerprint.RulesHash[31] ^= 1; }, "v3 versus manifest rules or content fingerprint mismatch"},
    };
    for (const auto& [edit, want] : cases) {
        // A fresh manifest for each case keeps the edits from adding up.
        M m = manifest();
        edit(m);
        EXPECT_EQ(failure(m.Validate()), want);
    }
    EXPECT_EQ(failure(ValidateFingerprint(manifest(), VersusSimFingerprint(filled(1)))), "ok");
    // Both fingerprints are valid by themselves and differ only in the build digest.
    EXPECT_EQ(failure(ValidateFingerprint(manifest(), VersusSimFingerprint(filled(2)))),
              "v3 simulation fingerprint mismatch");
}

TEST_F(V3Rules, ManifestAndBeginRoundTripAtTheirSizes) {
    const MatchManifest m = manifest();
    auto bytes = m.MarshalBinary();
    ASSERT_TRUE(bytes) << bytes.error().Message();
    // Pins the encoded length, so adding, dropping or resizing a field is noticed here.
    EXPECT_EQ(bytes->size(), 159u);
    // The two leading bytes read as 1 in big-endian order, the value given to Version.
    EXPECT_EQ((*bytes)[0], 0);
    EXPECT_EQ((*bytes)[1], 1);
    EXPECT_EQ(DecodeV3MatchManifest(*bytes).value(), m);
    // One byte after a complete record must cause a refusal and not be ignored.
    bytes->push_back(0);
    EXPECT_EQ(DecodeV3MatchManifest(*bytes).error().Message(), "trailing v3 payload data");

    SnapshotBegin b;
    b.MatchID = m.MatchID, b.Epoch = m.Epoch, b.TransferID = 1, b.SnapshotTick = 9;
    // 10 bytes in chunks of 4 need 3 chunks, the division rounded up.
    b.Scope = 1, b.ArenaID = 255, b.TotalBytes = 10, b.ChunkBytes = 4, b.ChunkCount = 3;
    b.SnapshotHash = filled(5), b.StateDigest = filled(6), b.Fingerprint = m.Fingerprint;
    auto begin = b.MarshalBinary();
    ASSERT_TRUE(begin) << begin.error().Message();
    EXPECT_EQ(DecodeV3SnapshotBegin(*begin).value(), b);
}

TEST_F(V3Rules, SnapshotBeginChecks) {
    // Fills everything else with valid values, so the outcome depends on the five arguments alone.
    auto begin = [](uint8_t scope, uint8_t arena, uint32_t total, uint32_t chunk, uint32_t count) {
        SnapshotBegin b;
        b.MatchID.fill(7), b.Epoch = 3, b.TransferID = 1, b.Scope = scope, b.ArenaID = arena;
        b.TotalBytes = total, b.ChunkBytes = chunk, b.ChunkCount = count;
        b.SnapshotHash = filled(5), b.StateDigest = filled(6), b.Fingerprint = manifest().Fingerprint;
        return failure(b.Validate());
    };
    const std::string count = "v3 snapshot chunk count does not match its size";
    // 65537 bytes are one full chunk of 65536 and one byte more, so 2 is right, and the next two
    // cases try one less and one more.
    EXPECT_EQ(begin(1, 255, 65537, 65536, 2), "ok");
    EXPECT_EQ(begin(1, 255, 65537, 65536, 1), count);
    EXPECT_EQ(begin(1, 255, 65537, 65536, 3), count);
    // An exact division adds no extra chunk: 4096 times 4096 is 16777216.
    EXPECT_EQ(begin(1, 255, 16777216, 4096, 4096), "ok");
    // 4095 goes into 16777216 4097 times with one byte left over, so 4098 is the rounded-up count.
    // The refusal expected here shows that agreeing with the division is not the only condition.
    EXPECT_EQ(begin(1, 255, 16777216, 4095, 4098), count);
    // Scope 1 goes with arena 255 and scope 2 with a real arena number; these two cases swap them.
    EXPECT_EQ(begin(1, 0, 10, 10, 1), "v3 snapshot begin identity or scope is invalid");
    EXPECT_EQ(begin(2, 255, 10, 10, 1), "v3 snapshot begin identity or scope is invalid");
    // One byte above the largest size accepted earlier. The chunk count is wrong as well, so this
    // also shows that the size is checked first.
    EXPECT_EQ(begin(2, 1, 16777217, 10, 1), "v3 snapshot size is out of range");
}

TEST_F(V3Rules, RecordsAgainstTheManifest) {
    const MatchManifest m = manifest();
    InputProposal p;
    p.MatchID = m.MatchID, p.Epoch = m.Epoch, p.SeatID = 1, p.ArenaID = 1;
    const uint64_t a = 1000;
    // The ticks lie on both ends of the window and one step outside each.
    for (auto [tick, want] : std::initializer_list<std::pair<uint64_t, const char*>>{
             {a + 4, "ok"},
             {a + 60, "ok"},
             {a + 3, "v3 input proposal is outside the allowed tick window"},
             {a + 61, "v3 input proposal is outside the allowed tick window"}}) {
        p.Tick = tick;
        EXPECT_EQ(failure(ValidateForTickWindow(p, m, 1, a)), want) << tick;
    }
    // p.Tick still holds the last value from the loop, which does not matter because the overflow
    // test comes before the window comparison.
    EXPECT_EQ(failure(ValidateForTickWindow(p, m, 1, std::numeric_limits<uint64_t>::max() - 59)),
              "v3 authority tick cannot represent an input window");
    EXPECT_EQ(failure(ValidateForManifest(p, m, 0)), "v3 input proposal does not match manifest or authenticated seat");
    // Arena 0 exists in the manifest, so only the rule tying a seat to its own arena can refuse
    // this.
    p.ArenaID = 0;
    EXPECT_EQ(failure(ValidateForManifest(p, m, 1)), "v3 versus input cannot target another seat's arena");
    MatchManifest bad = m;
    bad.Epoch = 0;
    // Makes the proposal valid again. Its epoch now differs from the bad manifest's too, yet the
    // manifest's own error has to come first.
    p.ArenaID = 1;
    EXPECT_EQ(failure(ValidateForManifest(p, bad, 1)), "v3 match epoch must be non-zero");

    TickBatch b;
    b.MatchID = m.MatchID, b.Epoch = m.Epoch, b.BatchID = 1, b.FirstTick = 5;
    // The first number of each input is its seat and the second its arena.
    b.Ticks = {TickFrame{{{0, 0, 1, {}}, {1, 1, 1, {}}}}};
    EXPECT_EQ(failure(ValidateForManifest(b, m)), "ok");
    // The second frame lacks seat 1. The message calls it tick 1, its place in the batch, although
    // FirstTick is 5.
    b.Ticks.push_back(TickFrame{{{0, 0, 2, {}}}});
    EXPECT_EQ(failure(ValidateForManifest(b, m)), "v3 tick 1 does not commit every manifest seat");
    // Completes the frame, so the count and seat order now pass and arena 0 for seat 1 is what
    // fails.
    b.Ticks[1].Inputs.push_back({1, 0, 2, {}});
    EXPECT_EQ(failure(ValidateForManifest(b, m)), "v3 tick 1 input targets another seat's arena");

    StateDigest d;
    // With two arenas, 2 is the first number out of range.
    d.MatchID = m.MatchID, d.Epoch = m.Epoch, d.ArenaID = 2, d.Digest = filled(1);
    EXPECT_EQ(failure(ValidateForManifest(d, m)), "v3 state digest does not match manifest");
    d.ArenaID = 255;
    EXPECT_EQ(failure(ValidateForManifest(d, m)), "ok");
    TickAck ack;
    // The match ID agrees, so the epoch alone causes the refusal.
    ack.MatchID = m.MatchID, ack.Epoch = 4, ack.BatchID = 1;
    EXPECT_EQ(failure(ValidateForManifest(ack, m)), "v3 tick acknowledgement epoch does not match manifest");
}

// Needs no fixture, since the phase rules use neither a manifest nor the loaded data.
TEST(V3Phases, Table) {
    EXPECT_EQ(failure(ValidateV3MessagePhase(1, 2, V3SnapshotAbort)), "ok");
    // Differs from the line above only in direction. The type is printed in hexadecimal without a
    // prefix.
    EXPECT_EQ(failure(ValidateV3MessagePhase(2, 2, V3SnapshotAbort)), "v3 message 3205 is invalid for direction 2 phase 2");
    EXPECT_EQ(failure(ValidateV3MessagePhase(2, 4, V3MatchManifest)), "invalid v3 message phase or type");
    EXPECT_EQ(failure(ValidateV3MessagePhase(2, 5, V3MatchManifest)), "v3 message 3001 is invalid for direction 2 phase 5");
    EXPECT_EQ(failure(ValidateV3MessagePhase(3, 1, V3MatchManifest)), "invalid v3 message direction");
    EXPECT_EQ(failure(ValidateV3MessagePhase(2, 1, 0x3999)), "invalid v3 message phase or type");
    EXPECT_EQ(failure(ValidateV3MessagePhase(2, 1, V3MatchManifest)), "ok");
    EXPECT_EQ(failure(ValidateV3MessagePhase(1, 2, V3StateDigest)), "ok");
    EXPECT_EQ(failure(ValidateV3MessagePhase(2, 2, V3StateDigest)), "ok");
    EXPECT_EQ(failure(ValidateV3MessagePhase(2, 2, V3SnapshotChunk)), "v3 message 3202 is invalid for direction 2 phase 2");
    EXPECT_EQ(failure(ValidateV3MessagePhase(1, 3, V3SnapshotAck)), "ok");
}

class V3Guard : public V3Rules {
protected:
    // Ten bytes in chunks of four: 4, 4 and 2.
    std::vector<uint8_t> snapshot{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Initialised with each test's fixture object, which GoogleTest creates after SetUpTestSuite,
    // so data::Init has already run.
    MatchManifest m = manifest();
    SnapshotBegin begin() const {
        SnapshotBegin b;
        b.MatchID = m.MatchID, b.Epoch = m.Epoch, b.TransferID = 4, b.SnapshotTick = 9;
        b.Scope = 2, b.ArenaID = 1, b.TotalBytes = 10, b.ChunkBytes = 4, b.ChunkCount = 3;
        // The real hash of the bytes, so an undamaged transfer can pass the comparison at commit.
        digest::SHA256(snapshot, b.SnapshotHash.data());
        b.StateDigest = filled(6), b.Fingerprint = m.Fingerprint;
        return b;
    }
    // Cuts the slice for the index out of snapshot unless data is given, so an empty chunk cannot
    // be requested this way. Index 2 covers bytes 8 up to 10, the end being the smaller of 10 and
    // 12. The index must stay below 3, or the slice would start past the end.
    SnapshotChunk chunk(uint32_t index, std::vector<uint8_t> data = {}) const {
        SnapshotChunk c;
        c.MatchID = m.MatchID, c.Epoch = m.Epoch, c.TransferID = 4, c.Index = index, c.Offset = index * 4;
        if (data.empty()) {
            const size_t end = std::min<size_t>(snapshot.size(), (index + 1) * 4);
            data.assign(snapshot.begin() + index * 4, snapshot.begin() + end);
        }
        c.Data = std::move(data);
        return c;
    }
    SnapshotCommit commit() const {
        const auto b = begin();
        SnapshotCommit c;
        c.MatchID = b.MatchID, c.Epoch = b.Epoch, c.TransferID = 4, c.SnapshotTick = 9, c.TotalBytes = 10;
        c.SnapshotHash = b.SnapshotHash, c.StateDigest = b.StateDigest;
        return c;
    }
};

// Refused steps are mixed in with good ones; that the next good step still succeeds shows that a
// refusal left the guard unchanged.
TEST_F(V3Guard, TransferRunsInOrder) {
    SnapshotTransactionGuard g;
    EXPECT_EQ(failure(g.Chunk(chunk(0))), "v3 snapshot chunk outside an active transfer");
    ASSERT_EQ(failure(g.Begin(begin(), m)), "ok");
    EXPECT_EQ(failure(g.Begin(begin(), m)), "v3 snapshot transaction is already active");
    EXPECT_EQ(failure(g.Chunk(chunk(1))), "v3 snapshot chunk identity, order, or offset mismatch");
    EXPECT_EQ(failure(g.Chunk(chunk(0))), "ok");  // still expected index 0
    EXPECT_EQ(failure(g.Commit(commit())), "v3 snapshot commit does not match completed transaction");
    EXPECT_EQ(failure(g.Chunk(chunk(1))), "ok");
    // Three bytes where only two remain.
    EXPECT_EQ(failure(g.Chunk(chunk(2, {8, 9, 0}))), "v3 snapshot chunk length does not match transaction");
    EXPECT_EQ(failure(g.Chunk(chunk(2))), "ok");
    SnapshotAck ack;
    ack.MatchID = m.MatchID, ack.Epoch = m.Epoch, ack.TransferID = 4, ack.SnapshotTick = 9;
    ack.SnapshotHash = begin().SnapshotHash, ack.StateDigest = begin().StateDigest;
    // Every field of this acknowledgement is right; only its timing is wrong.
    EXPECT_EQ(failure(g.Ack(ack)), "v3 snapshot acknowledgement before commit");
    EXPECT_EQ(failure(g.Commit(commit())), "ok");
    EXPECT_TRUE(g.Committed());
    // A commit does not free the guard, which stays taken until an acknowledgement, abort or
    // reset.
    EXPECT_EQ(failure(g.Begin(begin(), m)), "v3 snapshot transaction is already active");
    ack.SnapshotTick = 8;
    EXPECT_EQ(failure(g.Ack(ack)), "v3 snapshot acknowledgement does not match transaction");
    ack.SnapshotTick = 9;
    EXPECT_EQ(failure(g.Ack(ack)), "ok");
    EXPECT_FALSE(g.Active());
}

TEST_F(V3Guard, CorruptBytesFailOnlyAtCommitAndAbortEndsIt) {
    SnapshotTransactionGuard g;
    ASSERT_EQ(failure(g.Begin(begin(), m)), "ok");
    EXPECT_EQ(failure(g.Chunk(chunk(0))), "ok");
    // The last byte should be 7. Length, index and offset are all correct, so Chunk has no means
    // of noticing.
    EXPECT_EQ(failure(g.Chunk(chunk(1, {4, 5, 6, 0}))), "ok");
    EXPECT_EQ(failure(g.Chunk(chunk(2))), "ok");
    EXPECT_EQ(failure(g.Commit(commit())), "v3 snapshot bytes do not match committed hash");
    // Asking again must give the same answer, as the digest is finished only once and then kept.
    EXPECT_EQ(failure(g.Commit(commit())), "v3 snapshot bytes do not match committed hash");
    SnapshotAbort abort;
    abort.MatchID = m.MatchID, abort.Epoch = m.Epoch, abort.TransferID = 5, abort.Reason = 1;
    EXPECT_EQ(failure(g.Abort(abort)), "v3 snapshot abort does not match transaction");
    abort.TransferID = 4;
    EXPECT_EQ(failure(g.Abort(abort)), "ok");
    // The accepted abort has cleared the guard, so the same record now finds nothing to end.
    EXPECT_EQ(failure(g.Abort(abort)), "v3 snapshot abort outside an active transfer");

    // A fresh transfer after the abort hashes from nothing again.
    ASSERT_EQ(failure(g.Begin(begin(), m)), "ok");
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(failure(g.Chunk(chunk(i))), "ok");
    EXPECT_EQ(failure(g.Commit(commit())), "ok");
    EXPECT_EQ(failure(g.Abort(abort)), "ok");  // accepted after commit too
    EXPECT_FALSE(g.Active());
}

// Compares two calls with each other and not with a literal digest, so changed content does not
// require an edit here.
TEST_F(V3Rules, ContentManifestHashIsKeptAndNamesTheContract) {
    const auto h = VersusContentManifestHash();
    EXPECT_EQ(h, VersusContentManifestHash());
    EXPECT_NE(h, V3Hash{});
}

}  // namespace
}  // namespace hw::multiplayer
