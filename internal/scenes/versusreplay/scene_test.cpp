#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/data/data.hpp"
#include "internal/replay/versus.hpp"
#include "internal/scenes/versusreplay/scene.hpp"
#include "internal/versus/present/playback/fixture.hpp"

namespace hw::versusreplay {
namespace {

struct setterRig : SceneSetter {
    std::vector<int64_t> asked;
    void SetScene(int64_t id) override { asked.push_back(id); }
};
struct inputRig : InputSource {
    versus::present::versusReplayInput next;
    versus::present::versusReplayInput Read() override { return std::exchange(next, {}); }
    versus::present::versusReplayDrawFrame Frame() override { return {}; }
};

// Updates until loading ends, bounded in count; every update answers Ok.
void settle(Scene& s) {
    ASSERT_NE(s.Viewer(), nullptr);
    for (int i = 0; i < 6000 && s.Viewer()->Loading(); ++i) {
        ASSERT_TRUE(s.Update());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(s.Viewer()->Loading());
}

// A viewer that cannot be made leaves the screen saying so, and Escape leaves it.
TEST(VersusReplayScene, WithoutAViewerTheScreenSaysSo) {
    setterRig setter;
    inputRig input;
    Scene s(&setter, &input, [] { return std::unique_ptr<versus::present::versusReplayViewer>(); });
    s.SetReplayData({1, 2, 3});
    s.OnEnter();
    EXPECT_EQ(s.Viewer(), nullptr);
    ASSERT_TRUE(s.Update());
    EXPECT_EQ(s.MCPUIState().View, "VIEWER UNAVAILABLE");
    EXPECT_FALSE(s.MCPStepTicks(1));
    EXPECT_TRUE(setter.asked.empty());
    input.next.Escape = true;
    ASSERT_TRUE(s.Update());
    EXPECT_EQ(setter.asked, (std::vector<int64_t>{sceneHub}));
}

TEST(VersusReplayScene, PlaysARecordingAndLeavesForTheHub) {
    data::Init();
    auto rec = versus::playback_testing::recordFixture(3000, versus::playback_testing::placeNear(900, 420));
    ASSERT_TRUE(rec) << rec.error().Message();
    setterRig setter;
    inputRig input;
    Scene s(&setter, &input);
    s.SetReplayData(rec->Bytes);
    s.OnEnter();
    settle(s);
    ASSERT_NE(s.Viewer()->Playback(), nullptr);
    const uint64_t before = s.Viewer()->Playback()->Tick();
    ASSERT_TRUE(s.Update());
    EXPECT_EQ(s.Viewer()->Playback()->Tick(), before + 1);
    input.next.Escape = true;
    ASSERT_TRUE(s.Update());
    EXPECT_EQ(setter.asked, (std::vector<int64_t>{sceneHub}));
}

// A recording refused by its verification has no playback: the band counts
// from 0 to the summary's total ticks, not to 0.
TEST(VersusReplayScene, ARejectedRecordingsBandEndsAtTheSummarysTicks) {
    data::Init();
    auto rec = versus::playback_testing::recordFixture(3000, versus::playback_testing::placeNear(900, 420));
    ASSERT_TRUE(rec) << rec.error().Message();
    replay::VersusReplay r = rec->Replay;
    r.Digests[2].Digest[0] ^= 1;
    auto bytes = replay::MarshalVersusReplay(r);
    ASSERT_TRUE(bytes) << bytes.error().Message();
    auto parsed = replay::ParseVersusReplay(*bytes);
    ASSERT_TRUE(parsed);
    const uint64_t total = parsed->Summary.Base.TotalTicks;
    ASSERT_GT(total, 0u);
    setterRig setter;
    inputRig input;
    Scene s(&setter, &input);
    s.SetReplayData(*bytes);
    s.OnEnter();
    settle(s);
    ASSERT_EQ(s.Viewer()->Playback(), nullptr);
    ASSERT_TRUE(s.Viewer()->Err().has_value());
    EXPECT_EQ(s.Viewer()->BandTick(), 0u);
    EXPECT_EQ(s.Viewer()->BandEndTick(), total);
    EXPECT_TRUE(s.MCPUIState().Hint.starts_with(Sprintf("TICK 0 / %d,", total))) << s.MCPUIState().Hint;
    // A file that does not parse has no summary: 0.
    Scene junk(&setter, &input);
    junk.SetReplayData({1, 2, 3});
    junk.OnEnter();
    settle(junk);
    EXPECT_EQ(junk.Viewer()->BandEndTick(), 0u);
}

// Entering again while the last recording is still loading neither waits nor
// mixes the two: the new one is shown.
TEST(VersusReplayScene, EnteringAgainDuringALoad) {
    data::Init();
    auto rec = versus::playback_testing::recordFixture(3000, versus::playback_testing::placeNear(900, 420));
    ASSERT_TRUE(rec) << rec.error().Message();
    setterRig setter;
    inputRig input;
    Scene s(&setter, &input);
    s.SetReplayData(rec->Bytes);
    s.OnEnter();
    s.SetReplayData({1, 2, 3});
    s.OnEnter();
    settle(s);
    EXPECT_EQ(s.Viewer()->Playback(), nullptr);
    EXPECT_TRUE(s.Viewer()->Err());
}

TEST(VersusReplayScene, ARefusedRecordingNeverEndsTheProgram) {
    setterRig setter;
    inputRig input;
    Scene s(&setter, &input);
    s.SetReplayData({'H', 'W', 'R', 0, 1, 2});
    s.OnEnter();
    settle(s);
    ASSERT_TRUE(s.Viewer()->Err());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.Update());
    EXPECT_TRUE(setter.asked.empty());
}

// The development server's freeze holds a recording paused from its entry;
// released, it plays, and its UI record follows it to the outcome.
TEST(VersusReplayScene, TheServersFreezeAndUIRecord) {
    data::Init();
    auto rec = versus::playback_testing::recordFixture(300);
    ASSERT_TRUE(rec) << rec.error().Message();
    setterRig setter;
    inputRig input;
    Scene s(&setter, &input);
    s.SetFrozen(true);
    s.SetReplayData(rec->Bytes);
    s.OnEnter();
    EXPECT_EQ(s.MCPUIState().View, "LOADING RECORDING");
    settle(s);
    ASSERT_TRUE(s.Update());
    auto ui = s.MCPUIState();
    EXPECT_EQ(ui.Scene, "versus_replay");
    EXPECT_EQ(ui.View, "REPLAY PAUSED");
    EXPECT_EQ(ui.Hint, "TICK 0 / 300, SPEED 1X");
    ASSERT_EQ(ui.Items.size(), 4u);
    EXPECT_EQ(ui.Items[0].Label, "PLAY [P]");
    EXPECT_DOUBLE_EQ(ui.Items[3].X, 1759.5 / 1920);
    EXPECT_EQ(s.MCPSetFrozen(false), "running");
    input.next.Digit[3] = true;
    for (int i = 0; i < 60 && !s.Viewer()->Terminal(); ++i) ASSERT_TRUE(s.Update());
    ui = s.MCPUIState();
    EXPECT_EQ(ui.View, "REPLAY COMPLETE");
    // The digest read out is the one the recording closed on.
    auto parsed = replay::ParseVersusReplay(rec->Bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(ui.Hint, "TICK 300 / 300, SPEED 8X // MATCH ENDED: The authority ended the recorded session. // DIGEST " +
                           versus::versusDigestHex(parsed->Summary.FinalStateDigest));
    // A finished recording stays paused whatever the server asks.
    EXPECT_EQ(s.MCPSetFrozen(false), "running");
    EXPECT_TRUE(s.Viewer()->Paused());
    // The freeze was for that entry: the next one plays.
    s.SetReplayData(rec->Bytes);
    s.OnEnter();
    settle(s);
    ASSERT_TRUE(s.Update());
    EXPECT_EQ(s.MCPUIState().View, "PLAYING");
}

// The development server's step_ticks steps a held recording by ticks and
// refuses what it cannot step.
TEST(VersusReplayScene, StepTicksStepsTheRecording) {
    data::Init();
    auto rec = versus::playback_testing::recordFixture(300);
    ASSERT_TRUE(rec) << rec.error().Message();
    setterRig setter;
    inputRig input;
    Scene s(&setter, &input);
    s.SetFrozen(true);
    s.SetReplayData(rec->Bytes);
    s.OnEnter();
    auto loading = s.MCPStepTicks(10);
    ASSERT_FALSE(loading);
    EXPECT_EQ(loading.error().Message(), "the recording is still loading");
    settle(s);
    EXPECT_EQ(s.Viewer()->View().mode(), versus::present::versusViewModeSplit) << "it opens side by side";
    auto stepped = s.MCPStepTicks(10);
    ASSERT_TRUE(stepped) << stepped.error().Message();
    EXPECT_EQ(*stepped, "stepped to tick 10 of 300 — state=versus_replay tick=10/300 paused=true finished=false");
    ASSERT_TRUE(s.Update());
    EXPECT_EQ(s.Viewer()->Playback()->Tick(), 10u) << "held between steps";
    EXPECT_FALSE(s.MCPStepTicks(0));
    ASSERT_TRUE(s.MCPStepTicks(1000));
    EXPECT_TRUE(s.Viewer()->Terminal());
}

}  // namespace
}  // namespace hw::versusreplay
