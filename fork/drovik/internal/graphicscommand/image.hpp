#pragma once

// The GPU images and shaders of the engine as the atlas sees them: each
// stands for a driver object that exists once its creating command has been
// replayed. Pixel writes are buffered until the image is next used.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fork/drovik/internal/graphicscommand/commandqueue.hpp"
#include "fork/drovik/internal/shaderir/program.hpp"

namespace drovik::graphicscommand {

class Image : public std::enable_shared_from_this<Image> {
public:
    static ImagePtr NewImage(int width, int height, bool screen, std::string attribute = {});
    static ImagePtr NewFloat16Image(int width, int height, std::string attribute);

    std::pair<int, int> InternalSize();
    void WritePixels(graphics::ManagedBytes pixels, Rectangle region);
    void DrawTriangles(const std::array<ImagePtr, 4>& srcs, std::span<const float> vertices,
                       std::span<const std::uint32_t> indices, gd::Blend blend, Rectangle dstRegion,
                       const std::array<Rectangle, 4>& srcRegions, const ShaderPtr& shader,
                       std::span<const std::uint32_t> uniforms);
    // The same over images the caller keeps alive; shift moves the vertices
    // as they are recorded, after prep (when given) has prepared them.
    void DrawTriangles(const std::array<Image*, 4>& srcs, std::span<const float> vertices,
                       std::span<const std::uint32_t> indices, gd::Blend blend, Rectangle dstRegion,
                       const std::array<Rectangle, 4>& srcRegions, const ShaderPtr& shader,
                       std::span<const std::uint32_t> uniforms, const VertexShift& shift = {},
                       const VertexPrep* prep = nullptr);
    // A draw that only adds vertices to the last command, recorded onto this
    // image; false when that command has gone or cannot take them.
    bool AppendToLastDraw(const VertexSource& vertices, const graphics::IndexSource& indices,
                          Rectangle dstRegion, const VertexShift& shift, const VertexPrep* prep);
    void GaussianBlur(const ImagePtr& src, Rectangle srcRegion, float sigma, Rectangle dstRegion);
    hw::Result<void> ReadPixels(gd::Graphics* g, std::span<const gd::PixelsArgs> args);
    void Dispose();
    hw::Result<std::string> Dump(gd::Graphics* g, const std::string& path, bool blackbg, Rectangle rect);
    static hw::Result<std::string> DumpImages(std::span<const ImagePtr> images, gd::Graphics* g,
                                              const std::string& dir);

    int Width() const { return width; }
    int Height() const { return height; }
    int ID() const { return id; }
    bool IsScreen() const { return screen; }
    gd::Image* DriverImage() const { return image; }
    const std::vector<writePixelsCommandArgs>& BufferedWrites() const { return bufferedWritePixelsArgs; }
    std::string String() const;

    gd::Image* image = nullptr;

private:
    friend class commandQueue;
    void flushBufferedWritePixels();
    hw::Result<void> dumpTo(std::vector<std::uint8_t>& out, gd::Graphics* g, bool blackbg, Rectangle rect);
    hw::Result<void> dumpFile(const std::string& name, gd::Graphics* g, bool blackbg, Rectangle rect);

    int width = 0, height = 0;
    int internalWidth = 0, internalHeight = 0;
    bool screen = false;
    std::string attribute;
    int id = 0;
    std::vector<writePixelsCommandArgs> bufferedWritePixelsArgs;
};

class Shader : public std::enable_shared_from_this<Shader> {
public:
    static ShaderPtr NewShaderForPrecompile(std::shared_ptr<shaderir::Program> ir, std::string name, bool async);
    static ShaderPtr NewShader(std::shared_ptr<shaderir::Program> ir) { return NewShaderForPrecompile(ir, {}, false); }
    std::pair<bool, hw::Result<void>> Precompile() const;
    void Dispose();

    int ID() const { return id; }
    const std::string& Name() const { return name; }
    const std::shared_ptr<shaderir::Program>& IR() const { return ir; }
    // Short where the fragment entry never reads the custom values: its
    // draws then take vertices without them.
    gd::VertexRun Run() const { return run; }
    std::string String() const;

    gd::Shader* shader = nullptr;
    std::shared_ptr<gd::ShaderCompilation> compilation;

private:
    std::shared_ptr<shaderir::Program> ir;
    int id = 0;
    std::string name;
    gd::VertexRun run = gd::VertexRun::Full;
};

// Whether a program's fragment entry can read the custom values of its
// vertices (a program of another shape counts as reading them).
bool ReadsCustomValues(const shaderir::Program& p);

// "path" or, when it exists, the first free "base_N.ext".
hw::Result<std::string> availableFilename(const std::string& path);

// PNG encoding of 8-bit RGBA rows (the platform file supplies it).
hw::Result<void> encodePNG(std::vector<std::uint8_t>& out, const std::uint8_t* pix, int width, int height,
                           int stride);

// For tests: the id counters start again at 1.
void resetIDsForTest();

}  // namespace drovik::graphicscommand
