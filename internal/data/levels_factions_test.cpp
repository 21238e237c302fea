/*
 * Checks how factions, enemy introductions and level themes shape the waves of later levels. The
 * choices are functions of level and wave, so most checks compare plain return values or repeat a
 * call. The layout helpers append groups to a spawn list the caller owns, and the theme step looks
 * at what that list already holds before it adds more. The data tables have to be loaded by the
 * fixture first.
 */
#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/data/factions.hpp"
#include "internal/data/themes.hpp"
#include "internal/data/wave_gen.hpp"
#include "internal/data/waves.hpp"

namespace hw::data {
namespace {

class FactionRules : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Init(); }
};

using IDs = std::vector<EnemyID>;

TEST_F(FactionRules, FactionChoices) {
    // Factions stay off for the first 15 levels, whatever the wave; 0 means no faction.
    for (int64_t l = 1; l <= 15; ++l)
        for (int64_t w = 1; w <= 30; ++w) ASSERT_EQ(FactionForWave(l, w, 20), 0) << l << " " << w;
    EXPECT_EQ(AvailableFactions(16), (std::vector<FactionID>{1, 2, 6}));
    EXPECT_EQ(AvailableFactions(28), (std::vector<FactionID>{1, 2, 3, 4, 5, 6, 7}));
    for (int64_t w = 1; w <= 35; ++w) {
        EXPECT_NE(FactionForWave(75, w, 35), 0) << w;
        // Level 44 is still without a second faction and level 59 without a third.
        EXPECT_EQ(SecondaryFactionForWave(44, w, 18), 0);
        EXPECT_EQ(TertiaryFactionForWave(59, w, 18), 0);
    }
    for (int64_t l = 45; l <= 75; ++l) {
        for (int64_t w = 1; w <= 30; ++w) {
            FactionID a = FactionForWave(l, w, 0), b = SecondaryFactionForWave(l, w, 0);
            FactionID c = TertiaryFactionForWave(l, w, 0);
            // Factions of one wave must differ, but 0 is exempt because two empty places may well
            // coincide.
            if (b != 0) {
                EXPECT_NE(a, b);
            }
            if (c != 0) {
                EXPECT_NE(c, a);
                EXPECT_NE(c, b);
            }
        }
    }
    // The wave count does not change the choice for this wave.
    EXPECT_EQ(FactionForWave(30, 3, 27), FactionForWave(30, 3, 99));
    auto [p, s] = FactionEnemiesForLevel(7, 30);
    EXPECT_EQ(p, (IDs{"carrier", "relay"}));
    EXPECT_EQ(s, (IDs{"tank"}));
    auto [p9, s9] = FactionEnemiesForLevel(9, 30);
    // Faction 9 does not exist and gives two empty rosters rather than an error.
    EXPECT_TRUE(p9.empty() && s9.empty());
    // every primary roster member, each in exactly one roster
    EXPECT_EQ(EnemyPrimaryFactions().size(), 21u);
}

TEST_F(FactionRules, Introductions) {
    EXPECT_EQ(introEnemyForLevel(16), "harrier");
    EXPECT_EQ(introEnemyForLevel(9), "");
    EXPECT_EQ(introEnemyForLevel(75), "");
    // An id without an introduction gets 99, above the highest level used here, 75, so a
    // comparison by level keeps it out.
    EXPECT_EQ(enemyIntroLevel("boss_helix7"), 99);
    EXPECT_EQ(EnemyIntroLevel("bomber"), 46);
    EXPECT_EQ(EnemyIntros().size(), 16u);
    const EnemyIntroDef* f = GetEnemyIntro("flying");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->RosterLabel, "AIR");
    EXPECT_EQ(f->AlertTitle, "FLYING UNITS DETECTED!");
    for (const auto& [id, d] : EnemyIntros()) {
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // prefix test.
        EXPECT_EQ(d.CounterHint.rfind("COUNTER: ", 0), 0u) << id;
        EXPECT_TRUE(d.ShowInRoster);
        EXPECT_FALSE(d.RosterSummary.empty() || d.RosterCounter.empty() || d.AlertSummary.empty());
    }
    EXPECT_EQ(GetEnemyIntro("basic"), nullptr);
}

