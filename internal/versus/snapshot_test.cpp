/*
 * Checks the match snapshot from three sides: a round trip keeps the digest, damaged bytes are
 * refused or stand for themselves, and state rules hold exactly at their limits. Most tests start
 * from the fixture's played match, marshal it, change the bytes and decode them again. Offsets
 * into the bytes rest on one layout, the 12-byte map id and default rules, so a change to either
 * moves them. The last test skips the bytes for its state rules and hands edited arena states
 * straight to the validator.
 */
#include "internal/versus/snapshot.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "internal/data/data.hpp"
#include "internal/versus/simulation.hpp"

namespace hw::versus {
namespace {

class VersusSnapshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }

    // A match some way into its waves, towers on both sides.
    static VersusMatch played(uint64_t seed = 5) {
        // The match and both simulations take the same rules. The simulations are local and end
        // here, so callers get only the match and its arena foundations.
        const auto rules = DefaultVersusRules();
        auto m = *NewVersusMatch({seed, "mirror-warde", {1, 2, 3}, rules});
        auto s0 = *NewVersusSimulation(rules), s1 = *NewVersusSimulation(rules);
        VersusMatchStepInput setup{1, {}};
        // Both seats place in tick 1, each in its own arena. Commit orders run 1, 2 across the
        // seats, while each actor's own sequence starts at 1.
        for (uint8_t seat = 0; seat < 2; ++seat) {
            arena::ArenaCommand c{1, uint32_t(seat + 1), seat, 1, seat, {}};
            c.Action.Type = replay::ActionPlace, c.Action.TowerDefID = "pulse", c.Action.PosX = 500, c.Action.PosY = 700;
            setup.Commands.push_back(c);
        }
        EXPECT_TRUE(m.Step(setup, &s0, &s1));
        for (uint64_t t = 2; t <= 1500; ++t) EXPECT_TRUE(m.Step({t, {}}, &s0, &s1));
        return m;
    }
};

TEST_F(VersusSnapshotTest, FreshMatchSizeAndRoundTrip) {
    auto fresh = *NewVersusMatch({1, "mirror-warde", {}, DefaultVersusRules()});
    auto b = MarshalVersusMatch(fresh);
    ASSERT_TRUE(b);
    // 347 fixed bytes, the 12-byte map id and the rules block: 52 bytes and
    // eight Core Set texts of 46 bytes plus their lengths.
    EXPECT_EQ(b->size(), 347u + 12u + 52u + 46u + 16u);
    auto m = played();
    auto mb = *MarshalVersusMatch(m);
    const auto digest = *VersusMatchDigest(m);
    ASSERT_TRUE(RestoreVersusMatchBinary(m, mb));
    EXPECT_EQ(*VersusMatchDigest(m), digest);
    // Seed 6 gives a well-formed snapshot of another configuration, so the refusal is the manifest
    // comparison, and the digest below shows that m was left alone.
    auto other = *MarshalVersusMatch(played(6));
    auto mismatch = RestoreVersusMatchBinary(m, other);
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(mismatch.error().Message(), "gameplay: invalid versus snapshot: manifest mismatch");
    EXPECT_EQ(*VersusMatchDigest(m), digest);
}

TEST_F(VersusSnapshotTest, EverySingleByteFlipFailsOrReencodesEqual) {
    const auto b = *MarshalVersusMatch(played());
    size_t accepted = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        // The masks flip the lowest bit, the highest bit and the whole byte. For 473 bytes that
        // makes 1419 damaged inputs.
        for (uint8_t mask : {0x01, 0x80, 0xff}) {
            auto f = b;
            f[i] ^= mask;
            auto m = NewVersusMatchFromSnapshot(f);
            if (!m) {
                EXPECT_TRUE(m.error().Is(ErrInvalidVersusSnapshot) || m.error().Is(ErrInvalidVersusMatchConfig) ||
                            m.error().Is(ErrInvalidVersusRules))
                    << i << ": " << m.error().Message();
                continue;
            }
            ++accepted;
            // The comparison is with the damaged f, not with b: an accepted flip has to be carried
            // by the rebuilt match, or two different inputs would decode to one state.
            EXPECT_EQ(*MarshalVersusMatch(*m), f) << "byte " << i;
        }
    }
    EXPECT_GT(accepted, 0u);  // free fields (seed, content hash, scores) do take flips
}

