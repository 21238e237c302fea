/*
 * Acts as a graphics device without rasterising anything: calls that change state add a line to
 * the log, update counters and copy what they were given, so stored pixels change only through
 * WritePixels. Images and shaders live in maps owned by Graphics, hold a raw pointer back to it,
 * and end with Dispose or with Graphics itself. SetVertices has to come before the draws that use
 * its data, because a short draw shifts the stored indices by the base computed there. An injected
 * failure is returned after the call has done its recording, and then cleared.
 */
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"

#include <algorithm>
#include <cstring>

#include "fork/drovik/internal/graphics/vertex.hpp"

#include "internal/core/format.hpp"

namespace drovik::recorddriver {

// Compares all six factors and operations with the named blends, so a blend that differs in one
// code falls through to the numeric form.
std::string BlendString(gd::Blend b) {
    struct Named { gd::Blend b; const char* name; };
    static const Named names[] = {
        {gd::BlendSourceOver, "source-over"}, {gd::BlendClear, "clear"}, {gd::BlendCopy, "copy"},
        {gd::BlendDestination, "destination"}, {gd::BlendSourceIn, "source-in"},
        {gd::BlendDestinationIn, "destination-in"}, {gd::BlendSourceOut, "source-out"},
        {gd::BlendDestinationOut, "destination-out"}, {gd::BlendSourceAtop, "source-atop"},
        {gd::BlendDestinationAtop, "destination-atop"}, {gd::BlendXor, "xor"}, {gd::BlendLighter, "lighter"},
    };
    for (const auto& n : names)
        if (n.b == b) return n.name;
    // Both factors of the source come first, then both of the destination, then the two
    // operations, with RGB before alpha in each pair.
    return hw::Sprintf("%d,%d,%d,%d,%d,%d", b.BlendFactorSourceRGB, b.BlendFactorSourceAlpha,
                       b.BlendFactorDestinationRGB, b.BlendFactorDestinationAlpha, b.BlendOperationRGB,
                       b.BlendOperationAlpha);
}

namespace {

std::string regionsString(std::span<const gd::PixelsArgs> args) {
    std::string s;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += " ";
        s += args[i].Region.String();
    }
    return s;
}

}  // namespace

void Image::Dispose() {
    g->log(hw::Sprintf("DisposeImage(%d)", id));
    // The map owns this image, so erase destroys the object the method runs on; no member may be
    // touched after it, and the log line has to come first.
    g->images.erase(id);
}

hw::Result<void> Image::ReadPixels(std::span<const gd::PixelsArgs> args) {
    g->log(hw::Sprintf("ReadPixels(%d, %s)", id, regionsString(args)));
    // The error is copied out before the reset, so exactly one read fails and the next one works.
    // The buffers are left untouched by a failing read.
    if (g->FailRead) {
        auto e = *g->FailRead;
        g->FailRead.reset();
        return hw::Fail(e);
    }
    for (const auto& a : args) {
        // The buffer of each argument is packed by its own region, row after row, so o restarts at
        // 0 for each one and moves by 4 bytes per pixel.
        size_t o = 0;
        for (int y = a.Region.Min.Y; y < a.Region.Max.Y; ++y)
            for (int x = a.Region.Min.X; x < a.Region.Max.X; ++x, o += 4) {
                // A buffer shorter than its region is filled as far as whole pixels fit. The break
                // leaves one row, but o stays put, so the remaining rows stop at once too.
                if (o + 4 > a.Pixels.size()) break;
                // Pixels of the region that lie outside the image read as zeros, rather than
                // keeping what the buffer held.
                if (x < 0 || y < 0 || x >= width || y >= height) {
                    std::memset(&a.Pixels[o], 0, 4);
                    continue;
                }
                // In an image 4 wide, the pixel x=2, y=1 starts at byte (1 * 4 + 2) * 4 = 24.
                std::memcpy(&a.Pixels[o], &pixels[(static_cast<size_t>(y) * width + x) * 4], 4);
            }
    }
    return hw::Ok();
}

