/*
 * Builds a path as a row of sub-paths and reshapes it for drawing. Drawing calls extend the last
 * sub-path from its current position: arcs become cubics, cubics become quadratics, and LineTo and
 * QuadTo do the storing. Adding geometry discards the flattened polygons, so stale ones are not
 * reused. Validity is cached per sub-path and has to be cleared when points change. Bounds skips
 * sub-paths with non-finite points, and normalize strips zero-length segments and empty sub-paths.
 */
#include "fork/drovik/vector/path.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "internal/core/panic.hpp"

namespace drovik::vector {

namespace {

constexpr float twoPi32 = 6.2831855f;

// Exact comparison, with no tolerance. NaN equals nothing, itself included, so a segment ending in
// NaN is not dropped as zero-length and stays for isValid to find.
bool samePoint(point a, point b) { return a.x == b.x && a.y == b.y; }

bool finite(point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The floored remainder of an angle difference by a full turn.
float euclideanMod(float d) {
    // Floor, unlike truncation, also lifts negative differences: for d = -1, q is -1 and the
    // result is about 5.283.
    float q = static_cast<float>(std::floor(static_cast<double>(d) / static_cast<double>(twoPi32)));
    return d - q * twoPi32;
}

// The two curves share their end points, and q is chosen so that they also meet at t = 0.5, so
// only the quarter points need comparing.
bool isQuadraticCloseEnoughToCubic(point p0, point p1, point p2, point p3, point q, float tolerance) {
    for (float t : {0.25f, 0.75f}) {
        float s = 1 - t;
        float qx = s * s * p0.x + 2 * s * t * q.x + t * t * p3.x;
        float qy = s * s * p0.y + 2 * s * t * q.y + t * t * p3.y;
        float cx = s * s * s * p0.x + 3 * s * s * t * p1.x + 3 * s * t * t * p2.x + t * t * t * p3.x;
        float cy = s * s * s * p0.y + 3 * s * s * t * p1.y + 3 * s * t * t * p2.y + t * t * t * p3.y;
        float dx = qx - cx, dy = qy - cy;
        float dist = dx * dx + dy * dy;
        if (!(dist <= tolerance * tolerance)) return false;  // NaN fails
    }
    return true;
}

point mid(point a, point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

}  // namespace

vec2 vec2::norm() const {
    float l = static_cast<float>(std::hypot(static_cast<double>(x), static_cast<double>(y)));
    if (l == 0) {
        float n = std::numeric_limits<float>::quiet_NaN();
        return {n, n};
    }
    return {x / l, y / l};
}

// The answer is kept until isCachedValidValid is cleared, so code that edits start or ops directly
// has to clear it too.
bool subPath::isValid() {
    if (isCachedValidValid) return cachedValid;
    bool ok = finite(start);
    for (size_t i = 0; ok && i < ops.size(); i++) {
        const op& o = ops[i];
        ok = finite(o.p1) && (o.typ != opTypeQuadTo || finite(o.p2));
    }
    cachedValid = ok;
    isCachedValidValid = true;
    return ok;
}

// Not scaled to unit length. A quadratic whose control equals its end gives a zero vector here,
// and norm turns that into NaN; normalize rewrites such curves as lines.
vec2 subPath::endDir(size_t i) const {
    const op& o = ops[i];
    switch (o.typ) {
    case opTypeLineTo: {
        point from = start;
        if (i > 0) from = ops[i - 1].typ == opTypeQuadTo ? ops[i - 1].p2 : ops[i - 1].p1;
        return {o.p1.x - from.x, o.p1.y - from.y};
    }
    case opTypeQuadTo:
        return {o.p2.x - o.p1.x, o.p2.y - o.p1.y};
    }
    hw::panicf("not reached");
}

void Path::Reset() {
    // addSubPath hands slots out again without clearing them, so they have to be emptied here.
    for (size_t i = 0; i < subPathsLen; i++) subPaths[i].clear();
    subPathsLen = 0;
    resetFlatPaths();
}

void Path::copySubPathsFrom(const Path& src) {
    resetFlatPaths();
    for (size_t i = 0; i < src.subPathsLen; i++) {
        const subPath& s = src.subPaths[i];
        subPath& d = addSubPath();
        d.start = s.start;
        d.closed = s.closed;
        d.cachedValid = d.isCachedValidValid = false;
        d.ops.assign(s.ops.begin(), s.ops.end());
    }
}

// The returned reference lasts only until the next call, since emplace_back may move the vector.
subPath& Path::addSubPath() {
    if (subPathsLen == subPaths.size()) subPaths.emplace_back();
    return subPaths[subPathsLen++];
}

void Path::resetLastSubPathCacheStates() {
    if (subPath* s = last()) s->cachedValid = s->isCachedValidValid = false;
}

// On an empty path p is left untouched. CubicTo, cubicTo and ArcTo rely on that: they load p with
// their first control point beforehand.
bool Path::currentPosition(point& p) const {
    if (subPathsLen == 0) return false;
    const subPath& s = subPaths[subPathsLen - 1];
    if (s.ops.empty()) {
        p = s.start;
    } else {
        const op& o = s.ops.back();
        p = o.typ == opTypeQuadTo ? o.p2 : o.p1;
    }
    return true;
}

void Path::MoveTo(float x, float y) {
    resetFlatPaths();
    // A last sub-path without ops is reused, so two MoveTo calls in a row leave one sub-path with
    // the later start.
    if (subPathsLen == 0 || !last()->ops.empty()) addSubPath();
    resetLastSubPathCacheStates();
    subPath* s = last();
    s->start = {x, y};
    s->closed = false;
}

// On an empty path the target becomes the start and the equality test then returns, so the call
// acts like MoveTo. After Close, a new sub-path begins at the closed one's start.
void Path::LineTo(float x, float y) {
    resetFlatPaths();
    if (subPathsLen == 0) {
        addSubPath().start = {x, y};
    } else if (last()->closed) {
        // Copied out first, because addSubPath changes what last() returns and may move the
        // storage.
        point st = last()->start;
        addSubPath().start = st;
    }
    resetLastSubPathCacheStates();
    point cur;
    currentPosition(cur);
    if (samePoint(cur, {x, y})) return;
    last()->ops.push_back({opTypeLineTo, {x, y}, {}});
}

void Path::QuadTo(float x1, float y1, float x2, float y2) {
    resetFlatPaths();
    if (subPathsLen == 0) {
        addSubPath().start = {x1, y1};
    } else if (last()->closed) {
        point st = last()->start;
        addSubPath().start = st;
    }
    resetLastSubPathCacheStates();
    point cur;
    currentPosition(cur);
    // Only end points are compared: a quadratic that returns to the current position is dropped
    // wherever its control lies.
    if (samePoint(cur, {x2, y2})) return;
    last()->ops.push_back({opTypeQuadTo, {x1, y1}, {x2, y2}});
}

void Path::CubicTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    point p1{x1, y1}, p2{x2, y2}, p3{x3, y3};
    point p0 = p1;
    currentPosition(p0);
    float minX = std::min({p0.x, p1.x, p2.x, p3.x}), maxX = std::max({p0.x, p1.x, p2.x, p3.x});
    float minY = std::min({p0.y, p1.y, p2.y, p3.y}), maxY = std::max({p0.y, p1.y, p2.y, p3.y});
    // The factor is 1/1024, so control points spanning 512 units allow an error of 0.5. It is
    // computed once, which holds every split piece to the same absolute error.
    float tolerance = std::max(maxX - minX, maxY - minY) * 0.0009765625f;
    cubicTo(p1, p2, p3, tolerance, 0);
}

void Path::cubicTo(point p1, point p2, point p3, float tolerance, int depth) {
    point p0 = p1;
    currentPosition(p0);
    // This is 0.75 * (p1 + p2) - 0.25 * (p0 + p3). With x values 0, 4, 8 and 12 it gives 6 + 3 - 3
    // = 6.
    point q{0.75f * p2.x + (0.75f * p1.x - 0.25f * p0.x) - 0.25f * p3.x,
            0.75f * p2.y + (0.75f * p1.y - 0.25f * p0.y) - 0.25f * p3.y};
    // Depths 0 to 5 may split, so one cubic yields at most 64 quadratics. Without the finite
    // tests, NaN points would fail the closeness test at each depth and always reach that limit.
    if (depth <= 5 && !isQuadraticCloseEnoughToCubic(p0, p1, p2, p3, q, tolerance) && finite(p0) &&
        finite(p1) && finite(p2) && finite(p3)) {
        point p01 = mid(p0, p1), p12 = mid(p1, p2), p23 = mid(p2, p3);
        point p012 = mid(p01, p12), p123 = mid(p12, p23);
        point m = mid(p012, p123);
        // The first half has to be stored first: the second call takes its p0 from the current
        // position, which is then m.
        cubicTo(p01, p012, m, tolerance, depth + 1);
        cubicTo(p123, p23, p3, tolerance, depth + 1);
        return;
    }
    QuadTo(q.x, q.y, p3.x, p3.y);
}

void Path::Close() {
    resetFlatPaths();
    if (subPathsLen == 0) return;
    // This comes before the flag is set, because LineTo on a closed sub-path would open a new one.
    // It stores nothing if the path is already back at its start.
    if (!last()->ops.empty()) LineTo(last()->start.x, last()->start.y);
    last()->closed = true;
}

// The angles are first rearranged so that start runs to end in the asked direction. A NaN or
// infinite angle makes the sweep NaN, which fails the comparisons and loop conditions below, so
// nothing is added.
void Path::Arc(float x, float y, float r, float a0, float a1, Direction dir) {
    bool cw = dir == Clockwise;
    float start, end, sweep;
    if (cw) {
        start = a0;
        end = euclideanMod(a1 - a0) + a0;
        sweep = end - a0;
    } else {
        end = a1;
        start = euclideanMod(a0 - a1) + a1;
        sweep = start - a1;
    }
    // Different angles that reduce to no sweep mean a full circle, as with 0 and twoPi32. Equal
    // angles keep a zero sweep and add at most a line to that point on the circle.
    if (sweep == 0 && a0 != a1) {
        sweep = static_cast<float>(6.283185307179586);
        if (cw) {
            end = a0 + twoPi32;
        } else {
            start = a1 + twoPi32;
        }
    }
    if (sweep <= 1.5707963267948966) {
        float cs = static_cast<float>(std::cos(static_cast<double>(start)));
        float ss = static_cast<float>(std::sin(static_cast<double>(start)));
        float ce = static_cast<float>(std::cos(static_cast<double>(end)));
        float se = static_cast<float>(std::sin(static_cast<double>(end)));
        point s{x + r * cs, y + r * ss}, e{x + r * ce, y + r * se};
        LineTo(s.x, s.y);
        // Distance of the cubic's controls from its ends, along the tangents. For r = 100 and a
        // sweep of a sixth of a turn it is about 35.7.
        float k = r * static_cast<float>(4 * std::tan(static_cast<double>(sweep) / 4) / 3);
        if (cw) {
            CubicTo(s.x + k * -ss, s.y + k * cs, e.x + k * se, e.y + k * -ce, e.x, e.y);
        } else {
            CubicTo(s.x + k * ss, s.y + k * -cs, e.x + k * -se, e.y + k * ce, e.x, e.y);
        }
        return;
    }
    // Pieces of this size are under the quarter-turn limit above, so the recursion goes one level
    // deep. A sweep of 3 is cut into 1.047, 1.047 and 0.906, the last clamped to end.
    constexpr double third = 1.0471975511965979;
    double m = start;
    if (cw) {
        while (m < end) {
            Arc(x, y, r, static_cast<float>(m), static_cast<float>(std::min(m + third, static_cast<double>(end))),
                Clockwise);
            m += third;
        }
    } else {
        while (m > end) {
            Arc(x, y, r, static_cast<float>(m), static_cast<float>(std::max(m - third, static_cast<double>(end))),
                CounterClockwise);
            m -= third;
        }
    }
}

void Path::ArcTo(float x1, float y1, float x2, float y2, float r) {
    point p1{x1, y1}, p2{x2, y2};
    point p0 = p1;
    currentPosition(p0);
    float ddx = p0.x - p2.x, ddy = p0.y - p2.y;
    if (ddx * ddx + ddy * ddy <= r * r) {
        LineTo(p2.x, p2.y);
        return;
    }
    vec2 dA{p0.x - p1.x, p0.y - p1.y}, dB{p2.x - p1.x, p2.y - p1.y};
    // A leg of zero length has no direction to normalise. An empty path also gets here, unless p1
    // is within r of p2, because p0 then equals p1.
    if ((dA.x == 0 && dA.y == 0) || (dB.x == 0 && dB.y == 0)) {
        LineTo(p1.x, p1.y);
        return;
    }
    vec2 uA = dA.norm(), uB = dB.norm();
    double theta = 1.5707963267948966 - std::asin(static_cast<double>(uA.x * uB.x + uA.y * uB.y));
    if (theta == 0) {
        LineTo(p2.x, p2.y);
        return;
    }
    // Distance from the corner to both tangent points. For p0 (0, 0), p1 (20, 0), p2 (20, 20) and
    // r = 10, k is 10, t0 is (10, 0) and the centre is (10, 10). The arc ends at (20, 10), not at
    // p2.
    float k = r / static_cast<float>(std::tan(theta / 2));
    point t0{p1.x + k * uA.x, p1.y + k * uA.y};
    auto at = [](float yv, float xv) {
        return static_cast<float>(std::atan2(static_cast<double>(yv), static_cast<double>(xv)));
    };
    if (uA.x * uB.y >= uA.y * uB.x) {
        point c{t0.x + r * -uA.y, t0.y + r * uA.x};
        Arc(c.x, c.y, r, at(-uA.x, uA.y), at(uB.x, -uB.y), CounterClockwise);
    } else {
        point c{t0.x + r * uA.y, t0.y + r * -uA.x};
        Arc(c.x, c.y, r, at(uA.x, -uA.y), at(-uB.x, uB.y), Clockwise);
    }
}

void Path::AddPath(const Path& src, const AddPathOptions* options) {
    resetFlatPaths();
    GeoM g;
    if (options) g = options->GeoM;
    double a = g.Element(0, 0), b = g.Element(0, 1), tx = g.Element(0, 2);
    double c = g.Element(1, 0), d = g.Element(1, 1), ty = g.Element(1, 2);
    auto tr = [&](point p) {
        return point{static_cast<float>(a * p.x + b * p.y + tx), static_cast<float>(c * p.x + d * p.y + ty)};
    };
    size_t n = src.subPathsLen;
    size_t first = subPathsLen;
    // All slots are added before any reference is taken, since adding may move them. When a path
    // of two sub-paths is added to itself, slots 2 and 3 are filled from 0 and 1.
    for (size_t i = 0; i < n; i++) addSubPath();
    for (size_t i = 0; i < n; i++) {
        // src may be this path: read through the index, never a held reference.
        subPath& dst = subPaths[first + i];
        const subPath& s = (&src == this) ? subPaths[i] : src.subPaths[i];
        dst.start = tr(s.start);
        dst.closed = s.closed;
        dst.cachedValid = dst.isCachedValidValid = false;
        dst.ops.clear();
        for (size_t j = 0; j < s.ops.size(); j++) {
            const op o = s.ops[j];
            if (o.typ == opTypeQuadTo) {
                dst.ops.push_back({opTypeQuadTo, tr(o.p1), tr(o.p2)});
            } else {
                dst.ops.push_back({o.typ, tr(o.p1), {}});
            }
        }
    }
}

// Adds storage without changing subPathsLen, so the new slots still count as unused.
void Path::Reserve(int64_t n, int64_t m) {
    if (n < 0 || m < 0) hw::panicf("vector: negative path capacity");
    if (subPaths.size() < static_cast<size_t>(n)) subPaths.resize(static_cast<size_t>(n));
    for (size_t i = 0; i < static_cast<size_t>(n); i++) subPaths[i].ops.reserve(static_cast<size_t>(m));
}

Rectangle Path::Bounds() {
    int64_t minX = std::numeric_limits<int64_t>::max(), minY = minX;
    int64_t maxX = std::numeric_limits<int64_t>::min(), maxY = maxX;
    auto considerX = [&](float v) {
        minX = std::min(minX, static_cast<int64_t>(std::floor(static_cast<double>(v))));
        maxX = std::max(maxX, static_cast<int64_t>(std::ceil(static_cast<double>(v))));
    };
    auto considerY = [&](float v) {
        minY = std::min(minY, static_cast<int64_t>(std::floor(static_cast<double>(v))));
        maxY = std::max(maxY, static_cast<int64_t>(std::ceil(static_cast<double>(v))));
    };
    auto quadAxis = [](float c, float k, float e, auto&& consider) {
        float a = c - 2 * k + e;
        // Below this curvature the division for t is unreliable, so the control value is included
        // instead, which can only widen the box. Otherwise the true extreme is used: for 0, 10, 0,
        // t is 0.5 and the value is 5, not 10.
        if (std::fabs(a) >= 0.0625f) {
            float t = (c - k) / a;
            consider(c);
            consider(e);
            if (0 < t && t < 1) {
                float s = 1 - t;
                consider((k * ((t + t) * s) + (s * s) * c) + (t * t) * e);
            }
        } else {
            consider(c);
            consider(k);
            consider(e);
        }
    };
    for (size_t i = 0; i < subPathsLen; i++) {
        subPath& s = subPaths[i];
        // Converting NaN or infinity to an integer is undefined, so such sub-paths must not reach
        // the lambdas.
        if (!s.isValid()) continue;
        point cur = s.start;
        for (const op& o : s.ops) {
            if (o.typ == opTypeQuadTo) {
                quadAxis(cur.x, o.p1.x, o.p2.x, considerX);
                quadAxis(cur.y, o.p1.y, o.p2.y, considerY);
                cur = o.p2;
            } else {
                considerX(cur.x), considerY(cur.y), considerX(o.p1.x), considerY(o.p1.y);
                cur = o.p1;
            }
        }
    }
    // Fails when nothing was considered, as the limits are still crossed, and when the box has no
    // width or height: a horizontal line at y = 2 gives an empty rectangle, one at y = 2.5 does
    // not.
    if (minX < maxX && minY < maxY) {
        return Rectangle{{static_cast<int>(minX), static_cast<int>(minY)},
                         {static_cast<int>(maxX), static_cast<int>(maxY)}};
    }
    return Rectangle{};
}

// Compacts ops in place, then the sub-paths. Afterwards each sub-path in use has at least one op,
// which AddStroke needs before it reads the first and last.
void Path::normalize() {
    for (size_t i = 0; i < subPathsLen; i++) {
        subPath& s = subPaths[i];
        point cur = s.start;
        size_t kept = 0;
        for (size_t j = 0; j < s.ops.size(); j++) {
            op o = s.ops[j];
            if (o.typ == opTypeLineTo) {
                if (samePoint(o.p1, cur)) continue;
                cur = o.p1;
            } else {
                point k = o.p1, e = o.p2;
                if (samePoint(e, cur)) continue;
                bool line = true;
                if (!samePoint(k, cur) && !samePoint(k, e)) {
                    // Zero when the control lies on the line through both ends, as with (0, 0),
                    // (2, 2), (4, 4): 4 * 2 - 2 * 4 = 0. NaN is not zero, so such a curve stays a
                    // curve.
                    float side = (e.y - cur.y) * (k.x - cur.x) - (k.y - cur.y) * (e.x - cur.x);
                    line = side == 0;
                }
                if (line) o = {opTypeLineTo, e, {}};
                cur = e;
            }
            s.ops[kept++] = o;
        }
        s.ops.resize(kept);
    }
    // Drop emptied sub-paths by rotating them past the end, so each slot keeps
    // its own op storage.
    size_t kept = 0;
    for (size_t i = 0; i < subPathsLen; i++) {
        if (subPaths[i].ops.empty()) continue;
        if (kept != i) std::swap(subPaths[kept], subPaths[i]);
        kept++;
    }
    for (size_t i = kept; i < subPathsLen; i++) subPaths[i].clear();
    subPathsLen = kept;
}

}  // namespace drovik::vector
