#pragma once

// What every graphics back end implements, and the plain values that cross
// from the command queue to it. All operations run on the render thread.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/rect.hpp"
#include "fork/drovik/internal/shaderir/program.hpp"
#include "internal/core/error.hpp"

namespace drovik::graphicsdriver {

using ImageID = std::int64_t;
using ShaderID = std::int64_t;

using BlendFactor = std::uint8_t;
inline constexpr BlendFactor BlendFactorZero = 0;
inline constexpr BlendFactor BlendFactorOne = 1;
inline constexpr BlendFactor BlendFactorSourceColor = 2;
inline constexpr BlendFactor BlendFactorOneMinusSourceColor = 3;
inline constexpr BlendFactor BlendFactorSourceAlpha = 4;
inline constexpr BlendFactor BlendFactorOneMinusSourceAlpha = 5;
inline constexpr BlendFactor BlendFactorDestinationColor = 6;
inline constexpr BlendFactor BlendFactorOneMinusDestinationColor = 7;
inline constexpr BlendFactor BlendFactorDestinationAlpha = 8;
inline constexpr BlendFactor BlendFactorOneMinusDestinationAlpha = 9;
inline constexpr BlendFactor BlendFactorSourceAlphaSaturated = 10;

using BlendOperation = std::uint8_t;
inline constexpr BlendOperation BlendOperationAdd = 0;
inline constexpr BlendOperation BlendOperationSubtract = 1;
inline constexpr BlendOperation BlendOperationReverseSubtract = 2;
inline constexpr BlendOperation BlendOperationMin = 3;
inline constexpr BlendOperation BlendOperationMax = 4;

struct Blend {
    BlendFactor BlendFactorSourceRGB = 0;
    BlendFactor BlendFactorSourceAlpha = 0;
    BlendFactor BlendFactorDestinationRGB = 0;
    BlendFactor BlendFactorDestinationAlpha = 0;
    BlendOperation BlendOperationRGB = 0;
    BlendOperation BlendOperationAlpha = 0;
    friend bool operator==(const Blend&, const Blend&) = default;
};

inline constexpr Blend namedBlend(BlendFactor s, BlendFactor d) { return Blend{s, s, d, d, 0, 0}; }
inline constexpr Blend BlendSourceOver = namedBlend(BlendFactorOne, BlendFactorOneMinusSourceAlpha);
inline constexpr Blend BlendClear = namedBlend(BlendFactorZero, BlendFactorZero);
inline constexpr Blend BlendCopy = namedBlend(BlendFactorOne, BlendFactorZero);
inline constexpr Blend BlendDestination = namedBlend(BlendFactorZero, BlendFactorOne);
inline constexpr Blend BlendDestinationOver = namedBlend(BlendFactorOneMinusDestinationAlpha, BlendFactorOne);
inline constexpr Blend BlendSourceIn = namedBlend(BlendFactorDestinationAlpha, BlendFactorZero);
inline constexpr Blend BlendDestinationIn = namedBlend(BlendFactorZero, BlendFactorSourceAlpha);
inline constexpr Blend BlendSourceOut = namedBlend(BlendFactorOneMinusDestinationAlpha, BlendFactorZero);
inline constexpr Blend BlendDestinationOut = namedBlend(BlendFactorZero, BlendFactorOneMinusSourceAlpha);
inline constexpr Blend BlendSourceAtop = namedBlend(BlendFactorDestinationAlpha, BlendFactorOneMinusSourceAlpha);
inline constexpr Blend BlendDestinationAtop = namedBlend(BlendFactorOneMinusDestinationAlpha, BlendFactorSourceAlpha);
inline constexpr Blend BlendXor = namedBlend(BlendFactorOneMinusDestinationAlpha, BlendFactorOneMinusSourceAlpha);
inline constexpr Blend BlendLighter = namedBlend(BlendFactorOne, BlendFactorOne);

// The two vertex runs of a flush: full vertices, and short ones without
// the custom values for draws whose shader never reads them. A short
// draw's indices count from the start of the short run, and its custom
// values read as 0.
enum class VertexRun : std::uint8_t { Full, Short };

// One clipped sub-draw of a draw call.
struct DstRegion {
    Rectangle Region;
    std::int64_t IndexCount = 0;
    friend bool operator==(const DstRegion&, const DstRegion&) = default;
};

// One rectangle of a pixel transfer: RGBA bytes, rows top to bottom, no padding.
struct PixelsArgs {
    std::span<std::uint8_t> Pixels;
    Rectangle Region;
};

class Image {
public:
    virtual ~Image() = default;
    virtual void Dispose() = 0;
    virtual ImageID ID() const = 0;
    virtual hw::Result<void> ReadPixels(std::span<const PixelsArgs> args) = 0;
    virtual hw::Result<void> WritePixels(std::span<const PixelsArgs> args) = 0;
};

class Shader {
public:
    virtual ~Shader() = default;
    virtual void Dispose() = 0;
    virtual ShaderID ID() const = 0;
};

using ProgramPtr = std::shared_ptr<const shaderir::Program>;

// The device. Images and shaders it returns stay owned by it; they are
// released through their Dispose.
class Graphics {
public:
    virtual ~Graphics() = default;
    virtual hw::Result<void> Begin() = 0;
    virtual int ColorSpace() = 0;
    virtual hw::Result<void> DrawTriangles(ImageID dst, const std::array<ImageID, 4>& srcs, ShaderID shader,
                                           std::span<const DstRegion> dstRegions, std::int64_t indexOffset,
                                           Blend blend, std::span<const std::uint32_t> uniforms,
                                           VertexRun run) = 0;
    virtual hw::Result<void> End(bool present) = 0;
    virtual hw::Result<void> Initialize() = 0;
    virtual int MaxImageSize() = 0;
    virtual bool NeedsClearingScreen() = 0;
    // The image is returned (possibly null) together with any error.
    virtual std::pair<Image*, hw::Result<void>> NewImage(int width, int height) = 0;
    virtual std::pair<Image*, hw::Result<void>> NewScreenFramebufferImage(int width, int height) = 0;
    virtual std::pair<Shader*, hw::Result<void>> NewShader(const ProgramPtr& program) = 0;
    virtual void SetTransparent(bool transparent) = 0;
    // vertices: VertexFloatCount floats a vertex; shortVertices:
    // ShortVertexFloatCount.
    virtual hw::Result<void> SetVertices(std::span<const float> vertices, std::span<const float> shortVertices,
                                         std::span<const std::uint32_t> indices) = 0;
    virtual void SetVsyncEnabled(bool enabled) = 0;
};

// The completion record of a shader compiled ahead of its first use.
class ShaderCompilation {
public:
    bool IncludeClear = false;

