/*
 * Draws a card's icon in three layers from lines, polygons and rectangles. DrawCardIcon checks its
 * input, packs the target, colours, inner rectangle and three seed numbers into one icon value,
 * then draws the base ring, the glyph picked through glyphOf, and the fingerprint on top. The
 * glyph functions read that value and keep nothing between calls, so the same card, colours and
 * rectangle give the same shapes. The shape details come from remainders of the seed numbers. The
 * one lasting state is the table of catalogue glyphs, built on first use.
 */
#include "internal/render/rogueicons/rogueicons.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace hw::rogueicons {
namespace {

using shapes::DrawFilledPolygon;
using shapes::DrawLine;
using shapes::DrawPolygonOutline;
using shapes::DrawRect;
using shapes::DrawRectangleCenteredFilled;
using shapes::DrawRectangleCenteredOutline;
using shapes::DrawRectOutline;
using shapes::DrawTriangleFilled;

constexpr double kPi = std::numbers::pi;
// Discs and rings are polygons with this many sides.
constexpr int kCircle = 64;

// Replaces the alpha and leaves the other channels alone. The clamp comes before the cast because
// converting an out-of-range double to a byte is undefined.
RGBA withAlpha(RGBA c, double alpha) {
    c.A = static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 255.0));
    return c;
}
// The colour with its alpha multiplied, capped at 255.
RGBA brighter(RGBA c, double factor) { return withAlpha(c, c.A * factor); }

// Six ready-made colours with the intensity already in their alpha, so the layers never handle the
// intensity themselves.
struct palette {
    RGBA line, second, fill, base, fpOn, fpOff;
};

// The top byte of packedB and the alpha of a are both ignored, as each entry gets its own alpha.
// With t at 0.5, line gets 115 and fpOn gets 87, since 87.5 is truncated. With t at 0 every entry
// is fully transparent, and brighter cannot raise it again.
palette makePalette(RGBA a, std::uint32_t packedB, double t) {
    RGBA b{static_cast<std::uint8_t>(packedB & 0xff), static_cast<std::uint8_t>((packedB >> 8) & 0xff),
           static_cast<std::uint8_t>((packedB >> 16) & 0xff), 0};
    auto at = [t](RGBA c, double alpha) { return withAlpha(c, std::trunc(alpha * t)); };
    return {at(b, 230), at(a, 190), at(b, 70), at(a, 60), at(b, 175), at(a, 45)};
}

// Everything a layer needs: the target, the colours, the inner rectangle and
// the card's seed with its two derived numbers.
struct icon {
    // DrawCardIcon fills this struct by position, so the fields must keep their order.
    drovik::Image* dst;
    palette p;
    double x, y, w, h;  // the inner rectangle
    // S is the shorter inner side and stroke the unit that line widths multiply. Offsets in S keep
    // a shape's proportions in a rectangle that is not square, while px and py spread points over
    // its full width and height.
    double S, stroke;
    std::int64_t seed, s2, s3;

    double px(double fx) const { return x + fx * w; }
    double py(double fy) const { return y + fy * h; }
    double cx() const { return x + 0.5 * w; }
    double cy() const { return y + 0.5 * h; }
    void line(RGBA c, double x1, double y1, double x2, double y2, double width = 1) const {
        DrawLine(dst, c, x1, y1, x2, y2, width * stroke);
    }
    void disc(RGBA c, double ox, double oy, double r) const { DrawFilledPolygon(dst, c, ox, oy, r, kCircle, 0); }
    void ring(RGBA c, double ox, double oy, double r, double width = 1) const {
        DrawPolygonOutline(dst, c, ox, oy, r, kCircle, 0, width * stroke);
    }
    void polygon(RGBA c, int sides, double ox, double oy, double r, double rot) const {
        DrawFilledPolygon(dst, c, ox, oy, r, sides, rot);
    }
    void outline(RGBA c, int sides, double ox, double oy, double r, double rot, double width = 1) const {
        DrawPolygonOutline(dst, c, ox, oy, r, sides, rot, width * stroke);
    }
};

