/*
 * Drives a real client from outside with hand-built batches, proposals and digests, and checks
 * both the replies and the freeze state left behind. Each test starts from a fresh client, and
 * several rebuild it midway because a refused batch freezes it for good as far as these calls go.
 * The expected numbers rest on the fixture terms: an input delay of 4 ticks and a future window of
 * 60. Refusals are matched by message text where several causes share one error.
 */
#include "internal/versus/lockstep/client.hpp"

#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/versus/lockstep/lockstep_testing.hpp"

namespace hw::versus {
namespace {

using namespace lockstep_testing;

// A guest on seat 1 whose engine stands at tick 100.
class VersusLockstepClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
    // Tests also call this directly to replace a frozen client; emplace destroys the old one along
    // with its counters, so sequences and batch IDs start afresh.
    void SetUp() override { client.emplace(*VersusLockstepClient::New(terms(), 1, 0, engineAt(100))); }

    // Reduces messages to tick and sequence pairs so that one comparison checks both orders. It
    // reads each payload as an InputProposal, so pass it only lists of proposals.
    static std::vector<std::pair<uint64_t, uint32_t>> ticksOf(const std::vector<VersusV3Outbound>& ms) {
        std::vector<std::pair<uint64_t, uint32_t>> out;
        for (const auto& m : ms) {
            const auto& p = std::get<multiplayer::InputProposal>(m.Payload);
            out.emplace_back(p.Tick, p.Sequence);
        }
        return out;
    }

    VersusAction sell() const {
        VersusAction a;
        a.Type = replay::ActionSell;
        a.TowerID = 9;
        return a;
    }

    std::optional<VersusLockstepClient> client;
};

TEST_F(VersusLockstepClientTest, ProposalsFillTheDelayHorizon) {
    std::vector<VersusAction> one{sell()};
    auto first = client->ProposeActionsThroughDelay(one);
    ASSERT_TRUE(first) << first.error().Message();
    // The engine at 100 plus the delay of 4 gives 104, and the first sequence is 1.
    EXPECT_EQ(ticksOf(*first), (std::vector<std::pair<uint64_t, uint32_t>>{{104, 1}}));
    EXPECT_EQ(first->at(0).Route, versusRouteAuthority);
    EXPECT_EQ(first->at(0).SeatID, 0);

    // Seven ticks from 101 move the engine to 107, so the horizon becomes 107 + 4 = 111 while 104
    // is still the last tick proposed.
    ASSERT_TRUE(client->ApplyTickBatch(emptyBatch(1, 101, 7)));
    auto gap = client->ProposeActionsThroughDelay(one);
    ASSERT_TRUE(gap);
    // Ticks 105 to 111 are missing, which makes seven proposals with sequences 2 to 8.
    ASSERT_EQ(gap->size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        const auto& p = std::get<multiplayer::InputProposal>(gap->at(i).Payload);
        EXPECT_EQ(p.Tick, 105 + i);
        EXPECT_EQ(p.Sequence, 2 + i);
        EXPECT_EQ(p.Input.size() > 4, i == 6) << "the actions ride on the last tick";
    }
    // Ahead of the horizon: one proposal for the next tick.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(client->ProposeActionsNext({}));
    auto ahead = client->ProposeActionsThroughDelay({});
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ticksOf(*ahead), (std::vector<std::pair<uint64_t, uint32_t>>{{121, 18}}));

    // Tick 110 lies behind the last proposed tick, 120, so it fails on order.
    auto early = client->ProposeActions(110, {});
    EXPECT_NE(early.error().Message().find("target tick is not increasing"), std::string::npos);
    // The engine stands at 107, so the window ends at 107 + 60 = 167 and 168 is the first tick
    // beyond it.
    auto far = client->ProposeActions(168, {});
    ASSERT_FALSE(far);
    EXPECT_TRUE(far.error().Is(ErrInvalidVersusLockstepProposal));
}

TEST_F(VersusLockstepClientTest, TooEarlyAndTooLongRangesAreRefused) {
    // With the engine at 100, 103 falls one tick short of the delay and 161 one tick past the
    // window; 104 and 160 are the two accepted edges.
    EXPECT_FALSE(client->ProposeActions(103, {}));
    EXPECT_TRUE(client->ProposeActions(104, {}));
    EXPECT_TRUE(client->ProposeActions(160, {})) << "a later tick may skip ahead";
    EXPECT_FALSE(client->ProposeActions(161, {}));
}

