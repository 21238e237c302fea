#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/scenes/gameplay/world/recording_events.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"

namespace hw::gameplay {
namespace {

data::EnemyDef groundDef(double hp) {
    data::EnemyDef d;
    d.ID = "test_grunt";
    d.Health = hp;
    d.Speed = 60;
    d.Size = 10;
    return d;
}

// A battlefield without an enemy phase: enemies stand still and the grid is
// rebuilt before every tick.
struct Field {
    World s;
    std::deque<Tower> towerStore;
    std::vector<Enemy*> taken;
    data::EnemyDef ground = groundDef(100);
    data::EnemyDef air = [] {
        auto d = groundDef(100);
        d.IsFlying = true;
        return d;
    }();

    explicit Field(int64_t workers) {
        data::Init();
        setWorkerCount(s, workers);
        s.enemyGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
        s.enemyGrid->PrepareCapacity(8192);
        s.queryResults.reserve(8192);
        s.projectiles.reserve(4000);
        s.aliveProjectiles.reserve(4000);
    }
    ~Field() {
        stopTowerWorkers(s);
        for (Projectile* p : s.projectiles) s.pools.returnProjectile(p);
        s.projectiles.clear();
        for (Enemy* e : taken) releaseEnemyToPool(s, e);
        s.enemies.clear();
        for (Tower* t : s.towers)
            for (int i = 0; i < t->Drones.size(); ++i) s.pools.returnTowerDrone(t->Drones[i]);
        s.towers.clear();
    }
    Enemy* enemy(double x, double y, const data::EnemyDef* def, double pathIndex = 0) {
        Enemy* e = s.pools.getEnemy();
        taken.push_back(e);
        initializeEnemyWithModsMode(e, def, 0, x, y, 1, data::NeutralModifier(), false);
        e->PathIndex = int64_t(pathIndex);
        s.enemies.push_back(e);
        return e;
    }
    // 3,000 enemies of both kinds, at mixed speeds, route places and health
    // from hp up: targets that the target modes tell apart.
    void crowd(double hp) {
        for (int i = 0; i < 3000; ++i) {
            Enemy* e = enemy(360 + 1.5 * (i % 100), 250 + 3 * (i / 100), i % 9 == 0 ? &air : &ground, i % 6);
            e->HP = hp + double(i % 13);
            e->SpeedMult = 1 + 0.01 * double(i % 17);
            e->PathProgress = 0.001 * double(i % 29);
        }
    }
    Tower* tower(std::string_view id, double x, double y) {
        Tower& t = towerStore.emplace_back();
        initializeTowerWithMods(&t, data::GetTower(id), data::NeutralModifier(), x, y, 1);
        t.ID = uint32_t(towerStore.size());
        s.towers.push_back(&t);
        return &t;
    }
    // A swarm drone at `at` in a drone grid of its own; only an active one
    // is listed and indexed, so only it screens shots.
    void drone(SwarmDrone& d, geom::Vec2 at, bool active) {
        d.Pos = at, d.Size = 8, d.Health = d.MaxHP = 100;
        s.swarmDroneGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
        s.swarmDroneGrid->PrepareCapacity(4);
        if (active) {
            s.activeSwarmDrones.push_back(&d);
            s.swarmDroneGrid->InsertPrepared(d.Pos.X, d.Pos.Y);
        }
    }
    void tick() {
        s.enemyGrid->Clear();
        for (Enemy* e : s.enemies) s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
        ++s.replayTick;
        s.updateTowers(1.0 / 60);
        s.updateProjectiles(1.0 / 60);
    }
    uint64_t digest() const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](double v) {
            uint64_t b;
            std::memcpy(&b, &v, 8);
            h = (h ^ b) * 1099511628211ull;
        };
        for (const Enemy* e : s.enemies) mix(e->HP), mix(e->Shield), mix(e->SlowAmount), mix(e->Dead ? 1 : 0);
        for (const Tower* t : s.towers) mix(t->CoolDown), mix(t->TotalDamage), mix(double(std::find(s.enemies.begin(), s.enemies.end(), t->Target.E) - s.enemies.begin()));
        for (const Projectile* p : s.projectiles) mix(p->Pos.X), mix(p->Pos.Y);
        mix(double(s.projectiles.size()));
        return h;
    }
};

// A World alone, without a scene, runs the tower and projectile phases and
// tells its outlet of every hit.
TEST(TowerPhase, WorldTellsItsOutletOfHits) {
    Field f(1);
    recordingEvents events;
    events.attach(f.s);
    f.tower("pulse", 500, 500);
    Enemy* e = f.enemy(540, 500, &f.ground);
    e->HP = e->MaxHP = 1e9;
    auto hit = [&] { return std::find(events.sounds().begin(), events.sounds().end(), 2) != events.sounds().end(); };
    for (int k = 0; k < 240 && !hit(); ++k) f.tick();
    ASSERT_TRUE(hit());
    EXPECT_EQ(events.sounds().front(), 13);  // the pulse tower's firing sound, then the impact
    EXPECT_LT(e->HP, e->MaxHP);
}

TEST(TowerModes, TableAndLookup) {
    EXPECT_EQ(ParseTowerMode("overclock").first, 42);
    EXPECT_EQ(ParseTowerMode("ice_storm").first, 3);
    EXPECT_EQ(ParseTowerMode("overdrive_chaos").first, 58);
    auto [m, ok] = ParseTowerMode("no_such_mode");
    EXPECT_FALSE(ok);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(TowerModeString(16), "overclock");
    EXPECT_EQ(TowerModeString(59), "");
    EXPECT_EQ(TowerModeString(-1), "");
}

TEST(TowerStats, ConstructionAndLevels) {
    data::Init();
    Tower t;
    const data::TowerDef* d = data::GetTower("rapid");
    ASSERT_NE(d, nullptr);
    data::Modifier mods = data::NeutralModifier();
    mods.TowerDamageMult = 2;
    initializeTowerWithMods(&t, d, mods, 100, 200, 1);
    EXPECT_EQ(t.XPLevel, 1);
    EXPECT_EQ(t.CritMultiplier, 2);
    EXPECT_EQ(t.TargetingOverride, data::TargetMode::Default);
    EXPECT_DOUBLE_EQ(t.Damage, d->Damage * 2);
    EXPECT_DOUBLE_EQ(t.FireRate, d->FireRate);  // a modifier without a fire-rate entry changes nothing
    EXPECT_DOUBLE_EQ(t.RangeSq, t.Range * t.Range);
    AwardTowerXP(&t, 1600);  // climbs two levels in one award
    EXPECT_EQ(t.XPLevel, 3);
    EXPECT_DOUBLE_EQ(t.XPDamageMult, 1.25);
    EXPECT_DOUBLE_EQ(t.XPLevelUpTimer, 1);

    // A tower on storage of its own is the same new tower, its views on its own buffers.
    std::unique_ptr<Tower> own = NewTowerWithMods(d, mods, 100, 200, 1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Pos.X, 100);
    EXPECT_DOUBLE_EQ(own->Damage, d->Damage * 2);
    EXPECT_EQ(own->XPLevel, 1);
    EXPECT_EQ(own->NexusCritBuff, 0);
    EXPECT_EQ(own->PulseLingerTimer, 0);
}

// A new tower's fields are zero where the record gives no default: the chaos
// effect too. The pulse window's chain bonus counts whole chains.
TEST(TowerStats, NewTowerChaosEffectIsZeroAndTheChainBonusWhole) {
    data::Init();
    static_assert(std::is_same_v<decltype(Tower::SynergyPulseChainBonus), int64_t>);
    Tower t;
    t.HeroChaosEffectType = 3;
    t.IsHero = true;
    initializeTowerWithMods(&t, data::GetTower("hero_cacophony"), data::NeutralModifier(), 100, 200, 1);
    EXPECT_EQ(t.HeroChaosEffectType, 0);
    EXPECT_FALSE(t.IsHero) << "a hero's tower becomes a hero in the hero set-up, not at its making";
}

