/*
 * Draws what sets enemies apart from the field around them: shadows cast by flyers, the short
 * lines showing height or heading, and the marker round a selected enemy. The two VisualState
 * functions turn quality, preset and photosensitivity into plain numbers, which the geometry
 * helpers and draw calls then use. Shadows and cues need the same flyingAltitudeVisual, because
 * the altitude line starts where the shadow is placed. Culling uses tick positions, while drawing
 * uses positions interpolated by the frame's alpha.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/scenes/gameplay/render/enemy_reach.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/render/prefetch.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

// Later steps override earlier ones, so the order matters: photosensitivity comes last and caps
// whatever the preset chose. Preset 1 sets a shadow alpha of 178, which becomes 162; preset 2's
// 148 stays.
flyingAltitudeVisual flyingAltitudeVisualState(int64_t q, int64_t preset, bool photosensitive) {
    flyingAltitudeVisual v;
    v.lines = q < 3;
    v.wake = q < 2;
    if (preset == 1) {
        v.shadowAlpha = 178, v.lineAlpha = 108, v.wake = false;
    } else if (preset == 2) {
        v.shadowAlpha = 148, v.wakeLength = 1.35, v.wakeAlpha = 78;
    }
    if (q >= 5) v.lines = v.wake = false;
    if (q >= 2) v.wake = false;
    if (photosensitive) v.wake = false, v.shadowAlpha = std::min<std::uint8_t>(v.shadowAlpha, 162);
    return v;
}

geom::Vec2 flyingAltitudeShadowFor(double x, double y, double size, const flyingAltitudeVisual& v) {
    // The two factors below form a unit vector, so A is the shadow's distance from the body. A
    // product of 20 is raised to 32, putting the shadow about 15.2 right and 28.2 along +y.
    const double A = std::clamp(v.altitudeFactor * size, 32.0, 72.0);
    return {x + A * 0.474099823, y + A * 0.8804711};
}

flyingAltitudeGeometry flyingAltitudeGeometryFor(double x, double y, double facing, double size,
                                                 const flyingAltitudeVisual& v) {
    flyingAltitudeGeometry g;
    g.shadow = flyingAltitudeShadowFor(x, y, size, v);
    // The line covers only 38% of the way from shadow to body, so it stops short of the sprite.
    g.lineEnd = {g.shadow.X + (x - g.shadow.X) * 0.38, g.shadow.Y + (y - g.shadow.Y) * 0.38};
    const double r = std::clamp(size, 9.0, 30.0);
    const auto [cx, sy] = shapes::DrawingCosSin(facing);
    g.wakeStart = {x - 0.62 * r * cx, y - 0.62 * r * sy};
    // The wake trails opposite the facing, starting 0.62 r behind the centre. At size 40, r is
    // held to 30, so a wakeLength of 1.35 spans 18.6 to 59.1 behind.
    g.wakeEnd = {x - (v.wakeLength + 0.62) * r * cx, y - (v.wakeLength + 0.62) * r * sy};
    return g;
}

void drawFlyingEnemyShadows(frameCtx& f, const flyingAltitudeVisual& v) {
    // Only the head's first line, which holds the type and the dead and portal flags, is asked for.
    auto& sprites = *f.r.res.spriteBatch;
    sprites.Reset();
    const shapes::ShapeTextureCache* const cache = shapes::shapeCache();
    if (cache == nullptr) return;
    const auto& a = f.area;
    // Most enemies are left at their first field: the sweep asks further ahead.
    for (const Enemy* e : prefetched<16>(f.w.enemies, [](const Enemy& e) { prefetchFields(&e.Def); })) {
        if (e == nullptr || e->Dead || e->IsPortal || e->Def == nullptr || !e->Def->IsFlying) continue;
        // The test uses the body's position, but the shadow lies up to 72 away from it; the extra
        // 110 keeps shadows whose flyer is already outside the area.
        const double m = 110 + enemyVisualReach(*e);
        if (e->Pos.X < a.x - m || e->Pos.X > a.x + a.w + m || e->Pos.Y < a.y - m || e->Pos.Y > a.y + a.h + m) continue;
        const auto p = interpEnemyPos(*e, f.alpha);
        const auto shadow = flyingAltitudeShadowFor(p.X, p.Y, e->Def->Size, v);
        const std::uint8_t alpha = e->Phased || e->Blinking ? std::uint8_t(v.shadowAlpha / 3) : v.shadowAlpha;
        sprites.AddFlyerShadowSprite(*cache, shapes::ShapeType(e->Def->Shape), shadow.X, shadow.Y,
                                     e->Def->Size * v.shadowScale, e->FlightFacingAngle, rgba(52, 62, 72, alpha));
    }
    sprites.DrawFlyerShadowSprites(f.dst);
    sprites.Reset();
}

void addForwardCue(frameCtx& f, shapes::LineBatch& b, const Enemy& e, const flyingAltitudeVisual& v) {
    addForwardCue(f, b, e, v, interpEnemyPos(e, f.alpha));
}

// The caller must have checked that Def is set. A flyer adds up to two lines and a ground enemy at
// most one.
void addForwardCue(frameCtx& f, shapes::LineBatch& b, const Enemy& e, const flyingAltitudeVisual& v, geom::Vec2 p) {
    const auto& d = *e.Def;
    const double t = f.t;
    // This is a ceiling on each line's own alpha: 20 to 60 while phased, 5 to 55 while blinking,
    // with phased winning if both are set. 255 changes nothing.
    const std::uint8_t q = e.Phased     ? byteOf(40 + 20 * std::sin(12 * t))
                           : e.Blinking ? byteOf(30 + 25 * std::sin(18 * t))
                                        : 255;
    if (d.IsFlying) {
        const auto g = flyingAltitudeGeometryFor(p.X, p.Y, e.FlightFacingAngle, d.Size, v);
        if (v.lines)
            addLine(f, b, rgba(80, 150, 180, std::min(q, v.lineAlpha)), g.shadow.X, g.shadow.Y, g.lineEnd.X,
                    g.lineEnd.Y, 1);
        if (v.wake && !d.IsBoss && !e.BossDiveActive)
            addLine(f, b, fromData(d.GlowColor, std::min(q, v.wakeAlpha)), g.wakeStart.X, g.wakeStart.Y, g.wakeEnd.X,
                    g.wakeEnd.Y, 1.35);
    } else if (groundEnemyShowsForwardCue(e)) {
        // A ground enemy that moved last tick shows where it heads, along the
        // heading its body is drawn with.
        const auto [cx, sy] = shapes::DrawingCosSin(enemyTurnOf(f.w, e, f.alpha));
        // The stroke starts just off the centre and ends at 0.62 of the size: for size 20, from
        // 1.6 to 12.4 ahead.
        addLine(f, b, halfToWhite(fromData(d.GlowColor), std::min<std::uint8_t>(q, 145)), p.X + 0.08 * d.Size * cx,
                p.Y + 0.08 * d.Size * sy, p.X + 0.62 * d.Size * cx, p.Y + 0.62 * d.Size * sy, 1.5);
    }
}

// Room is checked for the worst case, two lines for every entry, dead ones included: 300 enemies
// need 600. On null the batch is left untouched; otherwise it comes back emptied, for the caller
// to fill and draw.
shapes::LineBatch* forwardCueBatchForEnemyPass(frameCtx& f) {
    auto* b = f.r.forwardCueBatch.get();
    if (f.quality >= 5 || b == nullptr || int64_t(b->maxLines) < 2 * int64_t(f.w.enemies.size())) return nullptr;
    b->Reset();
    return b;
}

void drawForwardCues(frameCtx& f, const flyingAltitudeVisual& v) {
    if (f.quality >= 5) return;
    auto& b = *f.r.res.outlineBatch;
    b.Reset();
    for (const Enemy* e : prefetched(f.w.enemies, [](const Enemy& e) {
             prefetchFields(&e.Def, &e.Dead, &e.IsPortal, &e.Pos, &e.PrevPos, &e.HasPrevPos, &e.Phased, &e.Blinking);
             prefetchFields(&e.FlightFacingAngle, &e.BossDiveActive, &e.HasMotionFacing, &e.MotionFacingAngle);
         })) {
        // The Def check has to precede the view test, which reads the type to get its reach.
        if (e == nullptr || e->Dead || e->Def == nullptr || e->IsPortal) continue;
        if (!enemyInView(f.area, *e)) continue;
        addForwardCue(f, b, *e, v);
    }
    b.Draw(f.dst);
    b.Reset();
}

selectedEnemyMarker selectedEnemyMarkerVisualState(int64_t q, int64_t preset, bool photosensitive, double t,
                                                   double size, double slide) {
    // Clamping keeps both alphas within a byte, since the largest factor is 245.
    const double k = std::clamp(slide, 0.0, 1.0);
    selectedEnemyMarker m;
    m.radius = 10 + size + (!photosensitive && preset != 1 && q < 3 ? 1.5 * std::sin(3 * t) : 0);
    m.bracketAlpha = std::uint8_t(roundHalfAway((preset == 1 ? 245 : 225) * k));
    m.ringAlpha = std::uint8_t(roundHalfAway(105 * k));
    // The arm follows the pulsing radius between its limits: a radius of 30 gives 9.6, and
    // anything above 34.375 gives 11.
    m.bracketArm = std::clamp(0.32 * m.radius, 6.0, 11.0);
    return m;
}

void drawSelectedEnemyBattlefieldMarker(frameCtx& f, const Enemy* e, double slide) {
    if (e == nullptr || e->Dead || e->Def == nullptr) return;
    const auto p = interpEnemyPos(*e, f.alpha);
    const auto m = selectedEnemyMarkerVisualState(f.quality, f.r.settings.presentationPreset, f.r.settings.photosensitive,
                                                  f.t, e->Def->Size, slide);
    const RGBA c = fromData(e->Def->Color);
    shapes::DrawPolygonOutline(f.dst, withAlpha(c, m.ringAlpha), p.X, p.Y, m.radius, 64, 0, 1);
    for (const auto& s : cornerBracketSegments(p.X, p.Y, m.radius + 4, m.bracketArm))
        shapes::DrawLine(f.dst, halfToWhite(c, m.bracketAlpha), s.x1, s.y1, s.x2, s.y2, m.lineWidth);
}

}  // namespace hw::gameplay::render
