/*
 * Paints one frame of the preview world from back to front: route, range rings, tower effects,
 * towers, enemies, projectiles. Some shapes go straight to the image, others wait in the drawer's
 * batches, so a queued shape lies over whatever was drawn at once before its batch is flushed.
 * Each stage flushes and resets the batches it filled before the next stage begins, and they are
 * empty again when the frame ends. The helpers only read the world; pulses and flicker are
 * computed from its clock and from timers kept in towers and projectiles.
 */
#include "internal/scenes/gameplay/aria/draw/tower_preview_draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/render/shapes/catalogue.hpp"
#include "internal/scenes/gameplay/aria/tower_preview.hpp"

namespace hw::gameplay::ariadraw {

namespace {

using shapes::RGBA;
constexpr double pi = std::numbers::pi;
constexpr data::Color routeBase{0, 200, 255, 255};
constexpr RGBA white{255, 255, 255, 255};
constexpr RGBA teslaColour{80, 160, 255, 220};
constexpr RGBA poisoned{50, 255, 50, 255};
constexpr RGBA slowed{100, 200, 255, 255};
constexpr RGBA exhaustInner{255, 200, 50, 200};
constexpr RGBA exhaustOuter{255, 100, 30, 100};

// Alpha is clamped before it is narrowed to a byte, because a value outside 0 to 255 would wrap:
// 260 would turn into 4.
RGBA rgba(data::Color c, int a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0, 255))}; }
RGBA rgba(data::Color c) { return {c.R, c.G, c.B, c.A}; }
RGBA alpha(RGBA c, int a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0, 255))}; }
// Channels are divided as integers and alpha is narrowed without a clamp, so callers keep it
// within 0 to 255. The route colour 0, 200, 255 divided by 3 gives 0, 66, 85.
RGBA divided(data::Color c, int by, int a) { return {uint8_t(c.R / by), uint8_t(c.G / by), uint8_t(c.B / by), uint8_t(a)}; }
// Converts by number, so both enumerations must give a shape the same value; reordering only one
// of them would draw the wrong shapes.
shapes::ShapeType shapeOf(data::ShapeType s) { return shapes::ShapeType(s); }

