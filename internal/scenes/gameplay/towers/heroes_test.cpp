#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

// A World without an enemy phase: enemies stand where they are put.
struct heroField {
    World s;
    std::deque<Tower> towerStore;
    std::vector<Enemy*> taken;
    frostStackMap frost;
    data::EnemyDef grunt = [] {
        data::EnemyDef d;
        d.ID = "test_grunt";
        d.Health = 1000;
        d.Speed = 60;
        d.Size = 10;
        return d;
    }();

    heroField() {
        data::Init();
        s.enemyGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
        s.enemyGrid->PrepareCapacity(1024);
        s.queryResults.reserve(1024);
        s.heroQueryBuf.reserve(1024);
        frost.reserve(64);
    }
    ~heroField() {
        for (Tower* t : s.towers) returnOvertureOrbitalBuffer(s, t);
        for (Enemy* e : taken) releaseEnemyToPool(s, e);
        s.enemies.clear();
        s.towers.clear();
    }
    Enemy* enemy(double x, double y, double hp = 1000) {
        Enemy* e = s.pools.getEnemy();
        taken.push_back(e);
        initializeEnemyWithModsMode(e, &grunt, 0, x, y, 1, data::NeutralModifier(), false);
        e->HP = e->MaxHP = hp;
        s.enemies.push_back(e);
        return e;
    }
    Tower* hero(std::string_view id, int64_t level, double x = 500, double y = 500) {
        Tower& t = towerStore.emplace_back();
        initializeTowerWithMods(&t, data::GetTower(id), data::NeutralModifier(), x, y, 1);
        t.ID = uint32_t(towerStore.size());
        t.IsHero = true;
        t.HeroLevel = level;
        if (id == "hero_adagio") t.HeroFrostStacks = &frost;
        s.towers.push_back(&t);
        s.heroTower = &t;
        return &t;
    }
    void regrid() {
        s.enemyGrid->Clear();
        for (Enemy* e : s.enemies) s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
    }
};

TEST(Heroes, LevelFromXP) {
    struct {
        int64_t xp, level;
    } cases[] = {{-5, 1}, {0, 1}, {99, 1}, {400, 2}, {899, 2}, {900, 3}, {39999, 19}, {40000, 20}, {1000000, 20}};
    for (auto c : cases) EXPECT_EQ(heroLevelFromXP(c.xp), c.level) << c.xp;

    // A hero placed at a higher level keeps it; one below its XP rises.
    struct : heroXPStore {
        int64_t GetHeroXP(std::string_view) override { return 0; }
        void AddHeroXP(std::string_view, int64_t) override {}
    } profile;
    heroField f;
    f.s.towerSide.heroXP = &profile;
    Tower* h = f.hero("hero_staccato", 7);
    h->HeroXPEarned = 400;
    f.s.updateHeroMechanics(h, 1.0 / 60);
    EXPECT_EQ(h->HeroLevel, 7);
    h->HeroLevel = 1;
    f.s.updateHeroMechanics(h, 1.0 / 60);
    EXPECT_EQ(h->HeroLevel, 2);
}

// The tick steps each hero by its own kind, and only by it: the overture's
// orbit turns, the staccato suppresses, the crescendo and the cacophony count
// to their next pulse, the adagio lets go of the frost of the dead.
TEST(Heroes, EachHeroTicksItsOwnStep) {
    struct row {
        const char* id;
        bool orbit, suppress, pulse, chaos, frostDropped;
    } cases[] = {
        {"hero_overture", true, false, false, false, false},  {"hero_staccato", false, true, false, false, false},
        {"hero_crescendo", false, false, true, false, false}, {"hero_cacophony", false, false, false, true, false},
        {"hero_adagio", false, false, false, false, true},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.id);
        heroField f;
        Tower* h = f.hero(c.id, 1);
        f.enemy(520, 500);
        Enemy* dead = f.enemy(540, 500);
        f.regrid();
        f.frost[dead] = 1;
        dead->Dead = true;
        f.s.updateHeroMechanics(h, 0.1);
        EXPECT_EQ(h->HeroOrbitAngle != 0, c.orbit);
        EXPECT_EQ(h->HeroSuppressedCount > 0, c.suppress);
        EXPECT_EQ(h->HeroPulseTimer > 0, c.pulse);
        EXPECT_EQ(h->HeroChaosTimer > 0, c.chaos);
        EXPECT_EQ(f.frost.find(dead) == nullptr, c.frostDropped);
    }
}

