/*
 * Image and shader operations become commands on one shared queue, and pixel writes wait in a
 * buffer on their image first. A draw, blur or read moves the buffered writes of the images
 * involved into the queue ahead of its own command, so queue order matches call order. ReadPixels
 * goes further and flushes the queue, and the dump functions build on it to get pixels for PNG
 * files. Shaders are enqueued the same way, after a scan of their program decides which vertex run
 * they use.
 */
#include "fork/drovik/internal/graphicscommand/image.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::graphicscommand {

namespace {
// Images and shaders count separately, both from 1, so an image and a shader can share a number.
int nextImageID = 1;
int nextShaderID = 1;
}  // namespace

// Objects made before the reset keep their ids, so later ones can repeat them.
void resetIDsForTest() { nextImageID = nextShaderID = 1; }

ImagePtr Image::NewImage(int width, int height, bool screen, std::string attribute) {
    auto i = std::make_shared<Image>();
    i->id = nextImageID++;
    i->width = width;
    i->height = height;
    i->screen = screen;
    i->attribute = std::move(attribute);
    // The parameter was moved from above, so the attribute must be read back from the image.
    theCommandQueueManager().enqueueCommand(makeNewImageCommand(i, width, height, screen, false, i->attribute));
    return i;
}

ImagePtr Image::NewFloat16Image(int width, int height, std::string attribute) {
    auto i = std::make_shared<Image>();
    i->id = nextImageID++;
    i->width = width;
    i->height = height;
    i->attribute = std::move(attribute);
    theCommandQueueManager().enqueueCommand(makeNewImageCommand(i, width, height, false, true, i->attribute));
    return i;
}

// The screen test returns first, so a screen image never shows its attribute: id 3 gives "3
// (screen)", while an offscreen image with attribute "a" gives "3 (a)".
std::string Image::String() const {
    std::string s = std::to_string(id);
    if (screen) return s + " (screen)";
    if (!attribute.empty()) s += " (" + attribute + ")";
    return s;
}

std::pair<int, int> Image::InternalSize() {
    if (screen) return {width, height};
    // Zero means not computed yet. Both sizes are filled in together on the first call and kept,
    // so a later change to width or height would not show here.
    if (internalWidth == 0) {
        internalWidth = graphics::InternalImageSize(width);
        internalHeight = graphics::InternalImageSize(height);
    }
    return {internalWidth, internalHeight};
}

// Only buffers the write. Earlier entries that are empty or lie wholly inside the new region are
// released, while partly covered ones stay in order. With (0,0)-(4,4) and (2,2)-(8,8) buffered,
// writing (0,0)-(5,5) drops the first, keeps the second and appends the new one.
void Image::WritePixels(graphics::ManagedBytes pixels, Rectangle region) {
    auto& b = bufferedWritePixelsArgs;
    size_t k = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const auto& r = b[i].region;
        if (r.Empty() || (r.Min.X >= region.Min.X && r.Max.X <= region.Max.X && r.Min.Y >= region.Min.Y &&
                          r.Max.Y <= region.Max.Y)) {
            b[i].pixels.Release();
            continue;
        }
        // Survivors slide down over the gaps; the test avoids moving an entry onto itself.
        if (k != i) b[k] = std::move(b[i]);
        ++k;
    }
    b.resize(k);
    b.push_back({std::move(pixels), region});
}

void Image::flushBufferedWritePixels() {
    if (bufferedWritePixelsArgs.empty()) return;
    // shared_from_this needs the image to be owned by a shared_ptr, as the New functions arrange.
    theCommandQueueManager().enqueueCommand(makeWritePixelsCommand(shared_from_this(), std::move(bufferedWritePixelsArgs)));
    // Swapping with a fresh vector guarantees an empty buffer, whatever state the move left, so no
    // write is enqueued twice.
    std::vector<writePixelsCommandArgs>().swap(bufferedWritePixelsArgs);
}

