/*
 * Draws enemy shapes as textured quads, grouped by shape so that many instances share one draw
 * call. Begin sets the target and empties the queues, Add links instances into a list per shape,
 * and Draw turns each list into vertices and flushes it. Draw also drops the target, so each round
 * of Add calls needs a new Begin.
 */
#include "internal/render/shapes/enemy_liquid.hpp"

#include <cmath>

#include "internal/draw/draw_counters.hpp"
#include "internal/draw/effect.hpp"
#include "internal/draw/internal.hpp"
#include "internal/draw/shape_cache.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<EnemyLiquidBatch> liquid;

}  // namespace

EnemyLiquidBatch* EnemyLiquid() { return liquid.get(); }

hw::Result<void> InitEnemyLiquidShader() {
    if (liquid) return hw::Ok();
    auto sh = compileEffect("enemy_energy", "enemy_energy", 1);
    if (!sh) return hw::Fail(sh.error());
    auto b = std::make_unique<EnemyLiquidBatch>();
    b->shader = std::move(*sh);
    // Published only once the shader is in place; a failed compile leaves liquid null, and a later
    // call tries again.
    liquid = std::move(b);
    return hw::Ok();
}

EnemyLiquidBatch::EnemyLiquidBatch() {
    for (auto& b : buckets) {
        b.vertices.resize(2048);
        b.indices.resize(3072);
        for (std::uint32_t k = 0; k < 512; k++) {
            // Two triangles per quad, sharing the diagonal: quad 1 uses vertices 4, 5, 6 and 4, 6,
            // 7. The pattern never changes, so later code writes only vertices.
            std::uint32_t q[6] = {4 * k, 4 * k + 1, 4 * k + 2, 4 * k, 4 * k + 2, 4 * k + 3};
            std::copy(q, q + 6, b.indices.begin() + 6 * k);
        }
    }
    instances.resize(3000);
    // Index 0 is a valid instance, so -1 marks an empty list and also ends each next chain.
    instanceHead.fill(-1);
    instanceTail.fill(-1);
}

void EnemyLiquidBatch::Begin(drovik::Image* t, bool still, double time) {
    target = t;
    // A still batch fixes the time uniform at 0, whatever time is passed.
    uniforms = still ? 0.f : static_cast<float>(time);
    for (auto& b : buckets) b.count = 0;
    instanceHead.fill(-1);
    instanceTail.fill(-1);
    instanceCount = 0;
}

bool EnemyLiquidBatch::Add(shapetype::ShapeType shape, RGBA c, double cx, double cy, double size, double rotation,
                           double phase) {
    ShapeTextureCache* cache = shapeCache();
    // The range test must come before shape indexes the 32-entry head and tail arrays. False means
    // nothing was queued.
    if (!cache || !target || shape < 0 || shape >= 32 || !cache->glowFilled(shape)) return false;
    if (instanceCount >= static_cast<int>(instances.size())) return false;
    int i = instanceCount++;
    instances[static_cast<size_t>(i)] = {shape, cx, cy, size, rotation, phase, c, -1};
    // Appending at the tail keeps Add order within a shape: if instances 0 and 3 share a shape,
    // head is 0, instance 0 points to 3, and tail becomes 3.
    if (instanceTail[shape] >= 0) instances[static_cast<size_t>(instanceTail[shape])].next = i;
    else instanceHead[shape] = i;
    instanceTail[shape] = i;
    return true;
}

void EnemyLiquidBatch::addGeometry(const enemyLiquidInstance& in) {
    enemyLiquidBucket& b = buckets[static_cast<size_t>(in.shape)];
    // A bucket holds 512 quads (2048 vertices), so a full one is drawn before the next is written:
    // 600 instances of one shape make draws of 512 and 88.
    if (b.count > 511) flush(in.shape);
    ShapeTextureCache* cache = shapeCache();
    drovik::Image* tex = cache->glowFilled(in.shape);
    auto [tw, th] = tex->Size();
    double s = LayoutScale(), rho = 0.94 * in.size * s;
    // Half extents of the quad, scaled so that refSize texels span 2 * rho. With size 100, scale
    // 1, refSize 128 and a texture 256 wide, rho is 94 and a is 188.
    double a = tw * (2 * rho / cache->refSize()) / 2, h = th * (2 * rho / cache->refSize()) / 2;
    double cs = std::cos(in.rotation), sn = std::sin(in.rotation), x = in.cx * s, y = in.cy * s;
    const double loc[4][2] = {{-a, -h}, {a, -h}, {a, h}, {-a, h}};
    const float src[4][2] = {{0, 0}, {static_cast<float>(tw), 0}, {static_cast<float>(tw), static_cast<float>(th)},
                             {0, static_cast<float>(th)}};
    size_t base = 4 * static_cast<size_t>(b.count);
    for (int i = 0; i < 4; i++) {
        drovik::Vertex v = whiteVertex(f32(x + loc[i][0] * cs - loc[i][1] * sn), f32(y + loc[i][0] * sn + loc[i][1] * cs),
                                       in.col);
        v.SrcX = src[i][0];
        v.SrcY = src[i][1];
        // All four corners carry the same centre, radius and phase, so these values stay constant
        // across the quad and instances can differ within one draw call.
        v.Custom0 = f32(x);
        v.Custom1 = f32(y);
        v.Custom2 = f32(rho);
        v.Custom3 = f32(in.phase);
        b.vertices[base + i] = v;
    }
    b.count++;
}

void EnemyLiquidBatch::flush(int shape) {
    enemyLiquidBucket& b = buckets[static_cast<size_t>(shape)];
    ShapeTextureCache* cache = shapeCache();
    drovik::Image* tex = cache ? cache->glowFilled(shape) : nullptr;
    if (b.count == 0 || !target || !shader || !tex) return;
    size_t n = static_cast<size_t>(b.count);
    opts.Images[0] = tex;
    target->DrawTrianglesShaderRaw(std::span(b.vertices).first(4 * n), std::span(b.indices).first(6 * n), shader.get(),
                                   reinterpret_cast<const std::uint32_t*>(&uniforms), dwords, &opts);
    // Cleared so that opts holds no texture between draws.
    opts.Images[0] = nullptr;
    b.count = 0;
    drawsInLastFrame++;
    countShaderDraw(&ShaderDrawCounters::effects);
}

void EnemyLiquidBatch::Draw() {
    drawsInLastFrame = 0;
    if (target) {
        // Shapes are submitted in ascending number, so Add order does not carry over between
        // different shapes.
        for (int t = 0; t < 32; t++) {
            for (int i = instanceHead[t]; i >= 0; i = instances[static_cast<size_t>(i)].next) {
                addGeometry(instances[static_cast<size_t>(i)]);
            }
            flush(t);
        }
    }
    instanceCount = 0;
    instanceHead.fill(-1);
    instanceTail.fill(-1);
    target = nullptr;
}

}  // namespace hw::shapes
