/*
 * Draws small animated line-art icons from plain lines, circles, rectangles and glow shapes placed
 * around a centre (x, y) in units of s. No state is kept between frames: each icon works out its
 * whole picture from t, so the same t gives the same frame. The small helpers turn t into a
 * repeating fraction or a swing and fade the card's colour. Many icons hand a list of points to
 * tracer, which uses the path functions to run a streak along it. Later calls paint over earlier
 * ones, so the order of the draws is the layering.
 */
#include "internal/scenes/stageselect/icons.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "internal/draw/catalogue.hpp"

namespace hw::stageselect {
namespace {

using shapes::RGBA;
using geom::Vec2;

constexpr double iconsPi = std::numbers::pi;

// Scales the alpha alone and leaves the colour channels as they are. The clamp comes before the
// cast, which drops the fraction: alpha 255 at 0.5 gives 127.
RGBA times(RGBA c, double k) { return {c.R, c.G, c.B, uint8_t(std::clamp(k * c.A, 0.0, 255.0))}; }
// A smooth swing between 0 and 1, f times a second; ph shifts it in whole cycles, not radians.
// With t and ph both 0 it starts at 0.5.
double pulse(double t, double f, double ph) { return 0.5 + 0.5 * std::sin(2 * iconsPi * (f * t + ph)); }
// A sawtooth from 0 up to 1 that jumps back to 0, the position fed to tracer. At f 0.16 a lap
// takes 6.25 seconds; t 10 with ph 0.05 gives 1.65, so 0.65. Subtracting the floor keeps the
// result from going negative even when v is.
double phase(double t, double f, double ph) {
    double v = f * t + ph;
    return v - std::floor(v);
}
double tri(double q) { return q < 0.5 ? 2 * q : 2 * (1 - q); }
// iconCampaign and iconEndless pass these shape numbers as literals, so a change here does not
// reach them.
constexpr shapes::ShapeType hexagon = 3, diamond = 7;
double segLen(Vec2 a, Vec2 b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

// A bright stroke along the path from p - tail to p, with a dot at its head.
Vec2 tracer(drovik::Image* dst, std::span<const Vec2> pts, double p, double tail, RGBA c, double w, double dot,
            RGBA dotColor) {
    // The tail is cut off at the path's start, so after each wrap the streak grows out of the
    // first point rather than reaching back to the end.
    drawIconPathSegment(dst, pts, c, std::max(0.0, p - tail), p, w);
    Vec2 h = iconPointOnPath(pts, p);
    // A dot of 0 leaves the head bare and dotColor unused; callers then mark the returned head
    // themselves or go without.
    if (dot > 0) shapes::DrawCircleFilled(dst, dotColor, h.X, h.Y, dot);
    return h;
}

}  // namespace

// Starting at the second point makes an empty or single-point path measure 0, which the two
// functions below treat as nothing to walk along.
double iconPathLength(std::span<const Vec2> pts) {
    double l = 0;
    for (size_t i = 1; i < pts.size(); ++i) l += segLen(pts[i - 1], pts[i]);
    return l;
}

// Walks the segments until the wanted distance falls inside one, then interpolates there. For
// segments of 0.62, 0.52 and 0.68, q 0.5 wants 0.91 of 1.82: that is 0.29 into the second, so f is
// about 0.56.
Vec2 iconPointOnPath(std::span<const Vec2> pts, double q) {
    if (pts.empty()) return {};
    if (pts.size() == 1) return pts[0];
    q = std::clamp(q, 0.0, 1.0);
    double L = iconPathLength(pts);
    if (L <= 0) return pts[0];
    double d = 0, want = q * L;
    for (size_t i = 1; i < pts.size(); ++i) {
        double l = segLen(pts[i - 1], pts[i]);
        // Repeated points make a segment of no length; skipping it avoids a division by zero.
        if (l <= 0) continue;
        if (want <= d + l) {
            double f = (want - d) / l;
            return {pts[i - 1].X + (pts[i].X - pts[i - 1].X) * f, pts[i - 1].Y + (pts[i].Y - pts[i - 1].Y) * f};
        }
        d += l;
    }
    // Reached when rounding leaves the wanted distance just past the summed segments.
    return pts.back();
}

// Draws the overlap of the stretch [a, b] with each segment's own span [d, d + l], so a streak
// bends round corners. With segments 0.62, 0.52 and 0.68, a stretch from 0.51 to 0.91 becomes two
// lines, 0.51 to 0.62 and 0.62 to 0.91.
void drawIconPathSegment(drovik::Image* dst, std::span<const Vec2> pts, RGBA c, double from, double to, double w) {
    if (pts.size() < 2) return;
    from = std::clamp(from, 0.0, 1.0), to = std::clamp(to, 0.0, 1.0);
    double L = iconPathLength(pts);
    if (from >= to || L <= 0) return;
    double d = 0, a = from * L, b = to * L;
    for (size_t i = 1; i < pts.size(); ++i) {
        double l = segLen(pts[i - 1], pts[i]);
        if (l <= 0) continue;
        double s0 = std::max(a, d), s1 = std::min(b, d + l);
        if (s1 > s0) {
            auto at = [&](double s) {
                double f = (s - d) / l;
                return Vec2{pts[i - 1].X + (pts[i].X - pts[i - 1].X) * f, pts[i - 1].Y + (pts[i].Y - pts[i - 1].Y) * f};
            };
            Vec2 p0 = at(s0), p1 = at(s1);
            shapes::DrawLine(dst, c, p0.X, p0.Y, p1.X, p1.Y, w);
        }
        d += l;
        // The stretch ends within the segments already walked, so the rest cannot overlap it.
        if (d >= b) break;
    }
}

void iconCampaign(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    std::array<Vec2, 4> route = {Vec2{x - 0.8 * s, y + 0.42 * s}, Vec2{x - 0.18 * s, y + 0.42 * s},
                                 Vec2{x - 0.18 * s, y - 0.1 * s}, Vec2{x + 0.5 * s, y - 0.1 * s}};
    for (size_t i = 0; i + 1 < route.size(); ++i)
        shapes::DrawLine(dst, times(c, 0.4), route[i].X, route[i].Y, route[i + 1].X, route[i + 1].Y, 2);
    const double radii[3] = {0.1, 0.08, 0.08};
    // Only the first three points get a dot; the diamond drawn below sits by the fourth.
    for (size_t i = 0; i < 3; ++i) shapes::DrawCircleFilled(dst, times(c, 0.7), route[i].X, route[i].Y, radii[i] * s);
    shapes::DrawGlowShape(dst, 3, times(c, 0.8), true, x - 0.66 * s, y - 0.42 * s,
                          (0.24 + 0.03 * pulse(t, 0.16, 0.04)) * s, 0.35 * t, times(c, 0.35));
    shapes::DrawGlowShape(dst, 7, times(c, 0.85), true, x + 0.56 * s, y - 0.1 * s,
                          (0.24 + 0.03 * pulse(t, 0.14, 0.18)) * s, 0, times(c, 0.45));
    shapes::DrawCircleOutline(dst, times(c, 0.3), x + 0.56 * s, y - 0.1 * s, (0.34 + 0.04 * pulse(t, 0.16, 0.12)) * s,
                              1.5);
    double p = phase(t, 0.16, 0.05);
    Vec2 h = tracer(dst, route, p, 0.22, times(c, 0.8), 2.5, 0.09 * s, times(c, 0.85));
    // The link from the hexagon to the streak's head is strongest at p 0.55, where k is 0.7, and
    // fades to 0.35 at 0.3 either side; p 0.4 gives 0.525. The test below hides it near that
    // floor, so it shows from about p 0.26 to 0.84.
    double k = 0.35 + 0.35 * std::clamp(1 - std::abs(p - 0.55) / 0.3, 0.0, 1.0);
    if (k > 0.36) shapes::DrawLine(dst, times(c, k), x - 0.54 * s, y - 0.32 * s, h.X, h.Y, 1.5);
}

void iconDaily(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    shapes::DrawCircleOutline(dst, c, x, y, s, 2);
    shapes::DrawCircleFilled(dst, c, x, y, 0.08 * s);
    shapes::DrawLine(dst, times(c, 0.55), x, y - 0.82 * s, x, y - 0.62 * s, 1.5);
    // Taking off a quarter turn points both hands straight up at t 0. As y grows downwards, a
    // growing angle turns them clockwise, the long one once in about 5.2 seconds.
    double ha = 0.32 * t - iconsPi / 2, ma = 1.2 * t - iconsPi / 2;
    shapes::DrawLine(dst, c, x, y, x + 0.48 * s * std::cos(ha), y + 0.48 * s * std::sin(ha), 2);
    shapes::DrawLine(dst, c, x, y, x + 0.72 * s * std::cos(ma), y + 0.72 * s * std::sin(ma), 1.5);
}

void iconEndless(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    shapes::DrawLine(dst, times(c, 0.25), x, y - 0.42 * s, x, y + 0.42 * s, 1.2);
    double q = phase(t, 0.4, 0);
    // The marker climbs from 0.48 below the centre to 0.48 above it in 2.5 seconds, then starts
    // again at the bottom.
    double my = 0.48 - 0.96 * q;
    for (int k = 0; k < 5; ++k) {
        double ry = 0.38 - 0.19 * k;
        // How close the marker is to this rung: 1 on it, 0 from 0.1 away. With the marker at 0.33,
        // the rung at 0.38 gets 0.5. Rungs are 0.19 apart, so two neighbours are lit together only
        // weakly.
        double cl = 1 - std::clamp(std::abs(my - ry) / 0.1, 0.0, 1.0);
        shapes::DrawRectOutline(dst, times(c, 0.45 + 0.25 * cl), x - 0.29 * s, y + (ry - 0.03) * s, 0.58 * s,
                                0.06 * s, 1.4);
        shapes::DrawLine(dst, times(c, 0.35 + 0.5 * cl), x - 0.232 * s, y + ry * s, x + 0.232 * s, y + ry * s, 1.5);
        if (cl > 0.2) shapes::DrawLine(dst, times(c, 0.8 * cl), x - 0.33 * s, y + ry * s, x + 0.33 * s, y + ry * s, 1.5);
    }
    shapes::DrawGlowShape(dst, 7, times(c, 0.9), true, x, y + my * s, 0.1 * s, 0, times(c, 0.4));
}

void iconGauntlet(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    const double gx[3] = {-0.55, 0, 0.55};
    for (int i = 0; i < 3; ++i) {
        shapes::DrawRectOutline(dst, c, x + (gx[i] - 0.15) * s, y - 0.35 * s, 0.3 * s, 0.7 * s, 1.5);
        // The dash lies in the gap before the next frame, which runs from 0.15 to 0.4 past this
        // centre; the last frame has no gap after it.
        if (i < 2) shapes::DrawLine(dst, times(c, 0.8), x + (gx[i] + 0.21) * s, y, x + (gx[i] + 0.36) * s, y, 1.5);
    }
    std::array<Vec2, 2> path = {Vec2{x - 0.55 * s, y}, Vec2{x + 0.55 * s, y}};
    tracer(dst, path, phase(t, 0.15, 0.1), 0.2, times(c, 0.7), 2.5, 0.08 * s, times(c, 0.75));
}

void iconCustom(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    // P places a point given in units of s from the centre, while F below works within the inner
    // frame: F(0.4, 0.44) is P(-0.552, 0.043).
    auto P = [&](double u, double v) { return Vec2{x + u * s, y + v * s}; };
    auto line = [&](Vec2 a, Vec2 b, RGBA col, double w) { shapes::DrawLine(dst, col, a.X, a.Y, b.X, b.Y, w); };
    for (double ry : {-0.2204, 0.3596}) {
        line(P(-1.0, ry), P(0.06, ry), c, 1.6);
        line(P(-1.0, ry + 0.0336), P(0.06, ry + 0.0336), times(c, 0.35), 0.9);
        for (double ex : {-1.0, 0.06}) shapes::DrawCircleOutline(dst, times(c, 0.78), x + ex * s, y + (ry + 0.016) * s, 0.08 * s, 1.2);
    }
    const double fx0 = -0.88, fx1 = -0.06, fy0 = -0.1524, fy1 = 0.2916;
    line(P(fx0, fy0), P(fx1, fy0), times(c, 0.7), 1.3);
    line(P(fx0, fy1), P(fx1, fy1), times(c, 0.7), 1.3);
    line(P(fx0, fy0), P(fx0, fy1), times(c, 0.6), 1.1);
    line(P(fx1, fy0), P(fx1, fy1), times(c, 0.6), 1.1);
    // A point of the inner frame by fractions of its width and height.
    auto F = [&](double a, double b) { return P(fx0 + a * (fx1 - fx0), fy0 + b * (fy1 - fy0)); };
    line(F(0.14, 0.2351), F(0.42, 0.2351), times(c, 0.22), 1);
    line(F(0.14, 0.4441), F(0.34, 0.4441), times(c, 0.22), 1);
    std::array<Vec2, 4> route = {F(0.18, 0.72), F(0.4, 0.44), F(0.62, 0.58), F(0.8, 0.24)};
    for (size_t i = 0; i + 1 < route.size(); ++i) line(route[i], route[i + 1], times(c, 0.72), 1.7);
    for (size_t i = 0; i < 3; ++i)
        shapes::DrawCircleFilled(dst, times(c, 0.8), route[i].X, route[i].Y, (i == 0 ? 0.07 : 0.05) * s);
    shapes::DrawGlowShape(dst, diamond, times(c, 0.85), true, route[3].X, route[3].Y, 0.1 * s, 0, times(c, 0.35));
    const Vec2 tip = P(0.88, 0.16), tail = P(0.6, 0.34);
    line(tail, tip, times(c, 0.9), 2.6);
    line(P(0.6 - 0.05, 0.34 - 0.03), P(0.88 - 0.05, 0.16 - 0.03), times(c, 0.55), 1);
    line(P(0.88 - 0.1, 0.16 + 0.02), tip, times(c, 0.9), 1.6);
    line(P(0.88 - 0.02, 0.16 + 0.1), tip, times(c, 0.9), 1.6);
    shapes::DrawRectOutline(dst, times(c, 0.65), x + 0.51 * s, y + 0.26 * s, 0.12 * s, 0.1 * s, 1);
    shapes::DrawCircleOutline(dst, times(c, 0.88), route[1].X, route[1].Y, (0.09 + 0.02 * pulse(t, 0.16, 0.1)) * s, 1.2);
    // The streak runs from the slanted stroke's tip to the ringed second point of the route, so
    // moving either point moves it too.
    std::array<Vec2, 2> ink = {tip, route[1]};
    tracer(dst, ink, phase(t, 0.16, 0.18), 0.4, times(c, 0.75), 2, 0, c);
}

void iconRogue(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    auto P = [&](double u, double v) { return Vec2{x + u * s, y + v * s}; };
    const Vec2 root = P(0, -0.52), kids[2] = {P(-0.32, -0.1), P(0.32, -0.1)};
    const Vec2 leaves[4] = {P(-0.52, 0.38), P(-0.16, 0.38), P(0.16, 0.38), P(0.52, 0.38)};
    for (int k = 0; k < 2; ++k) shapes::DrawLine(dst, times(c, 0.75), root.X, root.Y, kids[k].X, kids[k].Y, 1.5);
    for (int l = 0; l < 4; ++l)
        shapes::DrawLine(dst, times(c, 0.75), kids[l / 2].X, kids[l / 2].Y, leaves[l].X, leaves[l].Y, 1.5);
    shapes::DrawCircleFilled(dst, c, root.X, root.Y, 0.12 * s);
    for (const auto& k : kids) shapes::DrawCircleFilled(dst, c, k.X, k.Y, 0.09 * s);
    for (const auto& l : leaves) shapes::DrawCircleFilled(dst, c, l.X, l.Y, 0.085 * s);
    // Picks the leaf for this lap: t 20 gives floor(3.2), so leaf 3 under kid 1. Adding 4 before
    // the last remainder keeps the index valid for a negative t. The rate must match the tracer's
    // 0.16 with no offset, or the streak would switch branches midway.
    const int branch = int(std::fmod(std::floor(0.16 * t), 4.0) + 4) % 4;
    std::array<Vec2, 3> path = {root, kids[branch / 2], leaves[branch]};
    tracer(dst, path, phase(t, 0.16, 0), 0.24, times(c, 0.85), 2, 0.08 * s, times(c, 0.85));
}

void iconMultiplayer(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    shapes::DrawLine(dst, times(c, 0.8), x - 0.5 * s, y, x + 0.5 * s, y, 2);
    shapes::DrawCircleFilled(dst, c, x - 0.5 * s, y, 0.3 * s);
    shapes::DrawCircleFilled(dst, c, x + 0.5 * s, y, 0.3 * s);
    // The dot swings between 0.38 left and right of the centre, ending over each disc, and its
    // brightness pulses at twice the rate of the swing.
    double dx = -0.38 + 0.76 * tri(phase(t, 0.16, 0.02));
    shapes::DrawCircleFilled(dst, times(c, 0.6 + 0.25 * pulse(t, 0.32, 0.05)), x + dx * s, y, 0.11 * s);
}

void iconEscalation(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    struct box {
        double cx, cy, w, h;
    };
    const box boxes[3] = {{-0.36, 0.28, 0.42, 0.2}, {0, 0, 0.48, 0.22}, {0.36, -0.28, 0.56, 0.24}};
    std::array<Vec2, 3> centres;
    for (int i = 0; i < 3; ++i) {
        const auto& b = boxes[i];
        const double left = x + (b.cx - b.w / 2) * s, top = y + (b.cy - b.h / 2) * s, W = b.w * s;
        shapes::DrawRectOutline(dst, c, left, top, W, b.h * s, 1.5);
        shapes::DrawLine(dst, times(c, 0.55), left + 0.18 * W, y + b.cy * s, left + 0.82 * W, y + b.cy * s, 1.5);
        if (i > 0) {
            double ly = y + (b.cy - 0.18 * b.h) * s;
            shapes::DrawLine(dst, times(c, 0.35), left + 0.22 * W, ly, left + 0.74 * W, ly, 1);
        }
        // The centres are gathered here for the connecting lines and for the streak, which follow
        // the same path up through the boxes.
        centres[size_t(i)] = {x + b.cx * s, y + b.cy * s};
    }
    for (int i = 0; i < 2; ++i)
        shapes::DrawLine(dst, times(c, 0.35), centres[size_t(i)].X, centres[size_t(i)].Y, centres[size_t(i) + 1].X,
                         centres[size_t(i) + 1].Y, 1.5);
    const double tx = 0.6408, ty = -0.648;
    auto arrow = [&](double u0, double v0) {
        shapes::DrawLine(dst, times(c, 0.7), x + u0 * s, y + v0 * s, x + tx * s, y + ty * s, 1.5);
    };
    arrow(0.4608, -0.448);
    arrow(tx - 0.12, ty + 0.03);
    arrow(tx - 0.02, ty + 0.12);
    // The streak is drawn without a dot, and the returned head carries the diamond instead.
    Vec2 h = tracer(dst, centres, phase(t, 0.18, 0.04), 0.28, times(c, 0.8), 2.5, 0, c);
    shapes::DrawGlowShape(dst, diamond, times(c, 0.85), true, h.X, h.Y, 0.11 * s, 0, times(c, 0.35));
}

void iconMaze(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    const double u = 0.8 * s, x0 = x - 0.4 * s, y0 = y - 0.4 * s;
    shapes::DrawRectOutline(dst, c, x0, y0, u, u, 1.5);
    shapes::DrawLine(dst, c, x0 + 0.33 * u, y0, x0 + 0.33 * u, y0 + 0.66 * u, 1.5);
    shapes::DrawLine(dst, c, x0 + 0.66 * u, y0 + 0.33 * u, x0 + 0.66 * u, y0 + u, 1.5);
    shapes::DrawLine(dst, c, x0, y0 + 0.5 * u, x0 + 0.5 * u, y0 + 0.5 * u, 1);
    // The path goes through the openings the walls leave: under the first wall, which ends at
    // 0.66, right of the crossbar, which ends at 0.5, and over the second, which starts at 0.33.
    // Move a wall and the path must move with it.
    std::array<Vec2, 4> path = {Vec2{x0 + 0.12 * u, y0 + 0.82 * u}, Vec2{x0 + 0.55 * u, y0 + 0.82 * u},
                                Vec2{x0 + 0.55 * u, y0 + 0.18 * u}, Vec2{x0 + 0.88 * u, y0 + 0.18 * u}};
    tracer(dst, path, phase(t, 0.16, 0.2), 0.22, times(c, 0.7), 2, 0.07 * s, times(c, 0.75));
}

void iconSynesthesia(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    static constexpr double base[7] = {0.72, 0.86, 1.0, 1.16, 1.0, 0.86, 0.72};
    for (int i = -3; i <= 3; ++i) {
        // The full height of a bar, half drawn above y and half below. The 0.55 step per bar
        // shifts each one's swing, so a wave travels across them; the middle bar runs from about
        // 0.52 to 0.70.
        double h = std::clamp(0.22 * base[i + 3] + 0.26 + 0.18 * (0.5 + 0.5 * std::sin(2.6 * t + 0.55 * i)), 0.28, 0.92);
        double bx = x + 0.22 * i * s;
        shapes::DrawLine(dst, c, bx, y - h / 2 * s, bx, y + h / 2 * s, 2);
    }
}

}  // namespace hw::stageselect
