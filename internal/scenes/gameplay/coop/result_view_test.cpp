/*
 * Checks the end screen's status lines, result card and XP figures on hand-built inputs, with no
 * scene behind them. resultWith supplies a common starting result that each case then alters. The
 * coopProgress fixture loads the content tables first, because the progress figures look up the
 * suite's ranks there; the plain TEST cases don't ask for those figures.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/data/coop.hpp"
#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/parts/coop_result_view.hpp"

namespace hw::gameplay {
namespace {

// Takes whichever suite the data lists first, so the tests don't depend on a particular suite's
// name.
std::string firstSuite() { return std::string(data::AllCoopCommandSuiteIDs().front()); }

// A built result of the local seat 0 with the suite claimed at c XP.
coopResultInputs resultWith(int64_t claimed, int64_t delta) {
    // The role is left at its default, which the status cases below read as the host. The seats
    // differ in setups and finishes (2 and 1 against 0 and 3), so a swapped seat or counter shows
    // up.
    coopResultInputs in;
    in.operationOrdinal = 1, in.operationName = "Open Channel";
    in.terminal.built = true;
    in.terminal.seats[0] = {firstSuite(), delta, 2, 1};
    in.terminal.seats[1] = {firstSuite(), delta, 0, 3};
    in.hasClaim = true, in.claimSuiteID = firstSuite(), in.claimedXP = claimed;
    return in;
}

// The suites' content tables.
struct coopProgress : ::testing::Test {
    static void SetUpTestSuite() { data::Init(); }
};

TEST(coopResultStatus, FollowsTheResultFromFinalizingToBothSaved) {
    struct statusCase {
        const char* name;
        void (*set)(coopResultInputs&);
        const char* want;
    };
    // Each entry changes a fresh resultWith(0, 100), so no case inherits state from the one
    // before.
    const statusCase cases[] = {
        {"no result yet", [](coopResultInputs& in) { in.terminal.built = false; }, "FINALIZING RESULT // DO NOT LEAVE"},
        {"saving", [](coopResultInputs&) {}, "PERSISTING LOCAL PROFILE"},
        {"a failing save", [](coopResultInputs& in) { in.terminal.error = "disk full"; },
         "SAVE RETRYING // RESULT WILL NOT ADVANCE"},
        {"host saved, guest not yet", [](coopResultInputs& in) { in.terminal.localPersisted = true, in.terminal.ackMask = 1; },
         "LOCAL PROFILE SAVED // WAITING FOR PARTNER ACK"},
        {"host, both acknowledged", [](coopResultInputs& in) { in.terminal.localPersisted = true, in.terminal.ackMask = 3; },
         "BOTH PROFILES SAVED // SESSION READY"},
        {"guest saved",
         [](coopResultInputs& in) { in.isHost = false, in.localSeat = 1, in.terminal.localPersisted = true; },
         "LOCAL PROFILE SAVED // ACKNOWLEDGED"},
        {"leaving unsettled", [](coopResultInputs& in) { in.peer = true, in.exitConfirmArmed = true; },
         "CONFIRM EXIT // UNSAVED OR UNACKNOWLEDGED REWARD MAY BE LOST"},
        {"leaving settled",
         [](coopResultInputs& in) {
             in.peer = true, in.exitConfirmArmed = true;
             // The exit confirmation is still armed here, but a saved profile with both
             // acknowledgements is settled, so the normal status wins over the warning.
             in.terminal.localPersisted = true, in.terminal.ackMask = 3;
         },
         "BOTH PROFILES SAVED // SESSION READY"},
    };
    for (const statusCase& c : cases) {
        coopResultInputs in = resultWith(0, 100);
        c.set(in);
        EXPECT_EQ(coopPersistenceStatus(in), c.want) << c.name;
    }
}

TEST(coopResultView, NamesTheMedalsInOrderAndCapsTheRanks) {
    coopResultInputs in = resultWith(0, 1000);
    // Leaves out the middle bit to show that a gap in the mask adds no stray separator.
    in.terminal.medals = 1 | 4;
    in.terminal.applied.previousRank = 5, in.terminal.applied.newRank = 9;
    coopResultViewModel v = coopResultView(in);
    EXPECT_EQ(v.title, "OP 01 // OPEN CHANNEL");
    EXPECT_EQ(v.medals, "CLEAR  +  DUET");
    EXPECT_EQ(v.previousRank, 5);
    // The applied rank 9 is cut to 7, the highest rank shown.
    EXPECT_EQ(v.newRank, 7);
    EXPECT_EQ(v.setups[1], 0);
    EXPECT_EQ(v.finishes[1], 3);
    in.terminal.medals = 0;
    EXPECT_EQ(coopResultView(in).medals, "NO MEDALS // CLEAR THE OPERATION TO EARN XP");
    in.terminal.built = false;
    v = coopResultView(in);
    EXPECT_FALSE(v.hasResult);
    EXPECT_TRUE(v.suite.empty());
    coopResultInputs none;
    EXPECT_EQ(coopResultView(none).title, "RAZU VOZEDAVE");
}

TEST_F(coopProgress, ProvisionalFiguresSplitWhatTheSuiteCannotTake) {
    // 36000 leaves 700 below the 36700 cap, so 300 of the 1000 are banked. The shown XP stops at
    // 9100.
    const auto f = coopProgressFeedback(resultWith(36000, 1000));
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->suiteXPGained, 700);
    EXPECT_EQ(f->accountXPBanked, 300);
    EXPECT_EQ(f->xp, 9100);
    EXPECT_TRUE(f->capped);
    EXPECT_TRUE(f->unlocked.empty()) << "already past rank 7";
}

TEST_F(coopProgress, ARankUpListsItsUnlocksAndTheNextRank) {
    // 2500 XP lies in rank 3, which runs from 2200 up to 3600, so 1100 remain to rank 4.
    auto f = buildCoopProgressFeedback(firstSuite(), 2, 3, 2500, 1500, 0);
    ASSERT_TRUE(f.has_value());
    ASSERT_EQ(f->unlocked.size(), 1u);
    EXPECT_EQ(f->unlocked[0].rank, 3);
    ASSERT_TRUE(f->next.has_value());
    EXPECT_EQ(f->next->rank, 4);
    EXPECT_EQ(f->nextRequiredXP, 3600);
    EXPECT_EQ(f->remaining, 1100);

    // The new rank 9 is clamped to 7, which leaves ranks 6 and 7 as unlocks and no next rank.
    f = buildCoopProgressFeedback(firstSuite(), 5, 9, 12000, 3000, 0);
    ASSERT_TRUE(f.has_value());
    ASSERT_EQ(f->unlocked.size(), 2u);
    EXPECT_EQ(f->unlocked[1].rank, 7);
    EXPECT_TRUE(f->capped);
    EXPECT_FALSE(f->next.has_value());
    EXPECT_EQ(f->xp, 9100);
    EXPECT_FALSE(buildCoopProgressFeedback("no_such_suite", 1, 2, 0, 0, 0).has_value());
}

TEST_F(coopProgress, TheAppliedFiguresReplaceTheProvisionalOnesExceptForADuplicate) {
    coopResultInputs in = resultWith(2000, 1000);
    in.terminal.localPersisted = true;
    // In order: applied, duplicate, suite XP, banked XP, previous rank, new rank. The total
    // becomes 2000 + 800 = 2800 until a stored total overrides it.
    in.terminal.applied = {true, false, 800, 200, 2, 3};
    auto f = coopProgressFeedback(in);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->suiteXPGained, 800);
    EXPECT_EQ(f->accountXPBanked, 200);
    EXPECT_EQ(f->xp, 2800);
    in.currentSuiteXP = 2900;
    EXPECT_EQ(coopProgressFeedback(in)->xp, 2900);

    in.currentSuiteXP.reset();
    // With no new rank in a duplicate, the rank comes from the total: 2000 claimed plus the
    // provisional 1000 is 3000, which is rank 3.
    in.terminal.applied = {false, true, 0, 0, 2, 0};
    f = coopProgressFeedback(in);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->suiteXPGained, 1000) << "a duplicate keeps the provisional figures";
    EXPECT_EQ(f->newRank, coopSuiteRankOf(3000));
}

TEST_F(coopProgress, NoFiguresWhileSavingFailsOrTheSuiteIsNotTheResults) {
    coopResultInputs in = resultWith(0, 500);
    // A save error withholds the figures as long as nothing has been applied; once applied is set
    // they are shown in spite of the error.
    in.terminal.error = "disk full";
    EXPECT_FALSE(coopProgressFeedback(in).has_value());
    in.terminal.applied.applied = true;
    EXPECT_TRUE(coopProgressFeedback(in).has_value()) << "already applied";
    in = resultWith(0, 500);
    in.claimSuiteID = "other";
    EXPECT_FALSE(coopProgressFeedback(in).has_value());
    in = resultWith(0, 500);
    in.hasClaim = false;
    EXPECT_FALSE(coopProgressFeedback(in).has_value());
    // 999 and 1000 sit on either side of the first threshold, and 99999 shows that the rank stops
    // at 15.
    EXPECT_EQ(coopSuiteRankOf(0), 1);
    EXPECT_EQ(coopSuiteRankOf(999), 1);
    EXPECT_EQ(coopSuiteRankOf(1000), 2);
    EXPECT_EQ(coopSuiteRankOf(99999), 15);
}

}  // namespace
}  // namespace hw::gameplay
