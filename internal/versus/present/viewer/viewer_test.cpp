/*
 * Plays a recorded match through the replay viewer and checks its controls, its loading, its
 * refusal of damaged files and the frames it draws. One recording is made on first use and shared
 * by the tests, and each test builds its own viewers around it. Input goes in through Update as it
 * would from the game loop, while AdvanceCommits moves playback by an exact number of ticks when a
 * test needs a known position. The golden tests draw into off-screen images and compare the pixels
 * with stored frames.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <random>

#include "internal/data/data.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/replay/action.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/uitest_rig.hpp"
#include "internal/versus/action.hpp"
#include "internal/versus/present/playback/fixture.hpp"
#include "internal/versus/present/viewer/viewer.hpp"

namespace hw::versus::present {
namespace {

// The recording is built once, on the first call, and is never deleted, so the reference stays
// valid for every test. Callers must not change it: they pass its bytes on, or copy them first.
const playback_testing::fixtureRecording& recording() {
    static const auto* rec = [] {
        data::Init();
        auto r = playback_testing::recordFixture(20000, playback_testing::placeNear(900, 420));
        EXPECT_TRUE(r);
        return new playback_testing::fixtureRecording(std::move(*r));
    }();
    return *rec;
}

// Key 4 selects the fourth entry of versusReplaySpeeds, 8. The update that carries the key already
// plays at the new speed, so the count starts at 1.
TEST(VersusReplayViewer, PlaysToItsOutcomeAtEightTimes) {
    versusReplayViewer v;
    v.LoadNow(recording().Bytes);
    ASSERT_NE(v.Playback(), nullptr);
    versusReplayInput four;
    four.Digit[3] = true;
    EXPECT_FALSE(v.Update(four));
    EXPECT_EQ(v.Speed(), 8);
    const uint64_t end = v.Playback()->EndTick();
    uint64_t updates = 1;
    // The bound on updates ends the loop even if playback never becomes terminal, and the equality
    // below then fails instead of the test hanging.
    while (!v.Terminal() && updates < end) {
        EXPECT_FALSE(v.Update({}));
        ++updates;
    }
    // The sum rounds up: an end of 20 gives (20 + 7) / 8 = 3 updates, playing 8, 8 and 4 ticks.
    EXPECT_EQ(updates, (end + 7) / 8);  // a last step short of the speed ends without error
    EXPECT_FALSE(v.Err());
    EXPECT_EQ(v.ReplayTick(), end);
    EXPECT_TRUE(v.Paused());
    const versusVerdict o = versusReplayOutcomeText(v.Playback());
    EXPECT_EQ(o.Body, "A core zizidued on the final committed tick.");
    // Pause does nothing once finished; restart plays again from tick 0.
    EXPECT_FALSE(v.ApplyControl(versusReplayPausePlay));
    EXPECT_TRUE(v.Paused());
    versusReplayInput r;
    r.Restart = true;
    v.Update(r);
    EXPECT_FALSE(v.Terminal());
    EXPECT_FALSE(v.Paused());
    // Tick 8 after a single update shows two things: the update that restarts also plays a step,
    // and a restart keeps the chosen speed.
    EXPECT_EQ(v.Playback()->Tick(), 8u);
}

// No recording is loaded here: the speed and exit controls have to work without a playback.
TEST(VersusReplayViewer, SpeedControls) {
    struct Case {
        const char* name;
        double from;
        versusReplayInput in;
        double want;
    };
    versusReplayInput up, down, button, two;
    up.SpeedUp = true, down.SpeedDown = true, two.Digit[1] = true;
    button.PointerPressed = true, button.PointerX = 1446.5, button.PointerY = 1032;  // the speed button's edge
    // Speed 3 is not in versusReplaySpeeds, so the button has no current entry to step on from and
    // the result must be 2. The up and down keys stop at the ends of the table, whereas the button
    // wraps.
    const Case cases[] = {
        {"button at 8x wraps to 1x", 8, button, 1}, {"button off the table goes to 2x", 3, button, 2},
        {"speed_up stays at 8x", 8, up, 8},          {"speed_down stays at 1x", 1, down, 1},
        {"key 2", 8, two, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        versusReplayViewer v;
        v.SetSpeed(c.from);
        EXPECT_FALSE(v.Update(c.in));
        EXPECT_EQ(v.Speed(), c.want);
    }
    versusReplayViewer v;
    versusReplayInput gap;
    // The first button spans 1290 to 1440.5 and the second starts at 1446.5, so 1443 belongs to
    // neither and the speed must stay at its default of 1.
    gap.PointerPressed = true, gap.PointerX = 1443, gap.PointerY = 1040;  // in the 6-pixel gap
    v.Update(gap);
    EXPECT_EQ(v.Speed(), 1);
    versusReplayInput touchExit;
    // The point lies in the exit button, which covers x 1759.5 to 1910 and y 1032 to 1070. The
    // touch is listed as both started and active, as for a finger that has just come down.
    touchExit.TouchesStarted = {{4, 1800, 1050}};
    touchExit.TouchesActive = touchExit.TouchesStarted;
    EXPECT_TRUE(v.Update(touchExit));
    versusReplayInput esc;
    esc.Escape = true;
    EXPECT_TRUE(v.Update(esc));
}

// Frozen by the development tools: it enters paused, and each development
// step still advances one commit.
TEST(VersusReplayViewer, FrozenEntryStepsOnRequest) {
    versusReplayViewer v;
    v.Begin(recording().Bytes, true);
    // At most 6000 waits of 10 ms, about a minute, so a load that never ends fails the test rather
    // than blocking it. Update has to be called in the loop because it is what collects the
    // worker's result.
    for (int i = 0; i < 6000 && v.Loading(); ++i) {
        v.Update({});
        if (v.Loading()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(v.Playback(), nullptr);
    EXPECT_TRUE(v.Paused());
    EXPECT_EQ(v.View().mode(), versusViewModeSplit) << "a recording opens side by side";
    // An ordinary update must leave a paused viewer at tick 0, while AdvanceCommits below moves it
    // despite the pause.
    v.Update({});
    EXPECT_EQ(v.Playback()->Tick(), 0u);
    v.AdvanceCommits(1);
    EXPECT_EQ(v.Playback()->Tick(), 1u);
}

// The hub's replay browser reads a recording with the generic parser and
// hands on any whose game mode is not 7: a versus recording passes.
TEST(VersusReplayViewer, TheReplayBrowserHandsARecordingOn) {
    auto generic = replay::ParseReplay(recording().Bytes);
    ASSERT_TRUE(generic) << generic.error().Message();
    EXPECT_EQ(generic->Header.GameMode, 16);
    EXPECT_EQ(generic->Header.ReplayKind, "versus-lockstep");
}

// Each button is 150.5 wide with a gap of 6, so the left edges are 156.5 apart. The last one ends
// at 1759.5 + 150.5 = 1910, and the bottom edge is 1032 + 38 = 1070, which leaves 10 pixels to
// both screen edges. A screen of zero width gives empty rectangles.
TEST(VersusReplayViewer, ControlRectangles) {
    const auto r = versusReplayControlRects(1920, 1080);
    const double xs[] = {1290, 1446.5, 1603, 1759.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(r[size_t(i)].X, xs[i]);
        EXPECT_DOUBLE_EQ(r[size_t(i)].Y, 1032);
        EXPECT_DOUBLE_EQ(r[size_t(i)].W, 150.5);
        EXPECT_DOUBLE_EQ(r[size_t(i)].H, 38);
    }
    EXPECT_EQ(versusReplayControlRects(0, 1080)[0], ArenaViewportRect{});
}

TEST(VersusReplayViewer, OutcomeNames) {
    versusReplayViewer v;
    v.LoadNow(recording().Bytes);
    ASSERT_NE(v.Playback(), nullptr);
    // Seat 0 is "Ada", seat 1 has no name.
    const auto rec = *v.Playback()->Recording();
    EXPECT_EQ(rec.Header.Match.Seats[1].PlayerName, "");
    const versusVerdict o = versusReplayOutcomeText(v.Playback());
    // Only the branch matching the recording's outcome runs. Outcome 1 names seat 0 in capitals;
    // outcome 2 falls back to the seat number because that seat's name is empty.
    if (rec.Summary.Outcome == 1) { EXPECT_EQ(o.Title, "ADA WINS"); }
    if (rec.Summary.Outcome == 2) { EXPECT_EQ(o.Title, "SEAT 1 WINS"); }
    if (rec.Summary.Outcome == 3) { EXPECT_EQ(o.Title, "DRAW"); }
    EXPECT_EQ(versusReplayOutcomeText(nullptr).Title, "REPLAY COMPLETE");
}

// Every file the mutator damages is refused with a message; the viewer keeps
// running (its update answers, restart and pause do nothing) and never throws.
TEST(VersusReplayViewer, EveryMutatedFileIsRefused) {
    // The random suffix keeps test runs at the same time from sharing a directory.
    const auto dir = std::filesystem::temp_directory_path() / ("hw_vs_mutants_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        // The enclosing block closes the stream, which flushes the file before the mutator reads
        // it.
        std::ofstream f(dir / "base.hwr", std::ios::binary);
        f.write(reinterpret_cast<const char*>(recording().Bytes.data()), std::streamsize(recording().Bytes.size()));
    }
    const std::string cmd = "python3 " HW_MUTATOR " " + (dir / "base.hwr").string() + " " + (dir / "out").string() +
                            " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "out")) {
        SCOPED_TRACE(e.path().filename().string());
        std::ifstream f(e.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        versusReplayViewer v;
        v.LoadNow(bytes);
        EXPECT_EQ(v.Playback(), nullptr);
        ASSERT_TRUE(v.Err());
        EXPECT_FALSE(v.Err()->Message().empty());
        versusReplayInput in;
        // Restart and pause are pressed together to show that neither clears the error.
        in.Restart = in.Pause = true;
        EXPECT_FALSE(v.Update(in));
        EXPECT_TRUE(v.Err());
        ++files;
    }
    // Without this check an empty output directory would pass, since the loop would have tested
    // nothing.
    EXPECT_GT(files, 0);
    std::filesystem::remove_all(dir);
}

TEST(VersusReplayViewer, LoadsOnAWorker) {
    versusReplayViewer v;
    v.Begin(recording().Bytes);
    // This holds even when the worker is already done: Loading stays true until an update takes
    // the result out of the future.
    EXPECT_TRUE(v.Loading());
    // A bounded poll: the worker finishes the verification.
    for (int i = 0; i < 6000 && v.Loading(); ++i) {
        v.Update({});
        if (v.Loading()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(v.Loading());
    ASSERT_NE(v.Playback(), nullptr);
}

class VersusReplayGolden : public ui::testing::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        // A skip in the base class returns only from its own SetUp, so it has to be checked again
        // before any image is made.
        if (IsSkipped()) return;
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
        scene = drovik::NewImage(1920, 1080);
        layer = drovik::NewImage(1920, 1080);
        finalImg = drovik::NewImage(1920, 1080);
        ui::PrepareCrispUIResources(layer.get());
    }
    void expectFrame(const versusReplayViewer& v, const std::string& name) {
        versusReplayDrawFrame f;
        f.Metrics = versusPresentationMetricsFor({});
        f.PIPHint = "DRAG / TAP: SPLIT // V: FOCUS // H: HIDE";
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0202, 0x0505, 0x0c0c, 0xffff},
                                             [&] { v.Draw(scene.get(), f); });
        }));
        auto px = drovik::testgl::pixels(finalImg.get());
        // Sets each pixel's fourth byte, its alpha, to opaque, so that the comparison depends on
        // colour alone.
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, px, 1920, 1080,
                                            {rendertesting::golden::Count::Channels, 200});
    }
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
};

// The first four frames come from one viewer carried from state to state, so their order matters:
// moving or removing a step changes the later pictures.
TEST_F(VersusReplayGolden, States) {
    versusReplayViewer pip;
    pip.LoadNow(recording().Bytes);
    // It opens split: held, to the window, stepped, and playing again.
    versusReplayInput toWindow;
    // Pausing in the same update as the view change lets the 2400 commits be stepped exactly.
    // Playback is then resumed, so the frame shows the playing state.
    toWindow.ToggleSplit = toWindow.Pause = true;
    pip.Update(toWindow);
    pip.AdvanceCommits(2400);
    (void)pip.ApplyControl(versusReplayPausePlay);
    expectFrame(pip, "replay_pip");

    versusReplayInput split;
    split.ToggleSplit = true;
    pip.Update(split);
    expectFrame(pip, "replay_split");

    versusReplayInput pause;
    pause.Pause = true;
    pip.Update(pause);
    expectFrame(pip, "replay_paused");

    while (!pip.Terminal()) pip.AdvanceCommits(8);
    expectFrame(pip, "replay_finished");

    versusReplayViewer rejected;
    auto bytes = recording().Bytes;
    // Half a file cannot pass loading, which gives the frame for a refused recording.
    bytes.resize(bytes.size() / 2);
    rejected.LoadNow(bytes);
    expectFrame(rejected, "replay_rejected");
}

}  // namespace
}  // namespace hw::versus::present
