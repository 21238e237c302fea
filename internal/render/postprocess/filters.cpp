/*
 * Compiles the full-screen effect shaders and draws with them. The helpers turn a source name into
 * a checked shader, and the renderers keep the result, refill their uniforms on each Apply and
 * draw one rectangle. The post-processing shader differs in that its source is assembled from a
 * template in four variants, picked per draw by the effects that are on. Where uniforms go over as
 * raw dwords, their count is checked at preparation, so a mismatch is an error there rather than a
 * wrong picture later.
 */
#include "internal/render/postprocess/filters.hpp"

#include <string>

#include "internal/core/assets.hpp"
#include "internal/core/format.hpp"
#include "internal/draw/draw_counters.hpp"
#include "internal/draw/effect.hpp"

namespace hw::postprocess {
namespace {

using shapes::countShaderDraw;
using shapes::ShaderDrawCounters;

// Blends a pixel with its neighbours across an edge, skipping places where the contrast is below
// 0.04 or 12% of the brightest sample. For luma 1 to the north and 0 elsewhere, the range is 1,
// the vertical difference wins, f is capped at 0.5 and the pixel moves 0.5 * 0.35 = 17.5% of the
// way to the north-south mean, which is the most it can move.
constexpr std::string_view kFXAAFunc = R"(
func applyFXAA(p vec2, c vec4) vec4 {
	n := imageSrc0At(p + vec2(0, -1))
	s := imageSrc0At(p + vec2(0, 1))
	w := imageSrc0At(p + vec2(-1, 0))
	e := imageSrc0At(p + vec2(1, 0))
	lm := luma(c)
	ln := luma(n)
	ls := luma(s)
	lw := luma(w)
	le := luma(e)
	mx := max(max(max(ln, ls), max(lw, le)), lm)
	mn := min(min(min(ln, ls), min(lw, le)), lm)
	rng := mx - mn
	if rng < max(0.04, 0.12*mx) {
		return c
	}
	// The edge runs across the axis with the larger second difference.
	if abs(ln+ls-2*lm) >= abs(lw+le-2*lm) {
		f := clamp(abs((ln+ls)/2-lm)/rng, 0, 0.5)
		return mix(c, (n+s)/2, f*0.35)
	}
	f := clamp(abs((lw+le)/2-lm)/rng, 0, 0.5)
	return mix(c, (w+e)/2, f*0.35)
}
)";

// Adds one float uniform, which is why variants with sharpening need five dwords instead of four.
constexpr std::string_view kRCASDecl = "var Sharpness float\n";

// Pushes a pixel away from its neighbours' mean, less so where they already differ much, and
// clamps it to their range to prevent halos. With neighbours 0.4, 0.4, 0.4 and 0.8, centre 0.7 and
// Sharpness 1, the weight is 0.6 * 0.5 = 0.3 and the result 0.7 + 0.2 * 0.3 = 0.76.
constexpr std::string_view kRCASFunc = R"(
func applyRCAS(p vec2, c vec4) vec4 {
	if Sharpness <= 0 {
		return c
	}
	n := imageSrc0At(p + vec2(0, -1)).rgb
	s := imageSrc0At(p + vec2(0, 1)).rgb
	w := imageSrc0At(p + vec2(-1, 0)).rgb
	e := imageSrc0At(p + vec2(1, 0)).rgb
	mn := min(min(n, s), min(w, e))
	mx := max(max(n, s), max(w, e))
	d := mx - mn
	peak := max(max(d.r, d.g), d.b)
	wt := clamp(1-peak, 0, 1) * Sharpness * 0.5
	mean := (n + s + w + e) / 4
	return vec4(clamp(c.rgb+(c.rgb-mean)*wt, mn, mx), c.a)
}
)";

// Searching resumes after the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, as an empty one matches everywhere.
void replaceAll(std::string& s, std::string_view what, std::string_view with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) {
        s.replace(at, what.size(), with);
    }
}

}  // namespace

hw::Result<ShaderPtr> compilePassSource(std::string_view source) {
    auto sh = drovik::NewShader(source);
    if (!sh) return hw::Fail(sh.error());
    return std::move(*sh);
}

hw::Result<ShaderPtr> compilePass(std::string_view file) {
    std::string_view src = shapes::effectSource(file);
    // An empty source is treated as an unknown name, so a misspelt one fails here and not in the
    // compiler.
    if (src.empty()) return hw::Fail(hw::Errorf("postprocess: no embedded shader source %q", std::string(file)));
    return compilePassSource(src);
}

hw::Result<void> checkDwords(drovik::Shader* s, const char* what, std::int64_t want) {
    std::int64_t got = s->UniformDwordCount();
    if (got != want) return hw::Fail(hw::Errorf("%s: shader has %d uniform dwords, want %d", what, got, want));
    return hw::Ok();
}

// A negative want skips the dword check. The slot is assigned last, so a failure leaves the shader
// already there in use.
hw::Result<void> compileChecked(ShaderPtr& slot, std::string_view file, const char* what, std::int64_t want) {
    auto s = compilePass(file);
    if (!s) return hw::Fail(s.error());
    if (want >= 0) {
        if (auto r = checkDwords(s->get(), what, want); !r) return r;
    }
    slot = std::move(*s);
    return hw::Ok();
}

// No count is checked because Apply draws without raw uniforms; the file name doubles as the
// label.
hw::Result<void> sourcePass::prepareShaders() { return compileChecked(shader, file, file, -1); }

