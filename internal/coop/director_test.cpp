/*
 * Checks the director rules without a network: one runtime plays the host, a second one the guest,
 * and a snapshot built from the first is installed into the second. The fixture holds the
 * operation both share, and the tests change host fields directly before taking a snapshot.
 * Covered are the capped objective, the send cadence, refusals by age and origin, the clearing of
 * empty records and the refusal tally.
 */
#include "internal/coop/director.hpp"

#include <gtest/gtest.h>

#include "internal/coop/rules.hpp"

namespace hw::coop {
namespace {

struct director : ::testing::Test {
    // Declared before host, whose initializer takes its address; members are initialized in this
    // order.
    data::CoopMissionDef op = *loadOperation(2).Mission;
    coopRuntime host = configureRuntime(&op);

    directorSnapshot snap() {
        // Encounter 3 has to match the serial the installs pass, or they would be refused.
        auto s = buildDirectorSnapshot(host, &op, 3, false);
        EXPECT_TRUE(s);
        return s.value_or(directorSnapshot{});
    }
};

TEST_F(director, AHandoffObjectiveTravelsAtItsTargetAndCountsOnTheGuest) {
    // 3 + 2 makes 5 setups, which the snapshot caps at the target of 4.
    host.HandoffSetups = {3, 2};
    const directorSnapshot s = snap();
    EXPECT_EQ(s.ObjectiveID, "two_way_handoffs");
    EXPECT_EQ(s.ObjectiveProgress, 4u);
    EXPECT_EQ(s.ObjectiveTarget, 4u);
    EXPECT_EQ(s.PhaseID, "a_to_b");

    coopRuntime guest = configureRuntime(&op);
    directorReceipt r;
    // Starts as true so that the snapshot's false shows.
    bool waveAtPause = true;
    ASSERT_EQ(installDirectorSnapshot(guest, &op, 3, r, false, s, waveAtPause), directorRefusal::None);
    EXPECT_FALSE(waveAtPause);
    EXPECT_TRUE(objectiveDone(guest, op, "two_way_handoffs"));
    // The host's mask is still unset; only the guest drew the conclusion from 4 of 4.
    EXPECT_FALSE(objectiveDone(host, op, "two_way_handoffs"));
    EXPECT_EQ(guest.HandoffSetups, host.HandoffSetups);

    // Once complete the next open objective is the one reported.
    host.ObjectiveMask |= 1u << objectiveIndex(op, "two_way_handoffs");
    EXPECT_EQ(objectiveWireState(host, &op).ID, "convoy");
    host.ObjectiveMask |= 1u << objectiveIndex(op, "convoy");
    EXPECT_EQ(objectiveWireState(host, &op), objectiveWire{});
}

TEST_F(director, AHeartbeatFollowsSixTicksAfterTheLastSendAndAChangeGoesAtOnce) {
    host.Tick = 100;
    const directorSnapshot sent = snap();
    EXPECT_TRUE(directorSendDue(false, 0, {}, sent));
    // Ticks 101 and 105 lie 1 and 5 after the last send, 106 lies the full 6.
    for (auto [tick, due] : {std::pair{101, false}, {105, false}, {106, true}}) {
        host.Tick = uint64_t(tick);
        EXPECT_EQ(directorSendDue(true, 100, sent, snap()), due) << tick;
    }
    // Two ticks after the send no heartbeat is due, so the mask alone decides.
    host.Tick = 102;
    host.WaveReadyMask = 1;
    EXPECT_TRUE(directorSendDue(true, 100, sent, snap()));
    // The clocks alone are no change.
    directorSnapshot later = sent;
    later.Tick += 50, later.ControlTick += 50, later.PhaseID = "other";
    EXPECT_FALSE(directorChanged(later, sent));
}

TEST_F(director, TheGuestRefusesOlderAndForeignSnapshots) {
    coopRuntime guest = configureRuntime(&op);
    directorReceipt r;
    bool wave = false;
    host.Tick = 50, host.ControlTick = 900;
    const directorSnapshot installed = snap();
    ASSERT_EQ(installDirectorSnapshot(guest, &op, 3, r, false, installed, wave), directorRefusal::None);
    struct row {
        uint64_t tick, control, encounter;
        int64_t op;
        bool fullSync;
        directorRefusal want;
    };
    // The rows share one guest and depend on their order: the full sync in the fourth takes the
    // receipt back from 50/900 to 10/10. The last two are refused for their origin before age is
    // looked at, a full sync included.
    for (const row& c : {row{50, 899, 3, 2, false, directorRefusal::Stale}, row{49, 2000, 3, 2, false, directorRefusal::Stale},
                         row{50, 900, 3, 2, false, directorRefusal::None}, row{10, 10, 3, 2, true, directorRefusal::None},
                         row{60, 60, 2, 2, true, directorRefusal::OtherEncounter},
                         row{60, 60, 3, 1, false, directorRefusal::OtherOperation}}) {
        directorSnapshot s = installed;
        s.Tick = c.tick, s.ControlTick = c.control, s.EncounterSerial = c.encounter, s.OperationID = c.op;
        // Kept to show that a refusal leaves the receipt alone.
        directorReceipt before = r;
        EXPECT_EQ(installDirectorSnapshot(guest, &op, 3, r, c.fullSync, s, wave), c.want) << c.tick << " " << c.control;
        if (c.want != directorRefusal::None) { EXPECT_EQ(r.LastTick, before.LastTick); }
    }
    EXPECT_EQ(installDirectorSnapshot(guest, nullptr, 3, r, false, installed, wave), directorRefusal::NoOperation);
}

TEST_F(director, AnEmptyProposalOrHandoffClearsTheGuestsAndKindsTravelAsTheWireKnowsThem) {
    coopRuntime guest = configureRuntime(&op);
    guest.Proposal = {7, coopProposalKind::Transfer, 1, 10, 730, 2, 100};
    guest.LastHandoff = {0, 1, CoopSetupKind::Mark, 4, 99};
    directorReceipt r;
    bool wave = false;
    ASSERT_EQ(installDirectorSnapshot(guest, &op, 3, r, false, snap(), wave), directorRefusal::None);
    EXPECT_EQ(guest.Proposal, coopProposal{});
    EXPECT_EQ(guest.LastHandoff, coopHandoffEvent{});

    // 7 lies outside 2 to 4 and goes out as 1; Speed is 4 and passes unchanged.
    host.Proposal = {9, coopProposalKind(7), 0, 1, 2, 1, 0};
    EXPECT_EQ(snap().Proposal.Kind, 1);
    host.Proposal.Kind = coopProposalKind::Speed;
    host.Proposal.Parameter = 3;
    EXPECT_EQ(snap().Proposal.Kind, 4);
    EXPECT_EQ(snap().Proposal.Parameter, 3);
}

TEST_F(director, NoSnapshotWithoutAPhase) {
    host.Phase = int64_t(op.Phases.size());
    EXPECT_FALSE(buildDirectorSnapshot(host, &op, 0, false));
    host.Phase = -1;
    EXPECT_FALSE(buildDirectorSnapshot(host, &op, 0, false));
    EXPECT_FALSE(buildDirectorSnapshot(host, nullptr, 0, false));
}

TEST(refusalTallyTest, EachReasonIsCountedAndAnUnknownOneIgnored) {
    refusalTally<3> t;
    t.note(1);
    t.note(1);
    t.note(2);
    // 7 is past the three slots, so it is neither stored nor read.
    t.note(7);
    EXPECT_EQ(t.count(1), 2);
    EXPECT_EQ(t.count(2), 1);
    EXPECT_EQ(t.count(7), 0);
    t.reset();
    EXPECT_EQ(t.count(1), 0);
}

}  // namespace
}  // namespace hw::coop
