#pragma once

// The game's drawable image: premultiplied RGBA pixels on the device, the
// destination and the source of draws. Sub-images share their root's pixels.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <tuple>
#include <vector>

#include "fork/drovik/colorm.hpp"
#include "fork/drovik/geom.hpp"
#include "fork/drovik/graphics.hpp"
#include "fork/drovik/shader.hpp"
#include "fork/drovik/vertex.hpp"
#include "fork/drovik/internal/uiimage/uiimage.hpp"

namespace drovik {

using graphics::VertexSource;
using graphics::RepeatedIndices;
using graphics::VertexFinish;

// What images need of the run loop; the loop installs itself.
class ImageHost {
public:
    virtual ~ImageHost() = default;
    virtual std::int64_t Tick() = 0;
    virtual bool RunGameEnded() = 0;
    virtual bool MPSBlurAvailable() { return false; }
    // Reads true while the loop draws a frame no one will see; null when
    // the host never drops draws.
    virtual const std::atomic<bool>* DrawDiscardSwitch() { return nullptr; }
};
void SetImageHost(ImageHost* h);
// Whether the graphics back end offers a native Gaussian blur
// (ApplyGaussianBlur with a positive sigma needs it).
bool MPSBlurAvailable();

struct DrawImageOptions {
    drovik::GeoM GeoM;
    drovik::ColorScale ColorScale;
    drovik::ColorM ColorM;
    drovik::CompositeMode CompositeMode = CompositeModeCustom;
    drovik::Blend Blend;
    drovik::Filter Filter = FilterNearest;
    bool DisableMipmaps = false;
};

struct DrawTrianglesOptions {
    drovik::ColorM ColorM;
    drovik::ColorScaleMode ColorScaleMode = ColorScaleModeStraightAlpha;
    drovik::CompositeMode CompositeMode = CompositeModeCustom;
    drovik::Blend Blend;
    drovik::Filter Filter = FilterNearest;
    drovik::Address Address = AddressUnsafe;
    drovik::FillRule FillRule = FillRuleFillAll;
    bool AntiAlias = false;
    bool DisableMipmaps = false;
};

struct DrawRectShaderOptions {
    drovik::GeoM GeoM;
    drovik::ColorScale ColorScale;
    drovik::CompositeMode CompositeMode = CompositeModeCustom;
    drovik::Blend Blend;
    ui::UniformMap Uniforms;
    std::array<class Image*, 4> Images{};
};

struct DrawRectShaderRawOptions {
    drovik::GeoM GeoM;
    drovik::ColorScale ColorScale;
    drovik::Blend Blend;
    std::array<class Image*, 4> Images{};
    const std::uint32_t* RawUniforms = nullptr;
    std::int64_t DwordCount = 0;
};

struct DrawTrianglesShaderOptions {
    drovik::CompositeMode CompositeMode = CompositeModeCustom;
    drovik::Blend Blend;
    ui::UniformMap Uniforms;
    std::array<class Image*, 4> Images{};
    drovik::FillRule FillRule = FillRuleFillAll;
    bool AntiAlias = false;
};

struct NewImageOptions {
    bool Unmanaged = false;
    bool Float16 = false;
};

class ImageView;
class Image;

// The surface a game's own final-screen drawing draws on: the window's
// screen image. Only the engine's Image implements it.
class FinalScreen {
public:
    virtual Rectangle Bounds() const = 0;
    virtual void Clear() = 0;
    virtual void DrawImage(Image* src, const DrawImageOptions* options) = 0;
    virtual void DrawRectShader(int width, int height, Shader* shader, const DrawRectShaderOptions* options) = 0;
    virtual void DrawTriangles(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices, Image* src,
                               const DrawTrianglesOptions* options) = 0;
    virtual void DrawTriangles32(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices, Image* src,
                                 const DrawTrianglesOptions* options) = 0;
    virtual void DrawTrianglesShader(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices,
                                     Shader* shader, const DrawTrianglesShaderOptions* options) = 0;
    virtual void DrawTrianglesShader32(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices,
                                       Shader* shader, const DrawTrianglesShaderOptions* options) = 0;
    virtual void Fill(Color c) = 0;

protected:
    ~FinalScreen() = default;

private:
    friend class Image;
    FinalScreen() = default;
    FinalScreen(const FinalScreen&) = default;
    virtual void finalScreen() = 0;
};

// The colour model of an engine image's pixels: 8-bit premultiplied RGBA.
struct RGBAColorModel {
    // The model's nearest colour: each 16-bit channel cut to its high byte.
    std::array<std::uint8_t, 4> Convert(Color c) const {
        return {std::uint8_t(c.R >> 8), std::uint8_t(c.G >> 8), std::uint8_t(c.B >> 8), std::uint8_t(c.A >> 8)};
    }
};

class Image final : public FinalScreen {
public:
    using UsageCallback = std::function<void(Image*)>;

