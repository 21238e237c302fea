#pragma once

// Full-screen filters drawn as one rectangle with one program that reads the
// picture as source image 0: FXAA, an edge-adaptive filter after FSR 1.0
// EASU, a filter after NVIDIA Image Scaling, the combined post-effect pass
// and colour-blind correction (daltonization).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/core/error.hpp"

namespace hw::postprocess {

// A program compiled from an embedded source; none until compiled.
using ShaderPtr = std::unique_ptr<drovik::Shader>;

// A pass with no uniforms of its own that draws its source through one
// program (the FXAA and EASU filters).
class sourcePass {
public:
    sourcePass(int w, int h, const char* file) : width(w), height(h), file(file) {}
    hw::Result<void> prepareShaders();
    void Resize(int w, int h) { width = w, height = h; }
    drovik::Shader* Shader() const { return shader.get(); }
    void Apply(drovik::Image* dst, drovik::Image* src);

    int width, height;

private:
    const char* file;
    ShaderPtr shader;
    drovik::DrawRectShaderOptions shaderOpts;
};

class FXAARenderer : public sourcePass {
public:
    FXAARenderer(int w, int h) : sourcePass(w, h, "fxaa") {}
};

class EASURenderer : public sourcePass {
public:
    EASURenderer(int w, int h) : sourcePass(w, h, "easu") {}
};

struct nisUniforms {
    float Sharpness = 0;
};

class NISRenderer {
public:
    NISRenderer(int w, int h) : width(w), height(h) {}
    hw::Result<void> prepareShaders();
    void Resize(int w, int h) { width = w, height = h; }
    drovik::Shader* Shader() const { return shader.get(); }
    void Apply(drovik::Image* dst, drovik::Image* src);

    int width, height;
    float Sharpness = 0.5f;

private:
    ShaderPtr shader;
    drovik::DrawRectShaderRawOptions shaderOpts;
    nisUniforms uniforms;
};

struct postFXUniforms {
    float ChromaticStrength = 0, ScanlineDensity = 0, ScanlineOpacity = 0, ColorblindMode = 0, Sharpness = 0;
};

// Bit 0 FXAA, bit 1 RCAS.
using postFXVariant = int;
std::string buildPostFXShaderSrc(postFXVariant v);

class PostFXRenderer {
public:
    PostFXRenderer(int w, int h) : width(w), height(h) {}
    hw::Result<void> prepareShaders();
    void Resize(int w, int h) { width = w, height = h; }
    std::array<drovik::Shader*, 4> Shaders() const;
    void Apply(drovik::Image* dst, drovik::Image* src);
    bool IsActive() const;
    postFXVariant variant() const { return (FXAAEnabled ? 1 : 0) + (RCASEnabled ? 2 : 0); }
    std::int64_t uniformDwordsOf(postFXVariant v) const { return uniformDwords[v]; }
    const postFXUniforms& uniformBlock() const { return uniforms; }

    int width, height;
    bool FXAAEnabled = false, RCASEnabled = false;
    float Sharpness = 0.4f;
    bool ChromaticEnabled = false;
    float ChromaticStrength = 1.0f;
    bool ScanlinesEnabled = false;
    float ScanlineDensity = 3.0f, ScanlineOpacity = 0.25f;
    std::int64_t ColorblindMode = 0;

private:
    std::array<ShaderPtr, 4> shaders;
    drovik::DrawRectShaderRawOptions shaderOpts;
    postFXUniforms uniforms;
    std::array<std::int64_t, 4> uniformDwords{};
};

using ColorblindMode = int;

struct colorblindUniforms {
    std::int32_t Mode = 0;
};

class ColorblindRenderer {
public:
    ColorblindRenderer(int w, int h) : width(w), height(h) {}
    hw::Result<void> prepareShaders();
    void Resize(int w, int h) { width = w, height = h; }
    drovik::Shader* Shader() const { return shader.get(); }
    void SetMode(ColorblindMode m) { mode = (m >= 0 && m <= 3) ? m : 0; }
    ColorblindMode GetMode() const { return mode; }
    bool IsActive() const { return mode != 0; }
    void Apply(drovik::Image* dst, drovik::Image* src) { ApplyWithGeoM(dst, src, nullptr); }
    void ApplyWithGeoM(drovik::Image* dst, drovik::Image* src, const drovik::GeoM* transform);

    int width, height;

private:
    ShaderPtr shader;
    ColorblindMode mode = 0;
    drovik::DrawRectShaderRawOptions shaderOpts;
    drovik::DrawImageOptions copyOpts;
    colorblindUniforms uniforms;
};

// Compiles an embedded post-processing source; a compile error is returned.
hw::Result<ShaderPtr> compilePass(std::string_view file);
hw::Result<ShaderPtr> compilePassSource(std::string_view source);
// "<what>: shader has %d uniform dwords, want %d" unless the count matches.
hw::Result<void> checkDwords(drovik::Shader* s, const char* what, std::int64_t want);
// Compiles an embedded pass, checks its dword count and keeps it in slot.
hw::Result<void> compileChecked(ShaderPtr& slot, std::string_view file, const char* what, std::int64_t want);

}  // namespace hw::postprocess
