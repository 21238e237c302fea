#pragma once

// A graphics driver that logs every call as one line of text and keeps the
// pixels written to its images, so tests can pin the exact call sequence.

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/graphicsdriver.hpp"

namespace drovik::recorddriver {

namespace gd = graphicsdriver;

class Graphics;

class Image final : public gd::Image {
public:
    Image(Graphics* g, gd::ImageID id, int w, int h, bool screen) : g(g), id(id), width(w), height(h), screen(screen) {
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    }
    void Dispose() override;
    gd::ImageID ID() const override { return id; }
    hw::Result<void> ReadPixels(std::span<const gd::PixelsArgs> args) override;
    hw::Result<void> WritePixels(std::span<const gd::PixelsArgs> args) override;

    Graphics* g;
    gd::ImageID id;
    int width, height;
    bool screen;
    std::vector<std::uint8_t> pixels;
};

class Shader final : public gd::Shader {
public:
    Shader(Graphics* g, gd::ShaderID id) : g(g), id(id) {}
    void Dispose() override;
    gd::ShaderID ID() const override { return id; }
    Graphics* g;
    gd::ShaderID id;
};

class Graphics : public gd::Graphics {
public:
    Graphics();
    ~Graphics() override;

    hw::Result<void> Begin() override;
    int ColorSpace() override { return 1; }
    hw::Result<void> DrawTriangles(gd::ImageID dst, const std::array<gd::ImageID, 4>& srcs, gd::ShaderID shader,
                                   std::span<const gd::DstRegion> dstRegions, std::int64_t indexOffset,
                                   gd::Blend blend, std::span<const std::uint32_t> uniforms,
                                   gd::VertexRun run) override;
    hw::Result<void> End(bool present) override;
    hw::Result<void> Initialize() override;
    int MaxImageSize() override { return maxImageSize; }
    bool NeedsClearingScreen() override { return false; }
    std::pair<gd::Image*, hw::Result<void>> NewImage(int width, int height) override;
    std::pair<gd::Image*, hw::Result<void>> NewScreenFramebufferImage(int width, int height) override;
    std::pair<gd::Shader*, hw::Result<void>> NewShader(const gd::ProgramPtr& program) override;
    void SetTransparent(bool transparent) override;
    hw::Result<void> SetVertices(std::span<const float> vertices, std::span<const float> shortVertices,
                                 std::span<const std::uint32_t> indices) override;
    void SetVsyncEnabled(bool enabled) override;

    // The recorded calls, one line each.
    std::vector<std::string> Calls;
    // When false nothing is logged (for allocation counts), only counted.
    bool Record = true;
    int maxImageSize = 4096;
    std::int64_t DrawCalls = 0, SetVerticesCalls = 0, Frames = 0;

    // Failures to inject: the next call of that kind returns the error once.
    std::optional<hw::Error> FailBegin, FailEnd, FailDraw, FailSetVertices, FailRead;

    // Data of the last calls, for exact checks. The vertices are kept in
    // the full form: the full run, then the short run with its custom
    // values as 0, and a short draw's indices counted from there (what a
    // device with one vertex buffer draws).
    std::vector<std::uint32_t> LastUniforms;
    std::vector<float> LastVertices;
    std::vector<std::uint32_t> LastIndices;
    std::vector<gd::VertexRun> Runs;  // of the draws, in order (while recording)
    std::int64_t LastVertexBytes = 0;  // as handed over: both runs, each at its own size
    std::int64_t shortBase = 0;  // where the short run starts in LastVertices, in vertices

    Image* FindImage(gd::ImageID id);
    std::map<gd::ImageID, std::unique_ptr<Image>> images;
    std::map<gd::ShaderID, std::unique_ptr<Shader>> shaders;
    std::vector<gd::ProgramPtr> programs;
    gd::ImageID nextImageID = 1;
    gd::ShaderID nextShaderID = 1;
    void log(std::string line) {
        if (Record) Calls.push_back(std::move(line));
    }
};

// The text of a driver blend: the named blend it equals, or its six codes.
std::string BlendString(gd::Blend b);

}  // namespace drovik::recorddriver
