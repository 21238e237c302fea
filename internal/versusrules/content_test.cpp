/*
 * Pins the versus content and career rules to exact values, so that a change to a table, a
 * rounding step or a range check shows up as a failed expectation. The cases lean on the edges:
 * both sides of the authored wave table, the integer limit, the first and last ranks, and IDs that
 * must be refused. The shared fixture loads the game data first, since the enemy, kit and wave
 * checks look things up in it.
 */
#include "internal/versusrules/content.hpp"

#include <gtest/gtest.h>

#include "internal/data/data.hpp"

namespace hw::versus {
namespace {

class VersusContentTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Without the data even the wave tests would
    // fail, because validating the rules looks up towers and enemies.
    static void SetUpTestSuite() { data::Init(); }
};

TEST_F(VersusContentTest, ArenaLevel) {
    EXPECT_FALSE(GetVersusLevel(199));
    auto l = GetVersusLevel(200);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Name, "Mirror Warde");
    EXPECT_EQ(l->StartingCurrency, 450);
    EXPECT_EQ(l->StartingLives, 20);
    ASSERT_EQ(l->Paths.size(), 2u);
    EXPECT_EQ(l->Paths[1].Points[2], (data::PathPoint{770, 630}));
    // The lane has to finish on the core itself.
    EXPECT_EQ(l->Paths[0].Points.back(), l->CorePosition);
}

TEST_F(VersusContentTest, WavesPastTheTableRepeatTheLastSixAndGrow) {
    struct Case {
        int64_t n;
        std::vector<std::pair<std::string, int64_t>> counts;
        int64_t bonus;
    };
    // Wave 15 is the last authored one and must come back unchanged. 16 and 22 both build on wave
    // 10, one and seven steps past the table, while 21 builds on wave 15: 14 flying plus 504 / 100
    // rounded up is 20, and 250 + 6 * 250 / 20 is 325.
    const Case cases[] = {
        {15, {{"boss", 2}, {"spawner", 8}, {"flying", 14}}, 250},
        {16, {{"boss", 2}, {"fast", 22}, {"flying", 11}}, 183},
        {21, {{"boss", 3}, {"spawner", 11}, {"flying", 20}}, 325},
        {22, {{"boss", 2}, {"fast", 29}, {"flying", 15}}, 236},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        data::WaveDef w;
        ASSERT_TRUE(GetVersusWave(c.n, DefaultVersusRules(), w));
        EXPECT_EQ(w.Number, c.n);
        ASSERT_EQ(w.Spawns.size(), c.counts.size());
        for (size_t i = 0; i < c.counts.size(); ++i) {
            EXPECT_EQ(w.Spawns[i].EnemyID, c.counts[i].first);
            EXPECT_EQ(w.Spawns[i].Count, c.counts[i].second);
        }
        EXPECT_EQ(w.BonusCurrency, c.bonus);
        // The production rules must give the identical wave, down to the delays and start times
        // that the table of cases leaves out.
        data::WaveDef p;
        ASSERT_TRUE(GetProductionVersusWave(c.n, DefaultProductionVersusRules(), p));
        EXPECT_EQ(p, w);
    }
    data::WaveDef w;
    EXPECT_FALSE(GetVersusWave(0, DefaultVersusRules(), w));
    EXPECT_FALSE(GetVersusWave(-3, DefaultVersusRules(), w));
    auto slow = DefaultVersusRules();
    // Validation accepts 60 ticks only, so these rules fail although wave 3 exists, and w must
    // come back empty.
    slow.TickRate = 30;
    EXPECT_FALSE(GetVersusWave(3, slow, w));
    EXPECT_TRUE(w.Spawns.empty());
    // A wave number near the integer limit saturates instead of overflowing.
    ASSERT_TRUE(GetVersusWave(INT64_MAX, DefaultVersusRules(), w));
    for (const auto& s : w.Spawns) EXPECT_GT(s.Count, 0);
    // Every wave in the repeating cycle pays at least 170, so 5 % growth over this many steps
    // passes the limit whichever one is picked.
    EXPECT_EQ(w.BonusCurrency, INT64_MAX);
}

TEST_F(VersusContentTest, SupportedEnemies) {
    for (const char* id : {"basic", "fast", "tank", "boss", "swarm", "flying", "spawner", "shielded"})
        EXPECT_TRUE(IsVersusEnemySupported(id)) << id;
    for (const char* id : {"mender", "warden", "", "boss_helix7"}) EXPECT_FALSE(IsVersusEnemySupported(id)) << id;
}

