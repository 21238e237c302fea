/*
 * Declares the uniform blocks, the effect objects that send them and the functions that create and
 * return the shared instances. Each Init function has to succeed before its accessor returns an
 * object. Most effects take everything in one draw call, while FortissimoShader gathers towers
 * first and draws them together.
 */
#pragma once

// ARIA's abilities on the battlefield: the Fermata silence pulse, the Da
// Capo vortex, the Sforzando reticle, the Fortissimo spectrum rings (one
// batch) and the frost barrier. The signed-distance circles (draw/sdf.hpp)
// come with them for the warm-up and the effects' callers.

#include <array>
#include <memory>

#include "internal/draw/effect.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/sdf.hpp"

namespace hw::shapes {

// Uniform blocks are runs of floats matched to the shader by size and position, so a field added,
// removed or moved here needs the same change in the shader.
struct fermataUniforms {
    float Time, Progress, ScreenWidth, ScreenHeight, ColorR, ColorG, ColorB, Intensity;
};
class FermataShader : public effectObject<fermataUniforms> {
public:
    void DrawFermata(drovik::Image* dst, RGBA c, double progress, double intensity, double time);
};

// Sforzando reuses this block, so a change to it reaches both shaders.
struct dacapoUniforms {
    float Time, CenterX, CenterY, Radius, ColorR, ColorG, ColorB, Alpha, Variant;
};
using sforzandoUniforms = dacapoUniforms;
class DaCapoShader : public effectObject<dacapoUniforms> {
public:
    void DrawDaCapo(drovik::Image* dst, RGBA c, int variant, double x, double y, double r, double alpha,
                    double time);
};
class SforzandoShader : public effectObject<sforzandoUniforms> {
public:
    void DrawSforzando(drovik::Image* dst, RGBA c, int variant, double x, double y, double r, double alpha,
                       double time);
};

struct fortissimoBatchedUniforms {
    float Time;
    std::array<float, 32> Spectrum;
};
// Per frame: ResetBatch, AddTowerToBatch for each tower, then DrawBatch. The spectrum lives apart
// from the batch and survives a reset.
class FortissimoShader {
public:
    void SetSpectrum(const std::array<float, 32>& bands) { cachedSpectrum = bands; }
    void ResetBatch() {
        if (batch) batch->Reset();
    }
    void AddTowerToBatch(double x, double y, double r);
    void DrawBatch(drovik::Image* dst, double time);

    std::unique_ptr<drovik::Shader> shader;
    std::unique_ptr<ShaderBatch> batch;
    fortissimoBatchedUniforms uniforms{};
    // One float for Time plus 32 for Spectrum. This must change with fortissimoBatchedUniforms,
    // because compileEffect stops the program on a size mismatch.
    std::int64_t dwords = 33;
    std::array<float, 32> cachedSpectrum{};
};

struct frostBarrierUniforms {
    float Time, BarrierLength, BarrierWidth, StartX, StartY, CosAngle, SinAngle, CoreR, CoreG, CoreB, GlowR, GlowG,
        GlowB, Alpha, Pulse;
};
class FrostBarrierShader : public effectObject<frostBarrierUniforms> {
public:
    void DrawFrostBarrier(drovik::Image* dst, double x1, double y1, double x2, double y2, double time, RGBA core,
                          RGBA glow, double alpha, double pulse);
};

hw::Result<void> InitFermataShader();
hw::Result<void> InitDaCapoShader();
hw::Result<void> InitSforzandoShader();
hw::Result<void> InitFortissimoShader();
hw::Result<void> InitFrostBarrierShader();

FermataShader* Fermata();
DaCapoShader* DaCapo();
SforzandoShader* Sforzando();
FortissimoShader* Fortissimo();
FrostBarrierShader* FrostBarrier();

}  // namespace hw::shapes