// The definition's choice of ground or flying targets, and the choice the
// targeting controls offer once a synergy widens what the tower hits.
TEST(TowerTargeting, GroundOrFlyingChoice) {
    data::Init();
    struct tc {
        const char* id;
        bool syAir, syGround;
        bool own, offered;
    };
    for (const tc& c : {tc{"sniper", false, false, true, true}, tc{"missile", false, false, false, false},
                        tc{"missile", false, true, false, true}, tc{"pulse", false, false, false, false},
                        tc{"pulse", true, false, false, true}}) {
        SCOPED_TRACE(c.id);
        Tower t;
        initializeTowerWithMods(&t, data::GetTower(c.id), data::NeutralModifier(), 100, 200, 1);
        t.SynergyCanTargetFlying = c.syAir;
        t.SynergyCanTargetGround = c.syGround;
        EXPECT_EQ(CanSelectGroundFlyingModes(t), c.own);
        EXPECT_EQ(canChooseGroundOrFlying(t), c.offered);
    }
    Tower none;
    EXPECT_FALSE(CanSelectGroundFlyingModes(none));
    EXPECT_FALSE(canChooseGroundOrFlying(none));
}

TEST(TowerTargeting, ModesFiltersAndKeeping) {
    Field f(1);
    Tower* t = f.tower("rapid", 500, 500);
    Enemy* nearWeak = f.enemy(520, 500, &f.ground, 1);
    Enemy* farStrong = f.enemy(560, 500, &f.ground, 3);
    farStrong->HP = 500;
    f.s.enemyGrid->Clear();
    for (Enemy* e : f.s.enemies) f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);

    struct Case {
        data::TargetMode mode;
        Enemy* want;
    } cases[] = {{data::TargetMode::First, farStrong},   {data::TargetMode::Last, nearWeak},
                 {data::TargetMode::Nearest, nearWeak},  {data::TargetMode::Farthest, farStrong},
                 {data::TargetMode::Strongest, farStrong}, {data::TargetMode::Weakest, nearWeak}};
    for (const Case& c : cases) {
        t->TargetingOverride = c.mode;
        EXPECT_EQ(findCorruptionAwareTarget(f.s, t, f.s.queryResults), c.want) << int(c.mode);
    }
    // Flying only with nothing flying in range: no target.
    t->TargetFilter = 3;
    EXPECT_EQ(findCorruptionAwareTarget(f.s, t, f.s.queryResults), nullptr);
    t->TargetFilter = 0;
    // A valid target in range is kept even when a better one is there.
    t->TargetingOverride = data::TargetMode::First;
    t->Target = {nearWeak, nearWeak->Generation};
    EXPECT_FALSE(towerNeedsRetarget(f.s, t));
    nearWeak->Dead = true;
    EXPECT_TRUE(towerNeedsRetarget(f.s, t));
}

TEST(TowerPhase, TowersKillEnemies) {
    Field f(1);
    f.tower("rapid", 500, 500);
    Enemy* e = f.enemy(540, 500, &f.ground);
    for (int i = 0; i < 600 && !e->Dead; ++i) f.tick();
    EXPECT_TRUE(e->Dead);
    EXPECT_GT(f.s.towers[0]->TotalDamage, 0);
}

// The standard step of one tower and the phase's passes over it agree: idle
// for 3 s with the overwatch perk arms the shot, then an enemy in range is
// taken and fired at.
TEST(TowerPhase, StandardStepAndPhaseAgree) {
    struct run {
        double idle = 0;
        bool armed = false, fired = false;
    };
    auto play = [](bool alone) {
        Field f(1);
        f.s.match.masteryPerks.OverwatchActive = true;
        f.s.match.masteryPerks.OverwatchDmgMult = 2;
        Tower* t = f.tower("rapid", 500, 500);
        const double dt = 1.0 / 60;
        auto step = [&] {
            f.s.enemyGrid->Clear();
            for (Enemy* e : f.s.enemies) f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
            ++f.s.replayTick;
            if (alone) {
                if (!updateTowerPreamble(f.s, t, dt)) fireTowerStandard(f.s, t, 0, f.s.replayTick, dt);
            } else {
                f.s.updateTowers(dt);
            }
        };
        for (int i = 0; i < 181; ++i) step();
        run r{t->IdleTime, t->OverwatchNextShot, false};
        f.enemy(560, 500, &f.ground);
        for (int i = 0; i < 3; ++i) step();
        r.fired = t->Target.E != nullptr && t->IdleTime == 0;
        return r;
    };
    const run alone = play(true), phase = play(false);
    EXPECT_TRUE(alone.armed);
    EXPECT_GE(alone.idle, 3);
    EXPECT_TRUE(alone.fired);
    EXPECT_EQ(alone.idle, phase.idle);
    EXPECT_EQ(alone.armed, phase.armed);
    EXPECT_EQ(alone.fired, phase.fired);
}

// Towers and projectiles on 1, 2 and 4 workers, above both parallel
// thresholds, end in the same state.
TEST(TowerPhase, SameResultOnAnyWorkerCount) {
    std::vector<uint64_t> digests;
    for (int64_t w : {1, 2, 4}) {
        Field f(w);
        prepareTowerDronePool(f.s, 64);
        const char* kinds[] = {"splash", "missile", "rapid"};
        for (int i = 0; i < 100; ++i) {
            // Slow shots keep several hundred projectiles in flight.
            f.tower(kinds[i % 3], 200 + 15 * (i % 10), 300 + 15 * (i / 10))->SkillProjSpeedMult = 0.1;
        }
        // Corruptions bend some searches, on the workers as on the game thread.
        const corruptionEffect bent[] = {corruptionEffect::fixation, corruptionEffect::targetingGlitch,
                                         corruptionEffect::inversion, corruptionEffect::leakingRange};
        for (int k = 0; k < 4; ++k) {
            Tower* t = f.s.towers[size_t(7 + 23 * k)];
            t->CorruptionEffect = bent[k];
            t->CorruptionTimer = 0.5;
        }
        // The special types act in the same pass on every worker count.
        const char* special[] = {"tesla", "beam", "disruptor", "prism", "sentinel", "drone"};
        for (int i = 0; i < 6; ++i) {
            Tower* t = f.tower(special[i], 420 + 30 * i, 280);
            t->SentinelAiming = false;
            t->SentinelFacing = std::numbers::pi / 2;
            t->CritChance = 0.3;
            if (i == 1) t->XPLevel = 4;
        }
        f.s.prismTowers.push_back(f.s.towers[103]);
        recomputePrismBounds(f.s);
        for (int i = 0; i < 8000; ++i)
            f.enemy(360 + 1.25 * (i % 100), 250 + 2.5 * (i / 100), i % 7 == 0 ? &f.air : &f.ground, i % 5);
        for (int k = 0; k < 90; ++k) f.tick();
        digests.push_back(f.digest());
        if (w > 1) {
            EXPECT_GT(f.s.workers.towerPasses, 0);
            EXPECT_GT(f.s.workers.projectilePasses, 0);
        }
        EXPECT_GT(f.s.projectiles.size(), 0u);
    }
    EXPECT_EQ(digests[0], digests[1]);
    EXPECT_EQ(digests[0], digests[2]);
}

