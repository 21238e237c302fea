/*
 * Implements the images a game draws to, reads from and cuts into sub-images, followed by the
 * screenshot taker. A root image owns the pixels; sub-images and views borrow its pointer and keep
 * a region in the root's coordinates, which is shifted by the root's origin before work goes down
 * to ui::InternalImage. Draws and pixel access first run the usage callbacks of the images
 * involved, so queued work lands in order, and then fill scratch buffers kept on the destination.
 * The imageDumper watches its key in update and saves in dump, so dump does nothing until an
 * update has seen the press.
 */
#include "fork/drovik/image.hpp"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "fork/drovik/internal/graphics/vertex.hpp"
#include "internal/core/panic.hpp"
#include "internal/core/localtime.hpp"

namespace drovik {

namespace {

// Serves while no host is set, so theHost always points at an object and callers load it without a
// null check.
class nullHost final : public ImageHost {
public:
    std::int64_t Tick() override { return 0; }
    bool RunGameEnded() override { return false; }
};
nullHost theNullHost;
// Not owned: the host must outlive its use here, or be replaced through SetImageHost first.
std::atomic<ImageHost*> theHost{&theNullHost};
// One counter for all images. It is incremented before use, so the first ID is 1 and no two
// registrations share one.
std::atomic<std::int64_t> usageCallbackIDs{0};

// The exact clipped rectangle is the cache key, so two requests that clip to the same area share
// one sub-image.
std::tuple<int, int, int, int> key(Rectangle r) { return {r.Min.X, r.Min.Y, r.Max.X, r.Max.Y}; }

// With at most 4294967295 vertices the highest valid index is 4294967294, which fits a 32-bit
// index.
constexpr std::int64_t maxVertices = 4294967295LL;

// drawBlend without its two calls for what most draws pass: the custom
// mode with the zero Blend.
graphicsdriver::Blend blendOf(CompositeMode mode, const Blend& b) {
    static const graphicsdriver::Blend unset = drawBlend(CompositeModeCustom, Blend{});
    if (mode == CompositeModeCustom && b == Blend{}) return unset;
    return drawBlend(mode, b);
}

}  // namespace

void SetImageHost(ImageHost* h) { theHost.store(h ? h : &theNullHost); }

bool MPSBlurAvailable() { return theHost.load()->MPSBlurAvailable(); }

std::int64_t Image::currentTick() { return theHost.load()->Tick(); }

// addr is copied unchanged on purpose of the check: it still names the source object, so copyCheck
// panics on the copy. The pixels are shared through owned, while the sub-image cache, callbacks
// and scratch buffers are not carried over.
Image::Image(const Image& o) : FinalScreen(o), addr(o.addr), image(o.image), owned(o.owned), original(o.original), bounds(o.bounds) {}

namespace {

// Pixels stay alive until operations queued before now have run.
void releaseLater(std::shared_ptr<ui::InternalImage> p) {
    // A count of one means this is the last owner. The empty lambda does no work; its capture
    // holds the pixels until the deferred call is dropped. With other owners left, letting go here
    // frees nothing.
    if (p && p.use_count() == 1) atlas::AppendDeferred([p = std::move(p)] {});
}

}  // namespace

// Work queued for the image by its usage callbacks (the vector fills) is done
// before it goes: nothing keyed to its address may outlive it.
Image::~Image() {
    // A by-value copy fails the addr test and a sub-image has an original, so neither flushes the
    // root's work. A null image means Dispose has already done it.
    if (addr == this && !original && image) invokeUsageCallbacks();
    releaseLater(std::move(owned));
}

// An object passes when addr is its own address, as set where images are made. A copy fails, and
// so does an Image that was never set up, whose addr is not its own.
void Image::copyCheck() const {
    if (addr != this) hw::panicf("drovik: illegal use of non-zero Image copied by value");
}

bool Image::isDisposed() const {
    if (!image) return true;
    // Dispose clears the root's pointer but not those held by views, so a view must ask its root.
    return original && !original->image;
}

// Turns the region into pixel coordinates of the root, which start at zero. With a root at (10,
// 10), a sub-image (15, 10)-(20, 20) becomes (5, 0)-(10, 10).
Rectangle Image::adjustedBounds() const {
    const Image* root = original ? original : this;
    return bounds.Sub(root->bounds.Min);
}

void Image::ensureTmpVertices(size_t n) {
    // Changes the size and not just the capacity, as callers index the buffer directly. It at
    // least doubles, so slowly growing draws do not reallocate each time: with a capacity of 48, a
    // request for 60 gives 96. It does not shrink.
    if (tmpVertices.size() < n) tmpVertices.resize(std::max(n, tmpVertices.capacity() * 2));
}

// Common path of the two creators. The arguments are checked before anything is allocated, and the
// rectangle may start away from zero: its Min becomes the origin that later calls subtract.
std::unique_ptr<Image> newImage(Rectangle r, atlas::ImageType t) {
    if (theHost.load()->RunGameEnded()) hw::panicf("drovik: NewImage cannot be called after RunGame finishes");
    int w = r.Dx(), h = r.Dy();
    if (w <= 0) hw::panicf("drovik: width at NewImage must be positive but %d", w);
    if (h <= 0) hw::panicf("drovik: height at NewImage must be positive but %d", h);
    auto img = std::make_unique<Image>();
    img->owned = std::make_shared<ui::InternalImage>(w, h, t);
    // The bare pointer is what sub-images and views copy; owned stays with the root and decides
    // how long the pixels live.
    img->image = img->owned.get();
    img->bounds = r;
    // The address of the heap object, so moving the unique_ptr around leaves copyCheck content.
    img->addr = img.get();
    return img;
}

std::unique_ptr<Image> NewImage(int width, int height) {
    return newImage(Rectangle::Rect(0, 0, width, height), atlas::ImageTypeRegular);
}

std::unique_ptr<Image> NewImageWithOptions(Rectangle bounds, const NewImageOptions* o) {
    auto t = atlas::ImageTypeRegular;
    // Float16 wins when both options are set, and null options mean a regular image.
    if (o && o->Float16)
        t = atlas::ImageTypeFloat16;
    else if (o && o->Unmanaged)
        t = atlas::ImageTypeUnmanaged;
    return newImage(bounds, t);
}

// Ends the image for good: image becomes null, so later draws to it return early and using it as a
// source panics. Repeated calls and calls on sub-images do nothing.
void Image::Dispose() {
    copyCheck();
    if (isDisposed() || isSubImage()) return;
    // Queued vector fills are done first: dropped, they would stay keyed to
    // this address and land on whatever image is made there next.
    invokeUsageCallbacks();
    image->Deallocate();
    image = nullptr;
    releaseLater(std::move(owned));
    {
        // Frees the cached sub-images, so pointers obtained from SubImage must not be used after
        // this.
        std::lock_guard lock(subImageCacheM);
        subImageCache.reset();
    }
    std::lock_guard lock(usageCallbacksM);
    usageCallbacks.reset();
    usageCallbackCount.store(0);
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<UsageCallback>().swap(usageCallbackScratch);
}

// Unlike Dispose this keeps image, owned and the cached sub-images, so isDisposed stays false and
// later draws still go down.
void Image::Deallocate() {
    copyCheck();
    if (isDisposed() || isSubImage()) return;
    invokeUsageCallbacks();  // as in Dispose: no queued fill outlives the pixels
    image->Deallocate();
    std::lock_guard lock(usageCallbacksM);
    usageCallbacks.reset();
    usageCallbackCount.store(0);
    std::vector<UsageCallback>().swap(usageCallbackScratch);
}

Rectangle Image::Bounds() const {
    if (isDisposed()) hw::panicf("drovik: the image is already disposed");
    return bounds;
}

std::pair<int, int> Image::Size() const {
    auto b = Bounds();
    return {b.Dx(), b.Dy()};
}

// Registers on the root, so a draw through a sub-image finds the callback as well. The returned ID
// is the handle for removeUsageCallback.
std::int64_t Image::addUsageCallback(UsageCallback cb) {
    Image* root = originalImage();
    auto id = ++usageCallbackIDs;
    std::lock_guard lock(root->usageCallbacksM);
    if (!root->usageCallbacks)
        root->usageCallbacks = std::make_unique<std::vector<std::pair<std::int64_t, UsageCallback>>>();
    root->usageCallbacks->emplace_back(id, std::move(cb));
    // Repeats the list's size in an atomic, so it has to be updated wherever the list changes.
    root->usageCallbackCount.store(root->usageCallbacks->size());
    // Makes room now, so the copying in runUsageCallbacks needs no growth of this vector.
    root->usageCallbackScratch.reserve(root->usageCallbacks->size());
    return id;
}

void Image::removeUsageCallback(std::int64_t id) {
    Image* root = originalImage();
    std::lock_guard lock(root->usageCallbacksM);
    if (!root->usageCallbacks) return;
    auto& cbs = *root->usageCallbacks;
    for (auto it = cbs.begin(); it != cbs.end(); ++it) {
        if (it->first == id) {
            // IDs are unique, so one match ends the search; returning at once also avoids stepping
            // an iterator that erase has invalidated. An unknown ID changes nothing.
            cbs.erase(it);
            root->usageCallbackCount.store(cbs.size());
            return;
        }
    }
}

// Copies the callbacks under the lock and calls them without it, so one that calls
// removeUsageCallback does not deadlock. A callback removed during the pass still runs in it,
// because its copy has been taken.
void Image::runUsageCallbacks() {
    Image* root = originalImage();
    bool expected = false;
    // A callback that draws to this image arrives here again; the flag turns that inner call into
    // a no-op instead of endless recursion.
    if (!root->inUsageCallbacks.compare_exchange_strong(expected, true)) return;
    // Resets the flag on each way out, the early return for an empty list included. Left set, it
    // would silence the callbacks from then on.
    struct clearFlag {
        Image* r;
        ~clearFlag() { r->inUsageCallbacks.store(false); }
    } guard{root};
    size_t n = 0;
    {
        std::lock_guard lock(root->usageCallbacksM);
        if (!root->usageCallbacks || root->usageCallbacks->empty()) return;
        for (auto& [id, cb] : *root->usageCallbacks) root->usageCallbackScratch.push_back(cb);
        n = root->usageCallbackScratch.size();
    }
    for (size_t i = 0; i < n; ++i) root->usageCallbackScratch[i](root);
    // The lock is released before guard resets the flag, so the next pass starts with the scratch
    // list already empty.
    std::lock_guard lock(root->usageCallbacksM);
    root->usageCallbackScratch.clear();
}

// The result belongs to the root's cache. It stays valid while it is used often enough to escape
// the sweep below and until the root is disposed, so callers should ask again rather than keep it
// for long.
Image* Image::SubImage(Rectangle r) {
    copyCheck();
    if (isDisposed()) return nullptr;
    // A sub-image of a sub-image is made by the root from the clipped rectangle. Parent chains
    // therefore stay one level deep, and adjustedBounds needs to look up just once.
    if (original) return original->SubImage(r.Intersect(bounds));
    r = r.Intersect(bounds);
    auto tick = currentTick();
    std::lock_guard lock(subImageCacheM);
    // Repeated under the lock, since the image may have been disposed after the first test.
    if (isDisposed()) return nullptr;
    if (subImageCache) {
        auto it = subImageCache->find(key(r));
        if (it != subImageCache->end()) {
            // A hit renews the access time, which keeps the entry from being swept.
            it->second->updateAccessTime();
            return it->second.get();
        }
        // Sweeps on a miss and at most once per tick, so many new sub-images in one tick do not
        // scan the map again and again.
        if (subImageGCLastTick < tick) {
            subImageGCLastTick = tick;
            for (auto i = subImageCache->begin(); i != subImageCache->end();) {
                // Entries idle for more than 60 ticks go: one last used at tick 100 survives a
                // sweep at 160 and is erased at 161.
                if (i->second->atime.load() + 60 < tick)
                    i = subImageCache->erase(i);
                else
                    ++i;
            }
        }
    }
    auto sub = std::make_unique<Image>();
    // The pointer is borrowed and owned stays empty, so a sub-image does not keep the pixels
    // alive.
    sub->image = image;
    sub->bounds = r;
    sub->original = this;
    sub->addr = sub.get();
    if (!subImageCache) subImageCache = std::make_unique<std::map<std::tuple<int, int, int, int>, std::unique_ptr<Image>>>();
    auto* p = sub.get();
    (*subImageCache)[key(r)] = std::move(sub);
    p->updateAccessTime();
    return p;
}

size_t Image::subImageCacheSize() {
    std::lock_guard lock(subImageCacheM);
    return subImageCache ? subImageCache->size() : 0;
}

// Leaves an image that passes copyCheck but counts as disposed. The scratch buffers are untouched,
// so a reused view keeps its capacity.
void Image::resetAsView() {
    addr = this;
    image = nullptr;
    original = nullptr;
    owned.reset();
    bounds = {};
}

// Does the work of SubImage in a view the caller owns, without the cache, its lock or an
// allocation of an Image. The view is not swept, but the pixels are still borrowed from the root.
// A disposed image empties the view and returns null.
Image* Image::SubImageInto(ImageView* v, Rectangle r) {
    copyCheck();
    if (!v) hw::panicf("drovik: SubImageInto requires an ImageView");
    // A view that was not used before has a null addr and passes. An addr pointing elsewhere marks
    // a view copied by value, and copyCheck then panics.
    if (v->image.addr && v->image.addr != &v->image) v->image.copyCheck();
    Image* root = originalImage();
    if (isDisposed() || root->isDisposed()) {
        v->image.resetAsView();
        return nullptr;
    }
    r = r.Intersect(bounds);
    v->image.addr = &v->image;
    v->image.image = root->image;
    // Points at the root even when called on a sub-image, so views do not depend on other views.
    v->image.original = root;
    v->image.bounds = r;
    v->image.updateAccessTime();
    return &v->image;
}

void ImageView::Reset() {
    if (image.addr && image.addr != &image) image.copyCheck();
    image.resetAsView();
}

void ImageView::ReserveDrawTriangles(std::int64_t vertexCount, std::int64_t indexCount) {
    // A view not filled yet has no addr, and copyCheck in the image's own ReserveDrawTriangles
    // would panic on it.
    if (!image.addr) image.addr = &image;
    image.ReserveDrawTriangles(vertexCount, indexCount);
}

// Draws the source as one quad: the matrix is moved into the destination root's pixels, four
// vertices are written to the scratch buffer, and the colour settings go either into the vertices
// or into uniforms.
void Image::DrawImage(Image* src, const DrawImageOptions* options) {
    copyCheck();
    // Tested before the receiver, so a disposed source panics even where a disposed receiver would
    // have made the draw a no-op.
    if (src->isDisposed()) hw::panicf("drovik: the given image to DrawImage must not be disposed");
    if (isDisposed()) return;
    // Both images flush first: work queued on the destination belongs under this draw, and work
    // queued on the source must be part of what is sampled.
    invokeUsageCallbacks();
    src->invokeUsageCallbacks();
    auto tick = currentTick();
    touch(tick);
    src->touch(tick);
    static const DrawImageOptions zero;
    const auto& o = options ? *options : zero;
    auto blend = blendOf(o.CompositeMode, o.Blend);
    GeoM g = o.GeoM;
    const Image* root = original ? original : this;
    // The caller's positions use the root's coordinates, while its pixels start at zero. With a
    // root Min of (10, 20), a tx of 15 becomes 5.
    g.Translate(-root->bounds.Min.X, -root->bounds.Min.Y);
    auto e = g.elements32();
    float det = g.det2x2();
    // A quad flattened to a line or point covers nothing.
    if (det == 0) return;
    auto sb = src->adjustedBounds();
    ColorM rest;
    std::array<float, 4> cf;
    // When plain is true, the colour matrix is fully expressed by the four factors in cf.
    // Otherwise rest holds what is left for the shader and is appended as uniforms below.
    bool plain = colorMToScale(o.ColorM, rest, cf);
    float cr = o.ColorScale.R() * cf[0], cg = o.ColorScale.G() * cf[1], cb = o.ColorScale.B() * cf[2],
          ca = o.ColorScale.A() * cf[3];
    // Four corners of twelve floats each.
    ensureTmpVertices(48);
    graphics::QuadVerticesFromSrcAndMatrix(tmpVertices, static_cast<float>(sb.Min.X), static_cast<float>(sb.Min.Y),
                                           static_cast<float>(sb.Max.X), static_cast<float>(sb.Max.Y), e[0], e[1],
                                           e[2], e[3], e[4], e[5], cr, cg, cb, ca);
    Shader* sh = builtinShader(o.Filter, AddressUnsafe, !plain);
    tmpUniforms.clear();
    if (!plain) {
        std::array<float, 16> body;
        std::array<float, 4> tr;
        rest.get()->Elements(body, tr);
        sh->Internal()->AppendColorM(tmpUniforms, body, tr);
    }
    // Mipmaps are left on just for a linear draw that shrinks. A half-size draw has a determinant
    // of 0.25 and uses them; a mirrored full-size one has -1, hence the absolute value.
    bool skip = o.DisableMipmaps || o.Filter != FilterLinear || std::fabs(static_cast<double>(det)) >= 0.999;
    image->DrawTriangles({src->image, nullptr, nullptr, nullptr}, std::span<float>(tmpVertices).first(48),
                         graphics::QuadIndices, blend, adjustedBounds(), {sb, {}, {}, {}}, sh->Internal(), tmpUniforms,
                         skip);
}

namespace {

// Panics unless the indices form whole triangles and each one refers to a given vertex. Callers
// return on an empty index list beforehand.
void checkIndices(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices) {
    auto n = std::min<std::int64_t>(static_cast<std::int64_t>(vertices.size()), maxVertices);
    if (indices.size() % 3 != 0) hw::panicf("drovik: len(indices) %% 3 must be 0");
    // Four indices at a time; the loop that names the culprit runs only on
    // failure. SSE2 has no unsigned compare: flipping the top bit turns it
    // into a signed one.
    const std::uint32_t limit = static_cast<std::uint32_t>(n > 0 ? n - 1 : 0);
    // With no vertices the limit above is 0 and would let index 0 through, so the result starts as
    // bad and the naming loop decides.
    bool bad = n == 0;
    const size_t m = indices.size();
    size_t i = 0;
    // After the flip 0 is the smallest signed value and 0xFFFFFFFF the largest. Without it
    // 0xFFFFFFFF would compare as -1 and pass.
    const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
    const __m128i top = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(limit)), flip);
    __m128i over = _mm_setzero_si128();
    auto at = [&](size_t k) {
        const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices.data() + k)), flip);
        return _mm_cmpgt_epi32(x, top);
    };
    // Sixteen at a time first: a frame checks hundreds of thousands.
    for (; i + 16 <= m; i += 16)
        over = _mm_or_si128(over, _mm_or_si128(_mm_or_si128(at(i), at(i + 4)), _mm_or_si128(at(i + 8), at(i + 12))));
    for (; i + 4 <= m; i += 4) over = _mm_or_si128(over, at(i));
    bad |= _mm_movemask_epi8(over) != 0;
    // The vector loops leave up to three indices: 21 of them go as one block of sixteen, one of
    // four and one here.
    for (; i < m; ++i) bad |= indices[i] > limit;
    if (!bad) return;
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= n)
            hw::panicf("drovik: indices[%d] must be less than len(vertices) (%d) but was %d",
                       static_cast<long long>(i), n, static_cast<long long>(indices[i]));
}

}  // namespace

