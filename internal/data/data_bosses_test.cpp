/*
 * Pins the boss tables, the level-to-boss lookup and the rogue protocol generator to exact values,
 * so a change of balance or text has to be made here too. The DataBosses tests read the shared
 * tables and depend on Init having run. The DataProtocols tests use no fixture, so
 * GenerateRogueProtocol has to work from its wave and seed alone.
 */
#include <gtest/gtest.h>

#include "internal/data/boss_protocols.hpp"
#include "internal/data/bosses.hpp"
#include "internal/data/data.hpp"

namespace hw::data {
namespace {

class DataBosses : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; the lookups below dereference their results
    // without a null check and count on filled tables.
    static void SetUpTestSuite() { Init(); }
};

TEST_F(DataBosses, TablesAndMerge) {
    EXPECT_EQ(BossDefs().size(), 7u);
    EXPECT_EQ(MazeBossDefs().size(), 2u);
    for (const auto* table : {&BossDefs(), &MazeBossDefs()}) {
        for (const auto& [id, d] : *table) {
            SCOPED_TRACE(id);
            // Compares pointers, so the general enemy lookup has to return the very entry held in
            // the boss table, not an equal copy.
            EXPECT_EQ(GetEnemy(id), d);
            EXPECT_TRUE(d->IsBoss);
            EXPECT_EQ(d->Name, d->BossName);
            EXPECT_TRUE(d->Counter.empty());
        }
    }
    const EnemyDef* p = GetEnemy("rogue_protocol");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->BossName, "ROGUE PROTOCOL");
    EXPECT_EQ(p->Health, 99999);
    EXPECT_TRUE(p->IsBoss);
}

TEST_F(DataBosses, Rows) {
    EXPECT_TRUE(GetEnemy("boss_nexusprime")->BossWeakness.PhaseThresholds.empty());
    EXPECT_TRUE(GetEnemy("boss_voidkeeper")->BossWeakness.PhaseThresholds.empty());
    EXPECT_EQ(GetEnemy("boss_tunnelbore")->BossWeakness.PhaseThresholds, std::vector<double>{0.5});
    EXPECT_EQ(GetEnemy("boss_gridshatter")->BossWeakness.PhaseThresholds, std::vector<double>{0.5});
    const EnemyDef* tb = GetEnemy("boss_tunnelbore");
    EXPECT_TRUE(tb->IsFlying);
    EXPECT_EQ(tb->FlightPattern, FlightPattern::Straight);
    EXPECT_EQ(tb->BossWeakness.SlowResistance, 0);
    const EnemyDef* gs = GetEnemy("boss_gridshatter");
    EXPECT_EQ(gs->ShieldHealth, 5000);
    EXPECT_EQ(gs->AuraRadius, 120);
    EXPECT_EQ(gs->AuraType, AuraType::Disable);
    EXPECT_EQ(gs->BossWeakness.ShieldType, BossShieldType::Timed);
    const EnemyDef* om = GetEnemy("boss_omegacore");
    EXPECT_EQ(om->SpawnMinionTypes.size(), 7u);
    EXPECT_EQ(om->BossWeakness.DamageResistance, 0.55);
    EXPECT_TRUE(om->Description.ends_with("Only precision sniper fire reaches the heart of it."));
    EXPECT_EQ(GetEnemy("boss_stormwing")->FlightPattern, FlightPattern::StormWing);
}

TEST_F(DataBosses, BossForLevel) {
    EXPECT_EQ(GetBossForLevel(15), std::make_pair(EnemyID("boss_helix7"), true));
    EXPECT_EQ(GetBossForLevel(75), std::make_pair(EnemyID("boss_omegacore"), true));
    // Levels 14 and 16 show that the neighbours of a boss level do not match it. A miss is an
    // empty ID with false, not an error.
    for (int level : {14, 16, 50, 70, 0}) {
        SCOPED_TRACE(level);
        EXPECT_FALSE(GetBossForLevel(level).second);
        EXPECT_TRUE(GetBossForLevel(level).first.empty());
    }
}

