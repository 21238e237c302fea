#pragma once

// Shapes pre-rendered in white into small textures, drawn tinted as sprites,
// and the batches that draw many of them with one call per texture.

#include <emmintrin.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "internal/draw/catalogue.hpp"
#include "internal/draw/trig.hpp"
#include "internal/draw/vertex_spread.hpp"

namespace hw::shapes {

inline constexpr int kCachedShapeTypes = 28;  // Triangle to Maelstrom
inline constexpr int kSpriteSlots = 32;

class ShapeTextureCache {
public:
    ShapeTextureCache(double refSize, double padding);

    void DrawCachedGlowShape(drovik::Image* dst, ShapeType t, RGBA c, double x, double y, double size,
                             double rotation, RGBA glow);

    // A type's texture of each set; nullptr where the set has none.
    drovik::Image* glow(ShapeType t) const { return at(glowTextures, t); }
    drovik::Image* glowFilled(ShapeType t) const { return at(glowFilledTextures, t); }
    drovik::Image* simple(ShapeType t) const { return at(simpleTextures, t); }
    drovik::Image* tower(ShapeType t) const { return at(towerTextures, t); }
    drovik::Image* flyerShadow(ShapeType t) const { return at(flyerShadowTextures, t); }
    double refSize() const { return ref; }
    // 1 / refSize() where that is a power of two, so that multiplying by
    // it divides exactly; 0 otherwise.
    double exactRefInverse() const { return refInverse; }
    double padding() const { return pad; }

private:
    using set = std::array<drovik::Image*, kSpriteSlots>;
    static drovik::Image* at(const set& s, ShapeType t) { return t >= 0 && t < kSpriteSlots ? s[t] : nullptr; }
    drovik::Image* newTexture();
    void renderTowerMaterial(drovik::Image* img, ShapeType t);
    void prepareAsSources();

