/*
 * Turns a cursor style or the selectable state into strokes on a cursorPen. The public draw
 * functions wrap the destination in a shapePen and pass it to drawCursorStyle or
 * drawSelectableCursorState, which can equally be given another pen. Strokes are painted in call
 * order, so dark outlines come before the coloured strokes they surround and the white centre
 * comes last. The pulse changes alphas, and for the selectable brackets the size as well.
 */
#include "internal/ui/cursor_draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "internal/core/numconv.hpp"
#include "internal/ui/cursor_strokes.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::input {
namespace {

constexpr RGBA outlineDark{0, 0, 20, 255};
constexpr RGBA shadow{0, 4, 10, 230};
constexpr RGBA white{255, 255, 255, 255};

// Alpha is computed in floating point from a pulse that may exceed 1, so it is clamped rather than
// cast: 200 + 55 * 3 = 365 becomes 255 instead of wrapping around.
RGBA cyan(double alpha) { return {0, 255, 255, ClampByte(alpha)}; }
RGBA amber(double alpha) { return {255, 190, 45, ClampByte(alpha)}; }

// The arrow points to the upper left: every point is turned by -22 degrees
// about the tip.
constexpr double arrowRotation = -0.3839724354387525;

// With y pointing down, the negative angle swings the body to the lower right of the tip: (0, 32)
// becomes about (12.0, 29.7). The tip (0, 0) stays put, so it remains the hot spot.
std::pair<double, double> rotateCursorPoint(double x, double y) {
    double c = std::cos(arrowRotation), s = std::sin(arrowRotation);
    return {x * c - y * s, x * s + y * c};
}

// The points follow the outline in order, which arrowOutline relies on, and the index triples in
// drawArrow refer to these positions. Index 0 is the tip, 1 and 7 the wing ends, 2 and 6 the
// notches, 3 to 5 the tail. Reordering them would break both. The rotation is computed once, on
// first use.
const std::array<std::pair<double, double>, 8>& arrowPoints() {
    static const std::array<std::pair<double, double>, 8> pts = [] {
        const double raw[8][2] = {{0, 0}, {-10, 28}, {-3, 22}, {-5, 36}, {0, 32}, {5, 36}, {3, 22}, {10, 28}};
        std::array<std::pair<double, double>, 8> out;
        for (int i = 0; i < 8; i++) out[i] = rotateCursorPoint(raw[i][0], raw[i][1]);
        return out;
    }();
    return pts;
}

void triangles(cursorPen& pen, RGBA c, double x, double y, std::initializer_list<std::array<int, 3>> tris) {
    const auto& p = arrowPoints();
    for (const auto& t : tris) {
        pen.triangle(c, x + p[t[0]].first, y + p[t[0]].second, x + p[t[1]].first, y + p[t[1]].second,
                     x + p[t[2]].first, y + p[t[2]].second);
    }
}

void arrowOutline(cursorPen& pen, RGBA c, double x, double y, double width) {
    const auto& p = arrowPoints();
    for (int i = 0; i < 8; i++) {
        const auto& a = p[i];
        // The modulo closes the outline: point 7 is joined back to the tip.
        const auto& b = p[(i + 1) % 8];
        pen.line(c, x + a.first, y + a.second, x + b.first, y + b.second, width);
    }
}

// Four strokes along the axes from `from` to `to` away from the centre:
// up, down, left, right.
void axisTicks(cursorPen& pen, RGBA c, double x, double y, double from, double to, double width) {
    pen.line(c, x, y - from, x, y - to, width);
    pen.line(c, x, y + from, x, y + to, width);
    pen.line(c, x - from, y, x - to, y, width);
    pen.line(c, x + from, y, x + to, y, width);
}

// Seven strokes. The outer ring goes from alpha 150 to 210 as the pulse rises from 0 to 1; the
// ticks start on that ring at radius 12 and reach out to 18.
void drawReticle(cursorPen& pen, double x, double y, double p) {
    pen.ring(cyan(150 + 60 * p), x, y, 12, 1.5);
    pen.ring(cyan(200), x, y, 5, 1.5);
    axisTicks(pen, cyan(220), x, y, 12, 18, 1.5);
    pen.disc(white, x, y, 1.5);
}

// The soft disc goes underneath, then the fill as three triangles for the head and five for the
// tail, then the outlines.
void drawArrow(cursorPen& pen, double x, double y, double p) {
    pen.disc({0, 200, 255, ClampByte(30 + 35 * p)}, x, y, 14);
    triangles(pen, {0, 180, 220, 180}, x, y, {{0, 1, 2}, {0, 2, 6}, {0, 6, 7}});
    triangles(pen, {0, 150, 200, 160}, x, y, {{1, 2, 3}, {2, 3, 4}, {2, 4, 6}, {6, 4, 5}, {6, 5, 7}});
    // Wider than the cyan outline above it by 1.5, which leaves a dark rim of 0.75 on either side.
    arrowOutline(pen, outlineDark, x, y, 3.5);
    arrowOutline(pen, cyan(240), x, y, 2);
    pen.disc(white, x, y, 2.5);
}

void drawNeedle(cursorPen& pen, double x, double y, double p) {
    auto [lx, ly] = rotateCursorPoint(-7, 28);
    auto [rx, ry] = rotateCursorPoint(7, 28);
    // Both arms are drawn dark before either is drawn cyan. Finishing one arm at a time would lay
    // the second arm's dark stroke over the first arm's cyan near the tip.
    for (auto [c, w] : {std::pair{outlineDark, 3.5}, std::pair{cyan(200 + 55 * p), 2.0}}) {
        pen.line(c, x, y, x + lx, y + ly, w);
        pen.line(c, x, y, x + rx, y + ry, w);
    }
    pen.disc(white, x, y, 2);
}

// A pen over the shape primitives, drawing into the frame.
class shapePen final : public cursorPen {
public:
    explicit shapePen(drovik::Image* dst) : dst(dst) {}
    void line(RGBA c, double x1, double y1, double x2, double y2, double w) override {
        shapes::DrawLine(dst, c, x1, y1, x2, y2, w);
    }
    void ring(RGBA c, double cx, double cy, double r, double w) override {
        shapes::DrawCircleOutline(dst, c, cx, cy, r, w);
    }
    void disc(RGBA c, double cx, double cy, double r) override { shapes::DrawCircleFilled(dst, c, cx, cy, r); }
    void triangle(RGBA c, double x1, double y1, double x2, double y2, double x3, double y3) override {
        shapes::DrawTriangleFilled(dst, c, x1, y1, x2, y2, x3, y3);
    }

private:
    // Not owned. The pens live on the stack for one draw call, so the image has to last only that
    // long.
    drovik::Image* dst;
};

}  // namespace