TEST_F(FactionRules, Themes) {
    const std::pair<int64_t, const char*> names[] = {
        {18, "Brood Surge"},      {20, "Attrition Net"}, {30, "Brood Surge"},
        {70, "Air Interdiction"}, {45, "Mixed Arms"},    {50, "Mixed Arms"},
        {48, "Air Interdiction"}, {42, "Air Supremacy: Shield Wall"},
    };
    for (auto [l, n] : names) EXPECT_EQ(LevelThemeForLevel(l).Name, n) << l;
    auto t42 = LevelThemeForLevel(42);
    // Level 42 has its own name, faction list and mix limit on top of the numbered theme.
    EXPECT_EQ(t42.ID, 8);
    EXPECT_EQ(t42.AllowedFactions, (std::vector<FactionID>{6, 7}));
    EXPECT_EQ(t42.MaxFactionMix, 2);
    auto t29 = LevelThemeForLevel(29);
    EXPECT_TRUE(themeAllowsFaction(t29, 3));
    EXPECT_EQ(t29.MaxFactionMix, 1);
    EXPECT_TRUE(LevelThemeForLevel(45).SignatureGroups.empty());
    for (int64_t l = 71; l <= 75; ++l) {
        auto t = LevelThemeForLevel(l);
        EXPECT_EQ(t.ID, 10);
        // The last levels share one theme, but the third faction is allowed from level 73 on.
        EXPECT_EQ(t.MaxFactionMix, l <= 72 ? 2 : 3);
    }
    auto t16 = LevelThemeForLevel(16);
    EXPECT_TRUE(themeAllowsEnemy(16, "commander", t16));
    EXPECT_FALSE(themeAllowsEnemy(16, "warden", LevelThemeForLevel(17)));
    // A boss stays out of the themed pool even at level 75, because bosses are placed separately
    // from pool enemies.
    EXPECT_FALSE(themeAllowsEnemy(75, "boss", LevelThemeForLevel(75)));
    EXPECT_EQ(themedEnemyPool(16, t16), (IDs{"basic", "fast", "flying", "harrier"}));
    auto conv = LevelThemeForLevel(75);
    auto pair = themedSupportPair(75, 4, conv);
    ASSERT_EQ(pair.size(), 2u);
    // Two different supports are drawn, and the same level and wave give the same pair again.
    // Level 30 gets the commander alone.
    EXPECT_NE(pair[0], pair[1]);
    EXPECT_EQ(pair, themedSupportPair(75, 4, conv));
    EXPECT_EQ(themedSupportPair(30, 4, LevelThemeForLevel(30)), (IDs{"commander"}));
}

