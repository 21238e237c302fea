/*
 * Shows one tower at work in a small simulated scene, painted back to front: route, range rings,
 * tower effects, tower bodies, enemies, projectiles, particles, shader orbs and damage numbers.
 * Some shapes go to the image at once, while others wait in line, circle and sprite batches that
 * the drawer owns. A pass flushes and resets the batches it filled, so that queued shapes stay in
 * their own layer. The host advances simulation and particles by a fixed step per tick, and
 * drawing then reads the result, so a tick must come before a draw shows anything.
 */
#include "internal/scenes/gameplay/ariadraw/tower_preview_draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/enemy_liquid.hpp"
#include "internal/render/shapes/projectile_effects.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/scenes/gameplay/aria/tower_preview.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay::ariadraw {

namespace {

using shapes::RGBA;
constexpr double pi = std::numbers::pi;
constexpr data::Color routeBase{0, 200, 255, 255};
constexpr RGBA towerPreviewDrawWhite{255, 255, 255, 255};
constexpr RGBA teslaColour{80, 160, 255, 220};
constexpr RGBA poisoned{50, 255, 50, 255};
constexpr RGBA slowed{100, 200, 255, 255};
constexpr RGBA exhaustInner{255, 200, 50, 200};
constexpr RGBA exhaustOuter{255, 100, 30, 100};

// Effect alphas are computed from sines and sums; the clamp keeps them from wrapping in uint8_t,
// so 300 gives 255 and -5 gives 0.
RGBA rgba(data::Color c, int a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0, 255))}; }
RGBA rgba(data::Color c) { return {c.R, c.G, c.B, c.A}; }
RGBA alpha(RGBA c, int a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0, 255))}; }
// Darkens by integer division, so routeBase divided by 3 is (0, 66, 85). Unlike the helpers above,
// the alpha is cast without a clamp: pass 0 to 255, and a nonzero divisor.
RGBA divided(data::Color c, int by, int a) { return {uint8_t(c.R / by), uint8_t(c.G / by), uint8_t(c.B / by), uint8_t(a)}; }
// The cast carries the number over unchanged, so both enums must give a shape the same value.
shapes::ShapeType shapeOf(data::ShapeType s) { return shapes::ShapeType(s); }

