/*
 * Draws paths onto images, reads the pixels back and checks them, together with the layout of the
 * stencil regions the fills use. Shape tests go through expectMatches, which compares the drawn
 * alpha with a slow reference: polygons flattens the path, winding classifies a point, and
 * reference turns the counts into alpha. Fills wait in a queue for their destination, so a test
 * must read the image or flush the context before it judges pixels, and must look at the pending
 * count before that read. The layout tests at the end mostly bypass drawing and run a local atlas
 * through setPaths or prepareRegion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <new>

#include "fork/drovik/internal/graphicsmem/graphicsmem.hpp"
#include "fork/drovik/vector/atlas.hpp"
#include "fork/drovik/vector/fill.hpp"
#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"

namespace drovik::vector {
namespace {

// Sample offsets in sixteenths of a pixel from the pixel centre; reference divides them by 16. The
// eight x values are all different, and so are the eight y values, so an upright or level edge
// through the centre splits the samples four and four.
constexpr float kSamples[8][2] = {{1, -3}, {-1, 3}, {5, 1}, {-3, -5}, {-5, 5}, {-7, -1}, {3, 7}, {7, -7}};

// The path's polygons, curves cut into 64 pieces each: the reference shape.
std::vector<std::vector<point>> polygons(const Path& p) {
    std::vector<std::vector<point>> out;
    for (size_t i = 0; i < p.subPathCount(); i++) {
        const subPath& s = p.subPathAt(i);
        std::vector<point> poly{s.start};
        point prev = s.start;
        for (const op& o : s.ops) {
            if (o.typ == opTypeQuadTo) {
                for (int k = 1; k <= 64; k++) {
                    // Both ends stay exact: k = 64 gives t = 1 and u = 0, so the last point is
                    // o.p2 itself and the next op starts without a gap. k = 0 is left out because
                    // prev is already in the polygon.
                    float t = k / 64.f, u = 1 - t;
                    poly.push_back({u * u * prev.x + 2 * u * t * o.p1.x + t * t * o.p2.x,
                                    u * u * prev.y + 2 * u * t * o.p1.y + t * t * o.p2.y});
                }
                prev = o.p2;
            } else {
                poly.push_back(o.p1);
                prev = o.p1;
            }
        }
        out.push_back(std::move(poly));
    }
    return out;
}

// Counts signed crossings of the level line through y that lie to the right of x. For square(4, 4,
// 20, 20) and the point (10.5, 10.5), the right edge runs from y 4 to 20 with cross = 9.5 * 16 =
// 152, so w becomes 1; the left edge has cross 104 where a negative value is needed and adds
// nothing.
int winding(const std::vector<std::vector<point>>& polys, double x, double y) {
    int w = 0;
    for (const auto& poly : polys) {
        for (size_t i = 0; i < poly.size(); i++) {
            // The modulo joins the last point to the first, so a sub-path that was never closed is
            // still measured as a closed shape.
            point a = poly[i], b = poly[(i + 1) % poly.size()];
            double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
            // The lower bound is included and the upper one is not, so a vertex exactly at height
            // y counts for one of its two edges rather than both or neither. Level edges match
            // neither branch.
            if (a.y <= y) {
                if (b.y > y && cross > 0) w++;
            } else if (b.y <= y && cross < 0) {
                w--;
            }
        }
    }
    return w;
}

// Expected alpha per pixel of a white fill on a transparent w x h image.
std::vector<int> reference(const Path& p, int w, int h, FillRule rule, bool aa) {
    auto polys = polygons(p);
    std::vector<int> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            int n = aa ? 8 : 1, in = 0;
            for (int s = 0; s < n; s++) {
                // Without anti-aliasing the single sample is the pixel centre, hence the zero
                // offsets.
                double ox = aa ? kSamples[s][0] / 16 : 0, oy = aa ? kSamples[s][1] / 16 : 0;
                int wd = winding(polys, x + 0.5 - ox, y + 0.5 - oy);
                // The remainder is compared with 0 and not with 1, because a winding of -1 gives
                // -1 % 2 = -1 in C++ and still has to count as odd.
                if (rule == FillRuleNonZero ? wd != 0 : (wd % 2) != 0) in++;
            }
            // Rounds to the nearest alpha: 4 of 8 samples give 127.5 and so 128, and 1 of 8 gives
            // 31.875 and so 32.
            out[static_cast<size_t>(y) * w + x] = static_cast<int>(std::lround(255.0 * in / n));
        }
    }
    return out;
}

class FillTest : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = testgl::start();
        // A skip here keeps the test body from running where the GL harness could not start, so
        // such a machine reports skipped tests, not failed ones.
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        // Drops an error left by an earlier test, which TearDown would otherwise report against
        // this one.
        ui::resetErrorForTest();
    }
    void TearDown() override {
        if (auto e = ui::Error()) ADD_FAILURE() << e->Message();
    }

    // Returns one alpha per pixel in row order, so pixel (x, y) is at y * width + x. Reading also
    // makes the fills still queued for the image appear, which is why some tests call it and throw
    // the result away.
    static std::vector<int> alphas(Image* img) {
        auto px = testgl::pixels(img);
        std::vector<int> a(px.size() / 4);
        for (size_t i = 0; i < a.size(); i++) a[i] = px[i * 4 + 3];
        return a;
    }

    // Renders the path white onto a fresh image and compares with the
    // reference: per pixel at most one sample apart, but for two pixels.
    void expectMatches(const Path& path, int w, int h, FillRule rule, bool aa) {
        auto img = NewImage(w, h);
        // Draws from a copy, so the caller's const path serves the reference and the following
        // cases unchanged.
        Path copy;
        copy.AddPath(path, nullptr);
        FillOptions fo{rule};
        DrawPathOptions d;
        d.AntiAlias = aa;
        FillPath(img.get(), &copy, &fo, &d);
        auto got = alphas(img.get());
        auto want = reference(path, w, h, rule, aa);
        // One sample of eight is worth 31.875, which rounding can stretch slightly, so 33 admits
        // one sample of difference and rejects two. Without anti-aliasing a pixel is either 0 or
        // 255 and has to agree exactly.
        int tolerance = aa ? 33 : 0, off = 0, covered = 0;
        for (size_t i = 0; i < got.size(); i++) {
            if (want[i] > 0) covered++;
            if (std::abs(got[i] - want[i]) > tolerance) off++;
        }
        // Guards against an empty pass: a path that covers nothing would agree with a blank image.
        EXPECT_GT(covered, 0);
        EXPECT_LE(off, 2) << "pixels off " << off << " of " << covered;
    }
};

// With x0 < x1 and y0 < y1 the corners run right, down, left and up, which gives winding +1
// inside. Two such squares on top of each other therefore add up to 2 and do not cancel.
Path square(float x0, float y0, float x1, float y1) {
    Path p;
    p.MoveTo(x0, y0);
    p.LineTo(x1, y0);
    p.LineTo(x1, y1);
    p.LineTo(x0, y1);
    p.Close();
    return p;
}

TEST_F(FillTest, LinesCurvesAndArcsMatchTheReference) {
    Path star;
    for (int i = 0; i < 5; i++) {
        // Each step turns by 144 degrees, so the line skips a corner each time and crosses itself.
        // The middle pentagon gets winding 2: filled under non-zero, a hole under even-odd.
        double a = -M_PI / 2 + i * 4 * M_PI / 5;
        float x = static_cast<float>(32 + 28 * std::cos(a)), y = static_cast<float>(32 + 28 * std::sin(a));
        if (i == 0)
            star.MoveTo(x, y);
        else
            star.LineTo(x, y);
    }
    star.Close();

    Path curves;
    curves.MoveTo(4, 40);
    curves.QuadTo(20, 2, 36, 40);    // bulges out
    curves.CubicTo(40, 60, 56, 20, 60, 60);
    curves.QuadTo(30, 40, 4, 60);    // bulges in
    curves.Close();

    Path arcs;
    arcs.Arc(32, 32, 24, 0, 6.2831855f, Clockwise);
    // (44, 32) is where the inner circle begins at angle 0, so the hole becomes a sub-path of its
    // own with no line leading to it from the outer circle.
    arcs.MoveTo(32 + 12, 32);
    arcs.Arc(32, 32, 12, 0, 6.2831855f, CounterClockwise);  // a hole under non-zero
    arcs.MoveTo(8, 8);
    arcs.ArcTo(56, 8, 56, 30, 10);
    // No Close follows. The reference joins this point back to (8, 8) by itself, so the fill has
    // to treat the open sub-path as closed as well.
    arcs.LineTo(56, 30);

    struct Case {
        const char* name;
        const Path* path;
    } cases[] = {{"star", &star}, {"curves", &curves}, {"arcs", &arcs}};
    for (const auto& c : cases) {
        for (FillRule rule : {FillRuleNonZero, FillRuleEvenOdd}) {
            for (bool aa : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (rule ? " even-odd" : " non-zero") + (aa ? " aa" : ""));
                expectMatches(*c.path, 64, 64, rule, aa);
            }
        }
    }
}

TEST_F(FillTest, FillRulesOnADoubledSquare) {
    Path p = square(4, 4, 20, 20);
    Path again = square(4, 4, 20, 20);
    // Both squares run the same way, so the shared area has winding 2, which is non-zero yet even.
    // The null options of the first fill below stand for the non-zero rule.
    p.AddPath(again, nullptr);
    auto nz = NewImage(24, 24), eo = NewImage(24, 24);
    FillPath(nz.get(), &p, nullptr, nullptr);
    FillOptions even{FillRuleEvenOdd};
    FillPath(eo.get(), &p, &even, nullptr);
    EXPECT_EQ(alphas(nz.get())[10 * 24 + 10], 255);
    EXPECT_EQ(alphas(eo.get())[10 * 24 + 10], 0);
}

TEST_F(FillTest, QuadraticsAddOrRemoveTheAreaByTheirBulge) {
    Path out;
    out.MoveTo(4, 20);
    out.LineTo(4, 28);
    out.LineTo(28, 28);
    out.LineTo(28, 20);
    // The curve's midpoint is at y = 0.25 * 20 + 0.5 * 4 + 0.25 * 20 = 12, so at x = 16 the shape
    // reaches from 12 to 28. Row 16 is inside and row 8 is above it.
    out.QuadTo(16, 4, 4, 20);
    Path in;
    in.MoveTo(4, 20);
    in.LineTo(4, 28);
    in.LineTo(28, 28);
    in.LineTo(28, 20);
    // Here the midpoint is at y = 5 + 18 + 5 = 28, which touches the bottom edge and leaves
    // nothing in the middle. Near x = 5.5 the curve is only at about y = 21.9, so pixel (5, 27)
    // stays filled.
    in.QuadTo(16, 36, 4, 20);
    auto a = NewImage(32, 32), b = NewImage(32, 32);
    FillPath(a.get(), &out, nullptr, nullptr);
    FillPath(b.get(), &in, nullptr, nullptr);
    auto pa = alphas(a.get()), pb = alphas(b.get());
    EXPECT_EQ(pa[16 * 32 + 16], 255);  // between chord and the outward curve
    EXPECT_EQ(pa[8 * 32 + 16], 0);     // beyond the curve
    EXPECT_EQ(pb[22 * 32 + 16], 0);    // cut away by the inward curve
    EXPECT_EQ(pb[27 * 32 + 5], 255);   // below the curve near its end
}

TEST_F(FillTest, AntiAliasedEdgeOnAHalfPixelCoversHalf) {
    Path p = square(2, 2, 14, 10.5f);
    auto img = NewImage(16, 16);
    DrawPathOptions d;
    d.AntiAlias = true;
    FillPath(img.get(), &p, nullptr, &d);
    auto a = alphas(img.get());
    EXPECT_EQ(a[9 * 16 + 8], 255);
    // The edge at y = 10.5 passes through the centres of row 10. Four of the eight samples lie
    // above it, giving 127.5, and the margin of 1 allows for rounding either way.
    EXPECT_NEAR(a[10 * 16 + 8], 128, 1);
    EXPECT_EQ(a[11 * 16 + 8], 0);
}

TEST_F(FillTest, ColourScaleAndBlend) {
    Path p = square(0, 0, 8, 8);
    auto img = NewImage(8, 8);
    img->Fill(Color{0, 0, 65535, 65535});
    DrawPathOptions d;
    // Scales are premultiplied, so red is 0.5 because alpha is 0.5. Source-over keeps 1 - 0.5 of
    // the blue below, about 128, and alpha becomes 0.5 + 0.5 * 1 = 1.
    d.ColorScale.Set(0.5f, 0, 0, 0.5f);  // premultiplied half red
    FillPath(img.get(), &p, nullptr, &d);
    auto px = testgl::pixels(img.get());
    EXPECT_NEAR(px[0], 128, 1);
    EXPECT_EQ(px[1], 0);
    EXPECT_NEAR(px[2], 128, 1);  // blue below, half covered by source-over
    EXPECT_EQ(px[3], 255);

    DrawPathOptions copy;
    // Copy replaces the pixel instead of mixing with it, so the red and blue left by the first
    // fill have to vanish completely.
    copy.Blend = BlendCopy;
    copy.ColorScale.Set(0, 1, 0, 1);
    FillPath(img.get(), &p, nullptr, &copy);
    // Read again after the second fill; px still holds the pixels from before it.
    px = testgl::pixels(img.get());
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[2], 0);
}

TEST_F(FillTest, FillOnASubImageIsClippedInRootCoordinates) {
    auto img = NewImage(32, 32);
    Path p = square(0, 0, 32, 32);
    // The path covers the whole root image, so only the sub-image's bounds limit the result. Their
    // maximum is exclusive: x = 15 is the last filled column and y = 23 the last filled row.
    FillPath(img->SubImage(Rectangle::Rect(8, 8, 16, 24)), &p, nullptr, nullptr);
    auto a = alphas(img.get());
    EXPECT_EQ(a[4 * 32 + 4], 0);
    EXPECT_EQ(a[10 * 32 + 10], 255);
    EXPECT_EQ(a[20 * 32 + 15], 255);
    EXPECT_EQ(a[20 * 32 + 16], 0);
    EXPECT_EQ(a[24 * 32 + 10], 0);
}

TEST_F(FillTest, QueuedFillsDrawTogetherUntilTheSettingsChange) {
    auto img = NewImage(64, 32);
    Path a = square(0, 0, 16, 16), b = square(20, 0, 60, 30);
    FillPath(img.get(), &a, nullptr, nullptr);
    FillPath(img.get(), &b, nullptr, nullptr);
    // The count is of destinations, not fills: two fills on one image with equal settings make one
    // entry.
    EXPECT_EQ(pendingDestinationsForTest(), 1u);
    (void)alphas(img.get());  // the read flushes both in one layout
    EXPECT_EQ(pendingDestinationsForTest(), 0u);
    EXPECT_EQ(stencilAtlasForTest().regionsForTest().size(), 2u);

    auto other = NewImage(64, 32);
    FillPath(other.get(), &a, nullptr, nullptr);
    DrawPathOptions aa;
    aa.AntiAlias = true;
    // The anti-alias setting differs from the queued fill's, so the two cannot share a layout. The
    // first fill is drawn now, which leaves its single region in the atlas, and this one waits as
    // the one pending destination.
    FillPath(other.get(), &b, nullptr, &aa);  // draws the first at once
    EXPECT_EQ(stencilAtlasForTest().regionsForTest().size(), 1u);
    EXPECT_EQ(pendingDestinationsForTest(), 1u);
    auto px = alphas(other.get());
    EXPECT_EQ(px[8 * 64 + 8], 255);
    EXPECT_EQ(px[8 * 64 + 40], 255);
}

TEST_F(FillTest, InvalidEmptyAndOutsidePathsDrawNothing) {
    auto img = NewImage(16, 16);
    Path p = square(2, 2, 8, 8);
    // Adds a second sub-path to the same Path, so the test shows that a NaN discards its own
    // sub-path and leaves the valid square next to it.
    p.MoveTo(0, 0);
    p.LineTo(std::nanf(""), 10);
    p.LineTo(16, 16);
    p.Close();
    Path outside = square(40, 40, 60, 60);
    FillPath(img.get(), &p, nullptr, nullptr);
    FillPath(img.get(), &outside, nullptr, nullptr);
    FillPath(img.get(), nullptr, nullptr, nullptr);  // queues nothing, keeps the image registered
    EXPECT_EQ(pendingDestinationsForTest(), 1u);
    auto a = alphas(img.get());
    EXPECT_EQ(pendingDestinationsForTest(), 0u);
    EXPECT_EQ(a[4 * 16 + 4], 255);    // the valid square
    EXPECT_EQ(a[12 * 16 + 12], 0);    // the sub-path with a NaN is skipped
    // Index 1 is the second queued path, the one outside the image: it got no region, so there is
    // no stencil image for it.
    EXPECT_EQ(stencilAtlasForTest().stencilBufferImageAt(1, false, 0, nullptr), nullptr);
}

// A fill still queued when its image goes is settled with it: no later image
// that takes the same address receives it.
TEST_F(FillTest, QueuedFillsEndWithTheirImage) {
    Path p = square(0, 0, 16, 16);
    // The three rounds end the image by destruction, by Dispose and by Deallocate. Each uses a
    // fresh image with one fill pending, so the count of 0 afterwards comes from that one way.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        auto img = NewImage(16, 16);
        FillPath(img.get(), &p, nullptr, nullptr);
        ASSERT_EQ(pendingDestinationsForTest(), 1u);
        if (how == 0) img.reset();
        if (how == 1) img->Dispose();
        if (how == 2) img->Deallocate();
        EXPECT_EQ(pendingDestinationsForTest(), 0u);
    }
}

TEST_F(FillTest, DrawingTheDestinationElsewhereShowsTheFill) {
    auto src = NewImage(8, 8), dst = NewImage(8, 8);
    Path p = square(0, 0, 8, 8);
    FillPath(src.get(), &p, nullptr, nullptr);
    // src is never read here. Using it as a source has to draw its queued fill first, or dst would
    // receive transparent pixels.
    dst->DrawImage(src.get(), nullptr);
    EXPECT_EQ(alphas(dst.get())[3 * 8 + 3], 255);
}

TEST_F(FillTest, AContextMovingToAnotherImageDrawsTheFirst) {
    FillContext ctx;
    auto a = NewImage(16, 16), b = NewImage(16, 16);
    Path p = square(0, 0, 16, 16);
    DrawPathOptions d;
    d.FillContext = &ctx;
    FillPath(a.get(), &p, nullptr, &d);
    EXPECT_EQ(ctx.activeDst, a.get());
    // A context serves one destination at a time. Moving to b draws what was queued for a, so the
    // pending count stays at 1 instead of growing to 2.
    FillPath(b.get(), &p, nullptr, &d);
    EXPECT_EQ(ctx.activeDst, b.get());
    EXPECT_EQ(pendingDestinationsForTest(), 1u);
    ctx.Flush();
    EXPECT_EQ(ctx.activeDst, nullptr);
    EXPECT_EQ(alphas(a.get())[5], 255);
    EXPECT_EQ(alphas(b.get())[5], 255);
    ctx.Deallocate();
    FillPath(a.get(), &p, nullptr, &d);  // usable again
    ctx.Flush();
}

// The flattened fans drawn with the engine's own winding fill rules give the
// reference shape too.
TEST_F(FillTest, LegacyFansDrawWithTriangleFillRules) {
    Path star;
    for (int i = 0; i < 5; i++) {
        double a = -M_PI / 2 + i * 4 * M_PI / 5;
        float x = static_cast<float>(32 + 28 * std::cos(a)), y = static_cast<float>(32 + 28 * std::sin(a));
        if (i == 0)
            star.MoveTo(x, y);
        else
            star.LineTo(x, y);
    }
    star.Close();
    std::vector<Vertex> vs;
    std::vector<uint32_t> is;
    star.AppendVerticesAndIndicesForFilling(vs, is);
    // The source is one opaque white pixel and the vertices carry colour 1 in each channel, so
    // covered pixels come out with alpha 255 and can be compared with the reference directly.
    auto white = NewImage(1, 1);
    white->Fill(Color{65535, 65535, 65535, 65535});
    // The engine and this package each have an enum with these names. The pairs keep them in step:
    // the first value goes to DrawTriangles32, the second to the reference.
    for (auto [rule, vrule] : {std::pair{::drovik::FillRuleNonZero, FillRuleNonZero},
                               std::pair{::drovik::FillRuleEvenOdd, FillRuleEvenOdd}}) {
        auto img = NewImage(64, 64);
        DrawTrianglesOptions o;
        o.FillRule = rule;
        img->DrawTriangles32(vs, is, white.get(), &o);
        auto got = alphas(img.get());
        auto want = reference(star, 64, 64, vrule, false);
        int off = 0;
        for (size_t i = 0; i < got.size(); i++) off += got[i] != want[i];
        EXPECT_LE(off, 2) << "rule " << rule;
    }
}

TEST_F(FillTest, StrokesWithEveryJoinAndCapMatchTheReference) {
    Path route;
    route.MoveTo(8, 40);
    route.LineTo(24, 12);
    route.LineTo(40, 44);
    // The route ends in a curve and stays open, so the loops below exercise joins between straight
    // pieces, the join into a curve, and both caps.
    route.QuadTo(52, 60, 58, 20);
    for (LineJoin join : {LineJoinMiter, LineJoinBevel, LineJoinRound}) {
        for (LineCap cap : {LineCapButt, LineCapRound, LineCapSquare}) {
            SCOPED_TRACE(std::to_string(join) + " " + std::to_string(cap));
            StrokeOptions so{6, cap, join, 4};
            Path src;
            src.AddPath(route, nullptr);
            Path outline;
            AddStrokeOptions ao{so, {}};
            outline.AddStroke(src, &ao);
            expectMatches(outline, 64, 64, FillRuleNonZero, false);
            expectMatches(outline, 64, 64, FillRuleNonZero, true);

            // StrokePath draws the same outline.
            auto viaStroke = NewImage(64, 64), viaFill = NewImage(64, 64);
            Path again;
            again.AddPath(route, nullptr);
            StrokePath(viaStroke.get(), again, &so, nullptr);
            FillPath(viaFill.get(), &outline, nullptr, nullptr);
            // Exact equality is fair here: both calls use null draw options and the same outline
            // settings, so no sampling difference is allowed for.
            EXPECT_EQ(alphas(viaStroke.get()), alphas(viaFill.get()));
        }
    }
}

// A wide anti-aliased stroke with a bend (a lane's ribbon in layers) comes
// out the same with round and with mitered joins, in either order, on fresh
// or reused stencil pages: after a larger layout, a prepared region, a trim.
TEST_F(FillTest, BentRibbonStrokesDoNotDependOnWhatTheAtlasHeldBefore) {
    struct Layer {
        float width, dx, dy, alpha;
    };
    // Wide to narrow. At pixel (150, 140) all four layers overlap: 0.3, then 0.6 + 0.4 * 0.3 =
    // 0.72, then 1, which the last layer leaves at 1. The first layer is also shifted down by 4.
    const Layer layers[] = {{44, 0, 4, 0.3f}, {32, 0, 0, 0.6f}, {18, 0, 0, 1}, {6, 0, 0, 0.8f}};
    auto draw = [&](Image* img, LineJoin join) {
        Path p;
        for (const auto& l : layers) {
            p.Reset();
            p.MoveTo(40 + l.dx, 140 + l.dy);
            p.LineTo(260 + l.dx, 140 + l.dy);
            p.LineTo(260 + l.dx, 40 + l.dy);
            StrokeOptions so{l.width, LineCapButt, join, 2.5f};
            DrawPathOptions d;
            d.AntiAlias = true;
            d.ColorScale.Set(l.alpha, l.alpha, l.alpha, l.alpha);
            StrokePath(img, p, &so, &d);
        }
    };
    // Each call draws on a new image, so two results for the same join can differ only through
    // state that outlives the image, such as the stencil pages.
    auto alone = [&](LineJoin join) {
        auto img = NewImage(300, 180);
        draw(img.get(), join);
        return alphas(img.get());
    };
    const auto round0 = alone(LineJoinRound), miter0 = alone(LineJoinMiter);
    EXPECT_GT(round0[140 * 300 + 150], 200);
    EXPECT_EQ(round0[10 * 300 + 10], 0);
    // Proves that the two baselines differ; if they were equal, the checks below could not tell
    // one join from the other.
    EXPECT_NE(round0, miter0);

    struct Before {
        const char* name;
        std::function<void()> run;
    };
    // Declared before the table because its lambdas capture ctx and big by reference and run
    // later, in the loop.
    FillContext ctx;
    auto big = NewImage(1200, 700);
    const Before befores[] = {
        {"nothing", [] {}},
        {"a larger layout",
         [&] {
             Path p = square(10, 10, 1190, 690);
             DrawPathOptions d;
             d.AntiAlias = true;
             FillPath(big.get(), &p, nullptr, &d);
             (void)alphas(big.get());
         }},
        {"a prepared region",
         [&] {
             ctx.PrepareShared(big.get(), 8, 2, 16);
             PrepareSharedAtlasRegion(big.get(), Rectangle::Rect(0, 0, 1200, 700), 8, true);
             Path p = square(20, 20, 400, 300);
             DrawPathOptions d;
             d.AntiAlias = true;
             d.FillContext = &ctx;
             FillPath(big.get(), &p, nullptr, &d);
             ctx.Flush();
             (void)alphas(big.get());
         }},
        {"a trim", [] { graphicsmem::Trim(); }},
        {"mitered strokes", [&] { (void)alone(LineJoinMiter); }},
    };
    for (const auto& b : befores) {
        SCOPED_TRACE(b.name);
        b.run();
        EXPECT_EQ(alone(LineJoinRound), round0);
        // Runs the same preparation again, so that the mitered strokes also meet the state under
        // test and not the one left by the round strokes just drawn.
        b.run();
        EXPECT_EQ(alone(LineJoinMiter), miter0);
    }
    ctx.Deallocate();
}

TEST_F(FillTest, ClosedSquareStrokeLeavesTheInsideEmpty) {
    Path p = square(8, 8, 24, 24);
    auto img = NewImage(32, 32);
    StrokeOptions so{2, LineCapButt, LineJoinMiter, 10};
    StrokePath(img.get(), p, &so, nullptr);
    auto a = alphas(img.get());
    EXPECT_EQ(a[16 * 32 + 16], 0);
    // A width of 2 centred on the edge x = 8 covers x from 7 to 9, which holds the pixel centre
    // 8.5. The pixels at x = 4 and x = 16 lie outside and inside that band.
    EXPECT_EQ(a[16 * 32 + 8], 255);
    EXPECT_EQ(a[8 * 32 + 16], 255);
    EXPECT_EQ(a[16 * 32 + 4], 0);
}

TEST_F(FillTest, PreparedContextFillsRoutesWithoutAllocating) {
    auto screen = NewImage(320, 240);
    FillContext ctx;
    constexpr int kRoutes = 6, kPoints = 12;
    ctx.PrepareShared(screen.get(), kRoutes, 2, 4 * kPoints + 16);
    PrepareSharedAtlasRegion(screen.get(), screen->Bounds(), kRoutes, true);
    ASSERT_TRUE(PrepareShaders());
    std::vector<Path> polylines(kRoutes), outlines(kRoutes);
    for (auto& p : polylines) p.Reserve(1, kPoints + 1);
    // The same 2 sub-paths and 4 * kPoints + 16 ops as given to PrepareShared, so the outlines and
    // the context have room for the same size of path.
    for (auto& o : outlines) o.Reserve(2, 4 * kPoints + 16);
    DrawPathOptions d;
    d.FillContext = &ctx;
    d.AntiAlias = true;
    AddStrokeOptions so{{5, LineCapButt, LineJoinMiter, 2.5f}, {}};

    auto drawFrame = [&](int f, hw::testing::AllocationCounter* counter) {
        ASSERT_TRUE(testgl::frame([&] {
            // Counting starts inside the frame and is checked before it ends, so it covers
            // building the routes, stroking, filling and flushing, but not the frame's own start
            // and finish. Warm-up frames pass a null counter.
            if (counter) counter->Reset();
            for (int r = 0; r < kRoutes; r++) {
                Path& p = polylines[r];
                p.Reset();
                p.MoveTo(10.f + r * 50, 10);
                for (int k = 1; k < kPoints; k++)
                    p.LineTo(10.f + r * 50 + (k % 2) * 30, 10.f + k * 18 + static_cast<float>(f % 3));
                outlines[r].Reset();
                outlines[r].AddStroke(p, &so);
                d.ColorScale.Set(1, r / 6.f, 0, 1);
                FillPath(screen.get(), &outlines[r], nullptr, &d);
            }
            ctx.Flush();
            if (counter) {
                EXPECT_EQ(counter->Count(), 0u) << "frame " << f;
            }
        }));
    };
    for (int f = 0; f < 6; f++) drawFrame(f, nullptr);  // warm up the pipeline's pools (both queues)
    hw::testing::AllocationCounter counter;
    for (int f = 6; f < 12; f++) drawFrame(f, &counter);
    auto a = alphas(screen.get());
    // In the last frame, f = 11, that point is (40, 30), since 11 % 3 = 2 moves it down by 2. The
    // pixel centre (40.5, 28.5) is about 1.6 away, within the stroke's half width of 2.5.
    EXPECT_EQ(a[(10 + 18) * 320 + 40], 255);  // on the first route's second point
}

// The battlefield's route drawing as it prepares and uses the package: a
// visual context on the route cache (seven anti-aliased layers a route) and a
// depth context on the depth image (one plain stroke a route), each prepared
// with its shared stencil region; after the first frames nothing allocates,
// and both images show their strokes.
TEST_F(FillTest, TwoPreparedContextsDrawRoutesOnTwoImagesWithoutAllocating) {
    constexpr int kRoutes = 3, kPoints = 12, kLayers = 7;
    auto cache = NewImage(400, 300), depth = NewImage(400, 300);
    FillContext visual, depthContext;
    const int64_t ops = kPoints * 64 + 8;
    visual.PrepareShared(cache.get(), kRoutes * kLayers, 1, ops);
    depthContext.PrepareShared(depth.get(), kRoutes, 1, ops);
    // The region count and the flag match what is drawn later: 3 plain strokes on depth, 3 * 7 =
    // 21 anti-aliased ones on cache. Too small a figure could bring allocations back in the
    // counted frames.
    PrepareSharedAtlasRegion(depth.get(), depth->Bounds(), kRoutes, false);
    PrepareSharedAtlasRegion(cache.get(), cache->Bounds(), kRoutes * kLayers, true);
    ASSERT_TRUE(PrepareShaders());
    // One source and one outline serve both contexts. They are refilled for each stroke, although
    // earlier fills are still queued.
    Path source, outline;
    source.Reserve(1, kPoints);
    outline.Reserve(1, ops);
    DrawPathOptions v, d;
    v.FillContext = &visual;
    v.AntiAlias = true;
    d.FillContext = &depthContext;
    auto stroke = [&](Image* dst, DrawPathOptions& o, int r, float width, float dx, int f) {
        source.Reset();
        source.MoveTo(30.f + r * 120 + dx, 20);
        for (int k = 1; k < kPoints; k++)
            source.LineTo(30.f + r * 120 + dx + (k % 2) * 40, 20.f + k * 22 + static_cast<float>(f % 2));
        outline.Reset();
        AddStrokeOptions so{{width, LineCapButt, r % 2 ? LineJoinMiter : LineJoinRound, 2.5f}, {}};
        outline.AddStroke(source, &so);
        FillPath(dst, &outline, nullptr, &o);
    };
    auto drawFrame = [&](int f, hw::testing::AllocationCounter* counter) {
        ASSERT_TRUE(testgl::frame([&] {
            cache->Clear();
            depth->Clear();
            // Reset comes after both clears, so their cost is not charged to the route drawing.
            if (counter) counter->Reset();
            for (int r = 0; r < kRoutes; r++) {
                for (int l = 0; l < kLayers; l++) {
                    // Alpha rises from 0.3 to 0.9 over the layers and stays at or above each
                    // colour channel, as premultiplied colour requires.
                    v.ColorScale.Set(0.1f * (l + 1), 0.1f, 0.2f, 0.1f * (l + 3));
                    stroke(cache.get(), v, r, 44.f - 5 * l, 0.3f * l, f);
                }
                d.ColorScale.Set(r / 4.f, 0, 0, 1);
                stroke(depth.get(), d, r, 48, 0, f);
            }
            visual.Flush();
            depthContext.Flush();
            if (counter) {
                EXPECT_EQ(counter->Count(), 0u) << "frame " << f;
            }
        }));
    };
    for (int f = 0; f < 6; f++) drawFrame(f, nullptr);
    hw::testing::AllocationCounter counter;
    for (int f = 6; f < 10; f++) drawFrame(f, &counter);
    // All seven layers overlap here, leaving 0.7 * 0.6 * 0.5 * 0.4 * 0.3 * 0.2 * 0.1, about
    // 0.0005, of transparency, so the alpha is far above 200. The depth stroke is a single opaque
    // one and must give exactly 255.
    EXPECT_GT(alphas(cache.get())[(20 + 22) * 400 + 30 + 40], 200);  // on the first route's second point
    EXPECT_EQ(alphas(depth.get())[(20 + 22) * 400 + 30 + 40], 255);
    EXPECT_EQ(alphas(cache.get())[290 * 400 + 5], 0);
    visual.Deallocate();
    depthContext.Deallocate();
}

// A context that goes while it still holds a destination's queue leaves the
// package nothing of it: the destination is idle and takes fills again.
TEST_F(FillTest, AContextDestroyedWithAQueueLeavesNoneBehind) {
    auto img = NewImage(16, 16);
    Path p = square(0, 0, 16, 16);
    {
        FillContext ctx;
        DrawPathOptions d;
        d.FillContext = &ctx;
        FillPath(img.get(), &p, nullptr, &d);
        // Confirms that the context really holds a queue when the scope ends; without it the 0
        // below would prove nothing.
        ASSERT_EQ(pendingDestinationsForTest(), 1u);
    }
    EXPECT_EQ(pendingDestinationsForTest(), 0u);
    FillPath(img.get(), &p, nullptr, nullptr);
    EXPECT_EQ(alphas(img.get())[5], 255);
}

TEST_F(FillTest, TrimReleasesTheStencilPagesAndFillsStillWork) {
    auto img = NewImage(16, 16);
    Path p = square(0, 0, 16, 16);
    FillPath(img.get(), &p, nullptr, nullptr);
    (void)alphas(img.get());
    // The read above made the atlas create its pages, so the 0 after Trim shows a release and not
    // an atlas that was never used.
    EXPECT_GT(stencilAtlasForTest().imageCountForTest(), 0u);
    graphicsmem::Trim();
    EXPECT_EQ(stencilAtlasForTest().imageCountForTest(), 0u);
    auto again = NewImage(16, 16);
    FillPath(again.get(), &p, nullptr, nullptr);
    EXPECT_EQ(alphas(again.get())[40], 255);
}

TEST_F(FillTest, PrepareShadersTwiceGivesTheSameShaders) {
    auto a = PrepareShaders();
    ASSERT_TRUE(a) << a.error().Message();
    auto b = PrepareShaders();
    ASSERT_TRUE(b);
    // Compares the shader pointers themselves: the second call hands back the same objects and
    // builds no new set.
    EXPECT_EQ(*a, *b);
    for (Shader* s : *a) EXPECT_NE(s, nullptr);
}

TEST_F(FillTest, MisuseStops) {
    auto img = NewImage(8, 8);
    FillContext ctx;
    // Each death statement runs in a child process, so img and ctx are still intact for the checks
    // that follow.
    EXPECT_DEATH(ctx.PrepareShared(img.get(), -1, 0, 0), "vector: invalid fill preparation");
    EXPECT_DEATH(PrepareSharedAtlasRegion(img.get(), img->Bounds(), -1, false),
                 "vector: invalid shared atlas preparation");
    EXPECT_DEATH(PrepareSharedAtlasRegion(nullptr, Rectangle{}, 1, false), "vector: invalid shared atlas preparation");
    // Flushing the original with nothing queued is allowed. The block below then duplicates its
    // bytes at another address, and Flush on that duplicate has to stop the process.
    ctx.Flush();
    EXPECT_DEATH(
        {
            alignas(FillContext) unsigned char bytes[sizeof(FillContext)];
            std::memcpy(bytes, static_cast<void*>(&ctx), sizeof(FillContext));
            std::launder(reinterpret_cast<FillContext*>(bytes))->Flush();
        },
        "vector: FillContext must not be copied");
    auto gone = NewImage(8, 8);
    // The pointer in gone stays valid after Dispose, so the stop comes from the check for a
    // disposed image and not from a null pointer.
    gone->Dispose();
    Path p = square(0, 0, 4, 4);
    EXPECT_DEATH(FillPath(gone.get(), &p, nullptr, nullptr), "drovik: the image is already disposed");
}

// Stencil atlas layout.

TEST(StencilAtlas, SizeRounding) {
    EXPECT_EQ(roundUp16(0), 0);
    EXPECT_EQ(roundUp16(1), 16);
    EXPECT_EQ(roundUp16(16), 16);
    EXPECT_EQ(roundUp16(17), 32);
    // Each expected size is larger than its input, even when the input is itself a step: 16 gives
    // 18 and 18 gives 26, whereas roundUp16 keeps 16 as it is.
    std::pair<int, int> table[] = {{1, 16},     {15, 16},     {16, 18},     {100, 130},  {1000, 1478},
                                   {1920, 2217}, {4093, 4988}, {672, 986},   {17, 18},    {18, 26}};
    for (auto [n, want] : table) EXPECT_EQ(roundUpAtlasSize(n), want) << n;
}

class StencilAtlasLayout : public FillTest {};

TEST_F(StencilAtlasLayout, RegionsAndShelves) {
    atlas at;
    Rectangle dst = Rectangle::Rect(0, 0, 5000, 5000);
    std::vector<Path> paths(4);
    paths[0] = square(0, 0, 4000, 32);
    paths[1] = square(0, 0, 4000, 64);
    paths[2] = square(0, 0, 4000, 48);
    paths[3] = square(10.5f, 10.5f, 11, 11);  // 1 x 1
    std::vector<Rectangle> bounds(4, dst);
    at.setPaths(dst, paths, 4, false, bounds);
    const auto& regs = at.regionsForTest();
    ASSERT_EQ(regs.size(), 4u);
    // Regions are placed from tallest to shortest, so path 1 (height 64) comes first, then path 2
    // (48), path 0 (32) and path 3. pathIndex leads back to the caller's order, as
    // pathRenderingBoundsForTest does by being indexed by path.
    EXPECT_EQ(regs[0].pathIndex, 1);
    EXPECT_EQ(regs[0].imageBounds, Rectangle::Rect(0, 0, 4000, 64));
    EXPECT_EQ(regs[1].imageBounds, Rectangle::Rect(0, 64, 4000, 112));  // row keeps height 64
    EXPECT_EQ(regs[2].imageBounds, Rectangle::Rect(0, 128, 4000, 160));
    EXPECT_EQ(regs[3].pathIndex, 3);
    EXPECT_EQ(regs[3].imageBounds, Rectangle::Rect(4000, 128, 4016, 144));  // fits beside the third
    EXPECT_EQ(at.pathRenderingBoundsForTest()[3], Rectangle::Rect(10, 10, 26, 26));

    std::vector<Path> one(1);
    one[0] = square(10.5f, 10.5f, 11, 11);
    std::vector<Rectangle> b1(1, dst);
    at.setPaths(dst, one, 1, true, b1);
    // Anti-aliasing needs two stencil halves side by side, so the 16 x 16 region becomes 32 wide.
    // Half 1 is the right one, from x = 16 to 32.
    EXPECT_EQ(at.regionsForTest()[0].imageBounds, Rectangle::Rect(0, 0, 32, 16));
    ASSERT_NE(at.imageForTest(0), nullptr);
    EXPECT_EQ(at.imageForTest(0)->Size(), (std::pair<int, int>{4988, 195}));  // the first layout's page, reused
    Image* half1 = at.stencilBufferImageAt(0, true, 1, nullptr);
    ASSERT_NE(half1, nullptr);
    EXPECT_EQ(half1->Bounds(), Rectangle::Rect(16, 0, 32, 16));

    // Outside its destination bounds: no region, no stencil.
    std::vector<Rectangle> far(1, Rectangle::Rect(100, 100, 200, 200));
    at.setPaths(dst, one, 1, false, far);
    EXPECT_EQ(at.stencilBufferImageAt(0, false, 0, nullptr), nullptr);
    at.trimMemory();
}

TEST_F(StencilAtlasLayout, PreparedRegion) {
    atlas at;
    Rectangle dst = Rectangle::Rect(0, 0, 1920, 1080);
    at.prepareRegion(dst, Rectangle::Rect(0, 0, 200, 100), 100, false);
    ASSERT_EQ(at.imageCountForTest(), 1u);
    // 200 x 100 rounds up to 208 x 112. Across 4093 fit 19 of these, so 100 regions take 6 rows,
    // 672 high, and the size table takes 672 to 986.
    EXPECT_EQ(at.imageForTest(0)->Size(), (std::pair<int, int>{4093, 986}));
    ASSERT_NE(at.pageTouchImageForTest(), nullptr);

    atlas empty;
    // Two requests that must create no page: bounds wholly outside the destination, and a count of
    // zero.
    empty.prepareRegion(dst, Rectangle::Rect(3000, 3000, 3100, 3100), 10, false);
    EXPECT_EQ(empty.imageCountForTest(), 0u);
    empty.prepareRegion(dst, Rectangle::Rect(0, 0, 10, 10), 0, false);
    EXPECT_EQ(empty.imageCountForTest(), 0u);
    at.trimMemory();
    EXPECT_EQ(at.imageCountForTest(), 0u);
}

// The route depth and the route cache are prepared one after the other on
// the one atlas: the smaller second preparation keeps the first's room.
TEST_F(StencilAtlasLayout, APreparationKeepsTheRoomOfALargerOne) {
    atlas at;
    Rectangle dst = Rectangle::Rect(0, 0, 1920, 1080);
    at.prepareRegion(dst, Rectangle::Rect(0, 0, 200, 100), 100, false);
    at.prepareRegion(dst, Rectangle::Rect(0, 0, 200, 100), 10, true);
    EXPECT_GE(at.regionIndexRoomForTest(), 100u);
    EXPECT_GE(at.regionsForTest().capacity(), 100u);
    EXPECT_EQ(at.imageForTest(0)->Size(), (std::pair<int, int>{4093, 986}));
    at.trimMemory();
    // Only trimming gives the room back; the smaller preparation above left it alone.
    EXPECT_EQ(at.regionIndexRoomForTest(), 0u);
}

TEST_F(StencilAtlasLayout, ATallerLayoutReplacesThePageWithALargerOne) {
    atlas at;
    Rectangle dst = Rectangle::Rect(0, 0, 1000, 1000);
    std::vector<Path> paths(1);
    std::vector<Rectangle> bounds(1, dst);
    paths[0] = square(0, 0, 100, 20);
    at.setPaths(dst, paths, 1, false, bounds);
    Image* first = at.imageForTest(0);
    EXPECT_EQ(first->Size(), (std::pair<int, int>{130, 39}));
    paths[0] = square(0, 0, 50, 10);
    at.setPaths(dst, paths, 1, false, bounds);
    EXPECT_EQ(at.imageForTest(0), first);  // reused
    paths[0] = square(0, 0, 50, 100);
    at.setPaths(dst, paths, 1, false, bounds);
    // The region is now 64 x 112, too tall for 39, so a new page is made. Its width stays 130
    // although 64 needs less, so a replacement does not shrink in the other direction.
    EXPECT_EQ(at.imageForTest(0)->Size(), (std::pair<int, int>{130, 130}));
    at.trimMemory();
}

}  // namespace
}  // namespace drovik::vector
