#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "internal/versus/present/layout.hpp"

namespace hw::versus::present {
namespace {

using R = ArenaViewportRect;

void expectRect(const char* what, R got, R want) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.X, want.X, 1e-4);
    EXPECT_NEAR(got.Y, want.Y, 1e-4);
    EXPECT_NEAR(got.W, want.W, 1e-4);
    EXPECT_NEAR(got.H, want.H, 1e-4);
}

versusPresentationMetrics desktop() { return versusPresentationMetricsFor({}); }

VersusPresentationLayout build(const versusPresentationMetrics& m, uint8_t mode, ArenaID local = 0) {
    auto l = NewVersusPresentationLayoutWithMetrics(m, mode, local);
    EXPECT_TRUE(l.Ok) << "mode " << int(mode);
    return l.Value;
}

// The desktop figures, no insets, touch 42, 16:9.
TEST(VersusLayout, DesktopFigures) {
    const auto m = desktop();
    expectRect("safe", m.SafeBounds, {0, 0, 1920, 1080});
    expectRect("content", m.ContentBounds, {300, 70, 1600, 938});
    const auto hud = newVersusDirectorHUDLayout(m);
    ASSERT_TRUE(hud.Ok);
    const auto pip = build(m, versusViewModePIP);
    const auto split = build(m, versusViewModeSplit);
    const auto card = build(m, versusViewModeCard);
    auto anchored = m;
    anchored.PIPAnchorSet = true;
    anchored.PIPAnchor = {0, 0};
    struct Case {
        const char* name;
        R got, want;
    };
    const Case cases[] = {
        {"hud panel", hud.Value.Panel, {770, 905.28, 660, 96}},
        {"hud status", hud.Value.StatusLine, {775.04, 907.28, 649.92, 20.08}},
        {"hud signal", hud.Value.SignalBox, {775.04, 932.4, 155.9808, 63.84}},
        {"hud rush", hud.Value.RushButton, {935.0208, 932.4, 242.9696, 63.84}},
        {"hud fermata", hud.Value.FermataButton, {1181.9904, 932.4, 242.9696, 63.84}},
        {"available", versusPIPAvailableBounds(m), {300, 70, 1600, 823.28}},
        {"pip opponent label", pip.Opponent.Label, {1440, 82, 448, 56.16}},
        {"pip opponent viewport", pip.Opponent.Viewport, {1440, 142.6528, 448, 252}},
        {"pip local label", pip.Local.Label, {12, 12, 360, 56.16}},
        {"pip local viewport", pip.Local.Viewport, {0, 0, 1920, 1080}},
        {"pip anchored label", build(anchored, versusViewModePIP).Opponent.Label, {312, 82, 448, 56.16}},
        {"pip hide", versusPIPHideButtonRect(pip), {1831.84, 82, 56.16, 56.16}},
        {"pip handle", versusPIPDragHandleRect(pip), {1440, 82, 391.84, 56.16}},
        {"split local viewport", split.Local.Viewport, {12, 73.16, 942, 815.12}},
        {"split local label", split.Local.Label, {12, 5, 942, 56.16}},
        {"split opponent viewport", split.Opponent.Viewport, {966, 73.16, 942, 815.12}},
        {"split opponent label", split.Opponent.Label, {966, 5, 942, 56.16}},
        {"status card", card.OpponentStatusCard, {1536, 82, 352, 56.16}},
        {"card view button", versusOpponentViewButtonRect(card), {1784.9472, 86.4928, 98.56, 47.1744}},
    };
    for (const Case& c : cases) expectRect(c.name, c.got, c.want);
    EXPECT_NEAR(pip.MinTouchTarget, 42, 1e-9);
    EXPECT_FALSE(Intersects(split.Local.Viewport, split.Opponent.Viewport));
    // Peek puts the opponent full screen and hides the local pane.
    const auto peek = build(m, versusViewModePeek);
    EXPECT_FALSE(peek.Local.Visible);
    expectRect("peek viewport", peek.Opponent.Viewport, {0, 0, 1920, 1080});
}

