/*
 * Checks the panel wording for a lesson of six markers: one placed gives the "2 of 6" line, five
 * placed gives the last-marker line.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"

// The missile lesson's panel text.

namespace hw::gameplay {
namespace {

TEST(MissileTutorialText, Counts) {
    missileTutorialState m;
    m.numPositions = 6;
    std::string t;
    m.placedCount = 1;
    missileTutorialPanelText(m, t);
    EXPECT_EQ(t, "Place a Missile Launcher at this marker (2 of 6)");
    m.placedCount = 5;
    missileTutorialPanelText(m, t);
    EXPECT_EQ(t, "One more position to cover (5/6)");
}

}  // namespace
}  // namespace hw::gameplay
