/*
 * Runs the wave director on a small test field and checks when units are released, how a wave ends
 * and pays, how a boss enters, and how released enemies move, suffer and leave. The fixture's
 * enter starts wave 1, and the tests then advance the director by calling updateWaves once per
 * tick. Enemy movement is a separate step: some tests call it on one enemy, and the last test runs
 * the whole enemy walk after each wave update. World and director belong to one shared field
 * object, so released enemies, currency and lives carry over from call to call within a test.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/enemies/levels_test.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"

namespace hw::gameplay {
namespace {

using enemyLevels::waveTestLevel;

// Each group reads as unit id, number of units, seconds between units, then seconds before the
// first. So {"basic", 3, 1.0, 0.5} releases at 0.5, 1.5 and 2.5 s.
WaveDef wave(int64_t number, std::vector<WaveSpawn> groups, int64_t bonus = 0) {
    WaveDef w;
    w.Number = number;
    w.Spawns = std::move(groups);
    w.BonusCurrency = bonus;
    return w;
}

// w and d are references into field, so field has to stay declared before them: members are
// initialized in declaration order.
struct EnemyWaves : ::testing::Test {
    testWorld field;
    World& w = field.w;
    sceneWaveDirector& d = field.d;
    static constexpr double dt = 1.0 / 60;

    // The assertion returns from this helper only; a test that calls it still goes on after a
    // failure here.
    void enter(const std::vector<WaveDef>& waves) {
        field.enter(waveTestLevel(), waves, 7);
        d.waveMgr.NextWaveTimer = 0;
        updateWaves(w, d, dt);  // the cooldown runs out: wave 1 starts
        ASSERT_EQ(d.waveMgr.WaveNumber, 1);
    }
};

TEST_F(EnemyWaves, UnitsFollowStartAtPlusDelay) {
    enter({wave(1, {{"basic", 3, 1.0, 0.5}})});
    std::vector<double> releasedAt;
    // 240 ticks cover 4 s, past the last due time of 2.5 s, so a unit that never comes ends the
    // loop instead of hanging it.
    for (int i = 0; i < 240 && releasedAt.size() < 3; ++i) {
        size_t before = w.enemies.size();
        updateWaves(w, d, dt);
        if (w.enemies.size() > before) releasedAt.push_back(d.waveMgr.active[0].Elapsed);
    }
    ASSERT_EQ(releasedAt.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        // A unit may come up to one tick late but not early; the 1e-9 absorbs the rounding of many
        // added ticks.
        double due = 0.5 + double(k);
        EXPECT_GE(releasedAt[k], due - 1e-9) << k;
        EXPECT_LT(releasedAt[k], due + dt) << k;
    }
    const Enemy* e = w.enemies[0];
    EXPECT_EQ(e->SourceWaveNum, 1);
    EXPECT_EQ(e->Pos.X, 100);
    EXPECT_EQ(e->PathIndex, 0);
    EXPECT_EQ(w.enemyAdmissionSkipped, 0);
}

// With no gap between units all five are due at once, yet they leave one per tick. The wave stays
// active until the sixth update, which pays the bonus of 40 but holds back the clear reward while
// enemies stand.
TEST_F(EnemyWaves, OneUnitPerTickAndDoneAfterLast) {
    enter({wave(1, {{"basic", 5, 0, 0}}, 40)});
    int64_t start = w.currency;
    for (int i = 1; i <= 5; ++i) {
        updateWaves(w, d, dt);
        EXPECT_EQ(int(w.enemies.size()), i);
    }
    EXPECT_EQ(d.waveMgr.activeCount, 1);
    updateWaves(w, d, dt);  // the tick after the last unit
    EXPECT_EQ(d.waveMgr.activeCount, 0);
    EXPECT_EQ(w.currency, start + 40);
    EXPECT_TRUE(d.waveMgr.pendingWaveClear);  // enemies still on the field
}

// One step here is about 1.67 s, so the units due at 0, 0.5, 1.0 and 1.5 s are all overdue after
// the first update. The backlog still drains one unit per call.
TEST_F(EnemyWaves, HighSpeedStillOnePerTick) {
    enter({wave(1, {{"basic", 4, 0.5, 0}})});
    for (int i = 1; i <= 4; ++i) {
        updateWaves(w, d, 100.0 / 60);
        EXPECT_EQ(int(w.enemies.size()), i);
    }
}

// A group of zero units leaves nothing to release or kill, so the first update after the start
// both finishes and clears the wave. The second wave is there so that a cooldown towards it can
// begin.
TEST_F(EnemyWaves, EmptyWavePaysAtOnceAndClears) {
    enter({wave(1, {{"basic", 0, 1, 0}}, 25), wave(2, {{"basic", 1, 0, 0}})});
    int64_t start = w.currency;
    updateWaves(w, d, dt);
    EXPECT_EQ(d.waveMgr.activeCount, 0);
    // Bonus 25, then the clear reward 2 x 1 + 5 with an empty field.
    EXPECT_EQ(w.currency, start + 25 + 7);
    EXPECT_EQ(d.waveMgr.NextWaveTimer, 5);
    EXPECT_EQ(d.waveMgr.cooldownMax, 5);
}

// Agents following play get the definition's name; the banner shows its boss
// name when it has one.
TEST_F(EnemyWaves, BossEntranceEventCarriesTheDefinitionsName) {
    auto named = std::make_shared<data::EnemyDef>(*data::GetEnemy("boss_titanx"));
    named->ID = "test_named_boss", named->Name = "Titan Test", named->BossName = "TITAN OF TESTS";
    const data::EnemyDef* def = data::RegisterGeneratedEnemy(named);
    ASSERT_NE(def, nullptr);
    enter({wave(1, {{"test_named_boss", 1, 0, 0}})});
    updateWaves(w, d, dt);
    ASSERT_NE(w.bossPendingEnemy, nullptr);
    ASSERT_FALSE(field.events.devEvents().empty());
    EXPECT_EQ(field.events.devEvents().back(), (std::pair<std::string, std::string>("boss_entrance", "Titan Test")));
    EXPECT_EQ(d.bossEntranceName, "TITAN OF TESTS");
    // The pending boss is not in w.enemies and still uses the registered definition, so it goes
    // back to the pool before that definition is unregistered.
    releaseEnemyToPool(w, w.bossPendingEnemy);
    w.bossPendingEnemy = nullptr;
    EXPECT_TRUE(data::UnregisterGeneratedEnemy(def));
}

TEST_F(EnemyWaves, BossEntranceThenJoins) {
    enter({wave(1, {{"boss_titanx", 1, 0, 0}})});
    updateWaves(w, d, dt);
    ASSERT_NE(w.bossPendingEnemy, nullptr);
    EXPECT_TRUE(d.bossEntrance);
    ASSERT_FALSE(field.events.devEvents().empty());  // agents following play see the entrance
    EXPECT_EQ(field.events.devEvents().back(),
              (std::pair<std::string, std::string>("boss_entrance", std::string(d.bossEntranceName))));
    EXPECT_TRUE(w.enemies.empty());
    // 149 ticks are about 2.48 s, just short of the 2.5 s entrance. Two more calls follow instead
    // of one because the sum of 150 rounded ticks may fall on either side of 2.5.
    for (int i = 0; i < 149; ++i) updateBossEntrance(w, d, dt);
    EXPECT_TRUE(d.bossEntrance);
    updateBossEntrance(w, d, dt);
    updateBossEntrance(w, d, dt);
    EXPECT_FALSE(d.bossEntrance);
    ASSERT_EQ(w.enemies.size(), 1u);
    EXPECT_EQ(w.enemies[0]->BossEntranceImmune, 2.5);
    EXPECT_EQ(w.bossActive, w.enemies[0]);
}

TEST_F(EnemyWaves, ReleasingAllocatesNothing) {
    enter({wave(1, {{"basic", 40, 0, 0}, {"fast", 40, 0.1, 0}})});
    updateWaves(w, d, dt);
    hw::testing::AllocationCounter count;
    // With the update before the counter this makes 61 ticks, about 1.02 s. The fast units due at
    // 0, 0.1 and so on up to 1.0 s are therefore 11.
    for (int i = 0; i < 60; ++i) updateWaves(w, d, dt);
    EXPECT_EQ(count.Count(), 0u);
    EXPECT_EQ(w.enemies.size(), 40u + 11u);  // every basic unit, fast ones every 0.1 s
}

TEST_F(EnemyWaves, GroundStepStopsOnRoutePointAndPushBack) {
    enter({wave(1, {{"basic", 1, 0, 0}})});
    updateWaves(w, d, dt);
    ASSERT_EQ(w.enemies.size(), 1u);
    Enemy* e = w.enemies[0];
    e->Pos = {895, 500};
    w.updateEnemyMovement(e, 1);  // a long step ends exactly on point 1
    EXPECT_EQ(e->Pos.X, 900);
    EXPECT_EQ(e->PathIndex, 1);
    w.updateEnemyMovement(e, 0.5);
    double x = e->Pos.X;
    EXPECT_GT(x, 900);
    // The push is clamped at the start of the current segment and also steps PathIndex back from 1
    // to 0. That is why the next push, though small, finds the enemy on the first segment and
    // leaves it in place.
    w.pushEnemyBack(e, 1e6);  // never behind point 1
    EXPECT_EQ(e->Pos.X, 900);
    EXPECT_EQ(e->PathIndex, 0);
    w.pushEnemyBack(e, 10);  // on the first segment: not moved
    EXPECT_EQ(e->Pos.X, 900);
}

// Each status countdown runs down on its own; one at or below zero, or a
// NaN, is left as it is.
TEST_F(EnemyWaves, StatusCountdownsRunDownOneByOne) {
    enter({wave(1, {{"basic", 1, 0, 0}})});
    updateWaves(w, d, dt);
    ASSERT_EQ(w.enemies.size(), 1u);
    Enemy* e = w.enemies[0];
    // Pointers to members let one loop set and read each countdown by index. The 15 timers with 4
    // resting values give 60 combinations, each with a single timer running.
    double enemyFields::* const timers[] = {
        &enemyFields::StunTimer,        &enemyFields::ShieldDisableTimer, &enemyFields::DaCapoImmune,
        &enemyFields::DaCapoFlash,      &enemyFields::TemporalResistTimer, &enemyFields::ARIAMarkedTimer,
        &enemyFields::SyncopationTimer, &enemyFields::SlowTimer,          &enemyFields::RallyCryTimer,
        &enemyFields::MarkedTimer,      &enemyFields::ArmorShredTimer,    &enemyFields::VulnerabilityTimer,
        &enemyFields::ShieldDisruptTimer, &enemyFields::AccretionTimer,   &enemyFields::TeslaStunTimer};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (size_t k = 0; k < std::size(timers); ++k) {
        for (double other : {0.0, -0.0, -0.25, nan}) {
            for (auto t : timers) e->*t = other;
            e->*timers[k] = 1;
            w.updateEnemyMovement(e, dt);
            EXPECT_EQ(e->*timers[k], 1 - dt) << k << " among " << other;
            for (size_t j = 0; j < std::size(timers); ++j) {
                if (j == k) continue;
                // Bits are compared because == would take -0.0 for 0.0 and would fail on a NaN
                // that was left untouched.
                EXPECT_EQ(std::bit_cast<uint64_t>(e->*timers[j]), std::bit_cast<uint64_t>(other)) << j << " beside " << k;
            }
        }
    }
    for (auto t : timers) e->*t = 0;
}

TEST_F(EnemyWaves, PoisonHoldsBossAtGate) {
    enter({wave(1, {{"basic", 1, 0, 0}})});
    updateWaves(w, d, dt);
    Enemy* e = w.enemies[0];
    data::EnemyDef boss = *e->Def;
    boss.IsBoss = true;
    boss.BossWeakness.PhaseThresholds = {0.5};
    setEnemyDef(*e, &boss);
    // 1 HP of 1000 is already far below the 0.5 threshold, and the poison is much more than the HP
    // left. Without the gate this step would kill.
    e->MaxHP = 1000;
    e->HP = 1;
    e->PoisonDamage = 6000;
    e->PoisonTimer = 1;
    w.updateEnemyMovement(e, dt);
    EXPECT_FALSE(e->Dead);
    EXPECT_TRUE(e->BossPhaseGateTriggered[0]);  // the same step fires the gate
    EXPECT_EQ(e->BossPhase, 1);
    EXPECT_TRUE(e->Invulnerable);
    EXPECT_EQ(e->BossPhaseGateTimer, 4);
    // boss is a local that dies with this scope while the enemy stays in the fixture's World, so
    // the enemy is pointed back at a lasting definition.
    setEnemyDef(*e, data::GetEnemy("basic"));
}


TEST_F(EnemyWaves, SixLiveWaves) {
    // Takes the front enemy off the field before leaking it, so e has to be that front enemy.
    auto handleOne = [&](Enemy* e) {
        w.enemies.erase(w.enemies.begin());
        field.leak(e);
    };
    std::vector<WaveDef> plan;
    // Eight waves are planned, so the refusal after the sixth comes from the limit on live waves
    // and not from a plan that has run out.
    for (int i = 1; i <= 8; ++i) plan.push_back(wave(i, {{"basic", 1, 0, 0}}));
    enter(plan);
    for (int i = 2; i <= 6; ++i) {
        ASSERT_TRUE(canSpawnNextWave(w, d)) << i;
        startNextWave(w, d);
    }
    EXPECT_EQ(d.waveMgr.WaveNumber, 6);
    EXPECT_FALSE(canSpawnNextWave(w, d));
    // The waves finish releasing, but their enemies keep them live.
    updateWaves(w, d, dt);
    updateWaves(w, d, dt);
    EXPECT_EQ(d.waveMgr.activeCount, 0);
    EXPECT_FALSE(canSpawnNextWave(w, d));
    // The last enemy of wave 1 leaves: its slot frees.
    handleOne(w.enemies.front());
    EXPECT_TRUE(canSpawnNextWave(w, d));
}

// Both units leave on successive ticks and walk the same route, so the second life is lost soon
// after the first. The bounds are 120 s for the first arrival and 2 s more for the second.
TEST_F(EnemyWaves, WalkersReachTheCoreAndCostLives) {
    enter({wave(1, {{"basic", 2, 0, 0}})});
    int64_t lives = w.lives;
    for (int i = 0; i < 60 * 120 && w.lives == lives; ++i) {
        updateWaves(w, d, dt);
        field.walkEnemies(dt);
    }
    EXPECT_EQ(w.lives, lives - 1);
    for (int i = 0; i < 120 && w.lives == lives - 1; ++i) {
        updateWaves(w, d, dt);
        field.walkEnemies(dt);
    }
    EXPECT_EQ(w.lives, lives - 2);
    EXPECT_TRUE(w.enemies.empty());
}

}  // namespace
}  // namespace hw::gameplay
