/*
 * Pins down the numeric rules of combat, scoring, mastery perks, label tables and memory
 * diagnostics with exact expected values. Most cases build a bare World or plain records and call
 * the rule directly, without a scene. Tests that look up authored content call data::Init first,
 * and the label tables also need InitPackage after it. Several cases change one object step by
 * step, so the order of the lines within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/modes/score_bonuses.hpp"
#include "internal/scenes/gameplay/waves/waves.hpp"
#include "internal/scenes/gameplay/world/combat_rules.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/world/perf.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

TEST(CombatRules, SkillBonuses) {
    data::Init();
    EXPECT_EQ(calculateSkillBonuses({}, ""), std::make_tuple(1.0, 1.0, 1.0));
    EXPECT_EQ(calculateSkillBonuses({"no_such_skill"}, ""), std::make_tuple(1.0, 1.0, 1.0));
    // Two range skills multiply: 1.15 * 1.2 = 1.38, where adding them would give 1.35.
    auto [d, r, f] = calculateSkillBonuses({"pulse_util_1", "pulse_util_2"}, "");
    EXPECT_EQ(d, 1.0);
    EXPECT_DOUBLE_EQ(r, 1.15 * 1.2);
    EXPECT_EQ(f, 1.0);
    // Mode factors only while that exact mode is active.
    EXPECT_EQ(calculateSkillBonuses({"pulse_util_4"}, "sniper"), std::make_tuple(1.0, 2.0, 0.5));
    // The mode's name is matched with its case, so "Sniper" leaves the factors of "sniper" unused.
    EXPECT_EQ(calculateSkillBonuses({"pulse_util_4"}, "Sniper"), std::make_tuple(1.0, 1.0, 1.0));
}

TEST(CombatRules, BossDamage) {
    data::EnemyDef boss;
    boss.IsBoss = true;
    boss.BossWeakness.WeakToTowers = {"beam", "pulse"};
    boss.BossWeakness.WeakDamageMult = 1.5;
    boss.BossWeakness.DamageResistance = 0.2;
    Enemy e;
    // The test goes on editing boss after this and expects the rule to notice, so the definition
    // must stay alive and be the same object the enemy refers to.
    setEnemyDef(e, &boss);
    e.Pos = {100, 100};

    // Without an enemy the damage passes through unchanged and no pierce is granted.
    EXPECT_EQ(CalculateBossDamage(nullptr, "pulse", 50, 0, 0), std::make_pair(50.0, 0.0));
    auto [dmg, pierce] = CalculateBossDamage(&e, "pulse", 100, 0, 0);
    // Weakness and resistance both apply: 100 * 1.5 * (1 - 0.2) = 120, and a listed tower also
    // gains one pierce.
    EXPECT_DOUBLE_EQ(dmg, 120);
    EXPECT_EQ(pierce, 1);
    e.BossSlamCharging = true;
    // A boss charging its slam takes double, 120 * 2 = 240.
    EXPECT_DOUBLE_EQ(CalculateBossDamage(&e, "pulse", 100, 0, 0).first, 240);
    e.BossSlamCharging = false;
    // Tesla is not on the weakness list, so only the resistance counts: 100 * 0.8 = 80.
    EXPECT_DOUBLE_EQ(CalculateBossDamage(&e, "tesla", 100, 0, 0).first, 80);

    e.Invulnerable = true;
    EXPECT_EQ(CalculateBossDamage(&e, "pulse", 100, 0, 0), std::make_pair(0.0, 0.0));
    e.Invulnerable = false;

    boss.BossWeakness.ShieldType = data::BossShieldType::Timed;
    e.BossShieldActive = true;
    EXPECT_EQ(CalculateBossDamage(&e, "pulse", 100, 0, 0).first, 0);
    e.BossShieldActive = false;

    boss.BossWeakness.ShieldType = data::BossShieldType::RotatingBarrier;
    e.BossShieldAngle = 0;  // facing +X
    struct Case {
        double deg;
        bool blocked;
    };
    // Each shot comes from 50 units away around the boss at (100, 100). With the barrier facing 0
    // degrees, the source at (150, 100) is blocked and the one at (50, 100) hits for 80. The exact
    // edge of the arc, somewhere between 45 and 135 degrees, is not fixed here.
    for (auto c : {Case{0, true}, Case{45, true}, Case{135, false}, Case{180, false}}) {
        double a = c.deg * std::numbers::pi / 180;
        double got = CalculateBossDamage(&e, "tesla", 100, 100 + 50 * std::cos(a), 100 + 50 * std::sin(a)).first;
        EXPECT_EQ(got == 0, c.blocked) << c.deg;
    }

    // An ordinary enemy takes the damage as it comes, even when invulnerable.
    data::EnemyDef grunt;
    Enemy g;
    setEnemyDef(g, &grunt);
    g.Invulnerable = true;
    EXPECT_EQ(CalculateBossDamage(&g, "pulse", 30, 0, 0), std::make_pair(30.0, 0.0));
}

TEST(ScoreBonuses, EarlyCallsAndParTime) {
    data::Init();
    World w;
    waveManager m;
    resetScoreSkill(w);
    m.NextWaveTimer = 5;  // every start below is early
    WaveDef wave;
    wave.Spawns = {WaveSpawn{"basic", 3, 1, 0}, WaveSpawn{"tank", 10, 0.5, 3}};
    onScoreSkillWaveStart(w, m, wave);
    // An early start first raises the multiplier to 1.1 and then pays 80 times it, which gives 88.
    EXPECT_EQ(w.score, 88);
    EXPECT_DOUBLE_EQ(w.scoreSkill.waveTargetTime, 19.5);
    EXPECT_EQ(w.scoreSkill.waveBonus, 117);
    advanceScoreSkillWave(w, 10);
    onScoreSkillWaveCleared(w);
    // Clearing after 10 of 19.5 seconds leaves 9.5, so the bonus is 117 * 9.5 / 19.5 = 57. Times
    // 1.1 that is 62.7, cut to 62 whole points.
    EXPECT_EQ(w.score, 88 + int64_t(1.1 * 57));
    for (int i = 1; i < 34; ++i) onScoreSkillWaveStart(w, m, wave);
    // The loop brings the early starts to 34. Growing by a tenth each time would reach about 25.5,
    // so this shows the cap of 25.
    EXPECT_EQ(w.scoreSkill.mult, 25);
    int64_t before = w.score;
    onScoreSkillWaveStart(w, m, wave);
    // At the cap one more early start pays 80 * 25 = 2000.
    EXPECT_EQ(w.score - before, 2000);
}

TEST(ScoreBonuses, EndOfLevel) {
    data::Init();
    World w;
    resetScoreSkill(w);
    w.score = 3;
    applyEndLevelBonuses(w);
    // Even a quarter of 3 points is less than one point; the expected outcome is an unchanged
    // score and no breakdown line.
    EXPECT_EQ(w.score, 3);
    EXPECT_TRUE(w.scoreSkill.endBreakdown.empty());

    w.score = 1000;
    w.scoreSkill.wavesTotal = 20;
    w.scoreSkill.wavesEarly = 17;
    int n = 0;
    // Marks the first five tower types in map order as placed, one short of the six that earn the
    // variety line further down.
    for (auto& [id, placed] : w.scoreSkill.towerTypes) placed = ++n <= 5;
    applyEndLevelBonuses(w);
    ASSERT_EQ(w.scoreSkill.endBreakdown.size(), 3u);
    EXPECT_EQ(w.scoreSkill.endBreakdown[0].Label, "No lives lost");
    EXPECT_EQ(w.scoreSkill.endBreakdown[0].Amount, 250);
    EXPECT_EQ(w.scoreSkill.endBreakdown[1].Label, "No pauses");
    EXPECT_EQ(w.scoreSkill.endBreakdown[2].Label, "Aggressive pacing");
    // Every bonus is taken from the original 1000: 25, 10 and 20 percent. If they compounded, the
    // second would already be larger than 100.
    EXPECT_EQ(w.score, 1000 + 250 + 100 + 200);

    w.score = 1000;
    n = 0;
    for (auto& [id, placed] : w.scoreSkill.towerTypes) placed = ++n <= 6;
    w.scoreSkill.wavesEarly = 20;
    w.scoreSkill.livesLost = true;
    w.scoreSkill.paused = true;
    applyEndLevelBonuses(w);
    // Two lines after an earlier result of three show that each call starts the breakdown anew.
    // With all 20 waves early, the rushed line takes the place of the pacing line.
    ASSERT_EQ(w.scoreSkill.endBreakdown.size(), 2u);
    EXPECT_EQ(w.scoreSkill.endBreakdown[0].Label, "Every wave rushed");
    EXPECT_EQ(w.scoreSkill.endBreakdown[1].Label, "Tower variety");
}

TEST(ScoreBonuses, MultText) {
    World w;
    struct Case {
        double mult;
        const char* want;
    };
    // The text keeps at most two decimals and drops trailing zeros, so 1.006 shows as 1.01 and 2.0
    // as 2. A multiplier that rounds to 1 shows nothing.
    for (auto c : {Case{1.0001, ""}, Case{1.1, "\u00d71.1"}, Case{1.21, "\u00d71.21"}, Case{1.05, "\u00d71.05"},
                   Case{2.0, "\u00d72"}, Case{1.006, "\u00d71.01"}}) {
        w.scoreSkill.mult = c.mult;
        EXPECT_EQ(scoreSkillMultText(w), c.want) << c.mult;
    }
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

TEST(Mastery, LastStand) {
    World w;
    w.match.masteryPerks.LastStandActive = true;
    w.match.masteryPerks.LastStandThreshold = 5;
    w.match.masteryPerks.LastStandRateMult = 1.5;
    // The threshold is inclusive: at exactly 5 lives the perk works, at 6 it does not.
    w.lives = 5;
    EXPECT_EQ(w.lastStandFireRateMult(nullptr), 1.5);
    w.lives = 6;
    EXPECT_EQ(w.lastStandFireRateMult(nullptr), 1.0);
}

// In two-seat play a tower takes its owner seat's perk, at the scene's lives;
// a tower of a seat that does not exist takes the scene's.
TEST(Mastery, LastStandBySeat) {
    World w;
    w.gameMode = ModeCoop;
    w.lives = 5;
    data::MasteryPerkMods seat0, seat1;
    seat1.LastStandActive = true, seat1.LastStandThreshold = 5, seat1.LastStandRateMult = 1.4;
    w.match.masteryPerks = seat1;
    // The scene's rate differs from both seats' rates, so each expected value tells whose perk was
    // used: 1.0 for seat 0, 1.4 for seat 1 and 1.2 for the scene.
    w.match.masteryPerks.LastStandRateMult = 1.2;
    Tower t;
    struct {
        int64_t owner;
        bool seats;
        double want;
    } cases[] = {{0, true, 1.0}, {1, true, 1.4}, {3, true, 1.2}, {0, false, 1.2}};
    for (auto c : cases) {
        // Without seat perks every owner falls back to the scene's, as the last case shows for
        // owner 0.
        w.towerSide.sale.seatPerks = {c.seats ? &seat0 : nullptr, c.seats ? &seat1 : nullptr};
        t.OwnerID = c.owner;
        EXPECT_EQ(w.lastStandFireRateMult(&t), c.want) << c.owner << c.seats;
    }
}

}  // namespace
}  // namespace hw::gameplay

#include "internal/scenes/gameplay/world/startup_tables.hpp"

namespace hw::gameplay {
namespace {

TEST(StartupTables, Texts) {
    data::Init();
    InitPackage();
    const auto& t = tables();
    EXPECT_EQ(t.heatLabels[7], "HEAT 7/30");
    EXPECT_EQ(t.heatLabelsWithBand[0], "HEAT 0/30 // COOL");
    // Heat 5 and 6 sit on either side of a band's edge.
    EXPECT_EQ(t.heatLabelsWithBand[5], "HEAT 5/30 // WARM");
    EXPECT_EQ(t.heatLabelsWithBand[6], "HEAT 6/30 // RISING");
    EXPECT_EQ(t.heatLabelsWithBand[30], "HEAT 30/30 // REDLINE");
    // One label per enemy kind the content had when the tables were built;
    // generated bosses of encounters run earlier in this process may have
    // joined the table since, so the size is checked against the authored 22.
    EXPECT_GE(t.plusCounts.size(), 23u);
    EXPECT_LE(t.plusCounts.size(), data::EnemyDefs().size() + 1);
    EXPECT_EQ(t.plusCounts[0], "");
    for (size_t i = 1; i < t.plusCounts.size(); ++i) EXPECT_EQ(t.plusCounts[i], "+" + std::to_string(i));
    EXPECT_EQ(t.stageLabels.size(), data::Levels().size() + 2);
    EXPECT_EQ(t.stageLabels[1], "STAGE 1");
    EXPECT_EQ(t.mazeLabels.size(), 32u);
    EXPECT_EQ(t.percentLabels[100], "100%");
    EXPECT_EQ(t.zeroDigest, std::string(64, '0'));
    EXPECT_EQ(t.threatRosterOrder.at("bomber"), 15);
    // Red falls by 17 a bar, but bars 12 to 14 come out one lower (50 where 255 - 12 * 17 is 51),
    // so the values are listed instead of computed. Green is exactly 17 a bar.
    const uint8_t red[] = {255, 238, 221, 204, 187, 170, 153, 136, 119, 102, 85, 68, 50, 33, 16, 0};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(t.equalizerBarColors[size_t(i)].R, red[i]) << i;
        EXPECT_EQ(t.equalizerBarColors[size_t(i)].G, 17 * i) << i;
    }
    const auto* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    // The key holds level 2 while the label carries three stars, so the stars run one ahead of the
    // level.
    EXPECT_EQ(t.starredTowerNames.at({pulse->Name, 2}), pulse->Name + " ***");
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

TEST(PerfDiagnostics, MemoryBaseline) {
    encounterMemoryBaseline b;
    runtimeMemorySample m;
    auto t0 = std::chrono::system_clock::now();
    // Before any capture the difference is zero instead of being measured from an empty baseline.
    auto [h, o, g, r, e] = b.delta(m, t0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(e.count(), 0);
    m.heapAlloc = 1000;
    captureEncounterMemoryBaseline(b, m, t0);
    EXPECT_FALSE(b.previous);
    // The first capture has nothing to compare with, so its growth is 0 despite a heap of 1000.
    EXPECT_EQ(b.startHeapGrowth, 0);
    m.heapAlloc = 400;
    captureEncounterMemoryBaseline(b, m, t0 + std::chrono::seconds(5));
    EXPECT_TRUE(b.previous);
    // Growth is signed: 400 - 1000 = -600.
    EXPECT_EQ(b.startHeapGrowth, -600);
    auto [h2, o2, g2, r2, e2] = b.delta(m, t0);  // clock before the capture
    // A clock five seconds behind the capture gives zero elapsed time, not a negative one.
    EXPECT_EQ(e2.count(), 0);
    EXPECT_EQ(r2, 0);
    // The address sanitizer's allocator keeps its own books: glibc's
    // mallinfo2 reads zero under it.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_GT(readRuntimeMemorySample().heapAlloc, 0u);
#endif
}

}  // namespace
}  // namespace hw::gameplay
