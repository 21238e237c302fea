#include <gtest/gtest.h>

#include <deque>

#include "internal/data/data.hpp"
#include "internal/data/synergies.hpp"
#include "internal/scenes/gameplay/enemy.hpp"
#include "internal/scenes/gameplay/enemy_admission.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

struct synergyField {
    World s;
    std::deque<Tower> store;
    synergyField() { data::Init(); }
    ~synergyField() { s.towers.clear(); }
    Tower* tower(std::string_view id, double x, double y) {
        Tower& t = store.emplace_back();
        initializeTowerWithMods(&t, data::GetTower(id), data::NeutralModifier(), x, y, 1);
        t.ID = uint32_t(store.size());
        s.towers.push_back(&t);
        return &t;
    }
    size_t records(std::string_view id) const {
        size_t n = 0;
        for (const activeSynergy& r : s.towerSide.synergy.records) n += r.Def != nullptr && r.Def->ID == id;
        return n;
    }
};

// "killzone" pairs rapid and slowing towers within 140 units, boundary included.
TEST(Synergy, PairRadiusBoundary) {
    struct {
        double gap, radiusPerk;
        bool forms;
    } cases[] = {{140, 0, true}, {140.001, 0, false}, {150, 1.1, true}, {154.001, 1.1, false}};
    for (auto c : cases) {
        synergyField f;
        f.s.match.masteryPerks.SynergyRadiusMult = c.radiusPerk;
        Tower* rapid = f.tower("rapid", 500, 500);
        f.tower("slowing", 500 + c.gap, 500);
        recalculateSynergies(f.s);
        EXPECT_EQ(f.records("killzone"), c.forms ? 1u : 0u) << c.gap;
        EXPECT_DOUBLE_EQ(rapid->SynergyDamageMult, c.forms ? 1.2 : 1) << c.gap;
    }
}

// Two rapid towers near one slowing tower form two records; the slowing tower
// takes the effect once per record, and a rebuild starts from nothing.
TEST(Synergy, EveryRecordAppliesAndRebuildsClear) {
    synergyField f;
    f.tower("rapid", 500, 500);
    f.tower("rapid", 500, 600);
    Tower* slowing = f.tower("slowing", 550, 550);
    recalculateSynergies(f.s);
    EXPECT_EQ(f.records("killzone"), 2u);
    EXPECT_DOUBLE_EQ(slowing->SynergySlowDurMult, 1.15 * 1.15);
    recalculateSynergies(f.s);
    EXPECT_EQ(f.records("killzone"), 2u);
    EXPECT_DOUBLE_EQ(slowing->SynergySlowDurMult, 1.15 * 1.15);

    // A corrupted tower takes part in nothing.
    f.s.towers[0]->CorruptionEffect = 3;
    recalculateSynergies(f.s);
    EXPECT_EQ(f.records("killzone"), 1u);
    EXPECT_DOUBLE_EQ(slowing->SynergySlowDurMult, 1.15);
}

// A pulse and a missile tower form "barrage protocol"; the missile's fire rate
// gains and its stats fold the multiplier in.
TEST(Synergy, FoldsIntoStats) {
    synergyField f;
    Tower* missile = f.tower("missile", 500, 500);
    double alone = missile->FireRate;
    Tower* pulse = f.tower("pulse", 600, 500);
    recalculateSynergies(f.s);
    EXPECT_EQ(f.records("barrage_protocol"), 1u);
    EXPECT_TRUE(pulse->SynergyBarrageMiniMissile);
    EXPECT_DOUBLE_EQ(missile->SynergyFireRateMult, 1.1);
    EXPECT_NEAR(missile->FireRate, alone * 1.1, 1e-9);
}

// Once frozen, a full record list refuses further formations and counts each.
TEST(Synergy, FrozenStorageRefusesAndCounts) {
    synergyField f;
    EncounterCapacityPlan plan = encounterCapacityPlanTemplate();
    plan.Synergies = 64, plan.SynergyTowerRefs = 1000, plan.SynergyCandidates = 64, plan.Towers = 16;
    prepareSynergyCapacity(f.s, plan);
    f.s.capacityFrozen = true;
    for (int i = 0; i < 9; ++i) f.tower("rapid", 500 + i, 500);
    for (int i = 0; i < 8; ++i) f.tower("slowing", 500 + i, 520);
    recalculateSynergies(f.s);
    EXPECT_EQ(f.records("killzone"), 64u);
    EXPECT_EQ(f.s.towerSide.synergy.admissionSkipped, 72 - 64);
}

// An enemy's synergy marks run out with no synergy formed at all.
TEST(Synergy, EnemyMarksCountDownEveryTick) {
    synergyField f;
    data::EnemyDef def;
    def.ID = "test_grunt", def.Health = 100, def.Size = 10;
    Enemy* e = f.s.pools.getEnemy();
    initializeEnemyWithModsMode(e, &def, 0, 100, 100, 1, data::NeutralModifier(), false);
    f.s.enemies.push_back(e);
    e->ChaosEffectType = 2, e->ChaosEffectTimer = 0.5;
    e->PulsePainted = true, e->PulsePaintTimer = 0.25;
    e->SplashHitTimer = 0.5;
    for (int k = 0; k < 20; ++k) f.s.updateSynergyPlusTimers(1.0 / 60);
    EXPECT_FALSE(e->PulsePainted);
    EXPECT_EQ(e->ChaosEffectType, 2);
    EXPECT_NEAR(e->SplashHitTimer, 0.5 - 20.0 / 60, 1e-12);
    for (int k = 0; k < 20; ++k) f.s.updateSynergyPlusTimers(1.0 / 60);
    EXPECT_EQ(e->ChaosEffectType, -1);
    EXPECT_EQ(e->SplashHitTimer, 0);
    f.s.enemies.clear();
    releaseEnemyToPool(f.s, e);
}

}  // namespace
}  // namespace hw::gameplay
