/*
 * Draws into images and reads them back through the mipmap layer, with one shared state object for
 * the driver, frame reader, first error, white image and two built-in shaders. Init must run
 * before a fill, because a fill stretches the white image through the nearest shader. A draw first
 * tries to repeat the last recorded one by its ticket, and otherwise writes its vertices out and
 * goes through the mipmap. A read asks the mipmap directly and, when that gives no answer, runs
 * again through the frame reader; its errors are stored for Error() instead of being returned.
 */
#include "fork/drovik/internal/uiimage/uiimage.hpp"

#include <cstring>
#include <mutex>

#include "fork/drovik/internal/graphics/vertex.hpp"
#include "internal/core/panic.hpp"

namespace drovik::ui {

namespace {

struct state {
    gd::Graphics* graphics = nullptr;
    FrameReader reader;
    // Guards err and nothing else in this struct.
    std::mutex errM;
    std::optional<hw::Error> err;
    std::unique_ptr<InternalImage> white;
    std::unique_ptr<InternalShader> nearest, linear;
};

state& st() {
    static state* s = new state;  // lives for the whole process
    return *s;
}

// The vector types match none of the tests and share the final "slice".
template <class T>
constexpr const char* kindName() {
    if constexpr (std::is_same_v<T, bool>) return "bool";
    if constexpr (std::is_same_v<T, std::int32_t>) return "int32";
    if constexpr (std::is_same_v<T, std::int64_t>) return "int64";
    if constexpr (std::is_same_v<T, std::uint32_t>) return "uint32";
    if constexpr (std::is_same_v<T, std::uint64_t>) return "uint64";
    if constexpr (std::is_same_v<T, float>) return "float32";
    if constexpr (std::is_same_v<T, double>) return "float64";
    if constexpr (std::is_same_v<T, std::string>) return "string";
    return "slice";
}

template <class E>
std::uint32_t encodeScalar(E v) {
    if constexpr (std::is_same_v<E, bool>) {
        return v ? 1u : 0u;
    } else if constexpr (std::is_integral_v<E>) {
        // Keeps the low 32 bits: an int32 or int64 of -1 becomes 0xFFFFFFFF, and 4294967297
        // becomes 1.
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v));
    } else {
        // A double is rounded to float first; then the bits are copied, not the value, so 1.0
        // becomes 0x3F800000.
        float f = static_cast<float>(v);
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }
}

}  // namespace

void Init() {
    auto& s = st();
    // The white image is created after both shaders, so its presence marks a finished setup and a
    // second call does nothing.
    if (s.white) return;
    s.nearest = std::make_unique<InternalShader>(atlas::NearestShader());
    s.linear = std::make_unique<InternalShader>(atlas::LinearShader());
    s.white = std::make_unique<InternalImage>(3, 3, atlas::ImageTypeRegular);
    // 3 x 3 pixels of 4 bytes each are 36 bytes, all 255: opaque white.
    std::vector<std::uint8_t> px(36, 255);
    s.white->WritePixels(px, Rectangle::Rect(0, 0, 3, 3));
}

void SetGraphicsDriver(gd::Graphics* g) { st().graphics = g; }
gd::Graphics* graphicsDriver() { return st().graphics; }
void SetFrameReader(FrameReader r) { st().reader = std::move(r); }

std::optional<hw::Error> Error() {
    std::lock_guard lock(st().errM);
    return st().err;
}

void setError(const hw::Error& e) {
    std::lock_guard lock(st().errM);
    // Keeps the first error; later ones, often consequences of it, are dropped until a reset.
    if (!st().err) st().err = e;
}

void resetErrorForTest() {
    std::lock_guard lock(st().errM);
    st().err.reset();
}

InternalImage* WhiteImage() { return st().white.get(); }
InternalShader* NearestShader() { return st().nearest.get(); }
InternalShader* LinearShader() { return st().linear.get(); }

hw::Result<std::string> DumpImages(const std::string& dir) { return atlas::DumpImages(st().graphics, dir); }

// ---- shader ----

InternalShader::InternalShader(std::shared_ptr<shaderir::Program> ir, std::string name) {
    if (ir->Uniforms.size() < 7 || ir->UniformNames.size() < 7)
        hw::panicf("ui: the shader program must begin with the seven reserved uniforms");
    // The names and types must be copied before ir is moved away below. Both lists start after the
    // seven reserved entries and are later read by the same index; a program with 9 uniforms
    // leaves 2 here.
    uniformNames.assign(ir->UniformNames.begin() + 7, ir->UniformNames.end());
    uniformTypes.assign(ir->Uniforms.begin() + 7, ir->Uniforms.end());
    owned = std::make_unique<atlas::Shader>(std::move(ir), std::move(name));
    shader = owned.get();
}

InternalShader::InternalShader(atlas::Shader* builtin) : shader(builtin) {
    const auto& ir = *builtin->IR();
    // With seven names or fewer both lists stay empty, and the shader takes no dwords from a draw.
    // The atlas keeps ownership of the shader, so owned stays null.
    if (ir.UniformNames.size() > 7) {
        uniformNames.assign(ir.UniformNames.begin() + 7, ir.UniformNames.end());
        uniformTypes.assign(ir.Uniforms.begin() + 7, ir.Uniforms.end());
    }
}