void drawIconBase(const icon& ic, double ox, double oy) {
    // The radius is 0.37, 0.388 or 0.406 of S for remainders 0, 1 and 2. The outer ring has 5 to 9
    // sides.
    const double R = (0.37 + 0.018 * double(ic.s2 % 3)) * ic.S;
    const double theta = kPi * double(ic.s3) / 11;
    DrawPolygonOutline(ic.dst, ic.p.base, ox, oy, R, int(ic.seed % 5) + 5, theta, std::max(1.0, 0.55 * ic.stroke));
    // Only even seeds get the inner polygon, turned a seventh of a half turn against the outer
    // one.
    if (ic.seed % 2 == 0)
        DrawPolygonOutline(ic.dst, brighter(ic.p.second, 0.4), ox, oy, 0.55 * R, int(ic.s3 % 4) + 4, theta + kPi / 7,
                           1);
    // Two to five dots, spaced evenly on the circle of radius R and starting at the ring's own
    // rotation. Their radius never falls below 1.8, so they stay visible in small icons.
    const int dots = int(ic.seed % 4) + 2;
    const RGBA dot = brighter(ic.p.line, 0.5);
    const double r = std::max(1.8, 0.026 * ic.S);
    for (int i = 0; i < dots; i++) {
        const double a = theta + 2 * kPi * i / dots;
        ic.disc(dot, ox + R * std::cos(a), oy + R * std::sin(a), r);
    }
}

void drawAir(const icon& ic) {
    const double k = 0.34 * ic.S, cx = ic.cx(), cy = ic.cy();
    const double apexY = cy - 0.68 * k, wing = (1.1 + 0.08 * double(ic.s2 % 4)) * k, tipY = cy + 0.55 * k;
    const double tailX = cx - 0.08 * k, tailY = cy + 0.18 * k;
    // Only the left wing is filled; the right one is left as lines, which makes the shape look
    // folded.
    DrawTriangleFilled(ic.dst, brighter(ic.p.fill, 1.5), cx, apexY, cx - wing, tipY, tailX, tailY);
    ic.line(ic.p.line, cx, apexY, cx - wing, tipY);
    ic.line(ic.p.line, cx, apexY, cx + wing, tipY);
    ic.line(ic.p.second, tailX, tailY, cx + wing, tipY, 0.7);
    // Three streaks start a quarter of k apart on the left and close to 0.55 of that spacing
    // behind the shape.
    for (double d : {-0.25 * k, 0.0, 0.25 * k}) ic.line(ic.p.second, ic.px(0.14), cy + d, cx - 0.18 * k, cy + 0.55 * d, 0.55);
}

// A polyline of 7 to 10 segments, with lx and ly carrying the end of one segment to the start of
// the next. The first point sits on the centre line whatever the phase is.
void drawAria(const icon& ic) {
    const int n = int(ic.seed % 4) + 7;
    double lx = ic.px(0.14), ly = ic.cy();
    for (int i = 1; i <= n; i++) {
        const double f = double(i) / n;
        // The height changes from point to point between 0.12 and 0.225 of S, so the wave looks
        // uneven.
        const double amp = (0.12 + 0.035 * double((ic.seed + i) % 4)) * ic.S;
        const double nx = ic.px(0.14 + 0.72 * f), ny = ic.cy() + amp * std::sin(2 * kPi * (0.19 * double(ic.s3) + 2 * f));
        ic.line(ic.p.line, lx, ly, nx, ny, 0.75);
        lx = nx, ly = ny;
    }
    ic.disc(ic.p.fill, ic.cx(), ic.cy(), 0.12 * ic.S);
    ic.outline(ic.p.second, 6, ic.cx(), ic.cy(), 0.18 * ic.S, double(ic.s3), 0.7);
}

