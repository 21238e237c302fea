/*
 * Runs the docked rectangle's calculation over a table of screen widths and insets, covering the
 * preferred width, the 220 minimum and a screen too narrow even for that.
 */
#include <gtest/gtest.h>

#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/phone_upgrade.hpp"

// Where the docked upgrade panel sits on a tablet and a phone.

namespace hw::gameplay {
namespace {

layoutMetrics tabletMetrics() {
    layoutMetrics m;
    m.screenClass = 1;
    return m;
}

TEST(PhoneUpgradePanel, DockedRectangle) {
    struct Case {
        const char* name;
        layoutMetrics m;
        double screenW, insetL, insetT, insetR, insetB;
        phoneControlRect want;
    };
    // With insets 40 and 60 the tablet has 1820 usable, and 38% of it is capped at 280, so x is
    // 1920 - 60 - 280 = 1580. At 500 wide, 190 is raised to 220. The limits decide each width, so
    // exact comparison of doubles works.
    const Case cases[] = {
        {"tablet without insets", tabletMetrics(), 1920, 0, 0, 0, 0, {1640, 70, 280, 938}},
        {"tablet with insets", tabletMetrics(), 1920, 40, 20, 60, 10, {1580, 90, 280, 908}},
        {"narrow usable keeps 220", tabletMetrics(), 500, 0, 0, 0, 0, {280, 70, 220, 938}},
        {"usable under 220", tabletMetrics(), 200, 0, 0, 0, 0, {0, 70, 200, 938}},
        {"phone", phoneClassMetrics(), 1280, 0, 0, 0, 34, {1000, 90, 280, 596}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layoutMetrics m = c.m;
        // Height and footer stay as the metrics set them.
        m.screenW = c.screenW;
        m.insetLeft = c.insetL, m.insetTop = c.insetT, m.insetRight = c.insetR, m.insetBottom = c.insetB;
        const phoneControlRect r = phoneUpgradePanelRect(m);
        EXPECT_EQ(r.X, c.want.X);
        EXPECT_EQ(r.Y, c.want.Y);
        EXPECT_EQ(r.W, c.want.W);
        EXPECT_EQ(r.H, c.want.H);
    }
}

}  // namespace
}  // namespace hw::gameplay
