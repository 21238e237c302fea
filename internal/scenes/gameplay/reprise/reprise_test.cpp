#include <gtest/gtest.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/escalation.hpp"
#include "internal/scenes/gameplay/full_reprise_ring.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/reprise/presentation.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"

namespace hw::gameplay {
namespace {

struct ringFixture : ::testing::Test {
    fullRepriseRing f;
};

TEST_F(ringFixture, FindSnapshotPrefersTheNewerOnATie) {
    RepriseState& st = f.state();
    EXPECT_EQ(findSnapshot(f.scene, 1), nullptr);
    SceneDoor::shell(f.scene).gamePlayTime = 1.0;
    captureRepriseSnapshot(f.scene);
    SceneDoor::shell(f.scene).gamePlayTime = 1.5;
    captureRepriseSnapshot(f.scene);
    ASSERT_EQ(st.Count, 2);
    EXPECT_EQ(findSnapshot(f.scene, 1.25)->Time, 1.5);
    EXPECT_EQ(findSnapshot(f.scene, -5)->Time, 1.0);
    EXPECT_EQ(findSnapshot(f.scene, 50)->Time, 1.5);
}

TEST_F(ringFixture, CaptureKeepsTheIntervalAndSkipsWhatDoesNotFit) {
    RepriseState& st = f.state();
    f.capture();
    ASSERT_EQ(st.Count, 1);
    captureRepriseSnapshot(f.scene);  // no play time passed
    EXPECT_EQ(st.Count, 1);
    // One enemy beyond the window: refused and counted, the ring unchanged.
    World& w = SceneDoor::world(f.scene);
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, &f.target);
    ASSERT_TRUE(ok);
    w.commitEnemy(admitToEnemies, adm.newEnemy(&f.target, 0, 100, 540, 1));
    const double before = st.LastSnapTime;
    f.capture();
    EXPECT_EQ(st.Count, 1);
    EXPECT_EQ(st.SkippedSnapshots, 1u);
    EXPECT_GT(st.LastSnapTime, before);
}

// Outside frozen play a field beyond the plan grows only the slot being
// written: the older snapshots stay for a rewind to reach.
TEST_F(ringFixture, AnUnfrozenSlotGrowsAndTheOlderSnapshotsStay) {
    RepriseState& st = f.state();
    World& w = SceneDoor::world(f.scene);
    f.capture();
    f.capture();
    ASSERT_EQ(st.Count, 2);
    const int64_t planned = st.Snapshots[0].Enemies.len;
    w.capacityFrozen = false;
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(3, admitToEnemies, &f.target);
    ASSERT_TRUE(ok);
    for (int i = 0; i < 3; ++i) w.commitEnemy(admitToEnemies, adm.newEnemy(&f.target, 0, 100 + i, 540, 1));
    const double before = st.LastSnapTime;
    f.capture();
    EXPECT_EQ(st.Count, 3);
    EXPECT_EQ(st.SkippedSnapshots, 0u);
    EXPECT_GT(st.LastSnapTime, before);
    EXPECT_EQ(st.Snapshots[2].Enemies.len, planned + 3) << "the new capture holds the whole field";
    EXPECT_EQ(st.Snapshots[0].Enemies.len, planned);
    EXPECT_EQ(st.Snapshots[1].Enemies.len, planned);
    EXPECT_EQ(findSnapshot(f.scene, 0)->Time, st.Snapshots[0].Time) << "the oldest is still reachable";
    f.capture();  // the next slot grows too, the grown one keeps its storage
    EXPECT_EQ(st.Count, 4);
    EXPECT_EQ(st.Snapshots[3].Enemies.len, planned + 3);
    EXPECT_EQ(st.Snapshots[2].Enemies.len, planned + 3);
}

// The frozen encounter at its ceilings: capture and restore allocate nothing.
TEST_F(ringFixture, CaptureAndRestoreAtFullCapacityAllocateNothing) {
    World& w = SceneDoor::world(f.scene);
    ASSERT_TRUE(w.capacityFrozen);
    f.capture();  // the first refill touches every window once
    ASSERT_EQ(f.state().Count, 1);
    testing::AllocationCounter ac;
    for (int i = 0; i < 5; ++i) f.capture();
    EXPECT_EQ(ac.Count(), 0u) << "capture";
    EXPECT_EQ(f.state().Count, 6);
    EXPECT_EQ(f.state().SkippedSnapshots, 0u);
    const size_t enemies = w.enemies.size(), towers = w.towers.size();
    GameSnapshot* snap = findSnapshot(f.scene, 0);
    ac.Reset();
    restoreSnapshot(f.scene, snap, true);
    EXPECT_EQ(ac.Count(), 0u) << "restore";
    EXPECT_EQ(w.enemies.size(), enemies);
    EXPECT_EQ(w.towers.size(), towers);
    EXPECT_EQ(f.state().Count, 0);
    EXPECT_EQ(f.state().UsesRemaining, 1);
}

// A slot written again keeps nothing of the modes and escorts its entries held.
TEST_F(ringFixture, ARefilledSlotKeepsNothingOfItsOldEntries) {
    World& w = SceneDoor::world(f.scene);
    RepriseState& st = f.state();
    Tower* t = w.towers.front();
    Enemy* e = w.enemies.front();
    SwarmDrone escort;
    escort.Health = 7;
    t->AvailableModeCount = 3, t->availableModeBuf = {4, 5, 6};
    e->EscortDrones.push(&escort);
    f.capture();
    t->AvailableModeCount = 1;
    e->EscortDrones.clear();
    st.Head = 0;  // the same slot again
    f.capture();
    const GameSnapshot& g = st.Snapshots[0];
    EXPECT_EQ(g.Towers[0].AvailableModeCount, 1);
    EXPECT_EQ(g.Towers[0].AvailableModes, (std::array<TowerMode, 8>{4}));
    EXPECT_EQ(g.Enemies[0].EscortDroneCount, 0);
    EXPECT_EQ(g.Enemies[0].EscortDrones[0].Health, 0);
}

// The particles the host shows, as a count.
struct liveParticles final : particleLayer {
    int64_t live = 0;
    void AdvanceParticles(double) override {}
    void ClearParticles() override { live = 0; }
    int64_t LiveParticles() const override { return live; }
};

TEST_F(ringFixture, RestoreBringsTheFieldBack) {
    World& w = SceneDoor::world(f.scene);
    RepriseState& st = f.state();
    liveParticles shown;
    f.scene.SetEffectSinks(nullptr, nullptr, &shown);
    Tower* kept = w.towers.front();
    const int64_t level = kept->Level;
    const geom::Vec2 at = kept->Pos;
    w.currency = 500;
    f.capture();
    // After the snapshot: currency falls and rises, a tower is upgraded and moved.
    kept->Level = level + 1;
    kept->Pos = {5, 5};
    w.currency = 200;
    w.lives = 3;
    // The last bursts and words before the rewind do not outlive it.
    shown.live = 40;
    SpawnStatusText(w, "SHATTER", {100, 200, 255, 255}, 400, 300);
    const std::vector<DamageNumber*>& numbers = SceneDoor::presentation(f.scene).marks.numbers;
    ASSERT_FALSE(w.posted.empty(postedFamily::number));
    // Marks the support auras gave since: the records return to the pool and
    // come out again for the restored enemies.
    for (Enemy* e : w.enemies) e->AuraSpeedBuff = 0.5, e->NearWarden = e->NearMender = true;
    restoreSnapshot(f.scene, findSnapshot(f.scene, 0), false);
    f.scene.SetEffectSinks(nullptr, nullptr, nullptr);
    EXPECT_EQ(shown.live, 0);
    EXPECT_TRUE(numbers.empty());
    // Only the corrupted towers' own labels are posted after the restore.
    size_t corrupted = 0, labels = 0;
    for (const Tower* t : w.towers) corrupted += t->CorruptionEffect != corruptionEffect::none;
    w.posted.drainNumbers([&](const damageNumberPost& p) { labels += p.form == damageNumberForm::label; });
    EXPECT_EQ(labels, corrupted);
    EXPECT_EQ(w.currency, 500);  // never goes down: the larger of present and saved
    EXPECT_EQ(w.lives, 1000);
    EXPECT_EQ(kept->Level, level);
    EXPECT_EQ(kept->Pos.X, at.X);
    EXPECT_EQ(kept->Pos.Y, at.Y);
    EXPECT_EQ(st.Cooldown, st.MaxCooldown);
    EXPECT_EQ(st.UsesRemaining, 1);
    EXPECT_TRUE(w.enemies.front()->TemporalRewound);
    // The restored records keep the kind their definition resolves to.
    for (const Enemy* e : w.enemies) {
        EXPECT_EQ(e->Kind, enemyKindOf(e->Def));
        EXPECT_EQ(e->AuraSpeedBuff, 0);
        EXPECT_FALSE(e->NearWarden || e->NearMender);
    }
}

TEST_F(ringFixture, EnemyPreflightRefusesBeforeAnythingChanges) {
    World& w = SceneDoor::world(f.scene);
    f.capture();
    GameSnapshot* snap = findSnapshot(f.scene, 0);
    EXPECT_TRUE(repriseEnemyRestoreFits(f.scene, snap));
    w.capacityPlan.Enemies = 600;  // fewer than the 819 saved
    const int64_t skipped = w.enemyAdmissionSkipped, lives = w.lives = 7;
    const size_t enemies = w.enemies.size();
    restoreSnapshot(f.scene, snap, false);
    EXPECT_EQ(w.enemyAdmissionSkipped, skipped + 1);
    EXPECT_EQ(w.lives, lives);
    EXPECT_EQ(w.enemies.size(), enemies);
    EXPECT_EQ(f.state().Count, 1);  // the ring is kept
    EXPECT_EQ(f.state().UsesRemaining, 2);
    EXPECT_FALSE(repriseEnemyRestoreFits(f.scene, nullptr));
    w.capacityFrozen = false;
    EXPECT_TRUE(repriseEnemyRestoreFits(f.scene, snap));  // outside frozen play anything fits
    w.capacityFrozen = true;
}

TEST_F(ringFixture, MotifShortensTheCooldownOncePerRestore) {
    struct row {
        const char* name;
        bool skip;
        double before, after;
    };
    // A charged restore cuts twice (34 - 3 = 31, then 28 raised to 30); a
    // skip-corruption one only with the mutation's effects.
    const row rows[] = {{"normal", false, 34, 30}, {"skip corruption", true, 34, 31}, {"at the floor", false, 31, 30},
                        {"far above the floor", false, 60, 54}};
    RepriseState& st = f.state();
    st.MutationID = "motif";
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        st.UsesRemaining = 2;
        st.MaxCooldown = r.before;
        f.capture();
        restoreSnapshot(f.scene, findSnapshot(f.scene, 0), r.skip);
        EXPECT_EQ(st.MaxCooldown, r.after);
    }
}

