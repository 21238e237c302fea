/*
 * Plays a host and a client against each other over in-memory links, with scripted inputs for both
 * seats. A turn carries the proposals to the host, commits one tick, carries the result to the
 * client and brings its replies back. The failure tests break this cycle by a lost batch, a
 * flipped digest bit or a disconnection, then run a snapshot transfer and play on to show that
 * both engines agree again.
 */
#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/versus/lockstep/lockstep_testing.hpp"
#include "internal/versus/lockstep/transport.hpp"

namespace hw::versus {
namespace {

using lockstep_testing::terms;

// Both players' scripted inputs: now and then a placement somewhere in the
// playable area, most ticks nothing.
struct scriptedSeat {
    // The seed alone determines the script, so a run can be repeated exactly.
    uint64_t state;
    std::vector<VersusAction> next(const VersusRules& rules) {
        // A linear congruential step that relies on unsigned wrap-around. The low bits of such a
        // generator repeat after short periods, so the next line keeps the upper 31.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const uint64_t r = state >> 33;
        if (r % 97 != 0) return {};
        replay::Action a;
        a.Type = replay::ActionPlace;
        a.TowerDefID = rules.CoreSet[r % rules.CoreSet.size()];
        // X falls in 320 to 1819 and Y in 90 to 989. For r = 9700, a multiple of 97, X is 320 +
        // 700 = 1020 and Y is 90 + 4 = 94.
        a.PosX = 320 + double(r % 1500);
        a.PosY = 90 + double((r >> 11) % 900);
        auto v = CanonicalizeVersusAction(a, rules);
        // An action without a canonical form becomes an idle tick; the state has already moved on,
        // so the script does not get stuck on it.
        if (!v) return {};
        return {*v};
    }
};

class VersusLockstepPairTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }

    void SetUp() override {
        auto h = VersusLockstepHost::New(terms(), 0, *NewVersusEngineForManifest(terms()));
        auto c = VersusLockstepClient::New(terms(), 1, 0, *NewVersusEngineForManifest(terms()));
        ASSERT_TRUE(h) << h.error().Message();
        ASSERT_TRUE(c) << c.error().Message();
        host.emplace(std::move(*h));
        client.emplace(std::move(*c));
        toClient.Connect(&toHost);
        toHost.Connect(&toClient);
    }

    // One loop turn: both seats propose, the host commits a tick, the frames
    // cross both ways. A dropper may swallow one host frame.
    void turn(bool (*drop)(std::span<const uint8_t>) = nullptr) {
        const auto& rules = DefaultVersusRules();
        // Both seats' proposals have to reach the host before the commit below, which would
        // otherwise fail for want of input.
        auto mine = hostScript.next(rules);
        ASSERT_TRUE(host->QueueLocalActionsNext(mine));
        auto theirs = clientScript.next(rules);
        auto proposals = client->ProposeActionsThroughDelay(theirs);
        ASSERT_TRUE(proposals) << proposals.error().Message();
        sendVersusOutbound(toClient, *proposals);
        std::vector<uint8_t> frame;
        while (toHost.Receive(frame)) ASSERT_TRUE(deliverToVersusHost(*host, 1, frame));
        auto commit = host->CommitNextTick();
        ASSERT_TRUE(commit) << commit.error().Message();
        for (const auto& m : commit->Messages) {
            // The host has already stepped this tick, so a dropped frame leaves the client behind.
            if (drop && drop(m.Frame)) continue;
            toHost.Send(m.Frame);
        }
        std::vector<VersusV3Outbound> back;
        while (toClient.Receive(frame)) {
            auto r = deliverToVersusClient(*client, frame, back);
            // Errors are kept and not asserted, because the lost-batch test expects one; the other
            // tests check that the text stays empty.
            if (!r) lastClientError = r.error().Message();
        }
        // The loop above emptied toClient's inbox, and what is sent on toHost lands there, so the
        // next loop finds just the client's replies and hands them to the host.
        sendVersusOutbound(toHost, back);
        while (toClient.Receive(frame)) {
            auto r = deliverToVersusHost(*host, 1, frame);
            if (r) ++hostAccepted;
            else lastHostError = r.error().Message();
        }
        // Counts the client's own digests, as the host's never enter this list.
        for (const auto& m : back) digestsSent += std::holds_alternative<multiplayer::StateDigest>(m.Payload);
    }

