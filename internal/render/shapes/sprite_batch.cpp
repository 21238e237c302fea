/*
 * Collects textured sprites per shape type and turns a whole batch into a single indexed triangle
 * draw. The Add methods look up a texture in the shared shape cache and pass it to queue, which
 * scales and turns the sprite and stores its four corners; the Draw methods look the texture up
 * again and let drawSub stream the vertices through writeSpriteVertices. Drawing leaves the counts
 * alone, so the same sprites can be drawn again until Reset. Tower sprites share glowBatches with
 * glow sprites, and flyer shadows share filledGlowBatches with filled ones. The Draw method called
 * decides the texture, so it must match what was added since the last Reset.
 */
#include <xmmintrin.h>

#include <cmath>
#include <cstring>

#include "internal/render/shapes/internal.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/render/shapes/trig.hpp"

namespace hw::shapes {

// A negative capacity becomes zero. The sprite arrays get their full size here, so queue can write
// by index without ever growing them. The indices split a quad into the triangles 0-1-2 and 0-2-3,
// which relies on the corners being stored in order around the outline.
SpriteBatch::SpriteBatch(int n) : maxSprites(n < 0 ? 0 : n) {
    size_t m = static_cast<size_t>(maxSprites);
    static constexpr std::uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    quadIndices = drovik::graphics::RepeatedIndices(quad, 4, m);
    drawBuffer.resize(4 * m);
    for (sub* s : {&glowBatches, &simpleBatches, &filledGlowBatches})
        for (auto& b : *s) b.sprites.resize(m);
}

std::unique_ptr<SpriteBatch> NewSpriteBatch(int maxSprites) { return std::make_unique<SpriteBatch>(maxSprites); }

void SpriteBatch::Reset() {
    for (sub* s : {&glowBatches, &simpleBatches, &filledGlowBatches}) {
        // Clearing sizedBy makes the next queue call read the texture size afresh, even for the
        // same image pointer. The sprite storage stays allocated and is overwritten.
        for (auto& b : *s) b.count = 0, b.sizedBy = nullptr;
    }
}

namespace {

// Corner k of a sprite: destination, source corner, colour, no custom values.
template <size_t k, class Finish>
void putSpriteCorner(const Finish& finish, float* out, const queuedSprite& q, __m128 colour) {
    // Corners 1 and 2 take the texture's right edge, 2 and 3 its bottom edge, so corner 2 samples
    // (texW, texH). This order has to agree with the X and Y arrays built in queue.
    const float sx = k == 1 || k == 2 ? q.texW : 0, sy = k >= 2 ? q.texH : 0;
    finish.put(out, _mm_setr_ps(q.x[k], q.y[k], sx, sy), colour, _mm_setzero_ps());
}

// Turns a corner number known only at run time into the compile-time one; needed just for the
// partial sprites at the ends of a range.
template <class Finish>
void putSpriteCorner(const Finish& finish, float* out, const queuedSprite& q, size_t k) {
    // An aligned load: colour must sit on a 16-byte boundary.
    const __m128 c = _mm_load_ps(q.colour);
    switch (k) {
        case 0: return putSpriteCorner<0>(finish, out, q, c);
        case 1: return putSpriteCorner<1>(finish, out, q, c);
        case 2: return putSpriteCorner<2>(finish, out, q, c);
        default: return putSpriteCorner<3>(finish, out, q, c);
    }
}

template <class Finish>
void writeSprites(const Finish& finish, const queuedSprite* sprites, size_t first, size_t n, float* out) {
    // The range counts vertices, not sprites: vertex v is corner v % 4 of sprite v / 4 and takes
    // 12 floats. With first = 6 and n = 9, vertices 6 and 7 finish sprite 1, vertices 8 to 11 are
    // sprite 2 whole, and 12 to 14 begin sprite 3.
    size_t v = first, end = first + n;
    // Corners one at a time up to the first whole sprite and after the last.
    for (; v < end && v % 4 != 0; v++, out += 12) putSpriteCorner(finish, out, sprites[v / 4], v % 4);
    for (; v + 4 <= end; v += 4, out += 48) {
        const queuedSprite& q = sprites[v / 4];
        // The colour is loaded once for all four corners, which the loops at either end cannot do.
        const __m128 c = _mm_load_ps(q.colour);
        putSpriteCorner<0>(finish, out, q, c);
        putSpriteCorner<1>(finish, out + 12, q, c);
        putSpriteCorner<2>(finish, out + 24, q, c);
        putSpriteCorner<3>(finish, out + 36, q, c);
    }
    for (; v < end; v++, out += 12) putSpriteCorner(finish, out, sprites[v / 4], v % 4);
}

// The callback drawSub hands to the vertex source; ctx is the batch's sprite array, so that array
// must stay unchanged while the draw reads it. Resolving the finish outside the loop lets
// writeSprites be instantiated for the concrete type instead of choosing per vertex.
void writeSpriteVertices(const void* ctx, size_t first, size_t n, float* out, const drovik::VertexFinish& finishing) {
    // A copy of its own: the stores through out cannot then touch it.
    const drovik::VertexFinish finish = finishing;
    const auto* sprites = static_cast<const queuedSprite*>(ctx);
    finish.dispatch([&](const auto& fin) { writeSprites(fin, sprites, first, n, out); });
}

}  // namespace

void SpriteBatch::drawSub(drovik::Image* target, spriteBatchData& b, drovik::Image* tex) {
    // A missing texture or target skips the draw but leaves the sprites queued.
    if (b.count == 0 || !tex || !target) return;
    size_t n = static_cast<size_t>(b.count);
    target->DrawTriangles32(drovik::VertexSource(4 * n, writeSpriteVertices, b.sprites.data()),
                            std::span(drawBuffer).first(4 * n), quadIndices, n, tex, nullptr);
}

// Stores a sprite in target pixels, with its corners already turned, so drawing needs no
// trigonometry. The caller guarantees a non-null tex.
void SpriteBatch::queue(const ShapeTextureCache& cache, sub& batches, drovik::Image* tex, ShapeType t, double x,
                        double y, double size, double rotation, RGBA c) {
    // A type outside the slots is ignored without counting as dropped.
    if (t < 0 || t >= kSpriteSlots) return;
    spriteBatchData& b = batches[t];
    // The size is read once per texture rather than once per sprite. It is also copied into the
    // sprite, so sprites already queued keep the size they were added with.
    if (b.sizedBy != tex) {
        auto [tw, th] = tex->Size();
        b.texW = static_cast<float>(tw), b.texH = static_cast<float>(th), b.sizedBy = tex;
    }
    // A full batch is drawn to dst at once and refilled from the start: with room for 100, the
    // 101st sprite draws the first 100 and becomes sprite 0. Those 100 then lie beneath whatever
    // is drawn later. Without dst the new sprite is dropped and counted. The test for zero
    // capacity also keeps the write below out of an empty array.
    if (b.count >= maxSprites) {
        if (!dst || maxSprites == 0) {
            dropped++;
            return;
        }
        drawSub(dst, b, tex);
        b.count = 0;
    }
    // A division per sprite is most of its latency; a power-of-two
    // reference size divides exactly by multiplying.
    const double s = LayoutScale(), inv = cache.exactRefInverse();
    // Target pixels per texture pixel. Size 10 at scale 1.5 with a reference size of 64 gives 30 /
    // 64 = 0.46875, so a texture 80 wide is drawn 37.5 wide and a, its half width, is 18.75.
    const double k = inv != 0 ? size * s * 2 * inv : size * s * 2 / cache.refSize();
    double a = b.texW * k / 2, h = b.texH * k / 2;
    const auto [cs, sn] = turn(rotation);
    // The corners (-a,-h), (a,-h), (a,h), (-a,h) turned: a negated factor
    // gives the negated product exactly, so four products serve all corners.
    const double xs = x * s, ys = y * s, acs = a * cs, asn = a * sn, hsn = h * sn, hcs = h * cs;
    // A quarter turn (cosine 0, sine 1) at the origin with a = 2 and h = 1 puts corner 0 at (1,
    // -2).
    const double X[4] = {(xs - acs) + hsn, (xs + acs) + hsn, (xs + acs) - hsn, (xs - acs) - hsn};
    const double Y[4] = {(ys - asn) - hcs, (ys + asn) - hcs, (ys + asn) + hcs, (ys - asn) + hcs};
    // One line per sprite, written whole: x, y, then size and colour.
    float* q = &b.sprites[static_cast<size_t>(b.count)].x[0];
    // The offsets 0, 4, 8 and 12 assume queuedSprite is laid out as x, y, the texture size padded
    // to four floats, then colour, on a 16-byte boundary. Reordering its fields breaks these
    // stores without a compile error.
    _mm_store_ps(q, _mm_setr_ps(f32(X[0]), f32(X[1]), f32(X[2]), f32(X[3])));
    _mm_store_ps(q + 4, _mm_setr_ps(f32(Y[0]), f32(Y[1]), f32(Y[2]), f32(Y[3])));
    _mm_store_ps(q + 8, _mm_setr_ps(b.texW, b.texH, 0, 0));
    _mm_store_ps(q + 12, unitColour(c));
    b.count++;
    // The check keeps the subspan inside the array, since after the last slot there is no next
    // sprite to fetch.
    if (b.count < maxSprites) prefetchNext(std::span<const queuedSprite>(b.sprites).subspan(size_t(b.count), 1));
}

// A body, its kernel and its outline come turned by the same angle in a
// row, and every flyer of a frame by one angle: recent angles keep their
// cosine and sine, a slot each picked by the angle's bits. Compared bit
// for bit, so -0 keeps its own sine.
std::pair<double, double> SpriteBatch::turn(double rotation) {
    std::uint64_t bits;
    std::memcpy(&bits, &rotation, sizeof bits);
    // Multiplying carries the low bits upward, and the top turnSlotBits bits choose the slot. Two
    // angles that share a slot merely evict each other; the bit comparison below keeps the result
    // right.
    auto& t = turns[size_t((bits * 0x9E3779B97F4A7C15ull) >> (64 - turnSlotBits))];
    if (t.bits != bits) {
        const auto [cs, sn] = DrawingCosSin(rotation);
        t = {bits, cs, sn};
    }
    return {t.cs, t.sn};
}

// When the type has no glow texture the shape is drawn to dst straight away, so it ends up beneath
// the batched sprites drawn later.
void SpriteBatch::AddGlowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->glow(t)) return queue(*cache, glowBatches, tex, t, x, y, size, rotation, c);
    if (dst) DrawGlowShape(dst, t, c, false, x, y, size, rotation, c);
}

