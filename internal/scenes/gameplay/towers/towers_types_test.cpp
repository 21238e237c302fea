/*
 * Exercises towers, shots, drones and clouds by building a small world by hand, running one update
 * or helper on it, and comparing the resulting numbers with values worked out beforehand. Board
 * holds the world and the towers, takes enemies from the pool and gives them back at the end;
 * tests then overwrite fields after initialisation to isolate one rule. Range searches go through
 * grids that do not follow later changes by themselves, so a moved enemy needs a regrid and a
 * moved tower needs its spatial mark. Synergies, run effects, music and co-op links are replaced
 * by small stubs whose addresses are stored in the world, and random outcomes are predicted by
 * reseeding or copying the world's generator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <string>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/ultimate.hpp"

namespace hw::gameplay {
namespace {

// Enemies stand where they are put; the grid is rebuilt on demand.
struct Board {
    // Declared first, so it is destroyed last. The destructor body has by then emptied its lists
    // of pointers into the members below.
    World s;
    // A deque keeps the addresses of its elements when more are appended. s.towers and the
    // pointers returned by tower() rely on that; a vector would move the towers as it grew.
    std::deque<Tower> towerStore;
    // Holds the enemies given out by enemy(), apart from s.enemies, so that each goes back to the
    // pool once even if an update has dropped it from the world's list.
    std::vector<Enemy*> taken;
    // Enemies are initialised with the address of this definition, so it is a member and not a
    // temporary. Tests may change it for their own board, for example to set CurrencyDrop; air was
    // copied earlier and does not see such a change.
    data::EnemyDef ground = [] {
        data::EnemyDef d;
        d.ID = "test_target";
        d.Health = 1000;
        d.Speed = 60;
        d.Size = 10;
        return d;
    }();

    // Initialises the game data first because tower() looks definitions up by id, then sizes the
    // grid and lists ahead of use.
    Board() {
        data::Init();
        setWorkerCount(s, 1);
        s.enemyGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
        // regrid() fills the grid through InsertPrepared, which relies on capacity set aside here.
        // 8192 entries is far above the 200 enemies of the fullest board in these tests.
        s.enemyGrid->PrepareCapacity(8192);
        s.queryResults.reserve(8192);
        s.projectiles.reserve(4000);
        s.aliveProjectiles.reserve(4000);
    }
    // Stops the workers before taking anything apart, then returns shots, clouds, enemies and
    // drones to their pools. Shots are returned from s.projectiles only, so a test that leaves
    // spawned ones in s.aliveProjectiles has to return them itself.
    ~Board() {
        stopTowerWorkers(s);
        for (Projectile* p : s.projectiles) s.pools.returnProjectile(p);
        s.projectiles.clear();
        for (PoisonCloud* c : s.poisonClouds) s.pools.returnPoisonCloud(c);
        s.poisonClouds.clear();
        // Walks taken and not s.enemies, which would miss enemies already removed from play.
        for (Enemy* e : taken) releaseEnemyToPool(s, e);
        s.enemies.clear();
        for (Tower* t : s.towers)
            for (int i = 0; i < t->Drones.size(); ++i) s.pools.returnTowerDrone(t->Drones[i]);
        // Only the pointers go here; the towers themselves belong to towerStore. Their drones had
        // to be returned first, since they are reached through these pointers.
        s.towers.clear();
    }
    // Copies ground while the board is being built, which works because members are initialised in
    // declaration order and ground stands above. Moving this member over ground would read an
    // object not yet initialised.
    data::EnemyDef air = [this] {
        data::EnemyDef d = ground;
        d.IsFlying = true;
        return d;
    }();

    // Takes an enemy from the pool, places it and makes it visible to range searches at once.
    // Rebuilding the grid on each call costs a growing number of inserts: 200 enemies need 1 + 2 +
    // ... + 200 = 20100, which is fine for a test.
    Enemy* enemy(double x, double y, double hp = 1000, bool flying = false) {
        Enemy* e = s.pools.getEnemy();
        taken.push_back(e);
        initializeEnemyWithModsMode(e, flying ? &air : &ground, 0, x, y, 1, data::NeutralModifier(), false);
        // Replaces the health that initialisation derived from the definition. Both values start
        // equal, so MaxHP - HP later reads as the total damage taken.
        e->HP = e->MaxHP = hp;
        s.enemies.push_back(e);
        regrid();
        return e;
    }
    // Builds a tower in towerStore and registers it in s.towers. The returned pointer stays good
    // for the life of the board.
    Tower* tower(std::string_view id, double x, double y) {
        Tower& t = towerStore.emplace_back();
        initializeTowerWithMods(&t, data::GetTower(id), data::NeutralModifier(), x, y, 1);
        // Taken after the append, so ids run 1, 2, 3 and a tower on the board never has id 0
        // unless a test sets it.
        t.ID = uint32_t(towerStore.size());
        s.towers.push_back(&t);
        return &t;
    }
    // The grid gets positions only, one per entry of s.enemies in list order, dead enemies
    // included. List and grid must therefore be kept in step, and code that searches has to check
    // the Dead flag itself.
    void regrid() {
        s.enemyGrid->Clear();
        for (Enemy* e : s.enemies) s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
    }
};

// Finds a skill by its properties, so the tests need no particular skill id. Returns a borrowed
// pointer, or nullptr when nothing matches, which callers must check; they should not count on
// which of several matches comes back. A plain function pointer is enough because the predicates
// capture nothing.
const data::SkillDef* firstSkillWith(bool (*pred)(const data::SkillDef&)) {
    for (const auto& [tower, list] : data::SkillTrees())
        for (const data::SkillDef* k : list)
            if (pred(*k)) return k;
    return nullptr;
}

// Applies four skill lists in turn to one tower. Each call has to start from reset values, so what
// an earlier call set may not leak into the next result.
TEST(TowerSkills, ResetMaximaAndModes) {
    data::Init();
    Tower t;
    initializeTowerWithMods(&t, data::GetTower("pulse"), data::NeutralModifier(), 0, 0, 1);
    // Alternate-mode skills are left out because the list is applied with mode 0, where such a
    // skill would have no effect.
    const data::SkillDef* pierce = firstSkillWith([](const data::SkillDef& k) { return k.Pierce > 0 && !k.IsAlternateMode; });
    ASSERT_NE(pierce, nullptr);
    // Listing the same skill twice tells a maximum from a sum: with a Pierce of 1 the sum would be
    // 2 and the maximum stays 1.
    std::vector<data::SkillID> twice = {pierce->ID, pierce->ID};
    ApplySkills(t, twice, 0);
    EXPECT_EQ(t.Pierce, pierce->Pierce);  // the larger value, not the sum
    EXPECT_EQ(t.SkillPierce, pierce->Pierce);

    const data::SkillDef* alt = firstSkillWith([](const data::SkillDef& k) {
        // Needs a mode id that parses to a value above 0, so that applying the skill with mode 0
        // below is surely a mismatch.
        return k.IsAlternateMode && ParseTowerMode(k.ModeID).first > 0 && k.ModeDamageMult > 0;
    });
    ASSERT_NE(alt, nullptr);
    std::vector<data::SkillID> one = {alt->ID};
    TowerMode m = ParseTowerMode(alt->ModeID).first;
    ApplySkills(t, one, 0);  // another mode than the skill's: nothing at all
    EXPECT_EQ(t.ActiveMode, 0);
    EXPECT_EQ(t.ModeDamageMult, 1);
    EXPECT_EQ(t.Pierce, 0);  // reset from the first call
    // The same list as before, now with the mode that belongs to it, so the difference comes from
    // the mode argument alone.
    ApplySkills(t, one, m);
    EXPECT_EQ(t.ActiveMode, m);
    EXPECT_EQ(t.ModeDamageMult, alt->ModeDamageMult);
    // An unknown id is passed over without an error, but the reset still happens. The mode falls
    // back to 0 even though m is passed, because no skill in the list switches it on.
    std::vector<data::SkillID> unknown = {"no_such_skill"};
    ApplySkills(t, unknown, m);
    EXPECT_EQ(t.ActiveMode, 0);
    EXPECT_EQ(t.CritMultiplier, 2);
}

// The level factors are the standard power with the level as a floating-point
// exponent, bit for bit, for every ordinary tower type and level.
TEST(TowerSkills, LevelFactorsUseTheStandardPower) {
    // Serves only for the data::Init in its constructor; the towers below never join its world.
    Board b;
    int checked = 0;
    for (const data::TowerID& id : data::TowerOrder()) {
        const data::TowerDef* D = data::GetTower(id);
        if (D == nullptr || D->IsHero) continue;
        for (int64_t level = 1; level <= 3; ++level) {
            SCOPED_TRACE(id + " level " + std::to_string(level));
            Tower t;
            initializeTowerWithMods(&t, D, data::NeutralModifier(), 0, 0, 1);
            // Set after initialisation, so the new level reaches the stats only through
            // recalculateStats.
            t.Level = level;
            recalculateStats(t, 1);
            // The exponent is the level itself and not the level minus one, so level 1 already
            // carries one factor. With a base of 10 and a factor of 1.3 the levels give 13, 16.9
            // and 21.97.
            const double L = double(level);
            // The power is taken first and then multiplied by the base. Grouping the product
            // differently could round to another last bit, and the comparison below allows no
            // tolerance.
            const double d = pmath::Pow(D->DamageUpgrade, L) * D->Damage;
            // Leaves this level out altogether, so its fire rate is not compared either.
            if (d > 800) continue;  // the soft cap reshapes it
            EXPECT_EQ(t.Damage, d);
            EXPECT_EQ(t.FireRate, pmath::Pow(D->FireRateUpgrade, L) * D->FireRate);
            ++checked;
        }
    }
    // Without this the test would pass even if every tower had been skipped and nothing compared.
    EXPECT_GT(checked, 0);
}

// An ultimate starts only for a tower marked ready. The first call leaves the tower inactive;
// after UltReady is set the second one starts it with a duration of 6 and ten times the damage.
TEST(TowerSkills, UltimateRunsOnce) {
    data::Init();
    Tower t;
    initializeTowerWithMods(&t, data::GetTower("sniper"), data::NeutralModifier(), 0, 0, 1);
    // Read before activation, because the boost is written into Damage itself.
    double base = t.Damage;
    ActivateUltimate(t);
    EXPECT_FALSE(t.UltActive);  // not ready
    t.UltReady = true;
    ActivateUltimate(t);
    EXPECT_TRUE(t.UltActive);
    EXPECT_EQ(t.UltDuration, 6);
    EXPECT_DOUBLE_EQ(t.Damage, base * 10);
}

// Enemies stand 60, 100 and 140 from the tower, 40 apart, so the chain runs outwards in a known
// order and ends by falling damage while a third enemy is still near.
TEST(TowerTesla, ChainLengthFalloffAndRadius) {
    Board b;
    Tower* t = b.tower("tesla", 500, 500);
    t->Damage = 3;
    // Keeps the damage exact and also lets the test show that a zero chance consumes no random
    // number.
    t->CritChance = 0;
    t->TeslaChainFalloff = 0.5;
    Enemy* first = b.enemy(560, 500);
    Enemy* second = b.enemy(600, 500);
    b.enemy(640, 500);
    // Seeds, reads the first number of the sequence, then seeds again to rewind. If the update
    // draws nothing, the next draw at the end is that same first number.
    b.s.simRNG.Seed(5);
    int64_t before = b.s.simRNG.Int63();
    b.s.simRNG.Seed(5);
    updateTowerTesla(b.s, t, 1.0 / 60);
    // 3 -> 1.5 for the first jump; the second would be 0.75 and ends the chain.
    EXPECT_EQ(t->TeslaChainCount, 2);
    // Slot 0 is the enemy struck directly and counts towards TeslaChainCount, so a count of 2
    // means one jump.
    EXPECT_EQ(t->TeslaChainTargets[0].E, first);
    EXPECT_EQ(t->TeslaChainTargets[1].E, second);
    EXPECT_NEAR(second->HP, 1000 - 1.5, 1e-9);
    EXPECT_EQ(b.s.simRNG.Int63(), before);  // no crit chance, no draw
}

// A jump splashes a quarter of its damage over the grid cells around the
// jumped enemy, without a distance test, and with no particle system too.
TEST(TowerTesla, ChainSplashHitsTheCellsAroundAJump) {
    for (bool splash : {false, true}) {
        Board b;
        Tower* t = b.tower("tesla", 500, 500);
        t->Damage = 24;
        t->CritChance = 0;
        t->TeslaChainFalloff = 0.2;  // 4.8 for the jump, then below 1
        t->SynergyChainSplash = splash;
        Enemy* first = b.enemy(560, 500);
        Enemy* second = b.enemy(600, 500);
        // The jump lands at 600,500, in grid cell 6,5 of the 100-wide cells, and 690,590 falls in
        // that same cell. The distance is about 127, so a distance test would have left this enemy
        // out.
        Enemy* far = b.enemy(690, 590);  // beyond 40 but in a covered cell
        // Stands 10 from the jumped enemy and is still in the grid after the regrid. Both the
        // chain and the splash must pass it over by its Dead flag.
        Enemy* dead = b.enemy(610, 500);
        dead->Dead = true;
        b.regrid();
        updateTowerTesla(b.s, t, 1.0 / 60);
        ASSERT_EQ(t->TeslaChainCount, 2) << splash;
        // A quarter of 4.8 is 1.2. The first enemy therefore loses 25.2, the far one 1.2, and the
        // jumped enemy 4.8 alone, since its own splash does not hit it.
        const double s = splash ? 0.25 * 4.8 : 0;
        EXPECT_NEAR(first->HP, 1000 - 24 - s, 1e-9) << splash;
        EXPECT_NEAR(second->HP, 1000 - 4.8, 1e-9) << splash;
        EXPECT_NEAR(far->HP, 1000 - s, 1e-9) << splash;
        EXPECT_EQ(dead->HP, 1000) << splash;
    }
}

// Tests how many enemies one discharge may strike, then the edge of the jump radius. The base is
// 3, mode 27 lowers it to 2, and an active ultimate doubles either to 6 or 4.
TEST(TowerTesla, LimitAndExactRadius) {
    struct Case {
        TowerMode mode;
        bool ult;
        int64_t want;
    } cases[] = {{0, false, 3}, {27, false, 2}, {0, true, 6}, {27, true, 4}};
    for (const Case& c : cases) {
        Board b;
        Tower* t = b.tower("tesla", 100, 500);
        // Large enough that falloff does not end the chain early, so the limit alone decides the
        // count. The enemies' 1e12 health keeps them alive.
        t->Damage = 1e6;
        t->ActiveMode = c.mode;
        t->UltActive = c.ult;
        // Nine enemies in a row 50 apart, more than the highest limit of 6, so a chain never stops
        // for want of targets.
        for (int i = 0; i < 9; ++i) b.enemy(160 + 50 * i, 500, 1e12);
        updateTowerTesla(b.s, t, 1.0 / 60);
        EXPECT_EQ(t->TeslaChainCount, c.want) << c.mode << " " << c.ult;
    }
    Board b;
    Tower* t = b.tower("tesla", 100, 500);
    t->Damage = 1e6;
    b.enemy(160, 500, 1e12);
    // The radius comparison is strict, which leaves just the directly struck enemy in the count.
    b.enemy(160 + t->TeslaChainRadius, 500, 1e12);  // exactly at the radius: not taken
    updateTowerTesla(b.s, t, 1.0 / 60);
    EXPECT_EQ(t->TeslaChainCount, 1);
}

// A beam starts at a tenth of its damage and climbs to the full amount over three seconds on the
// same target. Both ends of the ramp are measured through the health lost in a single tick.
TEST(TowerBeam, RampFromTenPercent) {
    Board b;
    Tower* t = b.tower("beam", 500, 500);
    t->CritChance = 0;
    Enemy* e = b.enemy(540, 500, 1e9);
    double dt = 1.0 / 60;
    updateTowerBeam(b.s, t, dt);
    double firstTick = 1e9 - e->HP;
    double full = t->Damage * t->FireRate * dt;
    // The ramp has already advanced by this tick when damage is dealt: 0.1 + 0.9 x (1/60) / 3 =
    // 0.105 of the full amount. The tolerance is relative because subtracting from 1e9 leaves
    // steps of about 1e-7.
    EXPECT_NEAR(firstTick, full * (0.1 + 0.9 * (dt / 3)), full * 1e-6);
    // 240 more ticks are four seconds, past the 180 ticks the ramp needs, so the next tick is at
    // full strength.
    for (int i = 0; i < 240; ++i) updateTowerBeam(b.s, t, dt);
    double hp = e->HP;
    updateTowerBeam(b.s, t, dt);
    EXPECT_NEAR(hp - e->HP, full, full * 1e-6);
}

// A later debuff overwrites an earlier one even when it is weaker. Both towers have the amount
// 0.2; in mode 34 it counts three times, giving 1 + 0.6 = 1.6, and the plain tower then brings it
// down to 1 + 0.2 = 1.2.
TEST(TowerDisruptor, DebuffReplacesAndModes) {
    Board b;
    Tower* mark = b.tower("disruptor", 500, 500);
    Tower* plain = b.tower("disruptor", 500, 520);
    mark->ActiveMode = 34;
    mark->DisruptVulnAmount = plain->DisruptVulnAmount = 0.2;
    Enemy* e = b.enemy(540, 500);
    applyDisruptorDebuff(b.s, mark, e, 1.0 / 60);
    EXPECT_DOUBLE_EQ(e->VulnerabilityMult, 1.6);
    applyDisruptorDebuff(b.s, plain, e, 1.0 / 60);
    EXPECT_DOUBLE_EQ(e->VulnerabilityMult, 1.2);
}

// One tick in the freeze ray mode slows by 1.5 times the tower's own amount. The 0.2 s timer
// covers twelve ticks of 1/60, so a beam held on the enemy renews the slow well before it runs
// out.
TEST(TowerFreezeRay, SlowsHalfAgainAsMuch) {
    Board b;
    Tower* t = b.tower("slowing", 500, 500);
    t->ActiveMode = ModeFreezeRay;
    Enemy* e = b.enemy(540, 500);
    updateTowerFreezeRay(b.s, t, 1.0 / 60);
    EXPECT_DOUBLE_EQ(e->SlowAmount, data::GetTower("slowing")->SlowAmount * 1.5);
    EXPECT_DOUBLE_EQ(e->SlowTimer, 0.2);
}

// The beams pull the background grid at their target on every 10th and 5th frame.
TEST(TowerBeams, PullTheGridOnTheirFrames) {
    // every is the frame interval between pulls; strength and radius are compared with the size
    // and reach of the posted visual.
    struct Case { const char* tower; int64_t mode; uint64_t every; double strength, radius; };
    for (const Case& c : {Case{"beam", 0, 10, 10, 20}, Case{"slowing", ModeFreezeRay, 5, 15, 30}}) {
        SCOPED_TRACE(c.tower);
        for (bool reduced : {false, true}) {
            Board b;
            b.s.towerSide.effectsShown = true;
            b.s.perf.reducedQuality = reduced;
            Tower* t = b.tower(c.tower, 500, 500);
            t->ActiveMode = c.mode;
            t->CritChance = 0;
            b.enemy(540, 500, 1e12);
            // Counting starts at 1 because 0 is a multiple of any interval. Over frames 1 to 20 an
            // interval of 10 matches twice and one of 5 four times, the same as 20 / every below.
            for (uint64_t f = 1; f <= 20; ++f) {
                b.s.perf.frames = f;
                if (c.mode == ModeFreezeRay) updateTowerFreezeRay(b.s, t, 1.0 / 60);
                else updateTowerBeam(b.s, t, 1.0 / 60);
            }
            int pulls = 0;
            // Drained once after all frames, so the count covers the whole run. Other kinds of
            // visual are in the same queue and are ignored.
            b.s.posted.drainVisuals([&](const combatVisual& v) {
                if (v.kind != combatVisualKind::warpImpulse) return;
                ++pulls;
                EXPECT_EQ(v.x, 540);
                EXPECT_EQ(v.size, c.strength);
                EXPECT_EQ(v.reach, c.radius);
            });
            EXPECT_EQ(pulls, reduced ? 0 : int(20 / c.every));
        }
    }
}

// An orbital shot pulls the grid at its target unless quality is reduced; a
// barrage impact only at full quality.
TEST(TowerShots, OrbitalShotsAndBarrageImpactsPullTheGrid) {
    // Returns position, size and reach of the queued grid pulls. Draining empties the queue, so a
    // second call reports only what was posted since the first.
    auto pulls = [](World& w) {
        std::vector<std::array<double, 4>> out;
        w.posted.drainVisuals([&](const combatVisual& v) {
            if (v.kind == combatVisualKind::warpImpulse) out.push_back({v.x, v.y, v.size, v.reach});
        });
        return out;
    };
    for (bool lowered : {false, true}) {
        SCOPED_TRACE(lowered);
        Board b;
        b.s.towerSide.effectsShown = true;
        b.s.perf.reducedQuality = lowered;
        b.s.perf.qualityLevel = lowered ? 1 : 0;
        Tower* t = b.tower("pulse", 500, 500);
        t->ActiveMode = ModeOrbital;
        Enemy* e = b.enemy(540, 500);
        // A target is a pointer together with the enemy's generation. Enemies are pooled, so the
        // generation is what tells a reused slot from the enemy first aimed at.
        t->Target = {e, e->Generation};
        t->CoolDown = 0;
        fireStandardProjectile(b.s, t, 0, 0);
        using pull = std::vector<std::array<double, 4>>;
        EXPECT_EQ(pulls(b.s), (lowered ? pull{} : pull{{540, 500, 50, 100}}));
        Projectile* p = getProjectile(b.s);
        p->TowerDef = data::GetTower("missile");
        barrageImpact(b.s, p, {300, 200});
        EXPECT_EQ(pulls(b.s), (lowered ? pull{} : pull{{300, 200, 15, 30}}));
        // This shot is not put into s.projectiles here, which is the list the board's destructor
        // returns from, so it goes back by hand.
        b.s.pools.returnProjectile(p);
    }
}

// One pulse multiplies a neighbour's remaining cooldown by 1 minus the reduction: 2 x 0.75 = 1.5.
TEST(TowerTempo, PulseCutsCooldownsAndCrescendo) {
    Board b;
    b.s.towerGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
    Tower* tempo = b.tower("tempo", 500, 500);
    std::vector<Tower*> window(512);
    // The list of pulsed towers uses storage supplied from outside. window must stay alive and
    // keep its size for as long as the tempo tower emits pulses.
    tempo->PulsedTowers.bind(window.data(), 512);
    Tower* near = b.tower("pulse", 540, 500);
    near->CoolDown = 2;
    tempo->PulseCooldownReduc = 0.25;
    tempo->PulseUltCharge = 0;
    emitTempoPulse(b.s, tempo);
    EXPECT_DOUBLE_EQ(near->CoolDown, 1.5);
    // One entry, the neighbour: the emitting tower is in its own range but is not recorded.
    EXPECT_EQ(tempo->PulsedTowers.size(), 1);
    tempo->Disabled = true;
    emitTempoPulse(b.s, tempo);
    EXPECT_EQ(tempo->PulsedTowers.size(), 0);  // emptied, nothing pulsed
    tempo->Disabled = false;

    tempo->ActiveMode = 13;
    near->Pos = {1500, 500};  // out of reach: the stacks reset
    // The position was changed directly, so the tower grid has to be told. Otherwise the pulse
    // could still find the neighbour at its old place.
    b.s.markTowerSpatialDirty();
    emitTempoPulse(b.s, tempo);
    EXPECT_EQ(tempo->CrescendoStacks, 0);
}

// Reports just the one upgraded synergy as active and keeps the nexus relay off, so the pulses
// under test do nothing else through this interface.
struct perpetualSynergies final : towerSynergyView {
    bool SynergyPlusActive(std::string_view name) override { return name == "perpetual_engine"; }
    bool TempoPulsePropagatesNexus() override { return false; }
    void OnPerpetualTempoPulse(int64_t) override {}
};

// The upgraded perpetual engine refunds the last upgrade's recorded price on
// one pulse in about seven: to the scene alone, or to the upgrading seat's purse.
TEST(TowerTempo, PerpetualEngineRefundsTheLastUpgrade) {
    for (bool seats : {false, true}) {
        SCOPED_TRACE(seats ? "co-op seats" : "single seat");
        Board b;
        perpetualSynergies syn;
        b.s.towerSide.synergies = &syn;
        b.s.towerGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
        // Seat 0 is the active one while the upgrade belongs to seat 1. The two accounts differ,
        // so a refund paid to the wrong one shows up.
        int64_t purses[2] = {0, 0}, active = 0;
        if (seats) {
            b.s.gameMode = ModeCoop;
            b.s.towerSide.sale.seatCurrency = {&purses[0], &purses[1]};
            b.s.towerSide.sale.activeSeat = &active;
        }
        Tower* tempo = b.tower("tempo", 500, 500);
        std::vector<Tower*> window(512);
        tempo->PulsedTowers.bind(window.data(), 512);
        b.s.towerSide.synergy.complex.PerpetualEngineLastUpgrade = 120;  // as the upgrade command records it
        b.s.towerSide.synergy.complex.PerpetualEngineUpgradeOwner = 1;
        int64_t want = 0;
        for (int i = 0; i < 100; ++i) {
            // A copy of the generator gives the number the coming pulse will draw without
            // advancing the real one. This works while the refund chance is the pulse's first
            // draw, so a new draw ahead of it would break the prediction.
            Rand next = b.s.simRNG;
            if (next.Float64() < 0.15) want += 120;
            emitTempoPulse(b.s, tempo);
        }
        // Guards against a sequence in which no refund is due, where comparing zero with zero
        // would prove nothing. At 0.15, a hundred pulses give about fifteen refunds of 120.
        ASSERT_GT(want, 0);
        EXPECT_EQ(seats ? purses[1] : b.s.currency, want);
        EXPECT_EQ(seats ? b.s.currency : purses[1], 0);
        // The stub and the purses were declared after the board and are destroyed before it.
        // Clearing the pointers keeps the board's destructor from seeing dead objects.
        b.s.towerSide.synergies = nullptr;
        b.s.towerSide.sale = {};
    }
}

// Neither a split nor a prism-split copy of a missile releases a cluster of its own.
TEST(TowerPrism, SplitMissileCopiesReleaseNoCluster) {
    for (bool prism : {false, true}) {
        SCOPED_TRACE(prism ? "prism split" : "split");
        Board b;
        Projectile* p = getProjectile(b.s);
        p->TowerDef = data::GetTower("missile");
        p->IsMissile = true;
        p->PrismSplit = prism;
        // Exactly one of the two split flags is set in each pass, matching the function called
        // below.
        p->SplitOnImpact = !prism;
        p->Damage = 10, p->Speed = 300;
        p->PrismSplitDmgMult = p->SplitDamageMult = 0.5;
        // New shots are appended to the list, so those from this index on are the copies.
        const size_t before = b.s.aliveProjectiles.size();
        if (prism)
            spawnPrismSplitProjectiles(b.s, p, {300, 200});
        else
            spawnSplitProjectiles(b.s, p, {300, 200});
        ASSERT_EQ(b.s.aliveProjectiles.size(), before + 2);
        for (size_t i = before; i < b.s.aliveProjectiles.size(); ++i) {
            Projectile* c = b.s.aliveProjectiles[i];
            // The mark as a cluster mini is what is checked here. Both kinds of copy carry it,
            // while PrismModified is set on the prism copies alone.
            EXPECT_TRUE(c->IsClusterMini);
            EXPECT_EQ(c->PrismModified, prism);
            b.s.pools.returnProjectile(c);
        }
        // Cuts the returned copies off the list and keeps whatever was there before. Leaving them
        // would keep pointers to shots that are back in the pool.
        b.s.aliveProjectiles.resize(before);
        b.s.pools.returnProjectile(p);
    }
}

// Covers the bounds without a prism, the changes a prism makes to a shot, and the bounds with one
// prism.
TEST(TowerPrism, ModificationAndBounds) {
    Board b;
    recomputePrismBounds(b.s);
    EXPECT_EQ(b.s.towerSide.prismBoundsMaxX, 0);
    EXPECT_FALSE(b.s.towerSide.prismAnyUltActive);
    Tower* prism = b.tower("prism", 500, 500);
    // Overcharge doubles what the prism adds: a pierce bonus of 1 becomes 2, a shield multiplier
    // of 1.5 becomes 1 + 2 x 0.5 = 2, and the damage boost counts twice.
    prism->PrismOverchargeMode = true;
    prism->PrismPierceBonus = 1;
    prism->PrismShieldMult = 1.5;
    prism->SynergyPrismSlowBoost = 0.1;
    Projectile p;
    p.Damage = 10;
    p.SlowAmount = 0.8;
    applyPrismModification(&p, prism);
    EXPECT_TRUE(p.PrismModified);
    EXPECT_EQ(p.Pierce, 2);
    EXPECT_DOUBLE_EQ(p.PrismShieldMult, 2.0);
    EXPECT_DOUBLE_EQ(p.SlowAmount, 0.85);
    EXPECT_DOUBLE_EQ(p.Damage, 10 * (1 + 2 * prism->PrismDamageBoost));
    // The bounds come from this separate list. tower() fills s.towers only, so the prism has to be
    // added here before the recomputation.
    b.s.prismTowers.push_back(prism);
    recomputePrismBounds(b.s);
    // The bounds form a square reaching one range from the tower on each side; the range is
    // recovered from its stored square.
    double q = std::sqrt(prism->RangeSq);
    EXPECT_DOUBLE_EQ(b.s.towerSide.prismBoundsMinX, 500 - q);
    EXPECT_DOUBLE_EQ(b.s.towerSide.prismBoundsMaxY, 500 + q);
}

TEST(TowerClouds, TickOnceThenExpire) {
    Board b;
    Enemy* e = b.enemy(500, 500);
    PoisonCloud* c = b.s.acquirePoisonCloud();
    ASSERT_NE(c, nullptr);
    *c = PoisonCloud{};
    // Pooled clouds can carry values from an earlier use, so the object is overwritten with a
    // default one first and then given only what this test needs.
    c->Pos = {500, 500};
    c->Radius = 50;
    c->IsBurning = true;
    c->BurnDPS = 10;
    c->Duration = 0.25;
    b.s.poisonClouds.push_back(c);
    double dt = 1.0 / 60;
    // 0.25 s is fifteen ticks of 1/60. The limit of twenty leaves room for rounding, and the loop
    // ends as soon as the expired cloud is removed.
    for (int i = 0; i < 20 && !b.s.poisonClouds.empty(); ++i) b.s.updatePoisonClouds(dt);
    EXPECT_TRUE(b.s.poisonClouds.empty());
    EXPECT_DOUBLE_EQ(e->HP, 1000 - 3);  // one tick of 10 x 0.3, whatever dt is
}

// Two clouds cover one enemy in the same update. Damage keeps the larger value, 5 against 3, while
// the timer takes what was written last, 2 from the second cloud, even though the first offered 4.
TEST(TowerClouds, StrongerPoisonWinsLastDurationStays) {
    Board b;
    Enemy* e = b.enemy(500, 500);
    for (auto [dmg, dur] : {std::pair{5.0, 4.0}, std::pair{3.0, 2.0}}) {
        PoisonCloud* c = b.s.acquirePoisonCloud();
        *c = PoisonCloud{};
        c->Pos = {500, 500};
        c->Radius = 50;
        c->PoisonDamage = dmg;
        c->PoisonDur = dur;
        c->Duration = 1;
        b.s.poisonClouds.push_back(c);
    }
    b.s.updatePoisonClouds(1.0 / 60);
    EXPECT_EQ(e->PoisonDamage, 5);
    EXPECT_EQ(e->PoisonTimer, 2);
}

TEST(TowerProjectiles, ChainJumpsToNextUnhitEnemy) {
    Board b;
    Tower* t = b.tower("pulse", 300, 500);
    // One jump, so the bolt hits the first enemy, moves on to the second and is then used up.
    t->ChainCount = 1;
    Enemy* a = b.enemy(400, 500);
    Enemy* c = b.enemy(480, 500);
    t->Target = {a, a->Generation};
    fireProjectileTrigger(b.s, t, false);
    ASSERT_EQ(b.s.projectiles.size(), 1u);
    // Runs until the second enemy is hurt, for two seconds at most so that a lost bolt cannot hang
    // the test. The grid is rebuilt each frame before the shots move.
    for (int i = 0; i < 120 && c->HP == c->MaxHP; ++i) {
        b.regrid();
        b.s.updateProjectiles(1.0 / 60);
    }
    EXPECT_LT(a->HP, a->MaxHP);
    // The jump carries 0.7 of the first hit. The ratio is compared and not fixed amounts, so it
    // does not depend on the tower's damage in the data.
    EXPECT_NEAR(c->MaxHP - c->HP, 0.7 * (a->MaxHP - a->HP), 1e-6);
    int arcs = 0;
    // The comparison is added as 0 or 1, which counts the arcs among all visuals posted during the
    // flight.
    b.s.posted.drainVisuals([&](const combatVisual& v) { arcs += v.kind == combatVisualKind::chainArc; });
    EXPECT_EQ(arcs, 1);
    EXPECT_TRUE(b.s.projectiles.empty());  // the bolt ends: no jumps left
}

// The bolt still has two jumps, but its neighbour is already in its hit set and the other enemy is
// the one just struck. With nobody left to jump to, no new shot may appear.
TEST(TowerProjectiles, ChainEndsWhenOnlyNeighbourWasHit) {
    Board b;
    Enemy* a = b.enemy(400, 500);
    Enemy* c = b.enemy(450, 500);
    Projectile* p = getProjectile(b.s);
    p->TowerDef = data::GetTower("pulse");
    p->ChainCount = 2;
    p->Speed = 100;
    p->HitEnemies = b.s.pools.getHitEnemiesMap();
    p->HitEnemies->insert(c);
    // Starts the list empty, so any entry afterwards must come from the chain handler.
    b.s.aliveProjectiles.clear();
    handleChainProjectile(b.s, p, a);
    EXPECT_TRUE(b.s.aliveProjectiles.empty());
}

// Experience level sets the number of fan places and the eligible enemies limit how many are
// filled. Level 3 has three places but only two flying enemies, so two missiles leave; level 4
// reaches its five with seven available.
TEST(TowerProjectiles, ClusterFanAndCount) {
    Board b;
    Tower* t = b.tower("missile", 300, 500);
    t->XPLevel = 3;
    Projectile parent;
    parent.TowerDef = data::GetTower("missile");
    parent.SourceTower = t;
    parent.Damage = 100;
    b.enemy(500, 500, 1000, true);
    b.enemy(510, 500, 1000, true);
    b.enemy(520, 500);  // the missile tower cannot choose ground enemies
    spawnClusterMissiles(b.s, &parent, {500, 500});
    ASSERT_EQ(b.s.aliveProjectiles.size(), 2u);
    EXPECT_DOUBLE_EQ(b.s.aliveProjectiles[0]->Angle, -std::numbers::pi / 2);
    // The step is a full circle divided by the three places of the fan, not by the two missiles
    // launched. From -90 degrees, one step of 120 gives 30.
    EXPECT_DOUBLE_EQ(b.s.aliveProjectiles[1]->Angle, 2 * std::numbers::pi / 3 - std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(b.s.aliveProjectiles[0]->Damage, 30);
    // Spawned shots wait in aliveProjectiles, which the board's destructor does not return, and
    // the next call must start from an empty list for its count to hold.
    for (Projectile* p : b.s.aliveProjectiles) b.s.pools.returnProjectile(p);
    b.s.aliveProjectiles.clear();
    t->XPLevel = 4;
    for (int i = 0; i < 5; ++i) b.enemy(530 + 5 * i, 500, 1000, true);
    spawnClusterMissiles(b.s, &parent, {500, 500});
    EXPECT_EQ(b.s.aliveProjectiles.size(), 5u);
    for (Projectile* p : b.s.aliveProjectiles) b.s.pools.returnProjectile(p);
    b.s.aliveProjectiles.clear();
}

TEST(TowerBarrage, QueueFillsWhileIdleAndArc) {
    Board b;
    Tower* t = b.tower("pulse", 300, 500);
    t->SynergyBarrageMiniMissile = true;
    // 273 ticks are a little over 4.5 s, enough for three missiles at 90 ticks each. The three
    // extra ticks absorb the rounding of repeatedly adding 1/60.
    for (int i = 0; i < 3 * 90 + 3; ++i) b.s.updateBarrageMissiles(1.0 / 60);
    EXPECT_EQ(t->BarrageQueued, 3);
    // The missiles start two tower sizes above the tower's centre. Shifting the enemy up by the
    // same amount makes the flight exactly 100, whatever the size in the data.
    Enemy* e = b.enemy(300, 400 - 2 * data::GetTower("pulse")->Size);
    t->Target = {e, e->Generation};
    b.s.updateBarrageMissiles(1.0 / 60);
    EXPECT_EQ(t->BarrageQueued, 0);
    ASSERT_EQ(b.s.projectiles.size(), 3u);
    // 100 units away at world scale 1: 0.3 s and, for the outer two, +-30.
    EXPECT_DOUBLE_EQ(b.s.projectiles[0]->BarrageFlightDuration, 0.3);
    // The first missile flies straight and the next two bend to opposite sides.
    EXPECT_DOUBLE_EQ(b.s.projectiles[0]->BarrageArcOffset, 0);
    EXPECT_GT(b.s.projectiles[1]->BarrageArcOffset, 0);
    EXPECT_LT(b.s.projectiles[2]->BarrageArcOffset, 0);
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

// A pin of 2 s holds a boss for only 0.5 s. When the pinned enemy dies, the following update drops
// the pin and starts the full cooldown.
TEST(TowerSentinel, PinsBossBrieflyAndRests) {
    Board b;
    Tower* t = b.tower("sentinel", 500, 500);
    t->SentinelAiming = false;
    // Facing 0 points along positive x, where the enemy is placed, so it lies in the middle of the
    // arc.
    t->SentinelFacing = 0;
    t->SentinelPinDuration = 2;
    data::EnemyDef boss = b.ground;
    boss.IsBoss = true;
    Enemy* e = b.enemy(560, 500);
    setEnemyDef(*e, &boss);
    updateTowerSentinel(b.s, t, 1.0 / 60);
    EXPECT_EQ(t->SentinelPinTarget, e);
    EXPECT_TRUE(e->SentinelPinned);
    EXPECT_DOUBLE_EQ(t->SentinelPinTimer, 0.5);
    EXPECT_EQ(e->HP, e->MaxHP);  // the first tick deals nothing
    e->Dead = true;
    updateTowerSentinel(b.s, t, 1.0 / 60);
    EXPECT_EQ(t->SentinelPinTarget, nullptr);
    EXPECT_DOUBLE_EQ(t->SentinelCooldownTimer, t->SentinelPinCooldown);
}

TEST(TowerSentinel, ArcEdgeAndOtherPins) {
    Board b;
    Tower* t = b.tower("sentinel", 500, 500);
    double half = t->SentinelArcWidth / 2;
    // Lies on the edge of the arc, half the width away from facing 0. Cosine and sine round, so
    // the checks add 1e-12 to keep the enemy from falling just outside.
    Enemy* edge = b.enemy(500 + 60 * std::cos(half), 500 + 60 * std::sin(half));
    double r2 = t->RangeSq;
    EXPECT_TRUE(enemyInSentinelArc(b.s, t, edge, false, 0, half + 1e-12, r2));
    // Nothing about the position changes; being pinned already is enough to make the enemy
    // ineligible.
    edge->SentinelPinned = true;
    EXPECT_FALSE(enemyInSentinelArc(b.s, t, edge, false, 0, half + 1e-12, r2));
}

// In a showcase nobody aims the sentinel: without a pin it faces its target.
TEST(TowerSentinel, ShowcaseTurnsTowardsTargetWithoutPin) {
    struct Case {
        bool showcase, pinned;
        double want;
    };
    for (Case c : {Case{true, false, std::numbers::pi / 2}, {false, false, 0}, {true, true, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.showcase << " " << c.pinned);
        Board b;
        b.s.towerShowcaseActive = c.showcase;
        Tower* t = b.tower("sentinel", 500, 500);
        t->SentinelAiming = false;
        t->SentinelFacing = 0;
        t->SentinelCooldownTimer = 5;  // no new pin this tick
        // Directly along positive y from the tower, which is the angle pi / 2 expected when the
        // sentinel turns.
        Enemy* e = b.enemy(500, 560);
        if (c.pinned) {
            t->SentinelPinTarget = e;
            // A pin counts only while this generation equals the enemy's, so a pin set by hand
            // needs both fields and a timer that outlasts the tick.
            t->SentinelPinTargetGen = e->Generation;
            t->SentinelPinTimer = 10;
        }
        updateTowerSentinel(b.s, t, 1.0 / 60);
        EXPECT_NEAR(t->SentinelFacing, c.want, 1e-9);
        EXPECT_NEAR(t->Rotation, c.want, 1e-9);
    }
}

// Releasing first pushes the enemy from 560 to 600, then bursts where it ends up, hurting the
// neighbour there too. The visual at 600 confirms that order. A fire rate multiplier of 2 halves
// the cooldown.
TEST(TowerSentinel, ReleaseEffects) {
    Board b;
    Tower* t = b.tower("sentinel", 500, 500);
    t->ActiveMode = 43;
    t->SentinelKnockback = 40;
    t->SentinelShatterBurst = true;
    t->SkillFireRateMult = 2;
    Enemy* e = b.enemy(560, 500);
    Enemy* near = b.enemy(600, 500);
    releaseSentinelPin(b.s, t, e);
    EXPECT_DOUBLE_EQ(e->Pos.X, 600);
    EXPECT_LT(e->HP, e->MaxHP);
    EXPECT_LT(near->HP, near->MaxHP);
    EXPECT_DOUBLE_EQ(t->SentinelCooldownTimer, t->SentinelPinCooldown / 2);
    int impacts = 0;
    b.s.posted.drainVisuals([&](const combatVisual& v) {
        if (v.kind != combatVisualKind::impactEffect) return;
        ++impacts;
        EXPECT_DOUBLE_EQ(v.x, 600);
        EXPECT_DOUBLE_EQ(v.size, 60);
    });
    EXPECT_EQ(impacts, 1);  // the burst's shockwave at the released enemy
}

// In a roguelike run the pin, the overcharge beam and the ultimate take the
// run's damage modifier, and the run's after-damage effects see what they dealt.
TEST(TowerSentinel, RunModifiersOnEveryDamageForm) {
    // Doubles damage, passes first hits through unchanged and adds up what it is told was dealt,
    // so the test can compare that total with the health actually lost.
    struct doublingRun final : towerRunHooks {
        double after = 0;
        double DamageModifier(const Enemy*) override { return 2; }
        std::pair<bool, double> FirstHitEffects(Tower*, Enemy*, bool crit, double d) override { return {crit, d}; }
        void PostDamageEffects(Enemy*, double dealt) override { after += dealt; }
        bool PoisonOnSlow() override { return false; }
        double MirrorShot() override { return 0; }
        bool QuicksilverArrayEnabled() override { return false; }
    };
    enum form { pin, overcharge, ultimate };
    for (form f : {pin, overcharge, ultimate}) {
        // Indexed by the rogue flag: slot 0 is the loss without a run, slot 1 the loss with one.
        // Their ratio shows the modifier without knowing the base damage.
        double lost[2] = {};
        for (const bool rogue : {false, true}) {
            Board b;
            doublingRun run;
            if (rogue) b.s.gameMode = ModeRoguelike, b.s.towerSide.run = &run;
            Tower* t = b.tower("sentinel", 500, 500);
            t->SentinelAiming = false;
            t->SentinelFacing = 0;
            t->SentinelPinDuration = 10;
            Enemy* e = b.enemy(560, 500, 1e6);
            if (f == overcharge) t->SentinelOvercharge = true;
            if (f == ultimate) t->UltActive = true;
            // The first tick of a pin deals nothing, so this form needs one update more before
            // damage can be measured. The beam and the ultimate already deal damage in a single
            // update.
            if (f == pin) updateTowerSentinel(b.s, t, 1.0 / 60);  // the pin takes hold
            updateTowerSentinel(b.s, t, 1.0 / 60);
            lost[rogue] = e->MaxHP - e->HP;
            EXPECT_GT(lost[rogue], 0) << f;
            // Without a run attached the total stays 0; with one it must equal the health lost, so
            // the effects see the damage after the modifier.
            EXPECT_DOUBLE_EQ(run.after, rogue ? lost[rogue] : 0) << f;
            // run is destroyed before the board, so the world must not keep its address.
            b.s.towerSide.run = nullptr;
        }
        EXPECT_NEAR(lost[1], 2 * lost[0], 1e-9) << f;
    }
}

// The ultimate lets the pin go before it starts; a pin whose enemy died or was
// reused is released with no enemy, and a tower that is not ready does nothing.
TEST(TowerSentinel, UltimateReleasesPin) {
    struct Case {
        const char* name;
        bool ready, dead, reused;
        // wantFreed is about the enemy's own flag. It is lifted for the live pinned enemy alone; a
        // dead or reused one keeps it, although the tower gives up its pin in both cases.
        bool wantActive, wantFreed;
    };
    const Case cases[] = {
        {"live pin", true, false, false, true, true},
        {"pinned enemy died", true, true, false, true, false},
        {"pin slot reused", true, false, true, true, false},
        {"not ready", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        Tower* t = b.tower("sentinel", 500, 500);
        Enemy* e = b.enemy(560, 500);
        t->SentinelPinTarget = e;
        t->SentinelPinTargetGen = e->Generation;
        t->SentinelPinTimer = 10;
        e->SentinelPinned = true;
        e->SentinelPinnedBy = t;
        e->Dead = c.dead;
        // Imitates a slot handed out again: the pointer is unchanged, but the stored generation no
        // longer matches. Freeing by pointer alone would wrongly unpin a different enemy.
        if (c.reused) ++e->Generation;
        t->UltReady = c.ready;
        EXPECT_EQ(activateTowerUltimate(b.s, t), c.wantActive);
        EXPECT_EQ(t->UltActive, c.wantActive);
        // A ready tower loses its pin whether or not the enemy is still valid; a tower that is not
        // ready keeps it.
        EXPECT_EQ(t->SentinelPinTarget == nullptr, c.ready);
        EXPECT_EQ(!e->SentinelPinned, c.wantFreed);
        if (c.ready) { EXPECT_DOUBLE_EQ(t->SentinelCooldownTimer, t->SentinelPinCooldown); }
    }
    Board b;
    // A null tower is refused and not dereferenced.
    EXPECT_FALSE(activateTowerUltimate(b.s, nullptr));
}

// The number of drones follows the tower's state on every update, growing and shrinking; the
// second half measures what a strike deals.
TEST(TowerDrone, CountsStrikesAndUltimate) {
    Board b;
    prepareTowerDronePool(b.s, 64);
    Tower* t = b.tower("drone", 500, 500);
    int64_t base = data::GetTower("drone")->DroneCount;
    t->DroneCountBonus = 1;
    updateTowerDrone(b.s, t, 1.0 / 60);
    EXPECT_EQ(t->Drones.size(), base + 1);
    t->UltActive = true;
    updateTowerDrone(b.s, t, 1.0 / 60);
    // The ultimate adds eight to the bonus of one, hence base + 9, with sixteen as the ceiling.
    EXPECT_EQ(t->Drones.size(), std::min<int64_t>(16, base + 9));
    t->UltActive = false;
    updateTowerDrone(b.s, t, 1.0 / 60);
    EXPECT_EQ(t->Drones.size(), base + 1);
    // Returned and cleared together. The board's destructor returns whatever is still listed, so
    // leaving the entries would hand the same drones back twice.
    for (int i = 0; i < t->Drones.size(); ++i) b.s.pools.returnTowerDrone(t->Drones[i]);
    t->Drones.clear();

    Enemy* e = b.enemy(520, 500);
    // Armor exceeds the damage of 5, so the strike falls to the minimum of 1. The vulnerability of
    // 1.5 is applied after that minimum, which is why the second strike deals 1.5.
    e->Armor = 10;
    t->Damage = 5;
    Drone d;
    droneDealDamage(b.s, t, &d, e);
    EXPECT_DOUBLE_EQ(e->MaxHP - e->HP, 1);
    e->VulnerabilityMult = 1.5;
    double hp = e->HP;
    droneDealDamage(b.s, t, &d, e);
    EXPECT_DOUBLE_EQ(hp - e->HP, 1.5);
}

// A roguelike strike takes the run's modifier and after-damage effects; a
// kill pays the bounty and, with the perpetual engine formed, mends a life.
TEST(TowerDrone, StrikeRunModifiersAndKillRewards) {
    // The same kind of recorder as in the sentinel test: damage counts double and the dealt amount
    // is summed.
    struct doublingRun final : towerRunHooks {
        double after = 0;
        double DamageModifier(const Enemy*) override { return 2; }
        std::pair<bool, double> FirstHitEffects(Tower*, Enemy*, bool crit, double d) override { return {crit, d}; }
        void PostDamageEffects(Enemy*, double dealt) override { after += dealt; }
        bool PoisonOnSlow() override { return false; }
        double MirrorShot() override { return 0; }
        bool QuicksilverArrayEnabled() override { return false; }
    };
    {
        Board b;
        doublingRun run;
        b.s.gameMode = ModeRoguelike, b.s.towerSide.run = &run;
        Tower* t = b.tower("drone", 500, 500);
        // The other multipliers are set to 1, so the strike is 5 x 2 = 10 and nothing else.
        t->Damage = 5, t->ARIABoostDamage = 1, t->DrainMult = 1;
        Enemy* e = b.enemy(520, 500);
        Drone d;
        droneDealDamage(b.s, t, &d, e);
        EXPECT_DOUBLE_EQ(e->MaxHP - e->HP, 10);
        EXPECT_DOUBLE_EQ(run.after, 10);
        b.s.towerSide.run = nullptr;
    }
    Board b;
    Tower* t = b.tower("drone", 500, 500);
    t->MutBounty = true;
    b.s.towerSide.synergy.complex.PerpetualActive = true;
    // One life below the start leaves room for exactly one to be mended.
    b.s.startingLives = 20, b.s.lives = 19, b.s.currency = 0;
    // With 1 health the single strike is sure to kill, which is what the rewards depend on.
    Enemy* e = b.enemy(520, 500, 1);
    Drone d;
    droneDealDamage(b.s, t, &d, e);
    EXPECT_TRUE(e->Dead);
    EXPECT_EQ(b.s.currency, 1);
    EXPECT_EQ(b.s.waveIncome.currentWaveIncome, 1);
    EXPECT_EQ(b.s.lives, 20);
}

// In two-seat play a drone's bounty goes to its owner's purse: the scene's
// currency when the owner is the seat it mirrors, the other seat's otherwise.
TEST(TowerDrone, BountyPaysTheOwnerSeat) {
    // scene and seat1 are the amounts expected in the scene's currency and in seat 1's purse. In
    // the campaign row the owner is still 1, yet the scene is paid, since there are no purses in
    // that mode.
    struct {
        GameMode mode;
        int64_t owner, active;
        int64_t scene, seat1;
    } cases[] = {{ModeCoop, 1, 0, 0, 1}, {ModeCoop, 0, 0, 1, 0}, {ModeVersus, 1, 0, 0, 1}, {ModeCampaign, 1, 0, 1, 0}};
    for (const auto& c : cases) {
        Board b;
        b.s.gameMode = c.mode;
        int64_t purses[2] = {0, 0};
        const int64_t active = c.active;
        if (c.mode != ModeCampaign) b.s.towerSide.sale.seatCurrency = {&purses[0], &purses[1]};
        b.s.towerSide.sale.activeSeat = &active;
        Tower* t = b.tower("drone", 500, 500);
        t->MutBounty = true;
        t->OwnerID = c.owner;
        b.s.currency = 0;
        Enemy* e = b.enemy(520, 500, 1);
        Drone d;
        droneDealDamage(b.s, t, &d, e);
        EXPECT_EQ(b.s.currency, c.scene) << c.mode << " " << c.owner;
        EXPECT_EQ(purses[1], c.seat1) << c.mode << " " << c.owner;
        // The wave's income grows by the bounty whichever account received it.
        EXPECT_EQ(b.s.waveIncome.currentWaveIncome, 1);
    }
}

// In co-op a siphon kill pays the owner seat its reward of half the drop, and
// a mark or a spotting leaves the seat's setup on the enemy.
TEST(TowerDrone, CoopSiphonRewardAndMarkSetups) {
    // Records each mark it is given and triples rewards, a factor that makes it visible whether
    // the payment went through this interface.
    struct seatLinks final : towerCoopLinks {
        struct setup {
            int64_t seat;
            uint32_t tower;
            double potency, seconds;
        };
        std::vector<setup> marks;
        void ApplyLinks(World&) override {}
        bool InsideBuildZone(uint8_t, double, double) const override { return true; }
        void MarkSetup(Enemy&, int64_t seat, uint32_t tower, double potency, double seconds) override {
            marks.push_back({seat, tower, potency, seconds});
        }
        int64_t SeatCurrencyReward(int64_t, int64_t base) const override { return 3 * base; }
    };
    Board b;
    seatLinks links;
    b.s.gameMode = ModeCoop;
    b.s.towerSide.coopLinks = &links;
    int64_t purses[2] = {0, 0};
    const int64_t active = 0;
    b.s.towerSide.sale.seatCurrency = {&purses[0], &purses[1]};
    b.s.towerSide.sale.activeSeat = &active;
    // An odd drop shows where the halving rounds: 11 / 2 is 5 in whole numbers and tripled gives
    // 15, while halving after tripling would give 16.
    b.ground.CurrencyDrop = 11;
    Tower* t = b.tower("drone", 500, 500);
    // Replaces the id given by tower(), so that the recorded mark can be traced to this tower and
    // to seat 1.
    t->ID = 7, t->OwnerID = 1;
    t->DroneSiphonMode = true;
    t->DroneMarkDmgMult = 1.25, t->DroneMarkDuration = 4;
    t->SynergyDroneSpotted = 1.5;
    b.s.currency = 0;
    Enemy* e = b.enemy(520, 500, 1);
    Drone d;
    droneDealDamage(b.s, t, &d, e);
    EXPECT_TRUE(e->Dead);
    EXPECT_EQ(purses[1], 15);  // 3 x (11 / 2)
    EXPECT_EQ(b.s.currency, 0);
    EXPECT_EQ(b.s.waveIncome.currentWaveIncome, 15);
    // One strike leaves two setups in order, the mark and then the spotting. Potency is the part
    // of the multiplier above 1: 1.25 gives 0.25 and 1.5 gives 0.5.
    ASSERT_EQ(links.marks.size(), 2u);
    EXPECT_EQ(links.marks[0].seat, 1);
    EXPECT_EQ(links.marks[0].tower, 7u);
    EXPECT_DOUBLE_EQ(links.marks[0].potency, 0.25);
    EXPECT_DOUBLE_EQ(links.marks[0].seconds, 4);
    EXPECT_DOUBLE_EQ(links.marks[1].potency, 0.5);
    EXPECT_DOUBLE_EQ(links.marks[1].seconds, 3);
    b.s.towerSide.coopLinks = nullptr;
    b.s.towerSide.sale = {};
}

// In either arena of a live versus match a siphon kill pays only for an enemy
// that earns a competitive bounty, and the seat earns half the drop times its stars.
TEST(TowerDrone, VersusSiphonPaysBountiesByTheSeatsStars) {
    // child marks the opponent's arena and live a running match. The last row has neither, and
    // there the kill pays although the enemy belongs to no wave.
    struct {
        const char* name;
        bool child, live;
        int64_t wave;
        bool suppressed;
        int64_t seat1;
    } cases[] = {
        {"root arena of a live match, wave enemy", false, true, 3, false, 10},
        {"root arena of a live match, no wave", false, true, 0, false, 0},
        {"root arena of a live match, suppressed", false, true, 3, true, 0},
        {"opponent's arena, no wave", true, false, 0, false, 0},
        {"seated versus without a production", false, false, 0, false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        b.s.gameMode = ModeVersus;
        b.s.versusArenaChild = c.child, b.s.versusProductionLive = c.live;
        int64_t purses[2] = {0, 0};
        const int64_t active = 0;
        data::TowerStarMods stars[2];
        // Only seat 1 gets a multiplier here, so a payment of 10 and not 5 shows that the owner's
        // stars were used and not the active seat's.
        stars[1].CurrencyMult = 2;
        b.s.towerSide.sale.seatCurrency = {&purses[0], &purses[1]};
        b.s.towerSide.sale.seatStars = {&stars[0], &stars[1]};
        b.s.towerSide.sale.activeSeat = &active;
        b.ground.CurrencyDrop = 11;
        Tower* t = b.tower("drone", 500, 500);
        t->OwnerID = 1;
        t->DroneSiphonMode = true;
        Enemy* e = b.enemy(520, 500, 1);
        e->SourceWaveNum = c.wave, e->SuppressCompetitiveRewards = c.suppressed;
        Drone d;
        droneDealDamage(b.s, t, &d, e);
        EXPECT_TRUE(e->Dead);
        EXPECT_EQ(purses[1], c.seat1);  // 2 x (11 / 2) when paid
        b.s.towerSide.sale = {};
    }
}

// The first enemy is nearer and has the higher PathIndex, so it is chosen at first. Turning the
// other into a shade outweighs both.
TEST(TowerDrone, DronesSpreadAndPreferShades) {
    Board b;
    prepareTowerDronePool(b.s, 64);
    Tower* t = b.tower("drone", 500, 500);
    Enemy* a = b.enemy(540, 500);
    a->PathIndex = 5;
    Enemy* c = b.enemy(560, 500);
    c->PathIndex = 1;
    EXPECT_EQ(findDroneTarget(b.s, t, b.s.enemies.size()), a);
    data::EnemyDef shade = b.ground;
    shade.ID = "shade";
    // Swaps the definition on an enemy already in play; its position and PathIndex stay, so only
    // the kind changes between the two searches.
    setEnemyDef(*c, &shade);
    EXPECT_EQ(findDroneTarget(b.s, t, b.s.enemies.size()), c);
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

// Piercing and chaining shots, splits, clusters and tempo pulses in play
// take only prepared storage.
TEST(TowerAllocations, SpecialShotsAllocateNothing) {
    EncounterCapacityPlan plan;
    plan.Projectiles = 4000;
    plan.HitMaps = 1024;
    Board b;
    // Fills the pools before play, so shots and hit sets taken during the ticks need no new
    // memory. The reserves below do the same for the search buffers.
    b.s.pools.prewarm(plan);
    b.s.clusterTargetBuffer.reserve(8);
    b.s.towerGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
    b.s.towerGrid->PrepareCapacity(512);
    b.s.towerQueryResults.reserve(512);
    for (int i = 0; i < 10; ++i) {
        Tower* t = b.tower("rapid", 300 + 40 * i, 450);
        t->Pierce = 2;
        t->ChainCount = 2;
        t->CorruptionEffect = corruptionEffect::splitFire;  // split fire
        t->CorruptionTimer = 1;
    }
    Tower* tesla = b.tower("tesla", 500, 560);
    (void)tesla;
    Tower* beam = b.tower("beam", 700, 560);
    beam->XPLevel = 4;
    Tower* tempo = b.tower("tempo", 600, 600);
    std::vector<Tower*> window(512);
    tempo->PulsedTowers.bind(window.data(), 512);
    // Five rows of enemies with health far beyond any damage here. None dies, so the load stays
    // even through both halves of the test.
    for (int i = 0; i < 200; ++i) b.enemy(280 + 3 * i, 500 + 10 * (i % 5), 1e12);
    // One frame of play: the enemy grid is refreshed before towers and shots search it, and posted
    // visuals are dropped at the end so that their queue does not grow from tick to tick.
    auto tick = [&] {
        b.regrid();
        ++b.s.replayTick;
        b.s.updateTowers(1.0 / 60);
        b.s.updateProjectiles(1.0 / 60);
        b.s.updatePoisonClouds(1.0 / 60);
        dropCombatVisuals(b.s);
    };
    // Two seconds of play let buffers that grow on first use reach their working size before
    // counting begins.
    for (int k = 0; k < 120; ++k) tick();
    // Created after the warm-up, so the setup and the first 120 ticks are not counted.
    testing::AllocationCounter allocs;
    for (int k = 0; k < 120; ++k) tick();
    EXPECT_EQ(allocs.Count(), 0u);
    // Zero allocations would also result from towers that never fire, so this asks for proof that
    // damage was dealt.
    EXPECT_GT(tesla->TotalDamage + b.s.enemies[0]->MaxHP - b.s.enemies[0]->HP, 0);
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

// Music values set by the test. The middle and treble bands stay at 0, so only a bass tower can
// gain from its band.
struct fixedMusic final : towerMusicView {
    double window = 0, bass = 0;
    bool beat = false;
    double BeatBonusWindow() override { return window; }
    double BassEnergy() override { return bass; }
    double MidEnergy() override { return 0; }
    double TrebleEnergy() override { return 0; }
    bool BeatDetected() override { return beat; }
};

TEST(TowerMusic, BeatWindowBandsAndNetworkPlay) {
    Board b;
    Tower* t = b.tower("pulse", 500, 500);
    EXPECT_EQ(getMusicDamageMult(b.s, t), 1);  // no analysis
    fixedMusic m;
    b.s.towerSide.music = &m;
    m.window = 1;
    m.bass = 0.5;
    // The tower's band comes from the data. For a bass tower it adds 1 + 0.08 x 0.5 = 1.04, for
    // 1.12 x 1.04 = 1.1648 in all; otherwise the beat window's 1.12 stands alone.
    double band = data::GetTower("pulse")->FrequencyBand == data::FrequencyBand::Bass ? 1 + 0.08 * 0.5 : 1;
    EXPECT_DOUBLE_EQ(getMusicDamageMult(b.s, t), 1.12 * band);
    // Asking for the multiplier is not a pure query: inside the beat window it also starts the
    // tower's flash.
    EXPECT_DOUBLE_EQ(t->BeatFlashTimer, 0.15);
    // The music stays attached, so the multiplier of 1 comes from network play alone.
    b.s.networked = true;
    EXPECT_EQ(getMusicDamageMult(b.s, t), 1);
    b.s.networked = false;
    b.s.towerSide.music = nullptr;
}

TEST(TowerTempo, BeatsAndAllegro) {
    Board b;
    fixedMusic m;
    b.s.towerSide.music = &m;
    b.s.towerGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
    Tower* t = b.tower("tempo", 500, 500);
    std::vector<Tower*> window(512);
    t->PulsedTowers.bind(window.data(), 512);
    t->PulseBeats = 4;
    t->AllegroMode = true;
    int pulses = 0;
    for (int beat = 0; beat < 6; ++beat) {
        m.beat = true;
        // Zeroed before each update, so a positive value afterwards means that this very beat made
        // a pulse. Six beats at half of the four PulseBeats give three.
        t->PulseVisualTimer = 0;
        updateTowerTempo(b.s, t, 1.0 / 60);
        if (t->PulseVisualTimer > 0) ++pulses;
    }
    EXPECT_EQ(pulses, 3);  // every 2 beats in allegro
    b.s.towerSide.music = nullptr;
}

// The angle is cut towards zero, not rounded: 45.9 becomes 45 and -90.4 becomes -90, where
// rounding down would give -91. The value is read back as a signed 16-bit number.
TEST(TowerEvents, AngleOnTheWire) {
    EXPECT_EQ(int16_t(angleDegreesWire(-90.4 * std::numbers::pi / 180)), -90);
    EXPECT_EQ(int16_t(angleDegreesWire(45.9 * std::numbers::pi / 180)), 45);
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

// The prism field's poison acceleration: in a roguelike run the run's damage
// modifier scales it and the run's after-damage effects see it. The modifier
// is asked even for an invulnerable enemy (it may draw), which then takes nothing.
TEST(TowerSupport, PrismPoisonAccelerationTakesTheRunsModifiers) {
    // Besides doubling the damage it counts how often it is asked. A modifier that draws random
    // numbers would shift the sequence if it were asked a different number of times.
    struct doublingRun final : towerRunHooks {
        double after = 0;
        int asked = 0;
        double DamageModifier(const Enemy*) override { return ++asked, 2; }
        std::pair<bool, double> FirstHitEffects(Tower*, Enemy*, bool crit, double d) override { return {crit, d}; }
        void PostDamageEffects(Enemy*, double dealt) override { after += dealt; }
        bool PoisonOnSlow() override { return false; }
        double MirrorShot() override { return 0; }
        bool QuicksilverArrayEnabled() override { return false; }
    };
    // Poison of 10 at a tick multiplier of 2 over 0.5 s takes 10 health, and 20 with the run's
    // factor. The two invulnerable rows lose nothing but differ in how often the modifier is
    // asked.
    struct {
        bool rogue, invulnerable;
        double hp, after;
        int asked;
    } cases[] = {{false, false, 990, 0, 0}, {true, false, 980, 20, 1}, {true, true, 1000, 0, 1}, {false, true, 1000, 0, 0}};
    for (const auto& c : cases) {
        Board b;
        doublingRun run;
        if (c.rogue) b.s.gameMode = ModeRoguelike, b.s.towerSide.run = &run;
        Tower* prism = b.tower("prism", 300, 500);
        prism->SynergyPrismPoisonTickMult = 2;
        Enemy* e = b.enemy(340, 500);
        e->PoisonDamage = 10, e->PoisonTimer = 3;
        e->Invulnerable = c.invulnerable;
        updateTowerPrism(b.s, prism, 0.5);
        EXPECT_DOUBLE_EQ(e->HP, c.hp) << c.rogue << c.invulnerable;
        EXPECT_DOUBLE_EQ(run.after, c.after) << c.rogue << c.invulnerable;
        EXPECT_EQ(run.asked, c.asked) << c.rogue << c.invulnerable;
        b.s.towerSide.run = nullptr;
    }
}

// An idle tower arms the overwatch shot by its own seat's perks in co-op and
// versus, by the encounter's otherwise.
TEST(TowerFiring, OverwatchFollowsTheOwnerSeatsPerks) {
    struct {
        GameMode mode;
        int64_t owner;
        bool armed;
    } cases[] = {{ModeCoop, 1, true}, {ModeCoop, 0, false}, {ModeVersus, 1, true}, {ModeCampaign, 1, false}};
    for (const auto& c : cases) {
        Board b;
        b.s.gameMode = c.mode;
        data::MasteryPerkMods seat0, seat1;
        seat1.OverwatchActive = true, seat1.OverwatchDmgMult = 2.5;
        // The encounter's own perks have no overwatch. The campaign row therefore stays unarmed
        // although its owner is seat 1.
        b.s.match.masteryPerks = seat0;
        if (c.mode != ModeCampaign) b.s.towerSide.sale.seatPerks = {&seat0, &seat1};
        Tower* t = b.tower("rapid", 300, 500);
        t->OwnerID = c.owner;
        // One long step without enemies on the board, so the tower is idle for the whole three
        // seconds.
        b.s.updateTowers(3.0);  // the tower phase, as play runs it
        EXPECT_EQ(t->OverwatchNextShot, c.armed) << c.mode << " " << c.owner;
        if (c.armed) {
            EXPECT_DOUBLE_EQ(t->OverwatchDmgMult, 2.5);
        }
    }
}

// The staccato hero's shot and flash leave from its barrel tip, 27 along the
// aim, with the sniper's flash.
TEST(TowerFiring, StaccatoShotsLeaveFromTheBarrelTip) {
    Board b;
    b.s.towerSide.effectsShown = true;
    Tower* t = b.tower("hero_staccato", 300, 500);
    t->IsHero = true;
    // Straight along positive y, so the barrel tip 27 along the aim is at 500 + 27 = 527 with x
    // unchanged.
    Enemy* e = b.enemy(300, 600);
    t->Target = {e, e->Generation};
    ASSERT_EQ(fireProjectileTrigger(b.s, t, false), 1);
    EXPECT_NEAR(b.s.projectiles[0]->Pos.X, 300, 1e-9);
    EXPECT_NEAR(b.s.projectiles[0]->Pos.Y, 527, 1e-9);
    int flashes = 0;
    b.s.posted.drainVisuals([&](const combatVisual& v) {
        if (v.kind != combatVisualKind::muzzleFlash) return;
        ++flashes;
        EXPECT_EQ(v.flash, muzzleFlash::sniper);
        EXPECT_NEAR(v.x, 300, 1e-9);
        EXPECT_NEAR(v.y, 527, 1e-9);
    });
    EXPECT_EQ(flashes, 1);
}

// With the hunter-killer upgrade a sniper's shot at a drone-spotted enemy is a
// certain crit; at an unspotted one it keeps its own chance.
TEST(TowerFiring, HunterKillerUpgradeCritsSpottedTargets) {
    Board b;
    Tower* t = b.tower("sniper", 300, 500);
    t->SynergyPlusHunterKillerCrit = true;
    t->CritChance = 0.1, t->SynergyCritBonus = 0;
    Enemy* e = b.enemy(500, 500);
    t->Target = {e, e->Generation};
    fireProjectileTrigger(b.s, t, false);
    // The enemy becomes spotted between two shots at the same target. Each shot stores its crit
    // chance when fired, so both can be compared after the fact.
    e->DroneSpotted = true;
    fireProjectileTrigger(b.s, t, false);
    ASSERT_EQ(b.s.projectiles.size(), 2u);
    EXPECT_DOUBLE_EQ(b.s.projectiles[0]->CritChance, 0.1);
    EXPECT_DOUBLE_EQ(b.s.projectiles[1]->CritChance, 1);
}

// A drone's spotting adds its share of the next sniper hit and is spent by
// it; other towers' shots leave it standing, and a share of 1 adds nothing.
TEST(TowerProjectiles, SniperHitSpendsDroneSpotting) {
    // wantFactor is the damage taken relative to the shot's own. The second row shows that a share
    // of 1 also leaves the spotting in place for a later hit.
    struct {
        const char* name;
        const char* tower;
        bool spotted;
        double mult, wantFactor;
        bool wantSpent;
    } cases[] = {
        {"spotted sniper hit", "sniper", true, 1.5, 1.5, true},
        {"spotted at share 1", "sniper", true, 1.0, 1.0, false},
        {"not spotted", "sniper", false, 1.5, 1.0, false},
        {"rapid shot", "rapid", true, 1.5, 1.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        Tower* t = b.tower(c.tower, 300, 500);
        t->CritChance = 0, t->SynergyCritBonus = 0;
        Enemy* e = b.enemy(450, 500, 100000);
        e->DroneSpotted = c.spotted, e->DroneSpottedMult = c.mult;
        t->Target = {e, e->Generation};
        fireProjectileTrigger(b.s, t, false);
        ASSERT_EQ(b.s.projectiles.size(), 1u);
        // Read at launch, before the target's state can play a part; the extra share is added on
        // impact.
        const double shot = b.s.projectiles[0]->Damage;
        for (int i = 0; i < 240 && e->HP == e->MaxHP; ++i) {
            b.regrid();
            b.s.updateProjectiles(1.0 / 60);
        }
        EXPECT_NEAR(e->MaxHP - e->HP, c.wantFactor * shot, 1e-9);
        // The flag is also down when it was never set, hence the second condition.
        EXPECT_EQ(!e->DroneSpotted, c.wantSpent || !c.spotted);
    }
}

// Leaves damage untouched and offers only the two relic effects, each switched on separately by
// the test.
struct fixedRun final : towerRunHooks {
    double mirror = 0;
    bool quick = false;
    double DamageModifier(const Enemy*) override { return 1; }
    std::pair<bool, double> FirstHitEffects(Tower*, Enemy*, bool crit, double d) override { return {crit, d}; }
    void PostDamageEffects(Enemy*, double) override {}
    bool PoisonOnSlow() override { return false; }
    double MirrorShot() override { return mirror; }
    bool QuicksilverArrayEnabled() override { return quick; }
};

TEST(TowerFiring, QuicksilverAndMirrorRelics) {
    Board b;
    fixedRun run;
    b.s.towerSide.run = &run;
    b.s.gameMode = ModeRoguelike;
    Tower* t = b.tower("pulse", 300, 500);
    Enemy* e = b.enemy(400, 500);
    t->Target = {e, e->Generation};
    run.quick = true;
    EXPECT_EQ(fireProjectileTrigger(b.s, t, false), 2);
    ASSERT_EQ(b.s.projectiles.size(), 2u);
    EXPECT_DOUBLE_EQ(b.s.projectiles[0]->Angle, b.s.projectiles[1]->Angle);
    // The extra shot follows the same line at 0.6 of the damage.
    EXPECT_DOUBLE_EQ(b.s.projectiles[1]->Damage, 0.6 * b.s.projectiles[0]->Damage);
    run.quick = false;
    run.mirror = 1;
    EXPECT_EQ(fireProjectileTrigger(b.s, t, false), 2);
    // The first two shots are still in the list, so the new pair sits at 2 and 3. The mirrored one
    // deals half and leaves at another angle.
    ASSERT_EQ(b.s.projectiles.size(), 4u);
    EXPECT_DOUBLE_EQ(b.s.projectiles[3]->Damage, 0.5 * b.s.projectiles[2]->Damage);
    EXPECT_NE(b.s.projectiles[3]->Angle, b.s.projectiles[2]->Angle);
    // Eight shots plus the extra one make nine, and the whole volley is refused instead of being
    // cut short.
    t->BurstCount = 8;
    run.mirror = 0;
    run.quick = true;
    b.s.simRNG.Seed(9);
    // A fresh generator with the same seed gives the first number. Finding it still unused in the
    // world shows that the refusal cost no draw.
    int64_t before = Rand(9).Int63();
    EXPECT_EQ(fireProjectileTrigger(b.s, t, false), 0);  // nine: refused before any draw
    EXPECT_EQ(b.s.simRNG.Int63(), before);
    b.s.towerSide.run = nullptr;
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

// On a guest the visual update creates the drones itself and places them on a circle of radius 22
// around the tower, with no target assigned.
TEST(TowerDrone, GuestCirclesWithoutTarget) {
    Board b;
    prepareTowerDronePool(b.s, 64);
    Tower* t = b.tower("drone", 500, 500);
    updateClientTowerDroneVisuals(b.s, t, 1.0 / 60);
    ASSERT_GT(t->Drones.size(), 0);
    for (int i = 0; i < t->Drones.size(); ++i) {
        const Drone* d = t->Drones[i];
        EXPECT_EQ(d->Target.E, nullptr);
        EXPECT_NEAR(std::hypot(d->Pos.X - 500, d->Pos.Y - 500), 22, 1e-9);
    }
    for (int i = 0; i < t->Drones.size(); ++i) b.s.pools.returnTowerDrone(t->Drones[i]);
    t->Drones.clear();
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

// Upgrade factors are whole powers: repeated multiplication reproduces on every
// runtime, where the library power function (1.3 cubed) is one unit apart.
TEST(TowerStats, SentinelSharesAndClearingCorruption) {
    data::Init();
    Tower t;
    initializeTowerWithMods(&t, data::GetTower("sentinel"), data::NeutralModifier(), 0, 0, 1);
    // The bonus must be added to the base width on each recalculation, not to the last result:
    // 0.52 + 0.2 = 0.72 both times, where piling up would reach 0.92. Setting it to 0 brings back
    // 0.52.
    t.SynergySentinelArcAdd = 0.2;
    recalculateStats(t, 1);
    double arc = t.SentinelArcWidth;
    recalculateStats(t, 1);
    EXPECT_DOUBLE_EQ(t.SentinelArcWidth, arc);
    EXPECT_DOUBLE_EQ(arc, 0.52 + 0.2);
    t.SynergySentinelArcAdd = 0;
    recalculateStats(t, 1);
    EXPECT_DOUBLE_EQ(t.SentinelArcWidth, 0.52);

    Tower p;
    initializeTowerWithMods(&p, data::GetTower("pulse"), data::NeutralModifier(), 0, 0, 1);
    p.Level = 1;
    p.CorruptionEffect = corruptionEffect::amnesia;
    // Amnesia lowers the level and keeps the true one here. Clearing the corruption restores level
    // 2, and upgrades, blocked until then, are open again.
    p.CorruptAmnesiaLevel = 2;
    EXPECT_FALSE(CanUpgrade(p));
    ClearCorruption(p, 1);
    EXPECT_EQ(p.Level, 2);
    EXPECT_FALSE(IsCorrupted(p));
    EXPECT_TRUE(CanUpgrade(p));
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

// No chain below experience level 3, three targets at 3 and five at 4. Extra targets from the
// synergy count at level 3, but five stays the ceiling, so 4 with three extra still gives 5.
TEST(TowerBeam, ChainByExperienceLevel) {
    struct Case {
        int64_t level, extra, want;
    } cases[] = {{2, 0, 0}, {3, 0, 3}, {3, 1, 4}, {4, 0, 5}, {4, 3, 5}};
    for (const Case& c : cases) {
        Board b;
        Tower* t = b.tower("beam", 300, 500);
        t->CritChance = 0;
        t->XPLevel = c.level;
        t->SynergyBeamExtraChain = c.extra;
        // One enemy takes the beam itself and six remain, more than the ceiling of five.
        for (int i = 0; i < 7; ++i) b.enemy(340 + 40 * i, 500, 1e9);
        updateTowerBeam(b.s, t, 1.0 / 60);
        EXPECT_EQ(t->ChainTargetCount, c.want) << c.level << " " << c.extra;
    }
}

// The zone hurts and disrupts each of the three enemies without choosing a target, and collects
// its damage for one periodic report.
TEST(TowerDisruptor, NullZoneReportsOnFirstEnemy) {
    Board b;
    Tower* t = b.tower("disruptor", 500, 500);
    t->ActiveMode = 35;
    std::vector<Enemy*> in;
    for (int i = 0; i < 3; ++i) in.push_back(b.enemy(520 + 10 * i, 500, 1e9));
    for (int k = 0; k < 10; ++k) updateTowerDisruptor(b.s, t, 1.0 / 60);
    for (Enemy* e : in) {
        EXPECT_LT(e->HP, e->MaxHP);
        EXPECT_TRUE(e->ShieldDisrupted);
    }
    EXPECT_EQ(t->Target.E, nullptr);
    EXPECT_NEAR(t->DamageTimer, 10.0 / 60, 1e-12);  // below the 0.25 s period: nothing reported yet
    EXPECT_GT(t->DamageAccum, 0);
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

// The counterpart of the earlier synergy stub: no upgraded synergy, but pulses are passed on by
// nexus towers.
struct relaySynergies final : towerSynergyView {
    bool SynergyPlusActive(std::string_view) override { return false; }
    bool TempoPulsePropagatesNexus() override { return true; }
    void OnPerpetualTempoPulse(int64_t) override {}
};

TEST(TowerTempo, NexusRelayPulsesOnce) {
    Board b;
    relaySynergies syn;
    b.s.towerSide.synergies = &syn;
    b.s.towerSide.pulsedSet.reserve(64);
    b.s.towerGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
    b.s.towerQueryResults.reserve(64);
    Tower* tempo = b.tower("tempo", 500, 500);
    std::vector<Tower*> window(512);
    tempo->PulsedTowers.bind(window.data(), 512);
    tempo->PulseCooldownReduc = 0.5;
    tempo->PulseUltCharge = 0;
    double r = tempo->Range;
    Tower* n1 = b.tower("nexus", 500 + r - 10, 500);
    // The second nexus also reaches the far tower. Without the record of towers already pulsed,
    // the cooldown would be halved twice, from 2 to 0.5.
    Tower* n2 = b.tower("nexus", 500 + r - 10, 520);
    Tower* far = b.tower("pulse", 500 + r + 40, 510);  // beyond the tempo, within both nexus towers
    ASSERT_LT(40.0, n1->Range);
    far->CoolDown = 2;
    emitTempoPulse(b.s, tempo);
    EXPECT_DOUBLE_EQ(far->CoolDown, 1);  // the full reduction, once
    // The record is emptied after each pulse; entries left behind would make the next one skip
    // those towers.
    EXPECT_TRUE(b.s.towerSide.pulsedSet.empty());
    (void)n2;
    b.s.towerSide.synergies = nullptr;
}

// Every nexus within the tempo's range relays, however many stand there.
TEST(TowerTempo, NexusRelayReachesPastManyNexusTowers) {
    Board b;
    relaySynergies syn;
    b.s.towerSide.synergies = &syn;
    b.s.towerSide.pulsedSet.reserve(128);
    b.s.towerGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
    b.s.towerQueryResults.reserve(128);
    Tower* tempo = b.tower("tempo", 700, 500);
    std::vector<Tower*> window(512);
    tempo->PulsedTowers.bind(window.data(), 512);
    tempo->PulseCooldownReduc = 0.5;
    tempo->PulseUltCharge = 0;
    const double r = tempo->Range;
    // Seventy nexus towers the grid reports before the one beside the far tower.
    for (int i = 0; i < 70; ++i) b.tower("nexus", 700 - r + 10, 500);
    // The only nexus that can reach the far tower, 50 away from it. A relay that gave up after
    // some number of nexus towers would leave the cooldown at 2.
    Tower* last = b.tower("nexus", 700 + r - 10, 500);
    Tower* far = b.tower("pulse", 700 + r + 40, 500);
    ASSERT_LT(40.0, last->Range);
    // The seventy stand at 700 - r + 10 and the far tower at 700 + r + 40, which is 2r + 30 apart.
    // The check makes sure none of them could do the relaying if the data's ranges change.
    ASSERT_GT(2 * r + 30, last->Range);  // out of reach of the seventy
    far->CoolDown = 2;
    emitTempoPulse(b.s, tempo);
    EXPECT_DOUBLE_EQ(far->CoolDown, 1);
    b.s.towerSide.synergies = nullptr;
}

}  // namespace
}  // namespace hw::gameplay
