/*
 * Runs the agent's operations against a headless encounter in the same process and checks both
 * their answers and the scene state they leave behind. Many cases share a fixture that enters
 * level 1 and then set up the rare situation by hand through SceneDoor, so an answer is compared
 * with what the world really holds. Time moves when a test steps the agent or calls the scene's
 * Update, which makes exact tick counts possible. Loading a level takes two stages: a prepare,
 * load, arm or launch call stores the pending entry, and the OnEnter after it applies that entry.
 * Objects lent to the scene are often locals, so tests take them off again before they go out of
 * scope.
 */
#include <gtest/gtest.h>

#include "internal/coop/rules.hpp"

#include "internal/data/synergies.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/testing/log_capture.hpp"
#include "internal/core/testing/special_files.hpp"
#include "internal/data/challenges.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/maze/maps.hpp"
#include "internal/game/layout.hpp"
#include "internal/replay/format.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/scenes/gameplay/agent/agent.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"
#include "internal/scenes/gameplay/debug_projectiles.hpp"
#include "internal/scenes/gameplay/endless_save.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/rogue/rig_test.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"

namespace hw::gameplay::agent {
namespace {

using json = nlohmann::ordered_json;

// Level 1 entered for the hero the headless profile names.
struct agentFixture : ::testing::Test {
    // Declared before the agent on purpose. Members are built in order and destroyed in reverse,
    // and Agent's constructor writes its own address into the scene's worker and replay-scenario
    // hooks while its destructor reaches back into the scene to clear them. The scene therefore
    // has to exist first and go last.
    headlessEncounter enc;
    Agent a{enc.scene};
    void SetUp() override {
        // Hero and briefing skip are set before the entry, because the entry builds the run from
        // them: PlacementRules below finds hero_overture as the one available tower of this level.
        enc.saves.selectedHero = "hero_overture";
        SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
        // Level 1 with seed 42; StateReport reads the same 42 back from the report's seed key.
        enc.enterCampaign(1, 42, 1, 1);
    }
    World& world() { return SceneDoor::world(enc.scene); }
    // Parsed into the ordered JSON type, so the keys keep the order they were written in and a
    // test may ask for the first one. Enemies are left out by the false.
    json state() { return json::parse(a.MCPStateJSON(false, 50)); }
};

// The halves decide this test. 0.005 × 100 is 0.5 and must give 1, -0.005 gives -0.5 and must give
// -1; rounding halves to even would return 0 for both, and rounding them upward would return 0 for
// the negative one. 12.344 becomes 1234.4, which is below the half and stays 1234.
TEST(DigestRound, HalvesAwayFromZero) {
    EXPECT_EQ(digestRound(0.005), 1);
    EXPECT_EQ(digestRound(-0.005), -1);
    EXPECT_EQ(digestRound(12.344), 1234);
    EXPECT_EQ(digestRound(0), 0);
}

// With no tower and no enemy the rows shrink to the scene line and the totals line. The digest is
// compared with a SHA-256 over exactly these bytes, newlines included, so a change to the row
// text, however small, also changes the digest that two runs are compared by.
TEST_F(agentFixture, EmptyFieldRendersSceneAndTotalsLines) {
    std::string rows = a.MCPStateDigestRows();
    EXPECT_EQ(rows, Sprintf("t0 c%d l%d s0 w0 st0 e0 p0 tw0;\nE0:0;\n", world().currency, world().lives));
    EXPECT_EQ(a.MCPStateDigest(), replay::SHA256Hex({reinterpret_cast<const uint8_t*>(rows.data()), rows.size()}));
}

TEST_F(agentFixture, TowerOrderDoesNotChangeTheDigest) {
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;  // any type, the roster aside
    world().currency = 100000;
    // The second placement call sits in the failure message, which gtest evaluates only when the
    // assertion fails. A passing run places the hero once, and it gets id 1.
    ASSERT_TRUE(a.MCPPlaceTower("hero_overture", 670, 400)) << a.MCPPlaceTower("hero_overture", 670, 400).error().Message();
    ASSERT_TRUE(a.MCPPlaceTower("pulse", 420, 440));
    std::string before = a.MCPStateDigest();
    // Only the two pointers trade places; the towers themselves stay as they were. An equal digest
    // therefore shows that the rows do not follow the order of the tower vector, which may differ
    // between two runs that are otherwise the same.
    std::swap(world().towers[0], world().towers[1]);
    EXPECT_EQ(a.MCPStateDigest(), before);
    // Positions appear in the row through digestRound: 670 becomes 67000 and 400 becomes 40000, so
    // a shift of less than half a hundredth does not reach the digest.
    EXPECT_NE(a.MCPStateDigestRows().find("T1:hero_overture:67000:40000:"), std::string::npos);
}

// The agent's upgrade is the player's: the Perpetual Engine learns its price and owner.
TEST_F(agentFixture, UpgradeKeepsThePlayersRecords) {
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;
    world().currency = 100000;
    ASSERT_TRUE(a.MCPPlaceTower("pulse", 420, 440));
    // A new tower is appended to the vector, so back() is the one just placed. The pointer is kept
    // across the upgrade, which changes the tower in place.
    Tower* t = world().towers.back();
    const int64_t before = world().currency, upgrades = world().match.upgradeCount;
    ASSERT_TRUE(a.MCPUpgradeTower(t->ID));
    // The price is measured as the drop in currency, not worked out from the tower's definition.
    // Comparing it with the Perpetual Engine's record shows that the sum charged and the sum
    // remembered are one number; a price recorded before a discount, for example, would differ
    // here.
    const int64_t price = before - world().currency;
    EXPECT_GT(price, 0);
    EXPECT_EQ(t->Level, 1);
    EXPECT_EQ(world().match.upgradeCount, upgrades + 1);
    EXPECT_EQ(world().towerSide.synergy.complex.PerpetualEngineLastUpgrade, price);
}

// The agent's upgrade shows the player's ring: twice the size, lightened by 60.
TEST_F(agentFixture, UpgradeSpawnsTheUpgradeRing) {
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;
    world().currency = 100000;
    ASSERT_TRUE(a.MCPPlaceTower("pulse", 420, 440));
    const Tower* t = world().towers.back();
    const data::TowerDef& d = *t->Def;
    // Lets the scene take its combat visuals first, then picks the live rings out of the
    // presentation's marks. Radius is compared with == on doubles, which needs both sides to come
    // from the same product, 2 * Size; rings of another size are passed over.
    auto rings = [&] {
        enc.scene.takeCombatVisuals();
        std::vector<splashRing> out;
        for (const splashRing& r : SceneDoor::presentation(enc.scene).marks.rings)
            if (r.Timer > 0 && r.Radius == 2 * d.Size) out.push_back(r);
        return out;
    };
    // Placing the tower has left no ring of this size, so the single ring found after the upgrade
    // can only be the upgrade's own.
    ASSERT_TRUE(rings().empty());
    ASSERT_TRUE(a.MCPUpgradeTower(t->ID));
    const auto got = rings();
    ASSERT_EQ(got.size(), 1u);
    // The sum is made in int and capped before it is narrowed: 100 becomes 160, and 230 would be
    // 290 and stops at 255. Added directly in uint8_t, 290 would wrap to 34 and darken the
    // channel. Alpha is taken over unchanged.
    auto up = [](uint8_t v) { return uint8_t(std::min(255, int(v) + 60)); };
    EXPECT_EQ(got[0].Color, (data::Color{up(d.Color.R), up(d.Color.G), up(d.Color.B), d.Color.A}));
    EXPECT_EQ(got[0].X, t->Pos.X);
}

// The placement check is the active seat's: in co-op a point only the second
// seat may build on is refused to the first and taken for the second.
TEST_F(agentFixture, PlacementIsCheckedForTheActiveSeat) {
    // The prepare call only fills the pending entry; the world, its mode and the build zones
    // change in the OnEnter that follows, so nothing about co-op may be read between the two.
    ASSERT_TRUE(a.MCPPrepareLevel(1, "coop", 9, -1, -1, 0, 1, true, false, true));
    enc.scene.OnEnter();
    ASSERT_EQ(world().gameMode, ModeCoop);
    world().currency = 100000;
    const auto& l = game::Layout();
    std::optional<geom::Vec2> only1;
    // Walks the game area in steps of 10, starting 20 inside its edge, for the first point that
    // seat 1 may build on and seat 0 may not. Both loop conditions test only1, so the outer loop
    // stops with the inner one and the first hit is not overwritten. The assertion after it fails
    // if the zones of this operation ever leave no such point.
    for (double y = l.GameAreaY + 20; y < l.GameAreaY + l.GameAreaH && !only1; y += 10)
        for (double x = l.GameAreaX + 20; x < l.GameAreaX + l.GameAreaW && !only1; x += 10)
            if (canPlaceTowerForPlayer(world(), 1, x, y) && !canPlaceTowerForPlayer(world(), 0, x, y)) only1 = {x, y};
    ASSERT_TRUE(only1) << "the operation gives each seat its own build zone";
    const std::string type = "pulse";
    // The same coordinates are tried twice and only the active seat changes in between. Seat 0 is
    // refused, seat 1 is accepted, and the tower's OwnerID becomes 1, so both the check and the
    // ownership follow activePlayerID.
    SceneDoor::modes(enc.scene).mp.activePlayerID = 0;
    auto refused = a.MCPPlaceTower(type, only1->X, only1->Y);
    ASSERT_FALSE(refused);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The tests use this form wherever the tail of an answer varies.
    EXPECT_EQ(refused.error().Message().rfind("cannot place at world", 0), 0u) << refused.error().Message();
    SceneDoor::modes(enc.scene).mp.activePlayerID = 1;
    auto placed = a.MCPPlaceTower(type, only1->X, only1->Y);
    ASSERT_TRUE(placed) << placed.error().Message();
    EXPECT_EQ(world().towers.back()->OwnerID, 1);
}

// The placement map follows the active seat as the placement check does:
// the second seat's own cell reads "." only while that seat is active.
TEST_F(agentFixture, PlacementMapIsTheActiveSeats) {
    ASSERT_TRUE(a.MCPPrepareLevel(1, "coop", 9, -1, -1, 0, 1, true, false, true));
    enc.scene.OnEnter();
    ASSERT_EQ(world().gameMode, ModeCoop);
    constexpr double cell = 40;
    const auto& l = game::Layout();
    // Kept as indices rather than coordinates, because the map is later read back by row and
    // column.
    std::optional<std::pair<size_t, size_t>> only1;  // row, column
    for (size_t r = 0; r < size_t(l.GameAreaH / cell) && !only1; ++r)
        for (size_t c = 0; c < size_t(l.GameAreaW / cell) && !only1; ++c) {
            // The centre of the cell: row 2, column 3 at size 40 lies 140 right of and 100 below
            // the area's corner. This has to be the point the map itself tests for that cell, or
            // the scan and the map could disagree along a zone border.
            const double x = l.GameAreaX + (double(c) + 0.5) * cell, y = l.GameAreaY + (double(r) + 0.5) * cell;
            if (canPlaceTowerForPlayer(world(), 1, x, y) && !canPlaceTowerForPlayer(world(), 0, x, y)) only1 = {r, c};
        }
    ASSERT_TRUE(only1);
    // Builds the map anew for the given active seat. The grid is an array of strings, one per row,
    // so the row index comes first and the column picks a character inside it.
    auto cellOf = [&](int64_t active) {
        SceneDoor::modes(enc.scene).mp.activePlayerID = active;
        const auto doc = nlohmann::json::parse(a.MCPPlacementMapJSON(cell));
        return doc.at("grid").at(only1->first).get<std::string>().at(only1->second);
    };
    // The local seat is pinned to 0 for both readings, so the difference between "." and "X" can
    // come only from the active seat.
    SceneDoor::modes(enc.scene).localPlayerID = 0;
    EXPECT_EQ(cellOf(1), '.');
    EXPECT_EQ(cellOf(0), 'X');
}

TEST_F(agentFixture, ReplayStatusWithoutPlayback) {
    // No status source was handed to the agent, and its pointer starts as null, so the report
    // answers with the fixed note instead of playback figures.
    EXPECT_EQ(a.MCPReplayStatusJSON(), R"({"replay_mode":false,"note":"no replay is playing — use load_replay"})");
    // Arming keeps the bytes as they are: three that form no replay file are accepted and stored.
    // It also marks the next entry as frozen and as a perf-test run. Nothing plays until that
    // entry happens, so an unusable file would show only there.
    a.MCPArmReplay({1, 2, 3});
    EXPECT_EQ(SceneDoor::dev(enc.scene).mcpPendingReplayData.size(), 3u);
    EXPECT_TRUE(SceneDoor::dev(enc.scene).mcpStartFrozenPending);
    EXPECT_TRUE(SceneDoor::dev(enc.scene).perfTestPending);
}

// A recording with music warns of float builds as any single-player one does.
TEST(ReplayStatus, WarningsByFormatAndFloats) {
    const std::string nonCanonical = "recorded on a NON-canonical (fused-FMA) build — verifies only on the recording architecture";
    const std::string fused = "recorded on a canonical-floats build but this build has FMA fusion active — digests will not match";
    // The two flags tell which side is to blame. A recording made without canonical floats, played
    // on a machine that has them, gets the text about the recording; the opposite pair gets the
    // text about this build; when both are canonical the warning is empty. Versions 3 and 5 run
    // through the same pairs to show that they are treated alike.
    struct Case {
        int64_t version;
        bool recordedCanonical, hereCanonical;
        std::string want;
    } cases[] = {
        {3, false, true, nonCanonical}, {5, false, true, nonCanonical}, {3, true, false, fused},
        {5, true, false, fused},        {3, true, true, ""},            {5, true, true, ""},
    };
    for (const Case& c : cases) {
        ReplayHeader h;
        h.FormatVersion = c.version, h.CanonicalFloats = c.recordedCanonical;
        EXPECT_EQ(replayStatusWarning(h, c.hereCanonical), c.want) << c.version << c.recordedCanonical << c.hereCanonical;
    }
    // CanonicalFloats keeps its default of false here, and with canonical set to true that pair
    // gives versions 3 and 5 the float warning. Versions 4 and 2 must begin with their own text
    // instead, so the version is what decides first for them.
    ReplayHeader v4;
    v4.FormatVersion = 4;
    EXPECT_EQ(replayStatusWarning(v4, true).rfind("v4 lockstep replay", 0), 0u);
    ReplayHeader v2;
    v2.FormatVersion = 2;
    EXPECT_EQ(replayStatusWarning(v2, true).rfind("v2 recording:", 0), 0u);
}

// Stepped ticks are the scene's own: the same actions stepped or updated
// give the same encounter.
TEST(Stepping, MatchesTheSceneUpdate) {
    // Both encounters get the same seed, hero and tower before the first tick, since any
    // difference at the start would show in the checksum and hide what is compared: the path
    // through MCPStep against the path through Update.
    headlessEncounter updated, stepped;
    for (headlessEncounter* e : {&updated, &stepped}) {
        e->saves.selectedHero = "hero_overture";
        SceneDoor::ariaRun(e->scene).aria.mcpSkipBriefing = true;
        e->enterCampaign(1, 42, 1, 1);
        // This result is falsy when the tower was placed, the reverse of the agent's Text, which
        // is truthy on success. Hence ASSERT_FALSE here and ASSERT_TRUE for the agent's commands.
        ASSERT_FALSE(placeTowerForPlayer(e->scene, data::GetTower("hero_overture"), 670, 400));
    }
    for (int i = 0; i < 1200; ++i) ASSERT_TRUE(updated.scene.Update());
    Agent a{stepped.scene};
    auto r = a.MCPStep(1200);
    ASSERT_TRUE(r);
    // At 60 ticks a second, 1200 ticks are the 20.0 s named in the answer.
    EXPECT_EQ(r->rfind("advanced 1200 ticks (20.0s game time) — state=", 0), 0u) << *r;
    EXPECT_EQ(stepped.scene.ReplayTick(), updated.scene.ReplayTick());
    EXPECT_EQ(stepped.scene.StateChecksum(), updated.scene.StateChecksum());
    // The mark of a step in progress has to be down again once MCPStep returns, because the
    // scene's ordinary frames follow on the same state.
    EXPECT_FALSE(SceneDoor::dev(stepped.scene).mcpStepping);
}

// Modes without a word of their own answer "mode_" and their number. The tower showcase (15) and
// versus (16) take that route, and so does 99, which is no mode at all, so the function has an
// answer for any number. Giving one of these modes a word changes text that a caller may be
// matching.
TEST(agentNames, EveryModeHasItsName) {
    EXPECT_EQ(mcpModeName(ModeCampaign), "campaign");
    EXPECT_EQ(mcpModeName(ModeHeroShowcase), "hero_showcase");
    EXPECT_EQ(mcpModeName(ModeTowerShowcase), "mode_15");
    EXPECT_EQ(mcpModeName(ModeVersus), "mode_16");
    EXPECT_EQ(mcpModeName(99), "mode_99");
}

// Stepping goes on past a level's end: the end screen's own update runs on
// the ticks after it.
TEST(agentStepping, StepsOnThroughTheEndScreen) {
    headlessEncounter e;
    SceneDoor::ariaRun(e.scene).aria.mcpSkipBriefing = true;
    e.enterCampaign(1, 1, 1, 1);  // nothing built: a defeat
    Agent a{e.scene};
    // 10800 ticks are 180 s, enough for the undefended level to be lost well inside the run. The
    // answer still counts all 10800, so defeat does not cut a step short, and the second call
    // shows that a step begun on the end screen counts its ticks too.
    auto r = a.MCPStep(10800);
    ASSERT_TRUE(r);
    EXPECT_EQ(e.scene.State(), StateDefeat);
    EXPECT_EQ(r->rfind("advanced 10800 ticks (180.0s game time) — state=defeat", 0), 0u) << *r;
    EXPECT_TRUE(e.scene.endOfLevel().endScreen.tabs.initialized) << "the end screen was updated";
    auto again = a.MCPStep(60);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rfind("advanced 60 ticks", 0), 0u) << *again;
}

TEST_F(agentFixture, DebugSnapshotLine) {
    // This line has its own words: the campaign reads "normal" here, while the state report calls
    // the same mode "campaign". The state is given as its number. The wave total is taken from the
    // director's list, so the expectation holds if the level gains a wave.
    EXPECT_EQ(a.DebugSnapshot(), Sprintf("stage=1 mode=normal state=0 wave=0/%d active_waves=0 lives=20 currency=%d "
                                         "towers=0 enemies=0 projectiles=0 particles=0 workers=false/1 frame=0 boss=false",
                                         SceneDoor::waves(enc.scene).waves.size(), world().currency));
    // Appending must leave what the buffer already holds; the "x " in front shows that the text is
    // neither cleared nor replaced.
    std::string buf = "x ";
    a.AppendDebugSnapshot(buf);
    EXPECT_EQ(buf.rfind("x stage=1 mode=normal", 0), 0u);
}

// Three ways to stop before any tick. A count of 0 is below the minimum, a condition with a
// capital letter is unknown because these names are matched exactly, and a condition that already
// holds is answered as satisfied. The empty field meets enemies_cleared at once, so ReplayTick is
// still 0 at the end.
TEST_F(agentFixture, StepAndAdvanceRefusals) {
    EXPECT_EQ(a.MCPStep(0).error().Message(), "ticks must be >= 1");
    auto bad = a.MCPAdvanceUntil("Victory_or_defeat", 10);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(),
              "unknown condition \"Victory_or_defeat\" (want wave_complete, enemies_cleared, victory_or_defeat, "
              "lives_lost, wave_number_change, or overlay_blocking)");
    auto done = a.MCPAdvanceUntil("enemies_cleared", 10);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->rfind("condition \"enemies_cleared\" already satisfied — state=playing wave=0/", 0), 0u) << *done;
    EXPECT_EQ(enc.scene.ReplayTick(), 0u);
}

