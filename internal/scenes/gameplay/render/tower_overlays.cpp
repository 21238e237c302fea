/*
 * Paints status marks over tower bodies. drawTowerOverlaysPass is the entry: it empties the shared
 * tower batches, sends each non-null tower through drawTowerOverlays, then draws the beams,
 * outlines and circles in that order. Fills take f.dst directly, while lines and rings are queued
 * through the marks helper and reach the target at the end of the pass. drawTowerOverlays
 * therefore relies on the pass around it to reset and draw the batches.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// The marks over the tower bodies: disabled, drained, engaged, the
// staccato hero's reticle and muzzle flash, and the corruption overlay.

namespace hw::gameplay::render {

namespace {

constexpr RGBA corruptorDisabled{255, 40, 80, 255}, disabled{255, 50, 50, 255}, bomberDisabled{255, 100, 50, 255},
    drained{80, 255, 120, 255}, towerOverlaysWhite{255, 255, 255, 255};

// Holds a reference to the frame context, so it must not outlive the frame being drawn. Its
// methods queue into batches and paint nothing themselves.
struct marks {
    frameCtx& f;
    void beam(RGBA c, double x1, double y1, double x2, double y2, double w) {
        addLine(f, *f.r.res.beamBatch, c, x1, y1, x2, y2, w);
    }
    void ring(RGBA c, double x, double y, double r, double w) { addRing(f, *f.r.res.outlineBatch, c, x, y, r, w); }
    void cross(RGBA c, double x, double y) {
        beam(c, x - 10, y - 10, x + 10, y + 10, 2);
        beam(c, x + 10, y - 10, x - 10, y + 10, 2);
    }
    // The strokes meet at y + rise and open towards y - rise, so the mark is 2 * rise tall: with y
    // + 1 and rise 3 it runs from y - 2 to y + 4.
    void vee(RGBA c, double x, double y, double half, double rise) {
        beam(c, x - half, y - rise, x, y + rise, 2);
        beam(c, x, y + rise, x + half, y - rise, 2);
    }
};

// Two independent parts: the reticle needs an enabled tower with a live target, while the muzzle
// flash depends on StaccatoFireFX alone and so can finish after the target is gone.
void staccato(marks& m, const Tower& tw, const data::TowerDef& d, RGBA def) {
    frameCtx& f = m.f;
    const double t = f.t, x = tw.Pos.X, y = tw.Pos.Y, s = d.Size, fx = tw.StaccatoFireFX;
    const Enemy* target = tw.Target.Live() ? tw.Target.E : nullptr;
    if (!tw.Disabled && target != nullptr) {
        const double rho = tw.Rotation;
        const auto T = target->Pos;
        // A recent shot brightens the reticle and the sine makes it shimmer: about 57 to 102 with
        // fx at 0, about 142 to 255 with fx at 1. The sight line uses a half and a quarter of
        // this.
        const int a = int(std::trunc(255 * (0.4 + 0.6 * fx) * (0.78 + 0.22 * std::sin(5.5 * t))));
        const double ox = x + 0.65 * s * std::cos(rho), oy = y + 0.65 * s * std::sin(rho);
        m.beam(withAlpha(def, byteOf(a / 2)), ox, oy, T.X, T.Y, 1);
        m.beam(withAlpha(def, byteOf(a / 4)), ox, oy, T.X, T.Y, 3);
        // The floor of 8 keeps the ring readable on tiny enemies and covers a target without a
        // definition: q is at least 10.8, and an enemy of size 20 gets 18.
        const double r0 = std::max(target->Def != nullptr ? target->Def->Size : 0.0, 8.0), q = 0.6 * r0 + 6;
        m.ring(withAlpha(def, byteOf(a)), T.X, T.Y, q, 1.2);
        // The four ticks start 2 outside the ring and run outward by 0.55 of its radius: for q =
        // 18 they span 20 to 29.9 from the target's centre.
        const double g = q + 2, L = 0.55 * q;
        const RGBA tick = withAlpha(def, byteOf(a));
        m.beam(tick, T.X - g - L, T.Y, T.X - g, T.Y, 1);
        m.beam(tick, T.X + g, T.Y, T.X + g + L, T.Y, 1);
        m.beam(tick, T.X, T.Y - g - L, T.X, T.Y - g, 1);
        m.beam(tick, T.X, T.Y + g, T.X, T.Y + g + L, 1);
        addDisc(f, withAlpha(towerOverlaysWhite, byteOf(a)), T.X, T.Y, 1.5);
    }
    if (fx <= 0) return;
    // The flash follows the angle of the last shot, not Rotation, which may have moved on since.
    // (nx, ny) is the perpendicular used to spread the side streaks.
    const double th = tw.LastFireAngle, dx = std::cos(th), dy = std::sin(th), nx = -dy, ny = dx;
    const auto tip = staccatoBarrelTipOffset(th);
    const double Mx = x + tip.first, My = y + tip.second;
    const RGBA bright = addCapped(def, 90);
    // The plasma shape may be unavailable; the beams, discs and ring below still draw the flash
    // without it.
    if (auto* sh = shapes::PlasmaCharge()) sh->DrawPlasmaCharge(f.dst, bright, Mx, My, 0.78 * s, th, 0.45 + 0.55 * fx, t);
    const std::uint8_t b = byteOf(120 + 100 * fx);
    const double k = (0.7 + 0.45 * fx) * s;
    m.beam(withAlpha(towerOverlaysWhite, b), Mx, My, Mx + k * dx, My + k * dy, 3);
    m.beam(withAlpha(bright, byteOf(110 + 90 * fx)), Mx, My, Mx + k * dx, My + k * dy, 7);
    const std::uint8_t v = byteOf(80 + 70 * fx);
    // The side streaks start A off the axis and end w off it, so they flare outward: at fx = 1
    // they go from 0.143 s to 0.26 s sideways over a length of 0.58 s.
    const double w = (0.16 + 0.1 * fx) * s, A = 0.55 * w, u = (0.38 + 0.2 * fx) * s;
    m.beam(withAlpha(bright, v), Mx + A * nx, My + A * ny, Mx + u * dx + w * nx, My + u * dy + w * ny, 2);
    m.beam(withAlpha(bright, v), Mx - A * nx, My - A * ny, Mx + u * dx - w * nx, My + u * dy - w * ny, 2);
    const double C = (0.2 + 0.16 * fx) * s;
    addDisc(f, withAlpha(towerOverlaysWhite, b), Mx, My, C);
    addDisc(f, withAlpha(bright, byteOf(45 + 45 * fx)), Mx, My, 1.8 * C);
    m.ring(withAlpha(bright, byteOf(90 + 80 * fx)), Mx, My, 1.25 * C, 1.5);
}

}  // namespace

// The disabled states are exclusive and tested from specific to general. A corruptor-disabled
// tower also has Disabled set, so the plain case must come last or it would hide the corruptor
// colour. Drain, the engaged dot, the hero marks and corruption are then tested separately and can
// add to that mark.
void drawTowerOverlays(frameCtx& f, const Tower& tw) {
    const auto* d = towerDef(&tw);
    if (d == nullptr) return;
    marks m{f};
    const double t = f.t, x = tw.Pos.X, y = tw.Pos.Y, s = d->Size;
    const RGBA def = fromData(d->Color);
    if (tw.Disabled && tw.CorruptorDisabled) {
        shapes::DrawCircleFilled(f.dst, withAlpha(corruptorDisabled, 60), x, y, s);
        m.cross(corruptorDisabled, x, y);
    } else if (tw.BomberDisableTimer > 0) {
        const double p = 0.65 + 0.35 * std::sin(16 * t);
        const std::uint8_t a = byteOf(180 + 60 * p);
        shapes::DrawCircleFilled(f.dst, withAlpha(bomberDisabled, byteOf(50 + 45 * p)), x, y, s);
        m.ring(withAlpha(bomberDisabled, a), x, y, s + 2, 2);
        // Each vee is 8 wide and the centres are 7 apart, so neighbours overlap by 1 and read as
        // one zigzag.
        for (double o : {-7.0, 0.0, 7.0}) m.vee(withAlpha(bomberDisabled, a), x + o, y + 1, 4, 3);
    } else if (tw.Disabled) {
        shapes::DrawCircleFilled(f.dst, withAlpha(disabled, 60), x, y, s);
        m.cross(disabled, x, y);
    }
    // A multiplier of 1 means no drain, and the marks strengthen as it falls: at 0.5 the ring's
    // alpha swings between 66 and 90. The position terms shift the pulse so that separate towers
    // need not throb together.
    if (const double dm = tw.DrainMult; dm < 1) {
        const double p = 0.6 + 0.4 * std::sin(10 * t + 0.01 * x + 0.01 * y);
        const std::uint8_t a = byteOf((1 - dm) * (120 + 60 * p));
        shapes::DrawCircleFilled(f.dst, withAlpha(drained, byteOf((95 + 40 * p) * (1 - dm))), x, y, 0.82 * s);
        m.ring(withAlpha(drained, a), x, y, s + 3, 2);
        m.vee(withAlpha(drained, a), x, y, 6, 3);
    }
    // The engaged dot checks presence and death only, not the generation.
    if (tw.Target.E != nullptr && !tw.Target.E->Dead && !tw.Disabled)
        shapes::DrawCircleFilled(f.dst, towerOverlaysWhite, x, y, 4);
    if (tw.IsHero && tw.Kind == towerKind::heroStaccato) staccato(m, tw, *d, def);
    if (tw.CorruptionEffect != corruptionEffect::none) drawCorruptionOverlay(f, tw);
}

void drawTowerOverlaysPass(frameCtx& f) {
    auto& beams = *f.r.res.beamBatch;
    auto& outlines = *f.r.res.outlineBatch;
    auto& circles = *f.r.res.circleBatch;
    // The batches are shared through the frame's resources, so leftovers from an earlier user
    // would otherwise be drawn here.
    f.r.res.resetTowerPassBatches();
    for (const Tower* tw : f.w.towers)
        if (tw != nullptr) drawTowerOverlays(f, *tw);
    // This order sets the layering across towers: outlines cover beams, and circles cover both,
    // whichever tower queued them.
    beams.Draw(f.dst);
    outlines.Draw(f.dst);
    circles.Draw(f.dst);
    f.r.res.resetTowerPassBatches();
}

}  // namespace hw::gameplay::render
