#include "internal/versus/bot/lockstep_match.hpp"

#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/versus/present/playback/fixture.hpp"
#include "internal/versus/present/playback/playback.hpp"

namespace hw::versus {
namespace {

class VersusLockstepBotMatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }

    struct saved {
        int64_t level = 0, keep = 0;
        std::vector<uint8_t> bytes;
    };
    std::vector<saved> files;

    versusRuntimeServices services() {
        versusRuntimeServices s;
        s.save = [this](int64_t level, std::vector<uint8_t> bytes, int64_t keep) {
            files.push_back({level, keep, std::move(bytes)});
        };
        // A fixed clock: the match lasts 90 seconds whatever the machine.
        auto start = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
        s.now = [start, calls = 0]() mutable { return start + std::chrono::seconds(calls++ == 0 ? 0 : 90); };
        return s;
    }

    // Commands that carry actions: every tick's proposal is a command, most
    // of them the empty list.
    static size_t actionCommands(const replay::VersusSeatStream& s) {
        const std::vector<uint8_t> none{1, 0, 0, 0};
        size_t n = 0;
        for (const auto& c : s.Commands) n += c.Payload != none;
        return n;
    }

    static versusLockstepBotMatchConfig config(uint8_t difficulty) {
        versusLockstepBotMatchConfig c;
        c.seed = 0x5eed0001;
        c.difficulty = difficulty;
        c.playerID = "p-local";
        c.playerName = "Ada";
        c.gameVersion = "test";
        c.timestamp = 1'700'000'000;
        return c;
    }
};

// The bot against an idle seat: the match plays to the fall of seat 0's core,
// the file is handed to the save task once, and reopened it replays to the
// same winner and final digest.
TEST_F(VersusLockstepBotMatchTest, PlayedToAResultTheReplayReplaysItsWinnerAndDigest) {
    auto m = versusLockstepBotMatch::New(config(2), services());
    ASSERT_TRUE(m) << m.error().Message();
    EXPECT_FALSE((*m)->RecoveryPending()) << "the bot plays over no link: nothing to recover";
    const uint64_t cap = DefaultVersusRules().MatchCapTicks;
    for (uint64_t t = 0; t < cap && !(*m)->Over(); ++t) {
        auto r = (*m)->Step({});
        ASSERT_TRUE(r) << "tick " << t << ": " << r.error().Message();
    }
    ASSERT_TRUE((*m)->Over());
    EXPECT_EQ((*m)->Runtime().result, versusSeat1Won);
    (*m)->Finish();  // leaving after the end screen writes nothing more
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].level, versusReplayLevel);
    EXPECT_EQ(files[0].keep, 100);

    auto rec = replay::ParseVersusReplay(files[0].bytes);
    ASSERT_TRUE(rec) << rec.error().Message();
    EXPECT_EQ(rec->Header.Base.ReplayKind, replay::replayKindVersusLockstep);
    EXPECT_EQ(rec->Summary.WinningSeat, 1);
    EXPECT_EQ(rec->Summary.EndReason, 1);
    EXPECT_FALSE(rec->Summary.Base.Victory);
    EXPECT_DOUBLE_EQ(rec->Summary.Base.DurationSec, 90.0);
    EXPECT_GT(actionCommands(rec->Streams[1]), 0u) << "the bot built nothing";
    EXPECT_EQ(actionCommands(rec->Streams[0]), 0u);
    EXPECT_EQ(rec->Summary.EndTick, (*m)->Engine().Match()->Tick());
    EXPECT_EQ(rec->Summary.FinalStateDigest, *(*m)->Engine().GetDigest());

    // Loading re-runs the whole timeline and checks every digest and the outcome.
    auto playback = LoadVersusReplayPlayback(files[0].bytes);
    ASSERT_TRUE(playback) << playback.error().Message();
    auto end = (*playback)->AdvanceTo((*playback)->EndTick());
    ASSERT_TRUE(end) << end.error().Message();
    EXPECT_EQ(end->Result, versusSeat1Won);
    EXPECT_EQ(*(*playback)->Engine()->GetDigest(), *(*m)->Engine().GetDigest());
}

// Leaving an undecided match: it is closed once as a draw the host ended,
// and the local seat's placement is in the file and replays.
TEST_F(VersusLockstepBotMatchTest, LeftEarlyTheReplayRecordsADrawWithTheLocalPlacement) {
    auto m = versusLockstepBotMatch::New(config(1), services());
    ASSERT_TRUE(m) << m.error().Message();
    auto list = playback_testing::placeNear(900, 420);
    auto actions = DecodeVersusActionList(list, DefaultVersusRules());
    ASSERT_TRUE(actions && actions->size() == 1);
    for (int t = 1; t <= 400; ++t) {
        auto r = t == 30 ? (*m)->Step(*actions) : (*m)->Step({});
        ASSERT_TRUE(r) << "tick " << t << ": " << r.error().Message();
    }
    EXPECT_EQ((*m)->Engine().Simulation(0)->Towers.size(), 1u);
    (*m)->Finish();
    (*m)->Finish();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE((*m)->Over());
    EXPECT_EQ((*m)->Runtime().result, versusDraw);

    auto rec = replay::ParseVersusReplay(files[0].bytes);
    ASSERT_TRUE(rec) << rec.error().Message();
    EXPECT_EQ(rec->Summary.WinningSeat, -1);
    EXPECT_EQ(rec->Summary.EndReason, 4);
    EXPECT_EQ(rec->Summary.EndTick, 400u);
    EXPECT_EQ(actionCommands(rec->Streams[0]), 1u);
    EXPECT_EQ(rec->Header.Match.Seats[0].PlayerName, "Ada");
    auto playback = LoadVersusReplayPlayback(files[0].bytes);
    ASSERT_TRUE(playback) << playback.error().Message();
}

// A local list the match cannot take is refused alone: the tick is played
// without it and the match goes on.
TEST_F(VersusLockstepBotMatchTest, ARefusedLocalListLeavesTheMatchRunning) {
    auto m = versusLockstepBotMatch::New(config(1), services());
    ASSERT_TRUE(m) << m.error().Message();
    const std::vector<VersusAction> bad(1);  // no action type
    for (int t = 1; t <= 10; ++t) {
        auto r = (*m)->Step(t == 5 ? std::span<const VersusAction>(bad) : std::span<const VersusAction>());
        ASSERT_TRUE(r) << "tick " << t << ": " << r.error().Message();
    }
    EXPECT_FALSE((*m)->Over());
    EXPECT_EQ((*m)->Engine().Match()->Tick(), 10u);
    EXPECT_TRUE(files.empty());
}

TEST_F(VersusLockstepBotMatchTest, RefusesSeedZero) {
    auto c = config(1);
    c.seed = 0;
    EXPECT_FALSE(versusLockstepBotMatch::New(c, services()));
}

}  // namespace
}  // namespace hw::versus