void drawBoss(const icon& ic) {
    const double k = 0.3 * ic.S, cx = ic.cx(), cy = ic.cy();
    ic.disc(ic.p.fill, cx, cy, 0.48 * k);
    ic.ring(ic.p.line, cx, cy, k);
    ic.outline(ic.p.second, int(ic.seed % 3) + 4, cx, cy, 0.62 * k, kPi / 4, 0.8);
    for (int i = 0; i < 4; i++) {
        // Gives right, down, left and up for i from 0 to 3. The spokes begin inside the ring of
        // radius k and end outside it, at 1.42 k.
        const double dx = i == 0 ? 1 : i == 2 ? -1 : 0, dy = i == 1 ? 1 : i == 3 ? -1 : 0;
        ic.line(ic.p.second, cx + dx * 0.38 * k, cy + dy * 0.38 * k, cx + dx * 1.42 * k, cy + dy * 1.42 * k, 0.65);
    }
}

void drawChain(const icon& ic) {
    const int beads = int(ic.seed % 3) + 3;
    auto at = [&](int i) {
        // The divisor is the number of beads less one, so the last bead lands at 0.84 of the
        // width. With a remainder of 1 there are 4 beads and the divisor is 3.
        return std::array<double, 2>{ic.px(0.16 + 0.68 * i / double(ic.seed % 3 + 2)),
                                     ic.py(0.42 + 0.16 * std::sin(double(ic.s3 + i)))};
    };
    // All links go down before the beads, so that the beads cover the joints.
    for (int i = 1; i < beads; i++) {
        auto a = at(i - 1), b = at(i);
        ic.line(ic.p.line, a[0], a[1], b[0], b[1]);
    }
    for (int i = 0; i < beads; i++) {
        auto b = at(i);
        ic.disc(ic.p.fill, b[0], b[1], 0.075 * ic.S);
        ic.ring(ic.p.second, b[0], b[1], 0.09 * ic.S, 0.65);
    }
}

void drawCombo(const icon& ic) {
    const int bars = int(ic.seed % 3) + 3;
    const double S = ic.S, cx = ic.cx(), cy = ic.cy();
    for (int i = 0; i < bars; i++) {
        // Each bar moves right and up and grows a little. For i = 2 the centre is 0.14 S right of
        // and 0.1 S above the middle, with m at 0.2 S.
        const double bx = cx - 0.22 * S + 0.18 * i * S, by = cy + 0.18 * S - 0.14 * i * S, m = (0.13 + 0.035 * i) * S;
        DrawRectangleCenteredFilled(ic.dst, brighter(ic.p.fill, 1.35), bx, by, 1.35 * m, 0.52 * m, -0.35);
        DrawRectangleCenteredOutline(ic.dst, ic.p.line, bx, by, 1.35 * m, 0.52 * m, -0.35, 0.7 * ic.stroke);
    }
    ic.line(ic.p.second, cx - 0.35 * S, cy + 0.27 * S, cx + 0.38 * S, cy - 0.32 * S);
}

void drawControl(const icon& ic) {
    const double S = ic.S, cx = ic.cx(), cy = ic.cy();
    ic.polygon(ic.p.fill, 6, cx, cy, 0.18 * S, kPi / 6);
    ic.outline(ic.p.line, 6, cx, cy, 0.216 * S, kPi / 6);
    // Left, right, top and bottom, placed by the rectangle's width and height, so the arms differ
    // in length when it is not square. The box at each end is turned 45 degrees further than the
    // one before.
    const double ends[4][2] = {{ic.px(0.16), cy}, {ic.px(0.84), cy}, {cx, ic.py(0.2)}, {cx, ic.py(0.8)}};
    for (int i = 0; i < 4; i++) {
        ic.line(ic.p.second, cx, cy, ends[i][0], ends[i][1], 0.55);
        DrawRectangleCenteredOutline(ic.dst, ic.p.line, ends[i][0], ends[i][1], 0.11 * S, 0.055 * S, i * kPi / 4,
                                     0.6 * ic.stroke);
    }
    if (ic.seed % 2 == 0) ic.line(ic.p.line, ic.px(0.28), ic.py(0.28), ic.px(0.72), ic.py(0.72), 0.55);
}