void Image::DrawTriangles32(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices, Image* src,
                            const DrawTrianglesOptions* options) {
    // The vertices are reread as a flat float array, so Vertex must be twelve floats without
    // padding.
    static_assert(sizeof(Vertex) == 12 * sizeof(float));
    // Only read below this layer while the queue still owes them their prep.
    std::span<float> raw(const_cast<float*>(&vertices.data()->DstX), 12 * vertices.size());
    // Source and buffer are the same memory here, which spares the stencil path its copy.
    drawTriangles32(VertexSource(raw), raw, indices, src, options);
}

// Takes the vertices from a separate source, with buffer as the room for them in case they have to
// be written out.
void Image::DrawTriangles32(const VertexSource& source, std::span<Vertex> buffer,
                            std::span<const std::uint32_t> indices, Image* src, const DrawTrianglesOptions* options) {
    // The source counts floats, twelve to a vertex.
    const size_t n = source.size() / 12;
    if (buffer.size() < n)
        hw::panicf("drovik: len(buffer) must be at least the %d vertices to draw but was %d",
                   static_cast<long long>(n), static_cast<long long>(buffer.size()));
    drawTriangles32(source, std::span<float>(&buffer.data()->DstX, 12 * n), indices, src, options);
}

// Avoids scanning a repeated pattern. If the pattern is whole triangles, the highest index after
// the given runs decides for the batch: a top of 399 needs at least 400 vertices. Zero runs or a
// failed test fall back to the full check.
void Image::DrawTriangles32(const VertexSource& source, std::span<Vertex> buffer, const RepeatedIndices& indices,
                            size_t runs, Image* src, const DrawTrianglesOptions* options) {
    // The table holds a fixed number of repetitions, and a larger count would reach past its end.
    if (runs > indices.runs())
        hw::panicf("drovik: %d runs of indices asked for but the table holds %d", static_cast<long long>(runs),
                   static_cast<long long>(indices.runs()));
    const size_t n = source.size() / 12;
    if (buffer.size() < n)
        hw::panicf("drovik: len(buffer) must be at least the %d vertices to draw but was %d",
                   static_cast<long long>(n), static_cast<long long>(buffer.size()));
    const auto is = indices.source(runs);
    // Anything the pattern cannot vouch for is checked index by index, to
    // name the culprit.
    const bool checked = indices.patternSize() % 3 == 0 && runs > 0 &&
                         indices.top(runs) < static_cast<std::uint64_t>(std::min<std::int64_t>(
                                                 static_cast<std::int64_t>(n), maxVertices));
    drawTriangles32(source, std::span<float>(&buffer.data()->DstX, 12 * n), is, src, options, checked);
}

