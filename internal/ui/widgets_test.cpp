/*
 * Checks surfaces, small widgets, headings, toasts, tooltips, the spotlight, the paged text
 * viewport and the carousel. Geometry, timing and colour arithmetic are compared with numbers
 * worked out by hand. Tests that draw run on the UITest fixture and read pixels back, often
 * drawing one thing in two ways that must match or differ. Reduced motion, high contrast and the
 * UI scale are global settings that outlast a test, so several tests set the value their numbers
 * assume before they measure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "internal/draw/sdf.hpp"
#include "internal/ui/aria_text.hpp"
#include "internal/ui/carousel.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/spotlight.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/toast.hpp"
#include "internal/ui/uitest_rig.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/vave2/vave2.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::ui {
namespace {

using testing::UITest;

// ---- Surfaces ----

TEST(Surface, FaceRectangleByElevationStateAndSwitches) {
    // The surfaces start at 10, 20. A lift moves the face up and left, while pressing moves it
    // down and right by half the depth, 4 / 2 = 2. The steady switch stops the hover lift but not
    // the press; only fixed stops that. A recessed face is inset by the smaller of 0.65 of the
    // depth and 0.24 of the short side: 1.95 for the height of 10, but 1.44 for the height of 6.
    struct Case {
        const char* name;
        uint8_t elevation, state;
        double depth, w, h;
        bool steady, fixed;
        SurfaceRect want;
    } cases[] = {
        {"hover lifts", SurfaceRaised, StateHover, 4, 100, 40, false, false, {9.5, 18.5, 100, 40}},
        {"steady hover stays", SurfaceRaised, StateHover, 4, 100, 40, true, false, {10, 20, 100, 40}},
        {"selected lifts a little", SurfaceRaised, StateSelected, 4, 100, 40, false, false, {9.75, 19.25, 100, 40}},
        {"pressed by half the depth", SurfaceRaised, StatePressed, 4, 100, 40, true, false, {12, 22, 100, 40}},
        {"fixed never moves", SurfaceRaised, StatePressed, 4, 100, 40, false, true, {10, 20, 100, 40}},
        {"recessed inset 0.65 depth", SurfaceRecessed, StateIdle, 3, 100, 10, false, false, {11.95, 21.95, 96.1, 6.1}},
        {"recessed inset 0.24 side", SurfaceRecessed, StateIdle, 3, 100, 6, false, false, {11.44, 21.44, 97.12, 3.12}},
        {"NaN width is zero", SurfaceRaised, StateIdle, 4, NAN, 40, false, false, {10, 20, 0, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceStyle st;
        st.Elevation = c.elevation, st.State = c.state, st.Depth = c.depth, st.Fixed = c.fixed;
        // The steady switch is an argument of its own, while the fixed one travels in the style.
        SurfaceRect f = resolveSurface(10, 20, c.w, c.h, st, c.steady);
        EXPECT_NEAR(f.X, c.want.X, 1e-9);
        EXPECT_NEAR(f.Y, c.want.Y, 1e-9);
        EXPECT_NEAR(f.W, c.want.W, 1e-9);
        EXPECT_NEAR(f.H, c.want.H, 1e-9);
    }
    // A raised depth is kept between 3 and 5, so 2 goes up and 9 comes down. A floating surface
    // with depth 0 gets 5, and a NaN depth on a recessed one falls back to 3.
    EXPECT_EQ(resolveSurfaceDepth(SurfaceRaised, 2), 3);
    EXPECT_EQ(resolveSurfaceDepth(SurfaceRaised, 9), 5);
    EXPECT_EQ(resolveSurfaceDepth(SurfaceFloating, 0), 5);
    EXPECT_EQ(resolveSurfaceDepth(SurfaceRecessed, NAN), 3);
}

TEST(Surface, RailAndFocusAlphas) {
    uint8_t top = surfaceScaleAlpha(242, surfaceRailSpecularAlpha(StateHover, false));
    EXPECT_EQ(top, 157);
    // Integer arithmetic: 314 / 3 rounds down to 104.
    EXPECT_EQ(2 * top / 3, 104);
    EXPECT_EQ(surfaceRailSpecularAlpha(StateHover, true), 58);
    EXPECT_EQ(surfaceFocusAlpha(0, false), 202);
    EXPECT_EQ(surfaceFocusAlpha(1, true), 220);
    // Infinity must not reach the pulse arithmetic, so it gives the same 220 as the call above
    // with the flag set.
    EXPECT_EQ(surfaceFocusAlpha(INFINITY, false), 220);
    // Half way to white: 100 + 155 * 0.5 = 177.5 rounds to 178 and 127.5 to 128. The alpha is
    // replaced by the 7 given, not blended.
    EXPECT_EQ(surfaceLighten(RGBA{100, 0, 255, 9}, 0.5, 7), (RGBA{178, 128, 255, 7}));
}

TEST_F(UITest, FocusedSurfaceDrawsItsFrameAndLockedSmallFacesGetNoSeal) {
    auto img = drovik::NewImage(200, 100);
    SurfaceStyle st;
    st.Elevation = SurfaceRaised;
    st.State = StateFocused;
    st.Accent = RGBA{255, 0, 0, 255};
    DrawSurface(img.get(), 40, 30, 100, 40, st);
    // The frame sits 3 outside the face.
    auto px = drovik::testgl::pixels(img.get());
    // Four bytes a pixel in rows of 200, with red at index 0 and green at 1.
    auto at = [&](int x, int y) { return &px[(size_t(y) * 200 + x) * 4]; };
    // The face starts at 40, 30, so the frame's corner is at 37, 27. With a pure red accent,
    // strong red without green there can only be the frame.
    EXPECT_GT(at(37, 27)[0], 100);
    EXPECT_EQ(at(37, 27)[1], 0);

    // A face of 15 by 20 is too small for a seal. Only the number of inked pixels is compared, so
    // the two states may still differ in colour.
    auto a = drovik::NewImage(40, 40), b = drovik::NewImage(40, 40);
    SurfaceStyle locked;
    locked.Elevation = SurfaceRaised;
    locked.State = StateLocked;
    DrawSurface(a.get(), 5, 5, 15, 20, locked);
    locked.State = StateDisabled;  // same shadow weight, no seal
    DrawSurface(b.get(), 5, 5, 15, 20, locked);
    EXPECT_EQ(testing::inkedPixels(a.get()), testing::inkedPixels(b.get()));
}

TEST_F(UITest, UnknownAccentSidesDrawNoBarOrGlow) {
    // Holds the images until the test ends. The reference taken from emplace_back is used only
    // before the next call, since growth of the vector would leave it dangling.
    std::vector<std::unique_ptr<drovik::Image>> keep;
    auto draw = [&](uint8_t side) {
        auto& img = keep.emplace_back(drovik::NewImage(120, 60));
        SurfaceStyle st;
        st.Elevation = SurfaceRaised;
        st.State = StateHover;
        st.AccentSide = side;
        st.Accent = RGBA{255, 0, 0, 255};
        DrawSurface(img.get(), 10, 10, 90, 30, st);
        return drovik::testgl::pixels(img.get());
    };
    // AccentNone is the baseline. The last check, with a real side, shows that the comparison
    // would notice a bar if one were drawn.
    auto none = draw(AccentNone);
    EXPECT_TRUE(testing::samePixels(draw(5), none));
    EXPECT_TRUE(testing::samePixels(draw(200), none));
    EXPECT_FALSE(testing::samePixels(draw(AccentTop), none));
}

// ---- Small widgets ----

TEST(Widgets, ColourPulseAndFormat) {
    EXPECT_EQ(DimColor(RGBA{9, 8, 7, 6}, 0), (RGBA{9, 8, 7, 6}));
    // Channels round down, 9 / 2 = 4 and 7 / 2 = 3, and the alpha stays 6.
    EXPECT_EQ(DimColor(RGBA{9, 8, 7, 6}, 2), (RGBA{4, 4, 3, 6}));
    // 127.5 is floored, not rounded.
    EXPECT_EQ(LerpColor(RGBA{0, 0, 0, 0}, RGBA{255, 255, 255, 255}, 0.5), (RGBA{127, 127, 127, 127}));
    // Red is 90 * 0.55 + 175 * 0.45 = 128.25 and green 126.5 + 49.5 = 176. DrawCrystalIconAlpha
    // uses this very blend for its glow.
    EXPECT_EQ(BlendColors(RGBA{90, 230, 255, 0}, RGBA{175, 110, 255, 0}, 0.45), (RGBA{128, 176, 255, 0}));
    SetReducedMotion(true);
    EXPECT_EQ(GlowPulse(1.234, 4), 0.72);
    // Motion has to be back on here, as the next check needs the sine: sin 0 = 0 leaves 0.5.
    SetReducedMotion(false);
    EXPECT_DOUBLE_EQ(GlowPulse(0, 4), 0.5);
    EXPECT_EQ(FormatCurrency(1250), "$1250");
    EXPECT_EQ(FormatCurrency(0), "$0");
    EXPECT_EQ(FormatCurrency(-5), "$-5");
}

TEST_F(UITest, BarsAndHeadersDrawWithinTheirRules) {
    auto full = drovik::NewImage(200, 40), over = drovik::NewImage(200, 40), none = drovik::NewImage(200, 40),
         nan = drovik::NewImage(200, 40);
    RGBA c{40, 200, 255, 255};
    DrawProgressBar(full.get(), c, 10, 10, 100, 12, 1);
    DrawProgressBar(over.get(), c, 10, 10, 100, 12, 1.7);
    DrawProgressBar(none.get(), c, 10, 10, 100, 12, 0);
    DrawProgressBar(nan.get(), c, 10, 10, 100, 12, NAN);
    // 1.7 is capped at 1, so both bars fill the whole track. NaN fails the fraction test just as 0
    // does, which leaves the bare track. The third check shows that a fill draws something at all.
    EXPECT_TRUE(testing::samePixels(full.get(), over.get()));
    EXPECT_TRUE(testing::samePixels(none.get(), nan.get()));
    EXPECT_FALSE(testing::samePixels(full.get(), none.get()));

    // A header wider than its width draws no rules: only the label's ink.
    auto a = drovik::NewImage(300, 40), b = drovik::NewImage(300, 40);
    // A width of 20 about 150 leaves the rules only 140 to 160. The label, centred on 150, plus
    // its gap of 10 reaches past both ends, so neither rule is drawn.
    double y = DrawSectionHeader(a.get(), "TOWERS", c, 150, 5, 20);
    DrawVaveText(b.get(), "TOWERS", c, 150 - MeasureVaveText("TOWERS", 13) / 2, 5, 13, 1);
    EXPECT_TRUE(testing::samePixels(a.get(), b.get()));
    // The next content starts at 5 + 17.55 + 8 = 30.55, whether or not rules were drawn.
    EXPECT_DOUBLE_EQ(y, 5 + 1.35 * 13 + 8);
}

// ---- Heading text ----

TEST_F(UITest, HeadingMeasuresUpperCaseAndVectorSymbols) {
    // Headings are set in the display font at 1.35 times the nominal size, so 20 measures as 27.
    double s = 20, D = 1.35 * s;
    EXPECT_DOUBLE_EQ(MeasureVaveText("towers", s), vave2::MeasureDisplay("TOWERS", D));
    // The "<" is a vector symbol, not a glyph: it takes 0.5 + 0.2 of the size, 14 here, before the
    // text is measured. The star below takes 1.2 of it, or 24.
    EXPECT_DOUBLE_EQ(MeasureVaveText("< back", s), 0.5 * s + 0.2 * s + vave2::MeasureDisplay(" BACK", D));
    EXPECT_DOUBLE_EQ(MeasureVaveText("GO\u2605", s), vave2::MeasureDisplay("GO", D) + 1.2 * s);
    EXPECT_EQ(upperCaseInto("caf\xC3\xA9 \xD0\xB4"), "CAF\xC3\x89 \xD0\x94");
    // Upper case beyond Latin, Greek and Cyrillic: Armenian, Georgian, fullwidth.
    EXPECT_EQ(upperCaseInto("\xD5\xA1\xE1\x83\x90\xEF\xBD\x81"), "\xD4\xB1\xE1\xB2\x90\xEF\xBC\xA1");
    // Only the nine symbols are vector shapes: the large play triangles are display-font runes.
    EXPECT_EQ(vectorLetter(0x25B6), nullptr);
    EXPECT_EQ(vectorLetter(0x25C0), nullptr);
    // With no vector shape to stand in for it, the triangle is measured together with the text.
    EXPECT_DOUBLE_EQ(MeasureVaveText("\xE2\x96\xB6 go", s), vave2::MeasureDisplay("\xE2\x96\xB6 GO", D));
    // Text that already fits comes back without dots.
    EXPECT_EQ(TruncateVaveText("fits", 1000, s).View(), "fits");
    // The same pen travel at a layout scale of 2.
    scale = 2;
    // Widths come back in layout units, so a doubled scale still gives 14 plus the text. The
    // tolerance allows for rounding.
    EXPECT_NEAR(MeasureVaveText("< back", s), 0.7 * s + vave2::MeasureDisplay(" BACK", D), 1e-9);
}

TEST(Heading, VerticalCentre) {
    // The scale is global and another test may have left a different one.
    SetUIScalePercent(100);
    EXPECT_DOUBLE_EQ(VerticalCenterVaveY(100, 1.35 * 20, 20), 100);
    // The line is 27 high, so a box of 47 has 20 to spare: the text goes down by half of that,
    // less 3.6. A box of just 27 moves nothing.
    EXPECT_DOUBLE_EQ(VerticalCenterVaveY(100, 1.35 * 20 + 20, 20), 100 + 10 - 3.6);
    // In a box shorter than the line, the text is centred with no such correction: (10 - 27) / 2 =
    // -8.5, giving 91.5.
    EXPECT_DOUBLE_EQ(VerticalCenterVaveY(100, 10, 20), 100 + (10 - 27) / 2.0);
}

TEST_F(UITest, HighContrastDropsTheGlowPasses) {
    auto a = drovik::NewImage(200, 50), b = drovik::NewImage(200, 50);
    SetHighContrastText(true);
    DrawVaveTextGlow(a.get(), "\u2605 GO", RGBA{255, 255, 255, 255}, 4, 4, 20, 1, RGBA{0, 255, 0, 255});
    DrawVaveText(b.get(), "\u2605 GO", RGBA{255, 255, 255, 255}, 4, 4, 20, 1);
    // With high contrast on, asking for a glow must give exactly the plain heading.
    EXPECT_TRUE(testing::samePixels(a.get(), b.get()));
    // Switched off again so that the last comparison can show the glow changing pixels.
    SetHighContrastText(false);
    auto c = drovik::NewImage(200, 50);
    DrawVaveTextGlow(c.get(), "\u2605 GO", RGBA{255, 255, 255, 255}, 4, 4, 20, 1, RGBA{0, 255, 0, 255});
    EXPECT_FALSE(testing::samePixels(c.get(), b.get()));
}

// ---- Toasts and tooltips ----

TEST(Toasts, TimingQueueAndReducedMotion) {
    SetReducedMotion(false);
    EXPECT_EQ(toastPhase(0).first, 0);
    EXPECT_EQ(toastPhase(0).second, 340);
    // From 0.4 until 3.4 the toast stands still at its full values.
    EXPECT_EQ(toastPhase(0.4), (std::pair<double, double>{1, 0}));
    EXPECT_EQ(toastPhase(3.39), (std::pair<double, double>{1, 0}));
    // Leaving starts at 3.4, lasts 0.5 and follows a cubic. The cube of cbrt(0.5) is 0.5, so the
    // first value is half gone at this moment.
    EXPECT_NEAR(toastPhase(3.4 + 0.5 * std::cbrt(0.5)).first, 0.5, 1e-9);
    SetReducedMotion(true);
    // With reduced motion the second value stays 0 from the start, while the first still rises
    // gradually.
    EXPECT_EQ(toastPhase(0.1).second, 0);
    EXPECT_LT(toastPhase(0.1).first, 1);
    SetReducedMotion(false);

    ToastDisplay d = NewToastDisplay();
    for (const char* t : {"A", "B", "C", "D"}) d.Push("ACHIEVEMENT", t, "");
    // 233 / 60 = 3.8833, just short of the 3.9 at which a toast ends. The four pushed together age
    // together, so one more step of 0.02 reaches 3.9033 and removes the lot.
    for (int i = 0; i < 233; i++) d.Update(1.0 / 60);  // 3.8833 s
    EXPECT_EQ(d.Items().size(), 4u);
    d.Update(0.02);  // past 3.9
    EXPECT_TRUE(d.Items().empty());
    d.Push("T", "M", "");
    // A NaN step drops the toast; NaN fails ordinary comparisons, so its age could otherwise never
    // reach the end.
    d.Update(NAN);
    EXPECT_TRUE(d.Items().empty());
}

TEST(Tooltips, PlacementInsideBounds) {
    SetUIScalePercent(100);
    TooltipContent c{"Title", "", "", {}, 0, 0};
    // Comes to 38 for a title alone, and the tooltip keeps 10 clear of the anchor and of the
    // bounds.
    double h = 18 + 4 + 16;
    struct Case {
        const char* name;
        double ax, ay;
        SurfaceRect want;
    } cases[] = {
        {"above the anchor", 500, 500, {370, 500 - h - 10, 260, h}},
        {"below near the top", 500, 20, {370, 30, 260, h}},
        {"pushed up at the bottom", 500, 1070, {370, 1070 - h - 10, 260, h}},
        {"left edge", 0, 500, {10, 500 - h - 10, 260, h}},
        {"right edge", 1000, 500, {1000 - 10 - 260, 500 - h - 10, 260, h}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        SurfaceRect r = MeasureTooltipWithin(k.ax, k.ay, 0, 0, 1000, 1080, c);
        EXPECT_DOUBLE_EQ(r.X, k.want.X);
        EXPECT_DOUBLE_EQ(r.Y, k.want.Y);
        EXPECT_DOUBLE_EQ(r.W, k.want.W);
        EXPECT_DOUBLE_EQ(r.H, k.want.H);
    }
    c.Width = 500;
    // The 500 asked for cannot fit in bounds of 300, which leave 280 after a margin of 10 on both
    // sides.
    EXPECT_EQ(MeasureTooltipWithin(150, 500, 0, 0, 300, 1080, c).W, 280);
    // Below the anchor would pass the bottom of a short box: it ends 10 above it.
    SurfaceRect r = MeasureTooltipWithin(100, 20, 0, 0, 300, 60, c);
    EXPECT_DOUBLE_EQ(r.Y + r.H, 50);
}

// ---- Spotlight ----

TEST(Spotlight, GeometryHelpers) {
    struct Case {
        double px, py, wx, wy;
    } cases[] = {
        {-5, 5, 0, 5},    // outside: clamped
        {3, 5, 0, 5},     // inside: the left edge is nearest
        {0, 5, 0, 5},     // on the left edge: itself
        {9, 5, 10, 5},    // right edge
        {5, 1, 5, 0},     // top
        {5, 9.5, 5, 10},  // bottom
    };
    for (auto c : cases) {
        // The rectangle is 0, 0 to 10, 10. A point inside is not its own answer: it is moved to
        // the nearest edge.
        auto [x, y] = ClosestPointOnRect(c.px, c.py, 0, 0, 10, 10);
        EXPECT_EQ(x, c.wx) << c.px << "," << c.py;
        EXPECT_EQ(y, c.wy) << c.px << "," << c.py;
    }
    Spotlight s;
    // The first ends at 10 and the second starts at 16. The result is half of that gap of 6, so
    // both neighbours can grow by 3 and just meet.
    SpotlightRect a{0, 0, 10, 10, {}}, b{16, 0, 10, 10, {}};
    s.SetHighlight(std::vector<SpotlightRect>{a, b}, "");
    EXPECT_EQ(s.nearestNeighborGap(0), 3);
    s.SetHighlight(std::vector<SpotlightRect>{a}, "");
    // With no neighbour the gap is infinite, and a min with it sets no limit.
    EXPECT_TRUE(std::isinf(s.nearestNeighborGap(0)));
}

// Where every place covers something, the card takes one that hides none of
// what it points at over one that hides a bar it keeps clear of.
TEST(Spotlight, ACrowdedScreenNeverHidesAHighlightedControl) {
    Spotlight s;
    const std::vector<SpotlightRect> rects{{700, 5, 120, 50, {}}, {920, 450, 80, 80, {}}};
    s.SetHighlight(rects, "x");
    s.AvoidRects = {{0, 0, 1920, 60, {}}, {0, 1008, 1920, 72, {}}};
    const double pw = 698, ph = 257;
    const auto [x, y] = s.bestPosition(pw, ph, 1920, 1080);
    for (const auto& r : rects) {
        // The card is apart if it clears the control by 20 on at least one side.
        const bool apart = x >= r.X + r.W + 20 || x + pw <= r.X - 20 || y >= r.Y + r.H + 20 || y + ph <= r.Y - 20;
        EXPECT_TRUE(apart) << "the card at " << x << "," << y << " covers " << r.X << "," << r.Y;
    }
    // The bottom place, moved up just above the footer, hides neither a control nor a bar.
    for (const auto& r : s.AvoidRects)
        EXPECT_TRUE(y >= r.Y + r.H || y + ph <= r.Y) << "the card at " << x << "," << y << " covers a bar at " << r.Y;
    // Centred: 960 - 349 = 611. It ends 20 above the footer, so its top is at 1008 - 20 - 257 =
    // 731, well below the lower control, which ends at 530.
    EXPECT_EQ(x, 1920 / 2 - pw / 2);
    EXPECT_EQ(y, 1008 - 20 - ph);
}

TEST(Spotlight, AnimationRestartsOnlyOnRealChanges) {
    Spotlight s;
    std::vector<SpotlightRect> r{{100, 100, 50, 50, {}}};
    s.SetHighlight(r, "Build here");
    // Gives the entrance time to finish, so progress reads 1 unless something restarts it.
    s.Time = 1;
    r[0].X += 0.4;
    s.SetHighlight(r, "Build here");
    EXPECT_EQ(s.enterProgress(), 1);
    // The rect is now 0.9 from its first place and 0.5 from the last call, which counts as a real
    // move, while the 0.4 before did not.
    r[0].X += 0.5;
    s.SetHighlight(r, "Build here");
    EXPECT_EQ(s.enterProgress(), 0);
    s.NoDim = true;
    s.Time = 2;
    s.SetHighlight(r, "Build here");
    EXPECT_FALSE(s.NoDim);  // owners set it after every call
}

TEST_F(UITest, SpotlightPanelPlacementAndConnector) {
    Spotlight s;
    s.SetHighlight({}, "Hello");
    // Time is set after SetHighlight, since new content starts the entrance again.
    s.Time = 1;
    s.computePanelLayout(1920, 1080);
    EXPECT_DOUBLE_EQ(s.panelY, 30);  // the first candidate
    // Without rects there is nothing to point at.
    EXPECT_EQ(s.connectorTarget(), nullptr);

    std::vector<SpotlightRect> big{{100, 100, 400, 100, {}}};
    s.SetHighlight(big, "Hello");
    s.Time = 2;
    s.computePanelLayout(1920, 1080);
    EXPECT_EQ(s.connectorTarget(), nullptr);  // longer side above 380

    // Native layout: a panel taller than its bounds is widened and clamped.
    std::string text(600, 'w');
    // A space in every sixth place gives the wrap somewhere to break.
    for (size_t i = 5; i < text.size(); i += 6) text[i] = ' ';
    s.SetHighlight({}, text);
    s.SetNativeLayout(SpotlightRect{0, 0, 300, 60, {}}, 1);
    s.Time = 3;
    s.computePanelLayout(1920, 1080);
    // The text gets the width of the bounds less 16 and 24, which is 260. A panel too tall for the
    // 60 available is held 8 below the top.
    EXPECT_DOUBLE_EQ(s.panelTextW, 300 - 16 - 24);
    EXPECT_DOUBLE_EQ(s.panelY, 8);
}

TEST_F(UITest, SpotlightRingGetsItsSoftDiscFromTheDistanceFieldRenderer) {
    // The rest of the test depends on this renderer, so a failure here stops it.
    ASSERT_TRUE(shapes::InitSDF().has_value());
    ASSERT_NE(shapes::SDF(), nullptr);
    Spotlight s;
    s.SetHighlight(std::vector<SpotlightRect>{{40, 40, 80, 80, {0, 255, 255, 255}}}, "");
    s.Time = 5;  // settled
    auto img = drovik::NewImage(160, 160);
    s.DrawBordersOnly(img.get());
    // The rings are thin; the disc under them lights the middle of the rect.
    EXPECT_GT(img->At(80, 80)[3], 0);
    // Nothing spills past the glow's reach.
    EXPECT_EQ(img->At(2, 2)[3], 0);
}

TEST_F(UITest, SpotlightDimCutsNoCellsAtTheScreenEdge) {
    Spotlight s;
    // The rect touches two screen edges, so its grown hole reaches to -8, past the screen.
    s.SetHighlight(std::vector<SpotlightRect>{{0, 0, 100, 100, {}}}, "");
    s.Time = 10;
    auto img = drovik::NewImage(400, 300);
    s.DrawDimBackground(img.get(), 400, 300);
    auto px = drovik::testgl::pixels(img.get());
    auto alpha = [&](int x, int y) { return px[(size_t(y) * 400 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(50, 50), 0);     // the hole, grown by 8
    // The hole ends at 100 + 8 = 108, so 107 is still clear; far from it the full 160 applies.
    EXPECT_EQ(alpha(107, 50), 0);
    EXPECT_EQ(alpha(200, 200), 160);
}

// Text queued before the dim darkens with what it lies on; text in a hole stays lit.
TEST_F(UITest, SpotlightDimDarkensQueuedTextOutsideItsHoles) {
    struct Case {
        const char* name;
        std::vector<SpotlightRect> rects;
        bool holeLit;
    };
    const Case cases[] = {
        {"a hole at the top left", {{0, 0, 100, 60, {}}}, true},
        {"no rects: the whole screen", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spotlight s;
        s.SetHighlight(c.rects, "LOOK HERE");
        s.Time = 10;
        auto target = drovik::NewImage(400, 300), layer = drovik::NewImage(400, 300);
        PrepareCrispUIResources(layer.get());
        // On opaque black the red channel alone tells how bright the white text is.
        target->Fill(drovik::Color{0, 0, 0, 0xffff});
        // The order is the point of the test: text is queued inside the frame, the dim comes after
        // it, and only the composite puts the text on the target.
        BeginCrispUIFrame(target.get(), layer.get());
        DrawUITextSized(target.get(), "HOLE", 10, 10, 24, {255, 255, 255, 255});
        DrawUITextSized(target.get(), "UNDER", 200, 200, 24, {255, 255, 255, 255});
        s.DrawDimBackground(target.get(), 400, 300);
        CompositeCrispUIRegions(target.get(), layer.get(), FinishCrispUIFrameRegions(), nullptr);
        const auto px = drovik::testgl::pixels(target.get());
        // Takes the highest red value in a box of 80 by 40 that starts just outside the word, so
        // the exact glyph shapes do not matter.
        auto brightest = [&](int x0, int y0) {
            int b = 0;
            for (int y = y0; y < y0 + 40; ++y)
                for (int x = x0; x < x0 + 80; ++x) b = std::max(b, int(px[(size_t(y) * 400 + x) * 4]));
            return b;
        };
        EXPECT_GT(brightest(200, 195), 40);   // dimmed, not gone
        // A dim of 160 lets through 255 - 160 = 95 of white; the bound leaves a little room for
        // rounding.
        EXPECT_LE(brightest(200, 195), 100);  // white under the 160 dim
        // With no rects this word is dimmed like the other, so it must not be bright.
        EXPECT_EQ(brightest(5, 5) > 200, c.holeLit);
    }
}

// ---- ARIA text viewport ----

TEST_F(UITest, AriaPagesAndScrolls) {
    ARIATextStyle style{{}, {}, 18, true, true};
    // A page gives up 18 of its height, 100 - 18 = 82, but a box of 30 is too short for that and
    // keeps it all.
    EXPECT_DOUBLE_EQ(ariaTextPageTextHeight(100, style), 82);
    EXPECT_DOUBLE_EQ(ariaTextPageTextHeight(30, style), 30);

    std::string text;
    for (int i = 0; i < 10; i++) text += "line" + std::to_string(i) + "\n";
    // A final newline would add an empty line and spoil the count of ten.
    text.pop_back();
    ARIATextViewportState st;
    auto m = MeasureARIATextViewport(text, &st, true, 400, 100, style);
    // Lines are 18 * 1.2 = 21.6 high, so 82 holds three of them and ten lines need four pages.
    EXPECT_EQ(m.PageCount, 4);  // 3 lines a page
    EXPECT_TRUE(m.Overflow);
    EXPECT_DOUBLE_EQ(m.ContentHeight, 10 * 21.6);
    EXPECT_TRUE(AdvanceARIATextPage(text, &st, 400, 100, style));
    // A page past the end is brought back to the last, index 3, from which there is nothing to
    // advance to.
    st.Page = 99;
    EXPECT_EQ(MeasureARIATextViewport(text, &st, true, 400, 100, style).Page, 3);
    EXPECT_FALSE(AdvanceARIATextPage(text, &st, 400, 100, style));

    ScrollARIATextViewport(text, &st, 400, 100, style, 1e6);
    // Scrolling stops where the last line meets the bottom: 216 - 100 = 116. It uses the full
    // height, not the 82 of a page.
    EXPECT_DOUBLE_EQ(st.ScrollOffset, 10 * 21.6 - 100);
    ScrollARIATextViewport(text, &st, 400, 100, style, -1e6);
    EXPECT_EQ(st.ScrollOffset, 0);

    // The state still belongs to the long text, so this shows that a different text is measured
    // afresh.
    auto one = MeasureARIATextViewport("short", &st, true, 400, 100, style);
    EXPECT_EQ(one.PageCount, 1);
    EXPECT_EQ(one.MaxScroll, 0);
    EXPECT_FALSE(ARIATextHasNextPage("short", &st, 400, 100, style));

    // A new UI scale re-wraps the cached text.
    MeasureARIATextViewport(text, &st, false, 400, 1000, style);
    SetUIScalePercent(150);
    EXPECT_DOUBLE_EQ(MeasureARIATextViewport(text, &st, false, 400, 1000, style).ContentHeight, 10 * 1.2 * 27);

    // A width of zero still reports one page, so a page count is never 0.
    auto zero = MeasureARIATextViewport(text, &st, true, 0, 100, style);
    EXPECT_EQ(zero.PageCount, 1);
    EXPECT_EQ(zero.ContentHeight, 0);
    EXPECT_EQ(ariaPageIndicatorLabel(2, 5).View(), "PAGE 2/5");
}

// ---- Carousel ----

TEST(Carousel, SlotsSlidesAndJumps) {
    CarouselState c = NewCarousel(5);
    auto slots = c.ComputeSlots(500, 300, 200, 100, 0.5, 20);
    ASSERT_EQ(slots.size(), 5u);
    int items[5], i = 0;
    for (const auto& s : slots) items[i++] = s.ItemIndex;
    // Indices wrap round: with item 0 in the centre, the two slots to its left show 3 and 4.
    EXPECT_EQ(std::vector<int>(items, items + 5), (std::vector<int>{3, 4, 0, 1, 2}));
    // The outermost slots are fully transparent, so an item can fade as it enters or leaves.
    EXPECT_EQ(slots[0].Alpha, 0);
    EXPECT_EQ(slots[1].Alpha, 0.6);
    EXPECT_EQ(slots[2].Alpha, 1);
    EXPECT_EQ(slots[4].X, 400 + 200 + 20 + 20 + 200);

    c.SelectedIndex = 4;
    c.Navigate(1);
    // Stepping on from the last item wraps to the first.
    EXPECT_EQ(c.SelectedIndex, 0);
    EXPECT_EQ(c.Anim, 1);
    c.Navigate(1);  // ignored while sliding
    EXPECT_EQ(c.SelectedIndex, 0);
    c.Anim = 0.5;
    auto mid = c.ComputeSlots(500, 300, 200, 100, 0.5, 20);
    // Half the slide is left, and easing out makes that 1 - 0.125 = 0.875 of the way, so the new
    // item already counts as the centre.
    EXPECT_TRUE(mid[2].IsCenter);  // t = 0.875
    c.Update(1);
    EXPECT_EQ(c.Anim, 0);

    c.JumpTo(3);
    EXPECT_EQ(c.SelectedIndex, 3);
    // The shorter way round decides the direction: from 0 to 3 is three steps forward but two
    // back. From 0 to 2 it is two forward, so the slide below runs the other way.
    EXPECT_EQ(c.Anim, -1);
    c.Anim = 0;
    c.SelectedIndex = 0;
    c.JumpTo(2);
    EXPECT_EQ(c.Anim, 1);

    CarouselState three = NewCarousel(3), one = NewCarousel(1);
    EXPECT_EQ(three.ComputeSlots(0, 0, 10, 10, 0.5, 1).size(), 3u);
    // A single item fills whatever slots there are, and its index never leaves 0.
    for (const auto& s : one.ComputeSlots(0, 0, 10, 10, 0.5, 1)) EXPECT_EQ(s.ItemIndex, 0);
    // No items give no slots, so nothing wraps an index by a count of zero.
    EXPECT_TRUE(NewCarousel(0).ComputeSlots(0, 0, 10, 10, 0.5, 1).empty());
}

}  // namespace
}  // namespace hw::ui