// A skip-corruption rewind after a charged one: the records come back out of
// the pool, and none keeps the temporal resistance its last occupant had.
TEST_F(ringFixture, ARestoredEnemyKeepsNothingOfTheRecordsLastOccupant) {
    World& w = SceneDoor::world(f.scene);
    f.capture();
    restoreSnapshot(f.scene, findSnapshot(f.scene, 0), false);
    ASSERT_TRUE(w.enemies.front()->TemporalRewound);
    for (Enemy* e : w.enemies) e->BlinkTimer = 7, e->VirusAttached = true;
    f.state().UsesRemaining = 2;
    f.capture();
    restoreSnapshot(f.scene, findSnapshot(f.scene, 0), true);
    for (const Enemy* e : w.enemies) {
        ASSERT_EQ(e->TemporalResistMult, 0);
        ASSERT_EQ(e->TemporalResistTimer, 0);
        ASSERT_FALSE(e->TemporalRewound);
        ASSERT_EQ(e->BlinkTimer, 0);
        ASSERT_FALSE(e->VirusAttached);
    }
}

// The restore ends whatever the player had selected.
TEST_F(ringFixture, RestoreClearsTheSelection) {
    World& w = SceneDoor::world(f.scene);
    f.capture();
    selectionState& sel = SceneDoor::inputRun(f.scene).sel;
    sel.towers.push_back(w.towers[0]);
    sel.placed = w.towers[0];
    sel.showingUpgradeUI = true;
    sel.selectedEnemy = {w.enemies[0], w.enemies[0]->Generation};
    restoreSnapshot(f.scene, findSnapshot(f.scene, 0), false);
    EXPECT_TRUE(sel.towers.empty());
    EXPECT_FALSE(bool(sel.placed));
    EXPECT_FALSE(sel.showingUpgradeUI);
    EXPECT_EQ(sel.selectedEnemy.E, nullptr);
}

