/*
 * Brings up SDL, a GL context, the graphics driver and the image layers on the first call of
 * start(), which returns the same object from then on. A step that fails leaves its text in
 * failure and skips the rest, so g can be null; callers look at failure before they call frame,
 * which does not check it. After that, frame runs drawing code between BeginFrame and EndFrame and
 * swaps, and pixels copies an image back for comparison.
 */
#pragma once

// Test-only: the whole drawing stack on the OpenGL driver in a hidden SDL
// window (Mesa under the offscreen video driver), started once per process.

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/buffered/buffered.hpp"
#include "fork/drovik/internal/builtinshader/builtinshader.hpp"
#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"
#include "fork/drovik/internal/uiimage/uiimage.hpp"
#include "fork/drovik/shader.hpp"

namespace drovik::testgl {

// The tick stands still unless a test changes it, which keeps time-dependent image work
// repeatable.
class host final : public ImageHost {
public:
    std::int64_t Tick() override { return tick; }
    bool RunGameEnded() override { return false; }
    std::int64_t tick = 0;
};

// Lets the driver reach the SDL window through its own window interface. start() fills both
// handles before the driver gets a pointer to this object.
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

// The driver and the image layer are handed raw pointers to win and h, so the object has to stay
// in place; start() allocates it once and never deletes it.
struct stack {
    std::string failure;  // empty when the stack runs
    sdlWindow win;
    std::unique_ptr<opengl::Graphics> g;
    host h;
};

// A function-local static, because the exit handler in start() captures nothing and still has to
// find the directory.
inline std::string& cacheDir() {
    static std::string d;
    return d;
}

inline stack& start() {
    // The static's initialiser runs once, also when it fails: a later call returns the same
    // failure and does not try again.
    static stack* s = [] {
        auto* s = new stack;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            s->failure = SDL_GetError();
            return s;
        }
        // SDL reads these attributes when it creates the window and the context, so they must be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
        s->win.w = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!s->win.w) {
            s->failure = SDL_GetError();
            return s;
        }
        s->win.c = SDL_GL_CreateContext(s->win.w);
        if (!s->win.c) {
            s->failure = SDL_GetError();
            return s;
        }
        // Nothing is shown: an own framebuffer bound at start stands for the screen.
        {
            // SDL_GL_CreateContext has made the new context current on this thread, which the
            // function loading and the GL calls below need.
            auto t = gl::NewDefaultContext();
            if (!t->LoadFunctions()) {
                s->failure = "no OpenGL functions";
                return s;
            }
            std::uint32_t tex = t->CreateTexture();
            t->BindTexture(0x0DE1, tex);
            t->TexImage2D(0x0DE1, 0, 0x1908, 64, 64, 0x1908, 0x1401, {});
            std::uint32_t fb = t->CreateFramebuffer();
            t->BindFramebuffer(0x8D40, fb);
            t->FramebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, tex, 0);
            // Only the texture is unbound; the framebuffer stays bound for the driver made next.
            t->BindTexture(0x0DE1, 0);
        }
        auto made = opengl::NewGraphics({});
        if (!made) {
            s->failure = made.error().Message();
            return s;
        }
        s->g = std::move(*made);
        s->g->SetGLWindow(&s->win);
        // The process id keeps test programs that run at the same time out of each other's cache.
        auto cache = std::filesystem::temp_directory_path() / ("hw-vector-gl-" + std::to_string(getpid()));
        std::filesystem::create_directories(cache);
        cacheDir() = cache.string();
        std::atexit([] {
            std::error_code ec;
            // The error_code overload reports a failed removal through ec instead of throwing
            // during exit.
            std::filesystem::remove_all(cacheDir(), ec);
        });
        s->g->SetProgramCachePath((cache / "gl_program_cache.bin").string());
        SetImageHost(&s->h);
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
        // The frame reader is kept after this function returns, so it captures this raw pointer by
        // value.
        opengl::Graphics* g = s->g.get();
        ui::SetGraphicsDriver(g);
        // Gives f a frame of its own, without the buffer swap that frame() adds.
        ui::SetFrameReader([g](const std::function<void()>& f) {
            (void)atlas::BeginFrame(g);
            f();
            (void)atlas::EndFrame(g);
        });
        return s;
    }();
    return *s;
}

// Runs f inside one frame and presents it.
inline bool frame(const std::function<void()>& f) {
    auto& s = start();
    // On a failed begin f does not run at all; when the end or the swap fails, f has already run
    // and the result is still false.
    if (!atlas::BeginFrame(s.g.get())) return false;
    f();
    if (!atlas::EndFrame(s.g.get())) return false;
    return static_cast<bool>(atlas::SwapBuffers(s.g.get()));
}

// The image's premultiplied RGBA bytes, rows top first.
inline std::vector<std::uint8_t> pixels(Image* img) {
    auto [w, h] = img->Size();
    // The cast comes first so the product is computed as size_t. Four bytes a pixel: 64 by 64
    // needs 16384.
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
    img->ReadPixels(px);
    return px;
}

}  // namespace drovik::testgl
