/*
 * Draws shapes, line and circle batches, and cached sprites into small offscreen images, then
 * judges the pixels read back. A test either measures the box of covered pixels against numbers
 * worked out by hand, or draws the same scene a second, plainer way and compares the two images.
 * Tests that compare images also check that something was drawn, so two blank pictures cannot
 * pass. The process-wide shape cache is shared state: the ShapesTest cases run first and one of
 * them needs it absent, while the SpriteTest fixture builds it once and leaves it for later tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/testing/frame_allocations.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/enemy_liquid.hpp"
#include "internal/draw/internal.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"

namespace hw::shapes {
namespace {

constexpr RGBA kWhite{255, 255, 255, 255};

// Bounds with inclusive edges, so columns 20 to 29 give a width of 10. They start inverted, the
// minimum huge and the maximum -1, so the first covered pixel sets all four; x1 stays -1 when no
// pixel was found. Check empty() before trusting w() or h(), which come out negative on an empty
// box.
struct box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
};

class ShapesTest : public hw::rendertesting::ScaledGLTest {
public:

    // Pixels whose alpha is above the threshold.
    static box covered(drovik::Image* img, int threshold = 0) {
        // The bytes are four to a pixel, row after row, and offset 3 is the alpha. A threshold of
        // 0 also counts the faintest fringe or glow, while 100 or 128 keeps only the solid part of
        // a shape.
        auto px = drovik::testgl::pixels(img);
        auto [w, h] = img->Size();
        box b;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                if (px[(static_cast<size_t>(y) * w + x) * 4 + 3] > threshold) {
                    b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
                }
            }
        }
        return b;
    }
};

TEST_F(ShapesTest, RectanglesFollowTheLayoutScale) {
    scale = 2;
    auto a = drovik::NewImage(64, 64);
    DrawRect(a.get(), kWhite, 10, 10, 5, 5);
    box ba = covered(a.get());
    EXPECT_EQ(ba.x0, 20);
    // At scale 2 the position 10 becomes 20 and the size 5 becomes 10 pixels, so the last covered
    // column is 20 + 10 - 1 = 29.
    EXPECT_EQ(ba.x1, 29);
    EXPECT_EQ(ba.y1, 29);

    auto b = drovik::NewImage(64, 64);
    DrawRectPhysical(b.get(), kWhite, 10, 10, 5, 5);
    box bb = covered(b.get());
    // The physical variant ignores the scale of 2 that is still set: 5 pixels from 10 end at 14.
    EXPECT_EQ(bb.x0, 10);
    EXPECT_EQ(bb.x1, 14);
}

TEST_F(ShapesTest, OutOfRangeCountsAndZeroLengthsDrawNothing) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; kWhite is a
        // namespace constant and needs no capture.
        void (*draw)(drovik::Image*);
        bool drawn;
    };
    // Cases sit on both sides of each limit: 64 sides draw and 65 do not, shape 33 draws and 34
    // does not. A 17-point star is refused only when filled; its outline still draws.
    const Case cases[] = {
        {"polygon 2 sides", [](drovik::Image* d) { DrawFilledPolygon(d, kWhite, 32, 32, 20, 2, 0); }, false},
        {"polygon 65 sides", [](drovik::Image* d) { DrawFilledPolygon(d, kWhite, 32, 32, 20, 65, 0); }, false},
        {"polygon 64 sides", [](drovik::Image* d) { DrawFilledPolygon(d, kWhite, 32, 32, 20, 64, 0); }, true},
        {"star 17 points", [](drovik::Image* d) { DrawStar(d, kWhite, 32, 32, 20, 8, 17, 0); }, false},
        {"star outline 17 points", [](drovik::Image* d) { DrawStarOutline(d, kWhite, 32, 32, 20, 8, 17, 0, 2); }, true},
        {"line to itself", [](drovik::Image* d) { DrawLine(d, kWhite, 5, 5, 5, 5, 4); }, false},
        {"gradient line to itself", [](drovik::Image* d) { DrawGradientLine(d, kWhite, kWhite, 5, 5, 5, 5, 4); }, false},
        {"shape 34", [](drovik::Image* d) { DrawShape(d, 34, kWhite, true, 32, 32, 20, 0, 2); }, false},
        {"shape -1", [](drovik::Image* d) { DrawShape(d, -1, kWhite, true, 32, 32, 20, 0, 2); }, false},
        {"shape 33", [](drovik::Image* d) { DrawShape(d, 33, kWhite, true, 32, 32, 20, 0, 2); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = drovik::NewImage(64, 64);
        c.draw(img.get());
        EXPECT_EQ(!covered(img.get()).empty(), c.drawn);
    }
}

TEST_F(ShapesTest, ThinLinesKeepOnePixelCoreAndFringe) {
    auto img = drovik::NewImage(32, 32);
    // y = 16.5 is the middle of pixel row 16, so the core falls on one row and the fringe spreads
    // evenly to rows 15 and 17. Column 16, sampled below, lies well inside the line's 4 to 28.
    DrawLine(img.get(), kWhite, 4, 16.5, 28, 16.5, 0.2);
    auto px = drovik::testgl::pixels(img.get());
    auto alpha = [&](int y) { return px[(static_cast<size_t>(y) * 32 + 16) * 4 + 3]; };
    EXPECT_GT(alpha(16), 200);                  // the one-pixel core
    EXPECT_GT(alpha(15) + alpha(17), 0);        // a fading fringe on each side
    EXPECT_EQ(alpha(13) + alpha(19), 0);

    LineBatch lb = NewLineBatch(4);
    ASSERT_TRUE(lb.Add(kWhite, 4, 16.5, 28, 16.5, 0.2));
    // The first two vertices of a queued line lie across it from each other, so for a horizontal
    // line their distance in y is the thickness as stored.
    EXPECT_NEAR(std::abs(lb.vertex(0).DstY - lb.vertex(1).DstY), 0.2, 1e-6);  // no minimum in batches
}

// Two images drawn alike on Mesa may differ by one step where they sit on
// different atlas places; gathered lines must draw no further from single ones.
void expectSamePicture(drovik::Image* a, drovik::Image* b) {
    const auto pa = drovik::testgl::pixels(a), pb = drovik::testgl::pixels(b);
    ASSERT_EQ(pa.size(), pb.size());
    int worst = 0, covered = 0;
    for (size_t i = 0; i < pa.size(); i++) {
        worst = std::max(worst, std::abs(int(pa[i]) - int(pb[i])));
        // Counts the pixels of the first image with any alpha. The limit of 100 below keeps two
        // empty or nearly empty images from passing as equal.
        covered += i % 4 == 3 && pa[i] > 0;
    }
    EXPECT_LE(worst, 1);
    EXPECT_GT(covered, 100);
}

TEST_F(ShapesTest, LineRunsDrawWhatSeparateLinesDraw) {
    // Past one gathered draw, with a line of no length and overlapping translucent lines.
    auto line = [](int i, auto&& draw) {
        // The channel sums pass the byte range on purpose and wrap modulo 256: at i = 7 red is 280
        // - 256 = 24. Alpha runs from 60 to 209, so every line is translucent and a change in
        // drawing order would show where lines cross.
        const RGBA c{std::uint8_t(40 * i), std::uint8_t(255 - 3 * i), 90, std::uint8_t(60 + i)};
        const double a = 0.09 * i;
        if (i == 30) return draw(c, 20.0, 20.0, 20.0, 20.0, 3.0);
        // Each line runs from a circle of radius 6 to one of radius 28 at three times the angle,
        // so the lines cross at many slants, with widths from 0.5 to 7.95.
        draw(c, 32 + 6 * std::cos(a), 32 + 6 * std::sin(a), 32 + 28 * std::cos(3 * a), 32 + 28 * std::sin(3 * a),
             0.5 + 0.05 * i);
    };
    auto gathered = drovik::NewImage(64, 64), single = drovik::NewImage(64, 64);
    {
        // The run lives only in this block, so whatever it still gathers has to be drawn when it
        // is destroyed, before the image is read back below.
        LineRun run(gathered.get());
        for (int i = 0; i < 150; i++) line(i, [&](RGBA c, double x1, double y1, double x2, double y2, double w) {
            run.Add(c, x1, y1, x2, y2, w);
        });
    }
    for (int i = 0; i < 150; i++) line(i, [&](RGBA c, double x1, double y1, double x2, double y2, double w) {
        DrawLine(single.get(), c, x1, y1, x2, y2, w);
    });
    expectSamePicture(gathered.get(), single.get());

    // Unturned circles take their corners from a table of their own.
    const RGBA c{200, 120, 255, 140};
    // Sixty-four sides without a turn is the table's case, tried with both signs of zero. The
    // others differ from it in the turn or the side count, so they must work their corners out.
    const struct {
        int sides;
        double turn;
    } polygons[] = {{100, 0.3}, {64, 0.0}, {64, -0.0}, {64, 0.3}, {63, 0.0}};
    for (const auto& p : polygons) {
        SCOPED_TRACE(p.sides);
        auto outline = drovik::NewImage(64, 64), sides = drovik::NewImage(64, 64);
        DrawPolygonOutline(outline.get(), c, 30, 33, 25, p.sides, p.turn, 2);
        for (int i = 0; i < p.sides; i++) {
            // Side i joins corner i to corner i + 1 around the centre (30, 33). With 64 sides and
            // no turn, side 16 starts at a quarter turn, at (30, 58). The last side ends one full
            // turn on, which closes the outline.
            const double a = 2 * 3.14159265358979323846 * i / p.sides + p.turn,
                         b = 2 * 3.14159265358979323846 * (i + 1) / p.sides + p.turn;
            DrawLine(sides.get(), c, 30 + std::cos(a) * 25, 33 + std::sin(a) * 25, 30 + std::cos(b) * 25,
                     33 + std::sin(b) * 25, 2);
        }
        expectSamePicture(outline.get(), sides.get());
    }
}

// The observer is a plain function without a context argument, so this pointer tells it where to
// record. It must point at a live vector whenever a shape is drawn with the observer set.
std::vector<DrawnShape>* observedShapes = nullptr;
void recordShape(drovik::Image*, const DrawnShape& d) { observedShapes->push_back(d); }

TEST_F(ShapesTest, ShapeLayersDrawWhatTheirShapesDrawOneByOne) {
    // Polygons and the star share their corners between layers; the rest
    // are drawn shape by shape. A turn and a layer's own size and width
    // each move the corners, at either scale.
    const ShapeType kinds[] = {shapetype::Triangle, shapetype::Square,  shapetype::Pentagon, shapetype::Hexagon,
                               shapetype::Heptagon, shapetype::Star,    shapetype::Diamond,  shapetype::Octagon,
                               shapetype::Circle,   shapetype::Airfoil, shapetype::Hive};
    // Each layer gives a colour, whether it is filled, a radius and a line width. The first three
    // share radius 20, and the last has its own radius and a low alpha.
    const ShapeLayer layers[] = {{{4, 7, 12, 255}, false, 20, 6},
                                 {{30, 60, 90, 255}, true, 20, 0},
                                 {{200, 210, 120, 255}, false, 20, 1.5},
                                 {{200, 210, 120, 100}, false, 10.4, 1}};
    for (double s : {1.0, 1.5}) {
        scale = s;
        for (const ShapeType k : kinds) {
            SCOPED_TRACE(::testing::Message() << "shape " << k << " at " << s);
            std::vector<DrawnShape> together, apart;
            auto a = drovik::NewImage(96, 96), b = drovik::NewImage(96, 96);
            SetDrawObserver(recordShape);
            observedShapes = &together;
            DrawShapeLayers(a.get(), k, 31.3, 30.6, 0.7, layers);
            observedShapes = &apart;
            for (const auto& l : layers) DrawShape(b.get(), k, l.c, l.filled, 31.3, 30.6, l.r, 0.7, l.width);
            // The observer goes before the two vectors leave scope; a later draw would otherwise
            // append to a destroyed vector.
            SetDrawObserver(nullptr);
            ASSERT_EQ(together.size(), apart.size());
            for (size_t i = 0; i < together.size(); i++) {
                const DrawnShape &x = together[i], &y = apart[i];
                // The reported shapes must agree exactly, field by field and in order, while the
                // pixels compared afterwards may differ by one step.
                EXPECT_TRUE(x.Kind == y.Kind && x.X == y.X && x.Y == y.Y && x.W == y.W && x.H == y.H &&
                            x.Width == y.Width && x.Colour == y.Colour && x.Whole == y.Whole)
                    << "drawn shape " << i;
            }
            expectSamePicture(a.get(), b.get());
        }
    }
}

TEST_F(ShapesTest, BatchedCirclesDrawWhatPolygonsDraw) {
    // Translucent and overlapping, more than one small draw's worth, drawn
    // twice: once onto a fresh image and once after that draw.
    auto batched = drovik::NewImage(64, 64), single = drovik::NewImage(64, 64);
    CircleBatch cb = NewCircleBatch(40);
    auto circle = [](int i, auto&& draw) {
        const RGBA c{std::uint8_t(6 * i), std::uint8_t(250 - 5 * i), 120, std::uint8_t(40 + 3 * i)};
        draw(c, 6 + 1.3 * i, 10 + 0.9 * i + 4 * std::sin(0.7 * i), 1.5 + 0.2 * i);
    };
    for (int i = 0; i < 40; i++) circle(i, [&](RGBA c, double x, double y, double r) { ASSERT_TRUE(cb.Add(c, x, y, r)); });
    // The batch is not reset between passes, so the second Draw must paint the same 40 circles
    // again. Because they are translucent, a missing or doubled pass would change the colours.
    for (int pass = 0; pass < 2; pass++) {
        cb.Draw(batched.get());
        for (int i = 0; i < 40; i++) circle(i, [&](RGBA c, double x, double y, double r) {
            // The reference for a batched circle is an unturned polygon of 16 sides, so the batch
            // has to use that same corner count.
            DrawFilledPolygon(single.get(), c, x, y, r, 16, 0);
        });
    }
    expectSamePicture(batched.get(), single.get());
}

TEST(ShapeChannels, LookedUpChannelsEqualTheDivision) {
    // Reading a volatile keeps the compiler from folding the division or turning it into a
    // multiplication by the reciprocal, which could round differently. The comparison is exact,
    // for all 256 values.
    volatile float d = 255.f;  // divided at run time, as vertices used to be
    for (int v = 0; v < 256; v++) EXPECT_EQ(unitChannel(std::uint8_t(v)), static_cast<float>(v) / d) << v;
}

TEST(ShapeChannels, WholeColoursConvertAsTheirChannelsDo) {
    // Every value in every lane, so a swapped or shifted lane shows.
    for (int v = 0; v < 256; v++) {
        // The four channels are given different formulas so that they seldom agree: v = 10 gives
        // 10, 245, 5 and 70. Comparing bytes also ties the lanes to the order R, G, B, A in
        // memory.
        const RGBA c{std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v / 2), std::uint8_t((v * 7) % 256)};
        float got[4];
        _mm_storeu_ps(got, unitColour(c));
        const float want[4] = {unitChannel(c.R), unitChannel(c.G), unitChannel(c.B), unitChannel(c.A)};
        EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << v;
    }
}

TEST_F(ShapesTest, LineBatchCapacity) {
    // A circle outline takes 32 lines, so 33 places allow exactly one line and one outline. With
    // two lines queued only 31 are free, and the outline must be refused whole, leaving the count
    // at 2.
    LineBatch lb = NewLineBatch(33);
    EXPECT_TRUE(lb.Add(kWhite, 3, 3, 3, 3, 1));  // zero length: accepted, nothing queued
    EXPECT_EQ(lb.count, 0);
    ASSERT_TRUE(lb.Add(kWhite, 0, 0, 10, 0, 1));
    ASSERT_TRUE(lb.Add(kWhite, 0, 0, 10, 0, 1));
    EXPECT_FALSE(lb.AddCircleOutline(kWhite, 20, 20, 10, 1));  // 31 free
    EXPECT_EQ(lb.count, 2);
    lb.Reset();
    ASSERT_TRUE(lb.Add(kWhite, 0, 0, 10, 0, 1));
    EXPECT_TRUE(lb.AddCircleOutline(kWhite, 20, 20, 10, 1));  // 32 free
    EXPECT_EQ(lb.count, 33);
    EXPECT_FALSE(lb.Add(kWhite, 0, 0, 10, 0, 1));
    EXPECT_FALSE(lb.AddHorizontal(kWhite, 0, 10, 5, 2));

    CircleBatch cb = NewCircleBatch(1);
    auto img = drovik::NewImage(32, 32);
    // Drawing a batch with nothing queued must leave the image untouched.
    cb.Draw(img.get());
    EXPECT_TRUE(covered(img.get()).empty());
    EXPECT_TRUE(cb.Add(kWhite, 16, 16, 8));
    EXPECT_FALSE(cb.Add(kWhite, 16, 16, 8));
    cb.Draw(img.get());
    box b = covered(img.get());
    // Radius 8 covers about 16 pixels. The refused second circle must not have disturbed the
    // first.
    EXPECT_NEAR(b.w(), 16, 1);
}

TEST_F(ShapesTest, HorizontalBarsMatchSingleOnesAndGoInWhole) {
    // This local hides the fixture's scale and is handed over by address, so it has to stay alive
    // until the source is cleared below. A scale of 1.37 puts the edges on fractions, where a
    // different order of rounding would show.
    const double scale = 1.37;
    SetLayoutScaleSource(&scale);
    // A bar holds its colour, right end, y and thickness; the left end is shared by the whole
    // call. Two bars have the same y and thickness with a different one between them, so values
    // carried over from one bar to the next would be noticed.
    const LineBatch::bar bars[] = {{RGBA{40, 0, 0, 200}, 61.3, 17.9, 4}, {RGBA{100, 150, 255, 255}, 12.1, 12.9, 3},
                                   {RGBA{0, 255, 100, 255}, 33.7, 17.9, 4}};
    const double left = 3.3;
    LineBatch one = NewLineBatch(4), many = NewLineBatch(4);
    for (const auto& b : bars) ASSERT_TRUE(one.AddHorizontal(b.c, left, b.x2, b.y, b.thickness));
    ASSERT_TRUE(many.AddHorizontals(left, bars));
    SetLayoutScaleSource(nullptr);
    ASSERT_EQ(many.count, 3);
    // Three bars of four vertices each, compared byte for byte, so even the last bit of a
    // coordinate must match the single calls.
    for (size_t v = 0; v < 12; v++) {
        const drovik::Vertex a = one.vertex(v), b = many.vertex(v);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << v;
    }
    // One free line: neither bar goes in.
    EXPECT_FALSE(many.AddHorizontals(left, std::span(bars).first(2)));
    EXPECT_EQ(many.count, 3);
    EXPECT_TRUE(many.AddHorizontals(left, std::span(bars).first(1)));
    EXPECT_EQ(many.count, 4);
    // An empty list needs no room, so it succeeds even though all four places are now taken.
    EXPECT_TRUE(many.AddHorizontals(left, {}));
}

TEST_F(ShapesTest, RotationConventions) {
    // Square's corners sit at 45 degrees, Diamond's on the axes.
    auto sq = drovik::NewImage(64, 64);
    DrawShape(sq.get(), shapetype::Square, kWhite, true, 32, 32, 20, 0, 0);
    EXPECT_NEAR(covered(sq.get()).w(), 28, 1);  // 2·20·cos 45°
    auto di = drovik::NewImage(64, 64);
    DrawShape(di.get(), shapetype::Diamond, kWhite, true, 32, 32, 20, 0, 0);
    EXPECT_NEAR(covered(di.get()).w(), 40, 1);

    // Pentagon points up, Triangle along +x, Circle ignores rotation.
    auto pe = drovik::NewImage(64, 64);
    DrawShape(pe.get(), shapetype::Pentagon, kWhite, true, 32, 32, 20, 0, 0);
    // The corner pointing up lies one radius above the centre, at 32 - 20 = 12.
    EXPECT_EQ(covered(pe.get()).y0, 12);
    auto tr = drovik::NewImage(64, 64);
    DrawShape(tr.get(), shapetype::Triangle, kWhite, true, 32, 32, 20, 0, 0);
    // The tip reaches x = 32 + 20 = 52, so the last covered column is 51.
    EXPECT_NEAR(covered(tr.get()).x1, 51, 1);
    auto c0 = drovik::NewImage(64, 64), c1 = drovik::NewImage(64, 64);
    DrawShape(c0.get(), shapetype::Circle, kWhite, true, 32, 32, 20, 0, 0);
    DrawShape(c1.get(), shapetype::Circle, kWhite, true, 32, 32, 20, 1.3, 0);
    EXPECT_EQ(drovik::testgl::pixels(c0.get()), drovik::testgl::pixels(c1.get()));
}

TEST_F(ShapesTest, DimmedInnerParts) {
    for (ShapeType t : {shapetype::Hangar, shapetype::Crosshair}) {
        SCOPED_TRACE(t);
        auto img = drovik::NewImage(64, 64);
        DrawShape(img.get(), t, RGBA{200, 100, 50, 255}, true, 32, 32, 20, 0, 0);
        // The centre pixel falls on the dimmed inner part, at about a third of each colour channel
        // with the fraction dropped: 200, 100 and 50 become 66, 33 and 16. Alpha is not dimmed.
        EXPECT_EQ(img->At(32, 32), (std::array<std::uint8_t, 4>{66, 33, 16, 255}));
    }
}

TEST_F(ShapesTest, IconsIgnoreFillAndDefaultTheirStroke) {
    // The loop relies on the icons having consecutive numbers from the first to the last named
    // here.
    for (ShapeType t = shapetype::IconFortissimo; t <= shapetype::IconReprise; t++) {
        SCOPED_TRACE(t);
        auto a = drovik::NewImage(64, 64), b = drovik::NewImage(64, 64), c = drovik::NewImage(64, 64);
        double def = (t == shapetype::IconSforzando || t == shapetype::IconDissonance) ? 1.5 : 2;
        // The first image asks for a fill, a turn of 0.7 and width 0; the second for no fill, no
        // turn and the default width written out. Their match shows that an icon ignores both fill
        // and rotation and takes width 0 as its default. The third, at width 5, must differ, which
        // proves the comparison can see a wrong stroke.
        DrawShape(a.get(), t, kWhite, true, 32, 32, 24, 0.7, 0);
        DrawShape(b.get(), t, kWhite, false, 32, 32, 24, 0, def);
        DrawShape(c.get(), t, kWhite, false, 32, 32, 24, 0, 5);
        // The same strokes, up to a few edge bytes that depend on where the atlas put the images.
        auto differing = [](const std::vector<std::uint8_t>& x, const std::vector<std::uint8_t>& y) {
            int n = 0;
            for (size_t i = 0; i < x.size(); i++) n += std::abs(int(x[i]) - int(y[i])) > 8;
            return n;
        };
        auto pa = drovik::testgl::pixels(a.get());
        EXPECT_FALSE(covered(a.get()).empty());
        EXPECT_LE(differing(pa, drovik::testgl::pixels(b.get())), 8);
        EXPECT_GT(differing(pa, drovik::testgl::pixels(c.get())), 40);
    }
}

TEST_F(ShapesTest, GlowLayersGrowTheShape) {
    auto f = drovik::NewImage(64, 64);
    DrawGlowShape(f.get(), shapetype::Circle, kWhite, true, 32, 32, 10, 0, kWhite);
    // With threshold 0 the faint outer layer counts: 2·(10 + 6) = 32. Threshold 100 leaves the
    // shape itself, 2·10 = 20.
    EXPECT_NEAR(covered(f.get()).w(), 32, 1);  // the outer layer at r + 6
    EXPECT_NEAR(covered(f.get(), 100).w(), 20, 1);
    auto o = drovik::NewImage(64, 64);
    DrawGlowShape(o.get(), shapetype::Circle, kWhite, false, 32, 32, 10, 0, kWhite);
    EXPECT_NEAR(covered(o.get()).w(), 30 + 4 + 2, 2);  // r + 5 with half of width 4 and a fringe
}

TEST_F(ShapesTest, SpriteBatchWithoutCacheDoesNothing) {
    // GoogleTest runs a suite's tests together in order of definition, so this one comes before
    // SpriteTest, whose SetUp builds the cache. Shuffling the tests, or building the cache in an
    // earlier one, makes this assertion fail. Without the cache even the shape that has no texture
    // is not drawn as vectors, although a target is set.
    ASSERT_EQ(shapeCache(), nullptr) << "this test must run before the cache is built";
    auto img = drovik::NewImage(64, 64);
    auto sb = NewSpriteBatch(4);
    sb->SetTarget(img.get());
    sb->AddGlowSprite(shapetype::IconFermata, 32, 32, 10, 0, kWhite);
    sb->AddGlowSprite(shapetype::Circle, 32, 32, 10, 0, kWhite);
    sb->Draw(img.get());
    EXPECT_TRUE(covered(img.get()).empty());
}

class SpriteTest : public ShapesTest {
public:
    void SetUp() override {
        ShapesTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it is checked here before
        // the cache is built, which needs graphics.
        if (IsSkipped()) return;
        if (!shapeCache()) InitShapeCacheWithQuality(0);
    }
};

TEST_F(SpriteTest, CacheTexturesAndQualityClamp) {
    ShapeTextureCache* c = shapeCache();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->glow(shapetype::Triangle)->Size(), std::make_pair(48, 48));  // quality 0 builds as 1
    EXPECT_EQ(c->glow(shapetype::IconFermata), nullptr);
    // Some tower entries are the very same image as the glow entry and others have their own, so
    // the pointers are compared, not the pixels.
    EXPECT_EQ(c->tower(shapetype::Circle), c->glow(shapetype::Circle));
    EXPECT_NE(c->tower(shapetype::Hexagon), c->glow(shapetype::Hexagon));
    EXPECT_EQ(c->flyerShadow(shapetype::Triangle), nullptr);
    EXPECT_NE(c->flyerShadow(shapetype::Bomber), nullptr);
    auto big = NewShapeTextureCache(32.0 * 4, 8.0 * 4);
    // The side is the reference size with the padding on both ends: 128 + 2·32 = 192. Without the
    // factor of 4 the same sum is 32 + 2·8 = 48.
    EXPECT_EQ(big->glow(shapetype::Triangle)->Size(), std::make_pair(192, 192));
}

TEST_F(SpriteTest, MissingTexturesFallBackOrDrop) {
    auto img = drovik::NewImage(64, 64);
    auto sb = NewSpriteBatch(4);
    sb->AddGlowSprite(shapetype::IconFermata, 32, 32, 10, 0, kWhite);  // no target: nothing
    EXPECT_TRUE(covered(img.get()).empty());
    sb->SetTarget(img.get());
    // Triangle has no flyer shadow texture, and this set has no vector fallback: nothing is drawn
    // even though a target is set.
    sb->AddFlyerShadowSprite(shapetype::Triangle, 32, 32, 10, 0, kWhite);
    sb->DrawFlyerShadowSprites(img.get());
    EXPECT_TRUE(covered(img.get()).empty());
    sb->AddGlowSprite(shapetype::IconFermata, 32, 32, 10, 0, kWhite);  // drawn at once as vectors
    EXPECT_FALSE(covered(img.get()).empty());
}

TEST_F(SpriteTest, FullSubBatchFlushesOrCountsTheDrop) {
    auto img = drovik::NewImage(64, 64);
    // The limit counts for each shape within a set, not for the whole batch, so three sprites of
    // one shape are needed to pass it.
    auto sb = NewSpriteBatch(2);
    sb->SetTarget(img.get());
    sb->AddGlowSprite(shapetype::Circle, 10, 10, 6, 0, kWhite);
    sb->AddGlowSprite(shapetype::Circle, 30, 10, 6, 0, kWhite);
    EXPECT_TRUE(covered(img.get()).empty());
    sb->AddGlowSprite(shapetype::Circle, 50, 50, 6, 0, kWhite);  // flushes the first two
    box b = covered(img.get());
    // The first two sprites sit around y = 10 and the third at y = 50. A bottom edge above 30
    // shows that the flush drew the full pair and that the newcomer is still queued until Draw.
    EXPECT_LT(b.y1, 30);
    sb->Draw(img.get());
    EXPECT_GT(covered(img.get()).y1, 45);
    EXPECT_EQ(sb->Dropped(), 0u);

    auto loose = NewSpriteBatch(1);
    // With no target there is nowhere to flush to, so the second sprite is refused and counted.
    loose->AddGlowSprite(shapetype::Circle, 10, 10, 6, 0, kWhite);
    loose->AddGlowSprite(shapetype::Circle, 10, 10, 6, 0, kWhite);
    EXPECT_EQ(loose->Dropped(), 1u);
}

TEST_F(SpriteTest, RepeatedAnglesTurnLikeFreshOnes) {
    // Angles a batch has just seen are reused: every sprite must land where a
    // batch of its own would put it. The centres lie off the pixel grid: the two
    // images sit at different places of the atlas, where a sample lying exactly
    // on a texel boundary may round the other way.
    const double angles[] = {0.7, 1.9, 0.7, -0.0, 0.0, 1.9, 2.6, 0.7};
    constexpr int W = 256, H = 64;
    auto shared = drovik::NewImage(W, H), fresh = drovik::NewImage(W, H);
    auto sb = NewSpriteBatch(16);
    ASSERT_TRUE(drovik::testgl::frame([&] {
        for (size_t i = 0; i < std::size(angles); i++) {
            // Centres 30 apart with size 12 keep neighbouring sprites from touching, so each one
            // is judged alone.
            const double x = 16.3 + 30.0 * double(i);
            sb->AddSimpleSprite(shapetype::Triangle, x, 32.3, 12, angles[i], kWhite);
            // A new batch has no remembered angles apart from its starting +0, so it works each
            // turn out afresh and serves as the reference.
            auto own = NewSpriteBatch(1);
            own->AddSimpleSprite(shapetype::Triangle, x, 32.3, 12, angles[i], kWhite);
            own->Draw(fresh.get());
        }
        sb->Draw(shared.get());
    }));
    const auto a = drovik::testgl::pixels(shared.get()), b = drovik::testgl::pixels(fresh.get());
    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::any_of(b.begin(), b.end(), [](std::uint8_t v) { return v != 0; }));
}

TEST_F(SpriteTest, EnemySpritesDrawWhatTheirSeparateSpritesDraw) {
    // Sub-batches of two, so that some enemies meet a full one or a fresh
    // one; with and without a kernel, a kernel in its own outline's batch,
    // and a shape without a texture, drawn as vectors at once.
    constexpr int W = 160, H = 64;
    auto together = drovik::NewImage(W, H), apart = drovik::NewImage(W, H);
    auto one = NewSpriteBatch(2), three = NewSpriteBatch(2);
    one->SetTarget(together.get());
    three->SetTarget(apart.get());
    auto enemy = [](int i) {
        SpriteBatch::EnemySprites e{};
        // Three shapes take turns, so one sub-batch of two soon overflows: the first shape comes
        // at i = 0, 3, 6 and 9, and its third fill, at i = 6, meets a full one. Enemy 8 has the
        // shape without a texture.
        e.shape = i == 8 ? shapetype::IconFermata : shapetype::Triangle + i % 3;
        e.x = 12.3 + 14 * i, e.y = 20.4 + 3 * (i % 4), e.fillSize = 0.94 * 9, e.size = 9, e.rotation = 0.4 * i;
        // The turn must belong to the rotation given beside it, since textured sprites use the
        // turn and the vector drawing uses the angle.
        e.body = {std::cos(e.rotation), std::sin(e.rotation)};
        e.fill = {20, 30, std::uint8_t(40 * i), 255}, e.outline = {std::uint8_t(25 * i), 200, 90, 230};
        e.glowOutline = i % 3 != 1;
        e.kernel = i >= 3;
        // Enemy 4 puts its kernel in the same set and shape as its outline, so both land in one
        // sub-batch, where the queue order decides which lies on top. The other kernels go to the
        // set the outline does not use.
        e.glowKernel = i == 4 ? e.glowOutline : !e.glowOutline;
        e.kernelShape = i == 4 ? e.shape : shapetype::Diamond;
        e.kx = e.x + 1.5, e.ky = e.y - 1, e.kernelSize = 4.2, e.kernelRotation = e.rotation + 0.3;
        e.kernelTurn = {std::cos(e.kernelRotation), std::sin(e.kernelRotation)};
        e.kernelColour = {255, 255, 255, std::uint8_t(100 + 10 * i)};
        return e;
    };
    ASSERT_TRUE(drovik::testgl::frame([&] {
        for (int i = 0; i < 10; i++) {
            const auto e = enemy(i);
            one->AddEnemySprites(e);
            // The separate calls keep the order fill, kernel, outline. Changing it would alter the
            // overlap of translucent sprites, and also which sprite finds a sub-batch full and
            // sets off its flush.
            three->AddFilledGlowSprite(e.shape, e.x, e.y, e.fillSize, e.rotation, e.body, e.fill);
            if (e.kernel && e.glowKernel)
                three->AddGlowSprite(e.kernelShape, e.kx, e.ky, e.kernelSize, e.kernelRotation, e.kernelTurn, e.kernelColour);
            else if (e.kernel)
                three->AddSimpleSprite(e.kernelShape, e.kx, e.ky, e.kernelSize, e.kernelRotation, e.kernelTurn,
                                       e.kernelColour);
            if (e.glowOutline)
                three->AddGlowSprite(e.shape, e.x, e.y, e.size, e.rotation, e.body, e.outline);
            else
                three->AddSimpleSprite(e.shape, e.x, e.y, e.size, e.rotation, e.body, e.outline);
        }
        one->DrawFilledThenStrokes(together.get());
        three->DrawFilledThenStrokes(apart.get());
    }));
    const auto a = drovik::testgl::pixels(together.get()), b = drovik::testgl::pixels(apart.get());
    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::any_of(b.begin(), b.end(), [](std::uint8_t v) { return v != 0; }));
}

// A spread for the tests: blocks of an odd size, the last first, every
// other one on a thread of its own, and the caller's own work (the draw's
// indices) between two of them.
void runBackwardsApart(void*, int64_t n, vertexSpread::body b, void* job, void (*first)(void*), void* firstJob) {
    constexpr int64_t block = 1001;
    std::vector<std::thread> apart;
    // The last block is the short one: for n = 5000, k runs from 4 down to 0 and block 4 covers
    // 4004 up to 5000. With n = 0 the division gives 0, so one empty block is still run and the
    // caller's own work is not lost.
    for (int64_t k = (n - 1) / block; k >= 0; --k) {
        const int64_t start = k * block, end = std::min(n, start + block);
        if (k % 2 == 1)
            apart.emplace_back([=] { b(job, start, end); });
        else
            b(job, start, end);
        // The exchange clears the pointer as it calls it, so the caller's work runs once, after
        // the first block handed out and while that block's thread may still be writing.
        if (first != nullptr) std::exchange(first, nullptr)(firstJob);
    }
    // Returning means that every block is written, so the threads are joined before the caller can
    // go on to use the vertices.
    for (auto& t : apart) t.join();
}

// Large batches whose vertices are written in spread blocks draw what they
// draw written by the caller alone: lines, circles and sprites, each drawn
// on one image both ways.
TEST_F(SpriteTest, SpreadVerticesDrawWhatTheCallerAloneDraws) {
    constexpr int n = 5000;
    // Five thousand quads of four vertices make 20000. Below the threshold the batches would not
    // be spread at all, and the two pictures would agree without testing anything.
    static_assert(4 * n >= int(vertexSpread::fromVertices));
    auto lines = std::make_unique<LineBatch>(NewLineBatch(n));
    auto circles = std::make_unique<CircleBatch>(NewCircleBatch(1000));
    auto sprites = NewSpriteBatch(n);
    auto img = drovik::NewImage(256, 256);
    auto picture = [&](const vertexSpread& s) {
        lines->spread = s, circles->spread = s;
        sprites->SetSpread(s);
        img->Clear();
        for (int i = 0; i < n; i++) {
            // The points go around the centre at radii from 20 to 109, so they stay inside the
            // image and overlap heavily. With alpha between 30 and 149, a block written to the
            // wrong place or out of order changes the blend.
            const double a = 0.37 * i, x = 128 + (20 + i % 90) * std::cos(a), y = 128 + (20 + i % 90) * std::sin(a);
            const RGBA c{std::uint8_t(i * 7), std::uint8_t(255 - i % 200), std::uint8_t(i * 3), std::uint8_t(30 + i % 120)};
            lines->Add(c, 128, 128, x, y, 1 + i % 3);
            if (i < 1000) circles->Add(c, x, y, 1 + i % 5);
            sprites->AddSimpleSprite(shapetype::Triangle, x, y, 4 + i % 6, a, c);
        }
        EXPECT_TRUE(drovik::testgl::frame([&] {
            lines->Draw(img.get());
            circles->Draw(img.get());
            sprites->Draw(img.get());
        }));
        // The line and circle batches have been filled to their capacity, so the second picture
        // could add nothing to them without this.
        lines->Reset(), circles->Reset(), sprites->Reset();
        return drovik::testgl::pixels(img.get());
    };
    // An empty spread makes the caller write all the vertices itself, which gives the reference
    // picture.
    const auto alone = picture({});
    const auto spread = picture({&runBackwardsApart, nullptr});
    size_t differ = 0;
    for (size_t i = 0; i < alone.size(); i++) differ += alone[i] != spread[i];
    EXPECT_EQ(differ, 0u);
    EXPECT_TRUE(std::any_of(alone.begin(), alone.end(), [](std::uint8_t v) { return v != 0; }));
}

TEST_F(SpriteTest, CachedSpriteMatchesVectorGlow) {
    // A sprite of size 10 at scale 1 has its shape at radius 10, for any quality.
    auto sprite = drovik::NewImage(64, 64);
    auto sb = NewSpriteBatch(4);
    sb->AddSimpleSprite(shapetype::Square, 32, 32, 10, 0, kWhite);
    sb->Draw(sprite.get());
    auto vec = drovik::NewImage(64, 64);
    DrawShape(vec.get(), shapetype::Square, kWhite, false, 32, 32, 10, 0, 2);
    // Threshold 128 leaves out the soft edges, where a scaled texture and vector strokes differ
    // most. The remaining boxes may still differ by a pixel or two.
    box a = covered(sprite.get(), 128), b = covered(vec.get(), 128);
    EXPECT_NEAR(a.w(), b.w(), 2);
    EXPECT_NEAR(a.x0, b.x0, 1);
}

TEST_F(SpriteTest, AFrameOfShapesAllocatesNothing) {
    auto img = drovik::NewImage(256, 256);
    // The batches are made outside the frame, so the storage they take when built is not counted;
    // the frame only resets and refills them.
    LineBatch lb = NewLineBatch(100);
    CircleBatch cb = NewCircleBatch(100);
    auto sb = NewSpriteBatch(50);
    auto frame = [&] {
        lb.Reset();
        cb.Reset();
        sb->Reset();
        sb->SetTarget(img.get());
        for (int i = 0; i < 50; i++) {
            lb.Add(kWhite, i, 0, i + 30, 40, 2);
            cb.Add(kWhite, i * 4, 100, 3);
            // Fifty passes reach all 28 types with cached textures here and all 34 shapes in the
            // vector call below. No type comes up more than twice, well within a sub-batch of 50.
            sb->AddGlowSprite(i % 28, i * 5, 150, 8, i * 0.1, kWhite);
            DrawShape(img.get(), i % 34, kWhite, i % 2 == 0, i * 5, 200, 8, 0.3, 2);
        }
        DrawRect(img.get(), kWhite, 0, 0, 10, 10);
        DrawCachedGlowShape(img.get(), shapetype::Star, kWhite, 128, 128, 20, 0, kWhite);
        lb.Draw(img.get());
        cb.Draw(img.get());
        sb->Draw(img.get());
    };
    EXPECT_EQ(hw::rendertesting::allocationsOfWarmFrame(frame), 0u);
}

}  // namespace
}  // namespace hw::shapes

namespace hw::shapes {
namespace {

TEST_F(SpriteTest, EnemyLiquidBuckets) {
    // The shader has to be set up before EnemyLiquid() is dereferenced on the next line, so a
    // failure stops the test here.
    ASSERT_TRUE(InitEnemyLiquidShader().has_value());
    EnemyLiquidBatch& b = *EnemyLiquid();
    auto img = drovik::NewImage(256, 256);
    b.Begin(img.get(), true, 3.2);
    // The first type past the 28 cached ones is refused, and so is one far beyond them.
    EXPECT_FALSE(b.Add(28, kWhite, 10, 10, 8, 0, 0));
    EXPECT_FALSE(b.Add(40, kWhite, 10, 10, 8, 0, 0));
    // The centres sweep across the whole width at y = 128, so the pixel tested at the image's
    // middle is sure to be covered.
    for (int i = 0; i < 600; i++) ASSERT_TRUE(b.Add(shapetype::Hexagon, RGBA{255, 80, 200, 255}, i % 256, 128, 20, 0, i));
    b.Draw();
    EXPECT_EQ(b.drawsInLastFrame, 2);  // 512 and 88
    EXPECT_GT(img->At(128, 128)[3], 0);
    b.Begin(img.get(), false, 1);
    // The results are not checked in this loop, so the refusal after it shows that the limit is at
    // most 3000, not exactly where it lies. Drawing the full batch afterwards must still work.
    for (int i = 0; i < 3000; i++) b.Add(shapetype::Circle, kWhite, 5, 5, 2, 0, 0);
    EXPECT_FALSE(b.Add(shapetype::Circle, kWhite, 5, 5, 2, 0, 0));
    b.Draw();
}

}  // namespace
}  // namespace hw::shapes