    // The host sends its whole state through the paced sender, a few frames
    // per turn, and the guest's replies come back; bounded in turns.
    void repair(uint64_t transferID) {
        // Chunks of 16 bytes split the state into many messages, so the transfer has to span
        // several pumps.
        auto transfer = host->BuildSnapshotTransfer(1, transferID, 16);
        ASSERT_TRUE(transfer) << transfer.error().Message();
        transferMessages = transfer->size();
        paced.Queue(*transfer);
        // An empty queue is not enough to stop: the host stays frozen until the guest's
        // acknowledgement arrives. The bound of 1000 turns makes a stuck transfer fail the checks
        // below instead of hanging.
        for (int turns = 0; turns < 1000 && (paced.Pending() > 0 || host->SnapshotActive()); ++turns) {
            const size_t sent = paced.Pump(toHost, 16);
            ASSERT_LE(sent, 16u);
            std::vector<uint8_t> frame;
            std::vector<VersusV3Outbound> back;
            while (toClient.Receive(frame)) {
                auto r = deliverToVersusClient(*client, frame, back);
                ASSERT_TRUE(r) << r.error().Message();
            }
            sendVersusOutbound(toHost, back);
            while (toClient.Receive(frame)) ASSERT_TRUE(deliverToVersusHost(*host, 1, frame));
        }
        ASSERT_FALSE(host->SnapshotActive());
        ASSERT_FALSE(host->FreezeState().Frozen);
        ASSERT_FALSE(client->FreezeState().Frozen);
        EXPECT_EQ(*host->Engine().GetDigest(), *client->Engine().GetDigest());
        // Errors from before the repair would otherwise fail the checks in playOnInStep.
        lastClientError.clear();
        lastHostError.clear();
    }

    // Plays on past the next two digest ticks; every digest must match.
    void playOnInStep() {
        // With a digest every 120 ticks, 240 more ticks cross two of them from any start: from
        // tick 31 the run ends at 271 and passes 120 and 240.
        const uint64_t until = host->Engine().Match()->Tick() + 240;
        const int before = hostAccepted;
        while (host->Engine().Match()->Tick() < until) {
            turn();
            ASSERT_FALSE(host->FreezeState().Frozen) << lastHostError;
            ASSERT_FALSE(client->FreezeState().Frozen) << lastClientError;
            ASSERT_TRUE(lastHostError.empty()) << lastHostError;
        }
        EXPECT_GT(hostAccepted, before);
        // Compares the full serialized state, which covers more than the digests exchanged on the
        // way.
        EXPECT_EQ(*host->Engine().MarshalBinary(), *client->Engine().MarshalBinary());
    }

    std::optional<VersusLockstepHost> host;
    std::optional<VersusLockstepClient> client;
    VersusPacedSender paced;
    size_t transferMessages = 0;
    // toClient is the client's end: what it sends reaches toHost's inbox.
    VersusLoopbackLink toClient, toHost;
    scriptedSeat hostScript{11}, clientScript{23};
    int hostAccepted = 0, digestsSent = 0;
    std::string lastClientError, lastHostError;
};

TEST_F(VersusLockstepPairTest, ScriptedMatchKeepsDigestsInStep) {
    uint64_t placed = 0;
    while (host->Engine().Match()->Tick() < 20000 && host->Engine().Match()->Result() == versusUndecided) {
        turn();
        ASSERT_FALSE(host->FreezeState().Frozen) << lastHostError << " at " << host->Engine().Match()->Tick();
        ASSERT_FALSE(client->FreezeState().Frozen) << lastClientError;
        ASSERT_TRUE(lastClientError.empty()) << lastClientError;
        ASSERT_TRUE(lastHostError.empty()) << lastHostError;
        const uint64_t t = host->Engine().Match()->Tick();
        // Compares the engines directly, so a divergence shows up even if the exchange of digests
        // failed to report it.
        if (t % 120 == 0) { ASSERT_EQ(*host->Engine().GetDigest(), *client->Engine().GetDigest()) << t; }
        // Arena 1 in the host's engine belongs to the guest, so towers there came from proposals
        // sent over the link.
        placed = host->Engine().Match()->Arena(1)->View().Counts.Towers;
    }
    const uint64_t ticks = host->Engine().Match()->Tick();
    EXPECT_EQ(ticks, 20000u) << "result " << int(host->Engine().Match()->Result());
    EXPECT_EQ(client->Engine().Match()->Tick(), ticks);
    // 20000 / 120 rounds down to 166 digest ticks.
    EXPECT_EQ(digestsSent, int(ticks / 120));
    EXPECT_GT(placed, 0u) << "the guest's placements reach the authority's arena";
    EXPECT_EQ(*host->Engine().MarshalBinary(), *client->Engine().MarshalBinary());
}