// The projectile phase's probes, where the workers take them beside the
// tower phase, are where the enemies stand when that phase begins; a
// sentinel's knockback in the tower phase leaves them to be taken after it.
TEST(TowerPhase, ProbesTakenAheadAreWhereTheEnemiesStand) {
    for (bool knockback : {false, true}) {
        SCOPED_TRACE(knockback ? "knockback" : "no knockback");
        Field f(4);
        f.s.workers.enemyProbes.resize(4000);
        for (int i = 0; i < 40; ++i) f.tower(i % 2 ? "rapid" : "splash", 200 + 15 * (i % 10), 300 + 15 * (i / 10));
        if (knockback) {
            for (int i = 0; i < 4; ++i) {
                Tower* t = f.tower("sentinel", 380 + 40 * i, 400);
                t->SentinelAiming = false, t->SentinelFacing = -std::numbers::pi / 2;
                t->SentinelArcWidth = std::numbers::pi;
                t->ActiveMode = 43, t->SentinelKnockback = 60, t->SentinelPinDuration = 0.05;
            }
        }
        for (int i = 0; i < 3000; ++i) f.enemy(360 + 1.5 * (i % 100), 250 + 3 * (i / 100), &f.ground)->HP = 1e9;
        int checked = 0;
        bool moved = false;
        const double dt = 1.0 / 60;
        for (int k = 0; k < 240; ++k) {
            f.s.enemyGrid->Clear();
            for (Enemy* e : f.s.enemies) f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
            ++f.s.replayTick;
            std::vector<geom::Vec2> before;
            for (const Enemy* e : f.s.enemies) before.push_back(e->Pos);
            f.s.updateTowers(dt);
            f.s.updateSynergyPlusTimers(dt);
            for (size_t i = 0; i < f.s.enemies.size(); ++i) moved = moved || !(f.s.enemies[i]->Pos == before[i]);
            if (f.s.workers.probesAhead) {
                ++checked;
                for (size_t i = 0; i < f.s.enemies.size(); ++i) {
                    const enemyProbe& q = f.s.workers.enemyProbes[i];
                    const Enemy* e = f.s.enemies[i];
                    ASSERT_TRUE(q.X == e->Pos.X && q.Y == e->Pos.Y && q.Size == e->Def->Size) << "tick " << k << " enemy " << i;
                }
            }
            f.s.updateProjectiles(dt);
        }
        EXPECT_GT(checked, 100);
        EXPECT_EQ(moved, knockback);
    }
}

// The flight pass tests distance against copies of the enemies' positions
// taken as it begins. Enemies that moved after the grid was built are met
// where they stand, exactly as without the copies, on any worker count.
TEST(ProjectilePhase, CopiedPositionsHitWhatTheRecordsHit) {
    auto run = [](int64_t workers, bool copies) {
        Field f(workers);
        if (copies) f.s.workers.enemyProbes.resize(4000);
        for (int i = 0; i < 40; ++i) f.tower(i % 2 ? "rapid" : "splash", 200 + 15 * (i % 10), 300 + 15 * (i / 10));
        for (int i = 0; i < 3000; ++i) f.enemy(360 + 1.5 * (i % 100), 250 + 3 * (i / 100), &f.ground)->HP = 1e4;
        for (int k = 0; k < 90; ++k) {
            f.s.enemyGrid->Clear();
            for (Enemy* e : f.s.enemies) f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
            for (size_t i = size_t(k) % 7; i < f.s.enemies.size(); i += 7) f.s.enemies[i]->Pos.X += 9;
            ++f.s.replayTick;
            f.s.updateTowers(1.0 / 60);
            f.s.updateProjectiles(1.0 / 60);
        }
        EXPECT_GT(f.s.projectiles.size(), 0u);
        return f.digest();
    };
    const uint64_t want = run(1, false);
    EXPECT_EQ(run(1, true), want);
    EXPECT_EQ(run(4, true), want);
}

// While the shot pass's copy is open, searches read it: an entry copied
// once answers later searches until the step that changed its enemy drops it.
TEST(TowerTargeting, CopiedEnemiesUntilDropped) {
    Field f(1);
    f.s.workers.targeting.probes.resize(16);
    Tower* t = f.tower("rapid", 500, 500);
    t->TargetingOverride = data::TargetMode::Strongest;
    Enemy* a = f.enemy(520, 500, &f.ground);
    Enemy* b = f.enemy(540, 500, &f.ground);
    a->HP = 300, b->HP = 200;
    f.s.enemyGrid->Clear();
    for (Enemy* e : f.s.enemies) f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
    auto find = [&] { return findCorruptionAwareTarget(f.s, t, f.s.queryResults); };

    openTargetCopy(f.s);
    EXPECT_EQ(find(), a);
    b->HP = 400;
    dropTargetProbe(f.s, 1);
    EXPECT_EQ(find(), b);
    closeTargetCopy(f.s);
    // A new pass copies afresh.
    b->Dead = true;
    openTargetCopy(f.s);
    EXPECT_EQ(find(), a);
    closeTargetCopy(f.s);
}

// An ice storm's pulse between two shots slows the fastest enemy: the tower
// that retargets after the pulse sees the slowed enemy, though the tower
// before it copied that enemy's speed.
TEST(TowerTargeting, RetargetAfterAPulseSeesTheSlow) {
    Field f(1);
    f.s.workers.targeting.probes.resize(16);
    auto shooter = [&](double x, double y) {
        Tower* t = f.tower("rapid", x, y);
        t->TargetingOverride = data::TargetMode::Fastest;
        t->SkillRangeMult = 4;
        recalculateStats(*t, 1);
        return t;
    };
    Tower* before = shooter(500, 500);
    Tower* storm = f.tower("slowing", 800, 600);
    storm->ActiveMode = ModeIceStorm;
    f.tower("rapid", 100, 100);  // out of reach of both enemies
    Tower* after = shooter(500, 540);
    Enemy* fast = f.enemy(810, 600, &f.ground);
    Enemy* steady = f.enemy(600, 500, &f.ground);
    fast->SpeedMult = 1.2, steady->SpeedMult = 1.1;
    ASSERT_GT(fast->GetSpeed(), steady->GetSpeed());
    // Both shooters retarget after their shots on this tick.
    f.s.replayTick = 2;
    f.tick();
    EXPECT_EQ(before->Target.E, fast);
    EXPECT_LT(fast->GetSpeed(), steady->GetSpeed());
    EXPECT_EQ(after->Target.E, steady);
}

// Towers that retarget after their shots, with ice storms slowing the field
// between them, choose the same targets with the copy as from the records,
// on any worker count.
TEST(TowerTargeting, CopiedEnemiesChooseWhatTheRecordsChoose) {
    auto run = [](int64_t workers, bool copy) {
        Field f(workers);
        if (copy) f.s.workers.targeting.probes.resize(4000);
        const data::TargetMode modes[] = {data::TargetMode::Fastest, data::TargetMode::First, data::TargetMode::Last,
                                          data::TargetMode::Strongest};
        for (int i = 0; i < 60; ++i) {
            Tower* t = f.tower(i % 5 == 2 ? "slowing" : i % 2 ? "rapid" : "splash", 200 + 15 * (i % 10), 300 + 15 * (i / 10));
            t->TargetingOverride = modes[i % 4];
            t->SkillRangeMult = 3;
            recalculateStats(*t, 1);
            if (i % 5 == 2) t->ActiveMode = ModeIceStorm;
        }
        f.crowd(1e4);
        for (int k = 0; k < 90; ++k) f.tick();
        EXPECT_GT(f.s.projectiles.size(), 0u);
        return f.digest();
    };
    const uint64_t want = run(1, false);
    EXPECT_EQ(run(1, true), want);
    EXPECT_EQ(run(4, true), want);
}

// The fire step's muzzle flash for the guest goes with the local one: none
// without shown effects or at reduced quality.
TEST(TowerFiring, MuzzleEventFollowsTheLocalFlash) {
    struct {
        bool shown, reduced;
        int flashes;
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shown << c.reduced);
        Field f(1);
        f.s.networked = f.s.networkHost = true;
        f.s.towerSide.mirrorVisuals = true;
        f.s.towerSide.mirrored.reserve(200);
        f.s.towerSide.effectsShown = c.shown;
        f.s.perf.reducedQuality = c.reduced;
        Tower* t = f.tower("rapid", 500, 500);
        Enemy* e = f.enemy(540, 500, &f.ground);
        e->HP = e->MaxHP = 1e6;
        f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
        t->CoolDown = 0;
        f.tick();
        // The shot's own muzzle event (kind 0) goes out whatever the quality; the rapid flash is the fire step's.
        int muzzle = 0, shot = 0;
        for (const towerVisualEvent& v : f.s.towerSide.mirrored) {
            if (v.Type != uint8_t(visualEvent::muzzleFlash)) continue;
            muzzle += v.Data == uint8_t(muzzleFlash::rapid) ? 1 : 0;
            shot += v.Data == uint8_t(muzzleFlash::ordinary) ? 1 : 0;
        }
        EXPECT_EQ(muzzle, c.flashes);
        EXPECT_EQ(shot, 1);
    }
}

