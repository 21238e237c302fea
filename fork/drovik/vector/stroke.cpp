// Strokes are built as outline paths and filled with the non-zero rule.

#include <cmath>
#include <limits>

#include "fork/drovik/vector/path.hpp"
#include "internal/core/panic.hpp"

namespace drovik::vector {

namespace {

point add(point a, point b) { return {a.x + b.x, a.y + b.y}; }
point sub(point a, point b) { return {a.x - b.x, a.y - b.y}; }
point mul(point a, float k) { return {a.x * k, a.y * k}; }
// Turns (1, 0) into (0, 1). Every offset uses this same side of the direction of travel, so
// walking a sub-path backwards yields its other edge.
point perp(point v) { return {-v.y, v.x}; }
// A zero vector becomes NaN, which the finite tests and range comparisons further down reject.
point nrm(point v) {
    vec2 n = vec2{v.x, v.y}.norm();
    return {n.x, n.y};
}
bool same(point a, point b) { return a.x == b.x && a.y == b.y; }
bool finite(point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
point opEnd(const op& o) { return o.typ == opTypeQuadTo ? o.p2 : o.p1; }
point opStart(const subPath& s, size_t i) { return i == 0 ? s.start : opEnd(s.ops[i - 1]); }
point endDir(const subPath& s, size_t i) {
    vec2 d = s.endDir(i);
    return {d.x, d.y};
}

struct controls {
    point c[5];
};

// C0 and C4 lie on the two sides, C2 straight out along n.
controls controlPositions(point p, point n, float hw) {
    point pn = perp(n);
    return {{add(p, mul(pn, hw)), add(p, mul(add(n, pn), hw)), add(p, mul(n, hw)), add(p, mul(sub(n, pn), hw)),
             sub(p, mul(pn, hw))}};
}

}  // namespace

point crossingPointForTwoLines(point p0, point p1, point q0, point q1) {
    point dp = sub(p1, p0), dq = sub(q1, q0);
    float det = dp.x * dq.y - dp.y * dq.x;
    // The lines are endless and dp and dq are not normalised, so this limit depends on their
    // lengths as well as on the angle. Callers have to test the result with finite.
    if (std::fabs(det) < 1e-6f) {
        float n = std::numeric_limits<float>::quiet_NaN();
        return {n, n};
    }
    float cp = p0.y * dp.x - p0.x * dp.y;
    float cq = q0.y * dq.x - q0.x * dq.y;
    return {(dq.x * cp - dp.x * cq) / det, (dq.y * cp - dp.y * cq) / det};
}

// Adds only the far end of the offset line. The near end has to be the current position already,
// left there by MoveTo, the previous segment or a joint.
void Path::appendParalleledLine(point p, point e, float hw) {
    if (same(p, e)) hw::panicf("not reached");
    point q = add(e, mul(nrm(perp(sub(e, p))), hw));
    LineTo(q.x, q.y);
}

// True means the piece is dealt with, which includes adding nothing when it ends where it began.
// False leaves a real curve to the caller.
bool Path::appendParalleledLineForQuadIfNeeded(point p0, point p1, point p2, float hw) {
    if (same(p0, p1) && same(p1, p2)) hw::panicf("not reached");
    if (same(p0, p2)) return true;
    if (!same(p0, p1) && !same(p1, p2)) {
        float s = (p2.y - p0.y) * (p1.x - p0.x) - (p1.y - p0.y) * (p2.x - p0.x);
        if (s != 0) return false;  // NaN counts as not 0
    }
    appendParalleledLine(p0, p2, hw);
    return true;
}

void Path::appendParalleledQuad(point p0, point p1, point p2, float hw) {
    if (appendParalleledLineForQuadIfNeeded(p0, p1, p2, hw)) return;
    doAppendParalleledQuad(0, p0, p1, p2, hw);
}

void Path::doAppendParalleledQuad(int depth, point p0, point p1, point p2, float hw) {
    // Halving can shrink a piece to a single point, on which the next call would panic.
    if (same(p0, p1) && same(p1, p2)) return;
    if (appendParalleledLineForQuadIfNeeded(p0, p1, p2, hw)) return;
    point nA = nrm(perp(sub(p1, p0))), nB = nrm(perp(sub(p2, p1))), nC = nrm(perp(sub(p2, p0)));
    point q0 = add(p0, mul(nA, hw)), q2 = add(p2, mul(nB, hw));
    point m = add(mul(p2, 0.25f), add(mul(p1, 0.5f), mul(p0, 0.25f)));
    // Solves for the control that puts the new curve's midpoint exactly hw from the original's,
    // along the normal of the chord, which is parallel to the tangent there.
    point q1 = sub(mul(add(m, mul(nC, hw)), 2), mul(add(q2, q0), 0.5f));
    if (depth <= 5 && finite(q0) && finite(q1) && finite(q2)) {
        bool ok = true;
        for (float t : {0.25f, 0.75f}) {
            float s = 1 - t;
            point nt = nrm(perp(add(mul(sub(p1, p0), s), mul(sub(p2, p1), t))));
            point qt = add(add(mul(q0, s * s), mul(q1, 2 * s * t)), mul(q2, t * t));
            point bt = add(add(mul(p0, s * s), mul(p1, 2 * s * t)), mul(p2, t * t));
            // Measured from a point 2 * hw out on the same side, so a curve at the right offset
            // gives a distance of hw. For hw = 64 it has to lie between 63 and 65. NaN fails and
            // causes a split.
            point d = sub(qt, add(bt, mul(nt, 2 * hw)));
            float d2 = d.x * d.x + d.y * d.y;
            float lo = std::max(hw * 63 / 64, 0.f), hi = hw * 65 / 64;
            if (!(lo * lo <= d2 && d2 <= hi * hi)) {
                ok = false;
                break;
            }
        }
        if (!ok) {
            point p01 = mul(add(p0, p1), 0.5f), p12 = mul(add(p1, p2), 0.5f), mid = mul(add(p01, p12), 0.5f);
            doAppendParalleledQuad(depth + 1, p0, p01, mid, hw);
            doAppendParalleledQuad(depth + 1, mid, p12, p2, hw);
            return;
        }
    }
    // q0 is not stored: it is expected to be the current position, as for lines. Pieces at the
    // depth limit or with non-finite points are also emitted here.
    QuadTo(q1.x, q1.y, q2.x, q2.y);
}

// Links the offset end of one segment, a, to the offset start of the next, b. The current position
// should be a, so it runs right after the segment is added. The ends of an open sub-path get no
// joint, since caps cover them.
void Path::addJoint(const subPath& s, size_t i, bool reversed, float hw, const StrokeOptions& o) {
    size_t n = s.ops.size();
    point j, d0, d1;
    if (!reversed) {
        size_t next = i + 1;
        if (i == n - 1) {
            if (!s.closed) return;
            next = 0;
        }
        j = opEnd(s.ops[i]);
        d0 = nrm(endDir(s, i));
        // p1 is the end of a line or the control of a quadratic, so this gives the starting
        // direction of either kind.
        d1 = nrm(sub(s.ops[next].p1, opStart(s, next)));
    } else {
        size_t next;
        if (i == 0) {
            if (!s.closed) return;
            next = n - 1;
        } else {
            next = i - 1;
        }
        j = opStart(s, i);
        d0 = nrm(sub(j, s.ops[i].p1));
        point e = endDir(s, next);
        d1 = nrm({-e.x, -e.y});
    }
    if (same(d0, d1)) return;
    point a = add(j, mul(perp(d0), hw)), b = add(j, mul(perp(d1), hw));
    // The offset side is the inner side of the turn, so a straight link is enough whatever the
    // join style.
    if (d0.x * d1.y - d0.y * d1.x > 0) {
        LineTo(b.x, b.y);
        return;
    }
    switch (o.LineJoin) {
    case LineJoinMiter: {
        // The angle between the two segments at the corner. A right angle gives a ratio of 1 /
        // sin(45°), about 1.414, so a limit of 1.4 bevels it. The ratio is at least 1, so the
        // default limit of 0 always bevels.
        double theta = 1.5707963267948966 - std::asin(static_cast<double>(-(d0.x * d1.x + d0.y * d1.y)));
        float ratio = static_cast<float>(std::fabs(1 / std::sin(theta / 2)));
        if (ratio <= o.MiterLimit) {
            point x = crossingPointForTwoLines(a, add(a, d0), b, add(b, d1));
            if (finite(x)) LineTo(x.x, x.y);
        }
        LineTo(b.x, b.y);
        return;
    }
    case LineJoinBevel:
        LineTo(b.x, b.y);
        return;
    case LineJoinRound: {
        // Points outwards, halfway round the corner. The join is made in two halves that meet at
        // mp, with x1 and x2 where the tangent at mp crosses the two edges. Nearly parallel lines
        // give NaN there and fall back to a bevel.
        point m = nrm(sub(d0, d1));
        point mp = add(j, mul(m, hw));
        point x1 = crossingPointForTwoLines(a, add(a, d0), mp, add(mp, perp(m)));
        point x2 = crossingPointForTwoLines(b, add(b, d1), mp, add(mp, perp(m)));
        if (finite(mp) && finite(x1) && finite(x2)) {
            ArcTo(x1.x, x1.y, mp.x, mp.y, hw);
            ArcTo(x2.x, x2.y, b.x, b.y, hw);
            return;
        }
        LineTo(b.x, b.y);
        return;
    }
    }
}

void Path::appendParalleledPathFromSubPath(const subPath& s, float hw, const StrokeOptions& o) {
    if (s.ops.empty()) hw::panicf("not reached");
    point p = s.start;
    for (size_t i = 0; i < s.ops.size(); i++) {
        const op& x = s.ops[i];
        if (x.typ == opTypeQuadTo) {
            appendParalleledQuad(p, x.p1, x.p2, hw);
        } else {
            appendParalleledLine(p, x.p1, hw);
        }
        p = opEnd(x);
        addJoint(s, i, false, hw, o);
    }
}

void Path::appendParalleledPathFromSubPathReversed(const subPath& s, float hw, const StrokeOptions& o) {
    if (s.ops.empty()) hw::panicf("not reached");
    // The test happens before the decrement, so the unsigned index ends after 0 without wrapping
    // inside the body.
    for (size_t i = s.ops.size(); i-- > 0;) {
        const op& x = s.ops[i];
        point e = opEnd(x), p = opStart(s, i);
        switch (x.typ) {
        case opTypeLineTo: appendParalleledLine(e, p, hw); break;
        case opTypeQuadTo: appendParalleledQuad(e, x.p1, p, hw); break;
        default: hw::panicf("not reached");
        }
        addJoint(s, i, true, hw, o);
    }
}

void Path::AddStroke(Path& src, const AddStrokeOptions* options) {
    // Written so that a NaN width is refused along with zero and negative ones. src is not
    // normalised in that case.
    if (!options || !(options->StrokeOptions.Width > 0)) return;
    const StrokeOptions& o = options->StrokeOptions;
    float hw = o.Width / 2;
    src.normalize();
    // Taken after normalize, which lowers subPathsLen if src is this path and had empty sub-paths.
    // Sub-paths from k on are transformed at the end.
    size_t k = subPathsLen;
    auto cap = [&](const controls& c) {
        switch (o.LineCap) {
        case LineCapButt: LineTo(c.c[4].x, c.c[4].y); break;
        case LineCapRound:
            ArcTo(c.c[1].x, c.c[1].y, c.c[2].x, c.c[2].y, hw);
            ArcTo(c.c[3].x, c.c[3].y, c.c[4].x, c.c[4].y, hw);
            break;
        case LineCapSquare:
            LineTo(c.c[1].x, c.c[1].y);
            LineTo(c.c[3].x, c.c[3].y);
            LineTo(c.c[4].x, c.c[4].y);
            break;
        }
    };
    // Fixed before the loop, as stroking a path onto itself raises the count and the new outlines
    // must not be stroked too.
    size_t n = src.subPathsLen;
    for (size_t i = 0; i < n; i++) {
        // Stroking a path onto itself: appending may move src's storage, so
        // work from a copy then (only then, since copying allocates).
        subPath copy;
        const subPath* sp = &src.subPaths[i];
        if (&src == this) {
            copy = src.subPaths[i];
            sp = &copy;
        }
        const subPath& s = *sp;
        // The direction points backwards out of the start, so c[4] is where the forward edge
        // begins and c[0] where the reversed edge finishes.
        controls start = controlPositions(s.start, nrm(sub(s.start, s.ops[0].p1)), hw);
        MoveTo(start.c[4].x, start.c[4].y);
        appendParalleledPathFromSubPath(s, hw, o);
        controls end = controlPositions(opEnd(s.ops.back()), nrm(endDir(s, s.ops.size() - 1)), hw);
        // A closed sub-path becomes two loops running in opposite directions, whose windings
        // cancel in the middle and leave it unfilled. An open one becomes a single loop: forward
        // edge, end cap, reversed edge, start cap.
        if (s.closed) {
            Close();
            MoveTo(end.c[4].x, end.c[4].y);
        } else {
            cap(end);
        }
        appendParalleledPathFromSubPathReversed(s, hw, o);
        if (!s.closed) cap(start);
        Close();
    }
    // The matrix is applied to the finished outline, so it also scales or skews the stroke's
    // width.
    if (options->GeoM == GeoM{}) return;
    const GeoM& g = options->GeoM;
    double a = g.Element(0, 0), b = g.Element(0, 1), tx = g.Element(0, 2);
    double c = g.Element(1, 0), d = g.Element(1, 1), ty = g.Element(1, 2);
    auto tr = [&](point& p) {
        p = {static_cast<float>(a * p.x + b * p.y + tx), static_cast<float>(c * p.x + d * p.y + ty)};
    };
    for (size_t i = k; i < subPathsLen; i++) {
        subPath& s = subPaths[i];
        tr(s.start);
        for (op& x : s.ops) {
            tr(x.p1);
            if (x.typ == opTypeQuadTo) tr(x.p2);
        }
    }
}

// The outline is built in a temporary path, so this path gains no sub-paths, but AddStroke still
// normalises it when the width is above zero.
void Path::AppendVerticesAndIndicesForStroke(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices,
                                             const StrokeOptions* options) {
    if (!options) return;
    Path outline;
    AddStrokeOptions o{*options, GeoM{}};
    outline.AddStroke(*this, &o);
    outline.AppendVerticesAndIndicesForFilling(vertices, indices);
}

}  // namespace drovik::vector