// An Omega core that had rewritten the routes comes back knowing the routes
// from before, so its crescendo still puts them back.
TEST_F(ringFixture, ARestoredOmegaCoreGetsItsOriginalRoutesBack) {
    World& w = SceneDoor::world(f.scene);
    const data::EnemyDef* omega = data::GetEnemy("boss_omegacore");
    ASSERT_NE(omega, nullptr);
    EncounterCapacityPlan plan = w.capacityPlan;
    plan.OmegaPaths = 5, plan.OmegaPathPoints = 64;
    w.capacityPlan = plan;
    prepareOmegaPathCapacity(w, plan);
    prepareRepriseCapacity(&f.state(), plan);
    const std::vector<std::vector<geom::Vec2>> original = w.paths;
    ASSERT_FALSE(original.empty());
    Enemy* core = w.enemies[0];
    core->Def = omega, core->Kind = enemyKindOf(omega);
    core->OmegaPathPhase = 1;
    ASSERT_TRUE(captureOmegaOriginalPaths(w, core));
    // The core's rewrite: one route, two points.
    w.paths.resize(1);
    w.paths[0].assign({{10, 10}, {20, 20}});
    f.capture();
    ASSERT_EQ(f.state().Count, 1);
    // Since the snapshot the core died and its record went to another enemy.
    setEnemyDef(*core, &f.target);
    core->OmegaSavedInWorkspace = false;
    restoreSnapshot(f.scene, findSnapshot(f.scene, 0), false);
    Enemy* restored = w.enemies[0];
    ASSERT_EQ(restored->Def, omega);
    EXPECT_EQ(w.paths.size(), 1u);
    ASSERT_TRUE(restoreOmegaOriginalPaths(w, restored));
    ASSERT_EQ(w.paths.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i) {
        ASSERT_EQ(w.paths[i].size(), original[i].size());
        for (size_t j = 0; j < original[i].size(); ++j) EXPECT_EQ(w.paths[i][j].X, original[i][j].X);
    }
    // Any other enemy of the snapshot keeps none.
    EXPECT_FALSE(restoreOmegaOriginalPaths(w, w.enemies[1]));
}