// Above 100 % the director's panel widens with the text scale and deepens
// only as far as its lines need, each whole in its share of its row (in a
// small window at 150 % no deeper, where it grew by the whole text scale and
// covered the arena's lower route); its place above the footer stays.
TEST(VersusLayout, TheDirectorPanelDeepensAsFarAsItsLinesNeed) {
    struct Case {
        const char* name;
        double textScale;
        versusLineHeights lines;
        R panel;
        double header, row;
    };
    const double u = 5.04;
    for (const Case& c : {
             Case{"100 %", 1, {10.8, 12, 13.2, 14.4, 15.6}, {770, 905.28, 660, 96}, 22.08, 96 - 22.08 - 2 * u},
             Case{"150 %", 1.5, {16.2, 18, 19.8, 21.6, 23.4}, {605, 881.575, 990, 119.705}, 24, 27.4 / 0.32},
             Case{"150 % in a small window", 2.25, {27, 27, 27, 27, 27}, {357.5, 847.485714, 1485, 153.794286}, 33,
                  31 / 0.28},
         }) {
        SCOPED_TRACE(c.name);
        auto m = desktop();
        m.TextScale = c.textScale;
        m.Lines = c.lines;
        const auto hud = newVersusDirectorHUDLayout(m);
        ASSERT_TRUE(hud.Ok);
        expectRect("hud panel", hud.Value.Panel, c.panel);
        EXPECT_NEAR(hud.Value.StatusLine.H, c.header - 2, 1e-4);
        EXPECT_NEAR(hud.Value.RushButton.H, c.row, 1e-4);
        EXPECT_NEAR(hud.Value.SignalBox.H, c.row, 1e-4);
        EXPECT_NEAR(versusPIPAvailableBounds(m).H, c.panel.Y - 12 - 70, 1e-4);
    }
}

TEST(VersusLayout, LocalWorldInput) {
    const auto pip = build(desktop(), versusViewModePIP);
    const auto t = arena::NewArenaViewportTransform(pip.Local.Viewport);
    ASSERT_TRUE(t.Ok);
    EXPECT_NEAR(t.Transform.Scale, 12.0 / 11, 1e-12);
    expectRect("content", ContentRect(t.Transform), {87.2727, 0, 1745.4545, 1080});
    struct Case {
        const char* name;
        double x, y;
        bool ok;
        double wx, wy;
    };
    const Case cases[] = {
        {"centre", 960, 540, true, 1100, 565},
        {"opponent frame", 1436, 100, false, 0, 0},
        {"opponent window", 1600, 200, false, 0, 0},
        {"local label", 100, 30, false, 0, 0},
        {"left of the arena", 50, 540, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const worldPoint w = pip.MapLocalWorldInput(c.x, c.y);
        EXPECT_EQ(w.Ok, c.ok);
        if (c.ok) {
            EXPECT_NEAR(w.X, c.wx, 1e-9);
            EXPECT_NEAR(w.Y, c.wy, 1e-9);
        }
    }
}

TEST(VersusLayout, RefusedAndNormalised) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double w, h;
        uint8_t mode;
        ArenaID local;
        bool ok;
    };
    const Case cases[] = {
        {"narrow", 319, 1080, 0, 0, false}, {"short", 1920, 239, 0, 0, false}, {"arena 2", 1920, 1080, 0, 2, false},
        {"mode 4", 1920, 1080, 4, 0, false}, {"nan", nan, 1080, 0, 0, false},  {"arena 1", 1920, 1080, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = desktop();
        m.ScreenW = c.w, m.ScreenH = c.h;
        const auto l = NewVersusPresentationLayoutWithMetrics(m, c.mode, c.local);
        EXPECT_EQ(l.Ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(l.Value.Opponent.Arena, 0);
        } else {
            EXPECT_EQ(l.Value.Mode, 0);
            EXPECT_FALSE(l.Value.Local.Visible);
        }
    }
    // A safe rectangle past the screen becomes the screen, a content rectangle outside it the safe one,
    // and a touch size that is NaN becomes 42 while one above a third of the safe height is cut to it.
    auto m = desktop();
    m.SafeBounds = {0, 0, 2000, 1080};
    m.ContentBounds = {-10, 0, 100, 100};
    m.TouchTarget = nan;
    const auto l = NewVersusPresentationLayoutWithMetrics(m, versusViewModeSplit, 0);
    ASSERT_TRUE(l.Ok);
    expectRect("safe", l.Value.SafeBounds, {0, 0, 1920, 1080});
    EXPECT_EQ(l.Value.MinTouchTarget, 42);
    m = desktop();
    m.TouchTarget = 500;
    EXPECT_NEAR(NewVersusPresentationLayoutWithMetrics(m, versusViewModeCard, 0).Value.MinTouchTarget, 360, 1e-9);
    // No room for the window or the card.
    m = desktop();
    m.ContentBounds = {300, 70, 1600, 60};
    EXPECT_FALSE(NewVersusPresentationLayoutWithMetrics(m, versusViewModePIP, 0).Ok);
}