void drawCrit(const icon& ic) {
    const double S = ic.S, cx = ic.cx(), cy = ic.cy();
    ic.ring(ic.p.second, cx, cy, 0.28 * S, 0.8);
    // The cross reaches 0.322 S, which is 1.15 times the ring's radius, so its ends stick out.
    ic.line(ic.p.line, cx - 0.322 * S, cy, cx + 0.322 * S, cy, 0.7);
    ic.line(ic.p.line, cx, cy - 0.322 * S, cx, cy + 0.322 * S, 0.7);
    // The filled mark sits up and to the right of the centre, close to the slash drawn last.
    const double dx = cx + 0.11 * S, dy = cy - 0.1 * S;
    ic.polygon(ic.p.fill, 4, dx, dy, 0.13 * S, kPi / 4);
    ic.outline(ic.p.line, 4, dx, dy, 0.16 * S, kPi / 4);
    ic.line(ic.p.second, cx - 0.24 * S, cy + 0.25 * S, cx + 0.3 * S, cy - 0.3 * S);
}

void drawDamage(const icon& ic) {
    const double S = ic.S, cx = ic.cx(), cy = ic.cy();
    const int sides = int(ic.seed % 3) + 6;
    ic.polygon(ic.p.fill, sides, cx, cy, 0.16 * S, 0.2);
    ic.outline(ic.p.line, sides, cx, cy, 0.2 * S, 0.2);
    for (int i = 0; i < 8; i++) {
        // Eight rays 45 degrees apart, turned together by the phase. They start at 0.224 S, just
        // clear of the outline at 0.2 S.
        const double a = i * kPi / 4 + 0.03 * double(ic.s3), c = std::cos(a), s = std::sin(a);
        ic.line(ic.p.second, cx + 0.224 * S * c, cy + 0.224 * S * s, cx + 0.39 * S * c, cy + 0.39 * S * s, 0.62);
    }
}

// A bar standing on the ground line, centred on bx.
void standingBar(const icon& ic, RGBA fill, double bx, double ground, double bw, double bh, double width) {
    // Y grows downwards, so the top edge is the ground less the height.
    DrawRect(ic.dst, fill, bx - bw / 2, ground - bh, bw, bh);
    DrawRectOutline(ic.dst, ic.p.line, bx - bw / 2, ground - bh, bw, bh, width * ic.stroke);
}

void drawEconomy(const icon& ic) {
    const double S = ic.S, ground = ic.py(0.72);
    // Four consecutive remainders of 4 give each height once, and s2 only picks where the cycle
    // starts: a remainder of 2 gives 0.22, 0.27, 0.12 and 0.17 of S.
    for (int i = 0; i < 4; i++)
        standingBar(ic, brighter(ic.p.fill, 1.35), ic.px(0.22 + 0.16 * i), ground, 0.08 * S,
                    (0.12 + 0.05 * double((ic.s2 + i) % 4)) * S, 0.55);
    ic.polygon(ic.p.fill, 4, ic.px(0.43), ic.py(0.35), 0.13 * S, kPi / 4);
    ic.outline(ic.p.second, 4, ic.px(0.43), ic.py(0.35), 0.16 * S, kPi / 4);
    ic.line(ic.p.second, ic.px(0.23), ground + 0.05 * S, ic.px(0.78), ic.py(0.27), 0.65);
}

