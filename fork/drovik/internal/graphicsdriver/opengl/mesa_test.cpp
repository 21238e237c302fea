#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"

namespace drovik::opengl {
namespace {

// The window layer's part, over an SDL window that carries the context.
class sdlWindow : public GLWindow {
public:
    SDL_Window* w = nullptr;
    SDL_GLContext c = nullptr;
    int swaps = 0;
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
        ++swaps;
        return hw::Ok();
    }
};

// Mesa's driver modules stay loaded to the process's end: unloaded when the
// window goes, their live allocations would read as leaks from a module the
// leak checker can no longer name.
void keepGLDriversLoaded() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* n = info->dlpi_name;
            if (n != nullptr && (std::strstr(n, "dri") || std::strstr(n, "gallium") || std::strstr(n, "libGL") ||
                                 std::strstr(n, "libEGL") || std::strstr(n, "glapi")))
                static_cast<std::vector<std::string>*>(out)->push_back(n);
            return 0;
        },
        &names);
    for (const auto& n : names) dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

class MesaDriver : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
        win.w = SDL_CreateWindow("mesa", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (win.w == nullptr) GTEST_SKIP() << SDL_GetError();
        win.c = SDL_GL_CreateContext(win.w);
        if (win.c == nullptr) GTEST_SKIP() << SDL_GetError();
        keepGLDriversLoaded();
        cacheDir = std::filesystem::temp_directory_path() / ("hw-mesa-" + std::to_string(getpid()));
        std::filesystem::create_directories(cacheDir);
    }
    void TearDown() override {
        if (win.c != nullptr) SDL_GL_DeleteContext(win.c);
        if (win.w != nullptr) SDL_DestroyWindow(win.w);
        SDL_Quit();
        std::filesystem::remove_all(cacheDir);
    }

    // Without a window to show, an own framebuffer is the screen: it is bound
    // when the driver starts, so the driver takes it as the default one.
    void bindOwnScreen(gl::Context& t) {
        std::uint32_t tex = t.CreateTexture();
        t.BindTexture(0x0DE1, tex);
        t.TexImage2D(0x0DE1, 0, 0x1908, 64, 64, 0x1908, 0x1401, {});
        std::uint32_t fb = t.CreateFramebuffer();
        t.BindFramebuffer(0x8D40, fb);
        t.FramebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, tex, 0);
        ASSERT_EQ(t.CheckFramebufferStatus(0x8D40), 0x8CD5u);
        t.BindTexture(0x0DE1, 0);
    }

    // A started driver drawing to its own 64 by 64 screen with the shader
    // source given, or none when a step failed (the test has failed then).
    struct started {
        std::unique_ptr<Graphics> g;
        gd::ProgramPtr prog;
        std::int64_t shader = 0, screen = 0;
        gd::Image* screenImage = nullptr;
    };
    std::optional<started> start(const char* source) {
        started st;
        table = gl::NewDefaultContext();
        if (!table->LoadFunctions()) return std::nullopt;
        bindOwnScreen(*table);
        if (::testing::Test::HasFatalFailure()) return std::nullopt;
        auto made = NewGraphics({});
        if (!made) return std::nullopt;
        st.g = std::move(*made);
        st.g->SetGLWindow(&win);
        st.g->SetProgramCachePath((cacheDir / "gl_program_cache.bin").string());
        if (!st.g->Initialize()) return std::nullopt;
        auto prog = graphics::CompileShader(source);
        if (!prog) {
            ADD_FAILURE() << prog.error().Message();
            return std::nullopt;
        }
        st.prog = *prog;
        auto [shader, serr] = st.g->NewShader(*prog);
        if (!serr) return std::nullopt;
        auto [screen, ierr] = st.g->NewScreenFramebufferImage(64, 64);
        if (!ierr) return std::nullopt;
        st.shader = shader->ID(), st.screen = screen->ID(), st.screenImage = screen;
        return st;
    }

    sdlWindow win;
    std::filesystem::path cacheDir;
    std::unique_ptr<gl::Context> table;
};

