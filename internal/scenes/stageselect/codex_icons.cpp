/*
 * Draws nine small animated icons from lines, rectangles, circles and glow shapes. Each function
 * centres its icon on x, y, sizes it by s and takes its motion from t alone, so nothing is kept
 * between calls and equal arguments repeat the same picture. All colours are the caller's c with
 * its alpha scaled by codexIconsScaled(), so fading c fades the whole icon. Line widths are fixed
 * and do not grow with s.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/render/shapes/catalogue.hpp"
#include "internal/scenes/stageselect/icons.hpp"

// The CODEX cards' icons and the glossary's section icons: an open book with
// a scanning line, ARIA's signal rings, a trophy, rising bars, a play mark in
// a film frame; a swarm of triangles, a tower row, a cracked diamond, and two
// linked nodes.

namespace hw::stageselect {
namespace {

using RGBA = shapes::RGBA;
constexpr double codexIconsPi = std::numbers::pi;

// Changes alpha only. The clamp keeps the value within what uint8_t can hold, and the cast drops
// the fraction: 255 at 0.35 is 89.25 and becomes 89.
RGBA codexIconsScaled(RGBA c, double k) { return {c.R, c.G, c.B, uint8_t(std::clamp(k * c.A, 0.0, 255.0))}; }

}  // namespace

void iconGlossary(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    RGBA k = codexIconsScaled(c, 0.85);
    shapes::DrawLine(dst, k, x, y - 0.45 * s, x, y + 0.45 * s, 2);
    // The outer corners sit 0.1 s higher than the spine's ends, which gives both pages their
    // slant.
    shapes::DrawLine(dst, k, x, y - 0.45 * s, x - 0.7 * s, y - 0.55 * s, 2);
    shapes::DrawLine(dst, k, x - 0.7 * s, y - 0.55 * s, x - 0.7 * s, y + 0.35 * s, 2);
    shapes::DrawLine(dst, k, x - 0.7 * s, y + 0.35 * s, x, y + 0.45 * s, 2);
    shapes::DrawLine(dst, k, x, y - 0.45 * s, x + 0.7 * s, y - 0.55 * s, 2);
    shapes::DrawLine(dst, k, x + 0.7 * s, y - 0.55 * s, x + 0.7 * s, y + 0.35 * s, 2);
    shapes::DrawLine(dst, k, x + 0.7 * s, y + 0.35 * s, x, y + 0.45 * s, 2);
    for (int i = 0; i < 3; ++i) {
        // Text lines at -0.25, -0.05 and 0.15 s; their inner ends dip by 0.03 s to follow the
        // pages' slant.
        double ly = y + (-0.25 + 0.2 * i) * s;
        shapes::DrawLine(dst, codexIconsScaled(c, 0.35), x - 0.58 * s, ly, x - 0.12 * s, ly + 0.03 * s, 1.5);
        shapes::DrawLine(dst, codexIconsScaled(c, 0.35), x + 0.12 * s, ly + 0.03 * s, x + 0.58 * s, ly, 1.5);
    }
    // q swings smoothly between 0 and 1, so the scanning line travels from -0.4 s to 0.35 s and
    // back without a jump.
    double q = 0.5 + 0.5 * std::sin(1.6 * t);
    double sy = y + (-0.4 + 0.75 * q) * s;
    shapes::DrawLine(dst, codexIconsScaled(c, 0.7), x - 0.75 * s, sy, x + 0.75 * s, sy, 1.5);
}

void iconAria(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    shapes::DrawGlowShape(dst, 7, codexIconsScaled(c, 0.9), true, x, y, 0.16 * s, 0.5 * t, codexIconsScaled(c, 0.4));
    for (int i = 0; i < 3; ++i) {
        // The rings run a third of a cycle apart: at t = 0 their radii are 0.25, 0.45 and 0.65 s.
        // Alpha reaches 0 as q nears 1, which hides the jump back to the smallest radius.
        double q = std::fmod(0.5 * t + i / 3.0, 1.0);
        shapes::DrawCircleOutline(dst, codexIconsScaled(c, 0.7 * (1 - q)), x, y, (0.25 + 0.6 * q) * s, 1.5);
    }
}

void iconAchievements(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    RGBA k = codexIconsScaled(c, 0.85);
    shapes::DrawLine(dst, k, x - 0.4 * s, y - 0.5 * s, x + 0.4 * s, y - 0.5 * s, 2);
    shapes::DrawLine(dst, k, x - 0.4 * s, y - 0.5 * s, x - 0.3 * s, y - 0.05 * s, 2);
    shapes::DrawLine(dst, k, x + 0.4 * s, y - 0.5 * s, x + 0.3 * s, y - 0.05 * s, 2);
    shapes::DrawLine(dst, k, x - 0.3 * s, y - 0.05 * s, x + 0.3 * s, y - 0.05 * s, 2);
    shapes::DrawLine(dst, k, x, y - 0.05 * s, x, y + 0.3 * s, 2);
    shapes::DrawRect(dst, codexIconsScaled(c, 0.5), x - 0.3 * s, y + 0.3 * s, 0.6 * s, 0.12 * s);
    // The star's opacity pulses between 0.5 and 0.9 of the caller's.
    shapes::DrawStarOutline(dst, codexIconsScaled(c, 0.5 + 0.4 * (0.5 + 0.5 * std::sin(2 * t))), x, y - 0.3 * s, 0.15 * s,
                            0.07 * s, 5, -codexIconsPi / 2, 1.5);
}

void iconStats(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    for (int i = 0; i < 4; ++i) {
        // Neighbouring bars' sines are one radian apart and differ by less than 0.1, under the
        // 0.18 step, so the bars keep rising from left to right at any t.
        double h = (0.3 + 0.18 * i + 0.1 * std::sin(1.5 * t + i)) * s;
        // Taking h off the top edge keeps every bar's foot at y + 0.5 s while its height changes.
        shapes::DrawRect(dst, codexIconsScaled(c, 0.45 + 0.12 * i), x + (-0.6 + 0.32 * i) * s, y + 0.5 * s - h, 0.22 * s, h);
    }
    shapes::DrawLine(dst, codexIconsScaled(c, 0.6), x - 0.7 * s, y + 0.52 * s, x + 0.7 * s, y + 0.52 * s, 1.5);
}

void iconReplays(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    shapes::DrawRectOutline(dst, codexIconsScaled(c, 0.6), x - 0.7 * s, y - 0.45 * s, 1.4 * s, 0.9 * s, 1.5);
    for (int i = 0; i < 5; ++i) {
        // These are left edges: the last hole runs from 0.56 to 0.66 s, just inside the frame's
        // edge at 0.7 s.
        double hx = x + (-0.56 + 0.28 * i) * s;
        shapes::DrawRect(dst, codexIconsScaled(c, 0.35), hx, y - 0.4 * s, 0.1 * s, 0.08 * s);
        shapes::DrawRect(dst, codexIconsScaled(c, 0.35), hx, y + 0.32 * s, 0.1 * s, 0.08 * s);
    }
    shapes::DrawGlowShape(dst, 0, codexIconsScaled(c, 0.9), true, x + 0.04 * s, y, 0.22 * s, 0, codexIconsScaled(c, 0.4));
    // The progress line fills over 2.5 units of t, then starts again from the left.
    double q = std::fmod(0.4 * t, 1.0);
    shapes::DrawLine(dst, codexIconsScaled(c, 0.8), x - 0.6 * s, y + 0.25 * s, x + (-0.6 + 1.2 * q) * s, y + 0.25 * s, 2);
}

void iconZizidu(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    for (int i = 0; i < 5; ++i) {
        // Five shapes 72 degrees apart circle the centre. The angle is also passed as their
        // rotation, so each turns as it orbits, while its distance breathes between 0.35 and 0.55
        // s.
        double a = 0.7 * t + i * 2 * codexIconsPi / 5;
        double r = (0.45 + 0.1 * std::sin(2 * t + i)) * s;
        shapes::DrawGlowShape(dst, 0, codexIconsScaled(c, 0.8), true, x + r * std::cos(a), y + r * std::sin(a), 0.12 * s, a,
                              codexIconsScaled(c, 0.35));
    }
    shapes::DrawGlowShape(dst, 0, codexIconsScaled(c, 0.9), false, x, y, 0.22 * s, -0.5 * t, codexIconsScaled(c, 0.4));
}

void iconGlossaryTowers(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    for (int i = 0; i < 3; ++i) {
        double cx = x + (i - 1) * 0.5 * s;
        // Lights one tower at a time from left to right: t = 2 gives 2.4, cut to 2, the rightmost.
        bool lit = int(std::fmod(1.2 * t, 3.0)) == i;
        shapes::DrawGlowShape(dst, 3, codexIconsScaled(c, lit ? 0.95 : 0.5), false, cx, y, 0.18 * s, codexIconsPi / 6, codexIconsScaled(c, 0.3));
        shapes::DrawRect(dst, codexIconsScaled(c, 0.4), cx - 0.14 * s, y + 0.26 * s, 0.28 * s, 0.07 * s);
    }
}

void iconCorruptions(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    shapes::DrawGlowShape(dst, 7, codexIconsScaled(c, 0.85), false, x, y, 0.5 * s, 0, codexIconsScaled(c, 0.35));
    // The jitter moves every other point of the crack. Segments that meet at a moved point must
    // both add j, or the crack would come apart there.
    double j = 0.04 * s * std::sin(7 * t);
    shapes::DrawLine(dst, codexIconsScaled(c, 0.9), x - 0.1 * s + j, y - 0.45 * s, x + 0.08 * s, y - 0.1 * s, 1.5);
    shapes::DrawLine(dst, codexIconsScaled(c, 0.9), x + 0.08 * s, y - 0.1 * s, x - 0.12 * s + j, y + 0.12 * s, 1.5);
    shapes::DrawLine(dst, codexIconsScaled(c, 0.9), x - 0.12 * s + j, y + 0.12 * s, x + 0.05 * s, y + 0.45 * s, 1.5);
}

void iconSynergies(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    double a = 0.9 * t;
    // The nodes sit at opposite ends of one diameter, on the faint circle of the same 0.42 s
    // radius. The link is drawn before them so that they cover its ends.
    double dx = 0.42 * s * std::cos(a), dy = 0.42 * s * std::sin(a);
    shapes::DrawLine(dst, codexIconsScaled(c, 0.5 + 0.4 * (0.5 + 0.5 * std::sin(3 * t))), x - dx, y - dy, x + dx, y + dy, 2);
    shapes::DrawGlowShape(dst, 5, codexIconsScaled(c, 0.9), true, x - dx, y - dy, 0.16 * s, a, codexIconsScaled(c, 0.4));
    shapes::DrawGlowShape(dst, 3, codexIconsScaled(c, 0.9), true, x + dx, y + dy, 0.16 * s, -a, codexIconsScaled(c, 0.4));
    shapes::DrawCircleOutline(dst, codexIconsScaled(c, 0.2), x, y, 0.42 * s, 1);
}

}  // namespace hw::stageselect
