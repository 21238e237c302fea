/*
 * Connects the game loop's driver, frame and image interfaces to the graphics layers below them.
 * Install() wires everything once per process: the image layer, the frame pipeline, the image
 * factory and the function that makes driver creators. A creator then picks OpenGL or Direct3D and
 * registers the chosen device. During the loop, framePipeline passes each step to the atlas or
 * command layer with the device behind the driver. runImages makes the loop's images and keeps
 * track of the current screen image in an atomic slot.
 */
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"

#include <cctype>
#include <mutex>
#include <string_view>

#include "fork/drovik/drovikutil/drovikutil.hpp"
#include "fork/drovik/input.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/buffered/buffered.hpp"
#include "fork/drovik/internal/builtinshader/builtinshader.hpp"
#include "fork/drovik/internal/graphics/managedbytes.hpp"
#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/graphicscommand/commandqueue.hpp"
#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"
#include "fork/drovik/internal/graphicsmem/graphicsmem.hpp"
#include "fork/drovik/internal/ui/ui.hpp"
#include "fork/drovik/internal/uiimage/uiimage.hpp"
#include "fork/drovik/internal/winsys/winsys.hpp"
#include "fork/drovik/keys.hpp"
#include "fork/drovik/shader.hpp"
#include "fork/drovik/text/v2/text.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik {
ui::UserInterface& engineForRootPackage();
}

namespace drovik::uigraphics {
namespace {

// The context operations of the port window the GL context belongs to.
class portGLWindow final : public opengl::GLWindow {
public:
    explicit portGLWindow(winsys::Window* w) : w(w) {}
    hw::Result<void> MakeContextCurrent() override { return w->MakeContextCurrent(); }
    hw::Result<void> SwapInterval(int interval) override { return w->SwapInterval(interval); }
    hw::Result<void> SwapBuffers() override { return w->SwapBuffers(); }

private:
    // Borrowed: the window must outlive this object.
    winsys::Window* w;
};

class openGLDriver final : public deviceLoopDriver, public ui::WinsysWindowUser, public ui::GPUTimer {
public:
    // The base class is initialized before g, so gp.get() is read before ownership moves. The
    // object itself stays where it is, and the base's pointer remains valid while g holds it.
    explicit openGLDriver(std::unique_ptr<opengl::Graphics> gp) : deviceLoopDriver(gp.get()), g(std::move(gp)) {}

    // The window exists from here on; the first frame makes its context current on the render thread.
    void SetWinsysWindow(winsys::Window* w) override {
        window = std::make_unique<portGLWindow>(w);
        g->SetGLWindow(window.get());
    }
    double GPUFrameTime() override { return g->GPUFrameTime(); }
    // The context must not stay current on a thread that outlives the window
    // system: the GL library is unloaded with it.
    void releaseRenderThread() override {
        // Without a window no context was made current through this driver, so there is nothing to
        // detach.
        if (window) (void)winsys::DetachCurrentContext();
    }

private:
    std::unique_ptr<opengl::Graphics> g;
    std::unique_ptr<portGLWindow> window;
};

// Frame steps need a real device. A driver that has none is a wiring mistake and panics here.
gd::Graphics* device(LoopDriver& d) {
    auto* dd = dynamic_cast<deviceDriver*>(&d);
    if (dd == nullptr) hw::panicf("uigraphics: the graphics driver has no device behind it");
    return dd->Device();
}

class host final : public ImageHost {
public:
    std::int64_t Tick() override { return engineForRootPackage().Tick(); }
    bool RunGameEnded() override { return RunEnded(); }
    const std::atomic<bool>* DrawDiscardSwitch() override { return engineForRootPackage().DrawDiscardSwitch(); }
};

// One loop image: a root with pixels of its own, or a view into a root.
class runImage final : public RunImage, public ui::Image {
public:
    explicit runImage(std::atomic<drovik::Image*>* screenSlot) : screenSlot(screenSlot) {}
    // Clears the screen slot only if it still holds this image. When a new screen image is created
    // before the old one is destroyed, the slot already points to the new one and is left alone.
    ~runImage() override {
        if (screenSlot != nullptr && img != nullptr) {
            drovik::Image* expected = img;
            screenSlot->compare_exchange_strong(expected, nullptr);
        }
    }