// With the side's effects shown the towers post their muzzle flashes;
// take() keeps where they went.
struct flashRecorder {
    std::vector<double> at;
    void take(World& w) {
        w.posted.drainVisuals([this](const combatVisual& v) {
            if (v.kind == combatVisualKind::muzzleFlash) at.push_back(v.x), at.push_back(v.y);
        });
    }
};

// Aims taken on the workers before the shot pass (the facing, its flash,
// and the retarget after a shot in the route modes) face and choose as the
// shots do on the game thread, with ice storms writing enemies between them.
// Every kind takes every mode, so the rapid towers' volleys alone search
// enough after their shots to take the aims.
// With room for owed facings, the towers holding their fire owe theirs
// before the shot pass, and their pass gives way to the aims' pass.
TEST(TowerTargeting, AimsAheadFaceAndChooseAsTheShots) {
    auto run = [](int64_t workers, bool aims, bool owed = false) {
        Field f(workers);
        flashRecorder flashes;
        f.s.towerSide.effectsShown = true;
        f.s.workers.targeting.probes.resize(4000);
        if (aims) f.s.workers.shotAims.resize(240);
        if (owed) f.s.workers.facingsOwed.resize(240), f.s.workers.facings.resize(240);
        const data::TargetMode modes[] = {data::TargetMode::First, data::TargetMode::Last, data::TargetMode::Fastest,
                                          data::TargetMode::Nearest};
        for (int i = 0; i < 240; ++i) {
            Tower* t = f.tower(i % 40 == 17 ? "slowing" : i % 2 ? "rapid" : "splash", 200 + 15 * (i % 16), 300 + 15 * (i / 16));
            t->TargetingOverride = modes[(i / 2) % 4];
            t->SkillRangeMult = 3;
            recalculateStats(*t, 1);
            if (i % 40 == 17) t->ActiveMode = ModeIceStorm;
        }
        f.crowd(200);
        std::vector<double> facing;
        for (int k = 0; k < 90; ++k) {
            f.tick();
            flashes.take(f.s);
            for (const Tower* t : f.s.towers) facing.push_back(t->Rotation);
        }
        int64_t dead = 0;
        for (const Enemy* e : f.s.enemies) dead += e->Dead ? 1 : 0;
        EXPECT_GT(dead, 0);
        EXPECT_GT(flashes.at.size(), 100u);
        f.s.towerSide.effectsShown = false;
        facing.insert(facing.end(), flashes.at.begin(), flashes.at.end());
        return std::tuple{facing, f.digest(), f.s.workers.aimPasses, f.s.workers.facingPasses};
    };
    const auto want = run(1, false);
    EXPECT_EQ(std::get<2>(want), 0);
    for (bool owed : {false, true}) {
        for (int64_t workers : {2, 4}) {
            SCOPED_TRACE(::testing::Message() << workers << " workers, facings owed " << owed);
            const auto got = run(workers, true, owed);
            EXPECT_EQ(std::get<0>(got), std::get<0>(want));
            EXPECT_EQ(std::get<1>(got), std::get<1>(want));
            EXPECT_GT(std::get<2>(got), 1);
            if (owed) {
                EXPECT_GT(std::get<3>(got), 1);
            }
        }
    }
}

// Most towers hold their fire and owe their facings before the shot pass,
// while the rapid towers' volleys search enough after their shots to take
// the aims: the facings' pass gives way to the aims' pass, and every tower
// faces and chooses as on one worker.
TEST(TowerTargeting, FacingsOwedEarlyGiveWayToTheAims) {
    auto run = [](int64_t workers) {
        Field f(workers);
        f.s.workers.targeting.probes.resize(4000);
        f.s.workers.shotAims.resize(240);
        f.s.workers.facingsOwed.resize(240);
        f.s.workers.facings.resize(240);
        for (int i = 0; i < 240; ++i) {
            const bool rapid = i % 3 == 0;
            Tower* t = f.tower(rapid ? "rapid" : "splash", 200 + 15 * (i % 16), 300 + 15 * (i / 16));
            t->TargetingOverride = rapid ? data::TargetMode::First : data::TargetMode::Nearest;
            t->SkillRangeMult = 3;
            recalculateStats(*t, 1);
        }
        f.crowd(400);
        std::vector<double> facing;
        for (int k = 0; k < 60; ++k) {
            for (Enemy* e : f.s.enemies) e->Pos.X += 0.5;
            f.tick();
            for (const Tower* t : f.s.towers) facing.push_back(t->Rotation);
        }
        return std::tuple{facing, f.digest(), f.s.workers.aimPasses, f.s.workers.facingPasses};
    };
    const auto want = run(1);
    for (int64_t workers : {2, 4}) {
        const auto got = run(workers);
        EXPECT_EQ(std::get<0>(got), std::get<0>(want));
        EXPECT_EQ(std::get<1>(got), std::get<1>(want));
        EXPECT_GT(std::get<2>(got), 0);
        EXPECT_GT(std::get<3>(got), 10);
    }
}

// The beams and the towers that hold their fire face their targets after
// the shot pass, on the workers where they are many: each faces where it
// would have faced at its turn in the phase, tick after tick, as on one
// worker.
TEST(TowerTargeting, BeamsAndTowersHoldingFireFaceAsOnOneWorker) {
    auto run = [](int64_t workers) {
        Field f(workers);
        f.s.workers.facingsOwed.resize(200);
        f.s.workers.facings.resize(200);
        for (int i = 0; i < 200; ++i) {
            const char* kind = i % 10 == 4 ? "beam" : i % 3 == 0 ? "splash" : "rapid";
            Tower* t = f.tower(kind, 200 + 15 * (i % 20), 300 + 15 * (i / 20));
            t->SkillRangeMult = 3;
            recalculateStats(*t, 1);
        }
        f.crowd(200);
        std::vector<double> facing;
        for (int k = 0; k < 60; ++k) {
            // The crowd steps aside between ticks, so every facing turns.
            for (Enemy* e : f.s.enemies) e->Pos.X += 0.7, e->Pos.Y += 0.3 * double(k % 3);
            f.tick();
            for (const Tower* t : f.s.towers) facing.push_back(t->Rotation);
        }
        return std::tuple{facing, f.digest(), f.s.workers.facingPasses};
    };
    const auto want = run(1);
    EXPECT_EQ(std::get<2>(want), 0);
    for (int64_t workers : {2, 4}) {
        const auto got = run(workers);
        EXPECT_EQ(std::get<0>(got), std::get<0>(want));
        EXPECT_EQ(std::get<1>(got), std::get<1>(want));
        EXPECT_GT(std::get<2>(got), 30);
    }
}

