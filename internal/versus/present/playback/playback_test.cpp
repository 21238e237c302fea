/*
 * Checks replay loading, playback, the prescan and the state digest, mostly against one recorded
 * match that the whole suite shares. Tests that need a damaged recording copy the fixture's parsed
 * replay and alter the copy, so the shared one stays as recorded. The copy then goes back through
 * the marshaller into the loader, or straight into the prescan, which takes the parsed form.
 * Refusals are matched by sentinel code, and most of them by message text too.
 */
#include <gtest/gtest.h>

#include "internal/core/format.hpp"
#include "internal/data/data.hpp"
#include "internal/replay/action.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/versus/action.hpp"
#include "internal/versus/present/playback/fixture.hpp"

namespace hw::versus {
namespace {

class VersusPlayback : public ::testing::Test {
protected:
    // Recording simulates a match of up to 20000 ticks, so it happens once for the suite rather
    // than before each test. If it fails, the assertion returns before the allocation and the
    // pointer stays null.
    static void SetUpTestSuite() {
        data::Init();
        auto rec = playback_testing::recordFixture(20000, playback_testing::placeNear(900, 420));
        ASSERT_TRUE(rec) << rec.error().Message();
        fixture = new playback_testing::fixtureRecording(std::move(*rec));
    }
    // Deleting a null pointer does nothing, so this also works after a failed recording.
    static void TearDownTestSuite() { delete fixture; }
    static playback_testing::fixtureRecording* fixture;

    // Turns an altered replay back into file bytes for the loader. It uses EXPECT because the
    // fatal ASSERT macros only compile in functions returning void; on failure the test is already
    // marked failed and the caller gets an empty buffer.
    static std::vector<uint8_t> remarshal(const replay::VersusReplay& r) {
        auto b = replay::MarshalVersusReplay(r);
        EXPECT_TRUE(b) << b.error().Message();
        return b ? *b : std::vector<uint8_t>{};
    }
};
// Starts null, which the teardown relies on when setup stops early.
playback_testing::fixtureRecording* VersusPlayback::fixture = nullptr;

TEST_F(VersusPlayback, LoadsVerifiesAndPlaysToTheOutcomeTwice) {
    auto p = LoadVersusReplayPlayback(fixture->Bytes);
    ASSERT_TRUE(p) << p.error().Message();
    auto& pb = **p;
    EXPECT_EQ(pb.Tick(), 0u);
    EXPECT_FALSE(pb.Finished());
    const uint64_t end = pb.EndTick();
    ASSERT_GT(end, 600u);  // past the checkpoint
    std::vector<VersusReplayPlaybackFrame> first;
    // Each call commits one tick, and the frame of the last commit itself carries Finished, so the
    // loop ends without provoking the finished error. Ticks run from 1, so first[i] holds tick i +
    // 1, and first[100] is tick 101.
    for (;;) {
        auto f = pb.Advance();
        ASSERT_TRUE(f) << f.error().Message();
        first.push_back(*f);
        if (f->Finished) break;
    }
    EXPECT_EQ(first.back().Tick, end);
    EXPECT_NE(first.back().Result, versusUndecided);
    EXPECT_EQ(first[100].Views[0].Towers.size(), 1u);  // seat 0's tower from tick 30
    // Advancing beyond the finishing frame is an error with its own sentinel, not a repeat of the
    // last frame.
    auto again = pb.Advance();
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().Is(errVersusReplayFinished));
    // Reset has to work from the finished state and restore everything the simulation depends on.
    // The second run is compared with the first frame by frame, and ASSERT stops at the earliest
    // tick that differs.
    ASSERT_TRUE(pb.Reset());
    for (size_t i = 0; i < first.size(); ++i) {
        auto f = pb.Advance();
        ASSERT_TRUE(f);
        ASSERT_EQ(f->Tick, first[i].Tick);
        ASSERT_EQ(f->Views[0].Enemies, first[i].Views[0].Enemies);
    }
    // AdvanceTo: back to an earlier tick replays from the start; past the end is refused.
    auto at = pb.AdvanceTo(300);
    // The playback stands at the end here, and the end was asserted to be above 600, so 300 is a
    // true step backwards.
    ASSERT_TRUE(at);
    EXPECT_EQ(pb.Tick(), 300u);
    auto past = pb.AdvanceTo(end + 1);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().Message(),
              "gameplay: invalid versus replay playback: target tick " + std::to_string(end + 1) + " after end tick " +
                  std::to_string(end));
}