// The tower effects' drawing: lines and circles are queued, outlines drawn at once.
void towerEffects(drovik::Image* dst, const Tower* t, double time, const previewShaders& sh, shapes::LineBatch& lines,
                  shapes::CircleBatch& circles) {
    const data::TowerDef* d = t->Def;
    const RGBA col = rgba(d->Color), glow = rgba(d->GlowColor);
    // The target can be unset or already dead. Beam and disruptor then draw nothing, and the null
    // test must come first.
    const bool liveTarget = t->Target.E != nullptr && !t->Target.E->Dead;
    // The fill is queued but the outline is drawn at once, so the outline ends up beneath the
    // translucent disc when the circles are flushed.
    auto aura = [&](RGBA fill, RGBA outline, int a, int outlineA) {
        circles.Add(alpha(fill, a), t->Pos.X, t->Pos.Y, t->Range);
        shapes::DrawPolygonOutline(dst, alpha(outline, outlineA), t->Pos.X, t->Pos.Y, t->Range, 64, 0, 1);
    };
    switch (t->Kind) {
        case towerKind::beam: {
            if (!liveTarget) return;
            const geom::Vec2 to = t->Target.E->Pos;
            // The charge has no stand-in: without its shader it is not drawn.
            if (sh.plasma != nullptr)
                sh.plasma->DrawPlasmaCharge(dst, col, t->Pos.X, t->Pos.Y, d->Size, t->Rotation, 1, time);
            if (sh.beam != nullptr) {
                shapes::EnergyBeamStyle style;
                style.Beams = 2, style.Energy = 2.5, style.Roughness = 4, style.Frequency = 8, style.Speed = 1.5;
                style.Thickness = 0.12, style.OutlineThickness = 0.18, style.Progress = 1;
                style.Core = col, style.Outline = glow;
                sh.beam->DrawEnergyBeam(dst, t->Pos.X, t->Pos.Y, to.X, to.Y, time, style);
            } else {
                lines.Add(col, t->Pos.X, t->Pos.Y, to.X, to.Y, 4);
                lines.Add(alpha(glow, 120), t->Pos.X, t->Pos.Y, to.X, to.Y, 8);
                lines.Add(alpha(glow, 60), t->Pos.X, t->Pos.Y, to.X, to.Y, 16);
                lines.Add(alpha(towerPreviewDrawWhite, int(180 + 75 * std::sin(25 * time))), t->Pos.X, t->Pos.Y, to.X, to.Y, 2);
            }
            // Drawn with or without the beam shader. The spot on the target pulses between radius
            // 3 and 9.
            circles.Add(towerPreviewDrawWhite, to.X, to.Y, 6 + 3 * std::sin(20 * time));
            return;
        }
        case towerKind::disruptor: {
            if (!liveTarget) return;
            const geom::Vec2 to = t->Target.E->Pos;
            if (sh.disrupt != nullptr) {
                sh.disrupt->DrawPhaseDisrupt(dst, col, t->Pos.X, t->Pos.Y, to.X, to.Y, 1, time);
            } else {
                lines.Add(col, t->Pos.X, t->Pos.Y, to.X, to.Y, 2);
                lines.Add(alpha(glow, 120), t->Pos.X, t->Pos.Y, to.X, to.Y, 5);
            }
            circles.Add(col, to.X, to.Y, 5 + 2 * std::sin(20 * time));
            return;
        }
        case towerKind::tesla: {
            // With no chain there is no first position to read, so this test guards the array
            // access below.
            if (t->TeslaChainCount <= 0) return;
            // The bolt leaves from a point 0.85 of the tower's size off its centre. At rotation 0
            // that is straight towards smaller Y, and it turns with the tower.
            const geom::Vec2 o{t->Pos.X - std::sin(t->Rotation) * 0.85 * d->Size,
                               t->Pos.Y - std::cos(t->Rotation) * 0.85 * d->Size};
            // Flickers between 70 and 230, and is used by the plain lines only; the shader bolts
            // take the colour's own alpha.
            const int a = int(150 + 80 * std::sin(35 * time));
            const geom::Vec2 first = t->TeslaChainPositions[0];
            if (sh.tesla != nullptr) {
                sh.tesla->DrawTeslaBolt(dst, teslaColour, o.X, o.Y, first.X, first.Y, 1, time);
            } else {
                lines.Add(alpha(teslaColour, a), o.X, o.Y, first.X, first.Y, 2.5);
                lines.Add(alpha(glow, a / 2), o.X, o.Y, first.X, first.Y, 6);
            }
            // Links each hit to the next, so a count of 3 gives two bolts. The shader's strength
            // falls by 0.15 per link: 1 from the tower to the first hit, then 0.85, then 0.7.
            for (int64_t j = 0; j + 1 < t->TeslaChainCount; ++j) {
                const geom::Vec2 a0 = t->TeslaChainPositions[size_t(j)], a1 = t->TeslaChainPositions[size_t(j) + 1];
                if (sh.tesla != nullptr) {
                    sh.tesla->DrawTeslaBolt(dst, teslaColour, a0.X, a0.Y, a1.X, a1.Y, 1 - 0.15 * double(j + 1), time);
                    continue;
                }
                lines.Add(alpha(teslaColour, a), a0.X, a0.Y, a1.X, a1.Y, 2);
                lines.Add(alpha(glow, a / 3), a0.X, a0.Y, a1.X, a1.Y, 5);
            }
            for (int64_t j = 0; j < t->TeslaChainCount; ++j) {
                const geom::Vec2 p = t->TeslaChainPositions[size_t(j)];
                // The 1.5 radian offset per hit keeps the spots from swelling together; each
                // radius moves between 3 and 7.
                circles.Add(teslaColour, p.X, p.Y, 5 + 2 * std::sin(30 * time + 1.5 * double(j)));
            }
            return;
        }
        case towerKind::nexus: {
            // The disc breathes between alpha 5 and 25, with its outline 20 above that. The links
            // to the buffed towers run on their own faster sine, between 20 and 60.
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
            // The timer counts what is left of a 0.3 second pulse, so p runs from 0 to 1. With
            // 0.15 left, p is 0.5: the ring stands at half the range with alpha 90, and the links
            // to the pulsed towers have alpha 60.
            const double p = 1 - t->PulseVisualTimer / 0.3;
            shapes::DrawPolygonOutline(dst, alpha(col, int(180 * (1 - p))), t->Pos.X, t->Pos.Y, t->Range * p, 64, 0, 2);
            for (int i = 0; i < t->PulsedTowers.size(); ++i) {
                const Tower* o = t->PulsedTowers[i];
                shapes::DrawLine(dst, alpha(col, int(120 * (1 - p))), t->Pos.X, t->Pos.Y, o->Pos.X, o->Pos.Y, 1);
            }
            return;
        }
        case towerKind::prism: {
            // Keeps the fraction of half the time, so the colours go round once in 2 seconds. The
            // channels are a third of a turn apart and stay within 145 to 255. At time 0.5, phi is
            // a quarter turn and the colour is about (255, 172, 172).
            const double phi = 2 * pi * (0.5 * time - std::floor(0.5 * time));
            const RGBA rainbow{uint8_t(int(200 + 55 * std::sin(phi))), uint8_t(int(200 + 55 * std::sin(phi + 2 * pi / 3))),
                               uint8_t(int(200 + 55 * std::sin(phi + 4 * pi / 3))), 255};
            const int o = int(20 + 10 * std::sin(3 * time));
            aura(rainbow, rainbow, o, o + 30);
            return;
        }
        // Other kinds have no effect of their own here; their range ring and body are drawn by
        // DrawDemo.
        default: return;
    }
}