// An early send pays its bonus into the currency and the running wave's income.
TEST_F(agentFixture, EarlySendBonusCountsAsTheWavesIncome) {
    ASSERT_TRUE(a.MCPStep(30));
    // Read before the wave is sent, as the send is what uses it up. The check that it is above 0
    // matters: with a bonus of 0 both sums below would hold even if the command paid nothing.
    const int64_t bonus = SceneDoor::waves(enc.scene).waveMgr.earlyBonus;
    ASSERT_GT(bonus, 0);
    const int64_t currency = world().currency, income = world().waveIncome.currentWaveIncome;
    auto r = a.MCPStartWave();
    ASSERT_TRUE(r);
    EXPECT_NE(r->find(Sprintf(" (early-send bonus +%d credits)", bonus)), std::string::npos) << *r;
    EXPECT_EQ(world().currency, currency + bonus);
    EXPECT_EQ(world().waveIncome.currentWaveIncome, income + bonus);
}

TEST_F(agentFixture, PausedSteppingAdvancesNoSimulation) {
    ASSERT_TRUE(a.MCPSetPaused(true));
    EXPECT_EQ(*a.MCPSetPaused(true), "already paused (game state)");
    // The wait counts its own 120 ticks and reports 2.0 s, although the paused simulation has not
    // moved and ReplayTick stays at 0. The tick limit is therefore what ends a wait on a paused
    // game; the condition cannot come true by itself.
    auto r = a.MCPAdvanceUntil("wave_number_change", 120);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rfind("max_ticks reached after 120 ticks (2.0s game time)", 0), 0u) << *r;
    EXPECT_EQ(enc.scene.ReplayTick(), 0u);
    // The wave command refuses with the state's name in the text. A repeated pause, by contrast,
    // counts as success with a note, so a caller may ask for a pause without knowing the present
    // state.
    EXPECT_EQ(a.MCPStartWave().error().Message(), "cannot start a wave in state \"paused\"");
    EXPECT_EQ(*a.MCPSetPaused(false), "resumed to \"playing\"");
}

// A wait that only an answer ends stops at once and says so: a transmission
// waiting for its press, then stage 8's missile lesson, which holds the game
// at speed 0 until launchers cover its markers (the next one named), instead
// of running out its ticks and reporting "max_ticks reached".
TEST(AgentAdvance, AWaitHeldByATransmissionOrTheMissileLessonSaysSo) {
    headlessEncounter enc;
    Agent a{enc.scene};
    ariaTransmissions channel{enc.scene};
    enc.saves.reachedLevel = 8;
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    enc.enterCampaign(8, 42, 1, 1);
    enc.scene.SetAriaOverlay(&channel);
    ASSERT_TRUE(a.MCPStep(30));
    // Credits for six launchers, so that a later placement cannot fail for lack of money and be
    // taken for a fault of the wait.
    SceneDoor::world(enc.scene).currency += 6 * data::GetTower("missile")->Cost;
    initMissileTutorial(enc.scene);
    // The lesson opens with a transmission that waits for a press. Without an answer no number of
    // ticks could reach victory or defeat, so the wait gives up before the first of its 3600 and
    // names what holds it.
    auto talk = a.MCPAdvanceUntil("victory_or_defeat", 3600);
    ASSERT_TRUE(talk);
    EXPECT_EQ(talk->rfind("held by aria_transmission after 0 ticks", 0), 0u) << *talk;
    // A press given is the answer: the wait runs the tick that takes it.
    a.MCPPressContinue();
    auto answered = a.MCPAdvanceUntil("victory_or_defeat", 3600);
    ASSERT_TRUE(answered);
    // Searches for the absence of "after 0 ticks": how far the wait gets after the press is left
    // open, only that it moved. The flag checked next shows that the press was used by a tick and
    // is not still waiting to answer some later line.
    EXPECT_EQ(answered->find("after 0 ticks"), std::string::npos) << *answered;
    EXPECT_FALSE(SceneDoor::ariaRun(enc.scene).aria.mcpPressContinue) << "the press was taken";
    // A reference into the live state, so the step, the positions and the count read below are the
    // present ones each time.
    const missileTutorialState& m = SceneDoor::ariaRun(enc.scene).missileTutorial;
    // Presses through the opening lines until the lesson reaches its placing step. Each round
    // gives one press and 30 ticks, and the limit of ten rounds turns a lesson that never moves on
    // into a failed assertion instead of an endless loop.
    for (int i = 0; i < 10 && m.step == 0; ++i) {
        a.MCPPressContinue();
        ASSERT_TRUE(a.MCPStep(30));
    }
    ASSERT_EQ(m.step, 1);
    const uint64_t tick = enc.scene.ReplayTick();
    auto held = a.MCPAdvanceUntil("wave_number_change", 3600);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->rfind("held by missile_tutorial after 0 ticks", 0), 0u) << *held;
    // The answer names the next marker as a ready placement command, with coordinates rounded to
    // whole units. A caller can act on it without looking up the lesson's positions.
    EXPECT_NE(held->find(Sprintf("place_tower missile at (%.0f, %.0f)", m.positions[0].X, m.positions[0].Y)),
              std::string::npos) << *held;
    EXPECT_EQ(enc.scene.ReplayTick(), tick);
    const json s = json::parse(a.MCPStateJSON(false, 50));
    ASSERT_TRUE(s.contains("blockers"));
    EXPECT_EQ(s["blockers"][0]["id"], "missile_tutorial");
    // A launcher placed on a marker is the lesson's answer: the wait runs the tick that counts it.
    ASSERT_TRUE(a.MCPPlaceTower("missile", m.positions[0].X, m.positions[0].Y));
    // Placing the launcher does not itself count it; the lesson counts on its next tick. The wait
    // therefore has to run at least that tick even though the lesson still holds the game, and
    // placedCount then reads 1.
    auto counted = a.MCPAdvanceUntil("wave_number_change", 3600);
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->find("after 0 ticks"), std::string::npos) << *counted;
    EXPECT_EQ(m.placedCount, 1);

    // In playback the recording's answers come by themselves: nothing stops the wait.
    auto bytes = buildReplayFile(enc.scene, false);
    ASSERT_TRUE(bytes.has_value());
    headlessEncounter back;
    Agent b{back.scene};
    ariaTransmissions backChannel{back.scene};
    back.saves.reachedLevel = 8;
    // The recording has to be handed over before the entry, because the entry decides whether the
    // scene plays back or records. The agent and the overlay are attached to this second scene
    // just as they were to the first.
    SetReplayData(back.scene, std::move(*bytes));
    back.enterCampaign(8, 42, 1, 1);
    back.scene.SetAriaOverlay(&backChannel);
    ASSERT_TRUE(SceneDoor::replay(back.scene).playing());
    ASSERT_TRUE(b.MCPStep(30));
    // The live run got its extra credits and its lesson by hand at tick 30, so the playback gets
    // them at the same point. Otherwise the recorded presses would meet an encounter in another
    // state.
    SceneDoor::world(back.scene).currency += 6 * data::GetTower("missile")->Cost;
    initMissileTutorial(back.scene);  // as the live run started it
    // No press is given here. The recorded ones alone must carry the lesson to its placing step
    // within these 60 ticks.
    ASSERT_TRUE(b.MCPStep(60));
    ASSERT_EQ(SceneDoor::ariaRun(back.scene).missileTutorial.step, 1);
    auto played = b.MCPAdvanceUntil("wave_number_change", 600);
    ASSERT_TRUE(played);
    // A result other than 0 means the text does not begin with "held by". What else the wait
    // answers is left open, as that depends on how far the recording reaches in 600 ticks.
    EXPECT_NE(played->rfind("held by", 0), 0u) << *played;
}

TEST_F(agentFixture, PrepareLevelStartsAVersusMatchAgainstTheBot) {
    // The level is checked before any link is made: after the refusal the connection is still
    // null, so a wrong call leaves no half-built match for the next entry to find.
    EXPECT_EQ(a.MCPPrepareLevel(3, "versus", 9, -1, -1, 0, 1, true, false, false).error().Message(),
              "level must be 200 for versus, got 3");
    EXPECT_EQ(SceneDoor::modes(enc.scene).mp.conn, nullptr);
    // The call's difficulty is a tier, not the bot's own scale: tier 3 comes out as bot difficulty
    // 5, both in the answer and in the scene once it has been entered.
    auto r = a.MCPPrepareLevel(200, "versus", 9, -1, -1, 0, 3, true, false, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "loading the versus arena against the bot at difficulty 5, seed 9 — scene fades in over ~0.6s; "
                  "poll get_state to confirm");
    enc.scene.OnEnter();
    EXPECT_EQ(world().gameMode, ModeVersus);
    EXPECT_EQ(SceneDoor::modes(enc.scene).mp.versusBotDifficulty, 5);
    EXPECT_NE(enc.scene.VersusOpponent(), nullptr) << "the bot's arena plays beside the local one";
    // Leaving the scene has to drop the bot's link. If it stayed, the next encounter on this scene
    // would start with an opponent still attached.
    enc.scene.OnExit();
    EXPECT_EQ(SceneDoor::versus(enc.scene).botLink(), nullptr);
}

TEST_F(agentFixture, PrepareLevelFillsThePendingEntry) {
    EXPECT_EQ(a.MCPPrepareLevel(0, "", 1, -1, -1, 0, 1, true, false, false).error().Message(),
              Sprintf("level must be 1-%d, got 0", data::TotalLevels()));
    // Both the level and the mode are wrong here, and the answer speaks of the level. Callers get
    // one complaint at a time, in a fixed order.
    EXPECT_EQ(a.MCPPrepareLevel(0, "arcade", 1, -1, -1, 0, 1, true, false, false).error().Message(),
              Sprintf("level must be 1-%d, got 0", data::TotalLevels()))
        << "the level is checked first";
    // A maze's level is its map's number, past the level table's count.
    const int64_t lastMaze = int64_t(maze::MazeMaps().size());
    // Makes sure that the next call tests something: the last maze must lie beyond the campaign's
    // level count, or a limit taken from the wrong table would pass unnoticed.
    ASSERT_GT(lastMaze, data::TotalLevels());
    EXPECT_TRUE(a.MCPPrepareLevel(lastMaze, "maze", 7, -1, -1, 0, 1, true, false, true));
    EXPECT_EQ(a.MCPPrepareLevel(lastMaze + 1, "maze", 7, -1, -1, 0, 1, true, false, true).error().Message(),
              Sprintf("level must be 1-%d, got %d", lastMaze, lastMaze + 1));
    EXPECT_EQ(a.MCPPrepareLevel(1, "arcade", 1, -1, -1, 0, 1, true, false, false).error().Message(),
              "mode must be 'campaign', 'endless', 'maze', 'coop', or 'versus', got \"arcade\"");
    // Shows the difference between -1 and 0 in the overrides. Currency 0 is a real value and the
    // run starts with nothing, while lives of -1 leave the choice to the entry, which gives 100
    // here. Start wave 5 sets the wave number to 4, so that the next wave sent is the fifth. The
    // mode's name is accepted in any case and reported in lower case.
    auto r = a.MCPPrepareLevel(2, "Endless", 42, 0, -1, 5, 2, true, false, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "loading level 2 (endless), seed 42 (deterministic), perf-test run (no save writes) — scene fades in "
                  "over ~0.6s; poll get_state to confirm");
    enc.scene.OnEnter();
    EXPECT_TRUE(world().mcpFrozen);
    EXPECT_TRUE(SceneDoor::dev(enc.scene).devConsolePerfTest);
    EXPECT_EQ(enc.scene.SimSeed(), 42);
    EXPECT_EQ(world().currency, 0);  // the override wins over the start wave's 999999999
    EXPECT_EQ(world().lives, 100);
    EXPECT_EQ(SceneDoor::waves(enc.scene).waveMgr.WaveNumber, 4);
    // Frozen: the frame holds the tick; stepping still advances.
    ASSERT_TRUE(enc.scene.Update());
    EXPECT_EQ(enc.scene.ReplayTick(), 0u);
    ASSERT_TRUE(a.MCPStep(3));
    EXPECT_EQ(enc.scene.ReplayTick(), 3u);
}

