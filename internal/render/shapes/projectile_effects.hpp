#pragma once

// Projectiles in flight and what they leave behind: pulse and blast orbs
// (single and batched), the accretion disk, shockwaves, toxic pools and the
// missile explosion baked into a 24-frame strip.

#include <array>
#include <memory>

#include "internal/draw/effect.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::shapes {

struct pulseOrbUniforms {
    float Time, CenterX, CenterY, Radius;
};
struct pulseOrbBatchedUniforms {
    float Time;
};
using blastOrbUniforms = pulseOrbUniforms;
using blastOrbBatchedUniforms = pulseOrbBatchedUniforms;

// The two orbs share their construction: a single-instance shader and a
// batched twin that reads centre and radius from the vertex colour.
class orbShader : public effectObject<pulseOrbUniforms> {
public:
    // False when the orb is too small to draw.
    bool drawOne(drovik::Image* dst, double x, double y, double r, double time);
    void AddToBatch(double x, double y, double r);
    bool DrawBatch(drovik::Image* dst, double time);
    void ResetBatch() {
        if (batch) batch->Reset();
    }

    std::unique_ptr<drovik::Shader> batchShader;
    std::unique_ptr<ShaderBatch> batch;
    pulseOrbBatchedUniforms batchUniforms{};
    std::int64_t batchDwords = 1;
};

class PulseOrbShader : public orbShader {
public:
    void DrawPulseOrb(drovik::Image* dst, double x, double y, double r, double time);
    void DrawBatch(drovik::Image* dst, double time);
};

class BlastOrbShader : public orbShader {
public:
    void DrawBlastOrb(drovik::Image* dst, double x, double y, double r, double time);
    void DrawBatch(drovik::Image* dst, double time);
};

struct accretionDiskUniforms {
    float Time, CenterX, CenterY, Radius, Intensity;
};
class AccretionDiskShader : public effectObject<accretionDiskUniforms> {
public:
    void DrawAccretionDisk(drovik::Image* dst, double x, double y, double r, double time, double intensity);
};

struct shockwaveUniforms {
    float Time, CenterX, CenterY, Progress, MaxRadius, ColorR, ColorG, ColorB;
};
class ShockwaveShader : public effectObject<shockwaveUniforms> {
public:
    void DrawShockwave(drovik::Image* dst, RGBA c, double x, double y, double progress, double maxRadius,
                       double time);
};

struct toxicPoolUniforms {
    float Time, CenterX, CenterY, Progress, Radius, ColorR, ColorG, ColorB;
};
class ToxicPoolShader : public effectObject<toxicPoolUniforms> {
public:
    void DrawToxicPool(drovik::Image* dst, RGBA c, double x, double y, double progress, double radius, double time);
};

struct explosionBakeUniforms {
    float Time, Size, ColorR, ColorG, ColorB;
};

class ExplosionCache {
public:
    void Draw(drovik::Image* dst, double x, double y, double scale, double age, RGBA c);
    double Duration() const { return duration; }
    int frameSize() const { return frameW; }
    drovik::Image* stripImage() const { return strip.get(); }

private:
    friend void bakeExplosionCache(int quality, std::unique_ptr<drovik::Shader> shader);
    std::unique_ptr<drovik::Image> strip;
    int frameW = 0, frameH = 0, frames = 24;
    double duration = 0.5;
    std::array<drovik::Image*, 24> frameSubs{};
    drovik::DrawImageOptions drawOpts;
};

hw::Result<void> InitPulseOrbShader();
hw::Result<void> InitBlastOrbShader();
hw::Result<void> InitAccretionDiskShader();
hw::Result<void> InitShockwaveShader();
hw::Result<void> InitToxicPoolShader();
hw::Result<void> InitExplosionCache(int quality);
void bakeExplosionCache(int quality, std::unique_ptr<drovik::Shader> shader);
// Puts the bake off: the shader comes with the other effect shaders, and
// FinishDeferredExplosionCache bakes the strip; until then Explosions() is null.
void DeferExplosionCache(int quality);
hw::Result<void> initDeferredExplosionShader();
// Bakes a deferred strip once its shader exists, then clears the deferral.
// An error when its shader could not be built; the deferral is cleared either way.
hw::Result<void> FinishDeferredExplosionCache();
drovik::Shader* pendingExplosionShader();

PulseOrbShader* PulseOrb();
BlastOrbShader* BlastOrb();
AccretionDiskShader* AccretionDisk();
ShockwaveShader* Shockwave();
ToxicPoolShader* ToxicPool();
ExplosionCache* Explosions();

}  // namespace hw::shapes
