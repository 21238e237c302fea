/*
 * Records draws and resource operations as commands and later replays them against a graphics
 * driver on the render thread. Draws append their vertices, indices, regions and uniforms to
 * buffers owned by the queue, and a draw whose state matches the last command is merged into it. A
 * flush through the manager first makes another pooled queue current, then hands the old one over;
 * once replayed, it is emptied and goes back to the pool. Commands refer to the queue's buffers by
 * offset or span, so they must be cleared together with them. A failure in a flush nobody waits
 * for is stored in the queue and reported by a later call.
 */
#include "fork/drovik/internal/graphicscommand/commandqueue.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <utility>

#include "fork/drovik/internal/graphicscommand/image.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::graphicscommand {

namespace {

// Compares the whole blend value with each preset. A custom blend matches none of them and is
// printed as its six raw fields.
std::string blendString(gd::Blend b) {
    struct Named { gd::Blend b; const char* name; };
    static const Named names[] = {
        {gd::BlendSourceOver, "(source-over)"}, {gd::BlendClear, "(clear)"}, {gd::BlendCopy, "(copy)"},
        {gd::BlendDestination, "(destination)"}, {gd::BlendSourceIn, "(source-in)"},
        {gd::BlendDestinationIn, "(destination-in)"}, {gd::BlendSourceOut, "(source-out)"},
        {gd::BlendDestinationOut, "(destination-out)"}, {gd::BlendSourceAtop, "(source-atop)"},
        {gd::BlendDestinationAtop, "(destination-atop)"}, {gd::BlendXor, "(xor)"}, {gd::BlendLighter, "(lighter)"},
    };
    for (const auto& n : names)
        if (n.b == b) return n.name;
    return hw::Sprintf("{src-rgb: %d, src-alpha: %d, dst-rgb: %d, dst-alpha: %d, op-rgb: %d, op-alpha: %d}",
                       b.BlendFactorSourceRGB, b.BlendFactorSourceAlpha, b.BlendFactorDestinationRGB,
                       b.BlendFactorDestinationAlpha, b.BlendOperationRGB, b.BlendOperationAlpha);
}

std::string imageString(const ImagePtr& i) { return i ? i->String() : "(nil)"; }

// 0 stands for no driver image: a null pointer, an image not created yet, or one that
// disposeImageCommand has already run on.
gd::ImageID driverID(const ImagePtr& i) { return i && i->image ? i->image->ID() : 0; }

// Installed by Flush so that the replay can log without testing for a null logger.
class dummyFrameLogger final : public FrameLogger {
public:
    void Flush() override {}
    void FrameLogf(std::string_view) override {}
};
dummyFrameLogger theDummyFrameLogger;

// Carries a request from trimMemoryCommand to endOfFlush. It is a flag and not a count, so several
// requests before a frame end lead to one trim.
std::atomic<std::uint32_t> memoryTrimRequested{0};

// Gives the smallest power of two not below x: 5 gives 8, 8 stays 8, and both 0 and 1 give 1.
size_t roundUpPower2(size_t x) {
    size_t p = 1;
    while (p < x) p <<= 1;
    return p;
}

}  // namespace

// Keeps the earlier message first and puts the later one on a line of its own. Without an earlier
// error the second is returned unchanged.
hw::Error joinErrors(const std::optional<hw::Error>& first, const hw::Error& second) {
    if (!first) return second;
    return hw::Error(first->Message() + "\n" + second.Message());
}

// Reads and clears in one atomic step, so a request made at the same moment is either taken now or
// left for the next frame end, not lost between a read and a write.
bool takeMemoryTrimRequested() { return memoryTrimRequested.exchange(0) != 0; }
void setMemoryTrimRequested() { memoryTrimRequested.store(1); }

// ---- commands ----

std::int64_t drawTrianglesCommand::numIndices() const {
    // A merged command may own several regions in a row. Regions with 6 and 12 indices give 18. A
    // cleared command has rLen 0, so the loop ends before it touches the null q.
    std::int64_t n = 0;
    for (size_t i = 0; i < rLen; ++i) n += q->dstRegions[rStart + i].IndexCount;
    return n;
}

// indexOffset is where this command's indices start within the batch last given to SetVertices,
// not within the queue's whole index buffer; flush counts it up from 0 for each batch.
hw::Result<void> drawTrianglesCommand::Exec(commandQueue& cq, gd::Graphics& g, std::int64_t indexOffset) {
    if (rLen == 0) return hw::Ok();
    // Driver IDs are looked up here and not at enqueue time, because the commands that create the
    // images and shaders may sit earlier in the same queue.
    std::array<gd::ImageID, 4> ids{};
    for (int i = 0; i < 4; ++i) ids[i] = driverID(srcs[i]);
    gd::ShaderID sid = shader && shader->shader ? shader->shader->ID() : 0;
    return g.DrawTriangles(driverID(dst), ids, sid, std::span(cq.dstRegions).subspan(rStart, rLen), indexOffset,
                           blend, uniforms, run);
}

std::string drawTrianglesCommand::String() const {
    std::string srcsText;
    for (int i = 0; i < 4; ++i) {
        if (i) srcsText += ", ";
        srcsText += imageString(srcs[i]);
    }
    std::string s = hw::Sprintf(
        "draw-triangles: dst: %s <- src: [%s], num of dst regions: %d, num of indices: %d, blend: %s, shader: %s",
        imageString(dst), srcsText, static_cast<long long>(rLen), numIndices(), blendString(blend),
        shader ? shader->String() : std::string("(nil)"));
    if (!firstCaller.empty()) s += "\n  first-caller: " + firstCaller;
    return s;
}

// Called before the command goes to the pool. Dropping the shared pointers keeps an idle command
// from holding images and shaders alive, and the uniforms span must go because its block is handed
// out again after the frame.
void drawTrianglesCommand::clear() {
    q = nullptr;
    dst.reset();
    for (auto& s : srcs) s.reset();
    vStart = vLen = rStart = rLen = 0;
    run = gd::VertexRun::Full;
    blend = {};
    shader.reset();
    uniforms = {};
    firstCaller.clear();
}

hw::Result<void> mpsBlurCommand::Exec(commandQueue& q, gd::Graphics&, std::int64_t) {
    // The capability pointer belongs to the driver of the flush in progress and is reset by
    // executeFlush afterwards. A null pointer or an unavailable blur is an error that stops the
    // flush.
    auto* p = q.flushGraphicsCapabilities.mpsBlur;
    if (p && p->MPSBlurAvailable()) return p->MPSBlur(driverID(src), driverID(dst), sigma, srcRegion, dstRegion);
    return hw::Fail(hw::Error("graphicscommand: MPS blur is not supported"));
}

std::string mpsBlurCommand::String() const {
    return hw::Sprintf("mps-blur: src: %d, dst: %d, sigma: %.2f", src ? src->ID() : 0, dst ? dst->ID() : 0, sigma);
}

class writePixelsCommand final : public command {
public:
    writePixelsCommand() : command(WritePixels) {}
    hw::Result<void> Exec(commandQueue& q, gd::Graphics&, std::int64_t) override {
        if (args.empty()) return hw::Ok();
        std::vector<gd::PixelsArgs> list;
        list.reserve(args.size());
        for (auto& a : args) {
            auto* pool = a.pixels.Pool();
            // The bytes move from the command to the queue's finalizers, which hold them until the
            // frame ends and endOfFlush gives them back to their pool. They therefore outlive the
            // command itself.
            q.finalizers.push_back({pool, a.pixels.GetAndRelease()});
            auto& b = q.finalizers.back().bytes;
            // The span points at the heap block of the byte vector. Moving a vector leaves that
            // block where it is, so later growth of finalizers does not invalidate the span.
            list.push_back({std::span<std::uint8_t>(b), a.region});
        }
        // Tested after the loop on purpose of ownership: the bytes have reached finalizers by now
        // and return to their pool even when there is no driver image. The write itself is then
        // skipped without an error.
        if (!dst->image) return hw::Ok();
        return dst->image->WritePixels(list);
    }
    std::string String() const override {
        std::string a;
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) a += ", ";
            a += "region: " + args[i].region.String();
        }
        return hw::Sprintf("write-pixels: dst: %d, args: %s", dst->ID(), a);
    }
    ImagePtr dst;
    std::vector<writePixelsCommandArgs> args;
};

