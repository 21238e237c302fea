#include "fork/drovik/internal/gltest/gltest.hpp"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "fork/drovik/internal/uiimage/uiimage.hpp"

namespace drovik::testgl {
namespace {

class sdlWindow final : public opengl::GLWindow {
public:
    SDL_Window* w = nullptr;
    SDL_GLContext c = nullptr;
    hw::Result<void> MakeContextCurrent() override {
        if (SDL_GL_MakeCurrent(w, c) != 0) return hw::Fail(hw::Error(SDL_GetError()));
        return hw::Ok();
    }
    hw::Result<void> SwapInterval(int i) override {
        SDL_GL_SetSwapInterval(i);
        return hw::Ok();
    }
    hw::Result<void> SwapBuffers() override {
        SDL_GL_SwapWindow(w);
        return hw::Ok();
    }
};

constexpr int screenSize = 64;

std::string& cacheDir() {
    static std::string d;
    return d;
}

// Binds a framebuffer of its own as the screen; false without GL functions.
bool bindOwnScreen() {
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
    static sdlWindow win;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        s->failure = SDL_GetError();
        return s;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    win.w = SDL_CreateWindow("test", 0, 0, screenSize, screenSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!win.w) {
        s->failure = SDL_GetError();
        return s;
    }
    win.c = SDL_GL_CreateContext(win.w);
    if (!win.c) {
        s->failure = SDL_GetError();
        return s;
    }
    if (!bindOwnScreen()) {
        s->failure = "no OpenGL framebuffer to stand for the screen";
        return s;
    }
    auto made = opengl::NewGraphics({});
    if (!made) {
        s->failure = made.error().Message();
        return s;
    }
    s->g = std::move(*made);
    s->g->SetGLWindow(&win);
    auto cache = std::filesystem::temp_directory_path() / ("hw-gl-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(cache);
    cacheDir() = cache.string();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(cacheDir(), ec);
    });
    s->g->SetProgramCachePath((cache / "gl_program_cache.bin").string());
    uigraphics::InitImageLayer(&s->h);
    opengl::Graphics* g = s->g.get();
    ui::SetGraphicsDriver(g);
    ui::SetFrameReader([g](const std::function<void()>& f) {
        (void)atlas::BeginFrame(g);
        f();
        (void)atlas::EndFrame(g);
    });
    return s;
}

}  // namespace

stack& start() {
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
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
    img->ReadPixels(px);
    return px;
}

}  // namespace drovik::testgl