// The saved routes go into the bank not in use, which becomes the live one:
// two restores in a row write one bank, then the other.
TEST_F(ringFixture, RouteRestoresAlternateBetweenTheBanks) {
    World& w = SceneDoor::world(f.scene);
    EncounterCapacityPlan plan = w.capacityPlan;
    plan.OmegaPaths = 5, plan.OmegaPathPoints = 64;
    w.capacityPlan = plan;
    prepareOmegaPathCapacity(w, plan);
    prepareRepriseCapacity(&f.state(), plan);
    w.paths.resize(2);
    w.paths[0].assign({{1, 2}, {3, 4}, {5, 6}});
    w.paths[1].assign({{7, 8}});
    f.capture();
    const GameSnapshot* snap = findSnapshot(f.scene, 0);
    ASSERT_NE(snap, nullptr);
    ASSERT_EQ(snap->OmegaRouteLengths.len, 2);
    omegaPathWorkspace& ws = w.enemySide.omegaPaths;
    ws.activeBank = 0;
    for (int want : {1, 0}) {
        SCOPED_TRACE(want);
        w.paths.assign(1, {{9, 9}});
        w.pathCacheDirty = false;
        restoreOmegaRouteSnapshot(f.scene, *snap);
        EXPECT_EQ(ws.activeBank, want);
        ASSERT_EQ(w.paths.size(), 2u);
        EXPECT_EQ(w.paths[0].size(), 3u);
        EXPECT_EQ(w.paths[0][2].X, 5);
        EXPECT_EQ(w.paths[1][0].Y, 8);
        ASSERT_EQ(ws.headers[size_t(want)][0].size(), 3u);
        EXPECT_EQ(ws.headers[size_t(want)][1][0].X, 7);
        EXPECT_TRUE(w.pathCacheDirty);
    }
}