class readPixelsCommand final : public command {
public:
    readPixelsCommand() : command(ReadPixels) {}
    hw::Result<void> Exec(commandQueue&, gd::Graphics&, std::int64_t) override {
        // Unlike a write, a read without a driver image must fail, as the caller would otherwise
        // take unfilled memory for pixels.
        if (!img->image) return hw::Fail(hw::Error("graphicscommand: the image to read is not created"));
        return img->image->ReadPixels(args);
    }
    // The driver writes into memory the args point to, so Flush has to wait until the read is done
    // before its caller looks there.
    bool NeedsSync() const override { return true; }
    std::string String() const override {
        std::string a;
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) a += ", ";
            a += "region: " + args[i].Region.String();
        }
        return hw::Sprintf("read-pixels: image: %d, args: %v", img->ID(), a);
    }
    ImagePtr img;
    std::vector<gd::PixelsArgs> args;
};

class disposeImageCommand final : public command {
public:
    disposeImageCommand() : command(DisposeImage) {}
    hw::Result<void> Exec(commandQueue&, gd::Graphics&, std::int64_t) override {
        if (target->image) target->image->Dispose();
        // With the pointer cleared, later commands on this image see ID 0, and a second dispose
        // finds nothing to do. The command's shared pointer keeps the Image object itself alive
        // until then.
        target->image = nullptr;
        return hw::Ok();
    }
    std::string String() const override { return hw::Sprintf("dispose-image: target: %d", target->ID()); }
    ImagePtr target;
};

class disposeShaderCommand final : public command {
public:
    disposeShaderCommand() : command(DisposeShader) {}
    hw::Result<void> Exec(commandQueue&, gd::Graphics&, std::int64_t) override {
        if (target->shader) target->shader->Dispose();
        // As with images, a null driver shader makes a repeated dispose harmless and gives later
        // draws shader ID 0.
        target->shader = nullptr;
        return hw::Ok();
    }
    std::string String() const override { return "dispose-shader: target"; }
    ShaderPtr target;
};

class newImageCommand final : public command {
public:
    newImageCommand() : command(NewImage) {}
    hw::Result<void> Exec(commandQueue&, gd::Graphics& g, std::int64_t) override {
        std::pair<gd::Image*, hw::Result<void>> r;
        // A screen image wins over float16. When float16 is asked for but the driver does not
        // implement Float16ImageCreator, the cast gives null and an ordinary image is created
        // without an error.
        if (screen) {
            r = g.NewScreenFramebufferImage(width, height);
        } else if (auto* f = float16 ? dynamic_cast<gd::Float16ImageCreator*>(&g) : nullptr) {
            r = f->NewFloat16Image(width, height);
        } else {
            r = g.NewImage(width, height);
        }
        result->image = r.first;
        return r.second;
    }
    // Flush waits for the creation, so a failure comes back from that same Flush and the driver
    // image is in place when it returns.
    bool NeedsSync() const override { return true; }
    std::string String() const override {
        std::string s = hw::Sprintf("new-image: result: %d, width: %d, height: %d, screen: %t", result->ID(), width,
                                    height, screen);
        if (float16) s += ", float16: true";
        if (!attribute.empty()) s += ", attribute: " + attribute;
        return s;
    }
    ImagePtr result;
    int width = 0, height = 0;
    bool screen = false, float16 = false;
    std::string attribute;
};

class newShaderCommand final : public command {
public:
    newShaderCommand() : command(NewShader) {}
    hw::Result<void> Exec(commandQueue&, gd::Graphics& g, std::int64_t) override {
        // rec is null when nobody follows the compilation. The asynchronous way needs both a
        // record and a driver that implements AsyncShaderCompiler; otherwise the shader is
        // compiled in place.
        auto* rec = result->compilation.get();
        auto* async = rec ? dynamic_cast<gd::AsyncShaderCompiler*>(&g) : nullptr;
        if (async) {
            auto [s, err] = async->NewShaderAsync(ir, rec);
            // err is a result, so false means failure. Only then is the record completed here;
            // after a successful start it has been handed to the compiler along with the program.
            if (!err) {
                rec->Complete(err);
                return err;
            }
            result->shader = s;
            return hw::Ok();
        }
        auto [s, err] = g.NewShader(ir);
        // Compiling in place finishes at once, so the record is completed for success and failure
        // alike, before the failure returns.
        if (rec) rec->Complete(err);
        if (!err) return err;
        result->shader = s;
        return hw::Ok();
    }
    bool NeedsSync() const override { return true; }
    std::string String() const override { return "new-shader"; }
    ShaderPtr result;
    std::shared_ptr<shaderir::Program> ir;
};

// Raises the flag and nothing more. The trimming waits for endOfFlush at a frame end, after the
// driver's End, when the commands are done and the borrowed bytes are back in their pool.
class trimMemoryCommand final : public command {
public:
    trimMemoryCommand() : command(TrimMemory) {}
    hw::Result<void> Exec(commandQueue&, gd::Graphics&, std::int64_t) override {
        setMemoryTrimRequested();
        return hw::Ok();
    }
    bool NeedsSync() const override { return true; }
    std::string String() const override { return "trim-memory"; }
};

std::unique_ptr<command> makeWritePixelsCommand(const ImagePtr& dst, std::vector<writePixelsCommandArgs> args) {
    auto c = std::make_unique<writePixelsCommand>();
    c->dst = dst;
    c->args = std::move(args);
    return c;
}
// Copies the list of args, since the caller's span need not outlive the call. The pixel memory the
// args point to is not copied and must stay valid until the flush that runs the command has
// returned.
std::unique_ptr<command> makeReadPixelsCommand(const ImagePtr& img, std::span<const gd::PixelsArgs> args) {
    auto c = std::make_unique<readPixelsCommand>();
    c->img = img;
    c->args.assign(args.begin(), args.end());
    return c;
}
std::unique_ptr<command> makeDisposeImageCommand(const ImagePtr& img) {
    auto c = std::make_unique<disposeImageCommand>();
    c->target = img;
    return c;
}
std::unique_ptr<command> makeDisposeShaderCommand(const ShaderPtr& s) {
    auto c = std::make_unique<disposeShaderCommand>();
    c->target = s;
    return c;
}
std::unique_ptr<command> makeNewImageCommand(const ImagePtr& img, int w, int h, bool screen, bool float16,
                                             const std::string& attribute) {
    auto c = std::make_unique<newImageCommand>();
    c->result = img;
    c->width = w, c->height = h, c->screen = screen, c->float16 = float16, c->attribute = attribute;
    return c;
}
// The command shares ownership of the program, so it stays alive until the flush has compiled it.
std::unique_ptr<command> makeNewShaderCommand(const ShaderPtr& s, std::shared_ptr<shaderir::Program> ir) {
    auto c = std::make_unique<newShaderCommand>();
    c->result = s;
    c->ir = std::move(ir);
    return c;
}

// ---- the queue ----

std::span<std::uint32_t> commandQueue::uint32sBlock::alloc(size_t n) {
    // Spans given out earlier must stay valid, because draw commands keep them. A full buffer is
    // therefore retired and not copied. With cap 128, len 100 and n 46, 146 are needed: a buffer
    // of 256 is made and the new span starts at its index 0. The memory is not initialised, so the
    // caller has to fill the whole span.
    if (cap < len + n) {
        size_t newCap = roundUpPower2(len + n);
        if (buf) retired.push_back(std::move(buf));
        buf.reset(new std::uint32_t[newCap]);
        cap = newCap;
        len = 0;
    }
    auto s = std::span<std::uint32_t>(buf.get() + len, n);
    len += n;
    return s;
}

commandQueue::commandQueue() = default;
commandQueue::~commandQueue() = default;

// err is written on the render thread by executeFlush, hence the lock and the returned copy.
std::optional<hw::Error> commandQueue::storedError() {
    std::lock_guard lock(errM);
    return err;
}

