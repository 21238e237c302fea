#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/adaptive.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/modes/mastery.hpp"
#include "internal/scenes/gameplay/world/combat_rules.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {
namespace {

TEST(CombatRules, SkillBonuses) {
    data::Init();
    EXPECT_EQ(calculateSkillBonuses({}, ""), std::make_tuple(1.0, 1.0, 1.0));
    EXPECT_EQ(calculateSkillBonuses({"no_such_skill"}, ""), std::make_tuple(1.0, 1.0, 1.0));
    auto [d, r, f] = calculateSkillBonuses({"pulse_util_1", "pulse_util_2"}, "");
    EXPECT_EQ(d, 1.0);
    EXPECT_DOUBLE_EQ(r, 1.15 * 1.2);
    EXPECT_EQ(f, 1.0);
    // Mode factors only while that exact mode is active.
    EXPECT_EQ(calculateSkillBonuses({"pulse_util_4"}, "sniper"), std::make_tuple(1.0, 2.0, 0.5));
    EXPECT_EQ(calculateSkillBonuses({"pulse_util_4"}, "Sniper"), std::make_tuple(1.0, 1.0, 1.0));
}

TEST(CombatRules, BossDamage) {
    data::EnemyDef boss;
    boss.IsBoss = true;
    boss.BossWeakness.WeakToTowers = {"beam", "pulse"};
    boss.BossWeakness.WeakDamageMult = 1.5;
    boss.BossWeakness.DamageResistance = 0.2;
    Enemy e;
    setEnemyDef(e, &boss);
    e.Pos = {100, 100};

    EXPECT_EQ(CalculateBossDamage(nullptr, "pulse", 50, 0, 0), std::make_pair(50.0, 0.0));
    auto [dmg, pierce] = CalculateBossDamage(&e, "pulse", 100, 0, 0);
    EXPECT_DOUBLE_EQ(dmg, 120);
    EXPECT_EQ(pierce, 1);
    e.BossSlamCharging = true;
    EXPECT_DOUBLE_EQ(CalculateBossDamage(&e, "pulse", 100, 0, 0).first, 240);
    e.BossSlamCharging = false;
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
    Scene s;
    s.resetScoreSkill();
    SceneDoor::waves(s).waveMgr.NextWaveTimer = 5;  // every start below is early
    WaveDef w;
    w.Spawns = {WaveSpawn{"basic", 3, 1, 0}, WaveSpawn{"tank", 10, 0.5, 3}};
    s.onScoreSkillWaveStart(w);
    EXPECT_EQ(SceneDoor::world(s).score, 88);
    EXPECT_DOUBLE_EQ(SceneDoor::world(s).scoreSkill.waveTargetTime, 19.5);
    EXPECT_EQ(SceneDoor::world(s).scoreSkill.waveBonus, 117);
    s.advanceScoreSkillWave(10);
    s.onScoreSkillWaveCleared();
    EXPECT_EQ(SceneDoor::world(s).score, 88 + int64_t(1.1 * 57));
    for (int i = 1; i < 34; ++i) s.onScoreSkillWaveStart(w);
    EXPECT_EQ(SceneDoor::world(s).scoreSkill.mult, 25);
    int64_t before = SceneDoor::world(s).score;
    s.onScoreSkillWaveStart(w);
    EXPECT_EQ(SceneDoor::world(s).score - before, 2000);
}

TEST(ScoreBonuses, EndOfLevel) {
    data::Init();
    Scene s;
    s.resetScoreSkill();
    SceneDoor::world(s).score = 3;
    s.applyEndLevelBonuses();
    EXPECT_EQ(SceneDoor::world(s).score, 3);
    EXPECT_TRUE(SceneDoor::world(s).scoreSkill.endBreakdown.empty());

    SceneDoor::world(s).score = 1000;
    SceneDoor::world(s).scoreSkill.wavesTotal = 20;
    SceneDoor::world(s).scoreSkill.wavesEarly = 17;
    int n = 0;
    for (auto& [id, placed] : SceneDoor::world(s).scoreSkill.towerTypes) placed = ++n <= 5;
    s.applyEndLevelBonuses();
    ASSERT_EQ(SceneDoor::world(s).scoreSkill.endBreakdown.size(), 3u);
    EXPECT_EQ(SceneDoor::world(s).scoreSkill.endBreakdown[0].Label, "No lives lost");
    EXPECT_EQ(SceneDoor::world(s).scoreSkill.endBreakdown[0].Amount, 250);
    EXPECT_EQ(SceneDoor::world(s).scoreSkill.endBreakdown[1].Label, "No pauses");
    EXPECT_EQ(SceneDoor::world(s).scoreSkill.endBreakdown[2].Label, "Aggressive pacing");
    EXPECT_EQ(SceneDoor::world(s).score, 1000 + 250 + 100 + 200);

    SceneDoor::world(s).score = 1000;
    n = 0;
    for (auto& [id, placed] : SceneDoor::world(s).scoreSkill.towerTypes) placed = ++n <= 6;
    SceneDoor::world(s).scoreSkill.wavesEarly = 20;
    SceneDoor::world(s).scoreSkill.livesLost = true;
    SceneDoor::world(s).scoreSkill.paused = true;
    s.applyEndLevelBonuses();
    ASSERT_EQ(SceneDoor::world(s).scoreSkill.endBreakdown.size(), 2u);
    EXPECT_EQ(SceneDoor::world(s).scoreSkill.endBreakdown[0].Label, "Every wave rushed");
    EXPECT_EQ(SceneDoor::world(s).scoreSkill.endBreakdown[1].Label, "Tower variety");
}

TEST(ScoreBonuses, MultText) {
    Scene s;
    struct Case {
        double mult;
        const char* want;
    };
    for (auto c : {Case{1.0001, ""}, Case{1.1, "\u00d71.1"}, Case{1.21, "\u00d71.21"}, Case{1.05, "\u00d71.05"},
                   Case{2.0, "\u00d72"}, Case{1.006, "\u00d71.01"}}) {
        SceneDoor::world(s).scoreSkill.mult = c.mult;
        EXPECT_EQ(s.scoreSkillMultText(), c.want) << c.mult;
    }
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

TEST(Mastery, ChallengeRules) {
    data::Init();
    Scene s;
    SceneDoor::world(s).levelNum = 2;  // "Complete within 90 seconds"
    SceneDoor::endOfLevelRun(s).levelElapsedTime = std::chrono::seconds(90);
    EXPECT_TRUE(checkMasteryChallenge(s));
    SceneDoor::endOfLevelRun(s).levelElapsedTime = std::chrono::seconds(90) + std::chrono::nanoseconds(1);
    EXPECT_FALSE(checkMasteryChallenge(s));

    SceneDoor::world(s).levelNum = 17;  // only pulse, beam and sniper
    EXPECT_TRUE(checkMasteryChallenge(s));  // nothing placed
    SceneDoor::world(s).match.towerTypes = {"pulse", "sniper"};
    EXPECT_TRUE(checkMasteryChallenge(s));
    SceneDoor::world(s).match.towerTypes.insert("tesla");
    EXPECT_FALSE(checkMasteryChallenge(s));

    SceneDoor::world(s).levelNum = 9999;
    EXPECT_FALSE(checkMasteryChallenge(s));
}

TEST(Mastery, LastStand) {
    World w;
    w.match.masteryPerks.LastStandActive = true;
    w.match.masteryPerks.LastStandThreshold = 5;
    w.match.masteryPerks.LastStandRateMult = 1.5;
    w.lives = 5;
    EXPECT_EQ(w.lastStandFireRateMult(nullptr), 1.5);
    w.lives = 6;
    EXPECT_EQ(w.lastStandFireRateMult(nullptr), 1.0);
}

class flushingSaves final : public neutralSaveManager, public profileFlusher {
public:
    int flushes = 0;
    bool perf = false;
    bool adaptive = false;
    void FlushNow() override { ++flushes; }
    bool IsAdaptiveQualityEnabled() override { return adaptive; }
    bool IsPerfLoggingEnabled() override { return perf; }
};

using quietConn = memoryConn;

TEST(SceneExit, FlushesAndKeepsPreservedConnection) {
    data::Init();
    flushingSaves saves;
    saves.perf = true;  // 0 frames must not divide by zero
    quietConn conn;
    Scene s;
    s.SetSaveManager(&saves);
    s.SetMultiplayerConn(&conn, true, 1, 0);
    SceneDoor::modes(s).mp.preserveConnection = true;
    s.OnExit();
    EXPECT_EQ(saves.flushes, 1);
    EXPECT_EQ(SceneDoor::modes(s).mp.conn, &conn);
    EXPECT_FALSE(SceneDoor::modes(s).mp.preserveConnection);
    s.OnExit();
    EXPECT_EQ(SceneDoor::modes(s).mp.conn, nullptr);
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

class fakeEngine final : public EngineMetrics {
public:
    double fps = 60, tps = 60, gpu = 0;
    bool fullscreen = false;
    double ActualFPS() override { return fps; }
    double ActualTPS() override { return tps; }
    double LastGPUFrameSeconds() override { return gpu; }
    bool IsFullscreen() override { return fullscreen; }
};

class fakeRenderHost final : public AdaptiveRenderController {
public:
    int64_t capacity = 0, tier = -1;
    int64_t AdaptiveRenderCapacity() override { return capacity; }
    void CaptureAdaptiveRenderBaseline() override {}
    void RestoreAdaptiveRenderBaseline() override {}
    void SetAdaptiveRenderTier(int64_t t) override { tier = t; }
};

struct AdaptiveQuality : ::testing::Test {
    flushingSaves saves;
    fakeEngine engine;
    fakeRenderHost host;
    Scene s;
    Enemy e;
    void SetUp() override {
        saves.adaptive = true;
        s.SetSaveManager(&saves);
        s.SetEngineMetrics(&engine);
        SceneDoor::world(s).enemies.push_back(&e);  // not idle
    }
    void TearDown() override { SceneDoor::world(s).enemies.clear(); }
};

TEST_F(AdaptiveQuality, GpuPressureRisesEveryTwoSeconds) {
    engine.gpu = 1.25 / 60;
    const double step = 1.0 / 60;
    std::vector<int64_t> seen;
    for (int i = 0; i < 60 * 7; ++i) {
        updateAdaptiveQuality(s, step);
        if (seen.empty() || seen.back() != SceneDoor::world(s).perf.adaptivePressure) seen.push_back(SceneDoor::world(s).perf.adaptivePressure);
    }
    EXPECT_EQ(SceneDoor::world(s).perf.adaptiveTarget, 3);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(AdaptiveQuality, FrameRateReliefAndTiers) {
    engine.fps = 45;
    SceneDoor::world(s).perf.adaptivePressure = 6;
    updateAdaptiveQuality(s, 1.0 / 60);
    EXPECT_EQ(SceneDoor::world(s).perf.adaptiveTarget, 3);
    EXPECT_EQ(SceneDoor::world(s).perf.adaptivePressure, 5);  // c = 5 < 6

    SceneDoor::host(s).renderController = &host;
    host.capacity = 2;
    SceneDoor::world(s).perf.adaptiveHoldTime = 100;  // hold: the pressure stays at 5
    updateAdaptiveQuality(s, 1.0 / 60);
    EXPECT_EQ(SceneDoor::world(s).perf.renderLevel, 2);
    EXPECT_EQ(host.tier, 2);
    EXPECT_EQ(SceneDoor::world(s).perf.qualityLevel, 3);
    EXPECT_TRUE(SceneDoor::world(s).perf.mediumQuality);
    EXPECT_FALSE(SceneDoor::world(s).perf.reducedQuality);
    engine.fullscreen = true;
    updateAdaptiveQuality(s, 1.0 / 60);
    EXPECT_EQ(SceneDoor::world(s).perf.qualityLevel, 2);

    saves.adaptive = false;
    updateAdaptiveQuality(s, 1.0 / 60);
    EXPECT_EQ(SceneDoor::world(s).perf.adaptivePressure, 0);
    EXPECT_EQ(SceneDoor::world(s).perf.qualityLevel, 0);
    EXPECT_EQ(host.tier, 0);
    SceneDoor::host(s).renderController = nullptr;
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
    const uint8_t red[] = {255, 238, 221, 204, 187, 170, 153, 136, 119, 102, 85, 68, 50, 33, 16, 0};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(t.equalizerBarColors[size_t(i)].R, red[i]) << i;
        EXPECT_EQ(t.equalizerBarColors[size_t(i)].G, 17 * i) << i;
    }
    const auto* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(t.starredTowerNames.at({pulse->Name, 2}), pulse->Name + " ***");
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

TEST(Escalation, DrawTakePurge) {
    data::Init();
    Scene s;
    const auto& all = data::EscalationModifiers();
    ASSERT_EQ(all.size(), 27u);
    for (size_t i = 0; i + 1 < all.size(); ++i) SceneDoor::modes(s).escalation.active.push_back(&all[i]);
    Rand before = SceneDoor::world(s).simRNG;
    ASSERT_TRUE(s.generateEscalationChoices());
    EXPECT_EQ(SceneDoor::modes(s).escalation.choices[0], &all.back());
    EXPECT_EQ(SceneDoor::modes(s).escalation.choices[1], nullptr);
    EXPECT_EQ(SceneDoor::world(s).simRNG.Int63(), before.Int63());  // a one-card shuffle draws nothing
    const auto take = [](Scene& in, int64_t i) {
        SceneDoor::modes(in).escalation.picking = true;
        return bool(applyRecordedCommand(in, indexCommand(commandKind::escalationPick, i)));
    };
    EXPECT_FALSE(take(s, 1));  // empty slot: nothing
    EXPECT_EQ(SceneDoor::modes(s).escalation.active.size(), 26u);
    EXPECT_TRUE(take(s, 0));
    EXPECT_FALSE(s.generateEscalationChoices());

    // Lives granted by a card stay when it is purged.
    Scene t;
    const data::EscalationModifier* tough = nullptr;
    for (const auto& m : all) {
        if (m.Name == "Tough Skin") tough = &m;
    }
    ASSERT_NE(tough, nullptr);
    SceneDoor::modes(t).escalation.choices[0] = tough;
    SceneDoor::world(t).lives = 10;
    EXPECT_TRUE(take(t, 0));
    EXPECT_EQ(SceneDoor::world(t).lives, 10 + tough->BonusLives);
    const auto purge = [&](int64_t i) {
        SceneDoor::modes(t).escalation.picking = true;
        return bool(applyRecordedCommand(t, indexCommand(commandKind::escalationPurge, i)));
    };
    EXPECT_FALSE(purge(5));  // out of range: nothing
    EXPECT_EQ(SceneDoor::modes(t).escalation.active.size(), 1u);
    EXPECT_TRUE(purge(0));
    EXPECT_TRUE(SceneDoor::modes(t).escalation.active.empty());
    EXPECT_EQ(SceneDoor::world(t).lives, 10 + tough->BonusLives);
}

// The purge is a player's command like the pick: every maker's purge acts
// alike, and one outside the active cards is refused and leaves the pick open.
TEST(Escalation, PurgeIsACommand) {
    data::Init();
    const auto& all = data::EscalationModifiers();
    for (bool recorded : {false, true}) {
        SCOPED_TRACE(recorded);
        Scene s;
        escalationState& e = SceneDoor::modes(s).escalation;
        e.active = {&all[0], &all[1]};
        e.picking = true;
        auto purge = [&](int64_t i) {
            const encounterCommand c = indexCommand(commandKind::escalationPurge, i);
            return recorded ? applyRecordedCommand(s, c) : submitCommand(s, c, playerClick);
        };
        EXPECT_FALSE(purge(2));
        EXPECT_EQ(e.active.size(), 2u);
        EXPECT_TRUE(e.picking);
        EXPECT_TRUE(purge(1));
        ASSERT_EQ(e.active.size(), 1u);
        EXPECT_EQ(e.active[0], &all[0]);
        EXPECT_FALSE(e.picking);
    }
}

TEST(Escalation, Recalc) {
    data::EscalationModifier a, b;
    a.EnemySpeedMult = 1.25;
    a.Weight = -1;
    b.EnemySpeedMult = 2.0;
    b.Weight = -2;
    Scene s;
    SceneDoor::world(s).score = 4242;
    SceneDoor::modes(s).escalation.active = {&a, &b};
    s.recalcEscalationMods();
    EXPECT_DOUBLE_EQ(SceneDoor::modes(s).dailyMods.EnemySpeedMult, 2.5);
    EXPECT_EQ(SceneDoor::modes(s).dailyMods.TowerFireRateMult, 1.0);
    EXPECT_EQ(SceneDoor::modes(s).escalation.multiplier, -3);
    EXPECT_EQ(SceneDoor::modes(s).escalation.score, 4242);
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

TEST(PerfDiagnostics, MemoryBaseline) {
    encounterMemoryBaseline b;
    runtimeMemorySample m;
    auto t0 = std::chrono::system_clock::now();
    auto [h, o, g, r, e] = b.delta(m, t0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(e.count(), 0);
    m.heapAlloc = 1000;
    captureEncounterMemoryBaseline(b, m, t0);
    EXPECT_FALSE(b.previous);
    EXPECT_EQ(b.startHeapGrowth, 0);
    m.heapAlloc = 400;
    captureEncounterMemoryBaseline(b, m, t0 + std::chrono::seconds(5));
    EXPECT_TRUE(b.previous);
    EXPECT_EQ(b.startHeapGrowth, -600);
    auto [h2, o2, g2, r2, e2] = b.delta(m, t0);  // clock before the capture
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
