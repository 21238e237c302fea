// Where the enemy phase and the scene shell call each other: the crescendo
// start and core reach, the hive split's warning, the challenge's lost lives,
// the threat roster rebuild and the custom level's boss frequency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <deque>
#include <string>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/factions.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/enemies/levels_test.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/full_reprise_ring.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/parts/presentation_controls.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {
namespace {

using enemyLevels::routesLevel;
using enemyLevels::wave;
using enemyLevels::threeRoutes;
using enemyLevels::waveTestLevel;

// One frame at 60 steps a second. The step counts in the tests below are worked out from it: 2.4 s
// is 144 steps, for example.
constexpr double dt = 1.0 / 60;

// Stands in for the rewinder and notes each request with its corruption count. It never reports a
// rewind under way, so a test sees that one was asked for without the fight being played back.
class countingReprise final : public RepriseRewinder {
public:
    std::vector<int64_t> rewinds;
    void SetUsesAndCooldown(int64_t, double) override {}
    void StartRewind(int64_t corruptions, std::string_view) override { rewinds.push_back(corruptions); }
    bool IsRewinding() override { return false; }
    void AdvanceRewind(double) override {}
};



// The audio, save, host and rewinder members are declared before the scene. Members are destroyed
// in reverse order, so what the scene's pointers refer to outlives the scene.
struct EnemiesShell : ::testing::Test {
    neutralAudio audio;
    neutralSaveManager saves;
    neutralSceneSetter host;
    countingReprise reprise;
    Scene scene;

    // A custom encounter whose plan holds the omega core, so its route
    // workspace is prepared.
    void enter(int64_t bossFreq = 0) {
        // Table tests call enter() once per row on the same scene, so the whole setup is repeated
        // and each row starts from a new OnEnter.
        data::Init();
        scene.SetAudio(&audio);
        scene.SetSaveManager(&saves);
        scene.SetSceneSetter(&host);
        scene.SetMode(ModeCustom);
        scene.SetLevel(1);
        scene.SetCustomLevel(threeRoutes(), {wave(1, {{"basic", 5, 1, 0}}), wave(2, {{"boss_omegacore", 1, 0, 0}})});
        // This has to come after SetCustomLevel, which drops the meta data given before it. In the
        // other order bossFreq would be 0 at OnEnter, as the end of
        // CustomLevelGivesItsBossFrequency shows.
        scene.SetCustomLevelMeta("crosswire", 10, false, 1, bossFreq, {}, 2);
        // A fixed seed makes each run draw the same random numbers, so exact values can be
        // expected.
        scene.SetForcedSeed(5);
        scene.OnEnter();
    }
    void TearDown() override { scene.SetReprise(nullptr); }