TEST(Heroes, AdagioFrostStacksFreeze) {
    struct {
        int64_t level, stacksBefore;
        bool froze;
        double stun, slow;
    } cases[] = {
        {1, 4, true, 2, 0},       // the fifth stack freezes for 2 s, no slow below level 5
        {1, 3, false, 0, 0},
        {5, 3, false, 0, 0.2},    // from level 5 each stack slows by 0.05
        {19, 3, false, 0, 0.2},
        {20, 3, true, 3, 0.2},    // at level 20 the fourth stack freezes, for 3 s
    };
    for (auto c : cases) {
        heroField f;
        Tower* h = f.hero("hero_adagio", c.level);
        Enemy* e = f.enemy(520, 500);
        f.frost[e] = int(c.stacksBefore);
        EXPECT_EQ(heroAdagioOnHit(h, e), c.froze) << c.level;
        EXPECT_DOUBLE_EQ(e->StunTimer, c.stun) << c.level;
        EXPECT_DOUBLE_EQ(e->SlowAmount, c.slow) << c.level;
        EXPECT_EQ(f.frost.find(e)->second, c.froze ? 0 : c.stacksBefore + 1) << c.level;
    }
    // Another hero has no frost.
    heroField f;
    Tower* other = f.hero("hero_staccato", 1);
    EXPECT_FALSE(heroAdagioOnHit(other, f.enemy(520, 500)));
}

TEST(Heroes, AdagioBurstOnDeath) {
    // Unfrozen with 2 stacks at level 3: 0.04 of max health, capped at 3 x damage,
    // one stack and a slow on the neighbours; nothing without a record or freeze.
    heroField f;
    Tower* h = f.hero("hero_adagio", 3);
    Enemy* dying = f.enemy(600, 500, 1000);
    Enemy* near = f.enemy(640, 500, 1000);
    Enemy* bare = f.enemy(900, 900, 1000);
    f.frost[dying] = 2;
    f.regrid();
    heroAdagioOnDeath(f.s, h, dying);
    EXPECT_DOUBLE_EQ(1000 - near->HP, std::min(3 * h->Damage, 40.0));
    EXPECT_EQ(f.frost.find(near)->second, 1);
    EXPECT_DOUBLE_EQ(near->SlowAmount, 0.3);
    EXPECT_DOUBLE_EQ(near->SlowTimer, 1.5);
    EXPECT_EQ(f.frost.find(dying), nullptr);

    double before = near->HP;
    heroAdagioOnDeath(f.s, h, bare);  // no record, not frozen: no burst
    EXPECT_EQ(near->HP, before);

    // A frozen enemy counts as a full set of stacks and freezes what it spreads to.
    bare->StunTimer = 1;
    Enemy* third = f.enemy(930, 900, 1000);
    f.regrid();
    heroAdagioOnDeath(f.s, h, bare);
    EXPECT_DOUBLE_EQ(third->StunTimer, 2);
    EXPECT_EQ(f.frost.find(third)->second, 0);
}