hw::Result<void> Image::WritePixels(std::span<const gd::PixelsArgs> args) {
    g->log(hw::Sprintf("WritePixels(%d, %s)", id, regionsString(args)));
    for (const auto& a : args) {
        size_t o = 0;
        for (int y = a.Region.Min.Y; y < a.Region.Max.Y; ++y)
            for (int x = a.Region.Min.X; x < a.Region.Max.X; ++x, o += 4) {
                if (o + 4 > a.Pixels.size()) break;
                // Outside pixels are skipped but their bytes are still consumed: for the region
                // (-1,0)-(1,1) the first 4 bytes are dropped and bytes 4 to 7 land at (0,0).
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                std::memcpy(&pixels[(static_cast<size_t>(y) * width + x) * 4], &a.Pixels[o], 4);
            }
    }
    return hw::Ok();
}

void Shader::Dispose() {
    g->log(hw::Sprintf("DisposeShader(%d)", id));
    // As with images, this destroys the shader itself and must stay the last statement.
    g->shaders.erase(id);
}

Graphics::Graphics() = default;
Graphics::~Graphics() = default;

hw::Result<void> Graphics::Begin() {
    log("Begin");
    if (FailBegin) {
        auto e = *FailBegin;
        FailBegin.reset();
        return hw::Fail(e);
    }
    return hw::Ok();
}

hw::Result<void> Graphics::DrawTriangles(gd::ImageID dst, const std::array<gd::ImageID, 4>& srcs,
                                         gd::ShaderID shader, std::span<const gd::DstRegion> dstRegions,
                                         std::int64_t indexOffset, gd::Blend blend,
                                         std::span<const std::uint32_t> uniforms, gd::VertexRun run) {
    // Counted before the Record and FailDraw checks, so unrecorded and failing draws count as
    // well.
    ++DrawCalls;
    if (Record) {
        Runs.push_back(run);
        // Indices of a short draw count from the start of the short run. They are rebased in place
        // to address the joined LastVertices: with shortBase 3, a stored index 0 becomes 3.
        if (run == gd::VertexRun::Short) {
            std::int64_t n = 0;
            // The regions' index counts follow one another from indexOffset: offset 6 with counts
            // 6 and 12 covers positions 6 to 23. The loop is also clamped to the indices actually
            // stored.
            for (const auto& r : dstRegions) n += r.IndexCount;
            const auto base = static_cast<std::uint32_t>(shortBase);
            for (std::int64_t i = std::max<std::int64_t>(indexOffset, 0);
                 i < indexOffset + n && i < static_cast<std::int64_t>(LastIndices.size()); ++i)
                LastIndices[static_cast<size_t>(i)] += base;
        }
        std::string rs;
        for (size_t i = 0; i < dstRegions.size(); ++i) {
            if (i) rs += " ";
            rs += dstRegions[i].Region.String() + ":" + std::to_string(dstRegions[i].IndexCount);
        }
        log(hw::Sprintf("DrawTriangles(dst=%d, srcs=[%d %d %d %d], shader=%d, regions=[%s], offset=%d, blend=%s, "
                        "uniforms=%d)",
                        dst, srcs[0], srcs[1], srcs[2], srcs[3], shader, rs, indexOffset, BlendString(blend),
                        static_cast<int>(uniforms.size())));
        LastUniforms.assign(uniforms.begin(), uniforms.end());
    }
    if (FailDraw) {
        auto e = *FailDraw;
        FailDraw.reset();
        return hw::Fail(e);
    }
    return hw::Ok();
}

hw::Result<void> Graphics::End(bool present) {
    // Counts each End, whether or not it presents or fails.
    ++Frames;
    log(present ? "End(true)" : "End(false)");
    if (FailEnd) {
        auto e = *FailEnd;
        FailEnd.reset();
        return hw::Fail(e);
    }
    return hw::Ok();
}

