#include <algorithm>

#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/versus/bot/bot.hpp"
#include "internal/versus/content.hpp"
#include "internal/versus/rules.hpp"

namespace hw::versus {
namespace {

class VersusBotSynergyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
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
    const versusBotTowers built = {tower(1, "slowing", 770.2, 550.1)};
    const versusBotTowers beside = {tower(1, "slowing", 770.3, 550)};
    EXPECT_TRUE(versusBotSynergySlotConfirmed({"slowing", 770, 550}, built));
    EXPECT_FALSE(versusBotSynergySlotConfirmed({"slowing", 770, 550}, beside));
    EXPECT_EQ(hard.synergyNextSlotCost(built), data::GetTower("splash")->Cost);
    EXPECT_TRUE(hard.towerIsSynergyMember(built[0], built));

    versusBot impossible = newVersusBot(5, 1);
    const auto first = impossible.synergySlots({}, compact);
    if (compact) {
        EXPECT_EQ(first.front().kind, "missile");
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
    ASSERT_TRUE(hard.synergyPlacementAction({}, slowing + hard.profile.reserve - 1, 0, a));
    EXPECT_TRUE(a.TowerDefID.empty()) << "the slot waits for money";
    ASSERT_TRUE(hard.synergyPlacementAction({}, slowing + hard.profile.reserve, 0, a));
    EXPECT_EQ(a.Type, 0);
    EXPECT_EQ(a.TowerDefID, "slowing");
    EXPECT_EQ(a.PosX, 770);
    hard.replica.rejectedPlacements[{770, 550}] = 1;
    EXPECT_FALSE(hard.synergyPlacementAction({}, 100000, 0, a)) << "an unplaceable slot falls back to spending";

    // A full seat sells the cheapest tower outside the package whose sale
    // covers the gap, sparing missiles up to the missile limit.
    versusBot b = newVersusBot(3, 1);
    versusBotTowers full;
    for (uint32_t i = 1; i <= 48; ++i) full.push_back(tower(i, i <= 10 ? "missile" : "beam", 1800, 1000, 1));
    full[20] = tower(21, "pulse", 1800, 1000);
    ASSERT_TRUE(b.synergyReplacementAction(full, {}, 1000, 10, a));
    EXPECT_EQ(a.Type, 1);
    EXPECT_EQ(a.TowerID, 21u);
    EXPECT_FALSE(b.synergyReplacementAction(full, {}, 0, 100000, a)) << "no sale covers the gap";
}

TEST_F(VersusBotSynergyTest, PackageModeStartsAtExpert) {
    ProductionVersusTowerKit kit;
    ASSERT_TRUE(ProductionVersusTowerKitFor("slowing", kit));
    std::optional<uint8_t> freeze;
    for (uint8_t i = 0; i < kit.ModeCount; ++i)
        if (kit.ModeIDs[i] == "freeze_ray") freeze = uint8_t(i + 1);
    versusBot hard = newVersusBot(3, 1);
    const versusBotTowers hardPackage = {tower(1, "slowing", 770, 550)};
    EXPECT_FALSE(hard.requiredSynergyModeSlot(hardPackage[0], hardPackage));
    versusBot expert = newVersusBot(4, 1);
    const versusBotTowers expertPackage = {tower(1, "slowing", 648, 630)};
    EXPECT_EQ(expert.requiredSynergyModeSlot(expertPackage[0], expertPackage), freeze);
    if (freeze) {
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

// Fitted to the fixed-point arena's Core Set, the bot builds, packages and
// switches only what that arena takes: the other kinds leave its build order
// and its package tables (which keep their order), and it cycles no modes.
TEST_F(VersusBotSynergyTest, FittedToAnArenaWithFewerKinds) {
    const auto coreSet = DefaultVersusRules().CoreSet;
    const auto inCore = [&](std::string_view k) { return std::find(coreSet.begin(), coreSet.end(), k) != coreSet.end(); };
    for (uint8_t d = 1; d <= 5; ++d) {
        versusBot b = newVersusBot(d, 1);
        const auto full = b.profile.buildOrder;
        versusBotRestrictToArena(b, coreSet);
        EXPECT_FALSE(b.profile.useModes);
        EXPECT_FALSE(b.profile.useUltimates);
        std::vector<data::TowerID> kept;
        for (const auto& t : full)
            if (inCore(t)) kept.push_back(t);
        EXPECT_EQ(b.profile.buildOrder, kept) << int(d);
    }

    versusBot expert = newVersusBot(4, 1);
    versusBotRestrictToArena(expert, coreSet);
    bool compact = false;
    const auto slots = expert.synergySlots({}, compact);
    ASSERT_EQ(slots.size(), 5u);  // tier 2 without tesla, sentinel, disruptor
    EXPECT_EQ(slots.front().kind, "splash");
    EXPECT_EQ(expert.synergyNextSlotCost({}), data::GetTower("splash")->Cost);
    const versusBotTowers package = {tower(1, "slowing", 648, 630)};
    EXPECT_FALSE(expert.requiredSynergyModeSlot(package[0], package)) << "no modes to switch to";

    versusBot impossible = newVersusBot(5, 1);
    versusBotRestrictToArena(impossible, coreSet);
    for (const auto& s : impossible.synergySlots({}, compact)) EXPECT_TRUE(inCore(s.kind)) << s.kind;
    impossible.replica.rejectedPlacements[{1126.5, 449.6}] = 1;
    const auto grid = impossible.synergySlots({}, compact);
    EXPECT_FALSE(compact);
    ASSERT_EQ(grid.size(), 8u);
    EXPECT_EQ(grid.front().kind, "splash");
}

}  // namespace
}  // namespace hw::versus
