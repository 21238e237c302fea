// The enemy phase on a World with its deaths and leaks: the per-type counts,
// the sweeps after the walk, the aura marks and what a death leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <string_view>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/enemies/levels_test.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {
namespace {
// The unity build shares one anonymous namespace among the folder's tests.
namespace outcomes {

using enemyLevels::routesLevel;
using enemyLevels::wave;
using enemyLevels::threeRoutes;

constexpr double dt = 1.0 / 60;



struct EnemyOutcomes : ::testing::Test {
    testWorld t;
    World& w = t.w;

    void enter() {
        t.enter(threeRoutes(), {wave(1, {{"basic", 5, 1, 0}}), wave(2, {{"boss_omegacore", 1, 0, 0}})}, 5);
    }
    Enemy* spawn(std::string_view id, int64_t route = 0) {
        const data::EnemyDef* def = data::GetEnemy(id);
        EXPECT_NE(def, nullptr) << id;
        Enemy* e = t.spawn(def, w.paths[size_t(route)].front(), route);
        EXPECT_NE(e, nullptr);
        return e;
    }
    // Puts the enemy on its route's last point, where the phase hands it to the core.
    void atCore(Enemy* e) {
        const auto& route = w.paths[size_t(e->PathID)];
        e->PathIndex = int64_t(route.size()) - 1;
        e->Pos = route.back();
    }
};

TEST_F(EnemyOutcomes, KillsAndCoreHitsCountByTypeWithoutInserting) {
    enter();
    ASSERT_TRUE(w.capacityFrozen);
    Enemy* killed = spawn("basic");
    Enemy* leaked = spawn("fast", 1);
    killed->Dead = true;
    atCore(leaked);
    const size_t kinds = w.enemyKillsByType.size();
    const int64_t lives = w.lives;
    {
        hw::testing::AllocationCounter count;
        t.walkEnemies(dt);
        EXPECT_EQ(count.Count(), 0u);
    }
    EXPECT_EQ(w.enemyKillsByType.at("basic"), 1);
    EXPECT_EQ(w.enemyKillsByType.at("fast"), 0);
    EXPECT_EQ(w.ziziduByType.at("fast"), 1);
    EXPECT_EQ(w.ziziduByType.at("basic"), 0);
    EXPECT_EQ(w.lives, lives - 1);
    EXPECT_EQ(w.enemiesKilled, 1);

    // A type without an entry is not counted once the encounter is frozen.
    w.enemyKillsByType.erase("tank");
    w.ziziduByType.erase("tank");
    spawn("tank")->Dead = true;
    atCore(spawn("tank"));
    t.walkEnemies(dt);
    EXPECT_EQ(w.enemyKillsByType.size(), kinds - 1);
    EXPECT_FALSE(w.enemyKillsByType.contains("tank"));
    EXPECT_FALSE(w.ziziduByType.contains("tank"));
}

// An active boss that gets through ends its music; an ordinary leak does not.
TEST_F(EnemyOutcomes, ABossThroughTheCoreEndsItsMusic) {
    struct music final : bareEnemyOutcomeSteps {
        int ends = 0;
        void bossMusicEnds() override { ++ends; }
    } steps;
    enter();
    w.lives = 5;
    Enemy* e = spawn("basic");
    atCore(e);
    std::erase(w.enemies, e);  // the phase takes it off the field first
    leakEnemy(w, e, steps);
    EXPECT_EQ(steps.ends, 0);
    Enemy* boss = spawn("boss_omegacore");
    w.bossActive = boss;
    atCore(boss);
    std::erase(w.enemies, boss);
    leakEnemy(w, boss, steps);
    EXPECT_EQ(steps.ends, 1);
    EXPECT_EQ(w.bossActive, nullptr);
}

// The sweeps after movement run only when a live enemy takes part in them:
// one participant at the end of a field of ordinary enemies still gets its
// sweep, whether it was walked or joined through the spawn buffer when
// another enemy died during the walk.
TEST_F(EnemyOutcomes, EachSweepRunsForItsOneParticipant) {
    enum part { speedAura, disableAura, payload, drones, poisonSpread, virus };
    struct row {
        const char* name;
        part what;
        const char* spawnedID;  // joins as what this enemy leaves on death
    };
    const row rows[] = {
        {"speed aura", speedAura, nullptr},      {"speed aura, spawned", speedAura, "commander"},
        {"disabling aura", disableAura, nullptr}, {"payload", payload, nullptr},
        {"drones", drones, nullptr},             {"drones, spawned", drones, "hive"},
        {"spreading poison", poisonSpread, nullptr}, {"virus", virus, nullptr},
    };
    data::Init();
    data::EnemyDef def = *data::GetEnemy("basic");
    def.AuraRadius = 100;
    def.AuraValue = 0.35;
    def.PayloadRadius = 30;
    def.PayloadDisableFor = 2;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        enter();
        std::deque<Tower> towers;
        Tower& tw = towers.emplace_back();
        tw.Pos = {600, 200};
        w.towers.push_back(&tw);
        w.markTowerSpatialDirty();
        Enemy* near = nullptr;
        for (int i = 0; i < 300; ++i) {
            Enemy* e = spawn("basic");
            e->Pos = {200 + 2.0 * i, 300};
            if (i == 0) near = e, e->Pos = {610, 205};
        }
        def.AuraType = r.what == speedAura ? data::AuraType::Speed
                       : r.what == disableAura ? data::AuraType::Disable
                                               : data::AuraType::None;
        def.PayloadInterval = r.what == payload ? 4 : 0;
        def.SpawnOnDeath = r.spawnedID != nullptr ? r.spawnedID : "";
        def.SpawnOnDeathCount = r.spawnedID != nullptr ? 1 : 0;
        Enemy* p = spawn("basic");
        setEnemyDef(*p, &def);
        p->Pos = {600, 200};
        p->PayloadTimer = 0;
        if (r.spawnedID != nullptr) p->Dead = true, p->Pos = {595, 205};
        if (r.what == drones && r.spawnedID == nullptr) { ASSERT_TRUE(initSwarmDronesMode(p, 3, w.capacityFrozen)); }
        if (r.what == poisonSpread) p->PoisonSpreads = true, p->PoisonTimer = 5, p->PoisonDamage = 10;
        if (r.what == virus) p->VirusAttached = true, p->VirusAoEDamage = 7;
        const double hp = near->HP;
        t.walkEnemies(1.0 / 60);
        switch (r.what) {
            case speedAura: EXPECT_EQ(near->AuraSpeedBuff, 0.35); break;
            case disableAura: EXPECT_TRUE(tw.CorruptorDisabled); break;
            case payload: EXPECT_EQ(tw.BomberDisableTimer, 2); break;
            case drones: EXPECT_EQ(w.activeSwarmDrones.size(), 3u); break;
            case poisonSpread: EXPECT_EQ(near->PoisonTimer, 3); break;
            case virus: EXPECT_EQ(near->HP, hp - 7); break;
        }
        w.towers.clear();
    }
}

// The reset before the support auras runs only while some enemy may carry a
// mark, yet every mark still goes: the one an aura gave once the aura is gone,
// and the one a record brings back from the pool when taken as it was (the
// Reprise rewind takes records so).
TEST_F(EnemyOutcomes, AuraMarksClearOnceNothingGivesThem) {
    data::Init();
    data::EnemyDef def = *data::GetEnemy("basic");
    def.AuraType = data::AuraType::Speed;
    def.AuraRadius = 100;
    def.AuraValue = 0.35;
    for (const bool pooled : {false, true}) {
        SCOPED_TRACE(pooled ? "taken from the pool as it was" : "given by an aura");
        enter();
        Enemy* near = spawn("basic");
        near->Pos = {610, 205};
        Enemy* giver = spawn("basic");
        setEnemyDef(*giver, &def);
        giver->Pos = {600, 200};
        t.walkEnemies(1.0 / 60);
        ASSERT_EQ(near->AuraSpeedBuff, 0.35);
        giver->Pos = {1500, 900};
        for (int i = 0; i < 2; ++i) t.walkEnemies(1.0 / 60);
        EXPECT_EQ(near->AuraSpeedBuff, 0);
        if (!pooled) continue;
        Enemy* stale = w.pools.enemyPool.back();
        stale->AuraSpeedBuff = 0.5, stale->NearWarden = stale->NearMender = true;
        auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, &def);
        ASSERT_TRUE(ok);
        Enemy* e = adm.checkout();
        ASSERT_EQ(e, stale);
        setEnemyDef(*e, data::GetEnemy("basic"));
        e->Pos = {300, 600}, e->PathID = 0, e->PathIndex = 0, e->HP = e->MaxHP = 50, e->Dead = false;
        w.commitEnemy(admitToEnemies, e);
        t.walkEnemies(1.0 / 60);
        EXPECT_EQ(e->AuraSpeedBuff, 0);
        EXPECT_FALSE(e->NearWarden);
        EXPECT_FALSE(e->NearMender);
    }
}

