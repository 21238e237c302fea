/*
 * Drives the preview through its public calls at 60 ticks a second and checks the world it builds.
 * Each test makes a Preview, which loads the data, attaches a counting effect sink and requests a
 * tower; the scene itself appears only with the first run. Where a test needs a fixed situation,
 * it edits the world through worldForTests between ticks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/tower_preview.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {
namespace {

// A constant seed, so the visual draws repeat from run to run.
int64_t fixedClock() { return 42; }

// Counts what the preview shows, by kind.
struct recordingFx : towerEffectSink {
    int explosions = 0, flashes = 0;
    void SpawnExplosion(double, double, int64_t, data::Color) override { ++explosions; }
    void SpawnMuzzleFlash(muzzleFlash, double, double, double, data::Color) override { ++flashes; }
    void SpawnImpact(double, double, data::Color) override {}
    void SpawnTrail(double, double, double, double, data::Color) override {}
    void ApplyImpulse(double, double, double, double) override {}
};

constexpr double dt = 1.0 / 60;
// These bounds put the centre at x = 400, the route at y = 50 + 0.65 * 400 = 310 from x = 110 to
// 690, and the tower row at y = 230.
constexpr double X = 100, Y = 50, W = 600, H = 400;

// Setup happens in the constructor but no tick runs, so the demo is still uninitialized until run
// is called.
struct Preview {
    TowerPreview p{&fixedClock};
    recordingFx fx;
    explicit Preview(std::string_view tower) {
        data::Init();
        p.setEffects(&fx);
        p.SetupDemo(tower, X, Y, W, H);
    }
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) p.UpdateDemo(dt);
    }
    const World& w() const { return p.world(); }
};

TEST(TowerPreview, FirstUpdateBuildsTheSceneAndSpawnsTheFirstEnemy) {
    Preview v("pulse");
    EXPECT_EQ(v.p.mode(), ModeTowerPreview);
    EXPECT_FALSE(v.p.demo().initialized);
    v.run(1);
    EXPECT_TRUE(v.p.demo().initialized);
    ASSERT_EQ(v.w().paths.size(), 1u);
    const double ry = Y + 0.65 * H;
    EXPECT_EQ(v.w().paths[0], (std::vector<geom::Vec2>{{X + 10, ry}, {X + W - 10, ry}}));
    ASSERT_EQ(v.w().enemies.size(), 1u);
    EXPECT_EQ(v.w().enemies[0]->Def, data::GetEnemy("basic"));
    EXPECT_DOUBLE_EQ(v.w().enemies[0]->MaxHP, data::GetEnemy("basic")->Health * 0.5);
    // The timer is reset after the tick's dt was taken off, so the full 1.2 s remains.
    EXPECT_NEAR(v.p.demo().spawnTimer, 1.2, 1e-12);
    EXPECT_EQ(v.w().lives, 999);
    EXPECT_EQ(v.w().currency, 0);
}

// Checks which towers stand, in placement order, and where. The unknown id covers the case with no
// tower at all.
TEST(TowerPreview, LineUpPerTower) {
    struct Case {
        const char* id;
        std::vector<std::string> ids;
        std::vector<geom::Vec2> at;  // offsets from (centre x, route y)
    };
    const std::vector<Case> cases = {
        {"nexus", {"nexus", "pulse"}, {{0, -80}, {80, -80}}},
        {"prism", {"prism", "pulse"}, {{0, -60}, {60, -220}}},
        {"tempo", {"tempo", "pulse", "rapid"}, {{0, -80}, {-80, -80}, {80, -80}}},
        {"sniper", {"sniper"}, {{0, -80}}},
        {"no_such_tower", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Preview v(c.id);
        v.run(1);
        ASSERT_EQ(v.w().towers.size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(v.w().towers[i]->Def, data::GetTower(c.ids[i]));
            EXPECT_DOUBLE_EQ(v.w().towers[i]->Pos.X, X + W / 2 + c.at[i].X);
            EXPECT_DOUBLE_EQ(v.w().towers[i]->Pos.Y, Y + 0.65 * H + c.at[i].Y);
        }
        EXPECT_EQ(v.w().enemies.size(), 1u);  // enemies spawn even with no tower
    }
}

// Relies on the main tower being placed first, at index 0, with its partner at index 1.
TEST(TowerPreview, PartnersTakeTheirAdjustments) {
    Preview nexus("nexus");
    nexus.run(1);
    const Tower* nx = nexus.w().towers[0];
    const Tower* pulse = nexus.w().towers[1];
    ASSERT_EQ(nx->NexusBuffedTowers.size(), 1u);
    EXPECT_EQ(nx->NexusBuffedTowers[0], pulse);
    EXPECT_DOUBLE_EQ(pulse->NexusDamageBuff, 1 + nx->NexusAuraDmgBuff);

    Preview prism("prism");
    prism.run(1);
    ASSERT_EQ(prism.w().prismTowers.size(), 1u);
    EXPECT_EQ(prism.w().prismTowers[0], prism.w().towers[0]);
    EXPECT_DOUBLE_EQ(prism.w().towers[1]->Range, 400);
    EXPECT_DOUBLE_EQ(prism.w().towers[1]->RangeSq, 160000);
}

// Compares MaxHP rather than HP, as the tower already acts on the tick that spawns the enemy.
TEST(TowerPreview, EnemyHealthMultiplierByTower) {
    const std::vector<std::pair<const char*, double>> cases = {
        {"beam", 8}, {"disruptor", 6}, {"tesla", 1.5}, {"prism", 0.8}, {"nexus", 0.5}, {"tempo", 0.5}, {"rapid", 0.5}};
    for (auto [id, mult] : cases) {
        SCOPED_TRACE(id);
        Preview v(id);
        v.run(1);
        ASSERT_FALSE(v.w().enemies.empty());
        EXPECT_DOUBLE_EQ(v.w().enemies.back()->MaxHP, data::GetEnemy("basic")->Health * mult);
    }
    Preview missile("missile");
    missile.run(1);
    EXPECT_EQ(missile.w().enemies[0]->Def, data::GetEnemy("flying"));
}

TEST(TowerPreview, SplashSpawnsThreeEveryTwoSecondsSpreadOverTheRouteStart) {
    Preview v("splash");
    v.run(1);
    ASSERT_EQ(v.w().enemies.size(), 3u);
    // The random start lies below 0.03; the extra 0.01 leaves room for the one tick of movement
    // after spawning.
    for (const Enemy* e : v.w().enemies) EXPECT_LT(e->PathProgress, 0.03 + 0.01);
    EXPECT_NEAR(v.p.demo().spawnTimer, 2, 1e-12);
    // Empties only the world's list. The preview still owns the tower records and frees them at
    // the end.
    v.p.worldForTests().towers.clear();  // nothing kills them meanwhile
    // After 118 more ticks about 2 - 118/60 = 0.033 s is left, so no second group has come yet.
    v.run(118);
    EXPECT_EQ(v.w().enemies.size(), 3u);
    v.run(3);  // the 2 s of summed steps land within a tick
    EXPECT_EQ(v.w().enemies.size(), 6u);
}

TEST(TowerPreview, SetupAgainRebuildsOnTheNextTick) {
    Preview v("pulse");
    v.run(30);
    v.p.SetupDemo("pulse", X, Y, W, H);
    EXPECT_FALSE(v.p.demo().initialized);
    v.run(1);
    EXPECT_TRUE(v.p.demo().initialized);
    // The rebuild sets the time to 0 and the same tick adds one dt; without the reset it would
    // read 31 ticks.
    EXPECT_NEAR(v.w().time, dt, 1e-12);
    EXPECT_EQ(v.w().enemies.size(), 1u);
}

// With no tower nothing is hurt, so enemies go only by reaching the end.
TEST(TowerPreview, EnemiesLeaveAtTheRouteEndWithoutTouchingLives) {
    Preview v("no_such_tower");
    const data::EnemyDef* basic = data::GetEnemy("basic");
    // Crossing 580 px at 0.7 of its speed.
    const int crossing = int(std::ceil(580 / (0.7 * basic->Speed) / dt)) + 2;
    v.run(crossing);
    for (const Enemy* e : v.w().enemies) EXPECT_LE(e->Pos.X, X + W - 10);
    const size_t alive = v.w().enemies.size();
    // At most one enemy per 1.2 s plus the first. With speed 60 the crossing takes 829 + 2 = 831
    // ticks, or 13.85 s, so the bound is 11 + 1 = 12.
    EXPECT_LE(alive, size_t(crossing * dt / 1.2) + 1);
    EXPECT_EQ(v.w().lives, 999);
    EXPECT_EQ(v.w().currency, 0);
}

TEST(TowerPreview, TeslaChainsAtMostThreeDistinctEnemies) {
    Preview v("tesla");
    v.run(1);
    World& w = v.p.worldForTests();
    // A tight cluster in range of the tesla.
    for (int i = 0; i < 5; ++i) {
        Enemy* e = w.pools.getEnemy();
        e->Def = data::GetEnemy("basic");
        // Enough health to survive all the strikes, so the cluster stays large enough to tempt a
        // longer chain.
        e->HP = e->MaxHP = 1e9;
        e->Dead = false;
        e->Pos = {X + W / 2 + 5.0 * i, Y + 0.65 * H};
        e->PathIndex = 1;  // standing still
        w.enemies.push_back(e);
    }
    bool numbers = false;
    // Two seconds of ticks, checking each pair in the chain after every one, so a repeated target
    // is caught while the chain is still recorded.
    for (int k = 0; k < 120; ++k) {
        v.run(1);
        numbers |= !v.p.marks().numbers.empty();
        const Tower* t = w.towers[0];
        ASSERT_LE(t->TeslaChainCount, 3);
        for (int64_t i = 0; i < t->TeslaChainCount; ++i)
            for (int64_t j = i + 1; j < t->TeslaChainCount; ++j)
                EXPECT_NE(t->TeslaChainTargets[size_t(i)].E, t->TeslaChainTargets[size_t(j)].E);
    }
    EXPECT_TRUE(numbers);
}

// Sets up one pulse by hand and follows its effect on the first partner's cooldown.
TEST(TowerPreview, TempoPulseSpeedsPartnersInRangeOnly) {
    Preview v("tempo");
    v.run(1);
    World& w = v.p.worldForTests();
    Tower* tempo = w.towers[0];
    // A second tempo next to it must not be pulsed.
    Tower other;
    initializeTowerWithMods(&other, data::GetTower("tempo"), data::NeutralModifier(), tempo->Pos.X + 10, tempo->Pos.Y, 1);
    w.towers.push_back(&other);
    for (Tower* t : w.towers) t->CoolDown = 10;
    // Keeps the second tempo from pulsing itself, which would disturb the cooldowns under test.
    other.FallbackTimer = -100;
    const double before = w.towers[1]->CoolDown;
    // Half a tick short of 1.5 s, so the next tick pulses exactly once whatever the rounding.
    tempo->FallbackTimer = 1.5 - dt / 2;
    v.run(1);
    // The extra tempo is a local variable, so its pointer is taken out of the world's list before
    // it goes out of scope.
    w.towers.pop_back();
    EXPECT_NEAR(tempo->PulseVisualTimer, 0.3, 1e-12);
    ASSERT_EQ(tempo->PulsedTowers.size(), 2);
    EXPECT_EQ(tempo->PulsedTowers[0], w.towers[1]);
    EXPECT_EQ(tempo->PulsedTowers[1], w.towers[2]);
    // The tempo steps first, then the pulse runs its own cooldown down.
    EXPECT_NEAR(w.towers[1]->CoolDown, before * (1 - tempo->PulseCooldownReduc) - dt, 1e-9);
}

TEST(TowerPreview, BeamDamageNumbersEveryFifteenHundredths) {
    Preview v("beam");
    World& w = v.p.worldForTests();
    v.run(1);
    // Put the enemy right under the beam so it is in range at once.
    w.enemies[0]->Pos = {X + W / 2, Y + 0.65 * H};
    // Index 1 is the route's last point, so the enemy no longer moves and stays under the beam.
    w.enemies[0]->PathIndex = 1;
    // A number takes 9 ticks, or 10 if rounding leaves the sum just short of 0.15; 40 ticks give 4
    // either way.
    v.run(40);
    // 40 ticks of 1/60 s, shorter than a number's life: one every 0.15 s, in
    // the preview's own list.
    EXPECT_EQ(v.p.marks().numbers.size(), 4u);
    // In the tower's colour, where the encounter's numbers stay white.
    const data::Color beam = data::GetTower("beam")->Color;
    for (const DamageNumber* d : v.p.marks().numbers) EXPECT_EQ(d->Color, beam);
    EXPECT_EQ(DamageNumber{}.Color, (data::Color{255, 255, 255, 255}));
}

// Choosing the same tower changes nothing, down to the same record. Another tower replaces the
// towers and clears the fight, but leaves the spawn timer and route as they were.
TEST(TowerPreview, SetDemoTowerSwapsTowersAndKeepsTheRouteRunning) {
    Preview v("pulse");
    v.run(10);
    const double timer = v.p.demo().spawnTimer;
    const Tower* before = v.w().towers[0];
    v.p.SetDemoTower("pulse");
    EXPECT_EQ(v.w().towers[0], before);
    EXPECT_EQ(v.w().enemies.size(), 1u);

    v.p.SetDemoTower("tempo");
    EXPECT_EQ(v.w().towers.size(), 3u);
    // The swap spawns nothing itself; the next enemy waits for the timer that was left running.
    EXPECT_TRUE(v.w().enemies.empty());
    EXPECT_TRUE(v.w().projectiles.empty());
    EXPECT_TRUE(v.p.demo().initialized);
    EXPECT_DOUBLE_EQ(v.p.demo().spawnTimer, timer);
    EXPECT_EQ(v.w().paths.size(), 1u);
}

TEST(TowerPreview, ShootingTowersFireProjectilesThatFly) {
    const char* ids[] = {"pulse", "missile", "splash", "gravity", "sniper"};
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        Preview v(id);
        // Ten seconds, time for several enemies to come into range.
        v.run(600);
        EXPECT_GT(v.fx.flashes, 0);
        EXPECT_EQ(v.w().lives, 999);
    }
}

// The splashes' shockwaves go as their time runs out, on the preview's clock.
TEST(TowerPreview, ImpactEffectsRetireWhenTheirTimeRunsOut) {
    Preview v("splash");
    size_t most = 0;
    for (int i = 0; i < 600; ++i) {
        v.run(1);
        most = std::max(most, v.p.marks().impacts.size());
        // Checked after each tick, so an impact kept even one tick past its duration fails.
        for (const ImpactEffect* e : v.p.marks().impacts) ASSERT_LT(v.w().time - e->StartTime, e->Duration);
    }
    // Without a single impact the loop above would pass without checking anything.
    EXPECT_GT(most, 0u);
}

}  // namespace
}  // namespace hw::gameplay
