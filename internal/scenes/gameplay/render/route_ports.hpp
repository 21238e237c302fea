#pragma once

// The renderer's route images as the scene's route cache holds them: its two
// buffers, the screen's canvas and the route preparation. The host hands
// these to the scene, so the encounter's capacity preparation reserves the
// very images the frames draw the routes into.

#include <cstdint>
#include <utility>

#include "fork/drovik/image.hpp"
#include "internal/render/rendertarget/buffer.hpp"
#include "internal/scenes/gameplay/parts/route_targets.hpp"
#include "internal/scenes/gameplay/render/route_renderer.hpp"

namespace hw::gameplay::render {

class routeBufferPort final : public RenderTargetBuffer {
public:
    explicit routeBufferPort(rendertarget::Buffer& b) : buf(&b) {}
    const void* Root() const override { return buf->Root(); }
    std::pair<int64_t, int64_t> RootSize() const override {
        const auto [w, h] = buf->Capacity();
        return {w, h};
    }
    void Reserve(int64_t w, int64_t h) override { buf->Reserve(int(w), int(h)); }
    const void* View(int64_t w, int64_t h) override { return shown = buf->Resize(int(w), int(h)); }
    void ClearTransparent() override {
        if (drovik::Image* r = buf->Root()) r->Clear();
    }
    uint64_t Allocations() const override { return buf->Allocations(); }
    // The view last made for the scene's layer.
    drovik::Image* view() const { return shown; }

private:
    rendertarget::Buffer* buf;
    drovik::Image* shown = nullptr;
};

// The physical render size of the screen, and the capacity its class reserves.
class screenCanvasPort final : public CanvasLayout {
public:
    std::pair<int64_t, int64_t> CanvasSize() override;
    std::pair<int64_t, int64_t> RenderCapacity() override;
};

// A replaced root asks the route rendering to be prepared again; the
// renderer does it on its next route check, with the encounter's plan.
class routePrepPort final : public RouteRendererPrep {
public:
    explicit routePrepPort(const routePathRenderer& r) : routes(&r) {}
    bool Prepared() override { return routes->prepared; }
    void Prepare(const EncounterCapacityPlan&) override { asked = true; }
    bool take() { return std::exchange(asked, false); }

private:
    const routePathRenderer* routes;
    bool asked = false;
};

struct routePortSet {
    routeBufferPort first, second;
    screenCanvasPort canvas;
    routePrepPort prep;
};

}  // namespace hw::gameplay::render
