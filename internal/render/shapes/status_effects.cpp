/*
 * Draws three kinds of status display: aura quads in one batch, status effects as circles grouped
 * by kind, and rings of coloured arcs. Callers fill a renderer during the frame and then call its
 * draw method; circles are scaled to target pixels when added, while ring entries keep the
 * caller's units. Drawing does not empty what was added, so the matching reset has to run before
 * the next frame is filled. The three renderers are singletons owned here, and their accessors
 * return null until the matching Init has created them.
 */
#include "internal/render/shapes/status_effects.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/numconv.hpp"
#include "internal/draw/draw_counters.hpp"
#include "internal/draw/internal.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<AuraShader> aura;
std::unique_ptr<StatusEffectShader> statusEffects;
std::unique_ptr<StatusRingRenderer> statusRings;

}  // namespace

AuraShader* Aura() { return aura.get(); }
StatusEffectShader* StatusEffects() { return statusEffects.get(); }
StatusRingRenderer* StatusRings() { return statusRings.get(); }

hw::Result<void> InitAuraShader() {
    return initBatchedEffect(aura, "aura", "aura", "aura_batched", "aura_batched");
}

hw::Result<void> InitStatusEffectShader() { return initEffect(statusEffects, "status_effect", "status_effect"); }

hw::Result<void> InitStatusRingShader() {
    // A second call keeps the existing renderer along with its entries.
    if (!statusRings) statusRings = std::make_unique<StatusRingRenderer>();
    return hw::Ok();
}

void AuraShader::AddToBatch(int auraType, double x, double y, double r) {
    if (!batch) return;
    double s = LayoutScale();
    // The square leaves 6 layout units around the circle on each side. Radius 50 at scale 2 gives
    // 200 + 24 = 224 pixels, placed 112 left of and above the centre. The clamp keeps huge or
    // negative radii within an int's range.
    int side = hw::ClampToInt<int>(2 * r * s + 12 * s, 0, 1 << 20);
    batch->AddQuad(side, side, x * s - side / 2.0, y * s - side / 2.0, f32(x * s), f32(y * s), f32(r * s),
                   static_cast<float>(auraType));
}

void AuraShader::DrawBatch(drovik::Image* dst, double time) {
    // Four vertices make one quad, so fewer means there is nothing to draw.
    if (!batch || batch->vertexCount() < 4) return;
    batchUniforms.Time = static_cast<float>(time);
    batch->Draw(dst, &batchUniforms);
    countShaderDraw(&ShaderDrawCounters::aura);
}

void StatusEffectShader::Reset() {
    // Only the counts go back to zero; old circles are overwritten in place, and dropped runs on.
    for (auto& g : groups) g.count = 0;
}

void StatusEffectShader::AddCircle(int group, RGBA c, int burnStacks, double x, double y, double r) {
    // A group outside 0 to 4 is ignored and does not count as dropped.
    if (group < 0 || group >= 5) return;
    statusEffectGroup& g = groups[static_cast<size_t>(group)];
    if (g.count >= 48) {
        dropped++;
        return;
    }
    double s = LayoutScale();
    size_t i = static_cast<size_t>(g.count);
    g.xs[i] = f32(x * s);
    g.ys[i] = f32(y * s);
    g.rs[i] = f32(r * s);
    g.burnStacks[i] = static_cast<float>(burnStacks);
    // One colour serves the whole group, so the last circle added decides it.
    g.col = c;
    g.count++;
}

void StatusEffectShader::Draw(drovik::Image* dst, double time) {
    rectanglesDrawn = 0;
    for (int i = 0; i < 5; i++) {
        statusEffectGroup& g = groups[static_cast<size_t>(i)];
        if (g.count == 0) continue;
        // Sorted by x so each run's rectangle stays small; equal x keep their order.
        for (int a = 1; a < g.count; a++) {
            // An insertion sort that moves all four arrays in step, so index a keeps describing
            // one circle. It sorts the stored group itself, and groupAt shows the new order
            // afterwards.
            float x = g.xs[a], y = g.ys[a], r = g.rs[a], st = g.burnStacks[a];
            int b = a - 1;
            while (b >= 0 && g.xs[b] > x) {
                g.xs[b + 1] = g.xs[b], g.ys[b + 1] = g.ys[b], g.rs[b + 1] = g.rs[b];
                g.burnStacks[b + 1] = g.burnStacks[b];
                b--;
            }
            g.xs[b + 1] = x, g.ys[b + 1] = y, g.rs[b + 1] = r, g.burnStacks[b + 1] = st;
        }
        uniforms.Time = static_cast<float>(time);
        uniforms.EffectType = static_cast<float>(i + 1);
        uniforms.ColorR = channel(g.col.R);
        uniforms.ColorG = channel(g.col.G);
        uniforms.ColorB = channel(g.col.B);
        // Run lengths must not exceed the 48 slots in the uniforms. With 12 to a run, 30 circles
        // are drawn as 0 to 11, 12 to 23 and 24 to 29.
        int run = (i == 1 || i == 4) ? 24 : 12;  // ice and suppression fragments are cheap
        for (int start = 0; start < g.count; start += run) drawBatch(dst, g, start, std::min(start + run, g.count));
    }
}

