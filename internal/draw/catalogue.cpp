/*
 * Draws a catalogue of shapes and icons at a centre, size and rotation in radians, filled or as
 * outlines. DrawShape chooses by type: regular polygons go straight through a pen, composite
 * shapes have a function taking that pen, and icons have functions of their own. The pen carries
 * target, colour, form and stroke width, so one function serves both forms. DrawShapeLayers
 * computes the corner directions once for several layers, DrawGlowShape stacks three passes, and a
 * macro makes named functions that call the composite shapes directly.
 */
#include "internal/draw/catalogue.hpp"

#include <cmath>

#include "internal/draw/internal.hpp"

namespace hw::shapes {
namespace {

// A point or an offset in unscaled coordinates; code that builds its own vertices multiplies by
// LayoutScale() itself.
struct P {
    double x = 0, y = 0;
    P operator+(P o) const { return {x + o.x, y + o.y}; }
    P operator-(P o) const { return {x - o.x, y - o.y}; }
    P operator*(double k) const { return {x * k, y * k}; }
};
// The unit vector at angle a, so c + u(a) * k lies k away from c in that direction.
P u(double a) { return {std::cos(a), std::sin(a)}; }

// Integer thirds of the colour with alpha kept: 200, 100, 50 becomes 66, 33, 16.
RGBA dimmed(RGBA c) { return {static_cast<std::uint8_t>(c.R / 3), static_cast<std::uint8_t>(c.G / 3),
                              static_cast<std::uint8_t>(c.B / 3), c.A}; }

// One shape's drawing context: the same components filled or outlined.
struct pen {
    drovik::Image* dst;
    RGBA c;
    bool filled;
    // Outline stroke width. The named Filled functions pass 0, so filled drawing must bring its
    // own widths.
    double w;