void sourcePass::Apply(drovik::Image* dst, drovik::Image* src) {
    shaderOpts.Images[0] = src;
    dst->DrawRectShader(width, height, shader.get(), &shaderOpts);
    countShaderDraw(&ShaderDrawCounters::effects);
}

hw::Result<void> NISRenderer::prepareShaders() { return compileChecked(shader, "nis", "nis", 1); }

void NISRenderer::Apply(drovik::Image* dst, drovik::Image* src) {
    uniforms.Sharpness = Sharpness;
    shaderOpts.Images[0] = src;
    shaderOpts.RawUniforms = reinterpret_cast<const std::uint32_t*>(&uniforms);
    shaderOpts.DwordCount = 1;
    dst->DrawRectShaderRaw(width, height, shader.get(), &shaderOpts);
    countShaderDraw(&ShaderDrawCounters::effects);
}

// Bit 0 of the variant selects FXAA and bit 1 RCAS, so 3 has both. Markers of an effect left out
// are replaced by nothing, since they are not valid shader code.
std::string buildPostFXShaderSrc(postFXVariant v) {
    auto tmpl = hw::assets::Get("shaders/postfx.zemt.tmpl");
    std::string src(reinterpret_cast<const char*>(tmpl.data()), tmpl.size());
    bool fxaa = (v & 1) != 0, rcas = (v & 2) != 0;
    replaceAll(src, "{{FXAA_FUNC}}", fxaa ? kFXAAFunc : "");
    replaceAll(src, "{{RCAS_DECL}}", rcas ? kRCASDecl : "");
    replaceAll(src, "{{RCAS_FUNC}}", rcas ? kRCASFunc : "");
    replaceAll(src, "{{FXAA_APPLY}}", fxaa ? "\tc = applyFXAA(srcPos, c)\n" : "");
    replaceAll(src, "{{RCAS_APPLY}}", rcas ? "\tc = applyRCAS(srcPos, c)\n" : "");
    return src;
}

hw::Result<void> PostFXRenderer::prepareShaders() {
    // Each variant is stored as soon as it passes, so a failure at 2 leaves the new 0 and 1 in
    // place.
    for (postFXVariant v = 0; v < 4; v++) {
        std::string src = buildPostFXShaderSrc(v);
        auto s = compilePassSource(src);
        if (!s) return hw::Fail(s.error());
        std::int64_t got = (*s)->UniformDwordCount(), want = v < 2 ? 4 : 5;
        if (got != want)
            return hw::Fail(hw::Errorf("postfx variant %d: shader has %d uniform dwords, want %d", v, got, want));
        shaders[v] = std::move(*s);
        uniformDwords[v] = got;
    }
    return hw::Ok();
}

std::array<drovik::Shader*, 4> PostFXRenderer::Shaders() const {
    return {shaders[0].get(), shaders[1].get(), shaders[2].get(), shaders[3].get()};
}

// Lets a caller skip the pass; with everything off, Apply would still draw.
bool PostFXRenderer::IsActive() const {
    return FXAAEnabled || RCASEnabled || ChromaticEnabled || ScanlinesEnabled || ColorblindMode > 0;
}

// Only FXAA and RCAS choose the shader. The other effects are present in each variant and are
// turned off by a strength, density or opacity of zero.
void PostFXRenderer::Apply(drovik::Image* dst, drovik::Image* src) {
    postFXVariant v = variant();
    uniforms.ChromaticStrength = ChromaticEnabled ? ChromaticStrength : 0;
    uniforms.ScanlineDensity = ScanlinesEnabled ? ScanlineDensity : 0;
    uniforms.ScanlineOpacity = ScanlinesEnabled ? ScanlineOpacity : 0;
    uniforms.ColorblindMode = static_cast<float>(ColorblindMode);
    uniforms.Sharpness = Sharpness;
    shaderOpts.Images[0] = src;
    shaderOpts.RawUniforms = reinterpret_cast<const std::uint32_t*>(&uniforms);
    // The count belongs to the chosen variant: 4 for 0 and 1, which have no Sharpness uniform, and
    // 5 for 2 and 3.
    shaderOpts.DwordCount = uniformDwords[v];
    dst->DrawRectShaderRaw(width, height, shaders[v].get(), &shaderOpts);
    countShaderDraw(&ShaderDrawCounters::effects);
}

hw::Result<void> ColorblindRenderer::prepareShaders() {
    return compileChecked(shader, "colorblind", "colorblind", 1);
}

void ColorblindRenderer::ApplyWithGeoM(drovik::Image* dst, drovik::Image* src, const drovik::GeoM* transform) {
    // Mode 0 needs no correction, so a plain image draw replaces the shader and works even before
    // prepareShaders.
    if (mode == 0) {
        copyOpts.GeoM.Reset();
        if (transform) copyOpts.GeoM = *transform;
        dst->DrawImage(src, &copyOpts);
        return;
    }
    uniforms.Mode = mode;
    shaderOpts.Images[0] = src;
    // The options persist between calls, so without the reset a null transform would reuse the
    // previous one.
    shaderOpts.GeoM.Reset();
    if (transform) shaderOpts.GeoM = *transform;
    shaderOpts.RawUniforms = reinterpret_cast<const std::uint32_t*>(&uniforms);
    shaderOpts.DwordCount = 1;
    dst->DrawRectShaderRaw(width, height, shader.get(), &shaderOpts);
    countShaderDraw(&ShaderDrawCounters::effects);
}

}  // namespace hw::postprocess
