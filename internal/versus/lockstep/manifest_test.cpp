/*
 * Checks that engines and records are tied to one manifest. The first test varies the manifest
 * against a fixed engine; the second sends a host and a client, both at tick 100, records that are
 * wrong in match, epoch, arena or tick. The error texts matter because they show which check
 * refused.
 */
#include "internal/versus/lockstep/manifest.hpp"

#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/versus/lockstep/client.hpp"
#include "internal/versus/lockstep/lockstep_testing.hpp"

namespace hw::versus {
namespace {

using namespace lockstep_testing;

class VersusLockstepManifestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
};

TEST_F(VersusLockstepManifestTest, EngineBelongsToItsManifest) {
    auto e = NewVersusEngineForManifest(terms());
    ASSERT_TRUE(e) << e.error().Message();
    EXPECT_EQ(e->Match()->Config().RootSeed, 0x9e3779b97f4a7c15u) << "the signed seed read as unsigned";
    EXPECT_EQ(e->Match()->Config().ContentHash, terms().Fingerprint.ContentHash);
    EXPECT_TRUE(validateVersusLockstepEngine(&*e, terms()));

    // The altered manifest is still valid, so the refusal comes from comparing the engine's
    // configuration.
    auto otherSeed = terms();
    otherSeed.Seed = 5;
    auto r = validateVersusLockstepEngine(&*e, otherSeed);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Is(ErrInvalidVersusLockstepConfig));
    EXPECT_NE(r.error().Message().find("engine does not match manifest"), std::string::npos);

    auto otherContent = terms();
    // One flipped bit in the content hash is enough to make the engine foreign.
    otherContent.Fingerprint.ContentHash[0] ^= 1;
    EXPECT_FALSE(validateVersusLockstepEngine(&*e, otherContent));
    EXPECT_FALSE(validateVersusLockstepEngine(nullptr, terms()));

    // Building fails in the manifest's own validation; the error keeps both the configuration
    // identity and the validator's text.
    auto badVersion = terms();
    badVersion.Version = 2;
    auto b = NewVersusEngineForManifest(badVersion);
    ASSERT_FALSE(b);
    EXPECT_TRUE(b.error().Is(ErrInvalidVersusLockstepConfig));
    EXPECT_NE(b.error().Message().find("unsupported v3 match manifest version 2"), std::string::npos);
    // Both endpoints make the same check on creation, so neither can start with an engine of
    // another match.
    EXPECT_FALSE(VersusLockstepHost::New(otherSeed, 0, engineAt(0)));
    EXPECT_FALSE(VersusLockstepClient::New(otherSeed, 1, 0, engineAt(0)));
}

// Records of another match, epoch or seat are refused with the manifest
// check's own text.
TEST_F(VersusLockstepManifestTest, RecordsOutsideTheManifestAreRefused) {
    auto host = *VersusLockstepHost::New(terms(), 0, engineAt(100));
    auto client = *VersusLockstepClient::New(terms(), 1, 0, engineAt(100));
    struct ProposalCase {
        const char* name;
        void (*spoil)(multiplayer::InputProposal&);
        const char* text;
    } proposals[] = {
        {"another match", [](multiplayer::InputProposal& p) { p.MatchID[1] ^= 1; },
         "v3 input proposal does not match manifest or authenticated seat"},
        {"another epoch", [](multiplayer::InputProposal& p) { p.Epoch = 2; },
         "v3 input proposal does not match manifest or authenticated seat"},
        {"the other arena", [](multiplayer::InputProposal& p) { p.ArenaID = 0; },
         "v3 versus input cannot target another seat's arena"},
    };
    for (const auto& c : proposals) {
        // Tick 104 with sequence 1 is what the host expects next from seat 1, so the spoiled field
        // is the one reason to refuse.
        auto p = proposal(104, 1, 1);
        c.spoil(p);
        auto r = host.ReceiveProposal(1, p);
        ASSERT_FALSE(r) << c.name;
        EXPECT_TRUE(r.error().Is(ErrInvalidVersusLockstepProposal)) << c.name;
        EXPECT_NE(r.error().Message().find(c.text), std::string::npos) << c.name << ": " << r.error().Message();
    }

    // The client's engine stands at tick 100, and 103 is one tick short of the input delay.
    auto early = client.ProposeActions(103, {});
    ASSERT_FALSE(early);
    EXPECT_NE(early.error().Message().find("v3 input proposal is outside the allowed tick window"), std::string::npos);

    // The local variable hides the helper of the same name, hence the qualified call. The host has
    // sent no batch at all, so the epoch text also shows that the manifest check runs before the
    // batch is looked up.
    auto ack = lockstep_testing::ack(1, 104);
    ack.Epoch = 9;
    auto a = host.ReceiveTickAck(1, ack);
    ASSERT_FALSE(a);
    EXPECT_NE(a.error().Message().find("v3 tick acknowledgement epoch does not match manifest"), std::string::npos);

    // Batch 1 starting at tick 101 would follow on correctly; only the match ID is wrong. The
    // client treats such a batch as a protocol fault and freezes.
    auto batch = emptyBatch(1, 101, 1);
    batch.MatchID[2] ^= 1;
    auto applied = client.ApplyTickBatch(batch);
    ASSERT_FALSE(applied);
    EXPECT_NE(applied.error().Message().find("v3 tick batch epoch does not match manifest"), std::string::npos);
    EXPECT_EQ(client.FreezeState().Reason, versusFreezeProtocolFault);

    // The host has no record for tick 120 either, yet the epoch is refused first, as an invalid
    // digest and not as an unknown tick.
    multiplayer::StateDigest d;
    d.MatchID = terms().MatchID;
    d.Epoch = 7;
    d.Tick = 120;
    d.ArenaID = 255;
    d.Digest.fill(1);
    auto dr = host.ReceiveStateDigest(1, d);
    ASSERT_FALSE(dr);
    EXPECT_NE(dr.error().Message().find("invalid state digest"), std::string::npos);
}

}  // namespace
}  // namespace hw::versus
