/*
 * Two separate drawings live here. The water grid is a shader run over a mask image, in which each
 * cell is filled or cleared; all renderers share one program, so InitWaterGridShader must succeed
 * before NewWaterRenderer returns anything but null. The depth plate needs no program of its own:
 * it builds its triangles once, and each draw rewrites the vertices of two soft ellipses.
 */
#include "internal/render/shapes/water.hpp"

#include <cmath>

#include "internal/core/format.hpp"
#include "internal/core/numconv.hpp"
#include "internal/draw/draw_counters.hpp"
#include "internal/draw/internal.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<drovik::Shader> waterProgram;

}  // namespace

// Calling again after success does nothing. The program is stored only after its size check, so a
// failure leaves it unset and a later call tries anew.
hw::Result<void> InitWaterGridShader() {
    if (waterProgram) return hw::Ok();
    auto sh = compileEffect("water_grid", "water_grid", -1);
    if (!sh) return hw::Fail(sh.error());
    std::int64_t n = (*sh)->UniformDwordCount();
    if (n != 4) return hw::Fail(hw::Errorf("water grid: shader has %d uniform dwords, want %d", n, 4));
    waterProgram = std::move(*sh);
    return hw::Ok();
}

drovik::Shader* waterGridProgram() { return waterProgram.get(); }

std::unique_ptr<WaterRenderer> NewWaterRenderer(int cols, int rows, double cellSize) {
    // Written as a negated comparison so that a NaN cell size is refused too.
    if (!waterProgram || cols <= 0 || rows <= 0 || !(cellSize > 0)) return nullptr;
    auto w = std::unique_ptr<WaterRenderer>(new WaterRenderer());
    w->cols = cols;
    w->rows = rows;
    w->cellSize = cellSize;
    // At least one pixel and at most 32768 a side: 20 columns of 32 give 640, and one column of
    // 0.5 gives 1, not 0.
    int mw = hw::ClampToInt<int>(std::floor(cols * cellSize), 1, 1 << 15);
    int mh = hw::ClampToInt<int>(std::floor(rows * cellSize), 1, 1 << 15);
    w->mask = drovik::NewImage(mw, mh);
    return w;
}

void WaterRenderer::SetMaskCell(int col, int row, bool water) {
    if (!mask || col < 0 || row < 0 || col >= cols || row >= rows) return;
    int side = hw::ClampToInt<int>(std::floor(cellSize), 0, 1 << 15);
    // The sub-image stands for part of the mask, so filling it changes the mask. With side 32,
    // column 2 of row 1 covers (64, 32) to (96, 64).
    drovik::Image* cell = mask->SubImage(drovik::Rectangle::Rect(col * side, row * side, (col + 1) * side,
                                                                 (row + 1) * side));
    if (water) cell->Fill({0xffff, 0xffff, 0xffff, 0xffff});
    else cell->Clear();
}

void WaterRenderer::Draw(drovik::Image* dst, double x, double y, double time) {
    if (!mask || !waterProgram || !dst) return;
    double s = LayoutScale();
    // Four floats for the four words checked at start-up, in a member that the raw pointer below
    // can refer to.
    uniforms = {static_cast<float>(time), f32(cellSize), static_cast<float>(cols), static_cast<float>(rows)};
    opts.GeoM.Reset();
    // Scaling comes first, so the offset must be scaled by hand: at s = 2 and x = 10, mask pixel 5
    // lands at 5 * 2 + 20 = 30.
    opts.GeoM.Scale(s, s);
    opts.GeoM.Translate(x * s, y * s);
    opts.Images[0] = mask.get();
    opts.RawUniforms = reinterpret_cast<const std::uint32_t*>(&uniforms);
    opts.DwordCount = 4;
    auto [w, h] = mask->Size();
    dst->DrawRectShaderRaw(w, h, waterProgram.get(), &opts);
    countShaderDraw(&ShaderDrawCounters::effects);
}

// Afterwards SetMaskCell and Draw return early, and a second call does nothing.
void WaterRenderer::Deallocate() {
    if (mask) mask->Deallocate();
    mask.reset();
}

// Each wash has 97 vertices, a centre and three rings of 32, and 480 indices: 96 for the inner fan
// and 384 for the two bands around it.
AtmosphericDepthPlate::AtmosphericDepthPlate() {
    for (int k = 0; k < 32; k++) unitCircle[k] = {std::cos(2 * kPi * k / 32), std::sin(2 * kPi * k / 32)};
    for (std::uint32_t w = 0; w < 2; w++) {
        std::uint32_t b = 97 * w;
        size_t at = 480 * w;
        auto tri = [&](std::uint32_t a, std::uint32_t c, std::uint32_t d) {
            indices[at++] = a, indices[at++] = c, indices[at++] = d;
        };
        for (std::uint32_t k = 0; k < 32; k++) tri(b, b + 1 + k, b + 1 + (k + 1) % 32);
        // Index of point k on ring r; k wraps, so the last quad of a band closes on the first
        // point.
        auto v = [&](std::uint32_t r, std::uint32_t k) { return b + 1 + 32 * r + k % 32; };
        for (std::uint32_t r = 0; r < 2; r++) {
            for (std::uint32_t k = 0; k < 32; k++) {
                tri(v(r, k), v(r + 1, k), v(r + 1, k + 1));
                tri(v(r, k), v(r + 1, k + 1), v(r, k + 1));
            }
        }
    }
}

void AtmosphericDepthPlate::writeWash(int w, const DepthWash& wash) {
    double s = LayoutScale();
    // An ellipse without area is made transparent, not skipped, because the fixed indices still
    // refer to its vertices.
    std::uint8_t a = (wash.RadiusX <= 0 || wash.RadiusY <= 0) ? 0 : wash.Color.A;
    size_t b = 97 * static_cast<size_t>(w);
    vertices[b] = whiteVertex(f32(wash.X * s), f32(wash.Y * s), wash.Color, a);
    // Alpha falls from full at the centre to zero on the outer ring, which leaves no hard edge.
    // For an alpha of 128 the inner ring gets 0.72 * 128 / 255, about 0.36.
    const double radius[3] = {0.38, 0.72, 1.0}, fade[3] = {0.72, 0.28, 0};
    for (int r = 0; r < 3; r++) {
        for (int k = 0; k < 32; k++) {
            double px = (wash.RadiusX * unitCircle[k].first * radius[r] + wash.X) * s;
            double py = (wash.RadiusY * unitCircle[k].second * radius[r] + wash.Y) * s;
            drovik::Vertex v = whiteVertex(f32(px), f32(py), wash.Color, a);
            v.ColorA = static_cast<float>(fade[r] * a / 255.0);
            vertices[b + 1 + 32 * r + k] = v;
        }
    }
}

// The triangles of b follow those of a in the index list, so b lies over a where they overlap.
void AtmosphericDepthPlate::Draw(drovik::Image* dst, const DepthWash& a, const DepthWash& b) {
    if (!dst) return;
    writeWash(0, a);
    writeWash(1, b);
    drawWhite(dst, vertices, indices);
}

}  // namespace hw::shapes