    // Stores the result and signals completion; called exactly once.
    void Complete(hw::Result<void> err);
    struct PollResult {
        bool Finished = false;
        hw::Result<void> Err;
    };
    // Never blocks.
    PollResult Poll() const;
    hw::Result<void> Wait() const;

private:
    mutable std::mutex m;
    mutable std::condition_variable cv;
    std::atomic<bool> done{false};
    hw::Result<void> err;
};

// Optional capabilities, discovered with dynamic_cast on the driver object.
class AsyncShaderCompiler {
public:
    virtual ~AsyncShaderCompiler() = default;
    virtual std::pair<Shader*, hw::Result<void>> NewShaderAsync(const ProgramPtr& program,
                                                                 ShaderCompilation* compilation) = 0;
};

class Float16ImageCreator {
public:
    virtual ~Float16ImageCreator() = default;
    virtual bool IsHDREnabled() = 0;
    virtual std::pair<Image*, hw::Result<void>> NewFloat16Image(int width, int height) = 0;
    virtual hw::Result<void> SetHDREnabled(bool enabled) = 0;
};

class GPUTimer {
public:
    virtual ~GPUTimer() = default;
    virtual double GPUFrameTime() = 0;
};

struct GPUFrameTiming {
    std::uint64_t CompletionID = 0;
    double GPUSeconds = 0, AgeSeconds = 0, GPUStartSeconds = 0, GPUEndSeconds = 0, ReadTimeSeconds = 0;
};

class GPUTimingReporter {
public:
    virtual ~GPUTimingReporter() = default;
    virtual GPUFrameTiming GetGPUFrameTiming() = 0;
};

class DrawCallReporter {
public:
    virtual ~DrawCallReporter() = default;
    virtual std::pair<std::uint64_t, std::uint64_t> DrawCallStats() = 0;
};

class GPUNameProvider {
public:
    virtual ~GPUNameProvider() = default;
    virtual std::string GPUName() = 0;
};

class LowLatencyProvider {
public:
    virtual ~LowLatencyProvider() = default;
    virtual void SetLowLatency(bool enabled) = 0;
};

class MPSBlurProvider {
public:
    virtual ~MPSBlurProvider() = default;
    virtual hw::Result<void> MPSBlur(ImageID src, ImageID dst, float sigma, Rectangle srcRegion,
                                     Rectangle dstRegion) = 0;
    virtual bool MPSBlurAvailable() = 0;
};

class MetalFXProvider {
public:
    virtual ~MetalFXProvider() = default;
    virtual bool IsMetalFXSpatialEnabled() = 0;
    virtual bool MetalFXSpatialAvailable() = 0;
    virtual hw::Result<void> MetalFXSpatialProcess(ImageID src, ImageID dst) = 0;
    virtual void ReleaseMetalFXResources() = 0;
    virtual void SetMetalFXSpatialEnabled(bool enabled) = 0;
};

struct MetalFXResourceStats {
    std::uint64_t ScalerCreations = 0, TextureCreations = 0, Encodes = 0, Failures = 0, RetainedBytes = 0;
};

class MetalFXReservationProvider {
public:
    virtual ~MetalFXReservationProvider() = default;
    virtual MetalFXResourceStats ReadMetalFXResourceStats() = 0;
    virtual void ReserveMetalFXSpatial(int width, int height) = 0;
};

class Resetter {
public:
    virtual ~Resetter() = default;
    virtual hw::Result<void> Reset() = 0;
};

class MemoryTrimmer {
public:
    virtual ~MemoryTrimmer() = default;
    virtual void TrimMemory() = 0;
};

// Window binding, Direct3D form: the native window handle.
class WindowSetter {
public:
    virtual ~WindowSetter() = default;
    virtual void SetWindow(void* nativeWindow) = 0;
};

// Window binding, OpenGL form: the window-system port's window object.
class WinsysWindowSetter {
public:
    virtual ~WinsysWindowSetter() = default;
    virtual void SetWinsysWindow(void* window) = 0;
};

// Cache stamps: a cache file belongs to the executable whose modification
// time its ".stamp" companion holds.
void WriteStamp(const std::string& cachePath);
bool EvictStaleCache(const std::string& cachePath);

// When a dirty cache file is written: at the tenth End after its latest
// store, so a burst of new entries costs one write; a failed write leaves the
// count there, so every later End tries again.
class CacheSaveSchedule {
public:
    void Stored() { ends = 0; }
    // Called at each End while the cache is dirty.
    bool Due() {
        if (ends < wait) ++ends;
        return ends >= wait;
    }

private:
    static constexpr int wait = 10;
    int ends = 0;
};

// Writes a cache file through a temporary file beside it (making its folder
// first), so a failed write never leaves a truncated cache. Each failure is
// logged after logPrefix ("[opengl] program cache") and returns false.
bool WriteCacheFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string_view logPrefix);

// The stamp text of a time: RFC 3339, nine fractional digits, local zone.
std::string stampText(std::int64_t unixNanos);
// The running executable's modification time in Unix nanoseconds; 0 if unknown.
std::int64_t exeModTime();

}  // namespace drovik::graphicsdriver