// Searches that walk the grid's cells best first choose what the whole sweep
// chooses: ties on distance and route score go to the enemy the sweep meets
// first, enemies that moved after the grid was built are met where they
// stand, and filters, poison, phasing and flight are weighed alike; with the
// bounds' own copy of where the enemies stand and without it.
TEST(TowerTargeting, BoundedSearchesChooseWhatTheSweepChooses) {
    for (const bool entered : {false, true}) {
        SCOPED_TRACE(entered ? "with the bounds' entries" : "records only");
        Field f(1);
        if (entered) f.s.workers.targeting.bounds.entries.resize(2000);
        for (int i = 0; i < 1600; ++i) {
            Enemy* e = f.enemy(300 + 25 * (i % 40), 200 + 25 * (i / 40), i % 5 == 0 ? &f.air : &f.ground, i % 4);
            e->PathProgress = 0.25 * double(i % 3);
            if (i % 11 == 0) e->PoisonTimer = 1;
            if (i % 13 == 0) e->Phased = true;
            if (i % 17 == 0) e->Dead = true;
        }
        f.s.enemyGrid->Clear();
        for (Enemy* e : f.s.enemies) f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
        for (size_t i = 0; i < f.s.enemies.size(); i += 19) f.s.enemies[i]->Pos.X += 160;

        const data::TargetMode modes[] = {data::TargetMode::Nearest, data::TargetMode::First, data::TargetMode::Last};
        const char* kinds[] = {"rapid", "poison", "missile"};
        const geom::Vec2 spots[] = {{812.5, 387.5}, {300, 200}, {1400, 700}, {650, 90}, {1500, 300}};
        int cases = 0;
        for (const char* kind : kinds)
            for (geom::Vec2 at : spots)
                for (data::TargetMode mode : modes)
                    for (int64_t filter = 0; filter < 4; ++filter)
                        for (double range : {30.0, 150.0, 700.0}) {
                            Tower* t = f.tower(kind, at.X, at.Y);
                            t->TargetingOverride = mode;
                            t->TargetFilter = filter;
                            t->Range = range;
                            closeTargetBounds(f.s);
                            Enemy* want = findCorruptionAwareTarget(f.s, t, f.s.queryResults);
                            openTargetBounds(f.s);
                            for (int k = 0; k < 3; ++k)
                                EXPECT_EQ(findCorruptionAwareTarget(f.s, t, f.s.queryResults), want)
                                    << kind << " at " << at.X << "," << at.Y << " mode " << int(mode)
                                    << " filter " << filter << " range " << range;
                            EXPECT_TRUE(f.s.workers.targeting.bounds.usable);
                            EXPECT_EQ(f.s.workers.targeting.bounds.entered, entered);
                            closeTargetBounds(f.s);
                            f.s.towers.pop_back();
                            if (want != nullptr) ++cases;
                        }
        EXPECT_GT(cases, 200);
    }
}

// A cell whose best enemy cannot be targeted still heads the walk; the tie
// it leaves goes to the cell the sweep meets first, though that cell's bound
// is lower.
TEST(TowerTargeting, BoundedTiesGoToTheCellTheSweepMeetsFirst) {
    Field f(1);
    Tower* t = f.tower("rapid", 500, 500);
    t->TargetingOverride = data::TargetMode::First;
    t->Range = 300;
    Enemy* ahead = f.enemy(650, 550, &f.ground, 5);  // later in the sweep, out of play
    ahead->Dead = true;
    f.enemy(660, 560, &f.ground, 2);
    Enemy* first = f.enemy(350, 450, &f.ground, 2);  // the sweep meets its row first
    f.s.enemyGrid->Clear();
    for (Enemy* e : f.s.enemies) f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
    openTargetBounds(f.s);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(findCorruptionAwareTarget(f.s, t, f.s.queryResults), first) << k;
    EXPECT_TRUE(f.s.workers.targeting.bounds.usable);
    closeTargetBounds(f.s);
}

// What the bounds cannot order is left to the sweep: a marked enemy, a
// position off the numbers, and an enemy a step of the pass moved.
TEST(TowerTargeting, BoundsGiveWayToMarksAndMoves) {
    Field f(1);
    Tower* t = f.tower("rapid", 515, 515);
    t->TargetingOverride = data::TargetMode::Nearest;
    t->SkillRangeMult = 4;
    recalculateStats(*t, 1);
    for (int i = 0; i < 400; ++i) f.enemy(200 + 30 * (i % 20), 200 + 30 * (i / 20), &f.ground);
    Enemy* far = f.s.enemies[399];  // at 770, 770
    f.s.enemyGrid->Clear();
    for (Enemy* e : f.s.enemies) f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
    auto find = [&] { return findCorruptionAwareTarget(f.s, t, f.s.queryResults); };
    auto bounded = [&] {
        openTargetBounds(f.s);
        Enemy* e = nullptr;
        for (int k = 0; k < 3; ++k) e = find();
        return e;
    };
    Enemy* nearest = bounded();
    EXPECT_TRUE(f.s.workers.targeting.bounds.usable);

    // A mark puts the far enemy first.
    far->ARIAMarkedTimer = 1, far->ARIAMarkedMult = 0.2;
    EXPECT_EQ(bounded(), far);
    EXPECT_FALSE(f.s.workers.targeting.bounds.usable);
    far->ARIAMarkedTimer = 0;

    // A sentinel's knockback throws the far enemy next to the tower mid-pass.
    EXPECT_EQ(bounded(), nearest);
    Tower* sentinel = f.tower("sentinel", 800, 800);
    sentinel->ActiveMode = 43;
    sentinel->SentinelKnockback = 360;
    releaseSentinelPin(f.s, sentinel, far);
    ASSERT_LT(dist2(far->Pos, t->Pos), 1.0);
    EXPECT_EQ(find(), far);
    closeTargetBounds(f.s);

    // A position that is not a number leaves the sweep to choose.
    far->Pos = {std::nan(""), 500};
    Enemy* want = find();
    EXPECT_EQ(bounded(), want);
    EXPECT_FALSE(f.s.workers.targeting.bounds.usable);
    closeTargetBounds(f.s);
}

// Tesla chains and their first targets walk the cells nearest first: on a
// lattice, where many enemies lie at equal distances, they strike what the
// whole sweep strikes, with the bounds' copy of where the enemies stand and
// without it. A marked enemy far from every tower leaves the searches of its
// run to the sweep.
TEST(TowerTargeting, TeslaChainsStrikeWhatTheSweepStrikes) {
    auto run = [](bool sweep, bool entered = false) {
        Field f(1);
        if (entered) f.s.workers.targeting.bounds.entries.resize(2401);
        for (int i = 0; i < 12; ++i) {
            Tower* t = f.tower("tesla", 300 + 110 * i, i % 2 ? 260 : 760);
            t->ChainCount = 5;
            t->TeslaChainFalloff = 0.95;
        }
        for (int i = 0; i < 2400; ++i) f.enemy(250 + 20 * (i % 80), 420 + 20 * (i / 80), i % 6 == 0 ? &f.air : &f.ground)->HP = 1e9;
        Enemy* far = f.enemy(1900, 1060, &f.ground);
        if (sweep) far->ARIAMarkedTimer = 100, far->ARIAMarkedMult = 0.1;
        std::vector<ptrdiff_t> struck;  // by place in the enemy list
        bool walked = false;
        for (int k = 0; k < 120; ++k) {
            f.tick();
            walked = walked || f.s.workers.targeting.bounds.usable;
            for (const Tower* t : f.s.towers)
                for (int64_t j = 0; j < t->TeslaChainCount; ++j) {
                    const Enemy* e = t->TeslaChainTargets[size_t(j)].E;
                    struck.push_back(std::find(f.s.enemies.begin(), f.s.enemies.end(), e) - f.s.enemies.begin());
                }
        }
        EXPECT_GT(struck.size(), 500u);
        EXPECT_EQ(walked, !sweep);
        return std::pair{struck, f.digest()};
    };
    const auto bounded = run(false), swept = run(true), entered = run(false, true);
    EXPECT_EQ(bounded.first, swept.first);
    EXPECT_EQ(bounded.second, swept.second);
    EXPECT_EQ(entered.first, swept.first);
    EXPECT_EQ(entered.second, swept.second);
}

