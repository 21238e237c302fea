/*
 * Packs images into shared backend textures, with separate pages for sources and destinations, so
 * that a draw does not read the texture it writes. Inside a frame, draws, writes and releases act
 * at once under backendsM; outside one they are queued until a flush. A draw allocates lazily,
 * isolates its destination from its sources and notes which images were read or written.
 * BeginFrame restores textures if asked, runs the queue and moves images that keep being read to
 * source pages. EndFrame saves the textures to memory when a save is requested.
 */
#include "fork/drovik/internal/atlas/atlas.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <limits>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "fork/drovik/internal/graphics/vertex.hpp"
#include "fork/drovik/internal/graphicsmem/graphicsmem.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/panic.hpp"

namespace drovik::atlas {

// What saveGPUResources keeps of a backend so that restoreGPUResources can rebuild its texture.
// valid without pixels means there is nothing to upload and the texture comes back cleared. region
// is the part that pixels covers, in texture coordinates.
struct restoreInfo {
    bool valid = false;
    bool screen = false;
    std::optional<graphics::ManagedBytes> pixels;
    Rectangle region;
};

// One texture and what lies on it. With a page, several images share the texture, each in its own
// node; without one, a single image has it to itself. source is fixed when the backend is made,
// while sourceInThisFrame goes up when a draw or blur reads the texture and down again in
// EndFrame.
struct backend {
    int width = 0, height = 0;
    cq::ImagePtr backendImage;
    std::unique_ptr<packing::Page> page;
    bool screen = false;
    bool source = false;
    bool sourceInThisFrame = false;
    restoreInfo restore;

    packing::Node* tryAlloc(int w, int h);
};

// Placement and usage of an image, held by shared_ptr so that queued work can release the place
// after the Image is gone. backend_ is a plain pointer to an entry of theBackends and stays null
// until the image is first used. node is null when the image has a texture to itself.
struct imageImpl {
    int width = 0, height = 0;
    ImageType imageType = ImageTypeRegular;
    backend* backend_ = nullptr;
    // Goes up when a draw had to allocate its destination, so that putImagesOnSourceBackend does
    // not count that first use as one more write.
    bool backendCreatedInThisFrame = false;
    packing::Node* node = nullptr;
    // Rises by at most one per BeginFrame, however many draws read the image in between. Drawing
    // or writing to the image sets it back to zero.
    std::int64_t usedAsSourceCount = 0;
    // Counts frames that drew to the image. The higher it is, the longer the image has to be read
    // without a write before it is promoted.
    std::int64_t usedAsDestinationCount = 0;
    // Set by PrepareForRepeatedWrites and lowered by PrepareAsSource. It belongs to the image and
    // not to its place, so moveTo carries it over.
    bool sourcePromotionDisabled = false;
};

// An ordered set without hashing; forEach iterates a snapshot. Each image
// carries a flag per set, so membership tests cost nothing.
struct imageSmallSet {
    bool Image::*member;
    std::vector<Image*> s, tmp;
    explicit imageSmallSet(bool Image::*m) : member(m) {}
    void add(Image* i) {
        if (i->*member) return;
        i->*member = true;
        s.push_back(i);
    }
    void remove(Image* i) {
        if (!(i->*member)) return;
        i->*member = false;
        // The flag was checked first, so this linear search runs just for images that are in the
        // set.
        auto it = std::find(s.begin(), s.end(), i);
        if (it != s.end()) s.erase(it);
    }
    template <class F>
    void forEach(F&& f) {
        // Working on a copy lets f add or remove images without upsetting the loop. An image added
        // meanwhile is not visited in this round.
        tmp.assign(s.begin(), s.end());
        for (auto* i : tmp) f(i);
        tmp.clear();
    }
    void clear() {
        // The flags must go down along with the list, or add would take these images for members
        // and refuse them from then on.
        for (auto* i : s) i->*member = false;
        s.clear();
    }
};

// backendsM covers the images, the backends and the frame flags, while the deferred queue, the
// shader registry and the phase have locks of their own. Where backendsM is held together with one
// of those, it is taken first; keep that order to avoid a deadlock.
struct atlasState {
    // Recursive because an operation may destroy a temporary Image, and ~Image takes this lock
    // again on the same thread.
    std::recursive_mutex backendsM;
    // Counts the operations that held backendsM (and the shaders gone): a
    // draw ticket is good while no other operation has run since its draw.
    std::atomic<std::uint64_t> epoch{1};
    // Owns the backends. Images and the scratch list hold plain pointers to them, which survive
    // the growth of this vector because each backend is a heap object of its own, but not the
    // erase in deallocateImpl.
    std::vector<std::unique_ptr<backend>> theBackends;
    bool inFrame = false;
    bool initialized = false;
    // Zero until the first BeginFrame fills them in. Until then, placing an image on a page
    // panics.
    int minSourceSize = 0, minDestinationSize = 0, maxSize = 0;
    std::vector<backend*> sourceBackendsScratch;
    // Scratch vertices shared by the clears and copies of whole images. Each user fills it right
    // before its own draw, with no allocation in between, because an allocation may clear a
    // texture and overwrite it.
    std::array<float, 48> quad{};
    std::mutex deferredM;
    std::vector<std::function<void()>> deferred, deferredRunning;
    imageSmallSet imagesToPutOnSourceBackend{&Image::inSourceSet}, imagesUsedAsDestination{&Image::inDestinationSet};
    std::mutex registryM;
    // Shaders that currently hold an internal shader, kept so that a restore can drop them all.
    // These are plain pointers, so a Shader has to leave the set before it is gone.
    std::unordered_set<Shader*> shadersWithInternalShader;
    std::unique_ptr<Shader> nearest, linear, clear;
    bool builtinPending = false;
    std::mutex phaseM;
    // EndFrame turns SaveRequested into Saved, and BeginFrame turns Saved or RestoreRequested into
    // None.
    int phase = None;

    atlasState() { sourceBackendsScratch.reserve(16); }
};

namespace {
// Process-lifetime state: never destroyed, so images released at exit
// still find it.
atlasState& st() {
    static atlasState* s = new atlasState;
    return *s;
}

// backendsM for one public operation, which counts itself.
struct operationLock {
    std::lock_guard<std::recursive_mutex> lock;
    explicit operationLock(atlasState& s) : lock(s.backendsM) { s.epoch.fetch_add(1, std::memory_order_relaxed); }
};
}  // namespace

struct ops {
    // Extra pixels on the right and at the bottom: a 15x15 regular image takes a 16x16 region. A
    // full write in writePixels fills them with zeros.
    static int paddingSize(ImageType t) { return t == ImageTypeRegular ? 1 : 0; }

    // The 1 added to each side is the padding of a regular image. With a maxSize of 4096, a side
    // of 4095 still fits on a page and a side of 4096 does not.
    static bool canBePutOnAtlas(const imageImpl& m) {
        auto& s = st();
        if (s.minSourceSize == 0 || s.minDestinationSize == 0 || s.maxSize == 0)
            hw::panicf("atlas: min*Size or maxSize must be initialized");
        if (m.imageType != ImageTypeRegular) return false;
        return m.width + 1 <= s.maxSize && m.height + 1 <= s.maxSize;
    }

    // On every draw, up to six times: kept inline.
    [[gnu::always_inline]] static Rectangle regionWithPadding(const imageImpl& m) {
        if (!m.backend_) hw::panicf("atlas: backend must not be nil: not allocated yet?");
        // On a page the node tells where the image lies; with a texture to itself, the image
        // starts at the origin.
        if (m.node) return m.node->Region();
        int p = paddingSize(m.imageType);
        return Rectangle::Rect(0, 0, m.width + p, m.height + p);
    }