// The tower effects' drawing: lines and circles are queued, outlines drawn at once.
void towerEffects(drovik::Image* dst, const Tower* t, double time, shapes::LineBatch& lines,
                  shapes::CircleBatch& circles) {
    const data::TowerDef* d = t->Def;
    const RGBA col = rgba(d->Color), glow = rgba(d->GlowColor);
    const bool liveTarget = t->Target.E != nullptr && !t->Target.E->Dead;
    // The fill is queued and the outline drawn at once, so the outline ends up beneath the
    // translucent fill when the circles are flushed.
    auto aura = [&](RGBA fill, RGBA outline, int a, int outlineA) {
        circles.Add(alpha(fill, a), t->Pos.X, t->Pos.Y, t->Range);
        shapes::DrawPolygonOutline(dst, alpha(outline, outlineA), t->Pos.X, t->Pos.Y, t->Range, 64, 0, 1);
    };
    switch (t->Kind) {
        case towerKind::beam: {
            if (!liveTarget) return;
            const geom::Vec2 to = t->Target.E->Pos;
            lines.Add(col, t->Pos.X, t->Pos.Y, to.X, to.Y, 4);
            lines.Add(alpha(glow, 120), t->Pos.X, t->Pos.Y, to.X, to.Y, 8);
            lines.Add(alpha(glow, 60), t->Pos.X, t->Pos.Y, to.X, to.Y, 16);
            // The thin white core is queued last of the four lines; its alpha swings between 105
            // and 255, within a byte even before the clamp.
            lines.Add(alpha(white, int(180 + 75 * std::sin(25 * time))), t->Pos.X, t->Pos.Y, to.X, to.Y, 2);
            circles.Add(white, to.X, to.Y, 6 + 3 * std::sin(20 * time));
            return;
        }
        case towerKind::disruptor: {
            if (!liveTarget) return;
            const geom::Vec2 to = t->Target.E->Pos;
            lines.Add(col, t->Pos.X, t->Pos.Y, to.X, to.Y, 2);
            lines.Add(alpha(glow, 120), t->Pos.X, t->Pos.Y, to.X, to.Y, 5);
            circles.Add(col, to.X, to.Y, 5 + 2 * std::sin(20 * time));
            return;
        }
        case towerKind::tesla: {
            // A count of at least one is needed before the first chain position is read below.
            if (t->TeslaChainCount <= 0) return;
            // The arc starts 0.85 of the tower's size from its centre, along its rotation. At
            // rotation 0 and size 20 that is 17 units towards smaller Y.
            const geom::Vec2 o{t->Pos.X - std::sin(t->Rotation) * 0.85 * d->Size,
                               t->Pos.Y - std::cos(t->Rotation) * 0.85 * d->Size};
            const int a = int(150 + 80 * std::sin(35 * time));
            const geom::Vec2 first = t->TeslaChainPositions[0];
            lines.Add(alpha(teslaColour, a), o.X, o.Y, first.X, first.Y, 2.5);
            lines.Add(alpha(glow, a / 2), o.X, o.Y, first.X, first.Y, 6);
            // Joins neighbouring points, so three points give two links and a single point gives
            // none beyond the arc from the tower.
            for (int64_t j = 0; j + 1 < t->TeslaChainCount; ++j) {
                const geom::Vec2 a0 = t->TeslaChainPositions[size_t(j)], a1 = t->TeslaChainPositions[size_t(j) + 1];
                lines.Add(alpha(teslaColour, a), a0.X, a0.Y, a1.X, a1.Y, 2);
                lines.Add(alpha(glow, a / 3), a0.X, a0.Y, a1.X, a1.Y, 5);
            }
            for (int64_t j = 0; j < t->TeslaChainCount; ++j) {
                const geom::Vec2 p = t->TeslaChainPositions[size_t(j)];
                // Each node is 1.5 radians ahead of the one before, which keeps the dots from
                // swelling together.
                circles.Add(teslaColour, p.X, p.Y, 5 + 2 * std::sin(30 * time + 1.5 * double(j)));
            }
            return;
        }
        case towerKind::nexus: {
            const int a = int(15 + 10 * std::sin(2 * time));
            aura(col, glow, a, a + 20);
            const int b = int(40 + 20 * std::sin(3 * time));
            for (const Tower* o : t->NexusBuffedTowers) {
                lines.Add(alpha(col, b), t->Pos.X, t->Pos.Y, o->Pos.X, o->Pos.Y, 1);
                lines.Add(alpha(glow, b / 2), t->Pos.X, t->Pos.Y, o->Pos.X, o->Pos.Y, 3);
            }
            return;
        }
        case towerKind::tempo: {
            const int a = int(15 + 10 * std::sin(2 * time));
            aura(col, glow, a, a + 20);
            if (t->PulseVisualTimer <= 0) return;
            // p runs from 0 to 1 as the timer falls from 0.3 to 0. At 0.15 the ring has half the
            // tower's range and alpha 90, and the links to the pulsed towers have alpha 60.
            const double p = 1 - t->PulseVisualTimer / 0.3;
            shapes::DrawPolygonOutline(dst, alpha(col, int(180 * (1 - p))), t->Pos.X, t->Pos.Y, t->Range * p, 64, 0, 2);
            for (int i = 0; i < t->PulsedTowers.size(); ++i) {
                const Tower* o = t->PulsedTowers[i];
                shapes::DrawLine(dst, alpha(col, int(120 * (1 - p))), t->Pos.X, t->Pos.Y, o->Pos.X, o->Pos.Y, 1);
            }
            return;
        }
        case towerKind::prism: {
            // Only the fractional part of half the time is kept, so the hue makes one turn every
            // two seconds: time 3 gives 1.5, then 0.5, then an angle of pi. The channels lie a
            // third of a turn apart and stay between 145 and 255.
            const double phi = 2 * pi * (0.5 * time - std::floor(0.5 * time));
            const RGBA rainbow{uint8_t(int(200 + 55 * std::sin(phi))), uint8_t(int(200 + 55 * std::sin(phi + 2 * pi / 3))),
                               uint8_t(int(200 + 55 * std::sin(phi + 4 * pi / 3))), 255};
            const int o = int(20 + 10 * std::sin(3 * time));
            aura(rainbow, rainbow, o, o + 30);
            return;
        }
        default: return;
    }
}