void SpriteBatch::AddTowerSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->tower(t)) return queue(*cache, glowBatches, tex, t, x, y, size, rotation, c);
    // Without a tower texture the sprite becomes a glow sprite, with that method's own fallback.
    AddGlowSprite(t, x, y, size, rotation, c);
}

void SpriteBatch::AddSimpleSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->simple(t)) return queue(*cache, simpleBatches, tex, t, x, y, size, rotation, c);
    if (dst) DrawShape(dst, t, c, false, x, y, size, rotation, 2);
}

void SpriteBatch::AddFilledGlowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->glowFilled(t))
        return queue(*cache, filledGlowBatches, tex, t, x, y, size, rotation, c);
    if (dst) DrawGlowShape(dst, t, c, true, x, y, size, rotation, c);
}

void SpriteBatch::AddFlyerShadowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    // There is no fallback here: a type without a shadow texture casts no shadow.
    if (drovik::Image* tex = cache->flyerShadow(t)) queue(*cache, filledGlowBatches, tex, t, x, y, size, rotation, c);
}

// The member pointer names the cache lookup, so one loop serves several sets. Callers check the
// cache first, as it is dereferenced here unchecked.
void SpriteBatch::drawSet(drovik::Image* target, sub& batches,
                          drovik::Image* (ShapeTextureCache::*tex)(ShapeType) const) {
    ShapeTextureCache* cache = shapeCache();
    for (ShapeType t = 0; t < kSpriteSlots; t++) drawSub(target, batches[t], (cache->*tex)(t));
}

// Goes type by type, so the outlines of a later type can cover the fills of an earlier one, and
// within a type the fills come last. DrawFilledThenStrokes is the choice when all fills must lie
// beneath all strokes.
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