TEST_F(VersusLockstepClientTest, BatchOrderAndIDs) {
    // Tick 101 is due, so a batch that begins at 102 leaves a gap.
    auto gap = client->ApplyTickBatch(emptyBatch(1, 102, 1));
    ASSERT_FALSE(gap);
    EXPECT_NE(gap.error().Message().find("discontinuous tick batch"), std::string::npos);
    // The freeze names seat 0, the authority, and tick 100, where the engine stayed. The valid
    // batch that follows is then refused for the freeze alone.
    EXPECT_EQ(client->FreezeState(), (VersusFreezeState{true, versusFreezeProtocolFault, 0, 100, true}));
    EXPECT_TRUE(client->ApplyTickBatch(emptyBatch(1, 101, 1)).error().Is(ErrVersusLockstepFrozen));

    SetUp();
    // Without a baseline any id above the last goes; then the next one only.
    ASSERT_TRUE(client->ApplyTickBatch(emptyBatch(45, 101, 1)));
    auto skip = client->ApplyTickBatch(emptyBatch(47, 102, 1));
    EXPECT_NE(skip.error().Message().find("discontinuous batch ID"), std::string::npos);
    SetUp();
    ASSERT_TRUE(client->ApplyTickBatch(emptyBatch(45, 101, 1)));
    ASSERT_TRUE(client->ApplyTickBatch(emptyBatch(46, 102, 1)));
}

TEST_F(VersusLockstepClientTest, RefusedTickLeavesTheEngineAsItWas) {
    // Holds for every case below, because each SetUp() builds an equal engine at tick 100.
    const auto before = *client->Engine().MarshalBinary();
    struct Case {
        const char* name;
        uint32_t seq;
        std::vector<uint8_t> input;
        const char* text;
    } cases[] = {
        {"synthesized with actions", 0, *EncodeVersusActionList(std::vector<VersusAction>{sell()}, DefaultVersusRules()),
         "invalid synthesized empty input"},
        {"not a canonical list", 3, {1, 0, 0, 0, 0}, "seat 1: gameplay: invalid versus action list"},
    };
    for (const auto& c : cases) {
        SetUp();
        auto b = emptyBatch(1, 101, 3);
        // The bad input sits in the third tick, so 101 and 102 are good; equal bytes afterwards
        // prove that they left no trace either.
        b.Ticks[2].Inputs[1].ProposalSequence = c.seq;
        b.Ticks[2].Inputs[1].Input = c.input;
        auto r = client->ApplyTickBatch(b);
        ASSERT_FALSE(r) << c.name;
        EXPECT_NE(r.error().Message().find(c.text), std::string::npos) << c.name << ": " << r.error().Message();
        EXPECT_EQ(*client->Engine().MarshalBinary(), before) << c.name;
        EXPECT_EQ(client->FreezeState().Reason, versusFreezeProtocolFault) << c.name;
    }
}

TEST_F(VersusLockstepClientTest, CommittedSequencesFollowOn) {
    auto b = emptyBatch(1, 101, 2);
    // The first sequence seen for a seat may be 5, but the next must then be 6, so 7 is refused.
    b.Ticks[0].Inputs[0].ProposalSequence = 5;
    b.Ticks[1].Inputs[0].ProposalSequence = 7;
    auto r = client->ApplyTickBatch(b);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().Message().find("seat 0 proposal sequence"), std::string::npos);
    SetUp();
    b.Ticks[1].Inputs[0].ProposalSequence = 6;
    ASSERT_TRUE(client->ApplyTickBatch(b));
}

TEST_F(VersusLockstepClientTest, DigestTickAcknowledgedAndCompared) {
    // Starting at 238 lets a batch of three ticks, 239 to 241, pass over the digest tick 240
    // without ending on it.
    client.emplace(*VersusLockstepClient::New(terms(), 1, 0, engineAt(238)));
    auto r = client->ApplyTickBatch(emptyBatch(1, 239, 3));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Messages.size(), 2u);
    // The acknowledgement covers the whole batch up to 241, while the digest belongs to 240 in its
    // middle.
    EXPECT_EQ(std::get<multiplayer::TickAck>(r->Messages[0].Payload).ThroughTick, 241u);
    auto d = std::get<multiplayer::StateDigest>(r->Messages[1].Payload);
    EXPECT_EQ(d.Tick, 240u);

    auto unknown = d;
    unknown.Tick = 360;
    EXPECT_NE(client->ReceiveStateDigest(unknown).error().Message().find("unknown or duplicate digest tick"),
              std::string::npos);
    // Accepted after the refused tick 360, so that refusal did not use up the record for 240; the
    // second identical digest is then a duplicate.
    ASSERT_TRUE(client->ReceiveStateDigest(d));
    EXPECT_FALSE(client->ReceiveStateDigest(d));

    // A new client is needed because the record for 240 has already been matched.
    client.emplace(*VersusLockstepClient::New(terms(), 1, 0, engineAt(238)));
    ASSERT_TRUE(client->ApplyTickBatch(emptyBatch(1, 239, 3)));
    // One flipped bit in the last byte is enough to show that the comparison reaches the end of
    // the digest.
    d.Digest[31] ^= 1;
    EXPECT_TRUE(client->ReceiveStateDigest(d).error().Is(ErrVersusLockstepDigestMismatch));
    EXPECT_EQ(client->FreezeState(), (VersusFreezeState{true, versusFreezeDigestMismatch, 0, 241, true}));
}

}  // namespace
}  // namespace hw::versus