    ui::Image* UI() override { return this; }
    drovik::Image* Public() override { return img; }
    int Width() const override { return w; }
    int Height() const override { return h; }
    void Deallocate() override {
        if (img != nullptr) img->Deallocate();
    }
    // A view that has not been pointed at a root yet has no image and counts as disposed.
    bool IsDisposed() const override { return img == nullptr || img->isDisposed(); }

    // Coordinates are relative to this image, so its origin is added: with an origin of (10, 20),
    // clearing 5x5 at (0, 0) fills (10, 20) to (15, 25). Empty or negative sizes and disposed
    // images are ignored.
    void ClearRegion(int x, int y, int cw, int ch) override {
        if (IsDisposed() || cw <= 0 || ch <= 0) return;
        Point o = img->adjustedBounds().Min;
        img->internal()->Fill(Rectangle::Rect(o.X + x, o.Y + y, o.X + x + cw, o.Y + y + ch), 0, 0, 0, 0);
    }
    void Clear() override { ClearRegion(0, 0, w, h); }
    void SetModifiedCallback(std::function<void()> f) override {
        if (img != nullptr) img->internal()->modifyCallback = std::move(f);
    }

    // Set only for images with their own pixels. A view uses the storage in the next member
    // instead, and img points to the image in use either way.
    std::unique_ptr<drovik::Image> root;
    ImageView view;
    drovik::Image* img = nullptr;
    int w = 0, h = 0;

private:
    std::atomic<drovik::Image*>* screenSlot;
};

std::string lower(std::string_view s) {
    std::string r(s);
    // The cast to unsigned char is needed because tolower() is undefined for negative values other
    // than EOF.
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// The key whose name, or one of its aliases, is the text (any case).
std::optional<int> keyByName(std::string_view name) {
    std::string want = lower(name);
    for (int k = 0; k <= KeyMax; ++k) {
        if (lower(KeyString(static_cast<Key>(k))) == want) return k;
    }
    Key k{};
    if (UnmarshalText(name, k)) return static_cast<int>(k);
    return std::nullopt;
}

// Null until Install() has run, and never replaced afterwards.
runImages* installed = nullptr;

}  // namespace

// ---- driver creation ----

hw::Result<std::pair<std::shared_ptr<LoopDriver>, ui::GraphicsLibrary>> graphicsDriverCreatorImpl::newAuto() {
    using Pair = std::pair<std::shared_ptr<LoopDriver>, ui::GraphicsLibrary>;
    // Both orders fall back to the other library. A first failure is dropped if the second
    // succeeds; if both fail, the error carries both messages.
    if (directXFirst) {
        auto dx = newDirectX();
        if (dx) return Pair{*dx, ui::GraphicsLibraryDirectX};
        auto gl = newOpenGL();
        if (gl) return Pair{*gl, ui::GraphicsLibraryOpenGL};
        return hw::Fail(hw::Errorf("ui: failed to choose graphics drivers: DirectX: %s, OpenGL: %s",
                                   dx.error().Message(), gl.error().Message()));
    }
    auto gl = newOpenGL();
    if (gl) return Pair{*gl, ui::GraphicsLibraryOpenGL};
    auto dx = newDirectX();
    if (dx) return Pair{*dx, ui::GraphicsLibraryDirectX};
    return hw::Fail(hw::Errorf("ui: failed to choose graphics drivers: DirectX: %s, OpenGL: %s",
                               dx.error().Message(), gl.error().Message()));
}

hw::Result<std::shared_ptr<LoopDriver>> graphicsDriverCreatorImpl::newDirectX() {
    // With a transparent window this refusal makes newAuto() end up with OpenGL.
    if (transparent) return hw::Fail(hw::Error("ui: DirectX is not available with a transparent window"));
    return newDirectXDriver();
}

hw::Result<std::shared_ptr<LoopDriver>> graphicsDriverCreatorImpl::newMetal() {
    return hw::Fail(hw::Error("ui: Metal is not supported in this environment"));
}

hw::Result<std::shared_ptr<LoopDriver>> graphicsDriverCreatorImpl::newOpenGL() {
    // The graphics object gets the window hint setter, so this has to run before the window is
    // created.
    auto g = opengl::NewGraphics([](int hint, int value) { return winsys::WindowHint(hint, value); });
    if (!g) return hw::Fail(g.error());
    if (programCachePath) (*g)->SetProgramCachePath(*programCachePath);
    auto d = std::make_shared<openGLDriver>(std::move(*g));
    ui::SetGraphicsDriver(d->Device());
    return std::shared_ptr<LoopDriver>(d);
}

hw::Result<std::shared_ptr<LoopDriver>> graphicsDriverCreatorImpl::newPlayStation5() {
    return hw::Fail(hw::Error("ui: PlayStation 5 is not supported in this environment"));
}

// ---- frame ----

hw::Result<void> framePipeline::BeginFrame(LoopDriver& d) { return atlas::BeginFrame(device(d)); }
hw::Result<void> framePipeline::EndFrame(LoopDriver& d) { return atlas::EndFrame(device(d)); }
hw::Result<void> framePipeline::SwapBuffers(LoopDriver& d) { return atlas::SwapBuffers(device(d)); }
hw::Result<void> framePipeline::EndUnseenFrame(LoopDriver& d) { return atlas::EndFrameWithoutPresent(device(d)); }
bool framePipeline::StartupShadersReady() { return atlas::StartupShadersReady(); }
bool framePipeline::GPUResourcesSaved() { return atlas::IsSuspended(); }

void framePipeline::SetVsyncEnabled(bool enabled, LoopDriver& d) {
    graphicscommand::SetVsyncEnabled(enabled, device(d));
}

void framePipeline::FinishRenderThread(LoopDriver& d) {
    // A GL context is current per thread, so it must be released on the render thread itself. A
    // driver without a device is skipped here, where device() would panic.
    RenderThread()->Call([&] {
        if (auto* dd = dynamic_cast<deviceDriver*>(&d)) dd->releaseRenderThread();
    });
}

void framePipeline::SetRenderThread(thread::Thread* t) {
    render.store(t);
    graphicscommand::SetOSThreadAsRenderThread(t);
}

// Never null: until a thread is set, callers get the noop member and can use Call() without a
// check.
thread::Thread* framePipeline::RenderThread() {
    thread::Thread* t = render.load();
    return t != nullptr ? t : &noop;
}

// ---- images ----

runImages::runImages()
    : dumper([](std::string_view name) { return keyByName(name); },
             [](int key) { return IsKeyPressed(static_cast<Key>(key)); }) {}

// Kind 1 is the screen image, and other kinds become unmanaged images. Only the screen image gets
// the slot, which it clears again when destroyed.
std::unique_ptr<RunImage> runImages::NewImage(int width, int height, int kind) {
    bool isScreen = kind == 1;
    auto img = std::make_unique<runImage>(isScreen ? &currentScreen : nullptr);
    img->root = newImage(Rectangle::Rect(0, 0, width, height),
                         isScreen ? atlas::ImageTypeScreen : atlas::ImageTypeUnmanaged);
    img->img = img->root.get();
    img->w = width;
    img->h = height;
    if (isScreen) currentScreen.store(img->img);
    return img;
}

// Points a view at the top left part of root. The view object is created on the first call and
// reused afterwards. The caller's unique_ptr owns it; the returned pointer is only borrowed. Both
// images must come from this class, as the casts are unchecked.
RunImage* runImages::SubImageInto(std::unique_ptr<RunImage>& view, RunImage& root, int width, int height) {
    if (!view) view = std::make_unique<runImage>(nullptr);
    auto* v = static_cast<runImage*>(view.get());
    auto& r = static_cast<runImage&>(root);
    v->img = r.img->SubImageInto(&v->view, Rectangle::Rect(0, 0, width, height));
    v->w = width;
    v->h = height;
    return v;
}

void runImages::ClearRect(RunImage& image, int x, int y, int width, int height) {
    static_cast<runImage&>(image).ClearRegion(x, y, width, height);
}

void runImages::DrawFinal(RunImage& dst, RunImage& src, double scale, double tx, double ty, int filter,
                          bool mipmaps) {
    Image* d = dst.Public();
    Image* s = src.Public();
    if (d == nullptr || s == nullptr) return;
    // The options object is reused between draws, so the matrix is reset first. Scaling comes
    // before translating, so the offset is not scaled: x = 10 with scale 2 and tx = 5 lands at 25.
    finalOptions.GeoM.Reset();
    finalOptions.GeoM.Scale(scale, scale);
    finalOptions.GeoM.Translate(tx, ty);
    finalOptions.Filter = filter == 1 ? FilterLinear : FilterNearest;
    finalOptions.DisableMipmaps = !mipmaps;
    d->DrawImage(s, &finalOptions);
}

hw::Result<void> runImages::UpdateScreenshotKey() { return dumper.update(); }

hw::Result<void> runImages::DumpScreenshot(RunImage& image, bool transparent) {
    // An image that has no pixels behind it yet is skipped without an error.
    if (image.Public() == nullptr) return hw::Ok();
    return dumper.dump(image.Public(), transparent);
}

// Frees the pooled bytes directly, but only requests the trim from the command layer.
void runImages::TrimGraphicsMemory() {
    graphics::theBytesPool().trimMemory();
    graphicscommand::RequestMemoryTrim();
    graphicsmem::Trim();
}

runImages* installedImages() { return installed; }

void InitImageLayer(ImageHost* h) {
    // A null host leaves the current one in place, so the image layer can be set up without the
    // loop.
    if (h != nullptr) SetImageHost(h);
    SetShaderCompiler(graphics::CompileShader);
    SetBuiltinShaderSource([](int f, int a, bool c) {
        return builtinshader::ShaderSource(static_cast<builtinshader::Filter>(f),
                                           static_cast<builtinshader::Address>(a), c);
    });
    atlas::Init(graphics::CompileShader,
                builtinshader::ShaderSource(builtinshader::FilterNearest, builtinshader::AddressUnsafe, false),
                builtinshader::ShaderSource(builtinshader::FilterLinear, builtinshader::AddressUnsafe, false));
    buffered::Init();
    ui::Init();
}

// Later calls do nothing, and concurrent ones wait for the first to finish. The host and the
// pipeline are static because their addresses are handed out and must stay valid after this
// returns.
void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        static host h;
        InitImageLayer(&h);
        drovikutil::Init();
        // Reads outside a frame wait for the next frame of the loop.
        ui::SetFrameReader([](const std::function<void()>& f) { engineForRootPackage().RunInFrame(f); });
        text::SetTickSource([]() -> std::int64_t { return engineForRootPackage().Tick(); });

        static framePipeline pipeline;
        installed = new runImages;  // lives for the process, as the loop does
        SetRunImages(installed);
        SetFramePipeline(&pipeline);
        // Only the function is stored here; a creator is made from the options each time it is
        // called.
        SetGraphicsDriverCreator([](const ui::DriverCreatorOptions& o) -> std::unique_ptr<ui::GraphicsDriverCreator> {
            return std::make_unique<graphicsDriverCreatorImpl>(o);
        });
    });
}

}  // namespace drovik::uigraphics
