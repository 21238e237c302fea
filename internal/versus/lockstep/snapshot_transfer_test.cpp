/*
 * Carries a host's match state to a guest that is behind and checks both ends at each step. The
 * host builds a list of messages, one begin, the chunks and one commit, which feed hands to the
 * guest in order; the guest answers with an acknowledgement or an abort, which the test gives back
 * to the host. Building or accepting a transfer freezes that side, an accepted acknowledgement
 * thaws the host, and an abort leaves the guest frozen at its old tick until another transfer.
 */
#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/versus/lockstep/client.hpp"
#include "internal/versus/lockstep/lockstep_testing.hpp"

namespace hw::versus {
namespace {

using namespace lockstep_testing;

class VersusSnapshotTransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
    // Replaces both ends, so a test can call it again to drop an active transfer. The host at 500
    // is ahead of the guest at 120, which gives the snapshot something to change.
    void SetUp() override {
        host.emplace(*VersusLockstepHost::New(terms(), 0, engineAt(500)));
        client.emplace(*VersusLockstepClient::New(terms(), 1, 0, engineAt(120)));
    }

    // Feeds the transfer to the guest; the last reply comes back.
    Result<void> feed(const std::vector<VersusV3Outbound>& ms, std::optional<VersusV3Outbound>& reply) {
        for (const auto& m : ms) {
            Result<void> r = Ok();
            if (auto* b = std::get_if<multiplayer::SnapshotBegin>(&m.Payload)) r = client->ReceiveSnapshotBegin(*b);
            else if (auto* c = std::get_if<multiplayer::SnapshotChunk>(&m.Payload)) r = client->ReceiveSnapshotChunk(*c, reply);
            else r = client->ReceiveSnapshotCommit(std::get<multiplayer::SnapshotCommit>(m.Payload), reply);
            // Stops at the first refusal, so reply still holds the abort that the guest wrote for
            // that message.
            if (!r) return r;
        }
        return Ok();
    }

