/*
 * Pins the layout functions' pixel results for fixed viewports, so a changed margin, gap or column
 * threshold fails here. The default viewport serves as the desktop case; lowering only its height
 * gives the cramped cases, where the chrome shrinks or the list scrolls. No scene or renderer is
 * set up.
 */
#include <gtest/gtest.h>

#include "internal/scenes/gameplay/parts/layout.hpp"

// The end screen's and the pause pages' geometry.

namespace hw::gameplay {
namespace {

TEST(EndScreenLayout, DesktopGeometry) {
    const endScreenViewport desk;
    const endScreenLayout l = currentEndScreenLayout(desk, 3);
    EXPECT_EQ(l.panel.x, 80); EXPECT_EQ(l.panel.y, 40); EXPECT_EQ(l.panel.w, 1760); EXPECT_EQ(l.panel.h, 1000);
    EXPECT_EQ(l.header.h, 112); EXPECT_EQ(l.tabBar.h, 50); EXPECT_EQ(l.footer.h, 80);
    EXPECT_EQ(l.tabBar.y, l.header.y + 112 + 10);
    // Ends the test on a wrong count, because the lines below index buttons 0 to 2.
    ASSERT_EQ(l.buttonCount, 3);
    for (const endScreenRect& b : l.buttonRects) {
        EXPECT_EQ(b.w, 230);
        EXPECT_EQ(b.h, 52);
    }
    EXPECT_EQ(l.buttonRects[1].x - l.buttonRects[0].x, 242);  // spacing 12
    EXPECT_EQ(l.buttonRects[2].x + 230, l.panel.x + 18 + l.header.w - 14);
    EXPECT_EQ(l.buttonRects[0].y, l.footer.y + 14);
    EXPECT_EQ(currentEndScreenLayout(desk, 0).buttonCount, 0);

    // A very short screen shrinks the chrome so the content keeps 120.
    endScreenViewport shortVP;
    shortVP.height = 300;
    const endScreenLayout s = currentEndScreenLayout(shortVP, 2);
    EXPECT_NEAR(s.content.h, 120, 1e-9);

    // A TOWERS detail pane without results is fitted for two rows.
    endScreenTabPanes p = computeEndScreenTabPanes(1, false, l);
    adaptiveEndScreenMasterDetailPanes(3, 2, 42, 48, 92, 52, p);
    EXPECT_EQ(p.detail.h, 196);
    EXPECT_EQ(p.master.h, 42 + 3 * 48);
}

TEST(EndScreenLayout, OverviewAndProgressColumns) {
    endScreenOverviewOptions o;
    o.nextPreview = true;
    auto wide = computeEndScreenOverviewLayout(o, 0, 0, 1200, 800, 0);
    EXPECT_TRUE(wide.sideColumn);
    // The columns leave a gap of 14: 1200 - 480 - 14 = 706.
    EXPECT_EQ(wide.side.w, 480); EXPECT_EQ(wide.main.w, 706);
    auto narrow = computeEndScreenOverviewLayout(o, 0, 0, 880, 800, 0);
    EXPECT_FALSE(narrow.sideColumn);
    EXPECT_EQ(narrow.preview.h, 230);
    EXPECT_EQ(endScreenOverviewHeroHeight(700, 1.25), 150);
    EXPECT_EQ(endScreenOverviewHeroHeight(500, 1.25), 194);

    endScreenProgressOptions po;
    po.twoColumn = po.reward = po.coop = true;
    auto pr = computeEndScreenProgressLayout(0, 0, 1000, 600, 0, po);
    // Equal columns share what the gap of 14 leaves: (1000 - 14) / 2 = 493, so the second starts
    // at 507.
    EXPECT_EQ(pr.sections[progressReward].w, 493);
    EXPECT_EQ(pr.sections[progressCoop].x, 507);
    EXPECT_EQ(pr.sections[progressReward].y, pr.sections[progressCoop].y);
}

TEST(PauseLayout, ListPages) {
    const endScreenViewport desk;
    const pauseListLayout l = currentPauseListLayout(desk, false, 6);
    EXPECT_EQ(l.panel.x, 760); EXPECT_EQ(l.panel.y, 300); EXPECT_EQ(l.panel.w, 400); EXPECT_EQ(l.panel.h, 480);
    // Six rows of 50 and five gaps of 12 make 360, which fits, so nothing scrolls.
    EXPECT_EQ(l.body.x, 810); EXPECT_EQ(l.body.y, 370); EXPECT_EQ(l.body.w, 300); EXPECT_EQ(l.body.h, 360);
    EXPECT_EQ(l.rowW, 300); EXPECT_EQ(l.rowH, 50);
    EXPECT_EQ(l.row(1, 0).y - l.row(0, 0).y, 62);
    EXPECT_EQ(l.maxScroll(), 0);
    EXPECT_EQ(l.hit(820, 420 + 5, 0), -1);  // in the gap between rows 0 and 1
    EXPECT_EQ(l.hit(820, 370, 62), 1);

    const pauseListLayout st = currentPauseListLayout(desk, true, 5);
    EXPECT_EQ(st.panel.x, 740); EXPECT_EQ(st.panel.y, 324); EXPECT_EQ(st.panel.w, 440); EXPECT_EQ(st.panel.h, 432);
    EXPECT_EQ(st.body.h, 250);
    EXPECT_EQ(st.button.x, 810); EXPECT_EQ(st.button.y, 656); EXPECT_EQ(st.button.w, 300);
    // The button answers with the row count: rows are 0 to 4, so 5 means the button.
    EXPECT_EQ(st.hit(900, 670, 0), 5);

    endScreenViewport low;
    low.height = 400;
    const pauseListLayout s = currentPauseListLayout(low, false, 6);
    // The panel leaves 20 of the 400 free and 120 of it lies outside the body, so 260 remain for
    // 360 of rows: 100 to scroll.
    EXPECT_EQ(s.panel.h, 380); EXPECT_EQ(s.body.h, 260); EXPECT_EQ(s.maxScroll(), 100);
}

}  // namespace
}  // namespace hw::gameplay