    void disc(P q, double r) const {
        if (filled) DrawCircleFilled(dst, c, q.x, q.y, r);
        else DrawCircleOutline(dst, c, q.x, q.y, r, w);
    }
    void poly(int n, P q, double r, double phi) const {
        if (filled) DrawFilledPolygon(dst, c, q.x, q.y, r, n, phi);
        else DrawPolygonOutline(dst, c, q.x, q.y, r, n, phi, w);
    }
    void rect(P q, double a, double b, double phi) const {
        if (filled) DrawRectangleCenteredFilled(dst, c, q.x, q.y, a, b, phi);
        else DrawRectangleCenteredOutline(dst, c, q.x, q.y, a, b, phi, w);
    }
    // A stroke that is part of the shape in both forms (filled uses its own width).
    void line(P a, P b, double filledWidth) const { DrawLine(dst, c, a.x, a.y, b.x, b.y, filled ? filledWidth : w); }
    // Strokes with w in both forms, so it is called only on outline paths; a filled pen may carry
    // a width of 0.
    void edge(P a, P b) const { DrawLine(dst, c, a.x, a.y, b.x, b.y, w); }
    void tri(P a, P b, P d) const {
        if (filled) DrawTriangleFilled(dst, c, a.x, a.y, b.x, b.y, d.x, d.y);
        else edge(a, b), edge(b, d), edge(d, a);
    }
    // An arc as n line segments.
    void arc(P q, double r, double from, double to, int n, double width) const {
        // Both ends of a segment come from the same formula, so neighbours meet without a gap. A
        // to below from runs the arc backwards, and n of 0 draws nothing.
        for (int i = 0; i < n; i++) {
            P a = q + u(from + (to - from) * i / n) * r, b = q + u(from + (to - from) * (i + 1) / n) * r;
            DrawLine(dst, c, a.x, a.y, b.x, b.y, width);
        }
    }
};

void airfoil(const pen& p, P c, double r, double th) {
    // Three blades a third of a turn apart. Each is 1.2r long and centred 0.48r out, so it runs
    // from 0.12r behind the centre to 1.08r, and the hub disc covers the overlap.
    for (int i = 0; i < 3; i++) {
        double phi = th + 2 * kPi * i / 3;
        p.rect(c + u(phi) * (0.48 * r), 1.2 * r, 0.35 * r, phi);
    }
    p.disc(c, 0.25 * r);
}

void cross(const pen& p, P c, double r, double th) {
    p.rect(c, 2.2 * r, 0.4 * r, th);
    p.rect(c, 0.4 * r, 2.2 * r, th);
}

void teslaCoil(const pen& p, P c, double r, double th) {
    // This axis turns the opposite way to u(th), which is why the rectangle below takes -th to
    // stay aligned with it.
    P q{std::sin(th), std::cos(th)};
    // The two discs meet at -0.2r on the axis and reach 0.9r at either end; the rectangle between
    // them spans -0.455r to 0.245r and bridges the joint.
    p.disc(c + q * (0.35 * r), 0.55 * r);
    p.rect(c - q * (0.105 * r), 0.25 * r, 0.7 * r, -th);
    p.disc(c - q * (0.55 * r), 0.35 * r);
}

void lens(const pen& p, P c, double r, double th) {
    double cs = std::cos(th), sn = std::sin(th);
    // Rotates an offset from the shape's own frame by th and moves it to the centre.
    auto local = [&](double a, double b) { return P{c.x + a * cs - b * sn, c.y + a * sn + b * cs}; };
    P pts[26];
    // Two arcs of 13 points each, in pts[0..12] and pts[13..25], both of radius 1.2r and sweeping
    // 120 degrees in 10-degree steps.
    for (int i = 0; i <= 12; i++) {
        double t = -kPi / 3 + (2 * kPi / 3) * i / 12;
        pts[i] = local(1.2 * r * std::sin(t) - 0.5 * r, -1.2 * r * std::cos(t));
        double t2 = 4 * kPi / 3 - (2 * kPi / 3) * i / 12;
        pts[13 + i] = local(1.2 * r * std::sin(t2) + 0.5 * r, -1.2 * r * std::cos(t2));
    }
    if (!p.filled) {
        for (int i = 0; i < 12; i++) p.edge(pts[i], pts[i + 1]), p.edge(pts[13 + i], pts[14 + i]);
        return;
    }
    double s = LayoutScale();
    // The fill needs room for 27 vertices, the centre and 26 rim points, and for 75 indices.
    auto v = lensVertices();
    auto idx = lensIndices();
    v[0] = whiteVertex(f32(c.x * s), f32(c.y * s), p.c);
    for (int i = 0; i < 26; i++) v[i + 1] = whiteVertex(f32(pts[i].x * s), f32(pts[i].y * s), p.c);
    // A fan around vertex 0: j = 1 gives 0, 1, 2 and j = 25 gives 0, 25, 26, the last vertex.
    for (int j = 1; j <= 25; j++) {
        idx[3 * (j - 1)] = 0;
        idx[3 * (j - 1) + 1] = j;
        idx[3 * (j - 1) + 2] = j + 1;
    }
    drawWhite(p.dst, v, idx);
}

void waveEmitter(const pen& p, P c, double r, double th) {
    p.disc(c, 0.3 * r);
    for (int i = 0; i < 2; i++) {
        // Starting 60 degrees before the axis centres each 120-degree arc on th, or on the
        // opposite direction for i = 1.
        double b = th + i * kPi - kPi / 3;
        p.arc(c, 0.6 * r, b, b + 2 * kPi / 3, 10, p.filled ? 0.15 * r : p.w);
        p.arc(c, 0.9 * r, b, b + 2 * kPi / 3, 10, p.filled ? 0.12 * r : p.w);
    }
}

void fang(const pen& p, P c, double r, double th) {
    // d points forward and n is d turned a quarter turn, so offsets along n set the width.
    P d = u(th), n{-std::sin(th), std::cos(th)};
    P tip = c + d * (1.1 * r), b1 = c - d * (0.7 * r) - n * (0.45 * r), b2 = c - d * (0.7 * r) + n * (0.45 * r);
    p.tri(tip, b1, b2);
}

void hangar(const pen& p, P c, double r, double th) {
    if (p.filled) {
        DrawFilledPolygon(p.dst, p.c, c.x, c.y, 0.9 * r, 6, th);
        // Drawn second so that the darker inner hexagon stays visible on the body; it is turned 30
        // degrees against the outer one.
        DrawFilledPolygon(p.dst, dimmed(p.c), c.x, c.y, 0.4 * r, 6, th + kPi / 6);
        return;
    }
    DrawPolygonOutline(p.dst, p.c, c.x, c.y, 0.9 * r, 6, th, p.w);
    DrawPolygonOutline(p.dst, p.c, c.x, c.y, 0.4 * r, 6, th + kPi / 6, 0.7 * p.w);
}

void crescent(const pen& p, P c, double r, double th) {
    // The band covers 198 degrees centred on th, from 99 degrees before it to 99 after, in 8 steps
    // of 24.75.
    double a0 = th - 0.55 * kPi, step = 1.1 * kPi / 8;
    if (!p.filled) {
        p.arc(c, 0.9 * r, a0, a0 + 8 * step, 8, p.w);
        p.arc(c, 0.5 * r, a0, a0 + 8 * step, 8, p.w);
        // The arcs alone leave the band open, so these two edges close its ends.
        p.edge(c + u(a0) * (0.9 * r), c + u(a0) * (0.5 * r));
        p.edge(c + u(a0 + 8 * step) * (0.9 * r), c + u(a0 + 8 * step) * (0.5 * r));
        return;
    }
    double s = LayoutScale();
    auto v = crescentVertices();
    auto idx = crescentIndices();
    // Nine pairs make 18 vertices, outer points at even indices and inner ones at odd.
    for (int k = 0; k <= 8; k++) {
        P o = c + u(a0 + k * step) * (0.9 * r), in = c + u(a0 + k * step) * (0.5 * r);
        v[2 * k] = whiteVertex(f32(o.x * s), f32(o.y * s), p.c);
        v[2 * k + 1] = whiteVertex(f32(in.x * s), f32(in.y * s), p.c);
    }
    for (std::uint32_t k = 0; k < 8; k++) {
        // Each step is a quad split into two triangles. k = 0 gives 0, 1, 2 and 1, 3, 2; the last
        // step ends at vertex 17, and all 8 fill 48 indices.
        std::uint32_t q[6] = {2 * k, 2 * k + 1, 2 * k + 2, 2 * k + 1, 2 * k + 3, 2 * k + 2};
        for (int j = 0; j < 6; j++) idx[6 * k + j] = q[j];
    }
    drawWhite(p.dst, v, idx);
}

void bomber(const pen& p, P c, double r, double th) {
    P d = u(th), n{-std::sin(th), std::cos(th)};
    p.rect(c, 1.65 * r, 0.34 * r, th);
    if (p.filled) {
        p.poly(3, c + d * (0.82 * r), 0.32 * r, th);
    } else {
        P tip = c + d * (1.05 * r);
        // Only the two slanted sides of the nose are stroked. Its base at 0.46r lies inside the
        // fuselage, which reaches 0.825r, and would show as a line across it.
        p.edge(c + d * (0.46 * r) + n * (0.16 * r), tip);
        p.edge(tip, c + d * (0.46 * r) - n * (0.16 * r));
    }
    // The wings mirror each other: the offset along n and the 0.62 rad sweep change sign together.
    p.rect(c - d * (0.1 * r) + n * (0.52 * r), 0.82 * r, 0.22 * r, th + 0.62);
    p.rect(c - d * (0.1 * r) - n * (0.52 * r), 0.82 * r, 0.22 * r, th - 0.62);
    p.rect(c - d * (0.62 * r), 0.52 * r, 0.16 * r, th + kPi / 2);
}

void blimp(const pen& p, P c, double r, double th) {
    P d = u(th), n{-std::sin(th), std::cos(th)};
    p.rect(c, 1.55 * r, 0.44 * r, th);
    // The end discs reach past the hull's 0.775r, to 0.89r in front and 0.86r behind, and round it
    // off.
    p.disc(c + d * (0.66 * r), 0.23 * r);
    p.disc(c - d * (0.66 * r), 0.2 * r);
    // Sits on one side only, so the shape is not symmetric about its axis, unlike the pair of fins
    // below.
    p.rect(c - n * (0.34 * r), 0.42 * r, 0.14 * r, th);
    p.rect(c - d * (0.82 * r) + n * (0.12 * r), 0.24 * r, 0.1 * r, th + 0.95);
    p.rect(c - d * (0.82 * r) - n * (0.12 * r), 0.24 * r, 0.1 * r, th - 0.95);
}

void hive(const pen& p, P c, double r, double th) {
    p.poly(6, c, 0.55 * r, th);
    // The outer cells keep the rotation th whatever their position, so their sides stay parallel
    // to the middle cell's. They reach 1.04r.
    for (int i = 0; i < 3; i++) p.poly(6, c + u(th + 2 * kPi * i / 3) * (0.72 * r), 0.32 * r, th);
}

void chevron(const pen& p, P c, double r, double th) {
    double rho = 0.9 * r;
    // The wing tips lie about 0.68 rho behind the centre and the notch nn only 0.35 rho, which
    // makes the outline concave.
    P t = c + u(th) * rho, w1 = c + u(th + 2.5) * (0.85 * rho), w2 = c + u(th - 2.5) * (0.85 * rho),
      nn = c - u(th) * (0.35 * rho);
    if (p.filled) {
        // Split along the axis from t to nn, because a single triangle over the wing tips would
        // fill the notch.
        p.tri(t, w1, nn);
        p.tri(t, nn, w2);
        return;
    }
    p.edge(t, w1), p.edge(w1, nn), p.edge(nn, w2), p.edge(w2, t);
}

void sentinel(const pen& p, P c, double r, double th) {
    double rho = 0.85 * r;
    P b = c - u(th) * (0.7 * rho);
    // Eight slices of 0.3 rad cover 2.4 rad centred on th. Filled, each is a triangle to the rear
    // point b; outlined, only the rim is drawn here.
    for (int i = 0; i < 8; i++) {
        P a1 = c + u(th - 1.2 + 0.3 * i) * rho, a2 = c + u(th - 1.2 + 0.3 * (i + 1)) * rho;
        if (p.filled) DrawTriangleFilled(p.dst, p.c, a1.x, a1.y, a2.x, a2.y, b.x, b.y);
        else p.edge(a1, a2);
    }
    // Closes the outline with the two straight sides from the rim's ends to b.
    if (!p.filled) p.edge(c + u(th - 1.2) * rho, b), p.edge(c + u(th + 1.2) * rho, b);
}

void baton(const pen& p, P c, double r, double th) {
    P d = u(th);
    p.rect(c - d * (0.425 * r), 0.18 * r, 0.85 * r, th);
    p.disc(c + d * (0.425 * r), 0.35 * r);
}

void snowflake(const pen& p, P c, double r, double th) {
    // Spokes are strokes in both forms: 0.14r wide when filled, w when outlined.
    for (int i = 0; i < 6; i++) p.line(c, c + u(th + i * kPi / 3) * (0.9 * r), 0.14 * r);
    p.disc(c, 0.2 * r);
}

void crosshair(const pen& p, P c, double r, double th) {
    p.disc(c, 0.55 * r);
    // Painted over the bright disc, it leaves a ring from 0.385r to 0.55r, where the four ticks
    // begin.
    if (p.filled) DrawCircleFilled(p.dst, dimmed(p.c), c.x, c.y, 0.385 * r);
    for (int i = 0; i < 4; i++) {
        double phi = th + i * kPi / 2;
        p.line(c + u(phi) * (0.55 * r), c + u(phi) * (0.9 * r), 0.12 * r);
    }
}

void amplifier(const pen& p, P c, double r, double th) {
    double cs = std::cos(th), sn = std::sin(th);
    // Corners as fractions of r before rotation: a trapezoid 0.6r wide at the back and 1.7r at the
    // front, listed in order around it.
    const double loc[4][2] = {{-0.45, -0.3}, {-0.45, 0.3}, {0.45, 0.85}, {0.45, -0.85}};
    P k[4];
    for (int i = 0; i < 4; i++) {
        double a = loc[i][0] * r, b = loc[i][1] * r;
        k[i] = {c.x + a * cs - b * sn, c.y + a * sn + b * cs};
    }
    if (p.filled) {
        // The trapezoid is convex, so its diagonal from k[0] to k[2] splits it cleanly into two
        // triangles.
        p.tri(k[0], k[1], k[2]);
        p.tri(k[0], k[2], k[3]);
        return;
    }
    // The remainder closes the loop: i = 3 joins k[3] to k[0].
    for (int i = 0; i < 4; i++) p.edge(k[i], k[(i + 1) % 4]);
}

void maelstrom(const pen& p, P c, double r, double th) {
    p.disc(c, 0.25 * r);
    for (int i = 0; i < 4; i++) {
        // Each arm turns 0.15 rad per segment while its radius grows from 0.25r to 0.9r; at j = 4
        // it is 0.575r.
        for (int j = 0; j < 8; j++) {
            P a = c + u(th + i * kPi / 2 + 0.15 * j) * ((0.25 + 0.65 * j / 8) * r);
            P b = c + u(th + i * kPi / 2 + 0.15 * (j + 1)) * ((0.25 + 0.65 * (j + 1) / 8) * r);
            p.line(a, b, 0.14 * r);
        }
    }
}

// The ARIA ability icons ignore rotation and the filled flag.
void drawIconFortissimo(drovik::Image* dst, RGBA c, double x, double y, double s, double v) {
    // A width below 1 means the default. The filled passes of DrawGlowShape arrive with 0, and the
    // icon would otherwise have no usable stroke.
    if (v < 1) v = 2;
    double a = 0.6 * s;
    DrawLine(dst, c, x - a, y - 0.1 * a, x, y - 0.7 * a, v);
    DrawLine(dst, c, x, y - 0.7 * a, x + a, y - 0.1 * a, v);
    // The same angle as the first, shifted by 0.6a along y.
    DrawLine(dst, c, x - a, y + 0.5 * a, x, y - 0.1 * a, v);
    DrawLine(dst, c, x, y - 0.1 * a, x + a, y + 0.5 * a, v);
}

void drawIconDaCapo(drovik::Image* dst, RGBA c, double x, double y, double s, double v) {
    if (v < 1) v = 2;
    double l = 0.55 * s;
    // The first bar is 1.5 thicker than the second, whatever width was asked for.
    DrawLine(dst, c, x - 0.3 * l, y - l, x - 0.3 * l, y + l, v + 1.5);
    DrawLine(dst, c, x, y - l, x, y + l, v);
    DrawCircleFilled(dst, c, x + 0.4 * l, y - 0.35 * l, 0.1 * s);
    DrawCircleFilled(dst, c, x + 0.4 * l, y + 0.35 * l, 0.1 * s);
}

void drawIconFermata(drovik::Image* dst, RGBA c, double x, double y, double s, double v) {
    if (v < 1) v = 2;
    double y2 = y + 0.15 * s;
    DrawCircleFilled(dst, c, x, y2, 0.12 * s);
    // Half a circle from pi to 2 pi around the dot's centre, so dot and arc move together with y2.
    pen{dst, c, false, v}.arc({x, y2}, 0.55 * s, kPi, 2 * kPi, 12, v);
}

void drawIconSforzando(drovik::Image* dst, RGBA c, double x, double y, double s, double v) {
    if (v < 1) v = 1.5;
    DrawCircleOutline(dst, c, x, y, 0.55 * s, v);
    DrawCircleOutline(dst, c, x, y, 0.3 * s, v);
    DrawCircleFilled(dst, c, x, y, 0.1 * s);
}

void drawIconDissonance(drovik::Image* dst, RGBA c, double x, double y, double s, double v) {
    if (v < 1) v = 1.5;
    double h = 0.5 * s;
    DrawLine(dst, c, x - 0.25 * h, y - 0.9 * h, x - 0.25 * h, y + 0.9 * h, v);
    DrawLine(dst, c, x + 0.25 * h, y - 0.9 * h, x + 0.25 * h, y + 0.9 * h, v);
    DrawLine(dst, c, x - 0.7 * h, y - 0.25 * h, x + 0.7 * h, y - 0.4 * h, v + 0.5);
    DrawLine(dst, c, x - 0.7 * h, y + 0.25 * h, x + 0.7 * h, y + 0.1 * h, v + 0.5);
}

void drawIconReprise(drovik::Image* dst, RGBA c, double x, double y, double s, double v) {
    if (v < 1) v = 2;
    double r = 0.5 * s;
    // Runs backwards through 270 degrees, from pi/6 to -4 pi/3, which is the point e below.
    pen{dst, c, false, v}.arc({x, y}, r, kPi / 6, kPi / 6 - 1.5 * kPi, 14, v);
    P e = P{x, y} + u(-4 * kPi / 3) * r;
    // These are -5 pi/6 plus and minus 0.5. That middle direction points back along the arc at e,
    // so the two strokes form an arrowhead.
    for (double a : {-2.117993877991494, -3.117993877991494}) {
        P t = e + u(a) * (0.3 * s);
        DrawLine(dst, c, e.x, e.y, t.x, t.y, v);
    }
}


}  // namespace

void DrawShape(drovik::Image* dst, ShapeType t, RGBA c, bool filled, double x, double y, double r,
               double th, double w) {
    namespace st = shapetype;
    // An outline's stroke extends half its width beyond r, so r = 20 and w = 4 give 22. This runs
    // before the type is examined, even for one that draws nothing.
    observeWholeShape(dst, c, x, y, r + (filled ? 0 : w / 2));
    pen p{dst, c, filled, w};
    P q{x, y};
    switch (t) {
    case st::Triangle: return p.poly(3, q, r, th);
    // Square and Diamond are the same four-cornered polygon an eighth of a turn apart.
    case st::Square: return p.poly(4, q, r, th + kPi / 4);
    case st::Pentagon: return p.poly(5, q, r, th - kPi / 2);
    case st::Hexagon: return p.poly(6, q, r, th);
    case st::Heptagon: return p.poly(7, q, r, th);
    case st::Star:
        if (filled) return DrawStar(dst, c, x, y, r, 0.4 * r, 5, th - kPi / 2);
        return DrawStarOutline(dst, c, x, y, r, 0.4 * r, 5, th - kPi / 2, w);
    // A 64-sided polygon stands in for the circle, and th is ignored.
    case st::Circle: return p.poly(64, q, r, 0);
    case st::Diamond: return p.poly(4, q, r, th);
    case st::Rectangle: return p.rect(q, 2 * r, r, th);
    case st::Airfoil: return airfoil(p, q, r, th);
    case st::Octagon: return p.poly(8, q, r, th);
    case st::Cross: return cross(p, q, r, th);
    case st::TeslaCoil: return teslaCoil(p, q, r, th);
    case st::Lens: return lens(p, q, r, th);
    case st::WaveEmitter: return waveEmitter(p, q, r, th);
    case st::Fang: return fang(p, q, r, th);
    case st::Hangar: return hangar(p, q, r, th);
    case st::Crescent: return crescent(p, q, r, th);
    case st::Bomber: return bomber(p, q, r, th);
    case st::Blimp: return blimp(p, q, r, th);
    case st::Hive: return hive(p, q, r, th);
    case st::Chevron: return chevron(p, q, r, th);
    case st::Sentinel: return sentinel(p, q, r, th);
    case st::Baton: return baton(p, q, r, th);
    case st::Snowflake: return snowflake(p, q, r, th);
    case st::Crosshair: return crosshair(p, q, r, th);
    case st::Amplifier: return amplifier(p, q, r, th);
    case st::Maelstrom: return maelstrom(p, q, r, th);
    // Icons receive r as their size and w as their stroke width.
    case st::IconFortissimo: return drawIconFortissimo(dst, c, x, y, r, w);
    case st::IconDaCapo: return drawIconDaCapo(dst, c, x, y, r, w);
    case st::IconFermata: return drawIconFermata(dst, c, x, y, r, w);
    case st::IconSforzando: return drawIconSforzando(dst, c, x, y, r, w);
    case st::IconDissonance: return drawIconDissonance(dst, c, x, y, r, w);
    case st::IconReprise: return drawIconReprise(dst, c, x, y, r, w);
    default: return;
    }
}

// Paints the layers in the order given, so later ones cover earlier ones. Layers share one centre
// and rotation, so the corner directions are computed once and reused for every radius.
void DrawShapeLayers(drovik::Image* dst, ShapeType t, double x, double y, double th,
                     std::span<const ShapeLayer> layers) {
    namespace st = shapetype;
    int sides = 0;
    double phase = th;
    // The side counts and phases must match those in DrawShape, or a shape would turn when drawn
    // in layers.
    switch (t) {
    case st::Triangle: sides = 3; break;
    case st::Square: sides = 4, phase = th + kPi / 4; break;
    case st::Pentagon: sides = 5, phase = th - kPi / 2; break;
    case st::Hexagon: sides = 6; break;
    case st::Heptagon: sides = 7; break;
    case st::Diamond: sides = 4; break;
    case st::Octagon: sides = 8; break;
    case st::Star: {
        const CornerTurns turns = StarTurns(5, th - kPi / 2);
        for (const auto& l : layers) {
            observeWholeShape(dst, l.c, x, y, l.r + (l.filled ? 0 : l.width / 2));
            if (l.filled) DrawStar(dst, l.c, x, y, l.r, 0.4 * l.r, turns);
            else DrawStarOutline(dst, l.c, x, y, l.r, 0.4 * l.r, turns, l.width);
        }
        return;
    }
    // Types without precomputed corners, among them Circle, Rectangle and the composites, take the
    // ordinary path layer by layer.
    default:
        for (const auto& l : layers) DrawShape(dst, t, l.c, l.filled, x, y, l.r, th, l.width);
        return;
    }
    const CornerTurns turns = PolygonTurns(sides, phase);
    for (const auto& l : layers) {
        observeWholeShape(dst, l.c, x, y, l.r + (l.filled ? 0 : l.width / 2));
        if (l.filled) DrawFilledPolygon(dst, l.c, x, y, l.r, turns);
        else DrawPolygonOutline(dst, l.c, x, y, l.r, turns, l.width);
    }
}

void DrawGlowShape(drovik::Image* dst, ShapeType t, RGBA core, bool filled, double x, double y, double r,
                   double th, RGBA glow) {
    // The glow's own alpha is ignored; the outer pass uses 35 and the inner one 60.
    RGBA g1{glow.R, glow.G, glow.B, 35}, g2{glow.R, glow.G, glow.B, 60};
    if (filled) {
        // Largest and faintest first, so the halo strengthens inwards and the core ends on top.
        DrawShape(dst, t, g1, true, x, y, r + 6, th, 0);
        DrawShape(dst, t, g2, true, x, y, r + 3, th, 0);
        DrawShape(dst, t, core, true, x, y, r, th, 0);
        return;
    }
    // With r = 20 the strokes cover 23 to 27, then 20.5 to 23.5, and the core 19 to 21.
    DrawShape(dst, t, g1, false, x, y, r + 5, th, 4);
    DrawShape(dst, t, g2, false, x, y, r + 2, th, 3);
    DrawShape(dst, t, core, false, x, y, r, th, 2);
}

// Defines a Filled and an Outline function for each composite shape. They call the shape's
// function directly, without DrawShape's switch or its observeWholeShape call.
#define HW_SHAPES_NAMED(Name, fn)                                                                             \
    void Draw##Name##Filled(drovik::Image* dst, RGBA c, double x, double y, double r, double rotation) {    \
        fn(pen{dst, c, true, 0}, P{x, y}, r, rotation);                                                      \
    }                                                                                                         \
    void Draw##Name##Outline(drovik::Image* dst, RGBA c, double x, double y, double r, double rotation,     \
                             double width) {                                                                  \
        fn(pen{dst, c, false, width}, P{x, y}, r, rotation);                                                 \
    }
