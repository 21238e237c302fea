/*
 * Checks the rules at their boundaries and compares error texts word for word, so rewording a
 * message in the validators means changing it here too. The arithmetic tests run on plain values,
 * while the CoopRules fixture first calls Init for the tests that need the built-in suites and
 * towers. Broken definitions are made by copying a valid suite and spoiling one thing, which shows
 * that each check fires on its own.
 */
#include <gtest/gtest.h>

#include "internal/data/coop_rules.hpp"
#include "internal/data/data.hpp"

namespace hw::data {
namespace {

class CoopRules : public ::testing::Test {
protected:
    // Runs once before the first test of this fixture, not before each test, so the tests share
    // the loaded data and must leave it unchanged.
    static void SetUpTestSuite() { Init(); }
};

// Folds success and error into one string, so a table row can expect either "ok" or a message.
std::string failure(const Result<void>& r) { return r ? "ok" : r.error().Message(); }

TEST(CoopRulesArithmetic, RanksSlotsAndActOne) {
    // The pairs sit on both sides of a threshold: 999 and 1000 around rank 2, 36699 and 36700
    // around rank 15.
    const std::pair<int64_t, int64_t> ranks[] = {{-5, 1},     {0, 1},      {999, 1},        {1000, 2},
                                                 {36699, 14}, {36700, 15}, {1'000'000, 15}};
    for (auto [xp, rank] : ranks) EXPECT_EQ(CoopCommandRankFromXP(xp), rank) << xp;
    EXPECT_EQ(CoopCommandXPToNextRank(36700), 0);
    EXPECT_EQ(CoopCommandXPToNextRank(1500), 700);
    const std::pair<int64_t, int64_t> slots[] = {{3, 3}, {4, 4}, {9, 4}, {10, 5}};
    for (auto [rank, n] : slots) EXPECT_EQ(CoopCommandLoadoutSlots(rank), n) << rank;
    EXPECT_EQ(CoopActOneFieldXP(20000), 9100);
    EXPECT_EQ(CoopActOneFieldRankFromXP(20000), 7);
    EXPECT_EQ(CoopActOneFieldXP(-1), 0);
    EXPECT_EQ(CoopActOneFieldRankFromXP(-1), 1);
}

TEST(CoopRulesArithmetic, CompletionXP) {
    EXPECT_EQ(CoopCompletionXP(1, CoopDifficulty::Normal, false, false, false).value(), 1000);
    EXPECT_EQ(CoopCompletionXP(1, CoopDifficulty::Normal, true, false, false).value(), 1200);
    // Operation 12 has a base of 3750, so 3750 * 2.25 * 1.3 = 10968.75; the expected 10969 also
    // covers the rounding.
    EXPECT_EQ(CoopCompletionXP(12, CoopDifficulty::Extreme, true, true, true).value(), 10969);
    // 0 and 5 lie just outside the valid difficulties, as 0 and 13 do for operations below.
    for (int d : {0, 5}) {
        auto r = CoopCompletionXP(1, CoopDifficulty(d), false, false, false);
        // ASSERT stops the test here on an unexpected success, before error() is read from a
        // result that holds none.
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), "invalid co-op difficulty " + std::to_string(d));
    }
    for (int op : {0, 13}) {
        auto r = CoopCompletionXP(op, CoopDifficulty::Normal, false, false, false);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), "unknown co-op operation " + std::to_string(op));
    }
}

TEST(CoopRulesArithmetic, SyncBonusAndRelayPoints) {
    EXPECT_EQ(CoopSyncBonusBasisPoints(3, 8), 1500);
    EXPECT_EQ(CoopSyncBonusBasisPoints(3, 7), 0);
    // Ranks outside 1 to 15 are clamped, which leaves a gap of 14.
    EXPECT_EQ(CoopSyncBonusBasisPoints(0, 20), 1500);
    EXPECT_EQ(CoopRelayPointsFromXP(59999), 59);
    EXPECT_EQ(CoopRelayPointsFromXP(75000), 60);
    EXPECT_EQ(CoopRelayPointsFromXP(0), 0);
}