// The burst strikes every enemy the grid reports for the cells its circle
// covers, also one beyond its radius in such a cell, and none past them.
TEST(Heroes, AdagioBurstReachesTheCoveredCells) {
    heroField f;
    Tower* h = f.hero("hero_adagio", 3);
    Enemy* dying = f.enemy(600, 500, 1000);
    Enemy* beyond = f.enemy(690, 500, 1000);  // 90 away, in a cell the 80 query covers
    Enemy* past = f.enemy(710, 500, 1000);    // in the next column of cells
    f.frost[dying] = 2;
    f.regrid();
    heroAdagioOnDeath(f.s, h, dying);
    EXPECT_LT(beyond->HP, 1000);
    ASSERT_NE(f.frost.find(beyond), nullptr);
    EXPECT_EQ(f.frost.find(beyond)->second, 1);
    EXPECT_DOUBLE_EQ(past->HP, 1000);
    EXPECT_EQ(f.frost.find(past), nullptr);

    // With the frost map full, a neighbour without a record is still slowed
    // (the burst's own record, erased first, goes to the first of them).
    dying->Dead = true;
    Enemy* next = f.enemy(600, 500, 1000);
    Enemy* taker = f.enemy(610, 500, 1000);
    Enemy* late = f.enemy(620, 500, 1000);
    f.frost[next] = 2;
    for (int k = 0; f.frost.size() < f.frost.capacity(); ++k) f.frost[f.enemy(1500 + k, 100)] = 1;
    f.regrid();
    heroAdagioOnDeath(f.s, h, next);
    ASSERT_NE(f.frost.find(taker), nullptr);
    EXPECT_EQ(f.frost.find(late), nullptr);
    EXPECT_DOUBLE_EQ(late->SlowAmount, 0.3);
    EXPECT_DOUBLE_EQ(late->SlowTimer, 1.5);
}

TEST(Heroes, StaccatoSlow) {
    struct {
        int64_t level;
        double skill, mode, want;
    } cases[] = {{1, 1, 1, 0.15}, {5, 1, 1, 0.195}, {20, 1, 1, 0.234}, {20, 5, 5, 0.8}};
    for (auto c : cases) EXPECT_NEAR(staccatoSlow(c.level, c.skill, c.mode), c.want, 1e-12) << c.level;

    // Only enemies inside the reach are suppressed, and counted.
    heroField f;
    Tower* h = f.hero("hero_staccato", 1);
    Enemy* in = f.enemy(500 + h->Range - 1, 500);
    Enemy* out = f.enemy(500 + h->Range + 5, 500);
    f.regrid();
    updateHeroStaccato(f.s, h, 1.0 / 60);
    EXPECT_TRUE(in->Suppressed);
    EXPECT_FALSE(out->Suppressed);
    EXPECT_EQ(h->HeroSuppressedCount, 1);
}

TEST(Heroes, CrescendoFortesAndCap) {
    std::vector<int64_t> at15, at20;
    for (int64_t p = 1; p <= 15; ++p) {
        if (crescendoForte(15, p)) at15.push_back(p);
        if (crescendoForte(20, p) && p <= 12) at20.push_back(p);
    }
    EXPECT_EQ(at15, (std::vector<int64_t>{5, 10, 15}));
    EXPECT_EQ(at20, (std::vector<int64_t>{3, 5, 6, 9, 10, 12}));
    EXPECT_FALSE(crescendoForte(14, 5));

    // The base damage stops at 150; a wave hits each enemy once per pulse.
    heroField f;
    Tower* h = f.hero("hero_crescendo", 1);
    h->HeroPulseDmg = 149;
    Enemy* e = f.enemy(520, 500, 1e6);
    f.regrid();
    int hits = 0;
    double hp = e->HP;
    bool accumulated = false;
    for (int k = 0; k < 150; ++k) {  // 2.5 s: one pulse at 2 s, its wave lasting 0.5 s
        updateHeroCrescendo(f.s, h, 1.0 / 60);
        if (e->HP < hp) ++hits, hp = e->HP;
        accumulated = accumulated || e->DmgAccum > 0;
    }
    EXPECT_FALSE(accumulated) << "the wave shows its own number, not the enemy's running total";
    EXPECT_EQ(h->HeroPulseCount, 1);
    EXPECT_EQ(h->HeroPulseDmg, 150);
    EXPECT_EQ(hits, 1);
}

