/*
 * Paints hero and run marks straight onto f.dst, reading the world and the frame's inputs without
 * changing them. drawOvertureOrbitals takes the world's hero, stops unless it is of the overture
 * kind, passes launched, living orbitals to drawOrbital and then lays the momentum bar under the
 * hero. drawRogueSellAuras works from the frame's inputs and clock alone.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// What heroes and runs leave on the field beside the towers: the overture
// hero's launched orbitals with its momentum bar, and the roguelike's auras
// where towers were sold.

namespace hw::gameplay::render {

namespace {

// The margin lets a mark centred just outside still show its near edge: with a.x = 0 and grow =
// 48, x = -48 passes and -49 does not.
bool withinArea(const gameArea& a, double x, double y, double grow) {
    return x >= a.x - grow && x <= a.x + a.w + grow && y >= a.y - grow && y <= a.y + a.h + grow;
}

void drawOrbital(frameCtx& f, const OrbitalProjectile& o, RGBA hero, double m) {
    // Blends the last two positions by f.alpha, so 100 to 110 at alpha 0.25 gives 102.5.
    const geom::Vec2 P = o.HasPrevPos ? geom::Vec2{o.PrevPos.X + (o.Pos.X - o.PrevPos.X) * f.alpha,
                                                   o.PrevPos.Y + (o.Pos.Y - o.PrevPos.Y) * f.alpha}
                                      : o.Pos;
    if (!withinArea(f.area, P.X, P.Y, 48)) return;
    // The floor of 1 keeps a resting orbital from dividing by zero; its direction is then (0, 0)
    // and the trail collapses onto P.
    const double speed = std::max(1.0, std::hypot(o.Vel.X, o.Vel.Y)), dx = o.Vel.X / speed, dy = o.Vel.Y / speed;
    const RGBA bright = addCapped(hero, 40), whiteGlow = rgba(255, 255, 255, 255);
    const int A = 180 + int(75 * m);
    const double F = 5.5 + 1.2 * m, ang = o.Angle;
    auto at = [&](double k) { return geom::Vec2{P.X + k * dx, P.Y + k * dy}; };
    auto glow = [&](int type, RGBA c, bool filled, geom::Vec2 q, double size, double rot, RGBA g) {
        shapes::DrawGlowShape(f.dst, shapes::ShapeType(type), c, filled, q.X, q.Y, size, rot, g);
    };
    glow(23, withAlpha(bright, byteOf(A)), true, at(-0.1 * F), 0.72 * F, ang, hero);
    glow(7, withAlpha(whiteGlow, byteOf(A)), true, at(0.48 * F), 0.38 * F, ang, whiteGlow);
    glow(21, withAlpha(bright, byteOf(2 * A / 3)), false, at(0.12 * F), 0.48 * F, ang, hero);
    glow(7, withAlpha(whiteGlow, byteOf(4 * A / 5)), true, P, 0.28 * F, -0.6 * (7 * o.Age + ang), whiteGlow);
    // Trail marks sit 7, 14 and 21 behind, at 0.7, 0.4 and 0.1 of the body's opacity.
    for (int k = 1; k <= 3; ++k)
        glow(7, withAlpha(hero, byteOf(A * (1 - 0.3 * k))), true, at(-7.0 * k), (1 - 0.18 * k) * F * 0.42, ang, hero);
    // The tick lies across the path, along (-dy, dx); h swings between 1 and 5, so it never
    // vanishes.
    const double h = 2 * std::sin(15 * o.Age) + 3;
    shapes::DrawLine(f.dst, withAlpha(hero, byteOf(A / 2.0)), P.X - h * dy, P.Y + h * dx, P.X + h * dy, P.Y - h * dx,
                     1);
}

}  // namespace

void drawOvertureOrbitals(frameCtx& f) {
    const Tower* hero = f.w.heroTower;
    const auto* d = towerDef(hero);
    if (d == nullptr || hero->Kind != towerKind::heroOverture) return;
    const RGBA c = fromData(d->Color);
    const double m = hero->HeroMomentum / 100;
    if (hero->HeroOrbitProjectiles != nullptr)
        for (const OrbitalProjectile* o : *hero->HeroOrbitProjectiles)
            if (o != nullptr && o->Launched && !o->Dead) drawOrbital(f, *o, c, m);
    // Tested after the orbitals, which may be in view while the hero is not.
    if (hero->HeroMomentum <= 0 || !withinArea(f.area, hero->Pos.X, hero->Pos.Y, 40 + d->Size)) return;
    const double x = hero->Pos.X - 15, y = hero->Pos.Y + d->Size + 6;
    shapes::DrawRect(f.dst, rgba(10, 15, 25, 150), x, y, 30, 4);
    // Momentum 60 fills 18 of the 30 units; from 80 the bar turns yellow.
    shapes::DrawRect(f.dst, hero->HeroMomentum >= 80 ? rgba(255, 255, 0, 220) : withAlpha(c, 200), x, y, 30 * m, 4);
}

void drawRogueSellAuras(frameCtx& f) {
    const double pulse = 0.5 + 0.5 * std::sin(3 * f.t);
    const RGBA orange = rgba(255, 150, 0, 255);
    for (const sellAura& a : f.in.sellAuras) {
        if (!(a.timer > 0) || !(a.radius > 0)) continue;
        // Full strength until the timer drops below 1, then a linear fade: 0.5 left halves both
        // alphas.
        const double fade = std::min(a.timer, 1.0);
        shapes::DrawFilledPolygon(f.dst, withAlpha(orange, byteOf((18 + 14 * pulse) * fade)), a.x, a.y, a.radius, 64,
                                  0);
        shapes::DrawPolygonOutline(f.dst, withAlpha(orange, byteOf((110 + 60 * pulse) * fade)), a.x, a.y, a.radius, 64,
                                   0, 2);
    }
}

}  // namespace hw::gameplay::render