// Makes DrawAirfoilFilled and DrawAirfoilOutline. A new composite shape needs a line here and a
// case in DrawShape to be reachable both ways.
HW_SHAPES_NAMED(Airfoil, airfoil)
HW_SHAPES_NAMED(Cross, cross)
HW_SHAPES_NAMED(TeslaCoil, teslaCoil)
HW_SHAPES_NAMED(Lens, lens)
HW_SHAPES_NAMED(WaveEmitter, waveEmitter)
HW_SHAPES_NAMED(Fang, fang)
HW_SHAPES_NAMED(Hangar, hangar)
HW_SHAPES_NAMED(Crescent, crescent)
HW_SHAPES_NAMED(Bomber, bomber)
HW_SHAPES_NAMED(Blimp, blimp)
HW_SHAPES_NAMED(Hive, hive)
HW_SHAPES_NAMED(Chevron, chevron)
HW_SHAPES_NAMED(Sentinel, sentinel)
HW_SHAPES_NAMED(Baton, baton)
HW_SHAPES_NAMED(Snowflake, snowflake)
HW_SHAPES_NAMED(Crosshair, crosshair)
HW_SHAPES_NAMED(Amplifier, amplifier)
HW_SHAPES_NAMED(Maelstrom, maelstrom)
#undef HW_SHAPES_NAMED

}  // namespace hw::shapes