TEST_F(VersusLockstepPairTest, LostBatchEndsInASnapshotTransfer) {
    for (int i = 0; i < 30; ++i) turn();
    // A lost batch: the next one no longer follows on.
    static bool dropped;
    // The lambda must convert to a plain function pointer and so cannot capture, which is why the
    // flag is static. It is reset here because a static keeps its value if the test runs again in
    // the same process.
    dropped = false;
    turn([](std::span<const uint8_t>) { return !dropped && (dropped = true); });
    // The client stands at tick 30, tick 31 was lost, and this turn's batch brings tick 32.
    turn();
    EXPECT_TRUE(client->FreezeState().Frozen);
    EXPECT_EQ(client->FreezeState().Reason, versusFreezeProtocolFault);
    EXPECT_TRUE(client->FreezeState().NeedsSnapshot);
    EXPECT_NE(lastClientError.find("discontinuous tick batch"), std::string::npos) << lastClientError;
    repair(1);
    EXPECT_GT(transferMessages, 16u) << "the transfer needs several pumps";
    playOnInStep();
}

TEST_F(VersusLockstepPairTest, FlippedDigestEndsInASnapshotTransfer) {
    // The guest's report for tick 120 arrives with one bit flipped.
    while (host->Engine().Match()->Tick() < 119) turn();
    // This turn is played by hand so that the client's digest can be altered before the host sees
    // it.
    ASSERT_TRUE(host->QueueLocalActionsNext({}));
    auto proposals = client->ProposeActionsThroughDelay({});
    ASSERT_TRUE(proposals);
    for (const auto& m : *proposals) ASSERT_TRUE(deliverToVersusHost(*host, 1, m.Frame));
    auto commit = host->CommitNextTick();
    ASSERT_TRUE(commit) << commit.error().Message();
    ASSERT_EQ(commit->Messages.size(), 2u);
    std::vector<VersusV3Outbound> back;
    // Only the batch is delivered; the host's own digest in the second message is held back for
    // later. The client answers with an acknowledgement followed by its digest for tick 120.
    ASSERT_TRUE(deliverToVersusClient(*client, commit->Messages[0].Frame, back));
    ASSERT_EQ(back.size(), 2u);
    auto digest = std::get<multiplayer::StateDigest>(back[1].Payload);
    digest.Digest[5] ^= 0x10;
    // The acknowledgement is correct and is accepted, so the freeze below is due to the digest
    // alone.
    ASSERT_TRUE(host->ReceiveTickAck(1, std::get<multiplayer::TickAck>(back[0].Payload)));
    auto r = host->ReceiveStateDigest(1, digest);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Is(ErrVersusLockstepDigestMismatch));
    EXPECT_EQ(host->FreezeState(), (VersusFreezeState{true, versusFreezeDigestMismatch, 1, 120, true}));
    EXPECT_FALSE(host->CommitNextTick());
    // The authority's own digest still matches the guest's record.
    ASSERT_TRUE(client->ReceiveStateDigest(std::get<multiplayer::StateDigest>(commit->Messages[1].Payload)));
    // The first delivery marked the client's record as seen, so the same digest is refused the
    // second time.
    EXPECT_FALSE(client->ReceiveStateDigest(std::get<multiplayer::StateDigest>(commit->Messages[1].Payload)));
    repair(2);
    playOnInStep();
}

TEST_F(VersusLockstepPairTest, DisconnectEndsInASnapshotTransfer) {
    for (int i = 0; i < 10; ++i) turn();
    ASSERT_TRUE(host->SetConnected(1, false));
    EXPECT_EQ(host->FreezeState().Reason, versusFreezeGuestDisconnected);
    // While the guest is away no snapshot is asked for; reconnecting does not resume play but
    // changes the reason to a pending snapshot.
    EXPECT_FALSE(host->FreezeState().NeedsSnapshot);
    auto refused = host->CommitNextTick();
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().Is(ErrVersusLockstepFrozen));
    ASSERT_TRUE(host->SetConnected(1, true));
    EXPECT_EQ(host->FreezeState().Reason, versusFreezeSnapshotPending);
    EXPECT_TRUE(host->FreezeState().NeedsSnapshot);
    // The client is told of the break separately, with seat 0 as the authority it lost.
    ASSERT_TRUE(client->SetConnected(0, false));
    EXPECT_EQ(client->FreezeState().Reason, versusFreezeAuthorityDisconnected);
    ASSERT_TRUE(client->SetConnected(0, true));
    repair(3);
    playOnInStep();
}

}  // namespace
}  // namespace hw::versus
