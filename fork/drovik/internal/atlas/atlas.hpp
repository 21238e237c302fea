#pragma once

// Images live on shared texture pages (regular images, one pixel of
// padding) or on textures of their own (screen, unmanaged, float16). The
// atlas routes draws, writes and reads to the right texture and rewrites
// coordinates into texture space; work outside a frame waits for the next.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "fork/drovik/internal/graphicscommand/image.hpp"
#include "fork/drovik/internal/graphicsdriver/graphicsdriver.hpp"
#include "fork/drovik/internal/packing/packing.hpp"

namespace drovik::atlas {

namespace gd = graphicsdriver;
namespace cq = graphicscommand;

enum ImageType : int { ImageTypeRegular = 0, ImageTypeScreen = 1, ImageTypeUnmanaged = 2, ImageTypeFloat16 = 3 };

struct backend;
struct imageImpl;

// What work queued outside a frame names an image or shader by: the object
// itself, or once it has gone, a stand-in that keeps its state until the
// queue has run that work.
template <class T>
struct queuedName {
    T* object;
};

class Image;

// What a draw inside a frame leaves for the next draw onto the same image:
// until any other atlas operation runs, a draw with the same shader and
// blend and no uniforms makes all the same decisions and only adds its
// vertices to the same command (also from another image on the same source
// page when the command's uniforms do not depend on the regions).
struct DrawTicket {
    std::uint64_t epoch = 0;  // 0: none
    const Image* dst = nullptr;
    const Image* src = nullptr;
    const backend* srcBackend = nullptr;
    cq::VertexShift shift;
    Point dstOffset;
    bool ignoresRegions = false;
};

class Image {
public:
    Image(int width, int height, ImageType type);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Inside a frame the vertices are moved into texture space as the
    // command queue records them; the caller's buffer is left as it is.
    // With prep, the vertices are still owed it and are only read.
    void DrawTriangles(const std::array<Image*, 4>& srcs, std::span<float> vertices,
                       std::span<const std::uint32_t> indices, gd::Blend blend, Rectangle dstRegion,
                       const std::array<Rectangle, 4>& srcRegions, class Shader* shader,
                       std::span<const std::uint32_t> uniforms,
                       const graphicscommand::VertexPrep* prep = nullptr, DrawTicket* ticket = nullptr);
    // The ticket's draw once more with other vertices (and, as the ticket
    // allows, another source and destination region); false when the ticket
    // no longer holds, and nothing was done.
    bool DrawAgain(const DrawTicket& ticket, const Image& src, Rectangle dstRegion, const cq::VertexSource& vertices,
                   const graphics::IndexSource& indices, const graphicscommand::VertexPrep* prep);
    void GaussianBlur(Image* src, Rectangle srcRegion, float sigma, Rectangle dstRegion);
    // Empty pixels come with an empty region and clear it.
    void WritePixels(std::span<const std::uint8_t> pixels, Rectangle region);
    // done is false outside a frame; nothing is read then.
    std::pair<bool, hw::Result<void>> ReadPixels(gd::Graphics* g, std::span<std::uint8_t> pixels, Rectangle region);
    void Deallocate();
    hw::Result<std::string> DumpScreenshot(gd::Graphics* g, const std::string& name, bool blackbg);
    void PrepareAsSource();
    void PrepareForRepeatedWrites();

    int Width() const;
    int Height() const;
    ImageType Type() const;

    // Introspection for tests and the layers above.
    bool IsAllocated() const;
    bool IsOnSourceBackend() const;
    Rectangle PaddedRegion() const;
    cq::Image* Texture() const;
    std::int64_t UsedAsSourceCount() const;

private:
    friend struct atlasState;
    friend struct ops;
    friend struct imageSmallSet;
    explicit Image(std::shared_ptr<imageImpl> state);
    std::shared_ptr<imageImpl> impl;
    bool hookActive = false;
    bool inSourceSet = false, inDestinationSet = false;  // membership of the frame's bookkeeping sets
    std::shared_ptr<queuedName<Image>> queued;  // made when work is first queued for the image
};

class Shader {
public:
    Shader(std::shared_ptr<shaderir::Program> ir, std::string name);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    std::pair<bool, hw::Result<void>> Precompile();
    void Deallocate();
    shaderir::Unit Unit() const { return unit; }
    const std::shared_ptr<shaderir::Program>& IR() const { return ir; }
    bool HasInternalShader() const { return shader != nullptr; }

private:
    friend struct ops;
    cq::ShaderPtr ensureShaderForPrecompile(bool precompile);
    const cq::ShaderPtr& ensureShader() {
        if (!shader) ensureShaderForPrecompile(false);
        return shader;
    }
    void deallocate();
    std::shared_ptr<shaderir::Program> ir;
    cq::ShaderPtr shader;
    std::shared_ptr<queuedName<Shader>> queued;
    shaderir::Unit unit;
    std::string name;
};

// Compiles a Zemt source (the host passes the engine's shader compiler).
using CompileFunc = std::function<hw::Result<std::shared_ptr<shaderir::Program>>(std::string_view source)>;

// Package start-up: compiles the built-in "nearest", "linear" and "clear"
// shaders in parallel (nearestSource and linearSource are the built-in
// image shader sources) and registers the atlas's trim hook.
void Init(const CompileFunc& compile, std::string_view nearestSource, std::string_view linearSource);
// Runs f at the next frame start, after the operations queued before it.
void AppendDeferred(std::function<void()> f);
Shader* NearestShader();
Shader* LinearShader();
Shader* ClearShader();

hw::Result<void> BeginFrame(gd::Graphics* g);
hw::Result<void> EndFrame(gd::Graphics* g);
hw::Result<void> SwapBuffers(gd::Graphics* g);
// Ends a frame that is not shown: its commands run, nothing is presented.
hw::Result<void> EndFrameWithoutPresent(gd::Graphics* g);
hw::Result<std::string> DumpImages(gd::Graphics* g, const std::string& dir);
bool StartupShadersReady();
std::int64_t TotalGPUImageMemoryUsageInBytes();
bool IsSuspended();

// GPU-resource phases.
enum gpuResourcesStatePhase : int { None = 0, SaveRequested = 1, Saved = 2, RestoreRequested = 3 };
std::string phaseString(int p);
bool finishSavingGPUResources();
bool startRestoringGPUResourcesIfNeeded();
void setGPUResourcesPhaseForTest(int p);
int gpuResourcesPhaseForTest();

// For tests.
int BackendCount();
size_t sourceBackendsScratchSize();
size_t sourceBackendsScratchCapacity();
// Slots up to the capacity that still hold a backend pointer.
size_t sourceBackendsScratchStaleSlotsForTest();
void ResetForTest();
void trimSourceBackendsMemory();

}  // namespace drovik::atlas