RGBA enemyColour(const Enemy* e) {
    const data::Color dc = e->Def->Color;
    // The first matching state wins: poison hides any slow, and a gravity slow halves the enemy's
    // own colour where an ordinary slow replaces it.
    RGBA c = e->PoisonTimer > 0                     ? poisoned
             : e->GravitySlowed && e->SlowTimer > 0 ? divided(dc, 2, 255)
             : e->SlowTimer > 0                      ? slowed
                                                     : rgba(dc, 255);
    // Vulnerability shifts whatever colour was chosen above, with limits so the bytes can't wrap.
    // A poisoned enemy goes from (50, 255, 50) to (100, 255, 10).
    if (e->VulnerabilityTimer > 0) {
        c.R = uint8_t(std::min(255, c.R + 50));
        c.G = uint8_t(std::min(255, c.G + 30));
        c.B = uint8_t(std::max(0, c.B - 40));
    }
    // The branches above set alpha to 255, so the definition's own alpha is put back last.
    c.A = dc.A;
    return c;
}

// Tries the special looks in order and returns at the first that applies; the plain circle is what
// remains. Splash, singularity and pulse shots draw nothing here when their shader exists, because
// projectileOrb paints them after the particles.
void projectile(const Projectile* p, double time, const previewShaders& sh, shapes::CircleBatch& circles,
                shapes::SpriteBatch& sprites, drovik::Image* dst) {
    const data::TowerDef* d = p->TowerDef;
    if (d == nullptr) return;
    const RGBA T = rgba(d->Color);
    const double h = d->ProjectileSize;
    const geom::Vec2 u{std::cos(p->Angle), std::sin(p->Angle)};
    // Turns an offset along the flight and across it into a position. At angle 0, at(10, 5) is Pos
    // plus (10, 5); at a quarter turn it is Pos plus (-5, 10).
    auto at = [&](double ahead, double side) {
        return geom::Vec2{p->Pos.X + u.X * ahead - u.Y * side, p->Pos.Y + u.Y * ahead + u.X * side};
    };
    if (p->IsMissile) {
        // After 0.7 of FlightTime the trail is more opaque, and the exhaust below grows by half.
        const double k = p->FlightTime > 0.7 ? 0.7 : 0.5;
        for (int j = 0; j < 8; ++j) {
            // Trail is a ring of 8 read from TrailIndex on: an index of 3 visits slots 3 to 7,
            // then 0 to 2. Later slots are larger and more opaque, from radius 2.5 to 6, so
            // TrailIndex must name the oldest one.
            const geom::Vec2 q = p->Trail[size_t((j + p->TrailIndex) % 8)];
            // A slot at exactly (0, 0) counts as not yet filled; drawing it would put a stray dot
            // in the image's corner.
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
        // The sign picks the side of the body, and with it the direction in which the rear fin is
        // splayed by 0.3 radians.
        for (double s : {0.4, -0.4}) {
            const geom::Vec2 f = at(-0.7 * h, s * h);
            shapes::DrawFilledPolygon(dst, fin, f.X, f.Y, 0.35 * h, 3, p->Angle + pi + (s > 0 ? 0.3 : -0.3));
        }
        // The flame flickers between 0.16 and 0.4 of the projectile size before the late-flight
        // increase.
        double r = 0.4 * h * (0.7 + 0.3 * std::sin(30 * p->FlightTime));
        if (p->FlightTime > 0.7) r *= 1.5;
        const geom::Vec2 ex = at(-h, 0);
        circles.Add(exhaustOuter, ex.X, ex.Y, 1.8 * r);
        circles.Add(exhaustInner, ex.X, ex.Y, r);
        return;
    }
    // A true result means this projectile already has its own sprite, so the generic shapes below
    // are skipped.
    if (render::drawUniqueHeroProjectileSprite(&sprites, p, T, p->Pos.X, p->Pos.Y, time)) return;
    if (p->TowerKind == towerKind::splash) {
        if (sh.blast != nullptr) return;  // the orb pass draws it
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
        if (sh.disk != nullptr) return;
        circles.Add({220, 215, 230, 60}, p->Pos.X, p->Pos.Y, 1.3 * h);
        circles.Add({255, 250, 245, 120}, p->Pos.X, p->Pos.Y, 1.05 * h);
        circles.Add({3, 2, 5, 245}, p->Pos.X, p->Pos.Y, 0.7 * h);
        return;
    }
    // Without its shader a pulse shot falls through to the plain circle.
    if (p->TowerKind == towerKind::pulse && sh.pulse != nullptr) return;
    circles.Add(T, p->Pos.X, p->Pos.Y, h);
}

// The orbs drawn by their shaders, over the particles.
void projectileOrb(const Projectile* p, double time, const previewShaders& sh, drovik::Image* dst) {
    const data::TowerDef* d = p->TowerDef;
    if (d == nullptr) return;
    const double h = d->ProjectileSize;
    // The shader tests mirror those in projectile(), so a shot left out there for its shader is
    // painted here, and one that got the plain shapes isn't covered by an orb.
    if (p->IsGravitySingularity) {
        if (sh.disk != nullptr) sh.disk->DrawAccretionDisk(dst, p->Pos.X, p->Pos.Y, 3 * h, time, 1);
    } else if (p->TowerKind == towerKind::pulse) {
        if (sh.pulse != nullptr) sh.pulse->DrawPulseOrb(dst, p->Pos.X, p->Pos.Y, 2 * h, time);
    } else if (p->TowerKind == towerKind::splash) {
        if (sh.blast != nullptr) sh.blast->DrawBlastOrb(dst, p->Pos.X, p->Pos.Y, 1.5 * h, time);
    }
}

}  // namespace

