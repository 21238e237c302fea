/*
 * Draws portraits either through the hue-shift shader or as they are, and computes the target hue
 * on the CPU. The shader is optional: until InitHueShiftShader succeeds, tinted requests fall back
 * to the plain path. Both paths reuse option objects held for the whole process, so draws must not
 * overlap across threads.
 */
#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/draw/effect.hpp"

namespace hw::aria {
namespace {

std::unique_ptr<drovik::Shader> hueShift;
// Passed to the shader as raw dwords, so the layout must stay two packed floats.
// InitHueShiftShader rejects a shader with another count, and DwordCount below must agree.
struct hueShiftUniforms {
    float TargetHue = 0, SatMult = 1;
};
hueShiftUniforms tintUniforms;
drovik::DrawRectShaderRawOptions tintOpts;
drovik::DrawImageOptions plainOpts;

}  // namespace

hw::Result<void> InitHueShiftShader() {
    auto src = shapes::effectSource("aria_hue_shift");
    if (src.empty()) return hw::Fail(hw::Error("ARIA hue shift: no embedded shader source"));
    auto sh = drovik::NewShader(src);
    if (!sh) return hw::Fail(sh.error());
    std::int64_t n = (*sh)->UniformDwordCount();
    if (n != 2) return hw::Fail(hw::Errorf("ARIA hue shift: shader has %d uniform dwords, want %d", n, 2));
    hueShift = std::move(*sh);
    return hw::Ok();
}

drovik::Shader* hueShiftShader() { return hueShift.get(); }

double rgbToHue(RGBA c) {
    double r = c.R / 255.0, g = c.G / 255.0, b = c.B / 255.0;
    double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    // Greys have no hue and answer 0; this also avoids dividing by zero.
    if (d < 0.001) return 0;
    double h;
    // fmod keeps the sign, so reds leaning to blue come out negative: (255, 0, 128) gives -0.502,
    // then -30.1 degrees, and wraps to 329.9.
    if (r == mx) h = std::fmod((g - b) / d, 6.0);
    else if (g == mx) h = 2 + (b - r) / d;
    else h = 4 + (r - g) / d;
    h *= 60;
    return h < 0 ? h + 360 : h;
}

void DrawPortraitTinted(drovik::Image* dst, drovik::Image* portrait, RGBA tint, double x, double y, double scale,
                        double alpha) {
    if (!portrait) return;
    // Position scales by the layout alone, size by both: with layout 2 and scale 0.5, x = 100
    // lands at 200 and the portrait keeps its own size.
    double s = shapes::LayoutScale(), k = scale * s;
    bool plainTint = tint == RGBA{255, 60, 60, 255} || tint == RGBA{0, 0, 0, 0};
    if (hueShift && !plainTint) {
        tintOpts = drovik::DrawRectShaderRawOptions{};
        tintOpts.GeoM.Scale(k, k);
        tintOpts.GeoM.Translate(x * s, y * s);
        if (alpha < 1) {
            float a = static_cast<float>(alpha);
            tintOpts.ColorScale.Set(a, a, a, a);
        }
        tintOpts.Images[0] = portrait;
        tintUniforms.TargetHue = static_cast<float>(rgbToHue(tint));
        tintUniforms.SatMult = 1;
        tintOpts.RawUniforms = reinterpret_cast<const std::uint32_t*>(&tintUniforms);
        tintOpts.DwordCount = 2;
        auto [w, h] = portrait->Size();
        dst->DrawRectShaderRaw(w, h, hueShift.get(), &tintOpts);
        return;
    }
    // The options persist between calls, so the last transform and fade must be cleared before new
    // ones are added.
    plainOpts.GeoM.Reset();
    plainOpts.ColorScale.Reset();
    if (k != 1) plainOpts.GeoM.Scale(k, k);
    plainOpts.GeoM.Translate(x * s, y * s);
    if (alpha < 1) plainOpts.ColorScale.ScaleAlpha(static_cast<float>(alpha));
    dst->DrawImage(portrait, &plainOpts);
}

}  // namespace hw::aria