// What a death leaves: offspring ringed around the parent, none past the plan.
struct DeathSpawns : ::testing::Test {
    testWorld t;
    World& w = t.w;

    void SetUp() override {
        t.enter(routesLevel(1, 4), {wave(1, {{"basic", 1, 0, 0}})}, 11);
        w.enemySide.effectsShown = true;
    }
    void TearDown() override { w.enemySide.effectsShown = false; }
};

TEST_F(DeathSpawns, RefusedAtCapacity) {
    ASSERT_TRUE(w.capacityFrozen);
    const data::EnemyDef* basic = data::GetEnemy("basic");
    data::EnemyDef parent = *basic;
    parent.SpawnOnDeath = "basic";
    parent.SpawnOnDeathCount = 3;
    // Fill the plan up to one free slot.
    const int64_t cap = w.capacityPlan.Enemies;
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(cap - 1, admitToEnemies, basic);
    ASSERT_TRUE(ok);
    for (int64_t i = 0; i < cap - 1; ++i) w.commitEnemy(admitToEnemies, adm.newEnemy(basic, 0, 100, 200, 1));
    Enemy* dying = w.enemies[0];
    setEnemyDef(*dying, &parent);
    dying->Dead = true;
    const size_t capBefore = w.enemies.capacity();
    const int64_t skipped = w.enemyAdmissionSkipped;
    hw::testing::AllocationCounter count;
    t.walkEnemies(dt);
    EXPECT_EQ(count.Count(), 0u);
    EXPECT_EQ(w.enemyAdmissionSkipped, skipped + 1);
    EXPECT_EQ(int64_t(w.enemies.size()), cap - 2);  // the parent left; no child came
    EXPECT_EQ(w.enemies.capacity(), capBefore);
}

TEST_F(DeathSpawns, RingAroundParent) {
    const data::EnemyDef* basic = data::GetEnemy("basic");
    data::EnemyDef parent = *basic;
    parent.SpawnOnDeath = "basic";
    parent.SpawnOnDeathCount = 3;
    Enemy* e = t.spawn(basic, {500, 200});
    ASSERT_NE(e, nullptr);
    setEnemyDef(*e, &parent);
    e->SourceWaveNum = 1;
    e->Dead = true;
    t.walkEnemies(0);
    ASSERT_EQ(w.enemies.size(), 3u);
    const Enemy* c = w.enemies[1];
    EXPECT_NEAR(w.enemies[0]->Pos.X, 515, 1e-9);
    EXPECT_NEAR(std::atan2(c->Pos.Y - 200, c->Pos.X - 500), 2 * std::numbers::pi / 3, 1e-9);
    EXPECT_EQ(w.enemies[2]->SourceWaveNum, 1);
}

}  // namespace outcomes
}  // namespace
}  // namespace hw::gameplay
