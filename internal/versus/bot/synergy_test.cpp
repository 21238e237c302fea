/*
 * Checks the package logic on bots made by newVersusBot, with towers passed in by hand and the
 * replica's fields set directly, so no frames or echoes are needed. The difficulty picks the case:
 * 2 has no package, 3 the two-slot one, 4 adds the required mode, and 5 has the 16 slots with two
 * layouts. The last test restricts bots to the Core Set and expects the package to vanish.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/data/synergies.hpp"
#include "internal/versus/bot/bot.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus {
namespace {

class VersusBotSynergyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
    // A tower of seat 1 in the state a placement echo would leave, apart from the level.
    static versusBotTowerReplica tower(uint32_t id, const char* kind, double x, double y, uint8_t level = 0) {
        return {id, 1, kind, x, y, level, -1, 0, 0, false};
    }
};

TEST_F(VersusBotSynergyTest, TiersSlotsAndLayouts) {
    versusBot medium = newVersusBot(2, 1);
    multiplayer::ActionPayload a;
    bool compact = false;
    EXPECT_TRUE(medium.synergySlots({}, compact).empty());
    EXPECT_FALSE(medium.synergyPlacementAction({}, 1000, 0, a));
    EXPECT_FALSE(medium.synergyPackageIncomplete({}));
    EXPECT_EQ(medium.synergyRemainingPlacementCost({}), 0);

    versusBot hard = newVersusBot(3, 1);
    EXPECT_EQ(hard.synergySlots({}, compact).size(), 2u);
    // The offsets 0.2 and 0.1 give a squared distance of 0.05, inside the limit of 0.0625; the 0.3
    // of the next tower gives 0.09, outside it.
    const versusBotTowers built = {tower(1, "slowing", 770.2, 550.1)};
    const versusBotTowers beside = {tower(1, "slowing", 770.3, 550)};
    EXPECT_TRUE(versusBotSynergySlotConfirmed({"slowing", 770, 550}, built));
    EXPECT_FALSE(versusBotSynergySlotConfirmed({"slowing", 770, 550}, beside));
    // Slowing is confirmed, so splash is the next slot to pay for.
    EXPECT_EQ(hard.synergyNextSlotCost(built), data::GetTower("splash")->Cost);
    EXPECT_TRUE(hard.towerIsSynergyMember(built[0], built));

    versusBot impossible = newVersusBot(5, 1);
    const auto first = impossible.synergySlots({}, compact);
    // Whether the compact layout is open depends on the placement check, so its part is
    // conditional; the grid expectations below hold in both cases.
    if (compact) {
        EXPECT_EQ(first.front().kind, "missile");
        // Index 3 is taken, not the first slot, to show that a rejection further down the table is
        // enough.
        impossible.replica.rejectedPlacements[{first[3].x, first[3].y}] = 1;
    }
    const auto after = impossible.synergySlots({}, compact);
    EXPECT_FALSE(compact) << "a rejected compact point moves the package to the grid";
    EXPECT_EQ(after.front().kind, "tesla");
    EXPECT_EQ(after.size(), 16u);
}

TEST_F(VersusBotSynergyTest, PlacingWaitingAndMakingRoom) {
    versusBot hard = newVersusBot(3, 1);
    const int64_t slowing = data::GetTower("slowing")->Cost;
    multiplayer::ActionPayload a;
    // One coin short still returns true: the package holds the turn and leaves the action empty.
    ASSERT_TRUE(hard.synergyPlacementAction({}, slowing + hard.profile.reserve - 1, 0, a));
    EXPECT_TRUE(a.TowerDefID.empty()) << "the slot waits for money";
    ASSERT_TRUE(hard.synergyPlacementAction({}, slowing + hard.profile.reserve, 0, a));
    EXPECT_EQ(a.Type, 0);
    EXPECT_EQ(a.TowerDefID, "slowing");
    EXPECT_EQ(a.PosX, 770);
    // Money is plentiful and the slot is still open, so the false must come from the placement
    // check. This tier has no second layout to turn to.
    hard.replica.rejectedPlacements[{770, 550}] = 1;
    EXPECT_FALSE(hard.synergyPlacementAction({}, 100000, 0, a)) << "an unplaceable slot falls back to spending";

    // A full seat sells the cheapest tower outside the package whose sale
    // covers the gap, sparing missiles up to the missile limit.
    versusBot b = newVersusBot(3, 1);
    versusBotTowers full;
    // 48 towers far from the slots: ten missiles and 38 beams, all at level 1. Index 20 then
    // becomes tower 21, a pulse at level 0 with no upgrade money in it.
    for (uint32_t i = 1; i <= 48; ++i) full.push_back(tower(i, i <= 10 ? "missile" : "beam", 1800, 1000, 1));
    full[20] = tower(21, "pulse", 1800, 1000);
    // With 1000 in hand and 10 needed, any sale would cover the gap, so the choice rests on the
    // least invested. The empty slot list means no tower counts as a package member.
    ASSERT_TRUE(b.synergyReplacementAction(full, {}, 1000, 10, a));
    EXPECT_EQ(a.Type, 1);
    EXPECT_EQ(a.TowerID, 21u);
    EXPECT_FALSE(b.synergyReplacementAction(full, {}, 0, 100000, a)) << "no sale covers the gap";
}

TEST_F(VersusBotSynergyTest, PackageModeStartsAtExpert) {
    ProductionVersusTowerKit kit;
    ASSERT_TRUE(ProductionVersusTowerKitFor("slowing", kit));
    std::optional<uint8_t> freeze;
    // Mode slots count from 1, so index i in the kit is slot i + 1.
    for (uint8_t i = 0; i < kit.ModeCount; ++i)
        if (kit.ModeIDs[i] == "freeze_ray") freeze = uint8_t(i + 1);
    versusBot hard = newVersusBot(3, 1);
    // The tower stands exactly on its tier 1 slot, so it is the tier that withholds the mode and
    // not the position.
    const versusBotTowers hardPackage = {tower(1, "slowing", 770, 550)};
    EXPECT_FALSE(hard.requiredSynergyModeSlot(hardPackage[0], hardPackage));
    versusBot expert = newVersusBot(4, 1);
    const versusBotTowers expertPackage = {tower(1, "slowing", 648, 630)};
    EXPECT_EQ(expert.requiredSynergyModeSlot(expertPackage[0], expertPackage), freeze);
    if (freeze) {
        // A visual is needed because synergyModeAction skips towers that no frame has shown.
        // Setting its active slot to the wanted one then ends the request.
        multiplayer::TowerVisWire v;
        v.TowerID = 1;
        expert.replica.towerVisuals = {v};
        multiplayer::ActionPayload a;
        ASSERT_TRUE(expert.synergyModeAction(expertPackage, a));
        EXPECT_EQ(a.Type, 3);
        expert.replica.towerVisuals[0].ActiveModeSlot = *freeze;
        EXPECT_FALSE(expert.synergyModeAction(expertPackage, a));
    }
}

// Fitted to the fixed-point arena (the Core Set, no modes, no synergies), the
// bot builds only what that arena takes, in its build order's order, and
// pursues nothing the arena lacks: no mode, no ultimate, no package, no pair
// synergy in its targeting.
TEST_F(VersusBotSynergyTest, FittedToAnArenaWithoutTheKit) {
    const auto coreSet = DefaultVersusRules().CoreSet;
    const auto inCore = [&](std::string_view k) { return std::find(coreSet.begin(), coreSet.end(), k) != coreSet.end(); };
    for (uint8_t d = 1; d <= 5; ++d) {
        versusBot b = newVersusBot(d, 1);
        // Copied before the restriction, which cuts the bot's own list down; the loop below
        // filters the copy in its original order for comparison.
        const auto full = b.profile.buildOrder;
        versusBotRestrictToArena(b, coreSet);
        EXPECT_FALSE(b.profile.useModes);
        EXPECT_FALSE(b.profile.useUltimates);
        std::vector<data::TowerID> kept;
        for (const auto& t : full)
            if (inCore(t)) kept.push_back(t);
        EXPECT_EQ(b.profile.buildOrder, kept) << int(d);
        bool compact = false;
        multiplayer::ActionPayload a;
        EXPECT_TRUE(b.synergySlots({}, compact).empty()) << int(d);
        EXPECT_FALSE(b.synergyPlacementAction({}, 100000, 0, a)) << int(d);
    }
    // A formed pair would widen a tower's targeting in a live arena; here it
    // does not.
    for (const data::SynergyDef* s : data::SynergyDefs()) {
        // Only plain two-tower synergies with a radius can be formed by the pair below, whose
        // towers stand 10 apart.
        if (s->IsComplex || s->TowerTypes.size() != 2 || s->Radius <= 0) continue;
        const versusBotTowers pair = {tower(1, s->TowerTypes[0].c_str(), 800, 300),
                                      tower(2, s->TowerTypes[1].c_str(), 810, 300)};
        versusBot live = newVersusBot(5, 1), fitted = newVersusBot(5, 1);
        versusBotRestrictToArena(fitted, coreSet);
        // A pair that gives the live bot nothing would prove nothing about the fitted one, so the
        // search goes on to the first that does.
        if (live.confirmedSynergyTargetCapabilities(pair[0], pair) == std::pair{false, false}) continue;
        EXPECT_EQ(fitted.confirmedSynergyTargetCapabilities(pair[0], pair), (std::pair{false, false}));
        break;
    }
}
}  // namespace
}  // namespace hw::versus
