#include "internal/scenes/versusbot/scene.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <future>

#include "internal/data/data.hpp"
#include "internal/devserver/bridge/bridge.hpp"
#include "internal/devserver/bridge/still_engine.hpp"
#include "internal/replay/versus.hpp"
#include "internal/versus/present/playback/playback.hpp"

namespace hw::versusbot {
namespace {

namespace present = versus::present;

struct setterRig : SceneSetter {
    std::vector<int64_t> asked;
    void SetScene(int64_t id) override { asked.push_back(id); }
};
struct inputRig : InputSource {
    Input next;
    Input Read() override { return std::exchange(next, {}); }
    DrawFrame Frame() override { return {}; }
};

struct careerRig final : versus::live::VersusDurableResultWriter, versus::live::VersusCareerProgressReader {
    int writes = 0;
    std::pair<save::VersusResultApplication, Result<void>> ApplyVersusMatchResultDurable(
        const save::VersusMatchResult&) override {
        ++writes;
        return {save::VersusResultApplication{}, Ok()};
    }
    save::VersusCareerProgress GetVersusCareerProgress() const override { return {}; }
};

class VersusBotScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }

    void SetUp() override {
        Services s;
        s.saveReplay = [this](int64_t level, std::vector<uint8_t> bytes, int64_t) {
            levels.push_back(level);
            files.push_back(std::move(bytes));
        };
        s.career.Present = true;
        s.career.Writer = &career;
        s.career.Reader = &career;
        s.career.InlineWrites = true;  // counted per update
        s.playerID = "p-local";
        s.playerName = "Ada";
        s.gameVersion = "test";
        scene.SetServices(std::move(s));
        scene.SetMatch(2, 0x5eed0042);
        scene.OnEnter();
        ASSERT_NE(scene.Match(), nullptr) << (scene.Err() ? scene.Err()->Message() : "");
    }

    void update(int n = 1) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(scene.Update());
    }
    uint64_t tick() const { return scene.Match()->Engine().Match()->Tick(); }
    versus::VersusArenaView local() const { return scene.Match()->Engine().Views()[0]; }

    // The screen point of an arena point in the local pane, as the scene lays it out.
    static std::pair<double, double> onScreen(double wx, double wy) {
        const auto l = present::NewVersusPresentationLayoutWithMetrics(present::versusPresentationMetricsFor({}), 0, 0);
        const auto t = arena::NewArenaViewportTransform(l.Value.Local.Viewport);
        return {wx * t.Transform.Scale + t.Transform.OffsetX, wy * t.Transform.Scale + t.Transform.OffsetY};
    }
    // The open spot of the local arena nearest a point, in arena units.
    static std::pair<double, double> openSpot(double x = 1100, double y = 560) {
        auto sim = versus::NewVersusSimulation(versus::DefaultVersusRules());
        std::pair<double, double> best{-1, -1};
        double dist = 1e18;
        for (int px = 340; px < 1860; px += 45)
            for (int py = 110; py < 1020; py += 45) {
                const double d = std::hypot(px - x, py - y);
                if (d < dist && sim->validPlacement(int64_t(px) * 256, int64_t(py) * 256, 28)) dist = d, best = {px, py};
            }
        return best;
    }
    void press(double x, double y) {
        input.next.PointerPressed = true, input.next.PointerX = x, input.next.PointerY = y;
        update();
    }

    setterRig setter;
    inputRig input;
    careerRig career;
    // Before the scene: its destructor still hands over the match's recording.
    std::vector<std::vector<uint8_t>> files;
    std::vector<int64_t> levels;
    Scene scene{&setter, &input};
};

