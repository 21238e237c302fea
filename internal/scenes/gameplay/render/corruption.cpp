/*
 * Shows a tower's corruption in two steps that both switch on its effect and animate from the
 * frame time alone. corruptionVisualMods returns an altered colour, rotation and size for the
 * body, and drawCorruptionOverlay paints a category pip and the effect's own marks around it. An
 * effect may have a mark in only one of the two. The tower itself is read and never changed.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/escalation.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// A corrupted tower's altered body and its category pip and effect mark.

namespace hw::gameplay::render {

namespace {

// Takes an int so that a sum can leave the byte range before it is clamped: 200 + 80 gives 255
// where a byte would wrap to 24.
std::uint8_t capped(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

RGBA categoryColor(int64_t effect) {
    const auto& table = data::CorruptionEffects();
    // The effect is used as an index into the table, so a value outside it gets black instead of a
    // bad read.
    if (effect < 0 || effect >= int64_t(table.size())) return rgba(0, 0, 0, 255);
    switch (table[size_t(effect)].Category) {
    case data::CorruptionCategory::Negative: return rgba(255, 60, 200, 255);
    case data::CorruptionCategory::Positive: return rgba(60, 255, 120, 255);
    case data::CorruptionCategory::Chaotic: return rgba(255, 220, 60, 255);
    }
    return rgba(0, 0, 0, 255);
}

void ring(drovik::Image* dst, RGBA c, double x, double y, double r, double width) {
    shapes::DrawPolygonOutline(dst, c, x, y, r, 64, 0, width);
}
void disc(drovik::Image* dst, RGBA c, double x, double y, double r) { shapes::DrawFilledPolygon(dst, c, x, y, r, 64, 0); }

}  // namespace

// Works on its own copy of the look; c refers into that copy, so colour changes reach the returned
// value. Call it only for a corrupted tower: an effect without a case here, none included, falls
// to the default and inverts the colour.
corruptionLook corruptionVisualMods(const Tower& tw, double t, corruptionLook in) {
    RGBA& c = in.color;
    const double x = tw.Pos.X;
    switch (tw.CorruptionEffect) {
    // Sways up to 0.35 radians either way. The tower's x shifts the phase, so towers in different
    // columns do not sway together.
    case corruptionEffect::targetingGlitch: in.rotation += 0.35 * std::sin(12 * t + x); break;
    case corruptionEffect::drift: in.rotation += 0.1; break;
    // Two beats per unit of time. The floor holds alpha at a fifth for the half of each beat where
    // the sine is negative.
    case corruptionEffect::stutter: c.A = byteOf(c.A * std::max(0.2, 0.2 + 0.8 * std::sin(4 * pi * t))); break;
    case corruptionEffect::amnesia: c = RGBA{std::uint8_t(c.R / 3), std::uint8_t(c.G / 3), std::uint8_t(c.B / 3), c.A}; break;
    case corruptionEffect::overclock:
        // A non-zero phase dims the body to a quarter; phase zero brightens it and enlarges it by
        // 15 percent.
        if (tw.CorruptOverclockPhase != 0) {
            c = RGBA{std::uint8_t(c.R >> 2), std::uint8_t(c.G >> 2), std::uint8_t(c.B >> 2), c.A};
        } else {
            c = RGBA{capped(c.R + 80), capped(c.G + 80), capped(c.B + 80), c.A};
            in.size *= 1.15;
        }
        break;
    case corruptionEffect::corruptedRounds: c.G = std::uint8_t(c.G / 2); break;
    case corruptionEffect::wildcardSynergy: c.R = capped(c.R - 40), c.B = capped(c.B + 60); break;
    case corruptionEffect::splitFire: c.G = capped(c.G + 50); break;
    case corruptionEffect::phaseSight: {
        const double g = 0.5 + 0.5 * std::sin(6 * t);
        // At the peak, red 200 becomes 120 + 72 = 192. Blue 255 becomes 153 + 102 = 255, so the
        // mix stays within a byte.
        c.R = byteOf(c.R * (1 - 0.4 * g) + 72 * g);
        c.B = byteOf(c.B * (1 - 0.4 * g) + 102 * g);
        break;
    }
    case corruptionEffect::elementShift: {
        // The channels rotate in a cycle of 6 with 2 for each step; in the last third the colour
        // is left as it came.
        const double m = std::fmod(0.5 * t, 3.0);
        if (m < 1)
            c = RGBA{c.G, c.B, c.R, c.A};
        else if (m < 2)
            c = RGBA{c.B, c.R, c.G, c.A};
        break;
    }
    case corruptionEffect::inversion: in.rotation += pi; break;
    // Listed so that it does not reach the default and have its colour inverted.
    case corruptionEffect::displacement: break;
    default: c = RGBA{std::uint8_t(255 - c.R), std::uint8_t(255 - c.G), std::uint8_t(255 - c.B), c.A}; break;
    }
    return in;
}

void drawCorruptionOverlay(frameCtx& f, const Tower& tw) {
    const auto* d = towerDef(&tw);
    if (d == nullptr || tw.CorruptionEffect == corruptionEffect::none) return;
    drovik::Image* dst = f.dst;
    const double t = f.t, x = tw.Pos.X, y = tw.Pos.Y, S = d->Size;
    disc(dst, withAlpha(categoryColor(int64_t(tw.CorruptionEffect)), byteOf(180 * (0.6 + 0.4 * std::sin(3 * t)))), x, y + S + 6,
         3);
    switch (tw.CorruptionEffect) {
    case corruptionEffect::targetingGlitch:
        for (int i = 0; i < 4; ++i) {
            // Four spokes a quarter turn apart, spinning steadily, each shaken by its own phase.
            const double a = 0.4 * std::sin(17 * t + i) + pi * i / 2 + 3 * t;
            shapes::DrawLine(dst, rgba(255, 40, 200, 160), x, y, x + (S + 12) * std::cos(a), y + (S + 12) * std::sin(a),
                             1);
        }
        ring(dst, rgba(255, 40, 200, 100), x + 2 * std::sin(23 * t), y + 2 * std::cos(19 * t), S + 4, 1);
        break;
    case corruptionEffect::fixation:
        // The tower may still hold a target that has died, so the line is drawn only to a living
        // one.
        if (const Enemy* e = tw.CorruptFixationTarget; e != nullptr && !e->Dead)
            shapes::DrawLine(dst, rgba(255, 50, 50, byteOf(120 + 80 * (0.5 + 0.5 * std::sin(8 * t)))), x, y, e->Pos.X,
                             e->Pos.Y, 1);
        break;
    case corruptionEffect::stutter: {
        // Runs on the same sine as the body's flicker, so the ring is widest when the body is
        // brightest.
        const double v = 0.5 + 0.5 * std::sin(4 * pi * t);
        ring(dst, rgba(255, 220, 60, byteOf(60 + 80 * v)), x, y, S + 2 + 6 * v, 1);
        break;
    }
    case corruptionEffect::amnesia: {
        const double yt = y - S - 10;
        const RGBA c = rgba(255, 60, 60, byteOf(120 + 80 * (0.5 + 0.5 * std::sin(3 * t))));
        shapes::DrawLine(dst, c, x - 8, yt - 8, x, yt, 2);
        shapes::DrawLine(dst, c, x, yt, x + 8, yt - 8, 2);
        // The ring grows while m runs to 1.5, where its alpha reaches 120 - 120 = 0, then pauses
        // until m wraps at 2.
        if (const double m = std::fmod(1.5 * t, 2.0); m < 1.5)
            ring(dst, rgba(255, 60, 60, byteOf(std::max(0.0, 120 - 80 * m))), x, y + S + 4 + 8 * m, 3 + 2 * m, 1);
        break;
    }
    case corruptionEffect::leakingRange:
        // Uses the corrupted range, so the circle shows the reach in force and not the tower's
        // nominal one.
        ring(dst, rgba(255, 200, 50, byteOf(40 * (0.4 + 0.3 * std::sin(4 * t)))), x, y, corruptionEffectiveRange(&tw),
             1);
        break;
    case corruptionEffect::corruptedRounds: disc(dst, rgba(255, 100, 30, byteOf(40 + 30 * (0.5 + 0.5 * std::sin(4 * t)))), x, y, S + 4); break;
    case corruptionEffect::wildcardSynergy: {
        const double dd = 0.4 + 0.6 * std::sin(6 * pi * t);
        shapes::DrawPolygonOutline(dst, rgba(0, 220, 255, byteOf(60 + 40 * dd)), x, y, S + 8, 6, 0.5 * t, 1);
        const RGBA link = rgba(0, 220, 255, byteOf(40 + 30 * dd));
        for (const Tower* o : f.w.towers) {
            if (o == nullptr || o == &tw) continue;
            const double dx = o->Pos.X - x, dy = o->Pos.Y - y;
            // Links towers whose centres are within 150; comparing squares avoids a root for each
            // tower.
            if (dx * dx + dy * dy <= 22500) shapes::DrawLine(dst, link, x, y, o->Pos.X, o->Pos.Y, 1);
        }
        break;
    }
    case corruptionEffect::splitFire: {
        const RGBA c = rgba(80, 255, 80, 180);
        const double top = y - S - 20;
        shapes::DrawLine(dst, c, x, y - S - 6, x, top, 2);
        // The two prongs lean 30 degrees from upright: 7 to the side and about 12 up.
        for (double side : {-1.0, 1.0})
            shapes::DrawLine(dst, c, x, top, x + side * 14 * std::sin(pi / 6), top - 14 * std::cos(pi / 6), 2);
        disc(dst, rgba(80, 255, 80, byteOf(30 + 20 * (0.3 + 0.3 * std::sin(4 * t)))), x, y, S + 3);
        break;
    }
    case corruptionEffect::phaseSight: disc(dst, rgba(160, 40, 255, byteOf(30 + 25 * (0.4 + 0.3 * std::sin(3 * t)))), x, y, S + 6); break;
    default: break;
    }
}

}  // namespace hw::gameplay::render