TEST(CoopRulesArithmetic, RelayAllocation) {
    // Three axes at their limit of 20 reach the Matrix maximum of 60 exactly, so one earned point
    // fewer must fail and 100 earned points change nothing.
    const CoopRelayAllocation full = {{"hero_output", 20}, {"link_potency", 20}, {"unison_duration", 20}};
    struct Case {
        CoopRelayAllocation alloc;
        int64_t earned;
        const char* want;
    };
    const Case cases[] = {
        {full, 60, "ok"},
        {full, 59, "Relay allocation uses 60 of 59 earned points"},
        {full, 100, "ok"},
        {{{"hero_output", 21}}, 60, "Relay axis \"hero_output\" has 21 points"},
        {{{"hero_output", -1}}, 60, "Relay axis \"hero_output\" has -1 points"},
        {{{"hero_speed", 1}}, 60, "unknown Relay axis \"hero_speed\""},
        {{}, 0, "ok"},
        {{}, -1, "negative earned Relay points"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(ValidateCoopRelayAllocation(c.alloc, c.earned)), c.want);
}

TEST_F(CoopRules, BuiltInSuitesAreValid) {
    for (const auto& d : AllCoopCommandDefs()) EXPECT_EQ(failure(ValidateCoopCommandDef(&d)), "ok") << d.ID;
}

TEST_F(CoopRules, BrokenSuitesNameTheirFault) {
    // A copy, so the edits below never reach the shared suite that other tests read.
    const CoopCommandDef base = *GetCoopCommandDef("overture");
    struct Case {
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*edit)(CoopCommandDef&);
        const char* want;
    };
    // Each edit has to pass the checks that run before its target, or an earlier message would
    // appear. The roster of pulse, rapid, tempo and prism is valid and free of repeats, so it gets
    // as far as the capability check and fails on air, the first in order. Clearing the rank-15
    // budget leaves 2100, below the minimum of 2500.
    const Case cases[] = {
        {[](CoopCommandDef& d) { d.Name.clear(); }, "incomplete Command Suite definition"},
        {[](CoopCommandDef& d) { d.Version = 1; }, "suite \"overture\" has invalid version or hero"},
        {[](CoopCommandDef& d) { d.HeroID = "pulse"; }, "suite \"overture\" has invalid version or hero"},
        {[](CoopCommandDef& d) { d.Ranks[6].RequiredXP = 9000; }, "suite \"overture\" has invalid rank entry 7"},
        {[](CoopCommandDef& d) { d.RankOneRoster[1] = "hero_overture"; },
         "suite \"overture\" has invalid rank-1 tower \"hero_overture\""},
        {[](CoopCommandDef& d) { d.RankOneRoster[1] = "pulse"; },
         "suite \"overture\" repeats rank-1 tower \"pulse\""},
        {[](CoopCommandDef& d) { d.RankOneRoster = {"pulse", "rapid", "tempo", "prism"}; },
         "suite \"overture\" cannot provide rank-1 capability \"air\""},
        {[](CoopCommandDef& d) { d.RankOneARIA = {ARIAAbilityType::None, ARIAAbilityType::Sforzando}; },
         "suite \"overture\" has invalid rank-1 ARIA ability 0"},
        {[](CoopCommandDef& d) { d.CoreCapabilities.pop_back(); },
         "suite \"overture\" omits claimed rank-1 capability \"unison\""},
        {[](CoopCommandDef& d) { d.Ranks[4].Package.VisibleChange = false; },
         "suite \"overture\" rank 5 is not a visible package"},
        {[](CoopCommandDef& d) { d.Ranks[4].Package.ID = d.Ranks[3].Package.ID; },
         "suite \"overture\" repeats package \"overture-r04\""},
        {[](CoopCommandDef& d) { d.Ranks[3].Package.LoadoutSlots = 6; },
         "suite \"overture\" rank 4 has invalid loadout capacity"},
        {[](CoopCommandDef& d) { d.Ranks[1].Package.TowerUnlocks = {"hero_adagio"}; },
         "suite \"overture\" rank 2 unlocks invalid tower \"hero_adagio\""},
        {[](CoopCommandDef& d) { d.Ranks[14].Package.PowerBudgetBPS = 0; },
         "suite \"overture\" rank-15 power budget is 2100 BPS"},
        {[](CoopCommandDef& d) { d.Variations[0].RecommissionRequired = 0; },
         "suite \"overture\" has invalid Variation \"overture_v1_divided_baton\""},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one edit from causing the failure of the next.
        CoopCommandDef d = base;
        c.edit(d);
        EXPECT_EQ(failure(ValidateCoopCommandDef(&d)), c.want);
    }
    EXPECT_EQ(failure(ValidateCoopCommandDef(nullptr)), "incomplete Command Suite definition");
    EXPECT_EQ(failure(ValidateCoopRankOneCapabilities(nullptr)), "nil Command Suite");
}

}  // namespace
}  // namespace hw::data
