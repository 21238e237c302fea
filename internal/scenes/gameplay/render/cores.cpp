/*
 * Turns the remaining lives into one integrity state and shows it at each core as colour, glow and
 * a bar. The body and the bar both read it through coreIntegrityVisualState, so they cannot
 * disagree, and several cores show the same shared count. Bar placement and bar colour depend on
 * their arguments alone, which lets them be tested without a frame.
 */
#include "internal/scenes/gameplay/render/cores.hpp"

#include <algorithm>
#include <cmath>

#include "internal/game/layout.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

// Negative lives count as 0, and the reference is at least 1, so the division is defined. Lives
// above the starting count clamp to a fraction of 1 with nothing missing.
coreIntegrity coreIntegrityVisualState(int64_t lives, int64_t startingLives) {
    const double kept = double(std::max<int64_t>(lives, 0));
    // Without a starting count, lives are read against 20 (or more, if there are more).
    const double ref = startingLives >= 1 ? double(startingLives) : double(std::max<int64_t>(lives, 20));
    coreIntegrity c;
    c.fraction = std::clamp(kept / ref, 0.0, 1.0);
    c.missing = std::max(ref - kept, 0.0);
    // The steps are strict: 15 of 20 is exactly 0.75 and already takes 0.86.
    c.coreScale = c.fraction > 0.75 ? 1 : c.fraction > 0.5 ? 0.86 : c.fraction > 0.25 ? 0.68 : 0.5;
    return c;
}

barRect layoutCoreHealthBar(double x, double y, double minX, double minY, double maxX, double maxY) {
    // Inverted bounds collapse to an empty span, since clamp needs its low end no higher than its
    // high end.
    maxX = std::max(maxX, minX);
    maxY = std::max(maxY, minY);
    barRect r;
    r.w = maxX - minX < 52 ? std::max(0.0, maxX - minX) : 52;
    r.h = 6;
    r.x = std::clamp(x - r.w / 2, minX, maxX - r.w);
    r.y = y + 66;
    // With y = 900 and maxY = 960 the bar would end at 972, so it flips above the core to 828.
    if (maxY < r.y + 6) r.y = y - 66 - 6;
    // The top bound is applied last and wins when the area is shorter than the bar.
    r.y = std::max(minY, std::min(r.y, maxY - 6));
    return r;
}

shapes::RGBA coreHealthBarColor(double f) {
    if (f > 0.6) return {0, 255, 100, 255};
    if (f > 0.3) return {255, 150, 0, 255};
    return {255, 50, 50, 255};
}

void drawCore(frameCtx& f) {
    const auto& w = f.w;
    if (w.corePositions.empty()) return;
    const bool still = f.r.settings.photosensitive;
    const double t = f.t;
    const auto ci = coreIntegrityVisualState(w.lives, w.startingLives);
    const double F = ci.fraction, S = ci.coreScale;
    // The photosensitive setting holds the brightness at a fixed level in place of a swing between
    // 0.4 and 1, and likewise stops the sizes and the hexagons' turning below.
    const double b = still ? 0.82 : 0.7 + 0.3 * std::sin(2 * t);
    // Full integrity gives (50, 200, 255), half about (150, 100, 127) and none (250, 0, 0).
    const RGBA c = rgba(byteOf(std::min(255.0, (1 - F) * 200 + 50)), byteOf(std::max(0.0, 200 * F)),
                        byteOf(std::max(0.0, 255 * F)), 255);
    auto* wire = shapes::Wireframes();
    const bool core3D = wire != nullptr && wire->HasCore3DShader();
    for (size_t k = 0; k < w.corePositions.size(); ++k) {
        const double i = double(k), x = w.corePositions[k].X, y = w.corePositions[k].Y;
        for (int n = 3; n >= 1; --n) {
            // Rest radii are 75, 90 and 105. The ring and core numbers shift the phase, so they do
            // not swell in step; dividing by n makes the outer rings fainter.
            const double r = 60 + 15 * n + (still ? 0 : 5 * std::sin(3 * t + n + i));
            shapes::DrawPolygonOutline(f.dst, withAlpha(c, byteOf(30 * b * S / n)), x, y, r, 64, 0, 2);
        }
        const double g = still ? 50 : 50 + 5 * std::sin(2 * t + 0.5 * i);
        const RGBA glowEdge = withAlpha(c, byteOf(S * 150 * b));
        if (core3D) {
            shapes::DrawGlowShape(f.dst, shapetype::Hexagon, glowEdge, false, x, y, g, still ? i : i - 0.5 * t, c);
            wire->DrawCore3D(f.dst, x, y, t, F, ci.missing, f.in.waveActive, 0, c);
            // The shader has drawn the body, so the flat hexagon and white centre below are only
            // for when it is absent.
            continue;
        }
        shapes::DrawGlowShape(f.dst, shapetype::Hexagon, glowEdge, false, x, y, g, still ? i : i + 0.5 * t, c);
        shapes::DrawGlowShape(f.dst, shapetype::Hexagon, c, true, x, y, still ? 30 : 30 + 3 * std::sin(3 * t + 0.7 * i),
                              still ? i : i - 0.3 * t, c);
        shapes::DrawFilledPolygon(f.dst, rgba(255, 255, 255, byteOf(200 * b)), x, y, 8, 64, 0);
    }
}

void drawCoreHealthBars(frameCtx& f) {
    const auto& w = f.w;
    if (w.corePositions.empty() || !f.in.coreBarsRevealed) return;
    const double F = coreIntegrityVisualState(w.lives, w.startingLives).fraction;
    const RGBA fill = coreHealthBarColor(F);
    const auto& l = game::Layout();
    const auto& a = f.area;
    // The bars must clear the HUD's footer as well as the area's own edge, so the higher of the
    // two bounds them.
    const double footerTop =
        std::min(a.y + a.h, double(l.ScreenHeight - l.SafeInsetBottom - l.FooterHeight));
    const double minX = a.x + 4, minY = a.y + 4, maxX = a.x + a.w - 4, maxY = footerTop - 4;
    for (const auto& core : w.corePositions) {
        const auto r = layoutCoreHealthBar(core.X, core.Y, minX, minY, maxX, maxY);
        // An area too narrow for a bar gives width 0; without this skip the backing, 2 wider,
        // would still be drawn.
        if (r.w <= 0 || r.h <= 0) continue;
        shapes::DrawRect(f.dst, rgba(20, 20, 30, 255), r.x - 1, r.y - 1, r.w + 2, r.h + 2);
        shapes::DrawRect(f.dst, rgba(40, 0, 0, 200), r.x, r.y, r.w, r.h);
        if (F > 0) shapes::DrawRect(f.dst, withAlpha(fill, 230), r.x, r.y, F * r.w, r.h);
        for (double q : {0.25, 0.5, 0.75})
            shapes::DrawLine(f.dst, rgba(20, 20, 30, 150), r.x + q * r.w, r.y, r.x + q * r.w, r.y + r.h, 1);
    }
}

}  // namespace hw::gameplay::render