void Image::DrawTriangles(const std::array<ImagePtr, 4>& srcs, std::span<const float> vertices,
                          std::span<const std::uint32_t> indices, gd::Blend blend, Rectangle dstRegion,
                          const std::array<Rectangle, 4>& srcRegions, const ShaderPtr& shader,
                          std::span<const std::uint32_t> uniforms) {
    // The raw pointers own nothing; the caller's srcs keep the images alive during the call. Null
    // slots stay null.
    std::array<Image*, 4> raw{};
    for (int i = 0; i < 4; ++i) raw[i] = srcs[i].get();
    DrawTriangles(raw, vertices, indices, blend, dstRegion, srcRegions, shader, uniforms);
}

void Image::DrawTriangles(const std::array<Image*, 4>& srcs, std::span<const float> vertices,
                          std::span<const std::uint32_t> indices, gd::Blend blend, Rectangle dstRegion,
                          const std::array<Rectangle, 4>& srcRegions, const ShaderPtr& shader,
                          std::span<const std::uint32_t> uniforms, const VertexShift& shift,
                          const VertexPrep* prep) {
    // Writes to the sources and then to the target must be queued before the draw that depends on
    // them. An image in two slots is fine, since its second flush finds an empty buffer.
    for (auto* s : srcs) {
        if (!s) continue;
        if (s->screen) hw::panicf("graphicscommand: the screen image cannot be the rendering source");
        s->flushBufferedWritePixels();
    }
    flushBufferedWritePixels();
    theCommandQueueManager().enqueueDrawTrianglesCommand(*this, srcs, vertices, indices, blend, dstRegion,
                                                         srcRegions, shader, uniforms, shift, prep);
}

// Unlike DrawTriangles, this flushes no buffered writes itself; the result is the queue's own
// answer.
bool Image::AppendToLastDraw(const VertexSource& vertices, const graphics::IndexSource& indices,
                             Rectangle dstRegion, const VertexShift& shift, const VertexPrep* prep) {
    return theCommandQueueManager().appendToLastDraw(*this, vertices, indices, dstRegion, shift, prep);
}

void Image::GaussianBlur(const ImagePtr& src, Rectangle srcRegion, float sigma, Rectangle dstRegion) {
    if (src->screen) hw::panicf("graphicscommand: the screen image cannot be the blur source");
    src->flushBufferedWritePixels();
    flushBufferedWritePixels();
    theCommandQueueManager().enqueueMPSBlurCommand(shared_from_this(), src, srcRegion, sigma, dstRegion);
}

// The queue is flushed before returning, so this also pushes through work queued for other images.
hw::Result<void> Image::ReadPixels(gd::Graphics* g, std::span<const gd::PixelsArgs> args) {
    flushBufferedWritePixels();
    theCommandQueueManager().enqueueCommand(makeReadPixelsCommand(shared_from_this(), args));
    return theCommandQueueManager().flush(g, false);
}

void Image::Dispose() {
    // Writes still in the buffer are dropped, not enqueued.
    bufferedWritePixelsArgs.clear();
    theCommandQueueManager().enqueueCommand(makeDisposeImageCommand(shared_from_this()));
}

hw::Result<std::string> availableFilename(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    auto dot = path.find_last_of('.');
    std::string base = path, ext;
    // A dot counts as an extension only after the last separator. "out/a.png" splits into "out/a"
    // and ".png", so the next candidate is "out/a_1.png"; "dir.v1/shot" has no extension and gives
    // "dir.v1/shot_1".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        base = path.substr(0, dot);
        ext = path.substr(dot);
    }
    auto exists = [](const std::string& p) -> hw::Result<bool> {
        std::error_code ec;
        auto st = std::filesystem::status(p, ec);
        // A missing file may be reported through ec and means the name is free. Any other error is
        // returned, so that an unreadable path is not taken for a free one.
        if (ec && ec != std::errc::no_such_file_or_directory) return hw::Fail(hw::Error(ec.message()));
        return std::filesystem::exists(st);
    };
    auto e = exists(path);
    if (!e) return hw::Fail(e.error());
    if (!*e) return path;
    for (int n = 1;; ++n) {
        auto name = hw::Sprintf("%s_%d%s", base, n, ext);
        auto x = exists(name);
        if (!x) return hw::Fail(x.error());
        if (!*x) return name;
    }
}