std::vector<std::uint32_t> uniformsFor(const shaderir::Program& p, int w, int h) {
    std::vector<std::uint32_t> words;
    for (size_t i = 0; i < p.Uniforms.size(); ++i) {
        size_t at = words.size();
        words.resize(at + static_cast<size_t>(p.Uniforms[i].DwordCount()));
        if (p.UniformNames[i] == "__projectionMatrix") {
            const float m[16] = {2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
            for (int k = 0; k < 16; ++k) words[at + k] = std::bit_cast<std::uint32_t>(m[k]);
        }
    }
    return words;
}

TEST_F(MesaDriver, DrawsAQuadAndReadsItBack) {
    auto st = start("package main\n\nfunc Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n\treturn color\n}\n");
    ASSERT_TRUE(st);
    auto& g = *st->g;

    // The left half in opaque red: position, texel, colour, custom.
    std::vector<float> v;
    for (auto [x, y] : {std::pair{0.f, 0.f}, {32.f, 0.f}, {0.f, 64.f}, {32.f, 64.f}}) {
        v.insert(v.end(), {x, y, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0});
    }
    std::vector<std::uint32_t> idx = {0, 1, 2, 1, 2, 3};
    ASSERT_TRUE(g.SetVertices(v, {}, idx));
    auto u = uniformsFor(*st->prog, 64, 64);
    gd::DstRegion region{Rectangle::Rect(0, 0, 64, 64), 6};
    ASSERT_TRUE(g.DrawTriangles(st->screen, {0, 0, 0, 0}, st->shader, {&region, 1}, 0, gd::BlendCopy, u,
            gd::VertexRun::Full));
    ASSERT_TRUE(g.End(true));
    EXPECT_EQ(win.swaps, 1);

    std::vector<std::uint8_t> px(64 * 64 * 4);
    gd::PixelsArgs a{px, Rectangle::Rect(0, 0, 64, 64)};
    ASSERT_TRUE(st->screenImage->ReadPixels({&a, 1}));
    auto at = [&](int x, int y) { return &px[static_cast<size_t>((y * 64 + x) * 4)]; };
    for (int y : {1, 31, 62}) {
        EXPECT_EQ(at(5, y)[0], 255) << y;
        EXPECT_EQ(at(5, y)[1], 0) << y;
        EXPECT_EQ(at(5, y)[3], 255) << y;
        EXPECT_EQ(at(50, y)[0], 0) << y;
    }
    EXPECT_EQ(g.gl().GetError(), 0u);
}

// The driver skips a uniform whose value it last set, so it must keep the
// value itself: a draw's uniforms live in its queue's block, which the next
// frame writes over in place (and a memory trim frees).
TEST_F(MesaDriver, AUniformRewrittenInPlaceReachesTheNextDraw) {
    auto st = start(
        "package main\n\nvar Tint vec4\n\nfunc Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n\treturn Tint\n}\n");
    ASSERT_TRUE(st);
    auto& g = *st->g;
    const shaderir::Program& prog = *st->prog;
    std::vector<float> v;
    for (auto [x, y] : {std::pair{0.f, 0.f}, {64.f, 0.f}, {0.f, 64.f}, {64.f, 64.f}}) {
        v.insert(v.end(), {x, y, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0});
    }
    std::vector<std::uint32_t> idx = {0, 1, 2, 1, 2, 3};
    auto u = uniformsFor(prog, 64, 64);
    size_t tint = 0;
    for (size_t i = 0, at = 0; i < prog.Uniforms.size(); at += size_t(prog.Uniforms[i].DwordCount()), ++i)
        if (prog.UniformNames[i] == "Tint") tint = at;
    auto paint = [&](float r, float gr) {
        const float c[4] = {r, gr, 0, 1};
        for (int k = 0; k < 4; ++k) u[tint + size_t(k)] = std::bit_cast<std::uint32_t>(c[k]);
        ASSERT_TRUE(g.SetVertices(v, {}, idx));
        gd::DstRegion region{Rectangle::Rect(0, 0, 64, 64), 6};
        ASSERT_TRUE(g.DrawTriangles(st->screen, {0, 0, 0, 0}, st->shader, {&region, 1}, 0, gd::BlendCopy, u,
                                    gd::VertexRun::Full));
        ASSERT_TRUE(g.End(false));  // a frame drawn without a present
    };
    paint(1, 0);
    paint(0, 1);  // the same words, rewritten
    std::vector<std::uint8_t> px(64 * 64 * 4);
    gd::PixelsArgs a{px, Rectangle::Rect(0, 0, 64, 64)};
    ASSERT_TRUE(st->screenImage->ReadPixels({&a, 1}));
    EXPECT_EQ(px[size_t((32 * 64 + 32) * 4) + 0], 0);
    EXPECT_EQ(px[size_t((32 * 64 + 32) * 4) + 1], 255);
}

}  // namespace
}  // namespace drovik::opengl
