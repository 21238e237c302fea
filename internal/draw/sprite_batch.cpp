/*
 * Collects sprites by shape type in three sets of batches and draws each batch with one triangle
 * call on one texture. An Add method picks the texture and set, and queue stores the sprite's
 * corners, size and colour; queueMakingRoom steps in when the batch has not been sized for that
 * texture or is full. The draw methods expand stored sprites into vertices but leave the counts
 * alone, so Reset must run before the next frame's sprites are queued. Tower sprites share the
 * glow batches and flyer shadows the filled ones, so each needs the draw method that names its own
 * textures.
 */
#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "internal/draw/internal.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/draw/trig.hpp"

namespace hw::shapes {

// A negative limit becomes 0. All storage is allocated here, because queueing writes by index and
// never grows a vector. The limit holds per type and set, so memory is 96 batches of 64-byte
// sprites: about 6 MB for a limit of 1000.
SpriteBatch::SpriteBatch(int n) : maxSprites(n < 0 ? 0 : n) {
    size_t m = static_cast<size_t>(maxSprites);
    // Two triangles share the diagonal from corner 0 to corner 2. The pattern repeats every 4
    // vertices, so the second sprite uses 4, 5, 6, 4, 6, 7.
    static constexpr std::uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    quadIndices = drovik::graphics::RepeatedIndices(quad, 4, m);
    drawBuffer.resize(4 * m);
    for (sub* s : {&glowBatches, &simpleBatches, &filledGlowBatches})
        for (auto& b : *s) b.sprites.resize(m);
}

std::unique_ptr<SpriteBatch> NewSpriteBatch(int maxSprites) { return std::make_unique<SpriteBatch>(maxSprites); }

// Forgetting the texture as well as the count makes the next sprite read its texture's size again,
// which is needed when the batch then serves another texture set.
void SpriteBatch::Reset() {
    for (sub* s : {&glowBatches, &simpleBatches, &filledGlowBatches}) {
        for (auto& b : *s) b.count = 0, b.sizedBy = nullptr;
    }
}

namespace {

// A sprite's four vertices: destination, source corner, colour, no custom
// values. The source corners (0,0), (w,0), (w,h), (0,h) are never -0.
template <class Finish>
struct spriteCorners {
    __m128 p[4], colour;

    spriteCorners(const Finish& finish, const queuedSprite& q) {
        // The aligned loads rely on the sprite's 64-byte alignment. The third value of the size is
        // zero and supplies the zeros of the source corners.
        const __m128 xy01 = _mm_load_ps(q.xy), xy23 = _mm_load_ps(q.xy + 4), t = _mm_load_ps(q.tex);
        const __m128 s01 = _mm_shuffle_ps(t, t, _MM_SHUFFLE(2, 0, 2, 2));  // 0, 0, w, 0
        const __m128 s23 = _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 2, 1, 0));  // w, h, 0, h
        // Low halves join with low and high with high, so each entry holds x, y and then the
        // source corner: p[1] is x1, y1, w, 0.
        p[0] = _mm_movelh_ps(xy01, s01);
        p[1] = _mm_movehl_ps(s01, xy01);
        p[2] = _mm_movelh_ps(xy23, s23);
        p[3] = _mm_movehl_ps(s23, xy23);
        colour = finish.colour(_mm_load_ps(q.colour));
    }
    void put(const Finish& finish, float* out, size_t k) const {
        finish.putColouredPlainSource(out, p[k], colour, _mm_setzero_ps());
    }
};

// The range counts vertices, not sprites, and may begin or end inside a sprite. With first 6 and n
// 7, corners 2 and 3 of sprite 1 are written singly, sprite 2 whole, then corner 0 of sprite 3.
// The output starts at the range's own first vertex.
template <class Finish>
void writeSprites(const Finish& finish, const queuedSprite* sprites, size_t first, size_t n, float* out) {
    size_t v = first, end = first + n;
    // Corners one at a time up to the first whole sprite and after the last.
    const size_t f = finish.stride;
    for (; v < end && v % 4 != 0; v++, out += f) spriteCorners(finish, sprites[v / 4]).put(finish, out, v % 4);
    for (const queuedSprite* q = sprites + v / 4; v + 4 <= end; v += 4, out += 4 * f, q++) {
        const spriteCorners<Finish> c(finish, *q);
        c.put(finish, out, 0);
        c.put(finish, out + f, 1);
        c.put(finish, out + 2 * f, 2);
        c.put(finish, out + 3 * f, 3);
    }
    for (; v < end; v++, out += f) spriteCorners(finish, sprites[v / 4]).put(finish, out, v % 4);
}