    // Takes deferredM alone, so it can be called with or without backendsM held, and also from a
    // queued function that is being run.
    static void appendDeferred(std::function<void()> f) {
        std::lock_guard lock(st().deferredM);
        st().deferred.push_back(std::move(f));
    }

    static void flushDeferred() {
        auto& s = st();
        {
            std::lock_guard lock(s.deferredM);
            // The functions run after deferredM is released, because they may queue more work,
            // which then waits for the next flush. Callers hold backendsM, since deferredRunning
            // is used outside deferredM.
            std::swap(s.deferred, s.deferredRunning);
        }
        for (auto& f : s.deferredRunning) f();
        s.deferredRunning.clear();
    }

    // Clears r by drawing a quad over it with the clear blend. No texture is read, so source
    // coordinates and colours can stay zero. Init must have made the clear shader before the first
    // call.
    static void clearImage(const cq::ImagePtr& tex, Rectangle r) {
        auto& s = st();
        graphics::QuadVerticesFromDstAndSrc(s.quad, static_cast<float>(r.Min.X), static_cast<float>(r.Min.Y),
                                            static_cast<float>(r.Max.X), static_cast<float>(r.Max.Y), 0, 0, 0, 0,
                                            0, 0, 0, 0);
        tex->DrawTriangles(std::array<cq::Image*, 4>{}, s.quad, graphics::QuadIndices, gd::BlendClear, r, {}, s.clear->ensureShader(), {});
    }

    // Copies texture to texture, below the level of Image, so no usage is counted and nothing is
    // moved. tryAlloc needs this while it is in the middle of replacing a backend's texture.
    static void copyQuad(const cq::ImagePtr& dst, const cq::ImagePtr& src, int w, int h) {
        auto& s = st();
        graphics::QuadVerticesFromDstAndSrc(s.quad, 0, 0, static_cast<float>(w), static_cast<float>(h), 0, 0,
                                            static_cast<float>(w), static_cast<float>(h), 1, 1, 1, 1);
        auto r = Rectangle::Rect(0, 0, w, h);
        dst->DrawTriangles({src.get(), nullptr, nullptr, nullptr}, s.quad, graphics::QuadIndices, gd::BlendCopy, r,
                           {r, {}, {}, {}}, s.nearest->ensureShader(), {});
    }

    static bool containsBackend(const std::vector<backend*>& xs, const backend* b) {
        return std::find(xs.begin(), xs.end(), b) != xs.end();
    }

    static backend* appendBackend(std::unique_ptr<backend> b) {
        auto* p = b.get();
        st().theBackends.push_back(std::move(b));
        return p;
    }

    // Tells ~Image that there is an allocation to release.
    static void registerHook(Image& i) { i.hookActive = true; }

    // The name work queued outside a frame keeps for o (none for null).
    template <class T>
    static std::shared_ptr<queuedName<T>> nameOf(T* o) {
        if (!o) return nullptr;
        // All work queued for an object shares this one name, so that a destructor can redirect it
        // in a single place.
        if (!o->queued) o->queued = std::make_shared<queuedName<T>>(queuedName<T>{o});
        return o->queued;
    }
    template <class T>
    static T* named(const std::shared_ptr<queuedName<T>>& n) {
        return n ? n->object : nullptr;
    }
    template <class T>
    static bool namedByQueuedWork(const T& o) {
        // The object holds one reference itself, so a count above one means that queued functions
        // still hold the name.
        return o.queued && o.queued.use_count() > 1;
    }
    // A draw outside a frame, kept for the next one. The caller's buffer is
    // not kept, so owed vertices are finished now. Out of the way of the
    // draws inside a frame.
    [[gnu::cold, gnu::noinline]] static void queueDraw(Image& d, const std::array<Image*, 4>& srcs,
                                                      std::span<float> vertices, std::span<const std::uint32_t> indices,
                                                      gd::Blend blend, Rectangle dstRegion,
                                                      const std::array<Rectangle, 4>& srcRegions, Shader* shader,
                                                      std::span<const std::uint32_t> uniforms,
                                                      const cq::VertexPrep* prep) {
        // The indices and uniforms are copied as well, because the caller's spans need not outlive
        // the call.
        std::vector<float> vs(vertices.begin(), vertices.end());
        if (prep) cq::ApplyVertexPrep(*prep, vertices.data(), vs.data(), vs.size() / graphics::VertexFloatCount);
        std::vector<std::uint32_t> is(indices.begin(), indices.end()), us(uniforms.begin(), uniforms.end());
        std::array<std::shared_ptr<queuedName<Image>>, 4> sources;
        for (int k = 0; k < 4; ++k) sources[k] = nameOf(srcs[k]);
        appendDeferred([dst = nameOf(&d), sources = std::move(sources), vs = std::move(vs), is = std::move(is),
                        us = std::move(us), blend, dstRegion, srcRegions, sh = nameOf(shader)]() mutable {
            std::array<Image*, 4> ss{};
            for (int k = 0; k < 4; ++k) ss[k] = named(sources[k]);
            drawTriangles(*dst->object, ss, vs, is, blend, dstRegion, srcRegions, named(sh), us);
        });
    }

    // The stand-in of a gone image or shader once the work that named it has
    // run (in a frame): it goes as its original would have.
    static void retire(Image* standIn) {
        standIn->queued.reset();
        // Released at once, since the flush runs inside a frame. With hookActive down afterwards,
        // the destructor has nothing left to queue.
        if (standIn->hookActive) deallocateImpl(*standIn->impl);
        standIn->hookActive = false;
        delete standIn;
    }
    static void retire(Shader* standIn) {
        // Needed for the same reason as with images. The deallocate that follows then leaves
        // ~Shader no internal shader to queue for disposal.
        standIn->queued.reset();
        standIn->deallocate();
        delete standIn;
    }

    // Gives img a place. Screen and float16 images get a texture of their own. A regular image
    // takes room on an existing page of the wanted kind, or else on a new page, and the remaining
    // types get a texture of exactly their size. exclude lists backends whose pages must not be
    // used, so that a destination does not land on a texture that is being read.
    static void allocate(Image& img, const std::vector<backend*>& exclude, bool asSource) {
        auto& s = st();
        auto& m = *img.impl;
        if (m.backend_) hw::panicf("atlas: the image is already allocated");
        registerHook(img);
        switch (m.imageType) {
        case ImageTypeScreen: {
            if (asSource) hw::panicf("atlas: a screen image cannot be created as a source");
            auto b = std::make_unique<backend>();
            b->width = m.width, b->height = m.height, b->screen = true;
            b->backendImage = cq::Image::NewImage(m.width, m.height, true);
            clearImage(b->backendImage, Rectangle::Rect(0, 0, m.width, m.height));
            m.backend_ = appendBackend(std::move(b));
            return;
        }
        case ImageTypeFloat16: {
            auto b = std::make_unique<backend>();
            b->width = m.width, b->height = m.height, b->source = asSource;
            b->backendImage = cq::Image::NewFloat16Image(m.width, m.height, "float16");
            clearImage(b->backendImage, Rectangle::Rect(0, 0, m.width, m.height));
            m.backend_ = appendBackend(std::move(b));
            return;
        }
        default:
            break;
        }
        if (s.minSourceSize == 0 || s.minDestinationSize == 0 || s.maxSize == 0)
            hw::panicf("atlas: min*Size or maxSize must be initialized");
        int p = paddingSize(m.imageType);
        int w = m.width + p, h = m.height + p;
        if (m.imageType == ImageTypeRegular && w <= s.maxSize && h <= s.maxSize) {
            // Takes the first page in order of creation that has room. Backends without a page
            // fail in tryAlloc, so a texture that belongs to one image is passed over.
            for (auto& b : s.theBackends) {
                if (b->source != asSource || containsBackend(exclude, b.get())) continue;
                if (auto* n = b->tryAlloc(w, h)) {
                    m.backend_ = b.get();
                    m.node = n;
                    return;
                }
            }
            int start = asSource ? s.minSourceSize : s.minDestinationSize;
            // Each side doubles on its own from the starting size: with a start of 1024, a padded
            // size of 1500x300 gets a 2048x1024 page.
            int pw = start, ph = start;
            while (pw < w) {
                if (pw >= s.maxSize) hw::panicf("atlas: the image being put on an atlas is too big: width: %d, height: %d", m.width, m.height);
                pw *= 2;
            }
            while (ph < h) {
                if (ph >= s.maxSize) hw::panicf("atlas: the image being put on an atlas is too big: width: %d, height: %d", m.width, m.height);
                ph *= 2;
            }
            auto b = std::make_unique<backend>();
            b->width = pw, b->height = ph, b->source = asSource;
            b->backendImage = cq::Image::NewImage(pw, ph, false);
            // The page may grow later, up to maxSize; tryAlloc then replaces the texture with a
            // larger one.
            b->page = packing::NewPage(pw, ph, s.maxSize);
            clearImage(b->backendImage, Rectangle::Rect(0, 0, pw, ph));
            auto* bp = appendBackend(std::move(b));
            auto* n = bp->page->Alloc(w, h);
            if (!n) hw::panicf("atlas: Alloc result must not be nil at allocate");
            m.backend_ = bp;
            m.node = n;
            return;
        }
        // A regular image gets here only when it is too big for a page, so it panics. The other
        // types have no padding and may fill maxSize exactly.
        if (w > s.maxSize || h > s.maxSize)
            hw::panicf("atlas: the image being put on an atlas is too big: width: %d, height: %d", m.width, m.height);
        auto b = std::make_unique<backend>();
        b->width = w, b->height = h, b->source = asSource;
        b->backendImage = cq::Image::NewImage(w, h, false);
        clearImage(b->backendImage, Rectangle::Rect(0, 0, w, h));
        m.backend_ = appendBackend(std::move(b));
    }