// finalizers count too: after a flush in the middle of a frame the commands are gone, but the
// borrowed bytes still wait for a frame end.
bool commandQueue::holdsAnything() const {
    return !commands.empty() || !vertices.empty() || !shortVertices.empty() || !indices.empty() ||
           tmpNumVertexFloats != 0 || tmpNumShortVertexFloats != 0 || !finalizers.empty();
}

// Writes the preserved uniforms (sizes, regions, projection) to out.
void commandQueue::writePreservedUniforms(std::uint32_t* out, Image& dst, const std::array<Image*, 4>& srcs,
                                          const Shader& shader, Rectangle dstRegion,
                                          const std::array<Rectangle, 4>& srcRegions) {
    // Stores the bits of a float in a dword. The layout written below is: 0-1 destination size,
    // 2-9 the four source sizes, 10-13 destination origin and size, 14-21 source origins, 22-29
    // source region sizes, 30-45 the projection.
    auto f = [&](int i, float v) { std::memcpy(&out[i], &v, 4); };
    auto [W, H] = dst.InternalSize();
    float fw = static_cast<float>(W), fh = static_cast<float>(H);
    f(0, fw);
    f(1, fh);
    std::array<std::pair<int, int>, 4> ss{};
    for (int i = 0; i < 4; ++i) {
        // A missing source keeps size 0 by 0, so its dwords are defined and compare equal between
        // draws.
        if (srcs[i]) ss[i] = srcs[i]->InternalSize();
        f(2 + 2 * i, static_cast<float>(ss[i].first));
        f(3 + 2 * i, static_cast<float>(ss[i].second));
    }
    bool texels = shader.IR()->Unit == shaderir::UnitTexels;
    float ox = static_cast<float>(dstRegion.Min.X), oy = static_cast<float>(dstRegion.Min.Y);
    float dw = static_cast<float>(dstRegion.Dx()), dh = static_cast<float>(dstRegion.Dy());
    // Shaders working in texels get regions as fractions of the internal size: an origin of 64 in
    // a width of 256 becomes 0.25.
    if (texels) ox /= fw, oy /= fh, dw /= fw, dh /= fh;
    f(10, ox);
    f(11, oy);
    f(12, dw);
    f(13, dh);
    for (int i = 0; i < 4; ++i) {
        const auto& r = srcRegions[i];
        float x = static_cast<float>(r.Min.X), y = static_cast<float>(r.Min.Y);
        float w = static_cast<float>(r.Dx()), h = static_cast<float>(r.Dy());
        // The test on srcs[i] also avoids dividing by the zero size of a missing source.
        if (texels && srcs[i]) {
            float sw = static_cast<float>(ss[i].first), sh = static_cast<float>(ss[i].second);
            x /= sw, y /= sh, w /= sw, h /= sh;
        }
        f(14 + 2 * i, x);
        f(15 + 2 * i, y);
        f(22 + 2 * i, w);
        f(23 + 2 * i, h);
    }
    // The projection depends on the destination's size only.
    if (W != projW || H != projH) {
        // Maps pixels to -1..1, with the translation in the last four values. For a width of 256,
        // x = 0 gives -1, 128 gives 0 and 256 gives 1. The result is kept for the next draw to a
        // destination of the same size.
        const float proj[16] = {2 / fw, 0, 0, 0, 0, 2 / fh, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
        std::memcpy(projDwords.data(), proj, sizeof proj);
        projW = W, projH = H;
    }
    std::memcpy(out + 30, projDwords.data(), 64);
}

// Unreachable uniforms are cleared by the program's own filter; what the
// queue keeps per program is whether there is anything to clear and whether
// every region dword is among it.
void commandQueue::filterUniforms(std::uint32_t* us, size_t n, const std::shared_ptr<shaderir::Program>& ir) {
    // Tries the entry of the previous draw first, then the small table. Entries share ownership of
    // their program, so a pointer match cannot come from a new program at a reused address.
    uniformFilter* f = lastUniformFilter && lastUniformFilter->prog == ir ? lastUniformFilter : nullptr;
    for (size_t i = 0; !f && i < uniformFilters.size(); ++i)
        if (uniformFilters[i].prog == ir) f = &uniformFilters[i];
    if (!f) {
        // Has to run before the two fields below are read. On a miss the table's slots are reused
        // in turn, so the program that held this slot is worked out again if it comes back.
        ir->PrepareUniformFiltering();
        f = &uniformFilters[nextUniformFilter];
        nextUniformFilter = (nextUniformFilter + 1) % uniformFilters.size();
        f->prog = ir;
        f->none = ir->allUniformsReachable || !ir->uniformFactors;
        f->general = false;
        f->zeroRuns.clear();
        if (!f->none) {
            const auto& fs = *ir->uniformFactors;
            // Collects dwords with factor 0 into half-open runs, joining neighbours: factors 1, 0,
            // 0, 1, 0 give [1, 3) and [4, 5). A factor above 1 marks the entry as general.
            for (size_t i = 0; i < fs.size(); ++i) {
                if (fs[i] > 1) f->general = true;
                if (fs[i] != 0) continue;
                if (!f->zeroRuns.empty() && f->zeroRuns.back().second == i)
                    f->zeroRuns.back().second = i + 1;
                else
                    f->zeroRuns.push_back({i, i + 1});
            }
        }
        // The region dwords run from the destination origin (10) to the end
        // of the source sizes (30).
        f->regionsCleared = false;
        // True when one run covers all of [10, 30). With runs joined as above, a single test per
        // run is enough. A general entry keeps false, so region changes continue to count for it.
        if (!f->none && !f->general)
            for (auto [a, b] : f->zeroRuns) f->regionsCleared |= a <= 10 && b >= 30;
    }
    // Set before the early return, because the enqueue code reads regionsCleared through this
    // pointer right after the call.
    lastUniformFilter = f;
    if (f->none) return;
    std::as_const(*ir).FilterUniformVariables(std::span<std::uint32_t>(us, n));
}

void commandQueue::EnqueueDrawTrianglesCommand(const ImagePtr& dst, const std::array<ImagePtr, 4>& srcs,
                                               std::span<const float> vs, std::span<const std::uint32_t> is,
                                               gd::Blend blend, Rectangle dstRegion,
                                               const std::array<Rectangle, 4>& srcRegions, const ShaderPtr& shader,
                                               std::span<const std::uint32_t> uniforms) {
    // Only borrows the images for the length of the call. The other overload takes its own
    // references through shared_from_this if it starts a new command. dst must not be null.
    std::array<Image*, 4> raw{};
    for (int i = 0; i < 4; ++i) raw[i] = srcs[i].get();
    EnqueueDrawTrianglesCommand(*dst, raw, vs, is, blend, dstRegion, srcRegions, shader, uniforms);
}

namespace {

// Equal bytes are equal values for types without padding. Compared four
// bytes at a time, unrolled: a library call per field costs more than the
// compare on this path.
template <class T, size_t... I>
bool sameWords(const unsigned char* a, const unsigned char* b, std::index_sequence<I...>) {
    auto word = [](const unsigned char* p, size_t i) {
        std::uint32_t w;
        std::memcpy(&w, p + 4 * i, 4);
        return w;
    };
    // Differences are ORed together, so the result is 0 exactly when each word matches, with one
    // branch at the end instead of one per word.
    return ((word(a, I) ^ word(b, I)) | ... | 0u) == 0;
}

template <class T>
bool sameBytes(const T& a, const T& b) {
    // The first condition also refuses types with float members, where +0 and -0 are equal but
    // differ in their bytes.
    static_assert(std::has_unique_object_representations_v<T> && sizeof(T) % 4 == 0);
    return sameWords<T>(reinterpret_cast<const unsigned char*>(&a), reinterpret_cast<const unsigned char*>(&b),
                        std::make_index_sequence<sizeof(T) / 4>{});
}

}  // namespace

// The quick way to find a mergeable draw: it compares the raw inputs with those kept by
// rememberLastDraw, before any uniforms are built or filtered. A false result is not final, as the
// enqueue code then compares the filtered uniforms.
bool commandQueue::sameAsLastDraw(const Image& dst, const std::array<Image*, 4>& srcs, const Shader* shader,
                                  gd::Blend blend, Rectangle dstRegion, const std::array<Rectangle, 4>& srcRegions,
                                  std::span<const std::uint32_t> uniforms) const {
    const auto& k = lastDraw;
    // The remembered draw must still be the newest command. Anything enqueued after it, such as a
    // pixel write, has to run between the two draws, so merging across it would change the result.
    if (!k.cmd || commands.empty() || commands.back().get() != k.cmd || commands.back()->kind != command::Draw)
        return false;
    // Comparing addresses is enough here: the command at the back holds shared pointers to these
    // images and the shader, so none of the addresses can have been reused. Regions are skipped
    // when the shader's filter clears all region dwords anyway.
    return k.dst == &dst && k.srcs[0] == srcs[0] && k.srcs[1] == srcs[1] && k.srcs[2] == srcs[2] &&
           k.srcs[3] == srcs[3] && k.shader == shader && k.blend == blend &&
           (!k.regionsMatter || (sameBytes(k.dstRegion, dstRegion) && sameBytes(k.srcRegions, srcRegions))) &&
           k.uniforms.size() == uniforms.size() &&
           (uniforms.empty() || std::memcmp(k.uniforms.data(), uniforms.data(), uniforms.size() * 4) == 0);
}

// Keeps the inputs as the caller gave them, not the filtered dwords, so that sameAsLastDraw can
// compare without any work on the next draw. c is not owned; endOfFlush resets it.
void commandQueue::rememberLastDraw(const drawTrianglesCommand* c, const Image& dst, const std::array<Image*, 4>& srcs,
                                    const Shader* shader, gd::Blend blend, Rectangle dstRegion,
                                    const std::array<Rectangle, 4>& srcRegions,
                                    std::span<const std::uint32_t> uniforms, bool regionsMatter) {
    auto& k = lastDraw;
    k.regionsMatter = regionsMatter;
    k.cmd = c;
    k.dst = &dst;
    for (int i = 0; i < 4; ++i) k.srcs[i] = srcs[i];
    k.shader = shader;
    k.blend = blend;
    k.dstRegion = dstRegion;
    k.srcRegions = srcRegions;
    // Copied, since the caller's memory may hold other values by the next draw. assign reuses the
    // capacity from earlier draws.
    k.uniforms.assign(uniforms.begin(), uniforms.end());
}

namespace {

// One pass over whole vertices: the image layer's prep (when owed) and then
// the atlas's shift, each step the same float operation in the same order
// as if done in separate passes, so the output is bit for bit the same. A
// vertex is three lanes of four floats: position and source, colour, custom
// values; only the first lane moves. x / 1 is x exactly, so the texel
// division can take all four lanes of the first.
enum class prepMode { none, scale, premultiply };

// The choices are template parameters so that the loop carries no tests per vertex. The
// dispatchers below turn the run-time values into one of these instances.
template <prepMode P, VertexShift::Mode S, bool Stream, bool Short>
void copyVertices(const float* __restrict in, float* __restrict out, size_t n, const VertexPrep* prep,
                  const VertexShift& shift) {
    // Input vertices have twelve floats in either case; only the spacing of the output changes.
    // The two buffers must not overlap, as both are declared __restrict.
    constexpr size_t stride = Short ? graphics::ShortVertexFloatCount : VertexFloatCount;
    __m128 origin = _mm_setzero_ps(), factor = _mm_setzero_ps();
    // prep may be null when P is none, so it is read under this condition alone.
    if constexpr (P != prepMode::none) {
        origin = _mm_setr_ps(prep->ox, prep->oy, prep->osx, prep->osy);
        factor = _mm_loadu_ps(prep->colorScale.data());
    }
    const __m128 add = _mm_setr_ps(shift.dx, shift.dy, shift.sx, shift.sy);
    const __m128 div = _mm_setr_ps(1, 1, shift.texW, shift.texH);
    // Destination only: sources stay untouched, as adding zero would turn
    // -0 into +0.
    const __m128 xy = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0));
    const __m128 rgb = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    for (size_t i = 0; i < n; ++i) {
        const float* v = in + i * 12;
        float* o = out + i * stride;
        __m128 p = _mm_loadu_ps(v), c = _mm_loadu_ps(v + 4), u;
        // The order matters for the bits: origin off, alpha multiplied in, colour scaled, and the
        // shift last. A vertex with prep also leaves with its custom values set to zero, whatever
        // the input held.
        if constexpr (P != prepMode::none) {
            p = _mm_sub_ps(p, origin);
            if constexpr (P == prepMode::premultiply) {
                // (A·R, A·G, A·B, A): alpha keeps its own lane.
                const __m128 a = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3));
                // Colour (0.5, 1, 0, 0.5) becomes (0.25, 0.5, 0, 0.5): the mask takes the first
                // three lanes from the product and alpha from the original.
                c = _mm_or_ps(_mm_and_ps(rgb, _mm_mul_ps(a, c)), _mm_andnot_ps(rgb, c));
            }
            c = _mm_mul_ps(c, factor);
            u = _mm_setzero_ps();
        } else if constexpr (!Short) {
            u = _mm_loadu_ps(v + 8);
        } else {
            u = _mm_setzero_ps();  // not stored
        }
        // The shift applies to the position after prep. In texel mode a source x of 10 with sx 6
        // and texW 64 becomes 16 / 64 = 0.25, while the destination lanes are divided by 1.
        if constexpr (S == VertexShift::Destination)
            p = _mm_or_ps(_mm_and_ps(xy, _mm_add_ps(p, add)), _mm_andnot_ps(xy, p));
        else if constexpr (S == VertexShift::DestinationAndSource)
            p = _mm_add_ps(p, add);
        else if constexpr (S == VertexShift::DestinationAndSourceTexels)
            p = _mm_div_ps(_mm_add_ps(p, add), div);
        graphics::StoreVertex<Stream, Short>(o, p, c, u);
    }
}