namespace {

// Replaces every '*' with the id: "shot_*.png" with id 12 gives "shot_12.png".
std::string dumpName(const std::string& pattern, int id) {
    std::string out;
    for (char c : pattern) {
        if (c == '*')
            out += std::to_string(id);
        else
            out += c;
    }
    return out;
}

// The open mode creates the file or truncates an existing one, so empty data leaves an empty file.
hw::Result<void> writeFile(const std::string& name, const std::vector<std::uint8_t>& data) {
    std::FILE* f = std::fopen(name.c_str(), "wb+");
    if (!f) return hw::Fail(hw::Error("open " + name + ": " + std::strerror(errno)));
    std::setvbuf(f, nullptr, _IOFBF, 4096);
    size_t n = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), f);
    bool ok = n == data.size();
    // Buffered bytes may fail only when flushed, so the flush counts towards success. It stands
    // left of && to run even after a short write.
    ok = std::fflush(f) == 0 && ok;
    std::fclose(f);
    if (!ok) return hw::Fail(hw::Error("write " + name + ": " + std::strerror(errno)));
    return hw::Ok();
}

}  // namespace

// Reads the whole image at four bytes per pixel whatever the rect, then crops while encoding.
hw::Result<void> Image::dumpTo(std::vector<std::uint8_t>& out, gd::Graphics* g, bool blackbg, Rectangle rect) {
    if (screen) return hw::Fail(hw::Error("graphicscommand: a screen image cannot be dumped"));
    std::vector<std::uint8_t> pix(static_cast<size_t>(width) * height * 4);
    gd::PixelsArgs a{std::span<std::uint8_t>(pix), Rectangle::Rect(0, 0, width, height)};
    if (auto r = ReadPixels(g, std::span<const gd::PixelsArgs>(&a, 1)); !r) return r;
    // Byte 3 of each pixel is alpha; forcing it to 255 makes the pixel opaque and leaves its
    // colour bytes alone.
    if (blackbg)
        for (size_t i = 3; i < pix.size(); i += 4) pix[i] = 255;
    auto r = rect.Intersect(Rectangle::Rect(0, 0, width, height));
    if (r.Empty()) return encodePNG(out, pix.data(), 0, 0, width * 4);
    // Cropping copies nothing: start points at the first wanted pixel and the full row stride
    // skips the rest. With width 10 and Min (2,3), the offset is (3*10+2)*4 = 128 bytes and the
    // stride 40.
    const std::uint8_t* start = pix.data() + (static_cast<size_t>(r.Min.Y) * width + r.Min.X) * 4;
    return encodePNG(out, start, r.Dx(), r.Dy(), width * 4);
}

hw::Result<void> Image::dumpFile(const std::string& name, gd::Graphics* g, bool blackbg, Rectangle rect) {
    // The file is made before the read, so an uncreatable file costs no read
    // and a failed read leaves it empty.
    if (auto r = writeFile(name, {}); !r) return r;
    std::vector<std::uint8_t> data;
    if (auto r = dumpTo(data, g, blackbg, rect); !r) return r;
    return writeFile(name, data);
}

// Returns the name written, which can differ from path by an added number and by the id in place
// of '*'.
hw::Result<std::string> Image::Dump(gd::Graphics* g, const std::string& path, bool blackbg, Rectangle rect) {
    auto name = availableFilename(path);
    if (!name) return hw::Fail(name.error());
    auto n = dumpName(*name, id);
    if (auto r = dumpFile(n, g, blackbg, rect); !r) return hw::Fail(r.error());
    return n;
}

