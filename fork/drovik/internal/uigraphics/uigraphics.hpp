#pragma once

// Joins the run loop to the draw pipeline and the graphics device: the loop's
// images over the public Image, its frame over the atlas and the command
// queue, and the driver creator that picks and makes the device driver.
// The loop itself knows none of these; the host calls Install once.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/graphicsdriver/graphicsdriver.hpp"
#include "fork/drovik/internal/thread/thread.hpp"
#include "fork/drovik/internal/ui/graphics.hpp"
#include "fork/drovik/run.hpp"

namespace drovik::uigraphics {

namespace gd = drovik::graphicsdriver;
using LoopDriver = ui::GraphicsDriver;  // the run loop's view of a driver

// Sets up the image layer (shaders, atlas, white image, frame reads, the
// text caches' clock) and hands the images, the frame pipeline and the
// driver creator to the run entry. Call it once, before any other engine
// call: the engine takes its pipeline and creator when it is first used.
void Install();

// Only the image layer, for drawing without the run loop (tools, tests,
// benchmarks): the image host, the shader compiler and built-in shaders, the
// atlas, buffered images and the image layer's state. Install calls it.
// A null host keeps the engine's own.
void InitImageLayer(ImageHost* host);

// A loop driver with the device driver behind it.
class deviceDriver : public LoopDriver {
public:
    virtual gd::Graphics* Device() = 0;
    // Called on the render thread at the end of the run.
    virtual void releaseRenderThread() {}
};

// A loop driver whose calls go straight to its device.
class deviceLoopDriver : public deviceDriver {
public:
    explicit deviceLoopDriver(gd::Graphics* g) : device(g) {}
    gd::Graphics* Device() override { return device; }
    bool NeedsClearingScreen() override { return device->NeedsClearingScreen(); }
    void SetTransparent(bool t) override { device->SetTransparent(t); }
    hw::Result<void> SetVsyncEnabled(bool enabled) override {
        device->SetVsyncEnabled(enabled);
        return hw::Ok();
    }

private:
    gd::Graphics* device;
};

// The Direct3D driver the environment asks for, bound to the loop; an error
// where the platform has no Direct3D. One file per platform.
hw::Result<std::shared_ptr<LoopDriver>> newDirectXDriver();
// Whether the platform tries Direct3D before OpenGL.
bool directXPreferred();

// Makes the drivers. Windows tries Direct3D before OpenGL; elsewhere OpenGL
// comes first, and Direct3D refuses.
class graphicsDriverCreatorImpl final : public ui::GraphicsDriverCreator {
public:
    explicit graphicsDriverCreatorImpl(const ui::DriverCreatorOptions& o)
        : transparent(o.transparent), colorSpace(o.colorSpace), hdr(o.hdr), programCachePath(o.programCachePath) {}

    hw::Result<std::pair<std::shared_ptr<LoopDriver>, ui::GraphicsLibrary>> newAuto() override;
    hw::Result<std::shared_ptr<LoopDriver>> newDirectX() override;
    hw::Result<std::shared_ptr<LoopDriver>> newMetal() override;
    hw::Result<std::shared_ptr<LoopDriver>> newOpenGL() override;
    hw::Result<std::shared_ptr<LoopDriver>> newPlayStation5() override;

    bool transparent;
    int colorSpace;
    bool hdr;
    std::optional<std::string> programCachePath;
    // Whether Direct3D is tried first (Windows 10 and later).
    bool directXFirst = directXPreferred();
};


// The loop's frame: the atlas frame, the flush with a present and the
// render thread of the command queue.
class framePipeline final : public ui::FramePipeline {
public:
    hw::Result<void> BeginFrame(LoopDriver& driver) override;
    hw::Result<void> EndFrame(LoopDriver& driver) override;
    hw::Result<void> SwapBuffers(LoopDriver& driver) override;
    hw::Result<void> EndUnseenFrame(LoopDriver& driver) override;
    bool StartupShadersReady() override;
    // The atlas's saved phase: the loop starts no frame while it holds.
    bool GPUResourcesSaved() override;
    void SetVsyncEnabled(bool enabled, LoopDriver& driver) override;
    void FinishRenderThread(LoopDriver& driver) override;
    void SetRenderThread(thread::Thread* t) override;
    thread::Thread* RenderThread() override;

private:
    thread::NoopThread noop;
    std::atomic<thread::Thread*> render{nullptr};
};

// The loop's images over the public Image.
class runImages final : public RunImages {
public:
    runImages();
    std::unique_ptr<RunImage> NewImage(int width, int height, int kind) override;
    RunImage* SubImageInto(std::unique_ptr<RunImage>& view, RunImage& root, int width, int height) override;
    void ClearRect(RunImage& image, int x, int y, int width, int height) override;
    void DrawFinal(RunImage& dst, RunImage& src, double scale, double tx, double ty, int filter,
                   bool mipmaps) override;
    hw::Result<void> UpdateScreenshotKey() override;
    hw::Result<void> DumpScreenshot(RunImage& image, bool transparent) override;
    void TrimGraphicsMemory() override;

    // The window's screen image of the running game, or null.
    Image* screen() const { return currentScreen.load(); }

private:
    imageDumper dumper;
    DrawImageOptions finalOptions;
    std::atomic<Image*> currentScreen{nullptr};
};

// The installed images (null before Install): tests read the screen through it.
runImages* installedImages();

}  // namespace drovik::uigraphics
