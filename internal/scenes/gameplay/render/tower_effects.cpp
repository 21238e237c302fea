/*
 * Adds the live effects of each tower to the frame in one pass: rays, tesla arcs, drones, the
 * sentinel's cone and the aura sections. drawTowerEffectsPass empties the shared batches, picks
 * the frame's effect shaders, visits the towers one by one and then draws the batches in a fixed
 * order. A small context object carries the frame, tower, definition and colours into the
 * functions for each kind, and its helpers choose between shader and lines. Shader calls get the
 * frame's destination at once, while discs, rings and fallback lines wait in batches until the
 * last tower has been visited.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/shapes/tower_aura.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/scenes/gameplay/render/enemy_reach.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"

// Beams, chains, drones and the sentinel's guide: through their effect shader
// where it exists, else as batched lines, never both. The sparks at their ends
// come on the updates their cadence divides.

namespace hw::gameplay::render {

namespace {

constexpr RGBA towerEffectsWhite{255, 255, 255, 255}, towerEffectsIce{100, 200, 255, 255}, towerEffectsIceLight{150, 220, 255, 255},
    teslaArc{80, 160, 255, 220}, droneBolt{80, 255, 160, 220}, droneLatched{255, 120, 60, 255},
    chainLink{180, 220, 255, 200};

// Values of ActiveMode that change the picture: the first is tested for towers of every kind, the
// second only inside the beam tower's drawing.
constexpr int64_t modeFreezeRay = 4, modeResonance = 5;

// The energy beam's looks, by effect.
constexpr shapes::EnergyBeamStyle beamStyle(double beams, double energy, double rough, double freq, double speed,
                                            double thick, double outline, RGBA core, RGBA edge) {
    // The eighth value is 1 for every style built here, so callers do not pass it.
    return {beams, energy, rough, freq, speed, thick, outline, 1, core, edge};
}
constexpr shapes::EnergyBeamStyle freezeRayStyle = beamStyle(2, 3, 3, 6, 0.8, 0.1, 0.16, towerEffectsIce, towerEffectsIceLight);
// r is the beam's ramp from 0 to 1. Both widths have a floor so that a fresh beam can be seen: at
// r = 0.1 the products 0.012 and 0.018 give way to 0.02 and 0.03, and above r = 1/6 the products
// take over.
constexpr shapes::EnergyBeamStyle beamTowerStyle(double r, RGBA c, RGBA g) {
    return beamStyle(2, 2.5, 4, 8, 1.5, std::max(0.02, 0.12 * r), std::max(0.03, 0.18 * r), c, g);
}
constexpr shapes::EnergyBeamStyle chainLinkStyle(RGBA glow) {
    return beamStyle(3, 4, 6, 12, 3, 0.06, 0.1, chainLink, glow);
}
constexpr shapes::EnergyBeamStyle pinStyle(RGBA def) { return beamStyle(2, 2.5, 4, 8, 1.5, 0.07, 0.11, towerEffectsWhite, def); }
constexpr shapes::EnergyBeamStyle ultimatePinStyle(RGBA def) {
    return beamStyle(2, 3, 4, 8, 2, 0.06, 0.09, towerEffectsWhite, def);
}
constexpr shapes::EnergyBeamStyle sweepStyle(RGBA def) { return beamStyle(2, 3, 5, 10, 2, 0.05, 0.08, towerEffectsWhite, def); }

// One line of an effect's line form.
struct beamLine {
    RGBA c;
    double width;
};

// Built on the stack for one tower. It holds references to the frame, tower and definition, so it
// must not outlive them. The helpers deduce N from the braced fallback list, so a call may give as
// many lines as it likes.
struct pass {
    frameCtx& f;
    const Tower& tw;
    const data::TowerDef& d;
    RGBA def, glow;

    void beam(RGBA c, double x1, double y1, double x2, double y2, double width) {
        addLine(f, *f.r.res.beamBatch, c, x1, y1, x2, y2, width);
    }
    template <size_t N>
    void lines(const beamLine (&ls)[N], geom::Vec2 a, geom::Vec2 b) {
        for (const beamLine& l : ls) beam(l.c, a.X, a.Y, b.X, b.Y, l.width);
    }
    // The energy beam in a style, or its line form without the shader.
    template <size_t N>
    void energy(const shapes::EnergyBeamStyle& st, geom::Vec2 a, geom::Vec2 b, const beamLine (&fallback)[N]) {
        // The early return keeps the two forms exclusive. The shader animates from the frame time;
        // any flicker in the line form must already be in the colours passed in.
        if (auto* sh = f.towerFx.beam) return sh->DrawEnergyBeam(f.dst, a.X, a.Y, b.X, b.Y, f.t, st);
        lines(fallback, a, b);
    }
    template <size_t N>
    void bolt(RGBA c, geom::Vec2 a, geom::Vec2 b, double intensity, const beamLine (&fallback)[N]) {
        if (auto* sh = f.towerFx.bolt) return sh->DrawTeslaBolt(f.dst, c, a.X, a.Y, b.X, b.Y, intensity, f.t);
        lines(fallback, a, b);
    }
    template <size_t N>
    void disrupt(geom::Vec2 a, geom::Vec2 b, double time, const beamLine (&fallback)[N]) {
        // The time comes from the caller, so that one use can run slower than the frame clock.
        if (auto* sh = f.towerFx.disrupt) return sh->DrawPhaseDisrupt(f.dst, def, a.X, a.Y, b.X, b.Y, 1, time);
        lines(fallback, a, b);
    }
    // There is no line form here: without the plasma shader the charge is simply left out.
    void charge(RGBA c, double progress) {
        if (auto* sh = f.towerFx.plasma)
            sh->DrawPlasmaCharge(f.dst, c, tw.Pos.X, tw.Pos.Y, d.Size, tw.Rotation, progress, f.t);
    }
    void disc(RGBA c, double x, double y, double r) { addDisc(f, c, x, y, r); }
    void burst(RGBA c, geom::Vec2 at, uint64_t cadence) { burstOnCadence(f, c, at.X, at.Y, 1, cadence); }
    void ring(RGBA c, double x, double y, double r, double width) {
        addRing(f, *f.r.res.outlineBatch, c, x, y, r, width);
    }
};

// A target counts only while it is there, alive and the same generation.
const Enemy* live(const EnemyRef& r) { return r.Live() ? r.E : nullptr; }

// The enemy is interpolated once and the beam, disc and sparks share that point, so they stay
// joined between updates.
void freezeRay(pass& p, const Enemy& target) {
    const auto e = interpEnemyPos(target, p.f.alpha);
    p.energy(freezeRayStyle, p.tw.Pos, e, {{towerEffectsIce, 3}, {withAlpha(towerEffectsIceLight, 100), 6}, {withAlpha(towerEffectsIceLight, 50), 12}});
    p.disc(towerEffectsIce, e.X, e.Y, 5 + 2 * std::sin(15 * p.f.t));
    p.burst(towerEffectsIce, e, 4);
}

void beamTower(pass& p, const Enemy& target) {
    const double t = p.f.t;
    RGBA c = p.def, g = p.glow;
    // Resonance stacks shift the colour. With none it is 200, 100, 255; with 5, D is 1, red
    // reaches 255 and green falls to about 30. The glow takes half the red and green.
    if (p.tw.ActiveMode == modeResonance) {
        const double D = double(target.ResonanceStacks) / 5;
        c = rgba(byteOf(200 + 55 * D), byteOf(100 * (1 - 0.7 * D)), 255, 255);
        g = rgba(c.R / 2, c.G / 2, 255, 180);
    }
    p.charge(c, 1);
    // The ramp is full once BeamRampTime reaches 3 and stays at 1 after that.
    const double r = std::min(p.tw.BeamRampTime / 3, 1.0);
    const auto e = interpEnemyPos(target, p.f.alpha);
    // The floors of 1, 2 and 4 hold up to r = 0.25, where 4r, 8r and 16r meet them together. The
    // last line, a flickering white core, keeps its width whatever the ramp.
    p.energy(beamTowerStyle(r, c, g), p.tw.Pos, e,
             {{c, std::max(1.0, 4 * r)},
              {withAlpha(g, 120), std::max(2.0, 8 * r)},
              {withAlpha(g, 60), std::max(4.0, 16 * r)},
              {withAlpha(towerEffectsWhite, byteOf(180 + 75 * std::sin(25 * t))), 2}});
    p.disc(towerEffectsWhite, e.X, e.Y, 6 + 3 * std::sin(20 * t));
    p.burst(c, e, 3);
    // The count is capped by the container's size, so a larger ChainTargetCount cannot index past
    // its end. A single entry has nothing to link to.
    const int64_t n = std::min<int64_t>(p.tw.ChainTargetCount, int64_t(p.tw.ChainTargets.size()));
    if (n <= 1) return;
    auto alive = [&](int64_t j) -> const Enemy* {
        const Enemy* en = p.tw.ChainTargets[size_t(j)].E;
        return en != nullptr && !en->Dead ? en : nullptr;
    };
    const std::uint8_t a = byteOf(120 + 80 * std::sin(30 * t));
    for (int64_t j = 0; j + 1 < n; ++j) {
        const Enemy *from = alive(j), *to = alive(j + 1);
        // A dead entry drops both links that touch it. With three entries and the middle one dead
        // no link is drawn, yet the last still gets its disc below.
        if (from == nullptr || to == nullptr) continue;
        p.energy(chainLinkStyle(p.glow), interpEnemyPos(*from, p.f.alpha), interpEnemyPos(*to, p.f.alpha),
                 {{withAlpha(chainLink, a), 2}, {withAlpha(p.glow, std::uint8_t(a / 2)), 5}});
    }
    // Starts at 1, so entry 0 gets no chain disc. Adding j to the phase keeps the discs from
    // pulsing in step.
    for (int64_t j = 1; j < n; ++j)
        if (const Enemy* en = alive(j)) {
            const auto u = interpEnemyPos(*en, p.f.alpha);
            p.disc(chainLink, u.X, u.Y, 4 + 2 * std::sin(25 * t + double(j)));
            p.burst(chainLink, u, 5);
        }
}

// Draws from stored positions rather than enemies, so nothing here checks for life. The caller
// must have seen TeslaChainCount > 0, because P[0] is read before either loop applies its bound.
void teslaChain(pass& p) {
    const double t = p.f.t, rho = p.tw.Rotation;
    const int64_t n = std::min<int64_t>(p.tw.TeslaChainCount, int64_t(p.tw.TeslaChainPositions.size()));
    const auto& P = p.tw.TeslaChainPositions;
    // The arc leaves the rim, not the centre: with rotation 0 and Size 20 it starts 17 units from
    // Pos towards smaller y.
    const geom::Vec2 S{p.tw.Pos.X - 0.85 * p.d.Size * std::sin(rho), p.tw.Pos.Y - 0.85 * p.d.Size * std::cos(rho)};
    const std::uint8_t a = byteOf(150 + 80 * std::sin(35 * t));
    p.bolt(teslaArc, S, P[0], 1, {{withAlpha(teslaArc, a), 2.5}, {withAlpha(p.glow, std::uint8_t(a / 2)), 6}});
    // Each jump is weaker in the shader form: 0.85 for the first link, 0.7 for the second. The
    // line form keeps one alpha for all links.
    for (int64_t j = 0; j + 1 < n; ++j)
        p.bolt(teslaArc, P[size_t(j)], P[size_t(j + 1)], 1 - 0.15 * double(j + 1),
               {{withAlpha(teslaArc, a), 2}, {withAlpha(p.glow, std::uint8_t(a / 3)), 5}});
    for (int64_t j = 0; j < n; ++j) {
        p.disc(teslaArc, P[size_t(j)].X, P[size_t(j)].Y, 5 + 2 * std::sin(30 * t + 1.5 * double(j)));
        p.burst(teslaArc, P[size_t(j)], 4);
    }
}

void disruptor(pass& p) {
    if (const Enemy* target = live(p.tw.Target)) {
        const auto e = interpEnemyPos(*target, p.f.alpha);
        p.disrupt(p.tw.Pos, e, p.f.t, {{p.def, 2}, {withAlpha(p.glow, 120), 5}});
        p.disc(p.def, e.X, e.Y, 5 + 2 * std::sin(20 * p.f.t));
        p.burst(p.def, e, 4);
    }
    // Needs no live target: the end points were stored with the timer, so this link can be drawn
    // after the target has gone.
    if (p.tw.SynergyDisruptChain && p.tw.DisruptChainVizTimer > 0) {
        // The shader draws at full strength while the timer runs; the lines fade with it.
        const std::uint8_t a = byteOf(180 * p.tw.DisruptChainVizTimer / 0.35);
        p.disrupt(p.tw.DisruptChainFrom, p.tw.DisruptChainTo, p.f.t * 0.5,
                  {{withAlpha(p.def, a), 2}, {withAlpha(p.glow, std::uint8_t(a / 2)), 4}});
    }
}

void drones(pass& p) {
    const double t = p.f.t;
    const int n = std::max(p.tw.Drones.size(), 1);
    auto& sprites = *p.f.r.res.spriteBatch;
    for (int i = 0; i < p.tw.Drones.size(); ++i) {
        const Drone* dr = p.tw.Drones[i];
        if (dr == nullptr) continue;
        const auto D = interpDronePos(*dr, p.f.alpha);
        const Enemy* target = dr->Target.E != nullptr && !dr->Target.E->Dead ? dr->Target.E : nullptr;
        // The default heading is the slot's angle on the orbit plus a quarter turn, so the drone
        // points along its path. Slot 1 of 4 at phase 0 sits at pi/2 and faces pi. States 1 and 3
        // face the target, or angle 0 without one; state 2 faces the tower.
        double h = double(dr->SlotIndex) * 2 * pi / n + p.tw.DroneOrbitPhase + pi / 2;
        if (dr->State == 1 || dr->State == 3)
            h = target != nullptr ? std::atan2(target->Pos.Y - D.Y, target->Pos.X - D.X) : 0;
        else if (dr->State == 2)
            h = std::atan2(p.tw.Pos.Y - D.Y, p.tw.Pos.X - D.X);
        const RGBA body = dr->State == 3 ? droneLatched : p.def;
        // Trail is a ring of four read from TrailIndex onwards, with alpha rising 20, 35, 50, 65
        // along the way.
        for (int k = 0; k < 4; ++k) {
            const auto& q = dr->Trail[size_t((k + dr->TrailIndex) % 4)];
            // A point at exactly 0, 0 counts as an unfilled entry; drawing it would put a stray
            // dot at the origin.
            if (q.X == 0 && q.Y == 0) continue;
            p.disc(withAlpha(body, std::uint8_t(20 + 15 * k)), q.X, q.Y, 2);
        }
        sprites.AddFilledGlowSprite(shapetype::Triangle, D.X, D.Y, 6, h, body);
        if (dr->Engaged && dr->Target.Live()) {
            // The nose, 6 units ahead along the heading, the same figure as the triangle's size.
            const geom::Vec2 N{D.X + 6 * std::cos(h), D.Y + 6 * std::sin(h)};
            const auto& T = dr->Target.E->Pos;
            const std::uint8_t a = byteOf(150 + 80 * std::sin(35 * t));
            p.bolt(droneBolt, N, T, 0.7, {{withAlpha(droneBolt, a), 1.5}, {withAlpha(p.def, std::uint8_t(a / 3)), 4}});
            p.disc(droneBolt, T.X, T.Y, 4 + 2 * std::sin(30 * t));
        }
    }
    // While a drone tower is being placed, those already standing show their range.
    if (p.f.placingKind == towerKind::drone)
        p.ring(withAlpha(p.def, 40), p.tw.Pos.X, p.tw.Pos.Y, p.tw.Range, 1);
}

// Draws two radii and the arc between them as 12 chords; a width of 90 degrees gives 7.5 degrees a
// chord. The lines go straight to the destination, so the batches drawn at the end of the pass lie
// over them.
void sentinelArc(pass& p, RGBA c, double width) {
    const double phi = p.tw.SentinelFacing, w = p.tw.SentinelArcWidth, R = p.tw.Range;
    const double x = p.tw.Pos.X, y = p.tw.Pos.Y, a0 = phi - w / 2;
    auto at = [&](double a) { return geom::Vec2{x + R * std::cos(a), y + R * std::sin(a)}; };
    const auto e0 = at(a0), e1 = at(phi + w / 2);
    shapes::DrawLine(p.f.dst, c, x, y, e0.X, e0.Y, width);
    shapes::DrawLine(p.f.dst, c, x, y, e1.X, e1.Y, width);
    for (int j = 0; j < 12; ++j) {
        const auto u = at(a0 + j * w / 12), v = at(a0 + (j + 1) * w / 12);
        shapes::DrawLine(p.f.dst, c, u.X, u.Y, v.X, v.Y, width);
    }
}

// Every enemy in range this sentinel holds pinned, through the renderer's own
// query buffer: drawing leaves the scene's untouched.
void ultimatePins(pass& p) {
    p.charge(towerEffectsWhite, 1);
    const auto* grid = p.f.w.enemyGrid.get();
    if (grid == nullptr) return;
    // found refers to the query's result, so another query into the same scratch buffer must wait
    // until this loop is done.
    auto& found = grid->QueryRadius(p.f.r.queryScratch, p.tw.Pos.X, p.tw.Pos.Y, p.tw.Range);
    const auto& enemies = p.f.w.enemies;
    for (const int i : found) {
        // The grid gives indices, not pointers, so each is checked against the enemy list before
        // use.
        if (i < 0 || size_t(i) >= enemies.size()) continue;
        const Enemy* e = enemies[size_t(i)];
        // Comparing the pinning tower keeps one sentinel from drawing beams to enemies that
        // another one holds.
        if (e == nullptr || e->Dead || !e->SentinelPinned || e->SentinelPinnedBy != &p.tw) continue;
        const auto at = interpEnemyPos(*e, p.f.alpha);
        p.energy(ultimatePinStyle(p.def), p.tw.Pos, at, {{towerEffectsWhite, 3}, {withAlpha(p.def, 80), 8}});
        p.disc(towerEffectsWhite, at.X, at.Y, 5 + 2 * std::sin(15 * p.f.t));
    }
}

// False while the sentinel is being aimed: nothing after it draws this frame.
bool sentinel(pass& p, const Tower* hovered) {
    const double t = p.f.t, x = p.tw.Pos.X, y = p.tw.Pos.Y, R = p.tw.Range;
    if (p.tw.SentinelAiming) {
        // s swings between 0 and 1, so the cone's alpha runs from 30 to 80, the ring's from 15 to
        // 35 and the hint's from 120 to 200, all in step.
        const double s = 0.5 + 0.5 * std::sin(4 * t);
        sentinelArc(p, withAlpha(p.def, byteOf(30 + 50 * s)), 1.5);
        p.ring(withAlpha(p.def, byteOf(15 + 20 * s)), x, y, R, 1);
        // The hint at 0.7 of the UI text's own size of 18.
        ui::DrawUITextCenteredSized(p.f.dst, "DRAG TO AIM", int(x), int(y - p.d.Size - 14),
                                    withAlpha(p.def, byteOf(120 + 80 * s)), 0.7 * 18);
        return false;
    }
    const auto& chosen = p.f.in.selectedTowers;
    if (&p.tw == p.f.in.selectedTower || &p.tw == hovered ||
        std::any_of(chosen.begin(), chosen.end(), [&](const towerRef& r) { return r.is(&p.tw); })) {
        // Cooldown wins over a held pin: 20 while cooling down, else 80 with a pin target and 40
        // without.
        const std::uint8_t a = p.tw.SentinelCooldownTimer > 0 ? 20 : p.tw.SentinelPinTarget != nullptr ? 80 : 40;
        sentinelArc(p, withAlpha(p.def, a), 1);
    }
    const Enemy* pin = p.tw.SentinelPinTarget;
    // The generation must match too, since a record reused for a new enemy would otherwise inherit
    // the pin. Def is checked because the rings take their size from it.
    if (pin != nullptr && !pin->Dead && pin->Generation == p.tw.SentinelPinTargetGen && pin->Def != nullptr) {
        const auto e = interpEnemyPos(*pin, p.f.alpha);
        p.charge(towerEffectsWhite, 1);
        p.energy(pinStyle(p.def), p.tw.Pos, e, {{towerEffectsWhite, 4}, {withAlpha(p.def, 100), 10}});
        const double q = pin->Def->Size * (1 + 0.3 * std::sin(8 * t));
        p.ring(withAlpha(p.def, 180), e.X, e.Y, q, 1.5);
        p.ring(withAlpha(p.def, 120), e.X, e.Y, 0.6 * q, 1);
        p.disc(towerEffectsWhite, e.X, e.Y, 6 + 3 * std::sin(20 * t));
    }
    if (p.tw.UltActive && pin == nullptr) ultimatePins(p);
    if (p.tw.SentinelOvercharge) {
        // The sine keeps the sweep inside the cone, at most half the arc's width to either side of
        // the facing.
        const double psi = p.tw.SentinelFacing + p.tw.SentinelArcWidth / 2 * std::sin(p.tw.SentinelBeamSweep);
        p.charge(towerEffectsWhite, 0.7);
        p.energy(sweepStyle(p.def), p.tw.Pos, {x + R * std::cos(psi), y + R * std::sin(psi)},
                 {{towerEffectsWhite, 3}, {withAlpha(p.def, 60), 7}});
    }
    const double m = p.d.Size + 8;
    shapes::DrawCircleFilled(p.f.dst, p.def, x + m * std::cos(p.tw.SentinelFacing), y + m * std::sin(p.tw.SentinelFacing),
                             3);
    return true;
}

}  // namespace

// The order of calls is the order in which shapes enter each batch, so moving a section changes
// what overlaps what. A tower without a definition draws nothing.
void drawTowerEffects(frameCtx& f, const Tower& tw, const Tower* hovered) {
    const auto* d = towerDef(&tw);
    if (d == nullptr) return;
    pass p{f, tw, *d, fromData(d->Color), fromData(d->GlowColor)};
    drawTowerAuraLeadSections(f, tw, *d);
    // This hangs on the mode and not on the kind, so a beam tower in this mode draws the ray as
    // well as its own beam.
    if (tw.ActiveMode == modeFreezeRay)
        if (const Enemy* e = live(tw.Target)) freezeRay(p, *e);
    if (tw.Kind == towerKind::beam)
        if (const Enemy* e = live(tw.Target)) beamTower(p, *e);
    if (tw.Kind == towerKind::tesla && tw.TeslaChainCount > 0) teslaChain(p);
    if (tw.Kind == towerKind::disruptor) disruptor(p);
    drawTowerAuraFieldSections(f, tw, *d);
    drawRailCannonEffects(f, tw);
    drawTowerMarkSections(f, tw, *d);
    if (tw.Kind == towerKind::drone) drones(p);
    if (tw.Kind == towerKind::sentinel && !sentinel(p, hovered)) return;
    drawTowerTailSections(f, tw, *d);
}

// The values are positional and must follow the field order of towerEffectShaders.
towerEffectShaders processTowerEffectShaders() {
    return {shapes::PlasmaCharge(), shapes::EnergyBeam(), shapes::TeslaBolt(), shapes::PhaseDisrupt()};
}

void drawTowerEffectsPass(frameCtx& f, const Tower* hovered) {
    auto& beams = *f.r.res.beamBatch;
    auto& circles = *f.r.res.circleBatch;
    auto& outlines = *f.r.res.outlineBatch;
    f.r.res.resetTowerPassBatches();
    // Must be set before the towers are visited, because the helpers read towerFx to choose their
    // form. A source set on the renderer replaces the process-wide shaders.
    f.towerFx = f.r.towerShaderSource != nullptr ? f.r.towerShaderSource() : processTowerEffectShaders();
    auto* auras = shapes::TowerAura();
    if (auras != nullptr) auras->Reset();
    for (const Tower* tw : f.w.towers)
        if (tw != nullptr) drawTowerEffects(f, *tw, hovered);
    // Later draws cover earlier ones: rings lowest, then auras, beams, and discs on top, so that a
    // disc hides the beam's end.
    outlines.Draw(f.dst);
    if (auras != nullptr) auras->Draw(f.dst, f.t);
    beams.Draw(f.dst);
    circles.Draw(f.dst);
    // Leaves the shared batches empty for their next user.
    f.r.res.resetTowerPassBatches();
}

}  // namespace hw::gameplay::render