std::int64_t InternalShader::UniformDwordCount() {
    // Zero doubles as "not yet counted". A shader without uniforms of its own sums an empty list
    // on each call, which costs next to nothing.
    if (uniformDwordCount == 0) {
        std::int64_t n = 0;
        for (const auto& t : uniformTypes) n += t.DwordCount();
        uniformDwordCount = n;
    }
    return uniformDwordCount;
}

void InternalShader::AppendUniforms(std::vector<std::uint32_t>& dst, const UniformMap& values) {
    auto n = UniformDwordCount();
    size_t origin = dst.size();
    // Zero-filling first gives a uniform that is absent from values a defined value of zero. Names
    // in values that the shader does not declare are ignored.
    dst.resize(origin + static_cast<size_t>(n), 0);
    size_t offset = origin;
    for (size_t i = 0; i < uniformNames.size(); ++i) {
        const auto& name = uniformNames[i];
        const auto& t = uniformTypes[i];
        int dc = t.DwordCount();
        auto it = values.find(name);
        if (it != values.end()) {
            // v is taken as const, so an element of a vector<bool> reads as a plain bool and
            // reaches the bool case of encodeScalar instead of a proxy type.
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, std::string>) {
                        hw::panicf("ui: unexpected uniform value type: %s (%s)", name, kindName<V>());
                    } else if constexpr (std::is_arithmetic_v<V>) {
                        if (dc != 1) hw::panicf("ui: unexpected uniform value for %s (%s)", name, t.String());
                        dst[offset] = encodeScalar(v);
                    } else {
                        if (static_cast<int>(v.size()) != dc)
                            hw::panicf("ui: unexpected uniform value for %s (%s)", name, t.String());
                        for (size_t k = 0; k < v.size(); ++k) dst[offset + k] = encodeScalar(v[k]);
                    }
                },
                it->second);
        }
        // Moves on even when no value was given, so that later uniforms keep their places. With 5
        // dwords already in dst and types of 1 and 4 dwords, the first goes to index 5 and the
        // second to 6 through 9.
        offset += static_cast<size_t>(dc);
    }
}

void InternalShader::AppendColorM(std::vector<std::uint32_t>& dst, const std::array<float, 16>& body,
                                  const std::array<float, 4>& translation) {
    size_t offset = dst.size();
    dst.resize(offset + static_cast<size_t>(UniformDwordCount()), 0);
    for (size_t i = 0; i < uniformNames.size(); ++i) {
        int dc = uniformTypes[i].DwordCount();
        // The size test keeps the copy inside the uniform's own slot: 16 floats are 64 bytes, 4
        // floats are 16. Other uniforms stay zero.
        if (uniformNames[i] == "ColorMBody" && dc == 16)
            std::memcpy(&dst[offset], body.data(), 64);
        else if (uniformNames[i] == "ColorMTranslation" && dc == 4)
            std::memcpy(&dst[offset], translation.data(), 16);
        offset += static_cast<size_t>(dc);
    }
}

void InternalShader::AppendUniformsRaw(std::vector<std::uint32_t>& dst, const std::uint32_t* p, std::int64_t n) {
    // A negative count would put the end of the range before its start. p must not point into dst,
    // since the insert may reallocate it.
    if (n < 0) hw::panicf("ui: dword count must not be negative: %d", n);
    dst.insert(dst.end(), p, p + n);
}

// ---- image ----

InternalImage::InternalImage(int w, int h, atlas::ImageType type)
    : mipmap(std::make_unique<mipmap::Mipmap>(w, h, type)), width(w), height(h), imageType(type) {}

void InternalImage::DrawTriangles(const std::array<InternalImage*, 4>& srcs,
                                  const graphicscommand::VertexSource& source, std::span<float> buffer,
                                  const graphics::IndexSource& indices, gd::Blend blend, Rectangle dstRegion,
                                  const std::array<Rectangle, 4>& srcRegions, InternalShader* shader,
                                  std::span<const std::uint32_t> uniforms, bool canSkipMipmap,
                                  const graphicscommand::VertexPrep* prep) {
    // The callback and lastBlend come before the discard test, so a dropped draw still counts as a
    // modification and still sets the blend that Fill looks at.
    if (modifyCallback) modifyCallback();
    lastBlend = blend;
    if (Discarding()) return;
    // Only such draws may use or leave a ticket. Uniforms are not part of the stored key, so a
    // draw with uniforms could not be told from one with other values.
    bool oneSource = srcs[0] && !srcs[1] && !srcs[2] && !srcs[3] && uniforms.empty();
    if (oneSource && drawAgain(srcs, source, indices, blend, dstRegion, srcRegions, shader, canSkipMipmap, prep))
        return;
    if (buffer.size() < source.size())
        hw::panicf("ui: the vertex buffer holds %d floats but the draw has %d", static_cast<long long>(buffer.size()),
                   static_cast<long long>(source.size()));
    auto vertices = buffer.first(source.size());
    // The span overload passes the same memory as source and buffer; then the vertices are already
    // in place and nothing is written.
    if (source.data != vertices.data()) source.writeTo(vertices.data());
    std::array<mipmap::Mipmap*, 4> ms{};
    for (int k = 0; k < 4; ++k)
        if (srcs[k]) ms[k] = srcs[k]->mipmap.get();
    mipmap->DrawTriangles(ms, vertices, indices, blend, dstRegion, srcRegions, shader->Atlas(), uniforms,
                          canSkipMipmap, prep, oneSource ? &lastDraw.ticket : nullptr);
    // The key is stored after the draw that filled the ticket, so both describe the same draw.
    // Other draws pass a null ticket and leave this key as it was.
    if (oneSource) {
        lastDraw.src = srcs[0];
        lastDraw.shader = shader;
        lastDraw.blend = blend;
        lastDraw.dstRegion = dstRegion;
        lastDraw.srcRegions = srcRegions;
    }
}