TEST_F(VersusSnapshotTest, RefusesMalformedInput) {
    const auto good = *MarshalVersusMatch(played());
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        const ErrorCode* want;
    };
    // The two 144-byte foundation blocks end the snapshot, so arena 0 starts 288 bytes before the
    // end: 473 - 288 = 185. The rules follow 50 bytes and the 12-byte map id, at 62.
    const size_t rulesAt = 50 + 12, foundation0 = 347 + 12 + 114 - 288;
    const Case cases[] = {
        {"version 2", [](auto& b) { b[4] = 2; }, &ErrInvalidVersusSnapshot},
        {"reserved 1", [](auto& b) { b[6] = 1; }, &ErrInvalidVersusSnapshot},
        {"a trailing byte", [](auto& b) { b.push_back(0); }, &ErrInvalidVersusSnapshot},
        {"empty", [](auto& b) { b.clear(); }, &ErrInvalidVersusSnapshot},
        {"past 16 MiB", [](auto& b) { b.resize(versusSnapshotLimit + 1); }, &ErrVersusSnapshotLimit},
        {"negative starting currency", [&](auto& b) { b[rulesAt + 29] = 0x80; }, &ErrInvalidVersusSnapshot},
        {"arena 0 claims id 1", [&](auto& b) { b[foundation0 + 2] = 1; }, &ErrInvalidVersusSnapshot},
        {"arena 0 one tick behind", [&](auto& b) { b[foundation0 + 3] ^= 1; }, &ErrInvalidVersusSnapshot},
        {"terminal 2", [&](auto& b) { b[foundation0 + 127] = 2; }, &ErrInvalidVersusSnapshot},
        {"seat 1's sequence in arena 0", [&](auto& b) { b[foundation0 + 136] = 1; }, &ErrInvalidVersusSnapshot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a fresh copy, so the expected error comes from that one change alone.
        auto b = good;
        c.change(b);
        auto m = NewVersusMatchFromSnapshot(b);
        ASSERT_FALSE(m);
        EXPECT_TRUE(m.error().Is(*c.want)) << m.error().Message();
    }
}

TEST_F(VersusSnapshotTest, TextsAndStateRules) {
    const auto rules = DefaultVersusRules();
    auto longest = *NewVersusMatch({1, std::string(256, 'm'), {}, rules});
    auto b = MarshalVersusMatch(longest);
    ASSERT_TRUE(b);
    EXPECT_EQ(NewVersusMatchFromSnapshot(*b)->Config().MapID, std::string(256, 'm'));
    // A 257-byte map id still makes a match; the limit is met only when it is marshalled.
    auto tooLong = *NewVersusMatch({1, std::string(257, 'm'), {}, rules});
    EXPECT_TRUE(MarshalVersusMatch(tooLong).error().Is(ErrVersusSnapshotLimit));

    const VersusMatchConfig c{1, "mirror-warde", {}, rules};
    auto m = *NewVersusMatch(c);
    auto s0 = m.Arena(0)->FoundationState(), s1 = m.Arena(1)->FoundationState();
    // Moves both arenas together, since their ticks have to agree with the match tick passed
    // beside them.
    const auto at = [&](uint64_t t) { s0.Tick = s1.Tick = t; };
    at(rules.MatchCapTicks);
    EXPECT_TRUE(validateVersusMatchSnapshotState(rules.MatchCapTicks, versusDraw, c, s0, s1));
    EXPECT_FALSE(validateVersusMatchSnapshotState(rules.MatchCapTicks, versusUndecided, c, s0, s1));
    at(rules.MatchCapTicks - 1);
    EXPECT_TRUE(validateVersusMatchSnapshotState(rules.MatchCapTicks - 1, versusUndecided, c, s0, s1));
    s0.ActorSequences[0] = versusMaxActorSequence;
    EXPECT_TRUE(validateVersusMatchSnapshotState(rules.MatchCapTicks - 1, versusUndecided, c, s0, s1));
    s0.ActorSequences[0] += 1;
    EXPECT_FALSE(validateVersusMatchSnapshotState(rules.MatchCapTicks - 1, versusUndecided, c, s0, s1));
    // Puts the sequence back in range, so that the next refusal can come only from the integrity.
    s0.ActorSequences[0] = 0;
    s0.Resources.Integrity = 0;  // a fallen core must be terminal
    EXPECT_FALSE(validateVersusMatchSnapshotState(rules.MatchCapTicks - 1, versusSeat1Won, c, s0, s1));
    s0.Terminal = 1;
    EXPECT_TRUE(validateVersusMatchSnapshotState(rules.MatchCapTicks - 1, versusSeat1Won, c, s0, s1));
}

}  // namespace
}  // namespace hw::versus
