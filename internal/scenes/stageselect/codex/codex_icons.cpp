/*
 * Draws nine small animated icons straight from the time t, keeping nothing between frames, so the
 * same t asks for the same drawing. Each icon function takes a centre x and y, a size s and a
 * colour c, and places its strokes as fractions of s around that centre, with y growing downwards.
 * Time enters through a few helpers that turn t into a smooth pulse, a sawtooth or a
 * back-and-forth ramp, and fainter strokes come from scaling the alpha of c. Later strokes go over
 * earlier ones, so the order of the calls matters.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/icons.hpp"

// The CODEX cards' icons and the glossary's section icons: a page with a
// scanning line, ARIA's signal rings, a checked hexagon, rising bars, a play
// mark in a film frame; a gem circled by a spark, a tower row, a cracked
// diamond with its shards, and two linked diamonds.

namespace hw::stageselect {
namespace {

using RGBA = shapes::RGBA;
using geom::Vec2;
constexpr double codexIconsPi = std::numbers::pi;
constexpr shapes::ShapeType codexHexagon = 3, codexDiamond = 7;

RGBA codexIconsScaled(RGBA c, double k) { return {c.R, c.G, c.B, uint8_t(std::clamp(k * c.A, 0.0, 255.0))}; }
// A sine moved into 0 to 1, with f in cycles per unit of t and ph in whole turns, not radians. A
// ph of 0.25 at t = 0 therefore starts at the peak, 1.
double codexPulse(double t, double f, double ph) {
    return 0.5 + 0.5 * std::sin(2 * codexIconsPi * (f * t + ph));
}
// A sawtooth in [0, 1) that jumps back at each full cycle. Using floor rather than a cast keeps
// negative sums in range too: -0.05 gives 0.95.
double codexPhase(double t, double f, double ph) {
    double v = f * t + ph;
    return v - std::floor(v);
}
// Folds a 0 to 1 phase into a ramp up and down again, 0.25 and 0.75 both giving 0.5, so motion
// built on it has no jump where the phase wraps.
double codexTri(double q) { return q < 0.5 ? 2 * q : 2 * (1 - q); }

// Lines in icon units around the centre.
struct codexPen {
    // Borrowed for the length of one icon's drawing; the pen neither owns nor frees the image.
    drovik::Image* dst;
    double x, y, s;
    // The end points scale with s but the width w does not, so strokes keep their given thickness
    // at any icon size.
    void line(RGBA c, double u0, double v0, double u1, double v1, double w) const {
        shapes::DrawLine(dst, c, x + u0 * s, y + v0 * s, x + u1 * s, y + v1 * s, w);
    }
    Vec2 at(double u, double v) const { return {x + u * s, y + v * s}; }
};

}  // namespace

void iconGlossary(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    const codexPen p{dst, x, y, s};
    const double u = 0.7;
    shapes::DrawRectOutline(dst, c, x - 0.5 * u * s, y - 0.6 * u * s, u * s, 1.2 * u * s, 1.5);
    for (double ly : {-0.3 * u, 0.0, 0.3 * u}) p.line(codexIconsScaled(c, 0.7), -0.3 * u, ly, 0.3 * u, ly, 1);
    p.line(codexIconsScaled(c, 0.45 + 0.2 * codexPulse(t, 0.18, 0.05)), 0.18 * u, -0.52 * u, 0.34 * u, -0.36 * u, 1);
    // The scanning line runs from -0.32u to 0.32u, that is -0.224 to 0.224 of s, then jumps back
    // to the top of its run.
    double sy = -0.32 * u + 0.64 * u * codexPhase(t, 0.15, 0.1);
    p.line(codexIconsScaled(c, 0.5), -0.28 * u, sy, 0.22 * u, sy, 1.5);
}

void iconAria(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    const codexPen p{dst, x, y, s};
    shapes::DrawCircleOutline(dst, c, x, y - 0.2 * s, 0.26 * s, 2);
    p.line(codexIconsScaled(c, 0.6), -0.28, 0.28, 0.28, 0.28, 1.5);
    p.line(codexIconsScaled(c, 0.6), -0.2, 0.28, 0, 0.02, 1);
    p.line(codexIconsScaled(c, 0.6), 0.2, 0.28, 0, 0.02, 1);
    // A ring grows by 0.12 over its cycle and ends at the radius where the next one begins: ring 0
    // goes from 0.28 to 0.40, and ring 1 starts at 0.40. Its alpha reaches 0 at the same moment,
    // which hides the jump back to the small radius.
    for (int i = 0; i < 3; ++i) {
        double q = codexPhase(t, 0.17, 0.22 * i);
        shapes::DrawCircleOutline(dst, codexIconsScaled(c, (1 - q) * 0.48), x, y - 0.2 * s,
                                  (0.28 + 0.12 * i + 0.12 * q) * s, 1);
    }
}

void iconAchievements(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    const codexPen p{dst, x, y, s};
    shapes::DrawGlowShape(dst, codexHexagon, c, false, x, y, 0.8 * s, 0, c);
    RGBA faint = codexIconsScaled(c, 0.35);
    shapes::DrawGlowShape(dst, codexHexagon, faint, false, x, y, (0.78 + 0.04 * codexPulse(t, 0.16, 0.05)) * s, 0,
                          faint);
    const std::array<Vec2, 3> check = {p.at(-0.25, 0), p.at(-0.05, 0.2), p.at(0.3, -0.2)};
    for (size_t i = 0; i + 1 < check.size(); ++i)
        shapes::DrawLine(dst, c, check[i].X, check[i].Y, check[i + 1].X, check[i + 1].Y, 2.5);
    double q = codexPhase(t, 0.15, 0.18);
    // A brighter stretch runs along the check, its head at q and its tail 0.32 behind. The max
    // keeps the tail at the path's start while the head is still short of 0.32.
    drawIconPathSegment(dst, check, codexIconsScaled(c, 0.7), std::max(0.0, q - 0.32), q, 3);
}

void iconStats(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    const double base[3] = {0.5, 0.92, 0.68};
    for (int i = 0; i < 3; ++i) {
        // The upper limit matters for the middle bar alone, whose 0.92 + 0.12 would reach 1.04 and
        // is held at 1.02. The top edge is placed at 0.5 - h, so the bars grow upwards from a
        // common foot at 0.5.
        double h = std::clamp(base[i] + 0.12 * codexPulse(t, 0.18, 0.12 * i), 0.4, 1.02);
        shapes::DrawRect(dst, c, x + (-0.38 + 0.28 * i) * s, y + (0.5 - h) * s, 0.2 * s, h * s);
    }
}

void iconReplays(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    // The fainter second frame, shifted left and down, is drawn first so that the main frame lies
    // over it.
    shapes::DrawRectOutline(dst, codexIconsScaled(c, 0.35), x + (-0.55 - 0.16) * s, y + (-0.39 + 0.12) * s, 1.1 * s,
                            0.78 * s, 1.5);
    shapes::DrawRectOutline(dst, c, x - 0.55 * s, y - 0.39 * s, 1.1 * s, 0.78 * s, 1.5);
    shapes::DrawTriangleFilled(dst, codexIconsScaled(c, 0.8), x - 0.286 * s, y - 0.2024 * s, x - 0.286 * s,
                               y + 0.0776 * s, x - 0.056 * s, y - 0.0624 * s);
    const codexPen p{dst, x, y, s};
    p.line(codexIconsScaled(c, 0.65), -0.352, 0.1794, 0.352, 0.1794, 1.5);
    const std::array<Vec2, 2> timeline = {p.at(-0.352, 0.1794), p.at(0.352, 0.1794)};
    double q = codexPhase(t, 0.18, 0.14);
    drawIconPathSegment(dst, timeline, codexIconsScaled(c, 0.55), std::max(0.0, q - 0.14), q, 2);
    // The knob uses the same q as the head of the bright stretch, so the two move together along
    // the timeline.
    Vec2 knob = iconPointOnPath(timeline, q);
    shapes::DrawCircleFilled(dst, codexIconsScaled(c, 0.8), knob.X, knob.Y, 0.08 * s);
}

void iconZizidu(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    shapes::DrawPolygonOutline(dst, c, x, y, 0.72 * s, 6, codexIconsPi / 6, 1.8);
    shapes::DrawGlowShape(dst, codexDiamond, codexIconsScaled(c, 0.8), true, x, y, 0.24 * s, 0, c);
    // Taking off a quarter turn makes phase 0 the top of the orbit. The x radius 0.62 and y radius
    // 0.42 make it a flat ellipse.
    double a = 2 * codexIconsPi * codexPhase(t, 0.16, 0.04) - codexIconsPi / 2;
    shapes::DrawCircleFilled(dst, codexIconsScaled(c, 0.8), x + 0.62 * s * std::cos(a), y + 0.42 * s * std::sin(a),
                             0.08 * s);
}

void iconGlossaryTowers(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    const codexPen p{dst, x, y, s};
    p.line(c, -0.65, 0.4, 0.65, 0.4, 2);
    for (int i = 0; i < 3; ++i) {
        double tx = -0.42 + 0.42 * i;
        p.line(c, tx, 0.4, tx, 0.1, 1.6);
        shapes::DrawCircleOutline(dst, c, x + tx * s, y, (i == 1 ? 0.12 : 0.1) * s, 1.6);
        double a = -codexIconsPi / 4;
        // Just the middle barrel moves, swinging 0.035 of pi, about 6.3 degrees, to either side of
        // its 45 degree upward aim.
        if (i == 1) a += 0.035 * codexIconsPi * std::sin(2 * codexIconsPi * 0.16 * t);
        p.line(c, tx, 0, tx + 0.24 * std::cos(a), 0.24 * std::sin(a), 1.8);
    }
}

void iconCorruptions(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    // One angle is shared by the core, its outline and the shards, so they rock together; each
    // shard adds its own fixed turn.
    double rho = codexIconsPi / 4 + 0.12 * std::sin(1.7 * t);
    shapes::DrawGlowShape(dst, codexDiamond, codexIconsScaled(c, 0.82), true, x, y, 0.28 * s, rho,
                          codexIconsScaled(c, 0.42));
    shapes::DrawPolygonOutline(dst, codexIconsScaled(c, 0.85), x, y, 0.52 * s, 4, rho, 1.8);
    struct shard {
        double u, v, turn;
    };
    const shard shards[3] = {{-0.44, -0.22, -0.12}, {0.46, -0.08, 0.08}, {-0.1, 0.42, 0.18}};
    for (int i = 0; i < 3; ++i) {
        const shard& sh = shards[i];
        // A tent over the shard's phase: 1 at phase 0.5, 0.5 at 0.29, and 0 once the phase is 0.42
        // or more from the middle. The steps of 0.21 make the shards flare in turn.
        double g = std::clamp(1 - std::abs(codexPhase(t, 0.33, 0.21 * i) - 0.5) / 0.42, 0.0, 1.0);
        double sx = x + sh.u * s, sy = y + sh.v * s;
        shapes::DrawFilledPolygon(dst, codexIconsScaled(c, 0.14 + 0.18 * g), sx, sy, 0.09 * s, 4, rho + sh.turn);
        shapes::DrawPolygonOutline(dst, codexIconsScaled(c, 0.73 + 0.25 * std::sin(4.2 * t) + 0.22 * g), sx, sy,
                                   0.09 * s, 4, rho + sh.turn, 1.3);
    }
    const codexPen p{dst, x, y, s};
    double ly = 0.34 * std::sin(2.8 * t);
    p.line(codexIconsScaled(c, 0.7), -0.48, ly, 0.48, ly, 1.4);
}

void iconSynergies(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    for (double dx : {-0.42, 0.42})
        shapes::DrawGlowShape(dst, codexDiamond, codexIconsScaled(c, 0.8), false, x + dx * s, y, 0.22 * s, 0, c);
    const codexPen p{dst, x, y, s};
    p.line(codexIconsScaled(c, 0.75), -0.26, 0, 0.26, 0, 2);
    // The spark travels between the ends of the link, -0.26 and 0.26, and back; at phase 0.25 it
    // is at the centre.
    double dx = -0.26 + 0.52 * codexTri(codexPhase(t, 0.18, 0.08));
    shapes::DrawCircleFilled(dst, codexIconsScaled(c, 0.8), x + dx * s, y, 0.08 * s);
}

}  // namespace hw::stageselect