    // Gives the image's place back. While other images remain on the page, just this region is
    // cleared; otherwise the texture is disposed and the backend erased. Calling it again does
    // nothing more, because backend_ is null by then.
    static void deallocateImpl(imageImpl& m) {
        auto& s = st();
        m.usedAsSourceCount = 0;
        m.usedAsDestinationCount = 0;
        if (!m.backend_) {
            m.node = nullptr;
            return;
        }
        auto* b = m.backend_;
        if (m.node) {
            // Read before Free, because the node belongs to the page and must not be used once it
            // is freed.
            auto r = m.node->Region();
            b->page->Free(m.node);
            if (!b->page->IsEmpty()) {
                // allocate does not clear a region it takes on an existing page, so a freed region
                // has to be left blank for the next image.
                if (b->backendImage) clearImage(b->backendImage, r);
                m.backend_ = nullptr;
                m.node = nullptr;
                return;
            }
        }
        if (b->backendImage) b->backendImage->Dispose();
        b->backendImage.reset();
        b->restore = {};
        auto it = std::find_if(s.theBackends.begin(), s.theBackends.end(), [&](auto& x) { return x.get() == b; });
        if (it == s.theBackends.end()) hw::panicf("atlas: backend not found at an image being deallocated");
        // Destroys the backend, so b dangles from here on.
        s.theBackends.erase(it);
        m.backend_ = nullptr;
        m.node = nullptr;
    }

    // Called when the image is about to change: it has to collect its reads anew before it can be
    // promoted.
    static void resetUsedAsSourceCount(Image& i) {
        i.impl->usedAsSourceCount = 0;
        st().imagesToPutOnSourceBackend.remove(&i);
    }

    // Lists the backends read so far in this frame, with first in front when it is given. first
    // may show up twice, which does no harm because the list is just searched.
    static void collectSourceBackends(backend* first) {
        auto& s = st();
        s.sourceBackendsScratch.clear();
        if (first) s.sourceBackendsScratch.push_back(first);
        for (auto& b : s.theBackends)
            if (b->sourceInThisFrame) s.sourceBackendsScratch.push_back(b.get());
    }

    // moveTo: T's allocation becomes D's.
    static void moveTo(Image& t, Image& d) {
        deallocateImpl(*d.impl);
        d.hookActive = false;
        bool keep = d.impl->sourcePromotionDisabled;
        // A new impl takes the place of the old one, so a reference to the old *d.impl is no
        // longer good after this call. The usage counts come from t, a fresh temporary, and
        // therefore start at zero again.
        d.impl = std::make_shared<imageImpl>(*t.impl);
        d.impl->sourcePromotionDisabled = keep;
        if (d.impl->backend_) d.hookActive = true;
        // t must let go of the place before it is destroyed, or ~Image would queue the release of
        // an allocation that d now uses.
        t.hookActive = false;
        t.impl->backend_ = nullptr;
        t.impl->node = nullptr;
    }

    // Makes d fit to be drawn to while the first nl backends of l are read. An unallocated d gets
    // a place. If d lies on a page that one of the sources also uses, it is copied to a temporary
    // on another page and takes over that place.
    static void ensureIsolatedFromSource(Image& d, const std::array<backend*, 4>& l, int nl) {
        auto& s = st();
        resetUsedAsSourceCount(d);
        s.imagesUsedAsDestination.add(&d);
        auto& m = *d.impl;
        if (!m.backend_) {
            collectSourceBackends(nullptr);
            // Keeps the new place off the backends that earlier draws of this frame have read too,
            // not just off those of this draw.
            allocate(d, s.sourceBackendsScratch, false);
            d.impl->backendCreatedInThisFrame = true;
            return;
        }
        // With a texture to itself, d can clash only with itself as a source, and the caller
        // panics on that.
        if (!m.node) return;
        bool inL = false;
        for (int i = 0; i < nl; ++i) inL |= l[i] == m.backend_;
        if (!inL) return;
        Image t(m.width, m.height, m.imageType);
        collectSourceBackends(m.backend_);
        std::vector<backend*> x = s.sourceBackendsScratch;
        allocate(t, x, false);
        // Filled after t is allocated, because allocating may clear a new texture, and clearImage
        // overwrites the same quad.
        auto& q = s.quad;
        graphics::QuadVerticesFromDstAndSrc(q, 0, 0, static_cast<float>(m.width), static_cast<float>(m.height), 0, 0,
                                            static_cast<float>(m.width), static_cast<float>(m.height), 1, 1, 1, 1);
        auto r = Rectangle::Rect(0, 0, m.width, m.height);
        // The nested call goes no deeper: t already has a place, and it is not on d's page, so it
        // is not moved again.
        drawTriangles(t, {&d, nullptr, nullptr, nullptr}, q, graphics::QuadIndices, gd::BlendCopy, r, {r, {}, {}, {}},
                      s.nearest.get(), {});
        moveTo(t, d);
    }