RGBA enemyColour(const Enemy* e) {
    const data::Color dc = e->Def->Color;
    // The first match wins: poison hides any slow, and a gravity slow hides the ordinary one. The
    // gravity flag counts only while the slow timer still runs.
    RGBA c = e->PoisonTimer > 0                     ? poisoned
             : e->GravitySlowed && e->SlowTimer > 0 ? divided(dc, 2, 255)
             : e->SlowTimer > 0                      ? slowed
                                                     : rgba(dc, 255);
    // Vulnerability tints whichever colour was chosen above, with each channel held inside a byte:
    // poisoned 50, 255, 50 becomes 100, 255, 10.
    if (e->VulnerabilityTimer > 0) {
        c.R = uint8_t(std::min(255, c.R + 50));
        c.G = uint8_t(std::min(255, c.G + 30));
        c.B = uint8_t(std::max(0, c.B - 40));
    }
    c.A = dc.A;
    return c;
}

// The first matching kind decides the look, in the order missile, splash, spray, singularity,
// plain disc. A missile fired by a splash tower is therefore drawn as a missile.
void projectile(const Projectile* p, double time, shapes::CircleBatch& circles, drovik::Image* dst) {
    const data::TowerDef* d = p->TowerDef;
    if (d == nullptr) return;
    const RGBA T = rgba(d->Color);
    const double h = d->ProjectileSize;
    const geom::Vec2 u{std::cos(p->Angle), std::sin(p->Angle)};
    // Turns an offset in the projectile's own frame into world coordinates. At angle 0, ahead is
    // +X and side is +Y.
    auto at = [&](double ahead, double side) {
        return geom::Vec2{p->Pos.X + u.X * ahead - u.Y * side, p->Pos.Y + u.Y * ahead + u.X * side};
    };
    if (p->IsMissile) {
        const double k = p->FlightTime > 0.7 ? 0.7 : 0.5;
        for (int j = 0; j < 8; ++j) {
            // The trail is a ring of eight read from TrailIndex: index 3 gives slots 3 to 7, then
            // 0 to 2. Later slots are drawn larger and more opaque. A slot at exactly 0, 0 counts
            // as empty.
            const geom::Vec2 q = p->Trail[size_t((j + p->TrailIndex) % 8)];
            if (q.X == 0 && q.Y == 0) continue;
            const double m = (j + 1) / 8.0;
            shapes::DrawCircleFilled(dst, {uint8_t(int(180 + 75 * m)), uint8_t(int(80 + 80 * m)), uint8_t(int(60 - 40 * m)),
                                           uint8_t(int(k * m * 255))},
                                     q.X, q.Y, 2 + 4 * m);
        }
        const geom::Vec2 nose = at(0.6 * h, 0), bodyAt = at(-0.1 * h, 0);
        shapes::DrawFilledPolygon(dst, T, nose.X, nose.Y, 0.9 * h, 3, p->Angle);
        shapes::DrawRectangleCenteredFilled(dst, T, bodyAt.X, bodyAt.Y, 0.55 * h, 0.55 * h, p->Angle);
        const RGBA fin{uint8_t(T.R / 2), uint8_t(T.G / 2), uint8_t(T.B / 2), T.A};
        for (double s : {0.4, -0.4}) {
            const geom::Vec2 f = at(-0.7 * h, s * h);
            shapes::DrawFilledPolygon(dst, fin, f.X, f.Y, 0.35 * h, 3, p->Angle + pi + (s > 0 ? 0.3 : -0.3));
        }
        // The flame's radius swings between 0.16 and 0.4 of the size. It follows the missile's own
        // flight time, so missiles launched at different moments flicker out of step.
        double r = 0.4 * h * (0.7 + 0.3 * std::sin(30 * p->FlightTime));
        if (p->FlightTime > 0.7) r *= 1.5;
        const geom::Vec2 ex = at(-h, 0);
        circles.Add(exhaustOuter, ex.X, ex.Y, 1.8 * r);
        circles.Add(exhaustInner, ex.X, ex.Y, r);
        return;
    }
    if (p->TowerKind == towerKind::splash) {
        // The halo and the core are queued while the pentagon is drawn at once, so both circles
        // come to lie over it.
        circles.Add(alpha(T, 80), p->Pos.X, p->Pos.Y, 1.6 * h * (0.8 + 0.2 * std::sin(25 * time)));
        shapes::DrawFilledPolygon(dst, T, p->Pos.X, p->Pos.Y, 0.8 * h, 5, 5 * time);
        circles.Add({255, 255, 200, 220}, p->Pos.X, p->Pos.Y, 0.4 * h);
        return;
    }
    if (p->IsSpray) {
        const geom::Vec2 a = at(0.3 * h, 0), b = at(-0.3 * h, 0.5 * h), c = at(-0.3 * h, -0.5 * h), e = at(-0.6 * h, 0);
        circles.Add(T, a.X, a.Y, 0.6 * h);
        circles.Add(T, b.X, b.Y, 0.5 * h);
        circles.Add(T, c.X, c.Y, 0.5 * h);
        circles.Add(alpha(T, 60), e.X, e.Y, 0.9 * h);
        return;
    }
    if (p->IsGravitySingularity) {
        // Queued from the largest disc to the smallest, leaving the nearly opaque dark core for
        // last.
        circles.Add({220, 215, 230, 60}, p->Pos.X, p->Pos.Y, 1.3 * h);
        circles.Add({255, 250, 245, 120}, p->Pos.X, p->Pos.Y, 1.05 * h);
        circles.Add({3, 2, 5, 245}, p->Pos.X, p->Pos.Y, 0.7 * h);
        return;
    }
    circles.Add(T, p->Pos.X, p->Pos.Y, h);
}

}  // namespace

