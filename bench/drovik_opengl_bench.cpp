// The synthetic 1920x1080 frame (3,000 sprites, 20,000 circles, 4,000 glyph
// quads) through the public image API onto the OpenGL driver, on whatever GL
// the offscreen window layer finds (llvmpipe here), with GL calls per frame.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <array>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"
#include "fork/drovik/internal/uiimage/uiimage.hpp"
#include "fork/drovik/shader.hpp"
#include "fork/qorvid/qorvid.hpp"

namespace {

using namespace drovik;
using W = std::uintptr_t;

// Counting trampolines in front of the real GL entry points.
std::atomic<std::uint64_t> glCalls{0};
std::vector<W> real;

// A bare function address carries no state, so the slot number is a template argument and each
// instance knows its own target. The signature takes fifteen words and forwards them all, because
// one shape serves every entry point. The count is only a tally, so relaxed ordering is enough.
template <size_t I>
W counted(W a0, W a1, W a2, W a3, W a4, W a5, W a6, W a7, W a8, W a9, W a10, W a11, W a12, W a13, W a14) {
    glCalls.fetch_add(1, std::memory_order_relaxed);
    return qorvid::SyscallN(real[I], {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14}).R1;
}
template <size_t... I>
std::array<W, sizeof...(I)> trampolines(std::index_sequence<I...>) {
    return {reinterpret_cast<W>(&counted<I>)...};
}
// 80 is the number of entry points that can be wrapped; a context that resolves more needs a
// larger number here.
const auto tramps = trampolines(std::make_index_sequence<80>());

// Stores the real address first and then returns the trampoline of the same slot: the first name
// found fills real[0] and gets tramps[0]. A failed or zero lookup is passed on unwrapped and uses
// no slot, so the caller still sees that the function is absent. A name resolved twice takes two
// slots.
hw::Result<W> countingResolver(std::string_view name) {
    auto a = gl::getProcAddress(name);
    if (!a || *a == 0) return a;
    real.push_back(*a);
    return tramps[real.size() - 1];
}

// A fixed tick and a game that never ends: the image layer needs a host, but no game loop runs
// here.
class host final : public ImageHost {
public:
    std::int64_t Tick() override { return 0; }
    bool RunGameEnded() override { return false; }
};

// Lets the OpenGL driver reach the SDL window and context, which the benchmark fills in before it
// passes this object on.
class sdlWindow final : public opengl::GLWindow {
public:
    SDL_Window* w = nullptr;
    SDL_GLContext c = nullptr;
    hw::Result<void> MakeContextCurrent() override {
        SDL_GL_MakeCurrent(w, c);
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

void BM_OpenGLSyntheticFrame(benchmark::State& state) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    // Static, like the driver and the host below, because the graphics layers hold pointers to
    // them beyond this function's locals.
    static sdlWindow win;
    win.w = SDL_CreateWindow("bench", 0, 0, 1920, 1080, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // A failed window leaves the context null too, so the one check below covers both failures.
    win.c = win.w != nullptr ? SDL_GL_CreateContext(win.w) : nullptr;
    if (win.c == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // The context looks up its GL functions through the counting resolver, which is what puts the
    // trampolines in front of them.
    auto made = opengl::NewGraphics({}, gl::NewDefaultContext(&countingResolver));
    static std::unique_ptr<opengl::Graphics> g = std::move(*made);
    g->SetGLWindow(&win);
    g->SetProgramCachePath("");
    // With vsync on, a swap could wait for the display and the frame time would measure the
    // refresh rate.
    g->SetVsyncEnabled(false);
    static host h;
    uigraphics::InitImageLayer(&h);
    ui::SetGraphicsDriver(g.get());

    auto screen = newImage(Rectangle::Rect(0, 0, 1920, 1080), atlas::ImageTypeScreen);
    std::vector<std::unique_ptr<Image>> sprites;
    for (int i = 0; i < 16; ++i) {
        sprites.push_back(NewImage(48 + i, 48));
        std::vector<std::uint8_t> px(static_cast<size_t>(48 + i) * 48 * 4, 255);
        sprites.back()->WritePixels(px);
    }
    auto circle = NewImage(32, 32);
    auto glyphs = NewImage(512, 512);
    std::vector<Vertex> cv(4);
    const std::uint32_t idx[6] = {0, 1, 2, 1, 2, 3};
    DrawImageOptions o;
    DrawTrianglesOptions to;
    auto quad = [&](Image* src, float x, float y, float s, float sx, float sy) {
        cv[0] = {x, y, sx, sy, 1, 1, 1, 1};
        cv[1] = {x + s, y, sx + s, sy, 1, 1, 1, 1};
        cv[2] = {x, y + s, sx, sy + s, 1, 1, 1, 1};
        cv[3] = {x + s, y + s, sx + s, sy + s, 1, 1, 1, 1};
        screen->DrawTriangles32(cv, idx, src, &to);
    };
    auto frame = [&] {
        (void)atlas::BeginFrame(g.get());
        for (int i = 0; i < 3000; ++i) {
            o.GeoM.Reset();
            o.GeoM.Translate(i % 40 * 48, i / 40 * 14);
            screen->DrawImage(sprites[i % sprites.size()].get(), &o);
        }
        for (int i = 0; i < 20000; ++i) quad(circle.get(), i % 200 * 9.6f, i / 200 * 10.8f, 8, 0, 0);
        // Glyph quads step through 40 cells of 12 pixels, so the source x runs from 0 to 468 and
        // stays within the 512-pixel image.
        for (int i = 0; i < 4000; ++i) quad(glyphs.get(), i % 160 * 12.0f, i / 160 * 40.0f, 12, i % 40 * 12, 0);
        (void)atlas::EndFrame(g.get());
        (void)atlas::SwapBuffers(g.get());
    };
    // Warm-up frames keep first-use work out of the timing; the call count is read after them, so
    // their GL calls drop out of the difference.
    for (int i = 0; i < 5; ++i) frame();
    auto calls0 = glCalls.load();
    std::int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    // Calls made by SDL itself, such as the buffer swap, bypass the resolver and are not in this
    // figure. The fallback to 1 avoids a division by zero when no frame ran.
    state.counters["gl_calls_per_frame"] =
        static_cast<double>(glCalls.load() - calls0) / static_cast<double>(frames > 0 ? frames : 1);
}
// A fixed count makes the library run the function once, without trial runs to choose the
// iterations.
BENCHMARK(BM_OpenGLSyntheticFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