hw::Result<std::string> Image::DumpImages(std::span<const ImagePtr> images, gd::Graphics* g, const std::string& dir) {
    auto d = availableFilename(dir);
    if (!d) return hw::Fail(d.error());
    std::error_code ec;
    // Made 0755, less what the umask takes.
    if (std::filesystem::create_directory(*d, ec)) {
        using perms = std::filesystem::perms;
        std::filesystem::permissions(*d, perms::group_write | perms::others_write, std::filesystem::perm_options::remove, ec);
    }
    // ec comes from create_directory, or from permissions if that ran, so a failure of either ends
    // here.
    if (ec) return hw::Fail(hw::Error("mkdir " + *d + ": " + ec.message()));
    for (const auto& img : images) {
        // dumpTo refuses screen images, and one failure ends the whole loop, so they are skipped.
        if (img->screen) continue;
        auto name = *d + "/" + dumpName("*.png", img->id);
        if (auto r = img->dumpFile(name, g, false, Rectangle::Rect(0, 0, img->width, img->height)); !r)
            return hw::Fail(r.error());
    }
    return *d;
}

// ---- shaders ----

namespace {

// The fragment entry's variables are its position, then the varyings:
// source position, colour and custom values, numbered 0 to 3 in every
// block of the entry.
constexpr int fragmentCustomValues = 3;

bool readsLocal(const shaderir::Expr& e, int index) {
    if (e.Type == shaderir::ExprType::ExprLocal && e.Index == index) return true;
    for (const auto& x : e.Exprs)
        if (readsLocal(x, index)) return true;
    return false;
}

// Walks statements and nested blocks depth first, stopping at the first match. Only node type and
// index are compared, so any mention of the local counts.
bool readsLocal(const shaderir::Block& b, int index) {
    for (const auto& s : b.Stmts) {
        for (const auto& e : s.Exprs)
            if (readsLocal(e, index)) return true;
        for (const auto& sub : s.Blocks)
            if (sub && readsLocal(*sub, index)) return true;
    }
    return false;
}

}  // namespace

bool ReadsCustomValues(const shaderir::Program& p) {
    // With another layout, index 3 need not be the custom values, so the answer falls back to true
    // and the shader keeps its default run.
    if (p.Attributes.size() != 4 || p.Varyings.size() != 3 || !p.FragmentFunc.Block) return true;
    return readsLocal(*p.FragmentFunc.Block, fragmentCustomValues);
}

ShaderPtr Shader::NewShaderForPrecompile(std::shared_ptr<shaderir::Program> ir, std::string name, bool async) {
    auto s = std::make_shared<Shader>();
    s->id = nextShaderID++;
    s->ir = ir;
    if (ir && !ReadsCustomValues(*ir)) s->run = gd::VertexRun::Short;
    s->name = std::move(name);
    if (async) {
        s->compilation = std::make_shared<gd::ShaderCompilation>();
        // Tests s->name because the name parameter has already been moved from.
        s->compilation->IncludeClear = s->name == "clear";
    }
    theCommandQueueManager().enqueueCommand(makeNewShaderCommand(s, std::move(ir)));
    return s;
}

// The result means something only when the first value is true: a pending compilation gives false
// with Ok. A shader made without async has nothing to poll and reports finished at once.
std::pair<bool, hw::Result<void>> Shader::Precompile() const {
    if (!compilation) return {true, hw::Ok()};
    auto p = compilation->Poll();
    if (!p.Finished) return {false, hw::Ok()};
    return {true, p.Err};
}

void Shader::Dispose() { theCommandQueueManager().enqueueCommand(makeDisposeShaderCommand(shared_from_this())); }

std::string Shader::String() const {
    std::string s = std::to_string(id);
    if (!name.empty()) s += " (" + name + ")";
    return s;
}

}  // namespace drovik::graphicscommand
