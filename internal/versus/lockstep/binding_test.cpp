/*
 * Checks the action list's byte form, the numbering of commands, the proposal baseline read from a
 * stepped engine, outbound routes and the freeze state. Lists are encoded and decoded under the
 * same rules, and several refusals are compared by error text, which tells the checks apart. The
 * command tests pass one counter and one table through successive calls, as a tick does for its
 * two seats.
 */
#include "internal/versus/lockstep/binding.hpp"

#include <gtest/gtest.h>

#include "internal/data/data.hpp"

namespace hw::versus {
namespace {

// data::Init() runs once, ahead of the first test, while rules is built anew because gtest
// constructs the fixture for each test.
class LockstepBindingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
    VersusRules rules = DefaultVersusRules();

    // Goes through CanonicalizeVersusAction so that the action equals what decoding gives back.
    // The result is dereferenced at once, so positions must be ones the rules accept.
    VersusAction place(double x, double y) const {
        replay::Action a;
        a.Type = replay::ActionPlace;
        a.TowerDefID = rules.CoreSet[0];
        a.PosX = x, a.PosY = y;
        return *CanonicalizeVersusAction(a, rules);
    }
    // Names n towers with consecutive IDs: upgrade(3, 2) lists 3 and 4. A large n makes a long
    // record.
    static VersusAction upgrade(uint32_t first, size_t n) {
        VersusAction a;
        a.Type = replay::ActionUpgrade;
        for (uint32_t i = 0; i < n; ++i) a.TowerIDs.push_back(first + i);
        return a;
    }
};

TEST_F(LockstepBindingTest, EmptyListAndRoundTrip) {
    auto empty = EncodeVersusActionList({}, rules);
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, (std::vector<uint8_t>{1, 0, 0, 0}));
    auto none = DecodeVersusActionList(*empty, rules);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    // Fractional positions and a record with two tower IDs show that values survive unrounded and
    // that records of different kinds can follow each other.
    std::vector<VersusAction> list{place(500, 300), upgrade(3, 2), place(900.5, 700.25)};
    auto b = EncodeVersusActionList(list, rules);
    ASSERT_TRUE(b);
    auto back = DecodeVersusActionList(*b, rules);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, list);
}

// The bare message shows that the list's own checks refuse each case: an error from
// DecodeVersusAction would add the action's index.
TEST_F(LockstepBindingTest, MalformedListsAreRefusedAlone) {
    auto good = *EncodeVersusActionList(std::vector<VersusAction>{place(500, 300)}, rules);
    auto trailing = good;
    trailing.push_back(0);
    auto zeroLength = std::vector<uint8_t>{1, 0, 1, 0, 0, 0};
    auto version2 = good;
    version2[0] = 2;
    auto short3 = std::vector<uint8_t>{1, 0, 0};
    auto long4097 = std::vector<uint8_t>(4097, 0);
    long4097[0] = 1;
    // The header alone is enough, because the count is refused before a record is read.
    auto count65 = std::vector<uint8_t>{1, 0, 65, 0};
    auto cut = good;
    // The record's length prefix stays, so it claims one byte more than is left.
    cut.pop_back();
    struct Case {
        const char* name;
        std::vector<uint8_t> b;
    } cases[] = {{"bytes after the last record", trailing}, {"record length 0", zeroLength},
                 {"version 2", version2},                   {"3 bytes", short3},
                 {"4097 bytes", long4097},                  {"65 actions", count65},
                 {"record past the end", cut}};
    for (const auto& c : cases) {
        auto r = DecodeVersusActionList(c.b, rules);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().Message(), "gameplay: invalid versus action list") << c.name;
    }
}

TEST_F(LockstepBindingTest, EncoderLimits) {
    std::vector<VersusAction> many(65, upgrade(1, 1));
    EXPECT_FALSE(EncodeVersusActionList(many, rules));
    // 64 actions are within the count limit; it is their 64 tower IDs each that push the payload
    // over 4096 bytes.
    std::vector<VersusAction> big(64, upgrade(1, 64));
    auto r = EncodeVersusActionList(big, rules);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Is(ErrInvalidVersusActionList));
    EXPECT_NE(r.error().Message().find("payload exceeds 4096 bytes"), std::string::npos) << r.error().Message();
    // The invalid action comes second, and the message counts from 0.
    VersusAction bad;
    bad.Type = 99;
    auto invalid = EncodeVersusActionList(std::vector<VersusAction>{place(500, 300), bad}, rules);
    ASSERT_FALSE(invalid);
    EXPECT_NE(invalid.error().Message().find("action 1"), std::string::npos);
}

TEST_F(LockstepBindingTest, CommandsNumberBothSeatsOfATick) {
    uint32_t order = 0;
    VersusActorSequences table{};
    std::vector<arena::ArenaCommand> out;
    // Seat 0 sends an empty proposal of sequence 7, seat 1 three actions.
    ASSERT_TRUE(versusCommandsForInput(50, 0, 0, 7, {}, order, &table, {}, out));
    std::vector<VersusAction> three{place(500, 300), place(900.5, 700.25), upgrade(2, 1)};
    ASSERT_TRUE(versusCommandsForInput(50, 1, 1, 7, {}, order, &table, three, out));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].Action.Type, replay::ActionSell);
    EXPECT_EQ(out[0].Action.TowerID, 0xFFFFFFFFu);
    // The marker has index 0, so seat 0 gets 458752; seat 1's actions start at index 1.
    EXPECT_EQ(out[0].ActorSequence, 7u * 65536);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(out[i].ActorSequence, 7u * 65536 + i);
        EXPECT_EQ(out[i].Actor, 1);
        EXPECT_EQ(out[i].ArenaID, 1);
    }
    // The commit order runs on from seat 0 to seat 1, from 1 to 4, while actor sequences are kept
    // per seat.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].CommitOrder, i + 1);
        EXPECT_EQ(out[i].Tick, 50u);
    }
    EXPECT_DOUBLE_EQ(out[2].Action.PosX, 900.5);
    EXPECT_DOUBLE_EQ(out[2].Action.PosY, 700.25);
    EXPECT_EQ(order, 4u);
    EXPECT_EQ(table, (VersusActorSequences{7u * 65536, 7u * 65536 + 3}));
}