// Common end of the three public overloads. indicesChecked says that the range is already proved,
// so the scan over the indices can be skipped.
void Image::drawTriangles32(const VertexSource& source, std::span<float> raw, const graphics::IndexSource& indices,
                            Image* src, const DrawTrianglesOptions* options, bool indicesChecked) {
    const std::span<const Vertex> vertices(reinterpret_cast<const Vertex*>(raw.data()), raw.size() / 12);
    if (options && (options->FillRule != FillRuleFillAll || options->AntiAlias)) {
        // The stencil path reads plain vertices, so a source that lives elsewhere is written into
        // the buffer first.
        if (source.data != raw.data()) source.writeTo(raw.data());
        drawTrianglesWithStencilBuffer(this, vertices, indices, src, *options);
        return;
    }
    copyCheck();
    if (src->isDisposed()) hw::panicf("drovik: the given image to DrawTriangles must not be disposed");
    if (isDisposed() || indices.empty()) return;
    invokeUsageCallbacks();
    src->invokeUsageCallbacks();
    auto tick = currentTick();
    src->touch(tick);
    touch(tick);
    // Comes before the internal draw, so a bad index panics here with its position and does not
    // reach the queue.
    if (!indicesChecked) checkIndices(vertices, indices);
    static const DrawTrianglesOptions zero;
    const auto& o = options ? *options : zero;
    auto blend = blendOf(o.CompositeMode, o.Blend);
    ColorM rest;
    std::array<float, 4> cf;
    bool plain = colorMToScale(o.ColorM, rest, cf);
    const Image* root = original ? original : this;
    // Source positions are relative to the source's root, because a sub-image samples from the
    // root's pixels.
    const Image* sroot = src->original ? src->original : src;
    // The caller's vertices go down as they are and are finished (origin,
    // colour, custom lane) by the command queue as it records them: one
    // pass over a large batch instead of two.
    graphicscommand::VertexPrep prep;
    prep.ox = static_cast<float>(root->bounds.Min.X), prep.oy = static_cast<float>(root->bounds.Min.Y);
    prep.osx = static_cast<float>(sroot->bounds.Min.X), prep.osy = static_cast<float>(sroot->bounds.Min.Y);
    prep.colorScale = cf;
    // Straight-alpha vertex colours still need multiplying by their alpha; premultiplied ones must
    // not be multiplied twice.
    prep.premultiply = o.ColorScaleMode == ColorScaleModeStraightAlpha;
    Shader* sh = builtinShader(o.Filter, o.Address, !plain);
    tmpUniforms.clear();
    if (!plain) {
        std::array<float, 16> body;
        std::array<float, 4> tr;
        rest.get()->Elements(body, tr);
        sh->Internal()->AppendColorM(tmpUniforms, body, tr);
    }
    // Free triangles have no single matrix, so unlike in DrawImage the drawn size plays no part in
    // this choice.
    bool skip = o.DisableMipmaps || o.Filter != FilterLinear;
    image->DrawTriangles({src->image, nullptr, nullptr, nullptr}, source, raw, indices, blend, adjustedBounds(),
                         {src->adjustedBounds(), {}, {}, {}}, sh->Internal(), tmpUniforms, skip, &prep);
}

