/*
 * Checks the end screen's verdict words and career block against hand-built career states:
 * pending, failed, ranked up, at the top and at rank 0. Each state runs through the status line,
 * bar and next line together, so a case shows that the three agree.
 */
#include <gtest/gtest.h>

#include "internal/versus/present/endtab.hpp"

namespace hw::versus::present {
namespace {

// Builds a state whose save went through; the arguments are the previous rank, the new rank, the
// total XP and the award, in that order.
live::VersusCareerMatchState saved(int64_t prev, int64_t rank, int64_t xp, int64_t award) {
    live::VersusCareerMatchState c;
    c.persisted = true;
    c.previousRank = prev, c.newRank = rank, c.newXP = xp, c.xpAwarded = award;
    return c;
}

TEST(VersusEndTab, VerdictWords) {
    struct Case {
        uint8_t result;
        arena::ArenaID seat;
        tonedText want;
    };
    const Case cases[] = {
        {0, 0, {"RESULT PENDING", endTone::accent}}, {3, 1, {"DRAW", endTone::draw}},
        {1, 0, {"VICTORY", endTone::victory}},       {2, 0, {"DEFEAT", endTone::defeat}},
        {2, 1, {"VICTORY", endTone::victory}},       {1, 1, {"DEFEAT", endTone::defeat}},
    };
    // The result is cast because a uint8_t would be printed as a character.
    for (const Case& c : cases) EXPECT_EQ(versusVerdictWord(c.result, c.seat), c.want) << int(c.result);
}

TEST(VersusEndTab, CareerBlock) {
    live::VersusCareerMatchState failing;
    // The state stays unpersisted, so the error text alone turns the pending line into the save
    // warning.
    failing.errorText = "save: disk full";
    // 800 XP past the 3600 where rank 4 begins is half of the way to rank 5, which gives the 0.5
    // below.
    const auto rankUp = saved(3, 4, 3600 + 800, 240);
    const auto top = saved(15, 15, 40000, 120);
    auto unlocked = saved(4, 5, 5200, 300);
    // The label must win over the unlock lookup for the following rank. 5200 XP is where rank 5
    // starts, so the bar is empty.
    unlocked.unlockLabel = "UNLOCKED // RESONANT ARENA FRAME";
    const live::VersusCareerMatchState pending;
    const auto rankZero = saved(0, 0, 10, 10);
    // The state holds its write's task, so the cases point at it.
    struct Case {
        const char* name;
        const live::VersusCareerMatchState* c;
        tonedText status;
        double fraction;
        std::string next;
    };
    const Case cases[] = {
        {"pending", &pending, {"CAREER RESULT PENDING", endTone::muted}, 0, ""},
        {"save failed", &failing, {"CAREER SAVE PENDING", endTone::defeat}, 0, ""},
        {"rank-up 3 to 4", &rankUp, {"RANK 4 ACHIEVED   +240 XP", endTone::magenta}, 0.5,
         "NEXT // RANK 5 \xC2\xB7 RESONANT ARENA FRAME"},
        {"rank 15", &top, {"RANK 15   +120 XP", endTone::cyan}, 1, ""},
        {"rank 0 shows as 1", &rankZero, {"RANK 1   +10 XP", endTone::cyan}, 0.01, ""},
        {"unlock label first", &unlocked, {"RANK 5 ACHIEVED   +300 XP", endTone::magenta}, 0, "UNLOCKED // RESONANT ARENA FRAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(versusCareerStatusLine(*c.c), c.status);
        // The fraction comes from a floating-point division, so it is compared with a tolerance.
        EXPECT_NEAR(versusCareerProgressFraction(*c.c), c.fraction, 1e-9);
        EXPECT_EQ(versusCareerNextLine(*c.c), c.next);
    }
    // The heights left are 71.9, 72, 85.9 and 86 px: a limit that is met exactly already admits
    // its row.
    EXPECT_EQ(versusCareerBlockFit(171.9, 100), careerBlockFit::none);
    EXPECT_EQ(versusCareerBlockFit(172, 100), careerBlockFit::withoutNextLine);
    EXPECT_EQ(versusCareerBlockFit(185.9, 100), careerBlockFit::withoutNextLine);
    EXPECT_EQ(versusCareerBlockFit(186, 100), careerBlockFit::whole);
}

}  // namespace
}  // namespace hw::versus::present
