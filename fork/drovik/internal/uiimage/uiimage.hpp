#pragma once

// The internal image ties a mipmap image to the process-wide draw state
// (driver, first recorded error, white image, shared shaders); the internal
// shader encodes a draw's named uniform values into dwords.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "fork/drovik/internal/mipmap/mipmap.hpp"
#include "fork/drovik/internal/shaderir/program.hpp"

namespace drovik::ui {

namespace gd = graphicsdriver;

// A uniform value as the game gives it.
using UniformValue = std::variant<bool, std::int32_t, std::int64_t, std::uint32_t, std::uint64_t, float, double,
                                  std::vector<bool>, std::vector<std::int32_t>, std::vector<std::int64_t>,
                                  std::vector<std::uint32_t>, std::vector<float>, std::vector<double>, std::string>;
using UniformMap = std::map<std::string, UniformValue>;

class InternalShader {
public:
    // Owns a new atlas shader for the program.
    InternalShader(std::shared_ptr<shaderir::Program> ir, std::string name);
    // Wraps one of the atlas's built-in shaders.
    explicit InternalShader(atlas::Shader* builtin);

    void AppendUniforms(std::vector<std::uint32_t>& dst, const UniformMap& values);
    // The colour-matrix uniforms "ColorMBody" and "ColorMTranslation", without a map.
    void AppendColorM(std::vector<std::uint32_t>& dst, const std::array<float, 16>& body,
                      const std::array<float, 4>& translation);
    void AppendUniformsRaw(std::vector<std::uint32_t>& dst, const std::uint32_t* p, std::int64_t n);
    std::int64_t UniformDwordCount();
    std::pair<bool, hw::Result<void>> Precompile() { return shader->Precompile(); }
    void Deallocate() { shader->Deallocate(); }
    atlas::Shader* Atlas() const { return shader; }

private:
    std::unique_ptr<atlas::Shader> owned;
    atlas::Shader* shader;
    std::vector<std::string> uniformNames;
    std::vector<shaderir::Type> uniformTypes;
    std::int64_t uniformDwordCount = 0;
};

class InternalImage {
public:
    InternalImage(int width, int height, atlas::ImageType type);

    // Inline, so a caller's every glyph and sprite goes to the draw below
    // without another call between.
    void DrawTriangles(const std::array<InternalImage*, 4>& srcs, std::span<float> vertices,
                       std::span<const std::uint32_t> indices, gd::Blend blend, Rectangle dstRegion,
                       const std::array<Rectangle, 4>& srcRegions, InternalShader* shader,
                       std::span<const std::uint32_t> uniforms, bool canSkipMipmap,
                       const graphicscommand::VertexPrep* prep = nullptr) {
        DrawTriangles(srcs, graphicscommand::VertexSource(vertices), vertices, indices, blend, dstRegion, srcRegions,
                      shader, uniforms, canSkipMipmap, prep);
    }
    // The vertices written by source where the draw is recorded; when it
    // cannot join the last draw they are written to buffer (at least as
    // long) and drawn from there.
    void DrawTriangles(const std::array<InternalImage*, 4>& srcs, const graphicscommand::VertexSource& source,
                       std::span<float> buffer, const graphics::IndexSource& indices, gd::Blend blend,
                       Rectangle dstRegion, const std::array<Rectangle, 4>& srcRegions, InternalShader* shader,
                       std::span<const std::uint32_t> uniforms, bool canSkipMipmap,
                       const graphicscommand::VertexPrep* prep = nullptr);
    void Fill(Rectangle region, float r, float g, float b, float a);
    void clear() { Fill(Rectangle::Rect(0, 0, width, height), 0, 0, 0, 0); }
    void WritePixels(std::span<const std::uint8_t> pix, Rectangle region);
    void ReadPixels(std::span<std::uint8_t> pix, Rectangle region);
    void GaussianBlur(InternalImage* src, Rectangle srcRegion, float sigma, Rectangle dstRegion);
    hw::Result<std::string> DumpScreenshot(const std::string& name, bool blackbg);
    void Deallocate() {
        if (mipmap) mipmap->Deallocate();
    }
    void PrepareAsSource() { mipmap->PrepareAsSource(); }
    void PrepareForRepeatedWrites() { mipmap->PrepareForRepeatedWrites(); }

    int Width() const { return width; }
    int Height() const { return height; }
    mipmap::Mipmap& Mipmap() { return *mipmap; }
    gd::Blend LastBlend() const { return lastBlend; }
    std::function<void()> modifyCallback;
    // While the switch reads true, draws into this image are dropped (the
    // image is redrawn from a clear in every frame that shows it); null
    // keeps every draw.
    void SetDiscardSwitch(const std::atomic<bool>* s) { discardSwitch = s; }
    bool Discarding() const { return discardSwitch != nullptr && discardSwitch->load(std::memory_order_relaxed); }

private:
    // The last one-source draw without uniforms, and the ticket it left:
    // draws like it go straight to the atlas (atlas::DrawTicket).
    struct drawKey {
        atlas::DrawTicket ticket;
        const InternalImage* src = nullptr;
        const InternalShader* shader = nullptr;
        gd::Blend blend;
        Rectangle dstRegion;
        std::array<Rectangle, 4> srcRegions{};
    };
    bool drawAgain(const std::array<InternalImage*, 4>& srcs, const graphicscommand::VertexSource& vertices,
                   const graphics::IndexSource& indices, gd::Blend blend, Rectangle dstRegion,
                   const std::array<Rectangle, 4>& srcRegions, const InternalShader* shader, bool canSkipMipmap,
                   const graphicscommand::VertexPrep* prep);

    std::unique_ptr<mipmap::Mipmap> mipmap;
    const std::atomic<bool>* discardSwitch = nullptr;
    drawKey lastDraw;
    int width, height;
    atlas::ImageType imageType;
    gd::Blend lastBlend = gd::BlendSourceOver;
    std::array<float, 48> tmpVerticesForFill{};
};

// Process-wide draw state, set up by Init once the atlas is initialised.
void Init();
void SetGraphicsDriver(gd::Graphics* g);
// The device driver draws go to (named apart from the run loop's driver class).
gd::Graphics* graphicsDriver();
// Runs a read inside the next frame and waits; installed by the run loop.
using FrameReader = std::function<void(const std::function<void()>&)>;
void SetFrameReader(FrameReader r);
std::optional<hw::Error> Error();
void setError(const hw::Error& e);
void resetErrorForTest();
InternalImage* WhiteImage();
InternalShader* NearestShader();
InternalShader* LinearShader();
hw::Result<std::string> DumpImages(const std::string& dir);

}  // namespace drovik::ui