    std::optional<VersusLockstepHost> host;
    std::optional<VersusLockstepClient> client;
};

TEST_F(VersusSnapshotTransferTest, BuildRefusalsAndChunkSizes) {
    // A chunk size of 0 is accepted elsewhere in these tests, so this refusal comes from the seat
    // and the next from the transfer id.
    EXPECT_FALSE(host->BuildSnapshotTransfer(0, 1, 0)) << "own seat";
    EXPECT_FALSE(host->BuildSnapshotTransfer(1, 0, 0)) << "transfer id 0";
    EXPECT_FALSE(host->BuildSnapshotTransfer(1, 1, 65537));
    auto t = host->BuildSnapshotTransfer(1, 1, 100);
    ASSERT_TRUE(t);
    const auto bytes = *host->Engine().MarshalBinary();
    // Rounds up, so 250 bytes would need 3 chunks; begin and commit add two messages to the chunk
    // count.
    const size_t total = bytes.size(), chunks = (total + 99) / 100;
    ASSERT_EQ(t->size(), chunks + 2);
    const auto& b = std::get<multiplayer::SnapshotBegin>(t->front().Payload);
    EXPECT_EQ(b.TransferID, 1u);
    EXPECT_EQ(b.SnapshotTick, 500u);
    EXPECT_EQ(b.Scope, multiplayer::V3SnapshotScopeMatch);
    EXPECT_EQ(b.ArenaID, 255);
    EXPECT_EQ(b.TotalBytes, total);
    EXPECT_EQ(b.ChunkBytes, 100u);
    EXPECT_EQ(b.ChunkCount, chunks);
    EXPECT_EQ(b.StateDigest, *host->Engine().GetDigest());
    EXPECT_EQ(b.Fingerprint, terms().Fingerprint);
    for (size_t k = 0; k < t->size(); ++k) {
        EXPECT_EQ(t->at(k).Route, versusRouteSeat);
        EXPECT_EQ(t->at(k).SeatID, 1);
        // The first and last messages are begin and commit, so chunk index k - 1 sits at position
        // k.
        if (k == 0 || k + 1 == t->size()) continue;
        const auto& c = std::get<multiplayer::SnapshotChunk>(t->at(k).Payload);
        EXPECT_EQ(c.Index, k - 1);
        EXPECT_EQ(c.Offset, (k - 1) * 100);
        // The last chunk carries just the rest: of 250 bytes, index 2 would hold 50.
        EXPECT_EQ(c.Data.size(), std::min<size_t>(100, total - (k - 1) * 100));
    }
    EXPECT_EQ(std::get<multiplayer::SnapshotCommit>(t->back().Payload).SnapshotHash, b.SnapshotHash);
    EXPECT_EQ(host->FreezeState(), (VersusFreezeState{true, versusFreezeSnapshotPending, 1, 500, true}));
    EXPECT_FALSE(host->BuildSnapshotTransfer(1, 2, 0)) << "a transfer is active";

    // The refused builds need a fresh host, since the transfer from above is still active. 65536
    // is the largest chunk size accepted, one below the refused 65537.
    SetUp();
    EXPECT_TRUE(host->BuildSnapshotTransfer(1, 1, 65536));
    SetUp();
    ASSERT_TRUE(host->SetConnected(1, false));
    EXPECT_FALSE(host->BuildSnapshotTransfer(1, 1, 0)) << "a disconnected seat";
}

TEST_F(VersusSnapshotTransferTest, InstallResynchronisesBothPipelines) {
    auto t = *host->BuildSnapshotTransfer(1, 9, 64);
    std::optional<VersusV3Outbound> reply;
    ASSERT_TRUE(feed(t, reply));
    ASSERT_TRUE(reply);
    const auto ackRecord = std::get<multiplayer::SnapshotAck>(reply->Payload);
    auto otherHash = ackRecord;
    // One changed bit in the hash must be enough to refuse the acknowledgement, as must the right
    // record from the wrong seat. Neither refusal may end the transfer, so the real
    // acknowledgement still works afterwards.
    otherHash.SnapshotHash[0] ^= 1;
    EXPECT_FALSE(host->ReceiveSnapshotAck(1, otherHash));
    EXPECT_FALSE(host->ReceiveSnapshotAck(0, ackRecord));
    EXPECT_TRUE(host->SnapshotActive());
    ASSERT_TRUE(host->ReceiveSnapshotAck(1, ackRecord));
    EXPECT_FALSE(host->FreezeState().Frozen);
    EXPECT_FALSE(client->FreezeState().Frozen);
    // The guest jumped from 120 to the host's tick without playing the ticks between.
    EXPECT_EQ(client->Engine().Match()->Tick(), 500u);

    auto p = client->ProposeActionsThroughDelay({});
    ASSERT_TRUE(p);
    const auto& first = std::get<multiplayer::InputProposal>(p->at(0).Payload);
    // Proposals start again from the installed state: tick 500 plus a delay of 4 gives 504, and
    // the sequence starts at 1.
    EXPECT_EQ(first.Tick, 504u);
    EXPECT_EQ(first.Sequence, 1u);
    ASSERT_TRUE(host->ReceiveProposal(1, first));
    ASSERT_TRUE(host->QueueLocalActionsNext({}));
    // Up to 32 ticks are asked for, but the batch covers 501 to 504, ending at the tick of the
    // guest's first proposal.
    auto c = host->CommitTicks(32);
    ASSERT_TRUE(c) << c.error().Message();
    const auto& batch = std::get<multiplayer::TickBatch>(c->Messages[0].Payload);
    EXPECT_EQ(batch.FirstTick, 501u);
    EXPECT_EQ(batch.Ticks.size(), 4u);
    ASSERT_TRUE(client->ApplyTickBatch(batch));
    // Equal digests after the batch show that both engines go on from the same state.
    EXPECT_EQ(*client->Engine().GetDigest(), *host->Engine().GetDigest());
}

TEST_F(VersusSnapshotTransferTest, GuestAbortsBadTransfers) {
    struct Case {
        const char* name;
        void (*spoil)(std::vector<VersusV3Outbound>&);
        uint16_t reason;
    } cases[] = {
        {"second chunk before the first", [](std::vector<VersusV3Outbound>& t) { std::swap(t[1], t[2]); }, 1},
        {"changed bytes", [](std::vector<VersusV3Outbound>& t) {
             // The chunk keeps its index, offset and size, so only its content differs from what
             // was announced.
             std::get<multiplayer::SnapshotChunk>(t[3].Payload).Data[0] ^= 0x40;
         }, 3},
        {"another tick announced", [](std::vector<VersusV3Outbound>& t) {
             // Begin and commit are changed alike so that they agree with each other, and the
             // false tick differs from the 500 in the state itself.
             std::get<multiplayer::SnapshotBegin>(t.front().Payload).SnapshotTick = 501;
             std::get<multiplayer::SnapshotCommit>(t.back().Payload).SnapshotTick = 501;
         }, 5},
    };
    for (const auto& c : cases) {
        SetUp();
        auto t = *host->BuildSnapshotTransfer(1, 4, 64);
        c.spoil(t);
        std::optional<VersusV3Outbound> reply;
        auto r = feed(t, reply);
        ASSERT_FALSE(r) << c.name;
        ASSERT_TRUE(reply) << c.name;
        const auto& abort = std::get<multiplayer::SnapshotAbort>(reply->Payload);
        EXPECT_EQ(abort.Reason, c.reason) << c.name;
        EXPECT_EQ(client->FreezeState().Reason, versusFreezeSnapshotPending) << c.name;
        EXPECT_FALSE(client->SnapshotActive()) << c.name;
        // A failed transfer must not touch the engine, so the guest is still at 120.
        EXPECT_EQ(client->Engine().Match()->Tick(), 120u) << c.name;
        // The host frees its transfer on the abort; until then the next build would be refused as
        // one already active.
        ASSERT_TRUE(host->ReceiveSnapshotAbort(1, abort)) << c.name;
        EXPECT_FALSE(host->SnapshotActive());
        EXPECT_TRUE(host->BuildSnapshotTransfer(1, 5, 0)) << c.name;
    }
}

TEST_F(VersusSnapshotTransferTest, GuestRefusesAnnouncementsItCannotTake) {
    const auto t = *host->BuildSnapshotTransfer(1, 3, 0);
    const auto good = std::get<multiplayer::SnapshotBegin>(t.front().Payload);
    struct Case {
        const char* name;
        void (*spoil)(multiplayer::SnapshotBegin&);
    } cases[] = {
        {"below the guest's tick", [](multiplayer::SnapshotBegin& b) { b.SnapshotTick = 119; }},
        {"one arena", [](multiplayer::SnapshotBegin& b) { b.Scope = multiplayer::V3SnapshotScopeArena, b.ArenaID = 0; }},
        {"another epoch", [](multiplayer::SnapshotBegin& b) { b.Epoch = 2; }},
        {"another build", [](multiplayer::SnapshotBegin& b) { b.Fingerprint.BuildHash[0] ^= 1; }},
        {"above 16 MiB", [](multiplayer::SnapshotBegin& b) {
             // One byte over 16 MiB. The chunk count fits the size, as 256 chunks of 65536 make
             // 16777216 and the extra byte needs a 257th, so the total is what gets refused.
             b.TotalBytes = 16777217, b.ChunkBytes = 65536, b.ChunkCount = 257;
         }},
    };
    for (const auto& c : cases) {
        auto b = good;
        c.spoil(b);
        auto r = client->ReceiveSnapshotBegin(b);
        ASSERT_FALSE(r) << c.name;
        EXPECT_TRUE(r.error().Is(ErrInvalidVersusLockstepSnapshot)) << c.name;
        // A refused announcement leaves the guest unfrozen and without a transfer, which also lets
        // the cases share one client.
        EXPECT_FALSE(client->FreezeState().Frozen) << c.name;
        EXPECT_FALSE(client->SnapshotActive()) << c.name;
    }
    ASSERT_TRUE(client->ReceiveSnapshotBegin(good));
    // The guest freezes at its own tick 120, not at the announced 500.
    EXPECT_EQ(client->FreezeState(), (VersusFreezeState{true, versusFreezeSnapshotPending, 0, 120, true}));
    EXPECT_FALSE(client->ReceiveSnapshotBegin(good)) << "a transfer is active";
    std::optional<VersusV3Outbound> reply;
    const auto& chunk = std::get<multiplayer::SnapshotChunk>(t[1].Payload);
    ASSERT_TRUE(client->ReceiveSnapshotChunk(chunk, reply));
    // After index 0 the guest expects the next one, so a repeat ends the transfer with the same
    // reason 1 as a chunk out of order.
    EXPECT_FALSE(client->ReceiveSnapshotChunk(chunk, reply)) << "a repeated chunk";
    ASSERT_TRUE(reply);
    EXPECT_EQ(std::get<multiplayer::SnapshotAbort>(reply->Payload).Reason, 1);
}

}  // namespace
}  // namespace hw::versus
