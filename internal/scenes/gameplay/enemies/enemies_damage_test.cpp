/*
 * Checks how enemies are set up, take damage and pay out experience, how a tower's damage is
 * credited over a run of hits, and how a World admits enemies under its capacity limits. Enemies
 * are drawn from the World's pool, and each fixture's TearDown gives them back, so a test must
 * leave each one where TearDown finds it exactly once. Damage tests initialise an enemy and call
 * its methods directly. Admission tests go through three steps in order: reserve room, take
 * enemies from the admission, then commit each to a destination. The tower credit test needs no
 * World and compares separate tower records fed the same amounts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "internal/scenes/gameplay/encounter/capacity.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/recording_events.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

// ShieldRegenDelay is fixed at 3, which is the value the shield test expects in ShieldRegenTimer
// after a hit. With the defaults, neither armour nor a shield alters a hit, so a test sees only
// the rule it sets up.
data::EnemyDef plainDef(double health = 100, double armor = 0, double shield = 0) {
    data::EnemyDef d;
    d.ID = "test_grunt";
    d.Health = health;
    d.Speed = 60;
    d.Armor = armor;
    d.ShieldHealth = shield;
    d.ShieldRegenDelay = 3;
    return d;
}

struct EnemyDamage : ::testing::Test {
    World world;  // enemies live in a World; no scene needed
    std::vector<Enemy*> taken;
    // Notes the pooled enemy in taken before initialising it, so TearDown releases it even when an
    // assertion ends the test early. The neutral modifier leaves waveMult as the only scaling.
    Enemy* make(const data::EnemyDef& def, double waveMult = 1) {
        Enemy* e = world.pools.getEnemy();
        taken.push_back(e);
        return initializeEnemyWithModsMode(e, &def, 0, 10, 20, waveMult, data::NeutralModifier(), false);
    }
    void TearDown() override {
        for (Enemy* e : taken) releaseEnemyToPool(world, e);
    }
};

TEST_F(EnemyDamage, SetUpFromDefinition) {
    data::EnemyDef d = plainDef(100, 4, 30);
    d.ID = "boss_titanx";
    d.IsBoss = true;
    d.SpawnMinionInterval = 6;
    d.PhaseInterval = 2;
    Modifier mods = data::NeutralModifier();
    mods.EnemyHealthMult = 2;
    mods.EnemySpeedMult = 1.5;
    // Drawn from the pool by hand instead of through make, because stale state has to be planted
    // before initialisation. It must therefore be added to taken here.
    Enemy* e = world.pools.getEnemy();
    taken.push_back(e);
    e->SlowTimer = 9;  // left over from an earlier life
    e->IsPortal = e->HasPrevPos = e->Phased = true;
    initializeEnemyWithModsMode(e, &d, 1, 100, 200, 1.5, mods, false);
    // The wave and health multipliers combine to 1.5 * 2 = 3, so health is 100 * 3 = 300 and the
    // shield 30 * 3 = 90. Armour stays at the definition's 4.
    EXPECT_EQ(e->HP, 300);
    EXPECT_EQ(e->MaxHP, 300);
    EXPECT_EQ(e->Shield, 90);
    EXPECT_EQ(e->Armor, 4);
    EXPECT_EQ(e->SpeedMult, 1.5);
    EXPECT_EQ(e->WaveMult, 3);
    EXPECT_EQ(e->PathID, 1);
    EXPECT_EQ(e->MinionSpawnTimer, 1);
    EXPECT_EQ(e->BossSlamTimer, 8);
    EXPECT_EQ(e->PhaseTimer, 2);
    EXPECT_TRUE(e->BlinkForward);
    EXPECT_EQ(e->ChaosEffectType, -1);
    EXPECT_EQ(e->SlowTimer, 0);
    EXPECT_FALSE(e->IsPortal);
    EXPECT_FALSE(e->HasPrevPos);
    EXPECT_FALSE(e->Phased);
    EXPECT_NE(e->DamageSources, nullptr);
}

TEST_F(EnemyDamage, ArmourFloorAndPiercing) {
    struct tc {
        double armor, hit, piercing, shred;
        double dealt;
        bool armored;
    };
    // Armour is subtracted from the hit, and the result never falls below 1 in these rows: 10
    // against 20 armour deals 1, and so does a bare 0.5. Piercing removes a share of the armour:
    // at 0.5, 20 counts as 10 and 30 deals 20. At 1 nothing is left to subtract, so the hit isn't
    // reported as armoured.
    for (const tc& c : std::vector<tc>{
             {0, 0.5, 0, 0, 1, false},
             {20, 10, 0, 0, 1, true},
             {20, 30, 1, 0, 30, false},
             {20, 30, 0, 1, 20, true},  // shred halves the armour
             {20, 30, 0.5, 0, 20, true},
         }) {
        data::EnemyDef d = plainDef(100, c.armor);
        Enemy* e = make(d);
        e->ArmorShredTimer = c.shred;
        damageResult r = e->TakeDamage(c.hit, 0, 0, 0, 0, c.piercing);
        EXPECT_EQ(r.Dealt, c.dealt) << c.armor << " " << c.hit;
        EXPECT_EQ(r.Armored, c.armored) << c.armor << " " << c.hit;
    }
}

TEST_F(EnemyDamage, ShieldsAndDisruption) {
    struct tc {
        double hit;
        bool disrupted;
        double shield, health;
    };
    // Each enemy has a shield of 10 over 100 health. Normally the excess passes through: 12 leaves
    // 98. A disrupted shield loses double, so 4 takes 8 and leaves 2. The excess is halved back
    // before it reaches health: 8 counts as 16, 6 is left over, and health loses 3.
    for (const tc& c : std::vector<tc>{
             {10, false, 0, 100},
             {12, false, 0, 98},
             {8, true, 0, 97},
             {4, true, 2, 100},
         }) {
        data::EnemyDef d = plainDef(100, 0, 10);
        Enemy* e = make(d);
        e->ShieldDisrupted = c.disrupted;
        e->ShieldDisruptTimer = c.disrupted ? 1 : 0;
        e->TakeDamage(c.hit, 0, 0, 0, 0, 0);
        EXPECT_EQ(e->Shield, c.shield) << c.hit;
        EXPECT_EQ(e->HP, c.health) << c.hit;
        EXPECT_EQ(e->ShieldRegenTimer, 3);
    }
}

TEST_F(EnemyDamage, BossPhaseGateHolds) {
    data::EnemyDef d = plainDef(1000);
    d.IsBoss = true;
    d.BossWeakness.PhaseThresholds = {0.5};
    Enemy* e = make(d);
    // Health starts below the gate at 0.5 * 1000 = 500. The result of 499 therefore shows that the
    // gate places health just under the threshold, whatever it was before the hit.
    e->HP = 100;
    e->TakeDamage(5000, 0, 0, 0, 0, 0);
    EXPECT_EQ(e->HP, 499);
    EXPECT_FALSE(e->Dead);
    // Once its entry is marked as triggered, the gate no longer holds and the same hit kills.
    e->BossPhaseGateTriggered[0] = true;
    e->TakeDamage(5000, 0, 0, 0, 0, 0);
    EXPECT_TRUE(e->Dead);
}

TEST_F(EnemyDamage, InvulnerableAndSlowRules) {
    data::EnemyDef d = plainDef();
    Enemy* e = make(d);
    e->Invulnerable = true;
    // The arguments after the damage are slow amount, slow time, two for poison, and piercing. An
    // invulnerable enemy must ignore the slow and the poison as well as the damage, so both timers
    // stay at 0.
    damageResult r = e->TakeDamage(50, 0.5, 2, 5, 3, 0);
    EXPECT_FALSE(r.Armored);
    EXPECT_EQ(r.Dealt, 0);
    EXPECT_EQ(e->SlowTimer, 0);
    EXPECT_EQ(e->PoisonTimer, 0);

    e->Invulnerable = false;
    e->TakeDamage(1, 0.5, 3, 0, 0, 0);
    // A weaker slow doesn't replace the stronger amount, but its time does replace the timer: 0.5
    // for 3 followed by 0.2 for 1 leaves 0.5 for 1. Speed is then 60 * (1 - 0.5) = 30, and a stun
    // overrides that with 0.
    e->TakeDamage(1, 0.2, 1, 0, 0, 0);
    EXPECT_EQ(e->SlowAmount, 0.5);
    EXPECT_EQ(e->SlowTimer, 1);
    EXPECT_DOUBLE_EQ(e->GetSpeed(), 30);
    e->StunTimer = 1;
    EXPECT_EQ(e->GetSpeed(), 0);
}

TEST_F(EnemyDamage, OverkillNotCounted) {
    data::EnemyDef d = plainDef(10);
    Enemy* e = make(d);
    // Dealt is capped by the health that was left, so a hit of 50 on 10 health reports 10.
    EXPECT_EQ(e->TakeDamage(50, 0, 0, 0, 0, 0).Dealt, 10);
    EXPECT_TRUE(e->Dead);
}

TEST_F(EnemyDamage, MultipliersInOrder) {
    data::EnemyDef d = plainDef(1000);
    Enemy* e = make(d);
    e->PoisonTimer = 1;
    e->MarkedMult = 2, e->MarkedTimer = 1;
    e->ShatteredVulnTimer = 1;
    // The active effects multiply together instead of adding up: 10 becomes 28.75. MarkedMult
    // supplies the factor of 2.
    auto [armored, dmg] = e->applyDamageModifiers(10, 0);
    EXPECT_FALSE(armored);
    EXPECT_DOUBLE_EQ(dmg, 10 * 1.15 * 2 * 1.25);
}

// Experience goes to the tower records themselves.
Tower testTowers[4];

TEST_F(EnemyDamage, ExperienceTrickleAndKillCredit) {
    for (int i = 0; i < 4; ++i) {
        // The array has static storage, so records are reset before use. It also means they
        // outlive the enemies, which TearDown releases after the test body has ended.
        testTowers[i] = Tower{};
        testTowers[i].ID = uint32_t(i + 1);
    }
    data::EnemyDef d = plainDef(10000);
    Enemy* e = make(d);
    Tower* a = &testTowers[0];
    // Three hits of 150 make 450: two points at 200 each, with 50 carried over in XPDamageAccum.
    // The remainder must carry between hits, since no single hit here reaches 200.
    for (int i = 0; i < 3; ++i) e->TrackDamageSource(a, 150);
    EXPECT_EQ(a->XP, 2);  // a point for each 200 dealt
    EXPECT_EQ(a->XPDamageAccum, 50);
    e->TrackDamageSource(&testTowers[1], 450);  // equal total: the earlier tower keeps the kill
    EXPECT_EQ(e->AwardKillXP(), a);
    EXPECT_EQ(a->TotalKills, 1);
    EXPECT_EQ(testTowers[1].TotalKills, 0);
    EXPECT_EQ(a->XP, 3);  // one point for each contributing tower
    EXPECT_EQ(testTowers[1].XP, 3);

    // Killed by damage over time: the slowing tower gets 1 and no kill.
    Enemy* f = make(d);
    f->SlowSourceTower = &testTowers[2];
    EXPECT_EQ(f->AwardKillXP(), nullptr);
    EXPECT_EQ(testTowers[2].XP, 1);
    EXPECT_EQ(testTowers[2].TotalKills, 0);

    // A hero's kill counts as the hero's and earns its own experience.
    Tower* hero = &testTowers[3];
    hero->IsHero = true;
    Enemy* g = make(d);
    g->TrackDamageSource(hero, 500);
    EXPECT_EQ(g->AwardKillXP(), hero);
    EXPECT_EQ(hero->HeroKills, 1);
    EXPECT_EQ(hero->HeroXPEarned, 5 + 2);  // a point for each 100 dealt, two for the kill
    EXPECT_EQ(hero->XP, 0);                 // heroes take no tower experience
}

// A run of one tower's hits credited with its stats source refreshed once,
// or with its totals held aside until the run ends, ends where a refresh at
// every hit ends: through level-ups (up to the last level on the way), for a
// hero, for a tower whose source another record already made, for one at
// its last level and one past it in endless mode, for one that earns at a
// mastery's rate, one climbing endless mode's levels and one that one hit
// brings to its next level exactly, with amounts that earn points at every
// hit or only at some. A held run ends there too when stretches of its
// amounts are added with its totals in a loop's locals.
TEST(TowerDamageCredit, RunEndsWhereEachHitsCreditEnds) {
    for (bool mixed : {false, true}) {
        for (int kind : {0, 1, 2, 3, 4, 5, 6, 7}) {
            SCOPED_TRACE(::testing::Message() << "mixed " << mixed << " kind " << kind);
            auto each = std::make_unique<Tower>(), run = std::make_unique<Tower>(), held = std::make_unique<Tower>();
            auto stretches = std::make_unique<Tower>();
            // All four records start identical, so a later difference can come only from the way
            // the damage was credited. The record called each is the reference.
            for (Tower* t : {each.get(), run.get(), held.get(), stretches.get()}) {
                t->ID = 7, t->Level = 2, t->IsHero = kind == 1;
                if (kind == 2) t->TotalDamage = 1234.5, (void)refreshTowerStatsSource(t);
                if (kind == 3 || kind == 4) t->XPLevel = 5, t->XP = kind == 3 ? 10000 : 44000, t->IsEndlessMode = kind == 4;
                if (kind == 5) t->MasteryXPMult = 1.5;
                if (kind == 6) t->IsEndlessMode = true;
                if (kind == 7) t->XP = 388;  // its one hit's 12 points reach the next level exactly
            }
            towerDamageCredit a(each.get()), b(run.get());
            {
                const int n = kind == 7 ? 1 : 400;
                // The growing fraction makes the sums sensitive to the order of addition, and the
                // totals are later compared exactly. When mixed, even hits start from 12000 and
                // odd ones from 61.3, so i = 1 gives 61.67, too little for a point by itself.
                auto amountAt = [&](int i) { return (mixed && i % 2 == 1 ? 61.3 : mixed ? 12000 : 2400) + 0.37 * i; };
                // The runs c and d hold totals aside, and no call ends them. The enclosing block
                // does so when it closes, which must happen before the records are compared.
                towerDamageRun c(held.get()), d(stretches.get());
                for (int i = 0; i < n; ++i) {
                    EXPECT_EQ(a.Add(amountAt(i)), each->statsSource);
                    EXPECT_EQ(b.AddInRun(amountAt(i)), run->statsSource);
                    c.Add(amountAt(i));
                }
                // Stretches of 37 held, every other one added amount by amount.
                for (int i = 0; i < n; i += 37) {
                    // The 400 hits make ten stretches of 37 and a last one of 30, which is why the
                    // end is clamped to n. Alternating Held with plain Add checks that totals
                    // survive each switch between the two.
                    const int end = std::min(n, i + 37);
                    if (i / 37 % 2 == 1) {
                        for (int k = i; k < end; ++k) d.Add(amountAt(k));
                    } else {
                        d.Held([&](auto add) {
                            for (int k = i; k < end; ++k) add(amountAt(k));
                        });
                    }
                }
            }
            for (const Tower* t : {run.get(), held.get(), stretches.get()}) {
                for (auto [x, y] : {std::pair{each->TotalDamage, t->TotalDamage},
                                    {each->statsSource->TotalDamage, t->statsSource->TotalDamage},
                                    {each->XPDamageAccum, t->XPDamageAccum}})
                    EXPECT_EQ(x, y);
                EXPECT_EQ(each->XP, t->XP);
                EXPECT_EQ(each->XPLevel, t->XPLevel);
                EXPECT_EQ(each->HeroXPEarned, t->HeroXPEarned);
                EXPECT_EQ(t->statsSource->Level, 2);
            }
            if (kind != 1) {
                // Guards against a run too small to test level-ups. Unmixed hits sum to about
                // 989,500, or some 4,947 points at the plain rate, and mixed ones to well over
                // twice that, hence the higher bound. Heroes are left out because they gain no
                // tower experience.
                EXPECT_GE(held->XPLevel, kind >= 6 ? 2 : mixed ? 5 : 4);  // levelled up on the way
            }
            if (kind == 4) {
                EXPECT_GT(held->XPPseudoLevel, 0);
            }
        }
    }
}

TEST_F(EnemyDamage, SixtyFifthSourceNotRecorded) {
    static std::vector<Tower> many(65);
    data::EnemyDef d = plainDef(1e9);
    Enemy* e = make(d);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i].ID = uint32_t(i + 1);
        e->TrackDamageSource(&many[i], 10);
    }
    // The list of sources stops at 64, yet the 65th tower's own TotalDamage still grows. Being
    // left off the list costs it no damage statistics.
    EXPECT_EQ(e->DamageSources->size(), 64u);
    EXPECT_EQ(many[64].TotalDamage, 10);
}

// ---- admission ----

// Admission runs on a World alone, with an outlet that keeps what it hears.
struct EnemyAdmission : ::testing::Test {
    World world;
    recordingEvents events;
    data::EnemyDef def = plainDef();
    void SetUp() override {
        // Listed room, plan and pool are all sized alike, for 100 enemies and 50 drones. Capacity
        // starts unfrozen, and tests that need the hard limit set capacityFrozen themselves.
        events.attach(world);
        world.capacityPlan.Enemies = 100;
        world.capacityPlan.SwarmDrones = 50;
        world.enemies.reserve(100);
        world.aliveEnemies.reserve(100);
        world.spawnBuffer.reserve(100);
        world.activeSwarmDrones.reserve(50);
        EncounterCapacityPlan plan;
        plan.Enemies = 100;
        plan.SwarmDrones = 50;
        world.pools.prewarm(plan);
    }
    void TearDown() override {
        for (Enemy* e : world.enemies) releaseEnemyToPool(world, e);
        for (Enemy* e : world.spawnBuffer) releaseEnemyToPool(world, e);
        // In most tests no boss is waiting, so this passes null. The lists and the slot are then
        // emptied so that none keeps pointing at a released enemy.
        releaseEnemyToPool(world, world.bossPendingEnemy);
        world.enemies.clear(), world.spawnBuffer.clear(), world.bossPendingEnemy = nullptr;
    }
    void fill(int n) {
        // One reservation covers all n enemies, and each newEnemy call uses up one place in it.
        auto [adm, ok] = world.reserveEnemyAdmissionForDef(n, admitToEnemies, &def);
        ASSERT_TRUE(ok);
        for (int i = 0; i < n; ++i) world.commitEnemy(admitToEnemies, adm.newEnemy(&def, 0, 0, 0, 1));
    }
};

TEST_F(EnemyAdmission, FrozenLimitCountsRefusal) {
    fill(98);
    auto [boss, bok] = world.reserveEnemyAdmissionForDef(1, admitToPendingBoss, &def);
    ASSERT_TRUE(bok);
    world.commitEnemy(admitToPendingBoss, boss.newEnemy(&def, 0, 0, 0, 1));
    world.capacityFrozen = true;
    // With 98 listed and one boss waiting, 99 of 100 places are taken, so one more fits and two
    // don't. The refused request for two raises the counter by 1: it counts requests, not enemies.
    EXPECT_TRUE(world.reserveEnemyAdmissionForDef(1, admitToEnemies, &def).second);
    EXPECT_EQ(world.enemyAdmissionSkipped, 0);
    EXPECT_FALSE(world.reserveEnemyAdmissionForDef(2, admitToEnemies, &def).second);
    EXPECT_EQ(world.enemyAdmissionSkipped, 1);
    // A second pending boss is refused while frozen.
    EXPECT_FALSE(world.reserveEnemyAdmissionForDef(1, admitToPendingBoss, &def).second);
    EXPECT_EQ(world.enemyAdmissionSkipped, 2);
}

TEST_F(EnemyAdmission, TooManyDronesPerEnemy) {
    // The World is empty and 10 drones are well under the ceiling of 50, so it is the number for
    // one enemy that is refused. Refusals reach the skipped counters only while capacity is
    // frozen.
    EXPECT_FALSE(world.reserveEnemyAdmissionWithSwarm(1, admitToEnemies, 10, 10).second);
    EXPECT_EQ(world.enemyAdmissionSkipped, 0);
    world.capacityFrozen = true;
    EXPECT_FALSE(world.reserveEnemyAdmissionWithSwarm(1, admitToEnemies, 10, 10).second);
    EXPECT_EQ(world.enemyAdmissionSkipped, 1);
    EXPECT_EQ(world.swarmDroneAdmissionSkipped, 1);
}

// The preparation counts the drones already held, a waiting boss's too.
TEST_F(EnemyAdmission, PreparationCountsHeldDronesAndTheWaitingBoss) {
    def.SwarmDroneCount = 3;
    def.SwarmDroneHealth = 5;
    auto [adm, ok] = world.reserveEnemyAdmissionForDef(2, admitToEnemies, &def);
    ASSERT_TRUE(ok);
    world.commitEnemy(admitToEnemies, adm.newEnemy(&def, 0, 0, 0, 1));
    auto [boss, bossOK] = world.reserveEnemyAdmissionForDef(1, admitToPendingBoss, &def);
    ASSERT_TRUE(bossOK);
    world.commitEnemy(admitToPendingBoss, boss.newEnemy(&def, 0, 0, 0, 1));
    ASSERT_EQ(world.bossPendingEnemy->SwarmDrones.size(), 3);
    // Wiping the count and the boss's owner makes the preparation rebuild both. It finds 3 drones
    // on the listed enemy and 3 on the boss, so 6. The second reserved enemy was never created and
    // adds nothing.
    world.swarmDroneAdmissionUsed = 0;
    world.bossPendingEnemy->swarmDroneAdmissionOwner = nullptr;
    prepareSceneSwarmDroneAdmission(world);
    EXPECT_EQ(world.swarmDroneAdmissionUsed, 6);
    EXPECT_EQ(world.bossPendingEnemy->swarmDroneAdmissionOwner, &world);
}

// A waiting boss that is also listed counts once: its drones hold one share of the ceiling.
TEST_F(EnemyAdmission, PreparationCountsAListedWaitingBossOnce) {
    def.SwarmDroneCount = 3;
    def.SwarmDroneHealth = 5;
    auto [boss, ok] = world.reserveEnemyAdmissionForDef(1, admitToPendingBoss, &def);
    ASSERT_TRUE(ok);
    world.commitEnemy(admitToPendingBoss, boss.newEnemy(&def, 0, 0, 0, 1));
    ASSERT_EQ(world.bossPendingEnemy->SwarmDrones.size(), 3);
    world.enemies.push_back(world.bossPendingEnemy);
    prepareSceneSwarmDroneAdmission(world);
    EXPECT_EQ(world.swarmDroneAdmissionUsed, 3);
    // Without this, TearDown would release the same boss twice, once from the list and once from
    // the slot.
    world.enemies.pop_back();  // the boss is the pending slot's alone again
}

TEST_F(EnemyAdmission, ZeroAndUnfrozenBoss) {
    size_t before = world.pools.enemyPool.size();
    world.capacityFrozen = true;
    EXPECT_TRUE(world.reserveEnemyAdmissionForDef(0, admitToEnemies, &def).second);
    EXPECT_EQ(world.pools.enemyPool.size(), before);
    world.capacityFrozen = false;
    for (int i = 0; i < 2; ++i) {
        auto [adm, ok] = world.reserveEnemyAdmissionForDef(1, admitToPendingBoss, &def);
        ASSERT_TRUE(ok);
        Enemy* e = adm.newEnemy(&def, 0, 0, 0, 1);
        // Unfrozen, a second boss may take the slot, and the commit simply overwrites the pointer.
        // The old boss has to be read first and released by the caller. On the first pass it is
        // null.
        Enemy* old = world.bossPendingEnemy;
        world.commitEnemy(admitToPendingBoss, e);
        EXPECT_EQ(world.bossPendingEnemy, e);
        releaseEnemyToPool(world, old);
    }
}

TEST_F(EnemyAdmission, GenerationsAdvanceByOne) {
    auto [adm, ok] = world.reserveEnemyAdmissionForDef(2, admitToEnemies, &def);
    ASSERT_TRUE(ok);
    Enemy* a = adm.newEnemy(&def, 0, 0, 0, 1);
    Enemy* b = adm.newEnemy(&def, 0, 0, 0, 1);
    EXPECT_EQ(b->Generation, a->Generation + 1);
    world.commitEnemy(admitToEnemies, a);
    world.commitEnemy(admitToEnemies, b);
    // Both places are used up, so a third checkout aborts. The death test runs it in a child
    // process, leaving this World untouched for TearDown.
    EXPECT_DEATH(adm.checkout(), "gameplay: enemy checkout without admission");
}

TEST_F(EnemyAdmission, FrozenSwarmCarriersCountDrones) {
    def.SwarmDroneCount = 4;
    def.SwarmDroneHealth = 5;
    world.capacityFrozen = true;
    auto [adm, ok] = world.reserveEnemyAdmissionForDef(2, admitToSpawnBuffer, &def);
    ASSERT_TRUE(ok);
    for (int i = 0; i < 2; ++i) world.commitEnemy(admitToSpawnBuffer, adm.newEnemy(&def, 0, 0, 0, 1));
    // Two carriers with 4 drones each use 8 of the drone ceiling. Releasing one gives back its 4.
    // It must also leave the buffer, or TearDown would release it again.
    EXPECT_EQ(world.swarmDroneAdmissionUsed, 8);
    EXPECT_EQ(world.spawnBuffer[0]->SwarmDrones.size(), 4);
    releaseEnemyToPool(world, world.spawnBuffer[0]);
    world.spawnBuffer.erase(world.spawnBuffer.begin());
    EXPECT_EQ(world.swarmDroneAdmissionUsed, 4);
}

}  // namespace
}  // namespace hw::gameplay
