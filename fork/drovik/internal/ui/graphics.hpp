#pragma once

// What the run loop needs of the draw pipeline and the graphics device. The
// loop declares these; the wiring hands in the real ones (the atlas and the
// command queue of the image layer, the drivers of the device layer). Until
// then the null implementations below stand in, which is also how the loop
// runs in tests with no device at all.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "fork/drovik/internal/thread/thread.hpp"
#include "internal/core/error.hpp"

namespace drovik::winsys {
class Window;
}

namespace drovik::ui {

// An image of the ui layer: the off-screen image the game draws into, or the
// window's screen.
class Image {
public:
    virtual ~Image() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Fills the rectangle with transparent black.
    virtual void ClearRegion(int x, int y, int width, int height) = 0;
    virtual void Clear() = 0;
    virtual void Deallocate() = 0;
    // Called whenever something is drawn into the image.
    virtual void SetModifiedCallback(std::function<void()> f) = 0;
};

using GraphicsLibrary = int;
inline constexpr GraphicsLibrary GraphicsLibraryAuto = 0, GraphicsLibraryUnknown = 1, GraphicsLibraryOpenGL = 2,
                                 GraphicsLibraryDirectX = 3, GraphicsLibraryMetal = 4,
                                 GraphicsLibraryPlayStation5 = 5;
std::string GraphicsLibraryString(GraphicsLibrary g);

// What the loop uses of a driver.
class GraphicsDriver {
public:
    virtual ~GraphicsDriver() = default;
    virtual bool NeedsClearingScreen() = 0;
    virtual void SetTransparent(bool transparent) = 0;
    virtual hw::Result<void> SetVsyncEnabled(bool enabled) = 0;
};

// Optional abilities, found by dynamic_cast once at installation.
class WinsysWindowUser {
public:
    virtual ~WinsysWindowUser() = default;
    virtual void SetWinsysWindow(winsys::Window* w) = 0;
};
class NativeWindowUser {
public:
    virtual ~NativeWindowUser() = default;
    virtual void SetWindow(void* handle) = 0;
};
class LowLatencyProvider {
public:
    virtual ~LowLatencyProvider() = default;
    virtual void SetLowLatency(bool enabled) = 0;
};
class GPUNameProvider {
public:
    virtual ~GPUNameProvider() = default;
    virtual std::string GPUName() = 0;
};
class GPUTimer {
public:
    virtual ~GPUTimer() = default;
    virtual double GPUFrameTime() = 0;
};

// Optional abilities the capability record holds; no Windows driver has them.
class MetalFXProvider {
public:
    virtual ~MetalFXProvider() = default;
    virtual bool IsMetalFXSpatialEnabled() = 0;
    virtual bool MetalFXSpatialAvailable() = 0;
    virtual void ReleaseMetalFXResources() = 0;
    virtual void SetMetalFXSpatialEnabled(bool enabled) = 0;
};
struct MetalFXResourceStats {
    std::uint64_t ScalerCreations = 0, TextureCreations = 0, Encodes = 0, Failures = 0, RetainedBytes = 0;
    bool operator==(const MetalFXResourceStats&) const = default;
};
class MetalFXReservationProvider {
public:
    virtual ~MetalFXReservationProvider() = default;
    virtual MetalFXResourceStats ReadMetalFXResourceStats() = 0;
    virtual void ReserveMetalFXSpatial(std::int64_t width, std::int64_t height) = 0;
};
class Float16ImageCreator {
public:
    virtual ~Float16ImageCreator() = default;
    virtual bool IsHDREnabled() = 0;
    virtual hw::Result<void> SetHDREnabled(bool enabled) = 0;
};
struct GPUFrameTiming {
    std::uint64_t CompletionID = 0;
    double GPUSeconds = 0, AgeSeconds = 0, GPUStartSeconds = 0, GPUEndSeconds = 0, ReadTimeSeconds = 0;
    bool operator==(const GPUFrameTiming&) const = default;
};
class GPUTimingReporter {
public:
    virtual ~GPUTimingReporter() = default;
    virtual ui::GPUFrameTiming GPUFrameTiming() = 0;
};
class DrawCallReporter {
public:
    virtual ~DrawCallReporter() = default;
    virtual std::pair<std::uint64_t, std::uint64_t> DrawCallStats() = 0;
};
class MPSBlurProvider {
public:
    virtual ~MPSBlurProvider() = default;
    virtual bool MPSBlurAvailable() = 0;
};

// What an installed driver can do, found once at installation. The record
// owns the driver, so its views stay valid as long as a reader holds it.
struct graphicsCapabilities {
    std::shared_ptr<GraphicsDriver> driver;
    MetalFXProvider* metalFX = nullptr;
    MetalFXReservationProvider* metalFXReservation = nullptr;
    Float16ImageCreator* float16 = nullptr;
    GPUTimer* gpuTimer = nullptr;
    GPUTimingReporter* gpuTiming = nullptr;
    DrawCallReporter* drawCalls = nullptr;
    MPSBlurProvider* mpsBlur = nullptr;
};

// Makes drivers; each answers the driver or an error.
class GraphicsDriverCreator {
public:
    virtual ~GraphicsDriverCreator() = default;
    // The driver and the library it uses, or neither (null, 1) with an error.
    virtual hw::Result<std::pair<std::shared_ptr<GraphicsDriver>, GraphicsLibrary>> newAuto() = 0;
    virtual hw::Result<std::shared_ptr<GraphicsDriver>> newDirectX() = 0;
    virtual hw::Result<std::shared_ptr<GraphicsDriver>> newMetal() = 0;
    virtual hw::Result<std::shared_ptr<GraphicsDriver>> newOpenGL() = 0;
    virtual hw::Result<std::shared_ptr<GraphicsDriver>> newPlayStation5() = 0;
};

// The run options the creator is built from.
struct DriverCreatorOptions {
    bool transparent = false;
    int colorSpace = 1;
    bool hdr = false;
    std::optional<std::string> programCachePath;
};
using DriverCreatorFactory = std::function<std::unique_ptr<GraphicsDriverCreator>(const DriverCreatorOptions&)>;

// Picks the driver by the requested library and the environment.
hw::Result<std::pair<std::shared_ptr<GraphicsDriver>, GraphicsLibrary>> newGraphicsDriver(
    GraphicsDriverCreator& creator, GraphicsLibrary library);

// What the loop uses of the image layer's frame and the draw-command queue.
class FramePipeline {
public:
    virtual ~FramePipeline() = default;
    virtual hw::Result<void> BeginFrame(GraphicsDriver& driver) = 0;
    virtual hw::Result<void> EndFrame(GraphicsDriver& driver) = 0;
    // Flushes the queued commands to the render thread with a present.
    virtual hw::Result<void> SwapBuffers(GraphicsDriver& driver) = 0;
    // Hands a frame that shows nothing its commands all the same: the shaders,
    // images and uploads they carry are what later frames and ticks wait on.
    virtual hw::Result<void> EndUnseenFrame(GraphicsDriver& driver) = 0;
    virtual bool StartupShadersReady() = 0;
    // Runs the driver's switch on the render thread and waits.
    virtual void SetVsyncEnabled(bool enabled, GraphicsDriver& driver) = 0;
    // The thread draw commands run on (a NoopThread until the run replaces it).
    virtual void SetRenderThread(thread::Thread* t) = 0;
    virtual thread::Thread* RenderThread() = 0;
    // Whether GPU-resource restoration is on and reports its resources saved.
    virtual bool GPUResourcesSaved() { return false; }
    // At the end of the run, before the window system shuts down: waits until
    // the render thread has run everything handed to it, and lets the device
    // release what is bound to that thread (a GL context current there).
    virtual void FinishRenderThread(GraphicsDriver&) {
        RenderThread()->Call([] {});
    }
};

// A driver with no device: nothing is drawn.
class NullGraphicsDriver final : public GraphicsDriver {
public:
    bool NeedsClearingScreen() override { return false; }
    void SetTransparent(bool t) override { transparent = t; }
    hw::Result<void> SetVsyncEnabled(bool e) override {
        vsync = e;
        return hw::Ok();
    }
    bool transparent = false;
    std::atomic<bool> vsync{true};
};

// Offers the null driver for OpenGL and automatic choice.
class NullDriverCreator final : public GraphicsDriverCreator {
public:
    hw::Result<std::pair<std::shared_ptr<GraphicsDriver>, GraphicsLibrary>> newAuto() override;
    hw::Result<std::shared_ptr<GraphicsDriver>> newDirectX() override;
    hw::Result<std::shared_ptr<GraphicsDriver>> newMetal() override;
    hw::Result<std::shared_ptr<GraphicsDriver>> newOpenGL() override;
    hw::Result<std::shared_ptr<GraphicsDriver>> newPlayStation5() override;
    bool transparent = false;
};

// A frame pipeline that only counts.
class NullFramePipeline final : public FramePipeline {
public:
    hw::Result<void> BeginFrame(GraphicsDriver&) override;
    hw::Result<void> EndFrame(GraphicsDriver&) override;
    hw::Result<void> SwapBuffers(GraphicsDriver&) override;
    hw::Result<void> EndUnseenFrame(GraphicsDriver&) override;
    bool StartupShadersReady() override { return true; }
    void SetVsyncEnabled(bool enabled, GraphicsDriver& driver) override;
    void SetRenderThread(thread::Thread* t) override { render = t; }
    thread::Thread* RenderThread() override { return render != nullptr ? render : &noop; }

    std::atomic<int> frames{0}, presents{0}, unseen{0};
    bool inFrame = false;

private:
    thread::NoopThread noop;
    thread::Thread* render = nullptr;
};

// An image that keeps only its size and counts what was done to it.
class NullImage final : public Image {
public:
    NullImage(int w, int h) : w(w), h(h) {}
    int Width() const override { return w; }
    int Height() const override { return h; }
    void ClearRegion(int, int, int, int) override { clears++; }
    void Clear() override { clears++; }
    void Deallocate() override { disposed = true; }
    void SetModifiedCallback(std::function<void()> f) override { modified = std::move(f); }
    void MarkModified() {
        if (modified) modified();
    }

    int w, h;
    int clears = 0;
    bool disposed = false;
    std::function<void()> modified;
};

}  // namespace drovik::ui
