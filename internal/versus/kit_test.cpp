/*
 * Checks how a tower kit turns mode names into numbered slots and how running timers shrink to
 * single bytes. Both tests call the free functions directly and share only the game data loaded
 * once for the suite.
 */
#include "internal/versus/kit.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "internal/data/data.hpp"
#include "internal/versusrules/content.hpp"

namespace hw::versus {
namespace {

class VersusKitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
};

TEST_F(VersusKitTest, ModeSlotsAndLists) {
    ProductionVersusTowerKit kit;
    ASSERT_TRUE(ProductionVersusTowerKitFor("slowing", kit));
    EXPECT_EQ(productionVersusModeSlotForString("slowing", ""), 0);
    EXPECT_EQ(productionVersusModeSlotForString("no-kit", ""), 0) << "the base mode needs no kit";
    EXPECT_EQ(productionVersusModeSlotForString("slowing", kit.ModeIDs[0]), 1);
    EXPECT_EQ(productionVersusModeSlotForString("slowing", kit.ModeIDs[kit.ModeCount - 1]), kit.ModeCount);
    // EXPECT_FALSE on the returned optional asks for no slot at all, which differs from slot 0, a
    // valid answer.
    EXPECT_FALSE(productionVersusModeSlotForString("no-kit", kit.ModeIDs[0]));
    EXPECT_FALSE(productionVersusModeSlotForString("slowing", "no_such_mode"));

    std::vector<std::string> modes{""};
    for (uint8_t i = 0; i < kit.ModeCount; ++i) modes.push_back(kit.ModeIDs[i]);
    EXPECT_TRUE(productionVersusAvailableModeStringsValid("slowing", modes));
    // A tower without a kit still resolves its base mode to slot 0, yet even a list holding just
    // that mode is refused for it.
    EXPECT_FALSE(productionVersusAvailableModeStringsValid("no-kit", std::vector<std::string>{""}));
    // The list has to be complete: dropping the last kit mode is enough to refuse it.
    auto shorter = modes;
    shorter.pop_back();
    EXPECT_FALSE(productionVersusAvailableModeStringsValid("slowing", shorter));
    auto noBase = modes;
    noBase[0] = "x";
    EXPECT_FALSE(productionVersusAvailableModeStringsValid("slowing", noBase));
}

TEST_F(VersusKitTest, TimersOnTheWire) {
    // The edges are what matter here: 30 s would be 300 deciseconds and stops at 255, 0.004 s is
    // lifted to 1 so it does not read as stopped, and NaN, zero or a timer switched off give 0.
    struct Case {
        bool on;
        double seconds;
        uint8_t pct, deci;
    } cases[] = {
        {true, 0.004, 1, 1},   {true, 1.5, 100, 15},  {true, 2.0, 100, 20}, {true, 0.04, 3, 1},
        {true, 0.05, 3, 1},    {true, 30, 100, 255},  {false, 1.0, 0, 0},   {true, 0, 0, 0},
        {true, std::numeric_limits<double>::quiet_NaN(), 0, 0}, {true, 1e300, 100, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(versusReconfigureRemainingPct(c.on, c.seconds), c.pct) << c.seconds;
        EXPECT_EQ(versusUltDurationDeciseconds(c.on, c.seconds), c.deci) << c.seconds;
    }
}

}  // namespace
}  // namespace hw::versus