TEST_F(agentFixture, PrepareLevelPlaysACoopOperation) {
    // The upper limit is the number of authored operations, so in co-op the level argument means
    // an operation and not a campaign map.
    EXPECT_EQ(a.MCPPrepareLevel(5, "coop", 1, -1, -1, 0, 1, true, false, false).error().Message(),
              Sprintf("level must be 1-%d, got 5", coop::authoredOperationCount()));
    auto r = a.MCPPrepareLevel(4, "coop", 9, -1, -1, 0, 1, true, false, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "loading level 4 (multiplayer), seed 9 (deterministic), perf-test run (no save writes) — scene fades in "
                  "over ~0.6s; poll get_state to confirm");
    enc.scene.OnEnter();
    EXPECT_EQ(world().gameMode, ModeCoop);
    ASSERT_NE(SceneDoor::coop(enc.scene).mission(), nullptr);
    EXPECT_EQ(SceneDoor::coop(enc.scene).runtime().Operation, 4);
    ASSERT_TRUE(a.MCPStep(3));
    // The co-op mission keeps a tick of its own. It must move with the stepped ticks, three for
    // three, or its timed events would drift away from the simulation.
    EXPECT_EQ(SceneDoor::coop(enc.scene).runtime().Tick, 3u);
}

// Each authored operation, loaded as the development server loads it and
// left undefended, plays through its waves to the end screen.
TEST_F(agentFixture, EveryAuthoredCoopOperationPlaysToItsEnd) {
    for (int64_t op = 1; op <= coop::authoredOperationCount(); ++op) {
        // Lives are overridden to 3, so that each undefended operation is lost soon and the whole
        // set stays quick. The same scene is entered again for every operation, which also shows
        // that one run leaves nothing behind that stops the next.
        ASSERT_TRUE(a.MCPPrepareLevel(op, "coop", 7, -1, 3, 0, 1, true, false, true)) << op;
        enc.scene.OnEnter();
        ASSERT_EQ(SceneDoor::coop(enc.scene).runtime().Operation, op);
        // Each round answers what may be waiting, tries to send the next wave and runs up to 1800
        // ticks, half a minute of play. The results of the press and the send are thrown away,
        // since either may be refused when there is nothing to do. Forty rounds are the limit,
        // 72000 ticks in all, after which a stuck operation fails the check below.
        for (int i = 0; i < 40 && enc.scene.State() != StateDefeat && enc.scene.State() != StateVictory; ++i) {
            (void)a.MCPPressContinue();
            (void)a.MCPStartWave();
            ASSERT_TRUE(a.MCPAdvanceUntil("victory_or_defeat", 1800)) << op;
        }
        EXPECT_EQ(enc.scene.State(), StateDefeat) << "operation " << op;
        EXPECT_GE(SceneDoor::waves(enc.scene).waveMgr.WaveNumber, 1) << "operation " << op;
    }
}

// A watch plays its recording: the commands that would change its game are
// refused, as a player's clicks do nothing there; pausing still holds it.
TEST(agentReplay, CommandsThatChangeTheGameAreRefusedDuringPlayback) {
    replay::Header h;
    h.LevelNum = 1, h.Seed = 5, h.HeroID = "hero_overture";
    // A recording without a single action: the recorder is closed straight after it is made. It is
    // enough here, because the refusal depends on playback being on and not on what is played.
    auto rec = replay::NewRecorderWithCapacity(8, 8, h);
    auto bytes = rec->Finalize(replay::Summary{});
    ASSERT_TRUE(bytes.has_value());
    headlessEncounter enc;
    enc.saves.selectedHero = "hero_overture";
    SetReplayData(enc.scene, std::move(*bytes));
    enc.enterCampaign(1, 9, 1, 1);
    ASSERT_TRUE(SceneDoor::replayRun(enc.scene).replayMode);
    Agent a{enc.scene};
    ASSERT_TRUE(a.MCPStep(5));
    // The calls run while the list is being built, from top to bottom, so all of them have been
    // tried before the first answer is looked at. That is why the checks after the loop, no tower
    // and wave 0, speak for the whole set.
    const std::vector<std::pair<std::string, Text>> tries = {
        {"place", a.MCPPlaceTower("hero_overture", 670, 400)},
        {"wave", a.MCPStartWave()},
        {"speed", a.MCPSetGameSpeed(3)},
        {"aria", a.MCPActivateARIA(0)},
        {"reprise", a.MCPActivateReprise()},
        {"undo", a.MCPUndoTower()},
    };
    for (const auto& [what, got] : tries) {
        ASSERT_FALSE(got) << what;
        EXPECT_EQ(got.error().Message(), replayRefusal) << what;
    }
    EXPECT_TRUE(SceneDoor::world(enc.scene).towers.empty());
    EXPECT_EQ(SceneDoor::waves(enc.scene).waveMgr.WaveNumber, 0);
    // Pausing is let through because it holds the playback without changing what the recording
    // will do next.
    EXPECT_TRUE(a.MCPSetPaused(true));
    EXPECT_TRUE(a.MCPSetPaused(false));
}

TEST_F(agentFixture, PlacementRules) {
    // Two refusals that are easy to mix up. An identifier that no tower has is answered with the
    // full list of towers; one that exists but may not be built in this run is answered with the
    // run's own roster. The text tells a caller whether to mend the name or pick another tower.
    auto unknown = a.MCPPlaceTower("laser", 600, 400);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().Message(),
              "unknown tower id \"laser\" — valid ids: beam, disruptor, drone, gravity, hero_adagio, hero_cacophony, "
              "hero_crescendo, hero_overture, hero_staccato, missile, nexus, poison, prism, pulse, rapid, sentinel, "
              "slowing, sniper, splash, tempo, tesla");
    auto locked = a.MCPPlaceTower("sniper", 600, 400);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().Message(),
              "sniper is not in this run's tower roster (locked, mode-restricted, or hero not selected) — available: "
              "hero_overture");
    auto placed = a.MCPPlaceTower("hero_overture", 670, 400);
    ASSERT_TRUE(placed) << placed.error().Message();
    EXPECT_EQ(placed->rfind("placed hero_overture (id 1) at (670, 400) for ", 0), 0u) << *placed;
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;  // skips the roster, not the one-hero rule
    EXPECT_EQ(a.MCPPlaceTower("hero_adagio", 900, 300).error().Message(),
              "a hero tower is already deployed (one hero per match)");
    // Screen fractions: the centre of the screen.
    world().currency = 100000;
    // Small coordinates are read as fractions of the screen: 0.5 and 0.5 become 960 and 540, the
    // middle of 1920 by 1080. Whether that point can be built on depends on the map, so both
    // outcomes are accepted, and each must name the converted position. The two texts print it
    // differently, in whole units when placed and with one decimal when refused.
    auto centre = a.MCPPlaceTower("sniper", 0.5, 0.5);
    if (centre) {
        EXPECT_NE(centre->find("at (960, 540)"), std::string::npos) << *centre;
    } else {
        EXPECT_NE(centre.error().Message().find("world (960.0, 540.0)"), std::string::npos) << centre.error().Message();
    }
}

TEST_F(agentFixture, StateReport) {
    json st = state();
    std::vector<std::string> keys;
    for (auto& [k, v] : st.items()) keys.push_back(k);
    // The document's order is part of what is checked, and it can be seen only because the parser
    // keeps it.
    EXPECT_EQ(keys.front(), "scene");
    EXPECT_EQ(st["mode"], "campaign");
    EXPECT_EQ(st["state"], "playing");
    EXPECT_EQ(st["difficulty"], "NORMAL");
    EXPECT_TRUE(st["towers"].is_array() && st["towers"].empty());
    EXPECT_TRUE(st["enemies_by_type"].is_object());
    // Keys that would say nothing are left out rather than written as empty: no match result
    // during play, no blockers when nothing blocks, and further down no targeting or mode on a
    // tower that still has its defaults. Readers must test for the key before using it.
    EXPECT_FALSE(st.contains("match_result"));
    EXPECT_FALSE(st.contains("blockers"));
    EXPECT_EQ(st["seed"], 42);
    ASSERT_TRUE(a.MCPPlaceTower("hero_overture", 670, 400));
    st = state();
    ASSERT_EQ(st["towers"].size(), 1u);
    EXPECT_EQ(st["towers"][0]["type"], "hero_overture");
    EXPECT_FALSE(st["towers"][0].contains("targeting"));
    EXPECT_FALSE(st["towers"][0].contains("mode"));
    EXPECT_FALSE(st.contains("synergies"));

    // A tower's named mode, and a formed synergy with its size.
    Tower* t = world().towers[0];
    t->ActiveMode = 1;
    auto& syn = world().towerSide.synergy;
    // Builds one synergy by hand in the form the world stores it: the member towers lie together
    // in one arena, and a record holds the definition, the start of its run in the arena, the
    // length of the run and the plus flag. With an empty arena the start is 0 and the length 1,
    // and the report gives that length as the number of towers.
    syn.arena.push_back(t);
    syn.records.push_back({data::SynergyDefs()[0], int64_t(syn.arena.size()) - 1, 1, true});
    st = state();
    EXPECT_EQ(st["towers"][0]["mode"], std::string(TowerModeString(1)));
    ASSERT_EQ(st["synergies"].size(), 1u);
    EXPECT_EQ(st["synergies"][0]["id"], data::SynergyDefs()[0]->ID);
    EXPECT_EQ(st["synergies"][0]["plus"], true);
    EXPECT_EQ(st["synergies"][0]["towers"], 1);
    // Takes the hand-made record and its arena entry out together. A record left without its
    // member would point past the end of the arena.
    syn.records.pop_back(), syn.arena.pop_back();
    t->ActiveMode = 0;
}

// The roguelike run's modifiers: absent without a run's configuration, and a
// currency factor alone brings no run_mods.
TEST_F(agentFixture, StateReportRoguelikeRunMods) {
    EXPECT_FALSE(state().contains("run_mods"));
    rogueState& rogue = SceneDoor::modes(enc.scene).rogue;
    // The relics and factors are filled in before the flag, to show that the flag is the gate:
    // figures left over from a run must not be reported in an encounter that has no configuration.
    rogue.relics = {"echo_shard"};
    rogue.difficulty = 2, rogue.currencyMult = 1.5;
    EXPECT_FALSE(state().contains("run_mods"));  // no configuration in force
    rogue.hasEncounterCfg = true;
    json mods = state()["run_mods"];
    EXPECT_EQ(mods["rogue_relics"], json::array({"echo_shard"}));
    EXPECT_EQ(mods["rogue_difficulty"], 2.0);
    EXPECT_EQ(mods["rogue_currency_mult"], 1.5);
    rogue.relics.clear(), rogue.difficulty = 0;
    EXPECT_FALSE(state().contains("run_mods"));
    // Puts the whole roguelike state back to its defaults, so the made-up configuration does not
    // stay in force while the scene is torn down.
    rogue = {};
}

TEST_F(agentFixture, PlacementMap) {
    // The requested size of 10 comes back as 40, so small sizes are raised to that floor and the
    // map stays small enough to read. With 40 columns and 24 rows it covers 1600 by 960. A caller
    // has to use the returned cell_size, not its own, to turn a cell into a position.
    json m = json::parse(a.MCPPlacementMapJSON(10));
    EXPECT_EQ(m["cell_size"], 40.0);
    EXPECT_EQ(m["cols"], 40);
    EXPECT_EQ(m["rows"], 24);
    ASSERT_EQ(m["grid"].size(), 24u);
    // Counted from the rows themselves, so that valid_cells is held against the picture it
    // describes. The check above 0 keeps a map of nothing but blocked cells from passing.
    int64_t dots = 0;
    for (const auto& row : m["grid"]) {
        std::string r = row.get<std::string>();
        dots += std::count(r.begin(), r.end(), '.');
    }
    EXPECT_EQ(m["valid_cells"], dots);
    EXPECT_GT(dots, 0);
    // A cell of 2000 does not fit into the area even once. The answer is then an error document,
    // not an empty grid.
    EXPECT_EQ(a.MCPPlacementMapJSON(2000), R"({"error":"build area smaller than cell size"})");
}

// The match result reads what the end screen shows: the figures frozen when
// the encounter was decided, though the field goes on through the end delay,
// and the level's play time, however fast the tools stepped it.
TEST_F(agentFixture, TheMatchResultIsTheEndScreensFigures) {
    ASSERT_TRUE(a.MCPStep(600));  // ten seconds of play, stepped in no time
    World& w = world();
    w.lives = 0;
    // One tick is enough to decide the defeat, yet the state turns to StateDefeat only after the
    // end delay. The figures are already frozen in between, and the rest of the test plays in that
    // gap.
    ASSERT_TRUE(a.MCPAdvanceUntil("victory_or_defeat", 1));  // the defeat is decided
    const auto& end = enc.scene.endOfLevel();
    ASSERT_TRUE(end.endScreen.statsFinalized);
    const double decidedAt = SceneDoor::shell(enc.scene).gamePlayTime;
    // 600 ticks are 10 s of play, so the time must lie above 9.9. The tolerance of one tick covers
    // the order in which the clock and the decision are updated. A duration taken from the wall
    // clock would be close to zero here, as the steps take next to no time.
    EXPECT_NEAR(std::chrono::duration<double>(end.levelElapsedTime).count(), decidedAt, 1.0 / 60);
    EXPECT_GT(decidedAt, 9.9);
    // Kills and score go on while the defeat settles.
    w.score += 33, w.enemiesKilled += 3;
    ASSERT_TRUE(a.MCPAdvanceUntil("victory_or_defeat", 600));
    ASSERT_EQ(enc.scene.State(), StateDefeat);
    const json m = state()["match_result"];
    EXPECT_EQ(m["score"], end.endScreen.finalScore);
    EXPECT_EQ(m["enemies_killed"], end.endScreen.finalEnemiesKilled);
    EXPECT_NE(m["score"], w.score);
    EXPECT_NEAR(m["duration_sec"].get<double>(), decidedAt, 1.0 / 60);
}

// The versus match menu blocks nothing, and a versus draw reads as one.
TEST_F(agentFixture, AVersusDrawAndItsMatchMenuAreReportedAsTheyAre) {
    world().gameMode = ModeVersus;
    // The shell's state says victory in both halves of this test. For versus the room's result
    // decides what is reported: 3 reads as a draw, with victory false and draw true, and 1 reads
    // as a victory.
    SceneDoor::shell(enc.scene).state = StateVictory;
    versusRoom(enc.scene).part().state.result = 3;
    SceneDoor::presentation(enc.scene).pauseMenuOpen = true;
    const json st = state();
    EXPECT_EQ(st["state"], "draw");
    EXPECT_EQ(st["match_result"]["victory"], false);
    EXPECT_EQ(st["match_result"]["draw"], true);
    // The loop skips every other blocker, so on its own it would pass with no pause menu in the
    // list. The flag makes sure that the entry was really there.
    bool menuSeen = false;
    for (const Blocker& b : a.mcpBlockers()) {
        if (b.ID != "pause_menu") continue;
        menuSeen = true;
        EXPECT_FALSE(b.SimBlocking);
    }
    EXPECT_TRUE(menuSeen);
    versusRoom(enc.scene).part().state.result = 1;
    EXPECT_EQ(state()["state"], "victory");
    // The state was set by hand without a match behind it, so the menu and the room's part are put
    // back before the fixture leaves the scene.
    SceneDoor::presentation(enc.scene).pauseMenuOpen = false;
    versusRoom(enc.scene).part().state = {};
}

