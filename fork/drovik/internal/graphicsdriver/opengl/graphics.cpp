/*
 * Implements the GL side of drawing: it keeps images and shaders by ID, uploads vertex and index
 * data, and turns draw requests into GL calls. Initialize makes the context current, loads the
 * functions and resets state; after that come SetVertices, then DrawTriangles, then End. Copies of
 * GL state (bound framebuffer, viewport, blend, vertex array) let repeated settings be skipped, so
 * code that changes one of them in GL has to update its copy. Uploads reuse buffers that grow in
 * powers of two.
 */
#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "fork/drovik/internal/graphics/vertex.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::opengl {
namespace {

constexpr std::uint32_t GL_BLEND = 0x0BE2;
constexpr std::uint32_t GL_SCISSOR_TEST = 0x0C11;
constexpr std::uint32_t GL_FRAMEBUFFER_BINDING = 0x8CA6;
constexpr std::uint32_t GL_FRAMEBUFFER = 0x8D40;
constexpr std::uint32_t GL_MAX_TEXTURE_SIZE = 0x0D33;
constexpr std::uint32_t GL_ARRAY_BUFFER = 0x8892;
constexpr std::uint32_t GL_ELEMENT_ARRAY_BUFFER = 0x8893;
constexpr std::uint32_t GL_DYNAMIC_DRAW = 0x88E8;
constexpr std::uint32_t GL_FLOAT = 0x1406;
constexpr std::uint32_t GL_TRIANGLES = 4;
constexpr std::uint32_t GL_UNSIGNED_INT = 0x1405;

// The engine's vertex: position, texel, source region and colour scale.
constexpr int floatsPerVertex = 12;

// The position in this list is the attribute's GL index. The fixed parts take 2 + 2 + 4 = 8
// floats; the remaining 12 - 8 = 4 make one more part of 4, named A3 because three parts exist
// when it is added.
std::vector<arrayBufferLayoutPart> makeLayout() {
    std::vector<arrayBufferLayoutPart> parts = {{"A0", 2}, {"A1", 2}, {"A2", 4}};
    int rest = floatsPerVertex - 8;
    if (rest % 4 != 0) hw::panicf("opengl: unexpected attribute layout");
    for (int i = 0; i < rest / 4; ++i) parts.push_back({hw::Sprintf("A%d", static_cast<int>(parts.size())), 4});
    return parts;
}

// Rounds up to a power of two, so growing data reallocates rarely: 100 gives 128, 128 stays, 0
// gives 1. Above 2^62 the next doubling would overflow, so the largest value is returned instead.
std::int64_t grownSize(std::int64_t bytes) {
    if (bytes > (std::int64_t{1} << 62)) return std::numeric_limits<std::int64_t>::max();
    std::int64_t size = 1;
    while (size < bytes) size <<= 1;
    return size;
}

}  // namespace

const std::vector<arrayBufferLayoutPart>& arrayBufferLayout() {
    static const std::vector<arrayBufferLayoutPart> layout = makeLayout();
    return layout;
}

int arrayBufferLayoutTotal() {
    static const int total = [] {
        int n = 0;
        for (const auto& p : arrayBufferLayout()) n += p.num;
        return n;
    }();
    return total;
}

const std::vector<std::string>& arrayBufferLayoutNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& p : arrayBufferLayout()) out.push_back(p.name);
        return out;
    }();
    return names;
}

// The codes don't follow GL's order, so the table can't become arithmetic: 6 is 0x0306 while 8 is
// 0x0304. A value outside 0 to 10 panics.
std::uint32_t convertBlendFactor(gd::BlendFactor f) {
    switch (f) {
        case 0: return 0;
        case 1: return 1;
        case 2: return 0x0300;
        case 3: return 0x0301;
        case 4: return 0x0302;
        case 5: return 0x0303;
        case 6: return 0x0306;
        case 7: return 0x0307;
        case 8: return 0x0304;
        case 9: return 0x0305;
        case 10: return 0x0308;
        default: hw::panicf("opengl: invalid blend factor %d", static_cast<int>(f));
    }
}

std::uint32_t convertBlendOperation(gd::BlendOperation o) {
    switch (o) {
        case 0: return 0x8006;
        case 1: return 0x800A;
        case 2: return 0x800B;
        case 3: return 0x8007;
        case 4: return 0x8008;
        default: hw::panicf("opengl: invalid blend operation %d", static_cast<int>(o));
    }
}

// Side of the texture behind an image: the next power of two, at least 16. So 1 gives 16, 16
// stays, 17 gives 32.
int internalImageSize(int x) {
    if (x <= 0) hw::panicf("graphics: x must be positive");
    if (x < 16) return 16;
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(x)));
}

