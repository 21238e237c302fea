/*
 * Finds the nearest point on a segment and measures, samples and tessellates quadratic curves.
 * Tessellation takes the curve's length, divides it by the tolerance to pick a point count, then
 * evaluates the curve at that many evenly spaced parameters.
 */
#include "internal/geom/segment.hpp"

#include <cmath>
#include <limits>

namespace hw::geom {

SegmentHit ClosestPointOnSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 d = b.Sub(a);
    double l = d.X * d.X + d.Y * d.Y;
    if (l == 0) return {p.Distance(a), a};
    Vec2 ap = p.Sub(a);
    // Projection of p as a fraction of the segment, then held to 0 to 1: p (13, 4) on (0, 0)-(10,
    // 0) gives 130 / 100 = 1.3, so the end at 1 is used.
    double t = (ap.X * d.X + ap.Y * d.Y) / l;
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    Vec2 c = a.Add(d.Scale(t));
    return {p.Distance(c), c};
}

double DistToSegment(Vec2 p, Vec2 a, Vec2 b) { return ClosestPointOnSegment(p, a, b).Distance; }

Vec2 QuadBezierPoint(Vec2 p0, Vec2 p1, Vec2 p2, double t) {
    double u = 1 - t;
    double w0 = u * u, w1 = 2 * u * t, w2 = t * t;
    return {w0 * p0.X + w1 * p1.X + w2 * p2.X, w0 * p0.Y + w1 * p1.Y + w2 * p2.Y};
}

namespace {

// Length of the curve's derivative at t, where d0 is p1 - p0 and d1 is p2 - p1.
double speedAt(Vec2 d0, Vec2 d1, double t) {
    double u = 1 - t;
    Vec2 v{2 * u * d0.X + 2 * t * d1.X, 2 * u * d0.Y + 2 * t * d1.Y};
    return v.Length();
}

// Go-style float-to-int conversion on amd64: anything out of range,
// including NaN and infinities, becomes the most negative integer.
int64_t truncToInt(double v) {
    // A negated range test, because NaN fails both comparisons and must land here too.
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

}  // namespace

double QuadBezierLength(Vec2 p0, Vec2 p1, Vec2 p2) {
    Vec2 d0 = p1.Sub(p0), d1 = p2.Sub(p1);
    double sum = speedAt(d0, d1, 0) + speedAt(d0, d1, 1);
    for (int i = 1; i <= 15; ++i) {
        double s = speedAt(d0, d1, double(i) / 16);
        sum += (i % 2 == 1 ? 4 : 2) * s;
    }
    // Simpson's factor h / 3 with h = 1/16.
    return sum / 48;
}

std::vector<Vec2> TessellateQuadBezier(Vec2 p0, Vec2 p1, Vec2 p2, double tolerance) {
    int64_t n = truncToInt(std::ceil(QuadBezierLength(p0, p1, p2) / tolerance));
    if (n < 2) n = 2;
    if (n > 500) n = 500;
    std::vector<Vec2> out;
    out.reserve(size_t(n));
    for (int64_t i = 1; i <= n; ++i) out.push_back(QuadBezierPoint(p0, p1, p2, double(i) / double(n)));
    return out;
}

}  // namespace hw::geom
