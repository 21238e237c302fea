#pragma once

// The graphics side as the route cache needs it. The renderer subsystems
// hand these in; without them the route cache holds nothing.

#include <cstdint>
#include <utility>

namespace hw::gameplay {

struct EncounterCapacityPlan;

// A render-target buffer: a root image that only grows (powers of two, at
// least 16 pixels) and a view of a requested size into it.
class RenderTargetBuffer {
public:
    virtual ~RenderTargetBuffer() = default;
    // Identity of the current root image; nullptr before the first reservation.
    virtual const void* Root() const = 0;
    virtual std::pair<int64_t, int64_t> RootSize() const = 0;
    virtual void Reserve(int64_t w, int64_t h) = 0;
    // The view resized to w x h; its identity names the image.
    virtual const void* View(int64_t w, int64_t h) = 0;
    // Fills the whole root with transparent.
    virtual void ClearTransparent() = 0;
    virtual uint64_t Allocations() const = 0;
};

// The host layout's canvas and the render-target size to reserve.
class CanvasLayout {
public:
    virtual ~CanvasLayout() = default;
    virtual std::pair<int64_t, int64_t> CanvasSize() = 0;
    virtual std::pair<int64_t, int64_t> RenderCapacity() = 0;
};

// The battlefield renderer's route preparation.
class RouteRendererPrep {
public:
    virtual ~RouteRendererPrep() = default;
    virtual bool Prepared() = 0;
    virtual void Prepare(const EncounterCapacityPlan& plan) = 0;
};

// Optional figures of the waveform renderer.
class bufferMetrics {
public:
    virtual ~bufferMetrics() = default;
    virtual uint64_t BufferAllocations() = 0;
    virtual uint64_t BufferBytes() = 0;
};

// A route layer image: a view of one buffer at the canvas size.
struct routeLayerImage {
    const void* view = nullptr;
    int64_t w = 0, h = 0;
    explicit operator bool() const { return view != nullptr; }
};

}  // namespace hw::gameplay