void drawExecute(const icon& ic) {
    // The horizontal line lies at 0.68, 0.62 or 0.56 of the height.
    const double groundY = ic.py(0.68 - 0.06 * double(ic.s2 % 3));
    ic.line(ic.p.second, ic.px(0.14), groundY, ic.px(0.86), groundY, 0.65);
    ic.line(ic.p.line, ic.px(0.23), ic.py(0.78), ic.px(0.78), ic.py(0.2), 1.25);
    // A wide, faint copy of the stroke above, shifted by 0.05 of the width and 0.03 of the height,
    // so it runs parallel as a trail.
    ic.line(brighter(ic.p.line, 0.42), ic.px(0.28), ic.py(0.81), ic.px(0.83), ic.py(0.23), 2.2);
    DrawTriangleFilled(ic.dst, ic.p.fill, ic.px(0.72), ic.py(0.24), ic.px(0.86), ic.py(0.28), ic.px(0.74), ic.py(0.38));
    ic.outline(ic.p.line, 5, ic.px(0.32), ic.py(0.6), 0.11 * ic.S, 0.2, 0.55);
}

void drawFreeze(const icon& ic) {
    const double S = ic.S, cx = ic.cx(), cy = ic.cy(), len = 0.34 * S, barb = 0.0612 * S;
    for (int i = 0; i < 6; i++) {
        const double a = i * kPi / 3 + 0.02 * double(ic.s3);
        ic.line(ic.p.line, cx, cy, cx + len * std::cos(a), cy + len * std::sin(a), 0.7);
        // The two barbs leave the arm at 58 percent of its length, each 0.45 radians off its
        // outward direction.
        const double bx = cx + 0.58 * len * std::cos(a), by = cy + 0.58 * len * std::sin(a);
        for (double side : {-0.45, 0.45})
            ic.line(ic.p.second, bx, by, bx + barb * std::cos(a + side), by + barb * std::sin(a + side), 0.5);
    }
    // Drawn after the arms so that it covers the point where they meet.
    ic.polygon(ic.p.fill, 6, cx, cy, 0.12 * S, kPi / 6);
}

void drawPoison(const icon& ic) {
    const double S = ic.S, cx = ic.cx(), cy = ic.cy();
    // The triangle's base lies 0.02 S below the disc's centre and is as wide as the disc, so the
    // two fills join into one drop without a gap.
    const double apexY = cy - 0.31 * S, baseY = cy + 0.11 * S;
    DrawTriangleFilled(ic.dst, ic.p.fill, cx, apexY, cx - 0.2 * S, baseY, cx + 0.2 * S, baseY);
    ic.disc(ic.p.fill, cx, cy + 0.09 * S, 0.2 * S);
    ic.line(ic.p.line, cx, apexY, cx - 0.2 * S, baseY);
    ic.line(ic.p.line, cx, apexY, cx + 0.2 * S, baseY);
    ic.ring(ic.p.line, cx, cy + 0.09 * S, 0.21 * S);
    // The three rings take the heights 0.22, 0.33 and 0.44 once each, in an order set by the seed.
    for (int i = 0; i < 3; i++)
        ic.ring(ic.p.second, ic.px(0.25 + 0.22 * i), ic.py(0.22 + 0.11 * double((ic.seed + i) % 3)), 0.045 * S, 0.45);
}

void drawProjectile(const icon& ic) {
    // The remainder less one is -1, 0 or 1 and puts the axis at 0.44, 0.48 or 0.52 of the height.
    const double S = ic.S, axis = ic.py(0.48 + 0.04 * double(ic.s3 % 3 - 1));
    // The three lines narrow to a fifth of their spacing where they meet the head.
    for (double d : {-0.12 * S, 0.0, 0.12 * S}) ic.line(ic.p.line, ic.px(0.16), axis + d, ic.px(0.72), axis + 0.2 * d, 0.8);
    const double bx = ic.px(0.72), tx = ic.px(0.9);
    DrawTriangleFilled(ic.dst, ic.p.fill, bx, axis - 0.18 * S, bx, axis + 0.18 * S, tx, axis);
    ic.line(ic.p.second, bx, axis - 0.18 * S, tx, axis);
    ic.line(ic.p.second, bx, axis + 0.18 * S, tx, axis);
}