void StatusEffectShader::drawBatch(drovik::Image* dst, const statusEffectGroup& g, int start, int end) {
    // Inverted limits, so the first circle sets all four sides.
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (int i = start; i < end; i++) {
        // Circles at x 100 with radius 20 and at x 160 with radius 30 reach from 52 to 218, a
        // rectangle 166 wide.
        double reach = g.rs[i] + 28.0;  // 28 target pixels of glow, unscaled
        left = std::min(left, g.xs[i] - reach), right = std::max(right, g.xs[i] + reach);
        top = std::min(top, g.ys[i] - reach), bottom = std::max(bottom, g.ys[i] + reach);
    }
    int w = hw::ClampToInt<int>(std::ceil(right - left), 0, 1 << 20);
    int h = hw::ClampToInt<int>(std::ceil(bottom - top), 0, 1 << 20);
    if (w <= 0 || h <= 0) return;
    int n = end - start;
    uniforms.CircleCount = static_cast<float>(n);
    // Clears what a longer earlier run left in the slots past n.
    uniforms.CirclesX.fill(0);
    uniforms.CirclesY.fill(0);
    uniforms.CirclesR.fill(0);
    uniforms.BurnStacks.fill(0);
    std::copy(g.xs.begin() + start, g.xs.begin() + end, uniforms.CirclesX.begin());
    std::copy(g.ys.begin() + start, g.ys.begin() + end, uniforms.CirclesY.begin());
    std::copy(g.rs.begin() + start, g.rs.begin() + end, uniforms.CirclesR.begin());
    std::copy(g.burnStacks.begin() + start, g.burnStacks.begin() + end, uniforms.BurnStacks.begin());
    draw(dst, left, top, w, h);
    rectanglesDrawn++;
}

StatusRingRenderer::StatusRingRenderer() : batch(NewLineBatch(8192)) { entries.reserve(256); }

void StatusRingRenderer::Draw(drovik::Image* dst, double time) {
    if (batch.maxLines == 0) batch = NewLineBatch(8192);
    batch.Reset();
    for (const StatusRingEntry& e : entries) {
        // An entry with no segments draws nothing, and more than five are cut to the size of
        // SegColors.
        int n = e.NumSegs;
        if (n <= 0) continue;
        n = std::min(n, 5);
        // Each arc gives up 0.04 radians at both ends, leaving 0.08 between neighbours. A single
        // segment has no gap and closes into a full circle.
        double span = 2 * kPi / n, gap = n > 1 ? 0.04 : 0, r = e.R + 5;
        for (int j = 0; j < n; j++) {
            RGBA c = e.SegColors[j];
            // Alpha swings between 0.4 and 1.0 of its value, so 200 moves between 80 and 200. The
            // 1.5 * j shifts the phase so that the segments do not pulse together.
            c.A = hw::ClampByte(c.A * (0.7 + 0.3 * std::sin(3 * time + 1.5 * j)));
            double a0 = j * span + 0.5 * time + gap, a1 = (j + 1) * span + 0.5 * time - gap;
            for (int k = 0; k < 12; k++) {
                // Twelve chords approximate the arc. The end of step k is the start of step k + 1,
                // so the chords join up.
                double p = a0 + (a1 - a0) * k / 12, q = a0 + (a1 - a0) * (k + 1) / 12;
                double x1 = e.X + std::cos(p) * r, y1 = e.Y + std::sin(p) * r;
                double x2 = e.X + std::cos(q) * r, y2 = e.Y + std::sin(q) * r;
                // A refused line means the batch is full: draw it, empty it and add the same line
                // again, or the ring would have a hole. An entry needs at most 5 * 12 = 60 lines,
                // so 8192 lines hold 136 full rings.
                if (!batch.Add(c, x1, y1, x2, y2, 2.5)) {
                    batch.Draw(dst);
                    batch.Reset();
                    batch.Add(c, x1, y1, x2, y2, 2.5);
                }
            }
        }
    }
    batch.Draw(dst);
}

void StatusRingRenderer::trimEncounterMemory() {
    // Zeroed up to the capacity: a reset frame's entries linger past the count.
    entries.assign(entries.capacity(), StatusRingEntry{});
    // Clearing a vector keeps its capacity, so after a large encounter the storage is swapped into
    // a temporary that frees it. Either branch leaves the list empty with room for at least 256
    // entries.
    if (entries.capacity() > 256) {
        std::vector<StatusRingEntry>().swap(entries);
        entries.reserve(256);
    } else {
        entries.clear();
    }
}

}  // namespace hw::shapes