    // Expects a frame and backendsM held. Sources are allocated first, then d is isolated from
    // them, and after that the regions are looked up, because both steps can change where an image
    // lies.
    static void drawTriangles(Image& d, const std::array<Image*, 4>& srcs, std::span<float> vs,
                              std::span<const std::uint32_t> is, gd::Blend blend, Rectangle dstRegion,
                              std::array<Rectangle, 4> srcRegions, Shader* shader,
                              std::span<const std::uint32_t> uniforms,
                              const cq::VertexPrep* prep = nullptr, DrawTicket* ticket = nullptr) {
        auto& s = st();
        std::array<backend*, 4> l{};
        int nl = 0;
        for (auto* src : srcs) {
            if (!src) continue;
            // A source that was never written is allocated here and reads as blank. It goes on a
            // source page when the destination is a regular image.
            if (!src->impl->backend_) allocate(*src, {}, d.impl->imageType == ImageTypeRegular);
            l[nl++] = src->impl->backend_;
            // Must come before ensureIsolatedFromSource, which keeps a new destination off the
            // backends marked here.
            src->impl->backend_->sourceInThisFrame = true;
        }
        ensureIsolatedFromSource(d, l, nl);
        // Checked after isolation, when a clash on a shared page has been resolved by moving d.
        // What is left is an image drawn onto itself, where source and destination move together.
        for (auto* src : srcs)
            if (src && src->impl->backend_->backendImage == d.impl->backend_->backendImage)
                hw::panicf("atlas: Image.DrawTriangles: source must be different from the receiver");
        auto dr = regionWithPadding(*d.impl);
        float dx = static_cast<float>(dr.Min.X), dy = static_cast<float>(dr.Min.Y);
        float sx = 0, sy = 0;
        // Just the first source shifts the source coordinates of the vertices; the other three are
        // placed through srcRegions alone.
        if (srcs[0]) {
            auto sr = regionWithPadding(*srcs[0]->impl);
            sx = static_cast<float>(sr.Min.X), sy = static_cast<float>(sr.Min.Y);
        }
        // The queue moves the vertices into texture space as it copies them:
        // one pass over a full battlefield's buffer instead of two.
        cq::VertexShift shift;
        shift.mode = cq::VertexShift::Destination;
        shift.dx = dx, shift.dy = dy;
        if (srcs[0]) {
            shift.mode = cq::VertexShift::DestinationAndSource;
            shift.sx = sx, shift.sy = sy;
            // Texel coordinates are fractions of the whole texture, so the size of the backend
            // texture has to go along, not the size of the image.
            if (shader->Unit() == shaderir::UnitTexels) {
                auto [iw, ih] = srcs[0]->impl->backend_->backendImage->InternalSize();
                shift.mode = cq::VertexShift::DestinationAndSourceTexels;
                shift.texW = static_cast<float>(iw), shift.texH = static_cast<float>(ih);
            }
        }
        // From image to texture coordinates: for an image placed at (64, 0), the region from (0,
        // 0) to (16, 16) becomes (64, 0) to (80, 16).
        dstRegion = dstRegion.Add(dr.Min);
        std::array<cq::Image*, 4> texs{};
        for (int k = 0; k < 4; ++k) {
            auto* src = srcs[k];
            if (!src) continue;
            auto& r = srcRegions[k];
            // An empty region is left as it is, so that one which was not set stays all zero and
            // does not turn into an offset rectangle.
            if (r.Min.X < r.Max.X && r.Min.Y < r.Max.Y) r = r.Add(regionWithPadding(*src->impl).Min);
            texs[k] = src->impl->backend_->backendImage.get();
            promotionBookkeeping(*src);
        }
        d.impl->backend_->backendImage->DrawTriangles(texs, vs, is, blend, dstRegion, srcRegions,
                                                      shader->ensureShader(), uniforms, shift, prep);
        // A ticket is filled for draws with one source, in the first slot, and no uniforms. After
        // any other draw it keeps the zero epoch that DrawTriangles gave it.
        if (ticket && srcs[0] && !srcs[1] && !srcs[2] && !srcs[3] && uniforms.empty()) {
            // Read at the end of the draw: destroying the temporary in ensureIsolatedFromSource
            // counts as an operation, so a value read earlier would already be out of date.
            ticket->epoch = s.epoch.load(std::memory_order_relaxed);
            ticket->dst = &d;
            ticket->src = srcs[0];
            ticket->srcBackend = srcs[0]->impl->backend_;
            ticket->shift = shift;
            ticket->dstOffset = dr.Min;
            ticket->ignoresRegions = cq::theCommandQueueManager().lastDrawIgnoresRegions();
        }
    }

    // What promotionBookkeeping would leave as it is.
    static bool bookkept(const Image& src) {
        // These conditions have to follow promotionBookkeeping. Membership in the set counts as
        // well, because adding a member again changes nothing.
        const auto& m = *src.impl;
        return m.sourcePromotionDisabled || (m.backend_ && m.backend_->source) || src.inSourceSet ||
               !canBePutOnAtlas(m);
    }

    // The draw its ticket's draw would have been with src and dstRegion in
    // place of its own: the same destination and source texture, every
    // mark already made, only the source's place on its page moving the
    // vertices differently.
    static bool drawAgain(Image& d, const DrawTicket& t, const Image& src, Rectangle dstRegion,
                          const cq::VertexSource& vs, const graphics::IndexSource& is, const cq::VertexPrep* prep) {
        auto& s = st();
        // Comparing d by address is enough, because ~Image counts as an operation: an image made
        // later at the same address meets a different epoch.
        if (t.epoch != s.epoch.load(std::memory_order_relaxed) || t.dst != &d) return false;
        if (&src != t.src) {
            // Another source will do if it lies on the same texture, the draw did not depend on
            // regions, and no promotion mark is due, since this path makes none.
            if (!t.ignoresRegions || src.impl->backend_ != t.srcBackend || !bookkept(src)) return false;
        }
        cq::VertexShift shift = t.shift;
        if (&src != t.src) {
            auto sr = regionWithPadding(*src.impl);
            // Mode and texture size still hold, as the texture is the same; just the offset of the
            // source changes.
            shift.sx = static_cast<float>(sr.Min.X), shift.sy = static_cast<float>(sr.Min.Y);
        }
        return d.impl->backend_->backendImage->AppendToLastDraw(vs, is, dstRegion.Add(t.dstOffset), shift, prep);
    }

    // Puts src up for counting at the next BeginFrame. Images on a source page, too big for a page
    // or marked for repeated writes are left out.
    static void promotionBookkeeping(Image& src) {
        auto& m = *src.impl;
        if (m.sourcePromotionDisabled || (m.backend_ && m.backend_->source)) return;
        if (canBePutOnAtlas(m)) st().imagesToPutOnSourceBackend.add(&src);
    }

    static void writePixels(Image& i, std::span<const std::uint8_t> p, Rectangle r) {
        // Four bytes per pixel: a 10x4 region needs 160 bytes. The casts come first so that the
        // product is computed in size_t and not in int.
        size_t want = 4 * static_cast<size_t>(r.Dx()) * static_cast<size_t>(r.Dy());
        if (r.Empty()) want = 0;
        if (p.size() != want) hw::panicf("atlas: len(p) must be %d but %d", static_cast<long long>(want), static_cast<long long>(p.size()));
        resetUsedAsSourceCount(i);
        auto& m = *i.impl;
        if (!m.backend_) {
            // With nothing to write, the image stays unallocated.
            if (p.empty()) return;
            allocate(i, {}, m.imageType == ImageTypeRegular);
        }
        auto pr = regionWithPadding(*i.impl);
        auto& b = *i.impl->backend_;
        // A full write covers the padding as well, so no old pixels stay there. For a 3x2 image
        // the buffer is 4x3, with the pixels at the top left and zeros in the last column and row.
        if (r == Rectangle::Rect(0, 0, m.width, m.height) && i.impl->imageType == ImageTypeRegular && !p.empty()) {
            int pw = pr.Dx(), ph = pr.Dy();
            auto bytes = graphics::NewManagedBytes(static_cast<size_t>(pw) * ph * 4, [&](std::span<std::uint8_t> bs) {
                // The bottom row is zeroed here and the last pixel of each other row in the loop,
                // so the buffer is filled completely.
                std::memset(bs.data() + static_cast<size_t>(ph - 1) * pw * 4, 0, static_cast<size_t>(pw) * 4);
                for (int y = 0; y < ph - 1; ++y) {
                    std::memset(bs.data() + (static_cast<size_t>(y) * pw + pw - 1) * 4, 0, 4);
                    if (y < r.Dy())
                        std::memcpy(bs.data() + static_cast<size_t>(y) * pw * 4,
                                    p.data() + static_cast<size_t>(y) * r.Dx() * 4, static_cast<size_t>(r.Dx()) * 4);
                }
            });
            b.backendImage->WritePixels(std::move(bytes), pr);
            return;
        }
        // Other writes send just r, moved to the place of the image, and leave the padding alone.
        auto rr = r.Add(pr.Min);
        if (!p.empty()) {
            auto bytes = graphics::NewManagedBytes(p.size(), [&](std::span<std::uint8_t> bs) {
                std::memcpy(bs.data(), p.data(), p.size());
            });
            b.backendImage->WritePixels(std::move(bytes), rr);
        } else if (b.backendImage) {
            clearImage(b.backendImage, rr);
        }
    }

