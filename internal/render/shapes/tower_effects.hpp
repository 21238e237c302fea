/*
 * Each effect here pairs a struct of float uniforms with a class over effectObject and one Draw
 * call that takes plain doubles in its place. The Init functions run as rows of the start-up table
 * in warmup.cpp, and the pointer getters below hand out the resulting effects. The warm-up tests
 * those pointers for null, so an effect that was never set up is skipped there.
 */
#pragma once

// What towers draw around and between themselves: the plasma charge-up, the
// energy beam, the tesla bolt, the phase-disrupt beam, the chaos pulse and
// the segmented upgrade ring.

#include <memory>

#include "internal/draw/effect.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::shapes {

// Every member is a float, which makes the struct nine 32-bit values in a row with no padding; a
// member of another type would break that.
struct plasmaChargeUniforms {
    float Time, CenterX, CenterY, TowerSize, Rotation, ChargeProgress, ColorR, ColorG, ColorB;
};
class PlasmaChargeShader : public effectObject<plasmaChargeUniforms> {
public:
    void DrawPlasmaCharge(drovik::Image* dst, RGBA c, double x, double y, double towerSize, double rotation,
                          double progress, double time);
};

struct energyBeamUniforms {
    // Twenty-one floats. The direction travels as a cosine and a sine, so no angle is stored here.
    float Time, BeamLength, BeamWidth, StartX, StartY, CosAngle, SinAngle, Beams, Energy, Roughness, Frequency,
        Speed, Thickness, OutlineThickness, ColorR, ColorG, ColorB, OutlineR, OutlineG, OutlineB, Progress;
};
struct EnergyBeamStyle {
    // The numbers default to a complete beam, with the outline thicker than the core (0.16 against
    // 0.1), while the two colours get no value here and are for the caller to set.
    double Beams = 2, Energy = 3, Roughness = 3, Frequency = 6, Speed = 0.8, Thickness = 0.1,
           OutlineThickness = 0.16, Progress = 1;
    RGBA Core, Outline;
};
class EnergyBeamShader : public effectObject<energyBeamUniforms> {
public:
    void DrawEnergyBeam(drovik::Image* dst, double x1, double y1, double x2, double y2, double time,
                        const EnergyBeamStyle& style);
};

struct teslaBoltUniforms {
    // phaseDisruptUniforms is an alias of this struct, so a member added, removed or moved here
    // changes both beams at once.
    float Time, StartX, StartY, CosAngle, SinAngle, BeamLength, BeamWidth, ColorR, ColorG, ColorB, Intensity;
};
using phaseDisruptUniforms = teslaBoltUniforms;
class TeslaBoltShader : public effectObject<teslaBoltUniforms> {
public:
    void DrawTeslaBolt(drovik::Image* dst, RGBA c, double x1, double y1, double x2, double y2, double intensity,
                       double time);
};
class PhaseDisruptShader : public effectObject<phaseDisruptUniforms> {
public:
    void DrawPhaseDisrupt(drovik::Image* dst, RGBA c, double x1, double y1, double x2, double y2, double intensity,
                          double time);
};

struct chaosPulseUniforms {
    float Time, CenterX, CenterY, Progress, MaxRadius, EffectType, ColorR, ColorG, ColorB;
};
class ChaosPulseShader : public effectObject<chaosPulseUniforms> {
public:
    void DrawChaosPulse(drovik::Image* dst, int effectType, RGBA c, double x, double y, double progress,
                        double maxRadius, double time);
};

struct upgradeRingUniforms {
    float Time, RingRadius, RingThickness, CenterX, CenterY, NumSegments, RotationSpeed, ColorR, ColorG, ColorB;
};
class UpgradeRingShader : public effectObject<upgradeRingUniforms> {
public:
    void DrawUpgradeRing(drovik::Image* dst, int level, RGBA c, double x, double y, double r, double time);

    std::unique_ptr<drovik::Image> scratch;  // 128 by 128; nothing draws with it
    drovik::DrawImageOptions scratchOpts;
};

// The band around a segment from (x1, y1) to (x2, y2) in target pixels.
struct bandQuad {
    double sx = 0, sy = 0, cosA = 0, sinA = 0, length = 0, width = 0, left = 0, top = 0;
    int w = 0, h = 0;
};
// False when the segment or its box is under one pixel. cap < 0: no cap.
bool makeBandQuad(double x1, double y1, double x2, double y2, double width, double extension, double cap,
                  double margin, double scale, bandQuad& out);

// All six match the init pointer of initRow: no parameters and a Result<void>. Another signature
// would no longer fit the table.
hw::Result<void> InitPlasmaChargeShader();
hw::Result<void> InitEnergyBeamShader();
hw::Result<void> InitTeslaBoltShader();
hw::Result<void> InitPhaseDisruptShader();
hw::Result<void> InitChaosPulseShader();
hw::Result<void> InitUpgradeRingShader();

// Test the pointer before use, as the warm-up does, unless the matching Init is known to have
// succeeded.
PlasmaChargeShader* PlasmaCharge();
EnergyBeamShader* EnergyBeam();
TeslaBoltShader* TeslaBolt();
PhaseDisruptShader* PhaseDisrupt();
ChaosPulseShader* ChaosPulse();
UpgradeRingShader* UpgradeRing();

}  // namespace hw::shapes
