#pragma once

// Every GPU operation becomes a command recorded in a queue on the game
// thread and replayed against the driver on the render thread at a flush.
// Consecutive compatible draws merge, so thousands of sprite draws reach the
// driver as a handful of draw calls.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "fork/drovik/internal/graphics/managedbytes.hpp"
#include "fork/drovik/internal/graphics/vertex.hpp"
#include "fork/drovik/internal/graphicsdriver/graphicsdriver.hpp"
#include "fork/drovik/internal/thread/thread.hpp"

namespace drovik::graphicscommand {

namespace gd = graphicsdriver;

class Image;
class Shader;
using ImagePtr = std::shared_ptr<Image>;
using ShaderPtr = std::shared_ptr<Shader>;

using graphics::MaxVertexFloatsCount;
using graphics::MaxVerticesCount;
using graphics::PreservedUniformDwordCount;
using graphics::ShaderSrcImageCount;
using graphics::VertexFloatCount;
using graphics::VertexSource;
using graphics::VertexFinish;

struct writePixelsCommandArgs {
    graphics::ManagedBytes pixels;
    Rectangle region;
};

class commandQueue;

class command {
public:
    enum Kind { Draw, WritePixels, ReadPixels, MPSBlur, DisposeImage, DisposeShader, NewImage, NewShader, TrimMemory };
    explicit command(Kind k) : kind(k) {}
    virtual ~command() = default;
    virtual hw::Result<void> Exec(commandQueue& q, gd::Graphics& g, std::int64_t indexOffset) = 0;
    virtual bool NeedsSync() const { return false; }
    virtual std::string String() const = 0;
    const Kind kind;
};

class drawTrianglesCommand final : public command {
public:
    drawTrianglesCommand() : command(Draw) {}
    hw::Result<void> Exec(commandQueue& q, gd::Graphics& g, std::int64_t indexOffset) override;
    std::string String() const override;
    void clear();
    std::int64_t numIndices() const;

    commandQueue* q = nullptr;
    ImagePtr dst;
    std::array<ImagePtr, 4> srcs;
    size_t vStart = 0, vLen = 0;  // floats of the queue's vertices of the draw's run
    gd::VertexRun run = gd::VertexRun::Full;
    gd::Blend blend;
    size_t rStart = 0, rLen = 0;  // run of the queue's dstRegions
    ShaderPtr shader;
    std::span<std::uint32_t> uniforms;
    std::string firstCaller;
};

class mpsBlurCommand final : public command {
public:
    mpsBlurCommand() : command(MPSBlur) {}
    hw::Result<void> Exec(commandQueue& q, gd::Graphics& g, std::int64_t indexOffset) override;
    std::string String() const override;
    void clear() { *this = mpsBlurCommand(); }
    mpsBlurCommand& operator=(const mpsBlurCommand& o) {
        srcRegion = o.srcRegion, dstRegion = o.dstRegion, dst = o.dst, src = o.src, sigma = o.sigma;
        return *this;
    }
    Rectangle srcRegion, dstRegion;
    ImagePtr dst, src;
    float sigma = 0;
};

// The driver's optional abilities that a flush consults.
struct graphicsDriverCapabilities {
    gd::Graphics* owner = nullptr;
    bool ownerComparable = true;
    gd::MPSBlurProvider* mpsBlur = nullptr;
};

// The logger of a flush; every flush of this engine uses the discarding one.
class FrameLogger {
public:
    virtual ~FrameLogger() = default;
    virtual void Flush() = 0;
    virtual void FrameLogf(std::string_view text) = 0;
};

// How the atlas moves vertices into texture space as they are recorded: the
// destination's offset always, the first source's offset when there is a
// source, divided by the source texture's size for shaders in texels.
struct VertexShift {
    enum Mode : std::uint8_t { None, Destination, DestinationAndSource, DestinationAndSourceTexels };
    Mode mode = None;
    float dx = 0, dy = 0, sx = 0, sy = 0, texW = 1, texH = 1;
};

// What the public image layer still owes a caller's vertices when it hands
// them down untouched: its origin taken off the first lane, the colour lane
// scaled (premultiplied by its alpha first when straight), the custom lane
// cleared. The queue applies it as it copies them, so a large batch is
// written once instead of through a scratch copy.
struct VertexPrep {
    float ox = 0, oy = 0, osx = 0, osy = 0;
    std::array<float, 4> colorScale{1, 1, 1, 1};
    bool premultiply = false;
};

// Writes n whole vertices of in to out with prep applied (out may not alias in).
void ApplyVertexPrep(const VertexPrep& prep, const float* in, float* out, size_t n);

// Storage whose growth leaves new elements unwritten: the queue writes
// every recorded vertex and index itself. Growing within the capacity is a
// compare and a store, inline at every draw (a vector's resize, once the
// compiler keeps it out of line, costs a glyph's draw a call and its
// reloads); growing past it moves the values to a larger block.
template <class T>
class uninitializedBuffer {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    uninitializedBuffer() = default;
    uninitializedBuffer(const uninitializedBuffer&) = delete;
    uninitializedBuffer& operator=(const uninitializedBuffer&) = delete;

