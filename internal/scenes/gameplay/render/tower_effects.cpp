#include <algorithm>
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/shapes/tower_aura.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"

// Beams, chains, drones and the sentinel's guide in their batched-line form.
// Particle bursts belong to the update, so the pass spawns none: effect
// density never follows the display rate.

namespace hw::gameplay::render {

namespace {

constexpr RGBA white{255, 255, 255, 255}, ice{100, 200, 255, 255}, iceLight{150, 220, 255, 255},
    teslaArc{80, 160, 255, 220}, droneBolt{80, 255, 160, 220}, droneLatched{255, 120, 60, 255},
    chainLink{180, 220, 255, 200};

constexpr int64_t modeFreezeRay = 4, modeResonance = 5;

struct pass {
    frameCtx& f;
    const Tower& tw;
    const data::TowerDef& d;
    RGBA def, glow;

    void beam(RGBA c, double x1, double y1, double x2, double y2, double width) {
        addLine(f, *f.r.res.beamBatch, c, x1, y1, x2, y2, width);
    }
    void disc(RGBA c, double x, double y, double r) { addDisc(f, c, x, y, r); }
    void ring(RGBA c, double x, double y, double r, double width) {
        addRing(f, *f.r.res.outlineBatch, c, x, y, r, width);
    }
};

// A target counts only while it is there, alive and the same generation.
const Enemy* live(const EnemyRef& r) { return r.Live() ? r.E : nullptr; }

void freezeRay(pass& p, const Enemy& target) {
    const auto e = interpEnemyPos(target, p.f.alpha);
    const double x = p.tw.Pos.X, y = p.tw.Pos.Y;
    p.beam(ice, x, y, e.X, e.Y, 3);
    p.beam(withAlpha(iceLight, 100), x, y, e.X, e.Y, 6);
    p.beam(withAlpha(iceLight, 50), x, y, e.X, e.Y, 12);
    p.disc(ice, e.X, e.Y, 5 + 2 * std::sin(15 * p.f.t));
}

void beamTower(pass& p, const Enemy& target) {
    const double t = p.f.t, x = p.tw.Pos.X, y = p.tw.Pos.Y;
    RGBA c = p.def, g = p.glow;
    if (p.tw.ActiveMode == modeResonance) {
        const double D = double(target.ResonanceStacks) / 5;
        c = rgba(byteOf(200 + 55 * D), byteOf(100 * (1 - 0.7 * D)), 255, 255);
        g = rgba(c.R / 2, c.G / 2, 255, 180);
    }
    const double r = std::min(p.tw.BeamRampTime / 3, 1.0);
    const auto e = interpEnemyPos(target, p.f.alpha);
    p.beam(c, x, y, e.X, e.Y, std::max(1.0, 4 * r));
    p.beam(withAlpha(g, 120), x, y, e.X, e.Y, std::max(2.0, 8 * r));
    p.beam(withAlpha(g, 60), x, y, e.X, e.Y, std::max(4.0, 16 * r));
    p.beam(withAlpha(white, byteOf(180 + 75 * std::sin(25 * t))), x, y, e.X, e.Y, 2);
    p.disc(white, e.X, e.Y, 6 + 3 * std::sin(20 * t));
    const int64_t n = std::min<int64_t>(p.tw.ChainTargetCount, int64_t(p.tw.ChainTargets.size()));
    if (n <= 1) return;
    auto alive = [&](int64_t j) -> const Enemy* {
        const Enemy* en = p.tw.ChainTargets[size_t(j)].E;
        return en != nullptr && !en->Dead ? en : nullptr;
    };
    const std::uint8_t a = byteOf(120 + 80 * std::sin(30 * t));
    for (int64_t j = 0; j + 1 < n; ++j) {
        const Enemy *from = alive(j), *to = alive(j + 1);
        if (from == nullptr || to == nullptr) continue;
        const auto u = interpEnemyPos(*from, p.f.alpha), v = interpEnemyPos(*to, p.f.alpha);
        p.beam(withAlpha(chainLink, a), u.X, u.Y, v.X, v.Y, 2);
        p.beam(withAlpha(p.glow, std::uint8_t(a / 2)), u.X, u.Y, v.X, v.Y, 5);
    }
    for (int64_t j = 1; j < n; ++j)
        if (const Enemy* en = alive(j)) {
            const auto u = interpEnemyPos(*en, p.f.alpha);
            p.disc(chainLink, u.X, u.Y, 4 + 2 * std::sin(25 * t + double(j)));
        }
}

void teslaChain(pass& p) {
    const double t = p.f.t, rho = p.tw.Rotation;
    const int64_t n = std::min<int64_t>(p.tw.TeslaChainCount, int64_t(p.tw.TeslaChainPositions.size()));
    const auto& P = p.tw.TeslaChainPositions;
    const double sx = p.tw.Pos.X - 0.85 * p.d.Size * std::sin(rho), sy = p.tw.Pos.Y - 0.85 * p.d.Size * std::cos(rho);
    const std::uint8_t a = byteOf(150 + 80 * std::sin(35 * t));
    p.beam(withAlpha(teslaArc, a), sx, sy, P[0].X, P[0].Y, 2.5);
    p.beam(withAlpha(p.glow, std::uint8_t(a / 2)), sx, sy, P[0].X, P[0].Y, 6);
    for (int64_t j = 0; j + 1 < n; ++j) {
        const auto &u = P[size_t(j)], &v = P[size_t(j + 1)];
        p.beam(withAlpha(teslaArc, a), u.X, u.Y, v.X, v.Y, 2);
        p.beam(withAlpha(p.glow, std::uint8_t(a / 3)), u.X, u.Y, v.X, v.Y, 5);
    }
    for (int64_t j = 0; j < n; ++j)
        p.disc(teslaArc, P[size_t(j)].X, P[size_t(j)].Y, 5 + 2 * std::sin(30 * t + 1.5 * double(j)));
}

void disruptor(pass& p) {
    const double x = p.tw.Pos.X, y = p.tw.Pos.Y;
    if (const Enemy* target = live(p.tw.Target)) {
        const auto e = interpEnemyPos(*target, p.f.alpha);
        p.beam(p.def, x, y, e.X, e.Y, 2);
        p.beam(withAlpha(p.glow, 120), x, y, e.X, e.Y, 5);
        p.disc(p.def, e.X, e.Y, 5 + 2 * std::sin(20 * p.f.t));
    }
    if (p.tw.SynergyDisruptChain && p.tw.DisruptChainVizTimer > 0) {
        const std::uint8_t a = byteOf(180 * p.tw.DisruptChainVizTimer / 0.35);
        const auto &u = p.tw.DisruptChainFrom, &v = p.tw.DisruptChainTo;
        p.beam(withAlpha(p.def, a), u.X, u.Y, v.X, v.Y, 2);
        p.beam(withAlpha(p.glow, std::uint8_t(a / 2)), u.X, u.Y, v.X, v.Y, 4);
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
        double h = double(dr->SlotIndex) * 2 * pi / n + p.tw.DroneOrbitPhase + pi / 2;
        if (dr->State == 1 || dr->State == 3)
            h = target != nullptr ? std::atan2(target->Pos.Y - D.Y, target->Pos.X - D.X) : 0;
        else if (dr->State == 2)
            h = std::atan2(p.tw.Pos.Y - D.Y, p.tw.Pos.X - D.X);
        const RGBA body = dr->State == 3 ? droneLatched : p.def;
        for (int k = 0; k < 4; ++k) {
            const auto& q = dr->Trail[size_t((k + dr->TrailIndex) % 4)];
            if (q.X == 0 && q.Y == 0) continue;
            p.disc(withAlpha(body, std::uint8_t(20 + 15 * k)), q.X, q.Y, 2);
        }
        sprites.AddFilledGlowSprite(shapetype::Triangle, D.X, D.Y, 6, h, body);
        if (dr->Engaged && dr->Target.Live()) {
            const double nx = D.X + 6 * std::cos(h), ny = D.Y + 6 * std::sin(h);
            const auto& T = dr->Target.E->Pos;
            const std::uint8_t a = byteOf(150 + 80 * std::sin(35 * t));
            p.beam(withAlpha(droneBolt, a), nx, ny, T.X, T.Y, 1.5);
            p.beam(withAlpha(p.def, std::uint8_t(a / 3)), nx, ny, T.X, T.Y, 4);
            p.disc(droneBolt, T.X, T.Y, 4 + 2 * std::sin(30 * t));
        }
    }
    if (p.f.in.placing != nullptr && p.f.in.placing->ID == p.d.ID)
        p.ring(withAlpha(p.def, 40), p.tw.Pos.X, p.tw.Pos.Y, p.tw.Range, 1);
}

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

// False while the sentinel is being aimed: nothing after it draws this frame.
bool sentinel(pass& p, const Tower* hovered) {
    const double t = p.f.t, x = p.tw.Pos.X, y = p.tw.Pos.Y, R = p.tw.Range;
    if (p.tw.SentinelAiming) {
        const double s = 0.5 + 0.5 * std::sin(4 * t);
        sentinelArc(p, withAlpha(p.def, byteOf(30 + 50 * s)), 1.5);
        p.ring(withAlpha(p.def, byteOf(15 + 20 * s)), x, y, R, 1);
        ui::DrawUITextCenteredSized(p.f.dst, "DRAG TO AIM", int(x), int(y - p.d.Size - 14),
                                    withAlpha(p.def, byteOf(120 + 80 * s)), 0.7);
        return false;
    }
    if (&p.tw == p.f.in.selectedTower || &p.tw == hovered) {
        const std::uint8_t a = p.tw.SentinelCooldownTimer > 0 ? 20 : p.tw.SentinelPinTarget != nullptr ? 80 : 40;
        sentinelArc(p, withAlpha(p.def, a), 1);
    }
    const Enemy* pin = p.tw.SentinelPinTarget;
    if (pin != nullptr && !pin->Dead && pin->Generation == p.tw.SentinelPinTargetGen && pin->Def != nullptr) {
        const auto e = interpEnemyPos(*pin, p.f.alpha);
        p.beam(white, x, y, e.X, e.Y, 4);
        p.beam(withAlpha(p.def, 100), x, y, e.X, e.Y, 10);
        const double q = pin->Def->Size * (1 + 0.3 * std::sin(8 * t));
        p.ring(withAlpha(p.def, 180), e.X, e.Y, q, 1.5);
        p.ring(withAlpha(p.def, 120), e.X, e.Y, 0.6 * q, 1);
        p.disc(white, e.X, e.Y, 6 + 3 * std::sin(20 * t));
    }
    if (p.tw.SentinelOvercharge) {
        const double psi = p.tw.SentinelFacing + p.tw.SentinelArcWidth / 2 * std::sin(p.tw.SentinelBeamSweep);
        const double ex = x + R * std::cos(psi), ey = y + R * std::sin(psi);
        p.beam(white, x, y, ex, ey, 3);
        p.beam(withAlpha(p.def, 60), x, y, ex, ey, 7);
    }
    const double m = p.d.Size + 8;
    shapes::DrawCircleFilled(p.f.dst, p.def, x + m * std::cos(p.tw.SentinelFacing), y + m * std::sin(p.tw.SentinelFacing),
                             3);
    return true;
}

}  // namespace

void drawTowerEffects(frameCtx& f, const Tower& tw, const Tower* hovered) {
    const auto* d = towerDef(&tw);
    if (d == nullptr) return;
    pass p{f, tw, *d, fromData(d->Color), fromData(d->GlowColor)};
    const std::string_view id = d->ID;
    drawTowerAuraLeadSections(f, tw, *d);
    if (tw.ActiveMode == modeFreezeRay)
        if (const Enemy* e = live(tw.Target)) freezeRay(p, *e);
    if (id == "beam")
        if (const Enemy* e = live(tw.Target)) beamTower(p, *e);
    if (id == "tesla" && tw.TeslaChainCount > 0) teslaChain(p);
    if (id == "disruptor") disruptor(p);
    drawTowerAuraFieldSections(f, tw, *d);
    drawRailCannonEffects(f, tw);
    drawTowerMarkSections(f, tw, *d);
    if (id == "drone") drones(p);
    if (id == "sentinel" && !sentinel(p, hovered)) return;
    drawTowerTailSections(f, tw, *d);
}

void drawTowerEffectsPass(frameCtx& f, const Tower* hovered) {
    auto& beams = *f.r.res.beamBatch;
    auto& circles = *f.r.res.circleBatch;
    auto& outlines = *f.r.res.outlineBatch;
    f.r.res.resetTowerPassBatches();
    auto* auras = shapes::TowerAura();
    if (auras != nullptr) auras->Reset();
    for (const Tower* tw : f.w.towers)
        if (tw != nullptr) drawTowerEffects(f, *tw, hovered);
    outlines.Draw(f.dst);
    if (auras != nullptr) auras->Draw(f.dst, f.t);
    beams.Draw(f.dst);
    circles.Draw(f.dst);
    f.r.res.resetTowerPassBatches();
}

}  // namespace hw::gameplay::render