previewShaders previewShaders::installed() {
    // The values are matched to the struct's fields by position, so a field added or moved there
    // must be added or moved here too.
    return {shapes::PlasmaCharge(), shapes::EnergyBeam(), shapes::PhaseDisrupt(), shapes::TeslaBolt(),
            shapes::AccretionDisk(), shapes::PulseOrb(), shapes::BlastOrb(), shapes::EnemyLiquid()};
}

// random is declared before system in the class, so it is already constructed when system receives
// its address. Keep that order.
towerPreviewEffects::towerPreviewEffects(Rand& visual) : random(visual), system(1000, &random) {}

void towerPreviewEffects::SpawnExplosion(double x, double y, int64_t n, data::Color c) {
    system.SpawnExplosion(x, y, rgba(c), int(n));
}

void towerPreviewEffects::SpawnMuzzleFlash(muzzleFlash kind, double x, double y, double angle, data::Color c) {
    render::spawnMuzzleFlashParticles(system, kind, x, y, angle, rgba(c));
}

void towerPreviewEffects::SpawnImpact(double x, double y, data::Color c) { system.SpawnImpact(x, y, rgba(c)); }
void towerPreviewEffects::SpawnTrail(double x, double y, double vx, double vy, data::Color c) {
    system.SpawnTrail(x, y, vx, vy, rgba(c));
}

