/*
 * Wraps a full-size image with a chain of half-size copies, so that strongly shrunk draws sample a
 * smaller source. DrawTriangles picks one level for the whole draw from its triangle edges and
 * asks each source for that level, which is built or refreshed on demand from the level above it.
 * Whatever changes the full-size image marks the copies dirty, and they are redrawn only when next
 * needed.
 */
#include "fork/drovik/internal/mipmap/mipmap.hpp"

#include <cmath>
#include <limits>

#include "fork/drovik/internal/graphics/vertex.hpp"
#include "internal/core/panic.hpp"

namespace drovik::mipmap {

Mipmap::Mipmap(int w, int h, atlas::ImageType type)
    : width(w), height(h), imageType(type), orig(std::make_unique<buffered::Image>(w, h, type)) {}

bool canUseMipmap(atlas::ImageType t) { return t == atlas::ImageTypeRegular || t == atlas::ImageTypeUnmanaged; }

// Halves x n times, rounding down each time: 5 gives 2, then 1, then 0. A result of 0 means the
// level does not exist.
int sizeForLevel(int x, int n) {
    for (int i = 0; i < n; ++i) {
        x /= 2;
        if (x == 0) return 0;
    }
    return x;
}

int mipmapLevelFromDistance(float dx0, float dy0, float dx1, float dy1, float sx0, float sy0, float sx1, float sy1) {
    float sw = sx1 - sx0, sh = sy1 - sy0;
    float s2 = sh * sh + sw * sw;
    // A source edge without length has no scale, and dividing by it must be avoided.
    if (s2 == 0) return 0;
    // This is the square of the destination to source length ratio, which saves a square root;
    // halving a length thus means 0.25.
    float scale = ((dy1 - dy0) * (dy1 - dy0) + (dx1 - dx0) * (dx1 - dx0)) / s2;
    // A zero scale would never leave the loop below, as multiplying by 4 keeps it zero.
    if (std::isinf(scale) || scale == 0) return 0;
    int level = 0;
    // A 100 pixel edge drawn 20 long has scale 0.04, then 0.16 at level 1 and 0.64 at level 2,
    // where it stops. Exactly half size stays at level 0.
    while (scale < 0.25f) {
        ++level;
        scale *= 4;
    }
    // Steps back until positive source extents keep at least one pixel: an extent of 3 is 0 at
    // level 2 but 1 at level 1. Negative extents are not considered.
    if (level > 0) {
        auto w = static_cast<std::int64_t>(sw), h = static_cast<std::int64_t>(sh);
        auto zero = [](std::int64_t x, int l) { return l >= 63 || (x >> l) == 0; };
        while (level >= 0 && ((w > 0 && zero(w, level)) || (h > 0 && zero(h, level)))) --level;
        if (level < 0) return 0;
    }
    // Level 6 is 1/64 of the size, the smallest copy a draw asks for.
    return std::min(level, 6);
}

void Mipmap::markDirty() {
    // The images are kept, so level() can redraw into them instead of allocating.
    for (auto& [n, e] : imgs) e.dirty = true;
}

void Mipmap::DrawTriangles(const std::array<Mipmap*, 4>& srcs, std::span<float> vs,
                           std::span<const std::uint32_t> is, gd::Blend blend, Rectangle dstRegion,
                           const std::array<Rectangle, 4>& srcRegions, atlas::Shader* shader,
                           std::span<const std::uint32_t> uniforms, bool canSkipMipmap,
                           const graphicscommand::VertexPrep* prep, atlas::DrawTicket* ticket) {
    // Only the direct path below hands the ticket on, so a draw that goes through level selection
    // leaves the epoch at 0.
    if (ticket) ticket->epoch = 0;
    if (is.empty()) return;
    std::array<buffered::Image*, 4> bs{};
    // The first source decides for all four whether levels are considered.
    if (canSkipMipmap || !srcs[0] || !canUseMipmap(srcs[0]->imageType)) {
        for (int k = 0; k < 4; ++k)
            if (srcs[k]) bs[k] = srcs[k]->orig.get();
        orig->DrawTriangles(bs, vs, is, blend, dstRegion, srcRegions, shader, uniforms, prep, ticket);
        markDirty();
        return;
    }
    // The level is picked from, and the sources scaled in, finished vertices.
    if (prep) {
        // The scratch buffer only grows and is reused between draws. The prepared copy also keeps
        // the source scaling below from altering the caller's vertices; without prep, that scaling
        // writes into them.
        if (prepared.size() < vs.size()) prepared.resize(vs.size());
        graphicscommand::ApplyVertexPrep(*prep, vs.data(), prepared.data(), vs.size() / graphics::VertexFloatCount);
        vs = std::span<float>(prepared).first(vs.size());
    }
    int level = std::numeric_limits<int>::max();
    constexpr int F = graphics::VertexFloatCount;
    for (size_t t = 0; t + 2 < is.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            size_t a = is[t + e], b = is[t + (e + 1) % 3];
            const float* va = &vs[a * F];
            const float* vb = &vs[b * F];
            // The smallest level over all edges wins, so the least shrunk edge sets the detail.
            // Floats 0 and 1 of a vertex are the destination position, 2 and 3 the source
            // position.
            level = std::min(level, mipmapLevelFromDistance(va[0], va[1], vb[0], vb[1], va[2], va[3], vb[2], vb[3]));
        }
    }
    // Reached when there are indices but fewer than three, so no triangle was measured.
    if (level == std::numeric_limits<int>::max()) hw::panicf("mipmap: level must be calculated at least once but not");
    bool scaled = false;
    for (int k = 0; k < 4; ++k) {
        auto* s = srcs[k];
        if (!s) continue;
        if (level == 0) {
            bs[k] = s->orig.get();
            continue;
        }
        auto* img = s->level(level);
        // A source too small or too large for this level is drawn from its full-size image.
        if (!img) {
            bs[k] = s->orig.get();
            continue;
        }
        // The source coordinates are shared by all sources, so they are divided just once: at
        // level 2, x = 40 becomes 10.
        if (!scaled) {
            float f = static_cast<float>(1 << level);
            size_t n = vs.size() / F;
            for (size_t i = 0; i < n; ++i) {
                vs[i * F + 2] /= f;
                vs[i * F + 3] /= f;
            }
            scaled = true;
        }
        bs[k] = img;
    }
    // prep is left out because it has already been applied to vs.
    orig->DrawTriangles(bs, vs, is, blend, dstRegion, srcRegions, shader, uniforms);
    markDirty();
}