    size_t size() const { return len; }
    size_t capacity() const { return cap; }
    bool empty() const { return len == 0; }
    T* data() { return buf.get(); }
    const T* data() const { return buf.get(); }
    T* begin() { return data(); }
    T* end() { return data() + len; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + len; }
    T& operator[](size_t i) { return buf[i]; }
    const T& operator[](size_t i) const { return buf[i]; }
    void clear() { len = 0; }
    void resize(size_t n) {
        if (n > cap) [[unlikely]]
            grow(n);
        len = n;
    }
    void reserve(size_t n) {
        if (n > cap) move(n);
    }
    void swap(uninitializedBuffer& o) noexcept {
        buf.swap(o.buf);
        std::swap(len, o.len);
        std::swap(cap, o.cap);
    }

private:
    [[gnu::noinline]] void grow(size_t n) { move(std::max(n, 2 * cap)); }
    void move(size_t n) {
        std::unique_ptr<T[]> b(new T[n]);
        if (len > 0) std::memcpy(b.get(), buf.get(), len * sizeof(T));
        buf = std::move(b);
        cap = n;
    }

    std::unique_ptr<T[]> buf;
    size_t len = 0, cap = 0;
};

struct BufferCapacity {
    std::int64_t Vertices = 0, Indices = 0, Commands = 0, UniformDwords = 0;
    bool Validate() const;
};

class commandQueue {
public:
    commandQueue();
    ~commandQueue();

    void EnqueueDrawTrianglesCommand(const ImagePtr& dst, const std::array<ImagePtr, 4>& srcs,
                                     std::span<const float> vertices, std::span<const std::uint32_t> indices,
                                     gd::Blend blend, Rectangle dstRegion, const std::array<Rectangle, 4>& srcRegions,
                                     const ShaderPtr& shader, std::span<const std::uint32_t> uniforms);
    // The images are owned elsewhere; a new command takes shared references.
    void EnqueueDrawTrianglesCommand(Image& dst, const std::array<Image*, 4>& srcs, std::span<const float> vertices,
                                     std::span<const std::uint32_t> indices, gd::Blend blend, Rectangle dstRegion,
                                     const std::array<Rectangle, 4>& srcRegions, const ShaderPtr& shader,
                                     std::span<const std::uint32_t> uniforms, const VertexShift& shift = {},
                                     const VertexPrep* prep = nullptr);
    // Adds a draw to the last command when it was recorded for dst and the
    // draw would merge into it; false leaves everything as it was. The
    // caller vouches that nothing but the vertices and the destination
    // region differs from the draw that made or last joined the command.
    bool AppendToLastDraw(const Image& dst, const VertexSource& vertices, const graphics::IndexSource& indices,
                          Rectangle dstRegion, const VertexShift& shift, const VertexPrep* prep);
    // Whether the last draw's uniforms came out free of its regions.
    bool LastDrawIgnoresRegions() const { return lastDraw.cmd && !lastDraw.regionsMatter; }
    void Enqueue(std::unique_ptr<command> c);
    // present: whether an end-of-frame flush shows the frame (a frame no one
    // sees still ends: its uniforms and finalizers are released).
    hw::Result<void> Flush(gd::Graphics* g, bool endFrame, bool present = true);

    void trimMemory(std::uint64_t generation);
    void reserve(const BufferCapacity& c);
    bool holdsAnything() const;