    std::vector<std::unique_ptr<drovik::Image>> owned;
    set glowTextures{}, glowFilledTextures{}, simpleTextures{}, towerTextures{}, flyerShadowTextures{};
    double ref, pad, refInverse;
    int side;
};

// Builds the process-wide cache at a quality clamped to 1..4.
void InitShapeCacheWithQuality(int quality);
std::unique_ptr<ShapeTextureCache> NewShapeTextureCache(double refSize, double padding);
// The process-wide cache; nullptr until start-up builds it.
ShapeTextureCache* shapeCache();

// The cache's glow sprite, or vector glow drawing without a cache.
void DrawCachedGlowShape(drovik::Image* dst, ShapeType t, RGBA c, double x, double y, double size,
                         double rotation, RGBA glow);

// The small white textures of health-bar segments and upgrade rings.
struct HealthBarCache {
    std::unique_ptr<drovik::Image> segment;  // 4 by 4
};
struct UpgradeRingCache {
    std::unique_ptr<drovik::Image> ring;  // radius 32, line width 2, 72 by 72
    std::unique_ptr<drovik::Image> dot;   // diameter 6, 10 by 10
    int size = 32;
};
void InitHealthBarCache();
void InitUpgradeRingCache();
const HealthBarCache* healthBarCache();
const UpgradeRingCache* upgradeRingCache();

// A sprite as its four turned corners, its texture's size and its colour;
// its vertices are written where the draw is recorded.
struct alignas(64) queuedSprite {
    float xy[8];   // x and y of corner 0, then of 1, 2 and 3
    float tex[4];  // the texture's width and height, then +0 twice
    float colour[4];
};

struct spriteBatchData {
    std::vector<queuedSprite> sprites;
    int count = 0;
    // The texture's width and height, then +0 twice, as a queued sprite
    // keeps them.
    alignas(16) float tex[4] = {};
    // Half the width and the height, exact, for the corners' products.
    alignas(16) double half[2] = {};
    // The texture tex was read from since the last Reset: a run of sprites
    // of one texture asks for its size once.
    const drovik::Image* sizedBy = nullptr;
};

// How a queued sprite is placed, shared by the batch's calls and the
// enemy pass's inline ones.
namespace spritedetail {

// What a frame's sprites share: the layout scale and how a size becomes
// the factor of a texture's half extents.
struct spriteScale {
    double s, inv, ref;
    explicit spriteScale(const ShapeTextureCache& cache)
        : s(LayoutScale()), inv(cache.exactRefInverse()), ref(cache.refSize()) {}
    // A division per sprite is most of its latency; a power-of-two
    // reference size divides exactly by multiplying.
    [[gnu::always_inline]] double factor(double size) const {
        return inv != 0 ? size * s * 2 * inv : size * s * 2 / ref;
    }
    __m128d centre(double x, double y) const { return _mm_mul_pd(_mm_setr_pd(x, y), _mm_set1_pd(s)); }
};

// A turn's cosine and sine, then its sine and -cosine: a negated factor
// gives the negated product exactly, and adding a negated value is
// subtracting it, so two products serve all corners.
struct spriteTurn {
    __m128d csn, snc;
    spriteTurn(double cs, double sn)
        : csn(_mm_setr_pd(cs, sn)), snc(_mm_xor_pd(_mm_shuffle_pd(csn, csn, 1), _mm_setr_pd(0.0, -0.0))) {}
};

// The common case of a queued sprite: the batch's texture sized and room
// in it.
[[gnu::always_inline]] inline void place(spriteBatchData& b, int maxSprites, double k, __m128d centre,
                                         const spriteTurn& u, RGBA c) {
    const __m128 texSize = _mm_load_ps(b.tex);
    // Half the width and the height times k: halving is exact, so halving
    // the size first gives the halved product's bits.
    const __m128d half = _mm_mul_pd(_mm_load_pd(b.half), _mm_set1_pd(k));
    const int n = b.count;
    // The corners (-a,-h), (a,-h), (a,h), (-a,h) turned, x and y side by side.
    const __m128d along = _mm_mul_pd(_mm_unpacklo_pd(half, half), u.csn);
    const __m128d across = _mm_mul_pd(_mm_unpackhi_pd(half, half), u.snc);
    const __m128d back = _mm_sub_pd(centre, along), ahead = _mm_add_pd(centre, along);
    const __m128 c0 = _mm_cvtpd_ps(_mm_add_pd(back, across)), c1 = _mm_cvtpd_ps(_mm_add_pd(ahead, across));
    const __m128 c2 = _mm_cvtpd_ps(_mm_sub_pd(ahead, across)), c3 = _mm_cvtpd_ps(_mm_sub_pd(back, across));
    // One line per sprite, written whole: corners, size, colour.
    queuedSprite* sprites = b.sprites.data();
    float* q = sprites[n].xy;
    _mm_store_ps(q, _mm_movelh_ps(c0, c1));
    _mm_store_ps(q + 4, _mm_movelh_ps(c2, c3));
    _mm_store_ps(q + 8, texSize);
    _mm_store_ps(q + 12, unitColour(c));
    b.count = n + 1;
    if (n + 1 < maxSprites) _mm_prefetch(reinterpret_cast<const char*>(sprites + n + 1), _MM_HINT_T0);
}

}  // namespace spritedetail

class SpriteBatch {
public:
    explicit SpriteBatch(int maxSprites);
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    void SetTarget(drovik::Image* dst) { this->dst = dst; }
    drovik::Image* Target() const { return dst; }
    // The threads a large draw's vertices are written on.
    void SetSpread(const vertexSpread& s) { spread = s; }