// Teslas that search ahead on the workers strike what they strike on the
// game thread, while their volleys kill the targets later teslas chose, the
// beams between them kill too, and a support tower halfway down the list
// ends what the searches ahead may decide. The rapid towers' aims, taken
// with the teslas' searches, face and choose as their shots do.
TEST(TowerPhase, TeslaVolleysSameOnAnyWorkerCount) {
    auto run = [](int64_t workers, bool support) {
        Field f(workers);
        f.s.workers.teslaGuesses.resize(64);
        f.s.workers.shotAims.resize(160);
        for (int i = 0; i < 48; ++i) {
            if (support && i == 24) {
                f.tower("prism", 300 + 25 * i, 330);
                f.s.prismTowers.push_back(f.s.towers.back());
            }
            Tower* t = f.tower(i % 6 == 5 ? "beam" : "tesla", 300 + 25 * i, i % 2 ? 330 : 760);
            t->ChainCount = 5, t->TeslaChainFalloff = 0.95, t->XPLevel = 4;
            t->FireRate *= 4;
            t->CoolDown = 0.05 * (i % 3);
        }
        if (support) recomputePrismBounds(f.s);
        for (int i = 0; i < 96; ++i) {
            Tower* t = f.tower("rapid", 300 + 12 * i, i % 2 ? 700 : 720);
            t->TargetingOverride = i % 4 < 2 ? data::TargetMode::First : data::TargetMode::Last;
            t->SkillRangeMult = 2;
            recalculateStats(*t, 1);
        }
        for (int i = 0; i < 1600; ++i) f.enemy(280 + 20 * (i % 64), 450 + 9 * (i / 64), i % 5 == 0 ? &f.air : &f.ground)->HP = 260;
        // A few stand alone, where chains end early.
        for (int i = 0; i < 6; ++i) f.enemy(320 + 200 * i, 320 + (i % 2) * 400, &f.ground);
        std::vector<ptrdiff_t> struck;  // by place in the enemy list
        std::vector<double> facing;
        bool guessed = false;
        for (int k = 0; k < 150; ++k) {
            f.tick();
            for (const Tower* t : f.s.towers) facing.push_back(t->Rotation);
            for (int64_t j = 0; j < f.s.workers.teslaGuessCount; ++j) guessed = guessed || f.s.workers.teslaGuesses[size_t(j)].Searched;
            for (const Tower* t : f.s.towers)
                for (int64_t j = 0; j < t->TeslaChainCount; ++j) {
                    const Enemy* e = t->TeslaChainTargets[size_t(j)].E;
                    struck.push_back(std::find(f.s.enemies.begin(), f.s.enemies.end(), e) - f.s.enemies.begin());
                }
        }
        EXPECT_EQ(guessed, workers > 1);
        EXPECT_EQ(f.s.workers.earlyAimPasses > 0, workers > 1);
        int64_t dead = 0;
        for (const Enemy* e : f.s.enemies) dead += e->Dead ? 1 : 0;
        EXPECT_GT(dead, 50);
        return std::tuple{struck, f.digest(), facing};
    };
    for (bool support : {false, true}) {
        const auto one = run(1, support), two = run(2, support), four = run(4, support);
        EXPECT_GT(std::get<0>(one).size(), 1000u);
        EXPECT_EQ(std::get<0>(one), std::get<0>(two));
        EXPECT_EQ(std::get<0>(one), std::get<0>(four));
        EXPECT_EQ(std::get<1>(one), std::get<1>(two));
        EXPECT_EQ(std::get<1>(one), std::get<1>(four));
        EXPECT_EQ(std::get<2>(one), std::get<2>(two));
        EXPECT_EQ(std::get<2>(one), std::get<2>(four));
    }
}

TEST(TowerPhase, TickAllocatesNothing) {
    EncounterCapacityPlan plan;
    plan.Projectiles = 4000;
    plan.HitMaps = 512;
    Field f(1);
    f.s.pools.prewarm(plan);
    for (int i = 0; i < 20; ++i) f.tower("rapid", 300 + 20 * i, 500);
    for (int i = 0; i < 300; ++i) f.enemy(280 + 2 * i, 520, &f.ground);
    for (auto* e : f.s.enemies) e->HP = e->MaxHP = 1e9;
    for (int k = 0; k < 30; ++k) f.tick();
    testing::AllocationCounter allocs;
    for (int k = 0; k < 60; ++k) f.tick();
    EXPECT_EQ(allocs.Count(), 0u);
}