// context

hw::Result<void> context::reset() {
    if (!loaded) {
        loaded = true;
        if (auto r = ctx->LoadFunctions(); !r) return r;
    }
    locationCache.clear();
    // Not 0, which is a real framebuffer name: this value makes the next bindFramebuffer reach GL.
    lastFramebuffer = 0xFFFFFFFF;
    lastTexture = 0;
    lastViewportWidth = lastViewportHeight = 0;
    lastBlend = gd::Blend{};
    ctx->Enable(GL_BLEND);
    ctx->Enable(GL_SCISSOR_TEST);
    // Goes through blend() so that lastBlend matches GL. Factors 1 and 5 become GL_ONE and
    // GL_ONE_MINUS_SRC_ALPHA, operation 0 GL_FUNC_ADD.
    blend(gd::Blend{1, 1, 5, 5, 0, 0});
    // Takes whatever is bound now as the screen, so this must run before another framebuffer is
    // bound.
    screenFramebuffer = static_cast<std::uint32_t>(ctx->GetInteger(GL_FRAMEBUFFER_BINDING));
    return hw::Ok();
}

void context::blend(gd::Blend b) {
    if (b == lastBlend) return;
    lastBlend = b;
    ctx->BlendFuncSeparate(convertBlendFactor(b.BlendFactorSourceRGB), convertBlendFactor(b.BlendFactorDestinationRGB),
                           convertBlendFactor(b.BlendFactorSourceAlpha),
                           convertBlendFactor(b.BlendFactorDestinationAlpha));
    ctx->BlendEquationSeparate(convertBlendOperation(b.BlendOperationRGB), convertBlendOperation(b.BlendOperationAlpha));
}

void context::bindFramebuffer(std::uint32_t name) {
    if (name == lastFramebuffer) return;
    ctx->BindFramebuffer(GL_FRAMEBUFFER, name);
    lastFramebuffer = name;
}

void context::setViewport(const framebuffer& f) {
    bindFramebuffer(f.native);
    if (f.viewportWidth == lastViewportWidth && f.viewportHeight == lastViewportHeight) return;
    ctx->Viewport(0, 0, f.viewportWidth, f.viewportHeight);
    // The screen's viewport is set again on every bind: its size can change
    // under the same framebuffer name.
    if (f.native == screenFramebuffer) {
        // 0 by 0 matches no real size, as checkSize demands at least 1, so the next call sets the
        // viewport again.
        lastViewportWidth = lastViewportHeight = 0;
    } else {
        lastViewportWidth = f.viewportWidth;
        lastViewportHeight = f.viewportHeight;
    }
}

// Graphics

Graphics::Graphics(std::unique_ptr<gl::Context> table) { ctxw.ctx = std::move(table); }

// An empty windowHint skips the hints. Otherwise they ask for GL 3.2 and have to be given before
// the window is created, when the window system reads them. No GL function is loaded yet: that
// waits for Initialize.
hw::Result<std::unique_ptr<Graphics>> NewGraphics(const WindowHintFunc& windowHint, std::unique_ptr<gl::Context> table) {
    if (!table) table = gl::NewDefaultContext();
    if (windowHint) {
        if (auto r = windowHint(hintClientAPI, openGLAPI); !r) return hw::Fail(r.error());
        if (auto r = windowHint(hintContextVersionMajor, 3); !r) return hw::Fail(r.error());
        if (auto r = windowHint(hintContextVersionMinor, 2); !r) return hw::Fail(r.error());
    }
    return std::make_unique<Graphics>(std::move(table));
}

hw::Result<void> Graphics::resetState() {
    // The reset comes first because it loads the functions the deletions below call.
    if (auto r = ctxw.reset(); !r) return r;
    lastProgram = 0;
    ctxw.ctx->UseProgram(0);
    forgetUniforms();
    lastSamplerIndices = {-1, -1, -1, -1};
    if (arrayBuffer != 0) ctxw.ctx->DeleteBuffer(arrayBuffer);
    if (elementArrayBuffer != 0) ctxw.ctx->DeleteBuffer(elementArrayBuffer);
    if (vertexArray != 0) ctxw.ctx->DeleteVertexArray(vertexArray);
    if (shortArrayBuffer != 0) ctxw.ctx->DeleteBuffer(shortArrayBuffer);
    if (shortVertexArray != 0) ctxw.ctx->DeleteVertexArray(shortVertexArray);
    // Zero names and sizes make the next SetVertices create each object afresh; a leftover size
    // would make it write to a buffer that is gone.
    arrayBuffer = elementArrayBuffer = vertexArray = 0;
    shortArrayBuffer = shortVertexArray = shortVertexArrayIndices = boundVertexArray = 0;
    arrayBufferSizeInBytes = elementArrayBufferSizeInBytes = shortArrayBufferSizeInBytes = 0;
    return hw::Ok();
}