// The cacophony pulse acts on every enemy the grid reports for the covered
// cells, also one just beyond the radius in such a cell.
TEST(Heroes, ChaosPulseReachesTheCoveredCells) {
    heroField f;
    f.s.towerSide.effectsShown = true;
    Tower* h = f.hero("hero_cacophony", 1, 500, 500);
    Enemy* near = f.enemy(600, 500, 1000);
    Enemy* beyond = f.enemy(655, 500, 1000);  // 155 away, in a cell the 150 query covers
    for (Enemy* e : {near, beyond}) e->Armor = 10, e->Shield = 10;
    f.regrid();
    h->HeroChaosTimer = 1.5;
    updateHeroCacophony(f.s, h, 1.0 / 60);
    auto changed = [](const Enemy* e) {
        return e->HP < 1000 || e->SlowTimer > 0 || e->PoisonTimer > 0 || e->Armor < 10 || e->Shield < 10;
    };
    ASSERT_TRUE(changed(near));
    EXPECT_TRUE(changed(beyond));
    // A trail for the first of every four enemies struck, from the midpoint toward it.
    int trails = 0;
    f.s.posted.drainVisuals([&](const combatVisual& v) {
        if (v.kind != combatVisualKind::particleTrail) return;
        ++trails;
        EXPECT_DOUBLE_EQ(v.x, 550);
        EXPECT_DOUBLE_EQ(v.x2, 100);
    });
    EXPECT_EQ(trails, 1);
}

// From level 15 a launch's shockwave strikes every live enemy of the covered
// cells around the hero; a launched orbital dies beyond the encounter's canvas.
TEST(Heroes, LaunchShockwaveAndCanvasBound) {
    heroField f;
    Tower* h = f.hero("hero_overture", 15);
    f.s.capacityPlan.OrbitalProjectiles = 32;
    for (int k = 0; k < 60 * 3; ++k) {
        h->CoolDown -= 1.0 / 60;
        updateHeroOverture(f.s, h, 1.0 / 60);
    }
    ASSERT_NE(h->HeroOrbitProjectiles, nullptr);
    ASSERT_FALSE(h->HeroOrbitProjectiles->empty());
    Enemy* target = f.enemy(560, 500, 1e6);
    Enemy* beyond = f.enemy(595, 595, 1e6);  // 134 away, in a cell the 100 query covers
    f.regrid();
    h->Target = {target, target->Generation};
    updateHeroOverture(f.s, h, 1.0 / 60);
    ASSERT_EQ(h->HeroLaunchCount, 1);
    EXPECT_LT(beyond->HP, 1e6);

    // A small canvas: the flight ends 100 past its edge, not past the reference field's.
    heroField g;
    Tower* o = g.hero("hero_overture", 1, 100, 100);
    g.s.capacityPlan.OrbitalProjectiles = 32;
    g.s.canvasW = 400, g.s.canvasH = 300;
    for (int k = 0; k < 60 * 3; ++k) {
        o->CoolDown -= 1.0 / 60;
        updateHeroOverture(g.s, o, 1.0 / 60);
    }
    ASSERT_FALSE(o->HeroOrbitProjectiles->empty());
    Enemy* far = g.enemy(190, 100, 1e9);
    g.regrid();
    o->Target = {far, far->Generation};
    updateHeroOverture(g.s, o, 1.0 / 60);
    ASSERT_EQ(o->HeroLaunchCount, 1);
    far->Pos = {1800, 100};  // the orbitals chase it off the small canvas
    g.regrid();
    size_t launched = 0;
    for (int k = 0; k < 120; ++k) {
        o->CoolDown = 10;
        updateHeroOverture(g.s, o, 1.0 / 60);
        launched = 0;
        for (OrbitalProjectile* p : *o->HeroOrbitProjectiles) launched += p->Launched ? 1 : 0;
        if (launched == 0) break;
    }
    EXPECT_EQ(launched, 0u);
}

