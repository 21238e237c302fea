/*
 * Feeds a replica with frames, echoes and snapshots made by the bot_testing helpers and reads its
 * fields directly. GoogleTest builds a new fixture object for each test, so towers, rejections and
 * revisions do not carry over between tests. Within a test the steps build on one another, and
 * their order matters.
 */
#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/versus/bot/bot.hpp"
#include "internal/versus/bot/bot_testing.hpp"
#include "internal/versus/dualstate.hpp"

namespace hw::versus {
namespace {

using namespace bot_testing;

class VersusBotReplicaTest : public ::testing::Test {
protected:
    // Runs once before the first test; placement echoes look their tower up in this data.
    static void SetUpTestSuite() { data::Init(); }
    versusBotReplica r = newVersusBotReplica();
    // The player argument decides whose action it is, not the PlayerID inside the payload. The
    // replica ignores the leading 4.
    Result<void> apply(const multiplayer::ActionPayload& a, uint8_t player = 1) {
        return r.applyActionEcho(4, player, echo(a));
    }
};

TEST_F(VersusBotReplicaTest, FrameSizesAndFreshness) {
    multiplayer::FrameHeader h;
    EXPECT_NE(r.decodeStateFrame({}, h).error().Message().find("versus bot: state frame size 0"), std::string::npos);
    // One byte over the limit of 2097216. The size check comes before any decoding, so the zero
    // content plays no part.
    std::vector<uint8_t> huge(versusBotMaxFrameBytes + 1);
    EXPECT_NE(r.decodeStateFrame(huge, h).error().Message().find("state frame size 2097217"), std::string::npos);

    // Starting just below the 32-bit limit puts the wrap in the test: 0xFFFFFFF0 is 14 frames
    // older, while 3 is five frames newer.
    h.FrameNumber = 0xFFFFFFFE;
    h.P1Currency = 250;
    ASSERT_TRUE(*r.applyStateFrame(frameBytes(h)));
    EXPECT_EQ(r.header.P1Currency, 250);
    EXPECT_FALSE(*r.applyStateFrame(frameBytes(h))) << "the same frame";
    h.FrameNumber = 0xFFFFFFF0;
    EXPECT_FALSE(*r.applyStateFrame(frameBytes(h))) << "an older frame";
    h.FrameNumber = 3;  // wrapped past the largest number
    EXPECT_TRUE(*r.applyStateFrame(frameBytes(h)));
    EXPECT_EQ(r.header.FrameNumber, 3u);

    // A whole dual frame gives the bot's arena, arena 1.
    multiplayer::FrameHeader other = h;
    // Both arenas carry the same fresh number, 4, and differ in currency, so reading 600 shows
    // which half was kept.
    other.FrameNumber = 4;
    other.P1Currency = 1;
    h.FrameNumber = 4;
    h.P1Currency = 600;
    ASSERT_TRUE(*r.applyStateFrame(*encodeVersusDualState(frameBytes(other), frameBytes(h))));
    EXPECT_EQ(r.header.P1Currency, 600);
    // The tag is right but the body is cut short, so the error must come from the dual decoder and
    // not from decompression.
    const std::vector<uint8_t> badDual{'H', 'W', 'D', '2', 9};
    EXPECT_NE(r.applyStateFrame(badDual).error().Message().find("versus bot: decode dual state frame"),
              std::string::npos);
}

TEST_F(VersusBotReplicaTest, PlacementEchoesAndRejections) {
    ASSERT_TRUE(apply(place("pulse", 400, 200, 7)));
    ASSERT_TRUE(apply(place("splash", 500, 200)));
    EXPECT_EQ(r.towers.at(8).defID, "splash") << "id 0 takes the next id";
    ASSERT_TRUE(apply(place("rapid", 600, 200, 3)));
    EXPECT_EQ(r.nextTowerID, 8u) << "a lower id leaves the counter";
    EXPECT_EQ(r.towers.at(7), (versusBotTowerReplica{7, 1, "pulse", 400, 200, 0, -1, 0, 0, false}));

    auto rejected = place("pulse", 900, 300);
    rejected.Rejected = true;
    ASSERT_TRUE(apply(rejected));
    ASSERT_TRUE(apply(rejected));
    // A shift of 0.001 makes a key of its own: the map ends with two entries, and the first has a
    // count of 2.
    rejected.PosX = 900.001;
    ASSERT_TRUE(apply(rejected));
    EXPECT_EQ(r.rejectedPlacements.at({900, 300}), 2u);
    EXPECT_EQ(r.rejectedPlacements.size(), 2u);
    ASSERT_TRUE(apply(place("pulse", 900, 300)));
    EXPECT_FALSE(r.rejectedPlacements.contains({900, 300}));

    EXPECT_FALSE(apply(place("no-such-tower", 1, 1)));
    // Actor 0 returns before the tower is looked up, so the unknown name that failed one line
    // earlier passes here.
    EXPECT_TRUE(apply(place("no-such-tower", 1, 1), 0)) << "the host's own actions change nothing";
    EXPECT_NE(apply(place("pulse", 1, 1), 2).error().Message().find("invalid authoritative actor 2"),
              std::string::npos);
    EXPECT_NE(r.applyActionEcho(4, 1, "").error().Message().find("action payload size 0"), std::string::npos);
}

TEST_F(VersusBotReplicaTest, UpgradeTargetingAndSentinelEchoes) {
    ASSERT_TRUE(apply(place("pulse", 400, 200, 1)));
    ASSERT_TRUE(apply(place("sentinel", 800, 200, 2)));
    // Written straight into the map, because an echo can only create towers owned by seat 1.
    r.towers[9] = {9, 0, "pulse", 100, 100, 0, -1, 0, 0, false};
    multiplayer::ActionPayload up;
    up.Type = 2;
    up.PlayerID = 1;
    // The rows share one replica and run in order: tower 1 is at level 2 in the fourth row because
    // the third put it there. Level 4 passes for tower 9, as ownership is checked before the
    // range.
    struct Case {
        uint32_t tower;
        uint8_t level;
        bool ok;
        uint8_t after;
    } cases[] = {
        {1, 0, false, 0}, {1, 4, false, 0}, {1, 2, true, 2}, {1, 1, true, 2},  // never lowered
        {9, 4, true, 0},                                                      // the host's tower
        {42, 0, true, 0},                                                     // no record
    };
    for (const auto& c : cases) {
        up.TowerID = c.tower;
        up.CommittedLevel = c.level;
        EXPECT_EQ(bool(apply(up)), c.ok) << c.tower << " to " << int(c.level);
        if (r.towers.contains(c.tower)) {
            EXPECT_EQ(r.towers[c.tower].level, c.after) << c.tower;
        }
    }

    multiplayer::ActionPayload aim;
    aim.Type = 17;
    aim.PlayerID = 1;
    aim.TowerID = 2;
    // The tower stands at 800, so the offset is 0.0005 and its square 0.00000025, under the limit
    // of 0.000001.
    aim.TargetPosX = 800.0005;
    aim.TargetPosY = 200;
    EXPECT_NE(apply(aim).error().Message().find("invalid Sentinel-facing echo"), std::string::npos);
    // Now dx is 0 and dy is 100, a quarter turn, which also shows that the arguments reach Atan2
    // as dy, dx.
    aim.TargetPosX = 800;
    aim.TargetPosY = 300;
    ASSERT_TRUE(apply(aim));
    EXPECT_TRUE(r.towers[2].sentinelReady);
    EXPECT_DOUBLE_EQ(r.towers[2].sentinelFacing, std::atan2(100.0, 0.0));

    multiplayer::ActionPayload target;
    target.Type = 15;
    target.PlayerID = 1;
    target.TowerID = 1;
    target.TargetingMode = 5;
    target.TargetingFilter = 2;
    ASSERT_TRUE(apply(target));
    EXPECT_EQ(r.towers[1].targetingMode, 5);
    EXPECT_EQ(r.towers[1].targetingFilter, 2);

    multiplayer::ActionPayload sell;
    sell.Type = 1;
    sell.PlayerID = 1;
    sell.TowerID = 9;
    ASSERT_TRUE(apply(sell));
    EXPECT_FALSE(r.towers.contains(9)) << "a sale removes whoever owns it";
}

TEST_F(VersusBotReplicaTest, DirectorRevisionsAndConvergence) {
    ASSERT_TRUE(*r.applyDirectorSnapshot(director(4, 0)));
    EXPECT_FALSE(*r.applyDirectorSnapshot(director(4, 9))) << "the same revision";
    EXPECT_TRUE(*r.applyDirectorSnapshot(director(5, 9)));
    EXPECT_EQ(r.director.Seats[1].Signal, 9);
    auto bad = director(6, 9);
    // Revision 6 would be new enough, so the refusal comes from validation. The Result itself is
    // tested here, not the bool inside it as above.
    bad.Version = 2;
    EXPECT_FALSE(r.applyDirectorSnapshot(bad));

    // Map and live list are set by hand to disagree in level alone: 1 against 2.
    r.towers[5] = {5, 1, "pulse", 1, 1, 1, -1, 0, 0, false};
    multiplayer::TowerVisWire v;
    v.TowerID = 5;
    v.Level = 2;
    r.towerVisuals = {v};
    EXPECT_FALSE(*r.liveTowerProjectionConverged());
    r.towerVisuals[0].Level = 1;
    EXPECT_TRUE(*r.liveTowerProjectionConverged());
    // The counts now differ as well, yet the repeated id must surface as an error and not as a
    // plain false.
    r.towerVisuals.push_back(r.towerVisuals[0]);
    EXPECT_NE(r.liveTowerProjectionConverged().error().Message().find("arena 1 live state repeats tower 5"),
              std::string::npos);
}

}  // namespace
}  // namespace hw::versus
