/*
 * Draws the effects of towers, each as one shader quad over the area it can touch. The draw
 * methods share one pattern: turn away inputs that would show nothing, scale layout units to
 * target pixels, fill the uniforms, then draw the quad. Effects between two points get their
 * geometry from makeBandQuad, while those around a point use a centred square. The shader objects
 * are singletons held here, and an accessor returns null until its Init has succeeded, so callers
 * have to check or initialise first.
 */
#include "internal/render/shapes/tower_effects.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "internal/core/numconv.hpp"
#include "internal/draw/draw_counters.hpp"
#include "internal/draw/internal.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<PlasmaChargeShader> plasmaCharge;
std::unique_ptr<EnergyBeamShader> energyBeam;
std::unique_ptr<TeslaBoltShader> teslaBolt;
std::unique_ptr<PhaseDisruptShader> phaseDisrupt;
std::unique_ptr<ChaosPulseShader> chaosPulse;
std::unique_ptr<UpgradeRingShader> upgradeRing;

// The two uniforms of the upgrade ring that depend on its level alone.
struct segments {
    float numSegments, rotationSpeed;
};
// Upgrade level to its lit segments and turning speed.
bool segmentsFor(int level, segments& out) {
    static constexpr segments table[] = {{1, 0.3f}, {2, 0.4f}, {3, 0.5f}};
    // Only levels 1 to 3 have a ring; for others out is left unset and the caller must not read
    // it.
    if (level < 1 || level > 3) return false;
    out = table[level - 1];
    return true;
}

// Fills the eleven uniforms the tesla bolt and the phase disrupt share.
teslaBoltUniforms boltUniforms(const bandQuad& q, RGBA c, double intensity, double time) {
    // Filled by position, so the order here must follow the fields of teslaBoltUniforms. Swapping
    // two floats would still compile.
    return {static_cast<float>(time), f32(q.sx),     f32(q.sy),    f32(q.cosA),  f32(q.sinA),        f32(q.length),
            f32(q.width),             channel(c.R), channel(c.G), channel(c.B), f32(intensity)};
}

}  // namespace

PlasmaChargeShader* PlasmaCharge() { return plasmaCharge.get(); }
EnergyBeamShader* EnergyBeam() { return energyBeam.get(); }
TeslaBoltShader* TeslaBolt() { return teslaBolt.get(); }
PhaseDisruptShader* PhaseDisrupt() { return phaseDisrupt.get(); }
ChaosPulseShader* ChaosPulse() { return chaosPulse.get(); }
UpgradeRingShader* UpgradeRing() { return upgradeRing.get(); }

hw::Result<void> InitPlasmaChargeShader() { return initEffect(plasmaCharge, "plasma_charge", "plasma_charge"); }
hw::Result<void> InitEnergyBeamShader() { return initEffect(energyBeam, "energy_beam", "energy_beam"); }
hw::Result<void> InitTeslaBoltShader() {
    // Returning on failure comes first, because the blend setting below dereferences teslaBolt.
    if (auto r = initEffect(teslaBolt, "tesla_bolt", "tesla_bolt"); !r) return r;
    teslaBolt->opts.Blend = drovik::BlendLighter;  // the bolt only adds light
    return hw::Ok();
}
hw::Result<void> InitPhaseDisruptShader() { return initEffect(phaseDisrupt, "phase_disrupt", "phase_disrupt"); }
hw::Result<void> InitChaosPulseShader() { return initEffect(chaosPulse, "chaos_pulse", "chaos_pulse"); }
hw::Result<void> InitUpgradeRingShader() {
    if (auto r = initEffect(upgradeRing, "upgrade_ring", "upgrade_ring"); !r) return r;
    // Kept when Init runs again, so the image is not allocated twice.
    if (!upgradeRing->scratch) upgradeRing->scratch = drovik::NewImage(128, 128);
    return hw::Ok();
}

// Turns a line into a rotated band and the upright box that encloses it. Inputs are in layout
// units and results in target pixels. Callers must use q only when this returns true, since on a
// failure it may be partly filled.
bool makeBandQuad(double x1, double y1, double x2, double y2, double width, double extension, double cap,
                  double margin, double s, bandQuad& q) {
    q.sx = x1 * s;
    q.sy = y1 * s;
    double dx = x2 * s - q.sx, dy = y2 * s - q.sy, l = std::sqrt(dx * dx + dy * dy);
    // Below one pixel the line has no dependable direction, so nothing is drawn.
    if (l < 1) return false;
    double th = std::atan2(dy, dx);
    q.cosA = std::cos(th);
    q.sinA = std::sin(th);
    q.length = l + extension * s;
    // The cap limits the total, extension included: at scale 1 with extension 20 and cap 1024, a
    // line of 300 gives 320, but one of 2000 gives 1024 and stops short of its end point. A
    // negative cap means no limit.
    if (cap >= 0) q.length = std::min(q.length, cap * s);
    q.width = width * s;
    // Half the width at right angles to the line, added to and taken from both ends to give the
    // band's four corners.
    double ox = -q.sinA * q.width / 2, oy = q.cosA * q.width / 2;
    double ex = q.sx + q.cosA * q.length, ey = q.sy + q.sinA * q.length;
    const double xs[4] = {q.sx + ox, q.sx - ox, ex + ox, ex - ox}, ys[4] = {q.sy + oy, q.sy - oy, ey + oy, ey - oy};
    // A level line from (0, 0) to (300, 0) with width 48, extension 20 and margin 10 at scale 1
    // spans x -10 to 330 and y -34 to 34, a box of 340 by 68.
    double left = *std::min_element(xs, xs + 4) - margin * s, right = *std::max_element(xs, xs + 4) + margin * s;
    double top = *std::min_element(ys, ys + 4) - margin * s, bottom = *std::max_element(ys, ys + 4) + margin * s;
    q.w = hw::ClampToInt<int>(right - left, 0, 1 << 20);
    q.h = hw::ClampToInt<int>(bottom - top, 0, 1 << 20);
    q.left = left;
    q.top = top;
    // The box is cut to whole pixels, so a very thin one can end up empty.
    return q.w >= 1 && q.h >= 1;
}