    // Puts one enemy at the first point of a route the way the game admits one, without a wave.
    // The id must be in the enemy data and the route must be an index into the world's paths,
    // since the expectations here report a failure but do not stop the helper.
    Enemy* spawn(std::string_view id, int64_t route = 0) {
        const data::EnemyDef* def = data::GetEnemy(id);
        EXPECT_NE(def, nullptr) << id;
        // The order is reserve, build, commit: the admission holds the place for one enemy,
        // newEnemy builds the record from it, and commitEnemy then puts that record on the field.
        auto [adm, ok] = SceneDoor::world(scene).reserveEnemyAdmissionForDef(1, admitToEnemies, def);
        EXPECT_TRUE(ok);
        geom::Vec2 at = SceneDoor::world(scene).paths[size_t(route)].front();
        Enemy* e = adm.newEnemy(def, route, at.X, at.Y, 1);
        SceneDoor::world(scene).commitEnemy(admitToEnemies, e);
        return e;
    }
    // Puts the enemy on its route's last point, where the phase hands it to the core.
    void atCore(Enemy* e) {
        const auto& route = SceneDoor::world(scene).paths[size_t(e->PathID)];
        // Index and position are set together so that they agree. On a route of 6 points the index
        // becomes 5 and the position that of the sixth point.
        e->PathIndex = int64_t(route.size()) - 1;
        e->Pos = route.back();
    }
    // Compares addresses, not ids, so another enemy of the same kind does not count as this one.
    bool listed(const Enemy* e) const {
        for (const Enemy* o : SceneDoor::world(scene).enemies)
            if (o == e) return true;
        return false;
    }
};

// One movement step of the omega core must start the crescendo just when the conditions hold
// together: campaign mode, health in phase 2, and neither the finale begun nor a crescendo already
// active. Each row after the first breaks one of them.
TEST_F(EnemiesShell, OmegaPhaseTwoStartsTheCrescendoInTheCampaign) {
    struct row {
        const char* name;
        GameMode mode;
        double health;  // share of the boss's health
        bool finaleBegun, alreadyActive;
        bool starts;
    };
    const row rows[] = {
        {"campaign phase 2", ModeCampaign, 0.3, false, false, true},
        {"campaign phase 1", ModeCampaign, 0.5, false, false, false},
        {"custom phase 2", ModeCustom, 0.3, false, false, false},
        {"finale begun", ModeCampaign, 0.3, true, false, false},
        {"already active", ModeCampaign, 0.3, false, true, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        enter();
        // The mode is written into the world after a custom entry, so the campaign rows still run
        // on the three custom routes and their prepared workspace.
        SceneDoor::world(scene).gameMode = r.mode;
        Enemy* boss = spawn("boss_omegacore", 2);
        // Cleared so that the entrance's immunity plays no part in the step being tested.
        boss->BossEntranceImmune = 0;
        boss->HP = r.health * boss->MaxHP;
        // The boss starts at index 3 of route 2, so the later checks for route 0 and index 0 can
        // pass only if the crescendo really moved it.
        boss->PathIndex = 3;
        SceneDoor::world(scene).enemySide.crescendoFinale = r.finaleBegun;
        // A value other than 0 makes the reset visible: a start turns 2 into 0, a refused start
        // leaves 2, and a crescendo already running keeps its 3.
        SceneDoor::modes(scene).crescendo.cycle = r.alreadyActive ? 3 : 2;
        if (r.alreadyActive) SceneDoor::world(scene).crescendoActive = true;
        SceneDoor::world(scene).updateEnemyMovement(boss, dt);
        // The mode's own records start over once the World's report is told, as the tick does after the walk.
        EXPECT_EQ(SceneDoor::modes(scene).crescendo.cycle, r.alreadyActive ? 3 : 2);
        tellWorldReports(SceneDoor::world(scene), *SceneDoor::host(scene).outlet);
        if (r.starts) {
            EXPECT_EQ(SceneDoor::modes(scene).crescendo.cycle, 0);
            EXPECT_TRUE(SceneDoor::world(scene).crescendoActive);
            // A double this large does not change when a 1/60 step is subtracted, so a countdown
            // from it would never end. The rows that must not start check that the timer holds
            // some other value.
            EXPECT_EQ(boss->MinionSpawnTimer, 1e18);
            // Below 0.6 the boss merged the routes first; the crescendo puts the saved ones back.
            EXPECT_GE(boss->OmegaPathPhase, 2);
            EXPECT_EQ(SceneDoor::world(scene).paths.size(), 3u);
            EXPECT_EQ(SceneDoor::world(scene).paths[2].front(), (geom::Vec2{100, 500}));
            EXPECT_EQ(boss->PathID, 0);
            EXPECT_EQ(boss->PathIndex, 0);
        } else if (r.alreadyActive) {
            EXPECT_EQ(SceneDoor::modes(scene).crescendo.cycle, 3);  // not started over
        } else {
            EXPECT_FALSE(SceneDoor::world(scene).crescendoActive);
            EXPECT_EQ(SceneDoor::modes(scene).crescendo.cycle, 2);
            EXPECT_NE(boss->MinionSpawnTimer, 1e18);
        }
    }
}

TEST_F(EnemiesShell, DreadSwarmSplitWarnsTheHUD) {
    enter();
    Enemy* swarm = spawn("boss_dreadswarm");
    // The phase is set by hand, so a single call of the mechanics is enough to reach the split
    // without wearing the boss down first.
    swarm->BossPhase = 2;
    updateDreadSwarmMechanics(SceneDoor::world(scene), swarm, dt);
    tellWorldReports(SceneDoor::world(scene), *SceneDoor::host(scene).outlet);  // as the tick does after the enemy phase
    ASSERT_TRUE(swarm->BossSplit);
    // Exactly 5, because nothing has counted the timer down since the report was told.
    EXPECT_EQ(SceneDoor::waves(scene).alerts.hiveSplitTimer, 5);
}

// The boss reaches the core in three states of the crescendo. Outside healing a rewind is asked
// for; in healing it is put back on its route instead. In no case may it cost a life, count as a
// leak or leave the field.
TEST_F(EnemiesShell, CrescendoBossAtTheCoreCostsNoLife) {
    struct row {
        const char* name;
        bool healing;
        int64_t healCycle;
        size_t rewinds;
        // The indexes run from 0 to 5. The rewind row keeps 5, because countingReprise notes the
        // request and moves nothing; the healing rows go to 0 and 2.
        int64_t pathIndex;  // where the boss is put back (route of 6 points)
    };
    const row rows[] = {
        {"core reach rewinds", false, 0, 1, 5},
        {"healing step 1 returns to the start", true, 1, 0, 0},
        {"finale step returns to the middle", true, 3, 0, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        enter();
        SceneDoor::world(scene).gameMode = ModeCampaign;
        reprise.rewinds.clear();
        scene.SetReprise(&reprise);
        Enemy* boss = spawn("boss_omegacore");
        // Set by hand so that the check at the end has a known active boss that a wrong leak could
        // clear.
        SceneDoor::world(scene).bossActive = boss;
        scene.startCrescendo(boss);
        // Written after startCrescendo so that the start cannot overwrite the state the row asks
        // for.
        SceneDoor::modes(scene).crescendo.healing = r.healing;
        SceneDoor::modes(scene).crescendo.healCycle = r.healCycle;
        atCore(boss);
        // Read just before the one step under test, so the comparison covers that step alone.
        const int64_t lives = SceneDoor::world(scene).lives;
        scene.updateEnemiesSequential(dt);
        EXPECT_EQ(SceneDoor::world(scene).lives, lives);
        // at() needs an entry for the boss, so this checks that its kind is in the tally as well
        // as that no leak was counted.
        EXPECT_EQ(SceneDoor::world(scene).ziziduByType.at("boss_omegacore"), 0);
        EXPECT_EQ(reprise.rewinds.size(), r.rewinds);
        // The core reach outside healing moves the cycle from 0 to 1. The healing rows leave it at
        // the 0 that the start gave.
        EXPECT_EQ(SceneDoor::modes(scene).crescendo.cycle, r.healing ? 0 : 1);
        EXPECT_EQ(boss->PathIndex, r.pathIndex);
        // Not returned to the pool: it stays the active boss and on the field.
        EXPECT_EQ(SceneDoor::world(scene).bossActive, boss);
        EXPECT_TRUE(listed(boss));
    }
}

// A leak always counts in the match's tally, but it reaches the challenge's tally only in
// challenge mode with a definition present. The second and third rows each take one of these away.
TEST_F(EnemiesShell, CoreHitTellsTheChallengeOfALostLife) {
    struct row {
        const char* name;
        GameMode mode;
        bool withDef;
        int64_t livesLost;
    };
    const row rows[] = {
        {"challenge", ModeChallenge, true, 1},
        {"challenge without a definition", ModeChallenge, false, 0},
        {"custom", ModeCustom, true, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        enter();
        SceneDoor::world(scene).gameMode = r.mode;
        // The scene is shared by the rows, so the definition and the count of the row before are
        // wiped first. Otherwise the row without a definition could run with the first row's.
        SceneDoor::modes(scene).challenge = {};
        // An empty definition will do, because the test depends on its presence and not on its
        // contents.
        if (r.withDef) SceneDoor::modes(scene).challenge.def = data::ChallengeDef{};
        EXPECT_FALSE(SceneDoor::world(scene).coreHealthBarsRevealed) << "hidden until a life is lost";
        atCore(spawn("basic"));
        scene.updateEnemiesSequential(dt);
        EXPECT_EQ(SceneDoor::modes(scene).challenge.livesLost, r.livesLost);
        EXPECT_EQ(SceneDoor::world(scene).match.livesLost, 1);
        EXPECT_TRUE(SceneDoor::world(scene).coreHealthBarsRevealed);
    }
}

// The drawing's answers the shell asks for: the enemy under a point, and a pad.
struct fakeControls final : presentationControls {
    // The answer given for whatever point is asked. Null means that no enemy is there, so a test
    // decides this without any drawing.
    const Enemy* enemy = nullptr;
    bool WaveButtonClick(inputRoom, double, double) override { return false; }
    bool SpeedControlsClick(inputRoom, double, double) override { return false; }
    phoneControlRect AutoSendButton() override { return {}; }
    upgradePanelGeometry UpgradePanel(const sceneView&, const Tower&) override { return {}; }
    targetingModalPlace TargetingModal(const sceneView&, const Tower&) override { return {}; }
    const Enemy* SelectableEnemyAt(const sceneView&, double, double) override { return enemy; }
    struct pulses final : hapticFeedback {
        // Keeps the pulses in the order they were asked for, so a test can check both their kinds
        // and how many there were.
        std::vector<int64_t> kinds;
        void Haptic(int64_t kind) override { kinds.push_back(kind); }
    } haptics;
    hapticFeedback* Haptics() override { return &haptics; }
};

// The core hit asks the pad for its pulse.
TEST_F(EnemiesShell, CoreHitAsksForItsHaptic) {
    fakeControls controls;
    enter();
    scene.SetPresentationControls(&controls);
    atCore(spawn("basic"));
    scene.updateEnemiesSequential(dt);
    // Comparing with a one-element list also refuses a second pulse for the same hit.
    EXPECT_EQ(controls.haptics.kinds, std::vector<int64_t>{2});
    // The controls are local to the test while the scene belongs to the fixture and lives longer,
    // so the pointer is taken back before they go out of scope.
    scene.SetPresentationControls(nullptr);
}

// The selectable cursor shows over an enemy only while the pointer is the
// battlefield's: each rule that holds the pointer elsewhere refuses it.
TEST_F(EnemiesShell, CursorSelectionOverAnEnemyAndItsRefusals) {
    fakeControls controls;
    enter();
    scene.SetPresentationControls(&controls);
    Enemy* e = spawn("basic");
    e->Pos = {900, 500};
    // The enemy was moved by hand after it was spawned, so the grid is built again from its new
    // position before the point is asked about.
    scene.rebuildSpatialGrid();
    controls.enemy = e;
    const double x = 900, y = 500;
    // The starting case has to be allowed. If it were not, the refusals below would pass whether
    // or not their rules worked.
    ASSERT_TRUE(scene.CursorSelectableAt(x, y));
    controls.enemy = nullptr;
    EXPECT_FALSE(scene.CursorSelectableAt(x, y)) << "no enemy under the point";
    controls.enemy = e;
    World& w = SceneDoor::world(scene);
    selectionState& sel = SceneDoor::inputRun(scene).sel;
    // One reason to refuse the cursor: set(true) imposes it and set(false) lifts it. The point
    // defaults to the enemy's own place, and the row outside the game area is the one that gives
    // another.
    struct refusal {
        const char* why;
        std::function<void(bool)> set;
        double px = 900, py = 500;
    };
    // Declared outside the table because the tower rule captures it by reference and needs the
    // tower it placed in set(true) again in set(false).
    Tower* t = nullptr;
    const refusal rules[] = {
        {"the developer's edit pause", [&](bool on) { SceneDoor::dev(scene).devEditPaused = on; }},
        {"the synergy badge", [&](bool on) { w.towerSide.synergy.badge.active = on; }},
        {"a long press", [&](bool on) { SceneDoor::inputRun(scene).longPress.active = on; }},
        {"the victory state", [&](bool on) { SceneDoor::shell(scene).state = on ? StateVictory : StatePlaying; }},
        {"the pause menu", [&](bool on) { SceneDoor::presentation(scene).pauseMenuOpen = on; }},
        {"the targeting panel sliding", [&](bool on) { SceneDoor::presentation(scene).uiAnim.targetingSlide = on ? 0.5 : 0; }},
        {"an intro card", [&](bool on) { w.enemySide.intro.active = on; }},
        {"the escalation choice", [&](bool on) { SceneDoor::modes(scene).escalation.picking = on; }},
        {"a boss entrance", [&](bool on) { SceneDoor::waves(scene).bossEntrance = on; }},
        {"the defeat delay", [&](bool on) { SceneDoor::endOfLevelRun(scene).endScreen.defeatDelayTimer = on ? 1 : 0; }},
        {"the upgrade panel", [&](bool on) { sel.showingUpgradeUI = on; }},
        {"ARIA's targeting", [&](bool on) { SceneDoor::ariaRun(scene).aria.targetingSlot = on ? 0 : -1; }},
        {"a long drag", [&](bool on) {
             // The drag runs 6 units along x, from 900 to 906, and ends close to the enemy. It is
             // the drag that must refuse here, not a pointer that has left the enemy.
             sel.isDragging = on;
             sel.dragStart = {900, 500}, sel.dragCurrent = {906, 500};
         }},
        {"outside the game area", [](bool) {}, 100, 500},
        {"the enemy panel", [&](bool on) {
             // The four numbers are left, top, width and height. Switched on, the panel covers 850
             // to 950 by 450 to 550, with the point (900, 500) in its middle; switched off, it has
             // no size and covers nothing.
             sel.enemyInfoPanelRect[0] = 850, sel.enemyInfoPanelRect[1] = 450;
             sel.enemyInfoPanelRect[2] = on ? 100 : 0, sel.enemyInfoPanelRect[3] = on ? 100 : 0;
         }},
        {"a tower under the point", [&](bool on) {
             if (on) {
                 // The tower stands 5 units off on each axis, about 7 from the point, so it lies
                 // under the pointer without being centred on it.
                 t = placeTowerCore(scene, data::GetTower("pulse"), 0, 905, 505);
             } else if (t != nullptr) {
                 // Lifting the rule moves the tower far from the point and leaves it in the
                 // world's list, which is emptied after the loop.
                 t->Pos = {1500, 900};
             }
         }},
    };
    for (const refusal& r : rules) {
        SCOPED_TRACE(r.why);
        r.set(true);
        EXPECT_FALSE(scene.CursorSelectableAt(r.px, r.py));
        r.set(false);
        // Being allowed again shows that the refusal came from this rule and that nothing of it is
        // carried into the next row. It asks at (x, y), not at the row's point, because the
        // outside row's point stays outside whatever set does.
        EXPECT_TRUE(scene.CursorSelectableAt(x, y)) << "allowed again";
    }
    w.towers.clear();
    scene.SetPresentationControls(nullptr);
}

// Keeps just the particle count of each explosion. That is enough to tell the bursts of 90, 60 and
// 25 apart in the boss's fall.
class countingEffects final : public enemyEffectSink {
public:
    std::vector<int64_t> explosions;
    void SpawnExplosion(double, double, int64_t particles, data::Color) override { explosions.push_back(particles); }
};

// The swarm a spawner leaves behind is met in the profile as it appears.
TEST_F(EnemiesShell, DeathSpawnsAreMarkedSeen) {
    struct seenRecorder final : enemyProfileSink {
        std::vector<std::string> seen;
        void MarkEnemyIntroShown(std::string_view) override {}
        void MarkEnemySeen(std::string_view id) override { seen.emplace_back(id); }
    } profile;
    enter();
    World& w = SceneDoor::world(scene);
    // The recorder is local to the test, so the world's own sink is kept here and put back before
    // the recorder goes out of scope.
    enemyProfileSink* was = w.enemySide.profile;
    w.enemySide.profile = &profile;
    Enemy* e = spawn("spawner");
    // Called directly, without the enemy phase around it, so the test has to take the dead enemy
    // off the list itself on the next line.
    scene.handleDeadEnemy(e);
    std::erase(w.enemies, e);
    w.enemySide.profile = was;
    // Comparing the whole list also refuses a repeated mark or a mark for another kind.
    EXPECT_EQ(profile.seen, std::vector<std::string>{"swarm"});
}

// Follows a boss's fall from its death to the next counted tick. The death clears the active boss
// and hands the fall to the presentation, updatePlaying then plays the sequence in place of the
// simulation, and the tick count resumes once it is over.
TEST_F(EnemiesShell, BossDeathHoldsTheTickForItsSequence) {
    enter();
    countingEffects fx;
    World& w = SceneDoor::world(scene);
    scene.SetEffectSinks(nullptr, &fx, nullptr);
    fakeControls controls;
    scene.SetPresentationControls(&controls);
    Enemy* boss = spawn("boss_omegacore");
    boss->Pos = {640, 360};
    w.bossActive = boss;
    // The definition is read through its own pointer later, because the boss record must not be
    // read after handleDeadEnemy.
    const data::EnemyDef* def = boss->Def;  // the record goes back to its pool
    scene.handleDeadEnemy(boss);
    scene.SetPresentationControls(nullptr);
    EXPECT_EQ(controls.haptics.kinds, std::vector<int64_t>{3}) << "the boss's fall pulses";
    // Erasing compares pointer values and does not read the record, so it works even though the
    // record is back in its pool.
    std::erase(w.enemies, boss);  // as the enemy phase does with the dead
    // Brings the fall over to the scene's side, where the checks below read it from the
    // presentation.
    scene.takeCombatVisuals();
    const scenePresentation& p = SceneDoor::presentation(scene);
    ASSERT_TRUE(p.bossDeathAnimation);
    // 2.4 s at 60 steps a second gives the 144 steps expected further down.
    EXPECT_EQ(p.bossDeathTimer, 2.4);
    EXPECT_EQ(p.bossDeathX, 640);
    EXPECT_EQ(p.bossDeathName, def->BossName);
    EXPECT_EQ(w.bossActive, nullptr);
    // Looks for the burst of 90 and requires a burst of 60 straight after it. Other explosions may
    // come before the pair; the two asserts keep the reads inside the list.
    const auto at90 = std::find(fx.explosions.begin(), fx.explosions.end(), 90);
    ASSERT_NE(at90, fx.explosions.end());
    ASSERT_NE(at90 + 1, fx.explosions.end());
    EXPECT_EQ(at90[1], 60);

    // The sequence plays instead of the tick: no tick is counted until it ends,
    // and six bursts of 25 fall on the way, the last on the final step.
    fx.explosions.clear();
    const uint64_t tick = w.replayTick;
    // The shake has to be running now, or finding it at 0 afterwards would prove nothing.
    ASSERT_GT(w.shake.Timer, 0) << "the fall shakes the screen";
    // A copy of the generator as it stands. Drawing from a copy leaves the world's own generator
    // alone, so the two can be compared later by their next number.
    Rand simBefore = w.simRNG;
    int steps = 0, lastBurst = -1;
    // The limit of 1000 steps, about 16.7 s, ends the loop if the sequence never does; the step
    // count below then fails the test.
    while (p.bossDeathAnimation && steps < 1000) {
        const size_t before = fx.explosions.size();
        scene.updatePlaying(dt);
        // Counted before the comparison, so lastBurst numbers steps from 1 and equals steps when
        // the last burst falls on the final one.
        ++steps;
        if (fx.explosions.size() > before) lastBurst = steps;
    }
    EXPECT_EQ(fx.explosions, std::vector<int64_t>(6, 25));
    EXPECT_EQ(lastBurst, steps);
    // One step of leeway, because 1/60 is not exact in binary and the running sum may end a step
    // to either side of 144.
    EXPECT_NEAR(steps, 144, 1);
    EXPECT_EQ(w.replayTick, tick);
    // The shake plays out on the way, drawing nothing from the simulation.
    EXPECT_EQ(w.shake.Timer, 0);
    // The temporary copy keeps this check from advancing the world's generator. Equal next numbers
    // mean that no draw was made during the sequence.
    EXPECT_EQ(simBefore.Uint64(), Rand(w.simRNG).Uint64()) << "the held calls drew from the simulation generator";
    scene.updatePlaying(dt);
    EXPECT_EQ(w.replayTick, tick + 1);
    scene.SetEffectSinks(nullptr, nullptr, nullptr);
}

TEST_F(EnemiesShell, TickRebuildsTheThreatRoster) {
    enter();
    threatRosterState& roster = SceneDoor::world(scene).enemySide.roster;
    spawn("flying");
    // Marked by hand, so this first rebuild is owed to the mark.
    roster.threatIconsDirty = true;
    scene.updatePlaying(dt);
    EXPECT_FALSE(roster.threatIconsDirty);
    ASSERT_EQ(roster.threatIDs.size(), 1u);
    EXPECT_EQ(roster.threatIDs[0], "flying");

    // A new live wave rebuilds it too, and the count is remembered.
    spawn("harrier");
    // The number of active waves goes from 0 to 1, which differs from the remembered count and
    // calls for the second rebuild.
    scene.startNextWave();
    ASSERT_EQ(SceneDoor::waves(scene).waveMgr.activeCount, 1);
    scene.updatePlaying(dt);
    EXPECT_EQ(roster.lastActiveWaveCount, 1);
    EXPECT_EQ(roster.threatIDs.size(), 2u);

    // Neither marked nor a new wave count: the roster is left as it is.
    ASSERT_FALSE(roster.threatIconsDirty);
    // An id that no enemy on the field has. A rebuild would drop it, so finding it after the tick
    // shows that the roster was left alone.
    roster.threatIDs.push_back("marker");
    scene.updatePlaying(dt);
    EXPECT_EQ(roster.threatIDs.back(), "marker");
}

// The frequency belongs to custom levels. It must reach the enemy side there, stay out of a
// campaign entered afterwards, and not pass from one custom level to the next.
TEST_F(EnemiesShell, CustomLevelGivesItsBossFrequency) {
    struct row {
        const char* name;
        int64_t bossFreq;
        bool custom;
        int64_t want;
    };
    const row rows[] = {
        {"every wave a boss", 1, true, 1},
        {"every third", 3, true, 3},
        {"none", 0, true, 0},
        {"campaign", 4, false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        enter(r.bossFreq);
        // The campaign row first enters a custom level with a frequency of 4 and then enters again
        // in campaign mode, so the expected 0 means that the 4 was not carried over.
        if (!r.custom) {
            scene.SetMode(ModeCampaign);
            scene.OnEnter();
        }
        EXPECT_EQ(SceneDoor::world(scene).enemySide.customBossFrequency, r.want);
    }
    // A new custom level forgets the previous one's meta data.
    scene.SetMode(ModeCustom);
    // Here the meta data comes before the level, the reverse of enter(). SetCustomLevel then
    // discards it, and the frequency of 2 becomes 0.
    scene.SetCustomLevelMeta("x", 1, true, 1, 2, {}, 5);
    scene.SetCustomLevel(threeRoutes(), {wave(1, {{"basic", 1, 0, 0}})});
    scene.OnEnter();
    EXPECT_EQ(SceneDoor::modes(scene).custom.bossFreq, 0);
    EXPECT_EQ(SceneDoor::world(scene).enemySide.customBossFrequency, 0);
}

// The finale can begin in two ways, by an emptied field during the crescendo or by an answer to
// its overlay. Both must set the flag the enemy side reads, since that flag keeps the crescendo
// from starting again.
TEST_F(EnemiesShell, FinaleIsSeenByTheEnemySide) {
    enter();
    SceneDoor::world(scene).gameMode = ModeCampaign;
    SceneDoor::world(scene).crescendoActive = true;
    // With the crescendo active and no enemy left, the next update begins the finale.
    SceneDoor::world(scene).enemies.clear();
    scene.updatePlaying(dt);
    EXPECT_TRUE(SceneDoor::modes(scene).crescendo.finale);
    EXPECT_TRUE(SceneDoor::world(scene).enemySide.crescendoFinale);

    enter();
    SceneDoor::world(scene).crescendoActive = true;
    // The second way in: the answer itself sets the flag, with no update run in between.
    EXPECT_TRUE(scene.onCrescendoOverlayDismissed("crescendo_break_no"));
    EXPECT_TRUE(SceneDoor::world(scene).enemySide.crescendoFinale);
}

// The enemy phase's deaths and the entry's modes and intro cards, with ARIA's
// channel showing the bosses' lines.
struct EnemyBosses : ::testing::Test {
    neutralAudio audio;
    neutralSaveManager saves;
    neutralSceneSetter host;
    countingEffects effects;
    // Built on first use by shellScene(). Its aria channel is declared after it, so the channel,
    // which was constructed from the scene, is destroyed first.
    std::optional<Scene> shell;
    std::optional<ariaTransmissions> aria;
    // A deque does not move its elements when it grows at the end, so the pointers held in the
    // world's tower list stay valid. A vector could move them.
    std::deque<Tower> towerStore;

    // The data is loaded before any scene exists, so a test may look up enemies and levels first.
    EnemyBosses() { data::Init(); }
    World& live() { return SceneDoor::world(shellScene()); }
    // Makes the scene and its aria channel together on the first call and returns the same scene
    // afterwards. The channel is constructed from the scene, so the scene has to come first.
    Scene& shellScene() {
        if (shell) return *shell;
        aria.emplace(shell.emplace());
        return *shell;
    }
    // Enters a custom level with the given number of routes and points on each, and by default a
    // single wave of one basic enemy. The effect sink is attached after OnEnter, so explosions are
    // noted from then on.
    Scene& enterScene(int routes, int points, const std::vector<WaveDef>& waves = {wave(1, {{"basic", 1, 0, 0}})}) {
        Scene& scene = shellScene();
        scene.SetAudio(&audio);
        scene.SetSaveManager(&saves);
        scene.SetSceneSetter(&host);
        scene.SetAriaOverlay(&*aria);
        scene.SetMode(ModeCustom);
        scene.SetLevel(1);
        scene.SetCustomLevel(routesLevel(routes, points), waves);
        scene.SetForcedSeed(11);
        scene.OnEnter();
        scene.SetEffectSinks(nullptr, &effects, nullptr);
        return scene;
    }
    void TearDown() override {
        // Without a scene there is nothing to detach, and calling live() here would build one.
        if (!shell) return;
        // The list points into towerStore, which is destroyed before the scene, so it is emptied
        // while those towers still exist.
        live().towers.clear();
        shell->SetEffectSinks(nullptr, nullptr, nullptr);
    }

    Enemy* spawn(std::string_view id, geom::Vec2 at, int64_t route = 0) {
        const data::EnemyDef* def = data::GetEnemy(id);
        EXPECT_NE(def, nullptr) << id;
        auto [adm, ok] = live().reserveEnemyAdmissionForDef(1, admitToEnemies, def);
        EXPECT_TRUE(ok);
        Enemy* e = adm.newEnemy(def, route, at.X, at.Y, 1);
        live().commitEnemy(admitToEnemies, e);
        return e;
    }
    // Adds a bare tower straight to the world's list, without going through placement. Ids follow
    // the size of the store, so they start at 1 and do not repeat until the store is cleared.
    Tower* tower(geom::Vec2 at) {
        Tower& t = towerStore.emplace_back();
        t.Pos = at;
        t.ID = uint32_t(towerStore.size());
        live().towers.push_back(&t);
        // The list was changed directly, so the towers' spatial index has to be told to catch up.
        live().markTowerSpatialDirty();
        return &t;
    }
};

// Reports confirm as pressed on every query while press is set, and no other action. A test can
// therefore hold the button over many steps.
struct pressInput : InputView {
    bool press = false;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return press && a == "confirm"; }
};

// Every boss mechanic runs through its phases in a frozen encounter without
// allocating and without leaving the field in a broken state.
TEST_F(EnemyBosses, EveryBossRunsItsPhasesWithoutAllocating) {
    Scene& scene = shellScene();
    for (std::string_view id : {"boss_stormwing", "boss_dreadswarm", "boss_omegacore", "boss_voidkeeper",
                                "boss_nexusprime", "boss_titanx", "boss_helix7"}) {
        SCOPED_TRACE(std::string(id));
        data::Init();
        scene.SetAudio(&audio);
        scene.SetSaveManager(&saves);
        scene.SetSceneSetter(&host);
        scene.SetAriaOverlay(&*aria);  // their lines are shown without allocating too
        scene.SetMode(ModeCampaign);
        scene.SetLevel(30);
        scene.SetForcedSeed(3);
        scene.OnEnter();
        scene.SetEffectSinks(nullptr, &effects, nullptr);
        // The world's list is emptied before the store it points into. The other way round, the
        // list would hold pointers to destroyed towers.
        SceneDoor::world(scene).towers.clear();
        towerStore.clear();
        // Six towers from x = 400 to 1400, at y 500 and 540 by turns, give the bosses' mechanics
        // something to act on.
        for (int i = 0; i < 6; ++i) tower({400 + 200.0 * i, 500 + 40.0 * (i % 2)});
        // The allocation count below means something only once the encounter's storage has been
        // sized and frozen.
        ASSERT_TRUE(scene.CapacityFrozen());
        // The omega core's workspace comes from the plan, as a boss wave would size it.
        if (id == "boss_omegacore") {
            // A copy of the plan gets new omega path sizes, worked out after a wave with the boss
            // is added to the level's list. The workspace is then prepared from them, before the
            // boss appears and before counting starts.
            EncounterCapacityPlan plan = SceneDoor::world(scene).capacityPlan;
            SceneDoor::waves(scene).waves.push_back(wave(1, {{"boss_omegacore", 1, 0, 0}}));
            std::tie(plan.OmegaPaths, plan.OmegaPathPoints) = omegaPathCapacityRequirement(SceneDoor::world(scene), SceneDoor::waves(scene).waves);
            prepareOmegaPathCapacity(SceneDoor::world(scene), plan);
        }
        const geom::Vec2 start = SceneDoor::world(scene).paths[0].front();
        Enemy* boss = spawn(id, start);
        boss->BossEntranceImmune = 0;
        // Half a second of steps runs before the counter is created, so the boss's first steps are
        // not part of the count.
        for (int i = 0; i < 30; ++i) scene.updateEnemiesSequential(dt);
        hw::testing::AllocationCounter count;
        // 3600 steps, one minute of the enemy phase.
        for (int t = 0; t < 60 * 60; ++t) {
            // Every 2 s each living boss that is no decoy loses 6% of its full health. The 30 cuts
            // add up to 180%, enough to pass through every phase, while the floor of 1 keeps the
            // cut itself from killing.
            if (t % 120 == 0) {
                for (Enemy* e : SceneDoor::world(scene).enemies)
                    if (e->Def->IsBoss && !e->IsDecoy && !e->Dead) e->HP = std::max(1.0, e->HP - 0.06 * e->MaxHP);
            }
            scene.updateEnemiesSequential(dt);
            // Only the enemy phase runs in this loop, so the towers' disable timers are counted
            // down here. A tower disabled once would otherwise stay so for the rest of the minute.
            for (Tower* tw : SceneDoor::world(scene).towers)
                if (tw->BomberDisableTimer > 0) tw->BomberDisableTimer -= dt;
            ASSERT_FALSE(SceneDoor::world(scene).paths.empty());
            // Bosses may change the routes as they go. After each step every enemy must still name
            // a route that exists, because its PathID is used as an index into the paths.
            for (const Enemy* e : SceneDoor::world(scene).enemies) {
                ASSERT_GE(e->PathID, 0);
                ASSERT_LT(e->PathID, int64_t(SceneDoor::world(scene).paths.size()));
            }
        }
        EXPECT_EQ(count.Count(), 0u);
        SceneDoor::world(scene).towers.clear();
        scene.OnExit();
    }
}

// The helix's first gate splits it in two, and the gate's window still
// holds the split boss untouchable for its 4 s.
TEST_F(EnemyBosses, HelixSplitStillOpensTheGateWindow) {
    Scene& scene = enterScene(2, 4);
    Enemy* boss = spawn("boss_helix7", live().paths[0].front());
    boss->BossEntranceImmune = 0;
    // Low enough for the first gate, so one step does both the split and the opening of the
    // window.
    boss->HP = 0.6 * boss->MaxHP;
    scene.updateEnemiesSequential(dt);
    // Counts by definition id, so the boss and the half it split off are both included.
    const auto helixes = std::count_if(live().enemies.begin(), live().enemies.end(),
                                       [](const Enemy* e) { return e->Def->ID == "boss_helix7"; });
    EXPECT_EQ(helixes, 2) << "split";
    EXPECT_TRUE(boss->Invulnerable);
    // The step that opens the 4 s window may already have taken 1/60 off it, leaving about 3.98,
    // so the check allows a little less than 4.
    EXPECT_GT(boss->BossPhaseGateTimer, 3.9);
}

TEST_F(EnemyBosses, BossEntranceStartsTheBossTrackAndRecordsItHeard) {
    struct bossTracks final : neutralAudio {
        std::vector<int64_t> played;
        void PlayBossMusic(int64_t t) override { played.push_back(t); }
    } tracks;
    struct heardSaves final : neutralSaveManager {
        std::vector<int64_t> heard;
        void MarkMusicHeard(int64_t t) override { heard.push_back(t); }
    } heard;
    Scene& scene = enterScene(1, 4, {wave(1, {{"boss_helix7", 1, 0, 0}})});
    scene.SetAudio(&tracks);
    scene.SetSaveManager(&heard);
    scene.startNextWave();
    // Waits up to 2 s for the entrance and stops at the first track played.
    for (int i = 0; i < 120 && tracks.played.empty(); ++i) scene.updatePlaying(dt);
    // The audio and the save manager must be given the same track number, each exactly once.
    EXPECT_EQ(tracks.played, (std::vector<int64_t>{10}));
    EXPECT_EQ(heard.heard, (std::vector<int64_t>{10}));
    // Both recorders are local to the test, so the scene gets the fixture's own back before they
    // are destroyed.
    scene.SetAudio(&audio);
    scene.SetSaveManager(&saves);
}

TEST_F(EnemyBosses, IntroCardReadsThenDismisses) {
    Scene& scene = shellScene();
    data::Init();
    pressInput input;
    // The profile records the closed card, and the kinds a boss's minions bring.
    struct codexSaves final : neutralSaveManager, enemyProfileSink {
        std::vector<std::string> shown, seen;
        bool HasSeenFlyingEnemies() override { return true; }
        void MarkEnemyIntroShown(std::string_view id) override { shown.emplace_back(id); }
        void MarkEnemySeen(std::string_view id) override { seen.emplace_back(id); }
    } codex;
    scene.SetAudio(&audio);
    // One object is both save manager and enemy profile. The scene is handed it just once, here,
    // and the cards and sightings still reach its profile side.
    scene.SetSaveManager(&codex);
    scene.SetSceneSetter(&host);
    scene.SetInput(&input);
    scene.SetMode(ModeCampaign);
    const int64_t level = data::EnemyIntroLevel("flying");
    // The level comes from the data, so the test needs the flying enemy to have one, and a card as
    // well.
    ASSERT_GT(level, 0);
    ASSERT_NE(data::GetEnemyIntro("flying"), nullptr);
    scene.SetLevel(level);
    scene.SetForcedSeed(4);
    scene.OnEnter();
    SceneDoor::repriseRun(scene).repriseIntroState = 4;  // the level's Reprise introduction is over
    Enemy* e = spawn("flying", SceneDoor::world(scene).paths[0].front());
    // A phased enemy is not visible, so its card must wait until it can be seen.
    e->Phased = true;
    updateEnemyIntros(scene, dt);
    EXPECT_FALSE(SceneDoor::world(scene).enemySide.intro.active);  // not visible yet
    e->Phased = false;
    // A known speed beforehand, so that both the slowdown to 0.25 and the return to 1 can be
    // checked.
    SceneDoor::shell(scene).gameSpeed = 1;
    updateEnemyIntros(scene, dt);
    ASSERT_TRUE(SceneDoor::world(scene).enemySide.intro.active);
    EXPECT_EQ(SceneDoor::shell(scene).gameSpeed, 0.25);
    input.press = true;
    // Confirm is held down from here on. 118 steps are 1.97 s, still short of the reading time, so
    // the press must have no effect yet.
    for (int i = 0; i < 118; ++i) updateEnemyIntros(scene, dt);
    EXPECT_FALSE(SceneDoor::world(scene).enemySide.intro.dismissed);  // two seconds of reading first
    // Three more steps make 121, or 2.02 s. The reading time is over and the held press now
    // dismisses the card.
    for (int i = 0; i < 3; ++i) updateEnemyIntros(scene, dt);
    EXPECT_TRUE(SceneDoor::world(scene).enemySide.intro.dismissed);
    // 16 steps, about 0.27 s, let the dismissed card finish closing. Only then is the game speed
    // given back.
    for (int i = 0; i < 16; ++i) updateEnemyIntros(scene, dt);
    EXPECT_FALSE(SceneDoor::world(scene).enemySide.intro.active);
    EXPECT_EQ(SceneDoor::shell(scene).gameSpeed, 1);
    EXPECT_EQ(SceneDoor::world(scene).enemySide.intro.recentBadge.size(), 1u);
    updateEnemyIntros(scene, dt);
    EXPECT_FALSE(SceneDoor::world(scene).enemySide.intro.active);  // one card per kind and visit
    EXPECT_EQ(codex.shown, std::vector<std::string>{"flying"});
    // The sightings noted so far are dropped, so the list below holds just what the boss's minions
    // bring.
    codex.seen.clear();
    Enemy* boss = spawn("boss_stormwing", SceneDoor::world(scene).paths[0].front());
    SceneDoor::world(scene).spawnBossMinions(boss);
    const auto& kinds = boss->Def->SpawnMinionTypes;
    // One mark for each minion spawned. Two of the same kind give two entries, so the size equals
    // the count and not the number of kinds.
    EXPECT_EQ(codex.seen.size(), size_t(boss->Def->SpawnMinionCount));
    for (const std::string& id : codex.seen) EXPECT_NE(std::find(kinds.begin(), kinds.end(), id), kinds.end()) << id;
    scene.SetInput(nullptr);
    scene.SetSaveManager(&saves);
}

// A finger that goes down this frame dismisses the card too, once it is read.
TEST_F(EnemyBosses, IntroCardTakesANewTouch) {
    Scene& scene = shellScene();
    data::Init();
    // While down is set, finger 7 is reported as newly pressed on every query, so the test runs
    // just one step after setting it.
    struct fingerInput final : InputView {
        bool down = false;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view) override { return false; }
        int64_t TouchCount() override { return down ? 1 : 0; }
        void JustPressedTouchIDs(std::vector<int64_t>& out) override {
            out.clear();
            if (down) out.push_back(7);
        }
    } finger;
    scene.SetAudio(&audio);
    scene.SetSaveManager(&saves);
    scene.SetSceneSetter(&host);
    scene.SetInput(&finger);
    scene.SetMode(ModeCampaign);
    scene.SetLevel(data::EnemyIntroLevel("flying"));
    scene.SetForcedSeed(4);
    scene.OnEnter();
    SceneDoor::repriseRun(scene).repriseIntroState = 4;
    spawn("flying", SceneDoor::world(scene).paths[0].front());
    updateEnemyIntros(scene, dt);
    ASSERT_TRUE(SceneDoor::world(scene).enemySide.intro.active);
    // 121 steps are 2.02 s, past the reading time. The card must still be open, since it waits for
    // an input and does not close by itself.
    for (int i = 0; i < 121; ++i) updateEnemyIntros(scene, dt);
    EXPECT_FALSE(SceneDoor::world(scene).enemySide.intro.dismissed) << "no finger yet";
    finger.down = true;
    updateEnemyIntros(scene, dt);
    EXPECT_TRUE(SceneDoor::world(scene).enemySide.intro.dismissed);
    scene.SetInput(nullptr);
}

// A card must not open over another lesson. The same visible enemy is offered three times, and the
// card opens only when the Reprise introduction is over and the missile lesson has reached step 3.
TEST_F(EnemyBosses, RepriseIntroAndMissileLessonHoldTheIntroCard) {
    Scene& scene = shellScene();
    data::Init();
    scene.SetAudio(&audio);
    scene.SetSaveManager(&saves);
    scene.SetSceneSetter(&host);
    scene.SetMode(ModeCampaign);
    const int64_t level = data::EnemyIntroLevel("flying");
    scene.SetLevel(level);
    scene.SetForcedSeed(4);
    scene.OnEnter();
    // Pins the level on which the flyers and the introduction meet. If the data moved the flyers,
    // the overlap this test is about would be gone.
    ASSERT_EQ(level, 8);  // the flyers arrive with the Reprise introduction
    (void)spawn("flying", SceneDoor::world(scene).paths[0].front());
    SceneDoor::repriseRun(scene).repriseIntroState = 3;
    updateEnemyIntros(scene, dt);
    EXPECT_FALSE(SceneDoor::world(scene).enemySide.intro.active) << "the introduction is still running";
    SceneDoor::repriseRun(scene).repriseIntroState = 4;
    missileTutorialState& mt = SceneDoor::ariaRun(scene).missileTutorial;
    mt.active = true;
    mt.step = 2;
    updateEnemyIntros(scene, dt);
    EXPECT_FALSE(SceneDoor::world(scene).enemySide.intro.active) << "the missile lesson's first steps";
    // From step 3 the lesson no longer holds the card back, although it is still active.
    mt.step = 3;
    updateEnemyIntros(scene, dt);
    EXPECT_TRUE(SceneDoor::world(scene).enemySide.intro.active);
    // Assigned through the reference, so this resets the lesson inside the scene and not a local
    // copy.
    mt = {};
    scene.OnExit();
}

TEST_F(EnemyBosses, EndlessLabelsBossesAndRefusal) {
    Scene& scene = shellScene();
    data::Init();
    scene.SetAudio(&audio);
    scene.SetSaveManager(&saves);
    scene.SetSceneSetter(&host);
    scene.SetMode(ModeEndless);
    scene.SetLevel(1);
    scene.SetForcedSeed(5);
    scene.OnEnter();
    const proceduralWaveStorage& p = SceneDoor::world(scene).enemySide.procedural;
    // Labels are made at entry for waves 1 to 800. Wave 801 has none, so its clear message falls
    // back to the text without a number.
    ASSERT_EQ(p.labels.size(), 800u);
    EXPECT_EQ(p.labels.front(), "1");
    EXPECT_EQ(p.labels.back(), "800");
    EXPECT_EQ(preparedWaveClearLabel(SceneDoor::world(scene), 7), "WAVE 7 CLEAR");
    EXPECT_EQ(preparedWaveClearLabel(SceneDoor::world(scene), 801), "WAVE CLEAR");
    // One boss every 50 waves from 50 to 800, which gives 800 / 50 = 16.
    ASSERT_EQ(p.bossDefs.size(), 16u);
    EXPECT_EQ(p.bossDefs.front().waveNum, 50);
    EXPECT_EQ(p.bossDefs.back().waveNum, 800);
    EXPECT_NE(preparedProceduralBoss(SceneDoor::world(scene), 100, SceneDoor::world(scene).rules.waveSeed), nullptr);

    // The counter starts after entry, so it covers the generation of wave 100 alone. That must get
    // by on the storage already prepared.
    hw::testing::AllocationCounter count;
    auto [w, ok] = generateEndlessWavePrepared(SceneDoor::world(scene), 100, int64_t(SceneDoor::waves(scene).waves.size()), SceneDoor::world(scene).rules.waveSeed);
    EXPECT_EQ(count.Count(), 0u);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(w->Spawns.empty());
    // Wave 801 lies past the prepared range and is refused, and the refusal is counted once in the
    // world.
    EXPECT_FALSE(generateEndlessWavePrepared(SceneDoor::world(scene), 801, int64_t(SceneDoor::waves(scene).waves.size()), SceneDoor::world(scene).rules.waveSeed).second);
    EXPECT_EQ(SceneDoor::world(scene).proceduralWaveAdmissionSkipped, 1);
    // The preview shows an authored wave within the list, the generated one beyond it.
    if (!SceneDoor::waves(scene).waves.empty()) {
        EXPECT_EQ(waveDefForPreview(SceneDoor::world(scene), SceneDoor::waves(scene), 1).first, &SceneDoor::waves(scene).waves[0]);
    }
    // Compares addresses: one past the authored list, the preview must point at the world's own
    // generated wave and not at an entry of the list.
    EXPECT_EQ(waveDefForPreview(SceneDoor::world(scene), SceneDoor::waves(scene), int64_t(SceneDoor::waves(scene).waves.size()) + 1).first, &SceneDoor::world(scene).enemySide.procedural.wave);
}

// The generated bosses end with their encounter: the content's table forgets
// them at the exit, and the next encounter's tallies never list them.
TEST_F(EnemyBosses, EndlessExitReleasesGeneratedWavesAndBosses) {
    Scene& scene = shellScene();
    data::Init();
    scene.SetAudio(&audio);
    scene.SetSaveManager(&saves);
    scene.SetSceneSetter(&host);
    scene.SetMode(ModeEndless);
    scene.SetLevel(1);
    scene.SetForcedSeed(5);
    scene.OnEnter();
    // The storage belongs to the scene's world, which lives on after OnExit, so the reference can
    // still be read to see that it was emptied.
    const proceduralWaveStorage& p = SceneDoor::world(scene).enemySide.procedural;
    ASSERT_FALSE(p.bossDefs.empty());
    // The id is copied into a string because the exit releases the definition that holds it.
    const std::string boss = p.bossDefs.front().def->ID;
    // Shows that the boss was in the table before the exit. Without this, finding nothing
    // afterwards would prove little.
    ASSERT_NE(data::GetEnemy(boss), nullptr);

    scene.OnExit();
    EXPECT_EQ(data::GetEnemy(boss), nullptr);
    EXPECT_TRUE(p.bossDefs.empty());
    EXPECT_TRUE(p.dynamicEnemyDefs.empty());
    EXPECT_TRUE(p.wave.Spawns.empty());
    EXPECT_TRUE(p.labels.empty() && p.clearLabels.empty());
    EXPECT_TRUE(p.labelArena.empty() && p.clearLabelArena.empty());
    EXPECT_EQ(p.labelFirst, 0);
    EXPECT_EQ(SceneDoor::world(scene).proceduralWaveAdmissionSkipped, 0);

    // The same scene enters a campaign next, so a tally row left over from the generated boss
    // would show up here.
    scene.SetMode(ModeCampaign);
    scene.OnEnter();
    EXPECT_FALSE(SceneDoor::world(scene).enemyKillsByType.contains(boss));
    EXPECT_FALSE(SceneDoor::world(scene).ziziduByType.contains(boss));
    scene.OnExit();
}

struct EnemyWaves : ::testing::Test {
    neutralAudio audio;
    neutralSaveManager saves;
    neutralSceneSetter host;
    std::optional<Scene> shell;
    static constexpr double dt = 1.0 / 60;

    EnemyWaves() { data::Init(); }
    Scene& shellScene() { return shell ? *shell : shell.emplace(); }
    Scene& enterScene(const std::vector<WaveDef>& waves) {
        Scene& scene = shellScene();
        scene.SetAudio(&audio);
        scene.SetSaveManager(&saves);
        scene.SetSceneSetter(&host);
        scene.SetMode(ModeCustom);
        scene.SetLevel(1);
        scene.SetCustomLevel(waveTestLevel(), waves);
        scene.SetForcedSeed(7);
        scene.OnEnter();
        // With the cooldown already at 0, a single updateWaves call starts wave 1, and each test
        // begins with that wave running.
        SceneDoor::waves(scene).waveMgr.NextWaveTimer = 0;
        scene.updateWaves(dt);  // the cooldown runs out: wave 1 starts
        EXPECT_EQ(SceneDoor::waves(scene).waveMgr.WaveNumber, 1);
        return scene;
    }
};

// The director's reports act before its call returns: a wave sent through
// the commands' port is scored at once, a boss's entrance flashes the screen
// and its arrival resets the boss bar.
TEST_F(EnemyWaves, DirectorReportsActBeforeTheCallReturns) {
    Scene& scene = enterScene({wave(1, {{"basic", 1, 0, 0}}), wave(2, {{"boss_titanx", 1, 0, 0}})});
    // A reference to the live counters, so the later checks see the changes without reading it
    // again.
    const scoreSkillState& skill = SceneDoor::world(scene).scoreSkill;
    EXPECT_EQ(skill.wavesTotal, 1);
    ASSERT_TRUE(commandRoom(scene).port().sendNextWaveEarly());
    EXPECT_EQ(skill.wavesTotal, 2);
    EXPECT_TRUE(skill.waveBonusActive);
    scenePresentation& look = SceneDoor::presentation(scene);
    fakeControls controls;
    scene.SetPresentationControls(&controls);
    // Waits at most 1 s for the entrance and stops on the call that begins it.
    for (int i = 0; i < 60 && !SceneDoor::waves(scene).bossEntrance; ++i) scene.updateWaves(dt);
    scene.SetPresentationControls(nullptr);
    ASSERT_TRUE(SceneDoor::waves(scene).bossEntrance);
    // The full 0.3 s is still there, because the loop ended with the call that set it and nothing
    // has counted it down since.
    EXPECT_DOUBLE_EQ(look.bossEntranceFlashTimer, 0.3);
    // Counts only pulses of kind 3, so pulses of other kinds do not matter, but a second one for
    // the entrance does.
    EXPECT_EQ(std::count(controls.haptics.kinds.begin(), controls.haptics.kinds.end(), 3), 1) << "the entrance pulses";
    // Raised to 1 so that the reset to 0 on the boss's arrival can be seen.
    look.bossHealthBarAlpha = 1;
    // One step of 3 s carries the entrance to its end at once, and the boss becomes the active one
    // within this call.
    scene.updateBossEntrance(3);
    ASSERT_NE(SceneDoor::world(scene).bossActive, nullptr);
    EXPECT_EQ(look.bossHealthBarAlpha, 0);
}

TEST_F(EnemyWaves, NoTowersLosesTheLevel) {
    std::vector<WaveDef> plan;
    // Three waves of 10 enemies make 30 possible leaks against the 5 lives set below, so the level
    // cannot be survived without towers.
    for (int i = 1; i <= 3; ++i) plan.push_back(wave(i, {{"fast", 10, 0.2, 0}}));
    Scene& scene = enterScene(plan);
    SceneDoor::world(scene).lives = 5;
    // Stops at victory or defeat, relying on both coming after the playing states in the enum's
    // order. The limit is 18000 updates, 300 s at 60 a second.
    for (int i = 0; i < 60 * 300 && scene.State() < StateVictory; ++i) scene.Update();
    EXPECT_EQ(scene.State(), StateDefeat);
    // Enemies may still be on their way when the last life goes, but the count must end at exactly
    // 0 and not below.
    EXPECT_EQ(SceneDoor::world(scene).lives, 0);
}

}  // namespace
}  // namespace hw::gameplay