TEST_F(FactionRules, TacticalLayout) {
    // Duplicates are dropped and the heavy front goes first. Ids without a rank keep the order
    // they came in, so "zeta" stays ahead of "alpha".
    EXPECT_EQ(orderedTacticalEnemies({"bomber", "basic", "tank", "basic"}), (IDs{"tank", "basic", "bomber"}));
    EXPECT_EQ(orderedTacticalEnemies({"zeta", "alpha"}), (IDs{"zeta", "alpha"}));
    EXPECT_EQ(tacticalStartOffset("tank", 0, 0.7), 0);
    EXPECT_NEAR(tacticalStartOffset("hive", 1, 1.0), 4.15, 1e-12);
    EXPECT_EQ(tacticalStartOffset("bomber", 0, 0), 3.8);
    const std::tuple<int64_t, int64_t, const char*> leads[] = {
        {13, 5, "basic"}, {13, 6, "fast"}, {14, 1, "tank"}, {20, 1, "shielded"}};
    for (auto [l, w, id] : leads) EXPECT_EQ(escortTypeForLevel(l, w), id);
    // The lead group gets three units per support, 1 to 3 and 3 to 9, but not without limit: four
    // supports get 10 instead of 12.
    const std::pair<std::vector<int64_t>, int64_t> escorts[] = {{{1}, 3}, {{1, 1, 1}, 9}, {{2, 2}, 10}};
    for (const auto& [counts, lead] : escorts) {
        std::vector<WaveSpawn> list;
        IDs ids(counts.size(), "commander");
        appendEscortGroup(list, 20, 1, ids, 4, counts);
        ASSERT_EQ(list.size(), counts.size() + 1);
        EXPECT_EQ(list[0].Count, lead);
    }
    std::vector<WaveSpawn> skip;
    appendEscortGroup(skip, 20, 1, {"commander", "warden"}, 4, {0, 1});
    ASSERT_EQ(skip.size(), 2u);
    // The first support would start 2 after the lead and each later one another 0.5, so the second
    // starts at 4 + 2 + 0.5.
    EXPECT_EQ(skip[1].StartAt, 6.5);  // the skipped support keeps its slot

    EXPECT_EQ(signatureGroupWave(0, 2, 17), 4);
    EXPECT_EQ(signatureGroupWave(1, 2, 17), 14);
    // These values fit a first wave at a quarter of the count and a last one three before the end,
    // with even steps cut down to whole waves. For 18 waves: 4, then 4 + 11/3 = 7, then 11 and 15.
    const int64_t w44[] = {4, 7, 11, 15};
    for (int64_t i = 0; i < 4; ++i) EXPECT_EQ(signatureGroupWave(i, 4, 18), w44[i]);
    const int64_t w75[] = {8, 11, 14, 18, 21, 25, 28, 32};
    for (int64_t i = 0; i < 8; ++i) EXPECT_EQ(signatureGroupWave(i, 8, 35), w75[i]);

    // Wave 14 of 17 is where the second of two signature groups falls. The list already holds a
    // commander, so the escorted commander group is left out and one group is added.
    std::vector<WaveSpawn> held = {{"fast", 3, 0.3, 1}, {"commander", 1, 3, 2}};
    injectThemeSignatureSpawns(held, 16, 14, 17);
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[2].EnemyID, "basic");
    EXPECT_EQ(held[2].Count, 2);
    EXPECT_EQ(held[2].Delay, 0.75);
    EXPECT_NEAR(held[2].StartAt, 6.303125, 1e-12);
    // Without a commander the escort group is added too: six tanks lead two commanders, three for
    // each, and the commanders follow 2 later.
    std::vector<WaveSpawn> bare = {{"fast", 3, 0.3, 1}};
    injectThemeSignatureSpawns(bare, 16, 14, 17);
    ASSERT_EQ(bare.size(), 4u);
    EXPECT_EQ(bare[2], (WaveSpawn{"tank", 6, 0.5, 5.3}));
    EXPECT_EQ(bare[3].EnemyID, "commander");
    EXPECT_EQ(bare[3].Count, 2);
    EXPECT_NEAR(bare[3].StartAt, 7.3, 1e-12);
    // Wave 13 is not a signature wave, so the list must come back unchanged.
    std::vector<WaveSpawn> same = {{"fast", 3, 0.3, 1}};
    injectThemeSignatureSpawns(same, 16, 13, 17);
    EXPECT_EQ(same, (std::vector<WaveSpawn>{{"fast", 3, 0.3, 1}}));
}

TEST_F(FactionRules, FactionBudgets) {
    // budget = trunc(mult * trunc(8 + 5x)): faction 7 on level 21 wave 1 gives 8, faction 2 gives 14
    auto sum = [](const std::vector<WaveSpawn>& v) {
        int64_t t = 0;
        for (const auto& s : v) t += s.Count;
        return t;
    };
    // faction 7 on level 21 wave 1 (x = 1.032): budget 8, primary 4 carriers, roster one tank
    auto f7 = generateFactionWave(7, 21, 1, generatedWaveCount(21), 1.032);
    ASSERT_EQ(f7.size(), 2u);
    EXPECT_EQ(f7[0].EnemyID, "carrier");
    // Half of the budget of 8 goes to the primary roster. The counts add up to 5, so units are not
    // a direct measure of budget spent.
    EXPECT_EQ(f7[0].Count, 4);
    EXPECT_EQ(f7[1].EnemyID, "tank");
    EXPECT_EQ(f7[1].Count, 1);
    // the lowest scale still sends units
    EXPECT_GE(sum(generateFactionWave(7, 21, 2, 17, 0.0)), 1);
    // faction 2 on a Brood Surge level: budget 14, primary 7 over spawner and swarm, remainder first
    auto f2 = generateFactionWave(2, 18, 1, 19, 1.032);
    // Further groups may follow; the split of the primary half is what matters, 7 over two enemies
    // as 4 and 3.
    ASSERT_GE(f2.size(), 2u);
    EXPECT_EQ(f2[0].EnemyID, "spawner");
    EXPECT_EQ(f2[0].Count, 4);
    EXPECT_EQ(f2[1].EnemyID, "swarm");
    EXPECT_EQ(f2[1].Count, 3);
}

}  // namespace
}  // namespace hw::data
