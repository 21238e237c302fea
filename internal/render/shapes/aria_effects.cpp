/*
 * Owns one shared object per effect and turns battlefield coordinates into the uniforms and
 * rectangles those effects draw with. An Init function fills the matching pointer, and the
 * accessors return null until then. Four effects draw at once from a single call; Fortissimo
 * instead queues quads between ResetBatch and DrawBatch. Positions and radii are multiplied by
 * LayoutScale before they reach a shader, except for Fermata, which covers the whole target.
 */
#include "internal/render/shapes/aria_effects.hpp"

#include "internal/draw/internal.hpp"
#include "internal/render/shapes/tower_effects.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<FermataShader> fermata;
std::unique_ptr<DaCapoShader> dacapo;
std::unique_ptr<SforzandoShader> sforzando;
std::unique_ptr<FortissimoShader> fortissimo;
std::unique_ptr<FrostBarrierShader> frostBarrier;

// The initialiser is positional, so its order must follow dacapoUniforms. Callers pass x, y and r
// already scaled.
dacapoUniforms ringUniforms(RGBA c, int variant, double x, double y, double r, double alpha, double time) {
    return {static_cast<float>(time), f32(x), f32(y), f32(r), channel(c.R), channel(c.G), channel(c.B), f32(alpha),
            static_cast<float>(variant)};
}

}  // namespace

FermataShader* Fermata() { return fermata.get(); }
DaCapoShader* DaCapo() { return dacapo.get(); }
SforzandoShader* Sforzando() { return sforzando.get(); }
FortissimoShader* Fortissimo() { return fortissimo.get(); }
FrostBarrierShader* FrostBarrier() { return frostBarrier.get(); }

hw::Result<void> InitFermataShader() { return initEffect(fermata, "fermata", "fermata"); }
hw::Result<void> InitDaCapoShader() { return initEffect(dacapo, "dacapo", "dacapo"); }
hw::Result<void> InitSforzandoShader() { return initEffect(sforzando, "sforzando", "sforzando"); }
hw::Result<void> InitFrostBarrierShader() { return initEffect(frostBarrier, "frost_barrier", "frost_barrier"); }

hw::Result<void> InitFortissimoShader() {
    // A repeated call keeps the existing shader and its queued batch.
    if (fortissimo) return hw::Ok();
    auto e = std::make_unique<FortissimoShader>();
    auto sh = compileEffect("fortissimo_batched", "fortissimo_batched", e->dwords);
    if (!sh) return hw::Fail(sh.error());
    e->shader = std::move(*sh);
    e->batch = std::make_unique<ShaderBatch>(e->shader.get(), e->dwords);
    // The object is published last, so a failed compile leaves fortissimo null. The batch's raw
    // shader pointer stays valid, because the move transfers ownership without moving the shader.
    fortissimo = std::move(e);
    return hw::Ok();
}

void FermataShader::DrawFermata(drovik::Image* dst, RGBA c, double progress, double intensity, double time) {
    auto [w, h] = dst->Size();
    uniforms = {static_cast<float>(time), f32(progress), static_cast<float>(w), static_cast<float>(h),
                channel(c.R),             channel(c.G),  channel(c.B),          f32(intensity)};
    draw(dst, 0, 0, w, h);
}

void DaCapoShader::DrawDaCapo(drovik::Image* dst, RGBA c, int variant, double x, double y, double r, double alpha,
                              double time) {
    double s = LayoutScale();
    // The side is two radii plus a margin of 8, scaled: radius 40 at scale 1 gives 88. Results
    // under one pixel are skipped.
    int side = effectSide(2, r, 8, s);
    if (side < 1) return;
    uniforms = ringUniforms(c, variant, x * s, y * s, r * s, alpha, time);
    draw(dst, x * s - side / 2.0, y * s - side / 2.0, side, side);
}

void SforzandoShader::DrawSforzando(drovik::Image* dst, RGBA c, int variant, double x, double y, double r,
                                    double alpha, double time) {
    double s = LayoutScale();
    int w = effectSide(2, r, 8, s), h = effectSide(3.5, r, 8, s);
    if (w < 1 || h < 1) return;
    uniforms = ringUniforms(c, variant, x * s, y * s, r * s, alpha, time);
    // From 1.5 radii above the centre to 2 radii plus 8 below it.
    draw(dst, x * s - w / 2.0, y * s - 1.5 * r * s, w, h);
}

void FortissimoShader::AddTowerToBatch(double x, double y, double r) {
    if (!batch) return;
    double s = LayoutScale();
    int side = effectSide(2, r, 6, s);
    if (side <= 3) return;
    // Centre and radius travel in the vertex colour, which lets towers with different values share
    // one draw call and one set of uniforms.
    batch->AddQuad(side, side, x * s - side / 2.0, y * s - side / 2.0, f32(x * s), f32(y * s), f32(r * s), 1);
}

void FortissimoShader::DrawBatch(drovik::Image* dst, double time) {
    // Four vertices make one quad, so fewer means nothing is queued.
    if (!batch || batch->vertexCount() < 4) return;
    uniforms.Time = static_cast<float>(time);
    // The bands are read at draw time; SetSpectrum may run before or after the towers are queued,
    // but must precede this call.
    uniforms.Spectrum = cachedSpectrum;
    batch->Draw(dst, &uniforms);
}

void FrostBarrierShader::DrawFrostBarrier(drovik::Image* dst, double x1, double y1, double x2, double y2,
                                          double time, RGBA core, RGBA glow, double alpha, double pulse) {
    if (alpha < 0.01) return;
    bandQuad q;
    // The band is 40 wide, runs 16 past the end, is capped at 1024 and has a margin of 10 all
    // round. At scale 1, (10, 64) to (120, 64) gives length 126 and a 146 by 60 quad. Ends less
    // than a pixel apart draw nothing.
    if (!makeBandQuad(x1, y1, x2, y2, 40, 16, 1024, 10, LayoutScale(), q)) return;
    uniforms = {static_cast<float>(time), f32(q.length),    f32(q.width),      f32(q.sx),         f32(q.sy),
                f32(q.cosA),              f32(q.sinA),      channel(core.R),   channel(core.G),   channel(core.B),
                channel(glow.R),          channel(glow.G),  channel(glow.B),   f32(alpha),        f32(pulse)};
    draw(dst, q.left, q.top, q.w, q.h);
}

}  // namespace hw::shapes