TEST_F(agentFixture, Blockers) {
    // Three refusals with three meanings: the identifier is known but not active now, it is known
    // but goes away with time and takes no answer, or it is not known at all. The last one differs
    // from the first only in its capital letter, so identifiers are matched exactly.
    EXPECT_EQ(a.MCPResolveBlocker("endscreen", "").error().Message(), "no endscreen is active");
    EXPECT_EQ(a.MCPResolveBlocker("boss_entrance", "").error().Message(),
              "boss_entrance auto-resolves — advance the sim with step_ticks");
    EXPECT_EQ(a.MCPResolveBlocker("Endscreen", "").error().Message(),
              "unknown blocker id \"Endscreen\" — get_state's blockers list has the active ids");
    // Puts two blockers up at once. The list has a fixed order, the end screen before the pause
    // menu, so a caller that works from the front deals with the end of the match first.
    SceneDoor::shell(enc.scene).state = StateVictory;
    SceneDoor::presentation(enc.scene).pauseMenuOpen = true;
    auto list = a.mcpBlockers();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ID, "endscreen");
    EXPECT_EQ(list[0].Choices, std::vector<std::string>{"quit_to_menu"});
    EXPECT_EQ(list[0].Hint, "match over — match_result in get_state has the summary; quit_to_menu or load_level to continue");
    EXPECT_EQ(list[1].ID, "pause_menu");
    // Closing the menu and resuming the simulation are separate acts. The menu goes, but a decided
    // match has no pause to lift, and the answer carries the reason inside it.
    EXPECT_EQ(*a.MCPResolveBlocker("pause_menu", ""),
              "pause menu closed (sim still paused: not paused (state \"victory\"))");
    EXPECT_TRUE(state().contains("match_result"));
    // Any choice leaves for the hub.
    EXPECT_EQ(*a.MCPResolveBlocker("endscreen", "retry"), "left the endscreen to stage select");
}

// The development server's end screen offers what the player's has: a lost
// roguelike fight leaves by its CONTINUE, which settles the fight.
TEST_F(rogueEntry, TheEndScreenBlockerOffersThePlayersContinue) {
    enter(config());
    Scene& s = enc.scene;
    Agent a{s};
    // Without waves and with no lives the fight is lost as soon as the scene notices. The loop
    // then runs the end delay, for at most 1000 ticks.
    SceneDoor::waves(s).waves.clear();
    SceneDoor::world(s).lives = 0;
    for (int i = 0; i < 1000 && s.State() != StateDefeat; ++i) s.Update();
    ASSERT_EQ(s.State(), StateDefeat);
    const auto blockers = a.mcpBlockers();
    ASSERT_EQ(blockers.size(), 1u);
    EXPECT_EQ(blockers[0].ID, "endscreen");
    EXPECT_EQ(blockers[0].Choices, std::vector<std::string>{"continue"});
    // quit_to_menu is what the ordinary end screen offers, but this fight has to be settled in the
    // run first. The refusal names the choice that is on offer.
    EXPECT_EQ(a.MCPResolveBlocker("endscreen", "quit_to_menu").error().Message(),
              "the end screen offers continue, got \"quit_to_menu\"");
    // Clears whatever the defeat itself may have stored. The result and the saved profile found
    // after the next call can then come only from the CONTINUE.
    run.LastResult.reset();
    profile.saved.reset();
    ASSERT_TRUE(a.MCPResolveBlocker("endscreen", "continue"));
    ASSERT_TRUE(run.LastResult);
    EXPECT_FALSE(run.LastResult->Victory);
    ASSERT_TRUE(profile.saved);
    EXPECT_FALSE(profile.saved->EncounterInProgress);
}

// Whichever way a transmission comes on screen (the tutorial's own queue, the
// host's service the briefing and the modes use, a line held behind a chain,
// the development server), what the overlay, the bark and the tower panel
// draw carries no input placeholder, and the server counts the words shown.
TEST_F(agentFixture, EveryWayOnScreenReplacesInputPlaceholders) {
    ariaTransmissions overlay{enc.scene};
    enc.scene.SetAriaOverlay(&overlay);
    ariaState& aria = SceneDoor::ariaRun(enc.scene).aria;
    const std::string_view placeholders[] = {"[PULSE_SELECT_INPUT]", "[PLACE_ACTION]",     "[TOWER_SELECT_ACTION]",
                                             "[UPGRADE_INPUT]",      "[DRAG_SELECT_INPUT]", "[EARLY_WAVE_INPUT]",
                                             "[SPEED_CONTROL_INPUT]"};
    // One way for a line to come on screen: a name for the failure message, and a function that
    // brings up the given transmission and returns once it is the one shown.
    struct path {
        const char* name;
        std::function<void(const data::Transmission&)> show;
    };
    const path paths[] = {
        {"tutorial queue", [&](const data::Transmission& t) { ASSERT_TRUE(queueNarrativeOverlay(enc.scene, t.ID)); }},
        {"host service", [&](const data::Transmission& t) { overlay.QueueOverlay(t.ID, t.Text, 1); }},
        {"held behind a chain",
         [&](const data::Transmission& t) {
             // A chain is running first, so the line under test must wait its turn and may not
             // replace it. The loop then presses through the welcome, one press a tick for up to
             // 240 ticks, until the held line comes up by itself. Replacement has to happen on
             // this route as well, though the text was handed over long before it is shown.
             ASSERT_TRUE(queueNarrativeOverlay(enc.scene, "tutorial_welcome"));
             queueAriaOverlay(enc.scene, t.ID, t.Text, t.Emotion);
             ASSERT_EQ(aria.overlayID, "tutorial_welcome");
             for (int i = 0; i < 240 && aria.overlayID == "tutorial_welcome"; ++i) {
                 aria.mcpPressContinue = true;
                 updateAriaOverlay(enc.scene, 1.0 / 60);
             }
         }},
        {"development server",
         [&](const data::Transmission& t) {
             // The answer's word count is held against the words of the overlay after replacement.
             // A placeholder is one word in the raw text and may become several, so a count of the
             // raw text could differ.
             const auto report = a.MCPShowTransmission(t.ID, "");
             ASSERT_TRUE(report.has_value());
             EXPECT_NE(report->find(Sprintf("(%d words)", int64_t(aria.overlayWords.size()))), std::string::npos)
                 << *report;
         }},
    };
    for (const char* id : {"tutorial_select", "tutorial_place", "tutorial_clicktower", "tutorial_upgrade",
                           "tutorial_drag_intro", "tutorial_earlywave", "tutorial_speed"}) {
        const data::Transmission* t = data::GetOverlayTransmission(id);
        ASSERT_NE(t, nullptr) << id;
        for (const path& p : paths) {
            SCOPED_TRACE(std::string(id) + " by the " + p.name);
            // Drops the line of the route before, both the one shown and the one held, so that
            // each route starts from an empty channel and cannot pass on its predecessor's line.
            aria.overlayActive = aria.pendingSet = false;
            p.show(*t);
            // An assertion that fails inside one of the functions above leaves only that function.
            // Active state and identifier are therefore asserted again here, before the text is
            // read.
            ASSERT_TRUE(aria.overlayActive);
            ASSERT_EQ(aria.overlayID, id);
            for (std::string_view ph : placeholders)
                EXPECT_EQ(aria.overlayText.find(ph), std::string::npos) << aria.overlayText;
            // The shown text must be the whole rendered line. The search for placeholders alone
            // would also be satisfied by an empty or shortened one.
            EXPECT_EQ(aria.overlayText, renderNarrativeOverlayText(enc.scene, t->Text));
        }
    }
    // The scene keeps the pointer it was given, and the overlay is a local that goes before the
    // fixture's scene does. Every test that lends an overlay to the fixture's scene takes it off
    // again like this.
    enc.scene.SetAriaOverlay(nullptr);
}

// press_continue answers a blocking transmission as a player's confirm
// does: one press finishes the text, the next closes it.
// A staged transmission shows whole at once, for a capture.
TEST_F(agentFixture, StagedTransmissionIsFullyRevealedAndCaptureOnly) {
    ariaTransmissions overlay{enc.scene};
    enc.scene.SetAriaOverlay(&overlay);
    ariaState& aria = SceneDoor::ariaRun(enc.scene).aria;
    // The spaces around the identifier are trimmed; the answer shows it without them. The second
    // argument replaces the transmission's own text and is what the count of four words refers to.
    auto r = a.MCPShowTransmission(" upgrade_tut_hero_skills ", "Hold the line here.");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "transmission \"upgrade_tut_hero_skills\" staged and fully revealed (4 words)");
    ASSERT_TRUE(aria.overlayActive);
    EXPECT_TRUE(aria.overlayCaptureOnly);
    EXPECT_DOUBLE_EQ(aria.overlayTimer, 0.12);
    // The word index already stands at the last word, and it is still 4 after a frame: there is
    // nothing left to type, so a picture taken on any tick shows the full line.
    EXPECT_EQ(aria.overlayWordIdx, 4);
    ASSERT_TRUE(enc.scene.Update().has_value());
    EXPECT_EQ(aria.overlayWordIdx, 4);
    // Closes the staged line as a player would, with at most four presses of up to 60 ticks each.
    // The capture-only mark must go with the line, or the next normal transmission would inherit
    // it.
    for (int press = 0; press < 4 && aria.overlayActive; ++press) {
        ASSERT_TRUE(a.MCPPressContinue().has_value());
        for (int i = 0; i < 60 && aria.overlayActive; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    }
    EXPECT_FALSE(aria.overlayActive);
    EXPECT_FALSE(aria.overlayCaptureOnly);
    enc.scene.SetAriaOverlay(nullptr);
}

// The answer says what became of the line: held behind a running chain it
// types out later, and with no overlay service nothing shows at all.
TEST_F(agentFixture, StagedTransmissionAnswerSaysWhatShows) {
    ariaTransmissions overlay{enc.scene};
    ariaState& aria = SceneDoor::ariaRun(enc.scene).aria;
    enc.scene.SetAriaOverlay(&overlay);
    ASSERT_TRUE(queueNarrativeOverlay(enc.scene, "tutorial_welcome"));
    // With the welcome still running, the line is not staged at all: the overlay keeps its
    // identifier and the capture-only mark stays off. The answer is a success all the same,
    // because the line will be shown, only later and typed out.
    auto held = a.MCPShowTransmission("upgrade_tut_hero_skills", "Hold the line here.");
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, "transmission \"upgrade_tut_hero_skills\" held until the running ARIA chain ends, then typed out "
                     "as a normal line (4 words)");
    EXPECT_EQ(aria.overlayID, "tutorial_welcome");
    EXPECT_FALSE(aria.overlayCaptureOnly);
    // Empties the channel before the overlay is taken off, so that the last call is refused for
    // the missing overlay and not because a chain is still running.
    aria.overlayActive = aria.pendingSet = false;
    enc.scene.SetAriaOverlay(nullptr);
    auto none = a.MCPShowTransmission("upgrade_tut_hero_skills", "");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().Message(), "transmission \"upgrade_tut_hero_skills\" was not staged: this scene shows no ARIA overlay");
    EXPECT_FALSE(aria.overlayActive);
}

TEST_F(agentFixture, ContinuePressAnswersATransmission) {
    ariaTransmissions overlay{enc.scene};
    enc.scene.SetAriaOverlay(&overlay);
    // The key is absent from the report while nothing blocks, so the default of false stands in
    // for it.
    auto blocking = [&] { return state().value("overlay_blocking", false); };
    ASSERT_TRUE(a.MCPShowTransmission("upgrade_tut_hero_skills", "").has_value());
    // A staged line does not block from its first tick. Up to 120 frames are allowed for it to
    // begin waiting, and the assertion after the loop catches a line that never does.
    for (int i = 0; i < 120 && !blocking(); ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    ASSERT_TRUE(blocking());
    EXPECT_EQ(*a.MCPPressContinue(),
              "continue pressed — blocking transmission \"upgrade_tut_hero_skills\" will advance on the next tick (step "
              "~30 ticks, then check overlay_blocking; press again if still shown)");
    for (int press = 0; press < 4 && blocking(); ++press) {
        ASSERT_TRUE(a.MCPPressContinue().has_value());
        for (int i = 0; i < 60 && blocking(); ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    }
    EXPECT_FALSE(blocking());
    // A press with nothing to answer still succeeds, but it is used up by the next tick. It cannot
    // be stored ahead for a transmission that comes later.
    EXPECT_EQ(*a.MCPPressContinue(),
              "continue pressed — no blocking transmission right now; the press is consumed on the next tick either way");
    enc.scene.SetAriaOverlay(nullptr);
}

TEST_F(agentFixture, CleanCaptureClearsWhatHoldsThePicture) {
    World& w = world();
    // Three things that can cover the picture are put up by hand: an enemy's introduction card,
    // the synergy badge and the crescendo question. The badge is set both active and dismissing,
    // since clearing only the first would leave its fade on screen.
    enemyIntroState& intro = w.enemySide.intro;
    intro.active = true, intro.timer = 0.5;
    synergyBadgeState& badge = w.towerSide.synergy.badge;
    badge.active = badge.dismissing = true, badge.fadeOut = 0.2;
    SceneDoor::modes(enc.scene).crescendo.choiceUI = true;
    a.MCPSetCleanCapture(true);
    EXPECT_FALSE(intro.active);
    EXPECT_FALSE(badge.active || badge.dismissing);
    EXPECT_EQ(badge.fadeOut, 0);
    EXPECT_FALSE(SceneDoor::modes(enc.scene).crescendo.choiceUI);
    EXPECT_EQ(SceneDoor::modes(enc.scene).crescendo.choice, 1);  // answered yes
    // While it stays on, the tick clears a card that shows up later.
    intro.active = true, intro.timer = 0.5;
    ASSERT_TRUE(enc.scene.Update().has_value());
    EXPECT_FALSE(intro.active);
    a.MCPSetCleanCapture(false);
    intro.active = true, intro.timer = 0.5;
    // The card outlives this tick, so a single tick does not end it through its own 0.5 s timer.
    // That it vanished in the same situation above was therefore the work of the switch.
    ASSERT_TRUE(enc.scene.Update().has_value());
    EXPECT_TRUE(intro.active);
}

TEST_F(agentFixture, Scenarios) {
    json list = json::parse(a.MCPScenariosJSON());
    std::vector<std::string> ids;
    for (const auto& e : list) ids.push_back(e["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"pierce_swarm_v1", "tank_wall_v1", "trailer_crossfire_v1",
                                             "trailer_omega_v1", "trailer_storm_v1", "trailer_titan_v1"}));
    // allowed_towers is a count in this list. 0 means that the scenario sets no limit, not that
    // nothing may be built: the tank wall is played further down with every unlocked tower.
    EXPECT_EQ(list[0]["allowed_towers"], 1);
    EXPECT_EQ(list[1]["allowed_towers"], 0);
    auto bad = a.MCPLoadScenario("nope", 0, false);
    EXPECT_EQ(bad.error().Message(),
              "unknown scenario \"nope\" — available: pierce_swarm_v1, tank_wall_v1, trailer_crossfire_v1, "
              "trailer_omega_v1, trailer_storm_v1, trailer_titan_v1 (see internal/scenes/gameplay/mcp_scenarios to add "
              "one)");
    auto ok = a.MCPLoadScenario("tank_wall_v1", 42, true);
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, "scenario \"tank_wall_v1\" armed on the L5 layout (2 exact waves, seed 42 (deterministic), hermetic) "
                   "— scene fades in over ~0.6s");
    // A seed of 0 asks for a random one, and the answer says so in place of "(deterministic)". A
    // run that is to be repeated needs another number.
    EXPECT_NE(a.MCPLoadScenario("pierce_swarm_v1", 0, false)->find("(2 exact waves, random seed, hermetic)"),
              std::string::npos);
    // The scenario plays: its waves and currency, the level's own lives.
    enc.saves.reachedLevel = headlessProfile::everyUnlock;
    // Unlocks everything and clears the hero, so that what the scenario itself allows is the only
    // thing left to narrow the roster.
    enc.saves.selectedHero.clear();
    ASSERT_TRUE(a.MCPLoadScenario("tank_wall_v1", 42, true));
    enc.scene.OnEnter();
    EXPECT_EQ(world().currency, 800);
    EXPECT_EQ(SceneDoor::waves(enc.scene).waves.size(), 2u);
    EXPECT_EQ(SceneDoor::dev(enc.scene).mcpScenarioID, "tank_wall_v1");
    ASSERT_TRUE(a.MCPStartWave());
    ASSERT_TRUE(a.MCPStep(600));
    // Living and killed enemies are added up, because after 600 ticks some may already be gone.
    // Either way the scenario's waves have sent somebody.
    EXPECT_GT(world().enemies.size() + size_t(world().enemiesKilled), 0u);
    // The roster: the Pulse alone in the pierce test, every unlocked tower in the others.
    const std::vector<std::string>& roster = SceneDoor::inputRun(enc.scene).sel.cachedUnlocked;
    EXPECT_GT(roster.size(), 1u);
    ASSERT_TRUE(a.MCPLoadScenario("pierce_swarm_v1", 42, true));
    enc.scene.OnEnter();
    EXPECT_EQ(roster, std::vector<std::string>{"pulse"});
}

