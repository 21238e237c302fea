/*
 * Keeps the cached route layers in step with the canvas and reports what the render targets cost.
 * The cache function resizes up to two layers, marks the path cache dirty when a layer has to be
 * redrawn, and prepares the route renderer again when a backing root was replaced. The two
 * counting functions only read the host and skip whatever it does not supply.
 */
#include "internal/scenes/gameplay/route_targets.hpp"

#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// Reserves the buffer and makes the layer the canvas-sized view when it is
// missing, has another size or the root changed. True when the root changed.
bool ensureLayer(RenderTargetBuffer* buf, routeLayerImage& layer, int64_t cw, int64_t ch, int64_t rw, int64_t rh,
                 bool& dirty) {
    // Compared around Reserve because a replaced root leaves the old view pointing at the former
    // one, even when the canvas size is unchanged.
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

void ensurePathCacheForCount(shellStepRoom s, int64_t layers) {
    World& world = s.world();
    sceneHostServices& host = s.host();
    scenePresentation& look = s.presentation();
    if (host.canvasLayout == nullptr || host.pathTargets[0] == nullptr) return;
    auto [cw, ch] = host.canvasLayout->CanvasSize();
    auto [rw, rh] = host.canvasLayout->RenderCapacity();
    bool rootChanged = ensureLayer(host.pathTargets[0], look.pathCache, cw, ch, rw, rh, world.pathCacheDirty);
    if (layers > 1 && host.pathTargets[1] != nullptr) {
        // The call stands left of the || on purpose: the other way round, a changed first root
        // would skip the second layer.
        rootChanged =
            ensureLayer(host.pathTargets[1], look.pathDepthCache, cw, ch, rw, rh, world.pathCacheDirty) || rootChanged;
    } else if (look.pathDepthCache) {
        // Going back to one route drops the second layer and forces a redraw.
        look.pathDepthCache = {};
        world.pathCacheDirty = true;
    }
    if (rootChanged && host.routeRenderer != nullptr && host.routeRenderer->Prepared())
        host.routeRenderer->Prepare(world.capacityPlan);
}

uint64_t RenderTargetAllocations(const sceneHostServices& host) {
    uint64_t n = 0;
    for (const RenderTargetBuffer* b : host.pathTargets)
        if (b != nullptr) n += b->Allocations();
    if (host.waveformMetrics != nullptr) n += host.waveformMetrics->BufferAllocations();
    return n;
}

uint64_t RenderTargetBytes(const sceneHostServices& host) {
    uint64_t n = 0;
    for (const RenderTargetBuffer* b : host.pathTargets) {
        if (b == nullptr || b->Root() == nullptr) continue;
        auto [w, h] = b->RootSize();
        // Four bytes per pixel of the whole root, not of the canvas view: 1920 by 1080 counts
        // 8,294,400.
        n += 4 * uint64_t(w) * uint64_t(h);
    }
    if (host.waveformMetrics != nullptr) n += host.waveformMetrics->BufferBytes();
    return n;
}

}  // namespace hw::gameplay