// Outside frozen play a workspace too small for the saved routes grows, and
// keeps the routes saved from before the Omega core changed them.
TEST_F(ringFixture, ARouteRestoreGrowsASmallWorkspaceAndKeepsTheOriginals) {
    World& w = SceneDoor::world(f.scene);
    w.capacityFrozen = false;
    w.paths.resize(3);
    w.paths[0].assign({{1, 1}, {2, 2}});
    w.paths[1].assign({{3, 3}, {4, 4}});
    w.paths[2].assign({{5, 5}, {6, 6}, {7, 7}, {8, 8}});
    EncounterCapacityPlan big = w.capacityPlan;
    big.OmegaPaths = 5, big.OmegaPathPoints = 64;
    w.capacityPlan = big;
    prepareOmegaPathCapacity(w, big);
    prepareRepriseCapacity(&f.state(), big);
    f.capture();
    const GameSnapshot* snap = findSnapshot(f.scene, 0);
    ASSERT_NE(snap, nullptr);
    // Now a workspace of one route of two points, holding the first route as the original.
    EncounterCapacityPlan small = w.capacityPlan;
    small.OmegaPaths = 1, small.OmegaPathPoints = 2;
    w.paths.resize(1);
    prepareOmegaPathCapacity(w, small);
    Enemy* core = w.enemies[0];
    ASSERT_TRUE(captureOmegaOriginalPaths(w, core));
    restoreOmegaRouteSnapshot(f.scene, *snap);
    const omegaPathWorkspace& ws = w.enemySide.omegaPaths;
    EXPECT_TRUE(ws.prepared);
    EXPECT_GE(ws.maxPaths, 3);
    EXPECT_GE(ws.maxPoints, 8);
    ASSERT_EQ(w.paths.size(), 3u);
    EXPECT_EQ(w.paths[2][3].X, 8);
    ASSERT_TRUE(ws.originalCaptured);
    ASSERT_EQ(ws.originalPathCount, 1);
    ASSERT_EQ(ws.originalHeaders[0].size(), 2u);
    EXPECT_EQ(ws.originalHeaders[0][1].X, 2);
}

TEST_F(ringFixture, EchoStrikeKeepsTheHarmDoneSinceTheSnapshot) {
    World& w = SceneDoor::world(f.scene);
    RepriseState& st = f.state();
    st.MutationID = "echo_strike";
    Enemy* hurt = w.enemies[0];
    Enemy* killed = w.enemies[1];
    const uint64_t hurtGen = hurt->Generation, killedGen = killed->Generation;
    f.capture();
    hurt->HP = 40;
    killed->Dead = true;
    restoreSnapshot(f.scene, findSnapshot(f.scene, 0), true);
    EXPECT_EQ(w.enemies[0]->Generation, hurtGen);
    EXPECT_EQ(w.enemies[0]->HP, 40);  // the lower of the present and the saved health
    EXPECT_EQ(w.enemies[1]->Generation, killedGen);
    EXPECT_TRUE(w.enemies[1]->Dead);
    EXPECT_EQ(w.enemies[1]->HP, 0);
    EXPECT_EQ(w.enemies[2]->HP, f.target.Health);
}