void drawRange(const icon& ic) {
    const double S = ic.S, cx = ic.cx(), cy = ic.cy();
    ic.disc(ic.p.fill, cx, cy, 0.08 * S);
    // Radii of 0.17, 0.275 and 0.38 of S, the middle one in the second colour and each line a
    // little wider than the last.
    for (int i = 0; i < 3; i++)
        ic.outline(i == 1 ? ic.p.second : ic.p.line, 8, cx, cy, (0.17 + 0.105 * i) * S, 0.05 * double(ic.s3),
                   0.48 + 0.08 * i);
    for (int i = 0; i < 4; i++) {
        const double a = kPi / 4 + i * kPi / 2;
        ic.disc(ic.p.second, cx + 0.34 * S * std::cos(a), cy + 0.34 * S * std::sin(a), 0.035 * S);
    }
}

void drawScaling(const icon& ic) {
    const double S = ic.S, ground = ic.py(0.76);
    const int bars = int(ic.seed % 3) + 4;
    // The trend line starts on the ground and then joins the bar tops, with lx and ly holding its
    // last point. There are at least four bars, so top is a real bar top when the arrowhead uses
    // it.
    double lx = ic.px(0.16), ly = ground, top = ground;
    for (int i = 0; i < bars; i++) {
        // Dividing by the number of bars less one puts the last bar at 0.8 of the width. Each bar
        // is 0.055 S taller than the one before, starting at 0.155 S.
        const double bx = ic.px(0.18 + 0.62 * i / double(ic.seed % 3 + 3)), bh = (0.1 + 0.055 * (i + 1)) * S;
        standingBar(ic, brighter(ic.p.fill, 1.28), bx, ground, 0.07 * S, bh, 0.45);
        top = ground - bh;
        ic.line(ic.p.second, lx, ly, bx, top, 0.72);
        lx = bx, ly = top;
    }
    DrawTriangleFilled(ic.dst, ic.p.second, lx, top - 0.09 * S, lx - 0.07 * S, top + 0.04 * S, lx + 0.07 * S,
                       top + 0.04 * S);
}

void drawShield(const icon& ic) {
    const double S = ic.S, cx = ic.cx(), cy = ic.cy();
    const double topY = cy - 0.32 * S, shY = cy - 0.1 * S, ptY = cy + 0.34 * S, l = cx - 0.25 * S, r = cx + 0.25 * S;
    // The fill covers the part below the shoulders; the peak above them is only outlined.
    DrawTriangleFilled(ic.dst, ic.p.fill, l, shY, r, shY, cx, ptY);
    ic.line(ic.p.line, cx, topY, l, shY);
    ic.line(ic.p.line, cx, topY, r, shY);
    ic.line(ic.p.line, l, shY, cx, ptY);
    ic.line(ic.p.line, r, shY, cx, ptY);
    ic.line(ic.p.second, cx, cy - 0.2 * S, cx, cy + 0.16 * S, 0.75);
    ic.line(ic.p.second, cx - 0.14 * S, cy, cx + 0.14 * S, cy, 0.75);
    if (ic.seed % 2 == 1) ic.outline(ic.p.second, 6, cx, cy, 0.18 * S, kPi / 6, 0.55);
}

void drawTempo(const icon& ic) {
    const double S = ic.S, cx = ic.cx(), cy = ic.cy();
    ic.ring(ic.p.line, cx, cy, 0.26 * S);
    // Phase 0 points the long hand straight up, and each step turns it by an eleventh of a half
    // turn. The short hand runs about 122 degrees ahead.
    const double a = double(ic.s3) * kPi / 11 - kPi / 2, b = a + 0.68 * kPi;
    ic.line(ic.p.second, cx, cy, cx + 0.195 * S * std::cos(a), cy + 0.195 * S * std::sin(a));
    ic.line(ic.p.second, cx, cy, cx + 0.117 * S * std::cos(b), cy + 0.117 * S * std::sin(b), 0.65);
    for (int i = 0; i < 4; i++) {
        // The seed moves the top edge while the height stays at 0.08 S, so these blocks shift up
        // and down and do not grow.
        const double top = ic.py(0.74) - (0.05 + 0.035 * double((ic.seed + i) % 3)) * S;
        DrawRect(ic.dst, ic.p.fill, ic.px(0.18 + 0.16 * i) - 0.035 * S, top, 0.07 * S, 0.08 * S);
    }
}