hw::Result<void> Graphics::Initialize() {
    // Resolving names and calling GL both need the context current, hence the order.
    if (window != nullptr) {
        if (auto r = window->MakeContextCurrent(); !r) return r;
    }
    if (auto r = resetState(); !r) return r;
    // An unset path means the default place in the user's cache directory; an empty one means no
    // program cache, which is also the outcome when that directory can't be found.
    if (!cachePath) {
        if (auto dir = userCacheDir()) cachePath = (std::filesystem::path(*dir) / "gl_program_cache.bin").string();
        else cachePath = "";
    }
    if (!cachePath->empty()) cache.InitProgramCache(*ctxw.ctx, *cachePath);
    return hw::Ok();
}

int Graphics::MaxImageSize() {
    if (ctxw.maxTextureSize == 0) ctxw.maxTextureSize = ctxw.ctx->GetInteger(GL_MAX_TEXTURE_SIZE);
    return ctxw.maxTextureSize;
}

// Replaces the buffer and points the attributes at the new one. The target vertex array must be
// bound on entry, since it records those pointers, and the new buffer is left bound to
// GL_ARRAY_BUFFER for the upload. Old contents are not carried over: SetVertices writes the data
// in full afterwards.
void Graphics::growArrayBuffer(std::uint32_t& buffer, std::int64_t& sizeInBytes, std::int64_t bytes,
                               size_t attributes, int vertexFloats) {
    auto& gl = *ctxw.ctx;
    if (buffer != 0) gl.DeleteBuffer(buffer);
    const std::int64_t size = grownSize(bytes);
    buffer = gl.CreateBuffer();
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.BufferInit(GL_ARRAY_BUFFER, static_cast<std::intptr_t>(size), GL_DYNAMIC_DRAW);
    sizeInBytes = size;
    const auto& layout = arrayBufferLayout();
    int offset = 0;
    for (size_t i = 0; i < attributes; ++i) {
        const auto index = static_cast<std::uint32_t>(i);
        gl.EnableVertexAttribArray(index);
        // For the full vertex the stride is 4 * 12 = 48 bytes and the parts start at 0, 8, 16 and
        // 32.
        gl.VertexAttribPointer(index, layout[i].num, GL_FLOAT, false, 4 * vertexFloats, 4 * offset);
        offset += layout[i].num;
    }
}

// Uploads full vertices, then indices, then the optional short vertices, both runs sharing one
// index buffer. On return the full vertex array is left bound, which DrawTriangles relies on
// through boundVertexArray.
hw::Result<void> Graphics::SetVertices(std::span<const float> vertices, std::span<const float> shortVertices,
                                       std::span<const std::uint32_t> indices) {
    auto& gl = *ctxw.ctx;
    if (vertexArray == 0) vertexArray = gl.CreateVertexArray();
    gl.BindVertexArray(vertexArray);
    boundVertexArray = vertexArray;

    auto vbytes = static_cast<std::int64_t>(4 * vertices.size());
    if (arrayBufferSizeInBytes < vbytes)
        growArrayBuffer(arrayBuffer, arrayBufferSizeInBytes, vbytes, arrayBufferLayout().size(),
                        arrayBufferLayoutTotal());
    auto ibytes = static_cast<std::int64_t>(4 * indices.size());
    if (elementArrayBufferSizeInBytes < ibytes) {
        if (elementArrayBuffer != 0) gl.DeleteBuffer(elementArrayBuffer);
        std::int64_t size = grownSize(ibytes);
        elementArrayBuffer = gl.CreateBuffer();
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementArrayBuffer);
        gl.BufferInit(GL_ELEMENT_ARRAY_BUFFER, static_cast<std::intptr_t>(size), GL_DYNAMIC_DRAW);
        elementArrayBufferSizeInBytes = size;
        // The short array still holds the old buffer, whose name the new
        // one may have taken: it is bound there again in any case.
        shortVertexArrayIndices = 0;
    }
    // A frame of short draws alone has no full vertices (and maybe no buffer for them).
    if (vbytes > 0) {
        // GL_ARRAY_BUFFER isn't part of a vertex array, so after a short upload the short buffer
        // is still the bound one and this write would land there.
        if (shortArrayBuffer != 0) gl.BindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
        gl.BufferSubData(GL_ARRAY_BUFFER, 0,
                         {reinterpret_cast<const std::uint8_t*>(vertices.data()), static_cast<size_t>(vbytes)});
    }
    gl.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                     {reinterpret_cast<const std::uint8_t*>(indices.data()), static_cast<size_t>(ibytes)});
    if (shortVertices.empty()) return hw::Ok();

    // The short run's array reads position, source and colour at a stride
    // of its own; the custom attributes stay disabled: a shader that draws
    // from this run never reads them.
    if (shortVertexArray == 0) shortVertexArray = gl.CreateVertexArray();
    gl.BindVertexArray(shortVertexArray);
    auto sbytes = static_cast<std::int64_t>(4 * shortVertices.size());
    if (shortArrayBufferSizeInBytes < sbytes) {
        // Enables A0 to A2 at bytes 0, 8 and 16, with the short vertex's own stride.
        growArrayBuffer(shortArrayBuffer, shortArrayBufferSizeInBytes, sbytes, 3, graphics::ShortVertexFloatCount);
    } else {
        gl.BindBuffer(GL_ARRAY_BUFFER, shortArrayBuffer);
    }
    if (shortVertexArrayIndices != elementArrayBuffer) {
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementArrayBuffer);
        shortVertexArrayIndices = elementArrayBuffer;
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, 0,
                     {reinterpret_cast<const std::uint8_t*>(shortVertices.data()), static_cast<size_t>(sbytes)});
    gl.BindVertexArray(vertexArray);
    return hw::Ok();
}