// A large batch goes past the caches: the queue's buffer is not read again
// before the flush, and writing around them saves reading every line first.
constexpr size_t streamedVertices = 256;

template <prepMode P, VertexShift::Mode S>
void copyVertices(const float* in, float* out, size_t n, const VertexPrep* prep, const VertexShift& shift,
                  bool stream, bool shortRun) {
    // Streaming stores of 16 bytes need an aligned address. A full vertex is 48 bytes, so if the
    // first one is aligned the rest are too; otherwise ordinary stores are used, with the same
    // output.
    const bool streamed = stream && reinterpret_cast<std::uintptr_t>(out) % 16 == 0;
    if (shortRun) {
        if (streamed) return copyVertices<P, S, true, true>(in, out, n, prep, shift);
        return copyVertices<P, S, false, true>(in, out, n, prep, shift);
    }
    if (streamed) return copyVertices<P, S, true, false>(in, out, n, prep, shift);
    copyVertices<P, S, false, false>(in, out, n, prep, shift);
}

template <prepMode P>
void copyVertices(const float* in, float* out, size_t n, const VertexPrep* prep, const VertexShift& shift,
                  bool stream, bool shortRun) {
    // Turns the shift mode into a template parameter. Each case differs in that argument alone.
    switch (shift.mode) {
        case VertexShift::None:
            return copyVertices<P, VertexShift::None>(in, out, n, prep, shift, stream, shortRun);
        case VertexShift::Destination:
            return copyVertices<P, VertexShift::Destination>(in, out, n, prep, shift, stream, shortRun);
        case VertexShift::DestinationAndSource:
            return copyVertices<P, VertexShift::DestinationAndSource>(in, out, n, prep, shift, stream, shortRun);
        case VertexShift::DestinationAndSourceTexels:
            return copyVertices<P, VertexShift::DestinationAndSourceTexels>(in, out, n, prep, shift, stream,
                                                                            shortRun);
    }
}

// stream: the stores go around the caches (the caller fences). shortRun:
// out takes short vertices.
void copyVertices(const float* in, float* out, size_t n, const VertexPrep* prep, const VertexShift& shift,
                  bool stream, bool shortRun) {
    if (!prep) {
        // Nothing to change and nothing to drop, so the vertices are copied as a block. A large or
        // short run takes the loop even without prep or shift.
        if (shift.mode == VertexShift::None && !stream && !shortRun) {
            std::memcpy(out, in, n * 12 * sizeof(float));
            return;
        }
        return copyVertices<prepMode::none>(in, out, n, prep, shift, stream, shortRun);
    }
    if (prep->premultiply) return copyVertices<prepMode::premultiply>(in, out, n, prep, shift, stream, shortRun);
    copyVertices<prepMode::scale>(in, out, n, prep, shift, stream, shortRun);
}

