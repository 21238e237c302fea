/*
 * FillPath copies a path into the queue of its destination's original image and registers a usage
 * callback on that image. The queue is drawn by finishFillPaths, reached from the callback, from
 * Flush, or when the context or its destination changes; a change of options draws it in place.
 * fillPaths then lays out the shared atlas, adds fans and curve triangles into the stencil
 * regions, and resolves each region with a cover quad. One lock guards the queues, callback ids,
 * state pool and atlas, and a second one guards the shaders. A flush holds the first while it
 * takes the second, so shader code must not take them the other way round.
 */
#include "fork/drovik/vector/fill.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

#include "fork/drovik/internal/graphicsmem/graphicsmem.hpp"
#include "fork/drovik/vector/atlas.hpp"
#include "fork/drovik/vector/shaders.hpp"
#include "internal/core/panic.hpp"

namespace drovik::vector {

namespace {

// A small map kept in one array: a handful of destinations at a time, and
// inserting into reserved room allocates nothing.
template <class V>
class flatMap {
public:
    // The pointer leads into the array, so set, erase and resize can make it stale. Copy the value
    // out before calling them.
    V* find(Image* k) {
        for (auto& e : entries)
            if (e.first == k) return &e.second;
        return nullptr;
    }
    void set(Image* k, V v) {
        if (V* p = find(k)) {
            *p = v;
            return;
        }
        entries.push_back({k, v});
    }
    void erase(Image* k) {
        for (size_t i = 0; i < entries.size(); i++) {
            if (entries[i].first != k) continue;
            // The last entry fills the gap, so erasing does not keep the order.
            entries[i] = entries.back();
            entries.pop_back();
            return;
        }
    }
    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    // Replaces the storage by a copy with room for n entries.
    void resize(size_t n) {
        std::vector<std::pair<Image*, V>> c;
        c.reserve(std::max(n, entries.size()));
        c.assign(entries.begin(), entries.end());
        entries.swap(c);
    }
    // Unlike the clear of a vector, this releases the storage too.
    void clear() { std::vector<std::pair<Image*, V>>().swap(entries); }

private:
    std::vector<std::pair<Image*, V>> entries;
};

// One coverage sample: its offset within the pixel, the color channel that collects its count, and
// the half of the stencil region it is drawn to. Four channels times two halves hold the eight
// anti-aliasing samples.
struct sample {
    float x, y;
    float r, g, b, a;
    int half;
};

constexpr sample noAASamples[1] = {{0, 0, 1, 0, 0, 0, 0}};

// The 8-sample pattern of Direct3D, in sixteenths of a pixel.
constexpr sample aaSamples[8] = {
    {1.f / 16, -3.f / 16, 1, 0, 0, 0, 0}, {-1.f / 16, 3.f / 16, 0, 1, 0, 0, 0},
    {5.f / 16, 1.f / 16, 0, 0, 1, 0, 0},  {-3.f / 16, -5.f / 16, 0, 0, 0, 1, 0},
    {-5.f / 16, 5.f / 16, 1, 0, 0, 0, 1}, {-7.f / 16, -1.f / 16, 0, 1, 0, 0, 1},
    {3.f / 16, 7.f / 16, 0, 0, 1, 0, 1},  {7.f / 16, -7.f / 16, 0, 0, 0, 1, 1},
};

void trimAtlasMemory();

// A raw state pointer in fillPathsStates belongs either to a FillContext or, when its context is
// null, to the map entry itself, until finishFillPaths puts it into the pool. The keys of both
// maps are original images, not sub-images.
struct packageState {
    packageState() { graphicsmem::RegisterTrimHook(trimAtlasMemory); }

    std::mutex fillPathsM;
    flatMap<fillPathsState*> fillPathsStates;
    flatMap<int64_t> fillPathCallbackIDs;
    std::vector<std::unique_ptr<fillPathsState>> fillPathsStatePool;
    atlas theAtlas;