    Image() = default;
    // A copy keeps the original's identity, so using it fails the identity check.
    Image(const Image& o);
    Image& operator=(const Image&) = delete;
    ~Image();

    void Dispose();
    void Deallocate();
    Rectangle Bounds() const override;
    std::pair<int, int> Size() const;
    RGBAColorModel ColorModel() const { return {}; }

    Image* SubImage(Rectangle r);
    Image* SubImageInto(ImageView* view, Rectangle r);

    void DrawImage(Image* src, const DrawImageOptions* options) override;
    void DrawTriangles(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices, Image* src,
                       const DrawTrianglesOptions* options) override {
        DrawTriangles32(vertices, indices, src, options);
    }
    void DrawTriangles32(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices, Image* src,
                         const DrawTrianglesOptions* options) override;
    // The vertices written by source where the draw is recorded, so a batch
    // that keeps its items small writes them once. When the draw cannot
    // join the last one they are written to buffer (at least as long) and
    // drawn from there.
    void DrawTriangles32(const VertexSource& source, std::span<Vertex> buffer, std::span<const std::uint32_t> indices,
                         Image* src, const DrawTrianglesOptions* options);
    // The same with the first runs of a repeated index table, checked from
    // its pattern.
    void DrawTriangles32(const VertexSource& source, std::span<Vertex> buffer, const RepeatedIndices& indices,
                         size_t runs, Image* src, const DrawTrianglesOptions* options);
    void DrawRectShader(int width, int height, Shader* shader, const DrawRectShaderOptions* options) override;
    void DrawRectShaderRaw(int width, int height, Shader* shader, const DrawRectShaderRawOptions* options);
    void DrawTrianglesShader(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices, Shader* shader,
                             const DrawTrianglesShaderOptions* options) override {
        DrawTrianglesShader32(vertices, indices, shader, options);
    }
    void DrawTrianglesShader32(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices,
                               Shader* shader, const DrawTrianglesShaderOptions* options) override;
    void DrawTrianglesShaderRaw(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices,
                                Shader* shader, const std::uint32_t* raw, std::int64_t count,
                                const DrawTrianglesShaderOptions* options);
    void ApplyGaussianBlur(Image* src, float sigma);
    void Fill(Color c) override;
    void Clear() override { Fill(Color{}); }

    void ReadPixels(std::span<std::uint8_t> pixels);
    void WritePixels(std::span<const std::uint8_t> pixels);
    void ReplacePixels(std::span<const std::uint8_t> pixels) { WritePixels(pixels); }
    // 8-bit premultiplied RGBA.
    std::array<std::uint8_t, 4> At(int x, int y);
    Color RGBA64At(int x, int y);
    void Set(int x, int y, Color c);

    void ReserveDrawTriangles(std::int64_t vertexCount, std::int64_t indexCount);
    // The vertices the draw scratch holds without growing.
    std::int64_t ReservedDrawVertices() const { return static_cast<std::int64_t>(tmpVertices.size() / 12); }
    void ReserveShaderUniforms(std::int64_t dwordCount);
    void PrepareAsSource();
    void PrepareForRepeatedWrites();
    // Promises that every frame which reads the image (its root and every
    // view of it) first draws it anew from a clear: in a frame the loop
    // draws for no picture, draws into it are then dropped. Mark only once
    // a one-time preparation (a clear, a copy) is done.
    void SetRedrawnEveryFrame(bool redrawn);

    // Package-internal (vector paths, text, the run loop).
    Rectangle adjustedBounds() const;
    Image* originalImage() { return original ? original : this; }
    std::int64_t addUsageCallback(UsageCallback cb);
    void removeUsageCallback(std::int64_t id);
    // Draws call this on every image they touch: the common case of no
    // callbacks stays inline.
    void invokeUsageCallbacks() {
        if (originalImage()->usageCallbackCount.load() != 0) runUsageCallbacks();
    }
    bool isDisposed() const;
    bool isSubImage() const { return original != nullptr; }
    ui::InternalImage* internal() const { return image; }
    std::int64_t accessTime() const { return atime.load(); }
    size_t subImageCacheSize();

private:
    friend std::unique_ptr<Image> newImage(Rectangle r, atlas::ImageType t);
    friend class ImageView;
    void finalScreen() override {}
    void copyCheck() const;
    void drawTriangles32(const VertexSource& source, std::span<float> raw, const graphics::IndexSource& indices,
                         Image* src, const DrawTrianglesOptions* options, bool indicesChecked = false);
    void updateAccessTime() { touch(currentTick()); }
    // Stores t as the last use; only when it changes, so the hot draw path
    // stays free of writes to shared lines.
    void touch(std::int64_t t) {
        if (atime.load(std::memory_order_relaxed) != t) atime.store(t, std::memory_order_relaxed);
    }
    static std::int64_t currentTick();
    void runUsageCallbacks();
    void ensureTmpVertices(size_t n);
    size_t shaderVertices(std::span<const Vertex> vertices, const Image* src0);
    void resetAsView();