void copyVertices(const float* in, float* out, size_t n, const VertexPrep* prep, const VertexShift& shift,
                  bool shortRun = false) {
    // The limit counts vertices, not floats: 256 full vertices are 12 KiB.
    const bool stream = n >= streamedVertices;
    copyVertices(in, out, n, prep, shift, stream, shortRun);
    // Streaming stores are weakly ordered. The fence puts them before any later store, such as the
    // ones that hand the queue to the render thread.
    if (stream) _mm_sfence();
}

// The finish that does what copyVertices does with prep and shift. A step
// that cannot change a value is left out: subtracting +0 and multiplying by
// 1 give the value back exactly (subtracting -0 would not, for -0).
graphics::VertexFinish finishFor(const VertexPrep* prep, const VertexShift& shift, bool stream) {
    graphics::VertexFinish f;
    if (prep) {
        const float o[4] = {prep->ox, prep->oy, prep->osx, prep->osy};
        std::uint32_t bits[4];
        std::memcpy(bits, o, sizeof o);
        // ORs the raw bits, so the result is 0 when all four offsets are +0. A -0 has its sign bit
        // set and keeps the subtraction, which a comparison with 0.0f would wrongly drop.
        f.subtractOrigin = (bits[0] | bits[1] | bits[2] | bits[3]) != 0;
        f.origin = _mm_loadu_ps(o);
        if (prep->premultiply) f.premultiply = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        f.scale = _mm_loadu_ps(prep->colorScale.data());
        // Premultiplying sets this as well, even when the scale is all ones; otherwise the colour
        // step is left out for a scale of exactly 1.
        f.scaleColour = prep->premultiply || prep->colorScale != std::array<float, 4>{1, 1, 1, 1};
        // An empty mask: with prep the custom values come out as zero, just as in copyVertices.
        f.keepCustom = _mm_setzero_ps();
    }
    f.move = _mm_setr_ps(shift.dx, shift.dy, shift.sx, shift.sy);
    f.moved = shift.mode != VertexShift::None;
    switch (shift.mode) {
        case VertexShift::None: break;
        case VertexShift::Destination: f.moveLanes = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0)); break;
        case VertexShift::DestinationAndSourceTexels:
            // Texel mode is the plain source shift plus a division, so it sets its divisor and
            // falls through to move all four lanes. The two 1s leave the destination unchanged.
            f.texels = _mm_setr_ps(1, 1, shift.texW, shift.texH);
            f.divide = true;
            [[fallthrough]];
        case VertexShift::DestinationAndSource: f.moveLanes = _mm_castsi128_ps(_mm_set1_epi32(-1)); break;
    }
    f.stream = stream;
    return f;
}

}  // namespace

// n counts vertices, so 12 * n floats are read and written. The output has full vertices without a
// shift, and in and out must not overlap.
void ApplyVertexPrep(const VertexPrep& prep, const float* in, float* out, size_t n) {
    copyVertices(in, out, n, &prep, VertexShift{});
}

// Returns how many floats went into the buffer of the chosen run. The caller needs that number,
// not the input length, for the command's range and the running counts, as short vertices take
// less room.
size_t commandQueue::appendVertices(std::span<const float> vs, const VertexShift& shift, const VertexPrep* prep,
                                    gd::VertexRun run) {
    static_assert(VertexFloatCount == 12);
    const size_t nf = vs.size(), n = nf / VertexFloatCount;
    if (nf == 0) return 0;
    // Short vertices have a buffer of their own, so each run stays contiguous and has its own
    // offsets.
    if (run == gd::VertexRun::Short) {
        // Whole vertices alone: a short vertex has no room for a stray float.
        const size_t v0 = shortVertices.size(), added = n * graphics::ShortVertexFloatCount;
        shortVertices.resize(v0 + added);
        copyVertices(vs.data(), shortVertices.data() + v0, n, prep, shift, true);
        prefetchAfterSmallDraw(shortVertices, n);
        return added;
    }
    size_t v0 = vertices.size();
    vertices.resize(v0 + nf);
    // Taken after the resize, which may have moved the buffer. With 50 floats, four vertices are
    // converted and the last two floats are copied below.
    float* out = vertices.data() + v0;
    copyVertices(vs.data(), out, n, prep, shift);
    // Floats past the last whole vertex are carried over as they are.
    for (size_t j = n * 12; j < nf; ++j) out[j] = vs[j];
    prefetchAfterSmallDraw(vertices, n);
    return nf;
}

size_t commandQueue::appendVerticesAndIndices(const VertexSource& vs, const graphics::IndexSource& is,
                                              const VertexShift& shift, const VertexPrep* prep, gd::VertexRun run) {
    // The base is the run's length before this draw's vertices count in.
    const std::uint32_t base = indexBase(run);
    // With data in memory, or with a writer that cannot run a second job, vertices and indices are
    // appended one after the other. The overload that takes a job does not run it when data is
    // set, so this test must come first.
    if (vs.data || !vs.takesAlongside) {
        const size_t added = appendVertices(vs, shift, prep, run);
        appendIndices(is, base);
        return added;
    }
    // The job lives on this stack frame, so the writer has to finish it before it returns. Index
    // and vertex work can overlap in time because appendIndices touches the index buffer and no
    // vertex buffer.
    struct indexJob {
        commandQueue* q;
        const graphics::IndexSource* is;
        std::uint32_t base;
    } job{this, &is, base};
    // The lambda captures nothing, so it converts to the plain function pointer that the finish
    // carries; its state travels through the void pointer.
    return appendVertices(vs, shift, prep, run, [](void* j) {
        const auto& a = *static_cast<const indexJob*>(j);
        a.q->appendIndices(*a.is, a.base);
    }, &job);
}

size_t commandQueue::appendVertices(const VertexSource& vs, const VertexShift& shift, const VertexPrep* prep,
                                    gd::VertexRun run, void (*alongside)(void*), void* alongsideJob) {
    if (vs.data) return appendVertices(std::span<const float>(vs.data, vs.floats), shift, prep, run);
    const size_t n = vs.floats / VertexFloatCount;
    // Without whole vertices the writer is not called, so the job has to be run here or the draw's
    // indices would be missing.
    if (n == 0) {
        if (alongside != nullptr) alongside(alongsideJob);
        return 0;
    }
    auto& buf = run == gd::VertexRun::Short ? shortVertices : vertices;
    const size_t stride = run == gd::VertexRun::Short ? graphics::ShortVertexFloatCount : VertexFloatCount;
    size_t v0 = buf.size();
    // Grown to the final size before the writer runs, so out stays valid for the whole call. The
    // writer then fills vertices [0, n).
    buf.resize(v0 + n * stride);
    float* out = buf.data() + v0;
    // The writer finishes each vertex as it puts it in the buffer.
    const bool stream = n >= streamedVertices && reinterpret_cast<std::uintptr_t>(out) % 16 == 0;
    // prep and shift are handed to the writer as one finish, so a vertex is stored once in its
    // final form and not written, read back and changed.
    graphics::VertexFinish finish = finishFor(prep, shift, stream);
    finish.stride = stride;
    finish.alongside = alongside, finish.alongsideJob = alongsideJob;
    vs.writer(vs.ctx, 0, n, out, finish);
    // The writer has returned, so this orders its streaming stores before whatever follows.
    if (stream) _mm_sfence();
    prefetchAfterSmallDraw(buf, n);
    return n * stride;
}

// A small draw (a glyph, a sprite) is followed by another: ask for the
// lines it will write, so its stores do not wait for them under the
// caller's lock.
void commandQueue::prefetchAfterSmallDraw(const uninitializedBuffer<float>& buf, size_t n) {
    // 48 floats are four full vertices, 192 bytes, which the three steps of 64 bytes below cover.
    // The capacity test keeps the addresses inside the buffer and skips the hint when the next
    // draw would move it.
    if (n < streamedVertices && buf.capacity() - buf.size() >= 48) {
        const char* next = reinterpret_cast<const char*>(buf.data() + buf.size());
        _mm_prefetch(next, _MM_HINT_T0);
        _mm_prefetch(next + 64, _MM_HINT_T0);
        _mm_prefetch(next + 128, _MM_HINT_T0);
    }
}

