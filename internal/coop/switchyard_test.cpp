/*
 * Plays the Switchyard rules on a real configured runtime: charges, preview and confirm, expiry,
 * junction routing, payloads and the Gunner's box. Most actions go through act, which builds a
 * request from the live state and applies it at once. Tests that need a wrong or delayed request
 * build it themselves. Enemies walk on a small made-up route set.
 */
#include "internal/coop/switchyard.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "internal/coop/proposals.hpp"
#include "internal/coop/rules.hpp"

namespace hw::coop {
namespace {

coopRuntime switchyard() {
    auto m = data::GetCoopMission(4);
    return configureRuntime(&*m);
}

// Scene state 0, encounter serial 3, no recovery pending.
constexpr routeContext playing{0, 3, false};

// The request always matches the current revision and preview, so a refusal has to come from
// another rule.
bool act(coopRuntime& rt, int64_t seat, uint8_t type, int64_t choice) {
    return applyRouteAction(rt, seat, localRouteAction(rt, type, choice, playing.EncounterSerial), playing);
}

// The gate starts on 2, so the choices 0, 1, 0, 1 each differ from the current one, as a preview
// requires.
TEST(CoopSwitchyard, FourChargesThenNoMoreUntilTheNextPhase) {
    auto rt = switchyard();
    for (int i = 0; i < 4; ++i) {
        const int64_t choice = i % 2;  // alternate away from the current choice
        ASSERT_TRUE(act(rt, 0, RoutePreview, choice)) << i;
        // The 0 is ignored: a confirm takes its choice from the pending preview.
        ASSERT_TRUE(act(rt, 0, RouteConfirm, 0)) << i;
        EXPECT_EQ(rt.Switchyard.Wire.Choices[0], choice);
    }
    EXPECT_EQ(rt.Switchyard.Wire.Charges[0], 0);
    // Choice 2 differs from the current 1, so only the spent charges can refuse it.
    EXPECT_FALSE(act(rt, 0, RoutePreview, 2));
    // Phase 2 makes seat 0 the Architect again; setting the phase alone refills nothing, hence the
    // reset.
    rt.Phase = 2;
    resetSwitchyardPhase(rt);
    EXPECT_EQ(rt.Switchyard.Wire.Charges[0], 4);
    EXPECT_EQ(rt.Switchyard.Wire.Choices[0], 2);
    EXPECT_TRUE(act(rt, 0, RoutePreview, 1));
}

TEST(CoopSwitchyard, PreviewRules) {
    auto rt = switchyard();
    EXPECT_FALSE(act(rt, 0, RoutePreview, 2)) << "the route already chosen";
    EXPECT_FALSE(act(rt, 1, RoutePreview, 0)) << "the Gunner";
    // The request carries serial 4 while the context has 3.
    EXPECT_FALSE(applyRouteAction(rt, 0, localRouteAction(rt, RoutePreview, 0, 4), playing)) << "another encounter";
    EXPECT_FALSE(act(rt, 0, RoutePreview, -1));
    // State 5 is not among the accepted 0, 1 and 4.
    EXPECT_FALSE(applyRouteAction(rt, 0, localRouteAction(rt, RoutePreview, 0, 3), {5, 3, false})) << "scene state";
    EXPECT_FALSE(applyRouteAction(rt, 0, localRouteAction(rt, RoutePreview, 0, 3), {0, 3, true})) << "recovery";
    const uint64_t before = rt.Switchyard.Wire.Revision;
    ASSERT_TRUE(act(rt, 0, RoutePreview, 0));
    ASSERT_TRUE(act(rt, 0, RoutePreview, 1)) << "a new preview replaces the pending one";
    // Each accepted preview raises the revision by one, a replacement included.
    EXPECT_EQ(rt.Switchyard.Wire.Revision, before + 2);
    EXPECT_EQ(rt.Switchyard.Wire.Preview.Choice, 1);
    ASSERT_TRUE(act(rt, 0, RouteCancel, 0));
    EXPECT_EQ(rt.Switchyard.Wire.Preview.ID, 0u);
    EXPECT_EQ(rt.Switchyard.Wire.Charges[0], 4) << "cancelling spends nothing";
}

TEST(CoopSwitchyard, APreviewLastsSevenHundredTwentyControlTicks) {
    // Created at tick 100, the preview expires at 820: a wait of 720 ends on that tick, 721 just
    // past it.
    for (auto [wait, confirms] : {std::pair<uint64_t, bool>{720, true}, {721, false}}) {
        auto rt = switchyard();
        rt.ControlTick = 100;
        ASSERT_TRUE(act(rt, 0, RoutePreview, 0));
        // Built before the wait, so it still names the preview even if the pending state changes
        // meanwhile.
        const auto confirm = localRouteAction(rt, RouteConfirm, 0, 3);
        while (rt.ControlTick < 100 + wait) advanceControlTick(rt);
        EXPECT_EQ(applyRouteAction(rt, 0, confirm, playing), confirms) << wait;
    }
}

// Three routes per gate share their first two points and part at the third. The junctions are
// (100, 50) for gate 0 and (1100, 50) for gate 1.
struct sixRoutes final : routeList {
    std::vector<std::vector<geom::Vec2>> r;
    sixRoutes() {
        for (int gate = 0; gate < 2; ++gate)
            for (int c = 0; c < 3; ++c) r.push_back({{gate * 1000.0, 0}, {gate * 1000.0 + 100, 50}, {500, 100.0 * c}});
    }
    int64_t routeCount() const override { return int64_t(r.size()); }
    std::span<const geom::Vec2> route(int64_t i) const override { return r[size_t(i)]; }
};

TEST(CoopSwitchyard, JunctionRoutingAndItsCount) {
    auto rt = switchyard();
    sixRoutes routes;
    // The gate still has its default choice 2, so the path stays 2, but the enemy counts as past
    // the junction.
    routedEnemy early{.PathID = 2, .PathIndex = 1, .Pos = {100, 50}};
    ASSERT_TRUE(routeAtJunction(rt, routes, early));
    EXPECT_EQ(early.PathID, 2);
    EXPECT_FALSE(early.RouteAttributed) << "no confirmed change in this phase";
    EXPECT_FALSE(recordRouting(rt, early));
    // Settled although nothing was credited, so it cannot be counted later.
    EXPECT_TRUE(early.RouteCounted);

    ASSERT_TRUE(act(rt, 0, RoutePreview, 0));
    ASSERT_TRUE(act(rt, 0, RouteConfirm, 0));
    EXPECT_FALSE(routeAtJunction(rt, routes, early)) << "an enemy past its junction keeps its route";
    routedEnemy flyer{.Flying = true, .PathID = 2, .PathIndex = 1, .Pos = {100, 50}};
    EXPECT_FALSE(routeAtJunction(rt, routes, flyer));
    // Half a unit away is enough to miss the junction.
    routedEnemy off{.PathID = 2, .PathIndex = 1, .Pos = {100, 50.5}};
    EXPECT_FALSE(routeAtJunction(rt, routes, off));
    // Same start as the first enemy, but after the confirm: choice 0 sends it to path 0 and
    // credits seat 0.
    routedEnemy late{.PathID = 2, .PathIndex = 1, .Pos = {100, 50}};
    ASSERT_TRUE(routeAtJunction(rt, routes, late));
    EXPECT_EQ(late.PathID, 0);
    EXPECT_TRUE(recordRouting(rt, late));
    EXPECT_FALSE(recordRouting(rt, late)) << "counted once";
    EXPECT_EQ(rt.Switchyard.Wire.Routed[0], 1u);

    // Not yet at the junction, so its path 2 gives way to the gate's choice 0, while the enemy
    // already past keeps 2.
    routedEnemy before{.PathID = 2, .PathIndex = 0, .Pos = {}};
    EXPECT_EQ(switchyardBranch(rt, before), 0) << "the branch it is about to take";
    EXPECT_EQ(switchyardBranch(rt, early), 2);
    // Paths outside 0 to 5 belong to neither gate.
    EXPECT_FALSE(switchyardBranch(rt, routedEnemy{.PathID = 6, .PathIndex = 0, .Pos = {}}));
    EXPECT_FALSE(switchyardBranch(rt, routedEnemy{.PathID = -1, .PathIndex = 0, .Pos = {}}));
}

// The generations 41 and 77 are arbitrary; they only have to match what was identified.
TEST(CoopSwitchyard, PayloadsResolveOnceAndCreditTheGunner) {
    auto rt = switchyard();
    identifyPayload(rt, "boss", 10, 41);
    identifyPayload(rt, "boss", 12, 77);
    EXPECT_EQ(payloadIndex(rt, "boss", 10, 41), 0);
    EXPECT_FALSE(payloadIndex(rt, "boss", 10, 40)) << "only the latest boss of the wave";
    EXPECT_FALSE(payloadIndex(rt, "warden", 10, 41));
    EXPECT_TRUE(resolvePayloadDeath(rt, 0, true, 0)) << "the Architect's kill";
    // The Gunner's hit comes after the payload was resolved, so it earns no late credit.
    EXPECT_FALSE(resolvePayloadDeath(rt, 0, true, 1));
    EXPECT_EQ(rt.Switchyard.Wire.ConvoyMask, 1);
    EXPECT_EQ(rt.Switchyard.Wire.GunnerMask, 0);
    // In the return payload's case the crediting seat is 0, and its bit is 2.
    EXPECT_TRUE(resolvePayloadDeath(rt, 1, true, 0));
    EXPECT_EQ(rt.Switchyard.Wire.GunnerMask, 2);
    EXPECT_EQ(convoyObjective(1), "convoy_return");
}

TEST(CoopSwitchyard, GunnerBoxBorders) {
    auto rt = switchyard();  // phase 0: the Gunner is seat 1, the south box
    // Two opposite corners show that the borders belong to the box.
    EXPECT_TRUE(insideGunnerBox(rt, 1, {700, 640}));
    EXPECT_TRUE(insideGunnerBox(rt, 1, {1420, 890}));
    EXPECT_FALSE(insideGunnerBox(rt, 1, {1420.5, 700}));
    EXPECT_FALSE(insideGunnerBox(rt, 1, {800, 300})) << "the other seat's box";
    EXPECT_FALSE(insideGunnerBox(rt, 0, {800, 300})) << "the Architect";
    // The odd phase swaps the roles: the position refused to seat 0 above now counts, in the upper
    // box.
    rt.Phase = 1;
    EXPECT_TRUE(insideGunnerBox(rt, 0, {800, 300}));
}

}  // namespace
}  // namespace hw::coop