    void AddGlowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c);
    void AddTowerSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c);
    void AddSimpleSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c);
    void AddFilledGlowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c);
    void AddFlyerShadowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c);
    // The same with the process's cache, which the shadow pass looks up
    // once: inline, as a call per flyer would save and restore its registers.
    [[gnu::always_inline]] void AddFlyerShadowSprite(const ShapeTextureCache& cache, ShapeType t, double x, double y,
                                                     double size, double rotation, RGBA c);

    // A rotation's cosine and sine, worked out once for the sprites a caller
    // turns by it; a sprite queued with one draws exactly as with the angle.
    struct Turn {
        double cs = 1, sn = 0;
    };
    Turn TurnOf(double rotation);
    // The same bits without the cache, for an angle no other sprite of the
    // frame is likely to share (a ground enemy's heading, a shot's): a
    // lookup there only misses and evicts the angles that do repeat.
    [[gnu::always_inline]] static Turn FreshTurnOf(double rotation) {
        const auto [cs, sn] = DrawingCosSin(rotation);
        return {cs, sn};
    }
    // The turns of two angles at once, each the bits TurnOf gives.
    [[gnu::always_inline]] static std::pair<Turn, Turn> TurnsOf(double a, double b) {
        const cosSinPair p = DrawingCosSin2(a, b);
        return {{p.cosA, p.sinA}, {p.cosB, p.sinB}};
    }
    // The same sprites turned by `turned`, rotation's turn; the rotation
    // serves the vector drawing where a shape has no texture.
    void AddGlowSprite(ShapeType t, double x, double y, double size, double rotation, Turn turned, RGBA c);
    void AddSimpleSprite(ShapeType t, double x, double y, double size, double rotation, Turn turned, RGBA c);
    void AddFilledGlowSprite(ShapeType t, double x, double y, double size, double rotation, Turn turned, RGBA c);

    // An ordinary enemy's sprites, queued in their order: the body's fill,
    // the kernel when it has one, then the outline. The fill and outline
    // share the body's centre and turn; each rotation serves the vector
    // drawing where a shape has no texture.
    struct EnemySprites {
        ShapeType shape;
        double x, y, fillSize, size, rotation;
        Turn body;
        RGBA fill, outline;
        bool glowOutline;
        bool kernel;
        bool glowKernel;
        ShapeType kernelShape;
        double kx, ky, kernelSize, kernelRotation;
        Turn kernelTurn;
        RGBA kernelColour;
    };
    // Inline: the enemy pass queues thousands a frame, and a call would take
    // the sprites through memory.
    [[gnu::always_inline]] void AddEnemySprites(const EnemySprites& e) {
        if (ShapeTextureCache* cache = shapeCache()) AddEnemySprites(*cache, e);
    }
    // The same with the process's cache, which a pass looks up once.
    [[gnu::always_inline]] void AddEnemySprites(const ShapeTextureCache& cache, const EnemySprites& e);

    void Draw(drovik::Image* target);
    void DrawTowerSprites(drovik::Image* target);
    void DrawFlyerShadowSprites(drovik::Image* target);
    void DrawFilledThenStrokes(drovik::Image* target);
    void DrawFilledSprites(drovik::Image* target);
    void DrawStrokeSprites(drovik::Image* target);
    void Reset();

    // Sprites refused because a sub-batch was full and no target was set.
    std::uint64_t Dropped() const { return dropped; }
    int MaxSprites() const { return maxSprites; }

private:
    using sub = std::array<spriteBatchData, kSpriteSlots>;
    // Inline in each Add: a call per sprite would save and restore its registers.
    [[gnu::always_inline]] void queue(const ShapeTextureCache& cache, sub& batches, drovik::Image* tex, ShapeType t,
                                      double x, double y, double size, double cs, double sn, RGBA c);
    [[gnu::noinline]] void queueMakingRoom(const ShapeTextureCache& cache, sub& batches, drovik::Image* tex,
                                           ShapeType t, double x, double y, double size, double cs, double sn, RGBA c);
    void queueTurning(const ShapeTextureCache& cache, sub& batches, drovik::Image* tex, ShapeType t, double x,
                      double y, double size, double rotation, RGBA c);
    [[gnu::noinline]] void addEnemySpritesApart(const EnemySprites& e);
    void drawSub(drovik::Image* target, spriteBatchData& b, drovik::Image* tex);
    void drawSet(drovik::Image* target, sub& batches, drovik::Image* (ShapeTextureCache::*tex)(ShapeType) const);

    // Every flyer of a frame turns by one angle, and a tower's or an
    // effect's sprites by a few: recent angles keep their cosine and sine,
    // a slot each picked by the angle's bits. Compared bit for bit, so -0
    // keeps its own sine. The lookup is inline; a miss works the angle out
    // of line, so that the caller's values stay in registers across the
    // common case. Each slot starts as the turn by +0, whose cosine and
    // sine are exact.
    struct cachedTurn {
        std::uint64_t bits = 0;
        double cs = 1, sn = 0;
    };
    [[gnu::always_inline]] const cachedTurn& turn(double rotation) {
        std::uint64_t bits;
        std::memcpy(&bits, &rotation, sizeof bits);
        auto& t = turns[size_t((bits * 0x9E3779B97F4A7C15ull) >> (64 - turnSlotBits))];
        if (t.bits != bits) [[unlikely]]
            return turnMissed(t, bits, rotation);
        return t;
    }
    [[gnu::noinline]] const cachedTurn& turnMissed(cachedTurn& slot, std::uint64_t bits, double rotation);

    drovik::graphics::RepeatedIndices quadIndices;
    // The vertices of a draw that cannot join the last one.
    std::vector<drovik::Vertex> drawBuffer;
    sub glowBatches, simpleBatches, filledGlowBatches;
    static constexpr int turnSlotBits = 6;
    std::array<cachedTurn, size_t(1) << turnSlotBits> turns{};
    int maxSprites;
    drovik::Image* dst = nullptr;
    std::uint64_t dropped = 0;
    vertexSpread spread;
};

