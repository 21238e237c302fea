#pragma once

// The OpenGL 3.2 back end behind the graphics driver interface. Every
// operation runs on the render thread, which owns the GL context.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/graphicsdriver.hpp"
#include "fork/drovik/internal/graphicsdriver/opengl/gl/gl.hpp"
#include "fork/drovik/internal/graphicsdriver/opengl/program_cache.hpp"
#include "fork/drovik/internal/shaderir/program.hpp"

namespace drovik::opengl {

namespace gd = drovik::graphicsdriver;

// What the driver needs of the window that carries the GL context.
class GLWindow {
public:
    virtual ~GLWindow() = default;
    virtual hw::Result<void> MakeContextCurrent() = 0;
    virtual hw::Result<void> SwapInterval(int interval) = 0;
    virtual hw::Result<void> SwapBuffers() = 0;
};

// Sets one window-system hint before the window is made.
using WindowHintFunc = std::function<hw::Result<void>(int hint, int value)>;

inline constexpr int hintClientAPI = 0x22001;
inline constexpr int hintContextVersionMajor = 0x22002;
inline constexpr int hintContextVersionMinor = 0x22003;
inline constexpr int openGLAPI = 0x30001;

// The vertex attribute layout: A0 (2 floats), A1 (2), A2 (4), then groups of 4.
struct arrayBufferLayoutPart {
    std::string name;
    int num = 0;
};
const std::vector<arrayBufferLayoutPart>& arrayBufferLayout();
int arrayBufferLayoutTotal();
const std::vector<std::string>& arrayBufferLayoutNames();

std::uint32_t convertBlendFactor(gd::BlendFactor f);
std::uint32_t convertBlendOperation(gd::BlendOperation o);

// InternalImageSize: 16 below 16, else the next power of two.
int internalImageSize(int x);

class Graphics;

struct framebuffer {
    std::uint32_t native = 0;
    int viewportWidth = 0, viewportHeight = 0;
};

class Image final : public gd::Image {
public:
    Image(gd::ImageID id, Graphics* g, std::uint32_t texture, int width, int height, bool screen)
        : id(id), graphics(g), texture(texture), width(width), height(height), screen(screen) {}

    gd::ImageID ID() const override { return id; }
    void Dispose() override;
    hw::Result<void> ReadPixels(std::span<const gd::PixelsArgs> args) override;
    hw::Result<void> WritePixels(std::span<const gd::PixelsArgs> args) override;

    hw::Result<void> setViewport();
    hw::Result<void> ensureFramebuffer();
    std::uint32_t textureNative() const { return texture; }
    bool isScreen() const { return screen; }

private:
    gd::ImageID id;
    Graphics* graphics;
    std::uint32_t texture;
    std::optional<opengl::framebuffer> fb;
    int width, height;
    bool screen;
};

class Shader final : public gd::Shader {
public:
    Shader(gd::ShaderID id, Graphics* g, gd::ProgramPtr ir) : id(id), graphics(g), ir(std::move(ir)) {}

    gd::ShaderID ID() const override { return id; }
    void Dispose() override;
    hw::Result<void> compile();
    std::uint32_t program() const { return p; }
    const shaderir::Program& Program() const { return *ir; }

private:
    gd::ShaderID id;
    Graphics* graphics;
    gd::ProgramPtr ir;
    std::uint32_t p = 0;
};

struct uniformVariable {
    const std::string* name = nullptr;
    std::span<const std::uint32_t> value;
    const shaderir::Type* typ = nullptr;
};

struct textureEntry {
    bool valid = false;
    std::uint32_t native = 0;
};

// The GL wrapper with the framebuffer, viewport, texture and blend cache.
class context {
public:
    std::unique_ptr<gl::Context> ctx;
    std::unordered_map<std::uint32_t, std::unordered_map<std::string, std::int32_t>> locationCache;
    std::uint32_t screenFramebuffer = 0;
    std::uint32_t lastFramebuffer = 0xFFFFFFFF;
    std::uint32_t lastTexture = 0;
    int lastViewportWidth = 0, lastViewportHeight = 0;
    gd::Blend lastBlend{};
    int maxTextureSize = 0;
    bool hasKHRParallelShaderCompile = false;
    bool loaded = false;

    hw::Result<void> reset();
    void blend(gd::Blend b);
    void setViewport(const framebuffer& f);
    void bindFramebuffer(std::uint32_t name);
    void bindTexture(std::uint32_t name);
    hw::Result<std::uint32_t> newTexture(int w, int h);
    hw::Result<framebuffer> newFramebuffer(std::uint32_t texture, int w, int h);
    void deleteFramebuffer(std::uint32_t name);
    void deleteTexture(std::uint32_t name);
    hw::Result<void> framebufferPixels(std::span<std::uint8_t> bytes, const framebuffer& f, drovik::Point min,
                                       drovik::Point max);
    hw::Result<std::uint32_t> newShader(std::uint32_t type, const std::string& source);
    hw::Result<std::uint32_t> newProgram(std::span<const std::uint32_t> shaders, std::span<const std::string> attribs);
    void deleteProgram(std::uint32_t program);
    std::int32_t uniformLocation(std::uint32_t program, const std::string& name);
    bool uniformInt(std::uint32_t program, const std::string& name, int value);
    bool uniforms(std::uint32_t program, const std::string& name, std::span<const std::uint32_t> words,
                  const shaderir::Type& typ);
    bool hasParallelShaderCompile() const { return hasKHRParallelShaderCompile; }
};

class Graphics final : public gd::Graphics, public gd::Resetter, public gd::GPUTimer, public gd::WinsysWindowSetter {
public:
    explicit Graphics(std::unique_ptr<gl::Context> table);

