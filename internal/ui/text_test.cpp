#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "internal/draw/primitives.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/uitest_rig.hpp"
#include "internal/ui/vave2/vave2.hpp"

namespace hw::ui {
namespace {

using testing::UITest;

TEST(Fonts, SizesFaceIndicesAndScale) {
    SetUIScalePercent(0);
    EXPECT_EQ(UIScalePercent(), 100);
    SetUIScalePercent(-5);
    EXPECT_EQ(UIScalePercent(), 100);
    struct Case {
        int in, want;
    } scales[] = {{112, 100}, {113, 125}, {137, 125}, {138, 150}, {1000, 150}, {100, 100}};
    for (auto c : scales) EXPECT_EQ(normalizeUIScalePercent(c.in), c.want) << c.in;

    SetUIScalePercent(125);
    EXPECT_EQ(EffectiveTextSize(14), 17.5);
    EXPECT_EQ(uiFaceIndex(normalizeFontMetric(EffectiveTextSize(14))), 35);  // logical 17.5 px
    EXPECT_EQ(uiFaceIndex(EffectiveTextSize(14) * 1.5), 53);                 // physical 26.5 px
    EXPECT_EQ(EffectiveTextSize(0), 0);
    EXPECT_EQ(EffectiveTextSize(-3), -3);
    EXPECT_EQ(uiFaceIndex(-3), 0);
    EXPECT_EQ(getFontFace(5000)->Size, 1024);
    EXPECT_DOUBLE_EQ(TextHeight(20), 1.2 * 25);
    for (int p : {100, 125, 150}) {
        SetUIScalePercent(p);
        for (double s : {12.0, 18.0, 33.5}) EXPECT_DOUBLE_EQ(FixedDisplayTextSize(EffectiveTextSize(s)), s);
    }
    SetUIScalePercent(100);
    EXPECT_EQ(normalizeFontMetric(17.26), 17.5);
    EXPECT_EQ(metricCacheKey(17.26), 35);
}

TEST(Fonts, AccessibleAndBrightenedColours) {
    SetHighContrastText(false);
    EXPECT_EQ(AccessibleTextColor(RGBA{0, 64, 128, 7}), (RGBA{0, 64, 128, 7}));
    SetHighContrastText(true);
    EXPECT_EQ(AccessibleTextColor(RGBA{0, 64, 128, 7}), (RGBA{56, 106, 156, 7}));
    EXPECT_EQ(AccessibleTextColor(RGBA{200, 255, 255, 255}), (RGBA{212, 255, 255, 255}));
    EXPECT_FALSE(TextGlowEnabled());
    SetHighContrastText(false);
    EXPECT_EQ(BrightenColor(RGBA{250, 10, 0, 128}, 10), (RGBA{255, 20, 10, 128}));
}

TEST(UIText, FixedAdvanceTestAndPeriods) {
    EXPECT_TRUE(isCachedUIText("WAVE 12 OF 40"));
    EXPECT_FALSE(isCachedUIText("CAF\xC3\x89"));
    EXPECT_FALSE(isCachedUIText("a\tb"));
    EXPECT_FALSE(isCachedUIText("\x7F"));
    EXPECT_FALSE(isCachedUIText(""));
    struct Case {
        double advance;
        int period;
    } cases[] = {{10, 1}, {9.5, 2}, {9.25, 4}, {9.6, 64}};
    for (auto c : cases) EXPECT_EQ(numericUIPeriodFor(c.advance), c.period) << c.advance;
}

TEST_F(UITest, MeasureTextFollowsTheCommonAdvance) {
    auto [zw, zh] = MeasureText("0", 16);
    auto [w, h] = MeasureText("ABCD 12345", 16);
    EXPECT_DOUBLE_EQ(w, 10 * zw);
    EXPECT_DOUBLE_EQ(h, zh);
    EXPECT_EQ(MeasureText("", 20), (std::pair<double, double>{0, 20}));
    // Go Mono: 1,229 of 2,048 units, ascent plus descent 2,367.
    EXPECT_NEAR(zw, 16 * 1229.0 / 2048, 0.05);
    EXPECT_NEAR(zh, 16 * 2367.0 / 2048, 0.1);
    // A text outside printable ASCII is shaped and cached by its bytes.
    auto [sw, sh] = MeasureText("CAF\xC3\x89", 16);
    EXPECT_GT(sw, 0);
    EXPECT_EQ(sh, zh);
}

// Every UI face draws with capitals of 7 window pixels or more: 10 at the
// reference window, 15 in one a third smaller, and layouts that add the
// text's growth make room for it at 100 %.
TEST_F(UITest, FacesBelowTheReadableSizeGrowToIt) {
    const double window = 2.0 / 3;
    shapes::SetWindowScaleSource(&window);
    EXPECT_EQ(ReadableTextSize(), 15);
    EXPECT_GE(UIFaceCap() * ReadableTextSize() * window, 7);
    EXPECT_LT(UIFaceCap() * (ReadableTextSize() - 0.5) * window, 7);
    EXPECT_EQ(EffectiveTextSize(7), 15);
    EXPECT_EQ(EffectiveTextSize(18), 18);
    EXPECT_EQ(MeasureText("SEND", 7), MeasureText("SEND", 15));
    EXPECT_DOUBLE_EQ(TextGrowth(7), 1.2 * 8);
    EXPECT_EQ(TextGrowth(18), 0);
    EXPECT_GT(TextWidthGrowth("SEND", 7), 0);
    EXPECT_EQ(TextWidthGrowth("SEND", 18), 0);
    // The display face grows to the floor as the UI face does.
    EXPECT_NEAR(VaveTextGrowth(10), 1.35 * 5, 1e-9);
    EXPECT_EQ(VaveTextGrowth(16), 0);
    EXPECT_EQ(ReadableTextSizeAt(1), 10);
    // Below a 1280-wide window a face keeps 8 window pixels, as the layouts there have room for.
    EXPECT_EQ(ReadableTextSizeAt(0.45), 18);
    SetUIScalePercent(150);
    EXPECT_EQ(EffectiveTextSize(7), 15);
    EXPECT_EQ(EffectiveTextSize(12), 18);
    SetUIScalePercent(100);
    shapes::SetWindowScaleSource(nullptr);
    EXPECT_EQ(ReadableTextSize(), 10);  // no window: the layout scale's, 1
}

TEST_F(UITest, MeasureCacheEmptiesWhenFull) {
    for (int i = 0; measureCacheSize() < 4096 && i < 10000; i++) MeasureText("\xC3\xA9" + std::to_string(i), 12);
    ASSERT_EQ(measureCacheSize(), 4096u);
    MeasureText("\xC3\xA9 new one", 12);
    EXPECT_EQ(measureCacheSize(), 1u);
    // Arena strings are never cached.
    drovik::testgl::frame([] {});
    auto target = drovik::NewImage(64, 64), layer = drovik::NewImage(64, 64);
    BeginCrispUIFrame(target.get(), layer.get());
    size_t n = measureCacheSize();
    FrameText t = FrameString("\xC3\xA9 frame only");
    ASSERT_TRUE(isFrameString(t));
    MeasureText(t, 12);
    EXPECT_EQ(measureCacheSize(), n);
    FinishCrispUIFrameRegions();
}

TEST_F(UITest, HoverIncludesEdgesAndIsSuppressible) {
    scale = 2;
    pointer.x = 220.9, pointer.y = 100;  // truncated to whole layout pixels, then divided
    EXPECT_TRUE(IsHovered(10, 10, 100, 40));   // on the right and bottom edges
    EXPECT_FALSE(IsHovered(10, 10, 100, 39));
    EXPECT_FALSE(SetHoverInteractionsSuppressed(true));
    EXPECT_FALSE(IsHovered(10, 10, 100, 40));
    EXPECT_TRUE(SetHoverInteractionsSuppressed(false));
    SetPointer(nullptr);  // without a pointer nothing is hovered
    EXPECT_FALSE(IsHovered(0, 0, 1e6, 1e6));
}

TEST_F(UITest, FitInBoxShrinksNeverGrows) {
    auto [w, h] = MeasureText("CONTINUE", 18);
    EXPECT_EQ(fitUITextSize("CONTINUE", w + 10, h + 10, 18), 18);
    double s = fitUITextSize("CONTINUE", w / 2 + 4, h + 10, 18);
    EXPECT_NEAR(s, 9, 0.01);
}

TEST_F(UITest, GradientRunsTakeTheirColoursByPosition) {
    auto img = drovik::NewImage(200, 40);
    // One rune: the midpoint colour.
    drawUITextGradientRaw(img.get(), "M", RGBA{0, 0, 0, 255}, 0, 0, 24, RGBA{255, 255, 255, 255});
    auto px = drovik::testgl::pixels(img.get());
    int best = 0;
    for (size_t i = 0; i < px.size(); i += 4) best = std::max<int>(best, px[i]);
    EXPECT_NEAR(best, 127, 3);
}

// A translucent text is a fainter text: its colour is weighed by its alpha,
// so no channel outshines the alpha and a text at alpha 0 leaves nothing.
TEST_F(UITest, TranslucentTextIsFaintNotBright) {
    using drawFn = void (*)(drovik::Image*, RGBA);
    struct Case {
        const char* name;
        drawFn draw;
    };
    const Case cases[] = {
        {"UI text", [](drovik::Image* d, RGBA c) { DrawUITextSized(d, "WWMM", 4, 4, 32, c); }},
        {"gradient UI text", [](drovik::Image* d, RGBA c) { DrawUITextGradientSized(d, "WWMM", 4, 4, c, 32, c); }},
        {"display text", [](drovik::Image* d, RGBA c) { vave2::DrawDisplay(d, "WWMM", c, 4, 4, 32); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint8_t alpha : {uint8_t(0), uint8_t(64), uint8_t(255)}) {
            SCOPED_TRACE(int(alpha));
            auto img = drovik::NewImage(160, 64);
            ASSERT_TRUE(drovik::testgl::frame([&] { c.draw(img.get(), RGBA{255, 200, 40, alpha}); }));
            const auto px = drovik::testgl::pixels(img.get());
            int inked = 0, brighter = 0, strongest = 0;
            for (size_t i = 0; i < px.size(); i += 4) {
                inked += px[i + 3] > 0;
                brighter += std::max({px[i], px[i + 1], px[i + 2]}) > px[i + 3] + 1;
                strongest = std::max<int>(strongest, px[i]);
            }
            EXPECT_EQ(brighter, 0);
            if (alpha == 0) EXPECT_EQ(strongest, 0);
            else EXPECT_GT(inked, 0);
            if (alpha == 64) { EXPECT_LE(strongest, 66); }
        }
    }
}

TEST(UIText, GradientColoursByRunePosition) {
    RGBA a{0, 0, 0, 255}, b{255, 255, 255, 255};
    EXPECT_EQ(gradientRuneColor(a, b, 0, 2, 0.5), a);
    EXPECT_EQ(gradientRuneColor(a, b, 1, 2, 0.5), b);
    EXPECT_EQ(gradientRuneColor(a, b, 0, 1, 0.5), (RGBA{127, 127, 127, 255}));
    EXPECT_EQ(gradientRuneColor(a, b, 0, 1, 0), a);  // heading text: a lone rune takes the first colour
}

TEST_F(UITest, TextButtonsPressUnderTheHeldPointerUnlessHoverIsSuppressed) {
    auto draw = [&](double px, bool held) {
        pointer.x = px, pointer.y = 20, pointer.left = held;
        auto img = drovik::NewImage(160, 60);
        auto [w, h] = DrawTextButtonSized(img.get(), "PLAY", RGBA{0, 200, 255, 255}, 10, 10, 16, 6,
                                          RGBA{255, 255, 255, 255}, RGBA{});
        EXPECT_DOUBLE_EQ(w, MeasureText("PLAY", 16).first + 12);
        return drovik::testgl::pixels(img.get());
    };
    auto idle = draw(-50, false), hover = draw(20, false), pressed = draw(20, true);
    EXPECT_FALSE(testing::samePixels(idle, hover));
    EXPECT_FALSE(testing::samePixels(hover, pressed));
    SetHoverInteractionsSuppressed(true);
    EXPECT_TRUE(testing::samePixels(draw(20, true), idle));
}

// ---- Wrapping ----

std::vector<std::string> linesOf(const wrappedTextLayout& l) { return {l.lines.begin(), l.lines.end()}; }

TEST_F(UITest, WordWrapEdgeCases) {
    std::vector<std::string_view> store;
    struct Case {
        const char* name;
        std::string text;
        double width;
        std::vector<std::string> want;
    } cases[] = {
        {"blank line", "a\n\nb", 500, {"a", "", "b"}},
        {"final newline", "a\n", 500, {"a", ""}},
        {"leading newline", "\nab", 500, {"ab"}},
        {"gaps kept", "one   two", 500, {"one   two"}},
        {"a long word stands alone, whole", "x ABCDEFGHIJKLMNOP y", 60, {"x", "ABCDEFGHIJKLMNOP", "y"}},
        {"narrower than a letter", "AB", 1, {"AB"}},
        {"empty", "", 500, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = measureWrappedTextLayoutInto(store, c.text, c.width, 18);
        EXPECT_EQ(linesOf(l), c.want);
        EXPECT_DOUBLE_EQ(l.totalHeight, double(c.want.size()) * (c.want.empty() ? 0 : TextHeight(18)));
    }
    // Three spaces count as one gap: "one two" fits exactly where "one   two" does.
    double w = MeasureText("one two", 18).first;
    EXPECT_EQ(linesOf(measureWrappedTextLayoutInto(store, "one   two", w, 18)), (std::vector<std::string>{"one   two"}));
    EXPECT_EQ(linesOf(measureWrappedTextLayoutInto(store, "one two", w - 1, 18)),
              (std::vector<std::string>{"one", "two"}));
}

// Every line of several words stays within its width, at each UI scale and in
// a window small enough for the readable floor, also when the same text was
// wrapped in a larger window first; a lone word wider than the width overflows.
TEST_F(UITest, WrappedLinesStayWithinTheirWidth) {
    const std::string text = "SYNERGY: RAILGUN + TESLA_COIL_OVERCHARGED chains arc damage through marked targets";
    double window = 1;
    shapes::SetWindowScaleSource(&window);
    for (double w : {window, 2.0 / 3}) {
        window = w;
        for (int p : {100, 125, 150}) {
            SetUIScalePercent(p);
            for (double size : {8.0, 12.0, 18.0}) {
                SCOPED_TRACE(::testing::Message() << "window " << w << " scale " << p << " size " << size);
                for (std::string_view line : getWrappedTextLayout(text, 150, size).lines) {
                    if (line.find(' ') != std::string_view::npos) {
                        EXPECT_LE(MeasureText(line, size).first, 150) << line;
                    }
                }
            }
        }
    }
    SetUIScalePercent(100);
    shapes::SetWindowScaleSource(nullptr);
}

TEST_F(UITest, WrappedLayoutsShareHalfPixelKeysAndFollowTheScale) {
    std::string text = "Towers fire at the nearest enemy in range unless told otherwise";
    size_t n0 = wrappedLayoutCacheSize();
    getWrappedTextLayout(text, 200.2, 18);
    getWrappedTextLayout(text, 200.1, 18);
    EXPECT_EQ(wrappedLayoutCacheSize(), n0 + 1);
    SetUIScalePercent(125);
    getWrappedTextLayout(text, 200.1, 18);
    EXPECT_EQ(wrappedLayoutCacheSize(), n0 + 2);

    // A frame string is wrapped every time and never cached.
    auto target = drovik::NewImage(64, 64), layer = drovik::NewImage(64, 64);
    BeginCrispUIFrame(target.get(), layer.get());
    FrameText t = FrameString("Score 120 of 400 this wave");
    auto a = getWrappedTextLayout(t, 100, 18);
    auto b = getWrappedTextLayout(t, 100, 18);
    EXPECT_EQ(linesOf(a), linesOf(b));
    EXPECT_NE(a.lines.data(), b.lines.data());
    // A miss inside a frame goes to the frame pool, not the cache.
    getWrappedTextLayout("fresh text in a frame", 100, 18);
    EXPECT_EQ(wrappedLayoutCacheSize(), n0 + 2);
    FinishCrispUIFrameRegions();
}

TEST_F(UITest, FittingAndTruncation) {
    EXPECT_EQ(TruncateUIText("FITS", 500, 18).View(), "FITS");
    EXPECT_EQ(TruncateUIText("ANYTHING", 1, 18).View(), "..");
    auto t = TruncateUIText("ABCDEFGHIJ", MeasureText("ABCD..", 18).first, 18);
    EXPECT_EQ(t.View(), "ABCD..");
    // Multi-byte runes are never split.
    auto u = TruncateUIText("\xC3\x89\xC3\x89\xC3\x89\xC3\x89", MeasureText("\xC3\x89..", 18).first + 0.5, 18);
    EXPECT_EQ(u.View(), "\xC3\x89..");

    double w105 = MeasureText("A LONG LABEL", 10.5).first;
    EXPECT_EQ(FitUIFontSize("A LONG LABEL", w105 - 1, 20, 10), 10);
    EXPECT_EQ(FitUIFontSize("A LONG LABEL", w105, 20, 10), 10.5);
    EXPECT_EQ(FitUIFontSize("A LONG LABEL", 10, 8, 10), 10);
    EXPECT_EQ(FitWrappedUIFontSize("A LONG LABEL", 10, 10, 8, 10), 8);
}

// The last shown line of a cut paragraph is marked only when it is a lone
// word wider than the box; a line that fits is drawn as it is.
TEST_F(UITest, MaxLinesCutsOnlyAnOverlongLastLine) {
    const double w = MeasureText("alpha beta", 18).first;
    const RGBA white{255, 255, 255, 255};
    auto wrapped = [&](std::string_view text) {
        auto img = drovik::NewImage(400, 100);
        EXPECT_DOUBLE_EQ(DrawUITextWrappedMaxLines(img.get(), text, white, 1, 0, 0, w, 18), TextHeight(18));
        return img;
    };
    auto plain = [&](std::string_view text) {
        auto img = drovik::NewImage(400, 100);
        DrawUITextWrapped(img.get(), text, white, 0, 0, 1000, 18);
        return img;
    };
    EXPECT_TRUE(testing::samePixels(wrapped("alpha beta gamma delta").get(), plain("alpha beta").get()))
        << "a line that fits keeps its words, unmarked";
    const FrameText cut = TruncateUIText("alphabetagammadelta", w, 18);
    ASSERT_TRUE(cut.View().ends_with(".."));
    EXPECT_TRUE(testing::samePixels(wrapped("alphabetagammadelta epsilon").get(), plain(cut.View()).get()));
    EXPECT_EQ(DrawUITextWrappedMaxLines(nullptr, "x", white, 0, 0, 0, w, 18), 0);
}

}  // namespace
}  // namespace hw::ui
