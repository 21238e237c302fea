/*
 * Checks the cursors without a GPU. The raster is tested from the bottom up: blending, single
 * shapes, then the finished images pinned by hash. The stroke lists are tested separately with a
 * pen that records calls instead of painting. Because a hash covers every byte, a change to the
 * strokes, the pulse used, the filter or the rounding shows up there even when the looser pixel
 * checks still pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "internal/ui/cursor_draw.hpp"
#include "internal/ui/cursor_native.hpp"
#include "internal/ui/text.hpp"

namespace hw::input {
namespace {

// 64-bit FNV-1a: xor the byte in, then multiply, letting the unsigned product wrap. The result
// depends on the order of the bytes as well as their values.
uint64_t fnv1a(const std::vector<uint8_t>& b) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t c : b) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The image must be present, so check OK first; the row length of 64 is built in.
RGBA pixel(const NativeCursor& c, int x, int y) {
    const uint8_t* p = &c.Image->Pixels[(size_t(y) * 64 + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(CursorNative, Blending) {
    struct Case {
        const char* name;
        RGBA dst, src, want;
    };
    // The second case checks that the colour of an invisible source does not leak into an empty
    // pixel. In the third, A = (200 * 0 + 127) / 255 + 255 = 255, so nothing of the destination is
    // left.
    const Case cases[] = {
        {"over transparent", {0, 0, 0, 0}, {0, 255, 255, 180}, {0, 255, 255, 180}},
        {"alpha 0 leaves transparent", {0, 0, 0, 0}, {255, 10, 10, 0}, {0, 0, 0, 0}},
        {"opaque source replaces", {9, 9, 9, 200}, {1, 2, 3, 255}, {1, 2, 3, 255}},
        // A = (255 * 127 + 127) / 255 + 128 = 255; R = (255 * 128 + 127 + 127) / 255 = 128.
        {"half over opaque", {0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blendNRGBA(c.dst, c.src), c.want);
    }
}

TEST(CursorNative, RasterPrimitives) {
    // A line of no length paints the disc of its half-width.
    cursorRaster line, disc;
    // Width 3 has a half-width of 1.5, the same as the disc's radius; both become 6 on the raster.
    line.line({255, 0, 0, 255}, 10, 10, 10, 10, 3);
    disc.disc({255, 0, 0, 255}, 10, 10, 1.5);
    EXPECT_EQ(line.Pixels(), disc.Pixels());
    // Radius 6 on the raster: the pixel centres within 6 of (40, 40).
    EXPECT_EQ(disc.At(40, 40).A, 255);
    EXPECT_EQ(disc.At(44, 43).A, 255);  // centre (44.5, 43.5): 5.7 from it
    EXPECT_EQ(disc.At(45, 43).A, 0);    // 6.5
    // The centre (45.5, 40.5) is 5.5 from (40, 40); the next pixel, at 6.5, is beyond the radius.
    EXPECT_EQ(disc.At(45, 40).A, 255);
    EXPECT_EQ(disc.At(46, 40).A, 0);
    // In turn: a segment without length, a point beside the middle, and a point past the end,
    // where the distance is to the end point (10, 0).
    EXPECT_EQ(pointSegmentDistance(3, 4, 0, 0, 0, 0), 5);
    EXPECT_EQ(pointSegmentDistance(5, 2, 0, 0, 10, 0), 2);
    EXPECT_EQ(pointSegmentDistance(13, 4, 0, 0, 10, 0), 5);

    // Both windings fill the same pixels, edges included.
    cursorRaster cw, ccw;
    cw.triangle({0, 255, 0, 255}, 1, 1, 9, 1, 1, 9);
    ccw.triangle({0, 255, 0, 255}, 1, 1, 1, 9, 9, 1);
    EXPECT_EQ(cw.Pixels(), ccw.Pixels());
    // On the raster the corners are (4, 4), (36, 4) and (4, 36), so the long edge is x + y = 40.
    // The centre (4.5, 4.5) is inside; (30.5, 30.5) adds up to 61 and is outside.
    EXPECT_EQ(cw.At(4, 4).A, 255);
    EXPECT_EQ(cw.At(30, 30).A, 0);

    // Shapes beyond the raster are clipped, not wrapped.
    cursorRaster edge;
    // The centre lands at (-8, 248) with radius 16, so only part of the disc is on the raster. The
    // corner pixel's centre (0.5, 255.5) is about 11.3 away and gets painted.
    edge.disc({255, 255, 255, 255}, -2, 62, 4);
    EXPECT_EQ(edge.At(0, 255).A, 255);
    EXPECT_EQ(edge.At(255, 0).A, 0);
}

TEST(CursorNative, Images) {
    // Setting selectable does not make an invalid style acceptable.
    for (int style : {0, 6, -1}) {
        EXPECT_FALSE(PlatformCursorImage(style, true).OK) << style;
        EXPECT_FALSE(PlatformCursorImage(style, false).OK) << style;
    }
    NativeCursor sel = PlatformCursorImage(3, true);
    ASSERT_TRUE(sel.OK);
    // The same pointer for styles 3 and 1 shows that the style does not affect the selectable
    // image and that it is not rendered again per call.
    EXPECT_EQ(sel.Image, PlatformCursorImage(1, true).Image);
    EXPECT_EQ(sel.HotX, 32);
    EXPECT_EQ(sel.HotY, 32);

    struct Case {
        int style;
        int hotX, hotY;
        uint64_t hash;  // the 64 by 64 bytes, pinned
    };
    const Case cases[] = {
        {1, 32, 32, 7780966442966492845u},  {2, 24, 16, 11009040073635841725u},
        {3, 32, 32, 3893907276094722053u},  {4, 24, 16, 17113456071253572721u},
        {5, 32, 32, 17082707817598080269u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        NativeCursor n = PlatformCursorImage(c.style, false);
        ASSERT_TRUE(n.OK);
        ASSERT_EQ(n.Image->Width, 64);
        ASSERT_EQ(n.Image->Height, 64);
        EXPECT_EQ(n.HotX, c.hotX);
        EXPECT_EQ(n.HotY, c.hotY);
        // The white disc sits on the hot spot; the corners stay clear.
        RGBA hot = pixel(n, n.HotX, n.HotY);
        // The hot spot falls on the corner between four pixels and the discs are only 1.5 to 2.5
        // in radius, so filtering mixes in some of the surroundings. The limits therefore ask for
        // bright and mostly opaque, not pure white.
        EXPECT_GT(hot.A, 200);
        EXPECT_GT(std::min({hot.R, hot.G, hot.B}), 150);
        EXPECT_EQ(pixel(n, 0, 0).A, 0);
        EXPECT_EQ(pixel(n, 63, 63).A, 0);
        EXPECT_EQ(fnv1a(n.Image->Pixels), c.hash);
    }
    EXPECT_EQ(fnv1a(sel.Image->Pixels), 14106073282613459917u);
}

// Records the strokes of a cursor.
struct recordingPen final : cursorPen {
    std::vector<std::string> strokes;
    // Keeps the kind, the alpha and up to two sizes. Positions and colours are dropped, so these
    // tests pin the order, opacity and size of strokes but not where they go. std::to_string
    // writes six decimals, hence the long numbers in the expected strings.
    void add(const char* kind, RGBA c, double a, double b) {
        strokes.push_back(std::string(kind) + " " + std::to_string(c.A) + " " + std::to_string(a) + " " +
                          std::to_string(b));
    }
    void line(RGBA c, double, double, double, double, double w) override { add("line", c, w, 0); }
    void ring(RGBA c, double, double, double r, double w) override { add("ring", c, r, w); }
    void disc(RGBA c, double, double, double r) override { add("disc", c, r, 0); }
    void triangle(RGBA c, double, double, double, double, double, double) override { add("tri", c, 0, 0); }
};

TEST(CursorDraw, StrokesPerStyle) {
    for (int style : {0, 6, -3}) {
        recordingPen pen;
        drawCursorStyle(pen, style, 100, 100, 0.5);
        EXPECT_TRUE(pen.strokes.empty()) << style;
    }
    recordingPen reticle;
    drawCursorStyle(reticle, 1, 0, 0, 1);
    // Two rings, four ticks and the centre disc. At pulse 1 the first ring has alpha 150 + 60 =
    // 210.
    ASSERT_EQ(reticle.strokes.size(), 7u);
    EXPECT_EQ(reticle.strokes[0], "ring 210 12.000000 1.500000");
    EXPECT_EQ(reticle.strokes[6], "disc 255 1.500000 0.000000");

    recordingPen arrow;
    drawCursorStyle(arrow, 2, 0, 0, 0);
    // In drawing order: the soft disc, the head and tail triangles, the dark outline, the cyan
    // outline and the white tip. Index 1 is thus the first head triangle and index 4 the first
    // tail triangle.
    ASSERT_EQ(arrow.strokes.size(), 1u + 3 + 5 + 8 + 8 + 1);
    EXPECT_EQ(arrow.strokes[0], "disc 30 14.000000 0.000000");
    EXPECT_EQ(arrow.strokes[1], "tri 180 0.000000 0.000000");
    EXPECT_EQ(arrow.strokes[4], "tri 160 0.000000 0.000000");

    // A pulse beyond 1 cannot wrap an alpha around.
    recordingPen needle;
    drawCursorStyle(needle, 4, 0, 0, 3);
    // Indices 0 and 1 are the dark arms, so this is the first cyan one: 200 + 55 * 3 = 365, held
    // at 255.
    EXPECT_EQ(needle.strokes[2], "line 255 2.000000 0.000000");
}

TEST(CursorDraw, SelectableState) {
    struct Case {
        double pulse, alpha, half;
    };
    // Values outside 0 to 1 stop at the nearer end and NaN counts as 0. Halfway gives 205 + 25 =
    // 230 and 17 - 1 = 16.
    const Case cases[] = {{1.4, 255, 15}, {-0.2, 205, 17}, {0.5, 230, 16}, {NAN, 205, 17}};
    for (const auto& c : cases) {
        selectableCursorVisual v = selectableCursorVisualState(c.pulse);
        EXPECT_EQ(v.alpha, c.alpha) << c.pulse;
        EXPECT_EQ(v.halfSize, c.half) << c.pulse;
    }
    recordingPen hint, full;
    drawSelectableCursorState(hint, 0, 0, 0, false);
    drawSelectableCursorState(full, 0, 0, 0, true);
    // Four corners with two arms each, drawn once as shadow and once in amber, make 16. The centre
    // marker adds two rings and a disc. Index 8 is therefore the first amber stroke, at alpha 205
    // for pulse 0.
    EXPECT_EQ(hint.strokes.size(), 16u);
    EXPECT_EQ(full.strokes.size(), 19u);
    EXPECT_EQ(hint.strokes[0], "line 230 4.000000 0.000000");
    EXPECT_EQ(hint.strokes[8], "line 205 2.000000 0.000000");
}

TEST(CursorDraw, Pulse) {
    EXPECT_DOUBLE_EQ(CursorPulse(0), 0.5);
    // At rate 4 the phase is 4 * pi / 8 = pi / 2, where a sine peaks.
    EXPECT_DOUBLE_EQ(CursorPulse(M_PI / 8), 1);
    // This setting outlives the test, so it is switched back below. The check in between is an
    // EXPECT, which carries on after a failure, so the reset still runs.
    ui::SetReducedMotion(true);
    EXPECT_DOUBLE_EQ(CursorPulse(M_PI / 8), 0.72);
    ui::SetReducedMotion(false);
    EXPECT_TRUE(IsSystemCursor(0));
    EXPECT_FALSE(IsSystemCursor(1));
}

}  // namespace
}  // namespace hw::input