// Draws a w by h quad through the given shader. Source slots may be null, which leaves their image
// null and their region empty.
void Image::DrawRectShader(int w, int h, Shader* shader, const DrawRectShaderOptions* options) {
    copyCheck();
    if (isDisposed()) return;
    if (shader->IsDisposed()) hw::panicf("drovik: the given shader to DrawRectShader must not be disposed");
    static const DrawRectShaderOptions zero;
    const auto& o = options ? *options : zero;
    // The sources and the destination are flushed before the draw is prepared, so the shader
    // samples finished pixels.
    for (auto* s : o.Images)
        if (s) s->invokeUsageCallbacks();
    invokeUsageCallbacks();
    for (auto* s : o.Images)
        if (s) s->updateAccessTime();
    updateAccessTime();
    auto blend = blendOf(o.CompositeMode, o.Blend);
    std::array<ui::InternalImage*, 4> imgs{};
    std::array<Rectangle, 4> regions{};
    for (int k = 0; k < 4; ++k) {
        auto* s = o.Images[k];
        if (!s) continue;
        if (s->isDisposed()) hw::panicf("drovik: the given image to DrawRectShader must not be disposed");
        auto b = s->Bounds();
        // The quad carries one pair of source coordinates per vertex, taken from slot 0, so the
        // sources have to agree in size.
        if (b.Dx() != w || b.Dy() != h) hw::panicf("drovik: all the source images must be the same size with the rectangle");
        imgs[k] = s->image;
        regions[k] = s->adjustedBounds();
    }
    // Without a first source, a shader that works in pixels gets a region matching the quad's
    // coordinates, 0 to w and 0 to h, instead of an empty one.
    if (!o.Images[0] && shader->Unit() == shaderir::UnitPixels) regions[0] = Rectangle::Rect(0, 0, w, h);
    GeoM g = o.GeoM;
    const Image* root = original ? original : this;
    g.Translate(-root->bounds.Min.X, -root->bounds.Min.Y);
    auto e = g.elements32();
    // Follows the source checks, so a wrong size panics even for a draw that would cover nothing.
    if (g.det2x2() == 0) return;
    ensureTmpVertices(48);
    // Source coordinates begin at slot 0's corner within its root, or at zero when that slot is
    // empty.
    float sx0 = static_cast<float>(regions[0].Min.X), sy0 = static_cast<float>(regions[0].Min.Y);
    graphics::QuadVerticesFromSrcAndMatrix(tmpVertices, sx0, sy0, sx0 + w, sy0 + h, e[0], e[1], e[2], e[3], e[4], e[5],
                                           o.ColorScale.R(), o.ColorScale.G(), o.ColorScale.B(), o.ColorScale.A());
    // The uniforms are appended, so leftovers from the previous draw would shift the new ones.
    tmpUniforms.clear();
    shader->appendUniforms(tmpUniforms, o.Uniforms);
    // The last argument skips mipmaps, which shader draws do without.
    image->DrawTriangles(imgs, std::span<float>(tmpVertices).first(48), graphics::QuadIndices, blend, adjustedBounds(),
                         regions, shader->Internal(), tmpUniforms, true);
}

