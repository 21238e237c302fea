/*
 * Puts a CPU-side layer of pixel writes and reads in front of an atlas image. Between calls at
 * most one of two stores is in use: dotsBuffer collects single pixels while there is no copy, and
 * once ReadPixels has filled pixels, the dots are folded into it and later ones go straight there.
 * pixelsUnsynced marks a copy with changes the atlas image lacks. syncPixelsIfNeeded settles
 * either store, and draws and blurs run it on source and target first, then drop the target's
 * outdated copy. Init has to run before dots are drawn, because their quads sample whiteImage.
 */
#include "fork/drovik/internal/buffered/buffered.hpp"

#include <cstring>

#include "fork/drovik/internal/graphics/vertex.hpp"
#include "internal/core/panic.hpp"

namespace drovik::buffered {

namespace {
Image* whiteImage = nullptr;  // lives for the whole process
// Limit on distinct waiting positions, since writing the same pixel twice keeps one entry.
// Reaching it forces a draw of 40000 vertices and 60000 indices.
constexpr size_t maxDots = 10000;
}  // namespace

void Init() {
    if (whiteImage) return;
    whiteImage = new Image(3, 3, atlas::ImageTypeRegular);
    // 3 x 3 pixels at four bytes each make 36, the exact length WritePixels insists on.
    std::vector<std::uint8_t> px(36, 255);
    whiteImage->WritePixels(px, Rectangle::Rect(0, 0, 3, 3));
}

Image* WhiteImage() { return whiteImage; }

Image::Image(int w, int h, atlas::ImageType type)
    : img(std::make_unique<atlas::Image>(w, h, type)), width(w), height(h) {}

// The region must lie inside the image, as only the length of pix is checked: a 4x4 region needs
// exactly 64 bytes, and anything else panics.
void Image::WritePixels(std::span<const std::uint8_t> pix, Rectangle region) {
    size_t want = 4 * static_cast<size_t>(region.Dx()) * static_cast<size_t>(region.Dy());
    if (pix.size() != want)
        hw::panicf("buffered: len(pix) was %d but must be %d", static_cast<long long>(pix.size()),
                   static_cast<long long>(want));
    if (region.Dx() == 1 && region.Dy() == 1) {
        int x = region.Min.X, y = region.Min.Y;
        // With a copy present the pixel changes there alone, and the flag makes the next sync
        // upload it.
        if (!pixels.empty()) {
            std::memcpy(&pixels[4 * (static_cast<size_t>(x) + static_cast<size_t>(y) * width)], pix.data(), 4);
            pixelsUnsynced = true;
            dotsBuffer.erase({x, y});
            return;
        }
        std::array<std::uint8_t, 4> c{pix[0], pix[1], pix[2], pix[3]};
        dotsBuffer[{x, y}] = c;
        if (dotsBuffer.size() >= maxDots) syncPixelsIfNeeded();
        return;
    }
    if (!pixels.empty()) {
        for (int r = 0; r < region.Dy(); ++r)
            std::memcpy(&pixels[4 * ((static_cast<size_t>(region.Min.Y) + r) * width + region.Min.X)],
                        pix.data() + static_cast<size_t>(r) * region.Dx() * 4, static_cast<size_t>(region.Dx()) * 4);
    }
    // A dot inside the region is older than this write and would be drawn over it at the next
    // sync, so it is dropped. Dots outside don't overlap and can go on waiting.
    for (auto it = dotsBuffer.begin(); it != dotsBuffer.end();) {
        if (region.Contains({it->first.first, it->first.second}))
            it = dotsBuffer.erase(it);
        else
            ++it;
    }
    img->WritePixels(pix, region);
}

// The bool tells whether pix was filled, the Result whether something failed, so false with an Ok
// result means the pixels can't be read at the moment. Apart from the single-dot case, pix must
// have room for 4 * Dx * Dy bytes.
std::pair<bool, hw::Result<void>> Image::ReadPixels(gd::Graphics* g, std::span<std::uint8_t> pix, Rectangle region) {
    if (region.Dx() == 1 && region.Dy() == 1) {
        auto it = dotsBuffer.find({region.Min.X, region.Min.Y});
        if (it != dotsBuffer.end()) {
            std::memcpy(pix.data(), it->second.data(), std::min<size_t>(4, pix.size()));
            return {true, hw::Ok()};
        }
    }
    if (pixels.empty()) {
        // Read into a local vector first, so that a failed or refused read leaves pixels empty and
        // the dots still waiting.
        std::vector<std::uint8_t> all(static_cast<size_t>(width) * height * 4);
        auto [ok, err] = img->ReadPixels(g, all, Rectangle::Rect(0, 0, width, height));
        if (!err) return {false, err};
        if (!ok) return {false, hw::Ok()};
        pixels = std::move(all);
    }
    // The fetched data predates the waiting dots, so they are laid over it before anything is
    // returned. The atlas image still lacks them, hence the flag.
    if (!dotsBuffer.empty()) {
        for (auto& [p, c] : dotsBuffer)
            std::memcpy(&pixels[4 * (static_cast<size_t>(p.first) + static_cast<size_t>(p.second) * width)], c.data(), 4);
        dotsBuffer.clear();
        pixelsUnsynced = true;
    }
    int w = region.Dx();
    for (int r = 0; r < region.Dy(); ++r)
        std::memcpy(pix.data() + static_cast<size_t>(r) * w * 4,
                    &pixels[4 * ((static_cast<size_t>(region.Min.Y) + r) * width + region.Min.X)],
                    static_cast<size_t>(w) * 4);
    return {true, hw::Ok()};
}

void Image::syncPixelsIfNeeded() {
    // The upload covers the whole image and leaves the copy in place, since both sides now match
    // and reads can go on using it.
    if (pixelsUnsynced) {
        for (auto& [p, c] : dotsBuffer)
            std::memcpy(&pixels[4 * (static_cast<size_t>(p.first) + static_cast<size_t>(p.second) * width)], c.data(), 4);
        dotsBuffer.clear();
        img->WritePixels(pixels, Rectangle::Rect(0, 0, width, height));
        pixelsUnsynced = false;
        return;
    }
    if (dotsBuffer.empty()) return;
    std::vector<float> vs(dotsBuffer.size() * 4 * graphics::VertexFloatCount, 0);
    std::vector<std::uint32_t> is(dotsBuffer.size() * 6);
    size_t i = 0;
    for (auto& [p, c] : dotsBuffer) {
        float x = static_cast<float>(p.first), y = static_cast<float>(p.second);
        float cr = c[0] / 255.0f, cg = c[1] / 255.0f, cb = c[2] / 255.0f, ca = c[3] / 255.0f;
        // Each row is target x, y, then source x, y. The source square from 1 to 2 is the middle
        // texel of the white image, so the vertex colour alone decides the result.
        const float q[4][4] = {{x, y, 1, 1}, {x + 1, y, 2, 1}, {x, y + 1, 1, 2}, {x + 1, y + 1, 2, 2}};
        for (int k = 0; k < 4; ++k) {
            float* v = &vs[(i * 4 + k) * graphics::VertexFloatCount];
            v[0] = q[k][0], v[1] = q[k][1], v[2] = q[k][2], v[3] = q[k][3];
            v[4] = cr, v[5] = cg, v[6] = cb, v[7] = ca;
        }
        auto b = static_cast<std::uint32_t>(4 * i);
        // Two triangles share the edge between corners 1 and 2. The second dot has b = 4 and gets
        // 4, 5, 6 and 5, 6, 7.
        const std::uint32_t idx[6] = {b, b + 1, b + 2, b + 1, b + 2, b + 3};
        std::copy(idx, idx + 6, is.begin() + static_cast<std::ptrdiff_t>(6 * i));
        ++i;
    }
    // Copy blending replaces the target pixel, alpha included, as a direct write would. This calls
    // the atlas image's draw, not the method below, so it doesn't come back into the sync.
    img->DrawTriangles({&whiteImage->Atlas(), nullptr, nullptr, nullptr}, vs, is, gd::BlendCopy,
                       Rectangle::Rect(0, 0, width, height), {Rectangle::Rect(0, 0, 3, 3), {}, {}, {}},
                       atlas::NearestShader(), {});
    dotsBuffer.clear();
}

void Image::DrawTriangles(const std::array<Image*, 4>& srcs, std::span<float> vertices,
                          std::span<const std::uint32_t> indices, gd::Blend blend, Rectangle dstRegion,
                          const std::array<Rectangle, 4>& srcRegions, atlas::Shader* shader,
                          std::span<const std::uint32_t> uniforms, const graphicscommand::VertexPrep* prep,
                          atlas::DrawTicket* ticket) {
    // Slots without a source stay null.
    std::array<atlas::Image*, 4> as{};
    for (int k = 0; k < 4; ++k) {
        auto* s = srcs[k];
        if (s == this) hw::panicf("buffered: Image.DrawTriangles: source images must be different from the receiver");
        if (!s) continue;
        if (s->pixelsUnsynced || !s->dotsBuffer.empty()) s->syncPixelsIfNeeded();
        as[k] = s->img.get();
    }
    // A draw of a glyph or a sprite has nothing to sync and no copy to drop:
    // the calls are made only when there is.
    if (pixelsUnsynced || !dotsBuffer.empty()) syncPixelsIfNeeded();
    img->DrawTriangles(as, vertices, indices, blend, dstRegion, srcRegions, shader, uniforms, prep, ticket);
    // The draw changed the atlas image, so the copy is stale. Swapping with an empty vector also
    // frees the memory, which clear() would not, and brings the capacity that DrawAgain tests to
    // zero.
    if (pixels.capacity() != 0) std::vector<std::uint8_t>().swap(pixels);
}

// False means nothing was done here and the caller has to use DrawTriangles. A copy held by src is
// no obstacle, because drawing from it doesn't change it.
bool Image::DrawAgain(const atlas::DrawTicket& ticket, const Image& src, Rectangle dstRegion,
                      const graphicscommand::VertexSource& vertices, const graphics::IndexSource& indices,
                      const graphicscommand::VertexPrep* prep) {
    // A draw from itself goes the whole way, to its fatal error.
    if (&src == this || src.pixelsUnsynced || !src.dotsBuffer.empty() || pixelsUnsynced || !dotsBuffer.empty() ||
        pixels.capacity() != 0)
        return false;
    return img->DrawAgain(ticket, *src.img, dstRegion, vertices, indices, prep);
}

void Image::GaussianBlur(Image* src, Rectangle srcRegion, float sigma, Rectangle dstRegion) {
    if (src == this) hw::panicf("buffered: Image.GaussianBlur: source image must be different from the receiver");
    src->syncPixelsIfNeeded();
    syncPixelsIfNeeded();
    img->GaussianBlur(src->img.get(), srcRegion, sigma, dstRegion);
    // The blur wrote to the atlas image, so the copy is dropped as after a draw.
    dotsBuffer.clear();
    std::vector<std::uint8_t>().swap(pixels);
    pixelsUnsynced = false;
}

hw::Result<std::string> Image::DumpScreenshot(gd::Graphics* g, const std::string& name, bool blackbg) {
    syncPixelsIfNeeded();
    return img->DumpScreenshot(g, name, blackbg);
}

void Image::PrepareAsSource() {
    syncPixelsIfNeeded();
    img->PrepareAsSource();
}

void Image::PrepareForRepeatedWrites() { img->PrepareForRepeatedWrites(); }

// Waiting writes are thrown away rather than synced.
void Image::Deallocate() {
    img->Deallocate();
    dotsBuffer.clear();
    std::vector<std::uint8_t>().swap(pixels);
    pixelsUnsynced = false;
}

}  // namespace drovik::buffered