TEST(Heroes, OrbitalsCircleLaunchAndChain) {
    heroField f;
    Tower* h = f.hero("hero_overture", 1);
    f.s.capacityPlan.OrbitalProjectiles = 32;
    // No target: orbitals gather up to four and keep circling.
    for (int k = 0; k < 60 * 20; ++k) {
        h->CoolDown -= 1.0 / 60;
        updateHeroOverture(f.s, h, 1.0 / 60);
    }
    ASSERT_NE(h->HeroOrbitProjectiles, nullptr);
    EXPECT_EQ(h->HeroOrbitProjectiles->size(), 4u);
    EXPECT_EQ(h->HeroLaunchCount, 0);

    // One enemy in range: one launch per tick.
    Enemy* a = f.enemy(560, 500, 1e6);
    f.regrid();
    updateHeroOverture(f.s, h, 1.0 / 60);
    EXPECT_EQ(h->HeroLaunchCount, 1);
    updateHeroOverture(f.s, h, 1.0 / 60);
    EXPECT_EQ(h->HeroLaunchCount, 2);
    (void)a;
}

// The capacity preparation gives an overture hero on the field its orbit list
// before play, so a frozen encounter with no spare buffer still spawns.
TEST(Heroes, OrbitListPreparedBeforePlay) {
    heroField f;
    Tower* h = f.hero("hero_overture", 1);
    f.s.capacityPlan.OrbitalProjectiles = 32;
    f.s.capacityFrozen = true;
    EXPECT_FALSE(ensureOvertureOrbitalBuffer(f.s, h));  // no list and no pooled buffer
    prepareOvertureOrbitalCapacity(f.s, 32);
    ASSERT_NE(h->HeroOrbitProjectiles, nullptr);
    EXPECT_GE(h->HeroOrbitProjectiles->capacity(), 32u);
    EXPECT_TRUE(ensureOvertureOrbitalBuffer(f.s, h));
    prepareOvertureOrbitalCapacity(f.s, 0);  // nothing for no room
    EXPECT_GE(h->HeroOrbitProjectiles->capacity(), 32u);
    f.s.capacityFrozen = false;
}

// A run's relics that only add companions to a launch.
struct companionRelics final : towerRunHooks {
    bool quick = false;
    double mirror = 0;
    double DamageModifier(const Enemy*) override { return 1; }
    std::pair<bool, double> FirstHitEffects(Tower*, Enemy*, bool crit, double d) override { return {crit, d}; }
    void PostDamageEffects(Enemy*, double) override {}
    bool PoisonOnSlow() override { return false; }
    double MirrorShot() override { return mirror; }
    bool QuicksilverArrayEnabled() override { return quick; }
};