    // Takes the steps of drawTriangles in the same order: allocate and mark the source, isolate
    // the destination, then move both regions into texture coordinates, which is correct only once
    // neither image moves any more.
    static void gaussianBlur(Image& d, Image& src, Rectangle srcRegion, float sigma, Rectangle dstRegion) {
        if (!src.impl->backend_) allocate(src, {}, d.impl->imageType == ImageTypeRegular);
        src.impl->backend_->sourceInThisFrame = true;
        ensureIsolatedFromSource(d, {src.impl->backend_, nullptr, nullptr, nullptr}, 1);
        if (d.impl->backend_->backendImage == src.impl->backend_->backendImage)
            hw::panicf("atlas: Image.GaussianBlur: source must be different from the receiver");
        promotionBookkeeping(src);
        d.impl->backend_->backendImage->GaussianBlur(src.impl->backend_->backendImage,
                                                     srcRegion.Add(regionWithPadding(*src.impl).Min), sigma,
                                                     dstRegion.Add(regionWithPadding(*d.impl).Min));
    }

    static bool isOnSourceBackend(const Image& i) { return i.impl->backend_ && i.impl->backend_->source; }

    // Moves an image to a source page by drawing it into a temporary there and taking over the
    // temporary's place. An image without a place is simply allocated on a source page, and one
    // already there is left alone.
    static void putOnSourceBackend(Image& i) {
        auto& s = st();
        auto& m = *i.impl;
        if (!m.backend_) {
            allocate(i, {}, true);
            return;
        }
        if (m.backend_->source) return;
        if (s.minSourceSize == 0 || s.minDestinationSize == 0 || s.maxSize == 0)
            hw::panicf("atlas: min*Size or maxSize must be initialized");
        if (!canBePutOnAtlas(m))
            hw::panicf("atlas: putOnSourceBackend cannot be called on a image that cannot be on an atlas");
        Image t(m.width, m.height, ImageTypeRegular);
        allocate(t, {}, true);
        // Filled after t has its place, since a new page is cleared through the same quad.
        auto& q = s.quad;
        graphics::QuadVerticesFromDstAndSrc(q, 0, 0, static_cast<float>(m.width), static_cast<float>(m.height), 0, 0,
                                            static_cast<float>(m.width), static_cast<float>(m.height), 1, 1, 1, 1);
        auto r = Rectangle::Rect(0, 0, m.width, m.height);
        drawTriangles(t, {&i, nullptr, nullptr, nullptr}, q, graphics::QuadIndices, gd::BlendCopy, r,
                      {r, {}, {}, {}}, s.nearest.get(), {});
        moveTo(t, i);
        // Goes through i.impl, because moveTo has replaced the impl that m refers to.
        i.impl->usedAsSourceCount = 0;
        if (!isOnSourceBackend(i)) hw::panicf("atlas: i must be on a source backend but not");
    }

    // Reserves room for all present backends plus the extra first entry, the most that
    // collectSourceBackends can list for them.
    static void prepareSourceScratch() {
        auto& s = st();
        s.sourceBackendsScratch.clear();
        s.sourceBackendsScratch.reserve(s.theBackends.size() + 1);
    }

    // Promotes the image at once without waiting for its reads to add up, and undoes
    // PrepareForRepeatedWrites. An image that cannot be on a page keeps its place.
    static void prepareAsSource(Image& i) {
        auto& s = st();
        i.impl->sourcePromotionDisabled = false;
        if (s.minSourceSize == 0 || s.minDestinationSize == 0 || s.maxSize == 0)
            hw::panicf("atlas: min*Size or maxSize must be initialized");
        if (canBePutOnAtlas(*i.impl)) {
            putOnSourceBackend(i);
            i.impl->usedAsSourceCount = 0;
            s.imagesToPutOnSourceBackend.remove(&i);
        }
        prepareSourceScratch();
    }

    // Keeps the image out of promotion until PrepareAsSource is called. It does not move the
    // image, so one on a source page stays there for now.
    static void prepareForRepeatedWrites(Image& i) {
        i.impl->sourcePromotionDisabled = true;
        i.impl->usedAsSourceCount = 0;
        st().imagesToPutOnSourceBackend.remove(&i);
        prepareSourceScratch();
    }

    // Stops at the top value, because overflow of a signed integer is undefined.
    static void saturatingInc(std::int64_t& x) {
        if (x < std::numeric_limits<std::int64_t>::max()) ++x;
    }

    // Turns the marks collected since the last call into counts, and promotes images that were
    // read often enough. Destinations come first, because their counts set the threshold for the
    // sources.
    static void putImagesOnSourceBackend() {
        auto& s = st();
        s.imagesUsedAsDestination.forEach([](Image* i) {
            auto& m = *i->impl;
            if (m.backend_) {
                if (!m.backendCreatedInThisFrame) saturatingInc(m.usedAsDestinationCount);
                m.backendCreatedInThisFrame = false;
            } else {
                m.usedAsDestinationCount = 0;
            }
        });
        s.imagesUsedAsDestination.clear();
        s.imagesToPutOnSourceBackend.forEach([](Image* i) {
            auto& m = *i->impl;
            if (!m.backend_) {
                m.usedAsSourceCount = 0;
                return;
            }
            saturatingInc(m.usedAsSourceCount);
            // An image needs 10 frames of reads if no drawing to it was counted, 20 after one
            // counted frame and 80 after three. The shift is capped at 31, which keeps the
            // threshold well within 64 bits.
            std::int64_t threshold = std::int64_t{10} << std::min<std::int64_t>(m.usedAsDestinationCount, 31);
            if (m.usedAsSourceCount >= threshold) {
                putOnSourceBackend(*i);
                i->impl->usedAsSourceCount = 0;
            }
        });
        // An image has to be read again to be counted in the next round.
        s.imagesToPutOnSourceBackend.clear();
    }

    static hw::Result<void> saveGPUResources() {
        auto& s = st();
        // Queued work runs first, so that the saved pixels include it.
        flushDeferred();
        hw::Result<void> result = hw::Ok();
        for (auto& b : s.theBackends) {
            if (!b->backendImage) continue;
            // The pixels of a screen are not read back; it is rebuilt as a cleared screen texture.
            if (b->screen) {
                b->restore = {};
                b->restore.valid = true;
                b->restore.screen = true;
                continue;
            }
            // On a page, just the part that holds images is read back, which may be empty.
            Rectangle r = b->page ? b->page->AllocatedRegion() : Rectangle::Rect(0, 0, b->width, b->height);
            b->restore = {};
            if (!r.Empty()) {
                std::vector<std::uint8_t> tmp(static_cast<size_t>(r.Dx()) * r.Dy() * 4);
                gd::PixelsArgs a{tmp, r};
                // The driver graphics of the read is the one flushing this frame.
                auto rr = b->backendImage->ReadPixels(saveDriver, std::span<const gd::PixelsArgs>(&a, 1));
                if (!rr) {
                    result = rr;
                    break;
                }
                b->restore.pixels = graphics::NewManagedBytes(tmp.size(), [&](std::span<std::uint8_t> d) {
                    std::memcpy(d.data(), tmp.data(), tmp.size());
                });
            }
            b->restore.valid = true;
            b->restore.region = r;
        }
        // The phase moves on after a failed read too; the error itself goes back to the caller of
        // EndFrame.
        finishSavingGPUResources();
        return result;
    }

