/*
 * Tests the host on its own by handing it made-up proposals, acknowledgements and digests, then
 * checking what it commits, what it refuses and when it freezes. The fixture's engine stands at
 * tick 100 and first proposals fall on tick 104, so ticks 101 to 103 have no proposal behind them
 * and are synthesized. From there on, a tick needs proposals from both seats before a commit, and
 * an acknowledgement or digest has to answer something already committed.
 */
#include "internal/versus/lockstep/host.hpp"

#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/versus/lockstep/lockstep_testing.hpp"

namespace hw::versus {
namespace {

using namespace lockstep_testing;

// A host on seat 0 whose engine stands at tick 100.
class VersusLockstepHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
    void SetUp() override { host.emplace(*VersusLockstepHost::New(terms(), 0, engineAt(100))); }

    // Both seats propose empty inputs from tick 104 through last.
    void proposeThrough(uint64_t last) {
        // The sequence starts at 1 on tick 104 and rises by one per tick, so tick 106 carries
        // sequence 3; a gap in either number would be refused.
        for (uint64_t t = 104; t <= last; ++t) {
            ASSERT_TRUE(host->QueueLocalActionsNext({}));
            ASSERT_TRUE(host->ReceiveProposal(1, proposal(t, uint32_t(t - 103), 1)));
        }
    }

    // Optional because the host has no default constructor; it also lets a test replace the host
    // with one at another tick.
    std::optional<VersusLockstepHost> host;
};

TEST_F(VersusLockstepHostTest, ProposalWindowSequenceAndOrder) {
    // With the engine at tick 100, target 160 passes the window check and 161 does not. The 160
    // case therefore fails on the later check for consecutive ticks. All four cases expect tick
    // 104 and sequence 1 as the next values, so a refusal must leave the counters alone.
    struct Case {
        const char* name;
        uint64_t tick;
        uint32_t seq;
        const char* text;
    } cases[] = {
        {"the engine tick", 100, 1, "target is outside the authority future window"},
        {"past the window", 161, 1, "target is outside the authority future window"},
        {"window end, not next", 160, 1, "target tick 160, want consecutive tick 104"},
        {"wrong sequence", 104, 2, "sequence 2, want 1"},
    };
    for (const auto& c : cases) {
        auto r = host->ReceiveProposal(1, proposal(c.tick, c.seq, 1));
        ASSERT_FALSE(r) << c.name;
        EXPECT_TRUE(r.error().Is(ErrInvalidVersusLockstepProposal)) << c.name;
        EXPECT_NE(r.error().Message().find(c.text), std::string::npos) << c.name << ": " << r.error().Message();
    }
    // The record names seat 0 but arrives from seat 1.
    auto otherSeat = host->ReceiveProposal(1, proposal(104, 1, 0));
    ASSERT_FALSE(otherSeat);
    // Sequences 1 to 3 fill ticks 104 to 106, which makes sequence 4 on tick 107 the next
    // acceptable proposal for the cases below.
    for (uint32_t s = 1; s <= 3; ++s) ASSERT_TRUE(host->ReceiveProposal(1, proposal(103 + s, s, 1)));
    auto skipped = host->ReceiveProposal(1, proposal(107, 5, 1));
    EXPECT_NE(skipped.error().Message().find("sequence 5, want 4"), std::string::npos);
    auto gap = host->ReceiveProposal(1, proposal(108, 4, 1));
    EXPECT_NE(gap.error().Message().find("target tick 108, want consecutive tick 107"), std::string::npos);
    // Tick and sequence are right here, so the refusal comes from the input bytes: the empty list
    // with one extra byte.
    auto notCanonical = host->ReceiveProposal(1, proposal(107, 4, 1, {1, 0, 0, 0, 0}));
    ASSERT_FALSE(notCanonical);
    EXPECT_NE(notCanonical.error().Message().find("invalid versus action list"), std::string::npos);
    auto early = host->QueueLocalActions(103, {});
    EXPECT_NE(early.error().Message().find("local target does not honor input delay"), std::string::npos);
}

TEST_F(VersusLockstepHostTest, SynthesizedTicksThenWaitForTheGuest) {
    // Limits outside the accepted range are errors and are not clamped; 32 is still accepted
    // below.
    EXPECT_FALSE(host->CommitTicks(0));
    EXPECT_FALSE(host->CommitTicks(33));
    // Only the host's seat has proposed for tick 104, so the commit stops after 103 and returns
    // three ticks despite its limit of 32.
    ASSERT_TRUE(host->QueueLocalActions(104, {}));
    auto first = host->CommitTicks(32);
    ASSERT_TRUE(first) << first.error().Message();
    const auto& batch = std::get<multiplayer::TickBatch>(first->Messages.at(0).Payload);
    EXPECT_EQ(batch.FirstTick, 101u);
    ASSERT_EQ(batch.Ticks.size(), 3u);
    // Sequence 0 marks an input that no proposal supplied, since real sequences start at 1.
    for (const auto& f : batch.Ticks)
        for (const auto& in : f.Inputs) EXPECT_EQ(in.ProposalSequence, 0u);

    // With no tick ready, the commit is an error instead of an empty batch, and the host remembers
    // the tick it waits for until the guest's proposal arrives.
    auto wait = host->CommitNextTick();
    ASSERT_FALSE(wait);
    EXPECT_TRUE(wait.error().Is(ErrVersusLockstepAwaitingInput));
    EXPECT_EQ(host->WaitingForInputTick(), 104u);
    ASSERT_TRUE(host->ReceiveProposal(1, proposal(104, 1, 1)));
    EXPECT_FALSE(host->WaitingForInputTick());
    auto next = host->CommitNextTick();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Steps.size(), 1u);
}

