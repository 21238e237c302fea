#pragma once

// The signed-distance circle renderer: crisp outlines and glows at any
// size, which the tutorial spotlight and ARIA's art draw with.

#include "internal/draw/effect.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::shapes {

struct sdfUniforms {
    float CenterX, CenterY, Radius, FeatherWidth, ShapeMode, RectW, RectH, CornerRadius, RenderMode, Thickness,
        ColorR, ColorG, ColorB, ColorA, GlowRadius, GlowR, GlowG, GlowB, GlowA;
};
class SDFRenderer : public effectObject<sdfUniforms> {
public:
    void DrawSDFCircleOutline(drovik::Image* dst, double x, double y, double r, double t, RGBA c);
    void DrawSDFGlowCircle(drovik::Image* dst, double x, double y, double r, double g, RGBA core, RGBA glow);

private:
    void drawCentred(drovik::Image* dst, int w, int h, double x, double y);
};
// The SDF outline when the renderer exists, else a 64-sided polygon outline.
void DrawSDFCircleOutlined(drovik::Image* dst, RGBA c, double x, double y, double r, double t);

hw::Result<void> InitSDF();
SDFRenderer* SDF();

}  // namespace hw::shapes