// A roster key and a press on open ground place that tower in the player's
// own arena; a press on it selects it; U upgrades and S sells it.
TEST_F(VersusBotScene, ThePlayersInputBecomesTheEnginesActions) {
    const auto [wx, wy] = openSpot();
    ASSERT_GE(wx, 0);
    const auto [sx, sy] = onScreen(wx, wy);
    update(5);
    input.next.Digit[0] = true;
    update();
    const auto& rules = scene.Match()->Engine().Match()->Config().Rules;
    EXPECT_EQ(scene.SelectedDef(), rules.CoreSet[0]);
    press(sx, sy);
    update(10);  // the input delay
    ASSERT_EQ(local().Towers.size(), 1u);
    const versus::VersusTowerState placed = local().Towers[0];
    EXPECT_EQ(placed.DefID, rules.CoreSet[0]);
    EXPECT_NEAR(placed.XQ8 / 256.0, wx, 1);
    EXPECT_NEAR(placed.YQ8 / 256.0, wy, 1);

    press(sx + 3, sy - 3);
    EXPECT_EQ(scene.SelectedTower(), placed.ID);
    // Enough money for the upgrade comes with the waves; the bounded wait is in ticks.
    for (int i = 0; i < 6000 && local().Towers[0].Level == placed.Level; ++i) {
        input.next.Upgrade = (i % 60) == 0;
        update();
    }
    EXPECT_GT(local().Towers[0].Level, placed.Level);
    input.next.Sell = true;
    update(10);
    EXPECT_TRUE(local().Towers.empty());
    EXPECT_EQ(scene.SelectedTower(), 0u);
}

// Escape opens the menu and the match plays on under it; a press on the
// arena under the menu places nothing; RETURN TO MATCH by a press closes it;
// P opens it again and LEAVE MATCH by Enter goes to the hub, the match left
// recorded once with the host's ending and no career result.
// At 150 % the menu's rows widen and deepen with their labels, their gap with
// them, still centred on the screen.
TEST(VersusBotMenu, ItsRowsGrowWithTheUIScale) {
    const auto at100 = matchMenuRows(1920, 1080, 1), at150 = matchMenuRows(1920, 1080, 1.5);
    EXPECT_EQ(at100[0], (versus::present::ArenaViewportRect{780, 494, 360, 50}));
    EXPECT_EQ(at150[0], (versus::present::ArenaViewportRect{690, 540 - 31.5 - 37.5, 540, 75}));
    EXPECT_EQ(at150[1].Y - at150[0].Y, 1.5 * (at100[1].Y - at100[0].Y));
    EXPECT_EQ(matchMenuRows(520, 400, 1.5)[0].W, 520 - 64) << "a narrow screen keeps its margins";
}

TEST_F(VersusBotScene, TheMatchMenuTakesThePointerAndLeaving) {
    const auto [wx, wy] = openSpot(700, 800);  // under the menu's dimmed screen, off its rows
    const auto [sx, sy] = onScreen(wx, wy);
    input.next.Digit[0] = true;
    update();
    input.next.Escape = true;
    update();
    ASSERT_TRUE(scene.MenuOpen());
    const uint64_t opened = tick();
    press(sx, sy);
    update(30);
    EXPECT_GE(tick(), opened + 30);
    EXPECT_TRUE(local().Towers.empty());
    ASSERT_TRUE(scene.MenuOpen());
    const auto rows = matchMenuRows(1920, 1080, 1);
    press(rows[0].X + rows[0].W / 2, rows[0].Y + rows[0].H / 2);
    EXPECT_FALSE(scene.MenuOpen());
    EXPECT_TRUE(setter.asked.empty());

    input.next.Pause = true;
    update();
    ASSERT_TRUE(scene.MenuOpen());
    input.next.Down = true;
    update();
    input.next.Confirm = true;
    update();
    EXPECT_EQ(setter.asked, (std::vector<int64_t>{sceneHub}));
    scene.OnExit();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(levels[0], versus::versusReplayLevel);
    auto r = replay::ParseVersusReplay(files[0]);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(r->Summary.EndReason, 4);
    EXPECT_EQ(career.writes, 0);
}

// Played to its end: the verdict is shown, the career result is written once
// however long the end screen stays, the replay is saved once and replays to
// the same result and digest; Enter leaves for the hub.
TEST_F(VersusBotScene, PlayedToTheEndTheResultIsStoredOnceAndTheReplayMatches) {
    const uint64_t cap = versus::DefaultVersusRules().MatchCapTicks;
    for (uint64_t i = 0; i <= cap && !scene.Match()->Over(); ++i) ASSERT_TRUE(scene.Update());
    ASSERT_TRUE(scene.Match()->Over());
    update(120);
    EXPECT_EQ(career.writes, 1);
    EXPECT_TRUE(scene.Career().persisted);
    const auto st = scene.MCPUIState();
    EXPECT_EQ(st.View, "MATCH OVER");
    const auto rt = scene.Match()->Runtime().result;
    ASSERT_EQ(files.size(), 1u);
    auto playback = versus::LoadVersusReplayPlayback(files[0]);
    ASSERT_TRUE(playback) << playback.error().Message();
    while (!(*playback)->Finished()) ASSERT_TRUE((*playback)->Advance());
    EXPECT_EQ((*playback)->Summary().Outcome, rt);
    EXPECT_EQ((*playback)->Engine()->GetDigest().value(), scene.Match()->Engine().GetDigest().value());
    EXPECT_NE(st.Hint.find("DIGEST " + versus::versusDigestHex(scene.Match()->Engine().GetDigest().value())),
              std::string::npos);
    input.next.Confirm = true;
    update();
    EXPECT_EQ(setter.asked, (std::vector<int64_t>{sceneHub}));
    scene.OnExit();
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(career.writes, 1);
}

