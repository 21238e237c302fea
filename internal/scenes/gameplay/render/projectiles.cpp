/*
 * Queues the glow sprites for the projectiles in flight into the frame's shared sprite batch. The
 * main loop takes them in the world's order, drops those without a definition or out of view,
 * settles a position and colour, then lets one else-if chain choose the look, so the order of its
 * branches is their priority. Missiles and sniper shots go to helpers that receive the settled
 * colour and position. The pulses are functions of the frame time alone, so no animation state is
 * kept here.
 */
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/draw/trig.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/render/prefetch.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

namespace {

constexpr shapes::ShapeType triangle = shapetype::Triangle, pentagon = shapetype::Pentagon,
                            circle = shapetype::Circle, rectangle = 8;
// The turn by +0, exact: the circles are not turned, and need not look their turn up.
constexpr shapes::SpriteBatch::Turn unturned{};

// The scale can only enlarge: with a ProjectileSize of 10, a singularity at GravityScale 2 gives
// 20, while one at 0.5 stays at 10.
double projectilesCollisionSize(const Projectile& p) {
    const double s = p.TowerDef->ProjectileSize;
    return p.IsGravitySingularity && p.GravityScale > 1 ? s * p.GravityScale : s;
}

// flicker: the exhaust's pulse, the same for every missile of a frame.
void drawMissile(frameCtx& f, shapes::SpriteBatch& b, const Projectile& p, double x, double y, double w, RGBA c,
                 double flicker) {
    // The body's turn serves its offsets too, and the fins turn as a pair.
    const shapes::SpriteBatch::Turn turn = shapes::SpriteBatch::FreshTurnOf(p.Angle);
    const double cx = turn.cs, sx = turn.sn;
    if (!f.critical) {
        // Reduced frames take every other trail sample, four instead of eight, but fr still
        // follows i, so the taper keeps its shape.
        const int step = f.reduced ? 2 : 1;
        const double k = p.FlightTime > 0.7 ? 0.7 : 0.5;
        for (int i = 0; i < 8; i += step) {
            // The trail is a ring of eight read from TrailIndex: at 6, i = 0, 1, 2 read slots 6,
            // 7, 0. Later samples are larger and more opaque, with radius growing from 2.5 to 6.
            const auto& q = p.Trail[size_t((i + p.TrailIndex) % 8)];
            // Only a sample with both coordinates exactly zero is skipped; one lying on a single
            // axis still draws.
            if (q.X == 0 && q.Y == 0) continue;
            const double fr = (i + 1) * 0.125;
            b.AddGlowSprite(circle, q.X, q.Y, 4 * fr + 2, 0, unturned,
                            rgba(byteOf(180 + 75 * fr), byteOf(80 + 80 * fr), byteOf(60 - 40 * fr), byteOf(k * fr * 255)));
        }
    }
    b.AddGlowSprite(triangle, x + 0.6 * w * cx, y + 0.6 * w * sx, 0.9 * w, p.Angle, turn, c);
    b.AddGlowSprite(rectangle, x - 0.1 * w * cx, y - 0.1 * w * sx, 0.55 * w, p.Angle, turn, c);
    const RGBA fin = dimColor(c, 2);
    const double bx = x - 0.7 * w * cx, by = y - 0.7 * w * sx;
    // The fins point backwards, half a turn from the heading, each splayed 0.3 radians to its
    // side.
    const double left = p.Angle + pi + 0.3, right = p.Angle + pi - 0.3;
    const auto [leftTurn, rightTurn] = shapes::SpriteBatch::TurnsOf(left, right);
    // (-sx, cx) is the heading's unit normal, so the two fins sit 0.4 w either side of the tail
    // point.
    b.AddGlowSprite(triangle, bx - 0.4 * w * sx, by + 0.4 * w * cx, 0.35 * w, left, leftTurn, fin);
    b.AddGlowSprite(triangle, bx + 0.4 * w * sx, by - 0.4 * w * cx, 0.35 * w, right, rightTurn, fin);
    // With flicker between 0.4 and 1, the flame's radius runs from 0.16 w to 0.4 w, and is half as
    // large again once FlightTime passes 0.7.
    double r = 0.4 * w * flicker;
    if (p.FlightTime > 0.7) r *= 1.5;
    b.AddGlowSprite(circle, x - w * cx, y - w * sx, r, 0, unturned, rgba(255, 200, 50, 200));
    b.AddGlowSprite(circle, x - w * cx, y - w * sx, 1.8 * r, 0, unturned, rgba(255, 100, 30, 100));
}

}  // namespace

