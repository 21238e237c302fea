/*
 * Draws the short-lived combat marks, each from a timer or start time turned into a share of its
 * life. Splash rings and particles are gathered in shared batches and drawn in one go; the others
 * are drawn one at a time. Impacts and explosions depend on shared shaders or a cache that may be
 * absent, and are then left out.
 */
#include <cmath>

#include "internal/render/particles/particles.hpp"
#include "internal/render/shapes/projectile_effects.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

RGBA splashRingColor(const splashRing& r) {
    const RGBA c = fromData(r.Color);
    // The timer runs down from 0.25, so p goes from 0 to 1. At 0.125 the ring has 0.3 of its
    // colour's alpha.
    const double p = 1 - 4 * r.Timer;
    return withAlpha(c, byteOf(0.6 * c.A * (1 - p)));
}

// Fades from 255 at 0.2 left to 0, in a straight line.
std::uint8_t chainArcAlpha(const chainArc& a) { return byteOf(a.Timer / 0.2 * 255); }

void drawSplashRings(frameCtx& f) {
    auto& b = *f.r.res.outlineBatch;
    // The batch is shared, so it is emptied before use, or leftovers would be drawn with the
    // rings, and again afterwards.
    b.Reset();
    for (const auto& r : f.p.marks.rings) {
        if (r.Timer <= 0 || !gameplayCircleVisible(f.area, r.X, r.Y, 24 + r.Radius)) continue;
        const double p = 1 - 4 * r.Timer;
        // Opens from 30 percent of the radius to all of it: radius 100 at p = 0.5 gives 65.
        addRing(f, b, splashRingColor(r), r.X, r.Y, r.Radius * (0.3 + 0.7 * p), 1.5);
    }
    b.Draw(f.dst);
    b.Reset();
}

void drawImpactEffects(frameCtx& f) {
    shapes::ShockwaveShader* shock = shapes::Shockwave();
    shapes::ToxicPoolShader* pool = shapes::ToxicPool();
    for (const ImpactEffect* fx : f.p.marks.impacts) {
        if (!(fx->Duration > 0)) continue;
        // Age comes from the frame clock and the start time, so no timer has to be stepped; the
        // duration check above keeps the divisor positive.
        const double q = (f.t - fx->StartTime) / fx->Duration;
        if (!(q < 1) || !gameplayCircleVisible(f.area, fx->X, fx->Y, 48 + fx->Radius)) continue;
        const RGBA c = fromData(fx->Color);
        // A type other than 0 or 1, or one whose shader is absent, draws nothing.
        if (fx->Type == 0 && shock != nullptr) {
            shock->DrawShockwave(f.dst, c, fx->X, fx->Y, q, fx->Radius, f.t);
        } else if (fx->Type == 1 && pool != nullptr) {
            pool->DrawToxicPool(f.dst, c, fx->X, fx->Y, q, fx->Radius, f.t);
        }
    }
}

void drawChainArcs(frameCtx& f) {
    for (const auto& a : f.p.marks.arcs) {
        if (!gameplaySegmentVisible(f.area, a.X1, a.Y1, a.X2, a.Y2, 24)) continue;
        shapes::DrawLine(f.dst, withAlpha(fromData(a.Color), chainArcAlpha(a)), a.X1, a.Y1, a.X2, a.Y2, 2);
    }
}

void drawParticles(frameCtx& f) {
    if (f.in.particles == nullptr) return;
    auto& sprites = *f.r.res.spriteBatch;
    f.in.particles->DrawBatched(sprites);
    sprites.Draw(f.dst);
    // Emptied after drawing so that these particles are not drawn again with the batch's next use.
    sprites.Reset();
}

void drawExplosions(frameCtx& f) {
    shapes::ExplosionCache* cache = shapes::Explosions();
    if (cache == nullptr) return;
    for (const explosionEffect& e : f.p.explosions.slots) {
        // Slots are reused, so idle ones are passed over; the duration test guards the division
        // below.
        if (!e.Active || !(e.Duration > 0)) continue;
        cache->Draw(f.dst, e.X, e.Y, e.Scale, e.Timer / e.Duration, fromData(e.Tint));
    }
}

}  // namespace hw::gameplay::render
