/*
 * Checks the bot's difficulty profiles, its generator, its two decision clocks, the director
 * commands and the tower helpers. The tests write the replica's fields directly instead of
 * decoding state frames, then call a decider or helper and inspect the payload and the clocks.
 * Most set mistakeBPS to 0 or 10000 where rolls matter, so results do not hang on the seed.
 */
#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/versus/bot/bot.hpp"
#include "internal/versus/bot/bot_testing.hpp"
#include "internal/versusrules/content.hpp"

namespace hw::versus {
namespace {

using namespace bot_testing;

class VersusBotTest : public ::testing::Test {
protected:
    // Loads the game data once, before any test in the suite builds a bot.
    static void SetUpTestSuite() { data::Init(); }

    // A bot whose replica holds an accepted frame.
    static versusBot botAt(uint8_t difficulty, uint32_t frame, uint16_t wave = 1) {
        // The seed is fixed and both deadlines start at 0, so the first call to a decider is
        // already due.
        versusBot b = newVersusBot(difficulty, 77);
        b.replica.hasState = true;
        b.replica.header.FrameNumber = frame;
        b.replica.header.WaveNumber = wave;
        b.replica.header.Lives = 20;
        return b;
    }
};

TEST_F(VersusBotTest, ProfilesByDifficulty) {
    // The last two rows, difficulties 0 and 6, lie outside the range and expect the values of
    // difficulty 2.
    struct Row {
        uint8_t difficulty;
        uint64_t decision, command;
        uint32_t mistake;
        size_t buildOrder;
        int64_t maxTowers;
        uint8_t synergyTier;
    } rows[] = {
        {1, 180, 720, 2000, 5, 10, 0},  {2, 150, 480, 1800, 8, 20, 0}, {3, 90, 300, 1000, 16, 20, 1},
        {4, 36, 180, 300, 16, 34, 2},   {5, 4, 60, 0, 16, 0, 3},       {0, 150, 480, 1800, 8, 20, 0},
        {6, 150, 480, 1800, 8, 20, 0},
    };
    for (const auto& r : rows) {
        const auto p = versusBotProfileFor(r.difficulty);
        EXPECT_EQ(p.decisionTicks, r.decision) << int(r.difficulty);
        EXPECT_EQ(p.commandTicks, r.command) << int(r.difficulty);
        EXPECT_EQ(p.mistakeBPS, r.mistake) << int(r.difficulty);
        EXPECT_EQ(p.buildOrder.size(), r.buildOrder) << int(r.difficulty);
        EXPECT_EQ(p.maxTowers, r.maxTowers) << int(r.difficulty);
        EXPECT_EQ(p.synergyTier, r.synergyTier) << int(r.difficulty);
    }
    // The sizes above cannot tell a reordered list from the right one, so the last entries are
    // checked as well.
    EXPECT_EQ(versusBotProfileFor(1).buildOrder.back(), "slowing");
    EXPECT_EQ(versusBotProductionBuildOrder().back(), "tempo");
    EXPECT_EQ(newVersusBot(0, 5).difficulty, 2);
    // Shows that the generator is seeded with the corrected difficulty 2, not with the 6 passed
    // in.
    EXPECT_EQ(newVersusBot(6, 5).rng.state, newVersusBotRNG(5, 2).state);
    // 65 columns times 39 rows; the last point is 330 + 64 * 24 and 100 + 38 * 24.
    EXPECT_EQ(newVersusBot(3, 5).candidates.size(), 2535u);
    EXPECT_EQ(newVersusBot(3, 5).candidates.back(), (versusBotCandidate{1866, 1012}));
}

TEST_F(VersusBotTest, GeneratorIsSplitMix64) {
    versusBotRNG r{0};
    // The first two outputs of SplitMix64 from state 0.
    EXPECT_EQ(r.uint32(), 0xE220A839u);
    EXPECT_EQ(r.uint32(), 0x6E789E6Au);
    // Difficulty 1 leaves the multiplied constant unchanged, so the expected state is a plain xor
    // of three values.
    EXPECT_EQ(newVersusBotRNG(1, 1).state, 1 ^ 0x9E3779B97F4A7C15ull ^ 0x626F742D76732D31ull);
}

// Frames arrive every third tick, so the period is the decision ticks
// rounded up to a multiple of three; the impossible bot never draws.
TEST_F(VersusBotTest, DecisionCadence) {
    struct Row {
        // Difficulty 5 waits 4 ticks: one frame later is 3 ticks and too early, two frames are 6,
        // hence 2. For 4 and 1 the periods divide evenly, 36 / 3 and 180 / 3.
        uint8_t difficulty;
        int framesPerDecision;
    } rows[] = {{5, 2}, {4, 12}, {1, 60}};
    for (const auto& r : rows) {
        versusBot b = botAt(r.difficulty, 1);
        b.profile.mistakeBPS = 0;
        const uint64_t state = b.rng.state;
        std::vector<uint64_t> decided;
        for (uint32_t f = 1; f <= 200; ++f) {
            b.replica.header.FrameNumber = f;
            multiplayer::ActionPayload a;
            const uint64_t before = b.nextDecisionTick;
            (void)b.proposalForLatestFrame(a);
            // A moved deadline marks a decision whether or not an action came out of it, so the
            // return value can be ignored.
            if (b.nextDecisionTick != before) decided.push_back(f);
        }
        ASSERT_GE(decided.size(), 2u) << int(r.difficulty);
        // The gap between the first two decisions gives the period, whatever frame the first one
        // fell on.
        EXPECT_EQ(int(decided[1] - decided[0]), r.framesPerDecision) << int(r.difficulty);
        EXPECT_EQ(b.rng.state, state) << "no mistake rolls without a mistake rate";
    }
}

TEST_F(VersusBotTest, MistakesSkipButMoveTheClock) {
    versusBot b = botAt(1, 100);
    b.profile.mistakeBPS = 10000;  // every roll a mistake
    multiplayer::ActionPayload a;
    // Ample money, so that the refusal below comes from the mistake and not from an empty purse.
    b.replica.header.P1Currency = 100000;
    EXPECT_FALSE(b.proposalForLatestFrame(a));
    // Frame 100 is tick 300, and the deadline moves by 180 although nothing was proposed.
    EXPECT_EQ(b.nextDecisionTick, 300u + 180u);
    b.profile.mistakeBPS = 0;
    b.replica.header.FrameNumber = 101;
    EXPECT_FALSE(b.proposalForLatestFrame(a)) << "the next chance is one period later";
    // Frame 160 is tick 480, exactly the deadline, which already counts as due.
    b.replica.header.FrameNumber = 160;
    EXPECT_TRUE(b.proposalForLatestFrame(a));
    EXPECT_EQ(a.PlayerID, 1);
}

TEST_F(VersusBotTest, DirectorCommands) {
    // All cases run at difficulty 3, with a command reserve of 25 and a fermata threshold of 34
    // enemies. The signals 100 and 99 sit on either side of the rush cost plus that reserve.
    struct Case {
        const char* name;
        uint16_t signal;
        int queued;
        uint16_t enemies;
        uint16_t wave;
        uint8_t result;
        const char* command;  // null: none
    } cases[] = {
        {"rush at 100", 100, 0, 0, 3, 0, "rush"},
        {"short of the reserve", 99, 0, 0, 3, 0, nullptr},
        {"two packets queued", 100, 2, 0, 3, 0, nullptr},
        {"one packet queued", 100, 1, 0, 3, 0, "rush"},
        {"fermata preferred", 100, 0, 34, 3, 0, "fermata"},
        {"fermata below its cost", 49, 0, 34, 3, 0, nullptr},
        {"wave 0", 100, 0, 0, 0, 0, nullptr},
        {"after the result", 100, 0, 0, 3, 1, nullptr},
    };
    for (const auto& c : cases) {
        versusBot b = botAt(3, 500, c.wave);
        b.profile.mistakeBPS = 0;
        b.replica.header.EnemyCount = c.enemies;
        b.replica.header.VersusResult = c.result;
        // The snapshot must be accepted first, since without one the decider returns before it
        // looks at the signal.
        ASSERT_TRUE(*b.replica.applyDirectorSnapshot(director(1, c.signal, c.queued, 40)));
        uint64_t id = 0;
        std::string_view command;
        const bool got = b.commandForLatestFrame(id, command);
        ASSERT_EQ(got, c.command != nullptr) << c.name;
        if (got) {
            EXPECT_EQ(command, c.command) << c.name;
            // The bot's own counter is still 0, so the id follows from the 40 passed to the
            // snapshot.
            EXPECT_EQ(id, 41u) << c.name << ": above the seat's last request";
        }
    }
    versusBot none = botAt(3, 500, 3);
    uint64_t id = 0;
    std::string_view command;
    EXPECT_FALSE(none.commandForLatestFrame(id, command)) << "no director snapshot yet";
}

TEST_F(VersusBotTest, UltimatesSentinelsAndModes) {
    versusBot b = botAt(3, 10, 2);
    versusBotTowers towers = {{3, 1, "pulse", 500, 300, 0, -1, 0, 0, false}};
    multiplayer::TowerVisWire v;
    v.TowerID = 3;
    // The ready bit alone, with none of the blocking bits set.
    v.Flags = 0x10;
    b.replica.towerVisuals = {v};
    multiplayer::FrameHeader h;
    h.EnemyCount = 4;
    multiplayer::ActionPayload a;
    ASSERT_TRUE(b.ultimateAction(towers, h, a));
    EXPECT_EQ(a.Type, 4);
    EXPECT_EQ(a.TowerID, 3u);
    h.WaveCooldown = 1;
    EXPECT_FALSE(b.ultimateAction(towers, h, a)) << "never during a cooldown";
    h.WaveCooldown = 0;
    h.EnemyCount = 0;
    EXPECT_FALSE(b.ultimateAction(towers, h, a)) << "never without enemies";
    h.EnemyCount = 4;
    b.replica.towerVisuals[0].Flags = 0x10 | 0x08;
    EXPECT_FALSE(b.ultimateAction(towers, h, a)) << "never while reconfiguring";

    b.level = lineLevel();
    // Tower 4 is 0.0005 off the route, inside the 0.001 tolerance, so it is skipped and tower 5
    // gets the action.
    versusBotTowers sentinels = {{4, 1, "sentinel", 600, 500.0005, 0, -1, 0, 0, false},
                                 {5, 1, "sentinel", 700, 400, 0, -1, 0, 0, false}};
    ASSERT_TRUE(b.sentinelFacingAction(sentinels, a)) << "the one on its route point is left";
    EXPECT_EQ(a.TowerID, 5u);
    // The nearest route point lies straight across from the tower, so x stays 700 and y moves from
    // 400 to 500.
    EXPECT_DOUBLE_EQ(a.TargetPosX, 700);
    EXPECT_DOUBLE_EQ(a.TargetPosY, 500);

    ProductionVersusTowerKit kit;
    ASSERT_TRUE(ProductionVersusTowerKitFor("pulse", kit));
    b.replica.towerVisuals[0].Flags = 0;
    versusBotThreat swarmy;
    // Ten swarm against no armored or boss weight makes the last mode slot the wanted one.
    swarmy.swarm = 10;
    // Set by hand because modeAction is called directly here, without the proposal step that
    // normally records the tick.
    b.observedTick = 1000;
    ASSERT_TRUE(b.modeAction(towers, swarmy, a));
    EXPECT_EQ(a.Type, 3);
    b.observedTick = 1599;
    EXPECT_FALSE(b.modeAction(towers, swarmy, a)) << "600 ticks between cycles of one tower";
    b.observedTick = 1600;
    EXPECT_TRUE(b.modeAction(towers, swarmy, a));
    b.replica.towerVisuals[0].ActiveModeSlot = kit.ModeCount;
    // Far beyond the 600-tick wait, so the matching slot is what refuses the action.
    b.observedTick = 9000;
    EXPECT_FALSE(b.modeAction(towers, swarmy, a)) << "already in the wanted mode";
}

}  // namespace
}  // namespace hw::versus
