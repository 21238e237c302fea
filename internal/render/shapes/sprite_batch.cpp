#include <cmath>

#include "internal/render/shapes/internal.hpp"
#include "internal/render/shapes/shape_cache.hpp"

namespace hw::shapes {

SpriteBatch::SpriteBatch(int n) : maxSprites(n < 0 ? 0 : n) {
    size_t m = static_cast<size_t>(maxSprites);
    quadIndices.resize(6 * m);
    for (std::uint32_t i = 0; i < m; i++) {
        std::uint32_t q[6] = {4 * i, 4 * i + 1, 4 * i + 2, 4 * i, 4 * i + 2, 4 * i + 3};
        std::copy(q, q + 6, quadIndices.begin() + 6 * i);
    }
    for (sub* s : {&glowBatches, &simpleBatches, &filledGlowBatches}) {
        for (auto& b : *s) {
            b.vertices.resize(4 * m);
            b.indices = quadIndices.data();
        }
    }
}

std::unique_ptr<SpriteBatch> NewSpriteBatch(int maxSprites) { return std::make_unique<SpriteBatch>(maxSprites); }

void SpriteBatch::Reset() {
    for (sub* s : {&glowBatches, &simpleBatches, &filledGlowBatches}) {
        for (auto& b : *s) b.count = 0;
    }
}

namespace {

void drawSub(drovik::Image* target, spriteBatchData& b, drovik::Image* tex) {
    if (b.count == 0 || !tex || !target) return;
    size_t n = static_cast<size_t>(b.count);
    target->DrawTriangles32(std::span(b.vertices).first(4 * n), std::span(b.indices, 6 * n), tex, nullptr);
}

}  // namespace

void SpriteBatch::queue(sub& batches, drovik::Image* tex, ShapeType t, double x, double y, double size,
                        double rotation, RGBA c) {
    if (t < 0 || t >= kSpriteSlots) return;
    spriteBatchData& b = batches[t];
    auto [tw, th] = tex->Size();
    if (b.texW != tw || b.texH != th) b.texW = static_cast<float>(tw), b.texH = static_cast<float>(th);
    if (b.count >= maxSprites) {
        if (!dst || maxSprites == 0) {
            dropped++;
            return;
        }
        drawSub(dst, b, tex);
        b.count = 0;
    }
    double s = LayoutScale(), k = size * s * 2 / shapeCache()->refSize();
    double a = b.texW * k / 2, h = b.texH * k / 2, cs = std::cos(rotation), sn = std::sin(rotation);
    const double loc[4][2] = {{-a, -h}, {a, -h}, {a, h}, {-a, h}};
    const float src[4][2] = {{0, 0}, {b.texW, 0}, {b.texW, b.texH}, {0, b.texH}};
    size_t base = 4 * static_cast<size_t>(b.count);
    // Written in place, field by field: a vertex built aside and copied in
    // stalls on every sprite of a full battlefield.
    const float cr = c.R / 255.f, cg = c.G / 255.f, cb = c.B / 255.f, ca = c.A / 255.f;
    for (int i = 0; i < 4; i++) {
        drovik::Vertex& v = b.vertices[base + i];
        v.DstX = f32(x * s + loc[i][0] * cs - loc[i][1] * sn);
        v.DstY = f32(y * s + loc[i][0] * sn + loc[i][1] * cs);
        v.SrcX = src[i][0];
        v.SrcY = src[i][1];
        v.ColorR = cr, v.ColorG = cg, v.ColorB = cb, v.ColorA = ca;
        v.Custom0 = v.Custom1 = v.Custom2 = v.Custom3 = 0;
    }
    b.count++;
}

void SpriteBatch::AddGlowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->glow(t)) return queue(glowBatches, tex, t, x, y, size, rotation, c);
    if (dst) DrawGlowShape(dst, t, c, false, x, y, size, rotation, c);
}

void SpriteBatch::AddTowerSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->tower(t)) return queue(glowBatches, tex, t, x, y, size, rotation, c);
    AddGlowSprite(t, x, y, size, rotation, c);
}

void SpriteBatch::AddSimpleSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->simple(t)) return queue(simpleBatches, tex, t, x, y, size, rotation, c);
    if (dst) DrawShape(dst, t, c, false, x, y, size, rotation, 2);
}

void SpriteBatch::AddFilledGlowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->glowFilled(t)) return queue(filledGlowBatches, tex, t, x, y, size, rotation, c);
    if (dst) DrawGlowShape(dst, t, c, true, x, y, size, rotation, c);
}

void SpriteBatch::AddFlyerShadowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->flyerShadow(t)) queue(filledGlowBatches, tex, t, x, y, size, rotation, c);
}

void SpriteBatch::drawSet(drovik::Image* target, sub& batches,
                          drovik::Image* (ShapeTextureCache::*tex)(ShapeType) const) {
    ShapeTextureCache* cache = shapeCache();
    for (ShapeType t = 0; t < kSpriteSlots; t++) drawSub(target, batches[t], (cache->*tex)(t));
}

void SpriteBatch::Draw(drovik::Image* target) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    for (ShapeType t = 0; t < kSpriteSlots; t++) {
        drawSub(target, glowBatches[t], cache->glow(t));
        drawSub(target, simpleBatches[t], cache->simple(t));
        drawSub(target, filledGlowBatches[t], cache->glowFilled(t));
    }
}

void SpriteBatch::DrawTowerSprites(drovik::Image* target) {
    if (shapeCache()) drawSet(target, glowBatches, &ShapeTextureCache::tower);
}

void SpriteBatch::DrawFlyerShadowSprites(drovik::Image* target) {
    if (shapeCache()) drawSet(target, filledGlowBatches, &ShapeTextureCache::flyerShadow);
}

void SpriteBatch::DrawFilledSprites(drovik::Image* target) {
    if (shapeCache()) drawSet(target, filledGlowBatches, &ShapeTextureCache::glowFilled);
}

void SpriteBatch::DrawStrokeSprites(drovik::Image* target) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    for (ShapeType t = 0; t < kSpriteSlots; t++) {
        drawSub(target, glowBatches[t], cache->glow(t));
        drawSub(target, simpleBatches[t], cache->simple(t));
    }
}

void SpriteBatch::DrawFilledThenStrokes(drovik::Image* target) {
    DrawFilledSprites(target);
    DrawStrokeSprites(target);
}

}  // namespace hw::shapes