// The pulse is not clamped here. It feeds alphas alone, which are clamped one by one, so an
// excessive pulse cannot change a shape's size.
void drawCursorStyle(cursorPen& pen, int style, double x, double y, double p) {
    switch (style) {
        case 1: drawReticle(pen, x, y, p); break;
        case 2: drawArrow(pen, x, y, p); break;
        case 3:
            // The ticks begin 5 from the centre, leaving a gap around the disc of radius 2.
            axisTicks(pen, cyan(180 + 60 * p), x, y, 5, 19, 1.5);
            pen.disc(white, x, y, 2);
            break;
        case 4: drawNeedle(pen, x, y, p); break;
        case 5:
            pen.ring({0, 220, 255, ClampByte(80 + 50 * p)}, x, y, 8, 1);
            pen.disc(cyan(255), x, y, 3);
            pen.disc(white, x, y, 1.5);
            break;
        default: break;
    }
}

selectableCursorVisual selectableCursorVisualState(double pulse) {
    double p = std::clamp(pulse, 0.0, 1.0);
    // std::clamp lets NaN through because its comparisons are all false. Without this line both
    // the alpha and the bracket size would be NaN.
    if (p != p) p = 0;  // NaN
    return {205 + 50 * p, 17 - 2 * p};
}

namespace {
// At each corner two arms of length 6 along its edges.
void drawSelectableCursorCorners(cursorPen& pen, RGBA c, double x, double y, double h, double width) {
    constexpr double arm = 6;
    for (double sx : {-1.0, 1.0}) {
        for (double sy : {-1.0, 1.0}) {
            double cx = x + sx * h, cy = y + sy * h;
            // The arms run back towards the centre. With h = 16, the lower right corner is at (x +
            // 16, y + 16) and its arms end at (x + 10, y + 16) and (x + 16, y + 10).
            pen.line(c, cx, cy, cx - sx * arm, cy, width);
            pen.line(c, cx, cy, cx, cy - sy * arm, width);
        }
    }
}
}  // namespace

// The brackets shrink and brighten as the pulse rises. The shadow pass is 4 wide under an amber
// pass of 2, leaving a rim of 1 on each side; the ring of the centre marker is layered the same
// way.
void drawSelectableCursorState(cursorPen& pen, double x, double y, double pulse, bool centreMarker) {
    selectableCursorVisual v = selectableCursorVisualState(pulse);
    drawSelectableCursorCorners(pen, shadow, x, y, v.halfSize, 4);
    drawSelectableCursorCorners(pen, amber(v.alpha), x, y, v.halfSize, 2);
    if (!centreMarker) return;
    pen.ring(shadow, x, y, 5, 3.5);
    pen.ring(amber(v.alpha), x, y, 5, 1.5);
    pen.disc(white, x, y, 1.75);
}

void DrawMouseCursor(drovik::Image* dst, int style, double x, double y, double pulse) {
    shapePen pen(dst);
    drawCursorStyle(pen, style, x, y, pulse);
}

void DrawCursor(drovik::Image* dst, double x, double y, double pulse) { DrawMouseCursor(dst, 1, x, y, pulse); }

void DrawSelectableCursor(drovik::Image* dst, double x, double y, double pulse) {
    shapePen pen(dst);
    drawSelectableCursorState(pen, x, y, pulse, true);
}

// Leaves out the centre marker, so that nothing is painted over the middle of the pointer already
// shown there.
void DrawSelectableCursorHint(drovik::Image* dst, double x, double y, double pulse) {
    shapePen pen(dst);
    drawSelectableCursorState(pen, x, y, pulse, false);
}

double CursorPulse(double time) { return ui::GlowPulse(time, 4); }

}  // namespace hw::input
