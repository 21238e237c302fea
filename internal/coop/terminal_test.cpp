/*
 * Pins the seat rewards, the nonce text and the statistic clamp with fixed numbers, then runs
 * build and validate against each other. The sealed fixture sets up a victory in operation 1 in
 * which seat 0 clears it for the first time and seat 1 has cleared it before. Its tests alter that
 * encounter, its outcome or the finished result and compare the exact error message.
 */
#include "internal/coop/terminal.hpp"

#include <gtest/gtest.h>

#include "internal/coop/rules.hpp"

namespace hw::coop {
namespace {

multiplayer::CoopCommandProfile suite(std::string id, int64_t rank) {
    multiplayer::CoopCommandProfile c;
    c.SuiteID = std::move(id);
    c.Rank = rank;
    return c;
}

TEST(CoopTerminal, SeatXPWithTheMentorBonus) {
    const auto op3 = *loadOperation(3).Mission;
    const auto hard = data::CoopDifficulty::Hard;
    struct row {
        int64_t own, partner;
        int64_t want;
    };
    // The gaps within the rank limits are 5, 4, 14 (0 counts as 1, 20 as 15) and 4, so the first
    // and third rows carry the bonus.
    for (const row& r : {row{1, 6, 3235}, row{1, 5, 2813}, row{0, 20, 3235}, row{11, 20, 2813}}) {
        auto xp = coopSeatXP(op3, hard, true, 3, suite("overture", r.own), suite("adagio", r.partner));
        ASSERT_TRUE(xp) << xp.error().Message();
        EXPECT_EQ(*xp, r.want) << r.own << " " << r.partner;
    }
    auto cleared = suite("overture", 1);
    cleared.ClearedOperations = {3};
    cleared.OperationMedals = {{3, uint8_t(hard), 3}};
    EXPECT_EQ(coopSeatCrystals(op3, true, cleared), 0);
    EXPECT_EQ(coopSeatCrystals(op3, true, suite("adagio", 1)), op3.Rewards.Currency);
    // A partner eight ranks above adds nothing to a defeat, whose base is 0.
    EXPECT_EQ(*coopSeatXP(op3, hard, false, 0, suite("overture", 1), suite("adagio", 9)), 0);
}

TEST(CoopTerminal, NonceAndStatistics) {
    EXPECT_EQ(terminalNonce(7, 2, 255, 900), "result-07-2-00000000000000ff-900");
    EXPECT_EQ(terminalNonce(12, 0, -1, 0), "result-12-0-ffffffffffffffff-0");
    struct row {
        double v;
        uint64_t want;
    };
    // 2.5 and 2.49 sit on either side of the rounding limit; infinity has to stop at the cap like
    // any other large value.
    for (auto r : {row{-3, 0}, row{0, 0}, row{std::nan(""), 0}, row{2.5, 3}, row{2.49, 2}, row{1e13, 1000000000000},
                   row{INFINITY, 1000000000000}})
        EXPECT_EQ(clampCoopStat(r.v), r.want) << r.v;
}

struct sealed : ::testing::Test {
    data::CoopMissionDef op = *loadOperation(1).Mission;
    multiplayer::ProfileSnapshot p0, p1;
    terminalEncounter e;
    terminalOutcome o;

    void SetUp() override {
        p0.Coop = suite("overture", 1);
        p1.Coop = suite("adagio", 1);
        // Makes seat 1 a repeat clear, so its crystals are 0 while seat 0 gets the full currency.
        p1.Coop->ClearedOperations = {1};
        // e points at op, p0 and p1, so a test that changes these members afterwards changes what
        // build and validate see.
        e = {&op, "duet-0000000000000005", 1, 5, data::CoopDifficulty::Normal, {&p0, &p1}};
        o = {true, 1, 4000, 120'000'000'000, 3, {}, {}};
    }
};

TEST_F(sealed, TheGuestAcceptsWhatItsOwnProfilesRecompute) {
    auto r = buildTerminalResult(e, o);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(r->CompletedPhases, op.Phases.size());
    EXPECT_EQ(r->DurationMillis, 120000u);
    EXPECT_EQ(r->Seats[0].CrystalDelta, op.Rewards.Currency);
    EXPECT_EQ(r->Seats[1].CrystalDelta, 0);
    EXPECT_GT(r->Seats[0].XPDelta, 0);
    EXPECT_TRUE(validateTerminalForEncounter(e, *r));

    struct row {
        void (*spoil)(terminalEncounter&, terminalResult&);
        std::string want;
    };
    // Each row breaks one thing and leaves the checks before it satisfied, so the message shows
    // which check refused. In the last row seat 1's profile is gone, yet seat 0 is reported: it is
    // checked first and needs its partner's rank.
    const row rows[] = {
        {[](terminalEncounter& e, terminalResult&) { e.Difficulty = data::CoopDifficulty::Hard; },
         "terminal result does not match the active DUET encounter"},
        {[](terminalEncounter&, terminalResult& r) { r.TerminalTick += 1; },
         "terminal result nonce is not derived from this encounter"},
        {[](terminalEncounter&, terminalResult& r) { r.StoryFlags.clear(); },
         "terminal completion rewards do not match the authored operation"},
        {[](terminalEncounter&, terminalResult& r) { r.Seats[1].XPDelta += 1; },
         "terminal result XP schedule mismatch for seat 1"},
        {[](terminalEncounter&, terminalResult& r) { r.Seats[0].CrystalDelta = 0; },
         "terminal result currency schedule mismatch for seat 0"},
        {[](terminalEncounter& e, terminalResult&) { e.Profiles[1] = nullptr; },
         "terminal result XP schedule mismatch for seat 0"},
    };
    for (const row& c : rows) {
        // Fresh copies keep one row's damage out of the next.
        terminalEncounter enc = e;
        terminalResult res = *r;
        c.spoil(enc, res);
        auto v = validateTerminalForEncounter(enc, res);
        ASSERT_FALSE(v) << c.want;
        EXPECT_EQ(v.error().Message(), c.want);
    }
}

TEST_F(sealed, ADefeatCarriesNoRewards) {
    o.Victory = false, o.Medals = 0, o.Phase = 1;
    auto r = buildTerminalResult(e, o);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(r->CompletedPhases, 1);
    EXPECT_TRUE(r->StoryFlags.empty());
    for (const auto& s : r->Seats) EXPECT_EQ(s.XPDelta + s.CrystalDelta, 0);
    EXPECT_TRUE(validateTerminalForEncounter(e, *r));
    r->StoryFlags = {op.Rewards.FirstClearToken};
    EXPECT_EQ(validateTerminalForEncounter(e, *r).error().Message(), "failed terminal result carries completion rewards");
}

TEST_F(sealed, ASeatWithoutASuiteStopsTheBuild) {
    p1.Coop.reset();
    EXPECT_EQ(buildTerminalResult(e, o).error().Message(), "seat 1 has no Command Suite");
    // The mission is tested before the suites, so the message changes although seat 1 still has
    // none.
    e.Mission = nullptr;
    EXPECT_EQ(buildTerminalResult(e, o).error().Message(), "DUET terminal prerequisites are incomplete");
}

}  // namespace
}  // namespace hw::coop