// Follows the steps of DrawRectShader, but takes uniforms as ready 32-bit words and its blend from
// o.Blend alone, without a composite mode.
void Image::DrawRectShaderRaw(int w, int h, Shader* shader, const DrawRectShaderRawOptions* options) {
    copyCheck();
    if (isDisposed()) return;
    if (shader->IsDisposed()) hw::panicf("drovik: the given shader to DrawRectShaderRaw must not be disposed");
    static const DrawRectShaderRawOptions zero;
    const auto& o = options ? *options : zero;
    for (auto* s : o.Images)
        if (s) s->invokeUsageCallbacks();
    invokeUsageCallbacks();
    for (auto* s : o.Images)
        if (s) s->updateAccessTime();
    updateAccessTime();
    auto blend = o.Blend.internalBlend();
    std::array<ui::InternalImage*, 4> imgs{};
    std::array<Rectangle, 4> regions{};
    for (int k = 0; k < 4; ++k) {
        auto* s = o.Images[k];
        if (!s) continue;
        if (s->isDisposed()) hw::panicf("drovik: the given image to DrawRectShaderRaw must not be disposed");
        auto b = s->Bounds();
        if (b.Dx() != w || b.Dy() != h) hw::panicf("drovik: all the source images must be the same size with the rectangle");
        imgs[k] = s->image;
        regions[k] = s->adjustedBounds();
    }
    if (!o.Images[0] && shader->Unit() == shaderir::UnitPixels) regions[0] = Rectangle::Rect(0, 0, w, h);
    GeoM g = o.GeoM;
    const Image* root = original ? original : this;
    g.Translate(-root->bounds.Min.X, -root->bounds.Min.Y);
    auto e = g.elements32();
    if (g.det2x2() == 0) return;
    // The count is signed, so a negative one is caught here before appendUniformsRaw sees it.
    if (o.DwordCount < 0) hw::panicf("drovik: the dword count must not be negative: %d", o.DwordCount);
    ensureTmpVertices(48);
    float sx0 = static_cast<float>(regions[0].Min.X), sy0 = static_cast<float>(regions[0].Min.Y);
    graphics::QuadVerticesFromSrcAndMatrix(tmpVertices, sx0, sy0, sx0 + w, sy0 + h, e[0], e[1], e[2], e[3], e[4], e[5],
                                           o.ColorScale.R(), o.ColorScale.G(), o.ColorScale.B(), o.ColorScale.A());
    tmpUniforms.clear();
    shader->appendUniformsRaw(tmpUniforms, o.RawUniforms, o.DwordCount);
    image->DrawTriangles(imgs, std::span<float>(tmpVertices).first(48), graphics::QuadIndices, blend, adjustedBounds(),
                         regions, shader->Internal(), tmpUniforms, true);
}