    static hw::Result<void> restoreGPUResources(gd::Graphics* g) {
        auto& s = st();
        if (auto r = cq::ResetGraphicsDriverState(g); !r) return r;
        // The internal shaders and all old textures go before anything new is made. The clear
        // shader goes with them and is made again by the first clearImage that needs it.
        deallocateInternalShaders();
        for (auto& b : s.theBackends) {
            if (b->backendImage) b->backendImage->Dispose();
            b->backendImage.reset();
        }
        for (auto& b : s.theBackends) {
            if (!b->restore.valid) continue;
            b->backendImage = cq::Image::NewImage(b->width, b->height, b->restore.screen);
            // The upload fills just the saved region, so the rest is cleared first. When the
            // region is the whole texture, the clear can be skipped.
            if (b->restore.region != Rectangle::Rect(0, 0, b->width, b->height))
                clearImage(b->backendImage, Rectangle::Rect(0, 0, b->width, b->height));
            if (b->restore.pixels) b->backendImage->WritePixels(std::move(*b->restore.pixels), b->restore.region);
        }
        return hw::Ok();
    }

    static void deallocateInternalShaders() {
        auto& s = st();
        std::vector<Shader*> keys;
        {
            std::lock_guard lock(s.registryM);
            // Copied out because deallocate takes registryM and erases from the set. Calling it
            // with the lock held would deadlock, and it would change the set during the loop.
            keys.assign(s.shadersWithInternalShader.begin(), s.shadersWithInternalShader.end());
        }
        for (auto* k : keys) k->deallocate();
        std::lock_guard lock(s.registryM);
        s.shadersWithInternalShader.clear();
    }

