/*
 * Tests the two-seat rules by calling them directly on a coopRuntime, setting its ticks by hand to
 * land on the edges of windows and cooldowns. Small fakes for speed and purse record what a
 * granted rule did. Most tests follow one pattern: a seat creates a proposal, wrong answers are
 * refused, and the other seat's matching answer completes it. The identifier returned at creation
 * is handed on to the accepting call.
 */
#include "internal/coop/proposals.hpp"

#include <gtest/gtest.h>

#include "internal/coop/rules.hpp"

namespace hw::coop {
namespace {

coopRuntime active() {
    coopRuntime rt;
    rt.Active = rt.UnisonEnabled = true;
    return rt;
}

// The two seats swap roles on each handoff. A failed ASSERT here leaves only this helper, and the
// calling test runs on.
void fillMeter(coopRuntime& rt, int handoffs) {
    for (int i = 0; i < handoffs; ++i) ASSERT_TRUE(addHandoff(rt, i % 2, 1 - i % 2, CoopSetupKind::Mark, 7));
}

TEST(CoopProposals, UnisonNeedsAFullMeterAndBothSeats) {
    auto rt = active();
    fillMeter(rt, 5);
    EXPECT_EQ(rt.Resonance, 90);
    // At 90 the meter is not full, so no proposal is made and the serial stays unused; the later
    // one gets identifier 1.
    EXPECT_EQ(requestUnison(rt, 0, 0), proposalResult{});
    fillMeter(rt, 1);
    EXPECT_EQ(rt.Resonance, 100);
    rt.ControlTick = 1000;
    rt.Tick = 50;
    rt.UnisonDuration = 494;
    const auto made = requestUnison(rt, 0, 0);
    ASSERT_EQ(made, (proposalResult{1, false}));
    EXPECT_EQ(rt.Proposal.ExpiresTick, 1720u);
    EXPECT_EQ(requestUnison(rt, 0, made.ID), proposalResult{}) << "the creator's repeat";
    EXPECT_EQ(requestUnison(rt, 1, made.ID + 1), proposalResult{}) << "another identifier";
    // The last tick on which acceptance counts, as 1000 + 720 = 1720.
    rt.ControlTick = 1720;
    EXPECT_EQ(requestUnison(rt, 1, made.ID), (proposalResult{1, true}));
    EXPECT_EQ(rt.Resonance, 0);
    // Counted from rt.Tick, 50 + 494, and not from the control tick of 1720.
    EXPECT_EQ(rt.UnisonUntilTick, 544u);
    EXPECT_EQ(rt.UnisonCount, 1);
    EXPECT_TRUE(rt.unisonActive());
    EXPECT_EQ(rt.Proposal, coopProposal{});
}

TEST(CoopProposals, AnExpiredProposalIsClearedByTheControlTick) {
    auto rt = active();
    fillMeter(rt, 6);
    rt.ControlTick = 1000;
    ASSERT_EQ(requestUnison(rt, 0, 0).ID, 1u);
    // One step reaches 1720, where the proposal survives; the second reaches 1721 and clears it.
    rt.ControlTick = 1719;
    advanceControlTick(rt);
    EXPECT_EQ(rt.Proposal.Kind, coopProposalKind::Unison);
    advanceControlTick(rt);
    EXPECT_EQ(rt.ControlTick, 1721u);
    EXPECT_EQ(rt.Proposal.Kind, coopProposalKind::None);
    rt.ProposalSerial = 5;
    EXPECT_EQ(requestUnison(rt, 1, 4), proposalResult{}) << "an identifier below the serial cannot be created";
    // Identifier 0 asks for the next serial, so 5 becomes 6.
    EXPECT_EQ(requestUnison(rt, 1, 0).ID, 6u);
}

TEST(CoopProposals, PostgameVotesChangeAndAgree) {
    auto rt = active();
    rt.ProposalSerial = 4;
    ASSERT_EQ(requestPostgame(rt, 0, 1, 0), (proposalResult{5, false}));
    // Seat 1 answers vote 5 with the other choice, which opens vote 6 holding only its own bit,
    // hence the mask of 2 below.
    EXPECT_EQ(requestPostgame(rt, 1, 2, 5), (proposalResult{6, false}));
    EXPECT_EQ(rt.Proposal.AcceptedMask, 2);
    EXPECT_EQ(rt.Proposal.Parameter, 2);
    EXPECT_EQ(requestPostgame(rt, 1, 2, 6), proposalResult{}) << "seat 1 already voted";
    EXPECT_EQ(requestPostgame(rt, 0, 2, 5), proposalResult{}) << "an older identifier";
    // Seat 0 voted first but for the replaced proposal, so it must vote again, now with identifier
    // 6, to agree.
    EXPECT_EQ(requestPostgame(rt, 0, 2, 6), (proposalResult{6, true}));
    EXPECT_EQ(requestPostgame(rt, 0, 3, 0), proposalResult{});
}

// Starts at index 1, leaving room both to raise and to lower.
struct fakeSpeed final : speedControl {
    int64_t index = 1;
    int64_t speedIndex() const override { return index; }
    bool setSpeedIndex(int64_t i) override {
        if (i < 0 || i > 4) return false;
        index = i;
        return true;
    }
};

TEST(CoopProposals, SpeedRisesTogetherAndFallsAlone) {
    auto rt = active();
    fakeSpeed speed;
    const auto made = requestGameSpeed(rt, 0, 3, 0, speed);
    ASSERT_EQ(made, (proposalResult{1, false}));
    EXPECT_EQ(requestGameSpeed(rt, 1, 4, made.ID, speed), proposalResult{}) << "another index";
    EXPECT_EQ(requestGameSpeed(rt, 1, 0, made.ID, speed), proposalResult{}) << "lowering carries no identifier";
    // Going from 1 to 0 succeeds alone and clears seat 0's pending raise to 3. The result has
    // identifier 0 but is done, so a zero identifier by itself does not mean refusal.
    EXPECT_EQ(requestGameSpeed(rt, 1, 0, 0, speed), (proposalResult{0, true}));
    EXPECT_EQ(speed.index, 0);
    EXPECT_EQ(rt.Proposal.Kind, coopProposalKind::None);
    const auto again = requestGameSpeed(rt, 1, 2, 0, speed);
    // The speed is now 0, so 2 is a raise again and needs the other seat.
    EXPECT_EQ(requestGameSpeed(rt, 0, 2, again.ID, speed), (proposalResult{again.ID, true}));
    EXPECT_EQ(speed.index, 2);
}

// Lets balances go wherever credit sends them, so the tests see exactly what the rule charged and
// paid.
struct fakePurse final : seatPurse {
    std::array<int64_t, 2> money{200, 0};
    std::array<int64_t, 2> eff{10000, 10000};
    bool hasSeat(seatID) const override { return true; }
    int64_t currency(seatID s) const override { return money[s]; }
    void credit(seatID s, int64_t a, bool) override { money[s] += a; }
    int64_t transferEfficiencyBPS(seatID s) const override { return eff[s]; }
};

TEST(CoopProposals, TransferPaysTheCreatorsEfficiency) {
    // One efficiency above 10,000 and one at it: the partner gets 108 or 100, while the creator
    // drops from 200 to 100 in both cases.
    for (auto [eff, received] : {std::pair<int64_t, int64_t>{10800, 108}, {10000, 100}}) {
        auto rt = active();
        fakePurse purse;
        purse.eff[0] = eff;
        // Any amount other than 100 is refused before a proposal exists.
        EXPECT_EQ(requestTransfer(rt, 0, 50, 0, purse), proposalResult{});
        const auto made = requestTransfer(rt, 0, 100, 0, purse);
        ASSERT_EQ(made.ID, 1u);
        EXPECT_EQ(purse.money[0], 200) << "nothing moves before the partner accepts";
        EXPECT_EQ(requestTransfer(rt, 1, 100, made.ID, purse), (proposalResult{1, true}));
        EXPECT_EQ(purse.money, (std::array<int64_t, 2>{100, received}));
        EXPECT_EQ(rt.LastTransfer, (coopTransferEvent{0, 1, 100, received, 0}));
    }
}

TEST(CoopProposals, ATransferWhoseCreatorSpentIsDropped) {
    auto rt = active();
    fakePurse purse;
    const auto made = requestTransfer(rt, 0, 100, 0, purse);
    // One short of the 100 needed, so the acceptance fails, empties the slot and leaves both
    // balances alone.
    purse.money[0] = 99;
    EXPECT_EQ(requestTransfer(rt, 1, 100, made.ID, purse), proposalResult{});
    EXPECT_EQ(rt.Proposal.Kind, coopProposalKind::None);
    EXPECT_EQ(purse.money, (std::array<int64_t, 2>{99, 0}));
}

TEST(CoopProposals, WaveWaitsForBothSeatsAndPauseHasACooldown) {
    auto rt = active();
    EXPECT_FALSE(requestWaveReady(rt, 0, true));
    EXPECT_FALSE(requestWaveReady(rt, 0, true));
    EXPECT_EQ(rt.WaveReadyMask, 1);
    // Seat 1 asks while no wave can spawn, so its bit is not kept and it has to ask again.
    EXPECT_FALSE(requestWaveReady(rt, 1, false));
    EXPECT_TRUE(requestWaveReady(rt, 1, true));
    EXPECT_EQ(rt.WaveReadyMask, 0);

    rt.ControlTick = 500;
    EXPECT_TRUE((resumeReady(rt, 0).Taken));
    EXPECT_FALSE(resumeReady(rt, 0).Taken) << "the seat already confirmed";
    EXPECT_TRUE(resumeReady(rt, 1).BothReady);
    // Play resumed at 500, so the cooldown of 120 ends at 620; 619 is the last tick refused, for
    // either seat.
    rt.ControlTick = 619;
    EXPECT_FALSE(pauseAllowed(rt, 0));
    EXPECT_FALSE(pauseAllowed(rt, 1));
    rt.ControlTick = 620;
    EXPECT_TRUE(pauseAllowed(rt, 1));
}

TEST(CoopProposals, NextSessionSeedMixesOperationSeedAndSerial) {
    // From an independent SplitMix64 finaliser in Python.
    EXPECT_EQ(nextSessionSeed(2, 12345, 3), 0x56818df4e6e9b9d3ull);
    // Zero inputs mix to zero, which exercises the replacement by 1.
    EXPECT_NE(nextSessionSeed(0, 0, 0), 0u);
}

}  // namespace
}  // namespace hw::coop
