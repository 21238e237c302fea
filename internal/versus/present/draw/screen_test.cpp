/*
 * Checks the texts, colours and button states that the versus screen and its arena panes derive
 * from match state, without drawing a frame. The pane, tower control and enemy cases fill plain
 * structs by hand, while the undo case steps a real engine, because the last placement is read
 * from its simulation. The tower control tests load the tower data first, since prices come from
 * there. Within a test the struct is often changed step by step, so an expectation depends on the
 * assignments above it.
 */
#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/replay/action.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versus/lockstep/lockstep_testing.hpp"
#include "internal/versus/present/draw/screen.hpp"

namespace hw::versus::present {
namespace {

// The same result reads differently from each seat: result 2 is a victory for seat 1 and a defeat
// for seat 0. Reason 3 replaces the body of a defeat but keeps its title, while reason 4 replaces
// the title as well, even for the seat that result 1 names as winner.
TEST(VersusScreen, TerminalTexts) {
    struct Case {
        uint8_t result, seat, reason;
        const char *title, *body;
    };
    const Case cases[] = {
        {1, 0, 1, "VICTORY", "The opposing core zizidued first."},
        {2, 1, 1, "VICTORY", "The opposing core zizidued first."},
        {3, 0, 1, "DRAW", "Both grids resolved on the same committed tick."},
        {2, 0, 1, "DEFEAT", "Your core zizidued first."},
        {2, 0, 3, "DEFEAT", "The disconnected seat exceeded the 30-second recovery window."},
        {1, 0, 4, "MATCH ENDED", "The listen host ended the session."},
    };
    for (const Case& c : cases) {
        const auto v = versusTerminalText(c.result, c.seat, c.reason);
        EXPECT_EQ(v.Title, c.title);
        EXPECT_EQ(v.Body, c.body);
    }
    EXPECT_EQ(versusFreezeReasonText(4), "STATE DIGEST MISMATCH // REPAIRING");
    EXPECT_EQ(versusFreezeReasonText(9), "WAITING FOR PEER");
    EXPECT_EQ(versusTargetFilterName(3), "AIR ONLY");
    EXPECT_EQ(versusTargetFilterName(-1), "ALL");
}

// The tower controls of a selected tower: upgrade priced by level, undo for
// 300 ticks after placement, nothing for a tower that is gone.
TEST(VersusScreen, TowerControls) {
    data::Init();
    VersusArenaView v;
    v.Foundation.Resources.Currency = 1000;
    // The last value is the level, so tower 7 can still be upgraded and tower 8, at level 3,
    // cannot. Id 9 is left out on purpose to stand for a selection that outlived its tower.
    v.Towers = {{7, "pulse", 0, 0, 1}, {8, "pulse", 0, 0, 3}};
    const auto* def = data::GetTower("pulse");
    ASSERT_NE(def, nullptr);
    auto c = versusTowerControls(nullptr, 0, 7, v);
    // The price is looked up with the tower's current level as index, so a level 1 tower reads
    // entry 1. The currency of 1000 set above has to cover it for the button to be enabled.
    EXPECT_EQ(c.Labels[0], "UPGRADE $" + std::to_string(def->UpgradeCost[1]));
    EXPECT_TRUE(c.Enabled[0] && c.Enabled[1] && c.Enabled[2] && c.Enabled[3]);
    EXPECT_EQ(c.Labels[3], "FILTER ALL");
    EXPECT_FALSE(c.Enabled[4]);  // no engine: no last placement
    c = versusTowerControls(nullptr, 0, 8, v);
    EXPECT_EQ(c.Labels[0], "UPGRADE");  // level 3 keeps its plain label
    EXPECT_FALSE(c.Enabled[0]);
    c = versusTowerControls(nullptr, 0, 9, v);  // sold
    for (bool e : c.Enabled) EXPECT_FALSE(e);
}

// UNDO stays on for 300 ticks after the placement and goes off at 301.
TEST(VersusScreen, UndoWindow) {
    data::Init();
    VersusEngine e = lockstep_testing::engineAt(0);
    // The pointer is taken before the steps and read after them, so it has to refer to the
    // engine's own simulation, and the engine must outlive it.
    const VersusSimulation* sim = e.Simulation(0);
    int x = 340, y = 110;
    // Tries spots 45 apart to the right of x 340 until one is allowed. The check takes positions
    // times 256, so 340 goes in as 87040, while the command below carries the plain coordinates.
    for (; !sim->validPlacement(int64_t(x) * 256, int64_t(y) * 256, 28); x += 45) {}
    arena::ArenaCommand c{1, 1, 0, 1, 0, {}};
    c.Action.Type = replay::ActionPlace;
    c.Action.TowerDefID = "pulse";
    c.Action.PosX = x, c.Action.PosY = y;
    ASSERT_TRUE(e.Step({1, {c}}));
    ASSERT_NE(sim->LastPlacedTower, 0u);
    // The tower was placed at tick 1, so the empty steps up to tick 301 leave it exactly 300 ticks
    // old. Ticks are fed one by one without a gap.
    for (uint64_t t = 2; t <= 301; ++t) ASSERT_TRUE(e.Step({t, {}}));
    // The selected tower is 0 here, which shows that UNDO depends on the seat's last placement and
    // not on the selection.
    EXPECT_TRUE(versusTowerControls(&e, 0, 0, e.Views()[0]).Enabled[4]);  // 300 ticks after
    ASSERT_TRUE(e.Step({302, {}}));
    EXPECT_FALSE(versusTowerControls(&e, 0, 0, e.Views()[0]).Enabled[4]);  // 301 ticks after
    EXPECT_FALSE(versusTowerControls(&e, 1, 0, e.Views()[1]).Enabled[4]);  // the other seat placed nothing
}

TEST(VersusPane, PhaseAndStatusTexts) {
    VersusArenaView v;
    v.Foundation.Tick = 1000;
    v.NextWaveTick = 1000;
    EXPECT_EQ(versusArenaPhaseText(v), "READY");
    // Seconds are rounded up at 60 ticks each: 61 ticks left read as 2s and 60 as 1s, so the count
    // does not reach 0 while time remains.
    v.NextWaveTick = 1061;
    EXPECT_EQ(versusArenaPhaseText(v), "BUILD 2s");
    v.NextWaveTick = 1060;
    EXPECT_EQ(versusArenaPhaseText(v), "BUILD 1s");
    v.WaveNumber = 3, v.WaveActive = true;
    EXPECT_EQ(versusArenaPhaseText(v), "WAVE 3");
    v.WaveActive = false, v.NextWaveTick = 0;
    EXPECT_EQ(versusArenaPhaseText(v), "WAVE 3 CLEAR");
    // A fallen core outranks the wave state: wave 3 is still set and cleared, yet the phase no
    // longer mentions it.
    v.Foundation.Terminal = 1;
    EXPECT_EQ(versusArenaPhaseText(v), "CORE ZIZIDUED");
    v.Foundation.Resources = {450, 20};
    EXPECT_EQ(versusArenaStatusText(true, v), "CORE 20  |  $450  |  CORE ZIZIDUED  |  E0");
    EXPECT_EQ(versusArenaStatusText(false, v), "CREDITS 450  |  CORE 20  |  CORE ZIZIDUED  |  HOSTILES 0  |  TOWERS 0");
    // A fallen core is critical even when its ratio is high; above the start the bar is full.
    EXPECT_EQ(versusCoreColor(versusCoreRatio(20), true), versuspalette::critical);
    EXPECT_EQ(versusCoreRatio(40), 1);
    // The limit of 0.6 belongs to the warning colour; healthy starts just above it.
    EXPECT_EQ(versusCoreColor(0.6, false), versuspalette::warning);
    EXPECT_EQ(versusCoreColor(0.61, false), versuspalette::healthy);
    // Dimming pulls the colour channels inward, red from 0 up to 63 and green from 255 down to
    // 211, and leaves the alpha of 200 alone.
    EXPECT_EQ(dimVersusReadOnlyColor({0, 255, 100, 200}), (shapes::RGBA{63, 211, 126, 200}));
}

TEST(VersusPane, EnemyPositionsFollowTheRoute) {
    const auto level = GetVersusLevel(VersusLevelID);
    ASSERT_TRUE(level);
    const auto& pts = level->Paths[0].Points;
    VersusEnemyState e;
    // A distance before the start is held at the first point and still counts as found. The enemy
    // keeps its default path index, which has to mean the level's first path.
    e.DistanceQ8 = -5;
    auto p = versusEnemyWorldPosition(e);
    EXPECT_TRUE(p.Found);
    EXPECT_EQ(p.X, pts.front().X);
    e.DistanceQ8 = int64_t(1) << 40;  // past the end
    p = versusEnemyWorldPosition(e);
    EXPECT_EQ(p.X, pts.back().X);
    EXPECT_EQ(p.Y, pts.back().Y);
    // A path the level does not have is reported through Found instead of being clamped like the
    // distance.
    e.PathIndex = 200;
    EXPECT_FALSE(versusEnemyWorldPosition(e).Found);
}

}  // namespace
}  // namespace hw::versus::present