// A replay recorded in a scenario plays on that scenario's encounter; one
// whose scenario the registry lacks says so and plays on.
TEST_F(agentFixture, ScenarioReplayRebuildsTheScenario) {
    // Makes a recording without actions whose header names a scenario. The function returns a
    // value, so it cannot use ASSERT; on failure it records the error and hands back an empty
    // file.
    auto fileOf = [](std::string id, int64_t startCurrency = 0) {
        replay::Header h;
        h.StartCurrency = startCurrency;
        h.LevelNum = 5;
        h.GameMode = ModeCustom;
        h.Seed = 7;
        h.ScenarioID = std::move(id);
        auto bytes = replay::NewRecorderWithCapacity(8, 8, h)->Finalize(replay::Summary{});
        EXPECT_TRUE(bytes.has_value());
        return bytes ? *bytes : std::vector<uint8_t>{};
    };
    enc.saves.reachedLevel = headlessProfile::everyUnlock;
    enc.saves.selectedHero.clear();
    a.MCPArmReplay(fileOf("tank_wall_v1", 5000));  // the registry's purse, not the header's
    enc.scene.OnEnter();
    EXPECT_EQ(world().currency, 800);
    EXPECT_EQ(SceneDoor::waves(enc.scene).waves.size(), 2u);
    // The second file is armed on the same scene right after the first has been entered. Its
    // roster of one tower must replace the former scenario's wider one.
    a.MCPArmReplay(fileOf("pierce_swarm_v1"));
    enc.scene.OnEnter();
    EXPECT_EQ(SceneDoor::inputRun(enc.scene).sel.cachedUnlocked, std::vector<std::string>{"pulse"});

    // Has to stand before the arming and the entry, since only lines logged during its lifetime
    // are captured. The entry itself goes on after the warning.
    hw::testing::LogCapture cap;
    a.MCPArmReplay(fileOf("gone_v1"));
    enc.scene.OnEnter();
    EXPECT_NE(std::find(cap.lines.begin(), cap.lines.end(),
                        "[REPLAY] scenario \"gone_v1\" is not in the committed registry — playback will desync\n"),
              cap.lines.end());
}

TEST_F(agentFixture, CombatTraceRing) {
    // A filter of 0 lets every tower and every enemy through. For the inspection at the end 0 is
    // an ordinary identifier that no tower carries, so it is refused.
    EXPECT_EQ(a.MCPStartCombatTrace(0, 0).rfind("combat trace ON (tower filter 0, enemy filter 0)", 0), 0u);
    json doc = json::parse(a.MCPCombatTraceJSON(0, 0));
    EXPECT_EQ(doc["enabled"], true);
    EXPECT_TRUE(doc["entries"].is_array() && doc["entries"].empty());
    EXPECT_EQ(a.MCPStopCombatTrace(), "combat trace OFF — 0 entries retained for get_combat_trace");
    EXPECT_EQ(a.MCPInspectTowerJSON(0).error().Message(), "no tower with id 0");
}

// The trace is the process's; each test starts its own.
TEST_F(agentFixture, CombatTraceFedByTheDamagePaths) {
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;
    world().currency = 100000;
    ASSERT_TRUE(a.MCPPlaceTower("pulse", 420, 440));
    uint32_t id = world().towers[0]->ID;
    a.MCPStartCombatTrace(0, 0);
    ASSERT_TRUE(a.MCPStartWave());
    ASSERT_TRUE(a.MCPAdvanceUntil("wave_complete", 6000));
    // An after-sequence of -1 starts from the oldest entry kept, and 2048 asks for the whole ring.
    json doc = json::parse(a.MCPCombatTraceJSON(-1, 2048));
    ASSERT_FALSE(doc["entries"].empty());
    const json& first = doc["entries"][0];
    EXPECT_EQ(first["tower_id"], id);
    EXPECT_EQ(first["tower_type"], "pulse");
    EXPECT_GT(first["tick"].get<uint32_t>(), 0u);
    bool killed = false;
    // A kill needs both signs: the mark on the entry and health at or below zero after the hit.
    // The mark is written only for a killing hit, so the key has to be looked for first.
    for (const json& e : doc["entries"]) killed = killed || (e.contains("killed") && e["health_after"] <= 0);
    EXPECT_TRUE(killed);
    uint64_t latest = doc["latest_seq"];
    // The after-sequence is exclusive: asking from the latest one returns nothing. A caller can
    // thus hand back the last sequence it read and get exactly what is new.
    EXPECT_TRUE(json::parse(a.MCPCombatTraceJSON(int64_t(latest), 0))["entries"].empty());
    a.MCPStopCombatTrace();
    // The ring and its sequence outlive the encounter: the next one's trace
    // pages on from the last sequence read.
    const size_t kept = doc["entries"].size();
    enc.enterCampaign(1, 42, 1, 1);
    json after = json::parse(a.MCPCombatTraceJSON(-1, 2048));
    // The new encounter has brought neither a fresh ring nor a fresh count. If the sequence began
    // again, a caller paging from its last number would miss every entry until the count caught
    // up.
    EXPECT_EQ(after["latest_seq"], latest);
    EXPECT_EQ(after["entries"].size(), kept);
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;
    world().currency = 100000;
    ASSERT_TRUE(a.MCPPlaceTower("pulse", 420, 440));
    a.MCPStartCombatTrace(0, 0);
    ASSERT_TRUE(a.MCPStartWave());
    ASSERT_TRUE(a.MCPAdvanceUntil("wave_complete", 6000));
    after = json::parse(a.MCPCombatTraceJSON(int64_t(latest), 2048));
    ASSERT_FALSE(after["entries"].empty());
    // The first hit of the second encounter follows directly on the last of the first, with no gap
    // and no repeat, although the trace was stopped and started again in between.
    EXPECT_EQ(after["entries"][0]["seq"], latest + 1);
    a.MCPStopCombatTrace();
}

// Each inspection lists its keys in the documented order; the optional ones
// appear once their figure is set and are left out at zero.
TEST_F(agentFixture, InspectionDocumentsNameEveryFigureInOrder) {
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;
    world().currency = 100000;
    ASSERT_TRUE(a.MCPPlaceTower("pulse", 420, 440));
    ASSERT_TRUE(a.MCPStartWave());
    ASSERT_TRUE(a.MCPStep(240));
    Tower* t = world().towers[0];
    // Gives each optional figure a value other than its default, so that every optional key has to
    // appear. The list below then fixes the full document and its order.
    t->Pierce = 2, t->ChainCount = 3, t->CritChance = 0.25, t->ArmorShred = 0.5, t->Locked = true;
    t->ActiveMode = ModeSpray;
    t->CorruptionEffect = corruptionEffect::stutter, t->CorruptionDepth = 2;
    Enemy pinned;  // a Sentinel's pin adds no key of its own
    pinned.Generation = 99;
    Enemy* const pinBefore = t->SentinelPinTarget;
    t->SentinelPinTarget = &pinned;
    auto keys = [](const std::string& text) {
        std::vector<std::string> out;
        // The document needs a name of its own: items() only refers to it, and in a loop over a
        // temporary it would be gone before the first key was read.
        const json doc = json::parse(text);
        for (const auto& item : doc.items()) out.push_back(item.key());
        return out;
    };
    auto tower = a.MCPInspectTowerJSON(t->ID);
    ASSERT_TRUE(tower);
    EXPECT_EQ(keys(*tower),
              (std::vector<std::string>{"id", "type", "name", "x", "y", "level", "xp_level", "damage", "range",
                                        "fire_rate", "cooldown", "damage_mult", "skill_damage_mult",
                                        "mode_damage_mult", "synergy_damage_mult", "xp_damage_mult",
                                        "nexus_damage_buff", "aria_boost_damage", "pierce", "chain_count",
                                        "crit_chance", "crit_multiplier", "armor_shred", "mode", "total_damage",
                                        "total_kills", "locked", "corruption_effect", "corruption_depth"}));
    t->SentinelPinTarget = pinBefore;
    json tj = json::parse(*tower);
    EXPECT_EQ(tj["mode"], "spray");
    EXPECT_EQ(tj["corruption_effect"], "STUTTER");
    EXPECT_EQ(tj["chain_count"], 3.0);

    // Whether an enemy is on the field at this moment depends on the wave's timing, so the test
    // steps on in half seconds until one is.
    for (int i = 0; i < 100 && world().enemies.empty(); ++i) ASSERT_TRUE(a.MCPStep(30));
    ASSERT_FALSE(world().enemies.empty());
    Enemy* e = world().enemies[0];
    // Some effects are given values and all the others are cleared, so that the expected list does
    // not depend on what the pulse tower has already done to this enemy. Stun, burn, shield and
    // armor must then be missing from the document.
    e->PoisonDamage = 4, e->PoisonTimer = 1.5, e->MarkedMult = 0.2, e->MarkedTimer = 3, e->BossPhase = 1;
    e->SlowAmount = e->SlowTimer = e->StunTimer = e->TeslaStunTimer = 0;
    e->BurnDamage = e->BurnTimer = e->VulnerabilityMult = e->VulnerabilityTimer = 0;
    e->Shield = e->MaxShield = e->Armor = 0;
    e->Invulnerable = e->Dead = false;
    auto enemy = a.MCPInspectEnemyJSON(e->Generation);
    ASSERT_TRUE(enemy);
    auto enemyKeys = keys(*enemy);
    // The top damage pair closes the document once a tower has hit it.
    if (enemyKeys.size() > 2 && enemyKeys.back() == "top_damage_amount") enemyKeys.resize(enemyKeys.size() - 2);
    EXPECT_EQ(enemyKeys, (std::vector<std::string>{"id", "type", "x", "y", "health", "max_health", "speed_mult",
                                                      "poison_damage", "poison_timer", "marked_mult",
                                                      "marked_timer", "boss_phase", "path_id", "path_progress"}));
    EXPECT_EQ(a.MCPInspectEnemyJSON(0).error().Message(),
              "no enemy with id 0 (ids are the stable per-spawn generation from get_state)");

    // The top damage pair names a tower that dealt something; a source that
    // dealt 0 names none.
    damageSourceMap* kept = std::exchange(e->DamageSources, new damageSourceMap);
    (*e->DamageSources)[t->statsSource] = 0;
    json none = json::parse(*a.MCPInspectEnemyJSON(e->Generation));
    EXPECT_FALSE(none.contains("top_damage_tower_id")) << none.dump();
    EXPECT_FALSE(none.contains("top_damage_amount")) << none.dump();
    (*e->DamageSources)[t->statsSource] = 12.5;
    json top = json::parse(*a.MCPInspectEnemyJSON(e->Generation));
    EXPECT_EQ(top["top_damage_tower_id"], t->ID);
    EXPECT_EQ(top["top_damage_amount"], 12.5);
    // Puts the enemy's own table back and deletes the test's in one step. The order matters: the
    // enemy is freed later with whatever table it holds, so it must not keep the one deleted here.
    delete std::exchange(e->DamageSources, kept);
}

TEST_F(agentFixture, CombatTraceRingAndFilters) {
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;
    world().currency = 100000;
    ASSERT_TRUE(a.MCPPlaceTower("pulse", 420, 440));
    const Tower* t = world().towers[0];
    Enemy e{};
    e.Generation = 7;
    e.HP = 5;
    combatTrace& trace = *world().damageTrace;

    // A tower filter keeps damage without a tower out.
    a.MCPStartCombatTrace(t->ID, 0);
    // The ring belongs to the process and earlier tests have fed it, so positions are counted from
    // the sequence found here and not from 1.
    uint64_t base = trace.LatestSeq();
    traceUnattributed(&trace, "aria:fermata", &e, 3);
    recordCombatTrace(&trace, t, &e, 2);
    json doc = json::parse(a.MCPCombatTraceJSON(0, 0));
    ASSERT_EQ(doc["entries"].size(), 1u);
    // Two hits were offered and one was kept. The hit without a tower did not take a number
    // either: the kept one is base + 1, so a filter leaves no gaps in the sequence.
    EXPECT_EQ(doc["entries"][0]["seq"], base + 1);

    // A restart empties the ring; the sequence goes on.
    a.MCPStartCombatTrace(0, 0);
    traceUnattributed(&trace, "aria:fermata", &e, 3);
    traceUnattributed(&trace, "aria:fermata", &e, 0);  // nothing dealt, nothing recorded
    // The restart emptied the ring, but the count went on, and the new entry is base + 2. Asking
    // after base + 1 therefore returns it alone; the hit of 0 has left no entry.
    doc = json::parse(a.MCPCombatTraceJSON(int64_t(base + 1), 0));
    ASSERT_EQ(doc["entries"].size(), 1u);
    EXPECT_EQ(doc["entries"][0]["tower_id"], 0);
    EXPECT_EQ(doc["entries"][0]["tower_type"], "aria:fermata");
    EXPECT_FALSE(doc.contains("older_entries_dropped"));

    // Full at 2048 reports dropping before anything was overwritten.
    for (int i = 1; i < 2048; ++i) recordCombatTrace(&trace, t, &e, 1);
    doc = json::parse(a.MCPCombatTraceJSON(0, 5000));
    // A request for 5000 is beyond what may be asked and falls back to 200 entries, while 2048 is
    // granted below. The newest ones are returned, so the last of them carries the latest
    // sequence.
    EXPECT_EQ(doc["entries"].size(), 200u);
    EXPECT_EQ(doc["older_entries_dropped"], true);
    EXPECT_EQ(doc["entries"][199]["seq"], doc["latest_seq"]);
    // The 2049th entry overwrites the oldest. That was the one without a tower, so the list now
    // begins with a pulse hit.
    recordCombatTrace(&trace, t, &e, 1);
    doc = json::parse(a.MCPCombatTraceJSON(0, 2048));
    EXPECT_EQ(doc["entries"].size(), 2048u);
    EXPECT_EQ(doc["entries"][0]["tower_type"], "pulse");  // the aria entry was the oldest
    EXPECT_EQ(a.MCPStopCombatTrace(), "combat trace OFF — 2048 entries retained for get_combat_trace");
    recordCombatTrace(&trace, t, &e, 1);
    // A hit offered after the stop does not move the sequence, while what was recorded before
    // stays readable.
    EXPECT_EQ(json::parse(a.MCPCombatTraceJSON(0, 0))["latest_seq"], doc["latest_seq"]);
}

