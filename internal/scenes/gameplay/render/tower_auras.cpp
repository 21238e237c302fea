/*
 * Draws one tower's area fields and status marks in four sections, each called with the tower and
 * its definition. The sections choose by kind, mode, level and running timers, then hand over to
 * the private helpers. Output takes several routes: circles added to the aura shader, rings and
 * lines put into the shared outline and beam batches, and shapes drawn at once on f.dst. Call
 * order therefore does not by itself settle what lies on top. Timers are only read here, and the
 * motion comes from them, the beat phase and f.t.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/tower_aura.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/frost_stacks.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// The sections of the tower effects pass that mark a tower's area and
// standing: aura fields, charge, hero effects, level marks, the ultimate
// ring and queued barrage shots.

namespace hw::gameplay::render {

namespace {

constexpr RGBA towerAurasWhite{255, 255, 255, 255}, ice{100, 200, 255, 255}, iceLight{150, 220, 255, 255},
    yellow{255, 255, 0, 255};
constexpr int64_t modeIceStorm = 3, modeChromatic = 6;
// Passed through to the shader's AddCircle; the fallback ring has no use for the type or the
// phase.
constexpr int auraIce = 0, auraField = 1, auraBeat = 2, auraPrism = 3;

void outlineRing(frameCtx& f, RGBA c, double x, double y, double r, double width) {
    addRing(f, *f.r.res.outlineBatch, c, x, y, r, width);
}
void beam(frameCtx& f, RGBA c, double x1, double y1, double x2, double y2, double width) {
    addLine(f, *f.r.res.beamBatch, c, x1, y1, x2, y2, width);
}

// An aura circle through the shader, or its fallback ring when the shader is absent.
void aura(frameCtx& f, int type, RGBA c, double x, double y, double r, double phase, RGBA fallback, double width) {
    // Callers without a travelling beat pass -1 as phase. The fallback gets its own colour because
    // its pulse has to be worked into the alpha beforehand.
    if (auto* sh = shapes::TowerAura()) {
        sh->AddCircle(type, c, x, y, r, phase);
        return;
    }
    outlineRing(f, fallback, x, y, r, width);
}

// The pulsing outer ring and its orbiting dots, shared by heroes and experienced towers.
void pulseRingAndDots(frameCtx& f, RGBA c, double x, double y, double s, bool strong, int dots) {
    // e runs from 0 to 1, moving the ring between s + 12 and s + 15.
    const double t = f.t, e = 0.5 + 0.5 * std::sin(4 * t);
    outlineRing(f, withAlpha(c, byteOf(strong ? 50 + 40 * e : 40 + 30 * e)), x, y, s + 12 + 3 * e, 2);
    for (int j = 0; j < dots; ++j) {
        // Even spacing plus a common turn of 2t; the j inside the alpha's sine makes the dots
        // twinkle out of step.
        const double a = 2 * pi * j / dots + 2 * t;
        addDisc(f, withAlpha(c, byteOf(100 + 80 * std::sin(6 * t + j))), x + (s + 10) * std::cos(a),
                y + (s + 10) * std::sin(a), 2);
    }
}

void staccatoAura(frameCtx& f, const Tower& tw, RGBA def) {
    // From level 20 the drawn field is a quarter wider: a Range of 200 shows as 250.
    const double r = tw.HeroLevel > 19 ? 1.25 * tw.Range : tw.Range;
    aura(f, auraField, def, tw.Pos.X, tw.Pos.Y, r, -1, withAlpha(def, byteOf(20 + 10 * std::sin(2 * f.t))), 1);
}

void cacophony(frameCtx& f, const Tower& tw, const data::TowerDef& d, RGBA def) {
    const double t = f.t, x = tw.Pos.X, y = tw.Pos.Y, s = d.Size;
    const double Q = scaleDist(f.w, tw.HeroLevel > 19 ? 200 : 150);
    // Three rings at 0.6, 0.8 and 1.0 of Q, the middle one turning against the others.
    for (int j = 0; j < 3; ++j) {
        const int n = 12 + 4 * j;
        const double w = (j == 1 ? -1 : 1) * (0.22 + 0.1 * j) * t, r = (0.6 + 0.2 * j) * Q;
        const RGBA c = withAlpha(def, byteOf(12 + 8 * std::sin(3 * t + j)));
        // Stepping by two draws every second chord, which leaves a dashed ring of 6, 8 or 10
        // strokes.
        for (int k = 1; k < n; k += 2) {
            const double a0 = 2 * pi * k / n + w, a1 = 2 * pi * (k + 1) / n + w;
            shapes::DrawLine(f.dst, c, x + r * std::cos(a0), y + r * std::sin(a0), x + r * std::cos(a1),
                             y + r * std::sin(a1), 1);
        }
    }
    for (int k = 0; k < 6; ++k) {
        const RGBA c = fromData(chaosEffectColor(k % 5));
        // 1.047 is about pi / 3, spreading six motes around the circle. m goes from -0.2 Q to 0.8
        // Q, so a mote crosses the centre and stays inside Q; the 1.08 on the sine alone bends its
        // path off a true circle.
        const double th = 1.047 * k + 0.34 * t, m = (0.3 + 0.5 * std::sin(0.24 * t + 2.1 * k)) * Q;
        shapes::DrawCircleFilled(f.dst, withAlpha(c, byteOf(40 + 30 * std::sin(5 * t + k))), x + m * std::cos(th),
                                 y + m * std::sin(1.08 * th), 2.5);
    }
    // Read as the share of the pulse still left, so 1 - v is its progress.
    const double v = tw.HeroChaosVFX;
    if (v <= 0) return;
    const RGBA c = fromData(chaosEffectColor(tw.HeroChaosEffectType));
    if (auto* sh = shapes::ChaosPulse()) {
        sh->DrawChaosPulse(f.dst, int(tw.HeroChaosEffectType), c, x, y, 1 - v, Q, t);
        return;
    }
    // The front grows from the tower's edge to Q: with s = 20, Q = 150 and v = 0.25 its radius is
    // 117.5.
    outlineRing(f, withAlpha(c, byteOf(220 * v)), x, y, (1 - v) * (Q - s) + s, 2.5);
    // A second ring trails by 0.15 and appears once v is under 0.85. Its colour is two steps on,
    // wrapping at five: type 4 takes colour 1.
    if (const double m = std::max(0.0, 1 - v - 0.15); m > 0)
        outlineRing(f, fromData(chaosEffectColor((tw.HeroChaosEffectType + 2) % 5), byteOf((1 - m) * 150 * v)), x, y,
                    m * (Q - s) + s, 1.5);
    shapes::DrawCircleFilled(f.dst, withAlpha(c, byteOf(180 * v * v)), x, y, (1 + 0.5 * v) * s);
}

void nexus(frameCtx& f, const Tower& tw, RGBA def, RGBA glow) {
    const double t = f.t, x = tw.Pos.X, y = tw.Pos.Y;
    aura(f, auraField, def, x, y, tw.Range, -1, withAlpha(glow, byteOf(20 + 10 * std::sin(2 * t))), 1);
    // Each link is a thin line plus a wider one at half this alpha, which acts as its halo.
    const std::uint8_t a = byteOf(40 + 20 * std::sin(3 * t));
    for (const Tower* o : tw.NexusBuffedTowers) {
        if (o == nullptr) continue;
        beam(f, withAlpha(def, a), x, y, o->Pos.X, o->Pos.Y, 1);
        beam(f, withAlpha(glow, std::uint8_t(a / 2)), x, y, o->Pos.X, o->Pos.Y, 3);
    }
}

void tempo(frameCtx& f, const Tower& tw, const data::TowerDef& d, RGBA def, RGBA glow) {
    const double x = tw.Pos.X, y = tw.Pos.Y, u = f.in.beatPhase, p = tw.BeatPulse, R = tw.Range;
    // The radius swells by up to 5 % for a BeatPulse of 1, and the fallback's brightness follows
    // the beat phase instead of f.t.
    aura(f, auraBeat, def, x, y, R * (1 + 0.05 * p), u, withAlpha(glow, byteOf(20 + 15 * std::sin(2 * pi * u))), 1);
    if (p > 0.3) addDisc(f, withAlpha(def, byteOf(120 * p)), x, y, d.Size + 6 * p);
    if (const double tau = tw.PulseVisualTimer; tau > 0) {
        // Progress over a span of 0.3: tau = 0.1 gives e of about 0.67, a ring at two thirds of R
        // and alpha near 60. A timer above 0.3 would make e, and with it the radius, negative.
        const double e = 1 - tau / 0.3;
        const std::uint8_t b = byteOf((1 - e) * 180);
        outlineRing(f, withAlpha(def, b), x, y, R * e, 3 * (1 - 0.7 * e));
        for (int i = 0; i < tw.PulsedTowers.size(); ++i)
            if (const Tower* o = tw.PulsedTowers[i])
                beam(f, withAlpha(def, byteOf(0.5 * b)), x, y, o->Pos.X, o->Pos.Y, 1);
    }
}

RGBA prismChromaticColor(int64_t phase) {
    switch (phase) {
    case 0: return rgba(255, 200, 100, 100);
    case 1: return rgba(100, 200, 255, 100);
    case 2: return rgba(255, 100, 100, 100);
    // Any other phase gives full transparency, so the caller needs no check of its own.
    default: return rgba(0, 0, 0, 0);
    }
}

void prism(frameCtx& f, const Tower& tw) {
    const double x = tw.Pos.X, y = tw.Pos.Y;
    // While the overcharge field timer runs, a faint grey ring stands in for the field, and the
    // return also leaves out the chromatic disc.
    if (tw.PrismOverchargeMode && tw.PrismFieldTimer > 0) {
        outlineRing(f, rgba(100, 100, 120, 15), x, y, tw.Range, 1);
        return;
    }
    const RGBA hue = prismHueColor(f.t);
    aura(f, auraPrism, hue, x, y, tw.Range, -1, withAlpha(hue, 35), 1);
    if (tw.ActiveMode == modeChromatic) addDisc(f, prismChromaticColor(tw.PrismChromaticPhase), x, y, 5);
}

void pulseCharge(frameCtx& f, const Tower& tw, const data::TowerDef& d, RGBA def) {
    // The charge has no line form here: without the plasma shader nothing is drawn.
    if (auto* sh = f.towerFx.plasma)
        sh->DrawPlasmaCharge(f.dst, def, tw.Pos.X, tw.Pos.Y, d.Size, tw.Rotation, tw.ChargeProgress, f.t);
}

void crescendoWave(frameCtx& f, const Tower& tw, const data::TowerDef& d, RGBA def) {
    const double v = tw.HeroPulseVFX, s = d.Size, x = tw.Pos.X, y = tw.Pos.Y;
    const RGBA bright = addCapped(def, 80);
    // The wave leaves the tower's edge at v = 1 and reaches Range at v = 0; with s = 20, Range =
    // 220 and v = 0.5 it stands at 120.
    const double rho = (tw.Range - s) * (1 - v) + s;
    aura(f, auraBeat, bright, x, y, rho, 1 - v, withAlpha(bright, byteOf(220 * v)), 2.5 + 1.5 * v);
    if (1 - v > 0.05) outlineRing(f, withAlpha(def, byteOf(80 * v)), x, y, 0.92 * rho, 1);
    // A flash on the tower for the first 30 %, its alpha falling from 140 to 0 at v = 0.7 so that
    // it ends without a jump.
    if (v > 0.7) shapes::DrawCircleFilled(f.dst, withAlpha(bright, byteOf((v - 0.7) * 140 / 0.3)), x, y, s + 6);
}

void heroLevelMarks(frameCtx& f, const Tower& tw, double s, RGBA def) {
    const int64_t L = tw.HeroLevel;
    const double x = tw.Pos.X, y = tw.Pos.Y;
    // Alpha steps up at levels 15 and 20, the same levels at which the dots below go from 6 to 8
    // and then 10.
    if (L >= 5) outlineRing(f, withAlpha(def, L < 15 ? 150 : L < 20 ? 180 : 200), x, y, s + 4, 1);
    if (L >= 10) pulseRingAndDots(f, def, x, y, s, L >= 15, L < 15 ? 6 : L < 20 ? 8 : 10);
}

}  // namespace

RGBA xpLevelColor(int64_t level) {
    if (level <= 2) return rgba(192, 192, 192, 255);
    if (level == 3) return rgba(255, 215, 0, 255);
    if (level == 4) return rgba(0, 220, 255, 255);
    return rgba(255, 80, 220, 255);
}

RGBA prismHueColor(double t) {
    // One colour cycle lasts 1 / 0.3, about 3.3 units of t. The offsets 2.09 and 4.19 are roughly
    // a third and two thirds of a turn, and the high bases keep the hue pale.
    const double u = 2 * pi * std::fmod(0.3 * t, 1.0);
    return rgba(byteOf(180 + 75 * std::sin(u)), byteOf(200 + 55 * std::sin(u + 2.09)),
                byteOf(220 + 35 * std::sin(u + 4.19)), 255);
}

void drawTowerAuraLeadSections(frameCtx& f, const Tower& tw, const data::TowerDef& d) {
    const RGBA def = fromData(d.Color);
    if (tw.IsHero && tw.Kind == towerKind::heroStaccato) staccatoAura(f, tw, def);
    if (tw.IsHero && tw.Kind == towerKind::heroCacophony) cacophony(f, tw, d, def);
    // Chosen by mode alone, whatever the tower's kind.
    if (tw.ActiveMode == modeIceStorm)
        aura(f, auraIce, ice, tw.Pos.X, tw.Pos.Y, tw.Range, -1, withAlpha(iceLight, byteOf(25 + 15 * std::sin(3 * f.t))),
             1);
}

void drawTowerAuraFieldSections(frameCtx& f, const Tower& tw, const data::TowerDef& d) {
    const RGBA def = fromData(d.Color), glow = fromData(d.GlowColor);
    if (tw.Kind == towerKind::nexus) nexus(f, tw, def, glow);
    if (tw.Kind == towerKind::tempo) tempo(f, tw, d, def, glow);
    if (tw.Kind == towerKind::prism) prism(f, tw);
}

void drawTowerMarkSections(frameCtx& f, const Tower& tw, const data::TowerDef& d) {
    const RGBA def = fromData(d.Color);
    const double s = d.Size, x = tw.Pos.X, y = tw.Pos.Y;
    if (tw.Kind == towerKind::pulse && tw.ChargeProgress > 0) pulseCharge(f, tw, d, def);
    if (tw.IsHero && tw.Kind == towerKind::heroCrescendo && tw.HeroPulseVFX > 0) crescendoWave(f, tw, d, def);
    if (tw.Level > 0)
        if (auto* sh = shapes::UpgradeRing()) sh->DrawUpgradeRing(f.dst, int(tw.Level), def, x, y, s + 8, f.t);
    // Separate from tw.Level, which drives the upgrade ring above.
    const int64_t L = tw.XPLevel;
    if (tw.IsHero)
        heroLevelMarks(f, tw, s, def);
    else if (L > 1)
        outlineRing(f, withAlpha(xpLevelColor(L), L == 2 ? 150 : L < 5 ? 180 : 200), x, y, s + 4, 1);
    if (L > 2) pulseRingAndDots(f, xpLevelColor(L), x, y, s, L > 3, L == 3 ? 6 : L == 4 ? 8 : 10);
    // The level-up burst sparks at every draw of its first 30 %.
    if (const double tau = tw.XPLevelUpTimer; tau > 0) {
        // Levels outside 3 to 5 take level 2's silver, so level 6 bursts in silver although its
        // standing ring is pink.
        const RGBA c = L >= 3 && L <= 5 ? xpLevelColor(L) : xpLevelColor(2);
        // tau falls from 1 to 0 as the ring widens from s to s + 30 and fades.
        outlineRing(f, withAlpha(c, byteOf(200 * tau)), x, y, s + 30 * (1 - tau), 2);
        if (1 - tau < 0.3) burstOnCadence(f, withAlpha(c, byteOf(200 * tau)), x, y, 2, 1);
    }
}

void drawTowerTailSections(frameCtx& f, const Tower& tw, const data::TowerDef& d) {
    const double t = f.t, x = tw.Pos.X, y = tw.Pos.Y, s = d.Size;
    if (tw.UltActive) {
        // The four dots below use the same radius, so they ride in and out with the ring between s
        // + 10 and s + 20.
        const double rho = s + 15 + 5 * std::sin(10 * t);
        outlineRing(f, withAlpha(yellow, 150), x, y, rho, 2);
        for (int j = 0; j < 4; ++j) {
            const double a = j * pi / 2 + 15 * t;
            shapes::DrawCircleFilled(f.dst, towerAurasWhite, x + rho * std::cos(a), y + rho * std::sin(a), 3);
        }
    }
    // Ends the section for towers without queued shots, so unrelated marks belong above this line.
    if (!tw.SynergyBarrageMiniMissile || tw.BarrageQueued <= 0) return;
    const auto* missile = data::GetTower("missile");
    const RGBA c = missile != nullptr ? fromData(missile->Color) : towerAurasWhite;
    static constexpr double offsets[3][2] = {{0, 0}, {-10, 12}, {10, 12}};
    // At most three icons, matching the offsets table: a queue of 5 still shows 3.
    for (int64_t j = 0; j < std::min<int64_t>(tw.BarrageQueued, 3); ++j) {
        // The 1.2 per icon shifts each bob, so the shots do not rise and fall together.
        const double px = x + offsets[j][0],
                     py = y - 2 * s + offsets[j][1] + 3 * std::sin(1.2 * double(j) + tw.BarrageBobPhase);
        shapes::DrawShape(f.dst, shapetype::Diamond, withAlpha(c, 200), false, px, py, 5, -pi / 2, 1.5);
        shapes::DrawCircleFilled(f.dst, withAlpha(c, 30), px, py, 7);
    }
}

}  // namespace hw::gameplay::render
