/*
 * Declares the bloom renderer, which owns its shaders, targets and reusable draw options and is
 * tuned through public fields read during Apply. Construction allocates the buffers but compiles
 * nothing, so prepareShaders has to succeed before Apply. Settings that affect storage go through
 * setters, which fit the buffers at once.
 */
#pragma once

// Bloom: pixels brighter than a threshold are extracted into a reduced
// buffer, blurred, and added back onto the scene; an optional second,
// lower threshold gives a wider, fainter layer.

#include <array>
#include <cstdint>
#include <memory>

#include "fork/drovik/image.hpp"
#include "internal/core/error.hpp"
#include "internal/render/postprocess/filters.hpp"
#include "internal/render/rendertarget/buffer.hpp"

namespace hw::postprocess {

// Passed to the shader as raw dwords, so its two floats must match the count prepareShaders
// checks.
struct bloomExtractUniforms {
    float Threshold = 0, Intensity = 0;
};
struct bloomBlurUniforms {
    float Direction[2] = {0, 0};
};

class BloomRenderer {
public:
    BloomRenderer(int width, int height);
    // Draw options hold pointers into this object's uniform blocks; a copy's options would still
    // point at the original.
    BloomRenderer(const BloomRenderer&) = delete;
    BloomRenderer& operator=(const BloomRenderer&) = delete;

    hw::Result<void> prepareShaders();

    void Apply(drovik::Image* dst, drovik::Image* scene, drovik::Image* emissive);
    void Resize(int width, int height);
    void Reserve(int width, int height);
    void SetQuality(int quality);
    int GetQuality() const { return quality; }
    void SetDualThreshold(bool on);
    // Gates HDRSceneDim alone; HDRBloomMult applies whether or not this is on.
    void SetHDR(bool on) { hdr = on; }
    void Close();
    std::uint64_t BufferBytes() const;
    std::uint64_t BufferAllocations() const;
    // Borrowed pointers, null until prepareShaders has succeeded.
    std::array<drovik::Shader*, 2> Shaders() const { return {bloomShader.get(), blurShader.get()}; }

    std::pair<int, int> bufferSize() const { return {bufferW, bufferH}; }
    const std::array<drovik::Vertex, 4>& thresholdQuad() const { return thresholdVerts; }
    const bloomExtractUniforms& brightUniformBlock() const { return brightUniforms; }

    float Threshold = 0.3f;
    // Capped at 1 when the uniforms are filled, so the default of 1.5 acts as 1.
    float Intensity = 1.5f;
    float BloomStrength = 0.5f;
    float EmissiveStrength = 1.0f;
    float SceneDim = 1.0f;
    float HDRBloomMult = 1.0f;
    float HDRSceneDim = 1.0f;
    // Change it through SetDualThreshold, which also allocates or frees the low buffers; setting
    // the field alone does neither.
    bool DualThreshold = false;
    float ThresholdLow = 0.15f;
    float IntensityLow = 0.8f;
    float LowLayerStrength = 0.2f;

private:
    void allocateTargets();
    void allocLowBuffers(int rw, int rh);
    void setThresholdQuad(drovik::Image* scene);
    void buildBloomBlur(drovik::Image* scene, drovik::Image* emissive);
    void blur(drovik::Image* dst, drovik::Image* src, drovik::DrawRectShaderRawOptions& opts);
    void lowBrightPass(drovik::Image* scene);
    void blurNative(int i);
    void addLayer(drovik::Image* dst, drovik::Image* layer, float k, drovik::DrawImageOptions& opts);

    ShaderPtr bloomShader, blurShader;
    // This and the other buffer pointers are views into targets, not owned, and null after Close.
    drovik::Image* brightBuffer = nullptr;
    drovik::Image* blurBufferH = nullptr;
    drovik::Image* blurBufferV = nullptr;
    // Bright, horizontal and vertical for the main layer at 0 to 2, then the same for the low
    // layer at 3 to 5.
    std::array<rendertarget::Buffer, 6> targets;
    // Scene sizes, not buffer sizes; they survive Close and a change of quality.
    int reservedWidth = 0, reservedHeight = 0;
    drovik::ImageView nativePaddingView, nativeBlurSourceView;
    drovik::DrawImageOptions nativePaddingOptions;
    drovik::Image* brightLow = nullptr;
    drovik::Image* blurLowH = nullptr;
    drovik::Image* blurLowV = nullptr;
    bloomExtractUniforms brightLowUniforms;
    drovik::DrawRectShaderRawOptions blurLowHOpts, blurLowVOpts;
    drovik::DrawTrianglesShaderOptions thresholdLowOpts;
    drovik::DrawImageOptions blendLowDrawOpts;
    int quality = 1;
    int bufferW = 0, bufferH = 0;
    int width, height;
    bool hdr = false;
    std::array<drovik::Vertex, 4> thresholdVerts{};
    drovik::DrawTrianglesShaderOptions thresholdOpts;
    drovik::DrawRectShaderRawOptions horizBlurOpts, vertBlurOpts;
    drovik::DrawImageOptions srcDrawOpts, blendDrawOpts, emissiveBlendOpts;
    bloomExtractUniforms brightUniforms;
    bloomBlurUniforms horizBlurUniforms, vertBlurUniforms;
    std::int64_t bloomUniformDwords = 2, blurUniformDwords = 2;
};

std::unique_ptr<BloomRenderer> newBloomRenderer(int width, int height);

// The bloom buffer side for a scene side at a quality.
int bloomBufferSide(int side, int quality);

}  // namespace hw::postprocess