// The crescendo's healing rewinds heal again once the field is restored, so
// the snapshot's corruption does not come back; the last one starts the finale.
TEST_F(ringFixture, CrescendoHealingOutlastsTheRestoreAndTheLastRewindStartsTheFinale) {
    World& w = SceneDoor::world(f.scene);
    w.capacityFrozen = false;
    for (Tower* t : w.towers) t->CorruptionEffect = corruptionEffect::targetingGlitch;
    f.capture();  // the field as the rewind will bring it back: every tower corrupted
    crescendoState& c = SceneDoor::modes(f.scene).crescendo;
    auto rewindThrough = [&] {
        w.crescendoActive = true;
        c.healing = true;
        c.healTimer = 0.01;
        f.scene.updateCrescendoHealing(0.02);  // fires the step's rewind
        ASSERT_TRUE(f.state().RewindActive);
        for (int i = 0; i < 600 && f.state().RewindActive; ++i) f.scene.Update();
        ASSERT_FALSE(f.state().RewindActive);
    };
    c.healCycle = 2;  // the whole share
    rewindThrough();
    for (const Tower* t : w.towers) ASSERT_EQ(t->CorruptionEffect, corruptionEffect::none) << t->ID;
    c.healCycle = 3;
    for (Tower* t : w.towers) t->UltActive = false;
    f.capture();  // the restore emptied the ring
    rewindThrough();
    for (const Tower* t : w.towers) EXPECT_TRUE(t->UltActive) << t->ID;
    for (const Enemy* e : w.enemies) {
        if (e != nullptr && (e->Def == nullptr || !e->Def->IsBoss)) {
            EXPECT_TRUE(e->Dead);
        }
    }
    EXPECT_EQ(f.state().UsesRemaining, 0);
}

TEST_F(ringFixture, RewindRunsTwoAndAHalfSecondsThenRestores) {
    RepriseState& st = f.state();
    for (int i = 0; i < 70; ++i) f.capture();
    ASSERT_EQ(st.Count, st.MaxSnapshots);
    const double start = SceneDoor::shell(f.scene).gamePlayTime;
    startRepriseRewind(f.scene, true);
    ASSERT_TRUE(st.RewindActive);
    EXPECT_EQ(st.RewindGameDur, 6);
    auto [a, b, t] = getRewindFrame(f.scene);
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->Time, start);  // the newest first, no blend
    EXPECT_EQ(t, 0);
    sceneRepriseRewinder r(f.scene);
    for (int i = 0; i < 149; ++i) r.AdvanceRewind(1.0 / 60);
    EXPECT_TRUE(st.RewindActive);
    // Sixty-ths add up to a hair under 2.5 s: the 150th or 151st step ends it.
    r.AdvanceRewind(1.0 / 60);
    r.AdvanceRewind(1.0 / 60);
    EXPECT_FALSE(st.RewindActive);
    EXPECT_EQ(st.UsesRemaining, 1);
    EXPECT_EQ(st.Cooldown, 0);  // the skip-corruption rewind sets no cooldown
    EXPECT_EQ(st.Count, 0);
}

// A networked rewind is started by the host's word, not by the guest's own
// count; a guest whose count already carries the charge stays at 0.
TEST_F(ringFixture, ANetworkedRestoreNeverTakesTheUsesBelowZero) {
    RepriseState& st = f.state();
    memoryConn peer;
    SceneDoor::modes(f.scene).mp.conn = &peer;
    f.capture();
    st.UsesRemaining = 0;
    startRepriseRewind(f.scene, true);
    ASSERT_TRUE(st.RewindActive);
    sceneRepriseRewinder r(f.scene);
    for (int i = 0; i < 400 && st.RewindActive; ++i) r.AdvanceRewind(1.0 / 60);
    SceneDoor::modes(f.scene).mp.conn = nullptr;
    ASSERT_FALSE(st.RewindActive);
    EXPECT_EQ(st.UsesRemaining, 0);
}

// The last life lost with a use ready: one life back, the final-use line and
// the rewind; without a use ready, during the crescendo or with an empty
// ring the lives stay at 0.
TEST_F(ringFixture, TheLastLifeLostRewindsWhenAUseIsReady) {
    struct Case {
        const char* name;
        int64_t uses;
        double cooldown;
        bool crescendo, empty, rewinds;
    } cases[] = {{"ready", 2, 0, false, false, true},
                 {"no use", 0, 0, false, false, false},
                 {"cooling down", 2, 5, false, false, false},
                 {"crescendo", 2, 0, true, false, false},
                 {"empty ring", 2, 0, false, true, false}};
    for (const Case& c : cases) {
        fullRepriseRing g;
        RepriseState& st = g.state();
        World& w = g.scene.rewinds().world();
        if (!c.empty)
            for (int i = 0; i < 70; ++i) g.capture();
        st.UsesRemaining = c.uses, st.Cooldown = c.cooldown;
        w.crescendoActive = c.crescendo;
        w.lives = 1;
        Enemy* e = w.enemies.back();
        e->PathIndex = int64_t(w.paths[size_t(e->PathID)].size()) - 1;
        w.enemies.pop_back();  // the phase takes it off the field first
        handleEnemyReachedCore(g.scene, e);
        EXPECT_EQ(st.RewindActive, c.rewinds) << c.name;
        EXPECT_EQ(w.lives, c.rewinds ? 1 : 0) << c.name;
        EXPECT_EQ(st.RewindOverlayID, c.rewinds ? "reprise_last" : "") << c.name;
    }
}