towerPreviewDrawer::towerPreviewDrawer()
    : lines(shapes::NewLineBatch(100)), circles(shapes::NewCircleBatch(100)), sprites(shapes::NewSpriteBatch(100)) {}

void towerPreviewDrawer::DrawDemo(drovik::Image* dst, const TowerPreview& p, const particles::System* particles,
                                  const towerPreviewLook& look) {
    if (dst == nullptr || !p.demo().initialized) return;
    const World& w = p.world();
    const double t = w.time;
    // Looked up again each frame when the look names no set, so a shader created later is picked
    // up by the next draw. The copy keeps one set for all passes of the frame.
    const previewShaders sh = look.shaders != nullptr ? *look.shaders : previewShaders::installed();

    // 1. The route, five passes over all segments.
    struct pass {
        int div, a;
        double width;
    };
    constexpr pass passes[5] = {{3, 40, 36}, {2, 60, 30}, {1, 80, 26}, {8, 220, 22}, {4, 150, 3}};
    // A pass covers every segment before the next starts; going segment by segment would lay the
    // wide edge of one over the finished centre line of its neighbour at each bend.
    for (const pass& ps : passes)
        for (const auto& route : w.paths)
            for (size_t i = 0; i + 1 < route.size(); ++i)
                shapes::DrawLine(dst, divided(routeBase, ps.div, ps.a), route[i].X, route[i].Y, route[i + 1].X,
                                 route[i + 1].Y, ps.width);

    // 2. Range rings.
    for (const Tower* tw : w.towers)
        shapes::DrawPolygonOutline(dst, divided(tw->Def->Color, 2, 40), tw->Pos.X, tw->Pos.Y, tw->Range, 64, 0, 1);

    // 3 and 4. Tower effects, then the queued lines and circles.
    for (const Tower* tw : w.towers) towerEffects(dst, tw, t, sh, lines, circles);
    // Lines go first so that the target spots and hit marks lie over the beams. The circle batch
    // is used again for projectiles, so it must be empty by then.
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

    // 6. Enemies: liquid bodies (or filled silhouettes with their kernels), then outlines.
    shapes::EnemyLiquidBatch* liquid = sh.liquid;
    if (liquid != nullptr) liquid->Begin(dst, look.photosensitive, t);
    for (const Enemy* e : w.enemies) {
        // Dead enemies may still be in the list; they are skipped together with those that have no
        // definition to read.
        if (e->Dead || e->Def == nullptr) continue;
        const data::EnemyDef& d = *e->Def;
        const RGBA c = enemyColour(e);
        const double rot = render::enemyMotionRotation(w, e, 1);
        const auto shape = shapeOf(d.Shape);
        // Bosses, portals and quality levels from 2 up get no body fill, only the outline added at
        // the end of the loop.
        if (!d.IsBoss && !e->IsPortal && look.quality < 2) {
            const double phase = 2 * pi * render::enemyZiziduUnit(render::enemyZiziduVisualSeed(e) ^ 0x7bd);
            // Add can refuse an enemy even when the batch exists; that enemy then gets the sprite
            // silhouette, so both kinds of body can occur in one frame.
            const bool poured = liquid != nullptr && liquid->Add(shape, c, e->Pos.X, e->Pos.Y, d.Size, rot, phase);
            if (!poured) {
                // At 0.94 of the size, the fill stays inside the outline, which is drawn at full
                // size.
                sprites->AddFilledGlowSprite(shape, e->Pos.X, e->Pos.Y, 0.94 * d.Size, rot,
                                             render::enemySilhouetteFillColor(c));
                if (const auto k = render::enemyZiziduKernelMotion(e, look.preset, t); k.visible)
                    sprites->AddSimpleSprite(k.shape, e->Pos.X + k.offsetX, e->Pos.Y + k.offsetY, k.scale * d.Size,
                                             rot + k.rotation,
                                             render::enemyZiziduKernelColor(c, rgba(d.GlowColor), k.alpha));
            }
        }
        sprites->AddGlowSprite(shape, e->Pos.X, e->Pos.Y, d.Size, rot, c);
    }
    if (liquid != nullptr) {
        // The liquid goes between the two sprite layers: the fallback silhouettes first, then the
        // liquid bodies, then the outlines over both. A single sprites->Draw would leave no place
        // for it.
        sprites->DrawFilledSprites(dst);
        liquid->Draw();
        sprites->DrawStrokeSprites(dst);
    } else {
        sprites->Draw(dst);
    }
    sprites->Reset();

    // 7. Projectiles.
    for (const Projectile* pr : w.projectiles) projectile(pr, t, sh, circles, *sprites, dst);
    // Missile trails and bodies were drawn at once in the loop, so the queued exhaust circles land
    // over them, and the projectile sprites over those.
    circles.Draw(dst);
    circles.Reset();
    sprites->Draw(dst);
    sprites->Reset();

    // 8. Particles.
    if (particles != nullptr) {
        // Borrows the sprite batch, which is why the projectiles are flushed and reset before
        // this.
        particles->DrawBatched(*sprites);
        sprites->Draw(dst);
        sprites->Reset();
    }

    // 9. Shader orbs.
    for (const Projectile* pr : w.projectiles) projectileOrb(pr, t, sh, dst);

    // 10. Damage numbers, kept to the preview's box.
    const DemoBounds& b = p.demo().bounds;
    render::drawDamageNumberList(dst, p.marks().numbers, {b.X, b.Y, b.W, b.H}, noBosses, 1, numberText);
}