namespace {

// Indices [i, n) of a repeating table, from the v lanes of four that one
// block of it spans (a whole number of patterns): each block is the last
// one plus the same step, so the table is read for the first block alone.
// Returns where it stopped, short of a whole block.
template <size_t V, bool Stream>
size_t writeRepeated(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, size_t i, size_t n,
                     __m128i base, __m128i step) {
    // Leaves before the first load if less than one block remains, so the table is not read past
    // its end.
    if (i + 4 * V > n) return i;
    // The registers hold the next block to write, with the base already added. i need not be at
    // the start of a pattern: an entry one block further is the same entry plus step, whatever the
    // phase.
    __m128i r[V];
#pragma GCC unroll 12
    for (size_t j = 0; j < V; j++)
        r[j] = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 4 * j)), base);
    for (; i + 4 * V <= n; i += 4 * V) {
#pragma GCC unroll 12
        for (size_t j = 0; j < V; j++) {
            auto* o = reinterpret_cast<__m128i*>(out + i + 4 * j);
            if constexpr (Stream)
                _mm_stream_si128(o, r[j]);
            else
                _mm_storeu_si128(o, r[j]);
            r[j] = _mm_add_epi32(r[j], step);
        }
    }
    return i;
}

// The block of a pattern of period indices: its lanes of four, and what
// each block adds; 0 lanes where it is too long to keep in registers.
size_t repeatedLanes(size_t period) {
    // A period of 0 means that the source has no repeating pattern.
    if (period == 0) return 0;
    // The block has to hold whole patterns and whole lanes. A period of 6 gives lcm 12, three
    // lanes; 48 gives twelve; 7 gives 28, seven lanes. A block above 48 indices gives 0.
    const size_t block = std::lcm(period, size_t(4));
    return block <= 48 ? block / 4 : 0;
}

template <bool Stream>
size_t writeRepeated(size_t lanes, std::uint32_t* out, const std::uint32_t* in, size_t i, size_t n, __m128i base,
                     __m128i step) {
    // Blocks of three and twelve lanes have a loop of their own. Any other count returns i
    // unchanged, and the caller's general loops write everything.
    switch (lanes) {
        case 3: return writeRepeated<3, Stream>(out, in, i, n, base, step);
        case 12: return writeRepeated<12, Stream>(out, in, i, n, base, step);
        default: return i;
    }
}

}  // namespace

void commandQueue::appendIndices(const graphics::IndexSource& is, std::uint32_t base) {
    // The caller's table counts vertices from 0; adding base moves each index to where this draw's
    // vertices begin in their run.
    size_t i0 = indices.size(), ni0 = is.size();
    indices.resize(i0 + ni0);
    std::uint32_t* __restrict out = indices.data() + i0;
    const std::uint32_t* __restrict in = is.data();
    const __m128i b = _mm_set1_epi32(static_cast<int>(base));
    size_t i = 0;
    // The quads' and the circles' patterns; a block grows by its runs' step.
    const size_t lanes = repeatedLanes(is.period);
    // A block holds 4 * lanes / period patterns, each is.step further on. For a period of 6 and a
    // step of 4 that is 12 / 6 = 2 patterns, so a block adds 8. With no lanes the division is
    // skipped, as period may be 0.
    const __m128i step =
        _mm_set1_epi32(static_cast<int>(lanes ? static_cast<std::uint32_t>(4 * lanes / is.period) * is.step : 0));
    auto next = [&](size_t k) { return _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)), b); };
    // 6 * 256 = 1536 indices, as many as 256 quads of six. Single indices are written first until
    // the address is a multiple of 16, which the streaming stores require.
    if (ni0 >= 6 * streamedVertices) {
        // Past the caches, as the vertices go, from the first aligned index on.
        for (; i < ni0 && reinterpret_cast<std::uintptr_t>(out + i) % 16 != 0; ++i) out[i] = in[i] + base;
        // Writes as many whole blocks as fit and returns where it stopped. It advances in lanes of
        // four indices, so the address stays aligned for the loops after it.
        i = writeRepeated<true>(lanes, out, in, i, ni0, b, step);
        // A whole line of the buffer a step.
        for (; i + 16 <= ni0; i += 16) {
            const __m128i a = next(i), b2 = next(i + 4), c = next(i + 8), d = next(i + 12);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 4), b2);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 8), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 12), d);
        }
        for (; i + 4 <= ni0; i += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), next(i));
        _mm_sfence();
    } else {
        i = writeRepeated<false>(lanes, out, in, i, ni0, b, step);
    }
    // Both branches end here. After streaming at most three indices are left, so this loop does
    // nothing; after the small branch it handles what the blocks did not cover.
    for (; i + 4 <= ni0; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), next(i));
    for (; i < ni0; ++i) out[i] = in[i] + base;
    // As for the vertices: the line the next small draws' indices go to.
    if (ni0 < 6 * streamedVertices && indices.size() + 16 <= indices.capacity())
        _mm_prefetch(reinterpret_cast<const char*>(indices.data() + indices.size() + 16), _MM_HINT_T0);
}

// Works because the draw's vertices and indices were appended directly behind those of last, and
// last's regions are the newest in dstRegions. Two draws to region A and one to B, six indices
// each, end as {A, 12} and {B, 6} in one command.
void commandQueue::mergeInto(drawTrianglesCommand* last, size_t nv, std::int64_t ni, Rectangle dstRegion) {
    last->vLen += nv;
    if (last->rLen > 0 && dstRegions[last->rStart + last->rLen - 1].Region == dstRegion) {
        dstRegions[last->rStart + last->rLen - 1].IndexCount += ni;
    } else {
        dstRegions.push_back({dstRegion, ni});
        last->rLen++;
    }
}

