#pragma once

// Shapes pre-rendered in white into small textures, drawn tinted as sprites,
// and the batches that draw many of them with one call per texture.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "internal/render/shapes/catalogue.hpp"
#include "internal/render/shapes/trig.hpp"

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

class SpriteBatch {
public:
    explicit SpriteBatch(int maxSprites);
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    void SetTarget(drovik::Image* dst) { this->dst = dst; }

    void AddGlowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c);
    void AddTowerSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c);
    void AddSimpleSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c);
    void AddFilledGlowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c);
    void AddFlyerShadowSprite(ShapeType t, double x, double y, double size, double rotation, RGBA c);

    // A rotation's cosine and sine, worked out once for the sprites a caller
    // turns by it; a sprite queued with one draws exactly as with the angle.
    struct Turn {
        double cs = 1, sn = 0;
    };
    Turn TurnOf(double rotation);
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
    void AddEnemySprites(const EnemySprites& e);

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
    void queue(const ShapeTextureCache& cache, sub& batches, drovik::Image* tex, ShapeType t, double x, double y,
               double size, double cs, double sn, RGBA c);
    [[gnu::noinline]] void queueMakingRoom(const ShapeTextureCache& cache, sub& batches, drovik::Image* tex,
                                           ShapeType t, double x, double y, double size, double cs, double sn, RGBA c);
    void queueTurning(const ShapeTextureCache& cache, sub& batches, drovik::Image* tex, ShapeType t, double x,
                      double y, double size, double rotation, RGBA c);
    void drawSub(drovik::Image* target, spriteBatchData& b, drovik::Image* tex);
    void drawSet(drovik::Image* target, sub& batches, drovik::Image* (ShapeTextureCache::*tex)(ShapeType) const);

    // The lookup is inlined into queue; a miss works the angle out of line,
    // so that queue's values stay in registers across the common case.
    // Each slot starts as the turn by +0, whose cosine and sine are exact.
    struct cachedTurn {
        std::uint64_t bits = 0;
        double cs = 1, sn = 0;
    };
    const cachedTurn& turn(double rotation);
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
};

std::unique_ptr<SpriteBatch> NewSpriteBatch(int maxSprites);

}  // namespace hw::shapes