// A networked rewind's figures follow the activating seat's tier; a seat
// outside the two leaves the state as it was.
// A corrupted tower shows its effect's name rising over it in the colour of
// the effect's category.
TEST_F(ringFixture, ACorruptionRaisesItsNameOverTheTower) {
    World& w = SceneDoor::world(f.scene);
    w.posted.clear(postedFamily::number);
    corruptRandomTowers(f.scene, 1 + w.match.masteryPerks.CorruptReduction);
    const Tower* hit = nullptr;
    for (const Tower* t : w.towers)
        if (t->CorruptionEffect != corruptionEffect::none) hit = t;
    ASSERT_NE(hit, nullptr);
    const data::CorruptionEffectDef& def = data::CorruptionEffects()[size_t(hit->CorruptionEffect)];
    const data::Color colours[] = {{255, 60, 200, 255}, {60, 255, 120, 255}, {255, 220, 60, 255}};
    std::vector<damageNumberPost> posted;
    w.posted.drainNumbers([&](const damageNumberPost& p) { posted.push_back(p); });
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].form, damageNumberForm::label);
    EXPECT_EQ(posted[0].Text(), def.Name);
    EXPECT_EQ(posted[0].color, colours[size_t(def.Category)]);
    EXPECT_EQ(posted[0].x, hit->Pos.X);
    EXPECT_EQ(posted[0].y, hit->Pos.Y);
}

// In networked seat play a rewind corrupts only the asking seat's towers.
TEST_F(ringFixture, ASeatsRewindCorruptsOnlyItsOwnTowers) {
    World& w = SceneDoor::world(f.scene);
    memoryConn peer;
    auto& mp = SceneDoor::modes(f.scene).mp;
    mp.conn = &peer;
    mp.seatsReady = true;
    w.gameMode = ModeCoop;
    for (Tower* t : w.towers) t->OwnerID = 0;
    w.towers[1]->OwnerID = 1;
    SceneDoor::repriseRun(f.scene).repriseActivatingPlayer = 1;
    corruptRandomTowers(f.scene, 5 + w.match.masteryPerks.CorruptReduction);
    mp.conn = nullptr;
    mp.seatsReady = false;
    for (const Tower* t : w.towers)
        EXPECT_EQ(t->CorruptionEffect != corruptionEffect::none, t->OwnerID == 1) << t->ID;
}

TEST_F(ringFixture, NetworkTierSetsTheRewindFigures) {
    struct Case {
        uint8_t seat;
        int64_t tier;
        double rewind, boss;
        int64_t corruptions;
    } cases[] = {{1, 2, 7, 3, 2}, {0, 3, 8, 4, 3}, {1, 1, 6, 3, 1}, {0, 9, 6, 3, 1}, {2, 3, 5, 2, 4}};
    for (const Case& c : cases) {
        RepriseState& st = f.state();
        st.RewindDuration = 5, st.BossRewindDuration = 2, st.NumCorruptions = 4;
        SceneDoor::modes(f.scene).mp.players[c.seat & 1].RepriseTier = c.tier;
        SceneDoor::repriseRun(f.scene).repriseActivatingPlayer = c.seat;
        configureNetworkRepriseTier(f.scene, &st);
        EXPECT_EQ(st.RewindDuration, c.rewind) << int(c.seat) << " " << c.tier;
        EXPECT_EQ(st.BossRewindDuration, c.boss) << int(c.seat) << " " << c.tier;
        EXPECT_EQ(st.NumCorruptions, c.corruptions) << int(c.seat) << " " << c.tier;
    }
}

}  // namespace
}  // namespace hw::gameplay