void drawVolatile(const icon& ic) {
    const double S = ic.S, cx = ic.cx(), cy = ic.cy();
    const int n = int(ic.seed % 4) + 5;
    const double topX = cx, topY = cy - 0.34 * S;
    double lx = topX, ly = topY;
    for (int i = 1; i <= n; i++) {
        // Stepping the remainder of 9 by 7 gives the 5 to 8 points different radii, between 0.18
        // and 0.38 of S, which makes the outline jagged.
        const double a = i * 2 * kPi / n - kPi / 2, r = (0.18 + 0.025 * double((ic.seed + 7 * i) % 9)) * S;
        const double nx = cx + r * std::cos(a), ny = cy + r * std::sin(a);
        ic.line(i % 2 == 1 ? ic.p.second : ic.p.line, lx, ly, nx, ny, 0.85);
        lx = nx, ly = ny;
    }
    // The last point of the loop is back at the starting angle but at its own radius, so this
    // closing stroke runs vertically above the centre.
    ic.line(ic.p.line, lx, ly, topX, topY, 0.85);
    for (int j = 0; j < 3; j++)
        DrawRectangleCenteredFilled(ic.dst, brighter(ic.p.fill, 1.7), ic.px(0.22 + 0.08 * double((ic.seed + 3 * j) % 7)),
                                    ic.py(0.25 + 0.1 * double((ic.seed + 5 * j) % 5)), 0.11 * S, 0.035 * S, 0.7 * j);
}

void drawWave(const icon& ic) {
    const double S = ic.S;
    const int n = int(ic.seed % 4) + 7;
    double lx = ic.px(0.12), ly = ic.cy();
    for (int i = 1; i <= n; i++) {
        const double t = double(i) / n;
        // Two and a half waves over the width, shifted by 0.13 of a wave for each step of the
        // phase.
        const double nx = ic.px(0.12 + 0.76 * t), ny = ic.cy() + 0.22 * S * std::sin(2 * kPi * (2.5 * t + 0.13 * double(ic.s3)));
        ic.line(ic.p.line, lx, ly, nx, ny, 0.8);
        lx = nx, ly = ny;
    }
    for (int j = 0; j < 3; j++) ic.disc(ic.p.second, ic.px(0.22 + 0.25 * j), ic.py(0.78), 0.035 * S);
    ic.line(brighter(ic.p.fill, 1.9), ic.px(0.15), ic.py(0.22), ic.px(0.85), ic.py(0.22), 0.65);
}

// Shows the lowest 12 bits of the seed as 4 columns by 3 rows, lowest bit at the top left and then
// row by row. Seed 5 lights cells 0 and 2.
void drawIconFingerprint(drovik::Image* dst, const palette& p, std::int64_t seed, double x, double y, double w,
                         double h) {
    // Cells stop shrinking at 2 px, which is reached at a shorter side of 50.
    const double M = std::min(w, h), cell = std::max(2.0, 0.04 * M), gap = std::max(1.0, 0.38 * cell);
    const double margin = 0.08 * M;
    // The block is anchored to the bottom right of the whole rectangle, not the inner one. At 100
    // by 100 its left edge is 71.44 and its top 76.96.
    const double left = x + w - (4 * cell + 3 * gap) - margin, top = y + h - (3 * cell + 2 * gap) - margin;
    for (int i = 0; i < 12; i++) {
        DrawRect(dst, (seed >> i) & 1 ? p.fpOn : p.fpOff, left + (i % 4) * (cell + gap), top + (i / 4) * (cell + gap),
                 cell, cell);
    }
}