    // Set by EndFrame right before it calls saveGPUResources, which takes no driver argument; it
    // means nothing outside that call.
    static inline gd::Graphics* saveDriver = nullptr;
};

// Asks the page for room and returns null when there is no page or no space. Alloc may have grown
// the page beyond the texture, in which case a larger texture takes over here, before the node is
// used.
packing::Node* backend::tryAlloc(int w, int h) {
    if (!page) return nullptr;
    auto* n = page->Alloc(w, h);
    if (!n) return nullptr;
    auto [pw, ph] = page->Size();
    auto [iw, ih] = backendImage->InternalSize();
    if (iw < pw || ih < ph) {
        auto ni = cq::Image::NewImage(pw, ph, screen);
        // The added area must start blank, because images placed there later are not cleared on
        // allocation.
        ops::clearImage(ni, Rectangle::Rect(0, 0, pw, ph));
        // The old content goes to the same coordinates, so the regions of the images already on
        // the page still match.
        ops::copyQuad(ni, backendImage, iw, ih);
        backendImage->Dispose();
        backendImage = ni;
        width = pw;
        height = ph;
    }
    return n;
}

// ---- Image ----

Image::Image(int width, int height, ImageType type) : impl(std::make_shared<imageImpl>()) {
    // No texture is made here; that waits for the first write, draw or blur that involves the
    // image, or for PrepareAsSource.
    impl->width = width;
    impl->height = height;
    impl->imageType = type;
}

Image::Image(std::shared_ptr<imageImpl> state) : impl(std::move(state)) {}

Image::~Image() {
    auto& s = st();
    operationLock lock(s);
    s.imagesToPutOnSourceBackend.remove(this);
    s.imagesUsedAsDestination.remove(this);
    if (ops::namedByQueuedWork(*this)) {
        // Work queued for the image has yet to run: a stand-in with its
        // pixels takes its place until then.
        auto* standIn = new Image(impl);
        standIn->hookActive = hookActive;
        standIn->queued = std::move(queued);
        standIn->queued->object = standIn;
        ops::appendDeferred([standIn] { ops::retire(standIn); });
        return;
    }
    if (hookActive) {
        // The queued function holds the impl, because the Image itself is gone when it runs.
        auto m = impl;
        ops::appendDeferred([m] { ops::deallocateImpl(*m); });
    }
}

int Image::Width() const { return impl->width; }
int Image::Height() const { return impl->height; }
ImageType Image::Type() const { return impl->imageType; }
bool Image::IsAllocated() const { return impl->backend_ != nullptr; }
bool Image::IsOnSourceBackend() const { return ops::isOnSourceBackend(*this); }
Rectangle Image::PaddedRegion() const { return ops::regionWithPadding(*impl); }
// Null while the image has no place. The pointer is good for a short time only: page growth, a
// restore or a move gives the image another texture.
cq::Image* Image::Texture() const { return impl->backend_ ? impl->backend_->backendImage.get() : nullptr; }
std::int64_t Image::UsedAsSourceCount() const { return impl->usedAsSourceCount; }

void Image::DrawTriangles(const std::array<Image*, 4>& srcs, std::span<float> vertices,
                          std::span<const std::uint32_t> indices, gd::Blend blend, Rectangle dstRegion,
                          const std::array<Rectangle, 4>& srcRegions, Shader* shader,
                          std::span<const std::uint32_t> uniforms, const cq::VertexPrep* prep,
                          DrawTicket* ticket) {
    auto& s = st();
    operationLock lock(s);
    // Zero matches no operation, because the count starts at 1 and goes up, so a ticket is useless
    // until a draw fills it in.
    if (ticket) ticket->epoch = 0;
    if (!s.inFrame) {
        ops::queueDraw(*this, srcs, vertices, indices, blend, dstRegion, srcRegions, shader, uniforms, prep);
        return;
    }
    ops::drawTriangles(*this, srcs, vertices, indices, blend, dstRegion, srcRegions, shader, uniforms, prep, ticket);
}

bool Image::DrawAgain(const DrawTicket& ticket, const Image& src, Rectangle dstRegion, const cq::VertexSource& vertices,
                      const graphics::IndexSource& indices, const cq::VertexPrep* prep) {
    // Not an operation of its own: it leaves the count, so tickets stay good.
    std::lock_guard lock(st().backendsM);
    return ops::drawAgain(*this, ticket, src, dstRegion, vertices, indices, prep);
}

void Image::GaussianBlur(Image* src, Rectangle srcRegion, float sigma, Rectangle dstRegion) {
    auto& s = st();
    operationLock lock(s);
    if (!s.inFrame) {
        ops::appendDeferred([d = ops::nameOf(this), from = ops::nameOf(src), srcRegion, sigma, dstRegion] {
            ops::gaussianBlur(*d->object, *from->object, srcRegion, sigma, dstRegion);
        });
        return;
    }
    ops::gaussianBlur(*this, *src, srcRegion, sigma, dstRegion);
}

void Image::WritePixels(std::span<const std::uint8_t> pixels, Rectangle region) {
    auto& s = st();
    operationLock lock(s);
    if (!s.inFrame) {
        // The pixels are copied, because the caller's span need not live until the flush.
        std::vector<std::uint8_t> copy(pixels.begin(), pixels.end());
        ops::appendDeferred(
            [d = ops::nameOf(this), copy = std::move(copy), region] { ops::writePixels(*d->object, copy, region); });
        return;
    }
    ops::writePixels(*this, pixels, region);
}

// The first value tells whether the read took place. False with an Ok result means there was no
// frame, so the caller can try again in one; false with an error means that the read failed.
std::pair<bool, hw::Result<void>> Image::ReadPixels(gd::Graphics* g, std::span<std::uint8_t> pixels,
                                                    Rectangle region) {
    auto& s = st();
    operationLock lock(s);
    if (!s.inFrame) return {false, hw::Ok()};
    // Writes still in the queue must land first, or the read would miss them.
    ops::flushDeferred();
    // An image without a texture reads as zeros, and that counts as a read that took place.
    if (!impl->backend_ || !impl->backend_->backendImage) {
        std::fill(pixels.begin(), pixels.end(), 0);
        return {true, hw::Ok()};
    }
    gd::PixelsArgs a{pixels, region.Add(ops::regionWithPadding(*impl).Min)};
    auto r = impl->backend_->backendImage->ReadPixels(g, std::span<const gd::PixelsArgs>(&a, 1));
    if (!r) return {false, r};
    return {true, hw::Ok()};
}

void Image::Deallocate() {
    hookActive = false;
    auto& s = st();
    operationLock lock(s);
    if (s.inFrame) {
        ops::deallocateImpl(*impl);
        return;
    }
    // Looked up when it runs: work queued before it may have moved the image
    // to another allocation, and a gone image has its stand-in.
    ops::appendDeferred([d = ops::nameOf(this)] { ops::deallocateImpl(*d->object->impl); });
}

hw::Result<std::string> Image::DumpScreenshot(gd::Graphics* g, const std::string& name, bool blackbg) {
    auto& s = st();
    operationLock lock(s);
    if (!s.inFrame) hw::panicf("atlas: DumpScreenshots must be called in between BeginFrame and EndFrame");
    if (!impl->backend_) return hw::Fail(hw::Error("atlas: the image is not allocated"));
    return impl->backend_->backendImage->Dump(g, name, blackbg, Rectangle::Rect(0, 0, impl->width, impl->height));
}

void Image::PrepareAsSource() {
    auto& s = st();
    operationLock lock(s);
    if (s.inFrame)
        ops::prepareAsSource(*this);
    else
        ops::appendDeferred([d = ops::nameOf(this)] { ops::prepareAsSource(*d->object); });
}

void Image::PrepareForRepeatedWrites() {
    auto& s = st();
    operationLock lock(s);
    if (s.inFrame)
        ops::prepareForRepeatedWrites(*this);
    else
        ops::appendDeferred([d = ops::nameOf(this)] { ops::prepareForRepeatedWrites(*d->object); });
}

// ---- Shader ----

Shader::Shader(std::shared_ptr<shaderir::Program> ir_, std::string name_)
    : ir(std::move(ir_)), unit(ir->Unit), name(std::move(name_)) {}

Shader::~Shader() {
    auto& s = st();
    // A shader made at this address later is not this one.
    s.epoch.fetch_add(1, std::memory_order_relaxed);
    if (queued) {
        operationLock lock(s);
        if (ops::namedByQueuedWork(*this)) {
            // Draws queued with the shader have yet to run: a stand-in with
            // its program and internal shader takes its place until then.
            auto* standIn = new Shader(ir, name);
            standIn->shader = std::move(shader);
            standIn->queued = std::move(queued);
            standIn->queued->object = standIn;
            {
                std::lock_guard registry(s.registryM);
                s.shadersWithInternalShader.erase(this);
                if (standIn->shader) s.shadersWithInternalShader.insert(standIn);
            }
            ops::appendDeferred([standIn] { ops::retire(standIn); });
            return;
        }
    }
    {
        std::lock_guard lock(s.registryM);
        s.shadersWithInternalShader.erase(this);
    }
    if (shader) {
        // The queued function keeps its own reference, since the Shader is gone by then.
        auto sh = shader;
        ops::appendDeferred([sh] { sh->Dispose(); });
    }
}

// Makes the internal shader on first use and returns the same one until deallocate. precompile
// therefore has no effect when the shader already exists.
cq::ShaderPtr Shader::ensureShaderForPrecompile(bool precompile) {
    if (shader) return shader;
    shader = cq::Shader::NewShaderForPrecompile(ir, name, precompile);
    std::lock_guard lock(st().registryM);
    st().shadersWithInternalShader.insert(this);
    return shader;
}

std::pair<bool, hw::Result<void>> Shader::Precompile() {
    operationLock lock(st());
    auto s = ensureShaderForPrecompile(true);
    return s->Precompile();
}

// Drops the internal shader at once. The program in ir stays, so ensureShaderForPrecompile can
// make it again.
void Shader::deallocate() {
    if (!shader) return;
    shader->Dispose();
    shader.reset();
    std::lock_guard lock(st().registryM);
    st().shadersWithInternalShader.erase(this);
}

void Shader::Deallocate() {
    auto& s = st();
    operationLock lock(s);
    if (s.inFrame) {
        deallocate();
        return;
    }
    // Runs after the work queued before it, which may still draw with the
    // shader; a gone shader has its stand-in by then.
    ops::appendDeferred([d = ops::nameOf(this)] { d->object->deallocate(); });
}

// ---- package operations ----

void Init(const CompileFunc& compile, std::string_view nearestSource, std::string_view linearSource) {
    static const char* const clearSource = "//zemt:unit pixels\n\npackage main\n\nfunc Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n\treturn vec4(0)\n}\n";
    // The three sources are compiled at the same time, so compile must bear being called from
    // several threads.
    auto n = std::async(std::launch::async, [&] { return compile(nearestSource); });
    auto l = std::async(std::launch::async, [&] { return compile(linearSource); });
    auto c = std::async(std::launch::async, [&] { return compile(clearSource); });
    // All three are awaited before any result is checked, because the tasks refer to the
    // parameters of this call.
    auto nr = n.get(), lr = l.get(), cr = c.get();
    if (!nr) hw::panicf("atlas: compiling the nearest shader failed: %w", nr.error());
    if (!lr) hw::panicf("atlas: compiling the linear shader failed: %w", lr.error());
    if (!cr) hw::panicf("atlas: compiling the clear shader failed: %w", cr.error());
    auto& s = st();
    s.nearest = std::make_unique<Shader>(*nr, "nearest");
    s.linear = std::make_unique<Shader>(*lr, "linear");
    s.clear = std::make_unique<Shader>(*cr, "clear");
    // Init may run more than once, but the trim hook is registered a single time.
    static std::once_flag hookOnce;
    std::call_once(hookOnce, [] { graphicsmem::RegisterTrimHook(trimSourceBackendsMemory); });
}

void AppendDeferred(std::function<void()> f) { ops::appendDeferred(std::move(f)); }

Shader* NearestShader() { return st().nearest.get(); }
Shader* LinearShader() { return st().linear.get(); }
Shader* ClearShader() { return st().clear.get(); }

namespace {

// Asks the built-in shaders in turn and stops at the first that is not done, so one call may cover
// just some of them. A shader without an internal shader counts as done. Once all are done, the
// flag goes down and later calls return at once.
std::pair<bool, hw::Result<void>> pollBuiltinShaderPrecompile() {
    auto& s = st();
    if (!s.builtinPending) return {true, hw::Ok()};
    for (auto* sh : {s.nearest.get(), s.linear.get(), s.clear.get()}) {
        auto [done, err] = sh->HasInternalShader() ? sh->Precompile() : std::pair<bool, hw::Result<void>>{true, hw::Ok()};
        if (done && !err) return {false, err};
        if (!done) return {false, hw::Ok()};
    }
    s.builtinPending = false;
    return {true, hw::Ok()};
}

}  // namespace

// Opens a frame. The order matters: driver state and built-in shaders first, then a restore if one
// is due, then the queued work that draws on the textures, and last the promotions.
hw::Result<void> BeginFrame(gd::Graphics* g) {
    auto& s = st();
    operationLock lock(s);
    if (s.inFrame) hw::panicf("atlas: inFrame must be false in BeginFrame");
    // Goes up before the early returns below, so EndFrame has to follow even when this call fails
    // or stops early; otherwise the next BeginFrame panics.
    s.inFrame = true;
    if (!s.initialized) {
        s.initialized = true;
        auto r = cq::InitializeGraphicsDriverState(g);
        if (!s.theBackends.empty()) hw::panicf("atlas: all the images must be not on an atlas before the game starts");
        if (s.minSourceSize == 0) s.minSourceSize = 1024;
        if (s.minDestinationSize == 0) s.minDestinationSize = 16;
        if (s.maxSize == 0) {
            int m = cq::MaxImageSize(g);
            int p = 0;
            if (m > 0) {
                // Finds the largest power of two not above m: 5000 gives 4096, and 4096 stays
                // 4096.
                p = 1;
                while (p <= m / 2) p <<= 1;
            }
            s.maxSize = p;
        }
        if (!r) return r;
    }
    auto [ready, err] = pollBuiltinShaderPrecompile();
    if (!err) return err;
    // Shaders that are not ready are no error. The queued work just waits for a later frame.
    if (!ready) return hw::Ok();
    if (startRestoringGPUResourcesIfNeeded())
        if (auto r = ops::restoreGPUResources(g); !r) return r;
    // Also drops what was saved when no restore was asked for, which frees the copies of the
    // pixels.
    for (auto& b : s.theBackends) b->restore = {};
    ops::flushDeferred();
    // Comes after the flush, so that the reads and writes of queued draws count in this round.
    ops::putImagesOnSourceBackend();
    return hw::Ok();
}

hw::Result<void> EndFrame(gd::Graphics* g) {
    auto& s = st();
    operationLock lock(s);
    if (!s.inFrame) hw::panicf("atlas: inFrame must be true in EndFrame");
    // Reads are tracked per frame, so the next one starts with no backend marked.
    for (auto& b : s.theBackends) b->sourceInThisFrame = false;
    hw::Result<void> r = hw::Ok();
    bool save;
    {
        std::lock_guard pl(s.phaseM);
        // Copied so that phaseM is free again below: finishSavingGPUResources takes it too, and it
        // is not recursive.
        save = s.phase == SaveRequested;
    }
    if (save) {
        ops::saveDriver = g;
        r = ops::saveGPUResources();
    }
    // Lowered after the save, whose flush may run functions that call public methods; with the
    // flag down, those would just queue themselves again.
    s.inFrame = false;
    return r;
}

hw::Result<void> SwapBuffers(gd::Graphics* g) {
    auto& s = st();
    operationLock lock(s);
    if (s.inFrame) hw::panicf("atlas: inFrame must be false in SwapBuffer");
    return cq::FlushCommands(g, true);
}

hw::Result<void> EndFrameWithoutPresent(gd::Graphics* g) {
    auto& s = st();
    operationLock lock(s);
    if (s.inFrame) hw::panicf("atlas: inFrame must be false in EndFrameWithoutPresent");
    return cq::EndFrameWithoutPresent(g);
}

hw::Result<std::string> DumpImages(gd::Graphics* g, const std::string& dir) {
    auto& s = st();
    operationLock lock(s);
    if (!s.inFrame) hw::panicf("atlas: DumpImages must be called in between BeginFrame and EndFrame");
    // Collects whole backend textures, so images that share a page end up in one picture.
    std::vector<cq::ImagePtr> imgs;
    for (auto& b : s.theBackends)
        if (b->backendImage) imgs.push_back(b->backendImage);
    return cq::Image::DumpImages(imgs, g, dir);
}

bool StartupShadersReady() {
    operationLock lock(st());
    return !st().builtinPending;
}

std::int64_t TotalGPUImageMemoryUsageInBytes() {
    auto& s = st();
    operationLock lock(s);
    std::int64_t total = 0;
    for (auto& b : s.theBackends) {
        if (!b->backendImage) continue;
        auto [w, h] = b->backendImage->InternalSize();
        // Widened before multiplying, so large textures do not overflow an int. A 1024x1024
        // texture adds 4194304 bytes.
        total += static_cast<std::int64_t>(w) * h * 4;
    }
    return total;
}

std::string phaseString(int p) {
    switch (p) {
    case None: return "None";
    case SaveRequested: return "SaveRequested";
    case Saved: return "Saved";
    case RestoreRequested: return "RestoreRequested";
    default: return hw::Sprintf("gpuResourcesStatePhase(%d)", p);
    }
}

// Moves SaveRequested to Saved. In the other known phases it logs an error, changes nothing and
// returns false.
bool finishSavingGPUResources() {
    auto& s = st();
    std::lock_guard lock(s.phaseM);
    hw::log::Printf("DEBUG atlas: finishSavingGPUResources was called phase=%s", phaseString(s.phase));
    switch (s.phase) {
    case SaveRequested:
        s.phase = Saved;
        return true;
    case None:
    case Saved:
    case RestoreRequested:
        hw::log::Printf("ERROR atlas: finishSavingGPUResources was called unexpectedly phase=%s", phaseString(s.phase));
        return false;
    default:
        hw::panicf("atlas: invalid gpuResourcesStatePhase: %d", s.phase);
    }
}

// Settles the phase at the start of a frame and returns true when the textures have to be rebuilt.
// A SaveRequested phase is left alone, because EndFrame acts on it.
bool startRestoringGPUResourcesIfNeeded() {
    auto& s = st();
    std::lock_guard lock(s.phaseM);
    if (s.phase != None) hw::log::Printf("DEBUG atlas: startRestoringGPUResourcesIfNeeded was called phase=%s", phaseString(s.phase));
    switch (s.phase) {
    case None:
    case SaveRequested:
        return false;
    // A frame has begun with no request to restore, so the textures are still in place and the
    // saved copies are not needed.
    case Saved:
        s.phase = None;
        return false;
    case RestoreRequested:
        s.phase = None;
        return true;
    default:
        hw::panicf("atlas: invalid gpuResourcesStatePhase: %d", s.phase);
    }
}

// True from the EndFrame that saved the textures until the phase changes again, at the latest when
// a BeginFrame gets as far as checking it.
bool IsSuspended() {
    std::lock_guard lock(st().phaseM);
    return st().phase == Saved;
}

void setGPUResourcesPhaseForTest(int p) {
    std::lock_guard lock(st().phaseM);
    st().phase = p;
}
int gpuResourcesPhaseForTest() {
    std::lock_guard lock(st().phaseM);
    return st().phase;
}

void trimSourceBackendsMemory() {
    auto& s = st();
    operationLock lock(s);
    // Every slot up to the capacity, so no disposed backend stays referenced.
    s.sourceBackendsScratch.assign(s.sourceBackendsScratch.capacity(), nullptr);
    // clear keeps the capacity, so the next collection need not allocate.
    s.sourceBackendsScratch.clear();
}

int BackendCount() {
    operationLock lock(st());
    return static_cast<int>(st().theBackends.size());
}
size_t sourceBackendsScratchSize() { return st().sourceBackendsScratch.size(); }
size_t sourceBackendsScratchCapacity() { return st().sourceBackendsScratch.capacity(); }
size_t sourceBackendsScratchStaleSlotsForTest() {
    const auto& v = st().sourceBackendsScratch;
    size_t n = 0;
    for (size_t i = 0; i < v.capacity(); i++) {
        std::uintptr_t slot = 0;
        std::memcpy(&slot, reinterpret_cast<const unsigned char*>(v.data()) + i * sizeof(void*), sizeof slot);
        n += slot != 0;
    }
    return n;
}

// Clearing the sets also lowers the flags in the images that were in them. The sizes, initialized
// and the shaders stay, so the next BeginFrame skips the first-time setup.
void ResetForTest() {
    auto& s = st();
    operationLock lock(s);
    s.theBackends.clear();
    s.inFrame = false;
    s.imagesToPutOnSourceBackend.clear();
    s.imagesUsedAsDestination.clear();
    std::lock_guard dl(s.deferredM);
    s.deferred.clear();
}

}  // namespace drovik::atlas