// Writes the vertices into tmpVertices relative to the destination's root
// and the first source's root; answers the vertex count.
size_t Image::shaderVertices(std::span<const Vertex> vertices, const Image* src0) {
    size_t n = vertices.size();
    ensureTmpVertices(12 * n);
    const Image* root = original ? original : this;
    float dx = static_cast<float>(root->bounds.Min.X), dy = static_cast<float>(root->bounds.Min.Y);
    float sx = 0, sy = 0;
    // With no first source there is no origin to subtract, and the source coordinates pass through
    // as given.
    if (const Image* s0 = src0) {
        if (s0->isDisposed() && n > 0) hw::panicf("drovik: the image is already disposed");
        const Image* sr = s0->original ? s0->original : s0;
        sx = static_cast<float>(sr->bounds.Min.X), sy = static_cast<float>(sr->bounds.Min.Y);
    }
    for (size_t i = 0; i < n; ++i) {
        const auto& v = vertices[i];
        // Twelve floats per vertex: destination, source, colour, then the custom values. Only the
        // positions are shifted; colours are not scaled or premultiplied on this path.
        float* t = &tmpVertices[12 * i];
        t[0] = v.DstX - dx, t[1] = v.DstY - dy, t[2] = v.SrcX - sx, t[3] = v.SrcY - sy;
        t[4] = v.ColorR, t[5] = v.ColorG, t[6] = v.ColorB, t[7] = v.ColorA;
        t[8] = v.Custom0, t[9] = v.Custom1, t[10] = v.Custom2, t[11] = v.Custom3;
    }
    return n;
}

// Validates, flushes, rebases the vertices into scratch memory and sends them down with up to four
// sources. Options asking for a fill rule or anti-aliasing leave for the stencil path before these
// steps.
void Image::DrawTrianglesShader32(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices,
                                  Shader* shader, const DrawTrianglesShaderOptions* options) {
    if (options && (options->FillRule != FillRuleFillAll || options->AntiAlias)) {
        drawTrianglesShaderWithStencilBuffer(this, vertices, indices, shader, *options);
        return;
    }
    copyCheck();
    if (isDisposed()) return;
    if (shader->IsDisposed()) hw::panicf("drovik: the given shader to DrawTrianglesShader must not be disposed");
    if (indices.empty()) return;
    static const DrawTrianglesShaderOptions zero;
    const auto& o = options ? *options : zero;
    invokeUsageCallbacks();
    for (auto* s : o.Images)
        if (s) s->invokeUsageCallbacks();
    for (auto* s : o.Images)
        if (s) s->updateAccessTime();
    updateAccessTime();
    checkIndices(vertices, indices);
    auto blend = blendOf(o.CompositeMode, o.Blend);
    size_t n = shaderVertices(vertices, o.Images[0]);
    std::array<ui::InternalImage*, 4> imgs{};
    std::array<Rectangle, 4> regions{};
    int w0 = 0, h0 = 0;
    // Slot 0 sets the size that the others are compared with. If it is empty the expected size is
    // 0 by 0, so a later slot with pixels panics in a texel-unit shader.
    if (o.Images[0]) std::tie(w0, h0) = o.Images[0]->Size();
    for (int k = 0; k < 4; ++k) {
        auto* s = o.Images[k];
        if (!s) continue;
        if (s->isDisposed()) hw::panicf("drovik: the given image to DrawTrianglesShader must not be disposed");
        // In texels one coordinate pair has to fit all sources, so sizes must agree. Pixel-unit
        // shaders may mix sizes.
        if (k > 0 && shader->Unit() == shaderir::UnitTexels) {
            auto [w, h] = s->Size();
            if (w != w0 || h != h0) hw::panicf("drovik: all the source images must be the same size with the rectangle");
        }
        imgs[k] = s->image;
        regions[k] = s->adjustedBounds();
    }
    tmpUniforms.clear();
    shader->appendUniforms(tmpUniforms, o.Uniforms);
    image->DrawTriangles(imgs, std::span<float>(tmpVertices).first(12 * n), indices, blend, adjustedBounds(), regions,
                         shader->Internal(), tmpUniforms, true);
}

// Takes ready uniform words instead of named values and uses just Images and Blend from the
// options; fill rule, anti-aliasing and composite mode are not read here.
void Image::DrawTrianglesShaderRaw(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices,
                                   Shader* shader, const std::uint32_t* raw, std::int64_t count,
                                   const DrawTrianglesShaderOptions* options) {
    copyCheck();
    if (isDisposed()) return;
    if (shader->IsDisposed()) hw::panicf("drovik: the given shader to DrawTrianglesShaderRaw must not be disposed");
    if (indices.empty()) return;
    static const DrawTrianglesShaderOptions zero;
    const auto& o = options ? *options : zero;
    invokeUsageCallbacks();
    for (auto* s : o.Images)
        if (s) s->invokeUsageCallbacks();
    for (auto* s : o.Images)
        if (s) s->updateAccessTime();
    updateAccessTime();
    checkIndices(vertices, indices);
    auto blend = o.Blend.internalBlend();
    size_t n = shaderVertices(vertices, o.Images[0]);
    std::array<ui::InternalImage*, 4> imgs{};
    std::array<Rectangle, 4> regions{};
    for (int k = 0; k < 4; ++k) {
        auto* s = o.Images[k];
        if (!s) continue;
        if (s->isDisposed()) hw::panicf("drovik: the given image to DrawTrianglesShaderRaw must not be disposed");
        imgs[k] = s->image;
        regions[k] = s->adjustedBounds();
    }
    if (count < 0) hw::panicf("drovik: the dword count must not be negative: %d", count);
    // Emptied after the count check, so appendUniformsRaw starts on a clean list with a count of
    // zero or more.
    tmpUniforms.clear();
    shader->appendUniformsRaw(tmpUniforms, raw, count);
    image->DrawTriangles(imgs, std::span<float>(tmpVertices).first(12 * n), indices, blend, adjustedBounds(), regions,
                         shader->Internal(), tmpUniforms, true);
}

