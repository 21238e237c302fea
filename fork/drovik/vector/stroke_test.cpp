/*
 * Strokes small paths with AddStroke and checks the outline it appends, by exact points, by
 * bounds, or by whether a chosen spot is covered. The stroke helper gives each outline its own
 * Path, points reduces a sub-path to its end points, and winding fills the outline and counts the
 * triangles around a spot. Points are compared exactly for a straight line, while joins, rings and
 * curves are probed at spots just inside or outside the expected edge.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fork/drovik/vector/path.hpp"

namespace drovik::vector {
namespace {

// A line keeps its end in p1, a quadratic keeps its control there and its end in p2, so controls
// are left out.
std::vector<point> points(const subPath& s) {
    std::vector<point> out{s.start};
    for (const op& o : s.ops) out.push_back(o.typ == opTypeQuadTo ? o.p2 : o.p1);
    return out;
}

// src is not const because AddStroke normalises the path it is given; TransformNormaliseAndCurves
// checks that effect on its source.
Path stroke(Path& src, StrokeOptions o, GeoM g = {}) {
    Path out;
    AddStrokeOptions a{o, g};
    out.AddStroke(src, &a);
    return out;
}

// Winding of the fan triangles over a point (pick points off the fan diagonals).
int winding(Path& p, float x, float y) {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    p.AppendVerticesAndIndicesForFilling(v, idx);
    int w = 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        auto side = [&](const Vertex& p0, const Vertex& p1) {
            // Cross product of the edge and the vector to the point; its sign tells the side. For
            // (0,0), (10,0), (0,10) and the point (1,1) the three values are 10, 80 and 10, so w
            // goes up by one.
            return (p1.DstX - p0.DstX) * (y - p0.DstY) - (p1.DstY - p0.DstY) * (x - p0.DstX);
        };
        float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
        if (s0 > 0 && s1 > 0 && s2 > 0) w++;
        if (s0 < 0 && s1 < 0 && s2 < 0) w--;
    }
    return w;
}

TEST(Stroke, ButtLine) {
    Path l;
    l.MoveTo(0, 0);
    l.LineTo(10, 0);
    // Width 2 puts the edges 1 to each side: out along y = 1, back along y = -1, and the closing
    // line repeats the start as fifth point.
    Path s = stroke(l, {2, LineCapButt, LineJoinMiter, 2.5f});
    ASSERT_EQ(s.subPathCount(), 1u);
    EXPECT_TRUE(s.subPathAt(0).closed);
    auto p = points(s.subPathAt(0));
    const std::vector<std::pair<float, float>> want = {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}};
    ASSERT_EQ(p.size(), want.size());
    for (size_t i = 0; i < p.size(); i++) {
        EXPECT_EQ(p[i].x, want[i].first) << i;
        EXPECT_EQ(p[i].y, want[i].second) << i;
    }
}

TEST(Stroke, CapsExtend) {
    Path l;
    l.MoveTo(0, 0);
    l.LineTo(10, 0);
    Path sq = stroke(l, {2, LineCapSquare, LineJoinMiter, 2.5f});
    Rectangle b = sq.Bounds();
    EXPECT_EQ(b.Min.X, -1);
    EXPECT_EQ(b.Max.X, 11);
    Path rd = stroke(l, {2, LineCapRound, LineJoinMiter, 2.5f});
    b = rd.Bounds();
    EXPECT_EQ(b.Min.X, -1);
    EXPECT_EQ(b.Max.X, 11);
    EXPECT_GT(rd.subPathAt(0).ops.size(), sq.subPathAt(0).ops.size());
}

TEST(Stroke, Joins) {
    // A right-angle corner has a miter ratio of 1 / sin(45°), about 1.41. A limit of 2.5 keeps the
    // miter; 1.2 falls back to the bevel.
    auto corner = [](float limit, LineJoin j) {
        Path l;
        l.MoveTo(0, 0);
        l.LineTo(10, 0);
        l.LineTo(10, 10);
        return stroke(l, {2, LineCapButt, j, limit});
    };
    // The outer corner is at (11, -1) for a miter.
    Path miter = corner(2.5f, LineJoinMiter);
    EXPECT_EQ(miter.Bounds().Min.Y, -1);
    EXPECT_EQ(miter.Bounds().Max.X, 11);
    EXPECT_NE(winding(miter, 10.9f, -0.9f), 0);
    Path bevel = corner(1.2f, LineJoinMiter);
    // The bevel edge runs from (10, -1) to (11, 0), where x - y = 11. The first spot gives 11.8
    // and is outside, the second 10.5 and is inside.
    EXPECT_EQ(winding(bevel, 10.9f, -0.9f), 0);
    EXPECT_NE(winding(bevel, 10.2f, -0.3f), 0);
    Path round = corner(0, LineJoinRound);
    EXPECT_NE(winding(round, 10.5f, -0.4f), 0);
    EXPECT_EQ(winding(round, 10.9f, -0.9f), 0);

    Path back;
    back.MoveTo(0, 0);
    back.LineTo(10, 0);
    back.LineTo(0, 0);
    // A full reversal has no finite miter point, so even a limit of 100 must not lengthen the
    // outline.
    Path b = stroke(back, {2, LineCapButt, LineJoinMiter, 100});
    EXPECT_EQ(b.Bounds().Max.X, 10);  // no miter spike
}

TEST(Stroke, ClosedSquareIsARing) {
    Path sq;
    sq.MoveTo(0, 0);
    sq.LineTo(10, 0);
    sq.LineTo(10, 10);
    sq.LineTo(0, 10);
    sq.Close();
    Path s = stroke(sq, {2, LineCapButt, LineJoinMiter, 2.5f});
    EXPECT_EQ(s.subPathCount(), 2u);
    // The outer and the inner loop must run opposite ways, or their windings would not cancel in
    // the hole.
    EXPECT_EQ(winding(s, 5.3f, 4.6f), 0);
    EXPECT_NE(winding(s, 5, 0.5f), 0);
    EXPECT_NE(winding(s, 10.5f, 5), 0);
}

TEST(Stroke, TransformNormaliseAndCurves) {
    Path l;
    l.MoveTo(0, 0);
    l.LineTo(0, 0);
    l.MoveTo(3, 3);  // a duplicated point and an op-less sub-path go
    l.LineTo(3, 3);
    l.LineTo(13, 3);
    l.LineTo(13, 3);
    Path out;
    out.MoveTo(-50, -50);
    out.LineTo(-40, -50);
    GeoM g;
    g.Translate(5, 0);
    AddStrokeOptions o{{2, LineCapButt, LineJoinMiter, 2.5f}, g};
    out.AddStroke(l, &o);
    ASSERT_EQ(l.subPathCount(), 1u);
    EXPECT_EQ(l.subPathAt(0).ops.size(), 1u);
    EXPECT_EQ(out.subPathAt(0).start.x, -50);  // earlier sub-paths stay
    // The transform moves the outline: 3 + 5 = 8.
    EXPECT_EQ(out.subPathAt(1).start.x, 8);

    Path none;
    AddStrokeOptions zero{};
    none.AddStroke(l, &zero);
    none.AddStroke(l, nullptr);
    EXPECT_EQ(none.subPathCount(), 0u);

    Path q;
    q.MoveTo(0, 0);
    q.QuadTo(50, 100, 100, 0);
    Path qs = stroke(q, {4, LineCapButt, LineJoinMiter, 2.5f});
    Rectangle b = qs.Bounds();
    // The curve peaks at y = 50 halfway, and half the width of 4 adds 2.
    EXPECT_NEAR(b.Max.Y, 52, 1);
    EXPECT_NE(winding(qs, 50, 50), 0);
    EXPECT_EQ(winding(qs, 50, 40), 0);

    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    q.AppendVerticesAndIndicesForStroke(v, idx, nullptr);
    EXPECT_TRUE(v.empty());
    StrokeOptions so{2, LineCapButt, LineJoinMiter, 2.5f};
    q.AppendVerticesAndIndicesForStroke(v, idx, &so);
    EXPECT_FALSE(v.empty());
}

}  // namespace
}  // namespace drovik::vector
