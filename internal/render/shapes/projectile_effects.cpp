/*
 * Draws orbs, accretion disks, shockwaves and toxic pools, each as a shader on a square around its
 * centre. Callers pass layout units; every draw multiplies them by LayoutScale, sizes the square
 * with effectSide and fills the effect's uniforms before drawing. Orbs can instead be queued with
 * AddToBatch and drawn together by DrawBatch. Each effect object is owned here and must be set up
 * by its Init function before use.
 */
#include "internal/render/shapes/projectile_effects.hpp"

#include <cmath>

#include "internal/core/numconv.hpp"
#include "internal/draw/draw_counters.hpp"
#include "internal/draw/internal.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<PulseOrbShader> pulseOrb;
std::unique_ptr<BlastOrbShader> blastOrb;
std::unique_ptr<AccretionDiskShader> accretionDisk;
std::unique_ptr<ShockwaveShader> shockwave;
std::unique_ptr<ToxicPoolShader> toxicPool;

// The shockwave and the toxic pool share their uniform layout.
template <class U>
U impactUniforms(RGBA c, double x, double y, double progress, double radius, double time) {
    // Filled by position, so both structs must keep this field order. Position and radius arrive
    // already scaled to pixels.
    return {static_cast<float>(time), f32(x), f32(y), f32(progress), f32(radius), channel(c.R), channel(c.G),
            channel(c.B)};
}

}  // namespace

// Pixel side of an effect's square: a radii plus b units of padding, both scaled, held between 0
// and 1,048,576. An orb of radius 10 at scale 1.5 gets 3 * 10 * 1.5 + 4 * 1.5 = 51.
int effectSide(double a, double r, double b, double scale) {
    return hw::ClampToInt<int>(a * r * scale + b * scale, 0, 1 << 20);
}

PulseOrbShader* PulseOrb() { return pulseOrb.get(); }
BlastOrbShader* BlastOrb() { return blastOrb.get(); }
AccretionDiskShader* AccretionDisk() { return accretionDisk.get(); }
ShockwaveShader* Shockwave() { return shockwave.get(); }
ToxicPoolShader* ToxicPool() { return toxicPool.get(); }

hw::Result<void> InitPulseOrbShader() {
    return initBatchedEffect(pulseOrb, "pulse_orb", "pulse_orb", "pulse_orb_batched", "pulse_orb_batched");
}
hw::Result<void> InitBlastOrbShader() {
    return initBatchedEffect(blastOrb, "blast_orb", "blast_orb", "blast_orb_batched", "blast_orb_batched");
}
hw::Result<void> InitAccretionDiskShader() { return initEffect(accretionDisk, "accretion_disk", "accretion_disk"); }
hw::Result<void> InitShockwaveShader() { return initEffect(shockwave, "shockwave", "shockwave"); }
hw::Result<void> InitToxicPoolShader() { return initEffect(toxicPool, "toxic_pool", "toxic_pool"); }

bool orbShader::drawOne(drovik::Image* dst, double x, double y, double r, double time) {
    double s = LayoutScale();
    int side = effectSide(3, r, 4, s);
    // The padding alone gives 4 at scale 1, so this mainly drops tiny orbs on small layouts:
    // radius 0 at scale 0.5 gives 2.
    if (side < 4) return false;
    uniforms = {static_cast<float>(time), f32(x * s), f32(y * s), f32(r * s)};
    // Half a side is taken off both coordinates because draw is given the corner, while the
    // uniforms hold the centre.
    draw(dst, x * s - side / 2.0, y * s - side / 2.0, side, side);
    return true;
}

// Applies the same size rule as drawOne, so an orb is kept or dropped alike on both paths. Without
// a batch the call does nothing.
void orbShader::AddToBatch(double x, double y, double r) {
    if (!batch) return;
    double s = LayoutScale();
    int side = effectSide(3, r, 4, s);
    if (side <= 3) return;
    // Centre and radius travel with the quad because one batch holds many orbs; only the time is
    // shared through the uniforms.
    batch->AddQuad(side, side, x * s - side / 2.0, y * s - side / 2.0, f32(x * s), f32(y * s), f32(r * s), 1);
}

bool orbShader::DrawBatch(drovik::Image* dst, double time) {
    // Fewer than four vertices means not even one quad was queued, and the false result keeps the
    // callers from counting a draw.
    if (!batch || batch->vertexCount() < 4) return false;
    batchUniforms.Time = static_cast<float>(time);
    batch->Draw(dst, &batchUniforms);
    return true;
}

void PulseOrbShader::DrawPulseOrb(drovik::Image* dst, double x, double y, double r, double time) {
    if (drawOne(dst, x, y, r, time)) countShaderDraw(&ShaderDrawCounters::effects);
}

// Hides the base method rather than overriding it, so a call through an orbShader pointer draws
// without being counted.
void PulseOrbShader::DrawBatch(drovik::Image* dst, double time) {
    if (orbShader::DrawBatch(dst, time)) countShaderDraw(&ShaderDrawCounters::effects);
}

// Blast orbs have a counter of their own, apart from the general effects one.
void BlastOrbShader::DrawBlastOrb(drovik::Image* dst, double x, double y, double r, double time) {
    if (drawOne(dst, x, y, r, time)) countShaderDraw(&ShaderDrawCounters::blastOrb);
}

void BlastOrbShader::DrawBatch(drovik::Image* dst, double time) {
    if (orbShader::DrawBatch(dst, time)) countShaderDraw(&ShaderDrawCounters::blastOrb);
}

void AccretionDiskShader::DrawAccretionDisk(drovik::Image* dst, double x, double y, double r, double time,
                                            double intensity) {
    double s = LayoutScale();
    int side = effectSide(3, r, 4, s);
    if (side < 4) return;
    uniforms = {static_cast<float>(time), f32(x * s), f32(y * s), f32(r * s), f32(intensity)};
    draw(dst, x * s - side / 2.0, y * s - side / 2.0, side, side);
}

void ShockwaveShader::DrawShockwave(drovik::Image* dst, RGBA c, double x, double y, double progress,
                                    double maxRadius, double time) {
    // Outside 0.01 to 1 the wave has not begun or is over, so nothing is drawn or counted.
    if (progress < 0.01 || progress > 1) return;
    double s = LayoutScale();
    // Sized for the largest radius whatever the progress, so the square stays fixed as the wave
    // advances: radius 50 at scale 1 gives 120.
    int side = effectSide(2, maxRadius, 20, s);
    if (side < 1) return;
    uniforms = impactUniforms<shockwaveUniforms>(c, x * s, y * s, progress, maxRadius * s, time);
    draw(dst, x * s - side / 2.0, y * s - side / 2.0, side, side);
    countShaderDraw(&ShaderDrawCounters::effects);
}

void ToxicPoolShader::DrawToxicPool(drovik::Image* dst, RGBA c, double x, double y, double progress, double radius,
                                    double time) {
    if (progress < 0.01 || progress > 1) return;
    double s = LayoutScale();
    int side = effectSide(2, radius, 24, s);
    if (side < 1) return;
    // The centre keeps the unraised y; only the square drawn below is shifted.
    uniforms = impactUniforms<toxicPoolUniforms>(c, x * s, y * s, progress, radius * s, time);
    // Raised six reference pixels to leave room for the rising gas.
    draw(dst, x * s - side / 2.0, y * s - side / 2.0 - 6 * s, side, side);
}

}  // namespace hw::shapes