    // The window is a GLWindow*.
    void SetWinsysWindow(void* window) override { this->window = static_cast<GLWindow*>(window); }
    void SetGLWindow(GLWindow* w) { window = w; }
    // Where the program binary cache lives; empty: no cache. Defaults to the
    // user cache folder.
    void SetProgramCachePath(std::string path) { cachePath = std::move(path); }

    hw::Result<void> Begin() override { return hw::Ok(); }
    int ColorSpace() override { return colorSpace; }
    hw::Result<void> DrawTriangles(gd::ImageID dst, const std::array<gd::ImageID, 4>& srcs, gd::ShaderID shader,
                                   std::span<const gd::DstRegion> dstRegions, std::int64_t indexOffset, gd::Blend blend,
                                   std::span<const std::uint32_t> uniforms, gd::VertexRun run) override;
    hw::Result<void> End(bool present) override;
    hw::Result<void> Initialize() override;
    int MaxImageSize() override;
    bool NeedsClearingScreen() override { return true; }
    std::pair<gd::Image*, hw::Result<void>> NewImage(int width, int height) override;
    std::pair<gd::Image*, hw::Result<void>> NewScreenFramebufferImage(int width, int height) override;
    std::pair<gd::Shader*, hw::Result<void>> NewShader(const gd::ProgramPtr& program) override;
    void SetTransparent(bool) override {}
    hw::Result<void> SetVertices(std::span<const float> vertices, std::span<const float> shortVertices,
                                 std::span<const std::uint32_t> indices) override;
    void SetVsyncEnabled(bool enabled) override { vsync = enabled; }
    hw::Result<void> Reset() override { return resetState(); }
    double GPUFrameTime() override { return 0; }

    gl::Context& gl() { return *ctxw.ctx; }
    context& glContext() { return ctxw; }
    ProgramCache& programCache() { return cache; }

private:
    friend class Image;
    friend class Shader;

    hw::Result<void> resetState();
    void checkSize(int width, int height);
    hw::Result<void> useProgram(std::uint32_t program, std::span<const uniformVariable> vars,
                                const std::array<textureEntry, 4>& textures);
    // Replaces buffer by one of at least bytes, bound as the array buffer,
    // and points the layout's first attributes at it, a vertex
    // vertexFloats floats apart, in the vertex array bound.
    void growArrayBuffer(std::uint32_t& buffer, std::int64_t& sizeInBytes, std::int64_t bytes, size_t attributes,
                         int vertexFloats);
    const std::string& uniformVariableName(int i);
    const std::string& textureVariableName(int i);
    void removeImage(gd::ImageID id) { images.erase(id); }
    void removeShader(gd::ShaderID id) { shaders.erase(id); }

    // openGLState
    std::uint32_t vertexArray = 0;
    std::uint32_t arrayBuffer = 0;
    std::int64_t arrayBufferSizeInBytes = 0;
    std::uint32_t elementArrayBuffer = 0;
    std::int64_t elementArrayBufferSizeInBytes = 0;
    // The short run: a buffer and a vertex array of its own (no custom
    // attributes), the same index buffer.
    std::uint32_t shortVertexArray = 0;
    std::uint32_t shortArrayBuffer = 0;
    std::int64_t shortArrayBufferSizeInBytes = 0;
    std::uint32_t shortVertexArrayIndices = 0;  // the index buffer bound in it; 0 once replaced
    std::uint32_t boundVertexArray = 0;
    std::uint32_t lastProgram = 0;
    // The words last given to each uniform of the program in use, by the
    // uniform's index; forgetting them keeps the storage, so a frame that
    // switches programs allocates nothing.
    // The values last set, copied: a draw's uniforms live in its queue's
    // block, which the next frame reuses and a memory trim frees.
    std::vector<std::vector<std::uint32_t>> lastUniforms;
    void forgetUniforms() {
        for (auto& u : lastUniforms) u.clear();
    }
    int lastActiveTexture = 0;
    std::array<int, 4> lastSamplerIndices{-1, -1, -1, -1};

    context ctxw;
    bool vsync = true;
    int colorSpace = 1;
    gd::ImageID nextImageID = 0;
    std::unordered_map<gd::ImageID, std::unique_ptr<Image>> images;
    gd::ShaderID nextShaderID = 0;
    std::unordered_map<gd::ShaderID, std::unique_ptr<Shader>> shaders;
    bool drawCalled = false;
    std::unordered_map<int, std::string> uniformVariableNameCache;
    std::unordered_map<int, std::string> textureVariableNameCache;
    std::vector<uniformVariable> uniformVars;
    struct activatedTexture {
        std::uint32_t textureNative = 0;
        int index = 0;
    };
    std::vector<activatedTexture> activatedTextures;
    GLWindow* window = nullptr;
    std::optional<std::string> cachePath;
    ProgramCache cache;
};

// Makes the driver and sets the window hints for a GL 3.2 context.
hw::Result<std::unique_ptr<Graphics>> NewGraphics(const WindowHintFunc& windowHint,
                                                  std::unique_ptr<gl::Context> table = nullptr);

// The user's cache folder: LocalAppData on Windows, XDG_CACHE_HOME or
// ~/.cache elsewhere (cachedir_win32.cpp, cachedir_linux.cpp).
hw::Result<std::string> userCacheDir();

}  // namespace drovik::opengl
