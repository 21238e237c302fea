/*
 * Checks the data behind four game modes: tower showcases, gauntlets, training lessons and
 * challenges. The tests ask the public lookups for known ids or levels and compare the answers
 * with fixed values or with the underlying tables, and they also ask for ids that must not be
 * found. Where display text sits in a copy table of its own, they pin how that text is laid over a
 * definition. The tables are filled once by the suite set-up, and the tests after that only read
 * them.
 */
#include <gtest/gtest.h>

#include "internal/data/challenges.hpp"
#include "internal/data/data.hpp"
#include "internal/data/gauntlet.hpp"
#include "internal/data/tower_showcase.hpp"
#include "internal/data/towers.hpp"
#include "internal/data/training.hpp"

namespace hw::data {
namespace {

class Modes : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one, so a test that altered
    // the shared tables would affect the tests after it. The edits below therefore touch only
    // returned copies and local definitions.
    static void SetUpTestSuite() { Init(); }
};

TEST_F(Modes, Showcases) {
    auto two = GetPendingTowerShowcases(2);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].TowerID, "pulse");
    const TowerShowcaseCopy* copy = GetTowerShowcaseCopy("pulse");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(two[0].IntroText, copy->IntroText);
    EXPECT_EQ(two[0].TipEmotion, copy->TipEmotion);
    // A level without a showcase gives an empty list, not an error.
    EXPECT_TRUE(GetPendingTowerShowcases(8).empty());
    EXPECT_TRUE(GetPendingTowerShowcases(1).empty());
    auto tempo = GetPendingTowerShowcases(46);
    ASSERT_EQ(tempo.size(), 1u);
    ASSERT_TRUE(tempo[0].PrimaryAnchor.has_value());
    EXPECT_EQ(tempo[0].PrimaryAnchor->Distance, 95);
    ASSERT_EQ(tempo[0].SupportAnchors.size(), 1u);
    EXPECT_EQ(tempo[0].SupportAnchors[0].Distance, 60);
    const std::pair<int64_t, const char*> byLevel[] = {{3, "splash"},     {4, "beam"},     {7, "rapid"},
                                                       {10, "slowing"},   {13, "poison"},  {16, "sniper"},
                                                       {22, "tesla"},     {26, "disruptor"}, {32, "gravity"},
                                                       {35, "drone"},     {36, "prism"},   {38, "sentinel"},
                                                       {42, "nexus"}};
    for (auto [l, id] : byLevel) {
        auto s = GetPendingTowerShowcases(l);
        ASSERT_EQ(s.size(), 1u) << l;
        EXPECT_EQ(s[0].TowerID, id);
    }
    auto a = GetTowerShowcase("beam");
    // The lookup hands out a copy: edits made through a must not reach the table, so a fresh
    // lookup still shows the old text and an EnemyHP of 0.5.
    a->IntroText = "changed";
    a->EnemyHP = 9;
    EXPECT_NE(GetTowerShowcase("beam")->IntroText, "changed");
    EXPECT_EQ(GetTowerShowcase("beam")->EnemyHP, 0.5);
    EXPECT_FALSE(GetTowerShowcase("missile"));
    EXPECT_FALSE(GetTowerShowcase("hero_adagio"));
    EXPECT_FALSE(GetTowerShowcase("nothing"));
    EXPECT_EQ(GetTowerShowcase("prism")->SupportTowers, (std::vector<TowerID>{"pulse", "pulse"}));
    // A scenario without a copy row keeps its own texts.
    TowerShowcaseDef own = towerShowcaseTable().at("nexus");
    applyTowerShowcaseCopy(own, nullptr);
    EXPECT_EQ(own.IntroText, towerShowcaseTable().at("nexus").IntroText);
    for (const auto& [id, c] : towerShowcaseCopyTable()) {
        SCOPED_TRACE(id);
        // These bounds count bytes, as std::string::size does, so a non-ASCII character weighs
        // more than one.
        EXPECT_GE(c.IntroText.size(), 64u);
        EXPECT_LE(c.IntroText.size(), 102u);
        EXPECT_GE(c.PlayHint.size(), 31u);
        EXPECT_LE(c.PlayHint.size(), 59u);
        EXPECT_GE(c.TipText.size(), 31u);
        EXPECT_LE(c.TipText.size(), 87u);
        // at() throws for a missing key, so a copy row without a scenario of the same id fails the
        // test.
        const auto& row = towerShowcaseTable().at(id);
        EXPECT_EQ(c.IntroEmotion, row.IntroEmotion);
        EXPECT_EQ(c.TipEmotion, row.TipEmotion);
        EXPECT_GE(row.IntroText.size(), 72u);
        EXPECT_LE(row.IntroText.size(), 151u);
    }
}