    Image* addr = nullptr;
    ui::InternalImage* image = nullptr;
    std::shared_ptr<ui::InternalImage> owned;  // roots own their pixels
    Image* original = nullptr;
    Rectangle bounds;
    std::vector<float> tmpVertices;
    std::vector<std::uint32_t> tmpUniforms;
    std::unique_ptr<std::map<std::tuple<int, int, int, int>, std::unique_ptr<Image>>> subImageCache;
    std::int64_t subImageGCLastTick = 0;
    std::mutex subImageCacheM;
    std::atomic<std::int64_t> atime{0};
    // In registration order (ids increase); an array, so that re-registering
    // into room already there allocates nothing.
    std::unique_ptr<std::vector<std::pair<std::int64_t, UsageCallback>>> usageCallbacks;
    std::vector<UsageCallback> usageCallbackScratch;
    std::atomic<bool> inUsageCallbacks{false};
    std::atomic<size_t> usageCallbackCount{0};  // lets draws skip the lock when there are none
    std::mutex usageCallbacksM;
};

// An allocation-free sub-image holder; the zero view is valid.
class ImageView {
public:
    void Reset();
    void ReserveDrawTriangles(std::int64_t vertexCount, std::int64_t indexCount);
    Image image;
};

std::unique_ptr<Image> newImage(Rectangle r, atlas::ImageType t);
std::unique_ptr<Image> NewImage(int width, int height);

// Triangle draws with a fill rule or anti-aliasing, through shared
// off-screen images.
void drawTrianglesWithStencilBuffer(Image* dst, std::span<const Vertex> vertices,
                                    std::span<const std::uint32_t> indices, Image* src,
                                    const DrawTrianglesOptions& options);
void drawTrianglesShaderWithStencilBuffer(Image* dst, std::span<const Vertex> vertices,
                                          std::span<const std::uint32_t> indices, Shader* shader,
                                          const DrawTrianglesShaderOptions& options);
// The first off-screen image's bounds; empty before its first use.
Rectangle stencilOffscreenImage1Bounds();
std::unique_ptr<Image> NewImageWithOptions(Rectangle bounds, const NewImageOptions* options);

}  // namespace drovik

namespace drovik {

// Saves the game screen as a PNG when the key named by
// DROVIKCORE_SCREENSHOT_KEY (else DROVIK_SCREENSHOT_KEY) is pressed.
class imageDumper {
public:
    // Finds a key code by its lower-case name; nullopt when the table lacks it.
    using KeyLookup = std::function<std::optional<int>(std::string_view)>;
    using KeyPressed = std::function<bool(int)>;
    using Getenv = std::function<std::string(const char*)>;
    imageDumper(KeyLookup lookup, KeyPressed pressed, Getenv getenv = {});

    hw::Result<void> update();
    hw::Result<void> dump(Image* img, bool transparent);
    hw::Result<void> takeScreenshot(Image* img, bool transparent);

    // The variables' values after their fallbacks.
    std::string envScreenshotKey() const;
    std::string envInternalImagesKey() const;

private:
    static Image* screenshotTarget(Image* img, std::unique_ptr<Image>& copy);

    KeyLookup lookup;
    KeyPressed pressed;
    Getenv getenv;
    std::unique_ptr<std::map<int, int>> keyState;
    bool hasScreenshotKey = false;
    int screenshotKey = 0;
    bool toTakeScreenshot = false;
    // The atlas dump is compiled out of this build: the variable only prints
    // a notice, so these stay false and unread.
    bool hasDumpInternalImagesKey = false;
    int dumpInternalImagesKey = 0;
    bool toDumpInternalImages = false;
    std::optional<hw::Error> err;
};

// The local time as YYYYMMDDhhmmss.
std::string datetimeForFilename();

}  // namespace drovik