TEST_F(agentFixture, EventFeed) {
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;
    world().currency = 100000;
    ASSERT_TRUE(a.MCPPlaceTower("pulse", 420, 440));  // at tick 0
    // The since-tick is exclusive. The placement happened at tick 0, so asking since 0 leaves it
    // out, and -1 is the way to ask from the beginning.
    json doc = json::parse(a.MCPEventsJSON(0, 0, 0, false));
    EXPECT_TRUE(doc["events"].empty());
    doc = json::parse(a.MCPEventsJSON(-1, 0, 0, false));
    ASSERT_EQ(doc["events"].size(), 1u);
    EXPECT_EQ(doc["events"][0].dump(), Sprintf(R"({"tick":0,"seq":%d,"kind":"tower_place","detail":"pulse"})",
                                               doc["latest_seq"].get<uint64_t>()));
    // The match identifier is made of a running number and the level. The number goes up with each
    // entry, as m2_L1 shows below, so a caller can notice that the same level has been started
    // again.
    EXPECT_EQ(doc["match_id"], "m1_L1");
    uint64_t placed = doc["latest_seq"];
    ASSERT_TRUE(a.MCPStartWave());
    ASSERT_TRUE(a.MCPStep(1));
    // An after-sequence wins over the since-tick.
    doc = json::parse(a.MCPEventsJSON(1000, int64_t(placed), 0, false));
    ASSERT_FALSE(doc["events"].empty());
    EXPECT_EQ(doc["events"][0]["kind"], "wave_start");
    EXPECT_EQ(doc["events"][0]["detail"], "1");
    EXPECT_EQ(doc["events"][0]["seq"], placed + 1);


    // Sound effects interleave by sequence; a full ring reports dropping.
    enc.scene.mcpEmitSFX("place");
    enc.scene.mcpEmit("reprise", "");
    doc = json::parse(a.MCPEventsJSON(-1, 0, 0, true));
    // The last two events are looked at from the end, because play has already left others in
    // front of them. The effect was emitted first and must come first; the event without a detail
    // has no such key, instead of an empty one.
    size_t n = doc["events"].size();
    ASSERT_GE(n, 2u);
    EXPECT_EQ(doc["events"][n - 2]["kind"], "sfx");
    EXPECT_EQ(doc["events"][n - 2]["detail"], "place");
    EXPECT_EQ(doc["events"][n - 1]["kind"], "reprise");
    EXPECT_FALSE(doc["events"][n - 1].contains("detail"));
    for (int i = 0; i < 1030; ++i) enc.scene.mcpEmit("kill", "basic");
    // A request for 2000 falls back to 200, as with the combat trace, and the newest are kept: the
    // last one listed has the latest sequence. After 1030 more events the feed also says that
    // older ones are gone.
    doc = json::parse(a.MCPEventsJSON(-1, 0, 2000, false));
    EXPECT_EQ(doc["events"].size(), 200u);
    EXPECT_EQ(doc["older_events_dropped"], true);
    EXPECT_EQ(doc["events"][199]["seq"], doc["latest_seq"]);
    enc.scene.OnEnter();
    doc = json::parse(a.MCPEventsJSON(-1, 0, 0, true));
    EXPECT_EQ(doc["match_id"], "m2_L1");
    EXPECT_TRUE(doc["events"].empty());
    // The feed is empty after the new entry, but its sequence has gone on. A number read in the
    // former match therefore still works as the place to continue from.
    EXPECT_GT(doc["latest_seq"].get<uint64_t>(), placed);

    // The encounter's events stay readable once it is left, until the next entry.
    enc.scene.mcpEmit("kill", "basic");
    const size_t kept = json::parse(a.MCPEventsJSON(-1, 0, 0, true))["events"].size();
    ASSERT_EQ(kept, 1u);
    enc.scene.OnExit();
    EXPECT_EQ(json::parse(a.MCPEventsJSON(-1, 0, 0, true))["events"].size(), kept);
    enc.scene.OnEnter();
    EXPECT_TRUE(json::parse(a.MCPEventsJSON(-1, 0, 0, true))["events"].empty());
}

TEST_F(agentFixture, ReplayExport) {
    // The process number keeps runs that go on side by side out of each other's folder, and the
    // removal clears what a crashed run with the same number may have left.
    auto dir = std::filesystem::temp_directory_path() / ("hw-agent-export-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    a.SetDataDir(dir.string());
    auto out = dir / "replays" / "mcp";
    struct Case {
        const char* name;
        std::string want;  // the written file; empty: refused
    };
    // Only the last part of a name counts, whichever slash divides it, so every file lands in the
    // same folder: "../../up/run2" becomes run2.hwr. The ending is added where there is none and
    // kept where there is one. Refused are a name that is only dots, CON, which Windows reserves
    // for a device, and a name with a drive's colon.
    const Case cases[] = {
        {"run1", "run1.hwr"},
        {"../../up/run2", "run2.hwr"},
        {"sub\\dir\\run3.rep", "run3.rep"},
        {"trailing/", "trailing.hwr"},
        {"..", ""},
        {"CON", ""},
        {"c:run", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = a.MCPExportReplay(c.name);
        if (c.want.empty()) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r) << r.error().Message();
        // No tick has run and the placement of towers has not begun, hence 0 and 0. "Recording
        // continues" is meant literally: the same recorder serves all the exports of this loop.
        EXPECT_EQ(*r, Sprintf("replay exported to %s (0 actions, 0 ticks, recording continues)", (out / c.want).string()));
        std::ifstream f(out / c.want, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // Reads the file back through the ordinary parser. That shows it is complete on disk once
        // the command has answered, although the encounter is still going on.
        auto parsed = replay::ParseReplay(bytes);
        ASSERT_TRUE(parsed) << parsed.error().Message();
        EXPECT_EQ(parsed->Header.LevelNum, 1);
    }
    // Without a name one is made from the level and the tick. Only its beginning is compared,
    // since the rest differs from run to run.
    auto unnamed = a.MCPExportReplay("");
    ASSERT_TRUE(unnamed);
    EXPECT_NE(unnamed->find((out / "mcp_L1_tick0_").string()), std::string::npos) << *unnamed;
    // Removes the recorder from the running encounter, which leaves nothing to export. The command
    // must then refuse and not write an empty file.
    SceneDoor::replayRun(enc.scene).recorder.reset();
    EXPECT_EQ(a.MCPExportReplay("x").error().Message(), "no replay recording active in this match");
    std::filesystem::remove_all(dir);
}

TEST_F(agentFixture, StateReportARIASlots) {
    ariaState& aria = SceneDoor::ariaRun(enc.scene).aria;
    data::StarUpgradeDef fermata;
    fermata.Name = "Fermata";
    fermata.Tier = 2;
    data::StarUpgradeDef dissonance;
    dissonance.Name = "Dissonance";
    aria.abilities = {};
    // The four values are the type, the definition, the cooldown left and the charges. The slots
    // hold pointers to definitions that are locals of this test, which is why the slots are
    // emptied again at the end.
    aria.abilities[1] = {data::ARIAAbilityType::Fermata, &fermata, 4.5, 0};
    aria.abilities[3] = {data::ARIAAbilityType::Dissonance, &dissonance, 0, 2};
    aria.targetingSlot = 3;
    json st = state();
    // Compares the text itself, so order and number format count too. Empty slots 0 and 2 are
    // skipped, yet each entry keeps its own slot number. Fermata goes by its cooldown and is not
    // ready with 4.5 s left; Dissonance goes by charges and is ready with 2. Its tier was not set,
    // so that key is missing.
    EXPECT_EQ(st["aria"].dump(),
              R"([{"slot":1,"type":"fermata","name":"Fermata","tier":2,"cooldown_sec":4.5,"ready":false},)"
              R"({"slot":3,"type":"dissonance","name":"Dissonance","cooldown_sec":0.0,"charges":2,"charge_based":true,"ready":true}])");
    EXPECT_EQ(st["aria_targeting_slot"], 3);
    aria.abilities = {};
    EXPECT_FALSE(state().contains("aria"));
}

// The agent's ARIA and Reprise commands refuse in the order a player's
// press would fail, and otherwise act through the player's routines.
TEST_F(agentFixture, ARIAAndRepriseCommands) {
    ariaState& aria = SceneDoor::ariaRun(enc.scene).aria;
    data::StarUpgradeDef fermata, dissonance;
    fermata.Name = "Fermata", dissonance.Name = "Dissonance";
    aria.abilities = {};
    aria.abilities[1] = {data::ARIAAbilityType::Fermata, &fermata, 4.5, 0};
    aria.abilities[3] = {data::ARIAAbilityType::Dissonance, &dissonance, 0, 0};
    // Turns either outcome into one string, with "accepted: " in front of a success. A command
    // that wrongly goes through then fails with its answer on show.
    const auto refusal = [](const Text& t) { return t ? std::string("accepted: ") + *t : t.error().Message(); };
    EXPECT_EQ(refusal(a.MCPActivateARIA(4)), "slot must be 0-3, got 4");
    EXPECT_EQ(refusal(a.MCPActivateARIA(0)), "ARIA slot 0 is empty");
    // The four refusals come from four states of a slot: outside 0 to 3, empty, cooling down, and
    // without charges. An ability that works by charges is refused for these even though its
    // cooldown stands at 0.
    EXPECT_EQ(refusal(a.MCPActivateARIA(1)), "Fermata is on cooldown for 4.5s more");
    EXPECT_EQ(refusal(a.MCPActivateARIA(3)), "Dissonance has no charges remaining");
    EXPECT_EQ(refusal(a.MCPAriaTarget(400, 400)), "no ARIA ability is awaiting a target — call activate_aria first");
    aria.abilities[3].Charges = 2;
    // Arming and casting are two calls. Between them targetingSlot remembers the armed slot, and a
    // cast that fails leaves it set, so a caller may simply try another position.
    EXPECT_EQ(refusal(a.MCPActivateARIA(3)), "accepted: Dissonance armed — call aria_target with world coordinates to cast");
    EXPECT_EQ(aria.targetingSlot, 3);
    // Far from every route the barrier cannot be laid: still armed.
    EXPECT_EQ(refusal(a.MCPAriaTarget(5, 5)),
              "accepted: Dissonance: click at (5, 5) did not complete the cast (still targeting — position may be invalid)");

    // The first level has no Reprise; a state of its own stands in.
    sceneRepriseState& rs = SceneDoor::repriseRun(enc.scene);
    ASSERT_EQ(rs.repriseState, nullptr);
    EXPECT_EQ(refusal(a.MCPActivateReprise()), "Reprise is not available in this mode");
    RepriseState st;
    rs.repriseState = &st;
    st.UsesRemaining = 0;
    EXPECT_EQ(refusal(a.MCPActivateReprise()), "no Reprise uses remaining");
    st.UsesRemaining = 2, st.Cooldown = 12.25;
    // 12.25 can be held exactly in binary, and a tie at one decimal goes to the even digit, so the
    // text reads 12.2 and not 12.3.
    EXPECT_EQ(refusal(a.MCPActivateReprise()), "Reprise on cooldown for 12.2s more");
    st.Cooldown = 0, st.Count = 0;
    EXPECT_EQ(refusal(a.MCPActivateReprise()), "no rewind history recorded yet — advance the sim first");
    // Count is still 0 here, yet the answer is about the crescendo, and two lines on it is about
    // the running rewind. Both are therefore checked before the missing history; uses and cooldown
    // were cleared out of the way above.
    world().crescendoActive = true;
    EXPECT_EQ(refusal(a.MCPActivateReprise()), "Reprise is auto-fired during the crescendo — manual activation is blocked");
    world().crescendoActive = false;
    st.RewindActive = true;
    EXPECT_EQ(refusal(a.MCPActivateReprise()), "a Reprise rewind is already running");
    rs.repriseState = nullptr;
}

// The tutorial holds early waves while a step waits to open, as it does the player's key.
TEST_F(agentFixture, TutorialStepPendingHoldsTheWave) {
    tutorialState& tut = SceneDoor::ariaRun(enc.scene).tutorial;
    world().gameMode = ModeTutorial;
    // Step 14 is over and step 15 waits to open. A pending step other than 0 is what blocks the
    // send; once it is set to 0 the same call goes through, with the step still at 14.
    tut.step = 14, tut.pendingStep = 15;
    const Text held = a.MCPStartWave();
    ASSERT_FALSE(held);
    EXPECT_EQ(held.error().Message(), "tutorial is currently blocking early wave sends");
    tut.pendingStep = 0;
    EXPECT_TRUE(a.MCPStartWave());
}

// A mode change names the mode the tower turns to, as the player's panel does.
TEST_F(agentFixture, CycleTowerModeNamesTheTargetMode) {
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;
    world().currency = 100000;
    ASSERT_TRUE(a.MCPPlaceTower("pulse", 420, 440));
    Tower* t = world().towers.back();
    const uint32_t id = t->ID;
    const auto refusal = [](const Text& r) { return r ? std::string("accepted: ") + *r : r.error().Message(); };
    EXPECT_EQ(refusal(a.MCPCycleTowerMode(id)), Sprintf("pulse (id %d) has no alternate modes unlocked", id));
    // Gives the tower two modes by hand, the base mode 0 and overclock. The count and the buffer
    // belong together: only the first AvailableModeCount entries of the buffer are meant to be
    // read.
    t->AvailableModeCount = 2;
    t->availableModeBuf[0] = 0;
    t->availableModeBuf[1] = ParseTowerMode("overclock").first;
    EXPECT_EQ(refusal(a.MCPCycleTowerMode(id)),
              Sprintf("accepted: pulse (id %d) reconfiguring to overclock (takes 1.5s game time)", id));
    // The change takes 1.5 s of game time and no tick has run, so the tower is still between
    // modes. A second request must be refused, or it would start the change over.
    EXPECT_EQ(refusal(a.MCPCycleTowerMode(id)), Sprintf("pulse (id %d) is already reconfiguring", id));
}

// Once the level is lost no tick runs, so a rewind asked for on the end
// screen could never finish: it is refused, not reported as started.
TEST_F(agentFixture, RepriseIsRefusedOnTheEndScreen) {
    sceneRepriseState& rs = SceneDoor::repriseRun(enc.scene);
    // The scene holds the state twice, once as its owner and once as the plain pointer that the
    // rest of the code reads. Both have to be set, with the pointer taken from the owner.
    rs.own = NewRepriseState(1);
    rs.repriseState = rs.own.get();
    const RepriseState& st = *rs.repriseState;
    // Runs until at least one snapshot exists. The refusal at the end can then be due only to the
    // defeat, as uses, cooldown and history would all allow a rewind.
    for (int i = 0; i < 600 && st.Count == 0; ++i) ASSERT_TRUE(enc.scene.Update());
    ASSERT_GT(st.Count, 0);
    world().lives = 0;
    for (int i = 0; i < 1000 && enc.scene.State() != StateDefeat; ++i) ASSERT_TRUE(enc.scene.Update());
    ASSERT_EQ(enc.scene.State(), StateDefeat);
    const int64_t uses = st.UsesRemaining;
    const Text t = a.MCPActivateReprise();
    ASSERT_FALSE(t) << *t;
    EXPECT_EQ(t.error().Message(), "cannot use Reprise in state \"defeat\"");
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(enc.scene.Update());
    EXPECT_FALSE(st.RewindActive);
    // A refused call must cost nothing: ten frames later no rewind has begun and the number of
    // uses is the same as before.
    EXPECT_EQ(st.UsesRemaining, uses);
}

TEST_F(agentFixture, ProjectileAnomalyReportedOncePerEpisode) {
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;
    world().currency = 100000;
    ASSERT_TRUE(a.MCPPlaceTower("pulse", 420, 440));
    auto placed = a.MCPPlaceTower("tesla", 670, 400);
    ASSERT_TRUE(placed) << placed.error().Message();
    Tower* pulse = world().towers[0];
    Tower* tesla = world().towers[1];
    auto& watch = SceneDoor::shell(enc.scene).projectileWatch;
    EXPECT_FALSE(watch.on);  // the variable is unset here
    // Calls the survey directly with one tick's time and leaves the simulation alone, so the
    // cooldown set by hand stays as it is. Each run has a capture of its own and returns only the
    // lines of that run.
    auto run = [&](int ticks) {
        hw::testing::LogCapture cap;
        for (int i = 0; i < ticks; ++i)
            debugMaybeLogProjectileAnomaly(SceneDoor::shell(enc.scene), enc.scene.world(), enc.scene.waveDirector(), 1.0 / 60);
        return cap.lines;
    };
    // A cooldown that is not a number never counts down to zero, and comparisons with it are
    // false, so such a tower would stand still for good. That makes it a simple way to bring the
    // anomaly about.
    pulse->CoolDown = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(run(60).empty());  // off: nothing is surveyed

    watch.on = true;
    pulse->CoolDown = 1;
    tesla->CoolDown = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(run(60).empty());  // tesla towers shoot no projectiles
    tesla->CoolDown = 1;

    pulse->CoolDown = std::numeric_limits<double>::quiet_NaN();
    // 29 ticks are 0.483 s, just short of the half second for which the fault has to last. The
    // next run crosses that line early and then stays silent for the rest of its 600 ticks.
    EXPECT_TRUE(run(29).empty());
    auto first = run(600);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].rfind("[PROJECTILE ANOMALY] stage=1 wave=0/", 0), 0u) << first[0];
    EXPECT_NE(first[0].find("  disabled[bomber=0 corruptor=0 other=0] drained=0 stuck_cd=1 zero_boost=0 zero_fr=0\n"),
              std::string::npos) << first[0];
    EXPECT_NE(first[0].find("  T0[pulse] cd=NaN fr="), std::string::npos) << first[0];
    // One healthy tick ends the episode and resets the waiting time. When the fault returns it has
    // to last another half second, 31 ticks being just over it, and is then reported anew.
    pulse->CoolDown = 1;
    EXPECT_TRUE(run(1).empty());
    pulse->CoolDown = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(run(31).size(), 1u);  // half a second of game time after it returns
}

