/*
 * Puts the enemy side of a test World through boss phases, drones, auras, flights, wave slots,
 * maze routes and campaign levels, and compares the outcome with numbers worked out by hand. The
 * fixture enters a small generated level; tests then place enemies and towers at fixed points and
 * either call one mechanic directly or step the movement by a fixed dt. Expected values therefore
 * depend on how many steps have run and in which order. The closing tests play whole boss fights
 * and compare bit-exact digests, on separate Worlds and on one that is entered twice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <numbers>
#include <string>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/factions.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/enemies/levels_test.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"

namespace hw::gameplay {
namespace {

using enemyLevels::routesLevel;
using enemyLevels::wave;

// One tick. Loops that must cover a full second run 61 steps, one more than 60, so rounding in the
// summed steps cannot leave a timer just short.
constexpr double dt = 1.0 / 60;


// field is declared before w and d because these are references into it and members are
// initialised in declaration order.
struct EnemyBosses : ::testing::Test {
    testWorld field;
    World& w = field.w;
    sceneWaveDirector& d = field.d;
    // A deque does not move its elements when it grows at the end, so the raw pointers kept in
    // w.towers stay valid.
    std::deque<Tower> towerStore;

    // The line the outlet was asked to show first.
    std::string_view shownLine() {
        return field.events.overlays().empty() ? std::string_view{} : std::string_view(field.events.overlays().front());
    }
    // Enters a level with the given number of routes and points per route. The default plan is one
    // wave of one basic enemy, enough for tests that place their own.
    void enter(int routes, int points, const std::vector<WaveDef>& waves = {wave(1, {{"basic", 1, 0, 0}})}) {
        field.enter(routesLevel(routes, points), waves, 11);
        w.enemySide.effectsShown = true;
    }
    void TearDown() override {
        // towerStore is destroyed before field, so the World must let go of its tower pointers
        // first.
        w.towers.clear();
        w.enemySide.effectsShown = false;
    }

    // Takes the admission steps in order: reserve a place, build the enemy from it, commit it to
    // w.enemies. The enemy stands exactly at the given position, whatever its route.
    Enemy* spawn(std::string_view id, geom::Vec2 at, int64_t route = 0) {
        const data::EnemyDef* def = data::GetEnemy(id);
        EXPECT_NE(def, nullptr) << id;
        auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
        EXPECT_TRUE(ok);
        Enemy* e = adm.newEnemy(def, route, at.X, at.Y, 1);
        w.commitEnemy(admitToEnemies, e);
        return e;
    }
    Tower* tower(geom::Vec2 at) {
        Tower& t = towerStore.emplace_back();
        t.Pos = at;
        // Taken after the insert, so IDs start at 1.
        t.ID = uint32_t(towerStore.size());
        w.towers.push_back(&t);
        // The tower is pushed into the list directly, so the World has to be told that its spatial
        // data is out of date.
        w.markTowerSpatialDirty();
        return &t;
    }
    // Puts a boss just past its first gate and runs one movement step.
    void crossFirstGate(Enemy* boss) {
        // The entrance protection is lifted first so that the step treats the boss as a normal
        // fighter. Checks made after this call see the state after one step, so a timer started in
        // it may already be short by dt.
        boss->BossEntranceImmune = 0;
        boss->Invulnerable = false;
        boss->HP = 0.6 * boss->MaxHP;
        w.updateEnemyMovement(boss, dt);
    }
};

// Direction from e to d in radians, from -pi to pi. Expected angles are wrapped the same way: the
// fourth of four drones sits at 3 * pi / 2, which reads as -pi / 2.
template <class T>
double angleOf(const Enemy* e, const T* d) { return std::atan2(d->Pos.Y - e->Pos.Y, d->Pos.X - e->Pos.X); }

// ---- drones ----

TEST_F(EnemyBosses, SwarmRingShrinksAndRespaces) {
    enter(1, 4);
    Enemy* e = spawn("basic", {500, 500});
    ASSERT_TRUE(initSwarmDronesMode(e, 6, false));
    // Measured while six drones are out; going down to four must hand two back to the pool.
    size_t pool = w.pools.swarmDronePool.size();
    ASSERT_TRUE(initSwarmDronesMode(e, 4, false));
    EXPECT_EQ(w.pools.swarmDronePool.size(), pool + 2);
    data::EnemyDef def = *e->Def;
    // A definition without a radius uses 28 units, as the distances below show.
    def.SwarmDroneOrbitRadius = 0;
    setEnemyDef(*e, &def);
    // A step of zero time places the drones without turning the ring, so the angles are exact
    // quarter turns.
    updateSwarmDrones(w, e, 0);
    for (int i = 0; i < 4; ++i) {
        const SwarmDrone* d = e->SwarmDrones[i];
        EXPECT_NEAR(std::hypot(d->Pos.X - 500, d->Pos.Y - 500), 28, 1e-9);
        EXPECT_NEAR(angleOf(e, d), std::remainder(i * std::numbers::pi / 2, 2 * std::numbers::pi), 1e-9);
        EXPECT_TRUE(d->Immortal);
    }
    swarmDroneTakeDamage(e->SwarmDrones[0], 1e9);
    EXPECT_EQ(e->SwarmDrones[0]->State, 0);  // immortal: only flashes
    EXPECT_EQ(e->SwarmDrones[0]->HitFlash, 0.25);
    initSwarmDronesMode(e, 0, false);
    // def is a local, so the enemy gets the shared definition back before it goes out of scope.
    setEnemyDef(*e, data::GetEnemy("basic"));
}

TEST_F(EnemyBosses, EscortRingFollowsTargetAndRespawns) {
    enter(1, 4);
    Enemy* escort = spawn("flying", {500, 500});
    Enemy* target = spawn("tank", {560, 500});
    // Done after both spawns, so the target search works with current positions.
    field.rebuildEnemyGrid();
    data::EnemyDef def = *escort->Def;
    def.SwarmDroneHealth = 10;
    def.SwarmDroneRespawnTime = 1;
    setEnemyDef(*escort, &def);
    findEscortTarget(w, escort);
    ASSERT_EQ(escort->EscortTarget, target);
    ASSERT_TRUE(spawnEscortDrones(w, escort));
    ASSERT_EQ(escort->EscortDrones.size(), 3);
    // 20 damage against 10 health takes the drone down, and it drops out of the active list until
    // its respawn time of 1 s has run.
    swarmDroneTakeDamage(escort->EscortDrones[1], 20);
    EXPECT_EQ(escort->EscortDrones[1]->State, 1);
    // An escort with no swarm ring gets no orbit update from the phase; run it here.
    updateSwarmDrones(w, escort, dt);
    rebuildActiveSwarmDrones(w);
    EXPECT_EQ(w.activeSwarmDrones.size(), 2u);
    // Enough steps to pass the respawn time; the drone returns with its full 10 health.
    for (int i = 0; i < 61; ++i) updateSwarmDrones(w, escort, dt);
    rebuildActiveSwarmDrones(w);
    EXPECT_EQ(w.activeSwarmDrones.size(), 3u);
    EXPECT_EQ(escort->EscortDrones[1]->Health, 10);
    // The ring is centred on the target at X 560, not on the escort at 500.
    EXPECT_NEAR(std::hypot(escort->EscortDrones[0]->Pos.X - 560, escort->EscortDrones[0]->Pos.Y - 500), 38, 1e-9);
    target->Dead = true;
    updateSwarmDrones(w, escort, dt);
    EXPECT_EQ(escort->EscortDrones.size(), 0);  // released the same tick
    setEnemyDef(*escort, data::GetEnemy("flying"));
}

// ---- boss phases ----

TEST_F(EnemyBosses, TitanGateOpensWindowAndSlamDisables) {
    enter(1, 4);
    Enemy* titan = spawn("boss_titanx", {500, 200});
    // One tower 60 units from the boss and one 400 away: the slam has to reach the first and leave
    // the second alone.
    Tower* near = tower({560, 200});
    Tower* far = tower({900, 200});
    crossFirstGate(titan);
    EXPECT_EQ(titan->BossPhase, 1);
    EXPECT_TRUE(titan->BossPhaseGateTriggered[0]);
    EXPECT_TRUE(titan->Invulnerable);
    EXPECT_EQ(titan->BossPhaseGateTimer, 4);
    // The slam: charge begins when the timer runs out, impact after 1 s in phase 1.
    titan->BossSlamTimer = dt / 2;
    // The timer holds half a step, so this single step uses it up and starts the charge.
    w.updateEnemyMovement(titan, dt);
    EXPECT_TRUE(titan->BossSlamCharging);
    EXPECT_EQ(titan->BossSlamChargeDur, 1.0);
    // Stops at the impact, so the disable timer is read at its full 3 s before further steps can
    // wear it down.
    for (int i = 0; i < 61 && titan->BossSlamCharging; ++i) w.updateEnemyMovement(titan, dt);
    EXPECT_FALSE(titan->BossSlamCharging);
    EXPECT_TRUE(near->Disabled);
    EXPECT_EQ(near->BomberDisableTimer, 3);
    EXPECT_FALSE(far->Disabled);
    EXPECT_EQ(shownLine(), "boss_titanx_slam");
}

TEST_F(EnemyBosses, StormWingWithoutTowersDivesAtTheCore) {
    enter(1, 4);
    Enemy* wing = spawn("boss_stormwing", {800, 200});
    // Read before the gate is crossed, because the dive at the core costs one life.
    const int64_t lives = w.lives;
    crossFirstGate(wing);
    EXPECT_TRUE(wing->DivingCore);
    EXPECT_DOUBLE_EQ(wing->DiveWarningTimer, 1.5 - dt);  // the flight of the same step counts it down
    EXPECT_FALSE(wing->Invulnerable);  // the storm wing's gates open no window
    int ticks = 0;
    while (!wing->BossDiveActive && ticks < 200) w.updateEnemyMovement(wing, dt), ++ticks;
    // One step of the warning was already spent inside crossFirstGate, hence the tolerance of two
    // steps.
    EXPECT_NEAR(ticks * dt, 1.5, 2 * dt);
    EXPECT_TRUE(wing->Invulnerable);
    while (wing->BossDiveActive && ticks < 400) w.updateEnemyMovement(wing, dt), ++ticks;
    EXPECT_EQ(w.lives, lives - 1);
    EXPECT_EQ(wing->Pos, w.paths[0].back());
    // The dive ends on the core's position, but the path index follows only in the next step.
    w.updateEnemyMovement(wing, dt);
    EXPECT_EQ(wing->PathIndex, int64_t(w.paths[0].size()) - 1);  // arrives at the core
    EXPECT_EQ(shownLine(), "boss_stormwing_coredive");
}

TEST_F(EnemyBosses, StormWingDivesAtNearestTowers) {
    enter(1, 4);
    Enemy* wing = spawn("boss_stormwing", {800, 200});
    Tower* a = tower({850, 200});
    tower({1400, 600});
    // The phase is set by hand and the dive called directly, so health and gates play no part.
    wing->BossPhase = 1;  // the second gate: three targets, only two towers
    triggerStormWingDive(w, wing);
    EXPECT_EQ(wing->DiveTargetCount, 2);
    // The nearest tower comes first: 50 units away against more than 700 for the other.
    EXPECT_EQ(wing->DiveTargets[0], a->Pos);
    a->BomberDisableTimer = 3;
    disableTowerAt(w, 850, 200, 50);
    EXPECT_EQ(a->BomberDisableTimer, 3);  // a longer disable is kept
    a->BomberDisableTimer = 1;
    disableTowerAt(w, 850, 200, 50);
    // The timer takes the larger of its value and 2.5: 3 stays 3, while 1 rises to 2.5.
    EXPECT_EQ(a->BomberDisableTimer, 2.5);
    for (int i = 0; i < 8; ++i) triggerStormWingDive(w, wing);
    EXPECT_TRUE(wing->DivingCore);  // the ninth dive
}

TEST_F(EnemyBosses, DreadSwarmBurstAndSplit) {
    // Two routes, so that the split further down has a second one to send a body to.
    enter(2, 6);
    Enemy* swarm = spawn("boss_dreadswarm", {800, 300});
    ASSERT_EQ(swarm->SwarmDrones.size(), 3);
    crossFirstGate(swarm);
    EXPECT_EQ(swarm->SwarmDrones.size(), 6);  // three more at the gate
    EXPECT_TRUE(swarm->MimicryActive);        // the first burst in the tick of phase 1
    // While the decoys are out the boss itself is parked far off the field; its old position must
    // come back at the reform.
    EXPECT_EQ(swarm->Pos, (geom::Vec2{-9999, -9999}));
    int decoys = 0, real = 0;
    for (const Enemy* d : w.enemies) {
        if (!d->IsDecoy) continue;
        ++decoys;
        // Exactly one of the twenty decoys stands for the boss.
        real += d->IsRealDecoy ? 1 : 0;
        EXPECT_FALSE(d->FlightHasGoal);  // no towers: no goal
    }
    EXPECT_EQ(decoys, 20);
    EXPECT_EQ(real, 1);
    // The burst times out after 10 s: five minion waves, reform where it was.
    for (int i = 0; i < 601 && swarm->MimicryActive; ++i) updateDreadSwarmMechanics(w, swarm, dt);
    EXPECT_FALSE(swarm->MimicryActive);
    EXPECT_EQ(swarm->Pos, (geom::Vec2{800, 300}));
    EXPECT_EQ(swarm->MimicryCooldown, 30);
    EXPECT_EQ(shownLine(), "boss_dreadswarm_reform");
    // Phase 2: the split into three bodies on the two routes.
    swarm->BossPhase = 2;
    // The phase was set by hand, so this one call must do the split without any loss of health.
    updateDreadSwarmMechanics(w, swarm, dt);
    EXPECT_TRUE(swarm->BossSplit);
    EXPECT_EQ(field.events.hiveSplits(), 1);  // the HUD's warning
    std::vector<const Enemy*> clones;
    for (const Enemy* c : w.enemies)
        if (c->BossIsClone) clones.push_back(c);
    ASSERT_EQ(clones.size(), 2u);
    EXPECT_EQ(clones[0]->PathID, 1);
    EXPECT_EQ(clones[1]->PathID, 0);
    // The two clones start with different cooldowns, 12 and 18 s, so they do not detonate in step.
    EXPECT_EQ(clones[0]->SwarmDetonateCooldown, 12);
    EXPECT_NEAR(clones[1]->SwarmDetonateCooldown, 18, 1e-9);
    EXPECT_TRUE(swarm->SwarmRecallActive);  // the boss recalls in the tick of the split
}

// ---- omega core ----

TEST_F(EnemyBosses, OmegaRequirementAndFracture) {
    enter(3, 10);
    // Uneven routes of 10, 12 and 8 points make the sum and the index checks telling; equal
    // lengths could hide a mixed-up route.
    w.paths[1].push_back({1700, 350});
    w.paths[1].push_back({1750, 350});
    w.paths[2].resize(8);
    // Neither the World nor the wave plan holds an omega core yet, so nothing is required.
    EXPECT_EQ(omegaPathCapacityRequirement(w, d.waves), (std::pair<int64_t, int64_t>{0, 0}));
    Enemy* boss = spawn("boss_omegacore", {500, 200});
    // Three routes are raised to the fracture's five; 30 points plus two for each of the two
    // joints make 34.
    EXPECT_EQ(omegaPathCapacityRequirement(w, d.waves), (std::pair<int64_t, int64_t>{5, 34}));
    EncounterCapacityPlan plan = w.capacityPlan;
    std::tie(plan.OmegaPaths, plan.OmegaPathPoints) = omegaPathCapacityRequirement(w, d.waves);
    // Must come before the merge, which saves the original routes in this workspace.
    prepareOmegaPathCapacity(w, plan);
    Enemy* walker = spawn("basic", {300, 350}, 1);

    omegaPathMerge(w, boss);
    ASSERT_EQ(w.paths.size(), 1u);
    // 10 + 2 + 12 + 2 + 8: the merged route fills the prepared row to the last point.
    EXPECT_EQ(w.paths[0].size(), 34u);
    EXPECT_EQ(walker->PathID, 0);
    // Route 1's points lie 1500 / 9, about 166.7, apart from X 100 on. The walker at 300 is 33
    // units from the second and 133 from the third, so it takes the second.
    EXPECT_EQ(w.paths[0][size_t(walker->PathIndex)], (geom::Vec2{100 + 1500.0 / 9, 350}));
    EXPECT_EQ(boss->OmegaPathPhase, 2);

    hw::testing::AllocationCounter count;
    omegaPathFracture(w, boss);
    // The reserved rows must be enough for a fracture to run without touching the heap.
    EXPECT_EQ(count.Count(), 0u);
    ASSERT_EQ(w.paths.size(), 5u);
    // Copied only after the count has been read, since the copy itself allocates.
    const auto first = w.paths;
    for (const auto& r : first) EXPECT_EQ(r.size(), 5u);
    // The convergence point: the average of the saved routes' ends.
    EXPECT_NEAR(first[0].back().X, (1600.0 + 1750 + w.enemySide.omegaPaths.originalHeaders[2].back().X) / 3, 1e-9);
    EXPECT_EQ(walker->PathID, 1);  // enemy 1 of the list takes route 1
    EXPECT_EQ(walker->Pos, first[1].front());
    EXPECT_EQ(boss->PathID, 0);
    // The same level fractures the same way every time.
    omegaPathFracture(w, boss);
    EXPECT_EQ(w.paths, first);
    ASSERT_TRUE(restoreOmegaOriginalPaths(w, boss));
    EXPECT_EQ(w.paths.size(), 3u);
    // The two points added by the test are back as well, since they were there when the routes
    // were captured.
    EXPECT_EQ(w.paths[1].size(), 12u);
}

// On a compact layout the fracture starts its routes on that layout's game area,
// and the storm wing stays inside that layout's screen.
TEST_F(EnemyBosses, BossLimitsFollowTheLayoutsFrame) {
    enter(2, 6);
    // Screen 1280 x 720, with a game area that starts at (120, 90) and measures 1160 x 596.
    w.enemySide.frame = {1280, 720, 120, 90, 1160, 596};
    Enemy* boss = spawn("boss_omegacore", {500, 200});
    EncounterCapacityPlan plan = w.capacityPlan;
    std::tie(plan.OmegaPaths, plan.OmegaPathPoints) = omegaPathCapacityRequirement(w, d.waves);
    prepareOmegaPathCapacity(w, plan);
    omegaPathFracture(w, boss);
    ASSERT_EQ(w.paths.size(), 5u);
    // 10, 50 and 90 % of 1160 are 116, 580 and 1044 along the top; 40 % of 596 is 238.4 down the
    // sides, and the right edge is 120 + 1160 = 1280.
    const geom::Vec2 starts[5] = {{120 + 116.0, 90}, {120 + 580.0, 90}, {120 + 1044.0, 90}, {120, 90 + 238.4}, {1280, 90 + 238.4}};
    for (size_t r = 0; r < 5; ++r) {
        EXPECT_NEAR(w.paths[r].front().X, starts[r].X, 1e-9) << r;
        EXPECT_NEAR(w.paths[r].front().Y, starts[r].Y, 1e-9) << r;
    }
    // Placed outside the screen on purpose: one movement step must bring it back inside a margin
    // of 50.
    Enemy* wing = spawn("boss_stormwing", {1500, 900});
    w.updateEnemyMovement(wing, dt);
    EXPECT_LE(wing->Pos.X, 1280 - 50);
    EXPECT_LE(wing->Pos.Y, 720 - 50);
}

TEST_F(EnemyBosses, OmegaSpliceSwapsEndsAndDraws) {
    enter(2, 6);
    Enemy* boss = spawn("boss_omegacore", {500, 200});
    EncounterCapacityPlan plan = w.capacityPlan;
    std::tie(plan.OmegaPaths, plan.OmegaPathPoints) = omegaPathCapacityRequirement(w, d.waves);
    prepareOmegaPathCapacity(w, plan);
    // A copy of the generator taken before the splice, so the test can repeat its draws and learn
    // which routes and cuts were chosen.
    Rand probe = w.simRNG;
    const auto before = w.paths;
    omegaPathSplice(w, boss);
    int64_t a = probe.Intn(2), b = probe.Intn(2);
    while (b == a) b = probe.Intn(2);
    // Both routes have six points, so the cuts are drawn from 0 to 3.
    int64_t ca = probe.Intn(4), cb = probe.Intn(4);
    EXPECT_EQ(w.simRNG.Int63(), probe.Int63());  // four or more draws, in order
    EXPECT_EQ(w.paths[size_t(a)].back(), before[size_t(b)].back());
    // The head keeps ca + 1 points and the tail loses cb + 1. With ca = 2 and cb = 0 that is 3 + 6
    // - 1 = 8.
    EXPECT_EQ(w.paths[size_t(a)].size(), size_t(ca + 1) + before[size_t(b)].size() - size_t(cb + 1));
    EXPECT_EQ(boss->OmegaPathPhase, 1);
    EXPECT_EQ(shownLine(), "omega_splice");
}

// ---- erosion, portals, helix ----

TEST_F(EnemyBosses, ErosionAndDisplacementShortenRoutes) {
    enter(3, 50);
    // Lengths of 50, 100 and 6 show that the loss grows with the route and that a very short route
    // is spared.
    w.paths[1].resize(100);
    w.paths[2].resize(6);
    Enemy* keeper = spawn("boss_voidkeeper", {500, 200});
    Enemy* late = spawn("basic", {1500, 200});
    // Near the end of 50 points, so the shortened route no longer has this index.
    late->PathIndex = 48;
    erodeAllPaths(w, keeper);
    EXPECT_EQ(w.paths[0].size(), 48u);
    EXPECT_EQ(w.paths[1].size(), 96u);
    EXPECT_EQ(w.paths[2].size(), 6u);
    // With 48 points left the last index is 47, and the enemy is pulled back to it.
    EXPECT_EQ(late->PathIndex, 47);
    displaceCore(w, keeper);
    // Displacement works on what erosion left: 48 becomes 44 and 96 becomes 87.
    EXPECT_EQ(w.paths[0].size(), 44u);
    EXPECT_EQ(w.paths[1].size(), 87u);
    EXPECT_EQ(w.paths[2].size(), 6u);
}

TEST_F(EnemyBosses, PortalOpensOnOtherRouteAndSpawns) {
    enter(2, 11);
    Enemy* nexus = spawn("boss_nexusprime", {500, 200});
    // The route choice may depend on the tick; with the boss on route 0 of two, each tick must
    // still give route 1.
    for (uint64_t tick : {0u, 1u, 7u}) {
        w.replayTick = tick;
        spawnBackdoorPortal(w, nexus);
        Enemy* portal = w.enemies.back();
        ASSERT_TRUE(portal->IsPortal);
        EXPECT_EQ(portal->PathID, 1);
        EXPECT_EQ(portal->PathIndex, 6);
        // Marked dead so that the next round does not start with a live portal.
        portal->Dead = true;
    }
    Enemy* portal = w.enemies.back();
    // The last portal is revived at half health, for which a spawn timer of 1.5 is expected below.
    portal->Dead = false;
    portal->HP = 0.5 * portal->MaxHP;
    w.replayTick = 0;
    const size_t n = w.enemies.size();
    updatePortalSpawning(w, portal, 1.0);
    ASSERT_EQ(w.enemies.size(), n + 1);
    const Enemy* m = w.enemies.back();
    EXPECT_EQ(m->Def->ID, "basic");
    // Portal spawns carry half of the boss's wave multiplier.
    EXPECT_EQ(m->WaveMult, nexus->WaveMult / 2);
    EXPECT_EQ(portal->PortalSpawnTimer, 1.5);
}

TEST_F(EnemyBosses, HelixDividesOnOneRoute) {
    enter(1, 4);
    Enemy* helix = spawn("boss_helix7", {900, 200});
    // Read before the split, which halves both health and maximum health.
    const double hp = helix->HP;
    splitHelix7(w, helix);
    ASSERT_EQ(w.enemies.size(), 2u);
    Enemy* clone = w.enemies[1];
    EXPECT_EQ(helix->HP, hp / 2);
    EXPECT_EQ(helix->MaxHP, hp / 2);
    // There is only one route, so boss and clone both start again at its first point.
    EXPECT_EQ(helix->Pos, w.paths[0].front());
    EXPECT_EQ(clone->Pos, w.paths[0].front());
    EXPECT_TRUE(clone->BossIsClone);
    EXPECT_EQ(clone->BossEntranceImmune, 1.5);
    EXPECT_EQ(shownLine(), "boss_helix7_mitosis_1");
}

// ---- auras, payloads and flights ----

TEST_F(EnemyBosses, AurasAndPayloads) {
    enter(1, 4);
    data::EnemyDef haste = *data::GetEnemy("basic");
    haste.AuraType = data::AuraType::Speed;
    haste.AuraRadius = 100;
    haste.AuraValue = 0.2;
    data::EnemyDef haste2 = haste;
    haste2.AuraValue = 0.3;
    data::EnemyDef warden = haste;
    warden.AuraType = data::AuraType::Shield;
    warden.AuraValue = 40;
    data::EnemyDef corruptor = haste;
    corruptor.AuraType = data::AuraType::Disable;
    Enemy* a = spawn("basic", {500, 200});
    Enemy* b = spawn("basic", {520, 200});
    Enemy* target = spawn("basic", {510, 210});
    Enemy* c = spawn("basic", {540, 200});
    // The four local definitions give each helper its own aura; they are swapped out again before
    // the test ends, because the enemies must not outlive them with these.
    setEnemyDef(*a, &haste), setEnemyDef(*b, &haste2), setEnemyDef(*c, &warden);
    field.rebuildEnemyGrid();
    updateSupportAuras(w, dt);
    // Two speed auras reach the target and the stronger one counts: 0.3, not the sum of 0.5.
    EXPECT_EQ(target->AuraSpeedBuff, 0.3);
    EXPECT_EQ(target->Shield, 40);
    target->Shield = 0;
    updateSupportAuras(w, dt);
    EXPECT_EQ(target->Shield, 0);  // once in its life

    Tower* t = tower({545, 200});
    setEnemyDef(*c, &corruptor);
    // A phased enemy's aura must leave the tower alone even at 5 units; once it is no longer
    // phased, the same call disables the tower.
    c->Phased = true;
    updateHostileAuras(w);
    EXPECT_FALSE(t->Disabled);
    c->Phased = false;
    updateHostileAuras(w);
    EXPECT_TRUE(t->CorruptorDisabled);

    data::EnemyDef carrier = *data::GetEnemy("basic");
    carrier.PayloadInterval = 4;
    carrier.PayloadRadius = 10;
    carrier.PayloadDisableFor = 2;
    for (Enemy* x : {a, b, c}) setEnemyDef(*x, data::GetEnemy("basic"));
    setEnemyDef(*target, &carrier);
    // The payload is due at once, but the only tower is about 36 units away and the radius is 10.
    target->PayloadTimer = 0;
    updateBomberPayloads(w);
    EXPECT_EQ(target->PayloadTimer, 4);  // nothing in reach: waits a full interval
    setEnemyDef(*target, data::GetEnemy("basic"));
}

TEST_F(EnemyBosses, FlightGoalsWithoutTowers) {
    enter(1, 4);
    Enemy* e = spawn("flying", {100, 200});
    const geom::Vec2 core{1100, 200};
    chooseBomberFlightGoal(w, e, core);
    EXPECT_EQ(e->FlightGoalX, 100 + 240);  // clamp(0.35 x 1000, 120, 240)
    EXPECT_EQ(e->FlightGoalY, 200);
    // Resets the flight state the bomber call left behind, so the relay goals start with the first
    // one.
    e->FlightPhase = 0;
    e->FlightGoalIndex = 0;
    chooseRelayFlightGoal(w, e, core);
    // n = 1: detour side -1; anchor 220 ahead; blend o = 0.55 x (1 - 1000/900) + 0.18 clamped to 0.18.
    double anchor = 100 + 220;
    double o = 0.18;
    // In numbers: 0.18 x 1100 + 0.82 x 320 = 198 + 262.4 = 460.4.
    EXPECT_NEAR(e->FlightGoalX, o * 1100 + (1 - o) * anchor, 1e-9);
    EXPECT_NEAR(e->FlightGoalY, 200 - 18, 1e-9);
    chooseRelayFlightGoal(w, e, core);
    EXPECT_NEAR(e->FlightGoalY, 200 + 18, 1e-9);  // the next goal takes the other side
    // Standing on the core already, the harrier must report its arrival in one call.
    e->Pos = core;
    EXPECT_TRUE(updateHarrierFlight(w, e, core, dt));
}

TEST_F(EnemyBosses, HarrierFliesToTheCore) {
    enter(1, 4);
    Enemy* e = spawn("harrier", {100, 200});
    const auto& route = w.paths[0];
    // The count caps the flight at 120 s, so an enemy that does not arrive fails the position
    // check instead of hanging the test.
    int ticks = 0;
    while (e->PathIndex < int64_t(route.size()) - 1 && ticks < 60 * 120) w.updateEnemyMovement(e, dt), ++ticks;
    EXPECT_EQ(e->Pos, route.back());
    // More than a second of flight shows that it travelled and did not jump to the core.
    EXPECT_GT(ticks, 60);
}

// ---- pips and wave start ----

TEST(WavePips, PackedWords) {
    // A slot whose second count has reached the third packs to 0, like an empty one.
    EXPECT_EQ(packWavePipSlot(3, 5, 5), 0u);
    // The wave number sits above bit 44, the second count above bit 22 and the third in the lowest
    // 22 bits.
    EXPECT_EQ(packWavePipSlot(3, 4, 5), uint64_t(3) << 44 | uint64_t(4) << 22 | 5);
    EXPECT_EQ(packWavePipSlot(3, -2, 5), uint64_t(3) << 44 | 5);
    EXPECT_EQ(packWavePipSlot(0, 0, 5), 0u);
    // Values too large for their field stop at its maximum, 2^20 - 1 and 2^22 - 1, and do not
    // spill into the neighbouring field.
    EXPECT_EQ(packWavePipSlot(2000000, 0, 5000000), uint64_t(1048575) << 44 | 4194303);
}

TEST_F(EnemyBosses, PipsDrainCompactAndLimitWaves) {
    std::vector<WaveDef> plan;
    for (int i = 1; i <= 8; ++i) plan.push_back(wave(i, {{"basic", 2, 0, 0}}));
    enter(1, 4, plan);
    // Six waves fill all slots, so the seventh has to wait although the plan holds eight.
    for (int i = 1; i <= 6; ++i) startNextWave(w, d);
    EXPECT_EQ(activeWavePipCount(w), 6);
    EXPECT_FALSE(canSpawnNextWave(w, d));
    EXPECT_EQ(loadWavePipSnapshot(w) & 0x3ff, 6u | 256u);
    // Wave 2 was planned with two enemies; the child makes three, so the slot must outlast two
    // drains and go with the third.
    addWavePipEnemies(w, 2, 1);  // a child of wave 2
    drainWavePipEnemy(w, 2);
    drainWavePipEnemy(w, 2);
    EXPECT_EQ(activeWavePipCount(w), 6);
    drainWavePipEnemy(w, 2);  // the last one frees the slot
    EXPECT_EQ(activeWavePipCount(w), 5);
    EXPECT_TRUE(canSpawnNextWave(w, d));
    std::array<wavePipDisplay, 6> shown{};
    ASSERT_EQ(loadWavePipDisplaySlots(w, shown), 5);
    EXPECT_EQ(shown[0].Wave, 1);
    // Wave 2's slot has closed up: the remaining waves move down and keep their order.
    EXPECT_EQ(shown[1].Wave, 3);
    EXPECT_EQ(loadWavePipSnapshot(w) & 512u, 512u);
}

TEST_F(EnemyBosses, StatusTextAndFullSlots) {
    std::vector<WaveDef> plan;
    for (int i = 1; i <= 8; ++i) plan.push_back(wave(i, {{"basic", 1, 0, 0}}));
    enter(1, 4, plan);
    // The number is in tenths of a second, so 45 reads as 4.5s.
    EXPECT_EQ(getWaveStatusText(w, "cooldown", 45), "4.5s");
    EXPECT_EQ(getWaveStatusText(w, "cooldown", 7), "0.7s");
    EXPECT_EQ(getWaveStatusText(w, "other", 7), "");
    // With slots still free the message must not appear.
    showWaveSlotsFullMessage(w, d);
    EXPECT_TRUE(d.waveBlockedText.empty());
    for (int i = 1; i <= 6; ++i) startNextWave(w, d);
    showWaveSlotsFullMessage(w, d);
    EXPECT_EQ(d.waveBlockedText, "CLEAR A WAVE FIRST");
    EXPECT_EQ(d.waveBlockedTimer, 1.6);
}

TEST_F(EnemyBosses, ThreatRosterAndComposition) {
    std::vector<WaveDef> plan{wave(1, {{"basic", 3, 0, 0}, {"tank", 1, 0, 0}}), wave(2, {{"basic", 2, 0, 0}})};
    enter(1, 4, plan);
    startNextWave(w, d);
    startNextWave(w, d);
    spawn("bomber", {500, 200});
    spawn("basic", {500, 200});  // no roster entry
    spawn("flying", {500, 200});
    spawn("harrier", {500, 200});
    rebuildThreatIcons(w, d);
    const auto& ids = w.enemySide.roster.threatIDs;
    ASSERT_EQ(ids.size(), 3u);
    // The roster has an order of its own: the bomber was spawned first but is listed last.
    EXPECT_EQ(ids[0], "flying");
    EXPECT_EQ(ids[1], "harrier");
    EXPECT_EQ(ids[2], "bomber");
    EXPECT_TRUE(w.enemySide.roster.threatDetailsDirty);
    const auto& comp = w.enemySide.roster.currentWaveComp;
    ASSERT_EQ(comp.size(), 2u);
    // 3 + 2 from the two plans. The basic enemy spawned by hand is not included, so the numbers
    // come from the waves and not from the enemies on the field.
    EXPECT_EQ(comp[0].Count, 5);  // one entry per id, summed over both waves
    EXPECT_EQ(comp[0].Name, data::GetEnemy("basic")->Name);
    EXPECT_EQ(comp[1].Count, 1);
}

TEST_F(EnemyBosses, InterestAndEarlySend) {
    std::vector<WaveDef> plan;
    for (int i = 1; i <= 3; ++i) plan.push_back(wave(i, {{"basic", 1, 0, 30}}));
    enter(1, 4, plan);
    w.match.masteryPerks.InterestAccrual = true;
    // 10 % of 205 is 20.5, of which 20 is paid; a round sum would not show that fractions are
    // dropped.
    w.currency = 205;
    startNextWave(w, d);
    EXPECT_EQ(w.currency, 225);  // 10 % interest, whole units
    // Early send while the wave still releases: the active bonus is paid first.
    d.waveMgr.AutoSend = true;
    // One update has to pay the bonus and start wave 2.
    updateWaves(w, d, dt);
    EXPECT_GT(d.waveMgr.earlyBonus, 0);
    EXPECT_EQ(d.waveMgr.WaveNumber, 2);
}

// ---- maze routing ----

TEST_F(EnemyBosses, MazeRoutesFollowTowers) {
    enter(1, 4);
    // Two rows of six cells of 40 from (100, 100), the spawn and the core on row 0.
    maze::MazeMapDef m;
    m.Cols = 6, m.Rows = 2, m.CellSize = 40;
    m.Spawns = {{0, 0}};
    m.Cores = {{5, 0}};
    w.enemySide.maze.grid = std::make_unique<maze::MazeGrid>(maze::NewMazeGrid(m, 100, 100));
    w.enemySide.maze.spawns = m.Spawns;
    w.enemySide.maze.cores = m.Cores;
    Enemy* e = spawn("basic", {205, 125});
    // Replaces the level's own route with one found through the grid. Cell centres lie at 120 + 40
    // * column and 120 + 40 * row.
    recalcMazePaths(w);
    ASSERT_EQ(w.paths.size(), 1u);
    EXPECT_EQ(w.paths[0].size(), 6u);  // straight along row 0
    EXPECT_EQ(e->PathIndex, 2);            // nearest point (200, 120)
    EXPECT_EQ(snapToMazeGrid(w, 50, 50), (geom::Vec2{120, 120}));  // left of and above the grid: edge cell
    EXPECT_FALSE(canPlaceTowerMaze(w, 120, 120).Allowed);            // the spawn cell
    EXPECT_TRUE(canPlaceTowerMaze(w, 240, 120).Allowed);
    // The tower takes column 3 of row 0. The way round leaves row 0 at column 2, passes columns 2,
    // 3 and 4 of row 1 and returns at column 4: eight cells.
    onMazeTowerPlaced(w, 3, 0);
    EXPECT_EQ(w.paths[0].size(), 8u);  // around the tower through row 1
    // The point falls in column 3 of row 1; with the tower above it both rows would be blocked.
    EXPECT_FALSE(canPlaceTowerMaze(w, 230, 170).Allowed);  // would close the last way round
    EXPECT_FALSE(canPlaceTowerMaze(w, 230, 130).Allowed);  // a tower already stands there
    onMazeTowerSold(w, 3, 0);
    // Selling the tower must reopen the straight way.
    EXPECT_EQ(w.paths[0].size(), 6u);
    w.enemySide.maze.grid = nullptr;
}

TEST_F(EnemyBosses, MotionCues) {
    enter(1, 4);
    Enemy* e = spawn("basic", {500, 200});
    EXPECT_EQ(enemyTickMotion(e), 0);  // no previous position yet
    e->PrevPos = {499, 200};
    e->HasPrevPos = true;
    EXPECT_EQ(enemyTickMotion(e), 1);
    EXPECT_TRUE(enemyHasTickMotion(e));
    e->PrevPos = {499.99, 200};
    EXPECT_FALSE(enemyHasTickMotion(e));  // 0.01 units
    EXPECT_EQ(enemyMotionCueStrengthForDistance(0.02), 0);
    // The strength rises from 0 at 0.02 units to a half at 1.22 and is held at 1 for large
    // distances.
    EXPECT_DOUBLE_EQ(enemyMotionCueStrengthForDistance(1.22), 0.5);
    EXPECT_EQ(enemyMotionCueStrengthForDistance(10), 1);
    EXPECT_TRUE(enemyNeedsForwardCue(e));
    e->HasMotionFacing = true;
    e->PrevMotionFacingAngle = 3;
    e->MotionFacingAngle = -3;  // the short way round, through pi
    // From 3 to -3 the short way is about 0.283 rad and the long way 6. Half of the short way
    // gives 3 + 0.142, which is about pi.
    EXPECT_NEAR(interpolatedGroundEnemyFacing(e, 0.5), std::remainder(3 + (2 * std::numbers::pi - 6) / 2, 2 * std::numbers::pi), 1e-12);
    Enemy* f = spawn("fast", {500, 200});
    EXPECT_FALSE(enemyNeedsForwardCue(f));
}

// ---- procedural waves ----

TEST_F(EnemyBosses, BoundedPlanPreparesItsOwnLabels) {
    std::vector<WaveDef> plan;
    for (int i = 1; i <= 20; ++i) plan.push_back(wave(i, {{"basic", 1, 0, 0}}));
    enter(1, 4, plan);
    EXPECT_EQ(w.enemySide.procedural.labels.size(), 20u);
    EXPECT_TRUE(preparedWaveNumberLabel(w, 20).second);
    // Labels exist only for the plan's 20 waves; asking for one more reports failure.
    EXPECT_FALSE(preparedWaveNumberLabel(w, 21).second);
}


// Every campaign layout: its waves release on valid routes, every route gets
// units, bosses come through their entrance, walkers reach a core.
TEST_F(EnemyBosses, EveryCampaignLevelReleasesOnEveryRoute) {
    for (int64_t level = 1; level <= data::TotalLevels(); ++level) {
        SCOPED_TRACE(level);
        field.enterLevel(level, level);
        // So many lives that enemies reaching the core do not end the level during the run.
        w.lives = 1000000;
        const int64_t startLives = w.lives;
        std::vector<int> used(w.paths.size(), 0);
        // 5400 rounds of four ticks each, about 360 simulated seconds, less where a boss entrance
        // takes single ticks.
        for (int t = 0; t < 60 * 90; ++t) {
            if (canSpawnNextWave(w, d) && t % 30 == 0) startNextWave(w, d);
            if (d.bossEntrance) {
                updateBossEntrance(w, d, dt);
                // During an entrance neither the waves nor the walkers advance.
                continue;
            }
            updateWaves(w, d, 4 * dt);
            for (const Enemy* e : w.enemies) {
                ASSERT_GE(e->PathID, 0);
                ASSERT_LT(e->PathID, int64_t(w.paths.size()));
                // Looked at between release and walking, while new enemies still stand at the
                // first point, so a route counts only if an enemy is seen at its start.
                if (e->PathIndex == 0) used[size_t(e->PathID)] = 1;
            }
            field.walkEnemies(4 * dt);
        }
        EXPECT_EQ(w.enemyAdmissionSkipped, 0);
        // Lives must have dropped, which shows that walkers did reach a core.
        EXPECT_LT(w.lives, startLives);
        for (size_t r = 0; r < used.size(); ++r) EXPECT_EQ(used[r], 1) << "route " << r;
    }
}

// A boss fight on level 12's field with seed 99, its health cut as it goes,
// and a digest of where it ends.
uint64_t bossFightDigest(testWorld& fight, std::string_view id) {
    World& fw = fight.w;
    fight.enterLevel(12, 99);
    // These towers live only as long as this call, which is why the World's list is emptied before
    // returning.
    std::deque<Tower> towers;
    for (int i = 0; i < 5; ++i) {
        Tower& tw = towers.emplace_back();
        tw.Pos = {500 + 230.0 * i, 400 + 90.0 * (i % 3)};
        tw.ID = uint32_t(towers.size());
        fw.towers.push_back(&tw);
        fw.markTowerSpatialDirty();
    }
    Enemy* boss = fight.spawn(data::GetEnemy(id), fw.paths[0].front());
    EXPECT_NE(boss, nullptr);
    if (boss == nullptr) return uint64_t(0);
    boss->BossEntranceImmune = 0;
    uint64_t digest = 1469598103934665603ULL;
    auto mix = [&](double v) {
        uint64_t bits;
        // Takes the raw bits of the value, so two fights match only if their results agree to the
        // last bit. memcpy is the well-defined way to read them.
        std::memcpy(&bits, &v, sizeof bits);
        digest = (digest ^ bits) * 1099511628211ULL;
    };
    for (int t = 0; t < 60 * 40; ++t) {
        // Every 1.5 s a boss loses 5 % of its full health, 27 times in the 40 s, which takes it
        // through all health gates. The floor of 1 keeps the cut itself from killing it.
        if (t % 90 == 0)
            for (Enemy* e : fw.enemies)
                if (e->Def->IsBoss && !e->IsDecoy) e->HP = std::max(1.0, e->HP - 0.05 * e->MaxHP);
        fight.walkEnemies(dt);
        // Advanced by hand, since spawn choices can depend on the tick.
        fw.replayTick++;
    }
    // Mixed in list order, so a different order of the same enemies changes the digest too.
    for (const Enemy* e : fw.enemies) mix(e->Pos.X), mix(e->Pos.Y), mix(e->HP), mix(double(e->PathID));
    mix(double(fw.enemies.size()));
    fw.towers.clear();
    return digest;
}

constexpr std::string_view fightBosses[] = {"boss_dreadswarm", "boss_omegacore", "boss_nexusprime", "boss_helix7"};

// The same seed plays a boss fight the same way twice, each on a World of its own.
TEST_F(EnemyBosses, BossFightsReplayExactly) {
    for (std::string_view id : fightBosses) {
        SCOPED_TRACE(std::string(id));
        testWorld first, second;
        EXPECT_EQ(bossFightDigest(first, id), bossFightDigest(second, id));
    }
}

// A World entered again plays the fight as a fresh one: the omega core's
// finale that the first fight began does not hold its mechanics in the next.
TEST_F(EnemyBosses, BossFightsPlayAlikeOnAWorldEnteredAgain) {
    for (std::string_view id : fightBosses) {
        SCOPED_TRACE(std::string(id));
        testWorld fresh, again;
        const uint64_t want = bossFightDigest(fresh, id);
        // Makes sure this fight really gets as far as the crescendo; otherwise entering again
        // would have nothing to clear.
        if (id == "boss_omegacore") { EXPECT_TRUE(fresh.w.crescendoActive); }
        // Played only for the state it leaves behind; its digest is not needed.
        bossFightDigest(again, id);
        EXPECT_EQ(bossFightDigest(again, id), want);
    }
}

}  // namespace
}  // namespace hw::gameplay
