/*
 * Draws circle outlines and glowing circles by filling one uniform block and passing a square
 * centred on the circle to the effect's draw. SDF returns null until InitSDF has succeeded, and
 * DrawSDFCircleOutlined then draws a polygon outline instead. Both circle methods clear the shared
 * block first, so no setting carries over from the circle before.
 */
#include "internal/draw/sdf.hpp"

#include <algorithm>
#include <memory>

#include "internal/core/format.hpp"
#include "internal/core/numconv.hpp"
#include "internal/draw/internal.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<SDFRenderer> sdf;

}  // namespace

SDFRenderer* SDF() { return sdf.get(); }

// The global is set only after the shader compiles, so a failed call leaves SDF null and can be
// repeated; after a success, further calls do nothing.
hw::Result<void> InitSDF() {
    if (sdf) return hw::Ok();
    auto e = std::make_unique<SDFRenderer>();
    auto sh = compileEffect("sdf", "sdf", e->dwords);
    if (!sh) return hw::Fail(hw::Errorf("sdf: shader compile: %w", sh.error()));
    e->shader = std::move(*sh);
    sdf = std::move(e);
    return hw::Ok();
}

// Takes a centre already multiplied by the layout scale. The feather is set here because the
// callers have just zeroed the block.
void SDFRenderer::drawCentred(drovik::Image* dst, int w, int h, double x, double y) {
    uniforms.FeatherWidth = 1.2f;
    draw(dst, x - w / 2.0, y - h / 2.0, w, h);
}

void SDFRenderer::DrawSDFCircleOutline(drovik::Image* dst, double x, double y, double r, double t, RGBA c) {
    double s = LayoutScale();
    uniforms = sdfUniforms{};
    uniforms.CenterX = f32(x * s), uniforms.CenterY = f32(y * s);
    uniforms.Radius = f32(r * s);
    uniforms.RenderMode = 1;
    uniforms.Thickness = f32(t * s);
    uniforms.ColorR = channel(c.R), uniforms.ColorG = channel(c.G), uniforms.ColorB = channel(c.B);
    uniforms.ColorA = channel(c.A);
    // Diameter, one thickness and 8 spare pixels: r 10, t 2 and scale 1 give 30. Clamping bounds
    // huge radii, and the side never falls below 4.
    int side = std::max(hw::ClampToInt<int>(2 * r * s + t * s + 8, -(1 << 20), 1 << 20), 4);
    drawCentred(dst, side, side, x * s, y * s);
}

void SDFRenderer::DrawSDFGlowCircle(drovik::Image* dst, double x, double y, double r, double g, RGBA core,
                                    RGBA glow) {
    double s = LayoutScale();
    uniforms = sdfUniforms{};
    uniforms.CenterX = f32(x * s), uniforms.CenterY = f32(y * s);
    uniforms.Radius = f32(r * s);
    uniforms.ColorR = channel(core.R), uniforms.ColorG = channel(core.G), uniforms.ColorB = channel(core.B);
    uniforms.ColorA = channel(core.A);
    uniforms.GlowRadius = f32(g * s);
    uniforms.GlowR = channel(glow.R), uniforms.GlowG = channel(glow.G), uniforms.GlowB = channel(glow.B);
    uniforms.GlowA = channel(glow.A);
    // The glow extends past the radius on both sides, so it counts twice: r 10, g 6 and scale 1
    // give 40.
    int side = std::max(hw::ClampToInt<int>(2 * (r * s + g * s) + 8, -(1 << 20), 1 << 20), 4);
    drawCentred(dst, side, side, x * s, y * s);
}

void DrawSDFCircleOutlined(drovik::Image* dst, RGBA c, double x, double y, double r, double t) {
    if (SDFRenderer* s = SDF()) {
        s->DrawSDFCircleOutline(dst, x, y, r, t, c);
        return;
    }
    DrawPolygonOutline(dst, c, x, y, r, 64, 0, t);
}

}  // namespace hw::shapes