// Each damaged recording is refused with its sentinel and a message naming the fault.
TEST_F(VersusPlayback, DamagedRecordingsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(replay::VersusReplay&)> damage;
        const ErrorCode* code;
        const char* says;
    };
    // Header damage expects the incompatible code. A flipped digest or a changed winner leaves the
    // header in agreement with the build, so it shows up only when the match is re-run, and
    // expects the invalid code.
    const Case cases[] = {
        {"game mode", [](auto& r) { r.Header.Base.GameMode = 1; }, &errIncompatibleVersusReplay,
         "presentation header disagrees with signed VS contract"},
        {"worker policy", [](auto& r) { r.Header.Match.WorkerPolicy = 2; }, &errIncompatibleVersusReplay,
         "presentation header disagrees"},
        {"start lives", [](auto& r) { r.Header.Base.StartLives = 19; }, &errIncompatibleVersusReplay,
         "presentation header disagrees"},
        {"another build", [](auto& r) { r.Header.Match.BuildHash[0] ^= 1; }, &errIncompatibleVersusReplay,
         "fingerprint"},
        {"a digest", [](auto& r) { r.Digests[3].Digest[5] ^= 1; }, &errInvalidVersusReplay, "diverged"},
        {"the outcome", [](auto& r) {
             // The seat is changed along with the outcome so that the summary still agrees with
             // itself: outcome 1 becomes 2 with seat 1, and outcome 2 becomes 1 with seat 0. Only
             // the re-run can then contradict it.
             r.Summary.Outcome = r.Summary.Outcome == 1 ? 2 : 1;
             r.Summary.WinningSeat = int8_t(r.Summary.Outcome - 1);
         }, &errInvalidVersusReplay,
         "outcome mismatch"},
        {"total waves", [](auto& r) { r.Header.Base.TotalWaves = 16; }, &errIncompatibleVersusReplay,
         "presentation header disagrees"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one case's damage out of the next.
        replay::VersusReplay r = fixture->Replay;
        c.damage(r);
        auto bytes = remarshal(r);
        auto p = LoadVersusReplayPlayback(bytes);
        ASSERT_FALSE(p);
        EXPECT_TRUE(p.error().Is(*c.code)) << p.error().Message();
        EXPECT_NE(p.error().Message().find(c.says), std::string::npos) << p.error().Message();
    }
    auto junk = LoadVersusReplayPlayback(std::vector<uint8_t>{1, 2, 3});
    ASSERT_FALSE(junk);
    EXPECT_TRUE(junk.error().Is(errInvalidVersusReplay));
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test: the sentinel's name leads and the detail follows.
    EXPECT_EQ(junk.error().Message().rfind(std::string(errInvalidVersusReplay.Name) + ": ", 0), 0u);
    // The parser's own error stays identifiable beside the playback's.
    auto campaign = replay::NewRecorderWithCapacity(4, 0, replay::Header{})->Finalize(replay::Summary{});
    ASSERT_TRUE(campaign) << campaign.error().Message();
    auto refused = LoadVersusReplayPlayback(*campaign);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().Is(errInvalidVersusReplay)) << refused.error().Message();
    EXPECT_TRUE(refused.error().Is(replay::ErrNotVersusReplay)) << refused.error().Message();
    // The whole text is compared, so the two names joined by a colon must be all there is.
    EXPECT_EQ(refused.error().Message(),
              std::string(errInvalidVersusReplay.Name) + ": " + std::string(replay::ErrNotVersusReplay.Name));
}

// A digest the replayed match does not meet names where, and carries both digests.
TEST_F(VersusPlayback, ADivergenceCarriesItsTickScopeAndDigests) {
    replay::VersusReplay r = fixture->Replay;
    const auto& rec = r.Digests[3];
    // This must be a copy taken before the flip. rec refers into r, so after the next line
    // rec.Digest reads as the damaged value.
    const replay::Digest32 met = rec.Digest;
    r.Digests[3].Digest[5] ^= 1;
    auto p = LoadVersusReplayPlayback(remarshal(r));
    ASSERT_FALSE(p);
    EXPECT_TRUE(p.error().Is(errInvalidVersusReplay));
    EXPECT_TRUE(p.error().Is(replay::ErrVersusPlaybackDiverged)) << "and the validation's own";
    const auto d = replay::VersusDivergenceOf(p.error());
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->Tick, rec.Tick);
    EXPECT_EQ(d->Scope, rec.Scope);
    // Expected is what the recording claims, here the damaged digest; Actual is what the re-run
    // computed, which equals the digest before the flip.
    EXPECT_EQ(d->Expected, r.Digests[3].Digest);
    EXPECT_EQ(d->Actual, met);
    EXPECT_NE(p.error().Message().find(Sprintf("diverged at tick %d scope %d", rec.Tick, rec.Scope)),
              std::string::npos)
        << p.error().Message();
}

// Calls the prescan directly on the parsed form, so neither marshalling nor the engine takes part
// in these refusals.
TEST_F(VersusPlayback, PrescanRefusesOutOfOrderAndOverlongTimelines) {
    struct Case {
        const char* name;
        std::function<void(replay::VersusReplay&)> damage;
        const char* says;
    };
    // Messages count commits from 1 while the array counts from 0: Commits[2] should hold tick 3,
    // and setting it to 4 reports commit 3. The last case is one tick above the cap of 90000.
    const Case cases[] = {
        {"a gap", [](auto& r) { r.Commits[2].Tick = 4; }, "commit 3 has tick 4"},
        {"starting at 0", [](auto& r) { r.Commits[0].Tick = 0; }, "commit 1 has tick 0"},
        {"end past the cap", [](auto& r) { r.Summary.EndTick = 90001; }, "exceeds the match cap of 90000 ticks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replay::VersusReplay r = fixture->Replay;
        c.damage(r);
        auto s = prescanVersusReplay(r);
        ASSERT_FALSE(s);
        EXPECT_TRUE(s.error().Is(errInvalidVersusReplay));
        EXPECT_NE(s.error().Message().find(c.says), std::string::npos) << s.error().Message();
    }
    // The undamaged fixture passes, which ties the refusals above to the damage alone.
    EXPECT_TRUE(prescanVersusReplay(fixture->Replay));
}

TEST_F(VersusPlayback, ArenaDigestScopes) {
    auto e = NewVersusEngineForManifest(playback_testing::fixtureManifest());
    ASSERT_TRUE(e);
    auto a0 = VersusReplayStateDigest(&*e, 0), a1 = VersusReplayStateDigest(&*e, 1);
    ASSERT_TRUE(a0 && a1);
    EXPECT_NE(*a0, *a1);  // the scope byte differs
    // Scopes 0 and 1 succeeded above, so 2 is the first value past the two arenas.
    auto bad = VersusReplayStateDigest(&*e, 2);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "gameplay: invalid versus replay playback: invalid digest scope 2");
    // A null engine must come back as an error result.
    EXPECT_FALSE(VersusReplayStateDigest(nullptr, 255));
}

}  // namespace
}  // namespace hw::versus
