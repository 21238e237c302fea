/*
 * Two tests drive a versus arena through its scene, without a window. The first finds 49 separate
 * free spots, fills 48 of them for seat 0, and then asks about the last spot for several seats.
 * The second enters an arena marked as the opponent's, queues a message on its link, and checks
 * that updates leave it there. In both, the link, match kind, map mode, mode and level are set
 * before OnEnter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/full_reprise_ring.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"

namespace hw::gameplay {
namespace {

// A versus host's arena: a seat builds its 48 towers and no more, whatever
// the other seat owns.
TEST(VersusSeatCap, TheFortyNinthTowerOfASeatIsRefused) {
    headlessEncounter e;
    memoryConn hostConn{true}, guestConn{false};
    memoryConn::link(hostConn, guestConn);
    setWorkerCount(SceneDoor::world(e.scene), 1);
    e.scene.SetMultiplayerConn(&hostConn, true, 77, 0);
    e.scene.SetMultiplayerMatchKind(1);
    e.scene.SetMultiplayerMapMode("versus");
    e.scene.SetMode(ModeVersus);
    e.scene.SetLevel(200);
    e.scene.OnEnter();
    World& w = SceneDoor::world(e.scene);
    const data::TowerDef* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);

    std::vector<geom::Vec2> spots;
    // Spots are gathered while the field is still empty, so canPlaceTowerForPlayer can't see the
    // towers that will stand on the earlier ones. The clear test makes up for this: two spots must
    // lie at least twice the tower's size plus 40 apart on one axis.
    for (double y = 150; y < 1000 && spots.size() < 49; y += 10)
        for (double x = 320; x < 1900 && spots.size() < 49; x += 10)
            if (canPlaceTowerForPlayer(w, 0, x, y)) {
                bool clear = true;
                for (const geom::Vec2& p : spots)
                    if (std::abs(p.X - x) < 2 * pulse->Size + 40 && std::abs(p.Y - y) < 2 * pulse->Size + 40) clear = false;
                if (clear) spots.push_back({x, y});
            }
    ASSERT_EQ(spots.size(), 49u);
    for (size_t i = 0; i < 48; ++i) {
        // Refilled before each placement, so that a refusal can't come from the price.
        w.currency = 1'000'000;
        ASSERT_NE(placeTowerCore(e.scene, pulse, 0, spots[i].X, spots[i].Y), nullptr) << i;
    }
    ASSERT_EQ(w.towers.size(), 48u);
    const geom::Vec2 last = spots[48];
    EXPECT_FALSE(canPlaceTowerForPlayer(w, 0, last.X, last.Y));
    // Seat 1 may still build here, which shows that seat 0 is refused for its count and not for
    // the ground.
    EXPECT_TRUE(canPlaceTowerForPlayer(w, 1, last.X, last.Y));
    EXPECT_FALSE(canPlaceTowerForPlayer(w, 2, last.X, last.Y));
    w.currency = 1'000'000;
    // A refused placement returns a value and an accepted one returns nullopt, so the tower count
    // is checked as well.
    EXPECT_NE(placeTowerForPlayer(e.scene, pulse, last.X, last.Y), std::nullopt);
    EXPECT_EQ(w.towers.size(), 48u);
    e.scene.OnExit();
}

// The opponent arena of a live pair leaves the link to the root: its frames
// read no message and answer none, so the root's queue is its own.
TEST(VersusArenaChild, AFrameLeavesTheLinkToTheRoot) {
    headlessEncounter e;
    memoryConn link{true};
    e.scene.SetVersusArenaChild();
    e.scene.SetMultiplayerConn(&link, true, 77, 1);
    e.scene.SetMultiplayerMatchKind(1);
    e.scene.SetMultiplayerMapMode("versus");
    e.scene.SetMode(ModeVersus);
    e.scene.SetLevel(200);
    e.scene.OnEnter();
    // Drops whatever entering the scene sent, leaving just what the updates send.
    link.sent.clear();
    multiplayer::Message ping;
    ping.Type = multiplayer::MsgType::Ping;
    ASSERT_TRUE(link.recv.TryPush(ping));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(e.scene.Update());
    EXPECT_EQ(link.recv.Size(), 1u);
    for (const multiplayer::Message& m : link.sent) EXPECT_NE(m.Type, multiplayer::MsgType::Pong);
    e.scene.OnExit();
}

}  // namespace
}  // namespace hw::gameplay
