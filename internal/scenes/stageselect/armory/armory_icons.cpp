/*
 * Draws six small animated icons, each composed from lines and shapes around a centre (x, y) at
 * size s in one colour c. The time t is the only source of motion: nothing is kept between calls,
 * so the same t gives the same picture. Alpha scaling and three periodic curves are shared
 * helpers, and armoryPen turns icon units into canvas coordinates for the strokes, while the
 * shapes apply s themselves.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/icons.hpp"

// The ARMORY cards' icons and the UPGRADES section icons: a turret with its
// barrel sweeping, chevrons climbing, a crowned hero gem; a rising chevron
// over filling bars, an ability diamond sending out rings, perks orbiting a
// disc.

namespace hw::stageselect {
namespace {

using RGBA = shapes::RGBA;
constexpr double armoryPi = std::numbers::pi;
constexpr shapes::ShapeType armoryHexagon = 3, armoryStar = 5, armoryDiamond = 7;

// Scales alpha only. The clamp comes before the narrowing to uint8_t, so a k above 1 saturates at
// 255 instead of wrapping; an alpha of 200 at k 0.5 gives 100.
RGBA armoryScaled(RGBA c, double k) { return {c.R, c.G, c.B, uint8_t(std::clamp(k * c.A, 0.0, 255.0))}; }
// A sine moved into 0 to 1, running f cycles per unit of t from offset ph, counted in cycles: a
// total of 0 gives 0.5, and 0.25 gives 1.
double armoryPulse(double t, double f, double ph) { return 0.5 + 0.5 * std::sin(2 * armoryPi * (f * t + ph)); }
// A sawtooth in 0 to 1. Subtracting the floor keeps negative input in range too: -0.25 becomes
// 0.75.
double armoryPhase(double t, double f, double ph) {
    double v = f * t + ph;
    return v - std::floor(v);
}
// Folds a phase into a rise and fall, 0 to 1 at q 0.5 and back, so motion built on it has no jump
// at the wrap.
double armoryTri(double q) { return q < 0.5 ? 2 * q : 2 * (1 - q); }

// Lines in icon units around the centre.
struct armoryPen {
    drovik::Image* dst;
    // Coordinates are multiplied by s, but line widths are passed through as they are, so strokes
    // do not thicken with the icon.
    double x, y, s;
    void line(RGBA c, double u0, double v0, double u1, double v1, double w) const {
        shapes::DrawLine(dst, c, x + u0 * s, y + v0 * s, x + u1 * s, y + v1 * s, w);
    }
};

}  // namespace

void iconTowers(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    const armoryPen p{dst, x, y, s};
    const double u = 0.7;
    p.line(c, -0.6 * u, 0.5 * u, 0.6 * u, 0.5 * u, 2.5);
    p.line(c, -0.3 * u, 0.5 * u, -0.3 * u, 0.1 * u, 2);
    p.line(c, 0.3 * u, 0.5 * u, 0.3 * u, 0.1 * u, 2);
    p.line(c, -0.3 * u, 0.1 * u, 0.3 * u, 0.1 * u, 2);
    shapes::DrawCircleOutline(dst, c, x, y, 0.2 * u * s, 2);
    // The barrel swings 7.2 degrees to either side of 36 degrees above the horizontal.
    double a = -armoryPi / 5 + 0.04 * armoryPi * std::sin(2 * armoryPi * 0.16 * t);
    p.line(c, 0, 0, 0.86 * u * std::cos(a), 0.86 * u * std::sin(a), 2.5);
}

void iconUpgrades(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    const armoryPen p{dst, x, y, s};
    auto chevron = [&](double cy, RGBA k, double w) {
        p.line(k, -0.24, cy + 0.11, 0, cy - 0.11, w);
        p.line(k, 0.24, cy + 0.11, 0, cy - 0.11, w);
    };
    double m = armoryTri(armoryPhase(t, 0.12, 0.04));
    double mid = -0.3 * m;
    // The bottom chevron stays at 0.3 until m passes 0.18, then closes on the middle one. At m
    // 0.59 it is halfway, about 0.06 with mid at -0.177; at m 1 all three meet at -0.3.
    double bottom = 0.3 + (mid - 0.3) * std::clamp((m - 0.18) / 0.82, 0.0, 1.0);
    chevron(-0.3, armoryScaled(c, 0.95), 2.4);
    chevron(mid, armoryScaled(c, 0.72), 2.2);
    chevron(bottom, armoryScaled(c, 0.5), 2);
}

void iconHeroes(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    const armoryPen p{dst, x, y, s};
    shapes::DrawCircleOutline(dst, armoryScaled(c, 0.32), x, y, (0.5 + 0.03 * armoryPulse(t, 0.16, 0.08)) * s, 1.4);
    shapes::DrawGlowShape(dst, armoryHexagon, armoryScaled(c, 0.85), true, x, y + 0.1 * s, 0.24 * s, 0.18 * t, c);
    shapes::DrawCircleFilled(dst, armoryScaled(c, 0.82), x, y + 0.1 * s, 0.05 * s);
    const std::array<geom::Vec2, 5> crown = {geom::Vec2{-0.26, -0.28}, {-0.18, -0.38}, {0, -0.46}, {0.18, -0.38},
                                             {0.26, -0.28}};
    for (size_t i = 0; i + 1 < crown.size(); ++i)
        p.line(c, crown[i].X, crown[i].Y, crown[i + 1].X, crown[i + 1].Y, 1.8);
    p.line(c, -0.26, -0.28, 0.26, -0.28, 1.8);
    p.line(armoryScaled(c, 0.55), -0.34, -0.24, -0.26, -0.28, 1.2);
    p.line(armoryScaled(c, 0.55), 0.26, -0.28, 0.34, -0.24, 1.2);
    p.line(armoryScaled(c, 0.45), 0, -0.26, 0, -0.116, 1.2);
    shapes::DrawGlowShape(dst, armoryStar, armoryScaled(c, 0.9), true, x, y - 0.53 * s, (0.12 + 0.025 * armoryPulse(t, 0.18, 0.02)) * s,
                          0, c);
}

void iconTowerBuffs(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    const armoryPen p{dst, x, y, s};
    const double u = 0.7, d = 0.04 * armoryPulse(t, 0.18, 0.02);
    p.line(c, -0.5 * u, 0.1 * u - d, 0, -0.4 * u - d, 2.5);
    p.line(c, 0.5 * u, 0.1 * u - d, 0, -0.4 * u - d, 2.5);
    for (int i = 0; i < 3; ++i) {
        double by = (0.2 + 0.25 * i) * u, W = (0.8 - 0.15 * i) * u;
        p.line(armoryScaled(c, 0.55), -W / 2, by, W / 2, by, 2);
        // The bright part covers 42 to 87 percent of its bar, so the dim track stays visible at
        // both ends. The offset 0.1 * i staggers the bars.
        double half = (0.42 + 0.45 * armoryPulse(t, 0.18, 0.1 * i)) * W / 2;
        p.line(c, -half, by, half, by, 2.5);
    }
}

void iconAriaAbilities(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    const armoryPen p{dst, x, y, s};
    shapes::DrawGlowShape(dst, armoryDiamond, armoryScaled(c, 0.85), true, x, y, 0.34 * s, 0, c);
    p.line(c, 0.5, 0, 0.85, 0, 2);
    p.line(c, -0.5, 0, -0.85, 0, 2);
    p.line(c, 0, 0.5, 0, 0.85, 2);
    p.line(c, 0, -0.5, 0, -0.85, 2);
    shapes::DrawGlowShape(dst, armoryDiamond, armoryScaled(c, 0.45), false, x, y, (0.48 + 0.05 * armoryPulse(t, 0.17, 0.18)) * s, 0,
                          armoryScaled(c, 0.45));
    double q = armoryPhase(t, 0.17, 0.02);
    // The ring has faded to nothing when q wraps, which hides its jump from radius 0.70 back to
    // 0.58.
    RGBA fade = armoryScaled(c, (1 - q) * 0.38);
    shapes::DrawGlowShape(dst, armoryDiamond, fade, false, x, y, (0.58 + 0.12 * q) * s, 0, fade);
}

void iconMasteryPerks(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    shapes::DrawCircleFilled(dst, armoryScaled(c, 0.16), x, y, 0.54 * s);
    shapes::DrawCircleOutline(dst, c, x, y, 0.54 * s, 1.8);
    shapes::DrawCircleOutline(dst, c, x, y, 0.24 * s, 1.8);
    shapes::DrawCircleFilled(dst, armoryScaled(c, 0.8), x, y, 0.06 * s);
    for (int i = 0; i < 8; ++i) {
        double a = armoryPi * i / 4 + 2 * armoryPi * 0.02 * t;
        // The orbit radius 0.66 is the disc's 0.54 plus a perk's 0.12, so the corners just reach
        // the rim. Adding a to the rotation keeps the squares facing the centre as they move.
        double px = x + 0.66 * s * std::cos(a), py = y + 0.66 * s * std::sin(a);
        shapes::DrawFilledPolygon(dst, armoryScaled(c, 0.2), px, py, 0.12 * s, 4, a + armoryPi / 4);
        shapes::DrawPolygonOutline(dst, c, px, py, 0.12 * s, 4, a + armoryPi / 4, 1.6);
    }
}

}  // namespace hw::stageselect