void commandQueue::EnqueueDrawTrianglesCommand(Image& dst, const std::array<Image*, 4>& srcs,
                                               std::span<const float> vs, std::span<const std::uint32_t> is,
                                               gd::Blend blend, Rectangle dstRegion,
                                               const std::array<Rectangle, 4>& srcRegions, const ShaderPtr& shader,
                                               std::span<const std::uint32_t> uniforms, const VertexShift& shift,
                                               const VertexPrep* prep) {
    auto nv = static_cast<std::int64_t>(vs.size());
    // A single draw cannot be split, so one above the limit stops here before any buffer is
    // touched.
    if (nv > MaxVertexFloatsCount)
        hw::panicf("graphicscommand: len(vertices) must equal to or less than %d but was %d", MaxVertexFloatsCount,
                   nv);
    const gd::VertexRun run = shader->Run();
    // A split starts both runs again: the flush hands them over together.
    bool split = overflows(run, nv);
    // The counts start again at 0 because the next batch is uploaded separately and its indices
    // refer to that upload alone.
    if (split) tmpNumVertexFloats = tmpNumShortVertexFloats = 0;
    const size_t added = appendVertices(vs, shift, prep, run);
    // indexBase is asked before the counts below take in this draw, as its indices start at the
    // first vertex just added. Swapping the two would point them past their own vertices.
    appendIndices(is, indexBase(run));
    (run == gd::VertexRun::Full ? tmpNumVertexFloats : tmpNumShortVertexFloats) += static_cast<std::int64_t>(added);

    auto ni = static_cast<std::int64_t>(is.size());
    // A draw after a split must not join the previous command: a command's indices refer to one
    // batch, and this draw's base belongs to the next. The vertices are already in the buffer, so
    // merging needs just the counts.
    if (!split && sameAsLastDraw(dst, srcs, shader.get(), blend, dstRegion, srcRegions, uniforms)) {
        mergeInto(static_cast<drawTrianglesCommand*>(commands.back().get()), added, ni, dstRegion);
        return;
    }

    // The uniforms are built in scratch and reach the frame's uniform
    // block only when they start a new command.
    size_t nu = PreservedUniformDwordCount + uniforms.size();
    // The scratch grows but does not shrink, so a steady stream of draws stops allocating here.
    if (uniformScratch.size() < nu) uniformScratch.resize(nu);
    std::uint32_t* us = uniformScratch.data();
    writePreservedUniforms(us, dst, srcs, *shader, dstRegion, srcRegions);
    if (!uniforms.empty()) std::memmove(us + PreservedUniformDwordCount, uniforms.data(), uniforms.size() * 4);
    // Filtering comes before the comparison below. Values the shader cannot reach are cleared, so
    // they no longer keep two draws apart.
    filterUniforms(us, nu, shader->IR());

    if (!split && !commands.empty() && commands.back()->kind == command::Draw) {
        // The second chance to merge, on the filtered dwords. It catches draws whose inputs differ
        // in places that do not reach the shader.
        auto* last = static_cast<drawTrianglesCommand*>(commands.back().get());
        bool same = last->shader == shader && last->uniforms.size() == nu &&
                    std::memcmp(us, last->uniforms.data(), nu * 4) == 0 && last->dst.get() == &dst &&
                    last->srcs[0].get() == srcs[0] && last->srcs[1].get() == srcs[1] &&
                    last->srcs[2].get() == srcs[2] && last->srcs[3].get() == srcs[3] && last->blend == blend;
        if (same) {
            mergeInto(last, added, ni, dstRegion);
            // Remembers the newer inputs for the merged command, so a following draw with the same
            // inputs takes the quick way.
            rememberLastDraw(last, dst, srcs, shader.get(), blend, dstRegion, srcRegions, uniforms,
                             !lastUniformFilter->regionsCleared);
            return;
        }
    }
    // uniformScratch is overwritten by the next draw, so the command gets its own block, which
    // stays in place until the uniform buffer is reset at the frame end.
    auto block = uint32sBuffer.alloc(nu);
    std::memcpy(block.data(), us, nu * 4);
    std::unique_ptr<drawTrianglesCommand> c;
    // Reuses a command cleared by endOfFlush. Its fields are all set again below, apart from
    // firstCaller, which clear() emptied.
    if (!drawTrianglesCommandPool.empty()) {
        c = std::move(drawTrianglesCommandPool.back());
        drawTrianglesCommandPool.pop_back();
    } else {
        c = std::make_unique<drawTrianglesCommand>();
    }
    c->q = this;
    // The command shares ownership from here on, so the images live until the replay even if the
    // caller lets go of them. This requires that dst and the sources are already owned by a
    // shared_ptr.
    c->dst = dst.shared_from_this();
    for (int i = 0; i < 4; ++i) c->srcs[i] = srcs[i] ? srcs[i]->shared_from_this() : nullptr;
    c->run = run;
    // The vertices are in the buffer by now, so the start is the current size less what this draw
    // added, counted in floats of its own run.
    c->vStart = (run == gd::VertexRun::Full ? vertices.size() : shortVertices.size()) - added;
    c->vLen = added;
    c->blend = blend;
    dstRegions.push_back({dstRegion, ni});
    c->rStart = dstRegions.size() - 1;
    c->rLen = 1;
    c->shader = shader;
    c->uniforms = block;
    // Done while c still owns the command. Moving the unique_ptr into the list does not move the
    // object, so the remembered address stays good.
    rememberLastDraw(c.get(), dst, srcs, shader.get(), blend, dstRegion, srcRegions, uniforms,
                     !lastUniformFilter->regionsCleared);
    commands.push_back(std::move(c));
}

void commandQueue::Enqueue(std::unique_ptr<command> c) { commands.push_back(std::move(c)); }

hw::Result<void> commandQueue::Flush(gd::Graphics* g, bool endFrame, bool present) {
    // An error from an earlier flush that nobody waited for is returned here, and the commands are
    // not run.
    if (auto e = storedError()) return hw::Fail(*e);
    bool sync = false;
    // Waiting is needed when a frame is presented with vsync on, or when a command has a result
    // its caller depends on. Other flushes return before the replay has finished.
    if (endFrame && present && vsyncEnabledFlag()) {
        sync = true;
    } else {
        for (auto& c : commands)
            if (c->NeedsSync()) {
                sync = true;
                break;
            }
    }
    // The arguments travel in members, so flushTask captures nothing but this and can be built
    // once and reused for each flush.
    flushGraphicsDriver = g;
    captureGraphicsDriverCapabilities(*this, g);
    flushEndFrame = endFrame;
    flushSync = sync;
    flushPresent = present;
    flushLogger = &theDummyFrameLogger;
    flushResult = hw::Ok();
    if (!flushTask) flushTask = [this] { executeFlush(); };
    runOnRenderThread(flushTask, sync);
    // Without sync nothing of this object may be used after the task was handed over: the render
    // thread may already have put the queue in the pool, and someone else may be filling it.
    if (sync) {
        if (!flushResult) {
            // The error is copied out first, because the queue that holds it is deleted. A queue
            // that failed a synchronous flush does not go back to the pool.
            auto e = flushResult.error();
            delete this;
            return hw::Fail(e);
        }
        theCommandQueueManager().putCommandQueue(this);
    }
    return hw::Ok();
}

void commandQueue::executeFlush() {
    auto result = flush(flushGraphicsDriver, flushEndFrame, flushLogger);
    flushLogger->Flush();
    // Cleared before the queue can reach the pool, since its next user may start as soon as
    // putCommandQueue has run.
    flushGraphicsDriver = nullptr;
    flushGraphicsCapabilities = {};
    flushLogger = nullptr;
    if (!result) {
        // In a synchronous flush the waiting caller reads flushResult and decides what happens to
        // the queue. Otherwise the error is stored, and the queue goes to the pool, where get()
        // will find it and report it.
        if (flushSync) {
            flushResult = result;
        } else {
            {
                std::lock_guard lock(errM);
                err = result.error();
            }
            theCommandQueueManager().putCommandQueue(this);
        }
    } else if (!flushSync) {
        theCommandQueueManager().putCommandQueue(this);
    }
}

hw::Result<void> commandQueue::endOfFlush(gd::Graphics* g, bool endFrame, hw::Result<void> result,
                                          std::chrono::nanoseconds& endDuration) {
    auto t0 = std::chrono::steady_clock::now();
    // End is called even when a command failed, so a begun driver frame is closed either way.
    // Presenting takes both a frame end and a flush that asked for it.
    auto endErr = g->End(endFrame && flushPresent);
    endDuration = std::chrono::steady_clock::now() - t0;
    // The command's error came first and stays first in the joined message.
    if (!endErr) {
        std::optional<hw::Error> first;
        if (!result) first = result.error();
        result = hw::Fail(joinErrors(first, endErr.error()));
    }
    // The flag is taken at a frame end alone. In other flushes && skips the call, so the request
    // stays pending.
    bool trim = endFrame && takeMemoryTrimRequested();
    for (auto& c : commands) {
        if (c->kind == command::Draw) {
            // release() and the cast move the command into a pool of its own type, where the next
            // draw finds it without an allocation. The kind tested above makes the cast valid.
            auto* d = static_cast<drawTrianglesCommand*>(c.release());
            d->clear();
            drawTrianglesCommandPool.emplace_back(d);
        } else if (c->kind == command::MPSBlur) {
            auto* b = static_cast<mpsBlurCommand*>(c.release());
            b->clear();
            mpsBlurCommandPool.emplace_back(b);
        } else {
            c.reset();
        }
    }
    commands.clear();
    // A pooled command can come back at the same address as the newest command of the next frame.
    // Were this left set, sameAsLastDraw could take it for the old one.
    lastDraw.cmd = nullptr;
    vertices.clear();
    shortVertices.clear();
    indices.clear();
    dstRegions.clear();
    tmpNumVertexFloats = tmpNumShortVertexFloats = 0;
    if (endFrame) {
        // Uniform blocks and borrowed pixel bytes last for the whole frame, across flushes in its
        // middle, so both are let go here and not with the commands.
        uint32sBuffer.reset();
        for (auto& f : finalizers) f.pool->put(std::move(f.bytes));
        finalizers.clear();
    }
    // Comes after the finalizers so that the bytes they just gave back are trimmed too. The driver
    // takes part if it implements MemoryTrimmer.
    if (trim) {
        graphics::TrimManagedBytesPool();
        if (auto* t = dynamic_cast<gd::MemoryTrimmer*>(g)) t->TrimMemory();
    }
    return result;
}

