/*
 * Pins down the rules of Path: how building calls open, reuse and close sub-paths, how curves and
 * arcs turn into lines and quadratics, and what bounds, normalising and filling make of them.
 * Building calls edit the sub-paths directly, while filling also derives flat point lists that the
 * next edit throws away. Many checks count ops, since a missing or extra op is how a broken rule
 * shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fork/drovik/vector/path.hpp"
#include "internal/core/testing/alloc_counter.hpp"

namespace drovik::vector {
namespace {

TEST(Path, LineToAndMoveToRules) {
    Path p;
    // With no current point LineTo acts as MoveTo: it sets the start and adds no op.
    p.LineTo(5, 5);
    ASSERT_EQ(p.subPathCount(), 1u);
    EXPECT_EQ(p.subPathAt(0).start.x, 5);
    EXPECT_TRUE(p.subPathAt(0).ops.empty());
    p.LineTo(6, 5);
    p.LineTo(6, 5);  // to the current point: nothing
    p.QuadTo(100, 100, 6, 5);  // ends where it starts: nothing
    EXPECT_EQ(p.subPathAt(0).ops.size(), 1u);

    // The current point is (6, 5), so closing adds a line back to (5, 5) as the second op.
    p.Close();
    ASSERT_EQ(p.subPathAt(0).ops.size(), 2u);
    EXPECT_TRUE(p.subPathAt(0).closed);
    // Drawing on after a close opens a new sub-path at the closed one's start, (5, 5), and then
    // adds the line.
    p.LineTo(9, 9);
    ASSERT_EQ(p.subPathCount(), 2u);
    EXPECT_EQ(p.subPathAt(1).start.x, 5);
    EXPECT_EQ(p.subPathAt(1).ops.size(), 1u);

    Path q;
    q.MoveTo(1, 1);
    // The first sub-path has no ops yet, so the second MoveTo moves its start instead of adding
    // another.
    q.MoveTo(2, 2);
    EXPECT_EQ(q.subPathCount(), 1u);
    EXPECT_EQ(q.subPathAt(0).start.x, 2);
    q.LineTo(3, 2);
    q.LineTo(2, 2);
    q.Close();  // already at the start: only the flag
    EXPECT_EQ(q.subPathAt(0).ops.size(), 2u);
    EXPECT_TRUE(q.subPathAt(0).closed);
}

TEST(Path, Cubics) {
    Path p;
    p.MoveTo(0, 0);
    // One quadratic fits this cubic exactly: its control is (3 * 10 - 0) / 2 = 15 seen from the
    // start and (3 * 20 - 30) / 2 = 15 from the end.
    p.CubicTo(10, 0, 20, 0, 30, 0);  // controls at thirds of the chord
    EXPECT_EQ(p.subPathAt(0).ops.size(), 1u);

    Path n;
    n.MoveTo(0, 0);
    // A NaN never satisfies a flatness test, yet the splitting must end; one op is expected.
    n.CubicTo(std::nanf(""), 0, 20, 40, 30, 0);
    EXPECT_EQ(n.subPathAt(0).ops.size(), 1u);

    Path s;
    s.MoveTo(0, 0);
    s.CubicTo(0, 100, 100, -100, 100, 0);  // an S curve needs splitting
    size_t got = s.subPathAt(0).ops.size();
    EXPECT_GT(got, 1u);
    // Splitting has an upper bound, and the last piece must still end exactly on the given end
    // point.
    EXPECT_LE(got, 64u);
    EXPECT_EQ(s.subPathAt(0).ops.back().p2.x, 100);
}

TEST(Path, Arcs) {
    Path full;
    full.Arc(0, 0, 10, 0, 6.2831855f, Clockwise);
    ASSERT_EQ(full.subPathCount(), 1u);
    EXPECT_EQ(full.subPathAt(0).start.x, 10);
    EXPECT_EQ(full.subPathAt(0).start.y, 0);
    // Six pieces of a third of pi, each a single quadratic at radius 10.
    EXPECT_GE(full.subPathAt(0).ops.size(), 6u);
    Rectangle b = full.Bounds();
    EXPECT_EQ(b.Min.X, -10);
    EXPECT_EQ(b.Max.X, 10);

    Path wide, narrow;
    constexpr float deg = 3.14159265f / 180;
    wide.Arc(0, 0, 1000, 0, 100 * deg, Clockwise);
    narrow.Arc(0, 0, 1000, 0, 60 * deg, Clockwise);
    // This arc begins where the one before ended, so no joining line is added and 60 + 40 degrees
    // must give the same ops as 100 in one go.
    narrow.Arc(0, 0, 1000, 60 * deg, 100 * deg, Clockwise);
    ASSERT_EQ(wide.subPathAt(0).ops.size(), narrow.subPathAt(0).ops.size());

    Path same;
    // Equal angles leave only the start point.
    same.Arc(0, 0, 10, 1, 1, Clockwise);
    ASSERT_EQ(same.subPathCount(), 1u);
    EXPECT_TRUE(same.subPathAt(0).ops.empty());

    Path corner;
    corner.MoveTo(0, 0);
    // The three points lie on one line, so there is no corner to round and only the line to (10,
    // 0) remains.
    corner.ArcTo(10, 0, 20, 0, 5);
    ASSERT_EQ(corner.subPathAt(0).ops.size(), 1u);
    EXPECT_EQ(corner.subPathAt(0).ops[0].p1.x, 10);
    EXPECT_EQ(corner.subPathAt(0).ops[0].p1.y, 0);

    Path round;
    round.MoveTo(0, 0);
    // At a right angle the arc touches each leg one radius from the corner: a line to (5, 0), then
    // a curve that ends at (10, 5).
    round.ArcTo(10, 0, 10, 10, 5);  // a right-angle corner
    const subPath& r = round.subPathAt(0);
    ASSERT_GE(r.ops.size(), 2u);
    EXPECT_EQ(r.ops[0].p1.x, 5);
    EXPECT_NEAR(r.ops.back().p2.x, 10, 1e-4);
    EXPECT_NEAR(r.ops.back().p2.y, 5, 1e-4);
}

TEST(Path, Bounds) {
    Path q;
    q.MoveTo(0, 0);
    // Bounds follow the curve and not its control: halfway, y is 2 * 0.25 * 10 = 5.
    q.QuadTo(5, 10, 10, 0);
    Rectangle b = q.Bounds();
    EXPECT_EQ(b.Min.X, 0);
    EXPECT_EQ(b.Min.Y, 0);
    EXPECT_EQ(b.Max.X, 10);
    EXPECT_EQ(b.Max.Y, 5);

    Path h;
    h.MoveTo(1, 3);
    h.LineTo(8, 3);
    // A level line has no height, so the result is the zero rectangle and Max.X is 0, not 8.
    EXPECT_TRUE(h.Bounds().Empty());
    EXPECT_EQ(h.Bounds().Max.X, 0);

    Path n;
    n.MoveTo(0, 0);
    n.LineTo(10, std::numeric_limits<float>::quiet_NaN());
    n.LineTo(0, 10);
    EXPECT_EQ(n.Bounds().Dx(), 0);

    Path f;
    // Bounds grow outward to whole numbers: 0.5 goes down to 0, 3.2 up to 4 and 4.7 up to 5.
    f.MoveTo(0.5f, 0.5f);
    f.LineTo(3.2f, 4.7f);
    b = f.Bounds();
    EXPECT_EQ(b.Min.X, 0);
    EXPECT_EQ(b.Max.X, 4);
    EXPECT_EQ(b.Max.Y, 5);
}

TEST(Path, AddPathTransforms) {
    Path src;
    src.MoveTo(1, 2);
    src.QuadTo(3, 4, 5, 6);
    src.Close();
    AddPathOptions o;
    o.GeoM.Translate(10, 20);
    Path dst;
    dst.AddPath(src, &o);
    ASSERT_EQ(dst.subPathCount(), 1u);
    const subPath& s = dst.subPathAt(0);
    EXPECT_EQ(s.start.x, 11);
    EXPECT_TRUE(s.closed);
    ASSERT_EQ(s.ops.size(), 2u);
    EXPECT_EQ(s.ops[0].p2.y, 26);
    // The transform must skip this unused point, or it would become (10, 20).
    EXPECT_EQ(s.ops[1].p2.x, 0);  // a line's second point is zero

    // Source and destination share their storage here, so growing it can invalidate references
    // into the source; exactly one copy must come out.
    dst.AddPath(dst, nullptr);  // onto itself
    ASSERT_EQ(dst.subPathCount(), 2u);
    EXPECT_EQ(dst.subPathAt(1).ops.size(), 2u);
}

TEST(Path, ReserveAndReuseAllocateNothing) {
    EXPECT_DEATH({
        Path p;
        p.Reserve(-1, 0);
    }, "vector: negative path capacity");
    Path p;
    p.Reserve(4, 16);
    // Created after Reserve, so only the building below is counted. Each round uses 4 sub-paths of
    // 15 lines, within what was reserved, and Reset must keep that storage.
    hw::testing::AllocationCounter counter;
    for (int frame = 0; frame < 3; frame++) {
        p.Reset();
        for (int s = 0; s < 4; s++) {
            p.MoveTo(0, static_cast<float>(s));
            for (int i = 1; i < 16; i++) p.LineTo(static_cast<float>(i), static_cast<float>(s + i));
        }
    }
    EXPECT_EQ(counter.Count(), 0u);
}

TEST(Path, NormalizeDropsDegenerateAndKeepsSlotsClean) {
    Path p;
    p.MoveTo(0, 0);
    p.QuadTo(5, 5, 10, 10);  // collinear: becomes a line
    p.QuadTo(20, 0, 30, 10);
    p.MoveTo(50, 50);
    p.LineTo(50, 50);  // adds nothing, the sub-path stays empty
    p.MoveTo(0, 0);
    Path empty;
    empty.MoveTo(1, 1);
    empty.LineTo(2, 2);
    empty.MoveTo(3, 3);  // empty sub-path before a full one
    empty.LineTo(4, 4);
    // Written directly, because LineTo would refuse to add a line of zero length.
    empty.subPathAt(0).ops[0].p1 = {1, 1};  // make the first op zero length
    empty.normalize();
    ASSERT_EQ(empty.subPathCount(), 1u);
    EXPECT_EQ(empty.subPathAt(0).start.x, 3);
    // The dropped sub-path's slot is used again here; ops left in it would show up in the new
    // sub-path.
    empty.MoveTo(7, 7);
    EXPECT_TRUE(empty.subPathAt(1).ops.empty());

    p.normalize();
    ASSERT_EQ(p.subPathCount(), 1u);
    ASSERT_EQ(p.subPathAt(0).ops.size(), 2u);
    EXPECT_EQ(p.subPathAt(0).ops[0].typ, opTypeLineTo);
    EXPECT_EQ(p.subPathAt(0).ops[1].typ, opTypeQuadTo);
    // The end direction of a quadratic runs from its control to its end: (30, 10) - (20, 0) = (10,
    // 10).
    vec2 d = p.subPathAt(0).endDir(1);
    EXPECT_EQ(d.x, 10);
    EXPECT_TRUE(std::isnan(vec2{0, 0}.norm().x));
}

TEST(Flatten, FansAndMerging) {
    Path t;
    t.MoveTo(0, 0);
    t.LineTo(10, 0);
    t.LineTo(0, 10);
    t.Close();
    // Two vertices are already there, so the new indices must start at 2 and not at 0.
    std::vector<Vertex> v(2);
    std::vector<uint32_t> idx;
    t.AppendVerticesAndIndicesForFilling(v, idx);
    // The closing segment back to the start is a fourth point: a second,
    // empty triangle that the winding rules ignore.
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(idx, (std::vector<uint32_t>{2, 3, 4, 2, 4, 5}));
    EXPECT_EQ(v[2].ColorA, 1);

    Path line;
    line.MoveTo(0, 0);
    line.LineTo(5, 5);
    std::vector<Vertex> lv;
    line.AppendVerticesAndIndicesForFilling(lv, idx);
    // Two points enclose no area, so nothing is emitted, but the flat path is still built.
    EXPECT_TRUE(lv.empty());
    EXPECT_EQ(line.flatPathAt(0).points.size(), 2u);

    Path near;
    near.MoveTo(0, 0);
    near.LineTo(0.005f, 0.005f);  // merged
    near.LineTo(0.02f, 0);        // kept
    std::vector<Vertex> nv;
    near.AppendVerticesAndIndicesForFilling(nv, idx);
    EXPECT_EQ(near.flatPathAt(0).points.size(), 2u);

    Path quad;
    quad.MoveTo(0, 0);
    // The control lies 0.4 off the chord and the curve itself only 0.2, flat enough for one
    // segment.
    quad.QuadTo(5, 0.4f, 10, 0);
    quad.AppendVerticesAndIndicesForFilling(nv, idx);
    EXPECT_EQ(quad.flatPathAt(0).points.size(), 2u);
    quad.QuadTo(20, 40, 30, 0);
    EXPECT_EQ(quad.flatPathCount(), 0u);  // the edit emptied the cache
    quad.AppendVerticesAndIndicesForFilling(nv, idx);
    EXPECT_GT(quad.flatPathAt(0).points.size(), 4u);

    EXPECT_TRUE(isPointCloseToSegment({5, 0.5f}, {0, 0}, {10, 0}, 0.5f));
    // The limit itself counts as close: 0.5 passes, 0.6 does not.
    EXPECT_FALSE(isPointCloseToSegment({5, 0.6f}, {0, 0}, {10, 0}, 0.5f));
    // A segment of zero length is treated as a point; the distance is about 0.42.
    EXPECT_TRUE(isPointCloseToSegment({0.3f, 0.3f}, {0, 0}, {0, 0}, 0.5f));
}

}  // namespace
}  // namespace drovik::vector