// Pulse, splash and singularity projectiles that their orb shader draws
// (drawProjectileOrbs) queue no sprites: shader and fallback never both draw.
void drawProjectileSprites(frameCtx& f) {
    auto& b = *f.r.res.spriteBatch;
    const double splashPulse = 0.8 + 0.2 * std::sin(25 * f.t);  // the same for every splash shot
    const auto orbs = currentProjectileOrbShaders();
    const double missileFlicker = 0.7 + 0.3 * std::sin(30 * f.t);
    // The lambda only asks for fields ahead of their use. Empty slots still come through the loop,
    // hence the null test first.
    for (const Projectile* p : prefetched(f.w.projectiles, [](const Projectile& p) {
             prefetchFields(&p.TowerDef, &p.TowerKind, &p.Pos, &p.PrevPos, &p.HasPrevPos, &p.IsMissile, &p.IsSpray, &p.Angle);
             prefetchFields(&p.IsGhostProjectile, &p.IsGravitySingularity, &p.StasisFrozen, &p.PrismModified);
         })) {
        if (p == nullptr || p->TowerDef == nullptr) continue;
        const auto pos = interpPos(p->Pos, p->PrevPos, p->HasPrevPos, f.alpha);  // interpProjectilePos, inline
        // Visibility is judged at the interpolated position, the one drawn, not at the last
        // simulated one.
        if (!gameplayCircleVisible(f.area, pos.X, pos.Y, projectileVisualRadius(p))) continue;
        const double x = pos.X, y = pos.Y, w = p->TowerDef->ProjectileSize;
        // Later assignments win: a shot both prism-modified and frozen takes the stasis colour.
        RGBA c = fromData(p->TowerDef->Color);
        if (p->PrismModified) c = fromData(p->PrismColor);
        if (p->StasisFrozen) c = rgba(255, 215, 50, 220);
        // A ghost is one faint disc; the continue also skips the prism halo below.
        if (p->IsGhostProjectile) {
            b.AddGlowSprite(circle, x, y, 0.8 * w, 0, unturned, withAlpha(c, 60));
            continue;
        }
        // A hero shot whose own drawing returns false falls through to the later branches, so it
        // still gets a look.
        if (p->IsMissile) {
            drawMissile(f, b, *p, x, y, w, c, missileFlicker);
        } else if (heroProjectileHasOwnSprites(p->TowerKind) && drawUniqueHeroProjectileSprite(&b, p, c, x, y, f.t)) {
            // the hero's own sprites
        } else if (p->TowerKind == towerKind::sniper) {
            drawRailCannonProjectile(f, &b, p, c, x, y);
        } else if (projectileOrbOf(*p, f.reduced, orbs) != projectileOrb::none) {
            // its orb shader draws it after the particles
        } else if (p->TowerKind == towerKind::splash) {
            b.AddGlowSprite(circle, x, y, splashPulse * 1.6 * w, 0, unturned, withAlpha(c, 80));
            b.AddGlowSprite(pentagon, x, y, 0.8 * w, 5 * f.t, c);
            b.AddGlowSprite(circle, x, y, 0.4 * w, 0, unturned, rgba(255, 255, 200, 220));
        } else if (p->IsSpray) {
            // Four discs make the blob: one ahead, two behind on either side, and a larger faint
            // one trailing.
            const auto [cx, sx] = shapes::DrawingCosSin(p->Angle);
            b.AddGlowSprite(circle, x + 0.3 * w * cx, y + 0.3 * w * sx, 0.6 * w, 0, unturned, c);
            const double bx = x - 0.3 * w * cx, by = y - 0.3 * w * sx;
            b.AddGlowSprite(circle, bx - 0.5 * w * sx, by + 0.5 * w * cx, 0.5 * w, 0, unturned, c);
            b.AddGlowSprite(circle, bx + 0.5 * w * sx, by - 0.5 * w * cx, 0.5 * w, 0, unturned, c);
            b.AddGlowSprite(circle, x - 0.6 * w * cx, y - 0.6 * w * sx, 0.9 * w, 0, unturned, withAlpha(c, 60));
        } else if (p->IsGravitySingularity) {
            // Queued from the largest to the smallest, so the near-black core comes after the pale
            // halos around it.
            const double r = projectilesCollisionSize(*p);
            b.AddGlowSprite(circle, x, y, 1.3 * r, 0, unturned, rgba(220, 215, 230, 60));
            b.AddGlowSprite(circle, x, y, 1.05 * r, 0, unturned, rgba(255, 250, 245, 120));
            b.AddGlowSprite(circle, x, y, 0.7 * r, 0, unturned, rgba(3, 2, 5, 245));
        } else {
            b.AddGlowSprite(circle, x, y, w, 0, unturned, c);
        }
        // Reached after whichever branch ran, the orb one included. The 0.1 * x term puts
        // neighbouring shots out of step.
        if (p->PrismModified && !f.critical)
            b.AddGlowSprite(circle, x, y, 1.6 * w, 0, unturned, rgba(220, 240, 255, byteOf(40 + 25 * std::sin(12 * f.t + 0.1 * x))));
    }
}

}  // namespace hw::gameplay::render