    // Recorded state (public for the package's commands and tests).
    std::vector<std::unique_ptr<command>> commands;
    uninitializedBuffer<float> vertices;
    // The draws whose shader never reads the custom values keep their
    // vertices here, ShortVertexFloatCount floats each.
    uninitializedBuffer<float> shortVertices;
    uninitializedBuffer<std::uint32_t> indices;
    std::vector<gd::DstRegion> dstRegions;
    std::int64_t tmpNumVertexFloats = 0, tmpNumShortVertexFloats = 0;
    std::vector<std::unique_ptr<drawTrianglesCommand>> drawTrianglesCommandPool;
    std::vector<std::unique_ptr<mpsBlurCommand>> mpsBlurCommandPool;
    struct uint32sBlock {
        std::unique_ptr<std::uint32_t[]> buf;
        size_t len = 0, cap = 0;
        // Blocks replaced since the last end-of-frame reset; the commands
        // recorded before still point into them.
        std::vector<std::unique_ptr<std::uint32_t[]>> retired;
        std::span<std::uint32_t> alloc(size_t n);
        void reset() {
            len = 0;
            retired.clear();
        }
    };
    uint32sBlock uint32sBuffer;
    struct finalizer {
        graphics::bytesPool* pool;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<finalizer> finalizers;
    std::uint64_t trimGeneration = 0;
    graphicsDriverCapabilities flushGraphicsCapabilities;
    std::optional<graphicsDriverCapabilities> cachedGraphicsCapabilities;

private:
    friend class readPixelsCommand;
    void executeFlush();
    hw::Result<void> flush(gd::Graphics* g, bool endFrame, FrameLogger* logger);
    hw::Result<void> endOfFlush(gd::Graphics* g, bool endFrame, hw::Result<void> result,
                                std::chrono::nanoseconds& endDuration);
    void writePreservedUniforms(std::uint32_t* out, Image& dst, const std::array<Image*, 4>& srcs,
                                const Shader& shader, Rectangle dstRegion, const std::array<Rectangle, 4>& srcRegions);

    void filterUniforms(std::uint32_t* us, size_t n, const std::shared_ptr<shaderir::Program>& ir);

    std::vector<std::uint32_t> uniformScratch;
    // What the last draw command was recorded from: a draw from the same
    // images, regions, shader, blend and uniforms merges into it without
    // building its uniforms again (they would come out the same).
    struct mergeKey {
        const drawTrianglesCommand* cmd = nullptr;
        const Image* dst = nullptr;
        std::array<const Image*, 4> srcs{};
        const Shader* shader = nullptr;
        gd::Blend blend;
        Rectangle dstRegion;
        std::array<Rectangle, 4> srcRegions{};
        bool regionsMatter = true;
        std::vector<std::uint32_t> uniforms;
    };
    mergeKey lastDraw;
    bool sameAsLastDraw(const Image& dst, const std::array<Image*, 4>& srcs, const Shader* shader, gd::Blend blend,
                        Rectangle dstRegion, const std::array<Rectangle, 4>& srcRegions,
                        std::span<const std::uint32_t> uniforms) const;
    void rememberLastDraw(const drawTrianglesCommand* c, const Image& dst, const std::array<Image*, 4>& srcs,
                          const Shader* shader, gd::Blend blend, Rectangle dstRegion,
                          const std::array<Rectangle, 4>& srcRegions, std::span<const std::uint32_t> uniforms,
                          bool regionsMatter);
    // Both return the floats they added to the run.
    size_t appendVertices(std::span<const float> vs, const VertexShift& shift, const VertexPrep* prep,
                          gd::VertexRun run);
    size_t appendVertices(const VertexSource& vs, const VertexShift& shift, const VertexPrep* prep,
                          gd::VertexRun run, void (*alongside)(void*) = nullptr, void* alongsideJob = nullptr);
    // The vertices, then the indices from the run's base before them; where
    // the writer takes it, the indices are written while it spreads.
    size_t appendVerticesAndIndices(const VertexSource& vs, const graphics::IndexSource& is, const VertexShift& shift,
                                    const VertexPrep* prep, gd::VertexRun run);
    void prefetchAfterSmallDraw(const uninitializedBuffer<float>& run, size_t n);
    // Whether n more vertices overflow the run's indices since the last split.
    bool overflows(gd::VertexRun run, std::int64_t nv) const;
    // The run's first index for the next draw.
    std::uint32_t indexBase(gd::VertexRun run) const;
    void appendIndices(const graphics::IndexSource& is, std::uint32_t base);
    void mergeInto(drawTrianglesCommand* last, size_t nv, std::int64_t ni, Rectangle dstRegion);
    struct uniformFilter {
        std::shared_ptr<shaderir::Program> prog;  // held, so its address is not reused
        bool none = false, general = false;
        // Every region dword (destination and source origins and sizes) is
        // cleared: the uniforms then do not depend on the regions.
        bool regionsCleared = false;
        std::vector<std::pair<size_t, size_t>> zeroRuns;
    };
    std::array<uniformFilter, 8> uniformFilters;
    size_t nextUniformFilter = 0;
    uniformFilter* lastUniformFilter = nullptr;
    int projW = -1, projH = -1;
    std::array<std::uint32_t, 16> projDwords{};

