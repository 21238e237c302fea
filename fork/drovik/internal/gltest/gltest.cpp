/*
 * Brings up a hidden window, its GL context, a framebuffer, the graphics driver and the image
 * layer, in that order, since each step builds on those before it. If a step reports an error, the
 * reason goes into failure and g may be null, so callers check failure before drawing. After that,
 * frame wraps drawing in a begin, end and swap, and pixels reads an image back.
 */
#include "fork/drovik/internal/gltest/gltest.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "fork/drovik/internal/uiimage/uiimage.hpp"
#include "fork/drovik/internal/winsys/winsys.hpp"

namespace drovik::testgl {
namespace {

// Forwards to w, which makeStack must set before the driver gets this object.
class hiddenWindow final : public opengl::GLWindow {
public:
    winsys::Window* w = nullptr;
    hw::Result<void> MakeContextCurrent() override { return w->MakeContextCurrent(); }
    hw::Result<void> SwapInterval(int i) override { return w->SwapInterval(i); }
    hw::Result<void> SwapBuffers() override { return w->SwapBuffers(); }
};

constexpr int screenSize = 64;

// The exit handler captures nothing, as std::atexit takes a plain function pointer, so it finds
// the path here.
std::string& cacheDir() {
    static std::string d;
    return d;
}

// Binds a framebuffer of its own as the screen; false without GL functions.
bool bindOwnScreen() {
    // These calls act on the current GL context, so the window's context must already be current.
    auto t = gl::NewDefaultContext();
    if (!t->LoadFunctions()) return false;
    constexpr std::uint32_t texture2D = 0x0DE1, rgba = 0x1908, unsignedByte = 0x1401, framebuffer = 0x8D40,
                            colorAttachment0 = 0x8CE0, complete = 0x8CD5;
    std::uint32_t tex = t->CreateTexture();
    t->BindTexture(texture2D, tex);
    t->TexImage2D(texture2D, 0, rgba, screenSize, screenSize, rgba, unsignedByte, {});
    std::uint32_t fb = t->CreateFramebuffer();
    t->BindFramebuffer(framebuffer, fb);
    t->FramebufferTexture2D(framebuffer, colorAttachment0, texture2D, tex, 0);
    t->BindTexture(texture2D, 0);
    return t->CheckFramebufferStatus(framebuffer) == complete;
}

stack* makeStack() {
    auto* s = new stack;  // lives for the process, as the engine's state does
    // Static because the driver is handed its address and the stack is never freed.
    static hiddenWindow win;
    auto fail = [&](const hw::Error& e) {
        s->failure = e.Message();
        return s;
    };
    if (auto r = winsys::Init(); !r) return fail(r.error());
    // Hints affect only windows created afterwards, so they precede CreateWindow.
    for (auto [hint, value] : {std::pair{winsys::Visible, 0}, std::pair{winsys::ClientAPI, winsys::OpenGLAPI},
                               std::pair{winsys::ContextVersionMajor, 3}, std::pair{winsys::ContextVersionMinor, 2},
                               std::pair{winsys::OpenGLProfile, winsys::OpenGLCoreProfile}}) {
        if (auto r = winsys::WindowHint(hint, value); !r) return fail(r.error());
    }
    auto made = winsys::CreateWindow(screenSize, screenSize, "test", nullptr, nullptr);
    if (!made) return fail(made.error());
    win.w = *made;
    if (auto r = win.w->MakeContextCurrent(); !r) return fail(r.error());
    if (!bindOwnScreen()) {
        s->failure = "no OpenGL framebuffer to stand for the screen";
        return s;
    }
    auto graphics = opengl::NewGraphics({});
    if (!graphics) return fail(graphics.error());
    s->g = std::move(*graphics);
    s->g->SetGLWindow(&win);
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    auto cache = std::filesystem::temp_directory_path() / ("hw-gl-test-" + std::to_string(stamp));
    std::filesystem::create_directories(cache);
    cacheDir() = cache.string();
    // Registered after cacheDir() has built its string: exit work runs in reverse order, so the
    // handler runs before that string is destroyed. The error_code overload keeps a failed removal
    // from throwing during exit.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(cacheDir(), ec);
    });
    s->g->SetProgramCachePath((cache / "gl_program_cache.bin").string());
    uigraphics::InitImageLayer(&s->h);
    opengl::Graphics* g = s->g.get();
    ui::SetGraphicsDriver(g);
    // Gives reads made outside frame() a frame of their own, without a buffer swap.
    ui::SetFrameReader([g](const std::function<void()>& f) {
        (void)atlas::BeginFrame(g);
        f();
        (void)atlas::EndFrame(g);
    });
    return s;
}

}  // namespace

stack& start() {
    // A failed start is kept too; later calls do not retry it.
    static stack* s = makeStack();
    return *s;
}

bool frame(const std::function<void()>& f) {
    auto& s = start();
    if (!atlas::BeginFrame(s.g.get())) return false;
    f();
    if (!atlas::EndFrame(s.g.get())) return false;
    return static_cast<bool>(atlas::SwapBuffers(s.g.get()));
}

std::vector<std::uint8_t> pixels(Image* img) {
    auto [w, h] = img->Size();
    // Widened to size_t first, so the product is not computed in int.
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
    img->ReadPixels(px);
    return px;
}

}  // namespace drovik::testgl
