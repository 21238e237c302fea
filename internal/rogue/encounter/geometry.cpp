/*
 * Builds enemy routes as lists of points in which a curved point carries the control for the
 * segment leading to the next point, so a finished route closes on a plain one. Line and arc
 * builders return whole routes, the spiral appends to one, and the last two functions stitch or
 * bend existing pieces. Where both are used, route points are clamped and controls are left free.
 */
#include "internal/rogue/encounter/geometry.hpp"

#include <algorithm>
#include <cmath>

#include "internal/pmath/pmath.hpp"

namespace hw::rogue::encounter {

double clampX(double x) { return x < 350 ? 350 : (x > 1850 ? 1850 : x); }
double clampY(double y) { return y < 100 ? 100 : (y > 1030 ? 1030 : y); }

data::PathPoint plainPoint(double x, double y) { return data::PathPoint{x, y, data::SegType::Straight, 0, 0}; }

data::PathPoint curvedPoint(double x, double y, Point control) {
    return data::PathPoint{x, y, data::SegType::Quad, control.X, control.Y};
}

Point perpOffset(data::RandomSource& rng, double x1, double y1, double x2, double y2, double scale) {
    double dx = x2 - x1, dy = y2 - y1;
    double l = pmath::Sqrt(dx * dx + dy * dy);
    Point m{(x1 + x2) / 2, (y1 + y2) / 2};
    // Leaves before the draws, as there is no direction to be perpendicular to and the division by
    // l would fail.
    if (l < 1e-6) return m;
    // Side and distance are drawn in separate statements because C++ does not fix the order of
    // operands within one expression.
    double side = rng.Float64() < 0.5 ? -1 : 1;
    double d = (0.6 + 0.8 * rng.Float64()) * scale * side;
    // (-dy/l, dx/l) is the unit normal of A-B. From (0, 0) to (0, 10) it is (-1, 0), so a positive
    // d moves the point toward smaller x.
    return Point{m.X - dy / l * d, m.Y + dx / l * d};
}

data::EnemyPath randomCurvedPath(data::RandomSource& rng, int64_t n, double x0, double y0, double x1, double y1,
                                 double bend) {
    if (n <= 0) n = 1;
    data::EnemyPath out;
    out.Points.reserve(size_t(n) + 1);
    double nd = double(n);
    for (int64_t i = 0; i < n; ++i) {
        double t = double(i) / nd, t2 = double(i + 1) / nd;
        double px = x0 + t * (x1 - x0), py = y0 + t * (y1 - y0);
        double qx = x0 + t2 * (x1 - x0), qy = y0 + t2 * (y1 - y0);
        double len = pmath::Sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
        Point c = perpOffset(rng, px, py, qx, qy, bend * len);
        out.Points.push_back(curvedPoint(clampX(px), clampY(py), c));
    }
    out.Points.push_back(plainPoint(clampX(x1), clampY(y1)));
    return out;
}

data::EnemyPath bezierArc(data::RandomSource* rng, int64_t n, double cx, double cy, double r, double a0, double a1) {
    if (n <= 0) n = 1;
    double d = (a1 - a0) / double(n);
    // The tangents at a step's two ends meet at the half angle, r / cos(d/2) from the centre. This
    // needs steps shorter than half a turn, where the cosine reaches zero.
    double k = r / pmath::Cos(d / 2);
    data::EnemyPath out;
    out.Points.reserve(size_t(n) + 1);
    double last = a0;
    for (int64_t i = 0; i < n; ++i) {
        double t = a0 + double(i) * d, t2 = t + d;
        double m = (t + t2) / 2;
        Point c{cx + k * pmath::Cos(m), cy + k * pmath::Sin(m)};
        if (rng) {
            // Named locals keep the order x, then y. The shift is at most 2.5% of r either way, 5
            // pixels for r = 200.
            double ux = rng->Float64();
            double uy = rng->Float64();
            c.X += 0.05 * r * (ux - 0.5);
            c.Y += 0.05 * r * (uy - 0.5);
        }
        out.Points.push_back(curvedPoint(cx + r * pmath::Cos(t), cy + r * pmath::Sin(t), c));
        // The end point reuses the last step's own angle, which rounding may leave slightly off
        // a1.
        last = t2;
    }
    out.Points.push_back(plainPoint(cx + r * pmath::Cos(last), cy + r * pmath::Sin(last)));
    return out;
}

void appendSpiralArm(data::RandomSource& rng, data::EnemyPath& route, const SpiralArm& arm, Point core) {
    double n = double(arm.N);
    for (int64_t j = 0; j < arm.N; ++j) {
        double t = double(j) / n, t2 = double(j + 1) / n;
        double a = arm.A0 + arm.Turn * t * arm.Sweep;
        double a2 = arm.A0 + arm.Turn * t2 * arm.Sweep;
        double r = (1 - arm.Shrink * t) * arm.Radius;
        Point p{arm.CX + r * pmath::Cos(a), arm.CY + arm.Squash * r * pmath::Sin(a)};
        double rc = (1 - arm.Shrink * (t + t2) / 2) * arm.Radius;
        // A half-step cosine at or below the guard skips the division, which would otherwise throw
        // the control far out or flip its sign. Seven points over 3 pi give a cosine of 0.78, so a
        // radius of 300 puts the control at about 384.
        if (arm.Guard) {
            double h = pmath::Cos(std::abs(a2 - a) / 2);
            if (h > *arm.Guard) rc = rc / h;
        } else {
            rc = rc / pmath::Cos((a2 - a) / 2);
        }
        // Limits the control by the arm's full radius, not the shrunken one; a Cap of 1.6 on 300
        // allows 480.
        rc = std::min(rc, arm.Cap * arm.Radius);
        double am = (a + a2) / 2;
        Point c{arm.CX + rc * pmath::Cos(am), arm.CY + arm.Squash * rc * pmath::Sin(am)};
        if (arm.Jitter) {
            double ux = rng.Float64();
            double uy = rng.Float64();
            c.X += arm.Jitter->X * (ux - 0.5);
            c.Y += arm.Jitter->Y * (uy - 0.5);
        }
        route.Points.push_back(curvedPoint(clampX(p.X), clampY(p.Y), c));
    }
    // The exit sits at the full Radius whatever Shrink is. Its control is the midpoint to the
    // core, so the last leg is straight unless clamping moved the exit.
    if (arm.Exit) {
        double a = arm.A0 + arm.Turn * arm.Sweep;
        Point e{arm.CX + arm.Radius * pmath::Cos(a), arm.CY + arm.Squash * arm.Radius * pmath::Sin(a)};
        route.Points.push_back(curvedPoint(clampX(e.X), clampY(e.Y), Point{(core.X + e.X) / 2, (core.Y + e.Y) / 2}));
    }
    // The core is not clamped, since CheckLevel compares a route's end with the core exactly.
    route.Points.push_back(plainPoint(core.X, core.Y));
}

data::EnemyPath joinRoutes(data::EnemyPath a, const data::EnemyPath& b) {
    // The joint is kept once, as b's first point, because that one carries the curve onward. An
    // empty a yields b.
    if (!a.Points.empty()) a.Points.pop_back();
    a.Points.insert(a.Points.end(), b.Points.begin(), b.Points.end());
    return a;
}

void bendLastToward(data::RandomSource& rng, data::EnemyPath& route, Point to, double scale) {
    // The route must hold at least one point. Its position stays; the segment type and control are
    // replaced.
    auto& last = route.Points.back();
    Point c = perpOffset(rng, last.X, last.Y, to.X, to.Y, scale);
    last = curvedPoint(last.X, last.Y, c);
}

}  // namespace hw::rogue::encounter