// The development server's step_ticks reaches this scene as it reaches
// gameplay: it holds the match and steps both arenas by exactly the ticks
// asked; held, the game's own updates step nothing, a placement waits for
// the next stepped tick, and a decided match stores its career result only
// once the time mode runs again.
TEST_F(VersusBotScene, TheDevServersStepTicksHoldsAndStepsTheMatch) {
    using namespace std::chrono_literals;
    const auto dir = std::filesystem::temp_directory_path() / ("hw_versusbot_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    game::Game g(devbridge::stillGameOptions((dir / "save").string()));
    devbridge::MCPBridge bridge(g, nullptr);
    g.SetAgentBridge(&bridge);
    g.RegisterScene(game::SceneVersusBot, &scene);
    for (int i = 0; i < 4; ++i) g.Draw(nullptr);  // the start-up gate
    scene.SetMatch(2, 0x5eed0043);
    g.SetScene(game::SceneVersusBot);
    for (int i = 0; i < 20 && g.QueuedScene(); ++i) ASSERT_TRUE(g.Update());
    ASSERT_EQ(g.CurrentSceneID(), game::SceneVersusBot);
    ASSERT_NE(scene.Match(), nullptr);
    const auto call = [&](auto op) {
        auto fut = std::async(std::launch::async, op);
        for (int i = 0; i < 200000 && fut.wait_for(1ms) != std::future_status::ready; ++i) bridge.Pump();
        auto r = fut.get();
        return r ? *r : "ERR " + r.error().Message();
    };
    const auto bg = devbridge::Context::Background();

    EXPECT_EQ(call([&] { return bridge.StepTicks(bg, 0); }), "ERR ticks must be >= 1");
    const uint64_t t0 = tick();
    const std::string stepped = call([&] { return bridge.StepTicks(bg, 120); });
    EXPECT_EQ(stepped.rfind("advanced 120 ticks", 0), 0u) << stepped;
    EXPECT_EQ(tick(), t0 + 120);
    EXPECT_TRUE(scene.Held());
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(g.Update());
    EXPECT_EQ(tick(), t0 + 120) << "held, the game's updates step nothing";

    const auto [wx, wy] = openSpot();
    const auto [sx, sy] = onScreen(wx, wy);
    input.next.Digit[0] = true;
    ASSERT_TRUE(g.Update());
    input.next.PointerPressed = true, input.next.PointerX = sx, input.next.PointerY = sy;
    ASSERT_TRUE(g.Update());
    EXPECT_TRUE(local().Towers.empty());
    call([&] { return bridge.StepTicks(bg, 10); });  // the input delay
    EXPECT_EQ(local().Towers.size(), 1u) << "the placement taken while held lands on the next ticks";

    std::string last;
    for (int i = 0; i < 40 && !scene.Match()->Over(); ++i) last = call([&] { return bridge.StepTicks(bg, 10800); });
    ASSERT_TRUE(scene.Match()->Over()) << last;
    EXPECT_NE(last.find("the match ended"), std::string::npos) << last;
    EXPECT_EQ(call([&] { return bridge.StepTicks(bg, 1); }).rfind("ERR the training match is over", 0), 0u);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(g.Update());
    EXPECT_EQ(career.writes, 0) << "no career write while the tools hold the match";
    EXPECT_EQ(call([&] { return bridge.SetTimeMode(bg, false); }), "running");
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(g.Update());
    EXPECT_EQ(career.writes, 1);
    bridge.Close();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hw::versusbot