hw::Result<void> Graphics::Initialize() {
    log("Initialize");
    return hw::Ok();
}

std::pair<gd::Image*, hw::Result<void>> Graphics::NewImage(int width, int height) {
    // Ordinary and screen images draw from the same counter, and an id is not reused after
    // Dispose, so an id in the log names one image.
    auto id = nextImageID++;
    log(hw::Sprintf("NewImage(%d, %d) -> %d", width, height, id));
    auto img = std::make_unique<Image>(this, id, width, height, false);
    // Taken before the move. The pointer stays valid while the map holds the image, since moving
    // the unique_ptr does not move the object.
    auto* p = img.get();
    images[id] = std::move(img);
    return {p, hw::Ok()};
}

std::pair<gd::Image*, hw::Result<void>> Graphics::NewScreenFramebufferImage(int width, int height) {
    auto id = nextImageID++;
    log(hw::Sprintf("NewScreenFramebufferImage(%d, %d) -> %d", width, height, id));
    auto img = std::make_unique<Image>(this, id, width, height, true);
    auto* p = img.get();
    images[id] = std::move(img);
    return {p, hw::Ok()};
}

std::pair<gd::Shader*, hw::Result<void>> Graphics::NewShader(const gd::ProgramPtr& program) {
    auto id = nextShaderID++;
    log(hw::Sprintf("NewShader -> %d", id));
    // The program is kept apart from the shader and remains in the list after the shader is
    // disposed.
    programs.push_back(program);
    auto s = std::make_unique<Shader>(this, id);
    auto* p = s.get();
    shaders[id] = std::move(s);
    return {p, hw::Ok()};
}

void Graphics::SetTransparent(bool transparent) { log(hw::Sprintf("SetTransparent(%t)", transparent)); }

hw::Result<void> Graphics::SetVertices(std::span<const float> vertices, std::span<const float> shortVertices,
                                       std::span<const std::uint32_t> indices) {
    ++SetVerticesCalls;
    // Set even when Record is false, so upload sizes can be checked without copying the data.
    LastVertexBytes = static_cast<std::int64_t>(vertices.size_bytes() + shortVertices.size_bytes());
    if (Record) {
        constexpr size_t full = graphics::VertexFloatCount, part = graphics::ShortVertexFloatCount;
        const size_t shorts = shortVertices.size() / part;
        // The short run starts at a whole vertex.
        const size_t fullVertices = (vertices.size() + full - 1) / full;
        // A partial last vertex is rounded up: 2 * full + 1 floats give 3 vertices, so the short
        // run starts at vertex 3.
        shortBase = static_cast<std::int64_t>(fullVertices);
        LastVertices.assign(vertices.begin(), vertices.end());
        // The resize zeroes both the gap up to the whole vertex and the floats that a short vertex
        // does not carry. Each short vertex then fills the first part floats of its full slot.
        if (shorts > 0) {
            LastVertices.resize((fullVertices + shorts) * full, 0.0f);
            float* out = LastVertices.data() + fullVertices * full;
            for (size_t i = 0; i < shorts; ++i) std::copy_n(shortVertices.data() + i * part, part, out + i * full);
        }
        log(hw::Sprintf("SetVertices(%d, %d)", static_cast<long long>(LastVertices.size()),
                        static_cast<long long>(indices.size())));
        // Replaces the indices rebased by earlier short draws with fresh ones.
        LastIndices.assign(indices.begin(), indices.end());
    }
    if (FailSetVertices) {
        auto e = *FailSetVertices;
        FailSetVertices.reset();
        return hw::Fail(e);
    }
    return hw::Ok();
}

void Graphics::SetVsyncEnabled(bool enabled) { log(hw::Sprintf("SetVsyncEnabled(%t)", enabled)); }

// Null for an id that was never given out or whose image is disposed.
Image* Graphics::FindImage(gd::ImageID id) {
    auto it = images.find(id);
    return it == images.end() ? nullptr : it->second.get();
}

}  // namespace drovik::recorddriver
