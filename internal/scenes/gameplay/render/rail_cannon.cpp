/*
 * Turns a sniper tower's wind-up and impact values into lines, discs, rings and sprites. Two state
 * functions do the arithmetic first: from quality, preset, the photosensitive setting, progress
 * and size they return alphas, widths and on/off flags without touching the frame. The drawing
 * functions then place geometry from those looks, and skip everything when a look is not active.
 * The tower's recoil offset comes from the same fire look as the impact trace, while the
 * projectile is drawn separately into the sprite batch its caller passes.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/scenes/gameplay/render/enemy_reach.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// The rail cannon's wind-up guide, impact trace, recoil and projectile.

namespace hw::gameplay::render {

namespace {

// Photosensitive mode skips the brightening and keeps the plain base colour.
RGBA railBright(RGBA base, bool photosensitive) {
    return photosensitive ? base : addCapped(base, 70);
}

// A zero vector comes back as zero instead of dividing by zero and spreading NaN through the
// geometry.
geom::Vec2 normalised(double dx, double dy) {
    const double l = std::hypot(dx, dy);
    return l > 0 ? geom::Vec2{dx / l, dy / l} : geom::Vec2{};
}

void bracket(frameCtx& f, RGBA c, double x, double y, double h, double a, double width) {
    for (const auto& s : railBracketSegments(x, y, h, a)) addLine(f, *f.r.res.beamBatch, c, s.x1, s.y1, s.x2, s.y2, width);
}

}  // namespace

// A higher q means a cheaper, fainter look: 0 and below is full strength, 5 and above is 0.42. It
// scales alphas, not sizes.
double railVisualQualityScale(int64_t q) {
    if (q <= 0) return 1;
    switch (q) {
    case 1: return 0.92;
    case 2: return 0.82;
    case 3: return 0.68;
    case 4: return 0.54;
    default: return 0.42;
    }
}

double railVisualPresetScale(int64_t preset) { return preset == 1 ? 0.82 : preset == 2 ? 1.12 : 1; }

// The negated test also sends NaN to 0, which must not reach the integer conversion. Halves round
// up: 102.5 gives 103.
std::uint8_t railVisualAlpha(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return std::uint8_t(int(v + 0.5));
}

// A reference stored without a generation (0) still counts while the enemy lives.
bool validRailTarget(const Tower& tw) {
    const Enemy* e = tw.Target.E;
    return e != nullptr && !e->Dead && e->Def != nullptr &&
           (tw.Target.Generation == 0 || tw.Target.Generation == e->Generation);
}

// c is the progress, clamped to 0..1, and s the tower's size. Zero progress or size returns the
// default look, which callers test through active.
railWindUpLook railWindUpVisualState(int64_t q, int64_t preset, bool photosensitive, double c, double s) {
    c = std::clamp(c, 0.0, 1.0);
    railWindUpLook L;
    if (c <= 0 || s <= 0) return L;
    // Smoothstep, slow at both ends: c = 0.25 gives about 0.16, c = 0.5 gives 0.5 and c = 1 gives
    // 1.
    const double g = (3 - 2 * c) * c * c;
    double k = railVisualQualityScale(q) * railVisualPresetScale(preset);
    if (photosensitive) k *= 0.46;
    L.active = true;
    L.ease = g;
    // At full wind-up with a neutral preset, quality 2 gives 123 * 0.82 = 100.86, so an alpha of
    // 101.
    L.aimCoreAlpha = railVisualAlpha((18 + 105 * g) * k);
    L.aimGlowAlpha = railVisualAlpha((8 + 38 * g) * k);
    L.bracketAlpha = railVisualAlpha((38 + 172 * g) * k);
    L.armAlpha = railVisualAlpha((30 + 155 * g) * k);
    L.muzzleCoreAlpha = railVisualAlpha((42 + 188 * g) * k);
    L.muzzleGlowAlpha = railVisualAlpha((14 + 76 * g) * k);
    // The bracket closes in from 17 to 3 as the shot winds up; in photosensitive mode it barely
    // moves, from 7 to 6.56.
    L.bracketGap = photosensitive ? 7 - 0.44 * g : 17 - 14 * g;
    L.bracketArm = 4.5 + 4 * g;
    L.muzzleRadius = (0.1 + 0.28 * g) * s;
    // As q rises the extras drop out one by one: plasma at 2, the ring at 3, the glow at 4.
    // Photosensitive mode turns all three off.
    L.glowOn = q < 4 && !photosensitive;
    L.plasmaOn = q < 2 && !photosensitive;
    L.ringOn = q < 3 && !photosensitive;
    return L;
}

railFireLook railFireVisualState(int64_t q, int64_t preset, bool photosensitive, double c, double s) {
    c = std::clamp(c, 0.0, 1.0);
    railFireLook F;
    if (c <= 0 || s <= 0) return F;
    const double P = railVisualPresetScale(preset);
    double k = railVisualQualityScale(q) * P;
    // m scales the recoil alone and takes no account of quality, so lowering quality fades the
    // trace but leaves the kick's distance unchanged.
    double m = preset == 1 ? 0.82 * 0.82 : P;
    if (photosensitive) k *= 0.42, m *= 0.28;
    const double c135 = std::pow(c, 1.35);
    F.active = true;
    F.coreAlpha = railVisualAlpha(220 * c135 * k);
    F.glowAlpha = railVisualAlpha(72 * c135 * k);
    // The square root makes the tail outlast the core. At c = 0.25 with neutral scales, the tail's
    // alpha is 103 and the core's 34.
    F.tailAlpha = railVisualAlpha(205 * std::sqrt(c) * k);
    F.coreWidth = 1.2 + 0.8 * c;
    F.glowWidth = 5.5 + 2.5 * c;
    // The bracket opens as c falls, from 5.5 towards 17.5, or only towards 7.66 in photosensitive
    // mode.
    F.bracketHalf = photosensitive ? 5.5 + 12 * 0.18 * (1 - c) : 5.5 + 12 * (1 - c);
    F.bracketArm = 4 + 4 * c;
    F.recoil = 0.18 * s * std::pow(c, 1.7) * m;
    F.glowOn = q < 4 && !photosensitive;
    F.ringOn = q < 3 && !photosensitive;
    return F;
}

// Two arms at each corner of a square of half-side h. Arms stop at the full side: h = 1.5 with a =
// 4 gives arms of 3, so they never overshoot the next corner. Negative inputs count as zero.
std::array<segment, 8> railBracketSegments(double x, double y, double h, double a) {
    h = std::max(h, 0.0), a = std::max(a, 0.0);
    const double e = std::min(a, 2 * h), l = x - h, r = x + h, t = y - h, b = y + h;
    return {{{l, t, l + e, t},
             {l, t, l, t + e},
             {r, t, r - e, t},
             {r, t, r, t + e},
             {l, b, l + e, b},
             {l, b, l, b - e},
             {r, b, r - e, b},
             {r, b, r, b - e}}};
}

// The tests run in priority order: photosensitive mode gives one piece even at full quality, and
// preset 2 earns its fourth piece only below quality 2.
int railProjectileTrailCount(int64_t q, int64_t preset, bool photosensitive) {
    if (photosensitive || q >= 5) return 1;
    if (q == 4) return 2;
    if (preset == 2 && q < 2) return 4;
    return 3;
}

// Only a sniper with a positive fireVFX is moved, straight back against its last firing angle. At
// size 20, full effect and a neutral preset, the shift is 3.6.
geom::Vec2 railCannonDrawPosition(const frameCtx& f, const Tower* tw, double fireVFX) {
    const auto* d = towerDef(tw);
    if (tw == nullptr) return {};
    if (d == nullptr || tw->Kind != towerKind::sniper || fireVFX <= 0) return tw->Pos;
    const auto F = railFireVisualState(f.quality, f.r.settings.presentationPreset, f.r.settings.photosensitive, fireVFX,
                                       d->Size);
    return {tw->Pos.X - F.recoil * std::cos(tw->LastFireAngle), tw->Pos.Y - F.recoil * std::sin(tw->LastFireAngle)};
}

void drawRailCannonWindUp(frameCtx& f, const Tower& tw, const data::TowerDef& d) {
    // The target test must pass before anything below, which reads the enemy and its definition
    // through tw.Target.E without further checks.
    if (tw.Disabled || !validRailTarget(tw) || tw.WindUp <= 0) return;
    const bool photo = f.r.settings.photosensitive;
    const double s = d.Size;
    const auto L = railWindUpVisualState(f.quality, f.r.settings.presentationPreset, photo, tw.WindUp, s);
    if (!L.active) return;
    const auto E = interpEnemyPos(*tw.Target.E, f.alpha);
    const double x = tw.Pos.X, y = tw.Pos.Y;
    // With the target exactly on the tower there is no direction to aim along.
    if (E.X == x && E.Y == y) return;
    const auto dv = normalised(E.X - x, E.Y - y);
    const double th = std::atan2(dv.Y, dv.X), nx = -dv.Y, ny = dv.X, mo = muzzleFlashOffset(d);
    const double Mx = x + mo * dv.X, My = y + mo * dv.Y;
    const RGBA base = fromData(d.Color), glow = fromData(d.GlowColor), bright = railBright(base, photo);
    auto& beams = *f.r.res.beamBatch;
    // The shader may be absent; the guide lines and discs below are drawn either way.
    if (L.plasmaOn)
        if (auto* sh = shapes::PlasmaCharge()) sh->DrawPlasmaCharge(f.dst, base, Mx, My, 0.72 * s, th, 0.2 + 0.8 * L.ease, f.t);
    const double Ax = x + 0.52 * s * dv.X, Ay = y + 0.52 * s * dv.Y;
    if (L.glowOn) addLine(f, beams, withAlpha(glow, L.aimGlowAlpha), Ax, Ay, E.X, E.Y, 4.5);
    addLine(f, beams, withAlpha(base, L.aimCoreAlpha), Ax, Ay, E.X, E.Y, 1);
    // The two arms start G either side of the barrel's axis and meet at K, just past the muzzle.
    // As the charge eases in, G narrows from 0.38 s to 0.16 s and the meeting point moves forward.
    const double G = (0.38 - 0.22 * L.ease) * s, Hx = x + 0.02 * s * dv.X, Hy = y + 0.02 * s * dv.Y;
    const double reach = (0.08 + 0.12 * L.ease) * s, Kx = Mx + reach * dv.X, Ky = My + reach * dv.Y;
    addLine(f, beams, withAlpha(bright, L.armAlpha), Hx + G * nx, Hy + G * ny, Kx, Ky, 1.5);
    addLine(f, beams, withAlpha(bright, L.armAlpha), Hx - G * nx, Hy - G * ny, Kx, Ky, 1.5);
    if (L.muzzleGlowAlpha > 0) addDisc(f, withAlpha(glow, L.muzzleGlowAlpha), Mx, My, 1.7 * L.muzzleRadius);
    addDisc(f, withAlpha(bright, L.muzzleCoreAlpha), Mx, My, L.muzzleRadius);
    const double targetSize = tw.Target.E->Def->Size;
    // Small targets get a floor of 8: a size of 10 would give 6.2, so at full wind-up outside
    // photosensitive mode the half-side is 3 + 8 = 11.
    const double h = L.bracketGap + std::max(8.0, 0.62 * targetSize);
    bracket(f, withAlpha(base, L.bracketAlpha), E.X, E.Y, h, L.bracketArm, 1.35);
    if (L.ringOn)
        addRing(f, *f.r.res.outlineBatch, withAlpha(glow, std::uint8_t(L.bracketAlpha / 4)), E.X, E.Y, h - 2, 1);
}

// Works from stored end points, not a live target, so the trace can still be drawn after the enemy
// has died.
void drawRailImpactTrace(frameCtx& f, const data::TowerDef& d, geom::Vec2 from, geom::Vec2 to, double impact) {
    const bool photo = f.r.settings.photosensitive;
    const auto F = railFireVisualState(f.quality, f.r.settings.presentationPreset, photo, impact, d.Size);
    if (!F.active || (from.X == to.X && from.Y == to.Y)) return;
    const auto dv = normalised(to.X - from.X, to.Y - from.Y);
    const RGBA base = fromData(d.Color), glow = fromData(d.GlowColor), bright = railBright(base, photo);
    auto& beams = *f.r.res.beamBatch;
    if (F.glowOn) addLine(f, beams, withAlpha(glow, F.glowAlpha), from.X, from.Y, to.X, to.Y, F.glowWidth);
    addLine(f, beams, withAlpha(bright, F.coreAlpha), from.X, from.Y, to.X, to.Y, F.coreWidth);
    // Clamped again because the look clamps only its own copy of impact. The tail runs 5 to 10
    // past the hit point, along the shot.
    const double tail = 5 + 5 * std::clamp(impact, 0.0, 1.0);
    addLine(f, beams, withAlpha(bright, F.tailAlpha), to.X, to.Y, to.X + tail * dv.X, to.Y + tail * dv.Y, F.coreWidth);
    bracket(f, withAlpha(base, F.tailAlpha), to.X, to.Y, F.bracketHalf, F.bracketArm, 1.4);
    if (F.ringOn)
        addRing(f, *f.r.res.outlineBatch, withAlpha(glow, std::uint8_t(F.tailAlpha / 2)), to.X, to.Y, F.bracketHalf, 1.3);
}

void drawRailCannonEffects(frameCtx& f, const Tower& tw) {
    const auto* d = towerDef(&tw);
    if (d == nullptr || tw.Kind != towerKind::sniper) return;
    drawRailCannonWindUp(f, tw, *d);
    // The trace follows the impact flash whatever the tower is doing now.
    if (tw.RailImpactVFX > 0) drawRailImpactTrace(f, *d, tw.RailTraceFrom, tw.RailTraceTo, tw.RailImpactVFX);
}

// The colour and position come from the caller already settled, so prism and stasis tints and
// interpolation carry over; only the angle and size are read from the projectile.
void drawRailCannonProjectile(frameCtx& f, shapes::SpriteBatch* b, const Projectile* pr, RGBA c, double x, double y) {
    if (b == nullptr || pr == nullptr || pr->TowerDef == nullptr) return;
    const bool photo = f.r.settings.photosensitive;
    const double p = pr->TowerDef->ProjectileSize, a = pr->Angle;
    // The slug's turn serves its trail's direction too.
    const shapes::SpriteBatch::Turn turn = shapes::SpriteBatch::FreshTurnOf(a);
    const double dx = turn.cs, dy = turn.sn;
    b->AddFilledGlowSprite(shapetype::Diamond, x, y, 1.15 * p, a, turn, photo ? c : addCapped(c, 80));
    const int n = railProjectileTrailCount(f.quality, f.r.settings.presentationPreset, photo);
    for (int i = 1; i <= n; ++i) {
        // Dividing by n + 1 keeps o below 1, so the last piece stays visible. Three pieces at full
        // quality get alphas 90, 75 and 60 and sizes 0.70 p, 0.62 p and 0.54 p.
        const double o = double(i) / (n + 1);
        std::uint8_t alpha = railVisualAlpha(railVisualQualityScale(f.quality) * (105 - 60 * o));
        if (photo) alpha = railVisualAlpha(alpha * 0.45);
        b->AddFilledGlowSprite(shapetype::Diamond, x - 1.15 * p * i * dx, y - 1.15 * p * i * dy, p * (0.78 - 0.32 * o),
                               a, turn, withAlpha(c, alpha));
    }
}

}  // namespace hw::gameplay::render