std::unique_ptr<SpriteBatch> NewSpriteBatch(int maxSprites);

inline void SpriteBatch::AddEnemySprites(const ShapeTextureCache& cache, const EnemySprites& e) {
    using namespace spritedetail;
    const ShapeType t = e.shape, kt = e.kernelShape;
    drovik::Image* fillTex = cache.glowFilled(t);
    drovik::Image* outlineTex = e.glowOutline ? cache.glow(t) : cache.simple(t);
    drovik::Image* kernelTex = e.kernel ? (e.glowKernel ? cache.glow(kt) : cache.simple(kt)) : nullptr;
    auto ready = [this](const spriteBatchData& b, const drovik::Image* tex) {
        return b.sizedBy == tex && b.count < maxSprites;
    };
    // Every batch of the three sized and with room, and no batch met twice
    // (a shape its own kernel's, outlined as it is kernelled): the common case.
    spriteBatchData* fill = fillTex != nullptr ? &filledGlowBatches[t] : nullptr;
    spriteBatchData* outline = outlineTex != nullptr ? &(e.glowOutline ? glowBatches : simpleBatches)[t] : nullptr;
    spriteBatchData* kernel = kernelTex != nullptr ? &(e.glowKernel ? glowBatches : simpleBatches)[kt] : nullptr;
    if (fill != nullptr && outline != nullptr && ready(*fill, fillTex) && ready(*outline, outlineTex) &&
        (!e.kernel || (kernel != nullptr && kernel != outline && ready(*kernel, kernelTex)))) [[likely]] {
        const spriteScale scale(cache);
        const __m128d centre = scale.centre(e.x, e.y);
        const spriteTurn body(e.body.cs, e.body.sn);
        place(*fill, maxSprites, scale.factor(e.fillSize), centre, body, e.fill);
        if (e.kernel)
            place(*kernel, maxSprites, scale.factor(e.kernelSize), scale.centre(e.kx, e.ky),
                  spriteTurn(e.kernelTurn.cs, e.kernelTurn.sn), e.kernelColour);
        place(*outline, maxSprites, scale.factor(e.size), centre, body, e.outline);
        return;
    }
    addEnemySpritesApart(e);
}

inline void SpriteBatch::AddFlyerShadowSprite(const ShapeTextureCache& cache, ShapeType t, double x, double y,
                                              double size, double rotation, RGBA c) {
    using namespace spritedetail;
    drovik::Image* tex = cache.flyerShadow(t);  // none out of the slots' range
    if (tex == nullptr) return;
    spriteBatchData& b = filledGlowBatches[t];
    if (b.sizedBy == tex && b.count < maxSprites) [[likely]] {
        const cachedTurn& u = turn(rotation);
        const spriteScale scale(cache);
        place(b, maxSprites, scale.factor(size), scale.centre(x, y), spriteTurn(u.cs, u.sn), c);
        return;
    }
    AddFlyerShadowSprite(t, x, y, size, rotation, c);
}

}  // namespace hw::shapes