TEST(VersusLayout, AnchorClampsAndInverts) {
    struct Case {
        const char* name;
        double ax, ay;
        R label;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"nan is top-right", nan, 0.5, {1440, 82, 448, 56.16}},
        {"clamped", -3, 7, {312, 77 + 5 + 486.6272, 448, 56.16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = desktop();
        m.PIPAnchorSet = true;
        m.PIPAnchor = {c.ax, c.ay};
        expectRect("label", build(m, versusViewModePIP).Opponent.Label, c.label);
    }
    // Dragging the frame to a point and laying out with the anchor puts the frame there.
    const auto m = desktop();
    const auto frame = build(m, versusViewModePIP).Opponent.visualFrameRect();
    const auto a = versusPIPAnchorForFrame(m, frame, 800, 300);
    auto moved = m;
    moved.PIPAnchorSet = true;
    moved.PIPAnchor = a;
    const auto f = build(moved, versusViewModePIP).Opponent.visualFrameRect();
    EXPECT_NEAR(f.X, 800, 1e-9);
    EXPECT_NEAR(f.Y, 300, 1e-9);
}

TEST(VersusLayout, OtherClasses) {
    // Tablet: a wider window fraction and a footer at least the touch size; phone: the action bar limits the content.
    versusScreenFacts tablet;
    tablet.Class = versusClassTablet;
    tablet.BottomBar = 72;
    tablet.TouchTarget = 88;
    const auto mt = versusPresentationMetricsFor(tablet);
    expectRect("tablet content", mt.ContentBounds, {300, 70, 1600, 922});
    versusScreenFacts phone;
    phone.Class = versusClassPhone;
    phone.BottomBar = 0;
    phone.PhoneActionBarTop = 960;
    phone.TouchTarget = 56;
    phone.InsetLeft = 80;
    phone.InsetRight = 80;
    phone.InsetTop = 30;
    const auto mp = versusPresentationMetricsFor(phone);
    expectRect("phone safe", mp.SafeBounds, {80, 30, 1760, 1050});
    expectRect("phone content", mp.ContentBounds, {300, 70, 1540, 882});
    for (const auto& m : {mt, mp})
        for (uint8_t mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(int(mode));
            const auto l = NewVersusPresentationLayoutWithMetrics(m, mode, 0);
            ASSERT_TRUE(l.Ok);
            if (mode == versusViewModePIP) {
                EXPECT_NEAR(l.Value.Opponent.Viewport.W, (m.Class == versusClassPhone ? 0.34 : 0.31) *
                                                             versusPIPAvailableBounds(m).W, 1e-9);
            }
        }
}

TEST(VersusLayout, RectPredicatesAndRuntimeControls) {
    EXPECT_FALSE(Intersects({0, 0, 10, 10}, {10, 0, 10, 10}));
    EXPECT_TRUE(Contains({0, 0, 10, 10}, 10, 10));
    EXPECT_FALSE(Contains({0, 0, 0, 10}, 0, 0));
    const auto roster = versusRosterRects(1920, 1080, 1);
    expectRect("first tile", roster[0], {12, 1000, 230.28, 68});
    expectRect("last tile", roster[7], {1677.72, 1000, 230.28, 68});
    const auto controls = versusTowerControlRects(1920, 1080, 1, 1);
    const double xs[] = {700, 805.6, 911.2, 1016.8, 1122.4};
    for (size_t i = 0; i < controls.size(); ++i) expectRect("control", controls[i], {xs[i], 952, 97.6, 32});
    expectRect("none", versusRosterRects(0, 1080, 1)[3], {});
}

// At 150 % the controls' strip widens by the scale, the tiles and buttons
// deepen by their depth growth, and each keeps its 100 % gaps: the controls
// 16 above the roster.
TEST(VersusLayout, RuntimeControlsGrowWithTheUIScale) {
    for (const double depth : {1.5, 1.2}) {
        SCOPED_TRACE(depth);
        const auto roster = versusRosterRects(1920, 1080, depth);
        expectRect("first tile", roster[0], {12, 1080 - 12 - 68 * depth, 230.28, 68 * depth});
        const auto controls = versusTowerControlRects(1920, 1080, 1.5, depth);
        expectRect("first control", controls[0],
                   {(1920 - 780) / 2.0, roster[0].Y - 16 - 32 * depth, (780 - 32) / 5.0, 32 * depth});
        EXPECT_NEAR(controls[4].X + controls[4].W, (1920 + 780) / 2.0, 1e-9);
    }
    // A narrow screen keeps 10 on each side of the strip.
    const auto narrow = versusTowerControlRects(640, 480, 1.5, 1.5);
    EXPECT_NEAR(narrow[0].X, 10, 1e-9);
    EXPECT_NEAR(narrow[4].X + narrow[4].W, 630, 1e-9);
}

// The runtime screen's depth growth is what its deepest-set line needs (in a
// small window at 150 % the cost line under its tile's 16: 27 / 16), never
// past the scale its widths grow by, and 1 at 100 % or with the lines unknown.
TEST(VersusLayout, TheRuntimeScreenDeepensAsFarAsItsLinesNeed) {
    struct Case {
        const char* name;
        double textScale;
        versusLineHeights lines;
        double depth;
    };
    for (const Case& c : {
             Case{"lines unknown", 2.25, {}, 1},
             Case{"100 %", 1, {10.8, 12, 13.2, 14.4, 15.6}, 1},
             Case{"150 %", 1.5, {16.2, 18, 19.8, 21.6, 23.4}, 20.8 / 18},
             Case{"150 % in a small window", 2.25, {27, 27, 27, 27, 27}, 27.0 / 16},
             Case{"past the scale", 1.5, {40, 40, 40, 40, 40}, 1.5},
         }) {
        SCOPED_TRACE(c.name);
        auto m = desktop();
        m.TextScale = c.textScale;
        m.Lines = c.lines;
        EXPECT_NEAR(versusRuntimeDepthGrowth(m), c.depth, 1e-9);
    }
}

// Above 100 % the split labels and the status card deepen with their grown
// lines; the viewports give way. The picture-in-picture window keeps its 100 %
// size, so it covers no more of the local arena than at 100 %.
TEST(VersusLayout, PaneLabelsAndTheCardGrowWithTheUIScale) {
    auto m = desktop();
    const auto pip100 = build(m, versusViewModePIP);
    m.UIScale = 1.5;
    const double lh = 56.16 * 1.5;
    const auto pip = build(m, versusViewModePIP);
    expectRect("grown window label", pip.Opponent.Label, pip100.Opponent.Label);
    expectRect("grown window viewport", pip.Opponent.Viewport, pip100.Opponent.Viewport);
    expectRect("grown window label at 100 %", pip.Opponent.Label, {1440, 82, 448, 56.16});
    const auto split = build(m, versusViewModeSplit);
    for (const VersusArenaPane* p : {&split.Local, &split.Opponent}) {
        EXPECT_NEAR(p->Label.H, lh, 1e-9);
        EXPECT_NEAR(p->Viewport.Y, 5 + lh + 12, 1e-9);
    }
    const auto card = build(m, versusViewModeCard);
    EXPECT_NEAR(card.OpponentStatusCard.H, lh, 1e-9);
    EXPECT_NEAR(card.OpponentStatusCard.W, 528, 1e-9);
    EXPECT_NEAR(build(m, versusViewModePeek).Opponent.Label.H, lh, 1e-9);
}

}  // namespace
}  // namespace hw::versus::present