// The context is the batch's sprite array. Ranges of one draw may be written on several threads,
// so this only reads the sprites and writes only through out. Dispatching once per range keeps the
// choice of finish out of the vertex loop.
void writeSpriteVertices(const void* ctx, size_t first, size_t n, float* out, const drovik::VertexFinish& finishing) {
    // A copy of its own: the stores through out cannot then touch it.
    const drovik::VertexFinish finish = finishing;
    const auto* sprites = static_cast<const queuedSprite*>(ctx);
    finish.dispatch([&](const auto& fin) { writeSprites(fin, sprites, first, n, out); });
}

}  // namespace

// An empty batch or a missing texture or target draws nothing. The count never exceeds the limit,
// so 4 * n vertices fit the buffer sized in the constructor. The count is left as it is: drawing
// twice without a Reset draws the sprites twice.
void SpriteBatch::drawSub(drovik::Image* target, spriteBatchData& b, drovik::Image* tex) {
    if (b.count == 0 || !tex || !target) return;
    size_t n = static_cast<size_t>(b.count);
    spreadSource held;
    target->DrawTriangles32(spreadVertices(4 * n, writeSpriteVertices, b.sprites.data(), spread, held),
                            std::span(drawBuffer).first(4 * n), quadIndices, n, tex, nullptr);
}

// Replaces whichever angle held the slot. The returned reference stays good only until another
// angle falls into the same slot, so callers read the cosine and sine at once.
const SpriteBatch::cachedTurn& SpriteBatch::turnMissed(cachedTurn& slot, std::uint64_t bits, double rotation) {
    const auto [cs, sn] = DrawingCosSin(rotation);
    slot = {bits, cs, sn};
    return slot;
}

SpriteBatch::Turn SpriteBatch::TurnOf(double rotation) {
    const cachedTurn& t = turn(rotation);
    return {t.cs, t.sn};
}

inline void SpriteBatch::queue(const ShapeTextureCache& cache, sub& batches, drovik::Image* tex, ShapeType t, double x,
                        double y, double size, double cs, double sn, RGBA c) {
    // The type indexes the batches, so the range must be checked before the lookup.
    if (t < 0 || t >= kSpriteSlots) return;
    // The turn comes as two values, paired here from their registers: a
    // turn passed whole is stored by halves and loaded at once, and that
    // load waits for both stores.
    const spritedetail::spriteTurn u(cs, sn);
    spriteBatchData& b = batches[t];
    // A new texture's size or a full batch: out of line and left by a tail
    // call, so that the common case calls nothing and saves no registers.
    if (b.sizedBy != tex || b.count >= maxSprites) [[unlikely]]
        return queueMakingRoom(cache, batches, tex, t, x, y, size, cs, sn, c);
    // For a 48 by 48 texture, reference size 32, size 16 and scale 1 the factor is 1 and the half
    // extents are 24, so an unturned sprite at (100, 100) spans 76 to 124.
    const spritedetail::spriteScale scale(cache);
    spritedetail::place(b, maxSprites, scale.factor(size), scale.centre(x, y), u, c);
}

// Where a batch of the three is unsized or full, or met twice: each sprite
// on its own, as the single calls queue it.
void SpriteBatch::addEnemySpritesApart(const EnemySprites& e) {
    const ShapeType t = e.shape, kt = e.kernelShape;
    // When kernel and outline share a batch they need two free places, while the inline check
    // vouches for one; here each call checks for itself. The order matches the inline path, which
    // keeps the outline above the kernel within a shared batch.
    AddFilledGlowSprite(t, e.x, e.y, e.fillSize, e.rotation, e.body, e.fill);
    if (e.kernel) {
        if (e.glowKernel)
            AddGlowSprite(kt, e.kx, e.ky, e.kernelSize, e.kernelRotation, e.kernelTurn, e.kernelColour);
        else
            AddSimpleSprite(kt, e.kx, e.ky, e.kernelSize, e.kernelRotation, e.kernelTurn, e.kernelColour);
    }
    if (e.glowOutline)
        AddGlowSprite(t, e.x, e.y, e.size, e.rotation, e.body, e.outline);
    else
        AddSimpleSprite(t, e.x, e.y, e.size, e.rotation, e.body, e.outline);
}

