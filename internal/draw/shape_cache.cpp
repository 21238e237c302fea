/*
 * Renders shapes once in white into square textures, then draws them tinted, turned and scaled.
 * The constructor draws each texture set and prepares the images as sources; afterwards the cache
 * hands out plain pointers to images it owns. The process-wide cache and the small bar and ring
 * caches start unset, and their accessors return null until the matching Init function has run.
 * DrawCachedGlowShape uses vector drawing while there is no cache.
 */
#include "internal/draw/shape_cache.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/log.hpp"
#include "internal/draw/internal.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<ShapeTextureCache> processCache;
HealthBarCache healthBars;
UpgradeRingCache upgradeRings;
bool healthBarsMade = false, upgradeRingsMade = false;

constexpr RGBA white(std::uint8_t a) { return {255, 255, 255, a}; }

bool hasTowerMaterial(ShapeType t) { return (t >= 0 && t <= 5) || (t >= 8 && t <= 16) || t == 22; }
bool isFlyer(ShapeType t) { return t == 9 || t == 10 || t == 13 || t == 15 || t == 18 || t == 19 || t == 20; }

// Reused by every cached glow draw (game-loop thread only).
drovik::DrawImageOptions glowOptions;

}  // namespace

drovik::Image* ShapeTextureCache::newTexture() {
    owned.push_back(drovik::NewImage(side, side));
    return owned.back().get();
}

// Every measure follows from the reference size: 32 with padding 8 gives a side of 48, centre 24,
// radius 16 and a unit e of 1.
ShapeTextureCache::ShapeTextureCache(double refSize, double padding)
    : ref(refSize), pad(padding), refInverse(0), side(static_cast<int>(2 * padding + refSize)) {
    // frexp returns exactly 0.5 only for a power of two: 32 is 0.5 times 2^6, so 1/32 is exact,
    // while 96 is 0.75 times 2^7 and leaves the inverse at 0.
    if (int exp = 0; ref > 0 && ref < 0x1p1000 && std::frexp(ref, &exp) == 0.5) refInverse = 1 / ref;
    double c = side / 2.0, r = ref / 2, e = ref / 32;
    for (ShapeType t = 0; t < kCachedShapeTypes; t++) {
        drovik::Image* g = newTexture();
        // Faintest and widest first, so that the opaque outline ends on top. At reference size 32
        // the radii are 21, 18 and 16, with strokes of 4, 3 and 2.
        DrawShape(g, t, white(35), false, c, c, r + 5 * e, 0, 4 * e);
        DrawShape(g, t, white(60), false, c, c, r + 2 * e, 0, 3 * e);
        DrawShape(g, t, white(255), false, c, c, r, 0, 2 * e);
        glowTextures[t] = g;

        drovik::Image* f = newTexture();
        DrawShape(f, t, white(35), true, c, c, r + 6 * e, 0, 0);
        DrawShape(f, t, white(60), true, c, c, r + 3 * e, 0, 0);
        DrawShape(f, t, white(255), true, c, c, r, 0, 0);
        glowFilledTextures[t] = f;

        drovik::Image* s = newTexture();
        DrawShape(s, t, white(255), false, c, c, r, 0, 2 * e);
        simpleTextures[t] = s;

        if (hasTowerMaterial(t)) {
            drovik::Image* m = newTexture();
            renderTowerMaterial(m, t);
            towerTextures[t] = m;
        } else {
            // Sharing the glow texture gives each cached type a tower texture without a second
            // image; only the slots past the cached types stay null.
            towerTextures[t] = g;
        }
        // Other types keep a null slot, which the sprite batch takes to mean that no shadow is
        // drawn.
        if (isFlyer(t)) {
            drovik::Image* sh = newTexture();
            DrawShape(sh, t, white(205), true, c, c, r, 0, 0);
            DrawShape(sh, t, white(255), false, c, c, r, 0, 1.15 * e);
            flyerShadowTextures[t] = sh;
        }
    }
    prepareAsSources();
}

// Layers go from faint halo to inner detail to the opaque outline, which must come last to stay
// unbroken.
void ShapeTextureCache::renderTowerMaterial(drovik::Image* img, ShapeType t) {
    double c = side / 2.0, R = ref / 2, e = ref / 32;
    DrawShape(img, t, white(35), false, c, c, R + 5 * e, 0, 4 * e);
    DrawShape(img, t, white(60), false, c, c, R + 2 * e, 0, 3 * e);
    // Class 1, type 14, has no case label below and is handled by the default branch.
    int cls = (t == 9 || t == 12) ? 3 : t == 14 ? 1 : t == 16 ? 2 : 0;
    double f = 0.96 * R, g = 0.84 * R, h = 0.91 * R, thin = 0.8 * e, thick = 1.1 * e;
    // A plane is drawn opaque off to the side and laid on at its alpha, so
    // overlapping parts of the shape do not add up.
    auto plane = [&](double size) {
        auto tmp = drovik::NewImage(side, side);
        DrawShape(tmp.get(), t, white(255), true, c, c, size, 0, 0);
        drovik::DrawImageOptions o;
        o.ColorScale.ScaleAlpha(18 / 255.f);
        img->DrawImage(tmp.get(), &o);
        tmp->Deallocate();
    };
    switch (cls) {
    case 0:
        // The planes stack: where both lie the cover is 1 - (237/255)^2, about 13.6 percent,
        // against 7.1 percent under one alone.
        plane(f), plane(g);
        DrawShape(img, t, white(28), false, c, c, h, 0, thin);
        DrawShape(img, t, white(112), false, c, c, g, 0, thick);
        break;
    case 3:
        plane(f), plane(g);
        DrawShape(img, t, white(112), false, c, c, g, 0, thick);
        break;
    case 2:
        plane(f), plane(g);
        // The inner lines here are hexagons, whatever outline the shape itself has.
        DrawPolygonOutline(img, white(28), c, c, 0.9 * h, 6, 0, thin);
        DrawPolygonOutline(img, white(112), c, c, 0.9 * g, 6, 0, thick);
        break;
    default:
        DrawCircleFilled(img, white(18), c, c, 0.29 * R);
        DrawCircleFilled(img, white(18), c, c, 0.2 * R);
        DrawCircleOutline(img, white(28), c, c, 0.245 * R, thin);
        DrawCircleOutline(img, white(112), c, c, 0.2 * R, thick);
        break;
    }
    DrawShape(img, t, white(255), false, c, c, R, 0, 2 * e);
}

