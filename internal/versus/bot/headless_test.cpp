#include "internal/versus/bot/headless.hpp"

#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/versus/bot/bot.hpp"

namespace hw::versus {
namespace {

class VersusBotHeadlessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
};

// The idle host falls first; the bot's arena then plays on alone to its own
// fall or the cap, and the same seed gives the same line.
TEST_F(VersusBotHeadlessTest, BeatsAnIdleHostTheSameWayTwice) {
    auto a = playVersusBotMatch(3, 11, versusBotOpponent::idle);
    ASSERT_TRUE(a.has_value()) << a.error().Message();
    const auto line = versusBotMatchLine(3, 11, versusBotOpponent::idle, *a);
    EXPECT_EQ(a->result, 2) << line;
    EXPECT_GT(a->towers[1], 0u) << line;
    EXPECT_NE(a->fellAt[0], 0u) << line;
    EXPECT_GT(a->played, a->ticks) << line;
    EXPECT_GT(a->waves[1], a->waves[0]) << line;
    auto b = playVersusBotMatch(3, 11, versusBotOpponent::idle);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(line, versusBotMatchLine(3, 11, versusBotOpponent::idle, *b));
}

// The frame a guest gets of its arena between waves: playing, with the
// countdown, its lives and currency, a record per hostile and the towers.
TEST_F(VersusBotHeadlessTest, ArenaFrameReadsAsALiveHostSendsIt) {
    VersusArenaView v;
    v.Foundation.Tick = 5000;
    v.Foundation.Resources.Integrity = 17;
    v.Foundation.Resources.Currency = 240;
    v.WaveNumber = 3;
    v.NextWaveTick = 5120;
    v.Enemies.resize(2);
    v.Towers.push_back({.ID = 4, .DefID = "pulse", .Level = 2});
    multiplayer::FrameBuilder b;
    std::vector<uint8_t> raw;
    auto r = newVersusBotReplica();
    multiplayer::FrameHeader h;
    ASSERT_TRUE(r.decodeStateFrame(versusBotArenaFrame(b, raw, v, 9, true), h));
    EXPECT_EQ(h.FrameNumber, 9u);
    EXPECT_EQ(h.GameState, 0);
    EXPECT_FLOAT_EQ(h.WaveCooldown, 2);
    EXPECT_EQ(h.WaveNumber, 3);
    EXPECT_EQ(h.Lives, 17);
    EXPECT_EQ(h.P1Currency, 240);
    EXPECT_EQ(h.EnemyCount, 2);
    ASSERT_EQ(r.towerVisuals.size(), 1u);
    EXPECT_EQ(r.towerVisuals[0].Level, 2);
}

// The stall detector: a match fails when the bot goes 30 simulated seconds
// (1,800 ticks) without an applied action while its own profile lets it buy
// something, unless it is saving for a missile or a package. The bot's arena
// does not depend on seat 0, so the idle host shows every difficulty's whole
// arena.
class VersusBotStallTest : public VersusBotHeadlessTest, public ::testing::WithParamInterface<int> {};

TEST_P(VersusBotStallTest, NeverStallsWhileItCanBuy) {
    const auto d = uint8_t(GetParam());
    for (uint64_t seed : {5, 12}) {
        auto o = playVersusBotMatch(d, seed, versusBotOpponent::idle);
        ASSERT_TRUE(o.has_value()) << o.error().Message();
        const auto line = versusBotMatchLine(d, seed, versusBotOpponent::idle, *o);
        EXPECT_LT(o->longestStall, 1800u) << line;
        EXPECT_EQ(o->result, 2) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Difficulties, VersusBotStallTest, ::testing::Values(1, 2, 3, 4, 5));

// Self-play: the hardest bot against the easiest on seat 0, which plays
// through a link of its own and is held to the same stall rule. Both send
// RUSH through the director, the seat-0 bot from its mirrored snapshots; the
// frames carry the arena's hostiles, so the hardest also casts FERMATA when
// they pile up.
TEST_F(VersusBotHeadlessTest, TheHardestOutlastsTheEasiest) {
    auto o = playVersusBotMatch(5, 7, versusBotOpponent::easiest);
    ASSERT_TRUE(o.has_value()) << o.error().Message();
    const auto line = versusBotMatchLine(5, 7, versusBotOpponent::easiest, *o);
    EXPECT_EQ(o->result, 2) << line;
    EXPECT_GT(o->towers[0], 0u) << line;
    EXPECT_LT(o->opponentStall, 1800u) << line;
    EXPECT_GT(o->waves[1], o->waves[0]) << line;
    EXPECT_GT(o->rushes[0], 0u) << line;
    EXPECT_GT(o->rushes[1], 0u) << line;
    EXPECT_GT(o->fermatas[1], 0u) << line;
}

// Both scripted players build on their own arena within their tower
// limits (the baseline 24 at most, the expert up to 40) and send RUSH
// when their Signal allows.
struct scriptedCase {
    versusBotOpponent opponent;
    uint32_t fewest, most;
};

class VersusBotScriptedTest : public VersusBotHeadlessTest, public ::testing::WithParamInterface<scriptedCase> {};

TEST_P(VersusBotScriptedTest, DefendsWithinItsLimits) {
    const auto c = GetParam();
    auto o = playVersusBotMatch(1, 4, c.opponent);
    ASSERT_TRUE(o.has_value()) << o.error().Message();
    const auto line = versusBotMatchLine(1, 4, c.opponent, *o);
    EXPECT_GE(o->towers[0], c.fewest) << line;
    EXPECT_LE(o->towers[0], c.most) << line;
    EXPECT_GE(o->waves[0], 15u) << line;
    EXPECT_GT(o->rushes[0], 0u) << line;
}

INSTANTIATE_TEST_SUITE_P(Players, VersusBotScriptedTest,
                         ::testing::Values(scriptedCase{versusBotOpponent::scripted, 10, 24},
                                           scriptedCase{versusBotOpponent::expert, 25, 40}));

}  // namespace
}  // namespace hw::versus
