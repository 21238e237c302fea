/*
 * Draws tower bodies, their hover and selection rings, and poison clouds, and finds the tower
 * under a point. Shape data comes from each tower's definition, and entries without one are
 * skipped. The batched passes share the frame's batches, so they reset them before filling or
 * after drawing. Animation is computed from f.t and the entities' timers, and nothing here writes
 * to the world.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

// The first match in list order wins where towers overlap. The test is strict: for size 20, a
// point exactly 20 away misses.
const Tower* hoveredTowerAt(const World& w, double x, double y) {
    for (const Tower* t : w.towers) {
        const auto* d = towerDef(t);
        if (d == nullptr) continue;
        const double dx = t->Pos.X - x, dy = t->Pos.Y - y;
        if (dx * dx + dy * dy < d->Size * d->Size) return t;
    }
    return nullptr;
}

// Adds up to 80 per channel for a beat of 1 and clamps before the byte conversion: at 0.5, 200
// becomes 240 and 230 stops at 255. Alpha is kept.
RGBA tempoBeatColor(RGBA c, double beat) {
    auto up = [beat](std::uint8_t v) { return byteOf(std::min(255.0, v + 80 * beat)); };
    return rgba(up(c.R), up(c.G), up(c.B), c.A);
}

void drawTowerSprites(frameCtx& f) {
    auto& outlines = *f.r.res.outlineBatch;
    auto& sprites = *f.r.res.spriteBatch;
    outlines.Reset();
    auto* wire = shapes::Wireframes();
    const double t = f.t;
    for (const Tower* tw : f.w.towers) {
        const auto* d = towerDef(tw);
        if (d == nullptr) continue;
        // As the timer runs from 1 to 0 the ring widens and fades: at 0.5 it is 20 outside the
        // body with alpha 90.
        if (const double g = tw->SynergyLinkGlowTimer; g > 0)
            addRing(f, outlines, fromData(tw->SynergyLinkGlowColor, byteOf(180 * g)),
                    tw->Pos.X, tw->Pos.Y, (1 - g) * 40 + d->Size, 2);
        // Non-hero towers blend the last two simulated rotations by the frame's alpha: from 1 to 2
        // at 0.25 gives 1.25. Heroes have their own display rotation.
        double rot = tw->IsHero ? heroDisplayRotation(tw, t)
                                : tw->PrevRotation + (tw->Rotation - tw->PrevRotation) * f.alpha;
        RGBA c = fromData(d->Color);
        double size = d->Size;
        const geom::Vec2 pos = railCannonDrawPosition(f, tw, tw->RailFireVFX);
        // Corruption goes first because it takes the plain colour, rotation and size; the effects
        // below build on its result.
        if (tw->CorruptionEffect != corruptionEffect::none) {
            const auto m = corruptionVisualMods(*tw, t, {c, rot, size});
            c = m.color, rot = m.rotation, size = m.size;
        }
        if (tw->Reconfiguring) c.A = byteOf((0.4 + 0.2 * std::sin(6 * t)) * 255);
        if (tw->Kind == towerKind::tempo && tw->BeatPulse > 0) {
            c = tempoBeatColor(c, tw->BeatPulse);
            // The growth is a share of the defined size, not the current one, so corruption does
            // not amplify the beat.
            size += 0.25 * tw->BeatPulse * d->Size;
        }
        // Half a sine wave over 0.3: the scale is 1 at both ends and peaks at 1.4 when 0.15
        // remains.
        if (const double u = tw->UpgradeScaleTimer; u > 0) size *= 1 + 0.4 * std::sin(u / 0.3 * pi);
        // A hero drawn in 3D must not also enter the sprite batch; when that drawing reports
        // false, the flat sprite is used.
        if (tw->IsHero && wire != nullptr && drawHeroTower3D(f, *tw, c, size)) continue;
        sprites.AddTowerSprite(shapes::ShapeType(d->Shape), pos.X, pos.Y, size, rot, c);
    }
    sprites.DrawTowerSprites(f.dst);
    sprites.DrawFilledSprites(f.dst);
    sprites.Reset();
    // Flash rings join the glow rings still queued in the outline batch, and both are drawn after
    // the sprites so that bodies do not cover them. Halfway through, a flash sits 10 outside the
    // body with alpha 60.
    for (const Tower* tw : f.w.towers) {
        const auto* d = towerDef(tw);
        if (d == nullptr || tw->BeatFlashTimer <= 0) continue;
        const double k = tw->BeatFlashTimer / 0.15;
        addRing(f, outlines, rgba(255, 255, 255, byteOf(120 * k)), tw->Pos.X, tw->Pos.Y, d->Size + 8 + (1 - k) * 4, 2);
    }
    outlines.Draw(f.dst);
    outlines.Reset();
}

void drawSelectionRings(frameCtx& f, const Tower* hovered) {
    const Tower* placed = f.in.selectedTower;
    if (const auto* d = towerDef(placed); d != nullptr) {
        shapes::DrawCircleOutline(f.dst, rgba(255, 255, 255, 100), placed->Pos.X, placed->Pos.Y, placed->Range, 2);
        const double p = 0.5 + 0.5 * std::sin(4 * f.t);
        shapes::DrawCircleOutline(f.dst, rgba(255, 255, 255, byteOf(100 + 120 * p)), placed->Pos.X, placed->Pos.Y,
                                  12 + d->Size + 2 * p, 1.5);
    }
    // Skipping the selected tower avoids laying a second range display over its own.
    if (hovered != nullptr && hovered != placed && towerDef(hovered) != nullptr) {
        shapes::DrawCircleFilled(f.dst, rgba(0, 80, 80, 40), hovered->Pos.X, hovered->Pos.Y, hovered->Range);
        shapes::DrawCircleOutline(f.dst, rgba(0, 150, 150, 100), hovered->Pos.X, hovered->Pos.Y, hovered->Range, 1.5);
    }
}

void drawPoisonClouds(frameCtx& f) {
    auto& circles = *f.r.res.circleBatch;
    circles.Reset();
    const double t = f.t;
    for (const PoisonCloud* c : f.w.poisonClouds) {
        // The margin of 24 covers the specks, which rise up to 20 and have radius 3, so a cloud is
        // not culled while one could still show.
        if (c == nullptr || !gameplayCircleVisible(f.area, c->Pos.X, c->Pos.Y, c->Radius + 24)) continue;
        double a = std::trunc(80 + 40 * std::sin(4 * t));
        // Fades out over the last unit of Duration: with 0.5 left, an alpha of 100 becomes 50.
        if (c->Duration < 1) a = std::trunc(c->Duration * a);
        addDisc(f, fromData(c->Color, byteOf(a)), c->Pos.X, c->Pos.Y, c->Radius);
        if (f.quality >= 2) continue;
        for (int j = 0; j < 4; ++j) {
            // m is the speck's progress from 0 to 1, staggered by a quarter per speck; it rises by
            // 20 and fades to nothing before starting again.
            const double v = 2 * t + 0.25 * j, m = v - std::floor(v);
            addDisc(f, rgba(100, 255, 100, byteOf((1 - m) * a)), c->Pos.X + std::cos(1.57 * j + t) * 0.5 * c->Radius,
                    c->Pos.Y - 20 * m, 3);
        }
    }
    circles.Draw(f.dst);
    circles.Reset();
}

}  // namespace hw::gameplay::render
