/*
 * Pins the numbers and texts that heat gives a run: the modifiers at a level, the pressure a build
 * adds, and the gain after a fight. The tests feed the heat functions hand-made runs, nodes and
 * results and compare whole strings, so a change of wording or rounding fails them just as a
 * change of balance does. The two tests that build a RunState install the seeded source before
 * they call NewRunState.
 */
#include <gtest/gtest.h>

#include "internal/rogue/heat.hpp"
#include "internal/rogue/test_source.hpp"

namespace hw::rogue {
namespace {

TEST(RogueHeat, ModsTiersAndTexts) {
    // Levels outside 0..30 clamp to the nearer end: -5 must equal 0 in every field, and 99 must
    // equal 30.
    EXPECT_EQ(GetHeatMods(-5), GetHeatMods(0));
    EXPECT_EQ(GetHeatMods(99), GetHeatMods(30));
    HeatMods top = GetHeatMods(30);
    EXPECT_DOUBLE_EQ(top.EnemyHPMult, 1.75);
    EXPECT_DOUBLE_EQ(top.EnemySpeedMult, 1.18);
    EXPECT_DOUBLE_EQ(top.WaveDifficultyBonus, 0.075);
    EXPECT_DOUBLE_EQ(top.ScoreMult, 1.3);
    EXPECT_DOUBLE_EQ(top.ShardMult, 1.18);

    struct Case {
        int64_t level, tier;
        const char* status;
    };
    const Case cases[] = {
        {0, 0, "HEAT 0/30 // COOL"},       {5, 1, "HEAT 5/30 // WARM"},      {6, 2, "HEAT 6/30 // RISING"},
        {8, 2, "HEAT 8/30 // RISING"},     {12, 3, "HEAT 12/30 // HOT"},     {20, 4, "HEAT 20/30 // CRITICAL"},
        {21, 5, "HEAT 21/30 // MELTDOWN"}, {26, 6, "HEAT 26/30 // REDLINE"}, {45, 6, "HEAT 30/30 // REDLINE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeatTier(c.level), c.tier) << c.level;
        EXPECT_EQ(HeatShortStatus(c.level), c.status);
    }
    // A third of the top level gives a third of the top bonuses: 75% enemy HP at 30 becomes 25% at
    // 10, and 18% speed becomes 6%.
    EXPECT_EQ(HeatImpactSummary(10), "+25.0% enemy HP, +6.0% speed, +10.0% score, +6.0% shards");
    EXPECT_EQ(HeatImpactSummary(0), "+0.0% enemy HP, +0.0% speed, +0.0% score, +0.0% shards");
}

TEST(RogueHeat, BuildPressure) {
    testing::InstallSeededSource();
    struct Case {
        const char* name;
        int64_t credits, towers, relics, cards, mutations, skills;
        int64_t want;
    };
    const Case cases[] = {
        {"empty", 0, 0, 0, 0, 0, 0, 0},
        {"credits 250", 250, 0, 0, 0, 0, 0, 0},
        {"credits 251 and six", 251, 0, 3, 0, 0, 0, 1},
        {"three towers", 0, 3, 3, 1, 0, 0, 1},
        {"four towers", 0, 4, 0, 6, 0, 0, 1},
        {"capped", 5000, 9, 20, 20, 10, 40, 6},
        {"skills halve", 0, 0, 0, 0, 0, 14, 1},
    };
    // No run counts as no pressure.
    EXPECT_EQ(HeatBuildPressure(nullptr), 0);
    for (const auto& c : cases) {
        RunState r = NewRunState(1, ArchetypeID::OVERTURE);
        r.Currency = c.credits;
        for (int64_t i = 0; i < c.towers; ++i) r.Towers.push_back("t" + std::to_string(i));
        for (int64_t i = 0; i < c.relics; ++i) r.Relics.push_back("r" + std::to_string(i));
        for (int64_t i = 0; i < c.cards; ++i) r.Cards.push_back("c" + std::to_string(i));
        for (int64_t i = 0; i < c.mutations; ++i) r.Mutations.push_back({"t0", i});
        for (int64_t i = 0; i < c.skills; ++i) r.Skills["t0"].push_back("s");
        EXPECT_EQ(HeatBuildPressure(&r), c.want) << c.name;
    }
}

TEST(RogueHeat, GainBreakdown) {
    testing::InstallSeededSource();
    RunState r = NewRunState(1, ArchetypeID::OVERTURE);
    r.Relics = {"a", "b", "c", "d"};  // pressure 1
    Node boss{.Type = NodeType::BOSS};
    // All 15 lives are left, which earns the clean clear: 1 + 2 + 1 + 1 = 5.
    EncounterResult won{.Victory = true, .LivesRemaining = 15};
    HeatGain g = HeatGainBreakdown(&r, &boss, &won, 15);
    EXPECT_EQ(g.Gain, 5);
    EXPECT_EQ(g.Reasons, (std::vector<std::string>{"+1 victory", "+2 boss", "+1 clean clear", "+1 build pressure"}));

    RunState plain = NewRunState(1, ArchetypeID::OVERTURE);
    Node fight{.Type = NodeType::COMBAT};
    // Losing 9 of 15 lives costs 2 against the 1 for winning. The sum of -1 is held at 0, while
    // both reasons stay in the list.
    EncounterResult hurt{.Victory = true, .LivesRemaining = 6};
    g = HeatGainBreakdown(&plain, &fight, &hurt, 15);
    EXPECT_EQ(g.Gain, 0);
    EXPECT_EQ(g.Reasons, (std::vector<std::string>{"+1 victory", "-2 heavy core damage"}));

    Node elite{.Type = NodeType::ELITE, .EliteDirective = EliteDirectiveInstance{"command_stack", 1.1}};
    // Losing 5 of 15 costs 1 where losing 9 cost 2, so the sum is 1 + 1 + 2 - 1 = 3.
    EncounterResult some{.Victory = true, .LivesRemaining = 10};
    g = HeatGainBreakdown(&plain, &elite, &some, 15);
    EXPECT_EQ(g.Gain, 3);
    EXPECT_EQ(g.Reasons, (std::vector<std::string>{"+1 victory", "+1 elite", "+2 elite directive", "-1 core damage"}));

    // A defeat gives an empty reason list, with no entry for lost lives either.
    EncounterResult lost{.Victory = false};
    EXPECT_EQ(HeatGainBreakdown(&plain, &fight, &lost, 15).Reasons.size(), 0u);
    EXPECT_EQ(HeatGainBreakdown(&plain, nullptr, &won, 15).Gain, 0);
}

}  // namespace
}  // namespace hw::rogue