// The blur reads one image and writes another, so source and receiver must be different objects of
// equal size. An empty receiver returns before anything is flushed.
void Image::ApplyGaussianBlur(Image* src, float sigma) {
    copyCheck();
    if (!src) hw::panicf("drovik: the given image to ApplyGaussianBlur must not be nil");
    if (src->isDisposed()) hw::panicf("drovik: the given image to ApplyGaussianBlur must not be disposed");
    if (isDisposed()) return;
    if (src == this) hw::panicf("drovik: ApplyGaussianBlur source image must be different from the receiver");
    if (src->Size() != Size())
        hw::panicf("drovik: ApplyGaussianBlur requires the receiver and source images to be the same size");
    if (bounds.Empty()) return;
    invokeUsageCallbacks();
    src->invokeUsageCallbacks();
    updateAccessTime();
    src->updateAccessTime();
    // Without a positive sigma there is nothing to blur. The copy mode replaces the destination
    // instead of blending over it, and this path needs no MPS support.
    if (sigma <= 0) {
        DrawImageOptions o;
        o.CompositeMode = CompositeModeCopy;
        DrawImage(src, &o);
        return;
    }
    if (!theHost.load()->MPSBlurAvailable()) hw::panicf("drovik: ApplyGaussianBlur requires MPS blur support");
    image->GaussianBlur(src->image, src->adjustedBounds(), sigma, adjustedBounds());
}

// Acts on the root, so a call through a sub-image affects the whole image. Passing false hands
// down a null switch.
void Image::SetRedrawnEveryFrame(bool redrawn) {
    copyCheck();
    if (isDisposed()) return;
    originalImage()->image->SetDiscardSwitch(redrawn ? theHost.load()->DrawDiscardSwitch() : nullptr);
}

void Image::Fill(Color c) {
    copyCheck();
    if (isDisposed()) return;
    invokeUsageCallbacks();
    updateAccessTime();
    // Channels are 16-bit, so 65535 maps to 1.0 and 0x8000 to about 0.5.
    image->Fill(adjustedBounds(), c.R / 65535.0f, c.G / 65535.0f, c.B / 65535.0f, c.A / 65535.0f);
}

void Image::ReadPixels(std::span<std::uint8_t> pixels) {
    if (isDisposed()) hw::panicf("drovik: the image is already disposed");
    auto b = bounds;
    // Four bytes per pixel, multiplied in 64 bits from the first factor on: 32768 by 32768 pixels
    // need 4294967296 bytes, more than an int holds.
    auto need = static_cast<long long>(4) * b.Dx() * b.Dy();
    if (static_cast<long long>(pixels.size()) != need)
        hw::panicf("drovik: len(pixels) must be %d but %d at ReadPixels", need, static_cast<long long>(pixels.size()));
    // Queued work has to run first, or the caller would read pixels from before it.
    invokeUsageCallbacks();
    image->ReadPixels(pixels, adjustedBounds());
}

void Image::WritePixels(std::span<const std::uint8_t> pixels) {
    copyCheck();
    if (isDisposed()) return;
    invokeUsageCallbacks();
    image->WritePixels(pixels, adjustedBounds());
}

std::array<std::uint8_t, 4> Image::At(int x, int y) {
    // A disposed image or a point outside the bounds reads as transparent black instead of
    // panicking.
    if (isDisposed() || !bounds.Contains({x, y})) return {0, 0, 0, 0};
    invokeUsageCallbacks();
    const Image* root = original ? original : this;
    std::array<std::uint8_t, 4> px{};
    int rx = x - root->bounds.Min.X, ry = y - root->bounds.Min.Y;
    // Reads one pixel per call, so ReadPixels suits whole areas better.
    image->ReadPixels(px, Rectangle::Rect(rx, ry, rx + 1, ry + 1));
    return px;
}

Color Image::RGBA64At(int x, int y) {
    auto p = At(x, y);
    // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and 128 becomes
    // 32896.
    return Color{static_cast<std::uint16_t>(p[0] * 257), static_cast<std::uint16_t>(p[1] * 257),
                 static_cast<std::uint16_t>(p[2] * 257), static_cast<std::uint16_t>(p[3] * 257)};
}

void Image::Set(int x, int y, Color c) {
    copyCheck();
    if (isDisposed()) return;
    invokeUsageCallbacks();
    updateAccessTime();
    if (!bounds.Contains({x, y})) return;
    const Image* root = original ? original : this;
    int rx = x - root->bounds.Min.X, ry = y - root->bounds.Min.Y;
    // Keeps the high byte of each channel: 0x80FF is stored as 0x80 and comes back from RGBA64At
    // as 0x8080.
    const std::uint8_t px[4] = {static_cast<std::uint8_t>(c.R >> 8), static_cast<std::uint8_t>(c.G >> 8),
                                static_cast<std::uint8_t>(c.B >> 8), static_cast<std::uint8_t>(c.A >> 8)};
    image->WritePixels(px, Rectangle::Rect(rx, ry, rx + 1, ry + 1));
}

// Lets a caller pay for the vertex scratch memory before drawing. Only that buffer grows, to
// twelve floats per vertex, so 1000 vertices take 12000; the index count is checked for its sign
// and not stored.
void Image::ReserveDrawTriangles(std::int64_t vertexCount, std::int64_t indexCount) {
    copyCheck();
    if (vertexCount < 0 || vertexCount > maxVertices || indexCount < 0)
        hw::panicf("drovik: invalid image draw triangle capacity");
    auto need = static_cast<size_t>(vertexCount) * 12;
    // Resizes instead of reserving, because ensureTmpVertices looks at the size.
    if (tmpVertices.size() < need) tmpVertices.resize(need);
}