towerPreviewHost::towerPreviewHost(TowerPreview::clockFn clock) : clock(clock) {}

void towerPreviewHost::tick(std::string_view tower, const DemoBounds& box) {
    if (preview_ == nullptr) {
        // The preview comes first because the effects draw on its random generator. The sink is
        // attached before the set-up, so nothing is simulated without it.
        preview_ = std::make_unique<TowerPreview>(clock);
        fx_ = std::make_unique<towerPreviewEffects>(preview_->visualRNG());
        preview_->setEffects(fx_.get());
        preview_->SetupDemo(tower, box.X, box.Y, box.W, box.H);
    } else if (tower != preview_->demo().towerID || !(box == preview_->demo().bounds)) {
        preview_->SetupDemo(tower, box.X, box.Y, box.W, box.H);
        fx_->Clear();  // a rebuilt preview starts with an empty particle system
    }
    constexpr double step = 1.0 / 60;
    // The preview moves first, so particles it spawns in this tick are advanced in the same tick.
    // Time depends on the number of calls alone: 60 ticks make one second. A tick that rebuilds
    // also takes this step.
    preview_->UpdateDemo(step);
    fx_->Update(step);
}

void towerPreviewHost::draw(drovik::Image* dst, const towerPreviewLook& look) {
    if (dst == nullptr || preview_ == nullptr) return;
    const DemoBounds& b = preview_->demo().bounds;
    shapes::DrawRect(dst, {10, 15, 25, 200}, b.X, b.Y, b.W, b.H);
    // An id with no definition leaves the box without its outline; the demo is still drawn.
    if (const data::TowerDef* d = data::GetTower(preview_->demo().towerID))
        shapes::DrawRectOutline(dst, divided(d->Color, 3, 110), b.X, b.Y, b.W, b.H, 1);
    drawer.DrawDemo(dst, *preview_, &fx_->particles(), look);
}

}  // namespace hw::gameplay::ariadraw