void SpriteBatch::queueMakingRoom(const ShapeTextureCache& cache, sub& batches, drovik::Image* tex, ShapeType t,
                                  double x, double y, double size, double cs, double sn, RGBA c) {
    spriteBatchData& b = batches[t];
    // Sprites already queued keep the size stored with them, but a batch is drawn with a single
    // texture, so sprites of two textures must not share it between resets.
    if (b.sizedBy != tex) {
        auto [tw, th] = tex->Size();
        _mm_store_ps(b.tex, _mm_setr_ps(static_cast<float>(tw), static_cast<float>(th), 0, 0));
        _mm_store_pd(b.half, _mm_mul_pd(_mm_cvtps_pd(_mm_load_ps(b.tex)), _mm_set1_pd(0.5)));
        b.sizedBy = tex;
    }
    if (b.count >= maxSprites) {
        // With a limit of 0, emptying the batch would make no room and the call to queue below
        // would never end.
        if (!dst || maxSprites == 0) {
            dropped++;
            return;
        }
        // The full batch goes to the target now, ahead of sprites still waiting in other batches,
        // so it lies beneath whatever they draw later.
        drawSub(dst, b, tex);
        b.count = 0;
    }
    // The batch is now sized for this texture and has room, so queue takes its common path and
    // does not return here.
    queue(cache, batches, tex, t, x, y, size, cs, sn, c);
}

inline void SpriteBatch::queueTurning(const ShapeTextureCache& cache, sub& batches, drovik::Image* tex, ShapeType t,
                                      double x, double y, double size, double rotation, RGBA c) {
    const cachedTurn& u = turn(rotation);
    queue(cache, batches, tex, t, x, y, size, u.cs, u.sn, c);
}

// Without a cache the sprite is skipped and not counted as dropped. A shape without a texture is
// drawn at once on the target set by SetTarget, and so lies under batched sprites drawn there
// later.
void SpriteBatch::AddGlowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->glow(t))
        return queueTurning(*cache, glowBatches, tex, t, x, y, size, rotation, c);
    if (dst) DrawGlowShape(dst, t, c, false, x, y, size, rotation, c);
}

void SpriteBatch::AddGlowSprite(ShapeType t, double x, double y, double size, double rotation, Turn turned, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->glow(t))
        return queue(*cache, glowBatches, tex, t, x, y, size, turned.cs, turned.sn, c);
    if (dst) DrawGlowShape(dst, t, c, false, x, y, size, rotation, c);
}

// These sprites wait in the glow batches and need DrawTowerSprites, as Draw would use the plain
// glow textures. A type without a tower texture has no glow texture either, so the last line ends
// in vector drawing.
void SpriteBatch::AddTowerSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->tower(t))
        return queueTurning(*cache, glowBatches, tex, t, x, y, size, rotation, c);
    AddGlowSprite(t, x, y, size, rotation, c);
}

void SpriteBatch::AddSimpleSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->simple(t))
        return queueTurning(*cache, simpleBatches, tex, t, x, y, size, rotation, c);
    if (dst) DrawShape(dst, t, c, false, x, y, size, rotation, 2);
}

void SpriteBatch::AddSimpleSprite(ShapeType t, double x, double y, double size, double rotation, Turn turned, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->simple(t))
        return queue(*cache, simpleBatches, tex, t, x, y, size, turned.cs, turned.sn, c);
    if (dst) DrawShape(dst, t, c, false, x, y, size, rotation, 2);
}

void SpriteBatch::AddFilledGlowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->glowFilled(t))
        return queueTurning(*cache, filledGlowBatches, tex, t, x, y, size, rotation, c);
    if (dst) DrawGlowShape(dst, t, c, true, x, y, size, rotation, c);
}

void SpriteBatch::AddFilledGlowSprite(ShapeType t, double x, double y, double size, double rotation, Turn turned,
                                      RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->glowFilled(t))
        return queue(*cache, filledGlowBatches, tex, t, x, y, size, turned.cs, turned.sn, c);
    if (dst) DrawGlowShape(dst, t, c, true, x, y, size, rotation, c);
}

// A type without a shadow texture is skipped, with no vector fallback. Shadows share batches with
// filled bodies, so they must be drawn and reset before bodies are queued in the same object.
void SpriteBatch::AddFlyerShadowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c) {
    ShapeTextureCache* cache = shapeCache();
    if (!cache) return;
    if (drovik::Image* tex = cache->flyerShadow(t))
        queueTurning(*cache, filledGlowBatches, tex, t, x, y, size, rotation, c);
}

// The member pointer selects the texture set. The cache is used without a check here, so callers
// make sure that it exists.
void SpriteBatch::drawSet(drovik::Image* target, sub& batches,
                          drovik::Image* (ShapeTextureCache::*tex)(ShapeType) const) {
    ShapeTextureCache* cache = shapeCache();
    for (ShapeType t = 0; t < kSpriteSlots; t++) drawSub(target, batches[t], (cache->*tex)(t));
}

// Goes type by type, so a type's fill covers its own strokes and higher types cover lower ones.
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

// All fills are drawn before the first stroke, so an outline stays visible over the fills of other
// types too.
void SpriteBatch::DrawFilledThenStrokes(drovik::Image* target) {
    DrawFilledSprites(target);
    DrawStrokeSprites(target);
}

}  // namespace hw::shapes