bool Mipmap::DrawAgain(const atlas::DrawTicket& ticket, const Mipmap& src, bool canSkipMipmap, Rectangle dstRegion,
                       const graphicscommand::VertexSource& vs, const graphics::IndexSource& is,
                       const graphicscommand::VertexPrep* prep) {
    // Refuses the draws for which DrawTriangles would consider levels, as a repeat goes straight
    // to the full-size images.
    if (is.empty() || (!canSkipMipmap && canUseMipmap(src.imageType))) return false;
    if (!orig->DrawAgain(ticket, *src.orig, dstRegion, vs, is, prep)) return false;
    markDirty();
    return true;
}

// Returns the copy halved n times, or null if it cannot exist. A clean entry is returned as it is,
// including a stored null; otherwise the level is redrawn from level n - 1, which recursion
// refreshes first.
buffered::Image* Mipmap::level(int n) {
    if (n == 0) hw::panicf("mipmap: level must be non-zero at level");
    if (!canUseMipmap(imageType)) hw::panicf("mipmap: mipmap images for a screen image is not implemented yet");
    if (n < 0) hw::panicf("mipmap: invalid level: %d", n);
    auto it = imgs.find(n);
    if (it != imgs.end() && !it->second.dirty) return it->second.img.get();
    buffered::Image* src;
    int w, h;
    if (n == 1) {
        src = orig.get();
        w = width, h = height;
    } else {
        src = level(n - 1);
        if (!src) {
            imgs[n] = {nullptr, false};
            return nullptr;
        }
        w = sizeForLevel(width, n - 1), h = sizeForLevel(height, n - 1);
    }
    int w2 = sizeForLevel(width, n), h2 = sizeForLevel(height, n);
    // The null is remembered, so later calls skip the work until markDirty asks for a new check.
    if (w2 == 0 || h2 == 0 || w2 > 4096 || h2 > 4096) {
        imgs[n] = {nullptr, false};
        return nullptr;
    }
    it = imgs.find(n);
    std::unique_ptr<buffered::Image> owned;
    buffered::Image* img;
    // An existing image is redrawn in place, so its storage is reused.
    if (it != imgs.end() && it->second.img) {
        img = it->second.img.get();
    } else {
        owned = std::make_unique<buffered::Image>(w2, h2, imageType);
        img = owned.get();
    }
    std::array<float, 48> v{};
    // One quad covers the whole source and is scaled by 0.5 on both axes.
    graphics::QuadVerticesFromSrcAndMatrix(v, 0, 0, static_cast<float>(w), static_cast<float>(h), 0.5f, 0, 0, 0.5f, 0,
                                           0, 1, 1, 1, 1);
    // BlendCopy replaces what a reused image held, where blending over it would mix in stale
    // pixels.
    img->DrawTriangles({src, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendCopy,
                       Rectangle::Rect(0, 0, w2, h2), {Rectangle::Rect(0, 0, w, h), {}, {}, {}}, atlas::LinearShader(),
                       {});
    auto& e = imgs[n];
    if (owned) e.img = std::move(owned);
    // Cleared only after the redraw, so the next request can use the copy directly.
    e.dirty = false;
    return img;
}

void Mipmap::WritePixels(std::span<const std::uint8_t> pix, Rectangle region) {
    orig->WritePixels(pix, region);
    markDirty();
}

std::pair<bool, hw::Result<void>> Mipmap::ReadPixels(gd::Graphics* g, std::span<std::uint8_t> pix, Rectangle region) {
    return orig->ReadPixels(g, pix, region);
}

void Mipmap::GaussianBlur(Mipmap* src, Rectangle srcRegion, float sigma, Rectangle dstRegion) {
    // Reads the full-size source and not its levels; only this image's copies become stale.
    orig->GaussianBlur(src->orig.get(), srcRegion, sigma, dstRegion);
    markDirty();
}

hw::Result<std::string> Mipmap::DumpScreenshot(gd::Graphics* g, const std::string& name, bool blackbg) {
    return orig->DumpScreenshot(g, name, blackbg);
}

void Mipmap::PrepareAsSource() {
    orig->PrepareAsSource();
    // A later draw may sample any existing level, so they are prepared along with the full-size
    // image.
    for (auto& [n, e] : imgs)
        if (e.img) e.img->PrepareAsSource();
}

void Mipmap::PrepareForRepeatedWrites() { orig->Atlas().PrepareForRepeatedWrites(); }

void Mipmap::Deallocate() {
    for (auto& [n, e] : imgs)
        if (e.img) e.img->Deallocate();
    // The level objects are destroyed, while orig itself stays in place after its deallocation.
    imgs.clear();
    orig->Deallocate();
}

}  // namespace drovik::mipmap