TEST_F(VersusLockstepHostTest, AcknowledgementWindowFreezesAndClears) {
    proposeThrough(160);
    // The first batch covers ticks 101 to 132 and the second 133 to 160. That leaves 60 ticks
    // unacknowledged, which triggers the freeze at tick 160; it needs no snapshot.
    auto a = host->CommitTicks(32);
    ASSERT_TRUE(a);
    auto b = host->CommitTicks(32);
    ASSERT_TRUE(b);
    const auto& second = std::get<multiplayer::TickBatch>(b->Messages.at(0).Payload);
    EXPECT_EQ(second.FirstTick, 133u);
    EXPECT_EQ(second.Ticks.size(), 28u);
    EXPECT_EQ(host->FreezeState(), (VersusFreezeState{true, versusFreezeAckWindow, 1, 160, false}));

    struct Case {
        const char* name;
        multiplayer::TickAck a;
    } refused[] = {{"batch 2 first", ack(2, 160)}, {"wrong through tick", ack(1, 131)}, {"unknown batch", ack(3, 1)}};
    // Batch 1 must be acknowledged before batch 2, its last tick is 132 and not 131, and batch 3
    // was never sent.
    for (const auto& c : refused) EXPECT_FALSE(host->ReceiveTickAck(1, c.a)) << c.name;
    EXPECT_FALSE(host->ReceiveTickAck(0, ack(1, 132))) << "the host's own seat";
    // This leaves the 28 ticks of batch 2 outstanding, few enough for the freeze to lift before
    // that batch is acknowledged.
    ASSERT_TRUE(host->ReceiveTickAck(1, ack(1, 132)));
    EXPECT_FALSE(host->FreezeState().Frozen);
    EXPECT_FALSE(host->ReceiveTickAck(1, ack(1, 132))) << "the same acknowledgement twice";
    ASSERT_TRUE(host->ReceiveTickAck(1, ack(2, 160)));
}

TEST_F(VersusLockstepHostTest, DigestFollowsItsBatch) {
    // From tick 117 a limit of 4 reaches tick 121 and passes the digest tick 120, so the digest
    // message follows the batch and describes a tick before the batch's end.
    host.emplace(*VersusLockstepHost::New(terms(), 0, engineAt(117)));
    ASSERT_TRUE(host->QueueLocalActions(121, {}));
    ASSERT_TRUE(host->ReceiveProposal(1, proposal(121, 1, 1)));
    auto c = host->CommitTicks(4);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Messages.size(), 2u);
    auto d = std::get<multiplayer::StateDigest>(c->Messages[1].Payload);
    EXPECT_EQ(d.Tick, 120u);
    EXPECT_EQ(d.ArenaID, 255);
    EXPECT_EQ(c->Messages[1].Route, versusRouteAllPeers);

    // Tick 240 is a later digest tick for which the host has no record yet.
    auto later = d;
    later.Tick = 240;
    EXPECT_NE(host->ReceiveStateDigest(1, later).error().Message().find("unknown or duplicate digest tick"),
              std::string::npos);
    auto oneArena = d;
    oneArena.ArenaID = 0;
    EXPECT_FALSE(host->ReceiveStateDigest(1, oneArena));
    // The first match marks the record as seen, so the repeat is refused, but neither this nor the
    // earlier refusals freeze the host.
    ASSERT_TRUE(host->ReceiveStateDigest(1, d));
    EXPECT_FALSE(host->ReceiveStateDigest(1, d));
    EXPECT_FALSE(host->FreezeState().Frozen);
}

// A decided match refuses further commits with the match's own error, as
// the match itself does, so callers can tell it by identity.
TEST(VersusLockstepHostResult, ADecidedMatchRefusesCommitsAsComplete) {
    // This test does not use the fixture, so it has to load the data itself.
    data::Init();
    auto host = VersusLockstepHost::New(terms(), 0, engineAt(100));
    ASSERT_TRUE(host);
    // The match decided as its step would decide it (a fixture's shortcut).
    const_cast<VersusEngine&>(host->Engine()).Match()->restoreProgress(100, versusDraw);
    // Tick 101 needs no proposal, so missing input cannot be what stops this commit.
    auto r = host->CommitTicks(1);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Is(ErrVersusMatchComplete)) << r.error().Message();
}

TEST_F(VersusLockstepHostTest, FaultsClearQueuesAndRefuseWork) {
    proposeThrough(106);
    host->ProtocolFault(1);
    EXPECT_EQ(host->FreezeState(), (VersusFreezeState{true, versusFreezeProtocolFault, 1, 100, true}));
    // Tick 107 with sequence 4 would be next in order, so the refusal comes from the freeze and
    // not from the counters.
    EXPECT_TRUE(host->ReceiveProposal(1, proposal(107, 4, 1)).error().Is(ErrVersusLockstepFrozen));
    EXPECT_TRUE(host->CommitTicks(1).error().Is(ErrVersusLockstepFrozen));
    // Seats are 0 and 1, so 2 is out of range.
    EXPECT_FALSE(host->SetConnected(2, false));
    EXPECT_EQ(host->DisconnectGraceTicks(), 1800u);
}

}  // namespace
}  // namespace hw::versus
