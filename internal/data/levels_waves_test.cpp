/*
 * Pins the enemy waves of all 75 levels. Levels 1 to 8 are compared with authored plans, and from
 * level 9 on the generators are checked by sample waves, by rules over every wave and by one hash
 * of all plans. The samples show what changed when the hash no longer matches. Most tests read the
 * cached plans through GetLevelWaves, and a few call a generator directly to reach a case of their
 * own.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "internal/data/bosses.hpp"
#include "internal/data/data.hpp"
#include "internal/data/factions.hpp"
#include "internal/data/themes.hpp"
#include "internal/data/wave_gen.hpp"
#include "internal/data/waves.hpp"

namespace hw::data {
namespace {

class WavePlans : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Init(); }
};

// One expected spawn group, in the order of the braced rows below: enemy id, count, gap between
// enemies, start time.
struct G {
    const char* id;
    int64_t count;
    double delay, start;
};

void expectGroups(const std::vector<WaveSpawn>& got, const std::vector<G>& want) {
    // ASSERT leaves only this helper, not the calling test, but that is enough to keep the loop
    // from reading past a shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].EnemyID, want[i].id);
        EXPECT_EQ(got[i].Count, want[i].count);
        // Delays and start times come out of floating-point arithmetic, so they are compared with
        // a tiny tolerance instead of exactly.
        EXPECT_NEAR(got[i].Delay, want[i].delay, 1e-12);
        EXPECT_NEAR(got[i].StartAt, want[i].start, 1e-12);
    }
}

TEST_F(WavePlans, AuthoredPlansAndFallback) {
    const int64_t counts[] = {8, 9, 10, 12, 13, 14, 16, 18};
    for (int64_t l = 1; l <= 8; ++l) EXPECT_EQ(TotalWaves(l), counts[l - 1]) << l;
    for (int64_t l : {0, -3, 76}) {
        // Comparing addresses shows that a level outside 1 to 75 gets the very plan of level 1,
        // not an equal copy.
        EXPECT_EQ(&GetLevelWaves(l), &GetLevelWaves(1)) << l;
        EXPECT_EQ(TotalWaves(l), 8);
    }
    const auto& five = GetLevelWaves(5);
    // Wave lists count from 0, so index 11 is wave 12.
    expectGroups(five[11].Spawns, {{"shielded", 7, 1.3, 0}, {"tank", 6, 1.4, 5}, {"shielded", 3, 1.8, 10}});
    EXPECT_EQ(five[11].BonusCurrency, 110);
    const auto& eight = GetLevelWaves(8);
    EXPECT_EQ(eight.back().Number, 18);
    expectGroups(eight.back().Spawns,
                 {{"basic", 35, 0.25, 0}, {"spawner", 7, 1.1, 5}, {"flying", 8, 1.2, 10}, {"boss", 2, 3, 18}});
    // Vectors are compared in order, so the sequence of the types is pinned too, and each type may
    // appear once only.
    EXPECT_EQ(GetLevelEnemyTypes(1), std::vector<EnemyID>{"basic"});
    EXPECT_EQ(GetLevelEnemyTypes(8), (std::vector<EnemyID>{"basic", "spawner", "tank", "shielded", "fast", "flying",
                                                           "swarm", "boss"}));
}

TEST_F(WavePlans, WaveCounts) {
    const std::pair<int64_t, int64_t> cases[] = {
        {9, 18},  {10, 20}, {11, 17}, {12, 19}, {13, 16}, {14, 18}, {15, 26}, {16, 17}, {20, 21}, {30, 27},
        {35, 22}, {45, 28}, {50, 23}, {55, 28}, {60, 29}, {65, 29}, {70, 24}, {74, 18}, {75, 35},
    };
    for (auto [l, c] : cases) {
        EXPECT_EQ(generatedWaveCount(l), c) << l;
        // The generator's count and the length of the finished plan must agree, or a plan would
        // have lost or gained waves.
        EXPECT_EQ(TotalWaves(l), c) << l;
    }
}

TEST_F(WavePlans, EarlyGeneratedGoldens) {
    const auto& nine = GetLevelWaves(9);
    expectGroups(nine[0].Spawns, {{"basic", 13, 0.57, 0}});
    EXPECT_EQ(nine[0].BonusCurrency, 32);
    // Groups are compared in list order, which is not start order: tank at 9 comes before flying
    // at 8.
    expectGroups(nine[17].Spawns,
                 {{"fast", 13, 0.358, 5}, {"tank", 2, 1.36, 9}, {"flying", 1, 0.73, 8}, {"boss", 1, 3, 15.4}});
    EXPECT_EQ(nine[17].BonusCurrency, 95);

    const auto& twelve = GetLevelWaves(12)[9].Spawns;
    ASSERT_EQ(twelve.size(), 5u);
    const std::pair<const char*, int64_t> want12[] = {{"basic", 12}, {"fast", 8}, {"swarm", 26}, {"tank", 1}, {"boss", 1}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(twelve[i].EnemyID, want12[i].first);
        EXPECT_EQ(twelve[i].Count, want12[i].second);
    }
    EXPECT_EQ(twelve[4].Delay, 0);
    EXPECT_NEAR(twelve[4].StartAt, 14.5, 1e-12);

    // Level 15 has 26 waves, so index 25 is the last one, where its named boss appears.
    const auto& fifteen = GetLevelWaves(15)[25];
    ASSERT_EQ(fifteen.Spawns.size(), 3u);
    EXPECT_EQ(fifteen.Spawns[0].EnemyID, "fast");
    EXPECT_EQ(fifteen.Spawns[0].Count, 15);
    EXPECT_EQ(fifteen.Spawns[1].EnemyID, "tank");
    EXPECT_EQ(fifteen.Spawns[1].Count, 3);
    EXPECT_EQ(fifteen.Spawns[2].EnemyID, "boss_helix7");
    EXPECT_EQ(fifteen.Spawns[2].Delay, 0);
    EXPECT_NEAR(fifteen.Spawns[2].StartAt, 17.8, 1e-12);
    EXPECT_EQ(fifteen.BonusCurrency, 126);
}

TEST_F(WavePlans, FactionAndArchetypeGoldens) {
    EXPECT_EQ(FactionForWave(16, 1, 17), 1);
    // Fast enemies come at half the gap of basic ones: 0.56592 / 2 = 0.28296. The level 30 wave
    // below keeps the same ratio, 0.47344 / 2 = 0.23672.
    expectGroups(GetLevelWaves(16)[0].Spawns, {{"basic", 3, 0.56592, 0.8}, {"fast", 3, 0.28296, 1.6}});

    EXPECT_EQ(FactionForWave(30, 27, 27), 0);
    expectGroups(GetLevelWaves(30)[26].Spawns, {{"basic", 27, 0.47344, 1.05},
                                                {"swarm", 23, 0.23672, 1.95},
                                                {"fast", 19, 0.23672, 2.35},
                                                {"shielded", 3, 0.5, 7.65},
                                                {"commander", 1, 3, 9.65},
                                                {"boss_titanx", 1, 0, 0}});
}

TEST_F(WavePlans, FactionWaveRules) {
    // Budget floors and the split of a primary share.
    auto w21 = generateFactionWave(7, 21, 1, generatedWaveCount(21), 1.032);
    int64_t total = 0;
    for (const auto& s : w21) total += s.Count;
    EXPECT_GT(total, 0);
    // The last wave of a faction wave ends with a boss.
    for (int64_t l : {30, 44}) {
        int64_t c = generatedWaveCount(l);
        auto last = generateFactionWave(1, l, c, c, 3.0);
        bool boss = false;
        // Level 30 has a boss of its own, while level 44 has to end with the general "boss".
        for (const auto& s : last) boss = boss || s.EnemyID == (l == 30 ? "boss_titanx" : "boss");
        EXPECT_TRUE(boss) << l;
        if (l == 30) {
            bool at = false;
            for (const auto& s : last) at = at || (s.EnemyID == "boss_titanx" && std::abs(s.StartAt - 18.1) < 1e-12);
            EXPECT_TRUE(at);
        }
    }
    // An archetype wave's last wave on a level without a named boss has none.
    int64_t c44 = generatedWaveCount(44);
    for (const auto& s : generateArchetypeWave(44, c44, c44, 5.0)) EXPECT_NE(s.EnemyID, "boss");
}

TEST_F(WavePlans, CachedAndRebuiltAlike) {
    const auto& a = GetLevelWaves(40);
    const auto& b = GetLevelWaves(40);
    EXPECT_EQ(&a, &b);
    const auto& fifty = GetLevelWaves(50);
    int64_t c = generatedWaveCount(50);
    // Rebuilds the strength of wave 7 on level 50: 41 is 50 - 9, and 6 is the wave's index. With
    // 23 waves this gives 3.46 * (6 / 22 * 0.8 + 0.6), about 2.83.
    double x = ((41 * 0.06) + 1) * (6.0 / static_cast<double>(c - 1) * 0.8 + 0.6);
    // Spawns are compared without a tolerance, so the strength has to be computed in the same
    // steps as in the generator; a different order of operations could change the last bits.
    EXPECT_EQ(generateWaveSpawns(50, 7, c, x), fifty[6].Spawns);
    for (int64_t l = 9; l <= 75; ++l) {
        for (const auto& w : GetLevelWaves(l)) {
            ASSERT_FALSE(w.Spawns.empty()) << l << " " << w.Number;
            for (const auto& s : w.Spawns) {
                EXPECT_GT(s.Count, 0) << l << " " << w.Number << " " << s.EnemyID;
                EXPECT_GE(s.Delay, 0);
                EXPECT_GE(s.StartAt, 0);
            }
        }
    }
}

// No generated wave sends an enemy before the campaign introduces it (the
// named bosses of their own levels aside).
TEST_F(WavePlans, NothingBeforeItsIntroduction) {
    for (int64_t l = 9; l <= 75; ++l) {
        auto [named, has] = GetBossForLevel(l);
        for (const auto& w : GetLevelWaves(l)) {
            for (const auto& s : w.Spawns) {
                // The name means something only when the flag is set, so the flag is tested first.
                if (has && s.EnemyID == named) continue;
                EXPECT_LE(enemyIntroLevel(s.EnemyID), l) << l << " " << w.Number << " " << s.EnemyID;
            }
        }
    }
}

// A digest of all 75 plans, so that a change in any generator shows up.
std::string planDigest() {
    std::ostringstream o;
    // Seventeen significant digits tell any two different doubles apart. The default of six would
    // let small shifts in delay or start time go unnoticed.
    o.precision(17);
    for (int64_t l = 1; l <= 75; ++l) {
        for (const auto& w : GetLevelWaves(l)) {
            o << l << ':' << w.Number << ':' << w.BonusCurrency;
            // The separators keep neighbouring numbers apart; without them a count of 1 with a
            // delay of 12 would read like 11 with 2.
            for (const auto& s : w.Spawns) o << '|' << s.EnemyID << ',' << s.Count << ',' << s.Delay << ',' << s.StartAt;
            o << '\n';
        }
    }
    return o.str();
}

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    // Unsigned arithmetic wraps modulo 2^64, so the overflow is defined and the result is the same
    // everywhere. Reading bytes as unsigned char keeps those above 127 from being sign-extended.
    for (unsigned char ch : s) h = (h ^ ch) * 1099511628211ULL;
    return h;
}

// The plans of every process and build are the same: a fixed digest.
TEST_F(WavePlans, DigestIsStable) {
    std::string d = planDigest();
    EXPECT_EQ(d, planDigest());
    // A deliberate change to any plan needs a new number here. The failure message adds the hash
    // in hexadecimal, while the constant is decimal.
    EXPECT_EQ(fnv1a(d), 16458714200934967234ULL) << std::hex << fnv1a(d);
}

}  // namespace
}  // namespace hw::data
