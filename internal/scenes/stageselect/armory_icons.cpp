/*
 * Draws three animated card icons purely from their arguments and keeps nothing between frames, so
 * the same t gives the same picture. Each icon is laid out around x, y in multiples of s, while
 * line widths are fixed and do not grow with it. Colours pass through scaled, so a fainter c fades
 * an icon's parts in proportion.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/render/shapes/catalogue.hpp"
#include "internal/scenes/stageselect/icons.hpp"

// The ARMORY cards' icons: a turret sweeping its range, stacked upgrade
// chevrons that light in turn, and a hero emblem with its orbiting spark.

namespace hw::stageselect {
namespace {

using RGBA = shapes::RGBA;
constexpr double pi = std::numbers::pi;

// Clamped before the cast, since a double outside uint8_t's range has no defined conversion. The
// fraction is dropped: A 255 at k 0.25 gives 63.
RGBA scaled(RGBA c, double k) { return {c.R, c.G, c.B, uint8_t(std::clamp(k * c.A, 0.0, 255.0))}; }

}  // namespace

void iconTowers(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    shapes::DrawCircleOutline(dst, scaled(c, 0.25), x, y, 0.85 * s, 1.5);
    double a = 0.8 * t;
    shapes::DrawLine(dst, scaled(c, 0.5), x, y, x + 0.85 * s * std::cos(a), y + 0.85 * s * std::sin(a), 1.5);
    shapes::DrawGlowShape(dst, 0, scaled(c, 0.9), false, x, y + 0.05 * s, 0.34 * s, -pi / 2, scaled(c, 0.4));
    shapes::DrawRect(dst, scaled(c, 0.45), x - 0.4 * s, y + 0.42 * s, 0.8 * s, 0.1 * s);
    // Climbs from 0 towards 1 and restarts. The radius grows from 0.3 s to 0.8 s while the alpha
    // factor falls from 0.6 to 0, so the ring has faded out before it jumps back.
    double ring = std::fmod(0.6 * t, 1.0);
    shapes::DrawCircleOutline(dst, scaled(c, 0.6 * (1 - ring)), x, y, (0.3 + 0.5 * ring) * s, 1.5);
}

void iconUpgrades(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    // Steps through 0, 1, 2, 3, so one phase has none lit and one all three: at t = 2, fmod(3, 4)
    // is 3. Chevron 0 is the lowest.
    int lit = int(std::fmod(1.5 * t, 4.0));
    for (int i = 0; i < 3; ++i) {
        double cy = y + (0.45 - 0.38 * i) * s;
        RGBA k = scaled(c, i < lit ? 0.95 : 0.35);
        shapes::DrawLine(dst, k, x - 0.5 * s, cy + 0.22 * s, x, cy - 0.1 * s, 2.5);
        shapes::DrawLine(dst, k, x, cy - 0.1 * s, x + 0.5 * s, cy + 0.22 * s, 2.5);
    }
    shapes::DrawGlowShape(dst, 5, scaled(c, 0.9), true, x, y - 0.72 * s, 0.16 * s, 0.4 * t, scaled(c, 0.4));
}

void iconHeroes(drovik::Image* dst, double x, double y, double s, double t, RGBA c) {
    shapes::DrawGlowShape(dst, 3, scaled(c, 0.85), false, x, y, 0.5 * s, pi / 6, scaled(c, 0.4));
    shapes::DrawLine(dst, scaled(c, 0.8), x - 0.26 * s, y + 0.12 * s, x - 0.26 * s, y - 0.16 * s, 2);
    shapes::DrawLine(dst, scaled(c, 0.8), x - 0.26 * s, y - 0.16 * s, x - 0.12 * s, y - 0.02 * s, 2);
    shapes::DrawLine(dst, scaled(c, 0.8), x - 0.12 * s, y - 0.02 * s, x, y - 0.22 * s, 2);
    shapes::DrawLine(dst, scaled(c, 0.8), x, y - 0.22 * s, x + 0.12 * s, y - 0.02 * s, 2);
    shapes::DrawLine(dst, scaled(c, 0.8), x + 0.12 * s, y - 0.02 * s, x + 0.26 * s, y - 0.16 * s, 2);
    shapes::DrawLine(dst, scaled(c, 0.8), x + 0.26 * s, y - 0.16 * s, x + 0.26 * s, y + 0.12 * s, 2);
    shapes::DrawLine(dst, scaled(c, 0.8), x - 0.26 * s, y + 0.12 * s, x + 0.26 * s, y + 0.12 * s, 2);
    double a = 1.2 * t;
    // The orbit radius has to equal the outline's below, 0.78 s, for the spark to stay on its
    // track.
    shapes::DrawCircleFilled(dst, scaled(c, 0.9), x + 0.78 * s * std::cos(a), y + 0.78 * s * std::sin(a), 0.07 * s);
    shapes::DrawCircleOutline(dst, scaled(c, 0.2), x, y, 0.78 * s, 1);
}

}  // namespace hw::stageselect