void Image::ReserveShaderUniforms(std::int64_t n) {
    copyCheck();
    if (n < 0) hw::panicf("drovik: invalid shader uniform capacity");
    // Capacity is enough here, as the draws clear this list and append to it.
    if (tmpUniforms.capacity() < static_cast<size_t>(n)) {
        // A fresh vector avoids copying old uniforms, which the next draw clears anyway.
        std::vector<std::uint32_t> v;
        v.reserve(static_cast<size_t>(n));
        tmpUniforms = std::move(v);
    }
}

void Image::PrepareAsSource() {
    copyCheck();
    if (isDisposed()) return;
    image->PrepareAsSource();
}

void Image::PrepareForRepeatedWrites() {
    copyCheck();
    if (isDisposed()) return;
    originalImage()->image->PrepareForRepeatedWrites();
}

}  // namespace drovik

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace drovik {

// Writes local time as digits, largest unit first, so names sort by time. The resolution is one
// second: two calls within it give the same text.
std::string datetimeForFilename() {
    std::time_t t = std::time(nullptr);
    std::tm tm = hw::LocalTime(t);
    char buf[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

imageDumper::imageDumper(KeyLookup l, KeyPressed p, Getenv g) : lookup(std::move(l)), pressed(std::move(p)), getenv(std::move(g)) {
    // An empty getenv falls back to the process environment; lookup and pressed have no fallback
    // and must be given if a key is to be used.
    if (!getenv)
        getenv = [](const char* n) {
            const char* v = std::getenv(n);
            // A missing variable gives a null pointer, which std::string must not be built from.
            return std::string(v ? v : "");
        };
}

std::string imageDumper::envScreenshotKey() const {
    auto v = getenv("DROVIKCORE_SCREENSHOT_KEY");
    // The first name takes precedence; a variable set to an empty string counts as unset.
    return v.empty() ? getenv("DROVIK_SCREENSHOT_KEY") : v;
}

std::string imageDumper::envInternalImagesKey() const {
    auto v = getenv("DROVIKCORE_INTERNAL_IMAGES_KEY");
    return v.empty() ? getenv("DROVIK_INTERNAL_IMAGES_KEY") : v;
}

// Turns key states into one-shot requests that dump carries out. The first call also reads the
// environment, so later changes to it go unnoticed.
hw::Result<void> imageDumper::update() {
    // A stored error is sticky: later calls return it and do no more work.
    if (err) return hw::Fail(*err);
    // The map doubles as the mark that the environment has been read.
    if (!keyState) {
        keyState = std::make_unique<std::map<int, int>>();
        auto name = envScreenshotKey();
        if (!name.empty()) {
            // Names are lower-cased before the lookup. The cast is needed because tolower is
            // undefined for negative char values.
            for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // A name that lookup does not know leaves the screenshot key off, without an error.
            if (auto k = lookup(name)) {
                hasScreenshotKey = true;
                screenshotKey = *k;
            }
        }
        if (!envInternalImagesKey().empty())
            std::fputs("DROVIKCORE_INTERNAL_IMAGES_KEY is disabled. Specify a build tag 'drovikcoredebug' to enable it.\n",
                       stderr);
    }
    if (hasScreenshotKey) {
        int& n = (*keyState)[screenshotKey];
        if (pressed(screenshotKey)) {
            ++n;
            // Fires on the first pressed update alone: holding the key for three updates counts 1,
            // 2, 3 and takes one picture. Releasing it resets the count and arms it again.
            if (n == 1) toTakeScreenshot = true;
        } else {
            n = 0;
        }
    }
    if (hasDumpInternalImagesKey) {
        int& n = (*keyState)[dumpInternalImagesKey];
        if (pressed(dumpInternalImagesKey)) {
            ++n;
            if (n == 1) toDumpInternalImages = true;
        } else {
            n = 0;
        }
    }
    return hw::Ok();
}

hw::Result<void> imageDumper::dump(Image* img, bool transparent) {
    if (toTakeScreenshot) {
        // Cleared before the attempt, so a failure is reported once and not retried on each later
        // dump.
        toTakeScreenshot = false;
        if (auto r = takeScreenshot(img, transparent); !r) return r;
    }
    // The atlas dump would follow; its flag is never set in this build.
    toDumpInternalImages = false;
    return hw::Ok();
}

// A root image is dumped itself; a sub-image is copied to an image of its own
// at the origin first, which the caller deallocates.
Image* imageDumper::screenshotTarget(Image* img, std::unique_ptr<Image>& copy) {
    if (!img->isSubImage()) return img;
    auto [w, h] = img->Size();
    NewImageOptions o;
    o.Unmanaged = true;
    copy = NewImageWithOptions(Rectangle::Rect(0, 0, w, h), &o);
    DrawImageOptions d;
    // Copying instead of blending carries the source's alpha over as it is.
    d.Blend = BlendCopy;
    auto b = img->Bounds();
    d.GeoM.Translate(-b.Min.X, -b.Min.Y);
    copy->DrawImage(img, &d);
    return copy.get();
}

hw::Result<void> imageDumper::takeScreenshot(Image* img, bool transparent) {
    auto name = "screenshot_" + datetimeForFilename() + ".png";
    // DumpScreenshot is called on the internal image and so bypasses the flush in
    // Image::ReadPixels; queued work has to be run here.
    img->invokeUsageCallbacks();
    std::unique_ptr<Image> copy;
    Image* target = screenshotTarget(img, copy);
    // Deallocates the copy on each return path and does nothing for a root image, where the
    // pointer is null. Being declared after copy, it runs before the unique_ptr frees the object.
    struct dealloc {
        Image* c;
        ~dealloc() {
            if (c) c->Deallocate();
        }
    } guard{copy.get()};
    auto path = target->internal()->DumpScreenshot(name, !transparent);
    if (!path) return hw::Fail(path.error());
    // The picture is already saved by now, but a message that cannot be written is still returned
    // as an error.
    if (std::fprintf(stderr, "Saved screenshot: %s\n", path->c_str()) < 0)
        return hw::Fail(hw::Error("drovik: writing the screenshot message failed"));
    return hw::Ok();
}

}  // namespace drovik
