/*
 * Checks how the guest matches a host's flashes and impacts to its own cannons, and how their
 * effects fade. The railField fixture places two cannons and one pulse tower on a row, and the
 * tests send events at chosen points and read the effect levels and trace ends of each tower. The
 * connection state is tested apart, with a peer that offers it and one that does not.
 */
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/render/peer_visuals.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/rail_visuals.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {
namespace {

// Inherits the interface beside memoryConn, which is the shape the cast in connectionStatusOf has
// to find.
struct statusPeer : memoryConn, connectionStatusSource {
    connectionStatus st;
    connectionStatus ConnectionStatus() const override { return st; }
};

TEST(ConnectionStatus, ReadFromAPeerThatOffersIt) {
    memoryConn plain;
    EXPECT_FALSE(connectionStatusOf(nullptr).disconnected);
    EXPECT_FALSE(connectionStatusOf(&plain).disconnected);
    statusPeer peer;
    peer.st = {false, true, true};
    const auto st = connectionStatusOf(&peer);
    EXPECT_TRUE(st.disconnected && st.reconnecting);
    EXPECT_FALSE(st.clientDisconnected);
}

// Two rail cannons 200 apart on one row, both facing right; an enemy in
// range of the first.
struct railField : ::testing::Test {
    // The world holds plain pointers to the towers in t, so both live in the fixture and last
    // equally long.
    World w;
    std::array<Tower, 3> t;
    Enemy target;
    const data::TowerDef* sniper = nullptr;

    void SetUp() override {
        data::Init();
        sniper = data::GetTower("sniper");
        ASSERT_NE(sniper, nullptr);
        // One fixed Range of 300 lets the expected distances and trace ends be worked out by hand.
        for (auto& tw : t) setTowerDef(tw, sniper), tw.Range = 300;
        t[0].Pos = {100, 100}, t[1].Pos = {300, 100};
        setTowerDef(t[2], data::GetTower("pulse")), t[2].Pos = {500, 100};
        w.towers = {&t[0], &t[1], &t[2]};
        setEnemyDef(target, data::GetEnemy("basic"));
        target.Pos = {260, 180}, target.Generation = 2;
    }
    // Taken from the same helper as the code under test, so the cases follow the definition's own
    // muzzle offset.
    double muzzle() const { return muzzleFlashOffset(*sniper); }
};

TEST_F(railField, RemoteFlashPicksTheNearestMuzzle) {
    t[0].Target = {&target, target.Generation};
    struct tc {
        const char* name;
        double x, y, angle;
        int fired;  // -1: none
        geom::Vec2 traceTo;
    };
    // The first point is 3 from the first muzzle and 197 from the second. The third lies one unit
    // beyond the 1.5 sizes allowed.
    const tc cases[] = {
        {"first cannon, live target", 100 + muzzle() + 3, 100, 0, 0, {260, 180}},
        {"second cannon, no target: along the flash", 300 + muzzle(), 102, 0, 1, {300 + muzzle() + 300, 102}},
        {"too far from every muzzle", 100 + muzzle() + 1.5 * sniper->Size + 1, 100, 0, -1, {}},
        {"the pulse tower never flashes", 500 + muzzle(), 100, 0, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A flash stays at 1 until it is advanced, so each case has to clear the one before.
        for (auto& tw : t) tw.RailFireVFX = 0;
        applyRemoteRailEvents(w, std::array{remoteRailEvent{false, c.x, c.y, c.angle}});
        for (int i = 0; i < 3; ++i) EXPECT_EQ(t[size_t(i)].RailFireVFX, i == c.fired ? 1 : 0);
        if (c.fired < 0) continue;
        const Tower& f = t[size_t(c.fired)];
        EXPECT_DOUBLE_EQ(f.RailTraceFrom.X, c.x);
        EXPECT_DOUBLE_EQ(f.RailTraceTo.X, c.traceTo.X);
        EXPECT_DOUBLE_EQ(f.RailTraceTo.Y, c.traceTo.Y);
    }
}

TEST_F(railField, RemoteImpactGoesToTheCannonAimingAtIt) {
    // The hit lies 150 right of the first cannon and 50 right of the second;
    // only the first faces it.
    t[0].LastFireAngle = 0, t[1].LastFireAngle = std::numbers::pi / 2;
    // The first cannon scores 150 / 300 = 0.5 with no miss. The second is nearer, 50 / 300, but
    // faces a quarter turn away, which adds about 1571.
    applyRemoteRailEvents(w, std::array{remoteRailEvent{true, 250, 100, 0}});
    EXPECT_EQ(t[0].RailImpactVFX, 1);
    EXPECT_EQ(t[1].RailImpactVFX, 0);
    EXPECT_DOUBLE_EQ(t[0].RailTraceFrom.X, 100 + muzzle());
    EXPECT_DOUBLE_EQ(t[0].RailTraceTo.X, 250);
    // Both aim at it: the nearer wins, and a tie stays with the earlier cannon.
    t[0].RailImpactVFX = 0, t[1].LastFireAngle = std::numbers::pi;
    // The distances are 110 and 90, so the scores are about 0.37 and 0.3.
    triggerRemoteRailCannonImpactVisual(w, 210, 100);
    EXPECT_EQ(t[0].RailImpactVFX, 0);
    EXPECT_EQ(t[1].RailImpactVFX, 1);
    t[1].RailImpactVFX = 0;
    // Both cannons are 100 away and score the same.
    triggerRemoteRailCannonImpactVisual(w, 200, 100);
    EXPECT_EQ(t[0].RailImpactVFX, 1);
    EXPECT_EQ(t[1].RailImpactVFX, 0);
    // Beyond 1.2 ranges of both: nobody's.
    t[0].RailImpactVFX = 0;
    // The point is x = 710: 610 from the first cannon and 410 from the second, against a limit of
    // 360.
    triggerRemoteRailCannonImpactVisual(w, 100 + 1.2 * 300 + 250, 100);
    EXPECT_EQ(t[0].RailImpactVFX + t[1].RailImpactVFX, 0);
}

TEST_F(railField, ClientVisualsWindUpAndFade) {
    t[0].Target = {&target, 0}, t[0].CoolDown = 0.2;  // stored without a generation: still valid
    t[1].WindUp = 0.5, t[1].CoolDown = 0.2;  // no target: the charge falls
    t[0].RailFireVFX = t[0].RailImpactVFX = 1;
    updateRailCannonClientVisuals(w, 1.0 / 60);
    // 2 * (0.5 - 0.2), whatever the charge was before.
    EXPECT_DOUBLE_EQ(t[0].WindUp, 0.6);
    EXPECT_DOUBLE_EQ(t[1].WindUp, 0.5 - 2.0 / 60);
    // Disabling overrides the valid target, so the ten steps below drain the charge by 20 / 60,
    // from 0.6 to about 0.27.
    t[0].Disabled = true;
    for (int i = 0; i < 10; ++i) updateRailCannonClientVisuals(w, 1.0 / 60);
    EXPECT_DOUBLE_EQ(t[0].RailFireVFX, 0);  // 11 steps from 1
    EXPECT_DOUBLE_EQ(t[0].RailImpactVFX, 0);
    EXPECT_LT(t[0].WindUp, 0.6);
}

}  // namespace
}  // namespace hw::gameplay::render