void PlasmaChargeShader::DrawPlasmaCharge(drovik::Image* dst, RGBA c, double x, double y, double towerSize,
                                          double rotation, double progress, double time) {
    if (progress < 0.01) return;
    double s = LayoutScale();
    // The square is 128 layout units whatever the tower's size; towerSize only reaches the shader.
    int side = hw::ClampToInt<int>(128 * s, 0, 1 << 20);
    if (side < 1) return;
    uniforms = {static_cast<float>(time), f32(x * s),  f32(y * s),   f32(towerSize * s), f32(rotation),
                f32(progress),            channel(c.R), channel(c.G), channel(c.B)};
    draw(dst, x * s - side / 2.0, y * s - side / 2.0, side, side);
    countShaderDraw(&ShaderDrawCounters::plasma);
}

void EnergyBeamShader::DrawEnergyBeam(drovik::Image* dst, double x1, double y1, double x2, double y2, double time,
                                      const EnergyBeamStyle& st) {
    if (st.Progress < 0.01) return;
    bandQuad q;
    // A band 48 wide, running 20 past the target and at most 1024 long, with 10 of margin. The
    // shader gets the band's start, length and direction, while the quad drawn is the larger
    // upright box.
    if (!makeBandQuad(x1, y1, x2, y2, 48, 20, 1024, 10, LayoutScale(), q)) return;
    uniforms = {static_cast<float>(time),
                f32(q.length),
                f32(q.width),
                f32(q.sx),
                f32(q.sy),
                f32(q.cosA),
                f32(q.sinA),
                f32(st.Beams),
                f32(st.Energy),
                f32(st.Roughness),
                f32(st.Frequency),
                f32(st.Speed),
                f32(st.Thickness),
                f32(st.OutlineThickness),
                channel(st.Core.R),
                channel(st.Core.G),
                channel(st.Core.B),
                channel(st.Outline.R),
                channel(st.Outline.G),
                channel(st.Outline.B),
                f32(st.Progress)};
    draw(dst, q.left, q.top, q.w, q.h);
}

void TeslaBoltShader::DrawTeslaBolt(drovik::Image* dst, RGBA c, double x1, double y1, double x2, double y2,
                                    double intensity, double time) {
    bandQuad q;
    // The same steps as the energy beam, with a wider band of 100 and a margin of 16.
    if (!makeBandQuad(x1, y1, x2, y2, 100, 10, 1024, 16, LayoutScale(), q)) return;
    uniforms = boltUniforms(q, c, intensity, time);
    draw(dst, q.left, q.top, q.w, q.h);
    countShaderDraw(&ShaderDrawCounters::teslaBolt);
}

void PhaseDisruptShader::DrawPhaseDisrupt(drovik::Image* dst, RGBA c, double x1, double y1, double x2, double y2,
                                          double intensity, double time) {
    bandQuad q;
    // The -1 turns the length cap off, so this band reaches its target at any distance, plus the
    // extension of 10.
    if (!makeBandQuad(x1, y1, x2, y2, 60, 10, -1, 8, LayoutScale(), q)) return;
    uniforms = boltUniforms(q, c, intensity, time);
    draw(dst, q.left, q.top, q.w, q.h);
}

void ChaosPulseShader::DrawChaosPulse(drovik::Image* dst, int effectType, RGBA c, double x, double y,
                                      double progress, double maxRadius, double time) {
    // Progress outside 0.01 to 1 draws nothing, so a finished pulse may still be passed in.
    if (progress < 0.01 || progress > 1) return;
    double s = LayoutScale();
    // Sized from maxRadius rather than from progress, so the quad keeps its size while the pulse
    // runs.
    int side = effectSide(2, maxRadius, 24, s);
    if (side < 1) return;
    uniforms = {static_cast<float>(time), f32(x * s),  f32(y * s),   f32(progress), f32(maxRadius * s),
                static_cast<float>(effectType), channel(c.R), channel(c.G), channel(c.B)};
    draw(dst, x * s - side / 2.0, y * s - side / 2.0, side, side);
}

void UpgradeRingShader::DrawUpgradeRing(drovik::Image* dst, int level, RGBA c, double x, double y, double r,
                                        double time) {
    segments seg;
    // Returns before the uniforms are touched, so seg is read only when it was filled.
    if (!segmentsFor(level, seg)) return;
    double s = LayoutScale();
    int side = effectSide(2, r, 10, s);
    if (side < 1) return;
    // Positional again: radius, ring width of 2.5 layout units and centre are scaled to pixels,
    // while the segment count and speed go in as they are.
    uniforms = {static_cast<float>(time), f32(r * s),        f32(2.5 * s), f32(x * s),   f32(y * s),
                seg.numSegments,          seg.rotationSpeed, channel(c.R), channel(c.G), channel(c.B)};
    draw(dst, x * s - side / 2.0, y * s - side / 2.0, side, side);
}

}  // namespace hw::shapes