// DrawTriangles keeps pointers to these strings while further names are added, so the cache must
// be a map whose entries don't move.
const std::string& Graphics::uniformVariableName(int i) {
    auto it = uniformVariableNameCache.find(i);
    if (it == uniformVariableNameCache.end()) it = uniformVariableNameCache.emplace(i, hw::Sprintf("U%d", i)).first;
    return it->second;
}

const std::string& Graphics::textureVariableName(int i) {
    auto it = textureVariableNameCache.find(i);
    if (it == textureVariableNameCache.end()) it = textureVariableNameCache.emplace(i, hw::Sprintf("T%d", i)).first;
    return it->second;
}

// Binds the target, sets blend and program, then issues one scissored draw per region. Shader ID 0
// or a missing short vertex array is reported as an error; an unknown image or shader ID throws
// from at().
hw::Result<void> Graphics::DrawTriangles(gd::ImageID dst, const std::array<gd::ImageID, 4>& srcs, gd::ShaderID shader,
                                         std::span<const gd::DstRegion> dstRegions, std::int64_t indexOffset,
                                         gd::Blend blend, std::span<const std::uint32_t> uniforms,
                                         gd::VertexRun run) {
    if (shader == 0) return hw::Fail(hw::Error("opengl: shader ID is invalid"));
    const std::uint32_t array = run == gd::VertexRun::Short ? shortVertexArray : vertexArray;
    if (run == gd::VertexRun::Short && array == 0)
        return hw::Fail(hw::Error("opengl: no short vertices were set for this draw"));
    Image* d = images.at(dst).get();
    drawCalled = true;
    if (auto r = d->setViewport(); !r) return r;
    ctxw.blend(blend);
    Shader* s = shaders.at(shader).get();
    const auto& types = s->Program().Uniforms;

    size_t n = types.size();
    if (uniformVars.capacity() < n) uniformVars = std::vector<uniformVariable>(n);
    uniformVars.resize(n);
    size_t o = 0;
    // The screen's projection matrix is mirrored vertically in the caller's
    // words: GL's window origin is at the bottom.
    auto* words = const_cast<std::uint32_t*>(uniforms.data());
    for (size_t i = 0; i < n; ++i) {
        size_t c = static_cast<size_t>(types[i].DwordCount());
        // Uniform 6 is taken as the 4x4 projection matrix, stored by columns, so words 1, 5, 9 and
        // 13 form the row that yields y. Flipping the top bit negates a float: 0x3F800000 (1.0)
        // becomes 0xBF800000 (-1.0).
        if (i == 6 && d->isScreen() && c >= 16 && o + 16 <= uniforms.size()) {
            for (size_t k : {1u, 5u, 9u, 13u}) words[o + k] ^= 0x80000000u;
        }
        // The view is clamped to the words given: at o = 8 a 4-word uniform out of 10 words gets
        // 2, and one past the end gets none.
        uniformVars[i] = uniformVariable{&uniformVariableName(static_cast<int>(i)),
                                         uniforms.subspan(std::min(o, uniforms.size()),
                                                          std::min(c, uniforms.size() - std::min(o, uniforms.size()))),
                                         &types[i]};
        o += c;
    }
    std::array<textureEntry, 4> textures{};
    for (size_t k = 0; k < 4; ++k) {
        if (srcs[k] != 0) textures[k] = {true, images.at(srcs[k])->textureNative()};
    }
    auto used = useProgram(s->program(), uniformVars, textures);
    // Drops the views of the caller's words, on failure too, while the vector keeps its memory for
    // the next draw.
    for (auto& v : uniformVars) v = uniformVariable{};
    uniformVars.clear();
    if (!used) return used;

    if (array != 0 && array != boundVertexArray) {
        ctxw.ctx->BindVertexArray(array);
        boundVertexArray = array;
    }
    // Counts indices, not bytes: from indexOffset 6 a region of 12 draws at byte 24 and the next
    // one starts at index 18, byte 72.
    std::int64_t offset = indexOffset;
    for (const auto& r : dstRegions) {
        ctxw.ctx->Scissor(r.Region.Min.X, r.Region.Min.Y, r.Region.Max.X - r.Region.Min.X,
                          r.Region.Max.Y - r.Region.Min.Y);
        ctxw.ctx->DrawElements(GL_TRIANGLES, static_cast<std::int32_t>(r.IndexCount), GL_UNSIGNED_INT,
                               static_cast<std::intptr_t>(4 * offset));
        offset += r.IndexCount;
    }
    return hw::Ok();
}