TEST_F(Modes, Gauntlets) {
    const auto& all = AllGauntlets();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].Levels, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(all[1].Levels, (std::vector<int64_t>{5, 9, 14}));
    auto m = GetGauntlet("minimalist_run");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Levels, (std::vector<int64_t>{4, 11}));
    EXPECT_EQ(m->RewardStars, 3);
    EXPECT_FALSE(GetGauntlet("iron_man"));
    GauntletDef odd{"x", "X", "", {0, -2, 5}, {}, {}, 1};
    GauntletDef pair{"y", "Y", "", {-1, 3, 7}, {}, {}, 1};
    // Levels below 1 are dropped first, and a gauntlet left with a single level goes too: odd
    // shrinks from {0, -2, 5} to {5} and vanishes, while pair shrinks from {-1, 3, 7} to {3, 7}
    // and stays.
    auto f = filterGauntlets({odd, pair}, 15);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].Levels, (std::vector<int64_t>{3, 7}));
    auto full = filterGauntlets(gauntletCatalogue(), 75);
    ASSERT_EQ(full.size(), 9u);
    // With a limit of 75 the filter must leave all nine level lists and their order untouched.
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(full[i].Levels, gauntletCatalogue()[i].Levels);
    EXPECT_EQ(gauntletCatalogue()[8].Modifiers.size(), 4u);
}

TEST_F(Modes, TrainingLessons) {
    const auto& l = TrainingLessons();
    ASSERT_EQ(l.size(), 22u);
    auto drone = GetTrainingLesson("tower_drone");
    ASSERT_TRUE(drone);
    EXPECT_EQ(drone->ID, l.back().ID);
    EXPECT_EQ(drone->Title, GetTower("drone")->Name);
    // The lesson text is built from the showcase's PlayHint, so rewording the hint changes both.
    EXPECT_EQ(drone->Description, GetTowerShowcase("drone")->PlayHint + " Short demonstration.");
    EXPECT_FALSE(GetTrainingLesson("tower_pulse"));
    EXPECT_NE(GetTrainingLesson("basics")->Description.find("About 2 minutes."), std::string::npos);
    EXPECT_NE(GetTrainingLesson("controls")->Description.find("About 3 minutes."), std::string::npos);
}

TEST_F(Modes, Challenges) {
    EXPECT_EQ(TutorialChallenges().size(), 20u);
    EXPECT_EQ(HeroChallenges().size(), 5u);
    auto c = GetChallenge("c10a");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Name, "Dual Front");
    EXPECT_EQ(c->Description, GetChallengeCopy("c10a")->Description);
    EXPECT_EQ(c->AriaText, GetChallengeCopy("c10a")->AriaText);
    c->Name = "mine";
    c->Waves.clear();
    // As with the showcases, changes to the returned challenge must not show in the next lookup.
    EXPECT_EQ(GetChallenge("c10a")->Name, "Dual Front");
    EXPECT_EQ(GetChallenge("c10a")->Waves.size(), 2u);
    EXPECT_FALSE(GetChallenge("c6a"));
    // The definitions themselves carry the names the copy gives.
    EXPECT_EQ(TutorialChallenges().front().Name, "Sell Protocol");
    EXPECT_EQ(TutorialChallenges().back().Name, "Mastery Protocol");
    EXPECT_EQ(HeroChallenges().front().Name, "The Conductor");
    EXPECT_EQ(HeroChallengeForHero("hero_adagio")->ID, "hero_adagio");
    EXPECT_EQ(HeroChallengeForHero("hero_adagio")->Name, "The Glacier");
    EXPECT_FALSE(HeroChallengeForHero("pulse"));
    ChallengeDef d;
    d.Description = "own";
    ChallengeCopy partial{"N", "", "A"};
    // An empty field in the copy keeps what the definition already has: Name becomes "N", but
    // Description stays "own".
    applyChallengeCopy(d, &partial);
    EXPECT_EQ(d.Description, "own");
    EXPECT_EQ(d.Name, "N");
    auto c37 = GetChallenge("c37a");
    EXPECT_EQ(c37->AfterLevel, 35);
    // The level a challenge follows and the level whose map it borrows are separate values, here
    // 35 and 37.
    EXPECT_EQ(c37->UsesLevelMap, 37);
    EXPECT_EQ(c37->Constraints.MaxTowers, 2);
    auto c59 = GetChallenge("c59a");
    ASSERT_EQ(c59->Waves.size(), 3u);
    EXPECT_EQ(c59->Waves[2].Spawns[2], (WaveSpawn{"tank", 2, 2.0, 4.0}));
    EXPECT_EQ(c59->Objectives.back().Param, "3");
    EXPECT_TRUE(GetChallenge("c14a")->Constraints.NoPlacement);
    EXPECT_EQ(GetChallenge("c54a")->Reward.Stars, 2);
    EXPECT_EQ(GetChallenge("c1a")->PrePlaced[0].Locked, false);
    for (const auto* list : {&TutorialChallenges(), &HeroChallenges()}) {
        for (const auto& ch : *list) {
            auto got = GetChallenge(ch.ID);
            EXPECT_FALSE(got->Name.empty() || got->Description.empty() || got->AriaText.empty()) << ch.ID;
            EXPECT_EQ(got->Objectives.front().Label, "Survive all waves");
            // The sign of AfterLevel picks the expected multiplier: 0.6 when it is negative,
            // otherwise 0.5, as for c37a with its 35.
            EXPECT_EQ(got->Constraints.EnemyHealthMult, ch.AfterLevel < 0 ? 0.6 : 0.5);
        }
    }
}

}  // namespace
}  // namespace hw::data