TEST_F(agentFixture, WorkerStallReport) {
    hw::testing::LogCapture cap;
    // One of three parts of the phase has finished. The encounter's line in the report comes from
    // the agent, which entered itself as the source of that line when it was built; hence the
    // comparison with its own DebugSnapshot.
    logWorkerPhaseTimeout(world(), "tower_targeting", 1, 3);
    ASSERT_EQ(cap.lines.size(), 3u);
    EXPECT_EQ(cap.lines[0], "[WORKER STALL] phase=tower_targeting completed=1/3 " + a.DebugSnapshot() + "\n");
    EXPECT_EQ(cap.lines[1], "[WORKER STALL] channels: tower_work=0 tower_done=0 enemy_work=0 enemy_done=0 "
                            "projectile_work=0 projectile_done=0\n");
    EXPECT_EQ(cap.lines[2].rfind("[WORKER STALL] stacks", 0), 0u);
}

// A save manager that keeps the endless runs it is handed.
struct endlessSaves final : neutralSaveManager, endlessRunStore {
    std::vector<save::EndlessSaveData> saved;
    // -1 stands for "not asked yet", which a real capacity, even one of 0, could not express.
    int64_t prepared = -1;
    bool perfLogging = false;
    bool IsPerfLoggingEnabled() override { return perfLogging; }
    void SaveActiveEndlessRun(const save::EndlessSaveData& run) override { saved.push_back(run); }
    void PrepareEndlessSnapshotCapacity(int64_t towers) override { prepared = towers; }
};

TEST(EndlessSnapshot, SavedAfterEachClearedWaveAndOnQuit) {
    headlessEncounter enc;
    endlessSaves saves;
    // Has to come before the entry. The entry is what announces the number of towers to make room
    // for, and the check after OnEnter compares that number with the scene's capacity plan.
    enc.scene.SetSaveManager(&saves);
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    enc.scene.SetMode(ModeEndless);
    enc.scene.SetLevel(1);
    enc.scene.SetForcedSeed(42);
    enc.scene.OnEnter();
    EXPECT_EQ(saves.prepared, enc.scene.CapacityPlan().Towers);
    Agent a{enc.scene};
    World& w = SceneDoor::world(enc.scene);
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;
    w.currency = 100000;
    ASSERT_TRUE(a.MCPPlaceTower("pulse", 420, 440));
    ASSERT_TRUE(a.MCPUpgradeTower(w.towers[0]->ID));
    ASSERT_TRUE(a.MCPStartWave());
    ASSERT_TRUE(a.MCPAdvanceUntil("wave_complete", 20000));
    // Exactly one save for one cleared wave. The tower was upgraded before the wave, so the saved
    // level of 1 also shows that the snapshot takes the tower's present state and not the one it
    // was placed with.
    ASSERT_EQ(saves.saved.size(), 1u);
    const save::EndlessSaveData& run = saves.saved[0];
    EXPECT_EQ(run.LevelID, 1);
    EXPECT_EQ(run.Wave, 1);
    EXPECT_EQ(run.Currency, w.currency);  // saved with the clear's reward paid
    EXPECT_EQ(run.Lives, w.lives);
    EXPECT_EQ(run.Seed, SceneDoor::world(enc.scene).rules.waveSeed);
    EXPECT_EQ(run.StartTime, 0);
    EXPECT_GT(run.SavedAt, 0);
    ASSERT_TRUE(run.Towers && run.Towers->size() == 1u);
    EXPECT_EQ((*run.Towers)[0].TowerID, "pulse");
    EXPECT_EQ((*run.Towers)[0].Level, 1);
    EXPECT_EQ((*run.Towers)[0].X, 420);

    // Quitting from the pause menu saves too, unless the run is lost.
    activatePauseMenuItem(enc.scene, 5);
    EXPECT_EQ(saves.saved.size(), 2u);
    w.lives = 0;
    activatePauseMenuItem(enc.scene, 5);
    EXPECT_EQ(saves.saved.size(), 2u);

    enc.scene.SetMode(ModeCampaign);
    enc.scene.OnEnter();
    // In a campaign there is no endless run to write: serialising gives null, and the flush has to
    // cope with that and hand nothing to the store.
    EXPECT_EQ(serializeEndlessRun(enc.scene), nullptr);
    flushEndlessSnapshot(enc.scene);
    EXPECT_EQ(saves.saved.size(), 2u);
}

// Every fifth cleared wave logs the heap when the performance log is on.
TEST(EndlessSnapshot, EveryFifthClearLogsTheHeap) {
    headlessEncounter enc;
    endlessSaves saves;
    saves.perfLogging = true;
    enc.scene.SetSaveManager(&saves);
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    enc.scene.SetMode(ModeEndless);
    enc.scene.SetLevel(1);
    enc.scene.SetForcedSeed(42);
    enc.scene.OnEnter();
    sceneWaveDirector& d = SceneDoor::waves(enc.scene);
    hw::testing::LogCapture cap;
    // Sets the wave number and reports the clear directly, which spares playing the waves. 4 and 6
    // stay silent, 5 and 10 log, and each of the four clears saves the run. Wave 15 would be due
    // as well, but by then the log is switched off.
    for (int64_t wave : {4, 5, 6, 10}) {
        d.waveMgr.WaveNumber = wave;
        onWaveCleared(SceneDoor::world(enc.scene), d);
    }
    EXPECT_EQ(cap.count("[PERF] Wave 5 complete - heap: "), 1u);
    EXPECT_EQ(cap.count("[PERF] Wave 10 complete - heap: "), 1u);
    EXPECT_EQ(cap.count("[PERF] Wave "), 2u);
    EXPECT_EQ(saves.saved.size(), 4u);
    saves.perfLogging = false;
    d.waveMgr.WaveNumber = 15;
    onWaveCleared(SceneDoor::world(enc.scene), d);
    EXPECT_EQ(cap.count("[PERF] Wave "), 2u);
}

TEST_F(agentFixture, Switches) {
    EXPECT_EQ(a.MCPSetFrozen(true), "simulation frozen — rendering continues; advance with step_ticks / advance_until");
    EXPECT_TRUE(world().mcpFrozen);
    EXPECT_EQ(a.MCPSetFrozen(false), "simulation resumed (realtime)");
    // There is no tower with id 1 on this field, yet the answer is about the mode: the arguments
    // are checked before the tower is looked up. The next line gets past the mode with a capital
    // letter, so these names are accepted in any case, and then fails on the filter.
    EXPECT_EQ(a.MCPSetTargeting(1, "sideways", 0).error().Message(),
              "unknown targeting mode \"sideways\" (default, first, last, strongest, closest, weakest, fastest, "
              "farthest, armored, shielded)");
    EXPECT_EQ(a.MCPSetTargeting(1, "Closest", -1).error().Message(),
              "filter must be 0 (any), 1 (ground first), 2 (air first), or 3 (air only, rogue)");
    EXPECT_EQ(a.MCPUndoTower().error().Message(), "nothing to undo — no recent tower placement");
}

// An agent's targeting choice is remembered for the tower type, outside the
// roguelike and perf-test runs.
TEST_F(agentFixture, TargetingChoiceIsStoredInTheProfile) {
    // Takes down what it is told to remember and does nothing else. Being both a save manager and
    // a targeting store is what lets the scene find the second role through the first.
    struct profile final : neutralSaveManager, targetingChoiceStore {
        std::vector<std::tuple<std::string, int64_t, int8_t>> stored;
        void SetTargetingMode(std::string_view tower, int64_t mode, int8_t filter) override {
            stored.emplace_back(std::string(tower), mode, filter);
        }
    } saves;
    ASSERT_TRUE(a.MCPPlaceTower("hero_overture", 670, 400));
    Tower* t = world().towers.back();
    t->ManualTargetUnlock = true;
    enc.scene.SetSaveManager(&saves);
    ASSERT_TRUE(a.MCPSetTargeting(t->ID, "closest", 2));
    ASSERT_EQ(saves.stored.size(), 1u);
    EXPECT_EQ(std::get<0>(saves.stored[0]), "hero_overture");
    EXPECT_EQ(std::get<1>(saves.stored[0]), int64_t(t->TargetingOverride));
    EXPECT_EQ(std::get<2>(saves.stored[0]), 2);
    // The two exceptions one after the other: first a perf-test run, then the roguelike mode with
    // the perf flag off again, so that each is tested alone. Both commands succeed and change the
    // tower; only the store hears nothing, and its size stays at 1.
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;
    ASSERT_TRUE(a.MCPSetTargeting(t->ID, "first", 1));
    SceneDoor::dev(enc.scene).devConsolePerfTest = false;
    world().gameMode = ModeRoguelike;
    ASSERT_TRUE(a.MCPSetTargeting(t->ID, "last", 0));
    EXPECT_EQ(saves.stored.size(), 1u);
    // The store is a local, so the fixture's own save manager goes back in before it ends.
    enc.scene.SetSaveManager(&enc.saves);
}

TEST_F(agentFixture, PerfCarriesTheCapacityFreeze) {
    json p = json::parse(a.MCPPerfJSON());
    // The document is exactly these keys, in this order.
    std::vector<std::string> keys;
    for (const auto& [k, v] : p.items()) keys.push_back(k);
    const std::vector<std::string> want = {"fps", "tps", "frame_count", "slow_frames", "gpu_frame_ms_avg",
        "adaptive_pressure", "adaptive_render_level", "adaptive_quality_level", "enemies", "projectiles", "towers",
        "heap_alloc_mb", "heap_objects", "heap_goal_mb", "runtime_obtained_mb", "runtime_memory_limit_mb", "num_gc",
        "encounter_start_heap_mb", "encounter_start_heap_objects", "encounter_start_delta_mb",
        "encounter_start_object_delta", "encounter_heap_growth_mb", "encounter_heap_object_growth",
        "encounter_gc_runs", "encounter_gc_runs_per_minute", "encounter_uptime_seconds", "capacity_freeze"};
    EXPECT_EQ(keys, want);
    // The limit is the largest 64-bit value, in other words none, given in megabytes like its
    // neighbours: 2^63 divided by 2^20 is 2^43, about 8.8 × 10^12.
    EXPECT_DOUBLE_EQ(p["runtime_memory_limit_mb"].get<double>(), double(INT64_MAX) / (1024.0 * 1024.0));
    ASSERT_TRUE(p.contains("capacity_freeze"));
    const json& f = p["capacity_freeze"];
    EXPECT_EQ(f["armed"], true);
    // These counts pin the size of the capacity plan. Adding or removing a gauge or a planned
    // figure makes the test fail, which is the reminder to look at the report as well.
    EXPECT_EQ(f["gauge_count"], 194);
    EXPECT_EQ(f["spatial_grids"].size(), 3u);
    EXPECT_EQ(f["spatial_grids"][0]["name"], "enemy");
    EXPECT_EQ(f["plan"].size(), 33u);
    // Must be read before the next report is made, because making a report is itself one of the
    // checks that are counted.
    uint64_t checks = f["checks"];
    // Each snapshot of an armed freeze takes one check.
    EXPECT_EQ(json::parse(a.MCPPerfJSON())["capacity_freeze"]["checks"], checks + 1);
    // The replay recorder's buffers are the encounter's; level 1 has no Reprise.
    const replay::Recorder* rec = SceneDoor::replay(enc.scene).recorder();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(f["replay_action_capacity"], rec->ActionCapacity());
    EXPECT_EQ(f["replay_tower_id_capacity"], rec->TowerIDCapacity());
    EXPECT_GT(f["replay_action_capacity"].get<int64_t>(), 0);
    EXPECT_EQ(f["replay_overflowed"], false);
    EXPECT_EQ(f["reprise_history_slots"], 0);
}

TEST(PerfCapacityFreeze, ReportsTheReprisesHistory) {
    headlessEncounter enc;
    enc.saves.selectedHero = "hero_overture";
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    // Level 9 is one that has a Reprise, unlike level 1 of the fixture, so here the history
    // figures are real ones and not the zeros of an absent state.
    enc.enterCampaign(9, 42, 1, 1);
    const RepriseState* r = SceneDoor::repriseRun(enc.scene).repriseState;
    ASSERT_NE(r, nullptr);
    Agent a{enc.scene};
    const json f = json::parse(a.MCPPerfJSON())["capacity_freeze"];
    // A tier-1 Reprise holds its six seconds of snapshots at ten a second.
    EXPECT_EQ(f["reprise_history_slots"], 60);
    EXPECT_EQ(f["reprise_history_slots"], r->MaxSnapshots);
    EXPECT_EQ(f["reprise_skipped_snapshots"], r->SkippedSnapshots);
}