    std::mutex errM;
    std::optional<hw::Error> err;  // a failed asynchronous flush
    std::function<void()> flushTask;
    gd::Graphics* flushGraphicsDriver = nullptr;
    bool flushEndFrame = false;
    bool flushSync = false;
    bool flushPresent = true;
    FrameLogger* flushLogger = nullptr;
    hw::Result<void> flushResult;

    friend class commandQueuePool;
    friend void RequestMemoryTrim();
    friend void ReserveBuffers(std::int64_t, std::int64_t, std::int64_t, std::int64_t);
    friend struct commandQueueManager;
    std::optional<hw::Error> storedError();
};

// In the header, so the image's append (a glyph's and a sprite's every draw)
// takes it and the run's checks inline instead of through two more calls.
inline bool commandQueue::overflows(gd::VertexRun run, std::int64_t nv) const {
    if (run == gd::VertexRun::Full) return tmpNumVertexFloats + nv > MaxVertexFloatsCount;
    constexpr std::int64_t f = graphics::ShortVertexFloatCount;
    return tmpNumShortVertexFloats + nv / VertexFloatCount * f > f * MaxVerticesCount;
}

inline std::uint32_t commandQueue::indexBase(gd::VertexRun run) const {
    if (run == gd::VertexRun::Full) return static_cast<std::uint32_t>(tmpNumVertexFloats / VertexFloatCount);
    return static_cast<std::uint32_t>(tmpNumShortVertexFloats / graphics::ShortVertexFloatCount);
}

inline bool commandQueue::AppendToLastDraw(const Image& dst, const VertexSource& vs, const graphics::IndexSource& is,
                                           Rectangle dstRegion, const VertexShift& shift, const VertexPrep* prep) {
    auto nv = static_cast<std::int64_t>(vs.size());
    // A split or an oversized draw takes the whole path, which handles both.
    if (!lastDraw.cmd || commands.empty() || commands.back().get() != lastDraw.cmd || lastDraw.dst != &dst ||
        nv > MaxVertexFloatsCount)
        return false;
    auto* last = static_cast<drawTrianglesCommand*>(commands.back().get());
    if (overflows(last->run, nv)) return false;
    const size_t added = appendVerticesAndIndices(vs, is, shift, prep, last->run);
    (last->run == gd::VertexRun::Full ? tmpNumVertexFloats : tmpNumShortVertexFloats) +=
        static_cast<std::int64_t>(added);
    mergeInto(last, added, static_cast<std::int64_t>(is.size()), dstRegion);
    return true;
}

class commandQueuePool {
public:
    hw::Result<commandQueue*> get();
    void put(commandQueue* q);
    std::uint64_t requestMemoryTrim();

    std::vector<commandQueue*> queues;
    std::mutex m;
    std::atomic<std::uint64_t> latestTrimGeneration{0};
};

struct commandQueueManager {
    commandQueuePool queuePool;
    commandQueue* current = nullptr;

