#include "internal/scenes/stageselect/icons.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "internal/render/shapes/catalogue.hpp"

namespace hw::stageselect {
namespace {

using shapes::RGBA;
using geom::Vec2;

constexpr double pi = std::numbers::pi;

RGBA times(RGBA c, double k) { return {c.R, c.G, c.B, uint8_t(std::clamp(k * c.A, 0.0, 255.0))}; }
double pulse(double t, double f, double ph) { return 0.5 + 0.5 * std::sin(2 * pi * (f * t + ph)); }
double phase(double t, double f, double ph) {
    double v = f * t + ph;
    return v - std::floor(v);
}
double segLen(Vec2 a, Vec2 b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

// A bright stroke along the path from p - tail to p, with a dot at its head.
Vec2 tracer(drovik::Image* dst, std::span<const Vec2> pts, double p, double tail, RGBA c, double w, double dot,
            RGBA dotColor) {
    drawIconPathSegment(dst, pts, c, std::max(0.0, p - tail), p, w);
    Vec2 h = iconPointOnPath(pts, p);
    shapes::DrawCircleFilled(dst, dotColor, h.X, h.Y, dot);
    return h;
}

}  // namespace

double iconPathLength(std::span<const Vec2> pts) {
    double l = 0;
    for (size_t i = 1; i < pts.size(); ++i) l += segLen(pts[i - 1], pts[i]);
    return l;
}

Vec2 iconPointOnPath(std::span<const Vec2> pts, double q) {
    if (pts.empty()) return {};
    if (pts.size() == 1) return pts[0];
    q = std::clamp(q, 0.0, 1.0);
    double L = iconPathLength(pts);
    if (L <= 0) return pts[0];
    double d = 0, want = q * L;
    for (size_t i = 1; i < pts.size(); ++i) {
        double l = segLen(pts[i - 1], pts[i]);
        if (l <= 0) continue;
        if (want <= d + l) {
            double f = (want - d) / l;
            return {pts[i - 1].X + (pts[i].X - pts[i - 1].X) * f, pts[i - 1].Y + (pts[i].Y - pts[i - 1].Y) * f};
        }
        d += l;
    }
    return pts.back();
}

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
        if (d >= b) break;
    }
}

void iconCampaign(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    std::array<Vec2, 4> route = {Vec2{x - 0.8 * s, y + 0.42 * s}, Vec2{x - 0.18 * s, y + 0.42 * s},
                                 Vec2{x - 0.18 * s, y - 0.1 * s}, Vec2{x + 0.5 * s, y - 0.1 * s}};
    for (size_t i = 0; i + 1 < route.size(); ++i)
        shapes::DrawLine(dst, times(c, 0.4), route[i].X, route[i].Y, route[i + 1].X, route[i + 1].Y, 2);
    const double radii[3] = {0.1, 0.08, 0.08};
    for (size_t i = 0; i < 3; ++i) shapes::DrawCircleFilled(dst, times(c, 0.7), route[i].X, route[i].Y, radii[i] * s);
    shapes::DrawGlowShape(dst, 3, times(c, 0.8), true, x - 0.66 * s, y - 0.42 * s,
                          (0.24 + 0.03 * pulse(t, 0.16, 0.04)) * s, 0.35 * t, times(c, 0.35));
    shapes::DrawGlowShape(dst, 7, times(c, 0.85), true, x + 0.56 * s, y - 0.1 * s,
                          (0.24 + 0.03 * pulse(t, 0.14, 0.18)) * s, 0, times(c, 0.45));
    shapes::DrawCircleOutline(dst, times(c, 0.3), x + 0.56 * s, y - 0.1 * s, (0.34 + 0.04 * pulse(t, 0.16, 0.12)) * s,
                              1.5);
    double p = phase(t, 0.16, 0.05);
    Vec2 h = tracer(dst, route, p, 0.22, times(c, 0.8), 2.5, 0.09 * s, times(c, 0.85));
    double k = 0.35 + 0.35 * std::clamp(1 - std::abs(p - 0.55) / 0.3, 0.0, 1.0);
    if (k > 0.36) shapes::DrawLine(dst, times(c, k), x - 0.54 * s, y - 0.32 * s, h.X, h.Y, 1.5);
}

void iconDaily(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    shapes::DrawCircleOutline(dst, c, x, y, s, 2);
    shapes::DrawCircleFilled(dst, c, x, y, 0.08 * s);
    shapes::DrawLine(dst, times(c, 0.55), x, y - 0.82 * s, x, y - 0.62 * s, 1.5);
    double ha = 0.32 * t - pi / 2, ma = 1.2 * t - pi / 2;
    shapes::DrawLine(dst, c, x, y, x + 0.48 * s * std::cos(ha), y + 0.48 * s * std::sin(ha), 2);
    shapes::DrawLine(dst, c, x, y, x + 0.72 * s * std::cos(ma), y + 0.72 * s * std::sin(ma), 1.5);
}

void iconEndless(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    shapes::DrawLine(dst, times(c, 0.25), x, y - 0.42 * s, x, y + 0.42 * s, 1.2);
    double q = phase(t, 0.4, 0);
    double my = 0.48 - 0.96 * q;
    for (int k = 0; k < 5; ++k) {
        double ry = 0.38 - 0.19 * k;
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
        if (i < 2) shapes::DrawLine(dst, times(c, 0.8), x + (gx[i] + 0.21) * s, y, x + (gx[i] + 0.36) * s, y, 1.5);
    }
    std::array<Vec2, 2> path = {Vec2{x - 0.55 * s, y}, Vec2{x + 0.55 * s, y}};
    tracer(dst, path, phase(t, 0.15, 0.1), 0.2, times(c, 0.7), 2.5, 0.08 * s, times(c, 0.75));
}

}  // namespace hw::stageselect