// Runs once all drawing into the textures is done. A tower slot may point to its type's glow
// texture, so one image can be prepared twice.
void ShapeTextureCache::prepareAsSources() {
    for (const set* s : {&glowTextures, &glowFilledTextures, &simpleTextures, &towerTextures, &flyerShadowTextures}) {
        for (drovik::Image* img : *s) {
            if (img) img->PrepareAsSource();
        }
    }
}

void ShapeTextureCache::DrawCachedGlowShape(drovik::Image* dst, ShapeType t, RGBA c, double x, double y,
                                            double size, double rotation, RGBA glowColor) {
    drovik::Image* tex = glow(t);
    if (!tex) {
        DrawGlowShape(dst, t, c, false, x, y, size, rotation, glowColor);
        return;
    }
    auto [w, h] = tex->Size();
    // The size is a radius, while the texture's own radius is half the reference size, hence the
    // 2: size 16 at scale 1 and reference 32 gives a factor of 1.
    double s = LayoutScale(), k = size * s * 2 / ref;
    // The options are shared between calls, so matrix and colour are reset each time. The
    // texture's centre moves to the origin first, so that turning and scaling leave it in place,
    // and the last step moves it to its position. The glow colour serves only the vector path
    // above.
    glowOptions.GeoM.Reset();
    glowOptions.GeoM.Translate(-w / 2.0, -h / 2.0);
    glowOptions.GeoM.Rotate(rotation);
    glowOptions.GeoM.Scale(k, k);
    glowOptions.GeoM.Translate(x * s, y * s);
    glowOptions.ColorScale.Reset();
    glowOptions.ColorScale.Set(c.R / 255.f, c.G / 255.f, c.B / 255.f, c.A / 255.f);
    dst->DrawImage(tex, &glowOptions);
}

std::unique_ptr<ShapeTextureCache> NewShapeTextureCache(double refSize, double padding) {
    return std::make_unique<ShapeTextureCache>(refSize, padding);
}

// Quality 2 gives reference size 64 and padding 16. Quality 3 gives 96, which has no exact
// inverse, so sprite sizes are divided there. A repeated call destroys the former cache and its
// textures, so pointers taken from it must not be used afterwards.
void InitShapeCacheWithQuality(int quality) {
    int q = std::clamp(quality, 1, 4);
    processCache = NewShapeTextureCache(32.0 * q, 8.0 * q);
}

ShapeTextureCache* shapeCache() { return processCache.get(); }

void DrawCachedGlowShape(drovik::Image* dst, ShapeType t, RGBA c, double x, double y, double size,
                         double rotation, RGBA glow) {
    if (processCache) {
        processCache->DrawCachedGlowShape(dst, t, c, x, y, size, rotation, glow);
        return;
    }
    DrawGlowShape(dst, t, c, false, x, y, size, rotation, glow);
}

void InitHealthBarCache() {
    healthBars.segment = drovik::NewImage(4, 4);
    healthBars.segment->Fill(drovik::Color{0xffff, 0xffff, 0xffff, 0xffff});
    healthBars.segment->PrepareAsSource();
    // Set last, so that the accessor never hands out a cache whose texture is not ready.
    healthBarsMade = true;
}

void InitUpgradeRingCache() {
    upgradeRings.ring = drovik::NewImage(72, 72);
    // The stroke reaches radius 33 in a half side of 36, leaving 3 clear pixels at the edge; the
    // dot below keeps 2.
    DrawCircleOutline(upgradeRings.ring.get(), white(255), 36, 36, 32, 2);
    upgradeRings.ring->PrepareAsSource();
    upgradeRings.dot = drovik::NewImage(10, 10);
    DrawCircleFilled(upgradeRings.dot.get(), white(255), 5, 5, 3);
    upgradeRings.dot->PrepareAsSource();
    upgradeRings.size = 32;
    upgradeRingsMade = true;
}

const HealthBarCache* healthBarCache() { return healthBarsMade ? &healthBars : nullptr; }
const UpgradeRingCache* upgradeRingCache() { return upgradeRingsMade ? &upgradeRings : nullptr; }

}  // namespace hw::shapes