    void enqueueCommand(std::unique_ptr<command> c);
    void enqueueDrawTrianglesCommand(Image& dst, const std::array<Image*, 4>& srcs, std::span<const float> vertices,
                                     std::span<const std::uint32_t> indices, gd::Blend blend, Rectangle dstRegion,
                                     const std::array<Rectangle, 4>& srcRegions, const ShaderPtr& shader,
                                     std::span<const std::uint32_t> uniforms, const VertexShift& shift = {},
                                     const VertexPrep* prep = nullptr);
    bool appendToLastDraw(const Image& dst, const VertexSource& vertices, const graphics::IndexSource& indices,
                          Rectangle dstRegion, const VertexShift& shift, const VertexPrep* prep) {
        return current && current->AppendToLastDraw(dst, vertices, indices, dstRegion, shift, prep);
    }
    bool lastDrawIgnoresRegions() const { return current && current->LastDrawIgnoresRegions(); }
    void enqueueMPSBlurCommand(const ImagePtr& dst, const ImagePtr& src, Rectangle srcRegion, float sigma,
                               Rectangle dstRegion);
    hw::Result<void> flush(gd::Graphics* g, bool endFrame, bool present = true);
    void putCommandQueue(commandQueue* q) { queuePool.put(q); }
    void ensureCurrent();
    void reserve(const BufferCapacity& c);
};

commandQueueManager& theCommandQueueManager();

// Flushes the recording queue to the driver; endFrame presents.
hw::Result<void> FlushCommands(gd::Graphics* g, bool endFrame);
// Ends a frame that is not shown: the recorded commands run (what they create
// or load is ready for later frames) and nothing is presented. A queue with
// nothing recorded is not handed over at all.
hw::Result<void> EndFrameWithoutPresent(gd::Graphics* g);

// Render thread (the pass-through thread until the window loop installs one).
void SetOSThreadAsRenderThread(thread::Thread* t);
void LoopRenderThread(std::stop_token stop);
void runOnRenderThread(const std::function<void()>& f, bool sync);
void Terminate();

hw::Result<void> InitializeGraphicsDriverState(gd::Graphics* g);
hw::Result<void> ResetGraphicsDriverState(gd::Graphics* g);
void SetVsyncEnabled(bool enabled, gd::Graphics* g);
bool vsyncEnabledFlag();
int MaxImageSize(gd::Graphics* g);

graphicsDriverCapabilities resolveGraphicsDriverCapabilities(gd::Graphics* g);
void publishGraphicsDriverCapabilities(gd::Graphics* g);
const graphicsDriverCapabilities* publishedGraphicsDriverCapabilities();
bool owns(const graphicsDriverCapabilities& c, gd::Graphics* g);
void captureGraphicsDriverCapabilities(commandQueue& q, gd::Graphics* g);

// Writes the "[FLUSH-PHASE]" line for a slow end-of-frame flush, at most
// once per 100 ms. now is injectable for tests (0: the wall clock).
void logFlushPhasesIfNeeded(std::chrono::nanoseconds total, std::chrono::nanoseconds begin,
                            std::chrono::nanoseconds exec, std::chrono::nanoseconds end, int commands,
                            std::int64_t nowUnixNanos = 0);
void resetFlushPhaseLogForTest();

// Memory trim and reservation.
void RequestMemoryTrim();
void ReserveBuffers(std::int64_t vertices, std::int64_t indices, std::int64_t commands, std::int64_t uniformDwords);
bool takeMemoryTrimRequested();
void setMemoryTrimRequested();

// Command factories for the images and shaders of this package.
std::unique_ptr<command> makeWritePixelsCommand(const ImagePtr& dst, std::vector<writePixelsCommandArgs> args);
std::unique_ptr<command> makeReadPixelsCommand(const ImagePtr& img, std::span<const gd::PixelsArgs> args);
std::unique_ptr<command> makeDisposeImageCommand(const ImagePtr& img);
std::unique_ptr<command> makeDisposeShaderCommand(const ShaderPtr& s);
std::unique_ptr<command> makeNewImageCommand(const ImagePtr& img, int w, int h, bool screen, bool float16,
                                             const std::string& attribute);
std::unique_ptr<command> makeNewShaderCommand(const ShaderPtr& s, std::shared_ptr<shaderir::Program> ir);
std::unique_ptr<command> makeTrimMemoryCommand();

// Joins two flush errors: both messages separated by a line break.
hw::Error joinErrors(const std::optional<hw::Error>& first, const hw::Error& second);

}  // namespace drovik::graphicscommand