towerPreviewDrawer::towerPreviewDrawer()
    : lines(shapes::NewLineBatch(100)), circles(shapes::NewCircleBatch(100)), sprites(shapes::NewSpriteBatch(100)) {}

void towerPreviewDrawer::DrawDemo(drovik::Image* dst, const TowerPreview& p) {
    if (dst == nullptr || !p.demo().initialized) return;
    const World& w = p.world();
    const double t = w.time;

    // 1. The route, five passes over all segments.
    struct pass {
        int div, a;
        double width;
    };
    // Each entry is divisor, alpha and width. A whole pass covers every route before the next
    // starts; otherwise the wide layers of one segment would cover the narrow centre line of its
    // neighbour.
    constexpr pass passes[5] = {{3, 40, 36}, {2, 60, 30}, {1, 80, 26}, {8, 220, 22}, {4, 150, 3}};
    for (const pass& ps : passes)
        for (const auto& route : w.paths)
            for (size_t i = 0; i + 1 < route.size(); ++i)
                shapes::DrawLine(dst, divided(routeBase, ps.div, ps.a), route[i].X, route[i].Y, route[i + 1].X,
                                 route[i + 1].Y, ps.width);

    // 2. Range rings.
    for (const Tower* tw : w.towers)
        shapes::DrawPolygonOutline(dst, divided(tw->Def->Color, 2, 40), tw->Pos.X, tw->Pos.Y, tw->Range, 64, 0, 1);

    // 3 and 4. Tower effects, then the queued lines and circles.
    for (const Tower* tw : w.towers) towerEffects(dst, tw, t, lines, circles);
    // Lines are flushed before circles so that impact dots cover the ends of the beams. Without
    // the resets this frame's shapes would be drawn again with later ones.
    lines.Draw(dst);
    lines.Reset();
    circles.Draw(dst);
    circles.Reset();

    // 5. Towers.
    sprites->SetTarget(dst);
    sprites->Reset();
    for (const Tower* tw : w.towers)
        sprites->AddTowerSprite(shapeOf(tw->Def->Shape), tw->Pos.X, tw->Pos.Y, tw->Def->Size, tw->Rotation,
                                rgba(tw->Def->Color));
    sprites->DrawTowerSprites(dst);
    sprites->Reset();

    // 6. Enemies: bodies as filled glow sprites, outlines as glow sprites.
    for (const Enemy* e : w.enemies) {
        // Dead enemies can still be in the list, so they are passed over here.
        if (e->Dead || e->Def == nullptr) continue;
        const RGBA c = enemyColour(e);
        const double rot = e->HasMotionFacing ? e->MotionFacingAngle : 0;
        const auto shape = shapeOf(e->Def->Shape);
        // A dark body inside the bright outline. The largest channels still fit a byte: 255 gives
        // 55, 58 and 75.
        const RGBA body{uint8_t(c.R / 5 + 4), uint8_t(c.G / 5 + 7), uint8_t(c.B / 4 + 12), c.A};
        sprites->AddFilledGlowSprite(shape, e->Pos.X, e->Pos.Y, 0.94 * e->Def->Size, rot, body);
        sprites->AddGlowSprite(shape, e->Pos.X, e->Pos.Y, e->Def->Size, rot, c);
    }
    sprites->Draw(dst);
    sprites->Reset();

    // 7. Projectiles.
    for (const Projectile* pr : w.projectiles) projectile(pr, t, circles, dst);
    // Flushed after the loop, so the queued halos and exhausts of all projectiles lie over the
    // bodies drawn at once.
    circles.Draw(dst);
    circles.Reset();
}

}  // namespace hw::gameplay::ariadraw