// A roguelike launch sends the relics' companions at the same target: the
// quicksilver array's at 60 % damage, a mirror shot's at half damage.
TEST(Heroes, OrbitalLaunchSpawnsRelicCompanions) {
    struct row {
        const char* name;
        bool rogue, quick;
        double mirror;
        std::vector<double> damageShares;  // of the launched orbital's damage, in list order
    };
    const row rows[] = {
        {"no run", false, true, 1, {}},
        {"no relic", true, false, 0, {}},
        {"quicksilver", true, true, 0, {0.6}},
        {"mirror", true, false, 1, {0.5}},
        {"both", true, true, 1, {0.6, 0.5}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        heroField f;
        companionRelics relics;
        relics.quick = r.quick, relics.mirror = r.mirror;
        if (r.rogue) f.s.gameMode = ModeRoguelike, f.s.towerSide.run = &relics;
        Tower* h = f.hero("hero_overture", 1);
        f.s.capacityPlan.OrbitalProjectiles = 32;
        f.s.worldScale = 1;  // launched orbitals fly inside the canvas
        h->CoolDown = 0;
        updateHeroOverture(f.s, h, 1.0 / 60);  // one orbital forms, no target yet
        ASSERT_EQ(h->HeroOrbitProjectiles->size(), 1u);
        Enemy* a = f.enemy(500 + 0.9 * h->Range, 500, 1e6);  // in range, too far to be hit this tick
        f.regrid();
        h->CoolDown = 1;
        updateHeroOverture(f.s, h, 1.0 / 60);
        const auto& list = *h->HeroOrbitProjectiles;
        ASSERT_EQ(list.size(), 1 + r.damageShares.size());
        const OrbitalProjectile* src = list[0];
        EXPECT_TRUE(src->Launched);
        for (size_t i = 0; i < r.damageShares.size(); ++i) {
            const OrbitalProjectile* c = list[i + 1];
            EXPECT_TRUE(c->Launched);
            EXPECT_EQ(c->Target.E, a);
            EXPECT_EQ(c->SlotIndex, src->SlotIndex);
            EXPECT_DOUBLE_EQ(c->Damage, r.damageShares[i] * src->Damage);
            EXPECT_NEAR(std::remainder(c->Angle - src->Angle, 2 * M_PI), 0, 0.2618 + 1e-9);
        }
        EXPECT_EQ(h->HeroLaunchCount, 1);
        f.s.towerSide.run = nullptr;
    }
}

TEST(Heroes, OrbitalKillMomentumAndChainReach) {
    struct {
        double momentum, second;  // the second enemy's distance from the first
        bool chains;
    } cases[] = {
        {95, 249, true},   // the kill lifts momentum to 100: the reach is 250
        {95, 251, false},
        {0, 159, true},    // 10 momentum after the kill: the reach is 160
        {0, 161, false},
    };
    for (auto c : cases) {
        heroField f;
        Tower* h = f.hero("hero_overture", 1);
        h->HeroMomentum = c.momentum;
        Enemy* first = f.enemy(600, 500, 5);
        Enemy* second = f.enemy(600 + c.second, 500, 1e6);
        f.regrid();
        OrbitalProjectile o;
        o.Launched = true, o.Pos = first->Pos, o.Damage = 10, o.Speed = 600, o.ChainCount = 2;
        bool chained = applyOrbitalHit(f.s, h, &o, first);
        EXPECT_TRUE(first->Dead);
        EXPECT_TRUE(first->OvertureKillCredit);
        EXPECT_DOUBLE_EQ(h->HeroMomentum, std::min(100.0, c.momentum + 10));
        EXPECT_EQ(chained, c.chains) << c.momentum << " " << c.second;
        if (chained) {
            EXPECT_EQ(o.Target.E, second);
            EXPECT_DOUBLE_EQ(o.Damage, 7);
            EXPECT_EQ(o.ChainCount, 1);
            EXPECT_TRUE(o.hasHit(first));
        }
    }
}

TEST(Heroes, NearbyKillMomentum) {
    heroField f;
    Tower* h = f.hero("hero_overture", 1);
    Tower other;
    Enemy* near = f.enemy(500 + 250, 500);
    Enemy* far = f.enemy(500 + 251, 500);
    overtureOnNearbyKill(f.s, &other, near);
    EXPECT_DOUBLE_EQ(h->HeroMomentum, 3);
    overtureOnNearbyKill(f.s, &other, far);
    overtureOnNearbyKill(f.s, h, near);  // the hero's own kill
    near->OvertureKillCredit = true;
    overtureOnNearbyKill(f.s, &other, near);  // an orbital's kill
    EXPECT_DOUBLE_EQ(h->HeroMomentum, 3);
    // A death no tower was credited with gives the hero nothing.
    heroOnEnemyDeath(f.s, nullptr, f.enemy(500 + 100, 500));
    EXPECT_DOUBLE_EQ(h->HeroMomentum, 3);
    heroOnEnemyDeath(f.s, &other, f.enemy(500 + 100, 500));
    EXPECT_DOUBLE_EQ(h->HeroMomentum, 6);
}

// What a profile keeps of hero experience.
struct xpProfile final : heroXPStore {
    std::vector<std::pair<std::string, int64_t>> added;
    int64_t xp = 0;
    int64_t GetHeroXP(std::string_view) override { return xp; }
    void AddHeroXP(std::string_view hero, int64_t xp) override { added.emplace_back(hero, xp); }
};

// A run's hero levels from the run's experience and what it earns, never from
// the profile's; other modes level from the profile's.
TEST(Heroes, RoguelikeHeroLevelsFromTheRunsExperience) {
    struct {
        GameMode mode;
        int64_t runXP, earned, want;
    } cases[] = {
        {ModeRoguelike, 400, 0, 2},
        {ModeRoguelike, 400, 500, 3},
        {ModeRoguelike, 0, 0, 1},
        {ModeRoguelike, -1, 0, 20},  // no encounter configuration: the profile's
        {ModeCampaign, 400, 0, 20},
    };
    for (const auto& c : cases) {
        heroField f;
        xpProfile p;
        p.xp = 40000;
        f.s.towerSide.heroXP = &p;
        f.s.gameMode = c.mode;
        f.s.towerSide.runHeroXP = c.runXP;
        Tower* h = f.hero("hero_staccato", 1);
        h->HeroXPEarned = c.earned;
        f.s.updateHeroMechanics(h, 1.0 / 60);
        EXPECT_EQ(h->HeroLevel, c.want) << c.mode << " " << c.runXP << " " << c.earned;
    }
}

// Without a profile to read there is no experience: play alone does not level.
TEST(Heroes, HeroWithoutASaveStaysAtItsLevel) {
    heroField f;
    Tower* h = f.hero("hero_staccato", 1);
    h->HeroXPEarned = 40000;
    f.s.updateHeroMechanics(h, 1.0 / 60);
    EXPECT_EQ(h->HeroLevel, 1);
}

// A co-op hero grows from play alone once the seats' profiles are configured;
// before that from the profile's experience as elsewhere.
TEST(Heroes, CoopHeroLevelsFromPlayOnceSeatsAreConfigured) {
    for (bool configured : {false, true}) {
        heroField f;
        xpProfile p;
        p.xp = 40000;
        f.s.towerSide.heroXP = &p;
        f.s.gameMode = ModeCoop;
        f.s.towerSide.coopSeatProfiles = &configured;
        Tower* h = f.hero("hero_staccato", 1);
        h->HeroXPEarned = 400;
        f.s.updateHeroMechanics(h, 1.0 / 60);
        EXPECT_EQ(h->HeroLevel, configured ? 2 : 20) << configured;
    }
}

// Each roguelike crescendo pulse fires the relics' shots at the nearest enemy
// in range: the quicksilver array's at 60 % damage, a mirror shot's at half
// damage off the angle by up to 15 degrees; homing, at 600.
TEST(Heroes, CrescendoPulseFiresRelicShots) {
    struct row {
        const char* name;
        bool rogue, quick, inRange;
        double mirror;
        std::vector<double> damageShares;
    };
    const row rows[] = {
        {"no run", false, true, true, 1, {}},
        {"no relic", true, false, true, 0, {}},
        {"nobody in range", true, true, false, 1, {}},
        {"quicksilver", true, true, true, 0, {0.6}},
        {"mirror", true, false, true, 1, {0.5}},
        {"both", true, true, true, 1, {0.6, 0.5}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        heroField f;
        companionRelics relics;
        relics.quick = r.quick, relics.mirror = r.mirror;
        if (r.rogue) f.s.gameMode = ModeRoguelike, f.s.towerSide.run = &relics;
        Tower* h = f.hero("hero_crescendo", 1);
        f.enemy(500, 500 + (r.inRange ? 0.9 : 1.2) * h->Range);
        Enemy* nearest = f.enemy(500 + (r.inRange ? 0.5 : 1.5) * h->Range, 500);
        f.regrid();
        updateHeroCrescendo(f.s, h, 2.0);  // one pulse
        ASSERT_EQ(h->HeroPulseCount, 1);
        ASSERT_EQ(f.s.projectiles.size(), r.damageShares.size());
        for (size_t i = 0; i < r.damageShares.size(); ++i) {
            const Projectile* p = f.s.projectiles[i];
            EXPECT_EQ(p->Target.E, nearest);
            EXPECT_EQ(p->SourceTower, h);
            EXPECT_TRUE(p->Homing);
            EXPECT_DOUBLE_EQ(p->HomingSpeed, 6);
            EXPECT_DOUBLE_EQ(p->Speed, 600);
            EXPECT_NEAR(std::hypot(p->Vel.X, p->Vel.Y), 600, 1e-9);
            EXPECT_DOUBLE_EQ(p->Damage, r.damageShares[i] * h->ARIABoostDamage * h->Damage * h->DrainMult);
            EXPECT_NEAR(std::remainder(p->Angle, 2 * M_PI), 0, 0.2618 + 1e-9);
        }
        for (Projectile* p : f.s.projectiles) f.s.pools.returnProjectile(p);
        f.s.projectiles.clear();
        f.s.towerSide.run = nullptr;
    }
}

TEST(Heroes, AwardHeroXPKeepsSoldHeroes) {
    struct {
        bool victory;
        int64_t earned;
        std::vector<std::pair<std::string, int64_t>> want;
    } cases[] = {
        {false, 0, {}},
        {true, 0, {{"hero_staccato", 50}}},
        {false, 7, {{"hero_staccato", 7}}},
    };
    for (const auto& c : cases) {
        heroField f;
        xpProfile p;
        f.s.towerSide.heroXP = &p;
        f.hero("hero_staccato", 1)->HeroXPEarned = c.earned;
        awardHeroXP(f.s, c.victory);
        EXPECT_EQ(p.added, c.want);
    }
    heroField f;
    xpProfile p;
    f.s.towerSide.heroXP = &p;
    Tower* sold = f.hero("hero_adagio", 1);
    sold->HeroXPEarned = 12;
    f.s.towerSide.heroXPBanked[1] = sold->HeroXPEarned;  // what the sale banks
    f.s.heroTower = nullptr;
    awardHeroXP(f.s, false);
    EXPECT_EQ(p.added, (std::vector<std::pair<std::string, int64_t>>{{"hero_adagio", 12}}));
}


// A cleared wave grows the deployed crescendo hero's pulse: the World's hero,
// or in co-op the seats' heroes only.
TEST(HeroWaves, ClearedWaveGrowsCrescendoPulse) {
    testWorld field;
    field.enterLevel(1, 5);
    World& w = field.w;
    auto place = [&](const char* id, double x, double y) {
        return placeTowerCore(w, towerPlacement{}, field.noHero, data::GetTower(id), 0, x, y);
    };
    Tower* crescendo = place("hero_crescendo", 670, 400);
    Tower* overture = place("hero_overture", 420, 440);
    ASSERT_NE(crescendo, nullptr);
    ASSERT_NE(overture, nullptr);
    crescendo->IsHero = overture->IsHero = true;  // the hero set-up's mark, which this field's hooks leave out

    struct waveCase {
        GameMode mode;
        Tower* hero;
        std::array<Tower*, 2> seats;
        double crescendoAfter;
    };
    const waveCase cases[] = {
        {ModeCampaign, crescendo, {}, 20},             // the World's hero
        {ModeCampaign, overture, {}, 15},              // another hero: nothing grows
        {ModeCampaign, nullptr, {}, 15},               // no hero deployed
        {ModeCoop, crescendo, {nullptr, nullptr}, 15},  // co-op reads the seats only
        {ModeCoop, overture, {overture, crescendo}, 20},
    };
    for (const waveCase& c : cases) {
        crescendo->HeroPulseDmg = 15;
        overture->HeroPulseDmg = 0;
        w.gameMode = c.mode;
        w.heroTower = c.hero;
        w.coopHeroTowers = c.seats;
        onWaveCleared(w, field.d);
        EXPECT_EQ(crescendo->HeroPulseDmg, c.crescendoAfter) << int(c.mode);
        EXPECT_EQ(overture->HeroPulseDmg, 0) << int(c.mode);
    }
    w.gameMode = ModeCampaign;
    w.coopHeroTowers = {};
}

}  // namespace
}  // namespace hw::gameplay
