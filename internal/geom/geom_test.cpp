/*
 * Checks vector arithmetic, nearest-point queries, curve length, tessellation and whole-route
 * polylines against values worked out by hand. Inputs are mostly 3-4-5 triangles, axis-aligned
 * segments and straight curves, so the expected results are short numbers and many comparisons can
 * be exact. Counts are checked as well as points, since the tolerance decides how many points a
 * curve gets.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "internal/geom/segment.hpp"
#include "internal/geom/vec2.hpp"

namespace hw::geom {
namespace {

// Meets the RouteVertex concept with plain fields. The routes below are brace-initialised by
// position, so the field order matters, and a vertex given only X and Y starts a straight segment.
struct Vertex {
    double X = 0, Y = 0;
    uint8_t Seg = 0;
    double CX = 0, CY = 0;
};

TEST(Vec2, Basics) {
    Vec2 a{3, 4};
    EXPECT_EQ(a.Length(), 5);
    EXPECT_EQ(a.LengthSq(), 25);
    EXPECT_EQ(a.Normalize(), (Vec2{0.6, 0.8}));
    EXPECT_EQ((Vec2{0, 0}).Normalize(), (Vec2{0, 0}));
    EXPECT_EQ(a.Sub({1, 1}), (Vec2{2, 3}));
    EXPECT_EQ(a.Scale(2), (Vec2{6, 8}));
    EXPECT_EQ(a.Distance({0, 0}), 5);
    EXPECT_EQ(a.DistanceSq({0, 0}), 25);
    EXPECT_EQ((Vec2{0, 0}).Lerp({10, 20}, 1.5), (Vec2{15, 30}));  // not clamped
}

TEST(Segment, ClosestPoint) {
    struct Case {
        const char* name;
        Vec2 p, a, b;
        double dist;
        Vec2 closest;
    };
    const Case cases[] = {
        {"coincident ends", {3, 4}, {0, 0}, {0, 0}, 5, {0, 0}},
        {"before start", {-3, 4}, {0, 0}, {10, 0}, 5, {0, 0}},
        {"past end", {13, 4}, {0, 0}, {10, 0}, 5, {10, 0}},
        {"middle", {5, -2}, {0, 0}, {10, 0}, 2, {5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = ClosestPointOnSegment(c.p, c.a, c.b);
        EXPECT_DOUBLE_EQ(h.Distance, c.dist);
        EXPECT_EQ(h.Closest, c.closest);
        EXPECT_DOUBLE_EQ(DistToSegment(c.p, c.a, c.b), c.dist);
    }
}

TEST(Bezier, LengthOfStraightCurve) {
    // With the control point at the midpoint the speed is a constant 36, so the weighted sum is 36
    // * 48 and dividing by 48 gives 36.
    EXPECT_NEAR(QuadBezierLength({0, 0}, {18, 0}, {36, 0}), 36, 1e-12);
}

TEST(Bezier, TessellationCounts) {
    struct Case {
        const char* name;
        Vec2 p0, p1, p2;
        double tol;
        size_t want;
    };
    // The count is ceil(length / tolerance) held to 2 to 500: 36 / 12 gives 3, 0 / 12 is raised to
    // 2, 2e6 is cut to 500, and 36 / 0 is infinite, which converts to the lowest integer and ends
    // at 2.
    const Case cases[] = {
        {"straight 36 at 12", {0, 0}, {18, 0}, {36, 0}, 12, 3},
        {"zero length", {5, 5}, {5, 5}, {5, 5}, 12, 2},
        {"very long", {0, 0}, {1e6, 0}, {2e6, 0}, 1, 500},
        {"zero tolerance", {0, 0}, {18, 0}, {36, 0}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pts = TessellateQuadBezier(c.p0, c.p1, c.p2, c.tol);
        ASSERT_EQ(pts.size(), c.want);
        EXPECT_EQ(pts.back(), c.p2);
    }
    auto pts = TessellateQuadBezier({0, 0}, {18, 0}, {36, 0}, 12);
    EXPECT_NEAR(pts[0].X, 12, 1e-12);
    EXPECT_NEAR(pts[1].X, 24, 1e-12);
    auto zero = TessellateQuadBezier({5, 5}, {5, 5}, {5, 5}, 12);
    EXPECT_EQ(zero[0], (Vec2{5, 5}));
}

TEST(TessellatePath, Routes) {
    EXPECT_TRUE(TessellatePath(std::vector<Vertex>{}, 12).empty());
    EXPECT_EQ(TessellatePath(std::vector<Vertex>{{7, 8}}, 12), (std::vector<Vec2>{{7, 8}}));

    std::vector<Vertex> straight{{0, 0, 0}, {100, 0, 7}, {100, 100, 1}};  // last Seg never read; 7 is straight
    EXPECT_EQ(TessellatePath(straight, 12), (std::vector<Vec2>{{0, 0}, {100, 0}, {100, 100}}));

    std::vector<Vertex> curved{{0, 0, 1, 18, 0}, {36, 0}, {36, 50}};
    auto out = TessellatePath(curved, 12);
    // The first vertex, three curve points for 36 / 12 and one straight end make 5.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], (Vec2{0, 0}));
    EXPECT_EQ(out[3], (Vec2{36, 0}));
    EXPECT_EQ(out[4], (Vec2{36, 50}));
}

}  // namespace
}  // namespace hw::geom