hw::Result<void> commandQueue::flush(gd::Graphics* g, bool endFrame, FrameLogger* logger) {
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    int ncmds = static_cast<int>(commands.size());
    std::chrono::nanoseconds beginD{0}, execD{0}, endD{0};
    // Logs from its destructor, so every return below is covered. The durations are references and
    // are read at that point, with the values filled in by then; plog is declared after them and
    // so destroyed before them.
    struct phaseLog {
        bool on;
        clock::time_point start;
        std::chrono::nanoseconds &b, &x, &e;
        int n;
        ~phaseLog() {
            if (on) logFlushPhasesIfNeeded(clock::now() - start, b, x, e, n);
        }
    } plog{endFrame, start, beginD, execD, endD, ncmds};

    // With no commands a flush in the middle of a frame has nothing to do, but a frame end still
    // needs Begin and End for the driver to finish the frame.
    if (commands.empty() && !endFrame) return hw::Ok();
    logger->FrameLogf("Graphics commands:\n");
    auto t0 = clock::now();
    auto b = g->Begin();
    beginD = clock::now() - t0;
    if (!b) return b;

    hw::Result<void> result = hw::Ok();
    auto tx = clock::now();
    size_t ci = 0;
    // Offsets into the queue's buffers for the start of the next batch: full vertices and short
    // vertices in floats, indices in indices.
    size_t vOff = 0, sOff = 0, iOff = 0;
    constexpr std::int64_t maxShortFloats = graphics::ShortVertexFloatCount * MaxVerticesCount;
    while (ci < commands.size()) {
        // Collects commands [ci, end) whose vertices fit one upload. The two runs are summed
        // separately, and the batch ends as soon as either would pass its limit.
        std::int64_t nv = 0, ns = 0, ne = 0;
        size_t end = ci;
        for (; end < commands.size(); ++end) {
            auto& c = commands[end];
            // Commands other than draws bring no vertices, so they join the current batch and keep
            // their place in the order.
            if (c->kind != command::Draw) continue;
            auto* d = static_cast<drawTrianglesCommand*>(c.get());
            const auto len = static_cast<std::int64_t>(d->vLen);
            if (d->run == gd::VertexRun::Full) {
                // end != ci lets the first command in whatever its size, so each round moves
                // forward and the outer loop ends.
                if (end != ci && nv + len > MaxVertexFloatsCount) break;
                nv += len;
            } else {
                if (end != ci && ns + len > maxShortFloats) break;
                ns += len;
            }
            ne += d->numIndices();
        }
        // A batch without indices, such as one of pixel writes alone, uploads nothing and leaves
        // the offsets as they are.
        if (ne > 0) {
            auto r = g->SetVertices(std::span<const float>(vertices).subspan(vOff, nv),
                                    std::span<const float>(shortVertices).subspan(sOff, ns),
                                    std::span<const std::uint32_t>(indices).subspan(iOff, ne));
            if (!r) {
                result = r;
                break;
            }
            vOff += nv;
            sOff += ns;
            iOff += ne;
        }
        // Indices are counted from the start of this upload. After draws of 6 and 12 indices the
        // third draw starts at 18.
        std::int64_t offset = 0;
        bool failed = false;
        for (size_t k = ci; k < end; ++k) {
            auto r = commands[k]->Exec(*this, *g, offset);
            // The first failure ends the replay. The commands after it are dropped, as endOfFlush
            // clears the whole list.
            if (!r) {
                result = r;
                failed = true;
                break;
            }
            if (commands[k]->kind == command::Draw)
                offset += static_cast<drawTrianglesCommand*>(commands[k].get())->numIndices();
        }
        if (failed) break;
        ci = end;
    }
    execD = clock::now() - tx;
    return endOfFlush(g, endFrame, result, endD);
}

// ---- pool and manager ----

hw::Result<commandQueue*> commandQueuePool::get() {
    std::lock_guard lock(m);
    // A stored error in any idle queue fails the call, not just one in the queue about to be
    // handed out. This is how a failure in an earlier asynchronous flush reaches a caller.
    for (auto* q : queues)
        if (auto e = q->storedError()) return hw::Fail(*e);
    if (!queues.empty()) {
        auto* q = queues.back();
        queues.pop_back();
        // Tells the queue the latest trim generation, so one that sat idle through a trim request
        // can still act on it before it is filled again.
        q->trimMemory(latestTrimGeneration.load());
        return q;
    }
    return new commandQueue();
}

void commandQueuePool::put(commandQueue* q) {
    // The lock is needed because queues come back from the render thread as well as from a caller
    // that waited in Flush.
    std::lock_guard lock(m);
    q->trimMemory(latestTrimGeneration.load());
    queues.push_back(q);
}

commandQueueManager& theCommandQueueManager() {
    static commandQueueManager* m = new commandQueueManager;  // lives for the whole process
    return *m;
}

void commandQueueManager::ensureCurrent() {
    if (!current) {
        auto q = queuePool.get();
        if (q) current = *q;
    }
}

void commandQueueManager::enqueueCommand(std::unique_ptr<command> c) {
    ensureCurrent();
    current->Enqueue(std::move(c));
}

void commandQueueManager::enqueueDrawTrianglesCommand(Image& dst, const std::array<Image*, 4>& srcs,
                                                      std::span<const float> vertices,
                                                      std::span<const std::uint32_t> indices, gd::Blend blend,
                                                      Rectangle dstRegion,
                                                      const std::array<Rectangle, 4>& srcRegions,
                                                      const ShaderPtr& shader,
                                                      std::span<const std::uint32_t> uniforms,
                                                      const VertexShift& shift, const VertexPrep* prep) {
    ensureCurrent();
    current->EnqueueDrawTrianglesCommand(dst, srcs, vertices, indices, blend, dstRegion, srcRegions, shader,
                                         uniforms, shift, prep);
}

void commandQueueManager::enqueueMPSBlurCommand(const ImagePtr& dst, const ImagePtr& src, Rectangle srcRegion,
                                                float sigma, Rectangle dstRegion) {
    ensureCurrent();
    std::unique_ptr<mpsBlurCommand> c;
    // A recycled command was emptied by clear(). All five fields are assigned below, so nothing of
    // its last use remains.
    if (!current->mpsBlurCommandPool.empty()) {
        c = std::move(current->mpsBlurCommandPool.back());
        current->mpsBlurCommandPool.pop_back();
    } else {
        c = std::make_unique<mpsBlurCommand>();
    }
    c->dst = dst, c->src = src, c->srcRegion = srcRegion, c->sigma = sigma, c->dstRegion = dstRegion;
    current->commands.push_back(std::move(c));
}

hw::Result<void> commandQueueManager::flush(gd::Graphics* g, bool endFrame, bool present) {
    auto* prev = current;
    // The replacement is fetched before anything changes. If that fails, the previous queue stays
    // current with its commands still in it.
    auto q = queuePool.get();
    if (!q) return hw::Fail(q.error());
    // The switch has to come before the flush, which may delete the old queue or put it back in
    // the pool; current must not point to it by then.
    current = *q;
    if (prev) return prev->Flush(g, endFrame, present);
    return hw::Ok();
}

hw::Result<void> FlushCommands(gd::Graphics* g, bool endFrame) { return theCommandQueueManager().flush(g, endFrame); }

hw::Result<void> EndFrameWithoutPresent(gd::Graphics* g) {
    auto& m = theCommandQueueManager();
    // Ends the frame only if the current queue holds something, so uniform blocks and borrowed
    // bytes are released without showing an image. An empty queue costs no round trip to the
    // driver.
    if (m.current == nullptr || !m.current->holdsAnything()) return hw::Ok();
    return m.flush(g, true, false);
}

}  // namespace drovik::graphicscommand

namespace drovik::graphicscommand {
std::unique_ptr<command> makeTrimMemoryCommand() { return std::make_unique<trimMemoryCommand>(); }
}  // namespace drovik::graphicscommand
