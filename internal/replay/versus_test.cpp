/*
 * Builds one small valid transcript with the recorder and checks it against the container, the
 * transcript rules, the section decoders and the playback check. Most tests start from a fresh
 * recorded() and alter one thing, so the expected message points at that change alone. Finalize or
 * MarshalVersusReplay turns the transcript into bytes, ParseVersusReplay reads them back, and
 * playback drives stub hooks whose digests must match the recorded ones. Error texts are compared
 * in full, so rewording a message breaks these tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "internal/digest/sha256.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/replay/versus.hpp"

namespace hw::replay {
namespace {

// Repeats one byte 32 times, so digests are easy to tell apart in a failure. filled(0) is the
// all-zero digest, which the recorder refuses.
Digest32 filled(uint8_t v) {
    Digest32 d;
    d.fill(v);
    return d;
}

// A recorder holding a valid three-tick transcript.
VersusRecorder recorded() {
    VersusRecorder rec;
    auto& h = rec.Replay.Header;
    // TotalWaves has to be non-zero here: TranscriptRules sets it to 0 and expects the header to
    // be refused.
    h.Base.LevelNum = 200, h.Base.Seed = 42, h.Base.TotalWaves = 20, h.Base.CanonicalFloats = true;
    auto& m = h.Match;
    m.MatchID.fill(1);
    m.Epoch = 3, m.LevelID = 200, m.Seed = 42, m.RulesVersion = 2, m.TickRate = 60, m.InputDelayTicks = 4;
    m.DigestIntervalTicks = 30, m.MaxUnackedTicks = 120, m.SimulationSchema = 1, m.ActionListSchema = 1;
    m.ActionSchema = 1, m.SnapshotSchema = 5, m.PRNGSchema = 1, m.WorkerPolicy = 1;
    m.BuildHash = filled(2), m.ContentHash = filled(3), m.RulesHash = filled(4);
    // Seat 0 already has the right SeatID by default.
    m.Seats[1].SeatID = 1;
    const std::vector<uint8_t> place = {'p'};
    // An empty input means the seat committed nothing on that tick. Sequences count per seat: seat
    // 0 uses 1 and 2 on ticks 1 and 3, seat 1 uses 1 on tick 2, which gives command counts of 2
    // and 1.
    EXPECT_TRUE(rec.RecordCommittedTick(1, 1, {1, place}, {}).has_value());
    EXPECT_TRUE(rec.RecordCommittedTick(2, 2, {}, {1, {'u'}}).has_value());
    EXPECT_TRUE(rec.RecordCommittedTick(3, 3, {2, {'s'}}, {}).has_value());
    // Within a tick, scope 0 goes before scope 255. Swapping the two makes the digest stream
    // non-canonical.
    EXPECT_TRUE(rec.RecordDigest({2, 0, filled(7)}).has_value());
    EXPECT_TRUE(rec.RecordDigest({2, 255, filled(8)}).has_value());
    VersusCheckpoint cp;
    cp.Tick = 3, cp.Scope = 255, cp.SnapshotSchema = 5, cp.StateDigest = filled(9), cp.Snapshot = {1, 2, 3};
    // Must follow the assignment of Snapshot, since the hash covers its bytes and a mismatch is
    // refused when the replay is marshalled.
    digest::SHA256(cp.Snapshot, cp.SnapshotHash.data());
    EXPECT_TRUE(rec.RecordCheckpoint(cp).has_value());
    // Outcome 2 goes with winning seat 1 here; changing the seat to 0 makes the two disagree. The
    // values sit in the replay itself so that tests can marshal it directly or hand the same
    // summary to Finalize.
    rec.Replay.Summary.Outcome = 2, rec.Replay.Summary.EndReason = 1, rec.Replay.Summary.WinningSeat = 1;
    rec.Replay.Summary.FinalStateDigest = filled(6);
    return rec;
}

// Gives "ok" for success, so a replay accepted by mistake fails the text comparison and no error
// is read from a good result.
std::string errorOf(const Result<std::vector<uint8_t>>& r) { return r ? "ok" : r.error().Message(); }

TEST(VersusReplay, RoundTripsThroughTheContainer) {
    auto rec = recorded();
    auto bytes = rec.Finalize(rec.Replay.Summary);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();
    auto back = ParseVersusReplay(*bytes);
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    EXPECT_EQ(back->Streams, rec.Replay.Streams);
    EXPECT_EQ(back->Commits, rec.Replay.Commits);
    EXPECT_EQ(back->Checkpoints, rec.Replay.Checkpoints);
    EXPECT_EQ(back->Header.Match, rec.Replay.Header.Match);
    // recorded() sets none of these summary values. They follow from the transcript: 2 + 1
    // commands make 3 actions, and the last commit is at tick 3.
    EXPECT_EQ(back->Summary.Base.ActionCount, 3);
    EXPECT_EQ(back->Summary.EndTick, 3u);
    EXPECT_EQ(back->Summary.SeatCommandCounts, (std::array<uint32_t, 2>{2, 1}));
    // The general reader takes it too, as its header and summary.
    auto parsed = ParseReplay(*bytes);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().Message();
    EXPECT_EQ(parsed->Summary.TotalTicks, 3u);
}

TEST(VersusReplay, TranscriptRules) {
    const struct {
        const char* want;
        std::function<void(VersusReplay&)> change;
    } cases[] = {
        {"replay: invalid versus replay: empty command has a sequence",
         [](auto& r) { r.Commits[1].Seats[0].Sequence = 5; }},
        {"replay: invalid versus replay: digest stream is not canonical",
         [](auto& r) { std::swap(r.Digests[0], r.Digests[1]); }},
        {"replay: invalid versus replay: digest stream is not canonical", [](auto& r) { r.Digests[0].Tick = 0; }},
        {"replay: invalid versus replay: commit ticks are not consecutive", [](auto& r) { r.Commits[2].Tick = 5; }},
        {"replay: invalid versus replay: versus header contains profile-owned state",
         [](auto& r) { r.Header.Base.TotalWaves = 0; }},
        {"replay: invalid versus replay: versus header contains profile-owned state",
         [](auto& r) { r.Header.Base.ARIASlots = {1}; }},
        {"replay: invalid versus replay: outcome and winning seat disagree",
         [](auto& r) { r.Summary.WinningSeat = 0; }},
        {"replay: invalid versus replay: invalid command in seat 0",
         [](auto& r) { r.Streams[0].Commands[1].Payload.resize(4097); }},
        {"replay: invalid versus replay: checkpoint hash mismatch", [](auto& r) { r.Checkpoints[0].Snapshot[0] = 9; }},
    };
    // Each case gets its own transcript, so one broken rule cannot hide or cause the next.
    for (const auto& c : cases) {
        auto rec = recorded();
        c.change(rec.Replay);
        EXPECT_EQ(errorOf(MarshalVersusReplay(rec.Replay)), c.want) << c.want;
    }
    auto late = recorded();
    // Commits, commands, digests and the checkpoint all move by the same amount, so the transcript
    // stays consistent and only the size limit is hit. Tick 3 becomes 4294967297, past the 32-bit
    // maximum of 4294967295.
    for (auto& commit : late.Replay.Commits) commit.Tick += 4294967294u;
    for (auto& s : late.Replay.Streams) {
        for (auto& cmd : s.Commands) cmd.Tick += 4294967294u;
    }
    for (auto& d : late.Replay.Digests) d.Tick += 4294967294u;
    late.Replay.Checkpoints[0].Tick += 4294967294u;
    auto r = MarshalVersusReplay(late.Replay);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Message(), "replay: versus replay exceeds limits: tick count exceeds legacy metadata");
    EXPECT_TRUE(r.error().Is(ErrVersusReplayLimits));
}

TEST(VersusReplay, RecorderRefusalsLeaveItAsItWas) {
    VersusRecorder rec;
    ASSERT_TRUE(rec.RecordCommand(0, 10, 3, {}).has_value());
    // A higher sequence is not enough: a second command from the same seat on tick 10 is still
    // refused.
    auto again = rec.RecordCommand(0, 10, 4, {});
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().Message(), "replay: invalid versus replay: command stream is not monotonic");
    // Seat 0's half is acceptable, but seat 1 has a payload with sequence 0. Both halves must be
    // checked before either is stored, which is why seat 0's stream still holds one command below.
    auto r = rec.RecordCommittedTick(11, 1, {5, {1}}, {0, {2}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Message(), "replay: invalid versus replay: unsequenced command payload");
    EXPECT_EQ(rec.Replay.Streams[0].Commands.size(), 1u);
    EXPECT_EQ(rec.RecordDigest({1, 2, filled(1)}).error().Message(), "replay: invalid versus replay: invalid digest");
    EXPECT_FALSE(rec.RecordDigest({1, 0, filled(0)}).has_value());
    // The first commit may start at a tick other than 1. After tick 3 only tick 4 can follow, so 5
    // is refused for the gap, and 4 is refused for its zero batch.
    ASSERT_TRUE(rec.RecordCommit({3, 1, {}}).has_value());
    EXPECT_EQ(rec.RecordCommit({5, 2, {}}).error().Message(),
              "replay: invalid versus replay: commit stream is not consecutive");
    EXPECT_EQ(rec.RecordCommit({4, 0, {}}).error().Message(), "replay: invalid versus replay: zero commit batch");
}

TEST(VersusReplay, MalformedSections) {
    VersusReplay r;
    EXPECT_EQ(decodeVersusCheckpoints({}, r).error().Message(), "replay: invalid versus replay: checkpoint header");
    // A command count that the bytes left could not hold.
    std::vector<uint8_t> t = {'H', 'W', 'V', 'T', 1, 0, 2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    EXPECT_EQ(decodeVersusTimeline(t, r).error().Message(), "replay: invalid versus replay: malformed timeline");
    // A format-3 file is not a versus replay.
    auto rec = recorded();
    auto bytes = *rec.Finalize(rec.Replay.Summary);
    auto single = NewRecorderWithCapacity(4, 4, Header{});
    auto plain = single->Finalize(Summary{});
    ASSERT_TRUE(plain.has_value());
    // Another kind of replay is reported with its own code, so a caller can tell it from a damaged
    // versus replay.
    EXPECT_TRUE(ParseVersusReplay(*plain).error().Is(ErrNotVersusReplay));
}

TEST(VersusPlayback, DivergenceAndHookErrors) {
    auto rec = recorded();
    const auto replay = *ParseVersusReplay(*rec.Finalize(rec.Replay.Summary));
    std::vector<uint64_t> applied;
    VersusPlaybackHooks hooks;
    // Keeps the ticks it was given, so later checks can tell how far playback went before it
    // stopped.
    hooks.applyCommit = [&](uint64_t tick, uint64_t, const std::array<VersusPlaybackInput, 2>& in) -> Result<void> {
        applied.push_back(tick);
        if (tick == 1) {
            EXPECT_TRUE(in[0].Present && !in[1].Present && in[0].Payload[0] == 'p');
        }
        return Ok();
    };
    // At tick 3 the checkpoint asks first (its state digest is 9), then the
    // final state (6 as recorded, or what finalDigest says).
    Digest32 finalDigest = filled(6);
    int atTick3 = 0;
    hooks.stateDigest = [&](uint64_t tick, uint8_t scope) -> Result<Digest32> {
        if (tick == 2) return filled(scope == 0 ? 7 : 8);
        return ++atTick3 == 1 ? filled(9) : finalDigest;
    };
    // begin, validateCheckpoint and end are left unset, and playback still succeeds: those hooks
    // are optional.
    EXPECT_TRUE(ValidateVersusPlayback(&replay, hooks).has_value());
    finalDigest = filled(5);
    // The counter must restart with each run. Otherwise the checkpoint would be answered with
    // finalDigest, and the divergence would show 9 as the expected digest, not 6.
    atTick3 = 0, applied.clear();
    VersusDivergenceError d;
    auto r = ValidateVersusPlayback(&replay, hooks, &d);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Message(), "replay: versus playback diverged at tick 3 scope 255");
    EXPECT_TRUE(r.error().Is(ErrVersusPlaybackDiverged));
    EXPECT_EQ(d.Expected, filled(6));
    EXPECT_EQ(d.Actual, filled(5));
    // The record rides on the error itself, through any wrap.
    const Error wrapped = Error::Wrapping("load: " + r.error().Message(), r.error());
    const auto carried = VersusDivergenceOf(wrapped);
    ASSERT_TRUE(carried.has_value());
    EXPECT_EQ(carried->Tick, 3u);
    EXPECT_EQ(carried->Scope, 255);
    EXPECT_EQ(carried->Expected, filled(6));
    EXPECT_EQ(carried->Actual, filled(5));
    // The same text without the attached record yields nothing, so the lookup does not depend on
    // parsing the message.
    EXPECT_FALSE(VersusDivergenceOf(Error("replay: versus playback diverged at tick 3 scope 255")).has_value());
    applied.clear();
    // A failing hook is not a divergence: its error comes back with the scope and tick in front.
    // Tick 2 is already applied when its digest is requested, and tick 3 is never reached.
    hooks.stateDigest = [](uint64_t tick, uint8_t) -> Result<Digest32> {
        if (tick == 2) return Fail(Error("no state"));
        return filled(1);
    };
    r = ValidateVersusPlayback(&replay, hooks);
    EXPECT_EQ(r.error().Message(), "digest versus state at tick 2: no state");
    EXPECT_EQ(applied, (std::vector<uint64_t>{1, 2}));
    // stateDigest is required, and its absence is noticed before the first commit is applied.
    hooks.stateDigest = nullptr;
    applied.clear();
    EXPECT_EQ(ValidateVersusPlayback(&replay, hooks).error().Message(),
              "replay: invalid versus replay: incomplete playback hooks");
    EXPECT_TRUE(applied.empty());
}

}  // namespace
}  // namespace hw::replay
