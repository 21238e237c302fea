#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/buffered/buffered.hpp"
#include "fork/drovik/internal/builtinshader/builtinshader.hpp"
#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"
#include "fork/drovik/internal/uiimage/uiimage.hpp"
#include "fork/drovik/shader.hpp"

namespace drovik {
namespace {

class host final : public ImageHost {
public:
    std::int64_t Tick() override { return 0; }
    bool RunGameEnded() override { return false; }
};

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

// A frame of images and filled shapes through the public image API, the
// command queue and the atlas onto the OpenGL driver, read back from GL.
TEST(OpenGLPipeline, DrawsAFrameOfImagesAndShapes) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    sdlWindow win;
    win.w = SDL_CreateWindow("pipeline", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (win.w == nullptr) GTEST_SKIP() << SDL_GetError();
    win.c = SDL_GL_CreateContext(win.w);
    if (win.c == nullptr) GTEST_SKIP() << SDL_GetError();

    // No window to show: an own framebuffer bound at start is the screen.
    {
        auto t = gl::NewDefaultContext();
        ASSERT_TRUE(t->LoadFunctions());
        std::uint32_t tex = t->CreateTexture();
        t->BindTexture(0x0DE1, tex);
        t->TexImage2D(0x0DE1, 0, 0x1908, 64, 64, 0x1908, 0x1401, {});
        std::uint32_t fb = t->CreateFramebuffer();
        t->BindFramebuffer(0x8D40, fb);
        t->FramebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, tex, 0);
        ASSERT_EQ(t->CheckFramebufferStatus(0x8D40), 0x8CD5u);
        t->BindTexture(0x0DE1, 0);
    }
    auto made = opengl::NewGraphics({});
    ASSERT_TRUE(made);
    opengl::Graphics& g = **made;
    g.SetGLWindow(&win);
    auto cache = std::filesystem::temp_directory_path() / ("hw-pipeline-" + std::to_string(getpid()));
    g.SetProgramCachePath((cache / "gl_program_cache.bin").string());
    // The first frame initialises the driver on the render thread.

    static host h;
    SetImageHost(&h);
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
    ui::SetGraphicsDriver(&g);
    ui::SetFrameReader([&](const std::function<void()>& f) {
        (void)atlas::BeginFrame(&g);
        f();
        (void)atlas::EndFrame(&g);
    });

    auto screen = newImage(Rectangle::Rect(0, 0, 64, 64), atlas::ImageTypeScreen);
    auto sprite = NewImage(16, 16);
    std::vector<std::uint8_t> red(16 * 16 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    sprite->WritePixels(red);
    auto shape = NewImage(8, 8);

    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(atlas::BeginFrame(&g));
        shape->Fill(Color{0, 65535, 0, 65535});
        screen->Clear();
        screen->DrawImage(sprite.get(), nullptr);
        DrawImageOptions o;
        o.GeoM.Translate(40, 40);
        screen->DrawImage(shape.get(), &o);
        ASSERT_TRUE(atlas::EndFrame(&g));
        ASSERT_TRUE(atlas::SwapBuffers(&g));
    }
    ASSERT_FALSE(ui::Error().has_value()) << ui::Error()->Message();

    std::vector<std::uint8_t> px(64 * 64 * 4);
    screen->ReadPixels(px);
    // The screen is drawn mirrored for GL's bottom-left origin, so its rows
    // read back bottom first.
    auto at = [&](int x, int y) { return &px[static_cast<size_t>(((63 - y) * 64 + x) * 4)]; };
    EXPECT_EQ(at(4, 4)[0], 255);
    EXPECT_EQ(at(4, 4)[1], 0);
    EXPECT_EQ(at(4, 4)[3], 255);
    EXPECT_EQ(at(44, 44)[0], 0);
    EXPECT_EQ(at(44, 44)[1], 255);
    EXPECT_EQ(at(44, 44)[3], 255);
    EXPECT_EQ(at(30, 30)[3], 0);  // cleared
    EXPECT_EQ(g.gl().GetError(), 0u);
    std::filesystem::remove_all(cache);
}

}  // namespace
}  // namespace drovik