hw::Result<void> Graphics::End(bool present) {
    cache.SaveProgramCacheIfNeeded();
    ctxw.ctx->Flush();
    if (present) {
        forgetUniforms();
        lastSamplerIndices = {-1, -1, -1, -1};
        if (window != nullptr) {
            // Both calls are made before either result is looked at, so a failing SwapInterval
            // doesn't keep the frame off the screen.
            auto a = window->SwapInterval(vsync ? 1 : 0);
            auto b = window->SwapBuffers();
            if (!a) return a;
            if (!b) return b;
        }
    }
    return hw::Ok();
}

void Graphics::checkSize(int width, int height) {
    if (width < 1) hw::panicf("opengl: width (%d) must be equal or more than %d", width, 1);
    if (height < 1) hw::panicf("opengl: height (%d) must be equal or more than %d", height, 1);
    int m = MaxImageSize();
    if (width > m) hw::panicf("opengl: width (%d) must be less than or equal to %d", width, m);
    if (height > m) hw::panicf("opengl: height (%d) must be less than or equal to %d", height, m);
}

std::pair<gd::Image*, hw::Result<void>> Graphics::NewImage(int width, int height) {
    gd::ImageID id = ++nextImageID;
    int tw = internalImageSize(width), th = internalImageSize(height);
    // Checks the rounded size, the one GL allocates: 100 by 20 becomes 128 by 32, while the image
    // keeps 100 by 20.
    checkSize(tw, th);
    auto tex = ctxw.newTexture(tw, th);
    if (!tex) return {nullptr, hw::Fail(tex.error())};
    if (images.count(id)) hw::panicf("opengl: image ID %d was already registered", id);
    auto img = std::make_unique<Image>(id, this, *tex, width, height, false);
    Image* raw = img.get();
    images.emplace(id, std::move(img));
    return {raw, hw::Ok()};
}

std::pair<gd::Image*, hw::Result<void>> Graphics::NewScreenFramebufferImage(int width, int height) {
    checkSize(width, height);
    gd::ImageID id = ++nextImageID;
    if (images.count(id)) hw::panicf("opengl: image ID %d was already registered", id);
    auto img = std::make_unique<Image>(id, this, 0, width, height, true);
    Image* raw = img.get();
    images.emplace(id, std::move(img));
    return {raw, hw::Ok()};
}

std::pair<gd::Shader*, hw::Result<void>> Graphics::NewShader(const gd::ProgramPtr& program) {
    gd::ShaderID id = ++nextShaderID;
    auto s = std::make_unique<Shader>(id, this, program);
    // Compiles before registering, so a failed shader is destroyed on return and its ID is simply
    // not used again.
    if (auto r = s->compile(); !r) return {nullptr, r};
    if (shaders.count(id)) hw::panicf("opengl: shader ID %d was already registered", id);
    Shader* raw = s.get();
    shaders.emplace(id, std::move(s));
    return {raw, hw::Ok()};
}

}  // namespace drovik::opengl