using glyphFn = void (*)(const icon&);
struct glyph {
    std::string_view motif;
    glyphFn draw;
};
// Positions in this table are the glyph numbers that glyphOfMotif returns.
constexpr std::array<glyph, 19> kGlyphs = {{
    {"air", drawAir},           {"aria", drawAria},         {"boss", drawBoss},       {"chain", drawChain},
    {"combo", drawCombo},       {"control", drawControl},   {"crit", drawCrit},       {"damage", drawDamage},
    {"economy", drawEconomy},   {"execute", drawExecute},   {"freeze", drawFreeze},   {"poison", drawPoison},
    {"projectile", drawProjectile}, {"range", drawRange},   {"scaling", drawScaling}, {"shield", drawShield},
    {"tempo", drawTempo},       {"volatile", drawVolatile}, {"wave", drawWave},
}};
// Must stay the position of "damage" in kGlyphs; a motif that matches no entry falls back to it.
constexpr std::uint8_t kDamageGlyph = 7;

std::uint8_t glyphOfMotif(std::string_view motif) {
    for (std::size_t i = 0; i < kGlyphs.size(); i++)
        if (kGlyphs[i].motif == motif) return static_cast<std::uint8_t>(i);
    return kDamageGlyph;
}

// The catalogue's glyphs, resolved once so that drawing a card compares no
// strings; a card from outside the catalogue is looked up by its motif.
std::uint8_t glyphOf(const rogue::RogueCard* card, std::string_view motif) {
    // Built once, on the first call, in the order of AllCards. The index below is right only while
    // AllCards returns the same cards in the same storage.
    static const std::vector<std::uint8_t> byCard = [] {
        std::vector<std::uint8_t> v;
        for (const auto& c : rogue::AllCards()) v.push_back(glyphOfMotif(rogue::CardIconFor(&c).Motif));
        return v;
    }();
    const auto cards = rogue::AllCards();
    // The address decides, not the content: a copy of a catalogue card lies outside the range and
    // goes through the motif lookup, as does a null card.
    if (card && card >= cards.data() && card < cards.data() + cards.size()) return byCard[std::size_t(card - cards.data())];
    return glyphOfMotif(motif);
}

}  // namespace

void DrawCardIcon(drovik::Image* dst, const rogue::RogueCard* card, RGBA colorA, double x, double y, double w,
                  double h, double intensity, std::uint32_t colorB) {
    // Written as a negated comparison so that NaN sizes are refused along with zero and negative
    // ones.
    if (!dst || !(w > 0) || !(h > 0)) return;
    // A 100 by 100 rectangle gets a pad of 12 on each side, so S is 76 and the stroke about 1.98.
    const double pad = 0.12 * std::min(w, h);
    const double iw = w - 2 * pad, ih = h - 2 * pad;
    if (!(iw > 0) || !(ih > 0)) return;
    const rogue::CardIcon spec = rogue::CardIconFor(card);
    // The clamp would let NaN through, so it is turned into 0 first, which draws everything
    // transparent.
    const double t = std::clamp(std::isnan(intensity) ? 0.0 : intensity, 0.0, 1.0);
    const double S = std::min(iw, ih);
    const icon ic{dst, makePalette(colorA, colorB, t), x + pad, y + pad, iw, ih, S, std::max(1.15, 0.026 * S),
                  spec.Seed, spec.Variant, spec.Phase};
    // The order sets what lies on top: the glyph covers the ring, and the fingerprint stays
    // readable over both.
    drawIconBase(ic, x + w / 2, y + h / 2);
    kGlyphs[glyphOf(card, spec.Motif)].draw(ic);
    drawIconFingerprint(dst, ic.p, spec.Seed, x, y, w, h);
}

}  // namespace hw::rogueicons