TEST_F(LockstepBindingTest, CommandRefusals) {
    std::vector<arena::ArenaCommand> out;
    VersusActorSequences table{0, 0};
    uint32_t order = 0;
    // A synthesized input gives nothing and changes nothing.
    ASSERT_TRUE(versusCommandsForInput(5, 1, 1, 0, {}, order, &table, {}, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(order, 0u);
    EXPECT_EQ(table, (VersusActorSequences{0, 0}));

    std::vector<VersusAction> one{place(500, 300)};
    // recorded fills both table entries and order presets the counter. The stale case records 7 *
    // 65536 + 1, just what the first action would get, which shows that an equal number is already
    // refused.
    struct Case {
        const char* name;
        uint8_t seat, arena;
        uint32_t seq;
        bool withActions, withTable;
        uint64_t recorded;
        uint32_t order;
        const char* text;
    } cases[] = {
        {"seat 1 for arena 0", 1, 0, 3, false, true, 0, 0, "gameplay: invalid versus lockstep commit"},
        {"seat 2", 2, 2, 3, false, true, 0, 0, "gameplay: invalid versus lockstep commit"},
        {"synthesized with actions", 0, 0, 0, true, true, 0, 0,
         "gameplay: invalid versus lockstep commit: synthesized input contains actions"},
        {"no table", 0, 0, 3, false, false, 0, 0, "gameplay: invalid versus lockstep commit"},
        {"stale", 0, 0, 7, true, true, 7u * 65536 + 1, 0,
         "gameplay: invalid versus lockstep commit: stale deterministic actor sequence"},
        {"order overflow", 0, 0, 7, true, true, 0, UINT32_MAX,
         "gameplay: invalid versus lockstep commit: commit order overflow"},
    };
    // Table and counter are set up afresh for each case, so updates made before an error cannot
    // reach the next.
    for (const auto& c : cases) {
        VersusActorSequences t{c.recorded, c.recorded};
        uint32_t o = c.order;
        auto r = versusCommandsForInput(5, c.seat, c.arena, c.seq, {}, o, c.withTable ? &t : nullptr,
                                        c.withActions ? std::span<const VersusAction>(one) : std::span<const VersusAction>(),
                                        out);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().Message(), c.text) << c.name;
    }
}

TEST_F(LockstepBindingTest, SequencesAndBaseline) {
    EXPECT_EQ(*proposalNext(0), 1u);
    auto last = proposalNext(UINT32_MAX);
    ASSERT_FALSE(last);
    EXPECT_TRUE(last.error().Is(ErrInvalidVersusLockstepProposal));

    auto r = rules;
    r.StartingCurrency = 3000;
    auto e = *NewVersusEngine({9, "mirror_warde_v1", {4}, r});
    // A new engine has recorded no sequence, so the first proposal would be number 1.
    EXPECT_EQ(*versusProposalSequenceBaseline(&e, 1), 0u);
    uint32_t order = 0;
    auto table = *versusActorSequences(&e);
    VersusMatchStepInput in{1, {}};
    std::vector<VersusAction> two{place(500, 300), place(700, 300)};
    // Seat 0 sends only the marker, which must still leave 12 in the engine after the step; seat
    // 1's last number, 3 * 65536 + 2, must give 3.
    ASSERT_TRUE(versusCommandsForInput(1, 0, 0, 12, {}, order, &table, {}, in.Commands));
    ASSERT_TRUE(versusCommandsForInput(1, 1, 1, 3, {}, order, &table, two, in.Commands));
    ASSERT_TRUE(e.Step(in));
    EXPECT_EQ(*versusProposalSequenceBaseline(&e, 0), 12u);
    EXPECT_EQ(*versusProposalSequenceBaseline(&e, 1), 3u);
    EXPECT_FALSE(versusProposalSequenceBaseline(&e, 2));
    EXPECT_FALSE(versusProposalSequenceBaseline(nullptr, 0));
}

TEST_F(LockstepBindingTest, OutboundRoutesAndFreeze) {
    multiplayer::StateDigest d;
    d.MatchID[0] = 1;
    d.Epoch = 1;
    d.Tick = 120;
    d.ArenaID = 255;
    d.Digest[31] = 7;
    // 0 and 4 lie just outside the routes 1 to 3.
    for (VersusLockstepRoute bad : {0, 4}) EXPECT_FALSE(newVersusV3Outbound(bad, 0, d)) << int(bad);
    auto o = newVersusV3Outbound(versusRouteAllPeers, 0, d);
    ASSERT_TRUE(o);
    auto frame = multiplayer::DecodeV3Frame(o->Frame);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->first, multiplayer::V3StateDigest);
    EXPECT_EQ(*multiplayer::DecodeV3StateDigest(frame->second), d);

    VersusFreezeState f;
    f.freezeSession(versusFreezeAckWindow, 1, nullptr, false);
    // No part of the first freeze may survive the second, so seat and snapshot flag differ between
    // the two.
    f.freezeSession(versusFreezeDigestMismatch, 0, nullptr, true);
    EXPECT_EQ(f, (VersusFreezeState{true, versusFreezeDigestMismatch, 0, 0, true}));
    f.clear();
    EXPECT_EQ(f, VersusFreezeState{});
}

}  // namespace
}  // namespace hw::versus