TEST_F(VersusContentTest, BotDifficulty) {
    EXPECT_EQ(VersusBotDifficulty{3}.String(), "Hard");
    EXPECT_EQ(VersusBotDifficulty{5}.Description(),
              "Full Omega synergy planning and ruthless execution under the same rules.");
    // The values just outside the range 1 to 5 get the fallback texts and never index the name
    // tables.
    for (uint8_t v : {0, 6}) {
        EXPECT_FALSE(VersusBotDifficulty{v}.Valid());
        EXPECT_EQ(VersusBotDifficulty{v}.String(), "Unknown");
        EXPECT_EQ(VersusBotDifficulty{v}.Description(), "");
    }
}

TEST_F(VersusContentTest, CareerMatchXP) {
    using O = VersusCareerOutcome;
    struct Case {
        O outcome;
        int64_t waves;
        uint8_t bot;
        bool noAward;
        int64_t want;
    };
    // The loss counts 25 of its 30 waves: (1500 + 500) * 0.5 = 1000. The draw without waves still
    // earns its base, 750 * 1.1 = 825. The last case lands on 1462.5 and checks that halves round
    // up.
    const Case cases[] = {
        {O::Win, 12, 0, false, 1720},  {O::Loss, 30, 1, false, 1000}, {O::Draw, 0, 5, false, 825},
        {O::Win, 25, 0, true, 0},      {O::Draw, 10000, 2, false, 1463},
    };
    for (const auto& c : cases) {
        auto xp = VersusCareerMatchXP(c.outcome, c.waves, {c.bot}, c.noAward);
        ASSERT_TRUE(xp);
        EXPECT_EQ(*xp, c.want);
    }
    // The cast builds an outcome that no enumerator names, which the function has to catch before
    // indexing its base table.
    auto bad = VersusCareerMatchXP(O(0), 1, {}, false);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "invalid VS career outcome 0");
    bad = VersusCareerMatchXP(O::Win, 10001, {}, false);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "invalid VS waves survived 10001");
}

TEST_F(VersusContentTest, RanksAndUnlocks) {
    // Pairs such as 999 and 1000 check that a rank begins exactly at its threshold, and 90000 that
    // the ladder stops at 15.
    const std::pair<int64_t, int> ranks[] = {{-5, 1}, {0, 1}, {999, 1}, {1000, 2}, {32999, 14}, {33000, 15}, {90000, 15}};
    for (auto [xp, rank] : ranks) EXPECT_EQ(VersusCareerRankFromXP(xp), rank) << xp;
    EXPECT_EQ(VersusCareerXPForRank(13), 25300);
    EXPECT_TRUE(VersusCareerUnlocksThroughRank(1).empty());
    EXPECT_TRUE(VersusCareerUnlocksThroughRank(0).empty());
    EXPECT_EQ(VersusCareerUnlocksThroughRank(20).size(), 14u);
    EXPECT_EQ(VersusCareerUnlocksThroughRank(3).back().ID, "waveform_phase");
    EXPECT_FALSE(VersusCareerUnlockForRank(1));
    EXPECT_EQ(VersusCareerUnlockForRank(15)->Name, "Mirror Master Frame");
    EXPECT_EQ(VersusCareerUnlockByID("deploy_echo")->Rank, 6);
    EXPECT_FALSE(VersusCareerUnlockByID("nope"));
}

TEST_F(VersusContentTest, TowerKits) {
    ProductionVersusTowerKit kit;
    ASSERT_TRUE(ProductionVersusTowerKitFor("missile", kit));
    EXPECT_EQ(kit.ModeCount, 2);
    EXPECT_EQ(kit.SkillIDs(), (std::vector<data::SkillID>{"missile_dmg_4", "missile_spd_4", "missile_ult"}));
    EXPECT_EQ(kit.ModeIDs[1], "ciws");
    // kit still holds the missile result here, so the next check proves that a refused hero clears
    // it.
    EXPECT_FALSE(ProductionVersusTowerKitFor("hero_overture", kit));
    EXPECT_TRUE(kit.TowerID.empty());
    EXPECT_FALSE(ProductionVersusTowerKitFor("nope", kit));
}

}  // namespace
}  // namespace hw::versus