// A shot that meets no enemy is only kept in the in-order step, except where
// a swarm drone screens it or its missile's target is gone.
TEST(ProjectilePhase, MissesKeptScreenedOrOrphaned) {
    struct Case {
        const char* name;
        bool ghost, missile, drone;
        bool droneHit;
    };
    const Case cases[] = {
        {"plain miss", false, false, false, false},
        {"screened by a drone", false, false, true, true},
        {"ghost past a drone", true, false, true, false},
        {"missile whose target died", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field f(1);
        SwarmDrone d;
        f.drone(d, {500, 500}, c.drone);
        Enemy* gone = f.enemy(900, 900, &f.ground);
        gone->Dead = true;
        Projectile* p = getProjectile(f.s);
        p->TowerDef = data::GetTower("rapid"), p->TowerKind = towerKind::rapid;
        p->Pos = {495, 500}, p->Vel = {60, 0}, p->Speed = 60, p->Damage = 10;
        p->IsGhostProjectile = c.ghost;
        if (c.missile) {
            p->TowerDef = data::GetTower("missile"), p->TowerKind = towerKind::missile;
            p->IsMissile = p->Homing = true;
            p->FlightTime = 0.3;
            p->Target = {gone, gone->Generation};
        }
        f.s.projectiles.push_back(p);
        f.s.updateProjectiles(1.0 / 60);
        const bool kept = std::find(f.s.projectiles.begin(), f.s.projectiles.end(), p) != f.s.projectiles.end();
        EXPECT_EQ(d.Health < 100, c.droneHit);
        if (c.missile) {
            // Detonated, or decided to fly on alone.
            EXPECT_TRUE(!kept || (p->OrphanDecided && p->OrphanFlyOnly));
        } else {
            EXPECT_EQ(kept, !c.droneHit);
        }
        f.s.activeSwarmDrones.clear();
    }
}

// An acid shot's cloud forms where its knocked-back enemy stands, not where it was struck.
TEST(ProjectilePhase, AcidCloudFollowsTheKnockBack) {
    Field f(1);
    f.s.paths = {{{100, 500}, {500, 500}, {900, 500}}};
    Enemy* e = f.enemy(600, 500, &f.ground, 1);
    e->HP = e->MaxHP = 1e6;
    f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
    Tower& t = f.towerStore.emplace_back();
    initializeTowerWithMods(&t, data::GetTower("poison"), data::NeutralModifier(), 300, 300, 1);
    t.SynergyPushback = 40;
    Projectile* p = getProjectile(f.s);
    p->TowerDef = data::GetTower("poison"), p->TowerKind = towerKind::poison, p->SourceTower = &t;
    p->Pos = {595, 500}, p->Vel = {60, 0}, p->Speed = 60, p->Damage = 10;
    p->SlowAmount = 0.2, p->SlowDuration = 1, p->PoisonDamage = 4, p->PoisonDuration = 2;
    p->CreatesCloud = true;
    f.s.projectiles.push_back(p);
    f.s.updateProjectiles(1.0 / 60);
    ASSERT_EQ(f.s.poisonClouds.size(), 1u);
    EXPECT_DOUBLE_EQ(e->Pos.X, 560);
    EXPECT_EQ(f.s.poisonClouds[0]->Pos, e->Pos);
}

// The adagio's frost counts its killing hit too, after the damage is credited.
TEST(ProjectilePhase, AdagioCountsTheKillingHit) {
    Field f(1);
    Enemy* e = f.enemy(600, 500, &f.ground);
    e->HP = e->MaxHP = 1;
    f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
    frostStackMap frost;
    frost.reserve(8);
    frost[e] = 1;
    Tower& t = f.towerStore.emplace_back();
    initializeTowerWithMods(&t, data::GetTower("hero_adagio"), data::NeutralModifier(), 300, 300, 1);
    t.IsHero = true, t.HeroLevel = 1, t.HeroFrostStacks = &frost;
    Projectile* p = getProjectile(f.s);
    p->TowerDef = t.Def, p->TowerKind = t.Kind, p->SourceTower = &t;
    p->Pos = {595, 500}, p->Vel = {60, 0}, p->Speed = 60, p->Damage = 10;
    f.s.projectiles.push_back(p);
    f.s.updateProjectiles(1.0 / 60);
    EXPECT_TRUE(e->Dead);
    ASSERT_NE(frost.find(e), nullptr);
    EXPECT_EQ(frost.find(e)->second, 2);
}

// A splash or poison shot's ring for the guest goes with the impact effect: none at the lowest quality.
TEST(ProjectilePhase, RingEventsFollowTheImpactQuality) {
    for (const char* kind : {"splash", "poison"}) {
        for (int64_t quality : {0, 2}) {
            SCOPED_TRACE(std::string(kind) + " at " + std::to_string(quality));
            Field f(1);
            f.s.networked = f.s.networkHost = true;
            f.s.towerSide.mirrorVisuals = true;
            f.s.towerSide.mirrored.reserve(200);
            f.s.perf.qualityLevel = quality;
            Enemy* e = f.enemy(600, 500, &f.ground);
            e->HP = e->MaxHP = 1e6;
            f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
            Projectile* p = getProjectile(f.s);
            p->TowerDef = data::GetTower(kind), p->TowerKind = towerKindOf(kind);
            p->Pos = {595, 500}, p->Vel = {60, 0}, p->Speed = 60, p->Damage = 10;
            p->SplashRadius = std::string(kind) == "splash" ? 40 : 0;
            f.s.projectiles.push_back(p);
            f.s.updateProjectiles(1.0 / 60);
            int rings = 0;
            for (const towerVisualEvent& v : f.s.towerSide.mirrored) rings += v.Type == uint8_t(visualEvent::ring) ? 1 : 0;
            EXPECT_EQ(rings, quality < 2 ? 1 : 0);
        }
    }
}

// The sparks a piercing or shattering hit throws (three white and four frost
// on a direct hit, two and three per enemy of a splash), and the warp an
// orphaned missile's blast leaves at full quality.
TEST(ProjectilePhase, HitSparksAndOrphanWarp) {
    struct Case {
        const char* name;
        double splash, pierce, shatter;
        std::vector<std::pair<uint8_t, int64_t>> bursts;  // (red, count) of each burst
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, {}},
        {"piercing direct", 0, 0.5, 0, {{255, 3}}},
        {"shattering direct", 0, 0, 0.2, {{100, 4}}},
        {"piercing splash", 20, 0.5, 0, {{255, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field f(1);
        f.s.towerSide.effectsShown = true;
        Enemy* e = f.enemy(500, 500, &f.ground);
        e->HP = e->MaxHP = 1e6;
        e->SlowTimer = 1;
        f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
        Projectile* p = getProjectile(f.s);
        p->TowerDef = data::GetTower("rapid"), p->TowerKind = towerKind::rapid;
        p->Pos = {495, 500}, p->Vel = {60, 0}, p->Speed = 60, p->Damage = 10;
        p->SplashRadius = c.splash, p->ArmorPiercing = c.pierce, p->ShatterBonus = c.shatter;
        f.s.projectiles.push_back(p);
        f.s.updateProjectiles(1.0 / 60);
        std::vector<std::pair<uint8_t, int64_t>> bursts;
        f.s.posted.drainVisuals([&](const combatVisual& v) {
            // Only the sparks are white or frost; the hit's own effects take the tower's colour.
            const bool spark = v.color == data::Color{255, 255, 255, 255} || v.color == data::Color{100, 200, 255, 255};
            if (v.kind == combatVisualKind::particleBurst && spark) bursts.push_back({v.color.R, v.count});
        });
        EXPECT_EQ(bursts, c.bursts);
    }
    Field f(1);
    f.s.towerSide.effectsShown = true;
    Projectile* m = getProjectile(f.s);
    m->TowerDef = data::GetTower("missile"), m->TowerKind = towerKind::missile;
    m->Pos = {300, 300}, m->SplashRadius = 40, m->Damage = 10;
    detonateOrphanMissile(f.s, m);
    std::vector<std::pair<double, double>> warps;
    f.s.posted.drainVisuals([&](const combatVisual& v) {
        if (v.kind == combatVisualKind::warpImpulse) warps.push_back({v.size, v.reach});
    });
    EXPECT_EQ(warps, (std::vector<std::pair<double, double>>{{12, 25}}));

    // A barrage volley flashes once at its launch point, above the tower.
    Tower* t = f.tower("pulse", 400, 400);
    Enemy* e = f.enemy(600, 400, &f.ground);
    ASSERT_TRUE(launchBarrageMissile(f.s, t, e, 3));
    std::vector<std::pair<double, double>> launches;
    f.s.posted.drainVisuals([&](const combatVisual& v) {
        if (v.kind == combatVisualKind::muzzleFlash && v.flash == muzzleFlash::missileLaunch) launches.push_back({v.x, v.y});
    });
    EXPECT_EQ(launches, (std::vector<std::pair<double, double>>{{400, 400 - 2 * t->Def->Size}}));

    // A shot entering a prism field glints there in the prism's colour.
    Tower* prism = f.tower("prism", 800, 800);
    f.s.prismTowers.push_back(prism);
    recomputePrismBounds(f.s);
    Projectile* q = getProjectile(f.s);
    q->TowerDef = data::GetTower("rapid"), q->TowerKind = towerKind::rapid;
    q->Pos = {810, 800}, q->Vel = {60, 0}, q->Speed = 60, q->Damage = 10;
    f.s.projectiles.push_back(q);
    f.s.updateProjectiles(1.0 / 60);
    int64_t glints = 0;
    f.s.posted.drainVisuals([&](const combatVisual& v) {
        glints += v.kind == combatVisualKind::particleBurst && v.color == prism->Def->Color && v.count == 3;
    });
    EXPECT_EQ(glints, 1);
}

// A shot that cannot target flyers hits one at the run's ground-fire factor,
// 0.3 without one; ground enemies take it whole.
TEST(ProjectilePhase, GroundFireOnFlyers) {
    const struct {
        double runMult;
        bool flying;
        double dealt;
    } cases[] = {{0, true, 30}, {0.5, true, 50}, {0.5, false, 100}};
    for (auto c : cases) {
        Field f(1);
        f.s.towerSide.groundFireMult = c.runMult;
        Enemy* e = f.enemy(500, 500, c.flying ? &f.air : &f.ground);
        e->HP = e->MaxHP = 1000;
        f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
        Projectile* p = getProjectile(f.s);
        p->TowerDef = data::GetTower("rapid"), p->TowerKind = towerKind::rapid;
        p->Pos = {495, 500}, p->Vel = {60, 0}, p->Speed = 60, p->Damage = 100, p->GroundFirePenalty = true;
        f.s.projectiles.push_back(p);
        f.s.updateProjectiles(1.0 / 60);
        EXPECT_NEAR(1000 - e->HP, c.dealt, 1e-9) << c.runMult << c.flying;
    }
}

// A singularity strikes at its drawn size: the gravity ultimate's doubled one
// reaches an enemy 40 away (sizes 20 and 10), the ordinary one does not.
TEST(ProjectilePhase, AnEnlargedSingularityStrikesAtItsSize) {
    for (double scale : {1.0, 2.0}) {
        Field f(1);
        Enemy* e = f.enemy(500, 500, &f.ground);
        e->HP = e->MaxHP = 1000;
        f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
        Projectile* p = getProjectile(f.s);
        p->TowerDef = data::GetTower("gravity"), p->TowerKind = towerKind::gravity;
        p->Pos = {460, 500}, p->Vel = {1, 0}, p->Speed = 1, p->Damage = 100;
        p->IsGravitySingularity = true, p->GravityScale = scale, p->Pierce = 99;
        f.s.projectiles.push_back(p);
        f.s.updateProjectiles(1.0 / 60);
        EXPECT_EQ(e->HP < 1000, scale > 1) << scale;
    }
}

// Shots flying on leave trail particles: a ghost's only at full quality, a
// miss's down to the second-lowest level; none without effects shown, and
// none behind a frozen shot or a barrage missile.
TEST(ProjectilePhase, TrailsBehindGhostsAndMisses) {
    const struct {
        bool ghost, shown;
        int64_t quality;
        bool trails;
        bool frozen = false, barrage = false;
    } cases[] = {{true, true, 0, true},   {true, true, 1, false},  {false, true, 1, true},
                 {false, true, 2, false}, {false, false, 0, false}, {false, true, 0, false, true},
                 {false, true, 0, false, false, true}};
    for (auto c : cases) {
        Field f(1);
        f.s.towerSide.effectsShown = c.shown;
        f.s.perf.qualityLevel = c.quality;
        Projectile* p = getProjectile(f.s);
        p->TowerDef = data::GetTower("rapid"), p->TowerKind = towerKind::rapid;
        p->Pos = {300, 300}, p->Vel = {60, 0}, p->Speed = 60, p->IsGhostProjectile = c.ghost;
        p->StasisFrozen = c.frozen;
        p->IsBarrageMissile = c.barrage, p->BarrageFlightDuration = 10;
        f.s.projectiles.push_back(p);
        int trails = 0;
        for (int i = 0; i < 20; ++i) {
            f.s.updateProjectiles(1.0 / 60);
            f.s.posted.drainVisuals([&](const combatVisual& v) { trails += v.kind == combatVisualKind::particleTrail; });
        }
        EXPECT_EQ(trails > 0, c.trails) << c.ghost << c.shown << c.quality;
        EXPECT_LT(trails, 20);
    }
}

// The shots that only fly on stay in list order around the ones the step
// takes out (one leaving the field, one hitting): the next tick resolves
// its hits in that order.
TEST(ProjectilePhase, ShotsFlyingOnKeepTheirOrder) {
    Field f(1);
    Enemy* e = f.enemy(500, 500, &f.ground);
    e->HP = e->MaxHP = 1e6;
    f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
    std::vector<Projectile*> kept;
    for (int i = 0; i < 12; ++i) {
        Projectile* p = getProjectile(f.s);
        p->TowerDef = data::GetTower("rapid"), p->TowerKind = towerKind::rapid;
        p->Pos = {100.0 + 10 * i, 200}, p->Vel = {60, 0}, p->Speed = 60, p->Damage = 10;
        if (i == 2) p->Pos = {1975, 200};
        if (i == 6) p->Pos = {495, 500};
        f.s.projectiles.push_back(p);
        if (i != 2 && i != 6) kept.push_back(p);
    }
    f.s.updateProjectiles(1.0 / 60);
    EXPECT_EQ(f.s.projectiles, kept);
    EXPECT_LT(e->HP, 1e6);
}

// Long runs of shots flying on are tested several at a time: each shot that
// may leave a trail still draws for it (a plain one below the lowest
// quality, a ghost only at full quality), and a drone in a run's middle
// still screens its shot.
TEST(ProjectilePhase, LongRunsStillTrailAndScreenEachShot) {
    const struct {
        bool shown;
        int64_t quality;
        bool drone;
    } cases[] = {{true, 0, false}, {true, 1, false}, {true, 2, false}, {false, 0, false}, {false, 0, true}};
    for (auto c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shown << c.quality << c.drone);
        Field f(1);
        f.s.towerSide.effectsShown = c.shown;
        f.s.perf.qualityLevel = c.quality;
        SwarmDrone d;
        f.drone(d, {341, 300}, c.drone);
        int64_t draws = 0;
        for (int i = 0; i < 27; ++i) {
            Projectile* p = getProjectile(f.s);
            p->TowerDef = data::GetTower("rapid"), p->TowerKind = towerKind::rapid;
            p->Pos = {100.0 + 20 * i, 300}, p->Vel = {60, 0}, p->Speed = 60, p->Damage = 10;
            p->IsGhostProjectile = i % 4 == 1;
            p->StasisFrozen = i % 4 == 2;
            f.s.projectiles.push_back(p);
            if (c.shown && i % 4 != 2) draws += i % 4 == 1 ? c.quality < 1 : c.quality < 2;
        }
        f.s.updateProjectiles(1.0 / 60);
        EXPECT_EQ(d.Health < 100, c.drone);
        EXPECT_EQ(f.s.projectiles.size(), c.drone ? 26u : 27u);
        Rand drawn(0);
        for (int64_t k = 0; k < draws; ++k) (void)drawn.Float64();
        EXPECT_EQ(ensureVisualRNG(f.s).Float64(), drawn.Float64());
        f.s.activeSwarmDrones.clear();
    }
}

TEST(TowerPhase, ParallelTickAllocatesNothing) {
    EncounterCapacityPlan plan;
    plan.Projectiles = 4000;
    plan.HitMaps = 512;
    Field f(4);
    f.s.pools.prewarm(plan);
    for (int i = 0; i < 100; ++i) f.tower("rapid", 200 + 15 * (i % 10), 300 + 15 * (i / 10))->SkillProjSpeedMult = 0.1;
    for (int i = 0; i < 8000; ++i) f.enemy(360 + 1.25 * (i % 100), 250 + 2.5 * (i / 100), &f.ground);
    // Damage attribution stays on: its per-enemy storage is reserved up front.
    for (auto* e : f.s.enemies) e->HP = e->MaxHP = 1e12;
    for (int k = 0; k < 60; ++k) f.tick();
    // Only the two phases are counted; the fixture's grid rebuild is not theirs.
    uint64_t total = 0;
    const int64_t passes = f.s.workers.towerPasses;
    for (int k = 0; k < 30; ++k) {
        f.s.enemyGrid->Clear();
        for (Enemy* e : f.s.enemies) f.s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
        // Every tower searches again, so the target pass runs on the workers.
        for (Tower* t : f.s.towers) t->Target = {};
        ++f.s.replayTick;
        testing::AllocationCounter allocs(false);  // every thread, workers included
        f.s.updateTowers(1.0 / 60);
        f.s.updateProjectiles(1.0 / 60);
        total += allocs.Count();
    }
    EXPECT_EQ(total, 0u);
    EXPECT_GT(f.s.workers.towerPasses, passes);
    EXPECT_GT(f.s.workers.projectilePasses, 0);
}

// The target pass goes to the workers only for enough searches: a tick on
// which every tower keeps its target, or only a few choose, stays on the
// game thread, where its few towers still choose.
TEST(TowerPhase, FewSearchesStayOnTheGameThread) {
    Field f(4);
    // Every tower has enemies in range, so none searches again unasked.
    for (int i = 0; i < 100; ++i) f.tower("rapid", 250 + 10 * (i % 10), 300 + 15 * (i / 10));
    for (int i = 0; i < 8000; ++i) f.enemy(360 + 1.25 * (i % 100), 250 + 2.5 * (i / 100), &f.ground);
    for (auto* e : f.s.enemies) e->HP = e->MaxHP = 1e12;
    f.tick();  // every tower chooses its first target
    const int64_t spread = f.s.workers.towerPasses;
    EXPECT_GT(spread, 0);
    f.tick();
    EXPECT_EQ(f.s.workers.towerPasses, spread);
    std::vector<Tower*> lost;
    for (Tower* t : f.s.towers)
        if (t->Target.E != nullptr && lost.size() < 3) lost.push_back(t), t->Target = {};
    ASSERT_EQ(lost.size(), 3u);
    f.tick();
    EXPECT_EQ(f.s.workers.towerPasses, spread);
    for (Tower* t : lost) EXPECT_NE(t->Target.E, nullptr);
}

}  // namespace
}  // namespace hw::gameplay