    std::mutex stencilShadersM;
    std::unique_ptr<Shader> stencilShader, bezierShader;
    std::unique_ptr<Shader> nonZeroShaders[2], evenOddShaders[2];
};

// Never destroyed: images released at exit must still find the atlas.
packageState& pkg() {
    static packageState* s = new packageState;
    return *s;
}

hw::Result<Shader*> ensureShader(std::unique_ptr<Shader>& slot, const char* source) {
    auto& s = pkg();
    std::lock_guard lock(s.stencilShadersM);
    // A failed compilation leaves the slot empty, so the next call tries again. A filled slot is
    // not replaced, and the returned pointers stay valid.
    if (slot) return slot.get();
    auto made = newShader(source, "");
    if (!made) return hw::Fail(made.error());
    slot = std::move(*made);
    return slot.get();
}

hw::Result<Shader*> ensureStencilBufferShaders() { return ensureShader(pkg().stencilShader, stencilShaderSource); }
hw::Result<Shader*> ensureStencilBufferBezierShader() { return ensureShader(pkg().bezierShader, bezierShaderSource); }
hw::Result<Shader*> ensureStencilBufferNonZeroShader(bool antialias) {
    return ensureShader(pkg().nonZeroShaders[antialias ? 1 : 0],
                        antialias ? nonZeroAAShaderSource : nonZeroShaderSource);
}
hw::Result<Shader*> ensureStencilBufferEvenOddShader(bool antialias) {
    return ensureShader(pkg().evenOddShaders[antialias ? 1 : 0],
                        antialias ? evenOddAAShaderSource : evenOddShaderSource);
}

// `format` names the shader in the stop message.
Shader* mustShader(hw::Result<Shader*> r, const char* format) {
    if (!r) hw::panicf(format, r.error().Message());
    return *r;
}

void finishFillPaths(Image* dst);

void fillPathCallback(Image* image) {
    // The maps are keyed by original images, so a sub-image could not be found in them.
    if (image->isSubImage()) hw::panicf("vector: dst must be the original image");
    std::lock_guard lock(pkg().fillPathsM);
    finishFillPaths(image);
}

void registerCallback(Image* dst) {
    auto id = dst->addUsageCallback(fillPathCallback);
    pkg().fillPathCallbackIDs.set(dst, id);
}

void unregisterCallback(Image* dst) {
    auto& s = pkg();
    if (int64_t* id = s.fillPathCallbackIDs.find(dst)) {
        dst->removeUsageCallback(*id);
        s.fillPathCallbackIDs.erase(dst);
    }
}

// Draws and retires the queue of dst. The caller holds fillPathsM, and a queue for dst must exist.
void finishFillPaths(Image* dst) {
    auto& s = pkg();
    // This must come before the drawing below: the callback takes fillPathsM, which is already
    // held here and is not recursive, so a call from within the flush would deadlock.
    unregisterCallback(dst);
    fillPathsState** q = s.fillPathsStates.find(dst);
    if (!q) hw::panicf("vector: fillPathsState must exist here");
    fillPathsState* state = *q;
    state->fillPaths(dst);
    state->reset();
    s.fillPathsStates.erase(dst);
    // A context owns its state and is only detached from the destination. Any other state goes
    // back to the pool, which takes over ownership.
    if (state->context) {
        state->context->activeDst = nullptr;
    } else {
        s.fillPathsStatePool.emplace_back(state);
    }
}

fillPathsState* takePooledState() {
    auto& pool = pkg().fillPathsStatePool;
    if (pool.empty()) return new fillPathsState;
    // The caller now owns the state through a raw pointer, and the map entry carries that
    // ownership until the flush.
    fillPathsState* s = pool.back().release();
    pool.pop_back();
    return s;
}

void trimAtlasMemory() {
    auto& s = pkg();
    std::lock_guard lock(s.fillPathsM);
    // The atlas can go even while fills are queued, since it holds no queued data and each flush
    // lays it out anew. The maps and the pool are released only when nothing is pending.
    s.theAtlas.trimMemory();
    if (s.fillPathsStates.empty() && s.fillPathCallbackIDs.empty()) {
        s.fillPathsStates.clear();
        s.fillPathCallbackIDs.clear();
        std::vector<std::unique_ptr<fillPathsState>>().swap(s.fillPathsStatePool);
    }
}

void mustNotBeDisposed(Image* img) {
    if (img->isDisposed()) hw::panicf("drovik: the image is already disposed");
}

}  // namespace

// Keeps paths, bounds and colors parallel: entry i of each describes the same fill. A null path
// adds to none of them.
void fillPathsState::addPath(const Path* path, Rectangle b, const ::drovik::ColorScale& c) {
    if (!path) return;
    // A slot left by an earlier flush is used before a new one is made, which saves allocations.
    if (pathsLen == paths.size()) paths.emplace_back();
    Path& p = paths[pathsLen++];
    p.copySubPathsFrom(*path);
    bounds.push_back(b);
    colors.push_back(c);
}

void fillPathsState::reset() {
    // Only the used slots are emptied, and the slots themselves remain for the next batch.
    for (size_t i = 0; i < pathsLen; i++) paths[i].Reset();
    pathsLen = 0;
    bounds.clear();
    colors.clear();
}

void fillPathsState::fillPaths(Image* dst) {
    if (colors.size() != pathsLen) hw::panicf("vector: the number of paths and colors must be the same");
    mustNotBeDisposed(dst);
    auto& at = pkg().theAtlas;
    Image* root = dst->originalImage();
    // The stencil work would only feed a cover draw that is dropped.
    if (root->internal() != nullptr && root->internal()->Discarding()) return;
    // Runs even for an empty queue, where it just clears the old layout.
    at.setPaths(root->Bounds(), paths, pathsLen, antialias, bounds);
    if (pathsLen == 0) return;

    std::span<const sample> samples = antialias ? std::span<const sample>(aaSamples) : std::span<const sample>(noAASamples);
    std::array<ImageView, 2>* views = context ? &context->stencilViews : nullptr;

    Shader* stencilShader =
        mustShader(ensureStencilBufferShaders(), "vector: failed to create stencil buffer shader: %v");
    DrawTrianglesShaderOptions stencilOptions;
    // Additive blending lets overlapping triangles sum up in the channel of their sample.
    stencilOptions.Blend = BlendLighter;

    // Gives null for a path with nothing visible, and the passes below skip it.
    auto stencilAt = [&](size_t i, int half) {
        Image* st = at.stencilBufferImageAt(i, antialias, half, views);
        if (st) mustNotBeDisposed(st);
        return st;
    };
    auto vertex = [](point p, float ox, float oy, const sample& s) {
        Vertex v;
        v.DstX = p.x + ox;
        v.DstY = p.y + oy;
        // The color is not a paint color: it is 1 in the channel of this sample and 0 in the
        // others, so samples sharing a half don't mix.
        v.ColorR = s.r, v.ColorG = s.g, v.ColorB = s.b, v.ColorA = s.a;
        return v;
    };

    // Fans from each sub-path's start.
    for (size_t i = 0; i < pathsLen; i++) {
        for (const sample& s : samples) {
            Image* st = stencilAt(i, s.half);
            if (!st) continue;
            Rectangle sb = st->Bounds();
            Point pos = at.pathRenderingPositionAt(i);
            // Moves the path from destination to page coordinates, then shifts it by the sample
            // offset. With the path's corner at x = 100 and its region at 224, a point at x = 110
            // lands at 234, plus 1/16 for the first anti-aliasing sample.
            float ox = static_cast<float>(sb.Min.X) - static_cast<float>(pos.X) + s.x;
            float oy = static_cast<float>(sb.Min.Y) - static_cast<float>(pos.Y) + s.y;
            vertices.clear();
            indices.clear();
            Path& path = paths[i];
            for (size_t k = 0; k < path.subPathCount(); k++) {
                subPath& sp = path.subPathAt(k);
                if (!sp.isValid()) continue;
                auto start = static_cast<uint32_t>(vertices.size());
                vertices.push_back(vertex(sp.start, ox, oy, s));
                point prev = sp.start;
                for (const op& o : sp.ops) {
                    // A quadratic counts here as its chord from prev to p2. The next pass accounts
                    // for the area between chord and curve.
                    point end = o.typ == opTypeQuadTo ? o.p2 : o.p1;
                    auto u = static_cast<uint32_t>(vertices.size());
                    vertices.push_back(vertex(prev, ox, oy, s));
                    vertices.push_back(vertex(end, ox, oy, s));
                    // Each segment makes a triangle with the start of the sub-path. For a square
                    // A, B, C, D these are AAB, which has no area, BAC and CAD. An open sub-path
                    // fills as if closed, because the closing edge ends at the fan's own center.
                    indices.push_back(u);
                    indices.push_back(start);
                    indices.push_back(u + 1);
                    prev = end;
                }
            }
            st->DrawTrianglesShader32(vertices, indices, stencilShader, &stencilOptions);
        }
    }

    // Curve triangles of the quadratics.
    Shader* bezierShader =
        mustShader(ensureStencilBufferBezierShader(), "vector: failed to create stencil buffer bezier shader: %v");
    for (size_t i = 0; i < pathsLen; i++) {
        for (const sample& s : samples) {
            Image* st = stencilAt(i, s.half);
            if (!st) continue;
            Rectangle sb = st->Bounds();
            Point pos = at.pathRenderingPositionAt(i);
            float ox = static_cast<float>(sb.Min.X) - static_cast<float>(pos.X) + s.x;
            float oy = static_cast<float>(sb.Min.Y) - static_cast<float>(pos.Y) + s.y;
            vertices.clear();
            indices.clear();
            Path& path = paths[i];
            for (size_t k = 0; k < path.subPathCount(); k++) {
                subPath& sp = path.subPathAt(k);
                if (!sp.isValid()) continue;
                point prev = sp.start;
                for (const op& o : sp.ops) {
                    if (o.typ != opTypeQuadTo) {
                        // Straight segments draw nothing here but still move the current point on,
                        // or the next curve would start at the wrong place.
                        prev = o.p1;
                        continue;
                    }
                    auto k0 = static_cast<uint32_t>(vertices.size());
                    Vertex a = vertex(prev, ox, oy, s), b = vertex(o.p1, ox, oy, s), c = vertex(o.p2, ox, oy, s);
                    // With (0, 0) at the start, these coordinates satisfy u * u = v along the
                    // curve. At its middle the corners weigh 1/4, 1/2 and 1/4, which gives u = 0.5
                    // and v = 0.25.
                    b.Custom0 = 0.5f;
                    c.Custom0 = 1;
                    c.Custom1 = 1;
                    vertices.push_back(a);
                    vertices.push_back(b);
                    vertices.push_back(c);
                    indices.push_back(k0);
                    indices.push_back(k0 + 1);
                    indices.push_back(k0 + 2);
                    prev = o.p2;
                }
            }
            st->DrawTrianglesShader32(vertices, indices, bezierShader, &stencilOptions);
        }
    }

    // One cover quad per path resolves the counts onto the destination.
    Shader* cover = nullptr;
    if (fillRule == FillRuleEvenOdd)
        cover = mustShader(ensureStencilBufferEvenOddShader(antialias),
                           "vector: failed to create stencil buffer even-odd shader: %v");
    else
        cover = mustShader(ensureStencilBufferNonZeroShader(antialias),
                           "vector: failed to create stencil buffer non-zero shader: %v");
    Rectangle rootBounds = root->Bounds();
    DrawTrianglesShaderOptions coverOptions;
    coverOptions.Blend = blend;
    static constexpr uint32_t quadIndices[6] = {0, 1, 2, 1, 2, 3};
    for (size_t i = 0; i < pathsLen; i++) {
        // Also tells whether the region is empty, so the second half needs no check of its own.
        Image* h0 = stencilAt(i, 0);
        if (!h0) continue;
        float fx = 0, fy = 0;
        Rectangle b0 = h0->Bounds();
        if (antialias) {
            Image* h1 = stencilAt(i, 1);
            Rectangle b1 = h1->Bounds();
            // Distance from a texel in the first half to the same pixel's texel in the second,
            // passed on in Custom0 and Custom1. It stays 0 without anti-aliasing, where there is a
            // single half.
            fx = static_cast<float>(b1.Min.X - b0.Min.X);
            fy = static_cast<float>(b1.Min.Y - b0.Min.Y);
        }
        Point p = at.pathRenderingPositionAt(i);
        auto px = static_cast<float>(p.X), py = static_cast<float>(p.Y);
        // b0 is one half of an anti-aliased region, so w is the undoubled path width and stencil
        // texels map one to one onto destination pixels.
        auto w = static_cast<float>(b0.Dx()), h = static_cast<float>(b0.Dy());
        const ::drovik::ColorScale& cs = colors[i];
        Vertex q[4];
        const float dxs[4] = {px, px + w, px, px + w}, dys[4] = {py, py, py + h, py + h};
        const float sxs[4] = {static_cast<float>(b0.Min.X), static_cast<float>(b0.Max.X),
                              static_cast<float>(b0.Min.X), static_cast<float>(b0.Max.X)};
        const float sys[4] = {static_cast<float>(b0.Min.Y), static_cast<float>(b0.Min.Y),
                              static_cast<float>(b0.Max.Y), static_cast<float>(b0.Max.Y)};
        for (int k = 0; k < 4; k++) {
            q[k].DstX = dxs[k];
            q[k].DstY = dys[k];
            q[k].SrcX = sxs[k];
            q[k].SrcY = sys[k];
            q[k].ColorR = cs.R(), q[k].ColorG = cs.G(), q[k].ColorB = cs.B(), q[k].ColorA = cs.A();
            q[k].Custom0 = fx;
            q[k].Custom1 = fy;
        }
        Image* target = root;
        // The quad can reach past the path's bounds, as its size was rounded up to 16. A fill made
        // through a sub-image is therefore drawn through a view of the same bounds.
        if (!(bounds[i] == rootBounds)) {
            target = context ? root->SubImageInto(&destinationView, bounds[i]) : root->SubImage(bounds[i]);
            if (!target) continue;
        }
        coverOptions.Images[0] = h0;
        target->DrawTrianglesShader32(q, quadIndices, cover, &coverOptions);
    }
}

void FillContext::init() {
    // The map holds the address of the state inside this context, so the context must stay where
    // it was first used.
    if (self && self != this) hw::panicf("vector: FillContext must not be copied");
    self = this;
    state.context = this;
}

void FillPath(Image* dst, const Path* path, const FillOptions* fillOptions, const DrawPathOptions* drawOptions) {
    static const FillOptions zeroFill;
    static const DrawPathOptions zeroDraw;
    const FillOptions& fo = fillOptions ? *fillOptions : zeroFill;
    const DrawPathOptions& d = drawOptions ? *drawOptions : zeroDraw;
    mustNotBeDisposed(dst);
    // Taken before dst is replaced by its original image, since a sub-image's bounds are what
    // limits the fill.
    Rectangle b = dst->Bounds();
    dst = dst->originalImage();

    auto& s = pkg();
    std::lock_guard lock(s.fillPathsM);
    FillContext* c = d.FillContext;
    if (c) {
        c->init();
        // A context has a single queue, so moving on to another destination draws the previous one
        // first.
        if (c->activeDst && c->activeDst != dst) finishFillPaths(c->activeDst);
    }
    // A queue from another context, or from none, is drawn before this fill starts its own, which
    // keeps the fills in calling order.
    if (fillPathsState** q = s.fillPathsStates.find(dst); q && (*q)->context != c) finishFillPaths(dst);
    // Must happen before the possible flush below, which draws to dst with the lock held.
    unregisterCallback(dst);

    fillPathsState* q = nullptr;
    if (fillPathsState** found = s.fillPathsStates.find(dst)) {
        q = *found;
    } else {
        if (c) {
            c->activeDst = dst;
            q = &c->state;
        } else {
            q = takePooledState();
        }
        s.fillPathsStates.set(dst, q);
    }
    // A batch shares one set of options, so a change draws what is queued and keeps the state in
    // use. For a fresh or pooled state with other options the queue is empty and nothing is drawn.
    if (q->antialias != d.AntiAlias || !(q->blend == d.Blend) || q->fillRule != fo.FillRule) {
        q->fillPaths(dst);
        q->reset();
    }
    q->antialias = d.AntiAlias;
    q->blend = d.Blend;
    q->fillRule = fo.FillRule;
    q->addPath(path, b, d.ColorScale);
    registerCallback(dst);
}

void StrokePath(Image* dst, Path& path, const StrokeOptions* strokeOptions, const DrawPathOptions* drawOptions) {
    if (!strokeOptions) hw::panicf("vector: StrokePath requires stroke options");
    Path outline;
    AddStrokeOptions o;
    o.StrokeOptions = *strokeOptions;
    outline.AddStroke(path, &o);
    // The outline is a local, which works because the queue stores its own copy. Null fill options
    // select the non-zero rule, under which parts of the outline that overlap in the same
    // direction stay filled.
    FillPath(dst, &outline, nullptr, drawOptions);
}

void FillContext::PrepareShared(Image* dst, int64_t paths, int64_t subPathsPerPath, int64_t opsPerSubPath) {
    if (!dst || paths < 0 || subPathsPerPath < 0 || opsPerSubPath < 0)
        hw::panicf("vector: invalid fill preparation");
    auto& s = pkg();
    std::lock_guard lock(s.fillPathsM);
    init();
    // The arrays of the state are resized below, so fills still queued in it are drawn first.
    if (activeDst) finishFillPaths(activeDst);

    Image* root = dst->originalImage();
    root->removeUsageCallback(root->addUsageCallback(fillPathCallback));
    // Leaves room for at least one more destination, so that the next insertion does not allocate.
    s.fillPathsStates.resize(std::max<size_t>(s.fillPathsStates.size() + 1, 9));
    s.fillPathCallbackIDs.resize(std::max<size_t>(s.fillPathCallbackIDs.size() + 1, 9));

    auto n = static_cast<size_t>(paths);
    if (state.paths.size() < n) state.paths.resize(n);
    for (size_t i = 0; i < n; i++) state.paths[i].Reserve(subPathsPerPath, opsPerSubPath);
    state.bounds.reserve(state.bounds.size() + n);
    state.colors.reserve(state.colors.size() + n);

    // Bounds one path in either pass, as the scratch arrays are refilled per path and sample. Two
    // sub-paths of 4 operations give 30, while the fans take 18 vertices and 24 indices and the
    // curves up to 24 of each.
    int64_t v = 3 * subPathsPerPath * (opsPerSubPath + 1);
    state.vertices.clear();
    state.indices.clear();
    state.vertices.reserve(static_cast<size_t>(std::max<int64_t>(v, 4)));
    state.indices.reserve(static_cast<size_t>(std::max<int64_t>(v, 6)));
    state.destinationView.ReserveDrawTriangles(4, 6);
    root->ReserveDrawTriangles(4, 6);
    for (auto& view : stencilViews) view.ReserveDrawTriangles(std::max<int64_t>(v, 4), std::max<int64_t>(v, 6));
}

FillContext::~FillContext() {
    auto& s = pkg();
    std::lock_guard lock(s.fillPathsM);
    // Only a context the package knows (its own address recorded) can hold a queue.
    if (self != this || activeDst == nullptr) return;
    // Removes the callback and the map entry without drawing, so neither refers to the state once
    // it is gone.
    unregisterCallback(activeDst);
    s.fillPathsStates.erase(activeDst);
    activeDst = nullptr;
}

void FillContext::Flush() {
    std::lock_guard lock(pkg().fillPathsM);
    init();
    if (activeDst) finishFillPaths(activeDst);
}

void FillContext::Deallocate() {
    std::lock_guard lock(pkg().fillPathsM);
    init();
    // The flush also takes the state out of the map, which must not point at it while it is
    // rebuilt.
    if (activeDst) finishFillPaths(activeDst);
    // Rebuilding in place frees the vectors' storage but keeps the address. The new state has no
    // context, so the link is restored at the end.
    std::destroy_at(&state);
    std::construct_at(&state);
    for (auto& view : stencilViews) {
        std::destroy_at(&view);
        std::construct_at(&view);
    }
    state.context = this;
}

hw::Result<std::array<Shader*, 6>> PrepareShaders() {
    using getter = hw::Result<Shader*> (*)();
    static constexpr getter getters[6] = {
        [] { return ensureStencilBufferShaders(); },
        [] { return ensureStencilBufferBezierShader(); },
        [] { return ensureStencilBufferNonZeroShader(false); },
        [] { return ensureStencilBufferNonZeroShader(true); },
        [] { return ensureStencilBufferEvenOddShader(false); },
        [] { return ensureStencilBufferEvenOddShader(true); },
    };
    std::array<Shader*, 6> out{};
    for (int i = 0; i < 6; i++) {
        auto got = getters[i]();
        // Stops at the first failure. Shaders compiled before it stay in their slots and are not
        // compiled again by a later call.
        if (!got) return hw::Fail(got.error());
        out[i] = *got;
    }
    return out;
}

void PrepareSharedAtlasRegion(Image* dst, Rectangle region, int64_t count, bool antialias) {
    if (!dst || count < 0) hw::panicf("vector: invalid shared atlas preparation");
    auto& s = pkg();
    std::lock_guard lock(s.fillPathsM);
    Image* root = dst->originalImage();
    mustNotBeDisposed(root);
    // Queued fills are not affected, because each flush makes its own layout. The region is
    // clipped to the bounds of the original image, not to those of a sub-image passed as dst.
    s.theAtlas.prepareRegion(root->Bounds(), region, count, antialias);
}

atlas& stencilAtlasForTest() { return pkg().theAtlas; }

size_t pendingDestinationsForTest() {
    std::lock_guard lock(pkg().fillPathsM);
    return pkg().fillPathsStates.size();
}

}  // namespace drovik::vector
