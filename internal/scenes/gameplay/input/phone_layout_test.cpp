/*
 * Checks the layout functions with tables of screen values, each case starting from the phone
 * class's metrics and changing only the fields it is about. No scene is needed, because the
 * geometry depends on its arguments alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "internal/scenes/gameplay/input/phone_layout.hpp"

// The phone's tower rail, side panel and control clipping as functions of the
// screen values.

namespace hw::gameplay {
namespace {

TEST(PhoneLayout, RailAndBandGeometry) {
    const layoutMetrics phone = phoneClassMetrics();
    EXPECT_EQ(phoneHUDHeight(phone), 90);
    struct Case {
        const char* name;
        double minTouch, gameAreaX, panelW;
        phoneControlRect rail, clip;
        int64_t columns;
        double cardW, cardH;
    };
    // The touch target sets both the cell and the HUD height: at 92 the clip starts at 100 and
    // keeps 686 - 100 = 586. A panel of 50 cuts the rail to 50, leaving a card of 50 - 16 = 34.
    const Case cases[] = {
        {"phone defaults", 62, 120, 1280, {0, 0, 120, 686}, {0, 90, 120, 596}, 1, 104, 80},
        {"touch 92 on a 120 rail", 92, 120, 1280, {0, 0, 120, 686}, {0, 100, 120, 586}, 1, 104, 92},
        {"touch 92 with room for two", 92, 208, 1280, {0, 0, 208, 686}, {0, 100, 208, 586}, 2, 92, 92},
        {"one pixel short of two", 92, 207, 1280, {0, 0, 207, 686}, {0, 100, 207, 586}, 1, 191, 92},
        {"panel narrower than a card", 62, 120, 50, {0, 0, 50, 686}, {0, 90, 50, 596}, 1, 34, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layoutMetrics m = phone;
        m.minTouchTarget = c.minTouch, m.gameAreaX = c.gameAreaX, m.panelW = c.panelW;
        const phoneTowerRailLayout l = currentPhoneTowerRailLayout(m);
        EXPECT_EQ(l.rail.X, c.rail.X);
        EXPECT_EQ(l.rail.W, c.rail.W);
        EXPECT_EQ(l.rail.H, c.rail.H);
        EXPECT_EQ(l.clip.Y, c.clip.Y);
        EXPECT_EQ(l.clip.H, c.clip.H);
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_EQ(l.cardW, c.cardW);
        EXPECT_EQ(l.cardH, c.cardH);
    }
    EXPECT_EQ(phoneDrawerContentHeight(currentPhoneTowerRailLayout(phone), 0), 0);
    // Padding of 6 at both ends, three rows of 80 + 8, and no gap after the last one: 268.
    EXPECT_EQ(phoneDrawerContentHeight(currentPhoneTowerRailLayout(phone), 3), 12 + 3 * 88 - 8);
}

TEST(PhoneLayout, NotchMarginOnlyOnIOSLandscape) {
    layoutMetrics m = phoneClassMetrics();
    m.nativeSafeArea = true;
    // At scale 2 the threshold of 59 points is 118 pixels, and the strip taken back is 20 pixels.
    m.nativePointScale = 2;
    struct Case {
        const char* name;
        std::string_view platform;
        double panelX, panelW;
        double wantX, wantW;
    };
    // In the left case X moves by 20 and the width grows by 20, so the right edge stays at 1280.
    const Case cases[] = {
        {"left notch", "ios", 120, 1160, 100, 1180},
        {"right notch", "ios", 0, 1160, 0, 1180},
        {"both sides", "ios", 120, 1040, 120, 1040},
        {"margin too thin", "ios", 116, 1164, 116, 1164},
        {"other platform", "windows", 120, 1160, 120, 1160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.panelX = c.panelX, m.panelW = c.panelW;
        const phoneControlRect r = phoneSidePanelRect(m, c.platform);
        EXPECT_EQ(r.X, c.wantX);
        EXPECT_EQ(r.W, c.wantW);
    }
    m.screenW = 600;  // portrait
    // The gaps alone would qualify, 120 on the left and 0 on the right, so only the orientation
    // can hold the panel in place.
    m.panelX = 120, m.panelW = 480;
    EXPECT_EQ(phoneSidePanelRect(m, "ios").X, 120);
}

TEST(PhoneLayout, ClipRoundsInward) {
    struct Case {
        const char* name;
        double x, w;
        bool some;
        int64_t x0, x1;
    };
    // The image is 100 by 100 and the vertical span is 5 to 15 throughout, so only the horizontal
    // edges decide.
    const Case cases[] = {
        {"10.0 to 10.4 is empty", 10.0, 0.4, false, 0, 0},
        {"10.3 to 10.7 is the column 10 to 11", 10.3, 0.4, true, 10, 11},
        {"outside the image", 300, 20, false, 0, 0},
        {"zero width", 20, 0, false, 0, 0},
        {"cut to the image", 90, 50, true, 90, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = phoneControlClipPixels(1, 100, 100, c.x, 5, c.w, 10);
        ASSERT_EQ(r.has_value(), c.some);
        if (!r) continue;
        EXPECT_EQ(r->x0, c.x0);
        EXPECT_EQ(r->x1, c.x1);
        EXPECT_EQ(r->y0, 5);
        EXPECT_EQ(r->y1, 15);
    }
    // The edges scale to 20.5 and 30.5, then round inward to 21 and 30.
    auto scaled = phoneControlClipPixels(2, 100, 100, 10.25, 0, 5, 5);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->x0, 21);
    EXPECT_EQ(scaled->x1, 30);
}

}  // namespace
}  // namespace hw::gameplay
