#include "internal/scenes/gameplay/route_targets.hpp"

#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

namespace {

// Reserves the buffer and makes the layer the canvas-sized view when it is
// missing, has another size or the root changed. True when the root changed.
bool ensureLayer(RenderTargetBuffer* buf, routeLayerImage& layer, int64_t cw, int64_t ch, int64_t rw, int64_t rh,
                 bool& dirty) {
    const void* before = buf->Root();
    buf->Reserve(rw, rh);
    bool rootChanged = buf->Root() != before;
    if (!layer || layer.w != cw || layer.h != ch || rootChanged) {
        layer = {buf->View(cw, ch), cw, ch};
        dirty = true;
    }
    return rootChanged;
}

}  // namespace

void Scene::ensurePathCacheForCount(int64_t layers) {
    if (canvasLayout == nullptr || pathTargets[0] == nullptr) return;
    auto [cw, ch] = canvasLayout->CanvasSize();
    auto [rw, rh] = canvasLayout->RenderCapacity();
    bool rootChanged = ensureLayer(pathTargets[0], pathCache, cw, ch, rw, rh, pathCacheDirty);
    if (layers > 1 && pathTargets[1] != nullptr) {
        rootChanged = ensureLayer(pathTargets[1], pathDepthCache, cw, ch, rw, rh, pathCacheDirty) || rootChanged;
    } else if (pathDepthCache) {
        pathDepthCache = {};
        pathCacheDirty = true;
    }
    if (rootChanged && routeRenderer != nullptr && routeRenderer->Prepared()) routeRenderer->Prepare(capacityPlan);
}

uint64_t Scene::RenderTargetAllocations() const {
    uint64_t n = 0;
    for (const RenderTargetBuffer* b : pathTargets)
        if (b != nullptr) n += b->Allocations();
    // Versus production surfaces join here once versus play exists.
    if (waveformMetrics != nullptr) n += waveformMetrics->BufferAllocations();
    return n;
}

uint64_t Scene::RenderTargetBytes() const {
    uint64_t n = 0;
    for (const RenderTargetBuffer* b : pathTargets) {
        if (b == nullptr || b->Root() == nullptr) continue;
        auto [w, h] = b->RootSize();
        n += 4 * uint64_t(w) * uint64_t(h);
    }
    if (waveformMetrics != nullptr) n += waveformMetrics->BufferBytes();
    return n;
}

}  // namespace hw::gameplay