bool InternalImage::drawAgain(const std::array<InternalImage*, 4>& srcs, const graphicscommand::VertexSource& vertices,
                              const graphics::IndexSource& indices, gd::Blend blend, Rectangle dstRegion,
                              const std::array<Rectangle, 4>& srcRegions, const InternalShader* shader,
                              bool canSkipMipmap, const graphicscommand::VertexPrep* prep) {
    const auto& k = lastDraw;
    // A zero epoch means that no usable ticket was left. Shader and blend must match in every
    // case.
    if (!k.ticket.epoch || k.shader != shader || !(k.blend == blend)) return false;
    // When the ticket ignores regions, a different source or region may still join; the current
    // source's mipmap is handed to DrawAgain either way.
    if (!k.ticket.ignoresRegions && (k.src != srcs[0] || !(k.dstRegion == dstRegion) || k.srcRegions != srcRegions))
        return false;
    return mipmap->DrawAgain(k.ticket, *srcs[0]->mipmap, canSkipMipmap, dstRegion, vertices, indices, prep);
}

void InternalImage::Fill(Rectangle region, float r, float g, float b, float a) {
    auto* white = WhiteImage();
    // The source square runs from (1, 1) to (2, 2), the middle pixel of the 3 x 3 white image, so
    // its neighbours on each side are white too. The matrix scales that one pixel to the full
    // width and height, and region limits what is drawn.
    graphics::QuadVerticesFromSrcAndMatrix(tmpVerticesForFill, 1, 1, static_cast<float>(white->width - 1),
                                           static_cast<float>(white->height - 1), static_cast<float>(width), 0, 0,
                                           static_cast<float>(height), 0, 0, r, g, b, a);
    gd::Blend blend = gd::BlendCopy;
    // An opaque source-over gives the same pixels as a copy, so the blend of the previous draw can
    // be kept.
    if (a == 1 && lastBlend == gd::BlendSourceOver) blend = gd::BlendSourceOver;
    DrawTriangles({white, nullptr, nullptr, nullptr}, tmpVerticesForFill, graphics::QuadIndices, blend, region,
                  {Rectangle::Rect(0, 0, white->width, white->height), {}, {}, {}}, NearestShader(), {}, true);
}

void InternalImage::WritePixels(std::span<const std::uint8_t> pix, Rectangle region) {
    // There is no discard test here, unlike in the draws: pixels are written even while the switch
    // is on.
    if (modifyCallback) modifyCallback();
    mipmap->WritePixels(pix, region);
}

void InternalImage::ReadPixels(std::span<std::uint8_t> pix, Rectangle region) {
    // After a recorded error the buffer is left untouched; the caller has to check Error() to
    // know.
    if (Error()) return;
    auto& s = st();
    auto [ok, err] = mipmap->ReadPixels(s.graphics, pix, region);
    if (!err) {
        setError(err.error());
        return;
    }
    // Not ok without an error means that the pixels cannot be read at this point, so the read is
    // repeated inside a frame.
    if (ok) return;
    if (!s.reader) hw::panicf("ui: ReadPixels cannot be called before the game starts");
    hw::Result<void> r = hw::Ok();
    // The lambda captures locals by reference, which relies on the reader returning only after it
    // has run.
    s.reader([&] {
        auto [ok2, err2] = mipmap->ReadPixels(s.graphics, pix, region);
        // Inside the frame a read always answers; an unfilled buffer must not pass as read.
        if (!ok2 && err2) hw::panicf("ui: ReadPixels unexpectedly failed");
        r = err2;
    });
    if (!r) setError(r.error());
}

void InternalImage::GaussianBlur(InternalImage* src, Rectangle srcRegion, float sigma, Rectangle dstRegion) {
    if (modifyCallback) modifyCallback();
    if (Discarding()) return;
    mipmap->GaussianBlur(src->mipmap.get(), srcRegion, sigma, dstRegion);
}

hw::Result<std::string> InternalImage::DumpScreenshot(const std::string& name, bool blackbg) {
    return mipmap->DumpScreenshot(st().graphics, name, blackbg);
}

}  // namespace drovik::ui
