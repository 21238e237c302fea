#pragma once

// Text in the display font (Orbitron Regular): titles, scores and floating
// numbers. Sizes are final display sizes in reference pixels; only the
// layout scale is applied here. Numbers draw from per-face glyph sets at
// every sub-pixel phase, placed with exact fixed-point advances.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "fork/drovik/image.hpp"
#include "fork/drovik/text/v2/face.hpp"
#include "internal/ui/vave2/rgba.hpp"
#include "internal/ui/textcache/textcache.hpp"

namespace hw::vave2 {

using hw::ui::RGBA;

// Physical pixels per reference pixel: the shape layer's, which the host's
// layout installs.
inline double LayoutScale() { return hw::shapes::LayoutScale(); }

// A text colour as a draw's colour scale: the glyphs are premultiplied, so
// the colour is too; a translucent text darkens instead of adding its colour.
inline void setTextColorScale(drovik::ColorScale& cs, RGBA c) {
    const float a = c.A / 255.0f;
    cs.Set(c.R / 255.0f * a, c.G / 255.0f * a, c.B / 255.0f * a, a);
}

// Resets the options to a translation to (x, y) reference pixels, in layout
// pixels, and the colour as their colour scale.
void placeTextOptions(textcache::DrawOptions& o, double x, double y, RGBA c);

inline constexpr std::string_view numericSet = "+-.0123456789KMB%";

void DrawDisplay(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size);
void DrawDisplayScaled(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                       double visualScale);
double MeasureDisplay(std::string_view text, double size);

bool isNumericDisplay(std::string_view text);
drovik::text::FlowTextFace* getFace(double physicalSize);
int faceIndex(double physicalSize);
double measureNumericDisplay(std::string_view text, drovik::text::FlowTextFace* face);
// The 17 advances of the numeric set in 1/64 px.
std::span<const int32_t, 17> numericDisplayAdvances(drovik::text::FlowTextFace* face);

struct numericDisplayGlyph {
    std::shared_ptr<drovik::Image> image;
    double x = 0, y = 0;
};
struct numericDisplayFace {
    int bucket = 0;
    uint64_t used = 0;
    int32_t advance[17] = {};
    numericDisplayGlyph glyphs[17][64];
};
numericDisplayFace* numericDisplayRaster(drovik::text::FlowTextFace* face);
void drawDisplayText(drovik::Image* dst, std::string_view text, drovik::text::FlowTextFace* face,
                     const textcache::DrawOptions& opts);

void PrewarmNumericDisplay(std::span<const double> sizes);
void PrewarmDisplayText(std::string_view text, double size);
void ResetPreparedDisplayText();
textcache::Cache& displayCache();

}  // namespace hw::vave2