// Fixes the complete outcome for one wave and seed, so a generator change that alters what
// existing seeds produce shows up here.
TEST(DataProtocols, Wave50Seed0) {
    EnemyDef d = GenerateRogueProtocol(50, 0);
    EXPECT_EQ(d.ID, "rogue_50_0");
    EXPECT_EQ(d.Name, "FAFNIR-9");
    EXPECT_EQ(d.BossName, "FAFNIR-9");
    EXPECT_EQ(d.BossWeakness.WeakToTowers, (std::vector<TowerID>{"disruptor", "missile"}));
    EXPECT_EQ(d.BossWeakness.WeakDamageMult, 1.9);
    EXPECT_EQ(d.Color, (Color{50, 220, 230, 255}));
    EXPECT_EQ(d.GlowColor, (Color{100, 240, 250, 255}));
    EXPECT_EQ(d.BossWeakness.ShieldType, BossShieldType::None);
    // The literal is one double step above 0.6. EXPECT_EQ is exact, so even reordered arithmetic
    // that rounds to 0.6 would fail.
    EXPECT_EQ(d.BossWeakness.DamageResistance, 0.6000000000000001);
    EXPECT_TRUE(d.BossWeakness.PhaseThresholds.empty());
    EXPECT_TRUE(d.SpawnMinionTypes.empty());
    EXPECT_EQ(d.SpawnMinionCount, 0);
    EXPECT_EQ(d.Shape, ShapeType::Heptagon);
    EXPECT_EQ(d.Boss3DShaderID, "boss_omegacore");
    EXPECT_EQ(d.Size, 48);
    EXPECT_EQ(d.Health, 18000);
    EXPECT_EQ(d.Speed, 27);
    EXPECT_EQ(d.Armor, 11);
    EXPECT_EQ(d.CurrencyDrop, 750);
    EXPECT_EQ(d.ScoreValue, 1500);
    EXPECT_TRUE(d.IsBoss);
    EXPECT_FALSE(d.IsFlying);
    EXPECT_EQ(d.Description,
              "Rogue Protocol FAFNIR-9 \u2014 a legacy authority layer the colony never documented, woken by the "
              "zizidu. ARIA has no file on it. Its abilities are its own.");
}

TEST(DataProtocols, TiersAndDeterminism) {
    EnemyDef low = GenerateRogueProtocol(10, 7);
    EXPECT_EQ(low.Size, 45);
    EXPECT_EQ(low.Health, 10000);
    EXPECT_EQ(low.Speed, 25);
    EXPECT_EQ(low.Armor, 8);
    EXPECT_EQ(low.CurrencyDrop, 500);
    EXPECT_EQ(low.ScoreValue, 1000);
    EXPECT_TRUE(low.BossWeakness.PhaseThresholds.empty());
    // The sizes are 45 at wave 10 and 48 at wave 50; a steady 3 per 50 waves would reach 75 here,
    // which the expected 70 rules out.
    EXPECT_EQ(GenerateRogueProtocol(500, 3).Size, 70);
    EXPECT_EQ(GenerateRogueProtocol(100, -5).ID, "rogue_100_-5");
    EXPECT_EQ(GenerateRogueProtocol(150, 42), GenerateRogueProtocol(150, 42));
    EXPECT_NE(GenerateRogueProtocol(150, 42).ID, GenerateRogueProtocol(150, 43).ID);
    // Checks limits over 200 seeds at four waves, 800 bosses in all. ASSERT ends the test at the
    // first bad one instead of repeating the failure.
    for (int64_t seed = 0; seed < 200; ++seed) {
        for (int64_t wave : {50, 100, 150, 400}) {
            EnemyDef d = GenerateRogueProtocol(wave, seed);
            // Integer division sets the step: wave 50 gives 1 and a pool of 5, wave 100 gives 2
            // and 7, waves 150 and 400 give 3 and 8 and so 10.
            size_t pool = wave / 50 >= 3 ? 10 : wave / 50 >= 2 ? 7 : 5;
            ASSERT_LE(d.SpawnMinionTypes.size(), 4u);
            ASSERT_LE(d.SpawnMinionTypes.size(), pool);
            ASSERT_GE(d.BossWeakness.DamageResistance, 0.2);
            // The bound sits a little above 0.6 because the sum can land just over it, as the seed
            // 0 case shows.
            ASSERT_LE(d.BossWeakness.DamageResistance, 0.61);
        }
    }
}

}  // namespace
}  // namespace hw::data