// The console host on a live encounter, run from a folder outside the source tree.
struct consoleHostFixture : agentFixture {
    // The folder the tests were started from and the one this test works in. The console reads and
    // writes its layout file by a relative name, so changing the working folder is what keeps
    // tests away from the source tree.
    std::filesystem::path old, dir;
    void SetUp() override {
        agentFixture::SetUp();
        old = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() / ("hw-console-host-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    // Goes back to the old folder first and only then removes the other. Otherwise the process
    // would be left standing in a folder that is gone, and every relative path after it would
    // fail.
    void TearDown() override {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    devconsole::Host& host() { return *a.DevConsoleHost(nullptr); }
};

TEST_F(consoleHostFixture, TowersAndLayoutKey) {
    ASSERT_TRUE(a.MCPPlaceTower("hero_overture", 670, 400));
    // The point is 5 off the tower's centre on both axes and still hits. The handle returned is
    // the tower's id, which the calls below take.
    auto hit = host().HitTestTower(675, 405);
    ASSERT_TRUE(hit.Hit);
    EXPECT_EQ(hit.Handle, 1);
    EXPECT_EQ(host().TowerLabelFor(1), "hero_overture");
    host().SetTowerPos(1, 700, 420);
    EXPECT_EQ(host().EnumerateTowers()[0].X, 700);
    // A moved tower has to mark the tower grid as out of date. Searches by position would go on
    // finding it at the old place if it did not.
    EXPECT_TRUE(world().towerGridDirty);
    EXPECT_FALSE(host().HitTestTower(100, 100).Hit);
    // An ordinary campaign level has no layout key, and without one there is nothing to save under
    // and nothing to restart; both calls refuse with their own text.
    EXPECT_EQ(host().LayoutKey(), "");
    EXPECT_EQ(host().SaveCurrentLayout().Err->Message(), "no active showcase / tutorial — nothing to save");
    EXPECT_EQ(host().Restart().error().Message(), "nothing to restart — no active showcase / tutorial");
    EXPECT_TRUE(host().DeleteTower(1));
    EXPECT_TRUE(host().EnumerateTowers().empty());
    // The tower is gone, so index 0 lies outside the list. The call answers false instead of
    // reaching into an empty vector.
    EXPECT_FALSE(host().DeleteTowerAtIndex(0));
}

TEST_F(consoleHostFixture, Lists) {
    // The order is fixed: the tutorial, the hero showcase, then one entry for each tower showcase.
    auto tutorials = host().AvailableTutorials();
    ASSERT_GE(tutorials.size(), 2u);
    EXPECT_EQ(tutorials[0].ID, "tutorial");
    EXPECT_EQ(tutorials[1].Description, "5 heroes");
    for (size_t i = 2; i < tutorials.size(); ++i) EXPECT_EQ(tutorials[i].Label, "tower showcase");
    EXPECT_EQ(host().LaunchTowerShowcase("nope").error().Message(), "no showcase for tower: nope");
    EXPECT_EQ(host().LaunchChallenge("nope").error().Message(), "no challenge with ID: nope");
}

// With no file about, the showcase placements come from the built-in copy;
// the console's launch starts that tower's showcase whatever the level.
TEST_F(consoleHostFixture, ShowcasePlacementsAndLaunch) {
    showcaseOverrideFileSource src;
    std::vector<showcaseOverride> out;
    ASSERT_TRUE(src.ShowcaseOverrides("showcase_pulse", out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].TowerID, "pulse");
    EXPECT_DOUBLE_EQ(out[0].X, 662.7);
    EXPECT_EQ(out[0].Role, "primary");
    // A key without an entry must also empty the list it was given. It still held the pulse
    // placement from the call before, and a caller that overlooked the false would otherwise place
    // it.
    EXPECT_FALSE(src.ShowcaseOverrides("showcase_nope", out));
    EXPECT_TRUE(out.empty());

    ASSERT_TRUE(host().LaunchTowerShowcase("pulse"));
    enc.scene.OnEnter();  // the scene switch the console's host queues
    const auto& ts = SceneDoor::ariaRun(enc.scene).towerShowcase;
    // current is an index into the chain and negative when no showcase runs, so it is checked
    // before it is used to read the tower.
    ASSERT_GE(ts.current, 0);
    EXPECT_EQ(ts.chain[size_t(ts.current)].TowerID, "pulse");
}

// A launch sets the encounter up and the scene switch the console's host
// queues enters it: one preparation, one seed.
TEST_F(consoleHostFixture, LaunchesEnterOnceThroughTheSceneSwitch) {
    const std::function<Result<void>()> launches[] = {
        [&] { return host().LaunchTutorial(); },
        [&] { return host().LaunchHeroShowcase(); },
        [&] { return host().LaunchTowerShowcase("splash"); },
        [&] { return host().LaunchChallenge(data::TutorialChallenges().front().ID); },
    };
    for (size_t i = 0; i < std::size(launches); ++i) {
        SCOPED_TRACE(i);
        hw::testing::LogCapture cap;
        // The launch, the exit and the entry stand for what the scene switch does. The capture
        // covers all three, so a launch that already entered by itself would show up as a second
        // "encounter ready" line.
        ASSERT_TRUE(launches[i]());
        enc.scene.OnExit();
        enc.scene.OnEnter();
        int ready = 0;
        // The comparison gives true or false and is added as 1 or 0, so ready ends up as the
        // number of matching lines.
        for (const auto& l : cap.lines) ready += l.rfind("[SCENE] encounter ready:", 0) == 0;
        EXPECT_EQ(ready, 1);
    }
    EXPECT_EQ(world().gameMode, ModeChallenge);
}

// A write that fails says why, with the path it tried.
TEST_F(consoleHostFixture, AFailedLayoutWriteGivesTheFileSystemsError) {
    ASSERT_TRUE(host().LaunchTutorial());
    enc.scene.OnEnter();
    // A folder with the file's name makes the write fail in the same way for every user. Taking
    // write permission away would not stop a privileged one.
    std::filesystem::create_directory("showcase_overrides.json");
    auto saved = host().SaveCurrentLayout();
    ASSERT_TRUE(saved.Err);
    EXPECT_EQ(saved.Err->Message(), "write showcase_overrides.json: " + std::generic_category().message(EISDIR));
}

TEST_F(consoleHostFixture, SavesTheTutorialLayoutNextToTheBuiltInOnes) {
    ASSERT_TRUE(host().LaunchTutorial());
    enc.scene.OnEnter();
    EXPECT_EQ(world().gameMode, ModeTutorial);
    EXPECT_EQ(host().LayoutKey(), "tutorial");
    SceneDoor::dev(enc.scene).devConsolePerfTest = true;
    world().currency = 100000;
    ASSERT_TRUE(a.MCPPlaceTower("pulse", 670, 400)) << a.MCPPlaceTower("pulse", 670, 400).error().Message();
    auto saved = host().SaveCurrentLayout();
    ASSERT_FALSE(saved.Err) << saved.Err->Message();
    EXPECT_EQ(saved.Path, "showcase_overrides.json");
    auto file = tryReadOverrideFile();
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Entries["tutorial"].size(), 1u);
    // The tutorial has no tower that it is about, so even the first one saved is a support. In a
    // tower showcase the first is the primary.
    EXPECT_EQ(file->Entries["tutorial"][0].Role, "support_0");
    EXPECT_EQ(file->Entries["tutorial"][0].X, 670);
    // The save reads the existing layouts, adds its own and writes all of them: fourteen and one
    // make fifteen. Writing only the new one would lose the others as soon as the file takes the
    // place of the built-in copy.
    EXPECT_EQ(file->Entries.size(), 15u);  // the fourteen built-in layouts survive
    EXPECT_EQ(file->Entries["showcase_tempo"][1].Role, "support_0");
    std::ifstream in("showcase_overrides.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fixes the look of the file, indented by two spaces, beginning with the time it was made and
    // with no newline at the end, so that saving again does not produce needless differences.
    EXPECT_EQ(text.rfind("{\n  \"generated_at\": ", 0), 0u);
    EXPECT_NE(text.back(), '\n');
}

// A running tower showcase is the scene's: its key names the tower, its
// tower saves as the primary and a restart enters the same showcase again.
TEST_F(consoleHostFixture, RunningTowerShowcaseKeysSavesAndRestarts) {
    ASSERT_TRUE(host().LaunchTowerShowcase("pulse"));
    enc.scene.OnEnter();
    ASSERT_NE(SceneDoor::ariaRun(enc.scene).towerShowcase.def(), nullptr);
    EXPECT_EQ(host().LayoutKey(), "showcase_pulse");
    auto saved = host().SaveCurrentLayout();
    ASSERT_FALSE(saved.Err) << saved.Err->Message();
    auto file = tryReadOverrideFile();
    ASSERT_TRUE(file);
    const auto& rows = file->Entries["showcase_pulse"];
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].TowerID, "pulse");
    EXPECT_EQ(rows[0].Role, "primary");
    // Numbering of the supports starts after the primary: row 1 is support_0, row 2 is support_1.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].Role, Sprintf("support_%d", int64_t(i - 1)));

    // Unlike the launches, a restart enters the scene at once: the state is read straight after
    // it, with no OnEnter in between, and the same showcase is already running.
    ASSERT_TRUE(host().Restart());
    const auto& ts = SceneDoor::ariaRun(enc.scene).towerShowcase;
    ASSERT_NE(ts.def(), nullptr);
    EXPECT_EQ(ts.def()->TowerID, "pulse");
    EXPECT_EQ(host().LayoutKey(), "showcase_pulse");
}

// The file is read only once file reading is on, off the caller's thread,
// and a pipe or an oversized file in its place is passed over.
TEST_F(consoleHostFixture, OverrideFileIsReadOnlyWhenAskedAndNeverBlocks) {
    std::ofstream("showcase_overrides.json")
        << R"({"entries": {"showcase_pulse": [{"tower": "pulse", "x": 1.5, "y": 2.5, "role": "primary"}]}})";
    showcaseOverrideFileSource src;
    std::vector<showcaseOverride> out;
    ASSERT_TRUE(src.ShowcaseOverrides("showcase_pulse", out));
    EXPECT_DOUBLE_EQ(out[0].X, 662.7);  // a player's run: the built-in copy
    // Turning file reading on starts nothing that the caller waits for; AwaitRead is what makes
    // the result certain to be there. Without it the next line could still see the built-in copy.
    src.SetFileReading(true);
    src.AwaitRead();
    ASSERT_TRUE(src.ShowcaseOverrides("showcase_pulse", out));
    EXPECT_DOUBLE_EQ(out[0].X, 1.5);
    src.AwaitRead();  // that showcase started a read of the old file; let it end first

    // Tries out whether named pipes can be made here at all. Where they cannot, that case is
    // skipped and only the oversized file is tested.
    const bool pipes = hw::testing::MakePipe("probe");
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a pipe", [] { ASSERT_TRUE(hw::testing::MakePipe("showcase_overrides.json")); }},
        {"oversized", [] {
             std::ofstream("showcase_overrides.json") << "{}";
             // 2 << 20 is 2097152 bytes, two megabytes. The file begins as valid JSON, so it is
             // its size that gets it passed over.
             std::filesystem::resize_file("showcase_overrides.json", 2 << 20);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!pipes && std::string_view(c.name) == "a pipe") continue;
        std::filesystem::remove("showcase_overrides.json");
        c.make();
        (void)src.ShowcaseOverrides("showcase_pulse", out);  // starts a read of the new file
        // The request before this starts a read but may itself still be answered from the old
        // result. Only after the wait does the next request show what became of the new file, and
        // a reader that got stuck on the pipe would hang here. The wait at the end of the round
        // keeps the last read from meeting the next case's file.
        src.AwaitRead();
        ASSERT_TRUE(src.ShowcaseOverrides("showcase_pulse", out));
        EXPECT_DOUBLE_EQ(out[0].X, 662.7);
        src.AwaitRead();
    }
}

TEST(ShowcaseOverrides, BuiltInCopyServesWithoutAFile) {
    auto f = loadShowcaseOverrides();
    EXPECT_FALSE(f.Entries.empty());
    // An array is valid JSON, so the parser accepts it; the check for an object at the top is a
    // separate one with its own message.
    EXPECT_EQ(decodeShowcaseOverrides("[1]").error().Message(), "showcase overrides: not a JSON object");
}

// Two seats over a link in memory, each with the development server's view
// of its own scene.
struct seatPair {
    // The links come first, the encounters next and the agents last. Destruction runs the other
    // way round, so a scene does not outlive its agent's hooks into it, nor the link it sends
    // through.
    memoryConn hostConn{true}, guestConn{false};
    headlessEncounter host, guest;
    Agent hostAgent{host.scene}, guestAgent{guest.scene};
    seatPair(int64_t mode, int64_t level, int64_t kind, const char* map) {
        // Both ends are joined before either seat enters, so that what the host sends during its
        // own entry already has somewhere to go.
        memoryConn::link(hostConn, guestConn);
        enter(host, &hostConn, true, mode, level, kind, map);
        enter(guest, &guestConn, false, mode, level, kind, map);
    }
    ~seatPair() {
        // Both scenes are left by hand, the guest first, while links and agents still exist. After
        // this body the members are destroyed without another word passing between the seats.
        guest.scene.OnExit();
        host.scene.OnExit();
    }
    static void enter(headlessEncounter& e, memoryConn* c, bool isHost, int64_t mode, int64_t level, int64_t kind,
                      const char* map) {
        setWorkerCount(SceneDoor::world(e.scene), 1);
        e.saves.reachedLevel = headlessProfile::everyUnlock;
        // Both seats get the same 77 and differ only in the host flag and in their player number,
        // 0 for the host and 1 for the guest. Everything here down to the level has to be set
        // before OnEnter, which builds the match from it.
        e.scene.SetMultiplayerConn(c, isHost, 77, isHost ? 0 : 1);
        e.scene.SetMultiplayerMatchKind(kind);
        e.scene.SetMultiplayerMapMode(map);
        e.scene.SetMode(mode);
        e.scene.SetLevel(level);
        SceneDoor::ariaRun(e.scene).aria.mcpSkipBriefing = true;
        e.scene.OnEnter();
    }
    void frames(int n) {
        // The host moves first in each round, so the guest can take up in the same round what the
        // host has just sent. An assertion that fails here ends only this function; the caller
        // goes on.
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(host.scene.Update());
            ASSERT_TRUE(guest.scene.Update());
        }
    }
    static json state(Agent& a) { return json::parse(a.MCPStateJSON(false, 0)); }
};

// The guest's tick is the match's, as the host's frames bring it.
TEST(seatReports, AVersusGuestsTickFollowsTheMatch) {
    seatPair p(ModeVersus, 200, 1, "versus");
    p.frames(240);
    const json h = seatPair::state(p.hostAgent), g = seatPair::state(p.guestAgent);
    // The lower limit makes sure that the match is really running; two seats both standing at tick
    // 0 would agree as well. The guest may be up to 6 ticks off, as its tick arrives over the
    // link.
    ASSERT_GT(h["sim_tick"].get<int64_t>(), 100);
    EXPECT_NEAR(g["sim_tick"].get<double>(), h["sim_tick"].get<double>(), 6) << g.dump().substr(0, 400);
}

}  // namespace
}  // namespace hw::gameplay::agent

namespace hw::gameplay::agent {
namespace {
// Stands in for the rewinder and answers one question, whether a rewind is running, from a flag
// that the test sets. The other calls do nothing, so no rewind begins or ends on its own.
class rewindingReprise final : public RepriseRewinder {
public:
    bool rewinding = false;
    void SetUsesAndCooldown(int64_t, double) override {}
    void StartRewind(int64_t, std::string_view) override {}
    bool IsRewinding() override { return rewinding; }
    void AdvanceRewind(double) override {}
};

// While the Reprise rewind holds the field the shared commands refuse: the
// agent's answer says so, never "sold" or "undid" for what did not happen.
TEST_F(agentFixture, ARefusedSellOrUndoIsNotReportedDone) {
    rewindingReprise rep;
    enc.scene.SetReprise(&rep);
    ASSERT_TRUE(a.MCPPlaceTower("hero_overture", 670, 400));
    const uint32_t id = world().towers.back()->ID;
    const int64_t credits = world().currency;
    // The tower is placed while the flag is still down, as otherwise there would be nothing to
    // sell. From here both commands are run before either answer is checked, so the tower count
    // and the credits below speak for the two together.
    rep.rewinding = true;
    const std::vector<std::pair<std::string, Text>> tries = {
        {"sell", a.MCPSellTower(id)},
        {"undo", a.MCPUndoTower()},
    };
    for (const auto& [what, got] : tries) {
        ASSERT_FALSE(got) << what << ": " << *got;
        EXPECT_EQ(got.error().Message(), "the Reprise rewind holds the field") << what;
    }
    EXPECT_EQ(world().towers.size(), 1u);
    EXPECT_EQ(world().currency, credits);
    rep.rewinding = false;
    // The same sale goes through once the rewind is over, which shows that the flag alone was in
    // the way and that the refusal left the tower fit to be sold.
    EXPECT_TRUE(a.MCPSellTower(id));
    enc.scene.SetReprise(nullptr);
}

}  // namespace
}  // namespace hw::gameplay::agent
