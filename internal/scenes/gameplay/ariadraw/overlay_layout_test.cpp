#include <gtest/gtest.h>

#include "internal/scenes/gameplay/input/phone_layout.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/ariadraw/overlay_draw.hpp"
#include "internal/scenes/gameplay/ariadraw/test_rig.hpp"
#include "internal/ui/text.hpp"

// Where ARIA's overlay, bark and briefing place their parts on the desktop and
// the phone, the hero card's figures, and the transmission's words and caret.

namespace hw::gameplay::ariadraw {
namespace {

TEST(AriaOverlayLayout, DesktopPlaces) {
    layoutMetrics m;
    const rect area = ariaOverlayArea(m);
    EXPECT_EQ(area.X, 285);
    EXPECT_EQ(area.Y, 60);
    EXPECT_EQ(area.W, 1635);
    EXPECT_EQ(area.H, 948);

    struct Case {
        const char* name;
        bool boss;
        int64_t lines;
        double y, h;
    };
    const Case cases[] = {
        {"no objectives", false, 0, 678, 1008 - 678 - 64},
        {"two objective lines", false, 2, 678, 162},
        {"three lines", false, 3, 678, 1008 - 678 - 178},
        {"a boss moves it down", true, 2, 728, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ariaTextViewportBounds b = ariaOverlayTextViewportBounds(m, area, 0, c.boss, c.lines);
        EXPECT_EQ(b.X, 602.5);
        EXPECT_EQ(b.W, 1000);
        EXPECT_EQ(b.Y, c.y);
        EXPECT_NEAR(b.H, c.h, 1e-9);
    }
    // A squeezed area keeps three lines of 18-point text.
    rect small = area;
    small.H = 500;
    EXPECT_NEAR(ariaOverlayTextViewportBounds(m, small, 0, false, 0).H, 64.8, 1e-9);
}

// On the phone the transmission starts at the tower rail's right edge, wherever
// the game area's margin puts it.
TEST(AriaOverlayLayout, PhoneAreaStartsAtTheRail) {
    struct Case {
        const char* name;
        double gameAreaX, insetLeft, x;
    };
    const Case cases[] = {
        {"the phone's own metrics", 120, 0, 120},
        {"a wide margin widens the rail", 240, 0, 240},
        {"a narrow margin keeps the rail's least width", 60, 0, 96},
        {"a notch moves the rail in", 164, 44, 164},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layoutMetrics m = phoneClassMetrics();
        m.gameAreaX = c.gameAreaX, m.insetLeft = c.insetLeft, m.panelX = c.insetLeft;
        m.panelW = 1280 - c.insetLeft;
        const rect area = ariaOverlayArea(m);
        const phoneControlRect rail = currentPhoneTowerRailLayout(m).rail;
        EXPECT_EQ(area.X, rail.X + rail.W);
        EXPECT_EQ(area.X, c.x);
        EXPECT_EQ(area.W, 1280 - c.x);
    }
}

TEST(AriaOverlayLayout, BarkPlaces) {
    layoutMetrics m;
    EXPECT_NEAR(ariaBarkDesiredHeight(m), 220, 1e-9);
    const rect r = ariaBarkArea(m);
    EXPECT_EQ(r.X, 1142);
    EXPECT_EQ(r.Y, 770);
    EXPECT_EQ(r.W, 760);
    EXPECT_EQ(r.H, 220);
    const ariaBarkLayout l = computeAriaBarkLayout(m);
    EXPECT_EQ(l.textX, 1142 + 16 + 78 + 20);
    EXPECT_NEAR(l.textW, 620, 1e-9);
    EXPECT_EQ(l.portraitX, 1158);
    EXPECT_EQ(l.portraitY, l.textY);

    // An area narrower than its margins gives no bark.
    layoutMetrics narrow;
    narrow.screenW = 300;
    EXPECT_EQ(ariaBarkArea(narrow).W, 0);

    // On the phone the bark stays 12 above the action bar.
    layoutMetrics phone;
    phone.screenClass = 2, phone.screenW = 1280, phone.screenH = 720, phone.insetBottom = 34;
    phone.topBarHeight = 90, phone.footerHeight = 0, phone.minTouchTarget = 62;
    const rect p = ariaBarkArea(phone);
    EXPECT_LE(p.Y + p.H, 720 - 34 - 70 - 10 - 12);
}

// An open tower panel where the bark would stand: the bark takes the first
// corner, then side place, that hides none of the panels; with none free it
// stays at the bottom right, over them.
TEST(AriaOverlayLayout, TheBarkKeepsClearOfAnOpenTowerPanel) {
    ui::SetUIScalePercent(100);
    const layoutMetrics m;
    struct Case {
        const char* name;
        std::vector<rect> panels;
        double x, y;
        bool covers;
    };
    const Case cases[] = {
        {"no panel", {}, 1142, 770, false},
        {"a panel left of it", {{700, 640, 320, 400}}, 1142, 770, false},
        {"a panel under it", {{1376, 640, 320, 400}}, 303, 770, false},
        {"a panel and its preview across both low corners", {{950, 640, 320, 400}, {1275, 640, 250, 130}}, 1142, 78,
         false},
        {"a panel up the middle, past both corners of each side", {{950, 150, 360, 700}}, 1142, 770, true},
        {"panels across both low and both high corners: up the right side, above the low one",
         {{950, 600, 360, 400}, {950, 60, 360, 250}}, 1142, 372, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const rect r = ariaBarkArea(m, c.panels);
        EXPECT_EQ(r.X, c.x);
        EXPECT_EQ(r.Y, c.y);
        EXPECT_EQ(r.W, 760);
        EXPECT_EQ(r.H, 220);
        EXPECT_EQ(ariaBarkCovers(r, c.panels), c.covers);
        const ariaBarkLayout l = computeAriaBarkLayout(m, c.panels);
        EXPECT_EQ(l.X, r.X);
        EXPECT_EQ(l.Y, r.Y);
    }
}

TEST(AriaOverlayLayout, BriefingDesktop) {
    layoutMetrics m;
    const briefingLayout l = currentBriefingLayout(m);
    EXPECT_EQ(l.centerX, 960);
    EXPECT_EQ(l.headerY, 180);
    EXPECT_EQ(l.dividerY, 258);
    EXPECT_EQ(l.footerTop, 1000);
    EXPECT_EQ(l.portraitLeft, 60);
    EXPECT_EQ(l.portraitTop, 274);
    EXPECT_EQ(l.portraitFactor, 1);
    EXPECT_EQ(l.textLeft, 400);
    EXPECT_EQ(l.textWidth, 1460);
    EXPECT_EQ(l.textHeight, 702);
    const rect card = heroCarouselCenterCard(m);
    EXPECT_EQ(card.W, 560);
    EXPECT_EQ(card.H, 620);
    EXPECT_EQ(card.X, 680);
    EXPECT_NEAR(card.Y, 224.2, 1e-9);
    const auto [prev, next] = briefingHeroNavigationBounds(m);
    EXPECT_EQ(prev.X, 630);
    EXPECT_EQ(next.X, 1250);
    EXPECT_EQ(prev.W, 40);
    EXPECT_EQ(prev.H, 50);
    EXPECT_NEAR(prev.Y, 509.2, 1e-9);
    EXPECT_EQ(briefingControlSurfaceState(true, true, true), 3);
    EXPECT_EQ(briefingControlSurfaceState(true, false, true), 4);
    EXPECT_EQ(briefingControlSurfaceState(false, true, false), 1);
}

TEST(AriaOverlayLayout, HeroCardStats) {
    data::TowerDef d;
    d.Damage = 42.9, d.Range = 180.5, d.FireRate = 2, d.SlowAmount = 0.35, d.SplashRadius = 60;
    heroCardStats s = buildHeroCardStats(d);
    EXPECT_EQ(s.damage, "42");
    EXPECT_EQ(s.range_, "180");
    EXPECT_EQ(s.fireRate, "2.0/s");
    EXPECT_EQ(s.extra, "35%");  // a slow hides the splash
    d.SlowAmount = 0;
    EXPECT_EQ(buildHeroCardStats(d).extra, "60px");
    d.SplashRadius = 0;
    EXPECT_EQ(buildHeroCardStats(d).extra, "");
}

TEST(AriaWordLayout, ParagraphsAndCaret) {
    if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
    std::vector<overlayWordPlacement> out;
    const double w = ui::MeasureText("aaaa", 18).first, space = ui::MeasureText(" ", 18).first;
    // Two words fill a line exactly; then a paragraph break; then four words on two lines.
    const double width = 2 * w + space;
    const std::vector<std::string_view> words{"aaaa", "aaaa", "\n\n", "aaaa", "aaaa", "aaaa", "aaaa"};
    const wordLayout l = layoutOverlayWordsInto(out, words, width, 18);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_NEAR(l.height, 4 * l.lineHeight, 1e-9);  // the paragraph break counts two lines
    EXPECT_EQ(out[1].X, w + space);
    EXPECT_EQ(out[2].X, 0);
    // The caret after a word ending less than 8 short of the right edge goes to the next line.
    const auto [cx, cy] = overlayCaretPosition(l, 10, 20, width, 18);
    EXPECT_EQ(cx, 10);
    EXPECT_NEAR(cy, 20 + out.back().Y + l.lineHeight, 1e-9);
    const std::vector<std::string_view> one{"aaaa"};
    const wordLayout l1 = layoutOverlayWordsInto(out, one, 1000, 18);
    EXPECT_EQ(overlayCaretPosition(l1, 10, 20, 1000, 18).first, 10 + w + 4);
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
